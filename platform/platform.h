// The platform layer: the one place that touches Linux, SDL and libc I/O.
//
// Everything above this header speaks the machine the program was written
// for: a 16-colour EGA/VGA framebuffer with the usual graphics-library state,
// BIOS key words, a mouse driver with press counters, DOS drives, paths,
// handles and directory searches, a modelled 64 KiB near heap, a PRN device
// and a clock. Sections:
//   1. start-up and the quit hook
//   2. graphics (framebuffer, state, primitives, images, text)
//   3. display backends and presentation (window, headless PNG, teletype)
//   4. keyboard and mouse
//   5. scripted input (tests and scripted runs)
//   6. DOS services: drives, paths, handles, directory search, errors
//   7. near heap, processes, clock, random numbers
#pragma once

#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------
// 1. Start-up and the quit hook
// ---------------------------------------------------------------------------

// Reads the environment once (TELVAN_DRIVES, TELVAN_HOME, TELVAN_VIDEO,
// TELVAN_DISPLAY, TELVAN_SCRIPT, TELVAN_FREE_HEAP, TELVAN_PRINTER, and the
// drive/directory handed down by a parent). Idempotent; every other entry
// point calls it, so calling it explicitly is optional.
void platform_init();

// Called when the window is closed or the input script has run out, at the
// program's next input poll. The program installs the steps of its orderly
// exit here; the default ends the process with exit code 0.
using QuitHandler = void (*)();
void platform_set_quit_handler(QuitHandler handler);

// Ends the process with the given exit code (flushes PRN, closes the window).
[[noreturn]] void platform_exit(int code);

// ---------------------------------------------------------------------------
// 2. Graphics
// ---------------------------------------------------------------------------

enum Colour : int {
  BLACK = 0, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY,
  DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE
};

enum LineStyle : int { SOLID_LINE = 0, DOTTED_LINE = 1, CENTER_LINE = 2, DASHED_LINE = 3, USERBIT_LINE = 4 };
constexpr int NORM_WIDTH = 1;
constexpr int THICK_WIDTH = 3;

enum FillPattern : int { EMPTY_FILL = 0, SOLID_FILL = 1 };

enum WriteMode : int { COPY_PUT = 0, XOR_PUT = 1 };

// Result codes of graphics_open (0 = success), with texts from
// graphics_error_text, as the graphics library's error codes are.
constexpr int GR_OK = 0;
constexpr int GR_NOT_DETECTED = -2;   // no display could be opened
constexpr int GR_NO_MEMORY = -5;

// Opens graphics on the backend chosen by TELVAN_VIDEO ("window", the
// default, or "headless") in the mode chosen by TELVAN_DISPLAY ("vga", the
// default, 640x480; "ega", 640x350). Clears the screen, resets all state
// (full-screen viewport with clipping, colour 15, background 0, solid thin
// lines, solid fill in colour 15, copy mode, pen at 0,0).
int graphics_open();
const char* graphics_error_text(int code);
// Back to the text screen (the teletype console); the framebuffer is lost.
void graphics_close();
bool graphics_is_open();

int get_max_x();   // 639
int get_max_y();   // 479 (VGA) or 349 (EGA)

struct Viewport {
  int left, top, right, bottom;
  bool clip;
};
void set_viewport(int left, int top, int right, int bottom, bool clip);
Viewport get_viewport();
void clear_device();    // whole screen to the background colour, viewport reset, pen 0,0
void clear_viewport();  // current viewport to the background colour, pen 0,0

void set_colour(int colour);
int get_colour();
void set_bk_colour(int colour);
int get_bk_colour();

// style: a LineStyle; pattern: the 16-bit pattern of USERBIT_LINE;
// thickness: NORM_WIDTH or THICK_WIDTH.
void set_line_style(int style, unsigned pattern, int thickness);
struct LineSettings {
  int style;
  unsigned pattern;
  int thickness;
};
LineSettings get_line_style();
void set_fill_style(int pattern, int colour);
void set_write_mode(int mode);
int get_write_mode();

// Coordinates below are relative to the current viewport. The write mode
// applies to lines, rectangles and polygons; bars, clearing, pixels, text
// and images (which take their own mode) always copy. A run of line_to /
// line_rel calls is one polyline: the line pattern runs on along it and no
// pixel of it is drawn twice, so exclusive-or drawing of the same run twice
// restores the screen.
void move_to(int x, int y);
void move_rel(int dx, int dy);
int get_x();
int get_y();
void line(int x1, int y1, int x2, int y2);
void line_to(int x, int y);
void lines_to(int n_points, const int* xy_pairs);   // line_to through each point in turn
void line_rel(int dx, int dy);
void rectangle(int left, int top, int right, int bottom);
void bar(int left, int top, int right, int bottom);            // filled, no outline
void fill_poly(int n_points, const int* xy_pairs);             // filled, outlined
void put_pixel(int x, int y, int colour);
int get_pixel(int x, int y);

// Image blocks: a small header with width and height, then 4 bits a pixel.
// image_size answers -1 for a block of 64 KiB or more, as a 16-bit
// allocator would, and callers then choose smaller pieces.
constexpr int32_t IMAGE_TOO_LARGE = -1;
int32_t image_size(int left, int top, int right, int bottom);
void get_image(int left, int top, int right, int bottom, void* block);
void put_image(int left, int top, const void* block, int write_mode);

// Text in the built-in 8x8 font, drawn in the current colour with the
// text's top-left corner at the point. out_text draws at the pen and moves
// it right by the text's width.
void out_text_xy(int x, int y, const char* text);
void out_text(const char* text);
int text_width(const char* text);
int text_height(const char* text);

// Read-only view of the framebuffer (one colour index a byte, row-major,
// 640 wide, get_max_y()+1 high), for tests and the PNG writer.
const uint8_t* framebuffer();

// ---------------------------------------------------------------------------
// 3. Display backends and presentation
// ---------------------------------------------------------------------------

// Drawing never waits for the screen. The layer presents the framebuffer by
// itself whenever the program waits for or tests for input, and when it
// pauses; display_present() shows what changed now. An unchanged picture
// is not presented again. Presentation during long operations is
// throttled to about 60 a second.
void display_present();
// True when a window shows the picture and a frame has passed since it was
// last presented: what is drawn now is seen at the next test for input.
// Headless, and with no window, false: the picture is only looked at once
// the program waits. Long operations draw their progress only when due.
bool display_present_due();

// Writes what the screen shows now (the framebuffer, or the teletype console
// while graphics is closed) to a PNG file. Returns false on failure.
bool display_save_png(const char* path);

// Reads a whole host file (a path as the shell gives it to a tool, not a
// DOS path) into bytes. Returns false, with errno's text in `why`, when it
// cannot be read.
bool host_file_read(const char* path, std::string& bytes, std::string& why);

// Writes a picture of the 16 EGA colours (one colour index a byte,
// row-major, any size) to a PNG file, beside the target and renamed over
// it. For tools that draw pictures of their own, such as printed pages.
bool png_write_indexed(const char* path, const uint8_t* pixels, int width, int height);
// The eight rows of one glyph of the built-in 8x8 font, bit 7 the leftmost
// pixel, for drawing text at another scale than the screen's.
const uint8_t* font_glyph_rows(unsigned char c);

// The text screen: an 80-column teletype (printable characters, CR, LF,
// backspace, tab, bell). In a program started by this one with graphics
// closed, and in our command-line tools, it is the process's standard output.
void console_write(const char* text);
// Reads one line typed on the text screen (without its line end) into buf;
// returns its length, or -1 at the end of input.
int console_read_line(char* buf, int size);

// ---------------------------------------------------------------------------
// 4. Keyboard and mouse
// ---------------------------------------------------------------------------

// BIOS keyboard: true when a key word is waiting. Tests and presents.
bool bios_key_waiting();
// Waits for and removes the next key word (scan code high, character low).
uint16_t bios_read_key();
// Long operations (a search over files or library records) mark themselves
// busy while they run. Their key tests then never sleep and never count as
// the program waiting for input: a script's pictures, waits and mouse
// events wait until the operation is over, and the script's end does not
// stop it; keys still reach it, and the window is still looked at and
// presented about 60 times a second. Busy marks nest. A wait for input in
// the middle of one (a prompt, a message) marks itself as a wait, which
// sets the marks aside until it returns.
void platform_busy_begin();
void platform_busy_end();
int platform_busy_depth();
void platform_set_busy_depth(int depth);
class BusyScope {
 public:
  BusyScope() { platform_busy_begin(); }
  ~BusyScope() { platform_busy_end(); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};
class InputWaitScope {
 public:
  InputWaitScope() : depth_(platform_busy_depth()) { platform_set_busy_depth(0); }
  ~InputWaitScope() { platform_set_busy_depth(depth_); }
  InputWaitScope(const InputWaitScope&) = delete;
  InputWaitScope& operator=(const InputWaitScope&) = delete;

 private:
  int depth_;
};

// Maps one SDL-style key event to its BIOS key word: the one table of the
// whole keyboard. key is an SDL keycode (SDLK_*), mods SDL KMOD_* bits.
// Returns 0 for keys that have no BIOS word.
uint16_t bios_key_word(int sdl_keycode, int sdl_mods);

// Mouse driver (INT 33h functions 0, 1, 2, 3, 5, 7, 8, 9).
int mouse_driver_reset();                 // number of buttons, 0 when no mouse
void mouse_driver_show();
void mouse_driver_hide();
void mouse_driver_read(int* buttons, int* x, int* y);  // buttons: bit 0 left, 1 right, 2 middle
int mouse_driver_presses(int button);     // presses since the last call (0 left, 1 right); clears
// True when the last press that mouse_driver_presses counted for the button
// was the second press of a double click: it came within 550 ms of the
// press before (the window's count of quick presses; taps and touchpads
// give two presses too far apart for one poll to see both).
bool mouse_driver_double_press(int button);
void mouse_driver_set_x_range(int min_x, int max_x);
void mouse_driver_set_y_range(int min_y, int max_y);
// masks: 16 screen-mask words then 16 cursor-mask words, bit 15 leftmost.
void mouse_driver_set_cursor(int hot_x, int hot_y, const uint16_t* masks);

// ---------------------------------------------------------------------------
// 5. Scripted input
// ---------------------------------------------------------------------------

// TELVAN_SCRIPT=FILE replaces the live keyboard and mouse with a script and
// makes the clock virtual. script_load_text does the same from a string
// (tests). One command a line:
//   key NAME|0xWORD ...   type TEXT   move X Y   press [right]   release [right]
//   click X Y [right]   dclick X Y   drag X1 Y1 X2 Y2   wait SECONDS   png PATH
// When the script has run out, the next input poll calls the quit handler.
// Headless without a script there is no input: the first wait for input
// calls the quit handler. The full format: docs/scripted-input.md.
void script_load_text(const char* text);
bool script_active();
// Injects one key word at the end of the pending input (tests).
void script_push_key(uint16_t word);

// ---------------------------------------------------------------------------
// 6. DOS services
// ---------------------------------------------------------------------------

// DOS error numbers (as DOS and the C library of the time number them).
enum DosError : int {
  DOS_OK = 0,
  DOS_ENOENT = 2,      // "No such file or directory"
  DOS_ENOPATH = 3,     // "Path not found"
  DOS_EMFILE = 4,      // "Too many open files"
  DOS_EACCES = 5,      // "Permission denied"
  DOS_EBADF = 6,       // "Bad file number"
  DOS_ENOMEM = 8,      // "Not enough memory"
  DOS_EINVAL = 19,     // "Invalid argument"
  DOS_ENOTREADY = 21,  // "Drive not ready"
  DOS_EIO = 29,        // "Read fault" / I/O error
  DOS_EEXIST = 80,     // "File already exists"
  DOS_ENOEXEC = 11,    // "Exec format error"
  DOS_ENOTSAME = 17,   // "Not same device" (rename across drives)
  DOS_E2BIG = 20,      // "Arg list too big"
  DOS_ENOSPC = 28,     // "No space left on device"
  DOS_ENAME = 123,     // "Invalid file name"
};
int dos_last_error();
void dos_set_last_error(int error);
const char* dos_error_text(int error);   // the standard texts

// Critical errors (drive not ready, write protect, I/O error, device error):
// the handler is called inside the failing call with the error code (low
// byte: 0 write protect, 2 drive not ready, 10 write fault, 11 read fault,
// 12 general failure...) and the device word (bit 15 set for a device that
// is not a disk; low byte the drive number, 0 = A). The operation then fails.
using CriticalErrorHandler = void (*)(int error_code, int device_word);
void dos_set_critical_error_handler(CriticalErrorHandler handler);

// Drives: 0 = A. Defaults C: = TELVAN_HOME (or the start-up directory),
// D: = $HOME, E: = /; TELVAN_DRIVES="C=/path;D=/other" replaces the map.
int dos_get_drive();
// Makes the drive current when it is mapped; returns the number of drive
// letters (26). The caller checks dos_get_drive() to see whether it took.
int dos_set_drive(int drive);
// Replaces the drive map (same syntax as TELVAN_DRIVES); resets every
// drive's current directory to its root and makes the first mapped drive
// current. For tests and tools.
void dos_set_drive_map(const char* map);
// The host folder of a drive, or nullptr when the letter is unmapped.
const char* dos_drive_folder(int drive);
void dos_set_volume_label(int drive, const char* label);

// Current directory of a drive (0 = current drive, 1 = A ...) as a full DOS
// path "C:\DIR\SUB" (the root is "C:\"). Returns 0, or -1 with the error.
int dos_get_cwd(char* buf, int size);
int dos_get_drive_cwd(int drive_plus_one, char* buf, int size);
int dos_chdir(const char* path);

// Resolves a DOS path to its host path (for diagnostics and tests only).
// Returns false when the path leaves its drive or a folder on the way is
// missing.
bool dos_host_path(const char* dos_path, char* host, int size);

// File handles. Handles are buffered: byte-at-a-time reads cost no system
// call per byte. Paths are DOS paths: drive optional, \ or /, any case.
constexpr int DOS_READ = 0;
constexpr int DOS_WRITE = 1;
constexpr int DOS_READWRITE = 2;
constexpr int DOS_APPEND = 0x08;   // or-ed with DOS_WRITE/READWRITE: writes go to the end
constexpr int DOS_SEEK_SET = 0;
constexpr int DOS_SEEK_CUR = 1;
constexpr int DOS_SEEK_END = 2;

constexpr uint8_t FA_RDONLY = 0x01;
constexpr uint8_t FA_HIDDEN = 0x02;
constexpr uint8_t FA_SYSTEM = 0x04;
constexpr uint8_t FA_LABEL = 0x08;
constexpr uint8_t FA_DIREC = 0x10;
constexpr uint8_t FA_ARCH = 0x20;

int dos_open(const char* path, int mode);                 // handle >= 0, or -1
int dos_create(const char* path, uint8_t attributes);     // truncates an existing file
int dos_create_new(const char* path, uint8_t attributes); // fails with DOS_EEXIST when it exists
int dos_read(int handle, void* buf, unsigned count);      // bytes read, 0 at end, -1 error
int dos_read_byte(int handle);                            // 0..255, or -1 at end / error
// Reads without copying: *data points at up to count bytes at the handle's
// position, inside the handle's own buffer and valid until the next call
// on the handle; the position moves past them. Returns how many (fewer
// than asked where the buffer ends, 0 at the end of the file), or -1.
int dos_read_view(int handle, const uint8_t** data, unsigned count);
int dos_write(int handle, const void* buf, unsigned count); // bytes written, -1 error
int32_t dos_seek(int handle, int32_t offset, int whence); // new position, or -1
int32_t dos_tell(int handle);
int32_t dos_length(int handle);
int dos_eof(int handle);                                  // 1 at end of file, 0 not, -1 error
int dos_close(int handle);
int dos_get_ftime(int handle, uint16_t* time, uint16_t* date);
int dos_set_ftime(int handle, uint16_t time, uint16_t date);
int dos_delete(const char* path);
int dos_rename(const char* old_path, const char* new_path);
// Puts new_file in the place of target in one step (the host's rename), the
// way a file is replaced without ever being lost: target, when it exists,
// is an ordinary file that is not read-only; both on one drive. new_file's
// name is gone afterwards; target keeps its own host name (an alias stays
// an alias) and its permissions. A write-type call.
int dos_replace(const char* new_file, const char* target);
int dos_mkdir(const char* path);
int dos_rmdir(const char* path);
int dos_get_attributes(const char* path);                 // attribute byte, or -1
// Holds a folder for the rest of the process, so that another process
// asking for the same folder is refused: 0, or -1 with DOS_EACCES when
// another process holds it (or the error of a folder that is missing).
// Asking again for a folder this process holds answers 0.
int dos_hold_folder(const char* path);

// Fault injection, for tests of what a full or failing disk does: the nth
// write-type call from now (1 = the next) fails with `error` (DOS_ENOSPC or
// DOS_EIO) as the disk would report it. Write-type calls are dos_write,
// dos_create, dos_create_new, dos_close of a handle open for writing,
// dos_rename, dos_replace and dos_delete. nth 0 switches injection off. TELVAN_FAIL_WRITE
// ="N" or "N:EIO" sets it at start-up, for the program and its tools.
void dos_fail_nth_write(int nth, int error);
// The same, but the nth and every later write-type call fail: a disk that
// is full and stays full. TELVAN_FAIL_WRITE="N+" (or "N+:EIO") at start-up.
void dos_fail_writes_from(int nth, int error);
// Write-type calls made since the last dos_fail_nth_write (or start-up), so
// a test can learn how many writes a command makes and fail each in turn.
// TELVAN_WRITE_CALLS=PATH writes a process's count to PATH when it ends.
int dos_write_calls();

// The printer device PRN (dos_open("PRN") in any folder). What is written
// to it forms a job that goes out when the program next waits for input;
// printer_send_job sends it now and tells whether it got through (lp took
// it, or the file of file:PATH has it). Returns 0, or -1 with the reason
// kept for printer_take_problem.
int printer_send_job();
// One line for the status line on why the printer refused or lost the last
// job (how to set up TELVAN_PRINTER when no printer is set up, lp's
// complaint, a file that cannot be written), or nullptr when there is
// nothing to tell; taking it clears it.
const char* printer_take_problem();

// Directory search. A pattern is a DOS path whose last part may hold * and
// ?; attributes as DOS applies them (normal files always; hidden, system
// and directories when asked for; FA_LABEL alone finds the volume label).
struct DosFind {
  uint8_t attributes;
  uint16_t time;
  uint16_t date;
  uint32_t size;
  char name[13];
  void* state;   // owned by the layer; released by the search ending or dos_find_close
};
int dos_find_first(const char* pattern, int attributes, DosFind* found);  // 0, or -1 (DOS_ENOENT)
int dos_find_next(DosFind* found);                                       // 0, or -1 at the end
void dos_find_close(DosFind* found);
// Opens the file the record has just found, as dos_open of its name in the
// searched folder would, without resolving the folder again.
int dos_open_found(const DosFind* found, int mode);

// DOS date and time words.
constexpr uint16_t dos_time_word(int hour, int minute, int second) {
  return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}
constexpr uint16_t dos_date_word(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
constexpr int dos_time_hour(uint16_t t) { return t >> 11; }
constexpr int dos_time_minute(uint16_t t) { return (t >> 5) & 0x3F; }
constexpr int dos_time_second(uint16_t t) { return (t & 0x1F) * 2; }
constexpr int dos_date_year(uint16_t d) { return (d >> 9) + 1980; }
constexpr int dos_date_month(uint16_t d) { return (d >> 5) & 0x0F; }
constexpr int dos_date_day(uint16_t d) { return d & 0x1F; }
static_assert(dos_time_word(13, 45, 30) == 0x6DAF);
static_assert(dos_date_word(1994, 3, 17) == 0x1C71);

// ---------------------------------------------------------------------------
// 7. Near heap, processes, clock, random numbers
// ---------------------------------------------------------------------------

// The modelled near heap: 64 KiB with about 60 000 bytes free at start
// (TELVAN_FREE_HEAP sets the free amount). Buffers the program sizes from
// free memory come from here.
unsigned heap_free_bytes();
void* heap_alloc(unsigned bytes);   // nullptr when it does not fit
void heap_release(void* block);
void heap_set_free_bytes(unsigned bytes);  // tests

// Starts a program from an argument vector (never through a shell) and
// waits for it. argv[0] is a DOS path or a bare name looked up in the
// current directory and the home drive's root. The child gets the drive map
// and the current drive and directory, so our own tools read DOS paths as
// this program means them. While graphics is closed the child's output goes
// to the teletype console and keys typed go to the child.
// Returns the exit code, or -1 with the DOS error when it could not start.
int dos_spawn(const char* const* argv);
// dos_spawn for a program run while graphics stays on the screen: what the
// child writes is taken in, and its last line that is not empty is kept in
// last_line (empty when it wrote nothing), for the status line; its input
// is empty. While graphics is closed it runs as dos_spawn does and
// last_line stays empty.
int dos_spawn_captured(const char* const* argv, char* last_line, int size);

// Clock: seconds since an arbitrary start, and hundredths within the
// second. Under a script the clock is virtual and pauses cost no time.
int32_t clock_seconds();
int clock_hundredths();
void delay_ms(unsigned ms);

// The C library's pseudo-random numbers: 0 .. 32767.
void random_seed(unsigned seed);
int random_next();
