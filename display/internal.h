// Helpers shared by the files of the display folder.
#pragma once

#include <cmath>

namespace display_detail {

// Truncates toward zero into the 16-bit range of screen coordinates; a
// curve magnified or shifted far beyond the screen must not overflow the
// conversion.
inline int to_int(float v) {
  if (!(v > -32768.0f)) return -32768;
  if (v > 32767.0f) return 32767;
  return static_cast<int>(v);   // the conversion truncates, as trunc would
}

}  // namespace display_detail

// The curve of one slot alone, solid in its colour, on the white plot area
// without frame, tick marks or legend: what the arithmetic reads back, so
// that every row a curve can be drawn on (the frame rows too, where its
// highest and lowest samples lie) holds the curve and nothing else.
void draw_curve_alone(int slot);
