#include "x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kStartTimeout{15000};
constexpr milliseconds kStopTimeout{5000};
constexpr milliseconds kReapPoll{5};
constexpr milliseconds kWindowManagerPoll{10};
constexpr char kScreenSize[] = "1024x768";  // pixels
constexpr int kDepths[] = {8, 15, 16, 24};  // bits per pixel that Xvfb's screens take
// A configuration folder that does not exist, so that the window manager behaves the same
// whatever the user running the tests has configured.
constexpr char kNoWindowManagerConfig[] = "ICEWM_PRIVCFG=/nonexistent/qor-e2e-icewm";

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

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// A helper program that writes what it has to say to `log_fd` and reads nothing; its
// file descriptor `keep_fd`, if any, stays open across exec.
pid_t spawn(const std::filesystem::path& program, std::vector<std::string> args,
            std::vector<std::string> environment, int log_fd, int keep_fd = -1) {
  const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null_fd < 0) {
    throw std::runtime_error("cannot open /dev/null to start " + program.string());
  }
  // Everything the child needs is made before fork, so the child only calls
  // async-signal-safe functions.
  std::vector<char*> argv = pointers_to(args);
  std::vector<char*> envp = pointers_to(environment);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    close(null_fd);
    throw std::runtime_error("cannot fork to start " + program.string());
  }
  if (pid == 0) {
    // Nothing started here may outlive a test process that dies.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
      _exit(127);
    }
    dup2(null_fd, STDIN_FILENO);
    dup2(log_fd, STDOUT_FILENO);
    dup2(log_fd, STDERR_FILENO);
    if (keep_fd >= 0) {
      fcntl(keep_fd, F_SETFD, 0);
    }
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(null_fd);
  return pid;
}

std::vector<std::string> own_environment() {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    variables.emplace_back(*entry);
  }
  return variables;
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

// Whether a window manager has announced itself on the root window: the window that
// _NET_WM_SUPPORTING_WM_CHECK names exists.
bool window_manager_present(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long bytes_after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &bytes_after, &data) != Success) {
    return false;
  }
  const bool announced = type == XA_WINDOW && format == 32 && count == 1;
  const Window window = announced ? *reinterpret_cast<const Window*>(data) : None;
  XFree(data);
  XWindowAttributes attributes;
  return window != None && XGetWindowAttributes(display, window, &attributes) != 0;
}

// The window manager's check window may be named before it exists; that is no error.
int ignore_error(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

XServer::XServer(const ServerOptions& options) : options_(options) {
  assert(std::find(std::begin(kDepths), std::end(kDepths), options.depth) != std::end(kDepths) &&
         "Xvfb screens are 8, 15, 16 or 24 bits deep");
  start_xvfb();
  if (options_.window_manager) {
    try {
      start_window_manager();
    } catch (...) {
      terminate_and_reap(xvfb_pid_);
      throw;
    }
  }
}

XServer::~XServer() {
  if (window_manager_pid_ > 0) {
    terminate_and_reap(window_manager_pid_);
  }
  if (xvfb_pid_ > 0) {
    terminate_and_reap(xvfb_pid_);
  }
}

void XServer::stop() {
  assert(xvfb_pid_ > 0 && "the server has been stopped already");
  terminate_and_reap(xvfb_pid_);
  xvfb_pid_ = -1;
  if (window_manager_pid_ > 0) {
    terminate_and_reap(window_manager_pid_);
    window_manager_pid_ = -1;
  }
}

void XServer::start_xvfb() {
  const std::filesystem::path xvfb = find_on_path("Xvfb");
  const int log_fd = memfd_create("xvfb-log", MFD_CLOEXEC);
  int ready[2];
  if (log_fd < 0 || pipe2(ready, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot set up the pipes for Xvfb");
  }
  std::vector<std::string> args = {
      "Xvfb",     "-displayfd", std::to_string(ready[1]),
      "-screen",  "0",          std::string(kScreenSize) + "x" + std::to_string(options_.depth),
      "-noreset", "-nolisten",  "tcp"};
  if (!options_.shared_memory) {
    args.insert(args.end(), {"-extension", "MIT-SHM"});
  }
  pid_t pid = -1;
  try {
    pid = spawn(xvfb, args, own_environment(), log_fd, ready[1]);
  } catch (...) {
    close(ready[0]);
    close(ready[1]);
    close(log_fd);
    throw;
  }
  close(ready[1]);
  const std::string number = read_display_number(ready[0]);
  close(ready[0]);
  if (number.empty()) {
    terminate_and_reap(pid);
    const std::string log = read_all(log_fd);
    close(log_fd);
    throw std::runtime_error("Xvfb did not start; it said:\n" + log);
  }
  close(log_fd);
  xvfb_pid_ = pid;
  display_name_ = ":" + number;
}

void XServer::start_window_manager() {
  const std::filesystem::path icewm = find_on_path("icewm");
  Display* display = XOpenDisplay(display_name_.c_str());
  const int log_fd = memfd_create("icewm-log", MFD_CLOEXEC);
  if (display == nullptr || log_fd < 0) {
    if (display != nullptr) {
      XCloseDisplay(display);
    }
    throw std::runtime_error("cannot connect to " + display_name_ + " to start icewm on it");
  }
  const auto old_handler = XSetErrorHandler(ignore_error);
  std::vector<std::string> environment = own_environment();
  environment.emplace_back(kNoWindowManagerConfig);
  window_manager_pid_ =
      spawn(icewm, {"icewm", "--display=" + display_name_}, std::move(environment), log_fd);
  const auto deadline = steady_clock::now() + kStartTimeout;
  bool ready = false;
  bool ended = false;
  while (!ready && !ended && steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kWindowManagerPoll);
    ready = window_manager_present(display);
    int status = 0;
    ended = waitpid(window_manager_pid_, &status, WNOHANG) == window_manager_pid_;
  }
  XSetErrorHandler(old_handler);
  XCloseDisplay(display);
  if (!ready || ended) {
    if (!ended) {
      terminate_and_reap(window_manager_pid_);
    }
    window_manager_pid_ = -1;
    const std::string log = read_all(log_fd);
    close(log_fd);
    throw std::runtime_error("icewm did not take over " + display_name_ + "; it said:\n" + log);
  }
  close(log_fd);
}

}  // namespace e2e
