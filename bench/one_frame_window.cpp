// The baseline for the player's peak memory: the smallest SDL program that shows one frame
// the way the player does, a 384 x 302 window with frame 1 expanded straight into the
// window surface, on a private Xvfb of its own. It runs until the window system asks it to
// quit (SIGTERM does).
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include "client_image.h"
#include "embedded_frames.h"
#include "frame_bitmap.h"
#include "private_display.h"
#include "window_layout.h"

namespace {

constexpr int kFourBytesPerPixel = 4;

int fail(const char* what) {
  std::fprintf(stderr, "one_frame_window: %s: %s\n", what, SDL_GetError());
  return 1;
}

}  // namespace

int main() {
  std::optional<bench::PrivateDisplay> display;
  try {
    display.emplace();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "one_frame_window: %s\n", error.what());
    return 1;
  }
  // As in the player: without it SDL draws the window surface through software OpenGL,
  // which alone takes some 90 MB.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    return fail("SDL_Init");
  }
  SDL_Window* const window =
      SDL_CreateWindow("one frame", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                       player::kClientWidth, player::kClientHeight, 0);
  if (window == nullptr) {
    return fail("SDL_CreateWindow");
  }
  SDL_Surface* const surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) {
    return fail("SDL_GetWindowSurface");
  }
  if (surface->format->BytesPerPixel != kFourBytesPerPixel) {
    std::fprintf(stderr, "one_frame_window: the window surface has %d bytes per pixel, not 4\n",
                 surface->format->BytesPerPixel);
    return 1;
  }
  const player::Picture frame =
      std::make_shared<const player::FramePicture>(player::embedded_frame_file(1));
  if (SDL_LockSurface(surface) != 0) {
    return fail("SDL_LockSurface");
  }
  player::ClientImage client(
      static_cast<std::uint8_t*>(surface->pixels), surface->pitch,
      {kFourBytesPerPixel, std::endian::native}, [surface](const player::Rgb& colour) {
        return SDL_MapRGB(surface->format, colour.red, colour.green, colour.blue);
      });
  client.show(frame);
  SDL_UnlockSurface(surface);
  if (SDL_UpdateWindowSurface(window) != 0) {
    return fail("SDL_UpdateWindowSurface");
  }
  SDL_Event event;
  while (SDL_WaitEvent(&event) != 0) {
    if (event.type == SDL_QUIT) {
      SDL_DestroyWindow(window);
      SDL_Quit();
      return 0;
    }
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED &&
        SDL_UpdateWindowSurface(window) != 0) {
      return fail("SDL_UpdateWindowSurface");
    }
  }
  return fail("SDL_WaitEvent");
}
