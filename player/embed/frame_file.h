// Reading and checking a frame bitmap file, for the build step that carries the frame
// set into the executable.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace player {

// The file's bytes, or nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path);

// A message naming the file and what is wrong with it, or nothing when it is a valid
// frame bitmap.
std::optional<std::string> frame_file_fault(const std::filesystem::path& path);

// The file of frame `number` (1 to 72) in `folder`: frame01.bmp to frame72.bmp.
std::filesystem::path frame_file_path(const std::filesystem::path& folder, int number);

}  // namespace player
