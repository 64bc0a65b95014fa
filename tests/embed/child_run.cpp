#include "child_run.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <thread>

namespace embed_test {
namespace {

using std::chrono::steady_clock;

constexpr std::chrono::milliseconds kPollInterval{2};

std::string read_all(int fd) {
  std::string text;
  lseek(fd, 0, SEEK_SET);
  char buffer[4096];
  ssize_t count = 0;
  while ((count = read(fd, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return text;
}

// The kernel's count of bytes this process has read, which takes in those of each child
// once it is reaped.
std::optional<std::uint64_t> bytes_read_so_far() {
  std::ifstream io("/proc/self/io");
  std::string field;
  std::uint64_t value = 0;
  while (io >> field >> value) {
    if (field == "rchar:") {
      return value;
    }
  }
  return std::nullopt;
}

// Reaps `pid` once it has ended, and tells how; nothing when the time is up first.
std::optional<int> reaped_within(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = steady_clock::now() + timeout;
  while (true) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return status;
    }
    if (steady_clock::now() >= deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace

ChildOutcome run_child(const std::vector<std::string>& argv, const ChildLimits& limits) {
  const int output_fd = memfd_create("child-output", MFD_CLOEXEC);
  if (output_fd < 0) {
    throw std::runtime_error("cannot make a file for the child's output");
  }
  // Everything the child needs is made before fork, so the child only calls
  // async-signal-safe functions.
  std::vector<std::string> args = argv;
  std::vector<char*> pointers;
  for (std::string& arg : args) {
    pointers.push_back(arg.data());
  }
  pointers.push_back(nullptr);
  rlimit file_size{};
  if (limits.file_size) {
    file_size.rlim_cur = file_size.rlim_max = *limits.file_size;
  }

  const std::optional<std::uint64_t> read_before = bytes_read_so_far();
  const pid_t pid = fork();
  if (pid < 0) {
    close(output_fd);
    throw std::runtime_error("cannot fork to run " + argv.front());
  }
  if (pid == 0) {
    dup2(output_fd, STDOUT_FILENO);
    dup2(output_fd, STDERR_FILENO);
    if (limits.file_size) {
      // Past the limit a write fails with EFBIG instead of the signal ending the program.
      signal(SIGXFSZ, SIG_IGN);
      setrlimit(RLIMIT_FSIZE, &file_size);
    }
    execv(pointers.front(), pointers.data());
    _exit(127);
  }

  ChildOutcome outcome;
  std::optional<int> ended = reaped_within(pid, limits.time);
  outcome.ended_in_time = ended.has_value();
  if (outcome.ended_in_time) {
    const std::optional<std::uint64_t> read_after = bytes_read_so_far();
    if (read_before && read_after) {
      outcome.bytes_read = *read_after - *read_before;
    }
  } else {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ended = status;
  }
  const int status = *ended;
  outcome.exited = WIFEXITED(status);
  outcome.status = outcome.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  outcome.output = read_all(output_fd);
  close(output_fd);
  return outcome;
}

}  // namespace embed_test
