// The loading of the frame set at the first activation.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "player_fixture.h"

namespace player::testing {
namespace {

using LoadingTest = PlayerTest;

TEST_F(LoadingTest, TakesEveryHolderInOrderShowsFrameOneFirstAndPumpsAfterEachOther) {
  load();
  std::vector<int> holders(72);
  std::iota(holders.begin(), holders.end(), 1);
  // Holders are taken 1 to 72, each exactly once.
  EXPECT_EQ(platform.taken(), holders);
  // Frame 1 is shown before any pump, and nothing else is shown during the loading.
  EXPECT_EQ(platform.shown(), std::vector<int>{1});
  EXPECT_EQ(platform.pumps_before_show(), std::vector<int>{0});
  // One pump after each of frames 2 to 72: the first right after frame 2 is taken.
  std::vector<int> takes(71);
  std::iota(takes.begin(), takes.end(), 2);
  // Pump k runs after take k + 1, so the 71 pumps saw 2 to 72 takes before them.
  EXPECT_EQ(platform.takes_before_pump(), takes);
  for (int entry = 0; entry < kFrameCount; ++entry) {
    // Each entry of form.frames must be the picture of the holder with the matching number, entry
    // 0 for holder 1.
    EXPECT_TRUE(platform.is_holder_picture(form.frames[static_cast<std::size_t>(entry)], entry + 1))
        << "entry " << entry;
  }
}

TEST_F(LoadingTest, TheLoadingSetsNoStateOfItsOwn) {
  load();
  // Every value is still zero after the loading; the start values are set later.
  EXPECT_EQ(form.n, 0);
  EXPECT_EQ(form.k, 0);
  EXPECT_EQ(form.hl, 0);
  EXPECT_EQ(form.updo, 0);
}

TEST_F(LoadingTest, EndingDuringTheLoadingTakesNoFurtherFrame) {
  const struct {
    const char* name;
    int pump;
    FakeEvent event;
  } cases[] = {
      {"ESC in the first pump", 1, kEscape},
      {"ESC in the last pump", 71, kEscape},
      {"double click in pump 30", 30, DblClick{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoundPlayer player;
    player.platform.queue(c.pump, {c.event, key('-')});
    EXPECT_THROW(player.form.OnFormActivate(), ProgramEnded);
    EXPECT_TRUE(player.platform.ended());
    // Pump p follows take p + 1, so ending in pump 71 leaves all 72 holders taken.
    EXPECT_EQ(player.platform.taken().size(), static_cast<std::size_t>(c.pump + 1));
    EXPECT_EQ(player.platform.pumps(), c.pump);
    EXPECT_EQ(player.platform.shown(), std::vector<int>{1});
    // The key behind the end in the same pump was never handled.
    EXPECT_EQ(player.form.n, 0);
  }
}

TEST_F(LoadingTest, EventsDuringTheLoadingNeitherShowAFrameNorChangeTheFirstPass) {
  const struct {
    const char* name;
    std::vector<FakeEvent> events;
  } cases[] = {
      {"command keys", {key('-'), key('/')}},
      {"space bar", {key(' '), key(' '), key(' ')}},
      {"pointer moves", {MouseMove{1.0f, 2.0f}, MouseMove{-3.0f, 8.0f}}},
      {"click then moves in scrub mode", {Click{}, MouseMove{1.0f, 9.0f}, MouseMove{1.0f, 2.0f}}},
      {"key then click", {key('*'), Click{}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoundPlayer player;
    // Queued in the first pump and in a middle one, before the script ends at the first pump after
    // the loading.
    player.platform.queue(1, c.events);
    player.platform.queue(40, c.events);
    player.platform.end_script_at(kLoadingPumps + 1);
    EXPECT_THROW(player.form.OnFormActivate(), ScriptEnded);
    EXPECT_EQ(player.platform.shown(), (std::vector<int>{1, 2}));
    EXPECT_EQ(player.platform.pumps_before_show().back(), kLoadingPumps);
    // These are the start values, which replace whatever the events set; only frame 2 of the first
    // pass was shown.
    EXPECT_EQ(player.form.k, 1000000);
    EXPECT_EQ(player.form.hl, 0);
    EXPECT_EQ(player.form.updo, 1);
  }
}

TEST_F(LoadingTest, AFailedTakeEndsTheActivationWithItsError) {
  platform.fail_take_of(5);
  EXPECT_THROW(form.OnFormActivate(), std::runtime_error);
  // Takes 1 to 4 succeed, and take 5 throws before it is recorded.
  EXPECT_EQ(platform.taken().size(), 4u);
  // Pumps follow takes 2, 3 and 4.
  EXPECT_EQ(platform.pumps(), 3);
  EXPECT_EQ(form.n, 0);  // no start values
}

TEST_F(LoadingTest, AFailedFirstShowEndsTheActivationBeforeAnyPump) {
  platform.fail_shows_from(1);
  EXPECT_THROW(form.OnFormActivate(), PlayerError);
  // The first show fails right after take 1, before any pump runs.
  EXPECT_EQ(platform.taken(), std::vector<int>{1});
  EXPECT_EQ(platform.pumps(), 0);
}

}  // namespace
}  // namespace player::testing
