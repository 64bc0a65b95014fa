// The activation: loading the frame set, the start values and the display loop.
#include "form1.h"

#include <string>

namespace player {
namespace {

// x mod 18 for the x in 0 to 35 that the steps below form.
int wrap_step(int x) {
  return x % kStepsPerTurn;
}

}  // namespace

Form1::Form1(Platform& platform, DelayClock& clock) : platform_(platform), clock_(clock) {}

void Form1::OnFormActivate() {
  LoadFrames();
  SetStartValues();
  for (;;) {
    DisplayPass();
  }
}

void Form1::LoadFrames() {
  frames[0] = platform_.take_picture(1);
  ShowFrame(frames[0]);
  for (int holder = 2; holder <= kFrameCount; ++holder) {
    frames[static_cast<std::size_t>(holder - 1)] = platform_.take_picture(holder);
    platform_.pump_events();
  }
}

void Form1::SetStartValues() {
  n = kRunning;
  k = kStartDelayCount;
  hl = 0;
  updo = 1;
}

void Form1::DisplayPass() {
  ShowNextFrame();
  FrameDelay();
}

void Form1::ShowNextFrame() {
  // Each test sees what the ones before it stored; a pass takes at most one command.
  if (n == kRunBackwards) {
    l = wrap_step(l + 17);
    mm = 0;
    m = 1;
    n = kRunning;
  }
  if (n == kRunForwards) {
    l = wrap_step(l + 1);
    m = 0;
    mm = 1;
    n = kRunning;
  }
  if (n == kStepBack) {
    // From a key-started run the 1 in m or mm makes 18, so the step stops in place.
    l = wrap_step(l + 17 + m + mm);
    mm = 0;
    m = 0;
    n = kStopped;
  }
  if (n == kStepForward) {
    l = wrap_step(l + 1 - m - mm);
    mm = 0;
    m = 0;
    n = kStopped;
  }
  if (n != 0 && m == 0) {
    l = wrap_step(l + n);
  }
  if (m == 1) {
    l = wrap_step(l + 17);
  }
  const int frame_index = l + kStepsPerTurn * hl;
  if (frame_index < 0 || frame_index >= kFrameCount) {
    throw PlayerError("frame index " + std::to_string(frame_index) + " (step " + std::to_string(l) +
                      ", lift setting " + std::to_string(hl) + ") lies outside 0 to 71");
  }
  ShowFrame(frames[static_cast<std::size_t>(frame_index)]);
}

void Form1::ShowFrame(const Picture& picture) {
  if (!platform_.show_picture(picture)) {
    throw PlayerError("the frame could not be shown");
  }
}

}  // namespace player
