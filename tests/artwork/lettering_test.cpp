// Setting text at 8 pixels a capital: crowded strokes merge instead of blotting, and
// letters keep clear of each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lettering.h"
#include "path.h"

namespace {

using artwork::Pixel;

// Duplicate pixels in the input collapse into one entry, and the ordered set gives fast lookup.
std::set<std::pair<int, int>> as_set(const std::vector<Pixel>& pixels) {
  std::set<std::pair<int, int>> set;
  for (const Pixel& p : pixels) {
    set.insert({p.x, p.y});
  }
  return set;
}

// The top-left pixels of all black 2 x 2 blocks.
std::vector<Pixel> squares(const std::vector<Pixel>& pixels) {
  const auto set = as_set(pixels);
  std::vector<Pixel> found;
  for (const auto& [x, y] : set) {
    // Each pixel is tried as a top-left corner. The block counts only if the pixels to its right,
    // below it, and diagonally below-right are also present.
    if (set.contains({x + 1, y}) && set.contains({x, y + 1}) && set.contains({x + 1, y + 1})) {
      found.push_back({x, y});
    }
  }
  return found;
}

// Whether the pixels hang together, each touching another at an edge or a corner.
bool connected(const std::vector<Pixel>& pixels) {
  const auto set = as_set(pixels);
  // This is a depth-first flood fill that starts at the smallest pixel in the set and spreads to
  // all eight neighbours.
  std::set<std::pair<int, int>> reached{*set.begin()};
  std::vector<std::pair<int, int>> open{*set.begin()};
  while (!open.empty()) {
    const auto [x, y] = open.back();
    open.pop_back();
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        // insert succeeds only for a pixel not yet reached, so each pixel is pushed onto the stack
        // at most once.
        if (set.contains({x + dx, y + dy}) && reached.insert({x + dx, y + dy}).second) {
          open.push_back({x + dx, y + dy});
        }
      }
    }
  }
  // The pixels are connected exactly when the fill reached every pixel in the set.
  return reached.size() == set.size();
}

TEST(Lettering, StrokesOnNeighbouringPixelsMergeIntoOne) {
  struct Case {
    const char* what;
    std::vector<artwork::Polyline> strokes;
    std::vector<Pixel> kept;  // stroke ends that must stay
  };
  // Each case places two strokes one pixel apart, or meeting at a sharp angle, so that drawing
  // them naively would leave a 2 × 2 blot.
  const std::vector<Case> cases{
      {"two strokes side by side",
       {artwork::Path({2, 2}).line_to({2, 9}).open(), artwork::Path({3, 2}).line_to({3, 9}).open()},
       {{2, 2}, {2, 9}}},
      {"a narrow V",
       {artwork::Path({2, 2}).line_to({4, 9}).open(), artwork::Path({6, 2}).line_to({4, 9}).open()},
       {{2, 2}, {6, 2}, {4, 9}}},
      {"a stroke leaving another at a slant",
       {artwork::Path({2, 2}).line_to({2, 9}).open(), artwork::Path({2, 2}).line_to({5, 9}).open()},
       {{2, 2}, {2, 9}, {5, 9}}},
  };
  for (const Case& c : cases) {
    const std::vector<Pixel> pixels = artwork::letter_pixels(c.strokes);
    EXPECT_TRUE(squares(pixels).empty()) << c.what;
    EXPECT_TRUE(connected(pixels)) << c.what;
    for (const Pixel& end : c.kept) {
      // Merging must not shorten the strokes: each listed end pixel must still be drawn.
      EXPECT_NE(std::find(pixels.begin(), pixels.end(), end), pixels.end())
          << c.what << ": lost (" << end.x << ", " << end.y << ")";
    }
  }
}

// Wide letters whose strokes crowd at this size, letters whose feet or bars run into each
// other, and sharp tips.
const std::vector<std::string> kCrowdedTexts{"Only two valve lifts",
                                             "Max Lift",
                                             "Mechanical control",
                                             "Endless valve lifts from ZERO",
                                             "Two rollers (upper one floating)",
                                             "11.0",
                                             "12.3"};
constexpr int kBaseline = 20;  // row

TEST(Lettering, CrowdedLettersComeOutAsStrokesKeptApart) {
  std::string error;
  const artwork::StrokeFont font = artwork::StrokeFont::load(HERSHEY_FONT, error);
  ASSERT_FALSE(font.empty()) << error;
  for (const std::string& text : kCrowdedTexts) {
    // A SetText lays out the whole string on the baseline row and keeps each letter's pixels
    // separate.
    const artwork::SetText set(font, text, kBaseline);
    // Nudging and widening keep the strokes apart; merging is the last resort.
    EXPECT_LE(set.merged(), 1) << text;
    // letters() has one entry per character of text, so index i names text[i] in the messages.
    const auto& letters = set.letters();
    for (std::size_t i = 0; i < letters.size(); ++i) {
      EXPECT_TRUE(squares(letters[i]).empty()) << text << ": '" << text[i] << "' holds a blot";
      for (std::size_t j = i + 1; j < letters.size(); ++j) {
        for (const Pixel& a : letters[i]) {
          for (const Pixel& b : letters[j]) {
            // Two pixels touch when both their x and y differ by at most 1. For example, (5, 3)
            // and (6, 4) touch at a corner. Any touch between two letters fails.
            EXPECT_FALSE(std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1)
                << text << ": '" << text[i] << "' touches '" << text[j] << "'";
          }
        }
      }
    }
  }
}

TEST(Lettering, CapitalsAndDigitsKeepTheirEightRows) {
  std::string error;
  const artwork::StrokeFont font = artwork::StrokeFont::load(HERSHEY_FONT, error);
  ASSERT_FALSE(font.empty()) << error;
  for (const std::string& text : kCrowdedTexts) {
    const artwork::SetText set(font, text, kBaseline);
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Only capitals and digits are checked, because they are the characters expected to span
      // exactly the eight rows.
      if (!std::isupper(static_cast<unsigned char>(text[i])) &&
          !std::isdigit(static_cast<unsigned char>(text[i]))) {
        continue;
      }
      // The minimum y is the top row and the maximum y is the foot.
      const auto [top, bottom] =
          std::minmax_element(set.letters()[i].begin(), set.letters()[i].end(),
                              [](const Pixel& a, const Pixel& b) { return a.y < b.y; });
      // With the baseline at 20, a capital or digit must reach up to row 13 and down to row 20.
      EXPECT_EQ(top->y, kBaseline - 7) << text << ": '" << text[i] << "' lost its top";
      EXPECT_EQ(bottom->y, kBaseline) << text << ": '" << text[i] << "' lost its foot";
    }
  }
}

}  // namespace
