// Lines, rectangles, bars, filled polygons and single pixels.
//
// In exclusive-or mode a primitive first collects its pixels in a PixelSet
// (each pixel once, clipped), then inverts them; in copy mode, where a pixel
// written twice just keeps the later colour, the same pixels go straight to
// the screen. Solid lines along a row or a column and solid rectangles are
// written as runs (graphics_runs.cpp), to the same pixels again. Lines,
// line_to/line_rel, rectangles and polygons follow the write mode; bars,
// clearing, pixels and text always copy, as the old graphics library did
// (the program clears legend lines while exclusive-or drawing is in force).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/display_internal.h"
#include "platform/graphics_internal.h"

namespace gfx {

uint32_t PixelSet::mark_store[MAX_PIXELS];
uint8_t PixelSet::colour_store[MAX_PIXELS];

PixelSet::PixelSet() { points_.reserve(4096); }

void PixelSet::begin(bool continue_chain) {
  points_.clear();
  if (!continue_chain && ++stamp_ == 0) {   // wrapped: forget every old mark
    std::fill(std::begin(mark_store), std::end(mark_store), 0u);
    stamp_ = 1;
  }
  const ClipRect clip = current_clip();
  clip_left_ = clip.left;
  clip_top_ = clip.top;
  clip_right_ = clip.right;
  clip_bottom_ = clip.bottom;
}

ClipRect current_clip() {
  ClipRect clip{0, 0, SCREEN_WIDTH - 1, frame_height - 1};
  if (state.view.clip) {
    clip.left = std::max(clip.left, state.view.left);
    clip.top = std::max(clip.top, state.view.top);
    clip.right = std::min(clip.right, state.view.right);
    clip.bottom = std::min(clip.bottom, state.view.bottom);
  }
  return clip;
}

void PixelSet::apply(int write_mode) {
  if (points_.empty()) return;
  if (write_mode == XOR_PUT) {
    for (int p : points_) frame[p] = static_cast<uint8_t>((frame[p] ^ colour_store[p]) & 15);
  } else {
    for (int p : points_) frame[p] = colour_store[p];
  }
  ++draw_generation;
}

PixelSet& pixel_set() {
  static PixelSet set;
  return set;
}

namespace {

// Copy mode: a pixel written again only takes the later colour, as in the
// set, so a primitive's pixels can go straight to the screen.
class StraightToScreen {
 public:
  void add(int x, int y, int colour) {
    if (x < clip_.left || x > clip_.right || y < clip_.top || y > clip_.bottom) return;
    frame[y * SCREEN_WIDTH + x] = static_cast<uint8_t>(colour);
    drew_ = true;
  }
  void finish() {
    if (drew_) ++draw_generation;
  }

 private:
  ClipRect clip_ = current_clip();
  bool drew_ = false;
};

bool straight_to_screen() { return fast_paths && state.write_mode == COPY_PUT; }

// Adds the pixels of one line (viewport-relative ends) in the current
// style; returns the pattern phase after its last pixel. skip_first drops
// the first pixel (the joint of a polyline).
template <class Pixels>
int add_line(Pixels& set, int x1, int y1, int x2, int y2, int colour, int phase, bool skip_first) {
  x1 = clamp16(x1) + state.view.left;
  y1 = clamp16(y1) + state.view.top;
  x2 = clamp16(x2) + state.view.left;
  y2 = clamp16(y2) + state.view.top;
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  const bool mostly_horizontal = dx >= dy;
  const bool thick = state.thickness == THICK_WIDTH;
  const unsigned pattern = state.pattern;
  int err = dx - dy;
  int x = x1, y = y1;
  bool first = true;
  for (;;) {
    if (!(first && skip_first)) {
      if ((pattern >> (15 - (phase & 15))) & 1u) {
        if (!thick) {
          set.add(x, y, colour);
        } else if (mostly_horizontal) {
          set.add(x, y - 1, colour);
          set.add(x, y, colour);
          set.add(x, y + 1, colour);
        } else {
          set.add(x - 1, y, colour);
          set.add(x, y, colour);
          set.add(x + 1, y, colour);
        }
      }
      phase = (phase + 1) & 15;
    }
    first = false;
    if (x == x2 && y == y2) break;
    const int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 < dx) {
      err += dx;
      y += sy;
    }
  }
  return phase;
}

// Adds a closed outline through n points (viewport-relative) as one run.
template <class Pixels>
void add_outline(Pixels& set, int n, const int* xy, int colour) {
  int phase = 0;
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    phase = add_line(set, xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1], colour, phase, i > 0);
  }
}

// Scan-line fill (even-odd rule, rows sampled at their integer y with
// half-open edges), then the outline in the line style on top.
template <class Pixels>
void add_polygon(Pixels& set, int n_points, const int* xy, int fill) {
  int y_min = xy[1], y_max = xy[1];
  for (int i = 1; i < n_points; ++i) {
    y_min = std::min(y_min, xy[2 * i + 1]);
    y_max = std::max(y_max, xy[2 * i + 1]);
  }
  y_min = std::max(y_min, -state.view.top);
  y_max = std::min(y_max, frame_height - 1 - state.view.top);
  std::vector<double> crossings;
  for (int y = y_min; y <= y_max; ++y) {
    crossings.clear();
    for (int i = 0; i < n_points; ++i) {
      const int j = (i + 1) % n_points;
      int xa = xy[2 * i], ya = xy[2 * i + 1], xb = xy[2 * j], yb = xy[2 * j + 1];
      if (ya == yb) continue;
      if (ya > yb) {
        std::swap(xa, xb);
        std::swap(ya, yb);
      }
      if (y < ya || y >= yb) continue;
      crossings.push_back(xa + static_cast<double>(y - ya) * (xb - xa) / (yb - ya));
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
      const int from = std::max(static_cast<int>(std::ceil(crossings[k])), -state.view.left);
      const int to = std::min(static_cast<int>(std::floor(crossings[k + 1])), SCREEN_WIDTH - 1 - state.view.left);
      for (int x = from; x <= to; ++x) set.add(x + state.view.left, y + state.view.top, fill);
    }
  }
  add_outline(set, n_points, xy, state.colour);
}
// The pixels add_line visits from (x1, y1) to (x2, y2), screen
// coordinates inside the clip, and its pattern keeps, written straight
// into the frame in copy mode; phase as add_line leaves it. Whether any
// pixel was drawn.
bool thin_segment(int x1, int y1, int x2, int y2, int colour, int& phase, bool skip_first) {
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  const int row_step = sy * SCREEN_WIDTH;
  const auto value = static_cast<uint8_t>(colour);
  uint8_t* pixel = frame + y1 * SCREEN_WIDTH + x1;
  // The pattern turned so that its top bit is the pixel at the phase, in
  // both halves of a 32-bit word, turned one bit further at every pixel.
  phase &= 15;
  const unsigned pattern = state.pattern & 0xFFFFu;
  const unsigned first = ((pattern << phase) | (pattern >> (16 - phase))) & 0xFFFFu;
  uint32_t turning = first << 16 | first;
  const int pixels = std::max(dx, dy) + (skip_first ? 0 : 1);
  // Some pixel is drawn where one of the pattern bits the line takes is on.
  const bool drew = pixels >= 16 ? first != 0 : pixels > 0 && (first >> (16 - pixels)) != 0;
  const auto put = [&] {
    if (turning & 0x80000000u) *pixel = value;
    turning = (turning << 1) | (turning >> 31);
  };
  if (!skip_first) put();
  // add_line's steps (error dx - dy, doubled, against -dy for x and dx for
  // y): along the longer axis it moves at every pixel, so a line takes
  // max(dx, dy) steps and only the other axis needs the test.
  int err = dx - dy;
  if (dx >= dy) {
    for (int i = 0; i < dx; ++i) {
      const int e2 = 2 * err;
      err -= dy;
      pixel += sx;
      if (e2 < dx) {
        err += dx;
        pixel += row_step;
      }
      put();
    }
  } else {
    for (int i = 0; i < dy; ++i) {
      const int e2 = 2 * err;
      if (e2 > -dy) {
        err -= dy;
        pixel += sx;
      }
      err += dx;
      pixel += row_step;
      put();
    }
  }
  phase = (phase + pixels) & 15;
  return drew;
}

bool inside_clip(const ClipRect& clip, int x, int y) {
  return x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
}

// Copy mode, a thin line whose ends lie inside the clip, and so all of it
// (the curves of the plot, solid or dotted), by thin_segment. False,
// drawing nothing, for any other line.
bool thin_line_inside(int x1, int y1, int x2, int y2, int colour, int& phase, bool skip_first) {
  if (state.thickness == THICK_WIDTH) return false;
  x1 = clamp16(x1) + state.view.left;
  y1 = clamp16(y1) + state.view.top;
  x2 = clamp16(x2) + state.view.left;
  y2 = clamp16(y2) + state.view.top;
  const ClipRect clip = current_clip();
  if (!inside_clip(clip, x1, y1) || !inside_clip(clip, x2, y2)) return false;
  if (thin_segment(x1, y1, x2, y2, colour, phase, skip_first)) ++draw_generation;
  return true;
}

}  // namespace

}  // namespace gfx

using namespace gfx;

void line(int x1, int y1, int x2, int y2) {
  end_chain();
  int phase = 0;
  if (solid_line_as_runs(x1, y1, x2, y2, false, &phase)) return;
  if (straight_to_screen()) {
    if (thin_line_inside(x1, y1, x2, y2, state.colour, phase, false)) return;
    StraightToScreen screen;
    add_line(screen, x1, y1, x2, y2, state.colour, 0, false);
    screen.finish();
    return;
  }
  PixelSet& set = pixel_set();
  set.begin();
  add_line(set, x1, y1, x2, y2, state.colour, 0, false);
  set.apply(state.write_mode);
}

void line_to(int x, int y) {
  const bool continuing = state.chain_open;
  int phase = continuing ? state.chain_phase : 0;
  if (straight_to_screen()) {
    // The later parts of the run may draw a pixel again: in copy mode that
    // changes nothing, so nothing needs marking.
    if (!solid_line_as_runs(state.pen_x, state.pen_y, x, y, continuing, &phase) &&
        !thin_line_inside(state.pen_x, state.pen_y, x, y, state.colour, phase, continuing)) {
      StraightToScreen screen;
      phase = add_line(screen, state.pen_x, state.pen_y, x, y, state.colour, phase, continuing);
      screen.finish();
    }
  } else {
    // Exclusive-or: a chain is one primitive, each of its pixels inverted
    // once (a state change ends the chain, so copy-mode parts never join it).
    PixelSet& set = pixel_set();
    set.begin(continuing);
    phase = add_line(set, state.pen_x, state.pen_y, x, y, state.colour, phase, continuing);
    set.apply(state.write_mode);
  }
  state.chain_phase = phase;
  state.pen_x = x;
  state.pen_y = y;
  state.chain_open = true;
}

void lines_to(int n_points, const int* xy_pairs) {
  int i = 0;
  if (straight_to_screen() && state.thickness != THICK_WIDTH && n_points > 0) {
    // A curve inside the plot: the clip worked out once, each part drawn
    // as line_to draws it.
    const ClipRect clip = current_clip();
    const int left = state.view.left, top = state.view.top;
    bool continuing = state.chain_open;
    int phase = continuing ? state.chain_phase : 0;
    int x1 = clamp16(state.pen_x) + left, y1 = clamp16(state.pen_y) + top;
    bool drew = false;
    // Each part starts where the one before it ended, inside the clip.
    for (const bool from_inside = inside_clip(clip, x1, y1); from_inside && i < n_points; ++i) {
      const int x2 = clamp16(xy_pairs[2 * i]) + left, y2 = clamp16(xy_pairs[2 * i + 1]) + top;
      if (!inside_clip(clip, x2, y2)) break;   // the rest as line_to
      drew |= thin_segment(x1, y1, x2, y2, state.colour, phase, continuing);
      continuing = true;
      x1 = x2;
      y1 = y2;
      state.pen_x = xy_pairs[2 * i];
      state.pen_y = xy_pairs[2 * i + 1];
    }
    if (i > 0) {
      state.chain_phase = phase;
      state.chain_open = true;
    }
    if (drew) ++draw_generation;
  }
  for (; i < n_points; ++i) line_to(xy_pairs[2 * i], xy_pairs[2 * i + 1]);
}

void line_rel(int dx, int dy) { line_to(state.pen_x + dx, state.pen_y + dy); }

void rectangle(int left, int top, int right, int bottom) {
  end_chain();
  const int xy[8] = {left, top, right, top, right, bottom, left, bottom};
  if (solid_rectangle_as_runs(xy, -1)) return;
  if (straight_to_screen()) {
    StraightToScreen screen;
    add_outline(screen, 4, xy, state.colour);
    screen.finish();
    return;
  }
  PixelSet& set = pixel_set();
  set.begin();
  add_outline(set, 4, xy, state.colour);
  set.apply(state.write_mode);
}

void bar(int left, int top, int right, int bottom) {
  end_chain();
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  left += state.view.left;
  right += state.view.left;
  top += state.view.top;
  bottom += state.view.top;
  if (state.view.clip) {
    left = std::max(left, state.view.left);
    top = std::max(top, state.view.top);
    right = std::min(right, state.view.right);
    bottom = std::min(bottom, state.view.bottom);
  }
  const int colour = state.fill_pattern == EMPTY_FILL ? state.bk_colour : state.fill_colour;
  fill_screen_rect(left, top, right, bottom, colour);
}

// The polygon filler; the whole polygon is one primitive.
void fill_poly(int n_points, const int* xy) {
  end_chain();
  if (n_points < 2 || !xy) return;
  const int fill = state.fill_pattern == EMPTY_FILL ? state.bk_colour : state.fill_colour;
  if (n_points == 4 && solid_rectangle_as_runs(xy, fill)) return;
  if (straight_to_screen()) {
    StraightToScreen screen;
    add_polygon(screen, n_points, xy, fill);
    screen.finish();
    return;
  }
  PixelSet& set = pixel_set();
  set.begin();
  add_polygon(set, n_points, xy, fill);
  set.apply(state.write_mode);
}

void put_pixel(int x, int y, int colour) {
  end_chain();
  x += state.view.left;
  y += state.view.top;
  if (state.view.clip && (x < state.view.left || x > state.view.right || y < state.view.top || y > state.view.bottom))
    return;
  if (x < 0 || x >= SCREEN_WIDTH || y < 0 || y >= frame_height) return;
  frame[y * SCREEN_WIDTH + x] = static_cast<uint8_t>(colour & 15);
  ++draw_generation;
}

int get_pixel(int x, int y) {
  x += state.view.left;
  y += state.view.top;
  if (x < 0 || x >= SCREEN_WIDTH || y < 0 || y >= frame_height) return 0;
  return frame[y * SCREEN_WIDTH + x];
}
