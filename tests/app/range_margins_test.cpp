// The peak margin dialog: intervals marked with the cursor, widened when
// narrow, asked again when in the wrong order, and the list's terminator.
#include <string>

#include "tests/app/command_loop_fixture.h"

namespace {

using test_loop::LoopTest;

class MarginTest : public LoopTest {
 protected:
  float high[MAX_INTERVALS] = {};
  float low[MAX_INTERVALS] = {};
  void SetUp() override {
    LoopTest::SetUp();
    // 1639..1000 cm-1 on 639 columns: column x is 1639 - x cm-1
    ws.range_high = 1639.0f;
    ws.range_low = 1000.0f;
    open_spectra(1);
  }
  // A cursor placed by a click lands one column left of the pointer.
  static std::string mark(int column) {
    return "click " + std::to_string(column + 1) + " 100\nkey 0x1C0D\n";
  }
};

TEST_F(MarginTest, ANarrowIntervalIsWidenedByTenOnEachSide) {
  ASSERT_FLOAT_EQ(pixel_to_wavenumber(139), 1500.0f);
  script_load_text((mark(139) + mark(144) + "key 0x4400\n").c_str());
  EXPECT_EQ(peak_margin_dialog(high, low), 1);
  EXPECT_FLOAT_EQ(high[0], 1510.0f);
  EXPECT_FLOAT_EQ(low[0], 1485.0f);
  EXPECT_FLOAT_EQ(high[1], -1.0f);
  EXPECT_FLOAT_EQ(low[1], -1.0f);
  EXPECT_STREQ(high_margin_prompt, "High margin for peak 2");
  EXPECT_STREQ(low_margin_prompt, "Low margin for peak 1");
  // the markers stay on the plot, one column outside each margin
  EXPECT_GE(test_display::count_colour(slot_colour[1], 138, 2, 138, 300), 290);
  EXPECT_GE(test_display::count_colour(slot_colour[1], 145, 2, 145, 300), 290);
}

TEST_F(MarginTest, NineIntervalsFillTheListAndTheTerminatorTakesTheTenthEntry) {
  std::string script;
  for (int i = 0; i < 9; ++i) script += mark(100 + 10 * i) + mark(300 + 10 * i);
  script_load_text(script.c_str());
  EXPECT_EQ(peak_margin_dialog(high, low), 9);
  for (int i = 0; i < 9; ++i) {
    EXPECT_FLOAT_EQ(high[i], 1539.0f - 10 * i) << i;
    EXPECT_FLOAT_EQ(low[i], 1339.0f - 10 * i) << i;
  }
  EXPECT_FLOAT_EQ(high[9], -1.0f);
  EXPECT_FLOAT_EQ(low[9], -1.0f);
}

TEST_F(MarginTest, MarginsInTheWrongOrderAreAskedAgain) {
  script_load_text((mark(300) + mark(100) + mark(100) + mark(300) + "key 0x011B\n").c_str());
  EXPECT_EQ(peak_margin_dialog(high, low), 1);
  EXPECT_FLOAT_EQ(high[0], 1539.0f);
  EXPECT_FLOAT_EQ(low[0], 1339.0f);
  EXPECT_FLOAT_EQ(high[1], -1.0f);
}

TEST_F(MarginTest, LeavingAtOnceKeepsTheWholeRangeAsTheOneInterval) {
  for (const char* key : {"key 0x4400\n", "key 0x011B\n"}) {
    script_load_text(key);
    EXPECT_EQ(peak_margin_dialog(high, low), 0);
    EXPECT_FLOAT_EQ(high[0], 1639.0f);
    EXPECT_FLOAT_EQ(low[0], 1000.0f);
    EXPECT_FLOAT_EQ(high[1], -1.0f);
    EXPECT_FLOAT_EQ(low[1], -1.0f);
  }
}

TEST_F(MarginTest, AnIntervalLeftAtItsLowMarginIsDropped) {
  script_load_text((mark(100) + mark(300) + mark(200) + "key 0x4400\n").c_str());
  EXPECT_EQ(peak_margin_dialog(high, low), 1);
  EXPECT_FLOAT_EQ(high[1], -1.0f);
  EXPECT_FLOAT_EQ(low[1], -1.0f);
}

TEST_F(MarginTest, AnyOtherKeyKeepsTheDefaultMargin) {
  // the high cursor stays at the centre column, so the low one goes right of it
  script_load_text((std::string("key 0x3F00\n") + mark(400) + "key 0x4400\n").c_str());
  EXPECT_EQ(peak_margin_dialog(high, low), 1);
  EXPECT_FLOAT_EQ(high[0], 1639.0f);
  EXPECT_FLOAT_EQ(low[0], 1239.0f);
}

}  // namespace
