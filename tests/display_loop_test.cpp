// The display loop: start values, the command rules of a pass, the range test and
// FrameDelay's counts.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "player_fixture.h"

namespace player::testing {
namespace {

using DisplayLoopTest = PlayerTest;

TEST_F(DisplayLoopTest, WithNoInputTheStartUpRunShowsEntriesOneToSeventeenThenZero) {
  run_passes(20);
  const std::vector<int> expected{2,  3,  4,  5,  6,  7,  8,  9, 10, 11,
                                  12, 13, 14, 15, 16, 17, 18, 1, 2,  3};
  EXPECT_EQ(shown_by_loop(), expected);
  EXPECT_EQ(form.k, 1000000);
  // Every pass counts from 0 to 1000000: 1000001 counts.
  EXPECT_EQ(clock.waits(), 20L * 1000001);
  // One pump after every pass and no other.
  EXPECT_EQ(platform.pumps(), kLoadingPumps + 20);
}

TEST_F(DisplayLoopTest, StartValuesAreSetAfterTheLastLoadingPumpAndLeaveTheRestAlone) {
  form.nm = 1;
  form.yyy = 2.5f;
  form.n1 = 3;
  load();
  form.n = -2;
  form.k = 5;
  form.hl = 3;
  form.updo = -1;
  form.SetStartValues();
  EXPECT_EQ(form.n, 1);
  EXPECT_EQ(form.k, 1000000);
  EXPECT_EQ(form.hl, 0);
  EXPECT_EQ(form.updo, 1);
  EXPECT_EQ(form.nm, 1);
  EXPECT_EQ(form.yyy, 2.5f);
  EXPECT_EQ(form.n1, 3);
}

// A motion state as n, m, mm stand after the command tests.
struct Motion {
  const char* name;
  int n;
  int m;
  int mm;
};
constexpr Motion kStartUpRun{"start-up run", 1, 0, 0};
constexpr Motion kForwardRun{"forward run", 1, 0, 1};
constexpr Motion kBackwardRun{"backward run", 1, 1, 0};
constexpr Motion kStopped{"stopped", 0, 0, 0};

struct CommandCase {
  Motion from;
  int command;      // put into n before the pass; 1 or 0 for none
  int first_step;   // shown by the pass that takes the command, from step 5
  int second_step;  // shown by the pass after it
  Motion after;     // n, m, mm after the first pass
};

const CommandCase kCommandCases[] = {
    // Run-backwards: two steps back, then a backward run, from every state.
    {kStartUpRun, -1, 3, 2, kBackwardRun},
    {kForwardRun, -1, 3, 2, kBackwardRun},
    {kBackwardRun, -1, 3, 2, kBackwardRun},
    {kStopped, -1, 3, 2, kBackwardRun},
    // Run-forwards: two steps forward, then a forward run.
    {kStartUpRun, 3, 7, 8, kForwardRun},
    {kForwardRun, 3, 7, 8, kForwardRun},
    {kBackwardRun, 3, 7, 8, kForwardRun},
    {kStopped, 3, 7, 8, kForwardRun},
    // Step-forward: one step and stop, but only stop from a key-started run.
    {kStartUpRun, 2, 6, 6, kStopped},
    {kForwardRun, 2, 5, 5, kStopped},
    {kBackwardRun, 2, 5, 5, kStopped},
    {kStopped, 2, 6, 6, kStopped},
    // Step-back likewise.
    {kStartUpRun, -2, 4, 4, kStopped},
    {kForwardRun, -2, 5, 5, kStopped},
    {kBackwardRun, -2, 5, 5, kStopped},
    {kStopped, -2, 4, 4, kStopped},
};

TEST_F(DisplayLoopTest, EachCommandFromEachMotionState) {
  load();
  for (const CommandCase& c : kCommandCases) {
    SCOPED_TRACE(std::string(c.from.name) + ", command " + std::to_string(c.command));
    form.l = 5;
    set_motion(c.command, c.from.m, c.from.mm);
    EXPECT_EQ(pass(), c.first_step);
    EXPECT_EQ(form.n, c.after.n);
    EXPECT_EQ(form.m, c.after.m);
    EXPECT_EQ(form.mm, c.after.mm);
    EXPECT_EQ(pass(), c.second_step);
  }
}

TEST_F(DisplayLoopTest, EachMotionStateWithoutCommand) {
  load();
  const struct {
    Motion motion;
    std::vector<int> steps;  // shown by the next passes, from step 5
  } cases[] = {
      {kStartUpRun, {6, 7, 8}},
      {kForwardRun, {6, 7, 8}},
      {kBackwardRun, {4, 3, 2}},
      {kStopped, {5, 5, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.motion.name);
    form.l = 5;
    set_motion(c.motion.n, c.motion.m, c.motion.mm);
    std::vector<int> steps;
    for (int i = 0; i < 3; ++i) {
      steps.push_back(pass());
    }
    EXPECT_EQ(steps, c.steps);
  }
}

TEST_F(DisplayLoopTest, StepsWrapAroundTheTurn) {
  load();
  const struct {
    int from;
    Motion motion;
    int command;
    int step;
  } cases[] = {
      {17, kStopped, 2, 0},     {0, kStopped, -2, 17}, {17, kStartUpRun, 1, 0},
      {0, kBackwardRun, 1, 17}, {1, kStopped, -1, 17}, {16, kStopped, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("from step " + std::to_string(c.from) + ", n " + std::to_string(c.command));
    form.l = c.from;
    set_motion(c.command, c.motion.m, c.motion.mm);
    EXPECT_EQ(pass(), c.step);
  }
}

TEST_F(DisplayLoopTest, ShowsStepOfTheCurrentLiftSetting) {
  load();
  for (int lift = 0; lift < kLiftSettings; ++lift) {
    form.hl = lift;
    form.l = 9;
    set_motion(0, 0, 0);
    form.DisplayPass();
    EXPECT_EQ(platform.shown().back(), 18 * lift + 9 + 1);
  }
}

TEST_F(DisplayLoopTest, AFrameIndexOutsideTheTableFailsThePassBeforeShowing) {
  load();
  const std::size_t shows = platform.shown().size();
  const int pumps = platform.pumps();
  for (int lift : {4, -1}) {
    form.hl = lift;
    EXPECT_THROW(form.DisplayPass(), PlayerError);
  }
  EXPECT_EQ(platform.shown().size(), shows);
  EXPECT_EQ(platform.pumps(), pumps);
}

TEST_F(DisplayLoopTest, AFailedShowEndsTheLoopWithAnError) {
  platform.fail_shows_from(4);
  platform.end_script_at(1000);
  EXPECT_THROW(form.OnFormActivate(), PlayerError);
  // The loading's show and two passes succeeded; the third pass failed before its delay.
  EXPECT_EQ(platform.shown().size(), 4u);
  EXPECT_EQ(platform.pumps(), kLoadingPumps + 2);
}

TEST_F(DisplayLoopTest, FrameDelayCountsTheWholeNumbersUpToKThenPumpsOnce) {
  const struct {
    float k;
    long counts;
  } cases[] = {
      {0, 1},     {2.5f, 3}, {2.9f, 3},  {3, 4},         {-1.5f, 0},
      {-0.5f, 0}, {-350, 0}, {700, 701}, {80000, 80001}, {16777216.0f, 16777217},
  };
  load();
  for (const auto& c : cases) {
    SCOPED_TRACE("k = " + std::to_string(c.k));
    form.k = c.k;
    const long waits = clock.waits();
    const int pumps = platform.pumps();
    form.FrameDelay();
    EXPECT_EQ(clock.waits() - waits, c.counts);
    EXPECT_EQ(platform.pumps() - pumps, 1);
  }
}

TEST_F(DisplayLoopTest, FrameDelayGivesEveryCountItsOwnDeadline) {
  load();
  form.k = 999;
  const auto start = clock.now();
  form.FrameDelay();
  EXPECT_EQ(clock.now() - start, 1000 * kCountDuration);
}

}  // namespace
}  // namespace player::testing
