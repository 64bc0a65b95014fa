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

std::vector<Polyline> StrokeFont::strokes(const std::string& text, double x,
                                          double baseline) const {
  const double slant = std::tan(radians(kLetterSlant));
  std::vector<Polyline> lines;
  double pen = x;
  for (char letter : text) {
    const Glyph& g = glyph(letter);
    for (const std::vector<Point>& stroke : g.strokes) {
      Polyline line;
      for (const Point& p : stroke) {
        const double rise = (kFontBaseline - p.y) * kScale;  // pixels above the baseline
        line.points.push_back(
            {pen + (p.x - g.left) * kScale * kLetterSqueeze + rise * slant, baseline - rise});
      }
      lines.push_back(line);
    }
    pen += (g.right - g.left) * kScale * kLetterSqueeze;
  }
  return lines;
}

double StrokeFont::width(const std::string& text) const {
  double total = 0;
  for (char letter : text) {
    total += (glyph(letter).right - glyph(letter).left) * kScale * kLetterSqueeze;
  }
  return total;
}

double StrokeFont::middle(char letter) const {
  return -glyph(letter).left * kScale * kLetterSqueeze;
}

double StrokeFont::ink_offset(char letter) const {
  const Glyph& g = glyph(letter);
  const double slant = std::tan(radians(kLetterSlant));
  double leftmost = (g.right - g.left) * kScale * kLetterSqueeze;
  for (const std::vector<Point>& stroke : g.strokes) {
    for (const Point& p : stroke) {
      const double rise = (kFontBaseline - p.y) * kScale;
      leftmost = std::min(leftmost, (p.x - g.left) * kScale * kLetterSqueeze + rise * slant);
    }
  }
  return leftmost;
}

}  // namespace artwork
