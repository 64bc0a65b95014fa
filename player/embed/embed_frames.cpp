// Build step: checks the 72 frame bitmaps and writes them as a C++ source file, so
// the executable carries its frames and runs from any folder.
//
//   embed_frames FRAMES_FOLDER OUTPUT.cpp
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "frame_bitmap.h"
#include "frame_file.h"

namespace {

void write_frame_array(std::ostream& out, int number, const std::vector<std::uint8_t>& bytes) {
  out << "const std::uint8_t kFrame" << number << "[" << bytes.size() << "] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out << (i % 24 == 0 ? "\n" : "") << static_cast<int>(bytes[i]) << ',';
  }
  out << "};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: embed_frames FRAMES_FOLDER OUTPUT.cpp\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const std::filesystem::path output = argv[2];
  const std::filesystem::path partial = output.string() + ".partial";
  std::ofstream out(partial);
  out << "// Written by embed_frames from the frame bitmaps; not to be edited.\n"
         "#include \"embedded_frames.h\"\n\n#include <cassert>\n\n"
         "namespace player {\nnamespace {\n\n";
  for (int number = 1; number <= player::kFrameCount; ++number) {
    const std::filesystem::path path = player::frame_file_path(folder, number);
    if (auto fault = player::frame_file_fault(path)) {
      std::cerr << "embed_frames: frame bitmap " << *fault << '\n';
      out.close();
      std::filesystem::remove(partial);
      return 1;
    }
    write_frame_array(out, number, *player::read_file(path));
  }
  out << "\n}  // namespace\n\n"
         "std::span<const std::uint8_t> embedded_frame_file(int number) {\n"
         "  static const std::span<const std::uint8_t> files[] = {\n";
  for (int number = 1; number <= player::kFrameCount; ++number) {
    out << "      kFrame" << number << ",\n";
  }
  out << "  };\n"
         "  assert(number >= 1 && number <= 72 && \"frame numbers run from 1 to 72\");\n"
         "  return files[number - 1];\n}\n\n}  // namespace player\n";
  out.close();
  if (!out) {
    std::cerr << "embed_frames: cannot write " << partial << '\n';
    return 1;
  }
  std::filesystem::rename(partial, output);
  return 0;
}
