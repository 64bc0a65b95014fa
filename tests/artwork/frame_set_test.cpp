// The committed frame set against what the frames promise: format, distinctness, the white
// margins, what stays the same across lift settings, the label fields and the cam centres.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "frame_bitmap.h"
#include "frame_file.h"

namespace {

constexpr int kRightShift = 187;   // pixels from a left-half element to its right twin
constexpr int kLeftHalfEnd = 179;  // last column of the left half

class FrameSet : public ::testing::Test {
 protected:
  // All frames are read once for the whole suite. A file that cannot be read is stored as an empty
  // vector, so the index still matches the frame number and each test reports that frame.
  static void SetUpTestSuite() {
    // The vector is allocated here and deleted in TearDownTestSuite, which also resets the
    // pointer.
    files_ = new std::vector<std::vector<std::uint8_t>>();
    for (int number = 1; number <= player::kFrameCount; ++number) {
      auto bytes = player::read_file(player::frame_file_path(FRAMES_DIR, number));
      files_->push_back(bytes ? *bytes : std::vector<std::uint8_t>{});
    }
  }
  static void TearDownTestSuite() {
    delete files_;
    files_ = nullptr;
  }

  static const std::vector<std::uint8_t>& file(int number) {
    // Frame numbers start at 1, so frame 1 is at index 0.
    return (*files_)[static_cast<std::size_t>(number - 1)];
  }
  static player::FramePicture picture(int number) { return player::FramePicture(file(number)); }
  // The 18 steps per turn are written out here. For example, lift setting 1 at step 0 gives 18 + 0
  // + 1 = 19.
  static int frame_number(int lift_setting, int step) { return 18 * lift_setting + step + 1; }

  // Pixels in columns `first` to `last` where the two frames differ.
  static std::vector<std::pair<int, int>> differences(int a, int b, int first, int last) {
    const player::FramePicture one = picture(a);
    const player::FramePicture two = picture(b);
    std::vector<std::pair<int, int>> found;
    for (int y = 0; y < player::kFrameHeight; ++y) {
      for (int x = first; x <= last; ++x) {
        // Pixels are compared only as white or not white, and each difference is stored as (x, y).
        if (one.is_white(x, y) != two.is_white(x, y)) {
          found.push_back({x, y});
        }
      }
    }
    return found;
  }

  static std::vector<std::vector<std::uint8_t>>* files_;
};

std::vector<std::vector<std::uint8_t>>* FrameSet::files_ = nullptr;

TEST_F(FrameSet, EveryFileIsAFrameBitmap) {
  for (int number = 1; number <= player::kFrameCount; ++number) {
    const auto fault = player::frame_bitmap_fault(file(number));
    EXPECT_FALSE(fault) << "frame " << number << ": " << fault.value_or("");
  }
}

TEST_F(FrameSet, NoTwoFramesAreEqual) {
  std::set<std::string> distinct;
  for (int number = 1; number <= player::kFrameCount; ++number) {
    const std::vector<std::uint8_t>& bytes = file(number);
    // The set compares whole files as byte strings; emplace returns false as its second value when
    // the same bytes are already in the set.
    EXPECT_TRUE(distinct.emplace(bytes.begin(), bytes.end()).second)
        << "frame " << number << " repeats an earlier one";
  }
}

TEST_F(FrameSet, MarginsStayWhite) {
  for (int number = 1; number <= player::kFrameCount; ++number) {
    const player::FramePicture frame = picture(number);
    for (int y = 0; y < player::kFrameHeight; ++y) {
      for (int x = 0; x < player::kFrameWidth; ++x) {
        // Columns 180 to 196 lie between the two halves, just past kLeftHalfEnd; columns from 367
        // form the right edge; rows 0 to 3 form the top edge.
        const bool margin = (x >= 180 && x <= 196) || x >= 367 || y <= 3;
        if (margin) {
          // ASSERT ends the test at the first dark margin pixel, so a smeared frame produces one
          // failure instead of thousands.
          ASSERT_TRUE(frame.is_white(x, y))
              << "frame " << number << " at (" << x << ", " << y << ")";
        }
      }
    }
  }
}

TEST_F(FrameSet, LeftHalfAtRestIsTheSameInEveryLiftSetting) {
  // Steps 0 to 8 inclusive are checked, and each lift setting is compared against setting 0.
  for (int step = 0; step <= 8; ++step) {
    for (int lift_setting = 1; lift_setting < player::kLiftSettings; ++lift_setting) {
      EXPECT_TRUE(
          differences(frame_number(0, step), frame_number(lift_setting, step), 0, kLeftHalfEnd)
              .empty())
          << "step " << step << ", lift setting " << lift_setting;
    }
  }
}

TEST_F(FrameSet, StepZeroDiffersAcrossLiftSettingsOnlyInTheControlBlock) {
  // The block turns about the cross mark and reaches at most this far from it.
  const double kCrossX = 296;
  const double kCrossY = 157.5;
  const double kBlockReach = 50;
  // Frames 19, 37 and 55 are step 0 of lift settings 1, 2 and 3, each compared with frame 1, which
  // is step 0 of setting 0.
  for (int other : {19, 37, 55}) {
    EXPECT_TRUE(differences(1, other, 0, kLeftHalfEnd).empty()) << "frame " << other;
    const auto changed = differences(1, other, kLeftHalfEnd + 1, player::kFrameWidth - 1);
    EXPECT_FALSE(changed.empty()) << "frame " << other << " should turn the control block";
    for (const auto& [x, y] : changed) {
      // Every changed pixel must lie within the reach of the block from the cross mark. For
      // example, (340, 157) is 44 pixels away and passes.
      EXPECT_LE(std::hypot(x - kCrossX, y - kCrossY), kBlockReach)
          << "frame " << other << " differs from frame 1 at (" << x << ", " << y << ")";
    }
  }
}

TEST_F(FrameSet, StepThirteenLeftHalfIsTheSameInLiftSettingsOneToThree) {
  // Frames 32, 50 and 68 are step 13 of lift settings 1, 2 and 3: 18 × 1 + 13 + 1 = 32.
  EXPECT_TRUE(differences(32, 50, 0, kLeftHalfEnd).empty());
  EXPECT_TRUE(differences(32, 68, 0, kLeftHalfEnd).empty());
}

// The lift label's value field, read in left-half columns plus `shift`.
struct Field {
  bool empty;                  // both underlines whole
  bool keeps_front_underline;  // the first 11 pixels of underline still drawn
};

Field read_field(const player::FramePicture& frame, int shift) {
  constexpr int kUnderlineRow = 76;
  auto underlined = [&](int from, int to) {
    for (int x = from; x <= to; ++x) {
      if (frame.is_white(x + shift, kUnderlineRow)) {
        return false;
      }
    }
    return true;
  };
  // The field counts as empty when the underline is whole at columns 104–123 and 126–135 and pixel
  // (125, 73) is black. Columns 124 and 125 on the underline row are not checked. The second value
  // checks whether columns 104–114, eleven pixels, are still underlined.
  return {underlined(104, 123) && underlined(126, 135) && !frame.is_white(125 + shift, 73),
          underlined(104, 114)};
}

TEST_F(FrameSet, LabelValuesShowExactlyInTheirSteps) {
  struct Expected {
    int first_step;  // the value shows from here to step 17
    bool below_ten;  // keeps the first 11 pixels of underline in front of it
  };
  // Both arrays are indexed by lift setting. The right half shows its value from step 14 in
  // settings 2 and 3, one step later than the left half.
  const std::array<Expected, 4> left{{{13, false}, {13, true}, {13, true}, {13, true}}};
  const std::array<Expected, 4> right{{{13, false}, {13, true}, {14, true}, {14, true}}};
  for (int lift_setting = 0; lift_setting < player::kLiftSettings; ++lift_setting) {
    for (int step = 0; step < player::kStepsPerTurn; ++step) {
      const player::FramePicture frame = picture(frame_number(lift_setting, step));
      for (const auto& [shift, expected] :
           {std::pair{0, left[static_cast<std::size_t>(lift_setting)]},
            std::pair{kRightShift, right[static_cast<std::size_t>(lift_setting)]}}) {
        const Field field = read_field(frame, shift);
        const bool shown = step >= expected.first_step;
        EXPECT_EQ(field.empty, !shown) << "lift setting " << lift_setting << ", step " << step
                                       << (shift ? ", right" : ", left");
        // The underline in front of the value is checked only in steps where the value shows.
        if (shown) {
          EXPECT_EQ(field.keeps_front_underline, expected.below_ten)
              << "lift setting " << lift_setting << ", step " << step
              << (shift ? ", right" : ", left");
        }
      }
    }
  }
}

TEST_F(FrameSet, CamCentresAreLoneDots) {
  for (int number = 1; number <= player::kFrameCount; ++number) {
    const player::FramePicture frame = picture(number);
    // The right cam's centre is at x 99 + 187 = 286.
    for (int centre_x : {99, 99 + kRightShift}) {
      constexpr int kCentreY = 76;
      EXPECT_FALSE(frame.is_white(centre_x, kCentreY)) << "frame " << number << ", x " << centre_x;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          // All eight neighbours of the centre pixel must be white, so the dot stands alone.
          if (dx != 0 || dy != 0) {
            EXPECT_TRUE(frame.is_white(centre_x + dx, kCentreY + dy))
                << "frame " << number << ", next to the dot at x " << centre_x;
          }
        }
      }
    }
  }
}

}  // namespace
