// The X display an end-to-end test runs on: the one named by $DISPLAY when it answers,
// else a private Xvfb that lives as long as this object.
#pragma once

#include <sys/types.h>

#include <string>

namespace e2e {

enum class ServerChoice {
  kAny,      // $DISPLAY when it answers, else a private Xvfb
  kPrivate,  // always a private Xvfb, for tests that stop the server
};

class XServer {
 public:
  // Throws std::runtime_error when no server can be had.
  explicit XServer(ServerChoice choice);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& display_name() const { return display_name_; }
  bool is_private() const { return is_private_; }

  // Ends the private server the way a shutdown does: every client loses its connection.
  void stop();

 private:
  void start_private();
  void share_display(const std::string& name);

  std::string display_name_;
  bool is_private_ = false;
  pid_t pid_ = -1;    // the private server while it runs
  int lock_fd_ = -1;  // held while a shared display is in use
};

}  // namespace e2e
