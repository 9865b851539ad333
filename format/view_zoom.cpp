/*
 * Converts between zoom and view angle by linear interpolation over one shared table; the inverse
 * checks its answer by running the forward conversion on it.
 */
#include "format/view_zoom.h"

#include <cmath>
#include <iterator>

namespace {

struct ZoomAngle {
  float zoom;
  float angle;  // radians
};
// Zooms must rise and angles fall strictly from entry to entry: both searches and the divisions by
// neighbour differences rely on it.
constexpr ZoomAngle kZoomAngleTable[] = {{0.25f, 2.02f}, {0.5f, 1.35f},  {1.0f, 0.761f},
                                         {2.0f, 0.395f}, {3.0f, 0.265f}, {4.0f, 0.199f}};
constexpr int kLast = static_cast<int>(std::size(kZoomAngleTable)) - 1;

// Interpolation rounds: the zooms a step or two beside the inverse's own
// answer are tried for the one that gives the angle back exactly.
constexpr int kNearbySteps = 4;

}  // namespace

float ZoomToViewAngle(float zoom) {
  const ZoomAngle* table = kZoomAngleTable;
  if (!(zoom > table[0].zoom)) return table[0].angle;
  if (zoom >= table[kLast].zoom) return table[kLast].angle;
  // The end checks leave a zoom strictly inside the table, so the search stops by kLast and k - 1
  // is valid.
  int k = 1;
  while (table[k].zoom < zoom) ++k;
  if (zoom == table[k].zoom) return table[k].angle;
  const ZoomAngle& low = table[k - 1];
  const ZoomAngle& high = table[k];
  // Zoom 1.5 lies between 1.0 and 2.0: 0.761 + 0.5 * (0.395 - 0.761) = 0.578.
  return low.angle + (zoom - low.zoom) / (high.zoom - low.zoom) * (high.angle - low.angle);
}

float ViewAngleToZoom(float angle) {
  const ZoomAngle* table = kZoomAngleTable;
  // The angles fall as the zooms rise.
  if (!(angle < table[0].angle)) return table[0].zoom;
  if (angle <= table[kLast].angle) return table[kLast].zoom;
  int k = 1;
  while (table[k].angle > angle) ++k;
  if (angle == table[k].angle) return table[k].zoom;
  const ZoomAngle& low = table[k - 1];
  const ZoomAngle& high = table[k];
  const float guess =
      low.zoom + (angle - low.angle) / (high.angle - low.angle) * (high.zoom - low.zoom);
  float below = guess;
  float above = guess;
  // Step 0 tests the guess itself; each later step tries the next float either way, going no
  // further than the segment's end zooms.
  for (int step = 0; step <= kNearbySteps; ++step) {
    if (ZoomToViewAngle(below) == angle) return below;
    if (ZoomToViewAngle(above) == angle) return above;
    below = std::nextafter(below, low.zoom);
    above = std::nextafter(above, high.zoom);
  }
  return guess;
}
