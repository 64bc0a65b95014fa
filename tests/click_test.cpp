// The scrub switch and the double-click end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player_fixture.h"

namespace player::testing {
namespace {

using ClickTest = PlayerTest;

TEST_F(ClickTest, TheFirstClickSavesTheMotionAndTheSecondPutsItBack) {
  form.n = 3;
  form.m = 1;
  form.mm = 0;
  form.k = 9;
  form.l = 4;
  form.OnPictureClick();
  EXPECT_EQ(form.nm, 1);
  EXPECT_EQ(form.n1, 3);
  EXPECT_EQ(form.m1, 1);
  EXPECT_EQ(form.mm1, 0);
  EXPECT_EQ(form.n, 3);  // turning scrub mode on leaves the motion alone
  form.n = 2;
  form.m = 0;
  form.mm = 1;
  form.OnPictureClick();
  EXPECT_EQ(form.nm, 0);
  EXPECT_EQ(form.n, 3);
  EXPECT_EQ(form.m, 1);
  EXPECT_EQ(form.mm, 0);
  EXPECT_EQ(form.n1, 3);  // the copies keep their values
  EXPECT_EQ(form.k, 9);
  EXPECT_EQ(form.l, 4);
}

TEST_F(ClickTest, ScrubModeResumesTheMotionSavedWhenItWasTurnedOn) {
  const struct {
    const char* name;
    std::vector<FakeEvent> before;  // after pass 2, from the start-up run at step 2
    std::vector<int> frames;        // shown by passes 3 to 7
  } cases[] = {
      // Click on, move (a step forward from yyy = 0), click off: the run goes on.
      {"start-up run", {}, {4, 5, 6, 7, 8}},
      {"backward run", {key('-')}, {1, 1, 18, 17, 16}},
      // Stopped: stays stopped on the frame scrubbing left.
      {"stopped", {key('/')}, {2, 3, 3, 3, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoundPlayer player;
    player.platform.queue(kLoadingPumps + 2, c.before);
    player.platform.queue(kLoadingPumps + 3, {Click{}, MouseMove{1, 5}});
    player.platform.queue(kLoadingPumps + 4, {Click{}});
    player.platform.end_script_at(kLoadingPumps + 7);
    EXPECT_THROW(player.form.OnFormActivate(), ScriptEnded);
    const std::vector<int> shown(player.platform.shown().end() - 5, player.platform.shown().end());
    EXPECT_EQ(shown, c.frames);
  }
}

TEST_F(ClickTest, AClickDuringTheLoadingLeavesScrubModeOnAndSavesNAsItStood) {
  const struct {
    const char* name;
    std::vector<FakeEvent> loading;
    std::vector<int> frames;  // passes 1 to 3, then, after the next click, 4 to 6
  } cases[] = {
      {"no key before it", {Click{}}, {2, 3, 4, 4, 4, 4}},
      // A key's command saved by the click is taken again after the switch-off.
      {"run backwards before it", {key('-'), Click{}}, {2, 3, 4, 2, 1, 18}},
      {"step forward before it", {key('.'), Click{}}, {2, 3, 4, 5, 5, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoundPlayer player;
    player.platform.queue(20, c.loading);
    player.platform.queue(kLoadingPumps + 3, {Click{}});
    player.platform.end_script_at(kLoadingPumps + 6);
    EXPECT_THROW(player.form.OnFormActivate(), ScriptEnded);
    const std::vector<int> shown(player.platform.shown().begin() + 1,
                                 player.platform.shown().end());
    EXPECT_EQ(shown, c.frames);
    EXPECT_EQ(player.form.nm, 0);
  }
}

TEST_F(ClickTest, TwoClicksInOnePump) {
  // Scrub mode off: everything as it was, but a move between them leaves k and yyy.
  form.n = 1;
  form.mm = 1;
  form.nm = 0;
  form.OnPictureClick();
  form.OnPictureMouseMove(0, 0, 2, 3);
  form.OnPictureClick();
  EXPECT_EQ(form.nm, 0);
  EXPECT_EQ(form.n, 1);
  EXPECT_EQ(form.mm, 1);
  EXPECT_EQ(form.k, 80000);
  EXPECT_EQ(form.yyy, 3);

  // Scrub mode on: it stays on, and the saved motion is back in force.
  form.nm = 1;
  form.n1 = -1;
  form.m1 = 0;
  form.mm1 = 1;
  form.n = 2;
  form.mm = 0;
  form.OnPictureClick();
  form.OnPictureClick();
  EXPECT_EQ(form.nm, 1);
  EXPECT_EQ(form.n1, -1);
  EXPECT_EQ(form.mm1, 1);
  EXPECT_EQ(form.n, -1);
  EXPECT_EQ(form.mm, 1);
}

TEST_F(ClickTest, AKeyCommandInTheSwitchOnPumpIsTakenNowAndAgainAfterSwitchOff) {
  queue_after_pass(3, {key('-'), Click{}});
  queue_after_pass(5, {Click{}});
  run_passes(7);
  // Steps 1, 2, 3; "-": 1, 0; scrub off replays "-": 16, 15.
  EXPECT_EQ(shown_by_loop(), (std::vector<int>{2, 3, 4, 2, 1, 17, 16}));
}

TEST_F(ClickTest, ACommandEarlierInTheSwitchOffPumpIsLost) {
  queue_after_pass(1, {Click{}});
  queue_after_pass(3, {key('-'), MouseMove{1, 1}, Click{}});
  run_passes(5);
  // The start-up run was saved; "-" and the move's step are discarded.
  EXPECT_EQ(shown_by_loop(), (std::vector<int>{2, 3, 4, 5, 6}));
}

TEST_F(ClickTest, ADoubleClickEndsTheProgramInEitherModeAndNothingBehindItIsHandled) {
  for (int scrub : {0, 1}) {
    SCOPED_TRACE("scrub mode " + std::to_string(scrub));
    BoundPlayer player;
    player.platform.queue(kLoadingPumps + 1,
                          scrub ? std::vector<FakeEvent>{Click{}} : std::vector<FakeEvent>{});
    player.platform.queue(kLoadingPumps + 2, {DblClick{}, key('-'), Click{}});
    player.platform.end_script_at(1000);
    EXPECT_THROW(player.form.OnFormActivate(), ProgramEnded);
    EXPECT_TRUE(player.platform.ended());
    EXPECT_EQ(player.platform.shown().size(), 3u);
    EXPECT_EQ(player.form.n, 1);
    EXPECT_EQ(player.form.nm, scrub);
  }
}

}  // namespace
}  // namespace player::testing
