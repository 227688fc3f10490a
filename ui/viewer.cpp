// The help and text viewer: a framed window over the current screen showing
// a file whose lines carry their own colour byte, scrolled with the cursor
// keys, printed with F8, and the screen put back exactly when it closes.
// Sections: text walking; drawing; printing; the viewer loop.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/core/core.h"
#include "ui/ui.h"

TextWindow text_window = {};

namespace {
constexpr int LINE_BUFFER = 90;   // colour byte and text together at most 89 bytes
constexpr int32_t LARGEST_BLOCK = 0xFFFF;
}  // namespace

// ---------------------------------------------------------------------------
// Text walking
// ---------------------------------------------------------------------------

int count_lines(int length, const char* text) {
  int n = 0;
  for (int i = 0; i < length; ++i)
    if (text[i] == '\n') ++n;
  return n;
}

namespace {
// Copies the line at position into line_buffer without carriage returns;
// bytes beyond the buffer are skipped, not copied. A line ends only at its
// line feed: its first byte is a colour and may be 0 (black), so a zero
// byte is text like any other. kept: the bytes stored.
int copy_line(char* line_buffer, const char* text, int position, int& kept) {
  kept = 0;
  while (text[position] != '\n') {
    const char c = text[position++];
    if (c != '\r' && kept < LINE_BUFFER - 1) line_buffer[kept++] = c;
  }
  line_buffer[kept] = 0;
  return position + 1;
}
}  // namespace

// Callers walk at most as many lines as the text has line feeds.
int next_line(char* line_buffer, const char* text, int position) {
  int kept = 0;
  return copy_line(line_buffer, text, position, kept);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

// Drawn as a solid bar and a thick outline: in copy mode exactly what the
// filled, outlined polygon of the window's corners gives, at a fraction of
// the cost, which keeps page steps well under a millisecond.
void clear_text_window(const TextWindow& window) {
  const int colour = get_colour();
  const LineSettings lines = get_line_style();
  set_line_style(SOLID_LINE, 0, THICK_WIDTH);
  set_fill_style(SOLID_FILL, window.fill_colour);
  bar(window.left, window.top, window.right, window.bottom);
  set_colour(window.frame_colour);
  rectangle(window.left, window.top, window.right, window.bottom);
  set_line_style(lines.style, lines.pattern, lines.thickness);
  set_colour(colour);
}

// A row of solid block characters in the fill colour; the block glyph fills
// its whole cell, so the row is one bar of that many cells.
void erase_text_row(int y, const TextWindow& window) {
  const int w = text_width("a");
  const int cells = (window.right - window.left) / w - 1;
  if (cells <= 0) return;
  set_fill_style(SOLID_FILL, window.fill_colour);
  const int x = window.left + w;
  bar(x, y, x + cells * w - 1, y + text_height("a") - 1);
}

void draw_text_lines(int first_line, int /*column*/, int line_count, const char* text,
                     const TextWindow& window) {
  const int h = text_height("a");
  const int w = text_width("a");
  const int rows = (window.bottom - window.top) / (h + 2);
  const int cut = (window.right - window.left) / w;   // bytes kept, colour byte included
  char line_buffer[LINE_BUFFER];
  int position = 0;
  for (int i = 0; i < first_line + rows - 2 && i < line_count; ++i) {
    int kept = 0;
    position = copy_line(line_buffer, text, position, kept);
    if (i < first_line) continue;
    const int y = window.top + (i - first_line + 1) * (h + 2);
    erase_text_row(y, window);
    erase_text_row(y + h + 2, window);
    if (kept == 0) continue;
    set_colour(static_cast<unsigned char>(line_buffer[0]) & 0x0F);
    if (cut >= 0 && cut < LINE_BUFFER) line_buffer[cut] = 0;
    out_text_xy(window.left + w + 2, y, line_buffer + 1);
  }
}

// ---------------------------------------------------------------------------
// Printing
// ---------------------------------------------------------------------------

int read_print_line(int handle, char* buffer, int max) {
  int n = 0;
  while (n < max) {
    const int c = dos_read_byte(handle);
    if (c < 0) break;
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[n] = 0;
  return n > 0 ? n : -1;
}

namespace {
// What the printer side has to say about a refusal or a lost job stays on
// the status line until a key is pressed, as a printer fault does.
void report_printer_problem() {
  if (const char* problem = printer_take_problem()) {
    show_status(BLUE, LIGHTRED, problem);
    bios_read_key();
  }
}
}  // namespace

// Stops at the first write the printer refuses: the user has been told
// once, and the rest of the text would only be refused again line by line.
void print_text_file(int handle) {
  const int printer = dos_open("PRN", DOS_WRITE);
  if (printer < 0) {
    report_printer_problem();
    return;
  }
  bool written = dos_write(printer, "\x1B" "E", 2) == 2;
  dos_seek(handle, 0, DOS_SEEK_SET);
  char line_buffer[82];
  int n;
  while (written && (n = read_print_line(handle, line_buffer, 80)) > 0) {
    if (n > 1) written = dos_write(printer, line_buffer + 1, static_cast<unsigned>(n - 1)) == n - 1;
  }
  if (written) written = dos_write(printer, "\x0C" "\x1B" "E" "\x1B" "E", 5) == 5;
  dos_close(printer);
  if (!written || printer_send_job() != 0) report_printer_problem();
}

// ---------------------------------------------------------------------------
// The viewer loop
// ---------------------------------------------------------------------------

namespace {
// The viewer draws in screen coordinates and gives the caller back its
// viewport, colour and line settings.
struct CallerDrawingState {
  Viewport viewport = get_viewport();
  int colour = get_colour();
  LineSettings lines = get_line_style();
  CallerDrawingState() { set_viewport(0, 0, get_max_x(), get_max_y(), true); }
  ~CallerDrawingState() {
    set_viewport(viewport.left, viewport.top, viewport.right, viewport.bottom, viewport.clip);
    set_colour(colour);
    set_line_style(lines.style, lines.pattern, lines.thickness);
  }
};
}  // namespace

int view_text_file(const char* path, const TextWindow& window) {
  CallerDrawingState caller;
  char message[160];
  const int handle = dos_open(path, DOS_READ);
  if (handle < 0) {
    std::snprintf(message, sizeof message, "Cannot open file %s.", path);
    show_status(LIGHTCYAN, RED, message);
    pause_seconds(1);
    return 0;
  }
  const int32_t length = dos_length(handle);
  if (length < 0 || length > LARGEST_BLOCK) {
    std::snprintf(message, sizeof message, "File %s is too large to view.", path);
    show_status(LIGHTCYAN, RED, message);
    pause_seconds(1);
    dos_close(handle);
    return 0;
  }
  std::vector<char> text(static_cast<size_t>(length) + 1, 0);
  const int got = length > 0 ? dos_read(handle, text.data(), static_cast<unsigned>(length)) : 0;
  if (got != length) {
    std::snprintf(message, sizeof message, "Cannot read file %s.", path);
    show_status(LIGHTCYAN, RED, message);
    pause_seconds(1);
    dos_close(handle);
    return 0;
  }
  // The text shown is what precedes the last line feed.
  int shown = static_cast<int>(length);
  while (shown > 0 && text[static_cast<size_t>(shown) - 1] != '\n') --shown;
  text[static_cast<size_t>(shown)] = 0;

  char save_path[80];
  std::snprintf(save_path, sizeof save_path, "%s\\HLP_GR", work_folder());
  // The rectangle saved holds the window with its frame and, below it, the
  // bottom band where the viewer's own key bar goes, so that closing puts
  // back the caller's key bar too.
  const int x0 = std::min(window.left - 5, 0), y0 = window.top - 5;
  const int x1 = std::max(window.right + 5, static_cast<int>(layout.max_x));
  const int y1 = std::max(window.bottom + 5, static_cast<int>(layout.max_y));
  const int side = save_screen_rect(x0, y0, x1, y1, save_path);
  if (side <= 0) {
    show_status(LIGHTCYAN, RED, "Cannot save the screen under the viewer");
    pause_seconds(1);
    dos_close(handle);
    return 0;
  }

  const int rows = (window.bottom - window.top) / (text_height("a") + 2);
  const int n = count_lines(shown, text.data());
  int first = 0;
  clear_text_window(window);
  draw_text_lines(first, 0, n, text.data(), window);
  draw_key_bar(BLUE, LIGHTCYAN, 0, BAR_VIEWER.key_count, BAR_VIEWER);
  for (;;) {
    const KeyCode key = wait_key(false, BAR_VIEWER);
    bool redraw = false;
    if (key == KEY_UP) {
      if (first > 0) {
        --first;
        redraw = true;
      }
    } else if (key == KEY_DOWN) {
      if (first + rows <= n) {
        ++first;
        redraw = true;
      }
    } else if (key == KEY_PGUP) {
      if (first > 0) {
        redraw = true;
        if (first - rows >= 0) {
          clear_text_window(window);
          first -= rows - 3;
        } else {
          first = 0;
        }
      }
    } else if (key == KEY_PGDN) {
      if (n > rows) {
        redraw = true;
        if (first + 2 * rows - 2 < n) {
          clear_text_window(window);
          first += rows - 3;
        } else {
          first = n - rows + 1;
        }
      }
    } else if (key == KEY_HOME) {
      if (first > 0) {
        clear_text_window(window);
        first = 0;
        redraw = true;
      }
    } else if (key == KEY_END) {
      if (n > rows) {
        clear_text_window(window);
        first = n - rows + 1;
        redraw = true;
      }
    } else if (key == KEY_F8) {
      show_status(LIGHTRED, LIGHTCYAN, "Printing, please wait...");
      print_text_file(handle);
      draw_key_bar(BLUE, LIGHTCYAN, 0, BAR_VIEWER.key_count, BAR_VIEWER);
    } else {
      break;
    }
    if (redraw) draw_text_lines(first, 0, n, text.data(), window);
  }
  restore_screen_rect(x0, y0, x1, y1, side, save_path, COPY_PUT);
  dos_close(handle);
  discard_screen_save(save_path);
  return 0;
}
