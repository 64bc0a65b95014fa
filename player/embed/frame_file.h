// Reading and checking a frame bitmap file, for the build step that carries the frame
// set into the executable.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace player {

// A frame file read once and checked.
struct CheckedFrameFile {
  std::vector<std::uint8_t> bytes;   // the valid frame bitmap; empty when there is a fault
  std::optional<std::string> fault;  // names the file and what is wrong with it
};

// Reads and checks the file at `path`. Only a regular file is read, and no more of it than
// a frame bitmap's length and one byte, so a FIFO, a device or a huge file is rejected
// without waiting or reading it all.
CheckedFrameFile read_frame_file(const std::filesystem::path& path);

// The fault read_frame_file finds, or nothing when the file is a valid frame bitmap.
std::optional<std::string> frame_file_fault(const std::filesystem::path& path);

// The bytes of the regular file at `path`, read as read_frame_file reads them (so a file
// longer than a frame bitmap gives one byte more than one), or nothing when it is not a
// regular file or cannot be read.
std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path);

// The file of frame `number` (1 to 72) in `folder`: frame01.bmp to frame72.bmp.
std::filesystem::path frame_file_path(const std::filesystem::path& folder, int number);

}  // namespace player
