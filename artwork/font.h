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

  // The strokes of `letter` (printable ASCII) with its left edge at `left` and its baseline
  // on row `baseline`, its ink widened `stretch` times (the space either side stays).
  std::vector<Polyline> letter(char letter, double left, double baseline, double stretch = 1) const;

  // How far `letter`, its ink widened `stretch` times, moves the pen on, in pixels.
  double advance(char letter, double stretch = 1) const;

  // How far `text` reaches to the right of its start without stretching, in pixels.
  double width(const std::string& text) const;

 private:
  struct Glyph {
    int left = 0;                             // font units, the glyph's left edge
    int right = 0;                            // font units, the glyph's right edge
    double ink_left = 0;                      // font units, the leftmost stroke point
    double ink_width = 0;                     // font units, across the stroke points
    std::vector<std::vector<Point>> strokes;  // font units, y downwards, baseline at 9
  };
  const Glyph& glyph(char letter) const;

  std::vector<Glyph> glyphs_;  // from the blank (32) on, in ASCII order
};

}  // namespace artwork
