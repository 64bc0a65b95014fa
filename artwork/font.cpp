#include "font.h"

#include <algorithm>
#include <cassert>
#include <fstream>
#include <sstream>

namespace artwork {
namespace {

constexpr char kFirstLetter = ' ';
constexpr char kLastLetter = '~';
constexpr int kFontBaseline = 9;         // font units down from the font's origin
constexpr double kFontCapitalRise = 21;  // font units from the baseline to a capital's top
constexpr double kScale = kCapitalRise / kFontCapitalRise;  // pixels per font unit
constexpr char kCoordinateZero = 'R';  // coordinates are letters counted from 'R'
constexpr char kPenUp = ' ';           // " R" lifts the pen between strokes

// The next `count` characters of `in`, skipping the line breaks of wrapped records.
bool read_characters(std::istream& in, std::size_t count, std::string& out) {
  out.clear();
  char c = 0;
  while (out.size() < count && in.get(c)) {
    if (c != '\n' && c != '\r') {
      out.push_back(c);
    }
  }
  return out.size() == count;
}

}  // namespace

StrokeFont StrokeFont::load(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path.string() + ": cannot be read";
    return {};
  }
  StrokeFont font;
  std::string field;
  while (read_characters(in, 8, field)) {
    // A record: a 5-character glyph number, a 3-character count of coordinate pairs
    // (the first pair being the left and right edges), then the pairs.
    int pairs = 0;
    std::istringstream count_text(field.substr(5, 3));
    if (!(count_text >> pairs) || pairs < 1) {
      error = path.string() + ": glyph " + std::to_string(font.glyphs_.size()) +
              " has no readable count of coordinate pairs";
      return {};
    }
    std::string coordinates;
    if (!read_characters(in, 2 * static_cast<std::size_t>(pairs), coordinates)) {
      error = path.string() + ": glyph " + std::to_string(font.glyphs_.size()) + " is cut short";
      return {};
    }
    Glyph glyph;
    glyph.left = coordinates[0] - kCoordinateZero;
    glyph.right = coordinates[1] - kCoordinateZero;
    std::vector<Point> stroke;
    for (std::size_t i = 2; i < coordinates.size(); i += 2) {
      if (coordinates[i] == kPenUp) {
        if (!stroke.empty()) {
          glyph.strokes.push_back(stroke);
        }
        stroke.clear();
        continue;
      }
      stroke.push_back({static_cast<double>(coordinates[i] - kCoordinateZero),
                        static_cast<double>(coordinates[i + 1] - kCoordinateZero)});
    }
    if (!stroke.empty()) {
      glyph.strokes.push_back(stroke);
    }
    double ink_right = glyph.left;
    glyph.ink_left = glyph.right;
    for (const std::vector<Point>& points : glyph.strokes) {
      for (const Point& p : points) {
        glyph.ink_left = std::min(glyph.ink_left, p.x);
        ink_right = std::max(ink_right, p.x);
      }
    }
    glyph.ink_width = std::max(0.0, ink_right - glyph.ink_left);
    font.glyphs_.push_back(glyph);
    // The rest of the record's line.
    while (in.peek() == '\n' || in.peek() == '\r') {
      in.get();
    }
  }
  const std::size_t needed = kLastLetter - kFirstLetter + 1;
  if (font.glyphs_.size() < needed) {
    error = path.string() + ": holds " + std::to_string(font.glyphs_.size()) + " glyphs, not the " +
            std::to_string(needed) + " of printable ASCII";
    return {};
  }
  return font;
}

const StrokeFont::Glyph& StrokeFont::glyph(char letter) const {
  assert(letter >= kFirstLetter && letter <= kLastLetter && "printable ASCII only");
  return glyphs_[static_cast<std::size_t>(letter - kFirstLetter)];
}

std::vector<Polyline> StrokeFont::letter(char letter, double left, double baseline,
                                         double stretch) const {
  const double slant = std::tan(radians(kLetterSlant));
  const Glyph& g = glyph(letter);
  std::vector<Polyline> lines;
  for (const std::vector<Point>& stroke : g.strokes) {
    Polyline line;
    for (const Point& p : stroke) {
      const double rise = (kFontBaseline - p.y) * kScale;  // pixels above the baseline
      const double across = (p.x - g.left) + (p.x - g.ink_left) * (stretch - 1);  // font units
      line.points.push_back(
          {left + across * kScale * kLetterSqueeze + rise * slant, baseline - rise});
    }
    lines.push_back(line);
  }
  return lines;
}

double StrokeFont::advance(char letter, double stretch) const {
  const Glyph& g = glyph(letter);
  return (g.right - g.left + g.ink_width * (stretch - 1)) * kScale * kLetterSqueeze;
}

double StrokeFont::width(const std::string& text) const {
  double total = 0;
  for (char letter : text) {
    total += advance(letter);
  }
  return total;
}

}  // namespace artwork
