#include "frame_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "frame_bitmap.h"

namespace player {

std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
  if (in.bad()) {
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::string> frame_file_fault(const std::filesystem::path& path) {
  const auto bytes = read_file(path);
  if (!bytes) {
    return path.string() + ": cannot be read";
  }
  if (auto fault = frame_bitmap_fault(*bytes)) {
    return path.string() + ": " + *fault;
  }
  return std::nullopt;
}

std::filesystem::path frame_file_path(const std::filesystem::path& folder, int number) {
  char name[16];
  std::snprintf(name, sizeof name, "frame%02d.bmp", number);
  return folder / name;
}

}  // namespace player
