/*
 * Draws Picture1 into a surface of the client area's size and copies it into SDL's window surface.
 * The constructor makes that surface in the window surface's pixel format and hands its pixels to
 * a ClientImage, which maps each colour through SDL_MapRGB. show lets the ClientImage draw, then
 * either draws a new window surface whole or copies and sends only the changed rows. repaint takes
 * the window surface the same way and sends all of it. target_ holds the window surface last
 * drawn, so a different pointer from SDL means a new surface that needs its background and every
 * row again.
 */
#include "sdl_surface_drawing.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace player {
namespace {

// Appends SDL's last error text to `what`, for each exception thrown below.
std::runtime_error sdl_failure(const std::string& what) {
  return std::runtime_error(what + ": " + SDL_GetError());
}

}  // namespace

SurfaceDrawing::SurfaceDrawing(SDL_Window* window) : window_(window) {
  const SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) {
    throw sdl_failure("cannot take the window surface");
  }
  const SDL_PixelFormat& format = *surface->format;
  // Same bits per pixel and format as the window surface, so each copy into it is between matching
  // formats.
  client_surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, kClientWidth, kClientHeight,
                                                       format.BitsPerPixel, format.format));
  if (!client_surface_) {
    throw sdl_failure("cannot make a surface for the window's client area");
  }
  // Copied as it is: its pixels are opaque.
  SDL_SetSurfaceBlendMode(client_surface_.get(), SDL_BLENDMODE_NONE);
  SDL_PixelFormat* const client_format = client_surface_->format;
  // SDL keeps a pixel as a number in this machine's byte order, whatever its size.
  client_.emplace(static_cast<std::uint8_t*>(client_surface_->pixels), client_surface_->pitch,
                  PixelFormat{client_format->BytesPerPixel, std::endian::native},
                  [client_format](const Rgb& colour) {
                    // client_format points into client_surface_, which is declared before client_
                    // and so outlives it and this lambda.
                    return SDL_MapRGB(client_format, colour.red, colour.green, colour.blue);
                  });
}

void SurfaceDrawing::show(const Picture& picture) {
  // changed holds no rows when ClientImage reports nothing new.
  const std::optional<RowSpan> changed = client_->show(picture);
  // SDL sends only the rows updated to the screen; the rest of a new window surface would
  // show nothing drawn.
  if (take_window_surface()) {
    update_whole();
  } else if (changed) {
    // For example, rows 10 to 20 changed copy an 11-row strip, 384 pixels wide, to the same place
    // in target_.
    copy_rows(*target_, changed->first, changed->last);
    update(changed->first, changed->last);
  }
}

void SurfaceDrawing::repaint() {
  take_window_surface();
  update_whole();
}

bool SurfaceDrawing::take_window_surface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) {
    throw sdl_failure("cannot take the window surface");
  }
  // A new window surface, after a resize, comes back as a different pointer; target_ starts null,
  // so the first call is fresh too.
  const bool fresh = surface != target_;
  if (fresh) {
    if (SDL_FillRect(surface, nullptr,
                     SDL_MapRGB(surface->format, kWindowBackground.red, kWindowBackground.green,
                                kWindowBackground.blue)) != 0) {
      throw sdl_failure("cannot draw the window's background");
    }
    // The whole client area, rows 0 to 301, over the background where it fits.
    copy_rows(*surface, 0, kClientHeight - 1);
    target_ = surface;
  }
  return fresh;
}

// SDL clips the copy to the window surface, however small the window has been made.
void SurfaceDrawing::copy_rows(SDL_Surface& target, int first, int last) {
  // The height counts both ends: first 0 and last 301 give 302 rows. place is a separate copy
  // because SDL_BlitSurface writes the clipped rectangle back into it.
  SDL_Rect rows{0, first, kClientWidth, last - first + 1};
  SDL_Rect place = rows;
  if (SDL_BlitSurface(client_surface_.get(), &rows, &target, &place) != 0) {
    throw sdl_failure("cannot copy the frame into the window surface");
  }
}

void SurfaceDrawing::update_whole() {
  if (SDL_UpdateWindowSurface(window_) != 0) {
    throw sdl_failure("cannot show the window");
  }
}

void SurfaceDrawing::update(int first, int last) {
  const SDL_Surface& target = *target_;
  // Clipped to the window surface: with a surface 200 rows high, rows 150 to 250 become 150 to
  // 199, and rows 250 to 260 give a height of -50, which the check below skips.
  const SDL_Rect rows{0, first, std::min(kClientWidth, target.w),
                      std::min(last, target.h - 1) - first + 1};
  if (rows.w <= 0 || rows.h <= 0) {
    return;
  }
  if (SDL_UpdateWindowSurfaceRects(window_, &rows, 1) != 0) {
    throw sdl_failure("cannot show the frame");
  }
}

}  // namespace player
