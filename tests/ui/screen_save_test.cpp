#include "tests/ui/ui_fixture.h"

using ScreenSave = UiTest;

TEST_F(ScreenSave, TileSideShrinksWithTheFreeMemory) {
  heap_set_free_bytes(60000);
  const int large = tile_side(0, 0, 639, 479);
  heap_set_free_bytes(5000);
  const int small = tile_side(0, 0, 639, 479);
  EXPECT_LT(small, large);
  EXPECT_GT(small, 0);
  EXPECT_EQ((639 - small) % 5, 0);   // steps of 5 from the longer side
  EXPECT_GE(5000 - image_size(0, 0, small, small), 2000);
  heap_set_free_bytes(1500);
  EXPECT_EQ(tile_side(0, 0, 639, 479), 0);   // not even a small tile: refused
}

TEST_F(ScreenSave, RestoreWithTheReturnedSideReproducesTheRectangle) {
  for (unsigned free_bytes : {60000u, 4000u}) {
    heap_set_free_bytes(free_bytes);
    paint_pattern();
    const auto before = screen();
    const int s = save_screen_rect(13, 7, 600, 401, "C:\\HLP_GR");
    ASSERT_GT(s, 0);
    clear_device();
    EXPECT_EQ(restore_screen_rect(13, 7, 600, 401, s, "C:\\HLP_GR", COPY_PUT), 0);
    const auto after = screen();
    for (int y = 7; y <= 401; ++y)
      for (int x = 13; x <= 600; ++x)
        ASSERT_EQ(after[y * 640 + x], before[y * 640 + x]) << free_bytes << " at " << x << "," << y;
    EXPECT_EQ(heap_free_bytes(), free_bytes);
  }
}

TEST_F(ScreenSave, SaverEndsOnAOnePixelMoveAndPutsTheScreenBack) {
  paint_pattern();
  const auto before = screen();
  // The saver's first mouse read takes the position it compares with; the
  // wait after the move keeps F1 from being typed ahead into the saver.
  script_load_text("move 100 100\nwait 241\nmove 100 100\nmove 101 100\nwait 1\nkey F1\n");
  MouseState m = {};
  // The idle wait starts the saver; the one-pixel move ends it; the screen
  // is back; the wait goes on and sees F1.
  EXPECT_EQ(poll_input(false, m), KEY_F1);
  EXPECT_EQ(screen(), before);
  EXPECT_FALSE(std::filesystem::exists(folder + "/screen.sav"));
}

TEST_F(ScreenSave, KeyThatEndsTheSaverIsSwallowed) {
  paint_pattern();
  const auto before = screen();
  script_load_text("wait 241\nkey F2\nkey F3\n");
  MouseState m = {};
  EXPECT_EQ(poll_input(false, m), KEY_F3);
  EXPECT_EQ(screen(), before);
}

TEST_F(ScreenSave, SaverStepsScrambleTheScreen) {
  paint_pattern();
  const auto before = screen();
  int x = -1, y = -1;
  for (int i = 0; i < 20; ++i) ASSERT_EQ(saver_step(x, y), 0);
  EXPECT_NE(screen(), before);
  EXPECT_GE(x, 0);
  EXPECT_LE(x, 639 - 20);
  EXPECT_GE(y, 0);
  EXPECT_LE(y, get_max_y() - 20);
  heap_set_free_bytes(1000);
  EXPECT_EQ(saver_step(x, y), -1);
}
