/*
 * Turns 8-bit RGB colours into pixel values of one colormap. The constructor picks the colormap,
 * and pixel_of() first looks each colour up in a cache. Failing that, it asks the server for a
 * cell, and failing that, it settles for the nearest existing cell. The destructor frees only the
 * cells this object was given. The cache holds colours that failed to get a cell too, so the
 * colormap is scanned at most once per colour.
 */
#include "x11_colours.h"

#include <algorithm>
#include <limits>

namespace player {
namespace {

// X colours run from 0 to 65535 in each component.
unsigned short to_x(std::uint8_t component) {
  // Each 8-bit step maps to 257 on the 16-bit scale: 255 gives 65535, and 128 gives 32896.
  return static_cast<unsigned short>(component * 257);
}

long squared_distance(const XColor& cell, const Rgb& colour) {
  const auto difference = [](unsigned short x, std::uint8_t wanted) {
    // Divides back to the 8-bit scale, truncating: 65535 / 257 is 255.
    const long d = static_cast<long>(x / 257) - wanted;
    return d * d;
  };
  return difference(cell.red, colour.red) + difference(cell.green, colour.green) +
         difference(cell.blue, colour.blue);
}

}  // namespace

X11Colours::X11Colours(Display* display, ::Window window, const XWindowAttributes& attributes)
    : display_(display) {
  colormap_ = attributes.colormap;
  cells_ = attributes.visual->map_entries;
  const int screen = XScreenNumberOfScreen(attributes.screen);
  // With any other visual, the window's own colormap from its attributes stays in use.
  if (attributes.visual == DefaultVisual(display, screen)) {
    colormap_ = DefaultColormap(display, screen);
    XSetWindowColormap(display, window, colormap_);
  }
}

X11Colours::~X11Colours() {
  for (const Allocated& allocated : allocated_) {
    if (allocated.own_cell) {
      unsigned long pixel = allocated.pixel;
      XFreeColors(display_, colormap_, &pixel, 1, 0);
    }
  }
}

std::uint32_t X11Colours::pixel_of(const Rgb& colour) {
  const auto known = std::ranges::find(allocated_, colour, &Allocated::colour);
  if (known != allocated_.end()) {
    return static_cast<std::uint32_t>(known->pixel);
  }
  XColor cell{};
  cell.red = to_x(colour.red);
  cell.green = to_x(colour.green);
  cell.blue = to_x(colour.blue);
  cell.flags = DoRed | DoGreen | DoBlue;
  // On success XAllocColor writes the cell's pixel into cell.pixel, which the next line reads.
  Allocated allocated{colour, 0, XAllocColor(display_, colormap_, &cell) != 0};
  allocated.pixel = allocated.own_cell ? cell.pixel : nearest_pixel(colour);
  allocated_.push_back(allocated);
  return static_cast<std::uint32_t>(allocated.pixel);
}

// A full colormap of an 8-bit display: the other programs' colours are there to share.
unsigned long X11Colours::nearest_pixel(const Rgb& colour) const {
  std::vector<XColor> cells(static_cast<std::size_t>(cells_));
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i].pixel = i;
  }
  XQueryColors(display_, colormap_, cells.data(), cells_);
  long best = std::numeric_limits<long>::max();
  unsigned long pixel = 0;
  for (const XColor& cell : cells) {
    // The strict comparison keeps the lowest pixel among equally near cells.
    if (const long distance = squared_distance(cell, colour); distance < best) {
      best = distance;
      pixel = cell.pixel;
    }
  }
  return pixel;
}

}  // namespace player
