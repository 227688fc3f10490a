/*
 * Runs the help viewer under scripted keys, and also calls the functions that draw, count, cut and
 * read its lines directly. Results are compared as colour indices, taken from the framebuffer or
 * from a PNG saved in the middle of a script. Expected pictures are drawn into that same
 * framebuffer, so a test has to copy or save the real screen before it draws the expected one. A
 * line of help text carries its colour in its first byte.
 */
#include <cstring>
#include <string>

#include "tests/ui/ui_fixture.h"

namespace {

// n help lines "LINE k", each in colour 1.
std::string help_text(int n) {
  std::string text;
  // The hex escape stops at L, which is no hex digit. A word starting with a to f would be read
  // into the escape, which is why other tests here split such literals.
  for (int k = 0; k < n; ++k) text += "\x01LINE " + std::to_string(k) + "\n";
  return text;
}

// 420 by 360 pixels, both edges counted. The fill must not be blue: row_has_text takes a blue
// pixel as text.
const TextWindow HELP_WINDOW = {110, 20, 529, 379, YELLOW, BLUE};

// Text row k of the window holds blue text pixels.
bool row_has_text(int k) {
  // Row 0 covers y 30 to 37 and row 32 covers y 350 to 357. The scan starts 10 pixels inside the
  // left edge, clear of the frame.
  const int y = HELP_WINDOW.top + (k + 1) * 10;
  for (int yy = y; yy < y + 8; ++yy)
    for (int x = HELP_WINDOW.left + 10; x < HELP_WINDOW.left + 60; ++x)
      if (framebuffer()[yy * 640 + x] == BLUE) return true;
  return false;
}

}  // namespace

using Viewer = UiTest;

TEST_F(Viewer, ScreenIsPixelIdenticalAfterClosing) {
  paint_pattern();
  // The key bar is part of the screen that has to come back, not just the area under the window.
  draw_key_bar(BLUE, LIGHTCYAN, 0, 11, BAR_WORKSPACE_1);
  const auto before = screen();
  write("screen.HLP", help_text(100));
  script_load_text("key PgDn\nkey Down\nkey End\nkey Up\nkey Home\nkey Esc\n");
  EXPECT_EQ(view_text_file("C:\\screen.HLP", HELP_WINDOW), 0);
  EXPECT_EQ(screen(), before);
  EXPECT_FALSE(std::filesystem::exists(folder + "/HLP_GR"));
}

// The rectangle of the window cut out of a screen; and the window as it
// looks with line `first` on top, drawn into the framebuffer now.
std::vector<uint8_t> window_pixels(const std::vector<uint8_t>& screen_indices) {
  std::vector<uint8_t> out;
  for (int y = HELP_WINDOW.top; y <= HELP_WINDOW.bottom; ++y)
    for (int x = HELP_WINDOW.left; x <= HELP_WINDOW.right; ++x) out.push_back(screen_indices[y * 640 + x]);
  return out;
}

// Overwrites the window area of the live screen, so the picture to be tested must already be saved
// when this is called.
std::vector<uint8_t> expected_window(const std::string& text, int first) {
  clear_text_window(HELP_WINDOW);
  draw_text_lines(first, 0, count_lines(static_cast<int>(text.size()), text.c_str()), text.c_str(),
                  HELP_WINDOW);
  const uint8_t* fb = framebuffer();
  return window_pixels(std::vector<uint8_t>(fb, fb + 640 * 480));
}

// With 35 rows a page is 32 lines and the last top line is n - 34. The case that ends at 34 shows
// the limit at work: the second PgDn goes to 66 instead of 64, and PgUp then gives 66 - 32 = 34.
TEST_F(Viewer, ScrollingFollowsTheKeysAndStopsAtTheLimits) {
  struct Case {
    int lines;
    std::string keys;   // script lines before the png
    int first;          // the line on top afterwards
  } cases[] = {
      {5, "key Down\nkey PgDn\nkey End\nkey Up\nkey PgUp\nkey Home\n", 0},   // nothing scrolls
      {60, "key Down\nkey Down\n", 2},
      {60, "key Down\nkey Down\nkey PgUp\n", 0},   // from 2: to 0 without clearing
      {60, "key PgDn\n", 26},                        // near the end: n - rows + 1
      {60, "key End\n", 26},
      {60, "key End\nkey Down\n", 26},              // Down stops: first + rows > n
      {100, "key PgDn\n", 32},                       // a page is rows - 3 lines
      {100, "key PgDn\nkey PgDn\nkey PgUp\n", 34},
      {100, "key End\nkey Home\n", 0},
  };
  int shot = 0;
  for (const auto& c : cases) {
    const std::string text = help_text(c.lines);
    write("h.hlp", text);
    clear_device();
    const std::string png = folder + "/shot" + std::to_string(shot++) + ".png";
    // The picture is saved before Esc, while the viewer is still open.
    script_load_text((c.keys + "png " + png + "\nkey Esc\n").c_str());
    view_text_file("C:\\h.hlp", HELP_WINDOW);
    const auto shown = png_indices(png);
    ASSERT_FALSE(shown.empty()) << png;
    EXPECT_EQ(window_pixels(shown), expected_window(text, c.first)) << c.lines << ": " << c.keys;
  }
}

TEST_F(Viewer, EndShowsTheLastLinesButOne) {
  // rows = 35 for this window, 33 lines shown: End shows lines n-rows+1 ..
  // n-2 (intended: the last counted line is shown only when all fits).
  const std::string text = help_text(60);
  clear_device();
  expected_window(text, 60 - 35 + 1);
  EXPECT_TRUE(row_has_text(0));
  EXPECT_TRUE(row_has_text(32));
  EXPECT_FALSE(row_has_text(33));
}

TEST_F(Viewer, WindowIsTheFilledOutlinedPolygonOfItsCorners) {
  paint_pattern();
  const int corners[8] = {HELP_WINDOW.left, HELP_WINDOW.top, HELP_WINDOW.right, HELP_WINDOW.top,
                          HELP_WINDOW.right, HELP_WINDOW.bottom, HELP_WINDOW.left, HELP_WINDOW.bottom};
  set_line_style(SOLID_LINE, 0, THICK_WIDTH);
  set_colour(HELP_WINDOW.frame_colour);
  set_fill_style(SOLID_FILL, HELP_WINDOW.fill_colour);
  fill_poly(4, corners);
  const auto polygon = screen();
  // The same background again, so that a difference can come only from the way the window was
  // drawn.
  paint_pattern();
  // A style unlike the window's own thick solid line, to show that clear_text_window sets what it
  // needs and puts the caller's style back.
  set_line_style(DOTTED_LINE, 0, NORM_WIDTH);
  clear_text_window(HELP_WINDOW);
  EXPECT_EQ(screen(), polygon);
  EXPECT_EQ(get_line_style().style, DOTTED_LINE);
}

TEST_F(Viewer, ErasedRowIsTheRowOfBlockCharacters) {
  paint_pattern();
  set_colour(HELP_WINDOW.fill_colour);
  // 51 characters of 8 pixels cover x 118 to 525, inside the frame.
  out_text_xy(HELP_WINDOW.left + 8, 50, std::string(51, static_cast<char>(0xDB)).c_str());
  const auto blocks = screen();
  paint_pattern();
  set_colour(GREEN);
  erase_text_row(50, HELP_WINDOW);
  EXPECT_EQ(screen(), blocks);
  EXPECT_EQ(get_colour(), GREEN);
}

TEST_F(Viewer, LinesInColourZeroAreDrawnAndDoNotEndTheText) {
  // Black (colour byte 0) is a help colour like any other.
  const std::string text = std::string("\x00" "black\n", 7) + "\x01" "blue\n";
  clear_device();
  clear_text_window(HELP_WINDOW);
  draw_text_lines(0, 0, 2, text.c_str(), HELP_WINDOW);
  int black = 0;
  for (int y = 30; y < 38; ++y)
    for (int x = HELP_WINDOW.left + 10; x < HELP_WINDOW.left + 50; ++x) black += pixel(x, y) == BLACK;
  EXPECT_GT(black, 20);
  EXPECT_TRUE(row_has_text(1));
}

TEST_F(Viewer, LongLinesAreCutToTheWindow) {
  std::string text = "\x01" + std::string(200, 'M') + "\n";
  clear_device();
  clear_text_window(HELP_WINDOW);
  draw_text_lines(0, 0, 1, text.c_str(), HELP_WINDOW);
  // 51 characters from x = left + 10: the last one ends at left + 10 + 408.
  bool beyond = false, last = false;
  for (int y = 30; y < 38; ++y) {
    for (int x = HELP_WINDOW.left + 10 + 408; x < HELP_WINDOW.right - 2; ++x)
      beyond |= framebuffer()[y * 640 + x] == BLUE;
    // The 51st character lies at x 520 to 527.
    for (int x = HELP_WINDOW.left + 10 + 400; x < HELP_WINDOW.left + 10 + 408; ++x)
      last |= framebuffer()[y * 640 + x] == BLUE;
  }
  EXPECT_TRUE(last);
  EXPECT_FALSE(beyond);
}

TEST_F(Viewer, LineWalkingCountsAndCuts) {
  // Three lines: one ending in CR LF, an empty one and one ending in LF. The line end, CR
  // included, is not copied.
  const char* text = "\x01" "ab\r\n\n\x02" "c\n";
  EXPECT_EQ(count_lines(static_cast<int>(std::strlen(text)), text), 3);
  char line[90];
  int p = next_line(line, text, 0);
  EXPECT_STREQ(line, "\x01" "ab");
  p = next_line(line, text, p);
  EXPECT_STREQ(line, "");
  p = next_line(line, text, p);
  EXPECT_STREQ(line, "\x02" "c");
  const std::string overlong = std::string(300, 'x') + "\nY\n";
  p = next_line(line, overlong.c_str(), 0);
  // 89 characters and the terminator fill the buffer of 90. The other 211 are skipped, so the next
  // call starts at Y.
  EXPECT_EQ(std::strlen(line), 89u);
  next_line(line, overlong.c_str(), p);
  EXPECT_STREQ(line, "Y");
}

TEST_F(Viewer, RefusesMissingAndOversizedFiles) {
  paint_pattern();
  write("big.hlp", std::string(70000, 'x'));
  script_load_text("key Esc\n");
  // The result is 0 here as after a normal viewing, so the refusal has to be seen from the red
  // message.
  EXPECT_EQ(view_text_file("C:\\missing.hlp", HELP_WINDOW), 0);
  EXPECT_EQ(pixel(5, layout.bar_top + 10), RED);   // the message
  EXPECT_EQ(view_text_file("C:\\big.hlp", HELP_WINDOW), 0);
  EXPECT_EQ(pixel(5, layout.bar_top + 10), RED);
  EXPECT_EQ(wait_key(false, BAR_EMPTY), KEY_ESC);   // no key was used up
}

TEST_F(Viewer, PrintLinesKeepTheLineFeedAndSplitAt80) {
  write("p.hlp", "\x01" "first\n" + std::string(85, 'z') + "\n");
  const int h = dos_open("C:\\p.hlp", DOS_READ);
  ASSERT_GE(h, 0);
  char buffer[82];
  // Colour byte, five letters and the line feed make 7. The next line has 86 bytes and comes as 80
  // and then 6; -1 marks the end of the file.
  EXPECT_EQ(read_print_line(h, buffer, 80), 7);
  EXPECT_STREQ(buffer, "\x01" "first\n");
  EXPECT_EQ(read_print_line(h, buffer, 80), 80);
  EXPECT_EQ(read_print_line(h, buffer, 80), 6);
  EXPECT_EQ(read_print_line(h, buffer, 80), -1);
  dos_close(h);
}
