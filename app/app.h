// The top of the program: start-up and configuration, the workspace
// command loop, reloading the slots, and range selection with the mouse.
// Everything below it is in the other folders; nothing includes this but
// the program's main and the command loop's own files.
// Sections: start-up; command loop; slots; range selection.
#pragma once

#include <cstdint>

#include "app/core/core.h"

// ---------------------------------------------------------------------------
// Start-up, configuration and the critical-error handler
// ---------------------------------------------------------------------------

constexpr int32_t TITLE_LENGTH = 200;
extern const char* const CRITICAL_ERROR_TEXTS[16];

// The whole start-up sequence; does not return.
[[noreturn]] void run_program_start();
// Reads TELVAN.CNF of the home folder into the range and the tolerance: 0,
// or -1 when there was none (an empty one is then left for the editor).
int read_configuration();
// Runs the configuration editor (TVSETUP.EXE) and reads its file again.
void edit_configuration();
// The sum of the title screen's bytes as text mode reads them; 0 when it
// cannot be opened.
uint32_t title_checksum(const char* path);
// Answers the platform's critical errors (printer, drive) on the status
// line, or on the text screen while graphics is closed.
void critical_error_handler(int error_code, int device_word);

// ---------------------------------------------------------------------------
// Workspace command loop
// ---------------------------------------------------------------------------

constexpr double SHIFT_STEP = 0.04;
constexpr double SHIFT_STEP_ALL = 0.05;
constexpr double SCALE_STEP = 1.05;
constexpr double SCALE_STEP_ALL = 1.1;
constexpr int X_SHIFT_STEP = 5;
constexpr float PEAK_LEVEL = 0.95f;
constexpr int ARITHMETIC_LIMIT = 7;

[[noreturn]] void run_command_loop();

// Reads a slot again from its source (file, library record or computed sum).
void reload_slot(int slot_index);

// ---------------------------------------------------------------------------
// Range selection and zoom
// ---------------------------------------------------------------------------

constexpr float MIN_RANGE_WIDTH = 1.0f;
constexpr int BAND_COLOUR = 14;
constexpr int OVERVIEW_WIDTH = 200;
constexpr int OVERVIEW_BOTTOM = 118;

// A mouse drag over the plot: the band chosen becomes the displayed range
// and every slot is reloaded; 1 then, 0 for a click (no band: the values
// under the pointer are shown).
int apply_range_selection();
// Follows the drag with the band; x1 and x2 get its two columns.
void select_range(int& x1, int& x2);
void draw_selection_band(int x0, int y0, int x1, int y1);
void draw_range_overview(float prev_high, float prev_low, float chosen_high, float chosen_low,
                         int left, int top, int right, int bottom);
