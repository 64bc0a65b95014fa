// The lettering: single-stroke letters read from a Hershey font file in the "jhf" text
// form, scaled to capitals 8 pixels high, squeezed to about 5 pixels a letter and slanted.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "plane.h"
#include "raster.h"

namespace artwork {

inline constexpr double kCapitalRise = 7;  // pixels from a capital's baseline row to its top row
inline constexpr double kLetterSqueeze = 0.78;  // share of the font's own width kept
inline constexpr double kLetterSlant = 12;  // degrees that the upright strokes lean to the right

class StrokeFont {
 public:
  // The font in `path`, or a message saying why it cannot be read.
  static StrokeFont load(const std::filesystem::path& path, std::string& error);

  bool empty() const { return glyphs_.empty(); }

  // The strokes of `text` (printable ASCII) with its first letter's left edge at `x` and
  // its baseline on row `baseline`.
  std::vector<Polyline> strokes(const std::string& text, double x, double baseline) const;

  // How far `text` reaches to the right of its start, in pixels.
  double width(const std::string& text) const;

  // How far the leftmost ink of `letter` lies to the right of its left edge, in pixels.
  double ink_offset(char letter) const;

  // How far the middle of `letter` lies to the right of its left edge, in pixels.
  double middle(char letter) const;

 private:
  struct Glyph {
    int left = 0;                             // font units, the glyph's left edge
    int right = 0;                            // font units, the glyph's right edge
    std::vector<std::vector<Point>> strokes;  // font units, y downwards, baseline at 9
  };
  const Glyph& glyph(char letter) const;

  std::vector<Glyph> glyphs_;  // from the blank (32) on, in ASCII order
};

}  // namespace artwork
