// Part of the platform layer: the client area drawn through SDL's window surface, where
// there is no X11 to draw with.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>

#include "client_image.h"
#include "window_drawing.h"

namespace player {

// The client area is kept in a surface of its own, in the window surface's pixel format,
// and copied into the window surface as far as it fits: the window surface takes the
// window's size, which something outside the program may force on it.
class SurfaceDrawing final : public WindowDrawing {
 public:
  explicit SurfaceDrawing(SDL_Window* window);

  void show(const Picture& picture) override;
  void repaint() override;

 private:
  struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
  };

  // Takes the window surface as target_, drawn whole afresh when SDL has made a new one,
  // for a new window size; true then.
  bool take_window_surface();
  void copy_rows(SDL_Surface& target, int first, int last);
  void update_whole();
  void update(int first, int last);

  SDL_Window* window_;
  SDL_Surface* target_ = nullptr;  // the window surface as last drawn
  std::unique_ptr<SDL_Surface, SurfaceFree> client_surface_;
  std::optional<ClientImage> client_;
};

}  // namespace player
