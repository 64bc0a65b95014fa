// Long random runs of every kind of event, in random groups per pump, interleaved with
// passes of the display loop: whatever the user does, the state stays in range and the
// frame shown is the one the state names.
//
// Each run is reproducible from its seed, printed when it fails. To replay one:
//   QOR_PROPERTY_SEED=<seed> player_tests --gtest_filter='PropertyTest.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "player_fixture.h"

namespace player::testing {
namespace {

// The runs and their seeds are fixed, and together they hand the program some 1.2 million
// events; fewer than this means that runs end too early to try much.
constexpr std::uint64_t kRuns = 200;
constexpr long kEventsInAll = 1000000;
constexpr int kPumpsPerRun = 4000;
constexpr int kLargestGroup = 8;  // events in one pump

class EventSource {
 public:
  explicit EventSource(std::uint64_t seed) : random_(seed) {}

  std::vector<FakeEvent> group() {
    std::vector<FakeEvent> events(pick(0, kLargestGroup));
    for (FakeEvent& event : events) {
      event = next();
    }
    return events;
  }

 private:
  FakeEvent next() {
    // The ends are rare, so that most runs go on for thousands of passes.
    const int kind = pick(0, 9999);
    if (kind < 1) {
      return DblClick{};
    }
    if (kind < 600) {
      return Click{};
    }
    if (kind < 5000) {
      return KeyPress{character()};
    }
    return MouseMove{coordinate(14.882817f), coordinate(29.84375f),
                     static_cast<std::int16_t>(pick(0, 7)), static_cast<std::int16_t>(pick(0, 7))};
  }

  // Mostly the keys with a meaning, sometimes ESC, otherwise any 16-bit code.
  std::int16_t character() {
    static constexpr char kCommandKeys[] = {'-', '+', ',', '/', '*', '.', ' '};
    const int choice = pick(0, 9999);
    if (choice < 1) {
      return kEscapeCode;
    }
    if (choice < 8000) {
      return static_cast<std::int16_t>(kCommandKeys[pick(0, 6)]);
    }
    return static_cast<std::int16_t>(pick(-32768, 32767));
  }

  // Inside the picture, on its border, or far outside it.
  float coordinate(float scale_size) {
    const int where = pick(0, 9);
    if (where < 7) {
      return std::uniform_real_distribution<float>(0, scale_size * 0.4f)(random_);
    }
    if (where < 9) {
      return std::uniform_real_distribution<float>(-0.08f, 0)(random_);
    }
    return std::uniform_real_distribution<float>(-3000, 3000)(random_);
  }

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  std::mt19937_64 random_;
};

// Runs the loading and then passes until the run's pumps are used up or the program
// ends; returns the number of events handed to the program, those of the pumps that ran,
// and reports the first broken invariant.
long run_and_check(std::uint64_t seed) {
  EventSource source(seed);
  BoundPlayer player;
  FakePlatform& platform = player.platform;
  Form1& form = player.form;
  std::vector<long> events_per_pump;  // from the first pump on
  const auto queue = [&](int pump) {
    std::vector<FakeEvent> group = source.group();
    events_per_pump.push_back(static_cast<long>(group.size()));
    platform.queue(pump, std::move(group));
  };
  for (int pump = 1; pump <= kLoadingPumps; ++pump) {
    queue(pump);
  }
  try {
    form.LoadFrames();
    form.SetStartValues();
    for (int pump = kLoadingPumps + 1; pump <= kPumpsPerRun; ++pump) {
      form.ShowNextFrame();
      const std::string state = "l " + std::to_string(form.l) + ", hl " + std::to_string(form.hl) +
                                ", n " + std::to_string(form.n) + ", m " + std::to_string(form.m) +
                                ", mm " + std::to_string(form.mm) + " after pump " +
                                std::to_string(pump - 1);
      if (form.l < 0 || form.l > 17 || form.hl < 0 || form.hl > 3 ||
          (form.m == 1 && form.mm == 1) || form.m < 0 || form.m > 1 || form.mm < 0 || form.mm > 1 ||
          (form.n != 0 && form.n != 1) || (form.n == 0 && (form.m != 0 || form.mm != 0)) ||
          platform.shown().back() != 18 * form.hl + form.l + 1) {
        ADD_FAILURE() << "seed " << seed << ": broken invariant with " << state << ", frame shown "
                      << platform.shown().back();
        break;
      }
      queue(pump);
      platform.pump_events();
    }
  } catch (const ProgramEnded&) {
    // ESC or a double click: the run is over, and nothing was shown after it.
    if (platform.shown().size() == 1) {
      EXPECT_LE(platform.pumps(), kLoadingPumps) << "seed " << seed;
    } else {
      EXPECT_EQ(platform.pumps_before_show().back() + 1, platform.pumps()) << "seed " << seed;
    }
  } catch (const std::exception& error) {
    ADD_FAILURE() << "seed " << seed << ": " << error.what();
  }
  const auto pumps_run =
      std::min(static_cast<std::size_t>(platform.pumps()), events_per_pump.size());
  return std::accumulate(events_per_pump.begin(),
                         events_per_pump.begin() + static_cast<std::ptrdiff_t>(pumps_run), 0L);
}

TEST(PropertyTest, StateStaysInRangeAndTheFrameShownMatchesIt) {
  if (const char* replay = std::getenv("QOR_PROPERTY_SEED")) {
    run_and_check(std::strtoull(replay, nullptr, 10));
    return;
  }
  long events = 0;
  for (std::uint64_t seed = 1; seed <= kRuns && !HasFailure(); ++seed) {
    events += run_and_check(seed);
  }
  if (!HasFailure()) {
    EXPECT_GE(events, kEventsInAll) << "the " << kRuns << " runs ended too early";
  }
}

}  // namespace
}  // namespace player::testing
