// The vertical cursor (its growing step) and the values shown under it.
#include <string>

#include "tests/display/display_fixture.h"

namespace {

using test_display::screen;
using test_display::text_shown_at;
using test_display::DisplayTest;

// Drives the cursor and its readout with scripted keys and clicks, then checks the returned key,
// the column left in the by-reference argument and the text on screen. SetUp draws one curve over
// a fresh frame, so a cursor that failed to clean up after itself would damage known pixels. Each
// script must end in a key the cursor does not handle, because running out of input aborts the
// test process.
class CursorTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    fill_slot(0, band_curve(), 4000, 400);
    draw_plot_frame();
    draw_spectra(0, 0, 0, 1);
  }
  static void push_keys(const std::vector<uint16_t>& keys) {
    for (uint16_t k : keys) script_push_key(k);
  }
  static int value_row(int slot) { return layout.plot_bottom + 3 + 8 + slot * 10; }
};

struct StepCase {
  const char* what;
  int start;
  std::vector<uint16_t> keys;  // Esc is added to end the cursor
  int end;
};

TEST_F(CursorTest, StepGrowsWithEveryKeyAndRestartsOnTurnsAndAtTheEdges) {
  constexpr uint16_t L = 0x4B00, R = 0x4D00, HOME = 0x4700, END = 0x4F00;
  // The step grows before the move, so the first Left goes 2 columns and four go 2 + 3 + 4 + 5 =
  // 14, from 319 to 305. A turn sets the step to 0, hence one Right that stays put and a second
  // that moves 1. Home counts as a key too: it leaves the step at 2, so the next Left moves 3,
  // from 10 to 7.
  const StepCase cases[] = {
      {"one Left moves 2", 319, {L}, 317},
      {"four Lefts move 2, 3, 4, 5", 319, {L, L, L, L}, 305},
      {"the first Right after them does not move", 319, {L, L, L, L, R}, 305},
      {"the next Right moves 1", 319, {L, L, L, L, R, R}, 306},
      {"Left at column 0 stays at the edge", 0, {L}, 1},
      {"Right at the right edge stays there", 639, {R}, 638},
      {"Home goes to column 10", 319, {HOME}, 10},
      {"End goes to 10 before the right edge", 319, {END}, 629},
      {"Home does not restart the step", 319, {HOME, L}, 7},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    int16_t x = static_cast<int16_t>(c.start);
    push_keys(c.keys);
    push_keys({0x011B});
    EXPECT_EQ(run_cursor(x, BAR_WORKSPACE_3), KEY_ESC);
    EXPECT_EQ(x, c.end);
  }
}

TEST_F(CursorTest, ReturnsTheFirstOtherKeyAndLeavesThePlotAsItWas) {
  const auto before = screen();
  int16_t x = 200;
  // Left takes 200 to 198, the first Right only turns, the second gives 199, and F5 ends the loop.
  push_keys({0x4B00, 0x4D00, 0x4D00, 0x3F00});
  EXPECT_EQ(run_cursor(x, BAR_WORKSPACE_3), KEY_F5);
  const auto after = screen();
  // Rows below the plot are left out because the readout stays there after the cursor returns.
  for (int y = 0; y <= layout.plot_bottom; ++y)
    for (int col = 0; col < 640; ++col) ASSERT_EQ(after[y * 640 + col], before[y * 640 + col]) << col << "," << y;
  char text[64];
  snprintf(text, sizeof text, "WAVENO %6.2f (%4.2fM)", pixel_to_wavenumber(x), 10000.0f / pixel_to_wavenumber(x));
  EXPECT_TRUE(text_shown_at(440, layout.plot_bottom + 8 + 3, RED, text));
}

TEST_F(CursorTest, AClickPutsTheCursorOneColumnLeftOfThePointer) {
  script_load_text("click 400 100\nkey 0x011B\n");
  int16_t x = 319;
  EXPECT_EQ(run_cursor(x, BAR_WORKSPACE_3), KEY_ESC);
  EXPECT_EQ(x, 399);
}

struct ReadoutCase {
  float wavenumber;
  int transmittance;
  const char* text;
};

TEST_F(CursorTest, ReadoutShowsTheSampleNearestTheWavenumberAndStopsAtTheEnds) {
  std::vector<uint16_t> ramp(250);
  for (int k = 0; k < 250; ++k) ramp[k] = static_cast<uint16_t>(k + 1);
  fill_slot(1, ramp, 4000, 1500);  // 10 cm-1 a sample
  // The percentage is the sample over 256, not over the slot's own y range: sample 125 holds 126,
  // and 126 / 256 is 49.219 %. At 1500 the index would be 250, so it is held at 249, whose value
  // 250 gives 97.656.
  const ReadoutCase cases[] = {
      {2750.0f, 1, "%T 49.219"},  // sample 125
      {4000.0f, 1, "%T  0.391"},  // sample 0
      // more than a step above the slot: sample 1, not 0, as always
      {4100.0f, 1, "%T  0.781"},
      {1500.0f, 1, "%T 97.656"},  // the last sample
      {1000.0f, 1, "%T 97.656"},
      {2750.0f, 0, "A  49.219"},
  };
  for (const ReadoutCase& c : cases) {
    SCOPED_TRACE(c.wavenumber);
    ws.transmittance_mode = static_cast<int16_t>(c.transmittance);
    show_cursor_values(c.wavenumber, RED);
    EXPECT_TRUE(text_shown_at(351, value_row(1), slot_colour[1], c.text));
    char head[64];
    snprintf(head, sizeof head, "WAVENO %6.2f (%4.2fM)", c.wavenumber, 10000.0f / c.wavenumber);
    EXPECT_TRUE(text_shown_at(440, layout.plot_bottom + 8 + 3, RED, head));
  }
}

TEST_F(CursorTest, ReadoutSkipsASlotWithoutSamples) {
  fill_slot(1, {}, 4000, 1500);
  ws.slots[1].n_samples = 0;
  show_cursor_values(2000.0f, RED);  // must not read before the buffer
  // Slot 0 still prints its value, but ten rows higher, outside this rectangle.
  EXPECT_EQ(test_display::count_colour(slot_colour[1], 350, value_row(1), 500, value_row(1) + 7), 0);
}

}  // namespace
