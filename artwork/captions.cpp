#include "captions.h"

#include <array>

namespace artwork {
namespace {

constexpr double kCaptionLeft = 16;  // column of every line's first ink
// Rows of the capitals' feet, line by line.
constexpr std::array<double, 5> kCaptionBaselines{250, 259, 269, 279, 288};

constexpr std::array<const char*, 5> kLeftCaptions{
    "For each pair of valves", "Three cam lobes",   "Three rollers",
    "Only two valve lifts",    "Hydraulic control",
};
constexpr std::array<const char*, 5> kRightCaptions{
    "For each pair of valves",       "One single cam lobe", "Two rollers (upper one floating)",
    "Endless valve lifts from ZERO", "Mechanical control",
};

void draw_lines(const Pen& pen, const StrokeFont& font, const std::array<const char*, 5>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (const Polyline& stroke : font.strokes(
             lines[i], kCaptionLeft - font.ink_offset(lines[i][0]), kCaptionBaselines[i])) {
      pen.line(stroke);
    }
  }
}

}  // namespace

void draw_left_captions(const Pen& pen, const StrokeFont& font) {
  draw_lines(pen, font, kLeftCaptions);
}

void draw_right_captions(const Pen& pen, const StrokeFont& font) {
  draw_lines(pen, font, kRightCaptions);
}

}  // namespace artwork
