#include "window_drawing.h"

#include "sdl_surface_drawing.h"
#include "x11_plain_image.h"
#include "x11_shared_image.h"

namespace player {

std::unique_ptr<WindowDrawing> make_window_drawing(SDL_Window* window, const SDL_SysWMinfo& info) {
  if (info.subsystem == SDL_SYSWM_X11) {
    if (auto shared = SharedImageDrawing::create(info.info.x11.display, info.info.x11.window)) {
      return shared;
    }
    return std::make_unique<PlainImageDrawing>(info.info.x11.display, info.info.x11.window);
  }
  return std::make_unique<SurfaceDrawing>(window);
}

}  // namespace player
