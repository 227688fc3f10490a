// Addition and subtraction of the open spectra, computed from the curves as
// they are plotted: each spectrum is drawn alone and its curve is read back
// from the screen column by column, so the result reflects what the user
// sees (range, shift, scale and offset of every curve). A result slot is
// converted in place when the ordinate mode changes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/display.h"
#include "display/internal.h"

using display_detail::to_int;

namespace {

constexpr unsigned PASS_PAUSE_MS = 500;
constexpr float CONTRIBUTION_SCALE = 256.0f;
constexpr float OUTPUT_SCALE = 255.0f;

// The first row (from the top) where spectrum `colour` is drawn in column
// `col`, or -1. The curve is drawn alone for this (draw_curve_alone), so
// every row of the plot area is read: a sample equal to y_max lies on the
// top row and one equal to y_min on the bottom row.
int find_curve_row(int col, int colour) {
  for (int y = plot_area.top_y; y <= plot_area.bottom_y; ++y) {
    const int c = get_pixel(col, y);
    if (c == colour && c != BLACK && c != WHITE) return y;
  }
  return -1;
}

int result_sample_count(float x_high, float x_low) {
  const int span = to_int(x_high - x_low);
  int k = 1;
  while (span / k >= MAX_SAMPLES) ++k;
  return span / k;
}

void set_path(int slot_index, const char* text) {
  strncpy(source_path[slot_index], text, PATH_SIZE - 1);
  source_path[slot_index][PATH_SIZE - 1] = '\0';
}

}  // namespace

void common_range(int r) {
  SpectrumSlot& result = ws.slots[r];
  result.x_high = pixel_to_wavenumber(plot_area.left_x);
  result.x_low = pixel_to_wavenumber(plot_area.right_x - plot_area.left_x);
  for (int s = 0; s < ws.n_open; ++s) {
    if (s == r) continue;
    if (ws.slots[s].x_low > result.x_low) result.x_low = ws.slots[s].x_low;
    if (ws.slots[s].x_high < result.x_high) result.x_high = ws.slots[s].x_high;
  }
}

int combine_spectra(int active, int sign) {
  const int r = ws.n_open;
  if (r < 1 || r >= MAX_SLOTS) return ws.n_open;
  SpectrumSlot& result = ws.slots[r];
  result.y_scale = 1.0f;
  result.y_offset = 0.0f;
  result.sample_skip = 0;
  compute_axis_map();
  common_range(r);
  const int n = result_sample_count(result.x_high, result.x_low);
  if (n < 2) {
    // The open spectra share no part of the displayed range: there is
    // nothing to combine, and no slot is taken.
    show_status(BLUE, LIGHTRED, "The spectra have no common range");
    pause_seconds(1);
    return ws.n_open;
  }
  result.n_samples = static_cast<int16_t>(n);
  const float step = (result.x_high - result.x_low) / n;

  float sums[MAX_SAMPLES] = {};
  int low = 32000;
  int high = -32000;
  const float plot_height = static_cast<float>(plot_area.bottom_y - plot_area.top_y);

  int rows[MAX_SAMPLES];
  int columns[MAX_SAMPLES];
  for (int s = 0; s < r; ++s) {
    draw_curve_alone(s);
    const int colour = slot_colour[s];
    for (int j = 0; j < n; ++j) {
      columns[j] = wavenumber_to_pixel(result.x_high - j * step);
      rows[j] = find_curve_row(columns[j], colour);
    }
    // What the user sees meanwhile: the spectrum alone on the plot, with a
    // mark down to every point taken.
    draw_plot_frame();
    draw_spectra(s, s, DRAW_ALL_SOLID, 0);
    const float factor = s == active ? 1.0f : static_cast<float>(sign);
    // Where the curve is not found in a column (the last thinned point of a
    // curve is never joined), the spectrum keeps the contribution of the column before, so the result
    // has no artificial dips; columns before the first found one take the
    // first found contribution.
    float contribution[MAX_SAMPLES];
    bool found_any = false;
    float carried = 0.0f;
    int leading = 0;  // columns before the first one where the curve was found
    for (int j = 0; j < n; ++j) {
      const int col = columns[j];
      const int y = rows[j];
      if (y >= 0) {
        const float h = static_cast<float>(plot_area.bottom_y - y);
        carried = factor * h * CONTRIBUTION_SCALE / plot_height;
        draw_xor_line(col, plot_area.top_y - 2, col, y, colour);
        if (!found_any) {
          for (int k = 0; k < leading; ++k) contribution[k] = carried;
          found_any = true;
        }
      } else if (!found_any) {
        ++leading;
      }
      contribution[j] = carried;
    }
    for (int j = 0; j < n; ++j) {
      sums[j] += contribution[j];
      low = std::min(low, to_int(sums[j]));
      high = std::max(high, to_int(sums[j]));
    }
    display_present();
    delay_ms(PASS_PAUSE_MS);
  }

  const float range = high != low ? static_cast<float>(std::abs(high - low)) : 1.0f;
  for (int j = 0; j < n; ++j) {
    const float v = (sums[j] - low) * OUTPUT_SCALE / range;
    // Partial sums are truncated toward zero when the range is taken, so a
    // value can fall a little outside it; samples stay on the 1..255 scale.
    result.samples[j] = static_cast<uint16_t>(std::clamp(to_int(v), 1, 255));
  }
  result.y_min = 1;
  result.y_max = 255;
  copy_string(sign > 0 ? "SUMM OF SPECTRA" : "DIFFERENCE BETWEEN SPECTRA", result.title);
  set_path(r, ws.transmittance_mode ? "T.CAL" : "A.CAL");
  draw_plot_frame();
  ws.n_open = static_cast<int16_t>(r + 1);
  return ws.n_open;
}

namespace {

// One value of the result's 0..255 scale in the unit now displayed.
double convert_value(double value, bool from_transmittance) {
  if (from_transmittance) {
    // A transmittance of 0 has no absorbance: it is taken as 1 on the scale.
    const double fraction = std::max(value, 1.0) / 255.0;
    return std::log10(1.0 / fraction);
  }
  return 1.0 / std::exp(value / 255.0 * ws.LN10);
}

const char* base_name(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  return base;
}

}  // namespace

int16_t rescale_computed(int16_t range_high, int16_t range_low, int slot_index, const char* path,
                         SpectrumSlot& slot) {
  if (slot.n_samples <= 0) return 0;
  const char first_letter = *base_name(path);
  const bool result_transmittance = first_letter == 'T' || first_letter == 't';
  const bool display_transmittance = ws.transmittance_mode != 0;
  const bool convert = result_transmittance != display_transmittance;

  const int n = std::min<int>(slot.n_samples, MAX_SAMPLES);
  float step = static_cast<float>(std::abs(to_int(slot.x_high - slot.x_low)) / n);
  if (step <= 0.0f) step = 1.0f;
  int first = 0;
  if (range_high <= slot.x_high) first = std::abs(to_int((slot.x_high - range_high) / step));
  int count = n;
  if (range_low >= slot.x_low) count = to_int(std::fabs(static_cast<float>(range_high - range_low)) / step);

  double lo = slot.y_min;
  double hi = slot.y_max;
  if (convert) {
    lo = convert_value(lo, result_transmittance);
    hi = convert_value(hi, result_transmittance);
  }
  if (lo > hi) std::swap(lo, hi);
  double span = std::fabs(hi - lo);
  if (span == 0.0) span = 1.0;

  int y_min = slot.y_min;
  int y_max = slot.y_max;
  for (int i = 0; i < n; ++i) {
    double v = slot.samples[i];
    if (convert) v = convert_value(v, result_transmittance);
    int value = static_cast<int>(std::clamp((v - lo) * 255.0 / span, 0.0, 255.0));
    if (value == 0) value = 1;
    slot.samples[i] = static_cast<uint16_t>(value);
    if (i >= first && i < first + count) {
      y_max = std::max(y_max, value);
      y_min = std::min(y_min, value);
    }
  }
  slot.y_min = static_cast<uint16_t>(y_min);
  slot.y_max = static_cast<uint16_t>(y_max);

  if (convert) set_path(slot_index, display_transmittance ? "T.CAL" : "A.CAL");
  if (slot.y_min == slot.y_max) {
    slot.y_min = 1;
    slot.y_max = 255;
  }
  slot.y_scale = 1.0f;
  slot.y_offset = 0.0f;
  slot.sample_skip = 0;
  slot.line_style = 1;
  slot.line_width = 1;
  return 0;
}
