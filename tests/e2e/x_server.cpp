/*
 * Starts a private Xvfb, and on request icewm on it, and stops them. Xvfb writes its display
 * number down a pipe once it accepts connections, which gives the display name. The window manager
 * is started next, and a connection of this process polls the root window until icewm announces
 * itself, ends, or the time is up. A failed start stops whatever already runs before the exception
 * leaves.
 */
#include "x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include "child_process.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Bounds each start (reading the display number, waiting for the window manager) and each stop;
// kWindowManagerPoll is the pause between checks for the window manager.
constexpr milliseconds kStartTimeout{15000};
constexpr milliseconds kStopTimeout{5000};
constexpr milliseconds kWindowManagerPoll{10};
constexpr char kScreenSize[] = "1024x768";                   // pixels
// Read only by the assert in the constructor, so builds without assertions leave it unused.
[[maybe_unused]] constexpr int kDepths[] = {8, 15, 16, 24};  // bits per pixel of Xvfb screens
// A configuration folder that does not exist, so that the window manager behaves the same
// whatever the user running the tests has configured.
constexpr char kNoWindowManagerConfig[] = "ICEWM_PRIVCFG=/nonexistent/qor-e2e-icewm";

std::filesystem::path installed(std::string_view program) {
  if (auto path = test_support::find_on_path(program)) {
    return *path;
  }
  throw std::runtime_error(std::string(program) + " is not installed (not found on PATH)");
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
    // A poll that times out or fails loops back to the deadline check. The wait is at least 1 ms,
    // so a time left that rounds down to 0 does not make the loop spin.
    if (poll(&ready, 1, static_cast<int>(std::max<long>(left, 1))) <= 0) {
      continue;
    }
    char c = 0;
    // End of file comes once Xvfb ends without writing, because this process closed its write end
    // before reading. Digits read so far without their newline are then dropped.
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
  // A named window that no longer exists fails with BadWindow, which the ignore_error handler
  // installed by the caller swallows, so this gives false.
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
      test_support::terminate_and_reap(xvfb_pid_, kStopTimeout);
      throw;
    }
  }
}

XServer::~XServer() {
  if (window_manager_pid_ > 0) {
    test_support::terminate_and_reap(window_manager_pid_, kStopTimeout);
  }
  if (xvfb_pid_ > 0) {
    test_support::terminate_and_reap(xvfb_pid_, kStopTimeout);
  }
}

void XServer::stop() {
  assert(xvfb_pid_ > 0 && "the server has been stopped already");
  // Xvfb ends before the window manager, so its clients lose their connection as in a shutdown.
  test_support::terminate_and_reap(xvfb_pid_, kStopTimeout);
  // Setting the pids to -1 keeps the destructor from stopping these processes a second time.
  xvfb_pid_ = -1;
  if (window_manager_pid_ > 0) {
    test_support::terminate_and_reap(window_manager_pid_, kStopTimeout);
    window_manager_pid_ = -1;
  }
}

void XServer::start_xvfb() {
  const std::filesystem::path xvfb = installed("Xvfb");
  const test_support::MemoryFile log("xvfb-log");
  int ready[2];
  // O_CLOEXEC keeps both ends out of programs started later. The write end is passed as kept_fd,
  // and -displayfd names it.
  if (pipe2(ready, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot set up the pipe for Xvfb's display number");
  }
  const std::string screen = std::string(kScreenSize) + "x" + std::to_string(options_.depth);
  const char* const tcp_switch = options_.listen_tcp ? "-listen" : "-nolisten";
  std::vector<std::string> args = {xvfb.string(), "-displayfd", std::to_string(ready[1]),
                                   "-screen",     "0",          screen,
                                   "-noreset",    tcp_switch,   "tcp"};
  if (!options_.shared_memory) {
    // Xvfb's -extension switch turns the named extension off.
    args.insert(args.end(), {"-extension", "MIT-SHM"});
  }
  pid_t pid = -1;
  try {
    pid = test_support::start_child(
        {.argv = args, .output_fd = log.fd(), .error_fd = log.fd(), .kept_fd = ready[1]});
  } catch (...) {
    close(ready[0]);
    close(ready[1]);
    throw;
  }
  // This copy of the write end must be closed, or the pipe never reports end of file when Xvfb
  // dies, and the read waits out the whole timeout.
  close(ready[1]);
  const std::string number = read_display_number(ready[0]);
  close(ready[0]);
  if (number.empty()) {
    test_support::terminate_and_reap(pid, kStopTimeout);
    throw std::runtime_error("Xvfb did not start; it said:\n" + log.contents());
  }
  xvfb_pid_ = pid;
  display_name_ = ":" + number;
}

void XServer::start_window_manager() {
  const std::filesystem::path icewm = installed("icewm");
  const test_support::MemoryFile log("icewm-log");
  Display* display = XOpenDisplay(display_name_.c_str());
  if (display == nullptr) {
    throw std::runtime_error("cannot connect to " + display_name_ + " to start icewm on it");
  }
  // Installed before polling, since window_manager_present may name a check window that is gone or
  // not yet created.
  const auto old_handler = XSetErrorHandler(ignore_error);
  std::vector<std::string> environment = test_support::own_environment();
  environment.emplace_back(kNoWindowManagerConfig);
  try {
    window_manager_pid_ =
        test_support::start_child({.argv = {icewm.string(), "--display=" + display_name_},
                                   .environment = std::move(environment),
                                   .output_fd = log.fd(),
                                   .error_fd = log.fd()});
  } catch (...) {
    XSetErrorHandler(old_handler);
    XCloseDisplay(display);
    throw;
  }
  const auto deadline = steady_clock::now() + kStartTimeout;
  bool ready = false;
  bool ended = false;
  // reap_within with no wait tells, without blocking, whether icewm has already ended.
  while (!ready && !ended && steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kWindowManagerPoll);
    ready = window_manager_present(display);
    ended = test_support::reap_within(window_manager_pid_, milliseconds{0}).has_value();
  }
  XSetErrorHandler(old_handler);
  XCloseDisplay(display);
  // An icewm that ended was already reaped by reap_within, so only one still running is stopped.
  // Having ended counts as failure even if it announced itself first.
  if (!ready || ended) {
    if (!ended) {
      test_support::terminate_and_reap(window_manager_pid_, kStopTimeout);
    }
    window_manager_pid_ = -1;
    throw std::runtime_error("icewm did not take over " + display_name_ + "; it said:\n" +
                             log.contents());
  }
}

}  // namespace e2e
