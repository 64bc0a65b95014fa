#include "player_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;
using test_support::ExitStatus;

constexpr milliseconds kExitPoll{2};
constexpr int kCollectPollMs = 20;
constexpr milliseconds kEndTimeout{10000};
constexpr milliseconds kLastWordsTimeout{1000};  // for the pipe to close after the end

// The test's environment less what would steer the program to another display.
std::vector<std::string> child_environment(const std::optional<std::string>& display) {
  std::vector<std::string> variables = test_support::environment_without_display();
  if (display) {
    variables.push_back("DISPLAY=" + *display);
  }
  return variables;
}

ExitStatus from_wait_status(const siginfo_t& info) {
  if (info.si_code == CLD_EXITED) {
    return ExitStatus{true, info.si_status};
  }
  return ExitStatus{false, info.si_status};
}

}  // namespace

PlayerProcess::PlayerProcess(const std::filesystem::path& executable,
                             const std::optional<std::string>& display)
    : PlayerProcess(executable, child_environment(display)) {}

PlayerProcess::PlayerProcess(const std::filesystem::path& executable,
                             std::vector<std::string> environment) {
  int error_pipe[2];
  if (pipe2(error_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot set up the pipe for " + executable.string());
  }
  try {
    pid_ = test_support::start_child({.argv = {executable.string()},
                                      .environment = std::move(environment),
                                      .error_fd = error_pipe[1],
                                      .own_process_group = true});
  } catch (...) {
    close(error_pipe[0]);
    close(error_pipe[1]);
    throw;
  }
  close(error_pipe[1]);
  collector_ = std::thread([this, fd = error_pipe[0]] { collect_standard_error(fd); });
}

PlayerProcess::~PlayerProcess() {
  if (!status_) {
    kill(-pid_, SIGKILL);
    wait_for_exit(kEndTimeout);
  }
  stop_collecting_ = true;
  collector_.join();
}

// Reads until the pipe closes; stops early once told to, so that a grandchild still
// holding the pipe open cannot hang the test.
void PlayerProcess::collect_standard_error(int fd) {
  char buffer[4096];
  while (true) {
    pollfd readable{fd, POLLIN, 0};
    const int ready = poll(&readable, 1, kCollectPollMs);
    if (ready <= 0) {
      if (stop_collecting_) {
        break;
      }
      continue;
    }
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0) {
      break;
    }
    std::lock_guard lock(error_mutex_);
    error_text_.append(buffer, static_cast<std::size_t>(count));
  }
  close(fd);
  collected_ = true;
}

std::optional<ExitStatus> PlayerProcess::exit_status() {
  if (status_) {
    return status_;
  }
  // Look without reaping: while the program is a zombie its process group id cannot be
  // reused, so ending the group afterwards hits only what the program started.
  siginfo_t info{};
  if (waitid(P_PID, pid_, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != pid_) {
    return std::nullopt;
  }
  status_ = from_wait_status(info);
  kill_group_and_reap();
  return status_;
}

void PlayerProcess::kill_group_and_reap() {
  kill(-pid_, SIGKILL);
  siginfo_t info{};
  waitid(P_PID, pid_, &info, WEXITED);
}

std::optional<ExitStatus> PlayerProcess::wait_for_exit(milliseconds timeout) {
  const auto deadline = steady_clock::now() + timeout;
  while (true) {
    if (auto status = exit_status()) {
      return status;
    }
    if (steady_clock::now() >= deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(kExitPoll);
  }
}

bool PlayerProcess::pause() {
  if (exit_status()) {
    return false;
  }
  kill(pid_, SIGSTOP);
  siginfo_t info{};
  if (waitid(P_PID, pid_, &info, WSTOPPED | WEXITED | WNOWAIT) != 0 ||
      info.si_code != CLD_STOPPED) {
    return false;
  }
  // Take the stop's notice, so that the next pause waits for a stop of its own.
  waitid(P_PID, pid_, &info, WSTOPPED);
  return true;
}

void PlayerProcess::resume() {
  kill(pid_, SIGCONT);
}

bool PlayerProcess::wait_until_sleeping(std::chrono::microseconds timeout) const {
  const std::string stat_path = "/proc/" + std::to_string(pid_) + "/stat";
  const auto deadline = steady_clock::now() + timeout;
  do {
    // The state follows the command name in parentheses, which may itself hold any
    // character, so look after the last ')'.
    std::ifstream stat(stat_path);
    const std::string line((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    const std::size_t name_end = line.rfind(')');
    if (name_end == std::string::npos || name_end + 2 >= line.size()) {
      return false;
    }
    if (line[name_end + 2] == 'S') {
      return true;
    }
  } while (steady_clock::now() < deadline);
  return false;
}

std::string PlayerProcess::standard_error() {
  if (exit_status()) {
    const auto deadline = steady_clock::now() + kLastWordsTimeout;
    while (!collected_ && steady_clock::now() < deadline) {
      std::this_thread::sleep_for(kExitPoll);
    }
  }
  std::lock_guard lock(error_mutex_);
  return error_text_;
}

}  // namespace e2e
