// The loop's commands on the curves: switching, hiding, active-only,
// clearing one, shifts and scales, and their draw states on the screen.
#include "tests/app/command_loop_fixture.h"

namespace {

using test_loop::LoopTest;

constexpr KeyCode F3 = KEY_F3, F4 = KEY_F4, SF3 = KEY_SHIFT_F3, SF4 = KEY_SHIFT_F4;

// One run from three freshly opened spectra with slot 0 active: the keys in order, then the state
// after the last one. A draw state of 0 is a solid curve and 1 a dotted one; with 2 the curve is
// not drawn, which is how expected_plot reads them.
struct SequenceCase {
  const char* what;
  std::vector<KeyCode> keys;
  int active;
  std::vector<int16_t> draw_state;
  std::vector<int16_t> hidden;
};

TEST_F(LoopTest, SwitchingHidingAndActiveOnlyKeepTheScreenAsTheDrawStatesSay) {
  const SequenceCase cases[] = {
      {"F4 moves on", {F4}, 1, {1, 0, 1}, {0, 0, 0}},
      {"Shift+F4 from the first goes to the last", {SF4}, 2, {1, 1, 0}, {0, 0, 0}},
      {"F3 shows the active one only", {F3}, 0, {0, 2, 2}, {0, 0, 0}},
      {"after F3 the chosen one stays as a dotted reference", {F3, F4}, 1, {1, 0, 2}, {0, 0, 0}},
      {"and the others come up one at a time", {F3, F4, F4}, 2, {1, 2, 0}, {0, 0, 0}},
      {"round to the chosen one again", {F3, F4, F4, F4}, 0, {0, 2, 2}, {0, 0, 0}},
      {"Shift+F3 hides and moves on", {SF3}, 1, {2, 0, 1}, {1, 0, 0}},
      {"back onto a hidden one leaves it hidden", {SF3, SF4}, 0, {2, 1, 1}, {1, 0, 0}},
      {"Shift+F3 on a hidden one shows it solid", {SF3, SF4, SF3}, 0, {0, 1, 1}, {0, 0, 0}},
      {"hiding the active-only one ends that display", {F3, SF3}, 1, {2, 0, 2}, {1, 0, 0}},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Opening again resets loop_state, so no case inherits the hiding or the active-only choice of
    // the one before.
    open_spectra(3);
    for (KeyCode k : c.keys) press(k);
    EXPECT_EQ(loop_state.active, c.active);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(loop_state.draw_state[i], c.draw_state[i]) << i;
      EXPECT_EQ(loop_state.hidden[i], c.hidden[i]) << i;
    }
    // The title box is left out of plot_pixels, so the active title needs this check of its own.
    // It comes before the comparison below, which draws a fresh plot over the screen.
    EXPECT_TRUE(test_display::text_shown_at(layout.plot_right - 160 + 8, 4, slot_colour[c.active],
                                            ws.slots[c.active].title));
    expect_screen_matches_draw_states();
  }
}

// With a single slot both directions wrap round to slot 0 itself.
TEST_F(LoopTest, WithOneSpectrumSwitchingLeavesItAsItWas) {
  open_spectra(1);
  const auto before = test_display::screen();
  press(F4);
  press(SF4);
  EXPECT_EQ(test_display::screen(), before);
}

// The keys before F10 show slot 0 alone, step to slot 1 and hide that, so the redraw has both
// kinds of state to undo. An active_only of -1 means that no curve is shown alone.
TEST_F(LoopTest, F10RedrawsEverythingAndEndsHidingAndActiveOnly) {
  open_spectra(3);
  press(F3);
  press(F4);
  press(SF3);
  press(KEY_F10);
  EXPECT_EQ(loop_state.active_only, -1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(loop_state.hidden[i], 0);
    EXPECT_EQ(loop_state.draw_state[i], i == loop_state.active ? 0 : 1);
  }
  expect_screen_matches_draw_states();
}

TEST_F(LoopTest, F9OnAnotherSlotMovesTheLastSpectrumIntoItInThatSlotsColour) {
  open_spectra(3);
  // Copied before F9, because slot 2 is given up by the move and its samples could not be compared
  // afterwards.
  const std::vector<uint16_t> last(ws.slots[2].samples, ws.slots[2].samples + ws.slots[2].n_samples);
  press(KEY_F9);
  EXPECT_EQ(ws.n_open, 2);
  EXPECT_EQ(loop_state.active, 1);  // the last open slot
  EXPECT_STREQ(ws.slots[0].title, "GAMMA");
  // Path and library entry must travel with the samples: open_spectra gave slot 2 the path S2 and
  // the entry 100 + 2 = 102.
  EXPECT_STREQ(source_path[0], "C:\\S2.XYZ");
  EXPECT_EQ(library_entry[0], 102);
  EXPECT_STREQ(source_path[2], "");
  EXPECT_EQ(std::vector<uint16_t>(ws.slots[0].samples, ws.slots[0].samples + ws.slots[0].n_samples), last);
  EXPECT_TRUE(test_display::text_shown_at(4, layout.plot_bottom + 10, slot_colour[0], "GAMMA"));
  // the third legend line is gone
  EXPECT_EQ(test_display::count_colour(slot_colour[2], 0, layout.plot_bottom + 30, 429, layout.plot_bottom + 38), 0);
  expect_screen_matches_draw_states();
}

// Here no later spectrum has to fill the gap, so slots 0 and 1 keep their contents and only the
// count and the active slot step back.
TEST_F(LoopTest, F9OnTheLastSlotRemovesIt) {
  open_spectra(3);
  press(SF4);  // active 2
  press(KEY_F9);
  EXPECT_EQ(ws.n_open, 2);
  EXPECT_EQ(loop_state.active, 1);
  EXPECT_STREQ(ws.slots[0].title, "ALPHA");
  EXPECT_STREQ(ws.slots[1].title, "BETA");
  EXPECT_STREQ(source_path[2], "");
}

TEST_F(LoopTest, F9WithOneSpectrumActsAsShiftF9) {
  open_spectra(1);
  KeyCode key = KEY_F9;
  // A single pass, not press(), which would go on to run the Shift+F9 handed back. The spectrum is
  // therefore still open below.
  EXPECT_EQ(run_command_pass(key), PassEnd::PENDING_KEY);
  EXPECT_EQ(key, KEY_SHIFT_F9);
  EXPECT_EQ(ws.n_open, 1);
}

TEST_F(LoopTest, UpAndDownMoveTheActiveCurveOnlyWhileItIsDrawn) {
  open_spectra(2);
  // open_spectra sets the range 1 to 255, so span is 254 and one step is 254 * SHIFT_STEP. Up
  // makes the offset negative because a curve's height is the sample minus the offset.
  const float span = ws.slots[0].y_max - ws.slots[0].y_min;
  press(KEY_UP);
  EXPECT_FLOAT_EQ(ws.slots[0].y_offset, static_cast<float>(-span * SHIFT_STEP));
  press(KEY_DOWN);
  press(KEY_DOWN);
  // One step up and two down leave one step down. The tolerance allows for rounding in the float
  // additions.
  EXPECT_NEAR(ws.slots[0].y_offset, span * SHIFT_STEP, 1e-4);
  press(0x4838);  // Shift+Up
  EXPECT_FLOAT_EQ(ws.slots[0].y_scale, static_cast<float>(SCALE_STEP));
  expect_screen_matches_draw_states();

  open_spectra(1);
  press(SF3);  // hidden; with one spectrum it stays active
  // Without a hidden curve the keys below would rightly change it, so the test stops here if
  // hiding failed.
  ASSERT_EQ(loop_state.hidden[0], 1);
  const auto before = test_display::screen();
  for (KeyCode k : {KEY_UP, KEY_DOWN, static_cast<KeyCode>(0x4838), static_cast<KeyCode>(0x5032)}) press(k);
  EXPECT_FLOAT_EQ(ws.slots[0].y_offset, 0.0f);
  EXPECT_FLOAT_EQ(ws.slots[0].y_scale, 1.0f);
  EXPECT_EQ(test_display::screen(), before);
}

TEST_F(LoopTest, KeysForAllSpectraChangeEveryCurveAndRedraw) {
  open_spectra(3);
  press(0x4737);  // Shift+Home
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(ws.slots[i].y_scale, static_cast<float>(SCALE_STEP_ALL)) << i;
  // Shift+End undoes the step of Shift+Home, which brings the scale back to 1 only within float
  // rounding.
  press(0x4F31);  // Shift+End
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(ws.slots[i].y_scale, 1.0f, 1e-6) << i;
  press(0x4939);  // Shift+PgUp
  for (int i = 0; i < 3; ++i) {
    // The step is a fraction of each slot's own range, not one amount shared by all.
    const float span = ws.slots[i].y_max - ws.slots[i].y_min;
    EXPECT_NEAR(ws.slots[i].y_offset, -span * SHIFT_STEP_ALL, 1e-4) << i;
  }
  press(0x5133);  // Shift+PgDn
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(ws.slots[i].y_offset, 0.0f, 1e-4) << i;
  expect_screen_matches_draw_states();
}

// Each press shifts by 5 pixels, so three to the left give -15 and one back to the right gives
// -10.
TEST_F(LoopTest, LeftThreeTimesShiftsAllCurvesFifteenPixels) {
  open_spectra(2);
  press(KEY_LEFT);
  press(KEY_LEFT);
  press(KEY_LEFT);
  EXPECT_EQ(ws.x_shift, -15);
  expect_screen_matches_draw_states();
  // The map is computed anew so that break_x is the column of the axis break with the shift of -15
  // in force.
  compute_axis_map();
  EXPECT_EQ(axis_map.break_x, 240);
  press(KEY_RIGHT);
  EXPECT_EQ(ws.x_shift, -10);
}

}  // namespace
