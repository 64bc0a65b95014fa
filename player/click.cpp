// OnPictureClick and OnPictureDblClick: the scrub switch and the double-click end.
#include "form1.h"

namespace player {

void Form1::OnPictureClick() {
  // The motion in force when scrub mode goes on comes back when it goes off.
  if (nm == 0) {
    n1 = n;
    mm1 = mm;
    m1 = m;
  }
  nm = (nm + 1) % 2;
  if (nm == 0) {
    n = n1;
    mm = mm1;
    m = m1;
  }
}

void Form1::OnPictureDblClick() {
  platform_.end_program();
}

}  // namespace player
