// Fast paths for what the program draws most: solid lines along a row or a
// column, rectangle outlines thin or thick, and rectangles filled by the
// polygon filler (every box, bar key and status line). The generic path
// collects each pixel in the pixel set; here each part of the shape is a
// block of pixels, and every row is written as a few runs, each pixel once,
// so exclusive-or drawing inverts each pixel of the shape exactly once.
//
// The blocks are those the generic path draws: a solid line adds its
// pixels from end to end, three rows tall (along a row) or three columns
// wide (along a column, and a single point counts as along a row) when
// thick, without its first pixel where it joins the line before it. The
// outline takes precedence over the fill, as the later colour does there.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/display_internal.h"
#include "platform/graphics_internal.h"

namespace gfx {

bool fast_paths = true;

namespace {

// Screen columns left..right of rows top..bottom; empty when left > right
// or top > bottom.
struct Block {
  int left, top, right, bottom;
  bool empty() const { return left > right || top > bottom; }
};
constexpr Block NO_BLOCK{1, 1, 0, 0};

struct Shape {
  Block outline[4];
  int outline_count = 0;
  int outline_colour = 0;
  Block fill = NO_BLOCK;
  int fill_colour = -1;   // < 0: no fill
};

bool solid_pattern() { return (state.pattern & 0xFFFFu) == 0xFFFFu; }

// The block of a solid line between screen points that share a row or a
// column; false for any other line.
bool line_block(int x1, int y1, int x2, int y2, bool skip_first, Block& block) {
  const int half = state.thickness == THICK_WIDTH ? 1 : 0;
  if (y1 == y2) {
    int from = x1;
    if (skip_first) {
      if (x1 == x2) {
        block = NO_BLOCK;
        return true;
      }
      from += x1 < x2 ? 1 : -1;
    }
    block = {std::min(from, x2), y1 - half, std::max(from, x2), y1 + half};
    return true;
  }
  if (x1 == x2) {
    int from = y1;
    if (skip_first) from += y1 < y2 ? 1 : -1;
    block = {x1 - half, std::min(from, y2), x1 + half, std::max(from, y2)};
    return true;
  }
  return false;
}

bool paint_run(uint8_t* row, int from, int to, int colour, int write_mode, const ClipRect& clip) {
  from = std::max(from, clip.left);
  to = std::min(to, clip.right);
  if (from > to) return false;
  if (write_mode == XOR_PUT) {
    for (int x = from; x <= to; ++x) row[x] = static_cast<uint8_t>((row[x] ^ colour) & 15);
  } else {
    std::memset(row + from, colour, static_cast<size_t>(to - from + 1));
  }
  return true;
}

struct Run {
  int from, to;
};

void paint_shape(const Shape& shape, int write_mode) {
  const ClipRect clip = current_clip();
  int top = INT_MAX, bottom = INT_MIN;
  for (int i = 0; i < shape.outline_count; ++i) {
    if (shape.outline[i].empty()) continue;
    top = std::min(top, shape.outline[i].top);
    bottom = std::max(bottom, shape.outline[i].bottom);
  }
  const bool filled = shape.fill_colour >= 0 && !shape.fill.empty();
  if (filled) {
    top = std::min(top, shape.fill.top);
    bottom = std::max(bottom, shape.fill.bottom);
  }
  top = std::max(top, clip.top);
  bottom = std::min(bottom, clip.bottom);
  bool painted = false;
  for (int y = top; y <= bottom; ++y) {
    // The outline's runs on this row, in order and merged, so that no pixel
    // is written twice.
    Run runs[4];
    int n = 0;
    for (int i = 0; i < shape.outline_count; ++i) {
      const Block& b = shape.outline[i];
      if (b.empty() || y < b.top || y > b.bottom) continue;
      int k = n++;
      for (; k > 0 && runs[k - 1].from > b.left; --k) runs[k] = runs[k - 1];
      runs[k] = {b.left, b.right};
    }
    int merged = 0;
    for (int i = 0; i < n; ++i) {
      if (merged > 0 && runs[i].from <= runs[merged - 1].to + 1)
        runs[merged - 1].to = std::max(runs[merged - 1].to, runs[i].to);
      else
        runs[merged++] = runs[i];
    }
    uint8_t* row = frame + y * SCREEN_WIDTH;
    for (int i = 0; i < merged; ++i)
      painted |= paint_run(row, runs[i].from, runs[i].to, shape.outline_colour, write_mode, clip);
    if (filled && y >= shape.fill.top && y <= shape.fill.bottom) {
      int from = shape.fill.left;
      for (int i = 0; i < merged && from <= shape.fill.right; ++i) {
        if (runs[i].from > from)
          painted |= paint_run(row, from, std::min(runs[i].from - 1, shape.fill.right),
                               shape.fill_colour, write_mode, clip);
        from = std::max(from, runs[i].to + 1);
      }
      if (from <= shape.fill.right)
        painted |= paint_run(row, from, shape.fill.right, shape.fill_colour, write_mode, clip);
    }
  }
  if (painted) ++draw_generation;
}

int screen_x(int x) { return clamp16(x) + state.view.left; }
int screen_y(int y) { return clamp16(y) + state.view.top; }

// Coordinates of the fill, which are not cut to 16 bits, brought into a
// range that cannot overflow and still reaches past every edge.
int fill_coordinate(int64_t v, int offset) {
  return static_cast<int>(std::clamp<int64_t>(v + offset, -1, 1 << 16));
}

}  // namespace

bool solid_line_as_runs(int x1, int y1, int x2, int y2, bool skip_first, int* phase) {
  if (!fast_paths || !solid_pattern()) return false;
  Shape shape;
  const int sx1 = screen_x(x1), sy1 = screen_y(y1), sx2 = screen_x(x2), sy2 = screen_y(y2);
  if (!line_block(sx1, sy1, sx2, sy2, skip_first, shape.outline[0])) return false;
  shape.outline_count = 1;
  shape.outline_colour = state.colour;
  paint_shape(shape, state.write_mode);
  // The pattern moves on by one for every pixel stepped over but the first
  // of a joint, as along any line.
  const int steps = std::abs(sx2 - sx1) + std::abs(sy2 - sy1) + (skip_first ? 0 : 1);
  *phase = (*phase + steps) & 15;
  return true;
}

bool solid_rectangle_as_runs(const int* xy, int fill_colour) {
  if (!fast_paths || !solid_pattern()) return false;
  // Four corners in order round the rectangle, starting along a row or
  // along a column.
  const bool row_first = xy[1] == xy[3] && xy[2] == xy[4] && xy[5] == xy[7] && xy[6] == xy[0];
  const bool column_first = xy[0] == xy[2] && xy[3] == xy[5] && xy[4] == xy[6] && xy[7] == xy[1];
  if (!row_first && !column_first) return false;
  Shape shape;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    line_block(screen_x(xy[2 * i]), screen_y(xy[2 * i + 1]), screen_x(xy[2 * j]),
               screen_y(xy[2 * j + 1]), i > 0, shape.outline[i]);
  }
  shape.outline_count = 4;
  shape.outline_colour = state.colour;
  if (fill_colour >= 0) {
    // The filler's rows: from the top corner's row up to, not including,
    // the bottom corner's; its columns from one side to the other.
    // Corners 0 and 2 are opposite.
    const int64_t left = std::min(xy[0], xy[4]), right = std::max(xy[0], xy[4]);
    const int64_t top = std::min(xy[1], xy[5]), bottom = std::max(xy[1], xy[5]) - int64_t{1};
    if (left <= right && top <= bottom) {
      shape.fill = {fill_coordinate(left, state.view.left), fill_coordinate(top, state.view.top),
                    fill_coordinate(right, state.view.left), fill_coordinate(bottom, state.view.top)};
      shape.fill_colour = fill_colour;
    }
  }
  paint_shape(shape, state.write_mode);
  return true;
}

}  // namespace gfx
