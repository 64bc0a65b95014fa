// Form1: the player's window object. It owns the frame table and the state shared by
// the display loop and the event handlers, loads the frames at the first activation and
// then plays them without end, one frame per pass.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <stdexcept>

#include "delay_clock.h"
#include "frame_bitmap.h"
#include "platform.h"

namespace player {

// Real time of one count of FrameDelay: the start delay count 1000000 makes a tenth
// of a second per frame.
inline constexpr std::chrono::nanoseconds kCountDuration{100};

inline constexpr float kStartDelayCount = 1000000;  // counts per pass after the loading
inline constexpr float kScrubDelayCount = 80000;    // counts per pass once scrubbing
inline constexpr double kDelayFactor = 70;          // delay count = X x 70 x Y
inline constexpr std::int16_t kEscapeCode = 27;

// The commands and run states held in `n`.
inline constexpr int kStopped = 0;
inline constexpr int kRunning = 1;
inline constexpr int kRunBackwards = -1;
inline constexpr int kRunForwards = 3;
inline constexpr int kStepBack = -2;
inline constexpr int kStepForward = 2;

// A failure of the player's own code or of a platform operation it called; it leaves
// the handler and goes to the platform.
class PlayerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Form1 final : public FormEvents {
 public:
  Form1(Platform& platform, DelayClock& clock);

  void OnFormActivate() override;
  void OnPictureClick() override;
  void OnPictureDblClick() override;
  void OnPictureKeyPress(const std::int16_t& KeyAscii) override;
  void OnPictureMouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y) override;

  // The steps of the activation, public so that tests can run them one at a time.
  void LoadFrames();
  void SetStartValues();
  // One pass of the display loop: ShowNextFrame, then FrameDelay.
  void DisplayPass();
  // Takes the pending command, moves the step and shows the frame it comes to.
  void ShowNextFrame();
  void FrameDelay();

  std::array<Picture, kFrameCount> frames;  // entry i: the picture of image holder i + 1

  float k = 0;    // delay count of FrameDelay: 1000000, 80000 or the pointer product
  int l = 0;      // cam step within the lift setting, 0 to 17
  int m = 0;      // 1 while running backwards, else 0
  int mm = 0;     // 1 while running forwards after a run-forwards command, else 0
  int n = 0;      // pending command (-1, 3, -2, 2) or run state (1 running, 0 stopped)
  int m1 = 0;     // m as it was when scrub mode was last turned on, 0 or 1
  int mm1 = 0;    // mm as it was when scrub mode was last turned on, 0 or 1
  int n1 = 0;     // n as it was when scrub mode was last turned on, -2 to 3
  int nm = 0;     // scrub mode: 1 on, 0 off
  float yyy = 0;  // pointer Y of the last move seen in scrub mode, in scale units
  int hl = 0;     // lift setting, 0 to 3
  int updo = 0;   // the way the space bar moves hl next, 1 or -1

 private:
  void ShowFrame(const Picture& picture);

  Platform& platform_;
  DelayClock& clock_;
};

}  // namespace player
