// The keyboard commands, from the handler up to what the next passes show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player_fixture.h"

namespace player::testing {
namespace {

using KeyPressTest = PlayerTest;

TEST_F(KeyPressTest, EachCharacterSetsItsCommandAndNothingElse) {
  const struct {
    std::int16_t code;
    int n;  // after the key, from n = 1
  } cases[] = {
      {'-', -1},
      {'+', 3},
      {',', 3},
      {'/', -2},
      {'*', 2},
      {'.', 2},
      // Characters that are none of the seven change nothing.
      {'a', 1},
      {'=', 1},
      {'_', 1},
      {'\r', 1},
      {0, 1},
      {127, 1},
      {static_cast<std::int16_t>(0x2212), 1},  // the minus sign, not the hyphen
      {static_cast<std::int16_t>(0xFF0B), 1},  // the full-width plus
      {-1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    form.n = 1;
    form.hl = 2;
    form.updo = 1;
    form.k = 7;
    form.nm = 1;
    form.OnPictureKeyPress(c.code);
    EXPECT_EQ(form.n, c.n);
    EXPECT_EQ(form.hl, 2);
    EXPECT_EQ(form.updo, 1);
    EXPECT_EQ(form.k, 7);
    EXPECT_EQ(form.nm, 1);
    EXPECT_EQ(form.l + form.m + form.mm, 0);
  }
}

TEST_F(KeyPressTest, SpaceBarWalksTheLiftSettingsBackAndForthWithAPeriodOfSix) {
  form.SetStartValues();
  form.n = 0;
  std::vector<int> hl_seen;
  std::vector<int> updo_seen;
  for (int press = 0; press < 13; ++press) {
    form.OnPictureKeyPress(' ');
    hl_seen.push_back(form.hl);
    updo_seen.push_back(form.updo);
  }
  EXPECT_EQ(hl_seen, (std::vector<int>{1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 1}));
  EXPECT_EQ(updo_seen, (std::vector<int>{1, 1, -1, -1, -1, 1, 1, 1, -1, -1, -1, 1, 1}));
  EXPECT_EQ(form.n, 0);
}

TEST_F(KeyPressTest, EscapeEndsTheProgramAndEventsBehindItAreNotHandled) {
  queue_after_pass(2, {key('-'), kEscape, key('+'), key(' ')});
  platform.end_script_at(1000);
  EXPECT_THROW(form.OnFormActivate(), ProgramEnded);
  EXPECT_TRUE(platform.ended());
  EXPECT_EQ(form.n, -1);
  EXPECT_EQ(form.hl, 0);
  EXPECT_EQ(shown_by_loop().size(), 2u);  // no pass after the pump with ESC
}

// What the passes after a pump with these keys show, from the start-up run at step 5.
struct PumpCase {
  const char* name;
  std::vector<FakeEvent> keys;
  std::vector<int> frames;  // holder numbers shown by the next three passes
};

TEST_F(KeyPressTest, KeysHandledInOnePumpFromTheStartUpRun) {
  const PumpCase cases[] = {
      {"run backwards", {key('-')}, {4, 3, 2}},
      {"run forwards", {key('+')}, {8, 9, 10}},
      {"only the last command counts", {key('-'), key('*')}, {7, 7, 7}},
      {"step back replaces run backwards", {key('-'), key('/')}, {5, 5, 5}},
      {"two space presses move two settings", {key(' '), key(' ')}, {43, 44, 45}},
      {"space and a command both count", {key(' '), key('.')}, {25, 25, 25}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoundPlayer player;
    // The start-up run shows holders 2, 3, 4, 5, 6: step 5 after pass 5.
    player.platform.queue(kLoadingPumps + 5, c.keys);
    player.platform.end_script_at(kLoadingPumps + 8);
    EXPECT_THROW(player.form.OnFormActivate(), ScriptEnded);
    const std::vector<int> shown(player.platform.shown().end() - 3, player.platform.shown().end());
    EXPECT_EQ(shown, c.frames);
  }
}

TEST_F(KeyPressTest, ACommandKeyIsTakenAgainWhileItsCommandIsInForce) {
  // "+" twice (two pumps apart) steps two frames each time it is taken.
  queue_after_pass(1, {key('+')});
  queue_after_pass(3, {key('+')});
  queue_after_pass(5, {key('-')});
  queue_after_pass(6, {key('-')});
  run_passes(7);
  // Steps: 1, then +: 3, 4, then +: 6, 7, then -: 5, then -: 3.
  EXPECT_EQ(shown_by_loop(), (std::vector<int>{2, 4, 5, 7, 8, 6, 4}));
}

TEST_F(KeyPressTest, StepKeysStopTheStartUpRunWithAStepButAKeyRunInPlace) {
  queue_after_pass(2, {key('/')});
  queue_after_pass(4, {key(',')});
  queue_after_pass(6, {key('*')});
  queue_after_pass(8, {key('.')});
  run_passes(9);
  // Steps: 1, 2, back to 1, stay 1, run forwards 3, 4, stop in place 4, 4, step 5.
  EXPECT_EQ(shown_by_loop(), (std::vector<int>{2, 3, 2, 2, 4, 5, 5, 5, 6}));
}

TEST_F(KeyPressTest, SpaceWhileStoppedShowsTheSameStepOfTheNextSetting) {
  queue_after_pass(3, {key('*')});
  queue_after_pass(4, {key(' ')});
  run_passes(6);
  EXPECT_EQ(shown_by_loop(), (std::vector<int>{2, 3, 4, 5, 23, 23}));
}

TEST_F(KeyPressTest, KeysDuringTheLoadingAreOverwrittenByTheStartValues) {
  platform.queue(10, {key(' '), key(' '), key('-')});
  platform.queue(60, {key('/')});
  run_passes(3);
  EXPECT_EQ(shown_by_loop(), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(form.updo, 1);
}

}  // namespace
}  // namespace player::testing
