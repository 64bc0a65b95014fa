#include "cam.h"

#include <cassert>
#include <cmath>

#include "path.h"

namespace artwork {
namespace {

// How far `angle` lies from `reference`, in degrees from -180 to 180.
double angle_between(double angle, double reference) {
  return std::remainder(angle - reference, 360.0);
}

// The flank's height as a share of the lobe's, `from_nose` degrees from the nose: a cubic
// between each two flank points whose slopes at the points keep it from overshooting them
// (Fritsch and Carlson's monotone interpolation), level at the nose and at the base circle.
double height_share(std::span<const FlankPoint> flank, double from_nose) {
  assert(flank.size() >= 2 && flank.front().from_nose == 0 && flank.back().share == 0 &&
         "a flank runs from the nose to the base circle");
  if (from_nose >= flank.back().from_nose) {
    return 0;
  }
  auto secant = [&](std::size_t i) {
    return (flank[i + 1].share - flank[i].share) / (flank[i + 1].from_nose - flank[i].from_nose);
  };
  auto slope = [&](std::size_t i) {
    if (i == 0 || i + 1 == flank.size()) {
      return 0.0;
    }
    const double before = secant(i - 1);
    const double after = secant(i);
    if (before * after <= 0) {
      return 0.0;
    }
    const double h_before = flank[i].from_nose - flank[i - 1].from_nose;
    const double h_after = flank[i + 1].from_nose - flank[i].from_nose;
    const double w_before = 2 * h_after + h_before;
    const double w_after = h_after + 2 * h_before;
    return (w_before + w_after) / (w_before / before + w_after / after);
  };
  std::size_t i = 0;
  while (from_nose > flank[i + 1].from_nose) {
    ++i;
  }
  const double h = flank[i + 1].from_nose - flank[i].from_nose;
  const double s = (from_nose - flank[i].from_nose) / h;
  const double s2 = s * s;
  const double s3 = s2 * s;
  return (2 * s3 - 3 * s2 + 1) * flank[i].share + (s3 - 2 * s2 + s) * h * slope(i) +
         (3 * s2 - 2 * s3) * flank[i + 1].share + (s3 - s2) * h * slope(i + 1);
}

}  // namespace

double nose_angle(int step) {
  return std::fmod(kNoseAngleAtStep0 + kCamTurnPerStep * step, 360.0);
}

double lobe_radius(const Lobe& lobe, double nose, double angle) {
  const double from_nose = std::abs(angle_between(angle, nose + lobe.nose_offset));
  return kCamBaseRadius + (lobe.nose_radius - kCamBaseRadius) * height_share(lobe.flank, from_nose);
}

Polyline cam_outline(Point centre, const Lobe& lobe, double nose) {
  return polar_loop(centre, [&](double angle) { return lobe_radius(lobe, nose, angle); });
}

}  // namespace artwork
