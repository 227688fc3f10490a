// The text screen while graphics is closed: an 80x25 teletype drawn with
// the built-in font (each font row doubled, 8x16 cells), light grey on
// black. A process that never opened graphics (our command-line tools)
// uses its standard input and output instead.
#include <cstdio>
#include <cstring>

#include "platform/display_internal.h"
#include "platform/platform.h"

namespace gfx {

namespace {

constexpr int WIDTH = TTY_COLUMNS * 8;
constexpr int HEIGHT = TTY_ROWS * TTY_CELL_HEIGHT;
constexpr uint8_t TEXT_COLOUR = LIGHTGRAY;

char cells[TTY_ROWS][TTY_COLUMNS];
int row = 0, column = 0;
uint8_t canvas[WIDTH * HEIGHT];

void new_line() {
  column = 0;
  if (++row < TTY_ROWS) return;
  std::memmove(cells[0], cells[1], sizeof cells - sizeof cells[0]);
  std::memset(cells[TTY_ROWS - 1], ' ', TTY_COLUMNS);
  row = TTY_ROWS - 1;
}

}  // namespace

void teletype_clear() {
  std::memset(cells, ' ', sizeof cells);
  row = column = 0;
  ++draw_generation;
}

void teletype_write(const char* text, int length) {
  for (int i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\r': column = 0; break;
      case '\n': new_line(); break;
      case '\b': if (column > 0) --column; break;
      case '\t':
        column = (column / 8 + 1) * 8;
        if (column >= TTY_COLUMNS) new_line();
        break;
      case '\a': break;   // the bell: nothing to ring
      default:
        if (c < 0x20) break;
        if (column >= TTY_COLUMNS) new_line();
        cells[row][column++] = static_cast<char>(c);
    }
  }
  ++draw_generation;
}

std::string teletype_row(int r) {
  if (r < 0 || r >= TTY_ROWS) return {};
  std::string text(cells[r], TTY_COLUMNS);
  for (char& c : text)
    if (c == 0) c = ' ';
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

Picture teletype_picture() {
  std::memset(canvas, BLACK, sizeof canvas);
  for (int r = 0; r < TTY_ROWS; ++r) {
    for (int c = 0; c < TTY_COLUMNS; ++c) {
      const auto ch = static_cast<unsigned char>(cells[r][c]);
      if (ch == ' ' || ch == 0) continue;
      const uint8_t* glyph = font_glyph(ch);
      for (int y = 0; y < TTY_CELL_HEIGHT; ++y) {
        const uint8_t bits = glyph[y / 2];
        uint8_t* out = &canvas[(r * TTY_CELL_HEIGHT + y) * WIDTH + c * 8];
        for (int x = 0; x < 8; ++x)
          if (bits & (0x80 >> x)) out[x] = TEXT_COLOUR;
      }
    }
  }
  // The cursor: a line under the next character cell.
  if (column < TTY_COLUMNS) {
    for (int y = TTY_CELL_HEIGHT - 2; y < TTY_CELL_HEIGHT; ++y)
      std::memset(&canvas[(row * TTY_CELL_HEIGHT + y) * WIDTH + column * 8], TEXT_COLOUR, 8);
  }
  return {canvas, WIDTH, HEIGHT};
}

}  // namespace gfx

using namespace gfx;

void console_write(const char* text) {
  platform_init();
  if (!text) return;
  if (!graphics_ever_opened) {
    std::fputs(text, stdout);
    std::fflush(stdout);
    return;
  }
  teletype_write(text, static_cast<int>(std::strlen(text)));
  present_if_due(false);
}

int console_read_line(char* buf, int size) {
  platform_init();
  if (!buf || size <= 0) return -1;
  if (!graphics_ever_opened) {
    if (!std::fgets(buf, size, stdin)) return -1;
    int n = static_cast<int>(std::strlen(buf));
    while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r')) buf[--n] = '\0';
    return n;
  }
  // Line editing on the teletype: characters echo, Backspace takes back.
  int n = 0;
  buf[0] = '\0';
  for (;;) {
    const uint16_t word = bios_read_key();
    if (word == 0) return -1;   // no more input
    const char c = static_cast<char>(word & 0xFF);
    if (c == '\r' || c == '\n') {
      teletype_write("\n", 1);
      present_if_due(true);
      return n;
    }
    if (c == '\b') {
      if (n > 0) {
        buf[--n] = '\0';
        teletype_write("\b \b", 3);
      }
    } else if (static_cast<unsigned char>(c) >= 0x20 && n < size - 1) {
      buf[n++] = c;
      buf[n] = '\0';
      teletype_write(&c, 1);
    }
    present_if_due(false);
  }
}
