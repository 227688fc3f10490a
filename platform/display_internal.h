// Shared pieces of the screen side of the platform layer: the framebuffer,
// the font, presentation, the teletype, the input queues and the script.
// Only platform/graphics*, font*, display_*, input*, script*, clock* and
// platform_init include this (and the platform's own tests).
#pragma once

#include <cstdint>
#include <string>

namespace gfx {

constexpr int SCREEN_WIDTH = 640;
constexpr int VGA_HEIGHT = 480;
constexpr int EGA_HEIGHT = 350;
constexpr int MAX_PIXELS = SCREEN_WIDTH * VGA_HEIGHT;

// --- framebuffer (graphics_state.cpp) --------------------------------------
extern uint8_t frame[MAX_PIXELS];
extern int frame_height;          // 480 or 350 while graphics is open
extern bool graphics_open_now;
extern bool graphics_ever_opened; // decides where console text goes
// Bumped by every drawing operation; presentation compares it.
extern uint32_t draw_generation;

// The 16 standard EGA/VGA colours as 0xRRGGBB.
extern const uint32_t EGA_PALETTE[16];

// --- font (font8x8.cpp) ----------------------------------------------------
// Eight rows of one glyph, bit 7 the leftmost pixel; glyphs the font does
// not draw come back as a small hollow box so they are visible.
const uint8_t* font_glyph(unsigned char c);
bool font_has_glyph(unsigned char c);

// --- video backends --------------------------------------------------------
enum class Video { WINDOW, HEADLESS };
Video video_kind();              // from TELVAN_VIDEO, read once

// The SDL window (display_window.cpp). window_open fails when no display
// can be opened; the reason is kept for graphics_error_text.
bool window_open();
bool window_is_open();
void window_close();
const char* window_failure_reason();
struct Picture {
  const uint8_t* pixels;   // colour indices, row-major
  int width, height;
};
// Shows the picture scaled to the window; pointer drawn over it when asked.
void window_show(const Picture& picture, bool with_pointer, int pointer_x, int pointer_y);
// Reads pending window events into the key queue, the mouse and the quit flag.
void window_pump_events();
// The same, after waiting up to timeout_ms for the first event (the
// program waits for input and nothing is pending).
void window_wait_events(int timeout_ms);

// Placement of the picture in an output of any size (display_fit.cpp):
// the largest size that fits with the aspect kept, centred.
struct FitArea {
  int x = 0, y = 0, w = 0, h = 0;
};
FitArea fitted_picture_area(int out_w, int out_h, int pic_w, int pic_h);
// The picture pixel under an output position, clamped to the picture.
void picture_pixel_at(const FitArea& area, int pic_w, int pic_h, double out_x, double out_y, int* x, int* y);
// For tests: presentations so far, and the last picture shown (0xRRGGBB
// with the pointer, row-major at the picture's width).
int window_present_count();
const uint32_t* window_shown_pixels();

// --- presentation (display_present.cpp) ------------------------------------
// What the screen shows now: the framebuffer, or the teletype while
// graphics is closed (after it was opened once).
Picture current_picture();
// Presents when something changed (the picture, or the pointer) and the
// last presentation is at least ~16 ms old (force: without that wait).
void present_if_due(bool force);
// Called whenever the pointer's visibility or position changes.
void pointer_changed();

// --- PNG writer (display_png.cpp) ------------------------------------------
bool write_png_atomically(const char* path, const Picture& picture);

// --- teletype (display_teletype.cpp) ---------------------------------------
constexpr int TTY_COLUMNS = 80;
constexpr int TTY_ROWS = 25;
constexpr int TTY_CELL_HEIGHT = 16;   // each font row drawn twice
void teletype_write(const char* text, int length);
Picture teletype_picture();
void teletype_clear();
std::string teletype_row(int row);   // the text of one row, trailing blanks cut (tests)

// --- input (input_*.cpp) ---------------------------------------------------
void key_queue_push(uint16_t word);
bool key_queue_empty();
uint16_t key_queue_pop();
void key_queue_clear();

// The live mouse, fed by window events (positions in framebuffer pixels).
void mouse_live_motion(int x, int y);
// clicks: the window's count of quick presses in a row (1 single, 2 the
// second press of a double click ...).
void mouse_live_button(int button, bool down, int clicks);
// Scripted mouse actions.
void mouse_script_move(int x, int y);
void mouse_script_button(int button, bool down);
bool mouse_pointer_visible();
int mouse_buttons_held();   // driver bits: 1 left, 2 right, 4 middle
void mouse_pointer_position(int* x, int* y);
const uint16_t* mouse_cursor_masks();   // 32 words
void mouse_cursor_hot_spot(int* x, int* y);

// Set when the window was closed; the next wait for input quits.
extern bool quit_requested;
void call_quit_handler();

// Kinds of input calls, for the script and for idle detection.
// KEY_TAKE: a key read that finds a key waiting (never a wait).
enum class Poll { KEY_TEST, KEY_READ, KEY_TAKE, MOUSE_READ, MOUSE_PRESSES };
// Whether the program is idle at a poll: a key test or mouse read in a
// polling loop (mouse read after key test, key test after the mouse calls,
// nothing drawn between), a blocking key read, or a long run of key tests
// with nothing drawn by a program that never set up the mouse. A key test
// between the records of a long operation is not idle.
enum class Idle { NO, POLL_LOOP, KEYS_ONLY };
// Every input call goes through here first: ends the print job, pumps the
// window, presents when due, advances the script, and calls the quit
// handler when the window was closed and the program is idle.
Idle input_poll(Poll kind);
extern bool mouse_was_reset;
// The window saw an event (live polling sleeps only after a quiet spell).
void note_input_activity();

// --- script (script_run.cpp) -----------------------------------------------
// Delivers the script's next events for this poll. waiting: the program is
// idle at this poll (see input_poll).
void script_step(Poll kind, Idle idle);
// Key test: true when the next event is a key (false once after a wait).
bool script_key_ready();
bool script_front_is_key();
uint16_t script_take_key();
void script_append_key(uint16_t word);

// --- clock (clock.cpp) -----------------------------------------------------
int64_t real_ms();   // monotonic milliseconds

}  // namespace gfx
