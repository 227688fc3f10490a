// The workspace command loop: the program's main loop. It holds one pending
// key; each pass tests it against the commands in a fixed order, and a
// command either redraws (the pending key becomes F10), hands on a new
// pending key, or lets the next key be read.
// Sections: key bar pages and key reading; the tools (cursor, peaks);
// opening a spectrum; the command table; the loop.
#include <array>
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

// Moves or magnifies the active curve: it is drawn again (removed), changed
// and drawn once more.
void change_active_curve(float SpectrumSlot::*field, double value) {
  const int a = loop_state.active;
  draw_spectra(a, a, a, 1);
  ws.slots[a].*field = static_cast<float>(value);
  draw_spectra(a, a, a, 1);
  show_active_title();
}

// ---------------------------------------------------------------------------
// The command table
// ---------------------------------------------------------------------------

// What a command leaves: the next key is read, a new pending key is handed
// on, or (the one command that rewrites the key) the rules below it see the
// rewritten key in the same pass.
enum class RuleEnd { NEXT_KEY, PENDING_KEY, GO_ON };

RuleEnd redraw(KeyCode& key) {
  key = KEY_F10;
  return RuleEnd::PENDING_KEY;
}

RuleEnd pending(KeyCode& key, KeyCode next) {
  key = next;
  return RuleEnd::PENDING_KEY;
}

// The conditions of the rules, on the workspace as it is when the rule is
// tested.
bool always() { return true; }
bool any_open() { return ws.n_open > 0; }
bool two_or_more_open() { return ws.n_open >= 2; }
bool zoomed() { return ws.zoomed == 1; }
bool arithmetic_allowed() { return ws.n_open > 0 && ws.n_open < ARITHMETIC_LIMIT; }
bool slot_free_for_search() { return ws.n_open > 0 && ws.n_open < MAX_SLOTS; }
bool all_slots_used_not_zoomed() { return ws.n_open >= MAX_SLOTS && ws.zoomed == 0; }
bool slot_free() { return ws.n_open < MAX_SLOTS; }
// The active curve can be moved only while it is drawn solid.
bool active_drawn() { return ws.n_open > 0 && loop_state.draw_state[loop_state.active] == 0; }

SpectrumSlot& active_slot() { return ws.slots[loop_state.active]; }
double active_span() {
  const SpectrumSlot& s = active_slot();
  return static_cast<uint16_t>(s.y_max - s.y_min);
}

// The actions.
RuleEnd click_in_plot(KeyCode& key) {
  if (apply_range_selection() == 1) return redraw(key);
  return RuleEnd::NEXT_KEY;
}

RuleEnd unzoom(KeyCode& key) {
  read_configuration();
  draw_plot_frame();
  reload_all_slots();
  ws.zoomed = 0;
  return redraw(key);
}

RuleEnd show_match_list(KeyCode&) {
  view_home_file("matches.lst", make_window(110, 100, layout.max_x - 110, layout.max_y - 200, LIGHTBLUE, YELLOW));
  return RuleEnd::NEXT_KEY;
}

RuleEnd show_help(KeyCode&) {
  view_home_file("screen.HLP", make_window(110, 20, layout.max_x - 110, layout.max_y - 100, YELLOW, BLUE));
  return RuleEnd::NEXT_KEY;
}

RuleEnd full_redraw_command(KeyCode&) {
  full_redraw();
  return RuleEnd::NEXT_KEY;
}

RuleEnd vertical_cursor(KeyCode& key) {
  show_readout(BLUE, "CURSOR");
  KeyCode k = run_cursor_tool();
  show_readout(get_bk_colour(), "");
  if (k == KEY_ESC) k = KEY_F5;
  show_active_title();
  if (k != KEY_F5) return pending(key, k);
  return RuleEnd::NEXT_KEY;
}

RuleEnd peaks(KeyCode& key) {
  const int n = ws.n_open;
  const int a = loop_state.active;
  compute_peak_levels();
  const int total = find_peaks(0, n - 1, loop_state.label_y);
  if (key == KEY_SHIFT_F6) {
    show_readout(BLUE, "ALL PEAKS");
    sort_peaks();
    KeyCode k = run_peak_tool(all_peaks_wavenumber, total, -1);
    show_active_title();
    if (k == KEY_ESC) k = KEY_SHIFT_F6;
    if (k != KEY_SHIFT_F6) return pending(key, k);
    return RuleEnd::NEXT_KEY;
  }
  show_active_title();
  KeyCode k = run_peak_tool(active_slot().peak_wavenumber, active_slot().n_peaks, a);
  if (k == KEY_ESC) k = KEY_F6;
  if (k != KEY_F6 && k != KEY_SHIFT_F6) return pending(key, k);
  return RuleEnd::NEXT_KEY;
}

RuleEnd add_or_subtract(KeyCode& key) {
  const int a = loop_state.active;
  const bool add = key == KEY_EQUALS || key == KEY_PLUS;
  show_readout(slot_colour[a], add ? "ADDING..." : "SUBTRACTING...");
  const int opened = combine_spectra(a, add ? 1 : -1);
  loop_state.active = static_cast<int16_t>(opened - 1);
  return redraw(key);
}

// Clears the workspace and goes straight on to the browser: the key becomes
// Enter and the rules below see it in this same pass.
RuleEnd clear_all_then_browse(KeyCode& key) {
  clear_device();
  for (int i = 0; i < ws.n_open; ++i) source_path[i][0] = '\0';
  ws.n_open = 0;
  loop_state.active = 0;
  loop_state.cursor_x = layout.plot_centre_x;
  ws.x_shift = 0;
  read_configuration();
  key = KEY_ENTER;
  return RuleEnd::GO_ON;
}

RuleEnd toggle_ordinate_mode(KeyCode& key) {
  ws.transmittance_mode = static_cast<int16_t>(1 - ws.transmittance_mode);
  reload_all_slots();
  draw_plot_frame();
  return redraw(key);
}

RuleEnd switch_active_command(KeyCode& key) {
  switch_active(key == KEY_F4);
  show_active_title();
  return RuleEnd::NEXT_KEY;
}

// The last spectrum moves into the cleared slot.
RuleEnd clear_active(KeyCode& key) {
  const int a = loop_state.active;
  const int last = ws.n_open - 1;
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

RuleEnd clear_last_as_clear_all(KeyCode& key) { return pending(key, KEY_SHIFT_F9); }

// Hiding moves on as F4 does.
RuleEnd hide_or_show(KeyCode& key) {
  if (toggle_hidden()) return pending(key, KEY_F4);
  return RuleEnd::NEXT_KEY;
}

RuleEnd active_only(KeyCode&) {
  show_active_only();
  return RuleEnd::NEXT_KEY;
}

RuleEnd move_active(KeyCode& key) {
  const double delta = active_span() * SHIFT_STEP;
  const float offset = active_slot().y_offset;
  change_active_curve(&SpectrumSlot::y_offset, key == KEY_UP ? offset - delta : offset + delta);
  return RuleEnd::NEXT_KEY;
}

RuleEnd magnify_active(KeyCode& key) {
  const float scale = active_slot().y_scale;
  change_active_curve(&SpectrumSlot::y_scale, key == KEY_SHIFT_UP ? scale * SCALE_STEP : scale / SCALE_STEP);
  return RuleEnd::NEXT_KEY;
}

RuleEnd magnify_all(KeyCode& key) {
  draw_plot_frame();
  for (int i = 0; i < ws.n_open; ++i) {
    SpectrumSlot& s = ws.slots[i];
    s.y_scale = static_cast<float>(key == KEY_SHIFT_HOME ? s.y_scale * SCALE_STEP_ALL : s.y_scale / SCALE_STEP_ALL);
  }
  show_active_title();
  return redraw(key);
}

RuleEnd move_all(KeyCode& key) {
  draw_plot_frame();
  for (int i = 0; i < ws.n_open; ++i) {
    SpectrumSlot& s = ws.slots[i];
    const double delta = static_cast<uint16_t>(s.y_max - s.y_min) * SHIFT_STEP_ALL;
    s.y_offset = static_cast<float>(key == KEY_SHIFT_PGUP ? s.y_offset - delta : s.y_offset + delta);
  }
  show_active_title();
  return redraw(key);
}

RuleEnd shift_sideways(KeyCode& key) {
  ws.x_shift = static_cast<int16_t>(key == KEY_LEFT ? ws.x_shift - X_SHIFT_STEP : ws.x_shift + X_SHIFT_STEP);
  draw_plot_frame();
  show_active_title();
  return redraw(key);
}

RuleEnd print_command(KeyCode& key) {
  print_dialog();
  return redraw(key);
}

RuleEnd search_command(KeyCode& key) {
  run_search();
  return redraw(key);
}

RuleEnd too_many_spectra(KeyCode&) {
  show_status(LIGHTRED, LIGHTCYAN, "Too many spectra opened, erase one or more");
  pause_seconds(1);
  draw_workspace_key_bar();
  return RuleEnd::NEXT_KEY;
}

// The same key stays pending when nothing is open and the browser was left.
RuleEnd open_spectrum_command(KeyCode& key) {
  if (open_spectrum()) return redraw(key);
  return RuleEnd::PENDING_KEY;
}

RuleEnd configuration_editor(KeyCode& key) {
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

RuleEnd end_program(KeyCode&) { shut_down(); }

struct CommandRule {
  std::array<KeyCode, 4> keys;   // the keys it answers (unused places 0)
  bool (*applies)();             // its condition on the workspace
  RuleEnd (*act)(KeyCode& key);
};

// The commands in the order they are tested; the first that answers the
// key and whose condition holds acts, and only a GO_ON lets the rules below
// it see the (rewritten) key.
const CommandRule COMMAND_RULES[] = {
    {{MOUSE_CLICK}, always, click_in_plot},                       // range selection, or the readout
    {{KEY_ESC}, zoomed, unzoom},                                  // back to the configured range
    {{KEY_SHIFT_F1}, always, show_match_list},                    // the last search's matches
    {{KEY_F1}, always, show_help},
    {{KEY_F10}, always, full_redraw_command},
    {{KEY_F5}, any_open, vertical_cursor},
    {{KEY_F6, KEY_SHIFT_F6}, any_open, peaks},                    // the active spectrum's, or all
    {{KEY_EQUALS, KEY_PLUS, KEY_MINUS, KEY_UNDERSCORE}, arithmetic_allowed, add_or_subtract},
    {{KEY_SHIFT_F9}, always, clear_all_then_browse},              // goes on as Enter
    {{KEY_F2}, any_open, toggle_ordinate_mode},                   // transmittance / absorbance
    {{KEY_F4, KEY_SHIFT_F4}, any_open, switch_active_command},
    {{KEY_F9}, two_or_more_open, clear_active},
    {{KEY_F9}, always, clear_last_as_clear_all},
    {{KEY_SHIFT_F3}, any_open, hide_or_show},
    {{KEY_F3}, any_open, active_only},
    {{KEY_UP, KEY_DOWN}, active_drawn, move_active},
    {{KEY_SHIFT_UP, KEY_SHIFT_DOWN}, active_drawn, magnify_active},
    {{KEY_SHIFT_HOME, KEY_SHIFT_END}, any_open, magnify_all},
    {{KEY_SHIFT_PGUP, KEY_SHIFT_PGDN}, any_open, move_all},
    {{KEY_LEFT, KEY_RIGHT}, any_open, shift_sideways},
    {{KEY_F8}, any_open, print_command},
    {{KEY_F7}, slot_free_for_search, search_command},
    {{KEY_ENTER, KEY_ESC, KEY_SPACE}, all_slots_used_not_zoomed, too_many_spectra},  // silent while zoomed
    {{KEY_ENTER, KEY_ESC, KEY_SPACE}, slot_free, open_spectrum_command},
    {{KEY_SHIFT_F10}, always, configuration_editor},
    {{KEY_CTRL_C}, always, end_program},
};

bool answers(const CommandRule& rule, KeyCode key) {
  for (KeyCode k : rule.keys)
    if (k != 0 && k == key) return true;
  return false;
}

}  // namespace

PassEnd run_command_pass(KeyCode& key) {
  for (const CommandRule& rule : COMMAND_RULES) {
    if (!answers(rule, key) || !rule.applies()) continue;
    switch (rule.act(key)) {
      case RuleEnd::NEXT_KEY: return PassEnd::NEXT_KEY;
      case RuleEnd::PENDING_KEY: return PassEnd::PENDING_KEY;
      case RuleEnd::GO_ON: break;
    }
  }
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
