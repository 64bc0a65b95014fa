// The small windowing platform the player runs on: the five events it raises to the
// window and the operations the player calls. The SDL layer implements it for a real
// display; the tests implement it with a scripted fake.
#pragma once

#include <cstdint>
#include <string>

#include "frame_bitmap.h"

namespace player {

// The window's event handlers, bound to the platform's events here and nowhere else:
// Activate of Form1; Click, DblClick, KeyPress and MouseMove of Picture1.
class FormEvents {
 public:
  virtual ~FormEvents() = default;

  // Raised once, at the window's first activation; never returns.
  virtual void OnFormActivate() = 0;
  virtual void OnPictureClick() = 0;
  virtual void OnPictureDblClick() = 0;
  // KeyAscii: the typed character's code, read and never changed.
  virtual void OnPictureKeyPress(const std::int16_t& KeyAscii) = 0;
  // Button and Shift: the button and modifier states; X and Y: the pointer position in
  // Picture1's scale units.
  virtual void OnPictureMouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y) = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Runs the handler of every pending event to its end, in order of arrival, and
  // returns; at once when nothing is pending.
  virtual void pump_events() = 0;

  // Ends the program at once with exit status 0: nothing of the caller runs after it.
  [[noreturn]] virtual void end_program() = 0;

  // The picture that image holder `holder` (1 to 72) keeps, shared with the caller.
  // Throws when the holder has none.
  virtual Picture take_picture(int holder) = 0;

  // Makes `picture` the picture of Picture1, on the screen by the end of the next event
  // pump. Returns false when it cannot be shown.
  [[nodiscard]] virtual bool show_picture(const Picture& picture) = 0;
};

// The one-character text of a key-press character code, compared exactly.
std::u16string key_character(std::int16_t code);

}  // namespace player
