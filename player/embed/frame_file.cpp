#include "frame_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frame_bitmap.h"

namespace player {
namespace {

// Enough to tell a file longer than a frame bitmap without reading it all.
constexpr std::size_t kReadLimit = kFrameFileSize + 1;  // bytes

// What reading a file gave: its first bytes, or why it could not be read.
struct FileRead {
  std::vector<std::uint8_t> bytes;  // at most kReadLimit
  std::optional<std::string> failure;
};

std::string system_failure(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) {
    return "a directory";
  }
  if (S_ISFIFO(mode)) {
    return "a FIFO";
  }
  if (S_ISCHR(mode)) {
    return "a character device";
  }
  if (S_ISBLK(mode)) {
    return "a block device";
  }
  if (S_ISSOCK(mode)) {
    return "a socket";
  }
  return "a file of an unknown kind";
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

FileRead read_limited(const std::filesystem::path& path) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer. What was opened is
  // checked through the descriptor itself, so nothing can swap the file in between.
  const Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) {
    return {{}, system_failure("cannot be read")};
  }
  struct stat status {};
  if (fstat(file.get(), &status) != 0) {
    return {{}, system_failure("cannot be examined")};
  }
  if (!S_ISREG(status.st_mode)) {
    return {{}, std::string("is ") + kind_of(status.st_mode) + ", not a regular file"};
  }
  std::vector<std::uint8_t> bytes(kReadLimit);
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t count = read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      return {{}, system_failure("cannot be read")};
    }
    if (count == 0) {
      break;
    }
    filled += static_cast<std::size_t>(count);
  }
  bytes.resize(filled);
  return {std::move(bytes), std::nullopt};
}

}  // namespace

CheckedFrameFile read_frame_file(const std::filesystem::path& path) {
  FileRead read = read_limited(path);
  if (read.failure) {
    return {{}, path.string() + ": " + *read.failure};
  }
  if (read.bytes.size() > kFrameFileSize) {
    return {{},
            path.string() + ": is longer than a frame bitmap's " + std::to_string(kFrameFileSize) +
                " bytes"};
  }
  if (auto fault = frame_bitmap_fault(read.bytes)) {
    return {{}, path.string() + ": " + *fault};
  }
  return {std::move(read.bytes), std::nullopt};
}

std::optional<std::string> frame_file_fault(const std::filesystem::path& path) {
  return read_frame_file(path).fault;
}

std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path) {
  FileRead read = read_limited(path);
  if (read.failure) {
    return std::nullopt;
  }
  return std::move(read.bytes);
}

std::filesystem::path frame_file_path(const std::filesystem::path& folder, int number) {
  char name[16];
  std::snprintf(name, sizeof name, "frame%02d.bmp", number);
  return folder / name;
}

}  // namespace player
