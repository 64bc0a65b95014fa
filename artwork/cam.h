// The cams: a base circle with a lobe on it, turning counter-clockwise 20 degrees a step.
#pragma once

#include <array>
#include <span>

#include "plane.h"
#include "raster.h"

namespace artwork {

inline constexpr Point kCamCentre{99, 76};       // the left cam's; the right cam is its twin
inline constexpr double kCamBaseRadius = 54;     // pixels
inline constexpr double kCamInnerRadius = 40;    // pixels, the fixed circle around the label
inline constexpr double kNoseAngleAtStep0 = 15;  // degrees, the higher lobe's nose in step 0
inline constexpr double kCamTurnPerStep = 20;    // degrees counter-clockwise

// A point of a lobe's flank: `from_nose` degrees either side of the nose, the lobe stands
// `share` of its full height above the base circle.
struct FlankPoint {
  double from_nose;  // degrees
  double share;
};

// A lobe on the base circle, the same either side of its nose. Its flank falls through the
// given points, from the nose (share 1) to where it meets the base circle (share 0), along a
// smooth curve that never rises on the way.
struct Lobe {
  double nose_radius;  // pixels from the cam centre
  double nose_offset;  // degrees counter-clockwise of the higher lobe's nose
  std::span<const FlankPoint> flank;
};

// The right cam's lobe and the left cam's higher one: half its height 37 degrees from the
// nose. Its flanks run out onto the base circle in a long low ramp that meets a roller
// as the lobe comes round and still lifts it as the lobe leaves, so the roller stays on it
// through the valve travels.
inline constexpr std::array<FlankPoint, 11> kHigherFlank{{{0, 1},
                                                          {10, 0.96},
                                                          {20, 0.79},
                                                          {30, 0.65},
                                                          {37, 0.5},
                                                          {45, 0.41},
                                                          {55, 0.27},
                                                          {65, 0.14},
                                                          {72, 0.095},
                                                          {78, 0.05},
                                                          {84, 0}}};
inline constexpr Lobe kHigherLobe{72, 0, kHigherFlank};
// The left cam's lower lobe, used at lift settings 1 to 3: half its height 31 degrees from
// the nose.
inline constexpr std::array<FlankPoint, 10> kLowerFlank{{{0, 1},
                                                         {10, 0.91},
                                                         {20, 0.79},
                                                         {31, 0.5},
                                                         {40, 0.39},
                                                         {50, 0.25},
                                                         {56, 0.14},
                                                         {62, 0.1},
                                                         {66, 0.06},
                                                         {70, 0}}};
inline constexpr Lobe kLowerLobe{67, 6, kLowerFlank};

// The angle of the higher lobe's nose in step `step`, in degrees from 0 to 360.
double nose_angle(int step);

// The distance of the lobe's outline from the cam centre in the direction `angle`, when
// the higher lobe's nose points at `nose`; the base radius away from the lobe.
double lobe_radius(const Lobe& lobe, double nose, double angle);

// The whole outline: the base circle with the lobe on it.
Polyline cam_outline(Point centre, const Lobe& lobe, double nose);

}  // namespace artwork
