// The parts both mechanisms share, in left-half coordinates: the lever's pivot and boss,
// its end block, and the valve under it. The right mechanism draws them shifted.
#pragma once

#include "path.h"
#include "pen.h"
#include "plane.h"

namespace artwork {

inline constexpr Point kPivot{44.5, 178.5};
inline constexpr double kPivotRadius = 25;  // pixels
inline constexpr double kBossRadius = 35;   // pixels

// The lever's upper edge ends in a 5-pixel step down onto the end block's top.
inline constexpr Point kStepTop{153, 139};
// Where the lever's lower edge ends and drops 8 pixels to the end block's bottom.
inline constexpr Point kLowerEdgeEnd{149, 184};

// The end block's bottom rests here on the valve cap's top.
inline constexpr Point kValveContact{160, 192};

// Continues a lever outline that has reached kStepTop round the end block to kLowerEdgeEnd.
void add_end_block(Path& outline);

// The pivot circle and the pivot's centre dot.
void draw_pivot(const Pen& pen);

// The valve cap's level top edge, from its left corner to its right, with the valve pushed
// `travel` pixels down its axis.
struct Edge {
  Point from;
  Point to;
};
Edge valve_cap_top(double travel);

// `outline`, a lever turned as the valve's `travel` asks, with the end block's bottom drawn
// on the valve cap's top wherever it would fall on the row next to it: where the two rest on
// each other they share one row instead of reading as one bar two pixels thick.
Polyline resting_on_cap(const Polyline& outline, double travel);

// The valve pushed `travel` pixels down its axis.
void draw_valve(const Pen& pen, double travel);

}  // namespace artwork
