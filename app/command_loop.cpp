// The workspace command loop: the program's main loop. It holds one pending
// key; each pass tests it against the commands in a fixed order, and a
// command either redraws (the pending key becomes F10), hands on a new
// pending key, or lets the next key be read.
// Sections: key bar pages and key reading; the tools (cursor, peaks);
// opening a spectrum; the command table; the loop.
#include <cstdio>
#include <cstring>

#include "app/command_loop.h"
#include "display/display.h"
#include "files/files.h"
#include "library/library.h"
#include "print/print.h"

// ---------------------------------------------------------------------------
// Key bar pages and key reading
// ---------------------------------------------------------------------------

void next_key_bar_page() {
  loop_state.page = static_cast<int16_t>((loop_state.page + 1) % 3);
  draw_workspace_key_bar();
}

KeyCode read_workspace_key() {
  KeyCode key = wait_key(false, workspace_key_bar());
  while (key == KEY_GRAY_PLUS) {
    next_key_bar_page();
    key = wait_key(false, workspace_key_bar());
  }
  return key;
}

namespace {

// ---------------------------------------------------------------------------
// The tools: a tool that returns Gray + turns the page and starts again
// ---------------------------------------------------------------------------

KeyCode run_cursor_tool() {
  KeyCode key;
  while ((key = run_cursor(loop_state.cursor_x, workspace_key_bar())) == KEY_GRAY_PLUS) next_key_bar_page();
  return key;
}

KeyCode run_peak_tool(const int16_t* wavenumbers, int count, int slot) {
  KeyCode key;
  while ((key = step_through_peaks(wavenumbers, count, all_peaks_slot, slot, workspace_key_bar())) ==
         KEY_GRAY_PLUS)
    next_key_bar_page();
  return key;
}

void compute_peak_levels() {
  for (int i = 0; i < ws.n_open; ++i) {
    const SpectrumSlot& s = ws.slots[i];
    const uint16_t span = static_cast<uint16_t>(s.y_max - s.y_min);
    loop_state.label_y[i] = ws.transmittance_mode
                                ? static_cast<uint16_t>(s.y_min + PEAK_LEVEL * span)
                                : static_cast<uint16_t>(span * (1.0f - PEAK_LEVEL) + s.y_min);
  }
}

void reload_all_slots() {
  for (int i = 0; i < ws.n_open; ++i) reload_slot(i);
}

TextWindow make_window(int left, int top, int right, int bottom, int fill, int frame) {
  return TextWindow{static_cast<int16_t>(left),  static_cast<int16_t>(top),  static_cast<int16_t>(right),
                    static_cast<int16_t>(bottom), static_cast<int16_t>(fill), static_cast<int16_t>(frame)};
}

void view_home_file(const char* name, const TextWindow& window) {
  snprintf(ws.path_scratch, sizeof ws.path_scratch, "%s\\%s", ws.home_dir, name);
  view_text_file(ws.path_scratch, window);
  draw_workspace_key_bar();
}

// ---------------------------------------------------------------------------
// Opening a spectrum
// ---------------------------------------------------------------------------

// The browser's last answer, handed back to it on the next call.
char browser_path[78] = "";

// Returns true when the workspace is to be redrawn, false when the same key
// stays pending (no spectrum open and the browser left with "ESC").
bool open_spectrum() {
  set_bk_colour(LIGHTGRAY);
  set_viewport(0, 0, get_max_x(), get_max_y(), true);
  char mode[22];
  copy_string("*.*", mode);
  const char* answer = browse_files(browser_path, mode, 0x30, BAR_BROWSER);
  if (answer != browser_path) {
    strncpy(browser_path, answer ? answer : "ESC", sizeof browser_path - 1);
    browser_path[sizeof browser_path - 1] = '\0';
  }
  if (strcmp(browser_path, "ESC") == 0) {
    if (ws.n_open == 0) return false;
    --ws.n_open;
  }
  clear_device();
  draw_plot_frame();
  ++ws.n_open;
  loop_state.active = static_cast<int16_t>(ws.n_open - 1);
  return true;
}

bool is_add_key(KeyCode k) { return k == 0x0D3D || k == 0x0D2B; }
bool is_subtract_key(KeyCode k) { return k == 0x0C2D || k == 0x0C5F; }
bool is_open_key(KeyCode k) { return k == KEY_ENTER || k == KEY_ESC || k == KEY_SPACE; }

constexpr KeyCode KEY_SHIFT_UP = 0x4838;
constexpr KeyCode KEY_SHIFT_DOWN = 0x5032;
constexpr KeyCode KEY_SHIFT_HOME = 0x4737;
constexpr KeyCode KEY_SHIFT_END = 0x4F31;
constexpr KeyCode KEY_SHIFT_PGUP = 0x4939;
constexpr KeyCode KEY_SHIFT_PGDN = 0x5133;

PassEnd redraw(KeyCode& key) {
  key = KEY_F10;
  return PassEnd::PENDING_KEY;
}

PassEnd pending(KeyCode& key, KeyCode next) {
  key = next;
  return PassEnd::PENDING_KEY;
}

// Moves or magnifies the active curve: it is drawn again (removed), changed
// and drawn once more.
void change_active_curve(float SpectrumSlot::*field, double value) {
  const int a = loop_state.active;
  draw_spectra(a, a, a, 1);
  ws.slots[a].*field = static_cast<float>(value);
  draw_spectra(a, a, a, 1);
  show_active_title();
}

}  // namespace

// ---------------------------------------------------------------------------
// The command table
// ---------------------------------------------------------------------------

PassEnd run_command_pass(KeyCode& key) {
  const int n = ws.n_open;
  const int a = loop_state.active;
  SpectrumSlot& active = ws.slots[a];

  // 1. A click in the plot: range selection, or the readout at the click.
  if (key == MOUSE_CLICK) {
    if (apply_range_selection() == 1) return redraw(key);
    return PassEnd::NEXT_KEY;
  }
  // 2. Esc while zoomed: back to the configured range.
  if (key == KEY_ESC && ws.zoomed == 1) {
    read_configuration();
    draw_plot_frame();
    reload_all_slots();
    ws.zoomed = 0;
    return redraw(key);
  }
  // 3. Shift+F1: the match list of the last search.
  if (key == KEY_SHIFT_F1) {
    view_home_file("matches.lst", make_window(110, 100, layout.max_x - 110, layout.max_y - 200, 9, 14));
    return PassEnd::NEXT_KEY;
  }
  // 4. F1: help.
  if (key == KEY_F1) {
    view_home_file("screen.HLP", make_window(110, 20, layout.max_x - 110, layout.max_y - 100, 14, 1));
    return PassEnd::NEXT_KEY;
  }
  // 5. F10: full redraw.
  if (key == KEY_F10) {
    full_redraw();
    return PassEnd::NEXT_KEY;
  }
  // 6. F5: the vertical cursor.
  if (key == KEY_F5 && n > 0) {
    show_readout(BLUE, "CURSOR");
    KeyCode k = run_cursor_tool();
    show_readout(get_bk_colour(), "");
    if (k == KEY_ESC) k = KEY_F5;
    show_active_title();
    if (k != KEY_F5) return pending(key, k);
    return PassEnd::NEXT_KEY;
  }
  // 7. F6 / Shift+F6: the peaks of the active spectrum, or of all.
  if ((key == KEY_F6 || key == KEY_SHIFT_F6) && n > 0) {
    compute_peak_levels();
    const int total = find_peaks(0, n - 1, loop_state.label_y);
    if (key == KEY_SHIFT_F6) {
      show_readout(BLUE, "ALL PEAKS");
      sort_peaks();
      KeyCode k = run_peak_tool(all_peaks_wavenumber, total, -1);
      show_active_title();
      if (k == KEY_ESC) k = KEY_SHIFT_F6;
      if (k != KEY_SHIFT_F6) return pending(key, k);
      return PassEnd::NEXT_KEY;
    }
    show_active_title();
    KeyCode k = run_peak_tool(active.peak_wavenumber, active.n_peaks, a);
    if (k == KEY_ESC) k = KEY_F6;
    if (k != KEY_F6 && k != KEY_SHIFT_F6) return pending(key, k);
    return PassEnd::NEXT_KEY;
  }
  // 8. "+" / "-": the sum of all, or the active minus all others.
  if ((is_add_key(key) || is_subtract_key(key)) && n > 0 && n < ARITHMETIC_LIMIT) {
    const bool add = is_add_key(key);
    show_readout(slot_colour[a], add ? "ADDING..." : "SUBTRACTING...");
    const int opened = combine_spectra(a, add ? 1 : -1);
    loop_state.active = static_cast<int16_t>(opened - 1);
    return redraw(key);
  }
  // 9. Shift+F9: clear all, then straight on to the browser (entry 24).
  if (key == KEY_SHIFT_F9) {
    clear_device();
    for (int i = 0; i < n; ++i) source_path[i][0] = '\0';
    ws.n_open = 0;
    loop_state.active = 0;
    loop_state.cursor_x = layout.plot_centre_x;
    ws.x_shift = 0;
    read_configuration();
    key = KEY_ENTER;
  }
  const int n_now = ws.n_open;
  // 10. F2: transmittance / absorbance, every slot reloaded.
  if (key == KEY_F2 && n_now > 0) {
    ws.transmittance_mode = static_cast<int16_t>(1 - ws.transmittance_mode);
    reload_all_slots();
    draw_plot_frame();
    return redraw(key);
  }
  // 11. F4 / Shift+F4: switch the active spectrum.
  if ((key == KEY_F4 || key == KEY_SHIFT_F4) && n_now > 0) {
    switch_active(key == KEY_F4);
    show_active_title();
    return PassEnd::NEXT_KEY;
  }
  // 12. F9 with two or more open: clear the active one; the last spectrum
  // moves into its slot.
  if (key == KEY_F9 && n_now >= 2) {
    const int last = n_now - 1;
    swap_slots(a, last);
    copy_string(source_path[last], source_path[a]);
    library_entry[a] = library_entry[last];
    source_path[last][0] = '\0';
    clear_legend_line(last);
    ws.n_open = static_cast<int16_t>(last);
    loop_state.active = static_cast<int16_t>(ws.n_open - 1);
    draw_plot_frame();
    return redraw(key);
  }
  // 13. F9 with fewer: as Shift+F9.
  if (key == KEY_F9) return pending(key, KEY_SHIFT_F9);
  // 14. Shift+F3: hide or show the active spectrum; hiding moves on as F4.
  if (key == KEY_SHIFT_F3 && n_now > 0) {
    if (toggle_hidden()) return pending(key, KEY_F4);
    return PassEnd::NEXT_KEY;
  }
  // 15. F3: the active spectrum only.
  if (key == KEY_F3 && n_now > 0) {
    show_active_only();
    return PassEnd::NEXT_KEY;
  }
  const bool active_drawn = n_now > 0 && loop_state.draw_state[a] == 0;
  const double span = static_cast<uint16_t>(active.y_max - active.y_min);
  // 16. Up / Down: move the active curve (only while it is drawn).
  if ((key == KEY_UP || key == KEY_DOWN) && active_drawn) {
    const double delta = span * SHIFT_STEP;
    change_active_curve(&SpectrumSlot::y_offset,
                        key == KEY_UP ? active.y_offset - delta : active.y_offset + delta);
    return PassEnd::NEXT_KEY;
  }
  // 17. Shift+Up / Shift+Down: magnify or reduce the active curve.
  if ((key == KEY_SHIFT_UP || key == KEY_SHIFT_DOWN) && active_drawn) {
    change_active_curve(&SpectrumSlot::y_scale,
                        key == KEY_SHIFT_UP ? active.y_scale * SCALE_STEP : active.y_scale / SCALE_STEP);
    return PassEnd::NEXT_KEY;
  }
  // 18. Shift+Home / Shift+End: magnify or reduce every curve.
  if ((key == KEY_SHIFT_HOME || key == KEY_SHIFT_END) && n_now > 0) {
    draw_plot_frame();
    for (int i = 0; i < n_now; ++i) {
      SpectrumSlot& s = ws.slots[i];
      s.y_scale = static_cast<float>(key == KEY_SHIFT_HOME ? s.y_scale * SCALE_STEP_ALL : s.y_scale / SCALE_STEP_ALL);
    }
    show_active_title();
    return redraw(key);
  }
  // 19. Shift+PgUp / Shift+PgDn: move every curve.
  if ((key == KEY_SHIFT_PGUP || key == KEY_SHIFT_PGDN) && n_now > 0) {
    draw_plot_frame();
    for (int i = 0; i < n_now; ++i) {
      SpectrumSlot& s = ws.slots[i];
      const double delta = static_cast<uint16_t>(s.y_max - s.y_min) * SHIFT_STEP_ALL;
      s.y_offset = static_cast<float>(key == KEY_SHIFT_PGUP ? s.y_offset - delta : s.y_offset + delta);
    }
    show_active_title();
    return redraw(key);
  }
  // 20. Left / Right: shift every curve sideways.
  if ((key == KEY_LEFT || key == KEY_RIGHT) && n_now > 0) {
    ws.x_shift = static_cast<int16_t>(key == KEY_LEFT ? ws.x_shift - X_SHIFT_STEP : ws.x_shift + X_SHIFT_STEP);
    draw_plot_frame();
    show_active_title();
    return redraw(key);
  }
  // 21. F8: print.
  if (key == KEY_F8 && n_now > 0) {
    print_dialog();
    return redraw(key);
  }
  // 22. F7: find matches for the open spectra.
  if (key == KEY_F7 && n_now > 0 && n_now < MAX_SLOTS) {
    run_search();
    return redraw(key);
  }
  // 23. Enter / Esc / Space with every slot in use (silent while zoomed).
  if (is_open_key(key) && n_now >= MAX_SLOTS && ws.zoomed == 0) {
    show_status(LIGHTRED, LIGHTCYAN, "Too many spectra opened, erase one or more");
    pause_seconds(1);
    draw_workspace_key_bar();
    return PassEnd::NEXT_KEY;
  }
  // 24. Enter / Esc / Space: open a spectrum in the file browser.
  if (is_open_key(key) && n_now < MAX_SLOTS) {
    if (open_spectrum()) return redraw(key);
    return PassEnd::PENDING_KEY;
  }
  // 25. Shift+F10: the configuration editor.
  if (key == KEY_SHIFT_F10) {
    edit_configuration();
    // Graphics come back black after the external program; the background
    // colour is the light grey of the workspace, so the screen is cleared
    // to it (the legend band would stay black otherwise).
    set_bk_colour(LIGHTGRAY);
    clear_device();
    reload_all_slots();
    draw_plot_frame();
    return redraw(key);
  }
  // 26. Ctrl+C: the end of the program.
  if (key == KEY_CTRL_C) shut_down();
  return PassEnd::NEXT_KEY;
}

// ---------------------------------------------------------------------------
// The loop
// ---------------------------------------------------------------------------

void run_command_loop() {
  loop_state.page = 0;
  loop_state.active = 0;
  loop_state.active_only = -1;
  loop_state.cursor_x = layout.plot_centre_x;
  KeyCode key = KEY_ENTER;  // the file browser opens at once
  bool have_key = true;
  for (;;) {
    if (!have_key) key = read_workspace_key();
    have_key = run_command_pass(key) == PassEnd::PENDING_KEY;
  }
}
