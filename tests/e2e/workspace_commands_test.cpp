// The workspace loop as a user drives it: the browser first, spectra
// opened, zoom and un-zoom, clearing, the cursor, sums and differences,
// and the end of the program.
#include "tests/e2e/workspace_support.h"

namespace {

using namespace workspace_e2e;

constexpr int MAX_SLOTS_E2E = 11;

// The workspace shows the white plot band; the browser has none.
bool is_workspace(const Screen& s) { return s.count(15, 100, 100, 500, 300) > 50000; }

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
  EXPECT_EQ(first.px, again.px);
}

TEST_F(WorkspaceE2e, TwoSpectraAreDrawnOverlaidWithLegendLinesAndAxis) {
  const E2eResult r = run(std::string("key Esc\n") + OPEN_FIRST + OPEN_SECOND + "png two.png\nkey Ctrl+C\n");
  const Screen s = load_screen(r, "two.png");
  ASSERT_EQ(s.width, 640);
  EXPECT_TRUE(is_workspace(s));
  // slot 0 light blue dotted, slot 1 (active) light red solid
  EXPECT_GT(s.count(9, 0, 2, 639, 317), 200);
  EXPECT_GT(s.count(12, 0, 2, 639, 317), s.count(9, 0, 2, 639, 317));
  // legend lines in the slot colours, and tick labels in blue
  EXPECT_GT(s.count(9, 0, 329, 429, 337), 20);
  EXPECT_GT(s.count(12, 0, 339, 429, 347), 20);
  EXPECT_EQ(s.count(12, 0, 329, 429, 337), 0);
  EXPECT_GT(s.count(1, 0, 306, 639, 313), 100);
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
  // the overview box with the chosen part in yellow
  EXPECT_GT(zoomed.count(14, 440, 340, 638, 436), 1000);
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
  EXPECT_GT(cursor.count(4, 440, 330, 639, 337), 50);  // "WAVENO ..." in red
  EXPECT_GT(cursor.count(9, 351, 330, 430, 337), 20);  // slot 0's value on its legend line
  EXPECT_GT(cursor.count(12, 351, 340, 430, 347), 20);
  EXPECT_GT(cursor.count(8, 10, 2, 10, 317), 200);  // the cursor line at column 10
  const Screen peaks = load_screen(r, "peaks.png");
  EXPECT_GT(peaks.count(8, 0, 2, 639, 317), 200);  // the peak line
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
  EXPECT_GT(sum.count(2, 0, 2, 639, 317), 200);         // slot 2, green, active
  EXPECT_GT(sum.count(2, 0, 349, 429, 357), 20);        // its legend line
  EXPECT_GT(difference.count(5, 0, 2, 639, 317), 200);  // slot 3, magenta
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
  EXPECT_GT(full.count(12, 0, 429, 429, 437), 20);  // the eleventh legend line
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
  // the legend band is the workspace's light grey again, with the legend line
  EXPECT_GT(after.count(7, 0, 340, 639, 438), 60000);
  EXPECT_GT(after.count(9, 0, 329, 429, 337), 20);
}

TEST_F(WorkspaceE2e, HelpIsShownOverTheWorkspaceAndGivesItBack) {
  const E2eResult r = run(std::string("key Esc\n") + OPEN_FIRST + "png before.png\nkey F1\npng help.png\n" +
                          "key Esc\npng after.png\nkey Ctrl+C\n");
  const Screen before = load_screen(r, "before.png");
  const Screen help = load_screen(r, "help.png");
  ASSERT_EQ(help.width, 640);
  EXPECT_GT(help.count(14, 115, 25, 525, 375), 100000);  // the yellow help window
  EXPECT_EQ(load_screen(r, "after.png").px, before.px);
}

}  // namespace
