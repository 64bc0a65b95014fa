/*
 * Builds a frame's canvas in two layers: the lettering (lift labels and captions) first, then both
 * cams and mechanisms, so the drawing lies over the letters. Each half gets its own pen, the right
 * one shifted kRightHalfShift pixels, so both halves are drawn in left-half coordinates.
 */
#include "frame.h"

#include <cassert>

#include "cam.h"
#include "captions.h"
#include "left_mechanism.h"
#include "lift_label.h"
#include "motion.h"
#include "pen.h"
#include "right_mechanism.h"

namespace artwork {
namespace {

// Only assertions; the parameters are marked maybe_unused because builds without assertions drop
// these checks.
void check([[maybe_unused]] int lift_setting, [[maybe_unused]] int step) {
  assert(lift_setting >= 0 && lift_setting < kLiftSettings && "lift setting 0 to 3");
  assert(step >= 0 && step < kSteps && "step 0 to 17");
}

void draw_cam(const Pen& pen, int step, bool with_lower_lobe) {
  const double nose = nose_angle(step);
  pen.line(cam_outline(kCamCentre, kHigherLobe, nose));
  // Only the left cam carries the lower lobe; it shares the nose angle and is placed by its own
  // nose_offset.
  if (with_lower_lobe) {
    pen.line(cam_outline(kCamCentre, kLowerLobe, nose));
  }
  pen.circle(kCamCentre, kCamInnerRadius);
  pen.dot(kCamCentre);
}

void draw_mechanisms_on(Canvas& canvas, int lift_setting, int step) {
  check(lift_setting, step);
  const Pen left(canvas, 0);
  const Pen right(canvas, kRightHalfShift);
  draw_cam(left, step, true);
  draw_left_mechanism(left, lift_setting, step);
  draw_cam(right, step, false);
  draw_right_mechanism(right, lift_setting, step);
}

}  // namespace

Canvas draw_lettering(const Typesetter& typesetter, int lift_setting, int step) {
  check(lift_setting, step);
  Canvas canvas;
  const Pen left(canvas, 0);
  const Pen right(canvas, kRightHalfShift);
  draw_lift_label(left, typesetter, left_lift_value(lift_setting, step));
  draw_left_captions(left, typesetter);
  draw_lift_label(right, typesetter, right_lift_value(lift_setting, step));
  draw_right_captions(right, typesetter);
  return canvas;
}

Canvas draw_mechanisms(int lift_setting, int step) {
  Canvas canvas;
  draw_mechanisms_on(canvas, lift_setting, step);
  return canvas;
}

Canvas draw_frame(const Typesetter& typesetter, int lift_setting, int step) {
  // The lettering canvas is drawn on in place, so the mechanisms set pixels black over the
  // letters.
  Canvas canvas = draw_lettering(typesetter, lift_setting, step);
  draw_mechanisms_on(canvas, lift_setting, step);
  return canvas;
}

}  // namespace artwork
