// A headless workspace for drawing tests: graphics open, the screen layout
// and plot area as start-up sets them, slots filled by hand.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "display/display.h"
#include "ui/ui.h"

namespace test_display {

// A test that waits for input the script does not give would otherwise end
// the process quietly; make it a loud failure.
inline void fail_on_quit() {
  fprintf(stderr, "test asked for input beyond its script\n");
  std::abort();
}

inline std::vector<uint8_t> screen() {
  const uint8_t* fb = framebuffer();
  return std::vector<uint8_t>(fb, fb + 640 * (get_max_y() + 1));
}

inline int pixel(int x, int y) { return framebuffer()[y * 640 + x]; }

// Number of pixels of a colour inside a rectangle (inclusive).
inline int count_colour(int colour, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) n += pixel(x, y) == colour;
  return n;
}

inline int count_colour_in_plot(int colour) {
  return count_colour(colour, plot_area.left_x + 2, plot_area.top_y + 2, plot_area.right_x - 2,
                      plot_area.bottom_y - 2);
}

// True when `text` drawn in `colour` at (x, y) over the background (the
// background colour, or white inside the plot) would look exactly like what
// the screen shows there now.
inline bool text_shown_at(int x, int y, int colour, const char* text, int background = -1) {
  const int w = text_width(text);
  const int h = text_height("a");
  std::vector<uint8_t> shown;
  for (int row = y; row < y + h; ++row)
    for (int col = x; col < x + w; ++col) shown.push_back(static_cast<uint8_t>(pixel(col, row)));
  const int saved_colour = get_colour();
  set_viewport(0, 0, get_max_x(), get_max_y(), true);
  set_fill_style(SOLID_FILL, background >= 0 ? background : get_bk_colour());
  bar(x, y, x + w - 1, y + h - 1);
  set_colour(colour);
  out_text_xy(x, y, text);
  set_colour(saved_colour);
  std::vector<uint8_t> expected;
  for (int row = y; row < y + h; ++row)
    for (int col = x; col < x + w; ++col) expected.push_back(static_cast<uint8_t>(pixel(col, row)));
  return shown == expected;
}

class DisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool started = false;
    if (started) return;
    started = true;
    platform_set_quit_handler(fail_on_quit);
    ASSERT_EQ(graphics_open(), GR_OK);
    compute_layout();
    start_mouse();
    allocate_slots();
  }

  void SetUp() override {
    script_load_text("");
    plot_area = {0, 0, static_cast<int16_t>(layout.plot_right - layout.plot_left),
                 static_cast<int16_t>(layout.plot_bottom - layout.plot_top)};
    ws.n_open = 0;
    ws.range_high = 4400.0f;
    ws.range_low = 200.0f;
    ws.x_shift = 0;
    ws.transmittance_mode = 1;
    ws.zoomed = 0;
    for (int i = 0; i < MAX_SLOTS; ++i) {
      source_path[i][0] = '\0';
      ws.slots[i].n_peaks = 0;
    }
    loop_state = CommandLoopState{};
    loop_state.cursor_x = layout.plot_centre_x;
    set_viewport(0, 0, get_max_x(), get_max_y(), true);
    set_bk_colour(BLACK);
    clear_device();
  }

  // Fills slot i (and opens it) with the given samples over x_high..x_low.
  static void fill_slot(int i, const std::vector<uint16_t>& samples, float x_high, float x_low,
                        const char* title = "TEST SPECTRUM") {
    SpectrumSlot& s = ws.slots[i];
    s.n_samples = static_cast<int16_t>(samples.size());
    uint16_t lo = 65535, hi = 0;
    for (size_t k = 0; k < samples.size(); ++k) {
      s.samples[k] = samples[k];
      lo = std::min(lo, samples[k]);
      hi = std::max(hi, samples[k]);
    }
    if (samples.empty() || lo == hi) {
      lo = 1;
      hi = 255;
    }
    s.y_min = lo;
    s.y_max = hi;
    s.sample_skip = 0;
    s.line_style = 1;
    s.line_width = 1;
    s.x_high = x_high;
    s.x_low = x_low;
    s.y_scale = 1.0f;
    s.y_offset = 0.0f;
    snprintf(s.title, TITLE_SIZE, "%s", title);
    if (ws.n_open <= i) ws.n_open = static_cast<int16_t>(i + 1);
  }

  // A smooth transmittance-like curve of n samples with a few bands.
  static std::vector<uint16_t> band_curve(int n = 250, double phase = 0.0) {
    std::vector<uint16_t> v(n);
    for (int k = 0; k < n; ++k) {
      const double t = static_cast<double>(k) / n;
      double y = 230.0 - 150.0 * std::exp(-std::pow((t - 0.25 - phase) / 0.02, 2)) -
                 100.0 * std::exp(-std::pow((t - 0.6 + phase) / 0.04, 2)) - 40.0 * t;
      v[k] = static_cast<uint16_t>(std::clamp(y, 1.0, 255.0));
    }
    return v;
  }
};

}  // namespace test_display
