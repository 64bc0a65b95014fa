#include "x_server.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kStartTimeout{15000};
constexpr milliseconds kStopTimeout{5000};
constexpr milliseconds kReapPoll{5};
constexpr char kScreenGeometry[] = "1024x768x24";  // width x height x depth, pixels and bits

bool display_answers(const std::string& name) {
  Display* display = XOpenDisplay(name.c_str());
  if (display == nullptr) {
    return false;
  }
  XCloseDisplay(display);
  return true;
}

std::filesystem::path find_on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::filesystem::path candidate =
        std::filesystem::path(folders.substr(start, end - start)) / program;
    if (access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  throw std::runtime_error(program + " is not installed (not found on PATH)");
}

// True once `pid` has ended and been reaped.
bool reap_within(pid_t pid, milliseconds timeout) {
  const auto deadline = steady_clock::now() + timeout;
  while (true) {
    int status = 0;
    const pid_t result = waitpid(pid, &status, WNOHANG);
    if (result == pid || (result < 0 && errno == ECHILD)) {
      return true;
    }
    if (steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(kReapPoll);
  }
}

void terminate_and_reap(pid_t pid) {
  kill(pid, SIGTERM);
  if (!reap_within(pid, kStopTimeout)) {
    kill(pid, SIGKILL);
    reap_within(pid, kStopTimeout);
  }
}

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

// Reads the display number that Xvfb writes to its -displayfd once it accepts
// connections; nothing when it ends or the time is up first.
std::string read_display_number(int fd) {
  std::string number;
  const auto deadline = steady_clock::now() + kStartTimeout;
  while (steady_clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    const auto left =
        std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    if (poll(&ready, 1, static_cast<int>(std::max<long>(left, 1))) <= 0) {
      continue;
    }
    char c = 0;
    if (read(fd, &c, 1) != 1) {
      return {};
    }
    if (c == '\n') {
      return number;
    }
    number += c;
  }
  return {};
}

}  // namespace

XServer::XServer(ServerChoice choice) {
  if (choice == ServerChoice::kAny) {
    const char* name = std::getenv("DISPLAY");
    if (name != nullptr && *name != '\0' && display_answers(name)) {
      share_display(name);
      return;
    }
  }
  start_private();
}

XServer::~XServer() {
  if (pid_ > 0) {
    terminate_and_reap(pid_);
  }
  if (lock_fd_ >= 0) {
    close(lock_fd_);
  }
}

void XServer::stop() {
  assert(is_private_ && pid_ > 0 && "only a running private server can be stopped");
  terminate_and_reap(pid_);
  pid_ = -1;
}

// Tests on one shared display would steal each other's pointer and keyboard, so they
// take turns under a lock file named after the display.
void XServer::share_display(const std::string& name) {
  std::string lock_name = "/tmp/qor-e2e-display-";
  for (const char c : name) {
    lock_name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  lock_name += ".lock";
  lock_fd_ = open(lock_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (lock_fd_ < 0 || flock(lock_fd_, LOCK_EX) != 0) {
    throw std::runtime_error("cannot lock " + lock_name + " to share display " + name);
  }
  display_name_ = name;
}

void XServer::start_private() {
  const std::filesystem::path xvfb = find_on_path("Xvfb");
  const int log_fd = memfd_create("xvfb-log", MFD_CLOEXEC);
  const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  int ready[2];
  if (log_fd < 0 || null_fd < 0 || pipe2(ready, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot set up the pipes for Xvfb");
  }
  // Everything the child needs is made before fork, so the child only calls
  // async-signal-safe functions.
  const std::string ready_fd = std::to_string(ready[1]);
  std::vector<std::string> args = {"Xvfb",          "-displayfd", ready_fd,    "-screen", "0",
                                   kScreenGeometry, "-noreset",   "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  const pid_t parent = getpid();

  const pid_t pid = fork();
  if (pid < 0) {
    throw std::runtime_error("cannot fork to start Xvfb");
  }
  if (pid == 0) {
    // The server must not outlive a test process that dies.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
      _exit(127);
    }
    dup2(null_fd, STDIN_FILENO);
    dup2(log_fd, STDOUT_FILENO);
    dup2(log_fd, STDERR_FILENO);
    fcntl(ready[1], F_SETFD, 0);
    execv(xvfb.c_str(), argv.data());
    _exit(127);
  }
  close(ready[1]);
  close(null_fd);
  const std::string number = read_display_number(ready[0]);
  close(ready[0]);
  if (number.empty()) {
    terminate_and_reap(pid);
    const std::string log = read_all(log_fd);
    close(log_fd);
    throw std::runtime_error("Xvfb did not start; it said:\n" + log);
  }
  close(log_fd);
  pid_ = pid;
  is_private_ = true;
  display_name_ = ":" + number;
}

}  // namespace e2e
