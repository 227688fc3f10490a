// Where the picture goes in a window or on a full screen of any size: the
// largest size that fits with the picture's aspect kept, centred, the rest
// black; and the way back from a position there to a picture pixel.
#include <algorithm>
#include <cmath>

#include "platform/display_internal.h"

namespace gfx {

FitArea fitted_picture_area(int out_w, int out_h, int pic_w, int pic_h) {
  if (out_w <= 0 || out_h <= 0 || pic_w <= 0 || pic_h <= 0) return {0, 0, pic_w, pic_h};
  FitArea a;
  // The side that limits the scale fills the output exactly; the other
  // follows the aspect, rounded to the nearest pixel.
  if (static_cast<int64_t>(out_w) * pic_h <= static_cast<int64_t>(out_h) * pic_w) {
    a.w = out_w;
    a.h = static_cast<int>((static_cast<int64_t>(out_w) * pic_h * 2 + pic_w) / (2 * pic_w));
  } else {
    a.h = out_h;
    a.w = static_cast<int>((static_cast<int64_t>(out_h) * pic_w * 2 + pic_h) / (2 * pic_h));
  }
  a.w = std::max(1, std::min(a.w, out_w));
  a.h = std::max(1, std::min(a.h, out_h));
  a.x = (out_w - a.w) / 2;
  a.y = (out_h - a.h) / 2;
  return a;
}

void picture_pixel_at(const FitArea& area, int pic_w, int pic_h, double out_x, double out_y, int* x, int* y) {
  const double fx = area.w > 0 ? (out_x - area.x) * pic_w / area.w : out_x;
  const double fy = area.h > 0 ? (out_y - area.y) * pic_h / area.h : out_y;
  *x = std::clamp(static_cast<int>(std::floor(fx)), 0, pic_w - 1);
  *y = std::clamp(static_cast<int>(std::floor(fy)), 0, pic_h - 1);
}

}  // namespace gfx
