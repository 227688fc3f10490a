// The program started as a user starts it: the first start runs the
// configuration editor on the text screen, later starts go straight to the
// title screen; a damaged title screen ends the program.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/workspace_support.h"

namespace {

using workspace_e2e::Screen;

// The title window: light blue inside a yellow frame three pixels wide
// (109-111 and 528-530 across, 99-101 and 278-280 down), and the prompt
// in yellow.
::testing::AssertionResult title_shown(const Screen& s) {
  const int frame[][2] = {{109, 190}, {111, 190}, {528, 190}, {530, 190}, {300, 99}, {300, 101}, {300, 278}, {300, 280}};
  for (auto [x, y] : frame)
    if (s.at(x, y) != 14) return ::testing::AssertionFailure() << "no frame at (" << x << ", " << y << ")";
  const int inside[][2] = {{108, 190}, {112, 190}, {527, 190}, {531, 190}, {300, 102}, {300, 277}};
  for (auto [x, y] : inside)
    if (s.at(x, y) != (x == 108 || x == 531 ? 0 : 9))
      return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << s.at(x, y);
  return workspace_e2e::shows_text(s, 232, 180, "Press any key to begin", 14, 9);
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
  const Screen title = workspace_e2e::load_screen(r, "title.png");
  ASSERT_EQ(title.width, 640);
  ASSERT_EQ(title.height, 480);
  EXPECT_TRUE(title_shown(title));
  workspace_e2e::load_screen(r, "editor.png");  // fails the test when it was not written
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
  const Screen title = workspace_e2e::load_screen(r, "title.png");
  ASSERT_EQ(title.width, 640);
  EXPECT_TRUE(title_shown(title));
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
