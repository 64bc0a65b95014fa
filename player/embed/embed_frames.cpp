// Build step: checks the 72 frame bitmaps and writes them as a C++ source file, so
// the executable carries its frames and runs from any folder.
//
//   embed_frames FRAMES_FOLDER OUTPUT.cpp
//
// Every failure is one line naming the file, "embed_frames: FILE: WHAT", and exit status 1;
// the output is written under a name of its own and takes its real name only once it is
// complete, so a failed run leaves neither a half-written source nor the partial file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "frame_bitmap.h"
#include "frame_file.h"

namespace {

constexpr int kExitUsage = 2;
constexpr mode_t kSourceMode = 0644;  // read and write for the owner, read for everyone

// Says what went wrong with `file`, and gives false to pass on.
bool report(const std::filesystem::path& file, const std::string& what) {
  std::cerr << "embed_frames: " << file.string() << ": " << what << '\n';
  return false;
}

bool report_system(const std::filesystem::path& file, const std::string& what) {
  return report(file, what + ": " + std::strerror(errno));
}

void write_frame_array(std::ostream& out, int number, const std::vector<std::uint8_t>& bytes) {
  out << "const std::uint8_t kFrame" << number << "[" << bytes.size() << "] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out << (i % 24 == 0 ? "\n" : "") << static_cast<int>(bytes[i]) << ',';
  }
  out << "};\n";
}

// The source that carries the frames, or nothing, reported, when a frame is faulty.
std::optional<std::string> embedded_source(const std::filesystem::path& folder) {
  std::ostringstream out;
  out << "// Written by embed_frames from the frame bitmaps; not to be edited.\n"
         "#include \"embedded_frames.h\"\n\n#include <cassert>\n\n"
         "namespace player {\nnamespace {\n\n";
  for (int number = 1; number <= player::kFrameCount; ++number) {
    const player::CheckedFrameFile frame =
        player::read_frame_file(player::frame_file_path(folder, number));
    if (frame.fault) {
      std::cerr << "embed_frames: " << *frame.fault << '\n';
      return std::nullopt;
    }
    write_frame_array(out, number, frame.bytes);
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
  return out.str();
}

// Removes the partial file on every way out, exceptions included, unless it has become
// the output.
class PartialFile {
 public:
  explicit PartialFile(std::filesystem::path path) : path_(std::move(path)) {}
  ~PartialFile() {
    if (!renamed_) {
      unlink(path_.c_str());
    }
  }
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void mark_renamed() { renamed_ = true; }

 private:
  std::filesystem::path path_;
  bool renamed_ = false;
};

bool write_all(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t count = write(fd, text.data() + written, text.size() - written);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      return false;
    }
    written += static_cast<std::size_t>(count);
  }
  return true;
}

bool write_output(const std::string& text, const std::filesystem::path& output) {
  const std::filesystem::path partial_path = output.string() + ".partial";
  const int fd = open(partial_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kSourceMode);
  if (fd < 0) {
    return report_system(partial_path, "cannot be created");
  }
  PartialFile partial(partial_path);
  if (!write_all(fd, text)) {
    report_system(partial.path(), "cannot be written");
    close(fd);
    return false;
  }
  if (close(fd) != 0) {
    return report_system(partial.path(), "cannot be written");
  }
  if (std::rename(partial.path().c_str(), output.c_str()) != 0) {
    return report_system(output, "cannot be replaced with " + partial.path().string());
  }
  partial.mark_renamed();
  return true;
}

bool embed(const std::filesystem::path& folder, const std::filesystem::path& output) {
  const std::optional<std::string> source = embedded_source(folder);
  return source && write_output(*source, output);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: embed_frames FRAMES_FOLDER OUTPUT.cpp\n";
    return kExitUsage;
  }
  try {
    return embed(argv[1], argv[2]) ? EXIT_SUCCESS : EXIT_FAILURE;
  } catch (const std::exception& error) {
    report(argv[2], error.what());
    return EXIT_FAILURE;
  }
}
