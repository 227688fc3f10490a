// The bottom of the program, just above the platform layer: the records
// and the one shared workspace, the slot table and the slot operations that
// only move data, the string and line routines every subsystem uses,
// pauses, and the services that start graphics and end the program.
// Sections: constants and records; the workspace; slots; start and end;
// string and line routines.
#pragma once

#include <cstdint>
#include <numbers>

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
  // ln 10 (of the float constant 10.0, which is exact), for e^(-A ln 10).
  static constexpr double LN10 = std::numbers::ln10;
  char home_dir[60] = {};
  int16_t home_drive = 0;
  char work_dir[72] = {};   // see work_folder(); "" = the home folder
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

// How the workspace stands on the screen: the active slot, how each curve
// is drawn, the key-bar page. The command loop owns it; the search and the
// workspace redraw read it; allocate_slots resets it.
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

// Points every slot at its zeroed buffers (samples, title, source path);
// no spectrum is open and loop_state is cleared.
void allocate_slots();
// The workspace as the program starts it, before the configuration is read:
// the default range, tolerance and mode, no spectrum open, slots cleared.
// For tools and tests that use the workspace without the start-up.
void reset_workspace();
void copy_slot_fields(SpectrumSlot& destination, const SpectrumSlot& source);
// Exchanges two slots' fields, samples and the first 72 title characters.
void swap_slots(int a, int b);

// ---------------------------------------------------------------------------
// Start and end
// ---------------------------------------------------------------------------

// Opens graphics, or prints " Graphics System Error: ..." and exits with 1.
void start_graphics();
// The orderly exit: home drive and folder, graphics closed, exit code 0.
[[noreturn]] void shut_down();
// Pauses for whole seconds (presents the screen first).
void pause_seconds(int seconds);

// The folder of this program's work files (the browser's listing and its
// sort, the sort buckets, the match list, saved pieces of the screen): the
// home folder, or, while another program holds the home, the first free
// one of its subfolders TVWORK.1 ... TVWORK.9, so that two programs on one
// home never write each other's work files.
const char* work_folder();
// At start-up, after home_dir is recorded: takes the home or a free
// subfolder for this program. false when every one is held.
bool claim_work_folder();

// ---------------------------------------------------------------------------
// String and line routines
// ---------------------------------------------------------------------------

constexpr int HEAP_RESERVE = 1000;
constexpr int NUMBER_LINE_SIZE = 80;

// Reads a line as read_text_line (buffer: NUMBER_LINE_SIZE + 1 bytes) and
// sets value to the number it starts with (0.0 for none); returns buffer.
char* read_number_line(int handle, double& value, char* buffer);
// Reads one line's printable bytes, at most max (buffer: max + 1 bytes);
// returns how many were kept, or -1 for none (empty line, end of file).
int read_text_line(int handle, char* buffer, int max);
// The upper-cased extension of the last name in path (out: as long as
// path); returns out, "" when there is none or for "..".
char* get_extension(const char* path, char* out);
// JCAMP-DX files are as often named .JDX or .JCM as .DX: the three count
// alike wherever the program tests for a JCAMP file. True for those three.
bool is_jcamp_extension(const char* upper_extension);
// 1 when the extension is SP or a JCAMP-DX one, else 0.
int is_spectrum_file(const char* path);
// 1 when the extension is DLB, else 0.
int is_library_file(const char* path);
// 1 when the extension is CAL (a sum or difference), else 0.
int is_computed_result(const char* path);
// The name up to its first '.' (out: as long as name); returns out.
char* strip_extension(const char* name, char* out);
// The part of path after its last backslash (out: as long as path; a
// leading backslash is kept); returns out.
char* file_name_of(char* out, const char* path);
// Copies the string with its terminator (destination: strlen + 1 bytes);
// returns the length copied.
int copy_string(const char* source, char* destination);
void copy_bytes(const void* source, void* destination, uint16_t count);
// Seeks to the start and past count line feeds (or to the end); returns the
// position reached.
int32_t offset_after_lines(int handle, int count);
// An element count below free-heap / size that leaves HEAP_RESERVE bytes
// free, at most wanted; -1 when not even one element fits so.
int memory_budget(int32_t wanted, int32_t size);
