// The cams: a base circle with a lobe on it, turning counter-clockwise 20 degrees a step.
#pragma once

#include "plane.h"
#include "raster.h"

namespace artwork {

inline constexpr Point kCamCentre{99, 76};       // the left cam's; the right cam is its twin
inline constexpr double kCamBaseRadius = 54;     // pixels
inline constexpr double kCamInnerRadius = 40;    // pixels, the fixed circle around the label
inline constexpr double kNoseAngleAtStep0 = 15;  // degrees, the higher lobe's nose in step 0
inline constexpr double kCamTurnPerStep = 20;    // degrees counter-clockwise

// A lobe's shape on the base circle, measured from its nose.
struct Lobe {
  double nose_radius;     // pixels from the cam centre
  double flank_end;       // degrees either side of the nose where the flanks meet the base circle
  double half_height;     // degrees either side of the nose where the lobe is half as high
  double nose_offset;     // degrees counter-clockwise of the higher lobe's nose
  double flank_fullness;  // how much the lower half of each flank bulges out, 0 for none
};

// The right cam's lobe and the left cam's higher one. The flank fullness of each lobe is
// chosen so the rollers it lifts stay on it through the valve travels.
inline constexpr Lobe kHigherLobe{72, 75, 37, 0, 2};
// The left cam's lower lobe, used at lift settings 1 to 3.
inline constexpr Lobe kLowerLobe{67, 60, 31, 6, 4};

// The angle of the higher lobe's nose in step `step`, in degrees from 0 to 360.
double nose_angle(int step);

// The distance of the lobe's outline from the cam centre in the direction `angle`, when
// the higher lobe's nose points at `nose`; the base radius away from the lobe.
double lobe_radius(const Lobe& lobe, double nose, double angle);

// The whole outline: the base circle with the lobe on it.
Polyline cam_outline(Point centre, const Lobe& lobe, double nose);

}  // namespace artwork
