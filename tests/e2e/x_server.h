// A private X server for one test or benchmark: an Xvfb on a display number that it picks
// itself, never the user's display, living as long as this object; optionally with a
// window manager on it.
#pragma once

#include <sys/types.h>

#include <string>

namespace e2e {

struct ServerOptions {
  // Bits per pixel of the screen: 24 and 16 give TrueColor, 15 TrueColor with 5 bits a
  // channel, 8 PseudoColor (Xvfb's default visual at each depth).
  int depth = 24;
  bool shared_memory = true;    // false: the server offers no MIT-SHM extension
  bool window_manager = false;  // icewm manages the windows, as on a desktop
  bool listen_tcp = false;      // true: clients may connect over TCP too, as from another host
};

class XServer {
 public:
  // Returns once the server takes connections and the window manager, if asked for,
  // manages the screen. Throws std::runtime_error when either cannot be started.
  explicit XServer(const ServerOptions& options = {});
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& display_name() const { return display_name_; }
  const ServerOptions& options() const { return options_; }
  // The server's process, while it runs.
  pid_t pid() const { return xvfb_pid_; }

  // Ends the server the way a shutdown does: every client loses its connection.
  void stop();

 private:
  void start_xvfb();
  void start_window_manager();

  ServerOptions options_;
  std::string display_name_;
  pid_t xvfb_pid_ = -1;  // while they run
  pid_t window_manager_pid_ = -1;
};

}  // namespace e2e
