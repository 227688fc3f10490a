// The plot frame, the wavenumber axis (mapping with its scale break and the
// tick marks), and the small text boxes of the plot: legend lines, the
// readout box and the bottom message.
// Sections: globals and helpers; axis mapping; ticks; frame and text boxes;
// the XOR line.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "display/display.h"
#include "display/internal.h"

using display_detail::to_int;

PlotArea plot_area = {0, 0, 639, 319};
AxisMap axis_map = {1.0f, 1.0f, 0};

namespace {

int char_width() { return text_width("a"); }
int char_height() { return text_height("a"); }

// Clears a rectangle of the screen (absolute coordinates) to the
// background colour, as clearing a viewport does.
void clear_rect(int left, int top, int right, int bottom, bool clip) {
  Viewport saved = get_viewport();
  set_viewport(left, top, right, bottom, clip);
  clear_viewport();
  set_viewport(saved.left, saved.top, saved.right, saved.bottom, saved.clip);
}

}  // namespace

// ---------------------------------------------------------------------------
// Axis mapping
// ---------------------------------------------------------------------------

void compute_axis_map() {
  const float U = ws.range_high;
  const float L = ws.range_low;
  const float B = AXIS_BREAK;
  const float P = ws.x_shift;
  const float x0 = plot_area.left_x;
  const float x1 = plot_area.right_x;
  const int W = plot_area.right_x - plot_area.left_x;
  // A range of no width would divide by zero; the loaders and the range
  // selection keep it at least 1 cm-1 wide, so this only guards stray input.
  const float width = (U - L) != 0.0f ? (U - L) : 1.0f;

  if (B >= U) {
    axis_map.scale_low = W / width;
    axis_map.break_x = static_cast<int16_t>(to_int(x0 - (B - U) * axis_map.scale_low + P));
    axis_map.scale_high = axis_map.scale_low;
  } else if (B <= L) {
    axis_map.scale_high = W / width;
    axis_map.break_x = static_cast<int16_t>(to_int(x1 + (L - B) * axis_map.scale_high + P));
    axis_map.scale_low = axis_map.scale_high;
  } else {
    const int D = to_int(U + B - AXIS_RATIO * L);
    if (D == 0) {
      axis_map.break_x = static_cast<int16_t>(W / 2);
    } else {
      const float Df = static_cast<float>(D);
      axis_map.break_x =
          static_cast<int16_t>(to_int((U - B) / Df * x1 + (B - L) / Df * AXIS_RATIO * x0 + P));
    }
    axis_map.scale_high = (axis_map.break_x - P - x0) / (U - B);
    axis_map.scale_low = (x1 - axis_map.break_x + P) / (B - L);
  }
}

int16_t wavenumber_to_pixel(float w) {
  const float U = ws.range_high;
  const float L = ws.range_low;
  const float P = ws.x_shift;
  const float w2 = w + 0.5f;
  float value;
  if (AXIS_BREAK < w)
    value = plot_area.left_x + (U - w2) * axis_map.scale_high + P;
  else
    value = plot_area.right_x - (w2 - L) * axis_map.scale_low + P;
  return static_cast<int16_t>(to_int(value + 0.5f));
}

float pixel_to_wavenumber(int x) {
  const float P = ws.x_shift;
  if (axis_map.break_x >= x) return ws.range_high - (x - P) / axis_map.scale_high;
  const int Wb = layout.plot_right - layout.plot_left;
  return ws.range_low - (x - Wb - P) / axis_map.scale_low;
}

// ---------------------------------------------------------------------------
// Ticks
// ---------------------------------------------------------------------------

namespace {

int compute_ticks_afresh(float range_high, float range_low, float* values, char (*labels)[7]);

}  // namespace

// The plot is drawn again and again on one range (a search redraws its
// curves for every candidate that ranks): the last range's ticks are kept.
int compute_ticks(float range_high, float range_low, float* values, char (*labels)[7]) {
  static bool kept = false;
  static float kept_high = 0.0f, kept_low = 0.0f;
  static int kept_count = 0;
  static float kept_values[MAX_TICKS];
  static char kept_labels[MAX_TICKS][7];
  if (!kept || range_high != kept_high || range_low != kept_low) {
    kept_count = compute_ticks_afresh(range_high, range_low, kept_values, kept_labels);
    kept_high = range_high;
    kept_low = range_low;
    kept = kept_high == range_high && kept_low == range_low;   // never a NaN range
  }
  std::memcpy(values, kept_values, sizeof(float) * static_cast<size_t>(kept_count));
  std::memcpy(labels, kept_labels, sizeof kept_labels[0] * static_cast<size_t>(kept_count));
  return kept_count;
}

namespace {

int compute_ticks_afresh(float range_high, float range_low, float* values, char (*labels)[7]) {
  const float U = range_high;
  const float L = range_low;
  float p = 1.0f;
  while (U / p / TICK_BASE > 1.0f) p *= TICK_BASE;
  float q = 1.0f;
  // A low end of zero (or below) never reaches 1 by decades; it needs no
  // finer ticks either, so the search stops there instead of looping.
  for (float t = L * TICK_BASE; t > 0.0f && t < 1.0f; t *= TICK_BASE) q *= TICK_BASE;

  const float c = std::ceil(U * q / p);
  const float top = c * p / q;
  const float r = (c - 1.0f) * p / q;
  int16_t step = static_cast<int16_t>(to_int((top - r) / AXIS_RATIO));
  // Ranges that end at 10 cm-1 or less would give a step of 0.
  if (step < 1) step = 1;

  int count = to_int(std::fmin((r - L) / step + 2.0f, TICK_LIMIT));
  float first = r + step;
  if (step + r >= U) {
    --count;
    first = r;
  }
  if (count < 0) count = 0;
  if (count > MAX_TICKS) count = MAX_TICKS;
  const int16_t first_tick = static_cast<int16_t>(first);
  for (int i = 0; i < count; ++i) {
    values[i] = static_cast<float>(static_cast<int16_t>(first_tick - static_cast<int16_t>(i * step)));
    snprintf(labels[i], 7, "%5.0f", values[i]);
  }
  return count;
}

}  // namespace

// ---------------------------------------------------------------------------
// Frame and text boxes
// ---------------------------------------------------------------------------

void draw_plot_frame() {
  Viewport saved = get_viewport();
  LineSettings saved_line = get_line_style();
  int saved_colour = get_colour();
  set_viewport(0, 0, get_max_x(), get_max_y(), true);
  set_bk_colour(LIGHTGRAY);
  set_colour(BLUE);
  set_line_style(SOLID_LINE, 0, THICK_WIDTH);
  set_fill_style(SOLID_FILL, WHITE);
  // A solid bar and its outline: the pixels of a filled, outlined polygon
  // over the band, drawn the quick way (this runs on every redraw).
  bar(layout.plot_left, layout.plot_top, layout.plot_right, layout.plot_bottom);
  rectangle(layout.plot_left, layout.plot_top, layout.plot_right, layout.plot_bottom);
  set_line_style(saved_line.style, saved_line.pattern, saved_line.thickness);
  set_colour(saved_colour);
  set_viewport(saved.left, saved.top, saved.right, saved.bottom, saved.clip);
}

void clear_legend_line(int slot) {
  const int h = char_height();
  clear_rect(layout.plot_left, layout.plot_bottom + (h + 2) * (slot + 1), layout.plot_right - 210,
             layout.plot_bottom + (h + 2) * (slot + 2) - 2, false);
}

void draw_legend_text(int slot, int dx, const char* text) {
  const int h = char_height();
  Viewport saved = get_viewport();
  int saved_colour = get_colour();
  set_viewport(0, 0, get_max_x(), get_max_y(), true);
  set_colour(slot_colour[slot]);
  out_text_xy(layout.plot_left + dx + 4, layout.plot_bottom + (h + 2) * (slot + 1), text);
  set_colour(saved_colour);
  set_viewport(saved.left, saved.top, saved.right, saved.bottom, saved.clip);
}

void show_readout(int colour, const char* text) {
  Viewport saved = get_viewport();
  int saved_colour = get_colour();
  // The box clips: a long title is cut at its right edge.
  set_viewport(layout.plot_right - 160, layout.plot_top, layout.plot_right, layout.plot_top + 15, true);
  clear_viewport();
  set_colour(colour);
  out_text_xy(char_width(), char_height() / 2, text);
  set_colour(saved_colour);
  set_viewport(saved.left, saved.top, saved.right, saved.bottom, saved.clip);
}

void show_bottom_message(int colour, const char* text) {
  const int h = char_height();
  const int left = 5;
  const int top = layout.max_y - h - 5;
  Viewport saved = get_viewport();
  int saved_colour = get_colour();
  set_viewport(left, top, layout.max_x - 5, layout.max_y - 2, true);
  clear_viewport();
  set_colour(colour);
  const int length = static_cast<int>(strlen(text));
  out_text_xy((layout.max_x - 10 - length * char_width()) / 2, 2, text);
  set_colour(saved_colour);
  set_viewport(saved.left, saved.top, saved.right, saved.bottom, saved.clip);
}

// ---------------------------------------------------------------------------
// The XOR line
// ---------------------------------------------------------------------------

void draw_xor_line(int x1, int y1, int x2, int y2, int colour) {
  Viewport saved = get_viewport();
  LineSettings saved_line = get_line_style();
  int saved_colour = get_colour();
  set_viewport(0, 0, get_max_x(), get_max_y(), true);
  set_line_style(SOLID_LINE, 0, NORM_WIDTH);
  set_colour(colour ^ WHITE);
  set_write_mode(XOR_PUT);
  line(x1, y1, x2, y2);
  set_write_mode(COPY_PUT);
  set_line_style(saved_line.style, saved_line.pattern, saved_line.thickness);
  set_colour(saved_colour);
  set_viewport(saved.left, saved.top, saved.right, saved.bottom, saved.clip);
}
