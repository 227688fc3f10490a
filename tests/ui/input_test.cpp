#include "tests/ui/ui_fixture.h"

using Input = UiTest;

TEST_F(Input, WaitKeyTranslatesTheMouse) {
  ASSERT_EQ(mouse_present, 1);
  draw_key_bar(BLUE, LIGHTCYAN, 0, 12, BAR_BROWSER);
  script_load_text(
      "click 300 200\n"          // a single click in the plot
      "dclick 300 200\n"         // a double click in the plot
      "click 300 200 right\n"    // a right click anywhere
      "click 300 460 right\n"
      "click 30 460\n"           // a click on the bar: that key
      "dclick 600 460\n"         // a double click on the bar: that key, not Enter
      "click 300 439\n"          // row bar_top is outside the bar
      "key 0x8400\n"
      "key Enter\n");
  EXPECT_EQ(wait_key(false, BAR_BROWSER), MOUSE_CLICK);
  EXPECT_EQ(wait_key(false, BAR_BROWSER), KEY_ENTER);
  EXPECT_EQ(wait_key(false, BAR_BROWSER), KEY_ESC);
  EXPECT_EQ(wait_key(false, BAR_BROWSER), KEY_ESC);
  EXPECT_EQ(wait_key(false, BAR_BROWSER), KEY_F1);
  EXPECT_EQ(wait_key(false, BAR_BROWSER), KEY_PGDN);
  EXPECT_EQ(wait_key(false, BAR_BROWSER), MOUSE_CLICK);
  EXPECT_EQ(wait_key(false, BAR_BROWSER), static_cast<KeyCode>(0xFFFF8400));
  EXPECT_EQ(wait_key(false, BAR_BROWSER), KEY_ENTER);
}

TEST_F(Input, ClickOnTheBarWhileTheEmptyBarIsShownIsEnter) {
  script_load_text("click 100 460\nkey Esc\n");
  EXPECT_EQ(wait_key(false, BAR_EMPTY), KEY_ENTER);
  EXPECT_EQ(wait_key(false, BAR_EMPTY), KEY_ESC);
}

TEST_F(Input, PollInputReportsRawMouseResults) {
  script_load_text("dclick 10 10\nclick 10 10 right\nkey F1\n");
  MouseState m = {};
  EXPECT_EQ(poll_input(false, m), MOUSE_DOUBLE);
  EXPECT_EQ(poll_input(false, m), MOUSE_RIGHT);
  EXPECT_EQ(poll_input(false, m), KEY_F1);
}
