// A platform with no window and no events, so that a benchmark of the display loop's
// pacing measures the player's own work and nothing of a window system.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform.h"

namespace bench {

class IdlePlatform final : public player::Platform {
 public:
  void pump_events() override {}
  [[noreturn]] void end_program() override {
    std::fputs("the idle platform has no events that could end the program\n", stderr);
    std::abort();
  }
  player::Picture take_picture(int holder) override {
    throw std::logic_error("the idle platform keeps no picture for image holder " +
                           std::to_string(holder));
  }
  bool show_picture(const player::Picture&) override { return true; }
};

}  // namespace bench
