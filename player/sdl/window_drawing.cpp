#include "window_drawing.h"

#include <utility>

#include "sdl_surface_drawing.h"
#include "x11_canvas.h"
#include "x11_plain_image.h"
#include "x11_shared_image.h"

namespace player {

std::unique_ptr<WindowDrawing> make_window_drawing(SDL_Window* window, const SDL_SysWMinfo& info) {
  if (info.subsystem == SDL_SYSWM_X11) {
    // One canvas, whose colours may each take a round trip to a remote server, for either.
    auto canvas = std::make_unique<X11Canvas>(info.info.x11.display, info.info.x11.window);
    if (auto shared = SharedImageDrawing::create(canvas)) {
      return shared;
    }
    return std::make_unique<PlainImageDrawing>(std::move(canvas));
  }
  return std::make_unique<SurfaceDrawing>(window);
}

}  // namespace player
