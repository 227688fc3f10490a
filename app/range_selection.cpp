// Narrowing the displayed range with the mouse: the band dragged across the
// plot, the new range it covers, and the overview box in the corner of the
// legend band that shows the previous range with the chosen part marked.
#include <algorithm>

#include "app/app.h"
#include "display/display.h"
#include "ui/ui.h"

namespace {

// Holds a pointer position above the legend band: the band never reaches
// below the plot.
void keep_above_plot_bottom(MouseState& m) {
  if (m.y > layout.plot_bottom) m.y = static_cast<uint16_t>(layout.plot_bottom - 5);
}

}  // namespace

void draw_selection_band(int x0, int y0, int x1, int y1) {
  if (x0 == x1) return;
  Viewport saved = get_viewport();
  LineSettings saved_line = get_line_style();
  const int saved_colour = get_colour();
  set_viewport(0, 0, get_max_x(), get_max_y(), true);
  set_line_style(DASHED_LINE, 0, NORM_WIDTH);
  set_colour(BAND_COLOUR);
  set_write_mode(XOR_PUT);
  move_to(x0, y0);
  line_to(x1, y0);
  line_to(x1, y1);
  line_to(x0, y1);
  line_to(x0, y0);
  set_write_mode(COPY_PUT);
  set_colour(saved_colour);
  set_line_style(saved_line.style, saved_line.pattern, saved_line.thickness);
  set_viewport(saved.left, saved.top, saved.right, saved.bottom, saved.clip);
}

void select_range(int& x1, int& x2) {
  mouse_read(mouse_state);
  keep_above_plot_bottom(mouse_state);
  const int anchor_x = mouse_state.x;
  const int anchor_y = mouse_state.y;
  // The band stays on the screen while the mouse is read, and moves only
  // when the pointer does: a band taken off around every read is never
  // on the screen when it is shown.
  int band_x = anchor_x, band_y = anchor_y;
  while (mouse_state.left) {
    mouse_read(mouse_state);
    keep_above_plot_bottom(mouse_state);
    if (mouse_state.x != band_x || mouse_state.y != band_y) {
      draw_selection_band(anchor_x, anchor_y, band_x, band_y);
      band_x = mouse_state.x;
      band_y = mouse_state.y;
      draw_selection_band(anchor_x, anchor_y, band_x, band_y);
    }
  }
  x1 = anchor_x;
  x2 = mouse_state.x;
}

void draw_range_overview(float prev_high, float prev_low, float chosen_high, float chosen_low, int left,
                         int top, int right, int bottom) {
  const float saved_high = ws.range_high;
  const float saved_low = ws.range_low;
  const PlotArea saved_area = plot_area;
  const int16_t saved_shift = ws.x_shift;
  // The whole mapping is kept, the break column too: the plot's mapping is
  // good again as soon as the box is drawn.
  const AxisMap saved_map = axis_map;
  Viewport saved_viewport = get_viewport();
  LineSettings saved_line = get_line_style();
  const int saved_colour = get_colour();

  ws.range_high = prev_high;
  ws.range_low = prev_low;
  plot_area = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
               static_cast<int16_t>(bottom)};
  ws.x_shift = 0;

  set_viewport(0, 0, get_max_x(), get_max_y(), true);
  set_line_style(SOLID_LINE, 0, NORM_WIDTH);
  set_colour(BLUE);
  set_fill_style(SOLID_FILL, WHITE);
  const int box[8] = {left, top, right, top, right, bottom, left, bottom};
  fill_poly(4, box);

  draw_spectra(0, 0, DRAW_THUMBNAIL, 0);
  if (chosen_high != -1.0f) {
    const int xa = wavenumber_to_pixel(chosen_high);
    const int xb = wavenumber_to_pixel(chosen_low);
    set_line_style(SOLID_LINE, 0, NORM_WIDTH);
    set_colour(BLUE);
    set_fill_style(SOLID_FILL, BAND_COLOUR);
    const int band[8] = {xa, top, xb, top, xb, bottom, xa, bottom};
    fill_poly(4, band);
  }
  draw_spectra(0, ws.n_open, DRAW_THUMBNAIL, 0);

  ws.range_high = saved_high;
  ws.range_low = saved_low;
  plot_area = saved_area;
  ws.x_shift = saved_shift;
  axis_map = saved_map;
  set_colour(saved_colour);
  set_line_style(saved_line.style, saved_line.pattern, saved_line.thickness);
  set_viewport(saved_viewport.left, saved_viewport.top, saved_viewport.right, saved_viewport.bottom,
               saved_viewport.clip);
}

int apply_range_selection() {
  ws.prev_range_high = ws.range_high;
  ws.prev_range_low = ws.range_low;
  int x1 = 0;
  int x2 = 0;
  select_range(x1, x2);
  if (x1 == x2) {
    show_cursor_values(pixel_to_wavenumber(x1), RED);
    return 0;
  }
  const int l = std::min(x1, x2);
  const int r = std::max(x1, x2);
  draw_plot_frame();
  const float wl = pixel_to_wavenumber(l);
  const float wr = pixel_to_wavenumber(r);
  // The range can only shrink: a band reaching past an end of the plot
  // keeps that end of the previous range.
  ws.range_high = wl < ws.prev_range_high ? wl : ws.prev_range_high;
  ws.range_low = wr > ws.prev_range_low ? wr : ws.prev_range_low;
  if (ws.prev_range_high - ws.prev_range_low < MIN_RANGE_WIDTH) ws.prev_range_low = ws.prev_range_high - 1.0f;
  if (ws.range_high - ws.range_low < MIN_RANGE_WIDTH) ws.range_low = ws.range_high - 1.0f;
  if (ws.prev_range_high - ws.prev_range_low > 1.0f && ws.range_high - ws.range_low > 1.0f) {
    const int h = text_height("a");
    draw_range_overview(ws.prev_range_high, ws.prev_range_low, ws.range_high, ws.range_low,
                        layout.max_x - OVERVIEW_WIDTH, layout.plot_bottom + 2 * (h + 2), layout.max_x,
                        layout.plot_bottom + OVERVIEW_BOTTOM);
  }
  for (int i = 0; i < ws.n_open; ++i) reload_slot(i);
  ws.zoomed = 1;
  return 1;
}
