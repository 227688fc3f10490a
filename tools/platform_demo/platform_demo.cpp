// A look at the platform layer's drawing: a frame, the line styles thin and
// thick, exclusive-or drawing, text in all sixteen colours, the arrows and
// box-drawing glyphs, and a function-key bar. Headless (TELVAN_VIDEO=headless)
// and in a window it writes the screen to the PNG named by its argument
// (default platform_demo.png); in a window it then waits for a key.
#include <cstdio>

#include "platform/platform.h"

namespace {

void key_box(int i, int count, const char* name, const char* caption) {
  const int w = get_max_x() / count;
  const int top = get_max_y() - 40;
  const int x0 = i * w, x1 = i == count - 1 ? get_max_x() : x0 + w;
  set_viewport(x0, top, x1, get_max_y(), true);
  clear_viewport();
  set_colour(BLUE);
  set_line_style(SOLID_LINE, 0, THICK_WIDTH);
  set_fill_style(SOLID_FILL, LIGHTCYAN);
  const int box[] = {0, 0, x1 - x0, 0, x1 - x0, get_max_y() - top, 0, get_max_y() - top};
  fill_poly(4, box);
  out_text_xy((x1 - x0 - text_width(name)) / 2, 8, name);
  out_text_xy((x1 - x0 - text_width(caption)) / 2, 18, caption);
  set_viewport(0, 0, get_max_x(), get_max_y(), true);
}

void label(int x, int y, const char* text) {
  set_colour(BLACK);
  out_text_xy(x, y, text);
}

}  // namespace

int main(int argc, char** argv) {
  platform_init();
  const int result = graphics_open();
  if (result != GR_OK) {
    std::fprintf(stderr, " Graphics System Error: %s\n", graphics_error_text(result));
    return 1;
  }
  set_bk_colour(LIGHTGRAY);
  clear_device();

  // The frame: a white plot area with a blue thick outline.
  set_fill_style(SOLID_FILL, WHITE);
  set_colour(BLUE);
  set_line_style(SOLID_LINE, 0, THICK_WIDTH);
  const int frame[] = {4, 4, 635, 4, 635, 300, 4, 300};
  fill_poly(4, frame);

  // The line styles, thin then thick.
  const struct {
    int style;
    const char* name;
  } styles[] = {{SOLID_LINE, "solid"}, {DOTTED_LINE, "dotted"}, {CENTER_LINE, "centre"},
                {DASHED_LINE, "dashed"}, {USERBIT_LINE, "user 0xF0F0"}};
  for (int i = 0; i < 5; ++i) {
    const int y = 20 + i * 14;
    label(16, y - 3, styles[i].name);
    set_colour(RED);
    set_line_style(styles[i].style, 0xF0F0, NORM_WIDTH);
    line(120, y, 300, y);
    set_colour(GREEN);
    set_line_style(styles[i].style, 0xF0F0, THICK_WIDTH);
    line(320, y, 500, y);
  }
  label(120, 92, "thin");
  label(320, 92, "thick");

  // Exclusive-or: a curve drawn once shows; one drawn twice leaves nothing.
  set_line_style(SOLID_LINE, 0, NORM_WIDTH);
  set_write_mode(XOR_PUT);
  set_colour(MAGENTA ^ WHITE);
  for (int pass = 0; pass < 3; ++pass) {
    const int base = pass == 0 ? 150 : 200;
    move_to(20, base);
    for (int x = 20; x <= 300; x += 3) line_to(x, base - 20 + (x * 37 % 41));
  }
  set_write_mode(COPY_PUT);
  label(310, 140, "exclusive-or curve drawn once");
  label(310, 190, "drawn twice here (gone):");

  // Thick lines at angles.
  set_colour(DARKGRAY);
  set_line_style(SOLID_LINE, 0, THICK_WIDTH);
  line(20, 230, 120, 290);
  line(140, 290, 240, 230);
  set_line_style(DASHED_LINE, 0, THICK_WIDTH);
  rectangle(260, 232, 360, 290);

  // Text in all sixteen colours, on black.
  set_fill_style(SOLID_FILL, BLACK);
  bar(4, 306, 635, 352);
  for (int c = 0; c < 16; ++c) {
    char name[8];
    std::snprintf(name, sizeof name, "Col %d", c);
    set_colour(c);
    out_text_xy(10 + (c % 8) * 78, 312 + (c / 8) * 12, name);
  }
  set_colour(YELLOW);
  out_text_xy(10, 340, "The quick brown fox jumps over the lazy dog 0123456789 !?%&*()[]{}<>/\\|~^_@#$");

  // The arrows, the block and the box-drawing characters.
  set_colour(BLACK);
  const char arrows[] = {'\x18', ' ', '\x19', ' ', '\xDB', ' ', '\xB0', '\xB1', '\xB2', '\0'};
  out_text_xy(10, 362, arrows);
  char box_chars[64];
  int n = 0;
  for (int c = 0xB3; c <= 0xDA; ++c) box_chars[n++] = static_cast<char>(c);
  box_chars[n] = '\0';
  out_text_xy(110, 362, box_chars);
  const char* drawing[] = {"\xC9\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xBB  \xDA\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xBF",
                           "\xBA ok\xBA TV\xBA  \xB3 ok\xB3 TV\xB3",
                           "\xCC\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xB9  \xC3\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xB4",
                           "\xC8\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xBC  \xC0\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xD9"};
  for (int i = 0; i < 4; ++i) out_text_xy(10, 376 + i * 8, drawing[i]);
  out_text_xy(200, 384, "\x18" "F1 = Shift+F1");

  // A function-key bar.
  const char* names[] = {"F1", "\x18" "F1", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "PgUp", "PgDn"};
  const char* captions[] = {"Help", "Found", "View", "Edit", "Copy", "Ren", "MkDir", "Del", "Names", "Conv",
                            "Brwse", "Brwse"};
  for (int i = 0; i < 12; ++i) key_box(i, 12, names[i], captions[i]);

  // The picture is written in either case; headless there is no key to
  // wait for, and the read ends the program through the quit handler.
  const char* png = argc > 1 ? argv[1] : "platform_demo.png";
  const bool saved = display_save_png(png);
  std::fprintf(stderr, saved ? "platform_demo: wrote %s\n" : "platform_demo: cannot write %s\n", png);
  if (!saved) return 1;
  display_present();
  bios_read_key();
  graphics_close();
  return 0;
}
