// OnPictureKeyPress: the keyboard commands.
#include "form1.h"

namespace player {

void Form1::OnPictureKeyPress(const std::int16_t& KeyAscii) {
  if (KeyAscii == kEscapeCode) {
    platform_.end_program();
  }
  // Each test is its own, and every comparison is made, as the characters are
  // compared as texts one by one.
  if (key_character(KeyAscii) == u"-") {
    n = kRunBackwards;
  }
  const bool plus = key_character(KeyAscii) == u"+";
  const bool comma = key_character(KeyAscii) == u",";
  if (plus || comma) {
    n = kRunForwards;
  }
  if (key_character(KeyAscii) == u"/") {
    n = kStepBack;
  }
  const bool star = key_character(KeyAscii) == u"*";
  const bool dot = key_character(KeyAscii) == u".";
  if (star || dot) {
    n = kStepForward;
  }
  if (key_character(KeyAscii) == u" ") {
    // The space bar walks the lift setting 0, 1, 2, 3, 2, 1, 0, ...: both tests read
    // the new hl.
    hl = hl + updo;
    if (hl > 2) {
      updo = -1;
    }
    if (hl < 1) {
      updo = 1;
    }
  }
}

}  // namespace player
