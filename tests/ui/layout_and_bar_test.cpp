#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/ui/ui_fixture.h"

using LayoutAndBar = UiTest;

TEST_F(LayoutAndBar, VgaLayout) {
  ASSERT_EQ(get_max_y(), 479);
  EXPECT_EQ(layout.max_x, 639);
  EXPECT_EQ(layout.bar_top, 439);
  EXPECT_EQ(layout.plot_bottom, 319);
  EXPECT_EQ(layout.plot_right, 639);
  EXPECT_EQ(layout.plot_centre_x, 319);
  EXPECT_EQ(layout.list_capacity, 84);
}

TEST(Layout, EgaLayout) {
  // The graphics mode is chosen when graphics opens; a child process keeps
  // this one's mode as it is.
  EXPECT_EXIT(
      {
        setenv("TELVAN_DISPLAY", "ega", 1);
        if (graphics_open() != GR_OK || get_max_y() != 349) std::exit(2);
        compute_layout();
        const bool ok = layout.bar_top == 309 && layout.plot_bottom == 189 && layout.list_capacity == 58;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(LayoutAndBar, KeyWidthsAndTheLastKeyReachingTheEdge) {
  clear_device();
  draw_key_bar(BLUE, LIGHTCYAN, 0, BAR_WORKSPACE_1.key_count, BAR_WORKSPACE_1);
  const int y = layout.bar_top + 20;
  // Keys are 58 wide; each outline is a thick line in the text colour.
  EXPECT_EQ(pixel(58, y), BLUE);
  EXPECT_EQ(pixel(116, y), BLUE);
  EXPECT_EQ(pixel(580, y), BLUE);
  EXPECT_EQ(pixel(638, y), BLUE);     // the last key spans 580..639
  EXPECT_EQ(pixel(30, y + 12), LIGHTCYAN);
  EXPECT_EQ(draw_key_bar(BLUE, LIGHTCYAN, 0, 11, BAR_WORKSPACE_1), 11);
}

TEST_F(LayoutAndBar, TwoLinePagesHideTheSecondCaption) {
  clear_device();
  draw_key_bar(BLUE, LIGHTCYAN, 0, 12, BAR_BROWSER);
  // Row 3 of text (the second caption) would start at y = bar_top + 24.
  int text_pixels = 0;
  for (int x = 5; x < 630; ++x)
    for (int y = layout.bar_top + 24; y < layout.bar_top + 32; ++y) text_pixels += pixel(x, y) == BLUE;
  // Only the vertical outlines between keys are there (3 pixels each).
  EXPECT_LE(text_pixels, 12 * 3 * 8);
  int caption_pixels = 0;
  for (int x = 5; x < 48; ++x)
    for (int y = layout.bar_top + 16; y < layout.bar_top + 24; ++y) caption_pixels += pixel(x, y) == BLUE;
  EXPECT_GT(caption_pixels, 10);   // "Help" is drawn
}

TEST_F(LayoutAndBar, ClickMapsProportionallyToKeys) {
  struct Case {
    int x;
    const KeyBar* bar;
    KeyCode code;
  } cases[] = {
      {639, &BAR_BROWSER, 0x5100},     // x = max_x: key 11, not a key 12
      {0, &BAR_BROWSER, 0x3B00},
      {54, &BAR_BROWSER, 0x5400},     // 12 x 54 / 639 = 1
      {53, &BAR_BROWSER, 0x3B00},
      {320, &BAR_VIEWER, 0x4700},      // 8 keys: key 4
      {100, &BAR_EMPTY, KEY_ENTER},    // an empty bar answers Enter
      {639, &BAR_WORKSPACE_1, 0x4E2B},
  };
  for (const auto& c : cases)
    EXPECT_EQ(key_bar_click(BLUE, DARKGRAY, BLUE, LIGHTCYAN, c.x, 470, *c.bar), c.code) << c.x;
}

TEST_F(LayoutAndBar, MarginCaptionBuffersStartPaddedAndAreDrawn) {
  EXPECT_EQ(std::strlen(high_margin_prompt), 29u);
  EXPECT_EQ(std::strncmp(high_margin_prompt, "High margin for peak", 20), 0);
  EXPECT_EQ(std::strncmp(low_margin_prompt, "Low margin for peak", 19), 0);
  EXPECT_EQ(BAR_HIGH_MARGIN.labels[1][0], high_margin_prompt);
  EXPECT_EQ(BAR_WORKSPACE[2], &BAR_WORKSPACE_3);
  // Every page names exactly key_count keys.
  for (const KeyBar* bar : {&BAR_WORKSPACE_1, &BAR_WORKSPACE_2, &BAR_WORKSPACE_3, &BAR_BROWSER,
                            &BAR_LIBRARY, &BAR_CONVERT, &BAR_PRINT, &BAR_VIEWER, &BAR_SEARCH_MENU,
                            &BAR_SEARCH_LIBRARY, &BAR_SEARCH_DIRECTORY, &BAR_EMPTY}) {
    for (int i = 0; i < 12; ++i) {
      EXPECT_EQ(bar->labels[0][i][0] != 0, i < bar->key_count) << i;
      EXPECT_EQ(bar->codes[i] != 0, i < bar->key_count) << i;
    }
  }
}

TEST_F(LayoutAndBar, StatusLineIsCentredClippedAndRestoresTheCaller) {
  clear_device();
  set_viewport(10, 10, 100, 100, true);
  set_colour(GREEN);
  show_status(BLUE, LIGHTRED, "Cannot copy the file");
  const Viewport v = get_viewport();
  EXPECT_EQ(v.left, 10);
  EXPECT_EQ(v.right, 100);
  EXPECT_EQ(get_colour(), GREEN);
  set_viewport(0, 0, 639, get_max_y(), true);
  EXPECT_EQ(pixel(5, layout.bar_top + 10), LIGHTRED);
  // The text is centred: "Cannot copy the file" is 20 characters, 160 pixels.
  int leftmost = 640, rightmost = -1;
  for (int x = 4; x < 636; ++x)
    for (int y = layout.bar_top + 8; y < layout.max_y - 4; ++y)
      if (pixel(x, y) == BLUE) leftmost = std::min(leftmost, x), rightmost = std::max(rightmost, x);
  EXPECT_GE(leftmost, 239);
  EXPECT_LE(rightmost, 400);
  EXPECT_NEAR((leftmost + rightmost) / 2.0, 319.5, 5);
  // A message wider than the screen is clipped, never wrapped.
  show_status(BLUE, LIGHTRED, std::string(120, 'W').c_str());
  EXPECT_EQ(pixel(320, layout.bar_top - 3), BLACK);
}

// A progress status line is kept while no presentation is due (headless:
// always); the next status line covers it, show_kept_status or a key bar
// draws it. One too wide to be covered whole is drawn at once.
TEST_F(LayoutAndBar, AProgressStatusIsKeptUntilCoveredOrShown) {
  const auto screen = [] { return std::vector<uint8_t>(framebuffer(), framebuffer() + 640 * 480); };
  clear_device();
  show_status(BLUE, LIGHTCYAN, "Searching file A.SP");
  const auto a_drawn = screen();
  clear_device();
  show_status(BLUE, LIGHTRED, "Files search canceled");
  const auto cancel_drawn = screen();

  clear_device();
  const auto blank = screen();
  show_status_when_due(BLUE, LIGHTCYAN, "Searching file A.SP");
  EXPECT_EQ(screen(), blank);
  show_kept_status();
  EXPECT_EQ(screen(), a_drawn);
  show_kept_status();   // drawn once
  EXPECT_EQ(screen(), a_drawn);

  clear_device();
  show_status_when_due(BLUE, LIGHTCYAN, "Searching file A.SP");
  show_status(BLUE, LIGHTRED, "Files search canceled");   // covers the kept one
  show_kept_status();
  EXPECT_EQ(screen(), cancel_drawn);

  clear_device();
  show_status_when_due(BLUE, LIGHTCYAN, "Searching file A.SP");
  draw_key_bar(BLUE, LIGHTCYAN, 0, BAR_WORKSPACE_1.key_count, BAR_WORKSPACE_1);
  const auto bar_over_status = screen();
  clear_device();
  show_status(BLUE, LIGHTCYAN, "Searching file A.SP");
  draw_key_bar(BLUE, LIGHTCYAN, 0, BAR_WORKSPACE_1.key_count, BAR_WORKSPACE_1);
  EXPECT_EQ(bar_over_status, screen());

  clear_device();
  const std::string wide(90, 'W');
  show_status_when_due(BLUE, LIGHTCYAN, wide.c_str());
  EXPECT_NE(screen(), blank);
}
