// wayland_probe: a window of a known size showing a known picture, drawn as a program
// must draw under SDL 2.26's Wayland driver; it reports the input it gets on standard
// error, one line each, and ends with status 0 on ESC or a close request.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "wayland_probe_pattern.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "wayland_probe: %s: %s\n", what, SDL_GetError());
  std::exit(1);
}

void draw(SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) {
    fail("cannot take the window surface");
  }
  if (SDL_LockSurface(surface) != 0) {
    fail("cannot lock the window surface");
  }
  for (int y = 0; y < surface->h; ++y) {
    auto* row = reinterpret_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < surface->w; ++x) {
      const std::uint32_t colour = e2e::probe_colour(x % e2e::kProbeWidth, y % e2e::kProbeHeight);
      const std::uint32_t pixel =
          SDL_MapRGB(surface->format, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
      SDL_memcpy(row + x * surface->format->BytesPerPixel, &pixel, surface->format->BytesPerPixel);
    }
  }
  SDL_UnlockSurface(surface);
  if (SDL_UpdateWindowSurface(window) != 0) {
    fail("cannot show the window surface");
  }
}

void report_window_event(SDL_Window* window, const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      std::fprintf(stderr, "size %d %d\n", event.data1, event.data2);
      draw(window);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      std::fprintf(stderr, "focus gained\n");
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      std::fprintf(stderr, "focus lost\n");
      break;
    case SDL_WINDOWEVENT_LEAVE:
      std::fprintf(stderr, "pointer left\n");
      break;
    case SDL_WINDOWEVENT_CLOSE:
      std::fprintf(stderr, "close request\n");
      std::exit(0);
    default:
      break;
  }
}

}  // namespace

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    fail("no window system");
  }
  if (std::string_view(SDL_GetCurrentVideoDriver()) != "wayland") {
    std::fprintf(stderr, "wayland_probe: SDL's video driver is %s, not wayland\n",
                 SDL_GetCurrentVideoDriver());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow(e2e::kProbeTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                       e2e::kProbeWidth, e2e::kProbeHeight, SDL_WINDOW_HIDDEN);
  if (window == nullptr) {
    fail("cannot build the window");
  }
  SDL_ShowWindow(window);
  // For a window that cannot be resized SDL 2.26 tells the compositor no size limits, so
  // a tiling compositor such as sway tiles it at a size of its own choosing. A minimum
  // equal to the maximum, given before the window's first picture, makes sway float it
  // at its own size.
  SDL_SetWindowMinimumSize(window, e2e::kProbeWidth, e2e::kProbeHeight);
  SDL_SetWindowMaximumSize(window, e2e::kProbeWidth, e2e::kProbeHeight);
  // A Wayland window appears only with its first picture; no event comes before.
  draw(window);
  SDL_StartTextInput();

  SDL_Event event;
  while (SDL_WaitEvent(&event) != 0) {
    switch (event.type) {
      case SDL_KEYDOWN:
        std::fprintf(stderr, "key %s\n", SDL_GetKeyName(event.key.keysym.sym));
        if (event.key.keysym.sym == SDLK_ESCAPE) {
          return 0;
        }
        break;
      case SDL_TEXTINPUT:
        std::fprintf(stderr, "text %s\n", event.text.text);
        break;
      case SDL_MOUSEMOTION:
        std::fprintf(stderr, "motion %d %d\n", event.motion.x, event.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        std::fprintf(stderr, "%s %d %d %d\n",
                     event.type == SDL_MOUSEBUTTONDOWN ? "press" : "release", event.button.button,
                     event.button.x, event.button.y);
        break;
      case SDL_WINDOWEVENT:
        report_window_event(window, event.window);
        break;
      case SDL_QUIT:
        return 0;
      default:
        break;
    }
  }
  fail("cannot wait for events");
}
