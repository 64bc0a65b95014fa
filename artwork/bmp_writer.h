// Encodes a finished canvas as a frame bitmap file: a 1-bit BMP with the 40-byte
// information header and a black-and-white palette.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas.h"

namespace artwork {

std::vector<std::uint8_t> encode_frame_bitmap(const Canvas& canvas);

}  // namespace artwork
