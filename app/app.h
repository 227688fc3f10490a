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
int read_configuration();
void edit_configuration();
uint32_t title_checksum(const char* path);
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

int apply_range_selection();
void select_range(int& x1, int& x2);
void draw_selection_band(int x0, int y0, int x1, int y1);
void draw_range_overview(float prev_high, float prev_low, float chosen_high, float chosen_low,
                         int left, int top, int right, int bottom);
