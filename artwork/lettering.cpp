#include "lettering.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdlib>
#include <limits>
#include <map>
#include <utility>

namespace artwork {
namespace {

// Each letter is tried widened by each of these, and nudged sideways by whole steps from
// kMostLeft to the left to kMostRight to the right. A letter goes on from where the one before
// it ended; a word starts where the font puts it, unless the words before it have grown so
// much that less than kShortestSpace of a blank would be left between.
constexpr std::array<double, 5> kStretches{1.0, 1.1, 1.2, 1.3, 1.4};
constexpr double kNudgeStep = 0.125;    // pixels
constexpr int kMostLeft = 4;            // steps
constexpr int kMostRight = 8;           // steps
constexpr double kShortestSpace = 0.5;  // share of a blank's width
// Letters of one word keep at least one white pixel between them, words this many.
constexpr int kWordSpace = 3;  // pixels

// What a letter's placement costs, in one currency: pixels taken out to merge crowded strokes
// and 2 x 2 blocks spoil its shape, strokes running side by side make it read as a smudge,
// touching the letter before it runs the two together, and widening and nudging move it from
// where the font puts it.
constexpr double kCostPerMergedPixel = 10;
constexpr double kCostPerSquare = 3;
constexpr double kCostPerCrowding = 1.5;
constexpr double kCostPerTouch = 12;
constexpr double kCostPerStretch = 15;  // for a letter twice as wide
constexpr double kCostPerNudge = 1;     // for a nudge of one pixel

struct ByRow {
  bool operator()(const Pixel& a, const Pixel& b) const {
    return std::pair{a.y, a.x} < std::pair{b.y, b.x};
  }
};
// A letter's black pixels, each with the strokes it belongs to (one bit a stroke).
using Ink = std::map<Pixel, unsigned, ByRow>;

bool black(const Ink& ink, int x, int y) {
  return ink.contains({x, y});
}

// Whether the 2 x 2 block with `corner` as its top-left pixel is all black.
bool square_at(const Ink& ink, Pixel corner) {
  return black(ink, corner.x, corner.y) && black(ink, corner.x + 1, corner.y) &&
         black(ink, corner.x, corner.y + 1) && black(ink, corner.x + 1, corner.y + 1);
}

bool in_square(const Ink& ink, Pixel p) {
  for (int dy = -1; dy <= 0; ++dy) {
    for (int dx = -1; dx <= 0; ++dx) {
      if (square_at(ink, {p.x + dx, p.y + dy})) {
        return true;
      }
    }
  }
  return false;
}

int squares(const Ink& ink) {
  int count = 0;
  for (const auto& [p, strokes] : ink) {
    count += square_at(ink, p) ? 1 : 0;
  }
  return count;
}

// The eight neighbours of a pixel, counter-clockwise from the right (y grows downwards).
constexpr std::array<Pixel, 8> kAround{
    {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}}};

int neighbours(const Ink& ink, Pixel p) {
  int count = 0;
  for (const Pixel& d : kAround) {
    count += black(ink, p.x + d.x, p.y + d.y) ? 1 : 0;
  }
  return count;
}

// Places where two strokes run side by side: pixels of different strokes next to each other
// along a row or a column.
int crowding(const Ink& ink) {
  int count = 0;
  for (const auto& [p, strokes] : ink) {
    for (const Pixel& next : {Pixel{p.x + 1, p.y}, Pixel{p.x, p.y + 1}}) {
      const auto other = ink.find(next);
      count += other != ink.end() && (other->second & strokes) == 0 ? 1 : 0;
    }
  }
  return count;
}

// Whether taking `p` out leaves its black neighbours joined as they were and opens no hole
// (Yokoi's connectivity number for 8-connected black pixels is 1).
bool simple(const Ink& ink, Pixel p) {
  std::array<int, 8> white{};
  for (std::size_t k = 0; k < white.size(); ++k) {
    white[k] = black(ink, p.x + kAround[k].x, p.y + kAround[k].y) ? 0 : 1;
  }
  int connectivity = 0;
  for (std::size_t k = 0; k < 8; k += 2) {
    connectivity += white[k] - white[k] * white[k + 1] * white[(k + 2) % 8];
  }
  return connectivity == 1;
}

double distance_to_segment(Point p, Point a, Point b) {
  const Point d = b - a;
  const double span = dot(d, d);
  const double t = span == 0 ? 0 : std::clamp(dot(p - a, d) / span, 0.0, 1.0);
  return distance(p, a + t * d);
}

double distance_to_strokes(Pixel pixel, const std::vector<Polyline>& strokes) {
  const Point p{static_cast<double>(pixel.x), static_cast<double>(pixel.y)};
  double least = std::numeric_limits<double>::max();
  for (const Polyline& stroke : strokes) {
    for (std::size_t i = 0; i < stroke.points.size(); ++i) {
      const Point& a = stroke.points[i];
      const Point& b = stroke.points[std::min(i + 1, stroke.points.size() - 1)];
      least = std::min(least, distance_to_segment(p, a, b));
    }
  }
  return least;
}

struct MergedLetter {
  Ink ink;
  int merged = 0;  // pixels taken out
};

// Takes out, one at a time, the pixel of a 2 x 2 block that lies farthest from the strokes,
// as long as taking it out cuts no stroke and shortens none (a stroke's end pixels stay).
MergedLetter merge_crowded_strokes(const std::vector<Polyline>& strokes) {
  assert(strokes.size() <= 32 && "a letter of at most 32 strokes");
  MergedLetter letter;
  std::vector<Pixel> stroke_ends;
  for (std::size_t i = 0; i < strokes.size(); ++i) {
    const std::vector<Pixel> chain = digitise(strokes[i]);
    for (const Pixel& p : chain) {
      letter.ink[p] |= 1u << i;
    }
    stroke_ends.push_back(chain.front());
    stroke_ends.push_back(chain.back());
  }
  auto stroke_end = [&](Pixel p) {
    return std::find(stroke_ends.begin(), stroke_ends.end(), p) != stroke_ends.end();
  };
  for (;;) {
    const Pixel* worst = nullptr;
    double worst_distance = -1;
    int worst_neighbours = 0;
    for (const auto& [p, owners] : letter.ink) {
      const int around = neighbours(letter.ink, p);
      if (around < 2 || stroke_end(p) || !in_square(letter.ink, p) || !simple(letter.ink, p)) {
        continue;
      }
      const double off = distance_to_strokes(p, strokes);
      if (off > worst_distance || (off == worst_distance && around > worst_neighbours)) {
        worst = &p;
        worst_distance = off;
        worst_neighbours = around;
      }
    }
    if (worst == nullptr) {
      return letter;
    }
    const Pixel taken_out = *worst;
    letter.ink.erase(taken_out);
    ++letter.merged;
  }
}

// Pixels of `ink` that come within `reach` pixels of a pixel of `other`, across or along.
int touches(const Ink& ink, const Ink& other, int reach) {
  int count = 0;
  for (const auto& [p, strokes] : ink) {
    bool touching = false;
    for (int dy = -reach; dy <= reach && !touching; ++dy) {
      for (int dx = -reach; dx <= reach && !touching; ++dx) {
        touching = black(other, p.x + dx, p.y + dy);
      }
    }
    count += touching ? 1 : 0;
  }
  return count;
}

}  // namespace

std::vector<Pixel> letter_pixels(const std::vector<Polyline>& strokes) {
  std::vector<Pixel> pixels;
  for (const auto& [p, owners] : merge_crowded_strokes(strokes).ink) {
    pixels.push_back(p);
  }
  return pixels;
}

SetText::SetText(const StrokeFont& font, const std::string& text, int baseline) {
  double place = 0;  // where the font puts the letter's left edge
  double pen = 0;    // where the letter goes on from the one before it
  int reach = 1;     // how close the letter may not come to the one before it
  Ink before;        // the last letter with ink
  for (char c : text) {
    if (c == ' ') {
      place += font.advance(c);
      pen = std::max(place, pen + kShortestSpace * font.advance(c));
      reach = kWordSpace;
      letters_.emplace_back();
      continue;
    }
    MergedLetter best;
    double best_cost = std::numeric_limits<double>::max();
    double best_end = pen;
    for (double stretch : kStretches) {
      for (int nudge = -kMostLeft; nudge <= kMostRight; ++nudge) {
        const double left = pen + nudge * kNudgeStep;
        const MergedLetter letter = merge_crowded_strokes(font.letter(c, left, baseline, stretch));
        const double cost =
            kCostPerMergedPixel * letter.merged + kCostPerSquare * squares(letter.ink) +
            kCostPerCrowding * crowding(letter.ink) +
            kCostPerTouch * touches(letter.ink, before, reach) + kCostPerStretch * (stretch - 1) +
            kCostPerNudge * std::abs(nudge) * kNudgeStep;
        if (cost < best_cost) {
          best_cost = cost;
          best = letter;
          best_end = left + font.advance(c, stretch);
        }
      }
    }
    place += font.advance(c);
    pen = best_end;
    reach = 1;
    merged_ += best.merged;
    std::vector<Pixel> pixels;
    for (const auto& [p, owners] : best.ink) {
      pixels.push_back(p);
    }
    letters_.push_back(pixels);
    if (!best.ink.empty()) {
      before = best.ink;
    }
  }
}

int SetText::first_ink() const {
  assert(!letters_.empty() && !letters_.front().empty() && "the text starts with a letter");
  int leftmost = std::numeric_limits<int>::max();
  for (const Pixel& p : letters_.front()) {
    leftmost = std::min(leftmost, p.x);
  }
  return leftmost;
}

int SetText::ink_middle(std::size_t index) const {
  assert(index < letters_.size() && !letters_[index].empty() && "a letter with ink");
  const auto [low, high] =
      std::minmax_element(letters_[index].begin(), letters_[index].end(),
                          [](const Pixel& a, const Pixel& b) { return a.x < b.x; });
  return (low->x + high->x) / 2;
}

std::vector<Pixel> SetText::pixels(int shift_x) const {
  std::vector<Pixel> all;
  for (const std::vector<Pixel>& letter : letters_) {
    for (const Pixel& p : letter) {
      all.push_back({p.x + shift_x, p.y});
    }
  }
  return all;
}

const SetText& Typesetter::set(const std::string& text, int baseline) const {
  const auto key = std::pair{text, baseline};
  auto found = set_.find(key);
  if (found == set_.end()) {
    found = set_.emplace(key, SetText(font_, text, baseline)).first;
  }
  return found->second;
}

}  // namespace artwork
