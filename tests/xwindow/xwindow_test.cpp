// The program in a real X window, driven the way a user drives it: keys,
// a drag across the plot, taps, full screen and back, a resized window,
// closing the window. Every screen is compared with a headless scripted
// run of the same steps, and an idle program must leave the processor
// alone. The screenshots each test took are left in its scratch folder
// when it fails (and with TELVAN_KEEP_SHOTS=1 always).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <tuple>

#include "tests/xwindow/x_session.h"

namespace {

using namespace xwin;
namespace fs = std::filesystem;

constexpr int PICTURE_W = 640, PICTURE_H = 480;

// The browser's rows are ten pixels apart from y = 10; with C: alone
// mapped, BRUKER1.DX is the second row and PE1800.DX the third.
constexpr int PE1800_ROW_X = 220, PE1800_ROW_Y = 34;

class XWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.ok()) << "Xvfb did not start (scripts/setup.sh installs it)";
    home = make_test_home();
    ASSERT_FALSE(home.empty()) << "no test home: the shared data " << shared_data() << " or make_home.sh";
  }
  void TearDown() override {
    const char* keep = std::getenv("TELVAN_KEEP_SHOTS");
    if (!HasFailure() && !(keep && std::string(keep) == "1")) {
      fs::remove_all(home);
      fs::remove_all(shots());
      fs::remove(home + ".log");
      for (const std::string& dir : headless_dirs) fs::remove_all(dir);
    } else {
      std::printf("screenshots: %s, home: %s\n", shots().c_str(), home.c_str());
    }
  }

  // Starts the program and moves the pointer into its window (the
  // keyboard goes to the window under the pointer without a window manager).
  std::string shots() const { return home + ".shots"; }
  void start(const std::vector<std::string>& env = {}) {
    fs::create_directories(shots());
    ASSERT_TRUE(x.start_program(home, env)) << "no TELVAN window on " << x.display();
    park_pointer();
  }
  void park_pointer() {
    ASSERT_TRUE(x.xdo({"mousemove", "--window", "WINDOW", std::to_string(pointer_x), std::to_string(pointer_y)}));
  }
  void keys(std::initializer_list<const char*> names) {
    for (const char* k : names) ASSERT_TRUE(x.xdo({"key", "--delay", "60", k})) << k;
  }

  // The screen now against a headless picture, the picture shown in the
  // window's place at the window's scale; the pointer is looked for at its
  // picture position.
  void expect_screen(const std::string& headless_png, const std::string& label, bool with_pointer = true) {
    const Image expected = read_png(headless_png);
    ASSERT_EQ(expected.width, PICTURE_W) << headless_png;
    const Image shot = x.settled_screenshot();
    write_png(shots() + "/x_" + label + ".png", shot);
    const Rect w = x.window_rect();
    const Rect area = fitted(w);
    int under = 0;
    const int differ = picture_differences(shot, area, expected, pointer_x, pointer_y, &under);
    EXPECT_EQ(differ, 0) << label << ": pixels differ from " << headless_png << " away from the pointer; window "
                         << w.x << "," << w.y << " " << w.w << "x" << w.h << ", screenshot " << shots() << "/x_"
                         << label << ".png";
    // The pointer is drawn only while the program waits for input.
    if (with_pointer) {
      EXPECT_GT(under, 0) << label << ": no pointer drawn at " << pointer_x << "," << pointer_y;
    }
  }

  // The picture's place in a window: the largest 4:3 area, centred.
  static Rect fitted(const Rect& w) {
    Rect a;
    if (static_cast<long>(w.w) * PICTURE_H <= static_cast<long>(w.h) * PICTURE_W) {
      a.w = w.w;
      a.h = (w.w * PICTURE_H * 2 + PICTURE_W) / (2 * PICTURE_W);
    } else {
      a.h = w.h;
      a.w = (w.h * PICTURE_W * 2 + PICTURE_H) / (2 * PICTURE_H);
    }
    a.x = w.x + (w.w - a.w) / 2;
    a.y = w.y + (w.h - a.h) / 2;
    return a;
  }

  // Moves the pointer over the picture pixel (px, py) in the window's
  // present placement.
  void point_at(int px, int py) {
    const Rect a = fitted(x.window_rect());
    const int sx = a.x + (px * a.w + a.w / 2) / PICTURE_W;
    const int sy = a.y + (py * a.h + a.h / 2) / PICTURE_H;
    ASSERT_TRUE(x.xdo({"mousemove", std::to_string(sx), std::to_string(sy)}));
    pointer_x = px;
    pointer_y = py;
  }

  // Processor time over wall time of the program while nobody touches it.
  double idle_share(double seconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double cpu0 = x.cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    const double cpu1 = x.cpu_seconds();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("idle: %.2f %% of a core over %.1f s\n", 100 * (cpu1 - cpu0) / wall, wall);
    return (cpu1 - cpu0) / wall;
  }

  // A headless scripted run of the same steps; returns the folder of its
  // pictures.
  std::string headless_run(const std::string& script) {
    int exit_code = -1;
    const std::string dir = run_headless(script, &exit_code);
    EXPECT_EQ(exit_code, 0) << "the headless run of\n" << script;
    if (!dir.empty()) headless_dirs.push_back(dir);
    return dir;
  }

  XSession x;
  std::string home;
  std::vector<std::string> headless_dirs;
  int pointer_x = 600, pointer_y = 400;   // in picture pixels, over the window
};

TEST_F(XWindow, ScreensMatchTheHeadlessRunAndAnIdleProgramIsQuiet) {
  const std::string h = headless_run(
      "png title.png\n"
      "key Esc\npng browser.png\n"
      "key Down\nkey Enter\nkey Esc\nkey Down\nkey Down\nkey Enter\npng two.png\n"
      "key F1\npng help.png\nkey Esc\n"
      "key Shift+Up\nkey Shift+Up\nkey Shift+Down\npng shifted.png\n"
      "key F3\npng active_only.png\n");
  ASSERT_FALSE(h.empty());
  start();
  expect_screen(h + "/title.png", "title");
  EXPECT_LT(idle_share(3), 0.05) << "the title screen, idle";
  keys({"Escape"});
  expect_screen(h + "/browser.png", "browser");
  EXPECT_LT(idle_share(3), 0.05) << "the file browser, idle";
  keys({"Down", "Return", "Escape", "Down", "Down", "Return"});
  expect_screen(h + "/two.png", "two_spectra");
  EXPECT_LT(idle_share(3), 0.05) << "the workspace, idle";
  // The same state as the checked-in golden of the headless screen.
  expect_screen(source_dir() + "/tests/goldens/workspace_two_spectra.png", "two_spectra_golden");
  keys({"F1"});
  expect_screen(h + "/help.png", "help");
  EXPECT_LT(idle_share(2), 0.05) << "the help viewer, idle";
  keys({"Escape", "shift+Up", "shift+Up", "shift+Down"});
  expect_screen(h + "/shifted.png", "shifted");
  keys({"F3"});
  expect_screen(h + "/active_only.png", "active_only");
}

// The band of a zoom is on the screen for the whole drag; releasing zooms.
TEST_F(XWindow, TheZoomBandIsVisibleInTheMiddleOfADrag) {
  const std::string h = headless_run(
      "key Esc\nkey Down\nkey Enter\n"
      "move 150 120\npress\nmove 300 200\npng middrag.png\nmove 450 200\nrelease\npng zoomed.png\n");
  ASSERT_FALSE(h.empty());
  start();
  keys({"Escape", "Down", "Return"});
  point_at(150, 120);
  ASSERT_TRUE(x.xdo({"mousedown", "1"}));
  for (int step = 1; step <= 5; ++step) point_at(150 + 30 * step, 120 + 16 * step);
  expect_screen(h + "/middrag.png", "middrag", false);
  // The band itself: yellow dashes drawn exclusive-or over the white plot,
  // blue there, along its top edge.
  const Image shot = x.settled_screenshot();
  const Rect a = fitted(x.window_rect());
  int dashes = 0;
  for (int px = 150; px <= 300; ++px) dashes += shot.at(a.x + px, a.y + 120) == 0x0000AAu;
  EXPECT_GT(dashes, 40) << "the band's top edge in the window mid-drag";
  point_at(450, 200);
  ASSERT_TRUE(x.xdo({"mouseup", "1"}));
  expect_screen(h + "/zoomed.png", "zoomed");
}

// Two quick taps, button down and up at once each, as touchpads and
// `xdotool click --repeat 2` send them, open the file in the browser.
TEST_F(XWindow, ATapDoubleClickOpensAFile) {
  const std::string h = headless_run("key Esc\ndclick 220 34\npng opened.png\n");
  ASSERT_FALSE(h.empty());
  start();
  keys({"Escape"});
  point_at(PE1800_ROW_X, PE1800_ROW_Y);
  ASSERT_TRUE(x.xdo({"click", "--repeat", "2", "--delay", "80", "1"}));
  expect_screen(h + "/opened.png", "opened");
}

// Full screen and back, and a window of another shape: the picture whole,
// as large as fits, aspect kept, and the pointer where the mouse is.
TEST_F(XWindow, FullScreenAndResizedWindowsShowThePictureWhole) {
  const std::string h = headless_run("key Esc\nkey Down\nkey Enter\npng workspace.png\n");
  ASSERT_FALSE(h.empty());
  start();
  keys({"Escape", "Down", "Return"});
  expect_screen(h + "/workspace.png", "windowed");
  const Rect windowed = x.window_rect();

  keys({"alt+Return"});
  const Rect full = x.window_rect();
  EXPECT_EQ(full.x, 0);
  EXPECT_EQ(full.y, 0);
  EXPECT_EQ(full.w, 1280);
  EXPECT_EQ(full.h, 1024);
  point_at(300, 200);
  expect_screen(h + "/workspace.png", "full_screen");

  keys({"alt+Return"});
  const Rect back = x.window_rect();
  EXPECT_EQ(back.x, windowed.x);
  EXPECT_EQ(back.y, windowed.y);
  EXPECT_EQ(back.w, windowed.w);
  EXPECT_EQ(back.h, windowed.h);
  point_at(500, 300);
  expect_screen(h + "/workspace.png", "windowed_again");

  ASSERT_TRUE(x.xdo({"windowmove", "WINDOW", "0", "0"}));
  for (const auto& size : {std::pair{1000, 600}, std::pair{700, 900}, std::pair{1280, 960}}) {
    ASSERT_TRUE(x.xdo({"windowsize", "WINDOW", std::to_string(size.first), std::to_string(size.second)}));

    point_at(320, 240);
    expect_screen(h + "/workspace.png", "window_" + std::to_string(size.first) + "x" + std::to_string(size.second));
  }
}

// The 16 colours of the picture, as the screen shows them.
bool palette_colour(uint32_t rgb) {
  static const uint32_t colours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                       0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                       0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (const uint32_t c : colours)
    if (c == rgb) return true;
  return false;
}

// The smooth option filters a picture scaled by no whole number (colours
// between the 16 appear) and leaves a whole multiple sharp.
TEST_F(XWindow, TheSmoothOptionFiltersOnlySizesThatAreNoWholeMultiple) {
  start({"TELVAN_SCALING=smooth"});
  keys({"Escape", "Down", "Return"});
  ASSERT_TRUE(x.xdo({"windowmove", "WINDOW", "0", "0"}));
  for (const auto& [w, h, whole] : {std::tuple{1000, 600, false}, std::tuple{1280, 960, true}}) {
    ASSERT_TRUE(x.xdo({"windowsize", "WINDOW", std::to_string(w), std::to_string(h)}));
    const Image shot = x.settled_screenshot();
    write_png(shots() + "/x_smooth_" + std::to_string(w) + ".png", shot);
    const Rect a = fitted(x.window_rect());
    int blended = 0;
    for (int y = a.y; y < a.y + a.h && y < shot.height; ++y)
      for (int px = a.x; px < a.x + a.w && px < shot.width; ++px) blended += !palette_colour(shot.at(px, y));
    if (whole) EXPECT_EQ(blended, 0) << w << "x" << h;
    else EXPECT_GT(blended, 1000) << w << "x" << h;
  }
}

// Closing the window ends the program as Ctrl+C would, at any screen: no
// saved screen under a help left behind in the home.
TEST_F(XWindow, ClosingTheWindowLeavesNoWorkFile) {
  start();
  keys({"Escape", "F1"});
  x.settled_screenshot();
  ASSERT_TRUE(fs::exists(home + "/HLP_GR")) << "the help saves the screen under it while it is shown";
  ASSERT_TRUE(x.close_window());
  EXPECT_EQ(x.wait_program(15), 0);
  EXPECT_FALSE(fs::exists(home + "/HLP_GR"));
}

}  // namespace
