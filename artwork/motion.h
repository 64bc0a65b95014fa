// How the two mechanisms move: the valve travel in each step, the lever turn that gives
// it, and how far the right mechanism's upper roller is pushed along its path.
#pragma once

#include <array>

#include "plane.h"

namespace artwork {

inline constexpr int kLiftSettings = 4;
inline constexpr int kSteps = 18;
inline constexpr int kFirstMovingStep = 9;  // the lobe reaches the rollers from here on

// Valve travel along the valve's axis in steps 9 to 17, in pixels.
using TravelInSteps9To17 = std::array<int, kSteps - kFirstMovingStep>;

inline constexpr TravelInSteps9To17 kLeftTravelHigherLobe{1, 5, 13, 23, 29, 27, 17, 7, 2};
inline constexpr TravelInSteps9To17 kLeftTravelLowerLobe{0, 3, 9, 18, 21, 16, 7, 2, 0};
inline constexpr std::array<TravelInSteps9To17, kLiftSettings> kRightTravel{{
    {0, 5, 14, 29, 34, 30, 18, 7, 1},  // lift setting 0
    {0, 3, 9, 15, 21, 20, 13, 6, 1},   // lift setting 1
    {1, 1, 5, 7, 11, 11, 8, 3, 1},     // lift setting 2
    {0, 1, 2, 3, 4, 4, 4, 1, 0},       // lift setting 3
}};

// The right upper roller's path, in degrees from straight down towards the valve side.
inline constexpr std::array<double, kLiftSettings> kUpperRollerPathLean{0, 29, 47, 57};

// Valve travel in pixels at `step` (0 in steps 0 to 8).
int left_valve_travel(int lift_setting, int step);
int right_valve_travel(int lift_setting, int step);

// The left roller follows the higher lobe at lift setting 0 and the lower one after.
bool left_follows_lower_lobe(int lift_setting);

// The valve's axis pointing down: 14 degrees from the vertical, its lower end to the left.
inline constexpr double kValveLean = 14;  // degrees
Point valve_axis_down();

// The clockwise turn in degrees about `pivot` that brings the end block's point resting on
// the valve, `contact`, down onto the valve's level top after the valve has moved `travel`
// pixels down its axis.
double lever_turn_for_travel(Point pivot, Point contact, double travel);

}  // namespace artwork
