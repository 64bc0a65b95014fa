// A scripted platform for driving Form1 without a window system: events are queued
// per pump, every show picture is recorded, and the program end is observable.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <variant>
#include <vector>

#include "delay_clock.h"
#include "frame_bitmap.h"
#include "platform.h"

namespace player::testing {

struct Click {};
struct DblClick {};
struct KeyPress {
  std::int16_t code;
};
struct MouseMove {
  float x;
  float y;
  std::int16_t button = 0;
  std::int16_t shift = 0;
};
using FakeEvent = std::variant<Click, DblClick, KeyPress, MouseMove>;

// Thrown by end_program, as the real program would end there.
struct ProgramEnded {};
// Thrown by the pump after the last scripted one, to stop the endless display loop.
struct ScriptEnded {};

class FakePlatform final : public Platform {
 public:
  FakePlatform();

  // The handlers the pumps call; must be set before the first pump.
  void bind(FormEvents& form) { form_ = &form; }

  // Queues events for pump number `pump` (1 for the first pump ever).
  void queue(int pump, std::vector<FakeEvent> events);
  // Pump number `pump` throws ScriptEnded instead of handling events.
  void end_script_at(int pump) { final_pump_ = pump; }
  // Makes show picture report failure from show number `show` on (1 for the first).
  void fail_shows_from(int show) { first_failing_show_ = show; }
  // Makes take picture of image holder `holder` throw, as for a holder without picture.
  void fail_take_of(int holder) { failing_take_ = holder; }

  void pump_events() override;
  [[noreturn]] void end_program() override;
  Picture take_picture(int holder) override;
  bool show_picture(const Picture& picture) override;

  // The holder number (1 to 72) of every picture shown, in order.
  const std::vector<int>& shown() const { return shown_; }
  // The holder numbers taken, in order, and for each pump how many takes preceded it.
  const std::vector<int>& taken() const { return taken_; }
  const std::vector<int>& takes_before_pump() const { return takes_before_pump_; }
  // Pumps run so far, and for each show how many pumps had run before it.
  int pumps() const { return pumps_; }
  const std::vector<int>& pumps_before_show() const { return pumps_before_show_; }
  bool ended() const { return ended_; }
  // Whether `picture` is the one image holder `holder` keeps.
  bool is_holder_picture(const Picture& picture, int holder) const;

 private:
  std::vector<std::uint8_t> blank_file_;  // one valid frame bitmap all holders view
  std::vector<Picture> holders_;          // index 0 for Image1
  std::map<int, std::vector<FakeEvent>> script_;
  FormEvents* form_ = nullptr;
  int final_pump_ = 1 << 30;
  int first_failing_show_ = 1 << 30;
  int failing_take_ = 0;
  int pumps_ = 0;
  bool ended_ = false;
  std::vector<int> shown_;
  std::vector<int> taken_;
  std::vector<int> pumps_before_show_;
  std::vector<int> takes_before_pump_;
};

// A delay clock that takes no real time and counts the waits, one per count.
class CountingClock final : public DelayClock {
 public:
  time_point now() override { return now_; }
  void wait_until(time_point deadline) override {
    ++waits_;
    now_ = deadline;
  }
  long waits() const { return waits_; }

 private:
  time_point now_{};
  long waits_ = 0;
};

// The frame bitmap bytes of an all-white frame.
std::vector<std::uint8_t> blank_frame_file();

}  // namespace player::testing
