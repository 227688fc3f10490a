// Prompts over the bottom band and the one-line editor with its block
// cursor; the destination prompt of copy, rename, conversion and print to
// file. The editor never writes past the caller's buffer: characters that
// would not fit are refused with a beep like any other refused key.
#include <cassert>
#include <cstdio>
#include <cstring>

#include "app/core/core.h"
#include "ui/ui.h"

namespace {

constexpr char SOLID_BLOCK = static_cast<char>(0xDB);
constexpr int CELL = 8;   // one character cell of the bitmap font
constexpr int DESTINATION_BUFFER = 80;

void beep() { console_write("\a"); }

}  // namespace

void put_char(char ch) {
  const char text[2] = {ch, 0};
  out_text(text);
}

char* read_line(char* answer, int capacity) {
  assert(capacity >= 4);  // room for the answer "ESC"
  const int fg = get_colour();
  const int bg = get_pixel(get_x(), get_y());
  int length = 0;
  answer[0] = 0;
  put_char('_');
  move_rel(-CELL, 0);
  for (;;) {
    const KeyCode key = wait_key(false, BAR_EMPTY);
    const int ch = key & 0xFF;
    if (ch == 13) {
      answer[length] = 0;
      return answer;
    }
    if (ch == 27) {
      copy_string("ESC", answer);
      return answer;
    }
    if (ch >= 0x20 && ch <= 0x7E && length + 1 < capacity) {
      set_colour(bg);
      put_char(SOLID_BLOCK);
      move_rel(-CELL, 0);
      set_colour(fg);
      put_char(static_cast<char>(ch));
      put_char('_');
      move_rel(-CELL, 0);
      answer[length++] = static_cast<char>(ch);
      answer[length] = 0;
    } else if (ch == 8 && length > 0) {
      answer[--length] = 0;
      set_colour(bg);
      put_char(SOLID_BLOCK);
      move_rel(-2 * CELL, 0);
      put_char(SOLID_BLOCK);
      move_rel(-CELL, 0);
      set_colour(fg);
      put_char('_');
      move_rel(-CELL, 0);
    } else {
      beep();
    }
  }
}

char* prompt_line(int text_colour, int fill_colour, const char* prompt, char* answer,
                  int capacity) {
  const Viewport viewport = get_viewport();
  const int colour = get_colour();
  const int bk_colour = get_bk_colour();
  const LineSettings lines = get_line_style();
  set_line_style(SOLID_LINE, 0, THICK_WIDTH);
  set_viewport(0, 0, layout.max_x, layout.max_y, true);
  const int corners[8] = {2, layout.bar_top - 1, layout.max_x - 2, layout.bar_top - 1,
                          layout.max_x - 2, layout.max_y - 1, 2, layout.max_y - 1};
  set_colour(text_colour);
  set_fill_style(SOLID_FILL, fill_colour);
  fill_poly(4, corners);
  move_to(10, layout.bar_top + 5);
  out_text(prompt);
  read_line(answer, capacity);
  set_viewport(viewport.left, viewport.top, viewport.right, viewport.bottom, viewport.clip);
  set_colour(colour);
  set_bk_colour(bk_colour);
  set_line_style(lines.style, lines.pattern, lines.thickness);
  return answer;
}

namespace {
// A name that stays inside the folder it is meant for.
bool plain_file_name(const char* name) {
  return std::strpbrk(name, ":\\/") == nullptr && std::strstr(name, "..") == nullptr;
}
}  // namespace

char* ask_destination(char* answer, int capacity, const char* default_extension, const char* folder) {
  // The extended name is built in a work buffer of its own; it must fit
  // there and in the caller's buffer.
  const int limit = capacity < DESTINATION_BUFFER ? capacity : DESTINATION_BUFFER;
  char work[DESTINATION_BUFFER];
  char extension[DESTINATION_BUFFER];
  for (;;) {
    prompt_line(BLUE, LIGHTCYAN, "Destination file or ESC: ", work, limit);
    if (std::strcmp(work, "ESC") == 0) {
      copy_string("ESC", answer);
      return answer;
    }
    if (get_extension(work, extension)[0] == 0) {
      char extended[DESTINATION_BUFFER + 8];
      std::snprintf(extended, sizeof extended, "%s.%s", work, default_extension);
      if (static_cast<int>(std::strlen(extended)) >= limit) {
        show_status(BLUE, LIGHTRED, "File name too long");
        pause_seconds(1);
        continue;
      }
      copy_string(extended, work);
    }
    if (folder && !plain_file_name(work)) {
      show_status(BLUE, LIGHTRED, "Give a file name only: no drive, \\, / or ..");
      pause_seconds(1);
      continue;
    }
    char where[DESTINATION_BUFFER + 64];
    if (folder) {
      std::snprintf(where, sizeof where, "%s\\%s", folder, work);
    } else {
      copy_string(work, where);
    }
    const int handle = dos_create_new(where, FA_ARCH);
    if (handle >= 0) {
      dos_close(handle);
      copy_string(work, answer);
      return answer;
    }
    const int error = dos_last_error();
    char question[160];
    std::snprintf(question, sizeof question, "%s. Retry? (Y/N)", dos_error_text(error));
    show_status(BLUE, LIGHTRED, question);
    int ch = bios_read_key() & 0xFF;
    if (ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
    if ((ch == 'Y' || ch == 13) && error == DOS_EEXIST) {
      copy_string(work, answer);
      return answer;
    }
    if (ch == 'N' || ch == 27) {
      copy_string("ESC", answer);
      return answer;
    }
  }
}
