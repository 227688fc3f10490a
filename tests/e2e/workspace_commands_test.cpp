// The workspace loop as a user drives it: the browser first, spectra
// opened, zoom and un-zoom, clearing, the cursor, sums and differences,
// and the end of the program.
#include <cstdio>
#include <utility>

#include "tests/e2e/workspace_support.h"

namespace {

using namespace workspace_e2e;

constexpr int MAX_SLOTS_E2E = 11;

// The workspace shows its framed plot band; the browser has none.
bool is_workspace(const Screen& s) { return frame_drawn(s); }

// Every pixel of column x from row y0 to y1 has the colour.
::testing::AssertionResult column_is(const Screen& s, int x, int y0, int y1, int colour) {
  for (int y = y0; y <= y1; ++y)
    if (s.at(x, y) != colour)
      return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << s.at(x, y);
  return ::testing::AssertionSuccess();
}

// The plot's ticks for 4400-200 cm-1 on the 640-pixel band: 2000 cm-1 at
// column trunc(2400 / 6000 * 639) = 255, above it 255 / 2400 pixels per
// cm-1 (4000 at 42), below it 384 / 1800 (500 at 575). A tick is a mark up
// from the band's bottom, its label "%5.0f" 20 pixels left of it and 13 up.
constexpr int FULL_RANGE_TICKS[][2] = {{4000, 42}, {2000, 255}, {1000, 468}, {500, 575}};

class WorkspaceE2e : public ::testing::Test {
 protected:
  E2eOptions options;
  void SetUp() override {
    if (!two_spectra(options)) GTEST_FAIL() << "the shared data folder is not there";
  }
  E2eResult run(const std::string& script) {
    options.script = script;
    E2eResult r = run_telvan(options);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    return r;
  }
};

TEST_F(WorkspaceE2e, TheBrowserComesFirstAndEscWithNothingOpenShowsItAgain) {
  const E2eResult r = run("key Esc\npng first.png\nkey Esc\npng again.png\nkey Ctrl+C\n");
  const Screen first = load_screen(r, "first.png");
  const Screen again = load_screen(r, "again.png");
  ASSERT_EQ(first.width, 640);
  EXPECT_FALSE(is_workspace(first));
  EXPECT_TRUE(shows_text(first, 195, 20, "BRUKER1.DX", 1, 7));  // the listing of C:
  EXPECT_EQ(first.px, again.px);
}

TEST_F(WorkspaceE2e, TwoSpectraAreDrawnOverlaidWithLegendLinesAndAxis) {
  const E2eResult r = run(std::string("key Esc\n") + OPEN_FIRST + OPEN_SECOND + "png two.png\nkey Ctrl+C\n");
  const Screen s = load_screen(r, "two.png");
  ASSERT_EQ(s.width, 640);
  EXPECT_TRUE(is_workspace(s));
  // slot 1 (active) light red and solid where it runs level near the top
  // (3000-2950 cm-1), slot 0 light blue and dotted: two dots on, two off
  for (int x = 198; x <= 212; ++x) EXPECT_EQ(s.at(x, 27), 12) << x;
  const int dotted[][2] = {{220, 9}, {221, 9}, {222, 15}, {223, 15}, {224, 9}, {225, 9}};
  for (auto [x, colour] : dotted) EXPECT_EQ(s.at(x, 12), colour) << x;
  // legend lines in the slot colours, one character height and 2 apart
  EXPECT_TRUE(shows_text(s, 4, 329, "CCH-4  BRUKER1.DX", 9, 7));
  EXPECT_TRUE(shows_text(s, 4, 339, "Isobutylacrylat 1 ul  PE1800.DX", 12, 7));
  // the active spectrum's title in the readout box, as much of it as the box shows
  EXPECT_TRUE(shows_text(s, 487, 4, "Isobutylacrylat 1 u", 12, 7));
  for (auto [wavenumber, x] : FULL_RANGE_TICKS) {
    SCOPED_TRACE(wavenumber);
    EXPECT_TRUE(column_is(s, x, 314, 317, 1));
    EXPECT_EQ(s.at(x - 1, 316), 15);
    char label[8];
    std::snprintf(label, sizeof label, "%5d", wavenumber);
    EXPECT_TRUE(shows_text(s, x - 20, 306, label, 1, 15));
  }
}

TEST_F(WorkspaceE2e, ADragZoomsEscUnzoomsAndASecondEscOpensTheBrowser) {
  const E2eResult r = run(std::string("key Esc\n") + OPEN_FIRST +
                          "png full.png\n"
                          "drag 150 150 450 150\npng zoomed.png\n"
                          "key Esc\npng unzoomed.png\n"
                          "key Esc\npng browser.png\n"
                          "key Esc\npng back.png\nkey Ctrl+C\n");
  const Screen full = load_screen(r, "full.png");
  const Screen zoomed = load_screen(r, "zoomed.png");
  const Screen unzoomed = load_screen(r, "unzoomed.png");
  ASSERT_EQ(zoomed.width, 640);
  EXPECT_FALSE(full.same_rows(zoomed, 0, 319));
  // the overview box (a thumbnail of the whole range, framed in blue) with
  // the chosen part, columns 150-450 of the plot, in yellow between blue
  // edges
  EXPECT_TRUE(column_is(zoomed, 439, 339, 437, 1));
  EXPECT_TRUE(column_is(zoomed, 639, 339, 437, 1));
  const int across[][2] = {{485, 15}, {486, 1}, {487, 14}, {579, 14}, {580, 1}, {581, 15}};
  for (auto [x, colour] : across) EXPECT_EQ(zoomed.at(x, 345), colour) << x;
  EXPECT_TRUE(shows_text(zoomed, 4, 329, "CCH-4  BRUKER1.DX", 9, 7));
  EXPECT_TRUE(full.same_rows(unzoomed, 0, 319));  // the configured range again
  EXPECT_FALSE(is_workspace(load_screen(r, "browser.png")));
  EXPECT_TRUE(load_screen(r, "back.png").same_rows(full, 0, 319));  // left with Esc: the spectrum stays
}

TEST_F(WorkspaceE2e, F9WithOneSpectrumClearsAllAndOpensTheBrowser) {
  const E2eResult r = run(std::string("key Esc\n") + OPEN_FIRST + "key Left\nkey Left\nkey Left\npng shifted.png\n"
                          "key F9\npng browser.png\n" + OPEN_FIRST + "png reopened.png\nkey Ctrl+C\n");
  EXPECT_FALSE(is_workspace(load_screen(r, "browser.png")));
  const Screen shifted = load_screen(r, "shifted.png");
  const Screen reopened = load_screen(r, "reopened.png");
  ASSERT_EQ(reopened.width, 640);
  EXPECT_TRUE(is_workspace(reopened));
  // clearing all put the shift back to 0: the curve is where it was before
  EXPECT_FALSE(shifted.same_rows(reopened, 0, 319));
}

TEST_F(WorkspaceE2e, ShiftF9WhileZoomedLeavesTheFirstEscToUnzoom) {
  const E2eResult r = run(std::string("key Esc\n") + OPEN_FIRST + "png full.png\n" +
                          "drag 150 150 450 150\nkey Shift+F9\n" + OPEN_FIRST + "png reopened.png\n" +
                          "key Esc\npng unzoomed.png\nkey Esc\npng browser.png\nkey Ctrl+C\n");
  const Screen full = load_screen(r, "full.png");
  // the configured range came back with clearing all, so the spectrum opens
  // in it; the first Esc only redraws (zoomed was kept), the second opens
  // the browser
  EXPECT_TRUE(load_screen(r, "reopened.png").same_rows(full, 0, 319));
  EXPECT_TRUE(load_screen(r, "unzoomed.png").same_rows(full, 0, 319));
  EXPECT_FALSE(is_workspace(load_screen(r, "browser.png")));
}

TEST_F(WorkspaceE2e, CursorAndPeaksReadValuesUnderThePlot) {
  const E2eResult r = run(std::string("key Esc\n") + OPEN_FIRST + OPEN_SECOND +
                          "key F5\nkey Home\npng cursor.png\nkey Esc\n"
                          "key Shift+F6\nkey Right\npng peaks.png\nkey Esc\nkey Ctrl+C\n");
  const Screen cursor = load_screen(r, "cursor.png");
  ASSERT_EQ(cursor.width, 640);
  // Home puts the cursor at column 10: its wavenumber in red, each
  // spectrum's value there at the end of its legend line
  EXPECT_TRUE(shows_text(cursor, 440, 330, "WAVENO 4305.88 (2.32M)", 4, 7));
  EXPECT_TRUE(shows_text(cursor, 351, 330, "%T 94.922", 9, 7));
  EXPECT_TRUE(shows_text(cursor, 351, 340, "%T 97.266", 12, 7));
  EXPECT_TRUE(shows_text(cursor, 487, 4, "CURSOR", 1, 7));
  EXPECT_TRUE(column_is(cursor, 10, 2, 317, 8));  // the cursor line, top to bottom
  // the first peak to the right: its line from the top of the band to the bottom
  const Screen peaks = load_screen(r, "peaks.png");
  for (int y = 2; y <= 317; ++y) {
    if (cursor.at(99, y) == 15) EXPECT_EQ(peaks.at(99, y), 8) << y;  // dark grey over white
  }
}

TEST_F(WorkspaceE2e, CtrlCFromTheCursorEndsTheProgram) {
  run(std::string("key Esc\n") + OPEN_FIRST + "key F5\nkey Left\nkey Ctrl+C\n");
}

TEST_F(WorkspaceE2e, SumAndDifferenceOpenAsNewSpectraAndFollowTheOrdinateMode) {
  const E2eResult r = run(std::string("key Esc\n") + OPEN_FIRST + OPEN_SECOND +
                          "key +\npng sum.png\n"
                          "key Shift+F4\nkey -\npng difference.png\n"
                          "key F2\npng absorbance.png\nkey Ctrl+C\n");
  const Screen sum = load_screen(r, "sum.png");
  const Screen difference = load_screen(r, "difference.png");
  ASSERT_EQ(sum.width, 640);
  // the sum in slot 2, green and active: its legend line, the readout, and
  // its curve at column 100
  EXPECT_TRUE(shows_text(sum, 4, 349, "SUMM OF SPECTRA", 2, 7));
  EXPECT_TRUE(shows_text(sum, 487, 4, "SUMM OF SPECTRA", 2, 7));
  EXPECT_EQ(sum.at(100, 11), 2);
  // the difference in slot 3, magenta, with its curve at column 100
  EXPECT_TRUE(shows_text(difference, 4, 359, "DIFFERENCE BETWEEN SPECTRA", 5, 7));
  EXPECT_TRUE(shows_text(difference, 487, 4, "DIFFERENCE BETWEEN", 5, 7));
  EXPECT_EQ(difference.at(100, 249), 5);
  EXPECT_FALSE(difference.same_rows(load_screen(r, "absorbance.png"), 0, 319));
}

TEST_F(WorkspaceE2e, AFullWorkspaceSaysSoAndStaysSilentWhileZoomed) {
  std::string script = "key Esc\n";
  script += OPEN_FIRST;
  for (int i = 1; i < MAX_SLOTS_E2E; ++i) script += OPEN_SECOND;
  script += "png full.png\nkey Enter\npng refused.png\n"
            "drag 150 150 450 150\npng zoomed.png\nkey Enter\nkey Space\npng silent.png\nkey Ctrl+C\n";
  const E2eResult r = run(script);
  const Screen full = load_screen(r, "full.png");
  ASSERT_EQ(full.width, 640);
  // the eleventh legend line, slot 10 in light red like slot 1
  EXPECT_TRUE(shows_text(full, 4, 429, "Isobutylacrylat 1 ul  PE1800.DX", 12, 7));
  // the message came and went (the screen is written once the program
  // waits again): the browser did not open, the workspace is as it was
  EXPECT_EQ(load_screen(r, "refused.png").px, full.px);
  EXPECT_EQ(load_screen(r, "zoomed.png").px, load_screen(r, "silent.png").px);
}

}  // namespace

namespace {

using namespace workspace_e2e;

TEST_F(WorkspaceE2e, TheConfigurationEditorSetsANewRangeAndEverySlotIsReloaded) {
  const E2eResult r = run(std::string("key Esc\n") + OPEN_FIRST + "png before.png\n" +
                          "key Shift+F10\ntype 3000\nkey Enter\ntype 1000\nkey Enter\ntype 25\nkey Enter\n"
                          "key Enter\npng after.png\nkey Ctrl+C\n");
  EXPECT_EQ(read_host_file(r.home + "/TELVAN.CNF"), std::string("\xB8\x0B\xE8\x03\x19\x00", 6));
  const Screen before = load_screen(r, "before.png");
  const Screen after = load_screen(r, "after.png");
  ASSERT_EQ(after.width, 640);
  EXPECT_FALSE(before.same_rows(after, 0, 319));
  // the legend band is the workspace's light grey again below the one
  // legend line
  for (int y = 340; y <= 438; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(after.at(x, y), 7) << x << ", " << y;
  EXPECT_TRUE(shows_text(after, 4, 329, "CCH-4  BRUKER1.DX", 9, 7));
  // the ticks of 3000-1000 cm-1: 2000 at trunc(1000 / 3000 * 639) = 213,
  // 2500 half way to the left edge, 1500 at 213 + 500 * 426 / 1000
  for (auto [wavenumber, x] : {std::pair{2500, 106}, {2000, 213}, {1500, 426}}) {
    SCOPED_TRACE(wavenumber);
    EXPECT_TRUE(column_is(after, x, 314, 317, 1));
    char label[8];
    std::snprintf(label, sizeof label, "%5d", wavenumber);
    EXPECT_TRUE(shows_text(after, x - 20, 306, label, 1, 15));
  }
}

TEST_F(WorkspaceE2e, HelpIsShownOverTheWorkspaceAndGivesItBack) {
  const E2eResult r = run(std::string("key Esc\n") + OPEN_FIRST + "png before.png\nkey F1\npng help.png\n" +
                          "key Esc\npng after.png\nkey Ctrl+C\n");
  const Screen before = load_screen(r, "before.png");
  const Screen help = load_screen(r, "help.png");
  ASSERT_EQ(help.width, 640);
  // the workspace's help in its yellow window over the plot
  EXPECT_TRUE(shows_text(help, 120, 30, "THE WORKSPACE", 4, 14));
  EXPECT_EQ(help.at(112, 22), 14);
  EXPECT_EQ(help.at(527, 377), 14);
  EXPECT_EQ(load_screen(r, "after.png").px, before.px);
}

}  // namespace
