// An Xvfb of the test's own on a display number that Xvfb picks as free, stopped with the
// test; never the server named in $DISPLAY.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace shared_memory_test {

class PrivateXvfb {
 public:
  // Starts Xvfb with `options` added to its command line and waits until it takes
  // connections. Throws std::runtime_error, with what Xvfb said, when it does not start.
  explicit PrivateXvfb(const std::vector<std::string>& options = {});
  ~PrivateXvfb();
  PrivateXvfb(const PrivateXvfb&) = delete;
  PrivateXvfb& operator=(const PrivateXvfb&) = delete;

  const std::string& display_name() const { return display_name_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string display_name_;
};

}  // namespace shared_memory_test
