// The vertical cursor over the plot and the readout of every open spectrum
// at the cursor's wavenumber.
#include <cmath>
#include <cstdio>

#include "display/display.h"

namespace {

void clear_rect(int left, int top, int right, int bottom) {
  Viewport saved = get_viewport();
  set_viewport(left, top, right, bottom, true);
  clear_viewport();
  set_viewport(saved.left, saved.top, saved.right, saved.bottom, saved.clip);
}

void toggle_cursor_line(int x) { draw_xor_line(x, plot_area.top_y, x, plot_area.bottom_y, DARKGRAY); }

bool is_cursor_key(KeyCode k) {
  return k == KEY_LEFT || k == KEY_RIGHT || k == KEY_HOME || k == KEY_END || k == MOUSE_CLICK;
}

// Index of the sample shown for wavenumber w, kept inside the stored samples.
int sample_index(const SpectrumSlot& s, float w) {
  const float step = (s.x_high - s.x_low) / s.n_samples;
  const float position = (s.x_high - w + 0.5f) / step;
  int n = std::isfinite(position) && std::fabs(position) < 32767.0f ? static_cast<int>(std::trunc(position)) : 0;
  // An index before the first sample is shown as sample 1 (not 0), as the
  // readout always has.
  if (n < 0) n = 1;
  if (n > s.n_samples - 1) n = s.n_samples - 1;
  return n;
}

}  // namespace

void show_tool_help(const char* name) {
  char path[PATH_SIZE + 16];
  std::snprintf(path, sizeof path, "%s\\%s", ws.home_dir, name);
  const TextWindow window{110, 20, static_cast<int16_t>(layout.max_x - 110), static_cast<int16_t>(layout.max_y - 100),
                          YELLOW, BLUE};
  view_text_file(path, window);
}

void show_cursor_values(float wavenumber, int colour) {
  const int h = text_height("a");
  Viewport saved = get_viewport();
  const int saved_colour = get_colour();
  set_viewport(0, 0, get_max_x(), get_max_y(), true);
  clear_rect(350, layout.plot_bottom + 2, layout.max_x, layout.plot_bottom + 2 * h + 3);
  clear_rect(350, layout.plot_bottom + 2, layout.max_x - 202, layout.bar_top - 2);

  char text[64];
  snprintf(text, sizeof text, "%s %6.2f (%4.2fM)", "WAVENO", wavenumber, 10000.0f / wavenumber);
  set_colour(colour);
  out_text_xy(440, layout.plot_bottom + h + 3, text);

  for (int i = 0; i < ws.n_open && i < MAX_SLOTS; ++i) {
    const SpectrumSlot& s = ws.slots[i];
    // A slot without samples has no value to show.
    if (s.n_samples <= 0) continue;
    const int n = sample_index(s, wavenumber);
    const float value = s.samples[n] / 256.0f * 100.0f;
    snprintf(text, sizeof text, ws.transmittance_mode ? "%%T %6.3f" : "A  %6.3f", value);
    set_colour(slot_colour[i]);
    out_text_xy(351, layout.plot_bottom + 3 + h + i * (h + 2), text);
  }
  set_colour(saved_colour);
  set_viewport(saved.left, saved.top, saved.right, saved.bottom, saved.clip);
}

KeyCode run_cursor(int16_t& cursor_x, const KeyBar& key_bar, const char* help) {
  const int W = plot_area.right_x - plot_area.left_x;
  int x = cursor_x;
  int counter = 0;
  char direction = 0;  // 'L', 'R' or none
  bool key_read = false;
  KeyCode k = 0;

  show_cursor_values(pixel_to_wavenumber(x), RED);
  toggle_cursor_line(x);
  for (;;) {
    if (key_read) toggle_cursor_line(x);
    // The step grows with every event and restarts at the edges and on a
    // change of direction, so a held key accelerates the cursor.
    ++counter;
    if (key_read) {
      if (k == KEY_HOME) {
        x = 10;
        direction = 'L';
      } else if (k == KEY_END) {
        x = W - 10;
        direction = 'R';
      } else if (k == KEY_LEFT) {
        if (direction == 'R') counter = 0;
        if (x < 1) {
          x = 1;
          counter = 0;
        }
        x -= counter;
        direction = 'L';
      } else if (k == KEY_RIGHT) {
        if (direction == 'L') counter = 0;
        if (x > W - 1) {
          x = W - 1;
          counter = 0;
        }
        x += counter;
        direction = 'R';
      } else if (k == MOUSE_CLICK) {
        MouseState m{};
        mouse_read(m);
        x = m.x - 1;
      }
    }
    cursor_x = static_cast<int16_t>(x);
    show_cursor_values(pixel_to_wavenumber(x), RED);
    if (key_read) toggle_cursor_line(x);
    k = wait_key(false, key_bar);
    // F1 explains the cursor's keys and leaves it as it was.
    while (k == KEY_F1) {
      show_tool_help(help);
      k = wait_key(false, key_bar);
    }
    key_read = true;
    if (!is_cursor_key(k)) break;
  }
  toggle_cursor_line(x);
  cursor_x = static_cast<int16_t>(x);
  return k;
}
