#include "private_display.h"

#include <cstdlib>

namespace bench {

PrivateDisplay::PrivateDisplay(const e2e::ServerOptions& options) : server_(options) {
  setenv("DISPLAY", server_.display_name().c_str(), 1);
  // Else SDL could choose a Wayland compositor named there, or another video driver.
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
}

}  // namespace bench
