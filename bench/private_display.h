// An X server of the benchmark's own, so that no benchmark draws on the user's desktop or
// measures someone else's server: a private Xvfb, named in DISPLAY for SDL, which reads
// the display from there alone.
#pragma once

#include "x_server.h"

namespace bench {

class PrivateDisplay {
 public:
  // Throws std::runtime_error when the server cannot be started.
  explicit PrivateDisplay(const e2e::ServerOptions& options = {});
  const std::string& name() const { return server_.display_name(); }

 private:
  e2e::XServer server_;
};

}  // namespace bench
