// The dot-level pieces of a printed page: bit_range, every branch of
// draw_run, and the broken wavenumber scale with its uniform case.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "print/print.h"

namespace {

TEST(BitRange, SetsBitsFromAUpToB) {
  struct Case { int a, b; uint8_t expected; };
  const Case cases[] = {
      {0, 0, 0x00}, {0, 1, 0x01}, {0, 8, 0xFF}, {3, 5, 0x18}, {7, 8, 0x80},
      {2, 6, 0x3C}, {5, 3, 0x00}, {4, 4, 0x00}, {6, 8, 0xC0},
  };
  for (const Case& c : cases) EXPECT_EQ(bit_range(c.a, c.b), c.expected) << c.a << ".." << c.b;
}

TEST(InPlotBytes, AreBytes29To138) {
  for (int i = 0; i < ROW_BYTES; ++i) EXPECT_EQ(in_plot_bytes(i), i >= 29 && i <= 138 ? 1 : 0) << i;
}

// Expected bytes worked out by hand from the run's ends: bit 7 is a byte's
// leftmost dot; position p is byte floor(p), dot 8 * frac(p).
TEST(DrawRun, EveryBranchSetsTheDotsOfTheRun) {
  struct Case {
    const char* what;
    double lo, hi;
    uint8_t pattern;
    std::map<int, uint8_t> expected;   // every other byte stays 0
  };
  const Case cases[] = {
      {"whole bytes between two partial ends", 30.25, 33.5, 0xFF,
       {{30, 0x3F}, {31, 0xFF}, {32, 0xFF}, {33, 0xF0}}},
      {"the pattern masks every byte", 30.25, 33.5, 0xAA,
       {{30, 0x2A}, {31, 0xAA}, {32, 0xAA}, {33, 0xA0}}},
      // Intended: a run that starts on a byte boundary keeps only the
      // byte's last dot there, the left end being drawn after the middle.
      {"a start on a byte boundary", 31.0, 33.5, 0xFF, {{31, 0x01}, {32, 0xFF}, {33, 0xF0}}},
      {"ends in neighbouring bytes", 30.5, 31.25, 0xFF, {{30, 0x0F}, {31, 0xC0}}},
      {"both ends inside one byte", 40.25, 40.75, 0xFF, {{40, 0x3C}}},
      {"zero length mid-byte: one dot", 40.5, 40.5, 0xFF, {{40, 0x08}}},
      {"zero length near the byte's end: its last dot", 40.9, 40.9, 0xFF, {{40, 0x01}}},
      // Intended: a zero-length run on a byte boundary fills that byte.
      {"zero length on a byte boundary", 40.0, 40.0, 0xFF, {{40, 0xFF}}},
      {"a run reaching the right edge", 136.5, 138.0, 0xFF, {{136, 0x0F}, {137, 0xFF}, {138, 0xFF}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::array<uint8_t, ROW_BYTES> row{};
    draw_run(row.data(), c.lo, c.hi, c.pattern);
    for (int i = 0; i < ROW_BYTES; ++i) {
      const auto it = c.expected.find(i);
      EXPECT_EQ(row[i], it == c.expected.end() ? 0 : it->second) << "byte " << i;
    }
  }
}

TEST(DrawRun, AssignsWholeBytesAndClearsOutsideThePlot) {
  std::array<uint8_t, ROW_BYTES> row{};
  row.fill(0x55);
  draw_run(row.data(), 27.5, 30.5, 0xFF);
  EXPECT_EQ(row[26], 0x55);
  EXPECT_EQ(row[27], 0x00) << "outside the plotting columns a run clears";
  EXPECT_EQ(row[28], 0x00);
  EXPECT_EQ(row[29], 0xFF);
  EXPECT_EQ(row[30], 0xF0) << "the right end replaces what was there";
  EXPECT_EQ(row[31], 0x55);
}

TEST(DrawRun, PositionsFarOffThePageWriteNothingOutsideTheRow) {
  // A magnified trace lands far right of the page: the plot fills to its
  // edge, the bytes beyond it are cleared, nothing past the row is touched.
  std::array<uint8_t, ROW_BYTES + 16> guarded{};
  guarded.fill(0x77);
  draw_run(guarded.data(), 100.0, 1.0e9, 0xFF);
  for (int i = 101; i <= 138; ++i) EXPECT_EQ(guarded[i], 0xFF) << i;
  for (int i = 139; i < ROW_BYTES; ++i) EXPECT_EQ(guarded[i], 0x00) << i;
  for (size_t i = ROW_BYTES; i < guarded.size(); ++i) EXPECT_EQ(guarded[i], 0x77) << i;
  draw_run(guarded.data(), -1.0e9, 10.0, 0xFF);
  for (size_t i = ROW_BYTES; i < guarded.size(); ++i) EXPECT_EQ(guarded[i], 0x77) << i;
}

TEST(LinePatterns, SlotTenHasAPatternOfItsOwn) {
  const uint8_t given[10] = {0xFF, 0xE6, 0x08, 0xCC, 0xAA, 0xDC, 0xBC, 0x98, 0xEE, 0x92};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(LINE_PATTERNS[i], given[i]) << i;
  // Not another slot's pattern, nor the same dashes shifted along the row.
  for (int i = 0; i < 10; ++i)
    for (int shift = 0; shift < 8; ++shift)
      EXPECT_NE(static_cast<uint8_t>((given[i] << shift) | (given[i] >> ((8 - shift) & 7))), LINE_PATTERNS[10])
          << "slot 10 prints like slot " << i;
}

TEST(PrintScale, ChartAndPlainRanges) {
  struct Case { double high, low; int K; double dA, dB; };
  const Case cases[] = {
      // Chart: 1401 * 2000 / 6000 = 467; 2000/467 and 1600/934 per row.
      {4000, 400, 467, 4.2827, 1.7131},
      // 1401 * 1000 / 3500 = 400.3; 1000/400 and 1000/1001.
      {3000, 1000, 400, 2.5, 0.9990},
      // Wholly above or below the break: uniform, K past the last row.
      {4000, 2500, 1402, 1500.0 / 1401, 1500.0 / 1401},
      {1800, 400, 1402, 1400.0 / 1401, 1400.0 / 1401},
      {2000, 400, 1402, 1600.0 / 1401, 1600.0 / 1401},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.high) + ".." + std::to_string(c.low));
    const PrintScale s = print_scale(c.high, c.low);
    EXPECT_EQ(s.K, c.K);
    EXPECT_NEAR(s.dA, c.dA, 5e-5);
    EXPECT_NEAR(s.dB, c.dB, 5e-5);
  }
}

TEST(PrintScale, RowsRunDownTheBrokenScale) {
  const PrintScale chart = print_scale(4000, 400);
  EXPECT_DOUBLE_EQ(row_wavenumber(chart, 0), 4000);
  EXPECT_NEAR(row_wavenumber(chart, 467), 2000, 1e-9);
  EXPECT_NEAR(row_wavenumber(chart, 468), 2000 - 1600.0 / 934, 1e-9);
  EXPECT_NEAR(row_wavenumber(chart, 1400), 2000 - 933 * 1600.0 / 934, 1e-9);
  EXPECT_NEAR(row_step(chart, 467), 2000.0 / 467, 1e-12);
  EXPECT_NEAR(row_step(chart, 468), 1600.0 / 934, 1e-12);
  // 4000..2000 takes 467 rows, 3.11 inches at 150 a inch; 2000..400 the
  // other 934, 6.23 inches.
  EXPECT_NEAR(chart.K / 150.0, 3.11, 0.005);
  EXPECT_NEAR((PRINT_ROWS - chart.K) / 150.0, 6.23, 0.005);
  const PrintScale uniform = print_scale(1800, 400);
  EXPECT_NEAR(row_wavenumber(uniform, 1400), 400 + 1400.0 / 1401, 1e-9);
}

}  // namespace
