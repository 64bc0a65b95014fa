// The keys as a user types them: stop and step, lift settings, run both ways, ESC.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "frame_numbers.h"
#include "harness.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto kStill = 500ms;       // five passes at the start speed
constexpr auto kAfterKey = 600ms;    // a pass to take the key, then time to see it stay
constexpr auto kRunSettles = 250ms;  // a run command taken, and its double step done
constexpr std::size_t kFewestRunFrames = 4;

TEST(Keys, StopStepBothWaysWalkLiftSettingsAndEscape) {
  Harness harness;
  ASSERT_TRUE(harness.wait_for_display_loop(kStartTimeout));
  harness.type("*");
  int frame = 0;
  ASSERT_TRUE(harness.wait_until_still(kStill, kStartTimeout, frame));
  ASSERT_EQ(lift_setting_of(frame), 0) << "frame " << frame;

  struct Case {
    const char* key;
    int lift_setting;  // after the key
    int steps;         // forward from the frame before the key
  };
  const Case cases[] = {
      {".", 0, 1}, {"/", 0, -1}, {" ", 1, 0}, {" ", 2, 0},
      {" ", 3, 0}, {" ", 2, 0},  {"*", 2, 1}, {"/", 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("key \"") + c.key + "\" on frame " + std::to_string(frame));
    const int expected = frame_at(c.lift_setting, step_of(steps_on(frame, c.steps)));
    harness.type(c.key);
    ASSERT_TRUE(one_change(harness.watch(kAfterKey), frame, expected)) << harness.program_state();
    frame = expected;
  }

  harness.press_escape();
  EXPECT_TRUE(harness.ends_within(kEndTimeout, Ending::kSuccess)) << "after ESC";
}

TEST(Keys, RunKeysTurnTheCamsEitherWay) {
  Harness harness;
  ASSERT_TRUE(harness.wait_for_display_loop(kStartTimeout));
  struct Case {
    const char* key;
    int step;  // per frame
  };
  const Case cases[] = {{"-", -1}, {",", 1}, {"-", -1}, {"+", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("key \"") + c.key + "\"");
    harness.type(c.key);
    std::this_thread::sleep_for(kRunSettles);
    const FrameTrace trace = harness.watch_frames(kFewestRunFrames, kStartTimeout);
    const std::vector<int> frames = trace.frames();
    ASSERT_GE(frames.size(), kFewestRunFrames)
        << "the cams did not run; the screen showed: " << trace.describe() << "; "
        << harness.program_state();
    for (std::size_t i = 1; i < frames.size(); ++i) {
      ASSERT_EQ(frames[i], steps_on(frames[i - 1], c.step))
          << "the screen showed: " << trace.describe();
    }
  }
}

// ESC is a character: every key or combination that yields it ends the program.
struct EscapeCase {
  const char* name;
  KeySymbol key;
  KeySymbol held;  // a modifier held while the key is tapped; 0 for none
};

class EscapeKeys : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeKeys, EndTheProgram) {
  Harness harness;
  ASSERT_TRUE(harness.wait_for_display_loop(kStartTimeout));
  const EscapeCase& c = GetParam();
  if (c.held == 0) {
    harness.x().tap_key(c.key);
  } else {
    harness.x().tap_key(c.key, {c.held});
  }
  harness.sync();
  EXPECT_TRUE(harness.ends_within(kEndTimeout, Ending::kSuccess)) << "after " << c.name;
}

INSTANTIATE_TEST_SUITE_P(Keys, EscapeKeys,
                         ::testing::Values(EscapeCase{"Esc", XK_Escape, 0},
                                           EscapeCase{"CtrlBracket", XK_bracketleft, XK_Control_L},
                                           EscapeCase{"RightCtrl3", XK_3, XK_Control_R}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
