// The workspace loop on the headless screen with slots filled by hand:
// keys are given to one pass at a time (and to the tools through the
// script), and the screen is checked against what the draw states say.
#pragma once

#include "app/command_loop.h"
#include "tests/display/display_fixture.h"

namespace test_loop {

class LoopTest : public test_display::DisplayTest {
 protected:
  void open_spectra(int n) {
    static const char* const titles[] = {"ALPHA", "BETA", "GAMMA", "DELTA", "EPSILON", "ZETA",
                                         "ETA",   "THETA", "IOTA", "KAPPA", "LAMBDA"};
    ws.n_open = 0;
    loop_state = CommandLoopState{};
    loop_state.cursor_x = layout.plot_centre_x;
    for (int i = 0; i < n; ++i) {
      fill_slot(i, band_curve(250, 0.03 * i), 4000.0f - 50 * i, 400.0f + 30 * i, titles[i]);
      // on the full scale the curves keep clear of the tick labels
      ws.slots[i].y_min = 1;
      ws.slots[i].y_max = 255;
      snprintf(source_path[i], PATH_SIZE, "C:\\S%d.XYZ", i);  // never reloaded
      library_entry[i] = 100 + i;
    }
    loop_state.active = 0;
    KeyCode key = KEY_F10;
    run_command_pass(key);
  }

  // Runs passes for one key until the loop would read the next key.
  static void press(KeyCode key) {
    int passes = 0;
    while (run_command_pass(key) == PassEnd::PENDING_KEY) ASSERT_LT(++passes, 10) << "key " << key;
  }

  // The plot as the draw states say it should be, drawn afresh.
  static std::vector<uint8_t> expected_plot() {
    draw_plot_frame();
    for (int i = 0; i < ws.n_open; ++i) {
      if (loop_state.draw_state[i] == 0) draw_spectra(i, i, i, 1);
      if (loop_state.draw_state[i] == 1) draw_spectra(i, i, DRAW_ALL_DOTTED, 1);
    }
    return plot_pixels();
  }

  // The plot band without the title box at its top right.
  static std::vector<uint8_t> plot_pixels() {
    std::vector<uint8_t> v;
    const uint8_t* fb = framebuffer();
    for (int y = 0; y <= layout.plot_bottom; ++y)
      for (int x = 0; x < 640; ++x)
        if (!(y <= 16 && x >= layout.plot_right - 161)) v.push_back(fb[y * 640 + x]);
    return v;
  }

  static void expect_screen_matches_draw_states() {
    const auto shown = plot_pixels();
    EXPECT_TRUE(shown == expected_plot()) << "the plot differs from a fresh drawing of the draw states";
  }
};

}  // namespace test_loop
