// Peak finding, the merged list and its sort, and the peak cursor.
#include "tests/display/display_fixture.h"

namespace {

using test_display::screen;
using test_display::text_shown_at;
using test_display::DisplayTest;

// Checks the peak search, its merged list and the cursor that steps along peaks. Samples are
// mostly built by hand at 10 cm-1 apart, so sample k lies at the top of the range minus 10k.
// find_peaks stores results in each slot searched and also in parallel global arrays, which
// sort_peaks then reorders together. Its last slot is inclusive, unlike the end passed to
// draw_spectra.
class PeaksTest : public DisplayTest {
 protected:
  // The array has room for one level per slot; the tests here give all slots the same one.
  uint16_t levels[MAX_SLOTS] = {};
  void set_levels(uint16_t level) {
    for (uint16_t& l : levels) l = level;
  }
};

TEST_F(PeaksTest, MinimaBelowTheLevelInTransmittance) {
  // 4000..1500 in 250 samples: 10 cm-1 a sample
  std::vector<uint16_t> v(250, 200);
  v[20] = 100;          // a minimum: 3800
  // It is a true local minimum, but 190 is not below the level of 180, so only the level rules it
  // out.
  v[50] = 190;          // above the level: not a peak
  v[80] = 60;           // a flat bottom two samples wide counts once, at its first sample
  v[81] = 60;
  v[120] = 120;
  fill_slot(0, v, 4000, 1500);
  set_levels(180);
  EXPECT_EQ(find_peaks(0, 0, levels), 3);
  const SpectrumSlot& s = ws.slots[0];
  ASSERT_EQ(s.n_peaks, 3);
  EXPECT_EQ(s.peak_wavenumber[0], 3800);
  EXPECT_EQ(s.peak_wavenumber[1], 3200);
  EXPECT_EQ(s.peak_wavenumber[2], 2800);
  EXPECT_EQ(s.peak_value[1], 60);
  // the slope after the minimum: +100 over 10 cm-1
  EXPECT_FLOAT_EQ(s.peak_slope[0], 100 * 1000.0f / 10.0f);
  // The slope is taken to the very next sample, and sample 81 is also 60, so a flat bottom gives
  // 0.
  EXPECT_FLOAT_EQ(s.peak_slope[1], 0.0f);
}

TEST_F(PeaksTest, MaximaAboveTheLevelInAbsorbanceWithAFlatTopCountedOnce) {
  ws.transmittance_mode = 0;
  std::vector<uint16_t> v(100, 10);
  v[30] = 50;
  v[31] = 100;
  v[32] = 100;
  v[33] = 50;
  v[60] = 15;  // below the level
  fill_slot(0, v, 2000, 1000);
  set_levels(20);
  EXPECT_EQ(find_peaks(0, 0, levels), 1);
  // Sample 31 is the first of the two equal tops: 2000 - 310 = 1690. The shoulder at sample 30 is
  // above the level too, but it is still rising and does not count.
  EXPECT_EQ(ws.slots[0].peak_wavenumber[0], 2000 - 31 * 10);
  EXPECT_EQ(ws.slots[0].peak_value[0], 100);
}

TEST_F(PeaksTest, TheFirstSixtyPeaksAreKeptWhenThereAreMore) {
  std::vector<uint16_t> v(250, 200);
  // The flanks of 150 are also below the level, so each group must still yield one peak, at its
  // centre. The last group ends at sample 243, inside the 250.
  for (int k = 0; k <= 60; ++k) {  // 61 minima at 4k + 2
    v[4 * k + 1] = 150;
    v[4 * k + 2] = 100;
    v[4 * k + 3] = 150;
  }
  fill_slot(0, v, 4000, 1500);
  set_levels(180);
  EXPECT_EQ(find_peaks(0, 0, levels), PEAK_LIMIT);
  EXPECT_EQ(ws.slots[0].n_peaks, PEAK_LIMIT);
  EXPECT_EQ(ws.slots[0].peak_wavenumber[0], 3980);
  // The 60th minimum has k = 59, so it lies at sample 4 * 59 + 2 = 238, which is 1620.
  EXPECT_EQ(ws.slots[0].peak_wavenumber[59], 4000 - 238 * 10);  // the 61st, at 1580, is dropped
}

TEST_F(PeaksTest, FewerThanThreeSamplesGiveNoPeaks) {
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    std::vector<uint16_t> v(n, 100);
    fill_slot(0, v, 4000, 1500);
    ws.slots[0].n_samples = static_cast<int16_t>(n);
    // A stale count must be reset even when there is nothing to search; otherwise old peaks would
    // seem to belong to the new samples. The level of 250 is above the samples, so it cannot be
    // what prevents a peak.
    ws.slots[0].n_peaks = 7;
    set_levels(250);
    EXPECT_EQ(find_peaks(0, 0, levels), 0);
    EXPECT_EQ(ws.slots[0].n_peaks, 0);
  }
}

TEST_F(PeaksTest, MergedListInSlotOrderThenSortedHighestFirst) {
  std::vector<uint16_t> a(250, 200), b(250, 200);
  a[100] = 50;  // 3000
  a[200] = 50;  // 2000
  b[50] = 50;   // 3500
  b[150] = 50;  // 2500
  b[180] = 50;  // 2200
  fill_slot(0, a, 4000, 1500);
  fill_slot(1, b, 4000, 1500);
  set_levels(180);
  EXPECT_EQ(find_peaks(0, 1, levels), 5);
  const int16_t found_slots[] = {0, 0, 1, 1, 1};
  const int16_t found[] = {3000, 2000, 3500, 2500, 2200};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(all_peaks_slot[i], found_slots[i]);
    EXPECT_EQ(all_peaks_wavenumber[i], found[i]);
  }
  // The slot numbers must move with their wavenumbers, or a peak would be attributed to the wrong
  // spectrum. The interleaved values make such a slip visible.
  sort_peaks();
  const int16_t sorted[] = {3500, 3000, 2500, 2200, 2000};
  const int16_t sorted_slots[] = {1, 0, 1, 1, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(all_peaks_wavenumber[i], sorted[i]);
    EXPECT_EQ(all_peaks_slot[i], sorted_slots[i]);
  }
  // a second search refills the merged list from its start
  EXPECT_EQ(find_peaks(1, 1, levels), 3);
  EXPECT_EQ(all_peaks_wavenumber[0], 3500);
  EXPECT_EQ(all_peaks_slot[0], 1);
}

// Supplies a ready-made peak list, highest wavenumber first, with alternating slots, so each step
// to a neighbouring peak changes the expected colour. The peaks need not match the curves, which
// only provide pixels for the cursor to disturb and restore.
class PeakCursorTest : public PeaksTest {
 protected:
  int16_t wavenumbers[4] = {3000, 1600, 1500, 800};
  int16_t slots[4] = {0, 1, 0, 1};
  void SetUp() override {
    PeaksTest::SetUp();
    fill_slot(0, band_curve(), 4000, 400);
    fill_slot(1, band_curve(250, 0.05), 4000, 400);
    draw_plot_frame();
    draw_spectra(0, 2, 0, 1);
  }
  // For 1600 the text is "WAVENO 1600.00 (6.25M)". The cast matters because %6.2f needs a
  // floating-point argument. The check repaints the text area, so it suits rows that are not
  // compared with a snapshot.
  static bool readout_shows(int wavenumber, int colour) {
    char text[64];
    snprintf(text, sizeof text, "WAVENO %6.2f (%4.2fM)", static_cast<float>(wavenumber), 10000.0f / wavenumber);
    return text_shown_at(440, layout.plot_bottom + 11, colour, text);
  }
};

struct PeakKeyCase {
  const char* keys;
  int wavenumber;
  int colour_slot;
};

TEST_F(PeakCursorTest, KeysStepThroughThePeaksInTheColourOfTheirSlot) {
  // Right moves to the next entry, a lower wavenumber, and Left goes back. Both stop at the ends
  // instead of wrapping: End then Right stays at 800, and Home then Left stays at 3000.
  const PeakKeyCase cases[] = {
      {"", 3000, 0},  // starts at the highest wavenumber
      {"key 0x4D00\n", 1600, 1},
      {"key 0x4F00\n", 800, 1},
      {"key 0x4F00\nkey 0x4B00\n", 1500, 0},
      {"key 0x4F00\nkey 0x4D00\n", 800, 1},
      {"key 0x4F00\nkey 0x4700\nkey 0x4B00\n", 3000, 0},
  };
  for (const PeakKeyCase& c : cases) {
    SCOPED_TRACE(c.keys);
    const auto before = screen();
    script_load_text((std::string(c.keys) + "key 0x011B\n").c_str());
    // With -1 as the slot argument, the colour comes from the slots array, peak by peak.
    EXPECT_EQ(step_through_peaks(wavenumbers, 4, slots, -1, BAR_WORKSPACE_3), KEY_ESC);
    EXPECT_TRUE(readout_shows(c.wavenumber, slot_colour[c.colour_slot]));
    const auto after = screen();
    for (int y = 0; y <= layout.plot_bottom; ++y)
      for (int x = 0; x < 640; ++x) ASSERT_EQ(after[y * 640 + x], before[y * 640 + x]);
  }
}

TEST_F(PeakCursorTest, AClickBetweenTwoPeaksSelectsTheHigherOne) {
  // The click column is worked out with wavenumber_to_pixel, which needs a current map; 1550 falls
  // near column 351.
  compute_axis_map();
  char script[64];
  snprintf(script, sizeof script, "click %d 100\nkey 0x011B\n", wavenumber_to_pixel(1550.0f));
  script_load_text(script);
  EXPECT_EQ(step_through_peaks(wavenumbers, 4, slots, 1, BAR_WORKSPACE_3), KEY_ESC);
  EXPECT_TRUE(readout_shows(1600, slot_colour[1]));  // a slot given: its colour for every peak

  snprintf(script, sizeof script, "click %d 100\nkey 0x011B\n", wavenumber_to_pixel(500.0f));
  script_load_text(script);
  step_through_peaks(wavenumbers, 4, slots, 1, BAR_WORKSPACE_3);
  EXPECT_TRUE(readout_shows(800, slot_colour[1]));  // below every peak: the last
}

TEST_F(PeakCursorTest, WithNoPeaksItDrawsNothingAndReturnsTheFirstOtherKey) {
  const auto before = screen();
  // Left, Right and End are swallowed although there is nowhere to go, and F6 ends the loop. The
  // arrays still hold four entries, so the count of 0 alone must keep them from being used.
  script_load_text("key 0x4B00\nkey 0x4D00\nkey 0x4F00\nkey 0x4000\n");
  EXPECT_EQ(step_through_peaks(wavenumbers, 0, slots, 0, BAR_WORKSPACE_3), KEY_F6);
  EXPECT_EQ(screen(), before);
}

}  // namespace
