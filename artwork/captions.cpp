/*
 * Draws each half's five caption lines: each string is set through the shared typesetter on its
 * own baseline, and its pixels go to the pen, which shifts right-half captions across.
 */
#include "captions.h"

#include <array>

namespace artwork {
namespace {

constexpr int kCaptionLeft = 16;  // column of every line's first ink
// Rows of the capitals' feet, line by line.
constexpr std::array<int, 5> kCaptionBaselines{250, 259, 269, 279, 288};

constexpr std::array<const char*, 5> kLeftCaptions{
    "For each pair of valves", "Three cam lobes",   "Three rollers",
    "Only two valve lifts",    "Hydraulic control",
};
constexpr std::array<const char*, 5> kRightCaptions{
    "For each pair of valves",       "One single cam lobe", "Two rollers (upper one floating)",
    "Endless valve lifts from ZERO", "Mechanical control",
};

void draw_lines(const Pen& pen, const Typesetter& typesetter,
                const std::array<const char*, 5>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const SetText& line = typesetter.set(lines[i], kCaptionBaselines[i]);
    // Shifting by kCaptionLeft minus the first inked column puts every line's first ink on column
    // 16, whatever blank the font leaves before the first letter.
    pen.pixels(line.pixels(kCaptionLeft - line.first_ink()));
  }
}

}  // namespace

void draw_left_captions(const Pen& pen, const Typesetter& typesetter) {
  draw_lines(pen, typesetter, kLeftCaptions);
}

void draw_right_captions(const Pen& pen, const Typesetter& typesetter) {
  draw_lines(pen, typesetter, kRightCaptions);
}

}  // namespace artwork
