// Drawing the curves of the open spectra over the plot: one polyline per
// slot in the style of the draw mode with the slot's legend line, and the
// tick marks and labels of the axis.
#include <algorithm>
#include <cmath>

#include "display/display.h"
#include "display/internal.h"

namespace {

using display_detail::to_int;

struct CurveStyle {
  int colour;
  int line_style;  // SOLID_LINE or DOTTED_LINE
};

CurveStyle style_for(int mode, int slot) {
  const int colour = slot_colour[slot];
  switch (mode) {
    case DRAW_BLANK: return {WHITE, DOTTED_LINE};
    case DRAW_ALL_DOTTED: return {colour ^ WHITE, DOTTED_LINE};
    case DRAW_ALL_SOLID:
    case DRAW_THUMBNAIL: return {colour, SOLID_LINE};
    default: return {colour ^ WHITE, mode == slot ? SOLID_LINE : DOTTED_LINE};
  }
}

// Keeps a point inside the plot: a point beyond an edge is drawn 2 pixels
// inside it, so a curve pushed out of the plot runs along its border.
void confine(int& x, int& y) {
  if (x < plot_area.left_x) x = plot_area.left_x + 2;
  if (x > plot_area.right_x) x = plot_area.right_x - 2;
  if (y < plot_area.top_y) y = plot_area.top_y + 2;
  if (y > plot_area.bottom_y) y = plot_area.bottom_y - 2;
}

void draw_ticks(int mode) {
  float values[MAX_TICKS];
  char labels[MAX_TICKS][7];
  const int count = compute_ticks(ws.range_high, ws.range_low, values, labels);
  const int h = text_height("a");
  set_colour(BLUE);
  set_line_style(SOLID_LINE, 0, mode == DRAW_THUMBNAIL ? THICK_WIDTH : NORM_WIDTH);
  for (int i = 0; i < count; ++i) {
    const float w = values[i];
    const int x = w > AXIS_BREAK ? to_int(axis_map.break_x - (w - AXIS_BREAK) * axis_map.scale_high)
                                 : to_int(axis_map.break_x + (AXIS_BREAK - w) * axis_map.scale_low);
    line(x, plot_area.bottom_y, x, plot_area.bottom_y - 5);
    if (mode != DRAW_THUMBNAIL) out_text_xy(x - 20, plot_area.bottom_y - h - 5, labels[i]);
  }
}

void draw_curve(int slot, int mode) {
  SpectrumSlot& s = ws.slots[slot];
  const CurveStyle style = style_for(mode, slot);
  set_colour(style.colour);
  set_line_style(style.line_style, 0, NORM_WIDTH);
  s.line_style = style.line_style == SOLID_LINE ? 0 : 1;
  s.line_width = 1;

  const float U = ws.range_high;
  const float L = ws.range_low;
  const float B = AXIS_BREAK;
  const float P = ws.x_shift;
  const int n = s.n_samples > 0 ? s.n_samples : 1;
  const int stride = s.sample_skip + 1 > 0 ? s.sample_skip + 1 : 1;
  const int points = n / stride;
  const float kb_span = s.x_high - s.x_low + 1.0f;
  const int kb = to_int((s.x_high - B) * points / (kb_span != 0.0f ? kb_span : 1.0f));

  const float plot_height = static_cast<float>(plot_area.bottom_y - plot_area.top_y);
  const float y_min = s.y_min;
  // Loaders never leave y_max equal to y_min; a slot filled any other way
  // must not divide by zero.
  const float y_span = s.y_max > s.y_min ? static_cast<float>(s.y_max - s.y_min) : 1.0f;
  auto row_of = [&](int index) {
    const float v = index < MAX_SAMPLES ? s.samples[index] : 0;
    return to_int(plot_area.bottom_y - (v - y_min - s.y_offset) * s.y_scale * plot_height / y_span);
  };

  float first_column;
  if (s.x_high >= B)
    first_column = plot_area.left_x + (U - s.x_high) * axis_map.scale_high + P;
  else
    first_column = plot_area.left_x + (U - B) * axis_map.scale_high + (B - s.x_high) * axis_map.scale_low + P;
  int x = to_int(first_column);
  int y = row_of(0);
  confine(x, y);
  move_to(x, y);

  const float d = points > 0 ? (s.x_high - s.x_low) / points : 0.0f;
  // The polyline joins points 0 .. points-2: the last thinned point is left
  // unjoined, as it always has been (the arithmetic relies on the curve
  // ending there).
  int joined[2 * MAX_SAMPLES];
  int n_joined = 0;
  for (int i = 1; i < points - 1; ++i) {
    const float w = s.x_high - i * d;
    const float column = i <= kb ? plot_area.left_x + (U - w) * axis_map.scale_high + P
                                 : plot_area.right_x - (w - L) * axis_map.scale_low + P;
    x = to_int(column);
    y = row_of(stride * i);
    confine(x, y);
    joined[2 * n_joined] = x;
    joined[2 * n_joined + 1] = y;
    if (++n_joined == MAX_SAMPLES) {   // a slot filled otherwise than by a loader
      lines_to(n_joined, joined);
      n_joined = 0;
    }
  }
  lines_to(n_joined, joined);
}

}  // namespace

void draw_curve_alone(int slot) {
  Viewport saved = get_viewport();
  LineSettings saved_line = get_line_style();
  const int saved_colour = get_colour();
  set_viewport(0, 0, get_max_x(), get_max_y(), true);
  compute_axis_map();
  set_fill_style(SOLID_FILL, WHITE);
  bar(plot_area.left_x, plot_area.top_y, plot_area.right_x, plot_area.bottom_y);
  set_write_mode(COPY_PUT);
  const int16_t kept_style = ws.slots[slot].line_style;
  draw_curve(slot, DRAW_ALL_SOLID);
  ws.slots[slot].line_style = kept_style;
  set_line_style(saved_line.style, saved_line.pattern, saved_line.thickness);
  set_colour(saved_colour);
  set_viewport(saved.left, saved.top, saved.right, saved.bottom, saved.clip);
}

void draw_spectra(int first, int end, int mode, int write_mode) {
  Viewport saved = get_viewport();
  LineSettings saved_line = get_line_style();
  const int saved_colour = get_colour();
  set_viewport(0, 0, get_max_x(), get_max_y(), true);

  compute_axis_map();

  first = std::clamp(first, 0, MAX_SLOTS - 1);
  end = std::min(end, MAX_SLOTS);
  int i = first;
  do {
    set_write_mode(write_mode == 1 ? XOR_PUT : COPY_PUT);
    draw_curve(i, mode);
    if (mode != DRAW_THUMBNAIL) {
      // Text and clearing are never exclusive-or: the legend is rewritten.
      set_write_mode(COPY_PUT);
      clear_legend_line(i);
      draw_legend_text(i, 0, ws.slots[i].title ? ws.slots[i].title : "");
    }
    ++i;
  } while (i < end);

  // The tick marks and labels go on top of the curves, in copy mode: where
  // a curve crosses a label the label wins, so drawing a curve a second
  // time in exclusive-or still removes it exactly.
  set_write_mode(COPY_PUT);
  draw_ticks(mode);
  set_line_style(saved_line.style, saved_line.pattern, saved_line.thickness);
  set_colour(saved_colour);
  set_viewport(saved.left, saved.top, saved.right, saved.bottom, saved.clip);
}
