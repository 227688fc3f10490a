// The program started as a user starts it: the first start runs the
// configuration editor on the text screen, later starts go straight to the
// title screen; a damaged title screen ends the program.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e_support.h"

namespace {

// How many pixels of a colour lie inside a rectangle of a screen.
int count_colour(const std::vector<uint8_t>& px, int width, int x0, int y0, int x1, int y1, int colour) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += px[static_cast<size_t>(y) * width + x] == colour;
  return n;
}

}  // namespace

TEST(StartupE2e, FirstStartRunsTheEditorThenShowsTheTitle) {
  E2eOptions options;
  options.write_config = false;
  options.script =
      "png editor.png\n"
      "type 4000\nkey Enter\n"
      "type 100\nkey Enter\n"
      "type 10\nkey Enter\n"
      "png editor_done.png\n"
      "key Enter\n"             // "Press any key to return to TELVAN"
      "png title.png\n"
      "key Esc\n";
  const E2eResult r = run_telvan(options);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string cnf = read_host_file(r.home + "/TELVAN.CNF");
  EXPECT_EQ(cnf, std::string("\xA0\x0F\x64\x00\x0A\x00", 6));
  int w = 0, h = 0;
  const auto title = read_png_indices(r.out_dir + "/title.png", w, h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  // The title window: light blue inside a yellow frame at 110,100.
  EXPECT_GT(count_colour(title, w, 115, 105, 524, 275, 9), 40000);
  EXPECT_GT(count_colour(title, w, 108, 98, 112, 282, 14), 100);
  EXPECT_GT(count_colour(title, w, 115, 105, 524, 275, 14), 200);   // the yellow title text
  const auto editor = read_png_indices(r.out_dir + "/editor.png", w, h);
  EXPECT_FALSE(editor.empty());
}

TEST(StartupE2e, EditorRefusesNonsenseAndAsksAgain) {
  E2eOptions options;
  options.write_config = false;
  options.script =
      "type -5\nkey Enter\n"     // high: refused
      "type 300\nkey Enter\n"    // high 300
      "type 500\nkey Enter\n"    // low 500: not below the high limit, range asked again
      "key Enter\n"              // high stays 300
      "type -1\nkey Enter\n"     // negative: refused
      "type 250\nkey Enter\n"
      "type 0\nkey Enter\n"      // tolerance refused
      "type 1001\nkey Enter\n"   // refused
      "type abc\nkey Enter\n"    // refused
      "key Enter\n"              // tolerance stays 25
      "png refused.png\n"
      "key Enter\n"
      "key Esc\n";
  const E2eResult r = run_telvan(options);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(read_host_file(r.home + "/TELVAN.CNF"), std::string("\x2C\x01\xFA\x00\x19\x00", 6));
}

TEST(StartupE2e, SecondStartGoesStraightToTheTitle) {
  E2eOptions options;
  options.script = "png title.png\nkey Esc\n";
  const E2eResult r = run_telvan(options);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  int w = 0, h = 0;
  const auto title = read_png_indices(r.out_dir + "/title.png", w, h);
  ASSERT_EQ(w, 640);
  EXPECT_GT(count_colour(title, w, 115, 105, 524, 275, 9), 40000);
  // The configuration was only read.
  EXPECT_EQ(read_host_file(r.home + "/TELVAN.CNF"), std::string("\x30\x11\xC8\x00\x19\x00", 6));
}

TEST(StartupE2e, DamagedTitleScreenEndsTheProgram) {
  for (const std::string& title : {std::string(199, 'x'), std::string(201, 'x')}) {
    E2eOptions options;
    options.files = {{"title.hlp", title}};
    options.script = "png polled.png\nkey Esc\n";
    const E2eResult r = run_telvan(options);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    int w = 0, h = 0;
    // The script's png is taken at the first input poll, which never comes:
    // the program ends after its message without showing the title.
    EXPECT_TRUE(read_png_indices(r.out_dir + "/polled.png", w, h).empty());
  }
}
