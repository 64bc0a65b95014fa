#include "cam.h"

#include <cmath>

#include "path.h"

namespace artwork {
namespace {

// How far `angle` lies from `reference`, in degrees from -180 to 180.
double angle_between(double angle, double reference) {
  return std::remainder(angle - reference, 360.0);
}

// The lobe's height as a share of its full height, `t` the angle from the nose as a share
// of the flank angle: 1 at the nose, a half at the half-height angle, 0 where the flank
// meets the base circle. A cubic cap over the nose meets the lower flank with the same
// slope, and the lower flank runs out flat onto the base circle, so the outline is smooth.
double height_share(const Lobe& lobe, double t) {
  const double half = lobe.half_height / lobe.flank_end;
  if (t <= half) {
    const double v = t / half;
    return 1 - 0.5 * (2 * v * v - v * v * v);
  }
  const double u = (t - half) / (1 - half);
  const double slope_match = 2 - (1 - half) / half;
  return 0.5 * (1 - u) * (1 - u) * (1 + slope_match * u + lobe.flank_fullness * u * u);
}

}  // namespace

double nose_angle(int step) {
  return std::fmod(kNoseAngleAtStep0 + kCamTurnPerStep * step, 360.0);
}

double lobe_radius(const Lobe& lobe, double nose, double angle) {
  const double from_nose = std::abs(angle_between(angle, nose + lobe.nose_offset));
  if (from_nose >= lobe.flank_end) {
    return kCamBaseRadius;
  }
  return kCamBaseRadius +
         (lobe.nose_radius - kCamBaseRadius) * height_share(lobe, from_nose / lobe.flank_end);
}

Polyline cam_outline(Point centre, const Lobe& lobe, double nose) {
  return polar_loop(centre, [&](double angle) { return lobe_radius(lobe, nose, angle); });
}

}  // namespace artwork
