// How the workspace is on the screen: the draw state of each slot, the
// workspace key bar, the full redraw, switching the active spectrum, hiding
// and the active-only display.
// Curves are drawn in exclusive-or mode, so drawing a curve again in the
// same style removes it; the draw state says what is on the screen now.
#include "display/display.h"

namespace {

void draw_curve_solid(int slot) { draw_spectra(slot, slot, slot, 1); }
void draw_curve_dotted(int slot) { draw_spectra(slot, slot, DRAW_ALL_DOTTED, 1); }

}  // namespace

const KeyBar& workspace_key_bar() { return *BAR_WORKSPACE[loop_state.page % 3]; }

void draw_workspace_key_bar() {
  const KeyBar& bar = workspace_key_bar();
  draw_key_bar(BLUE, LIGHTCYAN, 0, bar.key_count, bar);
}

int draw_solid(int state, int slot) {
  if (state == 1) draw_curve_dotted(slot);
  if (state != 0) draw_curve_solid(slot);
  return 0;
}

int draw_dotted(int state, int slot) {
  if (state == 0) draw_curve_solid(slot);
  if (state != 1) draw_curve_dotted(slot);
  return 1;
}

int erase_curve(int state, int slot) {
  if (state == 0) draw_curve_solid(slot);
  if (state == 1) draw_curve_dotted(slot);
  return 2;
}

void show_active_title() {
  const int a = loop_state.active;
  show_readout(slot_colour[a], ws.slots[a].title ? ws.slots[a].title : "");
}

void full_redraw() {
  const int n = ws.n_open;
  const int a = loop_state.active;
  for (int i = 0; i < n; ++i) {
    loop_state.draw_state[i] = 1;
    loop_state.hidden[i] = 0;
  }
  loop_state.draw_state[a] = 0;
  draw_plot_frame();
  if (n <= 0) return;
  draw_workspace_key_bar();
  for (int i = 0; i < n; ++i)
    if (!loop_state.hidden[i]) draw_spectra(i, i, a, 1);
  loop_state.active_only = -1;
  show_active_title();
}

void switch_active(bool forward) {
  const int n = ws.n_open;
  const int s = loop_state.active;
  int t;
  if (forward)
    t = s == n - 1 ? 0 : s + 1;
  else
    t = s == 0 ? n - 1 : s - 1;
  int16_t* state = loop_state.draw_state;
  const int16_t* hidden = loop_state.hidden;
  const int only = loop_state.active_only;

  if (!hidden[s] && !hidden[t]) {
    // In the active-only display the spectrum chosen with F3 stays as a
    // dotted reference while the others come up one at a time.
    if (only < 0 || s == only)
      state[s] = static_cast<int16_t>(draw_dotted(state[s], s));
    else
      state[s] = static_cast<int16_t>(erase_curve(state[s], s));
    state[t] = static_cast<int16_t>(draw_solid(state[t], t));
  } else if (hidden[s] && !hidden[t]) {
    state[t] = static_cast<int16_t>(draw_solid(state[t], t));
  } else if (!hidden[s] && hidden[t]) {
    state[s] = static_cast<int16_t>(draw_dotted(state[s], s));
  } else {
    if (s == only) state[s] = static_cast<int16_t>(draw_dotted(state[s], s));
    if (t == only) state[t] = static_cast<int16_t>(draw_solid(state[t], t));
  }
  loop_state.active = static_cast<int16_t>(t);
}

bool toggle_hidden() {
  const int a = loop_state.active;
  if (a == loop_state.active_only) {
    loop_state.active_only = -1;
    loop_state.draw_state[a] = static_cast<int16_t>(erase_curve(loop_state.draw_state[a], a));
    loop_state.hidden[a] = 1;
  } else if (loop_state.hidden[a]) {
    loop_state.hidden[a] = 0;
    loop_state.draw_state[a] = static_cast<int16_t>(draw_solid(loop_state.draw_state[a], a));
  } else {
    loop_state.hidden[a] = 1;
    loop_state.draw_state[a] = static_cast<int16_t>(erase_curve(loop_state.draw_state[a], a));
  }
  return loop_state.hidden[a] != 0;
}

void show_active_only() {
  const int a = loop_state.active;
  for (int i = 0; i < ws.n_open; ++i) loop_state.draw_state[i] = 2;
  loop_state.draw_state[a] = 0;
  loop_state.hidden[a] = 0;
  loop_state.active_only = static_cast<int16_t>(a);
  draw_plot_frame();
  draw_spectra(a, a, a, 1);
  show_active_title();
}
