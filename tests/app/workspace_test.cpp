/*
 * Checks how the global workspace slots are allocated, swapped, copied and reloaded. The fixture
 * allocates the slots before each test, which has to happen before fill_slot writes through their
 * sample and title pointers. The tests then look at both the contents and the pointers, because a
 * slot keeps its own buffers whatever is moved between slots.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/app.h"

namespace {

// Most values derive from base, so a value found later tells which slot it came from: base 10
// gives y_scale 11 and samples[199] = 209.
void fill_slot(int i, int n, uint16_t base, const char* title) {
  SpectrumSlot& s = ws.slots[i];
  s.n_samples = static_cast<int16_t>(n);
  s.y_min = base;
  s.y_max = static_cast<uint16_t>(base + 100);
  s.x_high = 4000.0f + base;
  s.x_low = 400.0f + base;
  s.y_scale = 1.0f + base;
  s.y_offset = base;
  s.line_style = 1;
  s.line_width = 1;
  s.n_peaks = 2;
  s.peak_value[0] = base;
  s.peak_wavenumber[1] = static_cast<int16_t>(1000 + base);
  s.peak_slope[1] = 0.5f + base;
  // All MAX_SAMPLES cells are filled, not just n, so tests can see what happens past a spectrum's
  // end.
  for (int k = 0; k < MAX_SAMPLES; ++k) s.samples[k] = static_cast<uint16_t>(base + k);
  std::memset(s.title, 0, TITLE_SIZE);
  std::strncpy(s.title, title, TITLE_SIZE - 1);
}

class Slots : public ::testing::Test {
 protected:
  void SetUp() override { allocate_slots(); }
};

}  // namespace

TEST_F(Slots, AllocateSlotsGivesZeroedBuffersAndNoOpenSlot) {
  EXPECT_EQ(ws.n_open, 0);
  for (int i = 0; i < MAX_SLOTS; ++i) {
    // Fatal checks, because the pointers are dereferenced just below.
    ASSERT_NE(ws.slots[i].samples, nullptr);
    ASSERT_NE(ws.slots[i].title, nullptr);
    ASSERT_NE(source_path[i], nullptr);
    EXPECT_EQ(source_path[i][0], 0);
    EXPECT_EQ(ws.slots[i].samples[MAX_SAMPLES - 1], 0);
    EXPECT_EQ(loop_state.hidden[i], 0);
    EXPECT_EQ(loop_state.draw_state[i], 0);
  }
  // The buffers are distinct.
  EXPECT_NE(ws.slots[0].samples, ws.slots[1].samples);
}

TEST_F(Slots, SlotColoursBelongToSlotNumbers) {
  const int16_t expected[MAX_SLOTS] = {9, 12, 2, 5, 6, 3, 1, 4, 10, 8, 12};
  for (int i = 0; i < MAX_SLOTS; ++i) EXPECT_EQ(slot_colour[i], expected[i]) << i;
  EXPECT_EQ(slot_colour[20], 7);
}

TEST_F(Slots, SwapExchangesFieldsSamplesAndTitlesButKeepsBuffers) {
  fill_slot(0, 200, 10, "first");
  fill_slot(1, 50, 20, "second");
  uint16_t* buffer0 = ws.slots[0].samples;
  swap_slots(0, 1);
  // The contents change places while the pointer stays.
  EXPECT_EQ(ws.slots[0].samples, buffer0);
  EXPECT_EQ(ws.slots[0].n_samples, 50);
  EXPECT_EQ(ws.slots[1].n_samples, 200);
  EXPECT_EQ(ws.slots[0].y_min, 20);
  EXPECT_FLOAT_EQ(ws.slots[1].y_scale, 11.0f);
  EXPECT_EQ(ws.slots[0].peak_wavenumber[1], 1020);
  EXPECT_FLOAT_EQ(ws.slots[1].peak_slope[1], 10.5f);
  EXPECT_STREQ(ws.slots[0].title, "second");
  EXPECT_STREQ(ws.slots[1].title, "first");
  // max(n_samples) cells move: beyond the shorter spectrum's end too...
  EXPECT_EQ(ws.slots[0].samples[199], 20 + 199);
  EXPECT_EQ(ws.slots[1].samples[199], 10 + 199);
  // ... and no further.
  EXPECT_EQ(ws.slots[0].samples[200], 10 + 200);
}

TEST_F(Slots, SwapLeavesTitleCharactersFromThe73rdInPlace) {
  // Intended: only 72 title characters change places.
  char long_a[80], long_b[80];
  std::memset(long_a, 'a', 79), long_a[79] = 0;
  std::memset(long_b, 'b', 75), long_b[75] = 0;
  fill_slot(2, 10, 1, long_a);
  fill_slot(3, 10, 2, long_b);
  swap_slots(2, 3);
  // The first 72 characters are exchanged and each tail remains: 79 - 72 = 7 a's here, 75 - 72 = 3
  // b's in the other slot.
  EXPECT_EQ(std::string(ws.slots[2].title), std::string(72, 'b') + std::string(7, 'a'));
  EXPECT_EQ(std::string(ws.slots[3].title), std::string(72, 'a') + "bbb");
}

TEST_F(Slots, SwapWithItselfChangesNothing) {
  fill_slot(4, 120, 30, "same");
  swap_slots(4, 4);
  EXPECT_EQ(ws.slots[4].n_samples, 120);
  EXPECT_EQ(ws.slots[4].samples[5], 35);
  EXPECT_STREQ(ws.slots[4].title, "same");
}

TEST_F(Slots, CopySlotFieldsKeepsTheBuffers) {
  fill_slot(5, 100, 40, "source");
  fill_slot(6, 10, 50, "dest");
  uint16_t* samples = ws.slots[6].samples;
  char* title = ws.slots[6].title;
  // The destination comes first. If the pointers were copied too, both slots would share one
  // buffer and a change to one would show in the other.
  copy_slot_fields(ws.slots[6], ws.slots[5]);
  EXPECT_EQ(ws.slots[6].samples, samples);
  EXPECT_EQ(ws.slots[6].title, title);
  EXPECT_STREQ(ws.slots[6].title, "dest");
  EXPECT_EQ(ws.slots[6].n_samples, 100);
  EXPECT_EQ(ws.slots[6].peak_value[0], 40);
}

TEST_F(Slots, ReloadLeavesSlotsOfOtherKindsUntouched) {
  fill_slot(7, 80, 60, "keep");
  // An empty path, an unrelated extension and "SPC", which merely begins like "SP", must all leave
  // the slot alone.
  for (const char* path : {"", "C:\\NOTES.TXT", "C:\\A.SPC"}) {
    std::strcpy(source_path[7], path);
    reload_slot(7);
    EXPECT_EQ(ws.slots[7].n_samples, 80) << path;
    EXPECT_EQ(ws.slots[7].samples[3], 63) << path;
    EXPECT_STREQ(ws.slots[7].title, "keep") << path;
  }
}
