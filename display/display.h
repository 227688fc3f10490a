// Spectrum display: the plot frame and axis with its break at 2000 cm-1,
// curves and legend lines, the cursor readout and peak picking, and the
// addition and subtraction of spectra.
#pragma once

#include <cstdint>

#include "app/core/core.h"
#include "ui/ui.h"

// ---------------------------------------------------------------------------
// Plot frame and spectrum drawing
// ---------------------------------------------------------------------------

constexpr int16_t AXIS_BREAK = 2000;
constexpr float AXIS_RATIO = 2.0f;
constexpr float TICK_BASE = 10.0f;
constexpr float TICK_LIMIT = 50.0f;
constexpr int MAX_TICKS = 20;

constexpr int DRAW_BLANK = -1;
constexpr int DRAW_ALL_DOTTED = -2;
constexpr int DRAW_ALL_SOLID = 100;
constexpr int DRAW_THUMBNAIL = 200;

struct PlotArea {
  int16_t left_x;
  int16_t top_y;
  int16_t right_x;
  int16_t bottom_y;
};
extern PlotArea plot_area;

struct AxisMap {
  float scale_high;
  float scale_low;
  int16_t break_x;
};
extern AxisMap axis_map;

void draw_plot_frame();
void draw_spectra(int first, int end, int mode, int write_mode);
// The tick count, at most MAX_TICKS; values (MAX_TICKS floats) get the
// ticks, descending, and labels (MAX_TICKS texts of 7 bytes) their "%5.0f".
int compute_ticks(float range_high, float range_low, float* values, char (*labels)[7]);
// The axis mapping of draw_spectra alone, for the current plot_area, range
// and x_shift (draw_spectra calls it first).
void compute_axis_map();
// The screen column of wavenumber w under the current axis_map.
int16_t wavenumber_to_pixel(float w);
// The wavenumber at screen column x under the current axis_map.
float pixel_to_wavenumber(int x);
void draw_xor_line(int x1, int y1, int x2, int y2, int colour);
void clear_legend_line(int slot);
void draw_legend_text(int slot, int dx, const char* text);
void show_readout(int colour, const char* text);
void show_bottom_message(int colour, const char* text);

// ---------------------------------------------------------------------------
// Cursor readout and peak picking
// ---------------------------------------------------------------------------

constexpr int ALL_PEAKS_SIZE = MAX_SLOTS * PEAK_LIMIT;
extern int16_t all_peaks_slot[ALL_PEAKS_SIZE];
extern int16_t all_peaks_wavenumber[ALL_PEAKS_SIZE];

// Moves the vertical cursor with the arrows, Home, End and clicks, showing
// the values under it; returns the first other key. help: the help screen
// F1 shows (a file of the home folder); the cursor goes on where it was
// when the help closes. cursor_x gets the cursor's last column.
KeyCode run_cursor(int16_t& cursor_x, const KeyBar& key_bar, const char* help = "cursor.hlp");
// Shows a help screen of the home folder over the plot, as the workspace's
// own help is shown; the screen under it comes back when it closes.
void show_tool_help(const char* name);
void show_cursor_values(float wavenumber, int colour);
// Picks the peaks of slots first..last (levels: MAX_SLOTS entries, by slot)
// into each slot's peak table and the merged list all_peaks_*; returns the
// merged list's entry count (at most ALL_PEAKS_SIZE).
int find_peaks(int first, int last, const uint16_t* levels);
void sort_peaks();
// Moves the peak cursor over count peaks (wavenumbers and slots: count
// entries each; slot -1 for the merged list); returns the first key that
// is no cursor key.
KeyCode step_through_peaks(const int16_t* wavenumbers, int count, const int16_t* slots, int slot,
                           const KeyBar& key_bar);

// ---------------------------------------------------------------------------
// Spectrum arithmetic
// ---------------------------------------------------------------------------

// Adds (sign 1) or subtracts (-1) the open spectra as drawn into a new slot
// n_open; returns the new n_open, or n_open unchanged when no slot is free
// or the spectra share no part of the range.
int combine_spectra(int active, int sign);
void common_range(int slot);
// Scales a sum or difference's samples again for the range, converted to
// the current ordinate mode when its name ("T.CAL", "A.CAL") says it was
// made in the other; returns 0.
int16_t rescale_computed(int16_t range_high, int16_t range_low, int slot_index, const char* path,
                         SpectrumSlot& slot);

// ---------------------------------------------------------------------------
// The workspace on the screen
// ---------------------------------------------------------------------------

// Curves are drawn in exclusive-or mode, so drawing one again in the same
// style removes it; loop_state.draw_state says what each slot shows now
// (0 solid, 1 dotted, 2 nothing). Each returns the slot's new state.
int draw_solid(int state, int slot);
int draw_dotted(int state, int slot);
int erase_curve(int state, int slot);

// The whole workspace drawn anew: frame and axis, the key bar, every open
// curve (the active one solid) with its legend line, the active title.
void full_redraw();
// The key bar of the workspace at its current page (loop_state.page).
const KeyBar& workspace_key_bar();
void draw_workspace_key_bar();
// The active spectrum's title in the title box, in its colour.
void show_active_title();
// F4 / Shift+F4: makes the next or previous slot the active one.
void switch_active(bool forward);
// Shift+F3: hides or shows the active spectrum; true when it is now hidden.
bool toggle_hidden();
// F3: only the active spectrum is drawn.
void show_active_only();

// ---------------------------------------------------------------------------
// Peak margins
// ---------------------------------------------------------------------------

constexpr float MIN_MARGIN_WIDTH = 10.0f;

// The user marks up to nine wavenumber intervals with the vertical cursor;
// high and low (MAX_INTERVALS floats each) receive the limits, ended by
// -1.0 in both. Returns the interval count, 0..9 (0: the list holds the
// whole displayed range).
int peak_margin_dialog(float* high, float* low);
