// The platform for a real display: Form1's window with Picture1 and the 72 image holders,
// built and run over SDL2 (see sdl_platform.cpp).
#pragma once

#include <memory>

#include "frame_bitmap.h"
#include "platform.h"

namespace player {

inline constexpr const char* kProgramName = "qor-player";

// The exit statuses that run() returns.
inline constexpr int kEndedStatus = 0;
inline constexpr int kFailedStatus = 1;

class SdlPlatform final : public Platform {
 public:
  // Gives the image holders their frames and builds the window, still hidden. Throws
  // std::runtime_error naming the cause when it cannot: a bad embedded frame, no window
  // system to reach, or a failure of SDL.
  SdlPlatform();
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // Shows the window, raises the activation of `form` once, at the window's first
  // activation, and handles the window's events until the program ends. Returns the exit
  // status: kEndedStatus after the program end or a close request from the window system,
  // kFailedStatus after an error, which it reports on standard error. Runs once.
  int run(FormEvents& form);

  void pump_events() override;
  [[noreturn]] void end_program() override;
  Picture take_picture(int holder) override;
  [[nodiscard]] bool show_picture(const Picture& picture) override;

 private:
  class Session;
  std::unique_ptr<Session> session_;
};

}  // namespace player
