// The loop's key handling: pages and Gray +, the arithmetic keys, the tools
// and what they hand back, the ordinate switch, the full-workspace message
// and the end of the program.
#include "tests/app/command_loop_fixture.h"

namespace {

using test_loop::LoopTest;

TEST_F(LoopTest, GrayPlusTurnsTheKeyBarPagesAndIsNeverACommand) {
  open_spectra(2);
  // Two Gray + turn page 0 to 1 and then 2 inside the one read; only the third key is returned. In
  // the next script one more Gray + wraps page 2 round to 0, and the key after it merely ends the
  // read.
  script_load_text("key 0x4E2B\nkey 0x4E2B\nkey 0x4400\n");
  EXPECT_EQ(read_workspace_key(), KEY_F10);
  EXPECT_EQ(loop_state.page, 2);
  script_load_text("key 0x4E2B\nkey 0x3B00\n");
  read_workspace_key();
  EXPECT_EQ(loop_state.page, 0);

  const auto before = test_display::screen();
  // Given straight to a pass, Gray + must not add spectra, although it has the same low byte 2B as
  // the main keyboard's "+", 0x0D2B. The count of 2 shows that no sum was made.
  KeyCode key = KEY_GRAY_PLUS;
  EXPECT_EQ(run_command_pass(key), PassEnd::NEXT_KEY);
  EXPECT_EQ(ws.n_open, 2);
  EXPECT_EQ(test_display::screen(), before);
}

TEST_F(LoopTest, ArithmeticKeysOnTheMainKeyboard) {
  // Each arithmetic key is tried with and without Shift, and both codes must give the same
  // operation.
  const struct {
    KeyCode key;
    const char* title;
  } cases[] = {{0x0D3D, "SUMM OF SPECTRA"},  // "="
               {0x0D2B, "SUMM OF SPECTRA"},  // "+"
               {0x0C2D, "DIFFERENCE BETWEEN SPECTRA"},  // "-"
               {0x0C5F, "DIFFERENCE BETWEEN SPECTRA"}};  // "_"
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    open_spectra(2);
    press(c.key);
    // The result takes the next free slot, 2. The test stops here if it was not made, since the
    // checks below read that slot.
    ASSERT_EQ(ws.n_open, 3);
    EXPECT_EQ(loop_state.active, 2);
    EXPECT_STREQ(ws.slots[2].title, c.title);
    EXPECT_STREQ(source_path[2], "T.CAL");
    expect_screen_matches_draw_states();
  }
}

// The limit for arithmetic is lower than MAX_SLOTS: slots are still free here, yet nothing is
// added and the screen stays as it was.
TEST_F(LoopTest, ArithmeticIsIgnoredWithSevenSpectraOpen) {
  open_spectra(7);
  const auto before = test_display::screen();
  press(0x0D2B);
  EXPECT_EQ(ws.n_open, 7);
  EXPECT_EQ(test_display::screen(), before);
}

TEST_F(LoopTest, OrdinateSwitchReloadsEveryResultSlot) {
  open_spectra(2);
  press(0x0D2B);
  ASSERT_STREQ(source_path[2], "T.CAL");
  // One sample is kept to show that the switch loads other data and does not just change the path.
  const uint16_t first = ws.slots[2].samples[10];
  // press() also runs the full redraw that F2 leaves pending, so the state below is that after the
  // redraw.
  press(KEY_F2);
  EXPECT_EQ(ws.transmittance_mode, 0);
  EXPECT_STREQ(source_path[2], "A.CAL");
  EXPECT_NE(ws.slots[2].samples[10], first);
  EXPECT_STREQ(source_path[0], "C:\\S0.XYZ");  // other sources untouched
  press(KEY_F2);
  EXPECT_EQ(ws.transmittance_mode, 1);
  EXPECT_STREQ(source_path[2], "T.CAL");
  expect_screen_matches_draw_states();
}

TEST_F(LoopTest, CursorHandsBackItsKeyAndKeepsItsColumn) {
  open_spectra(2);
  const int start = loop_state.cursor_x;
  // Left moves the cursor two columns and Esc ends the tool. The second script adds another Left,
  // hence start - 4 at the end.
  script_load_text("key 0x4B00\nkey 0x011B\n");
  press(KEY_F5);  // Esc ends the cursor like F5
  EXPECT_EQ(loop_state.cursor_x, start - 2);
  expect_screen_matches_draw_states();

  script_load_text("key 0x4E2B\nkey 0x4B00\nkey 0x4000\n");
  KeyCode key = KEY_F5;
  // One pass only, so that the F6 handed back can be seen before it is run.
  EXPECT_EQ(run_command_pass(key), PassEnd::PENDING_KEY);
  EXPECT_EQ(key, KEY_F6);
  EXPECT_EQ(loop_state.page, 1);  // Gray + turned the page and the cursor went on
  EXPECT_EQ(loop_state.cursor_x, start - 4);
}

TEST_F(LoopTest, PeakToolsHandBackTheirKeys) {
  open_spectra(2);
  struct Case {
    KeyCode tool;
    const char* keys;
    PassEnd end;
    KeyCode next;
  } cases[] = {
      {KEY_F6, "key 0x4D00\nkey 0x011B\n", PassEnd::NEXT_KEY, 0},
      {KEY_F6, "key 0x5900\n", PassEnd::NEXT_KEY, 0},  // Shift+F6 from F6 is dropped
      {KEY_F6, "key 0x3F00\n", PassEnd::PENDING_KEY, KEY_F5},
      {KEY_SHIFT_F6, "key 0x011B\n", PassEnd::NEXT_KEY, 0},
      {KEY_SHIFT_F6, "key 0x4000\n", PassEnd::PENDING_KEY, KEY_F6},
  };
  // The spectra are opened once for all cases, so the peak counts and label levels checked after
  // the loop are what the whole series of tools left behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    script_load_text(c.keys);
    KeyCode key = c.tool;
    EXPECT_EQ(run_command_pass(key), c.end);
    if (c.end == PassEnd::PENDING_KEY) {
      EXPECT_EQ(key, c.next);
    }
    expect_screen_matches_draw_states();
  }
  EXPECT_GT(ws.slots[0].n_peaks, 0);
  EXPECT_GT(ws.slots[1].n_peaks, 0);
  // the levels: minima in the top 5 % of a slot's range do not count
  EXPECT_EQ(loop_state.label_y[0], static_cast<uint16_t>(1 + 0.95f * 254));
}

TEST_F(LoopTest, CommandsForAllSpectraEndInAFullRedraw) {
  for (KeyCode k : {KEY_F8, KEY_F2, KEY_LEFT, static_cast<KeyCode>(0x4737), static_cast<KeyCode>(0x5133)}) {
    SCOPED_TRACE(k);
    open_spectra(3);
    press(KEY_F3);  // active-only display, ended by the redraw
    // Only F8 waits for a key of its own; for the other commands a scripted Esc would be left
    // unread.
    if (k == KEY_F8) script_push_key(static_cast<uint16_t>(KEY_ESC));  // leaves the print dialog
    KeyCode key = k;
    // The first pass carries out the command and hands back F10, and the second does the redraw.
    // Two separate passes show that the redraw comes from that key.
    EXPECT_EQ(run_command_pass(key), PassEnd::PENDING_KEY);
    EXPECT_EQ(key, KEY_F10);
    EXPECT_EQ(run_command_pass(key), PassEnd::NEXT_KEY);
    EXPECT_EQ(loop_state.active_only, -1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(loop_state.draw_state[i], i == 0 ? 0 : 1) << i;
    expect_screen_matches_draw_states();
  }
}

TEST_F(LoopTest, EveryKeyNeedingASpectrumIsIgnoredWithNoneOpen) {
  ws.n_open = 0;
  draw_plot_frame();
  const auto before = test_display::screen();
  for (KeyCode k : {KEY_F2, KEY_F3, KEY_SHIFT_F3, KEY_F4, KEY_F5, KEY_F6, KEY_UP, KEY_LEFT, KEY_F7, KEY_F8,
                    static_cast<KeyCode>(0x0D2B), static_cast<KeyCode>(0x4737)}) {
    // A pass may overwrite its argument, so it gets a copy and a failure still names the key that
    // was pressed.
    KeyCode key = k;
    EXPECT_EQ(run_command_pass(key), PassEnd::NEXT_KEY) << k;
  }
  EXPECT_EQ(test_display::screen(), before);
}

TEST_F(LoopTest, AFullWorkspaceRefusesToOpenMoreAndSaysSoUnlessZoomed) {
  open_spectra(MAX_SLOTS);
  for (KeyCode k : {KEY_ENTER, KEY_SPACE}) {
    ws.zoomed = 1;
    const auto before = test_display::screen();
    KeyCode key = k;
    EXPECT_EQ(run_command_pass(key), PassEnd::NEXT_KEY);
    EXPECT_EQ(test_display::screen(), before) << "silent while zoomed";

    ws.zoomed = 0;
    set_fill_style(SOLID_FILL, BLACK);
    // The key bar is blacked out first, so the light cyan pixels counted below can only come from
    // drawing it again.
    bar(0, layout.bar_top, layout.max_x, layout.max_y);
    key = k;
    EXPECT_EQ(run_command_pass(key), PassEnd::NEXT_KEY);
    EXPECT_GT(test_display::count_colour(LIGHTCYAN, 0, layout.bar_top, layout.max_x, layout.max_y), 1000)
        << "the key bar is drawn again after the message";
    EXPECT_EQ(ws.n_open, MAX_SLOTS);
  }
}

TEST_F(LoopTest, CtrlCFromTheCursorEndsTheProgram) {
  // The block runs in a child process, so ending the program does not end the tests. Exit code 0
  // must come from Ctrl+C, as falling out of the loop would give 3.
  EXPECT_EXIT(
      {
        open_spectra(1);
        script_load_text("key 0x2E03\n");
        KeyCode key = KEY_F5;
        while (run_command_pass(key) == PassEnd::PENDING_KEY) {
        }
        std::exit(3);  // not reached: Ctrl+C ends the program
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
