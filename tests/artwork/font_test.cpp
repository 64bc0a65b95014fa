// Reading the Hershey font file and the lettering's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "font.h"

namespace {

TEST(StrokeFont, MissingFileIsAnErrorNamingIt) {
  std::string error;
  // The path cannot exist. The loader must return an empty font and put that path into the error
  // text.
  const artwork::StrokeFont font = artwork::StrokeFont::load("/nonexistent/rowmans.jhf", error);
  EXPECT_TRUE(font.empty());
  EXPECT_NE(error.find("/nonexistent/rowmans.jhf"), std::string::npos) << error;
}

TEST(StrokeFont, TruncatedFileIsAnError) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "artwork_truncated.jhf";
  {
    std::ofstream out(path);
    // The third line declares 6 coordinate pairs, but the file ends after five characters, so the
    // loader reaches the end of the file in the middle of a glyph.
    out << "  699  1JZ\n  714  9MWRFRT RRYQZR[SZRY\n  717  6JZNFN";  // cut inside the third glyph
  }
  std::string error;
  EXPECT_TRUE(artwork::StrokeFont::load(path, error).empty());
  EXPECT_NE(error.find("cut short"), std::string::npos) << error;
  // The file is removed even when an expectation fails, because EXPECT_ records the failure and
  // keeps going.
  std::filesystem::remove(path);
}

TEST(StrokeFont, CapitalsAreEightPixelRowsHighAndAboutFivePixelsApart) {
  std::string error;
  const artwork::StrokeFont font = artwork::StrokeFont::load(HERSHEY_FONT, error);
  ASSERT_FALSE(font.empty()) << error;
  constexpr double kBaseline = 20;
  double top = kBaseline;
  double bottom = 0;
  // E, H and T have flat tops and feet, so their strokes show the full height of a capital.
  for (char capital : std::string("EHT")) {
    for (const artwork::Polyline& stroke : font.letter(capital, 0, kBaseline)) {
      for (const artwork::Point& p : stroke.points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
      }
    }
  }
  EXPECT_DOUBLE_EQ(bottom, kBaseline);
  // With the baseline at 20, the top is at 13, and rows 13 to 20 inclusive make eight rows.
  EXPECT_DOUBLE_EQ(top, kBaseline - 7);  // rows 13 to 20: eight rows
  const std::string text = "Endless valve lifts from ZERO";
  // This is the average advance over every character, spaces included.
  const double per_letter = font.width(text) / static_cast<double>(text.size());
  EXPECT_GT(per_letter, 3.5);
  EXPECT_LT(per_letter, 5.5);
}

}  // namespace
