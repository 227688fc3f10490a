// Application core: the workspace and its slots, start-up and shutdown, the
// workspace command loop, range selection and peak margins, and the small
// file and string routines every subsystem uses.
// Sections: constants and records; the workspace; slots; start-up;
// command loop; range selection; file and string utilities.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// ---------------------------------------------------------------------------
// Constants and records
// ---------------------------------------------------------------------------

constexpr int MAX_SLOTS = 11;
constexpr int MAX_SAMPLES = 250;
constexpr int PEAK_LIMIT = 60;
constexpr int TITLE_SIZE = 80;
constexpr int PATH_SIZE = 80;
constexpr int MAX_INTERVALS = 10;

struct SpectrumSlot {
  uint16_t* samples;      // MAX_SAMPLES cells (allocated once, zero-filled)
  uint16_t y_min;
  uint16_t y_max;
  int16_t n_samples;
  int16_t sample_skip;
  int16_t line_style;
  int16_t line_width;
  int16_t n_peaks;
  float x_low;
  float x_high;
  float y_scale;
  float y_offset;
  uint16_t peak_value[PEAK_LIMIT];
  int16_t peak_wavenumber[PEAK_LIMIT];
  float peak_slope[PEAK_LIMIT];
  char* title;            // TITLE_SIZE characters (allocated once, zero-filled)
};

struct Workspace {
  SpectrumSlot slots[MAX_SLOTS];
  int16_t n_open = 0;
  float range_high = 4400.0f;
  float range_low = 200.0f;
  float prev_range_high = 4400.0f;
  float prev_range_low = 200.0f;
  int16_t zoomed = 0;
  int16_t peak_tolerance = 25;
  int16_t transmittance_mode = 1;
  int16_t x_shift = 0;
  double LN10 = 0.0;
  char home_dir[60] = {};
  int16_t home_drive = 0;
  float search_high[MAX_INTERVALS] = {};
  float search_low[MAX_INTERVALS] = {};
  char path_scratch[78] = {};
  char text_scratch[129] = {};
};

// The one shared state, and the per-slot tables beside the slot table.
extern Workspace ws;
extern char* source_path[MAX_SLOTS];        // PATH_SIZE buffers; "" = no spectrum
extern int32_t library_entry[MAX_SLOTS];
extern const int16_t slot_colour[21];

// Command-loop state (held by the loop, reset by allocate_slots).
struct CommandLoopState {
  int16_t active = 0;
  int16_t active_only = -1;
  int16_t draw_state[MAX_SLOTS] = {};
  int16_t hidden[MAX_SLOTS] = {};
  int16_t page = 0;
  int16_t cursor_x = 0;
  uint16_t label_y[MAX_SLOTS] = {};
};
extern CommandLoopState loop_state;

// ---------------------------------------------------------------------------
// Slots
// ---------------------------------------------------------------------------

void allocate_slots();
void reload_slot(int slot_index);
void copy_slot_fields(SpectrumSlot& destination, const SpectrumSlot& source);
void swap_slots(int a, int b);

// ---------------------------------------------------------------------------
// Start-up, configuration and shutdown
// ---------------------------------------------------------------------------

constexpr int32_t TITLE_LENGTH = 200;
extern const char* const CRITICAL_ERROR_TEXTS[16];

// The whole start-up sequence; does not return.
[[noreturn]] void run_program_start();
void start_graphics();
int read_configuration();
void edit_configuration();
uint32_t title_checksum(const char* path);
void critical_error_handler(int error_code, int device_word);
[[noreturn]] void shut_down();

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
int draw_solid(int state, int slot);
int draw_dotted(int state, int slot);
int erase_curve(int state, int slot);
void full_redraw();

// ---------------------------------------------------------------------------
// Range selection, zoom and peak margins
// ---------------------------------------------------------------------------

constexpr float MIN_RANGE_WIDTH = 1.0f;
constexpr int BAND_COLOUR = 14;
constexpr int OVERVIEW_WIDTH = 200;
constexpr int OVERVIEW_BOTTOM = 118;
constexpr float MIN_MARGIN_WIDTH = 10.0f;

int apply_range_selection();
void select_range(int& x1, int& x2);
void draw_selection_band(int x0, int y0, int x1, int y1);
void draw_range_overview(float prev_high, float prev_low, float chosen_high, float chosen_low,
                         int left, int top, int right, int bottom);
int peak_margin_dialog(float* high, float* low);

// ---------------------------------------------------------------------------
// File and string utilities
// ---------------------------------------------------------------------------

constexpr int HEAP_RESERVE = 1000;
constexpr int NUMBER_LINE_SIZE = 80;
constexpr int COPY_UNIT = 1024;
constexpr int RANGE_COPY_UNIT = 512;

char* read_number_line(int handle, double& value, char* buffer);
int read_text_line(int handle, char* buffer, int max);
char* get_extension(const char* path, char* out);
// JCAMP-DX files are as often named .JDX or .JCM as .DX: the three count
// alike wherever the program tests for a JCAMP file.
bool is_jcamp_extension(const char* upper_extension);
int is_spectrum_file(const char* path);
int is_library_file(const char* path);
int is_computed_result(const char* path);
char* strip_extension(const char* name, char* out);
char* file_name_of(char* out, const char* path);
int copy_string(const char* source, char* destination);
void copy_bytes(const void* source, void* destination, uint16_t count);
int copy_file(const char* source, const char* destination);
int move_file(const char* source, const char* destination);
int delete_entry(DosFind& entry);
int32_t offset_after_lines(int handle, int count);
int copy_file_range(int source, int destination, int32_t start, int32_t end);
int memory_budget(int32_t wanted, int32_t size);
// Pauses for whole seconds (presents the screen first).
void pause_seconds(int seconds);
