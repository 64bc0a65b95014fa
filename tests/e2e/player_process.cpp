#include "player_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kExitPoll{2};
constexpr int kCollectPollMs = 20;
constexpr milliseconds kEndTimeout{10000};
constexpr milliseconds kLastWordsTimeout{1000};  // for the pipe to close after the end

// The test's environment less what would steer the program to another display.
std::vector<std::string> child_environment(const std::optional<std::string>& display) {
  std::vector<std::string> variables = environment_without_display();
  if (display) {
    variables.push_back("DISPLAY=" + *display);
  }
  return variables;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

ExitStatus from_wait_status(const siginfo_t& info) {
  if (info.si_code == CLD_EXITED) {
    return ExitStatus{true, info.si_status};
  }
  return ExitStatus{false, info.si_status};
}

}  // namespace

std::vector<std::string> environment_without_display() {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    const std::string name = variable.substr(0, variable.find('='));
    if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "SDL_VIDEODRIVER") {
      variables.push_back(variable);
    }
  }
  return variables;
}

std::string ExitStatus::describe() const {
  if (exited) {
    return "exit status " + std::to_string(code);
  }
  return "killed by signal " + std::to_string(code) + " (" + strsignal(code) + ")";
}

PlayerProcess::PlayerProcess(const std::filesystem::path& executable,
                             const std::optional<std::string>& display)
    : PlayerProcess(executable, child_environment(display)) {}

PlayerProcess::PlayerProcess(const std::filesystem::path& executable,
                             std::vector<std::string> environment) {
  std::vector<char*> envp = pointers_to(environment);
  std::string program = executable.string();
  if (access(program.c_str(), X_OK) != 0) {
    throw std::runtime_error(program + " cannot be run: " + std::strerror(errno));
  }
  std::vector<std::string> args = {program};
  std::vector<char*> argv = pointers_to(args);
  const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  int error_pipe[2];
  if (null_fd < 0 || pipe2(error_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot set up the pipes for " + program);
  }
  const pid_t parent = getpid();

  const pid_t pid = fork();
  if (pid < 0) {
    throw std::runtime_error("cannot fork to start " + program);
  }
  if (pid == 0) {
    // Its own process group, so that whatever it starts can be ended with it; and it
    // must not outlive a test process that dies.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
      _exit(127);
    }
    dup2(null_fd, STDIN_FILENO);
    dup2(error_pipe[1], STDERR_FILENO);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  setpgid(pid, pid);
  close(null_fd);
  close(error_pipe[1]);
  pid_ = pid;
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
