// Clicks and double clicks of the primary pointer button, judged by when and where each
// press happened.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace player {

// A second press within this time of the first makes a double click: Windows' default,
// a little longer than GNOME's and KDE's 400 ms, so slower hands still make one.
inline constexpr std::chrono::milliseconds kDoubleClickTime{500};
// ... and within this many pixels of it, across and down alike: Windows' default box of
// 4 x 4 pixels around the first press, enough for a hand's tremor between the presses
// while a deliberate second click a little way off stays a click.
inline constexpr int kDoubleClickDistance = 2;

struct PointerPress {
  std::uint32_t time_ms;  // when the press happened, on a millisecond clock that may wrap
  int x;                  // pixels in the client area
  int y;
};

class ClickJudge {
 public:
  enum class Outcome { kNothing, kClick, kDoubleClick };

  // A press of the primary button: kDoubleClick when it is the second press of a double
  // click, else kNothing. The press after a double click starts afresh.
  Outcome press(PointerPress press);

  // The release of the primary button: kClick when it ends a press that was not the
  // second of a double click, and the pointer is over the picture.
  Outcome release(bool over_picture);

 private:
  std::optional<PointerPress> first_press_;  // the press a next one would pair with
  bool pressed_ = false;                     // a press that a release would make a click
};

}  // namespace player
