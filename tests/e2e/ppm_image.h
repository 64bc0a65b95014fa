// Binary PPM (P6) pictures, as grim writes them, read into a ScreenImage.
#pragma once

#include <string_view>

#include "screen_image.h"

namespace e2e {

// Throws std::runtime_error when `file` is not an 8-bit binary PPM.
ScreenImage parse_ppm(std::string_view file);

}  // namespace e2e
