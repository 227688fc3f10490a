// The mouse driver model, moved by scripted input.
#include <gtest/gtest.h>

#include <vector>

#include "platform/display_internal.h"
#include "platform/platform.h"

namespace {

struct Quit {};

class Mouse : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_set_quit_handler([] { throw Quit{}; });
    ASSERT_EQ(graphics_open(), GR_OK);
    ASSERT_EQ(mouse_driver_reset(), 3);
  }
  void TearDown() override { platform_set_quit_handler(nullptr); }
  // One pass of a program's polling loop.
  static void poll_pass(int* buttons, int* x, int* y) {
    bios_key_waiting();
    mouse_driver_read(buttons, x, y);
  }
};

TEST_F(Mouse, PressCountersAreClearedByTheirQuery) {
  script_load_text("click 10 20\nclick 30 40 right\ndclick 50 60\n");
  int b, x, y;
  poll_pass(&b, &x, &y);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  EXPECT_EQ(mouse_driver_presses(0), 1);
  EXPECT_EQ(mouse_driver_presses(0), 0);
  EXPECT_EQ(mouse_driver_presses(1), 0);

  poll_pass(&b, &x, &y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(mouse_driver_presses(0), 0);
  EXPECT_EQ(mouse_driver_presses(1), 1);
  EXPECT_EQ(mouse_driver_presses(1), 0);

  poll_pass(&b, &x, &y);
  EXPECT_EQ(mouse_driver_presses(0), 2);   // a double click: two presses in one poll
  EXPECT_EQ(mouse_driver_presses(0), 0);
}

TEST_F(Mouse, PositionIsClampedToTheRanges) {
  mouse_driver_set_x_range(0, 636);
  mouse_driver_set_y_range(0, 469);
  script_load_text("move 700 -5\n");
  int b, x, y;
  poll_pass(&b, &x, &y);
  EXPECT_EQ(x, 636);
  EXPECT_EQ(y, 0);
}

// A drag: the press, then the button held at the start for one more read,
// then the pointer travelling to the end, then the release.
TEST_F(Mouse, DragIsSeenOverSuccessiveReads) {
  script_load_text("drag 100 100 200 300\n");
  int b, x, y;
  poll_pass(&b, &x, &y);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(mouse_driver_presses(0), 1);
  mouse_driver_read(&b, &x, &y);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(x, 100);
  int reads = 0;
  while (b & 1) {
    mouse_driver_read(&b, &x, &y);
    ASSERT_LT(++reads, 10);
  }
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 300);
  EXPECT_GE(reads, 3);
}

// A mouse read inside an operation that follows a click must not take the
// next click of the script.
TEST_F(Mouse, ClicksWaitForTheNextPoll) {
  script_load_text("click 10 10\nclick 20 20\n");
  int b, x, y;
  poll_pass(&b, &x, &y);
  EXPECT_EQ(mouse_driver_presses(0), 1);
  mouse_driver_read(&b, &x, &y);   // the program looks at the pointer again
  EXPECT_EQ(x, 10);
  poll_pass(&b, &x, &y);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(mouse_driver_presses(0), 1);
}

// Live presses carry the window's count of quick presses: the second of a
// double click is known as such even when a poll came between the two
// presses (taps and touchpads release at once).
TEST(MouseDoublePress, TheSecondQuickPressIsKnownToTheQueryThatCountsIt) {
  ASSERT_EQ(graphics_open(), GR_OK);
  ASSERT_EQ(mouse_driver_reset(), 3);
  const struct {
    std::vector<int> clicks;   // the window's count of each press before the query
    int presses;               // what the query counts
    bool doubled;
  } queries[] = {
      {{1}, 1, false},      // a tap
      {{2}, 1, true},       // the second tap, counted by a later poll
      {{3}, 1, false},      // a third quick press begins anew
      {{4}, 1, true},
      {{}, 0, false},       // a query that counts no press reports no double
      {{1, 2}, 2, true},    // both presses of a double click in one poll
      {{1}, 1, false},
  };
  for (const auto& q : queries) {
    for (const int c : q.clicks) {
      gfx::mouse_live_button(0, true, c);
      gfx::mouse_live_button(0, false, c);
    }
    EXPECT_EQ(mouse_driver_presses(0), q.presses) << q.clicks.size();
    EXPECT_EQ(mouse_driver_double_press(0), q.doubled) << q.presses;
  }
  // The right button keeps its own record; a script's presses never double.
  gfx::mouse_live_button(1, true, 2);
  gfx::mouse_live_button(1, false, 2);
  EXPECT_EQ(mouse_driver_presses(1), 1);
  EXPECT_TRUE(mouse_driver_double_press(1));
  gfx::mouse_script_button(0, true);
  gfx::mouse_script_button(0, false);
  EXPECT_EQ(mouse_driver_presses(0), 1);
  EXPECT_FALSE(mouse_driver_double_press(0));
}

}  // namespace
