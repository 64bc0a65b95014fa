// Child processes for the tests: started with chosen streams and environment, never
// left running after the test process dies, and awaited with a time limit.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

struct ExitStatus {
  bool exited = false;  // true: ended by itself with `code`; false: killed by signal `code`
  int code = 0;

  // From a status that wait() gives.
  static ExitStatus from_wait_status(int status);
  bool succeeded() const { return exited && code == 0; }
  std::string describe() const;
};

// Where `program` is installed, by the test's PATH.
std::optional<std::filesystem::path> find_on_path(std::string_view program);

// The test's own environment ("NAME=value" each) less the variables in `names`.
std::vector<std::string> own_environment_without(std::initializer_list<std::string_view> names);
inline std::vector<std::string> own_environment() {
  return own_environment_without({});
}
// Less what would steer a program to a display: DISPLAY, WAYLAND_DISPLAY and
// SDL_VIDEODRIVER.
std::vector<std::string> environment_without_display();

// A file in memory that a child writes its output to, to be read back whenever the test
// wants it.
class MemoryFile {
 public:
  // `name` shows in /proc only. Throws std::runtime_error when it cannot be made.
  explicit MemoryFile(const char* name);
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  int fd() const { return fd_; }
  // All that has been written so far.
  std::string contents() const;

 private:
  int fd_ = -1;
};

// A standard stream that the child shares with the test process.
inline constexpr int kInheritedStream = -1;

// How to start a child. Its standard input is /dev/null, and it is killed when the test
// process dies first.
struct ChildSetup {
  // argv[0] is the program's path.
  std::vector<std::string> argv;
  // Exactly the child's environment ("NAME=value" each).
  std::vector<std::string> environment = own_environment();
  // Where its standard output and standard error go.
  int output_fd = kInheritedStream;
  int error_fd = kInheritedStream;
  // A file descriptor that stays open across exec, under its own number.
  int kept_fd = -1;
  // A process group of its own, so that whatever it starts can be ended with it.
  bool own_process_group = false;
  struct User {
    uid_t uid;
    gid_t gid;
  };
  // The user it runs as, without supplementary groups; else the test's.
  std::optional<User> user = std::nullopt;
  // How large a file it writes may grow, in bytes; a write past it fails with EFBIG
  // instead of the signal ending the program.
  std::optional<std::uint64_t> file_size_limit = std::nullopt;
};

// Starts the child and gives its pid. Throws std::runtime_error when it cannot be started.
// Where exec fails all the same, the child ends with status 127 (126 where it cannot
// become `user`).
pid_t start_child(const ChildSetup& setup);

// Waits up to `timeout` for child `pid` to end, and reaps it: how it ended; nothing while
// it still runs. A zero timeout only looks.
std::optional<ExitStatus> reap_within(pid_t pid, std::chrono::milliseconds timeout);

// Asks the child to end (SIGTERM), kills it when it has not ended within `timeout`, and
// reaps it, waiting up to `timeout` again.
void terminate_and_reap(pid_t pid, std::chrono::milliseconds timeout);

// Starts the child and waits up to `timeout` for its end: how it ended; nothing when it was
// killed as the time was up. Throws std::runtime_error when it cannot be started.
std::optional<ExitStatus> run_to_end(const ChildSetup& setup, std::chrono::milliseconds timeout);

}  // namespace test_support
