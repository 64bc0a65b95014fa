// The frame set carried inside the executable: the 72 frame bitmap files as the build
// found them in frames/, checked there.
#pragma once

#include <cstdint>
#include <span>

namespace player {

// The complete bitmap file of frame `number`, 1 to 72.
std::span<const std::uint8_t> embedded_frame_file(int number);

}  // namespace player
