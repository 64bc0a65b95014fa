// The committed frames at the pixel level, where a reader's eye goes first: letters that
// read as strokes, no outline ending in a stray pixel, and the end block resting on the
// valve cap. The tool's own drawing of the mechanisms tells them apart from the lettering.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame.h"
#include "frame_bitmap.h"
#include "frame_file.h"
#include "lever_parts.h"
#include "motion.h"

namespace {

constexpr int kRightShift = 187;    // pixels from a left-half element to its right twin
constexpr int kHalfBorder = 190;    // a column between the halves
constexpr int kLabelBandEnd = 150;  // rows above hold the lift labels, rows below the captions

struct Frame {
  int number = 0;
  int lift_setting = 0;
  int step = 0;
  artwork::Canvas committed;   // as in frames/
  artwork::Canvas mechanisms;  // the tool's drawing without the lettering
  artwork::Canvas lettering;   // the tool's lettering alone
};

bool black(const artwork::Canvas& canvas, int x, int y) {
  return x >= 0 && y >= 0 && x < player::kFrameWidth && y < player::kFrameHeight &&
         canvas.is_black({x, y});
}

const std::vector<Frame>& frames() {
  static const std::vector<Frame> all = [] {
    std::string error;
    const artwork::StrokeFont font = artwork::StrokeFont::load(HERSHEY_FONT, error);
    if (font.empty()) {
      throw std::runtime_error(error);
    }
    const artwork::Typesetter typesetter(font);
    std::vector<Frame> loaded;
    for (int lift_setting = 0; lift_setting < player::kLiftSettings; ++lift_setting) {
      for (int step = 0; step < player::kStepsPerTurn; ++step) {
        Frame frame;
        frame.lift_setting = lift_setting;
        frame.step = step;
        frame.number = player::kStepsPerTurn * lift_setting + step + 1;
        const auto file = player::read_file(player::frame_file_path(FRAMES_DIR, frame.number));
        if (!file || player::frame_bitmap_fault(*file)) {
          throw std::runtime_error("frame " + std::to_string(frame.number) + " cannot be read");
        }
        const player::FramePicture picture(*file);
        for (int y = 0; y < player::kFrameHeight; ++y) {
          for (int x = 0; x < player::kFrameWidth; ++x) {
            if (!picture.is_white(x, y)) {
              frame.committed.set_black({x, y});
            }
          }
        }
        frame.mechanisms = artwork::draw_mechanisms(lift_setting, step);
        frame.lettering = artwork::draw_lettering(typesetter, lift_setting, step);
        loaded.push_back(std::move(frame));
      }
    }
    return loaded;
  }();
  return all;
}

// Where the lettering stands: the box around each half's label and around its captions,
// taken from the tool's lettering and grown by a pixel. A frame's pixel there that is not
// part of a mechanism belongs to the lettering.
class LetteringPlace {
 public:
  explicit LetteringPlace(const Frame& frame)
      : lettering_(static_cast<std::size_t>(player::kFrameWidth) * player::kFrameHeight) {
    struct Box {
      int left = player::kFrameWidth;
      int top = player::kFrameHeight;
      int right = -1;
      int bottom = -1;
    };
    std::array<Box, 4> boxes;  // left label, left captions, right label, right captions
    for (int y = 0; y < player::kFrameHeight; ++y) {
      for (int x = 0; x < player::kFrameWidth; ++x) {
        if (frame.lettering.is_black({x, y})) {
          Box& box = boxes[(x < kHalfBorder ? 0 : 2) + (y < kLabelBandEnd ? 0 : 1)];
          box = {std::min(box.left, x - 1), std::min(box.top, y - 1), std::max(box.right, x + 1),
                 std::max(box.bottom, y + 1)};
        }
      }
    }
    for (const Box& box : boxes) {
      for (int y = std::max(box.top, 0); y <= std::min(box.bottom, player::kFrameHeight - 1); ++y) {
        for (int x = std::max(box.left, 0); x <= std::min(box.right, player::kFrameWidth - 1);
             ++x) {
          lettering_[index(x, y)] = !frame.mechanisms.is_black({x, y});
        }
      }
    }
  }

  bool lettering(int x, int y) const {
    return x >= 0 && y >= 0 && x < player::kFrameWidth && y < player::kFrameHeight &&
           lettering_[index(x, y)];
  }

 private:
  static std::size_t index(int x, int y) {
    return static_cast<std::size_t>(y) * player::kFrameWidth + static_cast<std::size_t>(x);
  }
  std::vector<bool> lettering_;
};

std::string at(const Frame& frame, int x, int y) {
  return "frame " + std::to_string(frame.number) + " at (" + std::to_string(x) + ", " +
         std::to_string(y) + ")";
}

// Whether the `width` x `height` block with its top-left pixel at (x, y) is black in the
// frame and all lettering.
bool lettering_block(const Frame& frame, const LetteringPlace& place, int x, int y, int width,
                     int height) {
  for (int dy = 0; dy < height; ++dy) {
    for (int dx = 0; dx < width; ++dx) {
      if (!black(frame.committed, x + dx, y + dy) || !place.lettering(x + dx, y + dy)) {
        return false;
      }
    }
  }
  return true;
}

TEST(FrameDetails, LettersAreStrokesWithoutBlots) {
  for (const Frame& frame : frames()) {
    const LetteringPlace place(frame);
    std::vector<std::string> thick;
    std::vector<std::string> squares;
    for (int y = 0; y < player::kFrameHeight; ++y) {
      for (int x = 0; x < player::kFrameWidth; ++x) {
        if (lettering_block(frame, place, x, y, 3, 2) ||
            lettering_block(frame, place, x, y, 2, 3)) {
          thick.push_back(at(frame, x, y));
        }
        if (lettering_block(frame, place, x, y, 2, 2)) {
          squares.push_back(at(frame, x, y));
        }
      }
    }
    EXPECT_TRUE(thick.empty()) << thick.size() << " blocks of 2 x 3 or 3 x 2 pixels, the first in "
                               << (thick.empty() ? "" : thick.front());
    // A 2 x 2 block may stand only where strokes meet at so sharp an angle that no pixel can
    // go without cutting one; no letter of the set needs one.
    EXPECT_TRUE(squares.empty()) << squares.size() << " blocks of 2 x 2 pixels, the first in "
                                 << (squares.empty() ? "" : squares.front());
  }
}

TEST(FrameDetails, NoOutlineLeavesAnEndPixel) {
  // The cross mark's arms are the only lines of the drawing that end.
  const std::array<artwork::Pixel, 4> arm_ends{{{296, 149}, {287, 158}, {305, 158}, {296, 167}}};
  for (const Frame& frame : frames()) {
    const LetteringPlace place(frame);
    for (int y = 0; y < player::kFrameHeight; ++y) {
      for (int x = 0; x < player::kFrameWidth; ++x) {
        if (!black(frame.committed, x, y) || place.lettering(x, y) ||
            std::find(arm_ends.begin(), arm_ends.end(), artwork::Pixel{x, y}) != arm_ends.end()) {
          continue;
        }
        int around = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            around += (dx != 0 || dy != 0) && black(frame.committed, x + dx, y + dy) ? 1 : 0;
          }
        }
        EXPECT_NE(around, 1) << "a pixel ending no line in " << at(frame, x, y);
      }
    }
  }
}

TEST(FrameDetails, EndBlockAndValveCapShareOneRow) {
  // A line leaving another at a slant steps off it in a column or two.
  constexpr int kMostDoubledColumns = 2;
  constexpr int kCapSides = 6;  // pixels from the cap's top down to where its sides end
  for (const Frame& frame : frames()) {
    for (const auto& [shift, travel] :
         {std::pair{0, artwork::left_valve_travel(frame.lift_setting, frame.step)},
          std::pair{kRightShift, artwork::right_valve_travel(frame.lift_setting, frame.step)}}) {
      const artwork::Edge top = artwork::valve_cap_top(travel);
      const int top_row = static_cast<int>(std::lround(top.from.y));
      const int left = static_cast<int>(std::ceil(top.from.x)) + 1 + shift;
      const int right = static_cast<int>(std::floor(top.to.x)) - 1 + shift;
      // The block's bottom on the row next to the cap's top would read as one 2-pixel bar.
      for (int row = top_row - 2; row <= top_row + 1; ++row) {
        int doubled = 0;
        for (int x = left; x <= right; ++x) {
          doubled += black(frame.committed, x, row) && black(frame.committed, x, row + 1) ? 1 : 0;
        }
        EXPECT_LE(doubled, kMostDoubledColumns)
            << "rows " << row << " and " << row + 1 << " both black over the cap in "
            << at(frame, left, row);
      }
      // Nothing cuts into the cap.
      for (int y = top_row + 2; y <= top_row + kCapSides - 2; ++y) {
        for (int x = left + 1; x < right; ++x) {
          EXPECT_FALSE(black(frame.committed, x, y))
              << "inside the valve cap in " << at(frame, x, y);
        }
      }
    }
  }
}

}  // namespace
