// Screen and input toolkit: the screen layout, the status line and the
// function-key bar with every page of the program, keyboard and mouse input,
// prompts and line input, the help and text viewer, screen rectangles saved
// to files and the screen saver.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// ---------------------------------------------------------------------------
// Key codes and the mouse
// ---------------------------------------------------------------------------

using KeyCode = int32_t;
constexpr KeyCode MOUSE_RIGHT = 0x0000FFFD;
constexpr KeyCode MOUSE_CLICK = 0x0000FFFE;
constexpr KeyCode MOUSE_DOUBLE = 0x0000FFFF;

constexpr KeyCode KEY_ENTER = 0x1C0D;
constexpr KeyCode KEY_ESC = 0x011B;
constexpr KeyCode KEY_F1 = 0x3B00;
constexpr KeyCode KEY_F2 = 0x3C00;
constexpr KeyCode KEY_F3 = 0x3D00;
constexpr KeyCode KEY_F4 = 0x3E00;
constexpr KeyCode KEY_F5 = 0x3F00;
constexpr KeyCode KEY_F6 = 0x4000;
constexpr KeyCode KEY_F7 = 0x4100;
constexpr KeyCode KEY_F8 = 0x4200;
constexpr KeyCode KEY_F9 = 0x4300;
constexpr KeyCode KEY_F10 = 0x4400;
constexpr KeyCode KEY_SHIFT_F1 = 0x5400;
constexpr KeyCode KEY_SHIFT_F3 = 0x5600;
constexpr KeyCode KEY_SHIFT_F4 = 0x5700;
constexpr KeyCode KEY_SHIFT_F6 = 0x5900;
constexpr KeyCode KEY_SHIFT_F9 = 0x5C00;
constexpr KeyCode KEY_SHIFT_F10 = 0x5D00;
constexpr KeyCode KEY_ALT_F9 = 0x7000;
constexpr KeyCode KEY_UP = 0x4800;
constexpr KeyCode KEY_DOWN = 0x5000;
constexpr KeyCode KEY_LEFT = 0x4B00;
constexpr KeyCode KEY_RIGHT = 0x4D00;
constexpr KeyCode KEY_HOME = 0x4700;
constexpr KeyCode KEY_END = 0x4F00;
constexpr KeyCode KEY_PGUP = 0x4900;
constexpr KeyCode KEY_PGDN = 0x5100;
constexpr KeyCode KEY_GRAY_PLUS = 0x4E2B;
constexpr KeyCode KEY_CTRL_C = 0x2E03;
constexpr KeyCode KEY_CTRL_ENTER = 0x1C0A;
constexpr KeyCode KEY_SPACE = 0x3920;
// "+" and "-" on the main keyboard and, with Shift, "=" and "_" beside them.
constexpr KeyCode KEY_PLUS = 0x0D2B;
constexpr KeyCode KEY_EQUALS = 0x0D3D;
constexpr KeyCode KEY_MINUS = 0x0C2D;
constexpr KeyCode KEY_UNDERSCORE = 0x0C5F;
// Shift with the grey cursor keys gives the keypad digits' words.
constexpr KeyCode KEY_SHIFT_UP = 0x4838;
constexpr KeyCode KEY_SHIFT_DOWN = 0x5032;
constexpr KeyCode KEY_SHIFT_HOME = 0x4737;
constexpr KeyCode KEY_SHIFT_END = 0x4F31;
constexpr KeyCode KEY_SHIFT_PGUP = 0x4939;
constexpr KeyCode KEY_SHIFT_PGDN = 0x5133;

#pragma pack(push, 1)
struct MouseState {
  uint8_t left;
  uint8_t right;
  uint8_t middle;
  uint16_t x;
  uint16_t y;
};
#pragma pack(pop)
static_assert(sizeof(MouseState) == 7);

extern int16_t mouse_present;
extern MouseState mouse_state;
extern const uint16_t MOUSE_ARROW[32];

constexpr int IDLE_SECONDS = 240;
constexpr int DOUBLE_CLICK_WAIT_MS = 550;

// Resets the mouse driver: 1 when a mouse is there, -1 when none.
int mouse_reset();
void mouse_show();
void mouse_hide();
void mouse_read(MouseState& state);
// The presses of button since the last call, as the mouse driver counts.
int mouse_presses(int button);
void mouse_set_x_range(int min_x, int max_x);
void mouse_set_y_range(int min_y, int max_y);
void mouse_set_cursor_shape(int hot_x, int hot_y, const uint16_t* masks);
// The mouse start-up of the application core: reset, arrow, ranges.
void start_mouse();

// ---------------------------------------------------------------------------
// Screen layout, status line and key bar
// ---------------------------------------------------------------------------

struct ScreenLayout {
  int16_t max_x;
  int16_t max_y;
  int16_t bar_top;
  int16_t plot_bottom;
  int16_t plot_left;
  int16_t plot_top;
  int16_t plot_right;
  int16_t plot_centre_x;
  int16_t list_capacity;
};
extern ScreenLayout layout;
// Computes every field from the open graphics mode and the font.
void compute_layout();

struct KeyBar {
  int16_t key_count;
  int16_t line_count;
  const char* labels[3][12];
  KeyCode codes[12];
};

extern const KeyBar BAR_EMPTY;
extern const KeyBar BAR_WORKSPACE_1;
extern const KeyBar BAR_WORKSPACE_2;
extern const KeyBar BAR_WORKSPACE_3;
extern const KeyBar BAR_BROWSER;
extern const KeyBar BAR_LIBRARY;
extern const KeyBar BAR_HIGH_MARGIN;   // its Enter caption is the buffer below
extern const KeyBar BAR_LOW_MARGIN;
extern char high_margin_prompt[30];
extern char low_margin_prompt[30];
extern const KeyBar BAR_CONVERT;
extern const KeyBar BAR_PRINT;
extern const KeyBar BAR_VIEWER;
extern const KeyBar BAR_SEARCH_MENU;
extern const KeyBar BAR_SEARCH_LIBRARY;
extern const KeyBar BAR_SEARCH_DIRECTORY;
extern const KeyBar* const BAR_WORKSPACE[3];

// Draws keys first..end-1 of the bar on the bottom band; returns end.
int draw_key_bar(int text_colour, int fill_colour, int first, int end, const KeyBar& bar);
void draw_bar_key(int text_colour, int fill_colour, int i, int x0, int y0, int x1, int y1,
                  const KeyBar& bar);
// The key code of the bar key at column x (flashed), KEY_ENTER for a bar
// without keys.
KeyCode key_bar_click(int flash_text, int flash_fill, int text_colour, int fill_colour, int x,
                      int y, const KeyBar& bar);
void show_status(int text_colour, int fill_colour, const char* text);
// The status line of a long operation's progress (a file searched): drawn
// now when the screen is next to be shown (display_present_due), else kept
// until show_kept_status draws it or the next status line, which covers
// it, is shown. The operation shows what is kept before it ends.
void show_status_when_due(int text_colour, int fill_colour, const char* text);
void show_kept_status();
void draw_list_frame(int after_colour, int line_colour);
void draw_list_divider(int after_colour, int line_colour);

// ---------------------------------------------------------------------------
// Keyboard and mouse input
// ---------------------------------------------------------------------------

// Waits for a key or a click (the screen saver after IDLE_SECONDS): the
// key's word, or MOUSE_CLICK, MOUSE_DOUBLE or MOUSE_RIGHT with state read.
KeyCode poll_input(bool double_click_wait, MouseState& state);
// poll_input with a click on the bar taken as its key, a right click as
// Esc and a double click as Enter: a key code (MOUSE_CLICK elsewhere).
KeyCode wait_key(bool double_click_wait, const KeyBar& bar);

// ---------------------------------------------------------------------------
// Prompts and line input
// ---------------------------------------------------------------------------

// Asks on the status line; returns answer, the line typed or "ESC" (so
// capacity is at least 4). capacity: the size of the answer buffer,
// terminator included; the editor refuses (beeps at) characters that would
// not fit.
char* prompt_line(int text_colour, int fill_colour, const char* prompt, char* answer,
                  int capacity);
// The line editor at the pen: returns answer (capacity bytes, at least 4),
// the line typed or "ESC".
char* read_line(char* answer, int capacity);
void put_char(char ch);
// Asks for a destination file name, default_extension added when it has
// none; returns answer (capacity bytes), the name or "ESC".
// folder: when given, the answer must be a plain name (no drive, no
// backslash or slash, no ..) and is checked and created inside that folder;
// a name that would leave it is refused and asked again.
char* ask_destination(char* answer, int capacity, const char* default_extension,
                      const char* folder = nullptr);

// ---------------------------------------------------------------------------
// Help and text viewer
// ---------------------------------------------------------------------------

struct TextWindow {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
  int16_t fill_colour;
  int16_t frame_colour;
};
extern TextWindow text_window;

// Shows a help or text file in the window until Esc; returns 0, the file
// missing or not.
int view_text_file(const char* path, const TextWindow& window);
void clear_text_window(const TextWindow& window);
void draw_text_lines(int first_line, int column, int line_count, const char* text,
                     const TextWindow& window);
// The number of line feeds in the first length bytes of text.
int count_lines(int length, const char* text);
// Copies the line at position into line_buffer (90 bytes; a longer line is
// cut), without carriage returns; returns the position after its line feed.
int next_line(char* line_buffer, const char* text, int position);
void erase_text_row(int y, const TextWindow& window);
void print_text_file(int handle);
// Reads up to and including the next line feed, at most max bytes (buffer:
// max + 1); returns the count read, or -1 at the end of the file.
int read_print_line(int handle, char* buffer, int max);

// ---------------------------------------------------------------------------
// Screen image save and screen saver
// ---------------------------------------------------------------------------

constexpr int SAVER_BLOCK = 20;

// The side of the largest square tile of the rectangle whose image fits in
// the free heap beside a reserve; 0 when none fits.
int tile_side(int x0, int y0, int x1, int y1);
// Writes the rectangle to path in square tiles: the tile side used (for
// restore_screen_rect), or 0 when it could not be written.
int save_screen_rect(int x0, int y0, int x1, int y1, const char* path);
// Puts a rectangle save_screen_rect wrote back in write mode `mode`: 0, or
// -1 when side is 0 or the file cannot be read back whole.
int restore_screen_rect(int x0, int y0, int x1, int y1, int side, const char* path, int mode);
// Deletes a file save_screen_rect wrote once its screen is back. A saved
// screen still in use when the program ends is deleted then.
void discard_screen_save(const char* path);
using SaverStep = int (*)(int& x, int& y);
// Saves the screen and runs step until a key or the mouse moves, then puts
// the screen back: step's last result, or -1 when the screen could not be
// saved (nothing is done then).
int run_screen_saver(SaverStep step);
// Moves the screen saver's block one step from (x, y) (-1: a random start):
// 0, or -1 when no block fits in memory.
int saver_step(int& x, int& y);
void saver_move(int& x, int& y, int a);
