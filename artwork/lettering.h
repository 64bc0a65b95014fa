// Text set in pixels. At 8 pixels a capital, strokes of one letter can fall on neighbouring
// pixels and read as a black blot; so each letter is nudged sideways and, where that is not
// enough, widened a little until its strokes fall on pixels that stay apart, and strokes that
// still crowd each other are merged into one. Letters keep clear of their neighbours.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "canvas.h"
#include "font.h"

namespace artwork {

class SetText {
 public:
  // `text` with its baseline on row `baseline`, its first letter's left edge near column 0.
  SetText(const StrokeFont& font, const std::string& text, int baseline);

  // Leftmost column of the first letter's ink.
  int first_ink() const;
  // Middle column of the ink of the letter at `index` of the text.
  int ink_middle(std::size_t index) const;

  // All the text's pixels, moved `shift_x` columns to the right.
  std::vector<Pixel> pixels(int shift_x) const;

  // The pixels of each character of the text in turn (none for a blank).
  const std::vector<std::vector<Pixel>>& letters() const { return letters_; }

  // How many pixels the letters gave up where their strokes still crowded each other.
  int merged() const { return merged_; }

 private:
  std::vector<std::vector<Pixel>> letters_;  // one entry per character of the text
  int merged_ = 0;
};

// Sets texts in one font and keeps each text once set, since every frame repeats them.
class Typesetter {
 public:
  explicit Typesetter(const StrokeFont& font) : font_(font) {}

  // `text` set with its baseline on row `baseline`.
  const SetText& set(const std::string& text, int baseline) const;

 private:
  const StrokeFont& font_;
  mutable std::map<std::pair<std::string, int>, SetText> set_;
};

// The pixels of one letter drawn from its `strokes`, where strokes that fall on neighbouring
// pixels are merged into one: a 2 x 2 black block is left only where taking out any of its
// pixels would cut a stroke or shorten one.
std::vector<Pixel> letter_pixels(const std::vector<Polyline>& strokes);

}  // namespace artwork
