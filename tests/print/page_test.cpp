// Printed pages of slots filled by hand: the exact header and end, the row
// counts and frame, scale labels, legends, traces outside a spectrum's data,
// peak labels, and a write failure that stops the page at once.
#include "tests/print/print_fixture.h"

#include <map>
#include <set>

namespace {

using namespace print_test;

const std::string HEADER =
    "\x1B%0A\x1B" "E\x1B&u600D\x1B&l1X\x1B&l0H\x1B&l0O\x1B&l2A\x1B&l4E\x1B*r0F\x1B*p0Y\x1B*p0X\x1B*t150R";
const std::string TAIL = "\x0C\x1B" "E\x1B" "E\x1B" "E\x1B" "E";
// A flat trace at 128 of 0..255: 128 * 109 / 255 + 29 = 83.71 byte units.
constexpr uint16_t FLAT = 128;
const std::string PEAK_PREFIX(35, ' ');   // trunc(83 / 2.8) = 29, plus 6

using PageTest = PrintTest;

TEST_F(PageTest, BothStylesStartEndAndCountTheirRowsExactly) {
  flat_slot(0, 4000, 400, 250, FLAT, "ONE");
  struct Case { ChartStyle style; size_t rows; bool framed; };
  for (const Case& c : {Case{ChartStyle::Chart, 1402, false}, Case{ChartStyle::Plain, 1403, true}}) {
    SCOPED_TRACE(c.framed ? "Plain" : "Chart");
    const Printed p = split_page(page_bytes(c.style));
    EXPECT_EQ(p.header, HEADER);
    EXPECT_TRUE(p.well_formed);
    ASSERT_EQ(p.rows.size(), c.rows);
    EXPECT_EQ(p.tail, TAIL);
    Row frame_line{};
    for (int i = 28; i <= 138; ++i) frame_line[i] = 0xFF;
    EXPECT_EQ(p.rows.back(), c.framed ? frame_line : Row{}) << "the closing row";
    if (c.framed) {
      EXPECT_EQ(p.rows.front(), frame_line);
      for (size_t r = 1; r + 1 < p.rows.size(); ++r) {
        ASSERT_EQ(p.rows[r][28], 0x80) << r;
        ASSERT_EQ(p.rows[r][139], 0x80) << r;
      }
    } else {
      for (const Row& row : p.rows) {
        ASSERT_EQ(row[28], 0);
        ASSERT_EQ(row[139], 0);
      }
    }
  }
}

TEST_F(PageTest, PlainPrintsTheScaleValuesInsideItsRange) {
  // 3000..1000: K = 400, 2.5 cm-1 a row above the break, 1000/1001 below.
  ws.range_high = 3000;
  ws.range_low = 1000;
  flat_slot(0, 3000, 1000, 250, FLAT, "ONE");
  const Printed p = split_page(page_bytes(ChartStyle::Plain));
  ASSERT_EQ(p.rows.size(), 1403u);
  // Row r of the axis is page row r + 1 (after the top frame line). The
  // last row stands for 1000.999, more than half a step from 1000.
  const std::map<int, std::string> expected = {{0, "3,000"},    {200, "2,500"},  {400, "2,000"},
                                               {600, "1,800"},  {800, "1,600"},  {1001, "1,400"},
                                               {1201, "1,200"}};
  for (int r = 0; r < PRINT_ROWS; ++r) {
    const std::string& text = p.text[static_cast<size_t>(r) + 1];
    const Row& row = p.rows[static_cast<size_t>(r) + 1];
    const auto it = expected.find(r);
    if (it == expected.end()) {
      ASSERT_EQ(text.find(","), std::string::npos) << "row " << r << ": " << text;
      ASSERT_NE(row[50], 0x01) << "row " << r;
      continue;
    }
    EXPECT_EQ(text.substr(0, 9 + it->second.size()), "         " + it->second) << r;
    for (int i = 29; i < 83; ++i) EXPECT_EQ(row[i], 0x01) << "scale line left of the trace, row " << r << " byte " << i;
  }
}

TEST_F(PageTest, ChartIgnoresTheWorkspaceRangeAndPrintsNoScale) {
  ws.range_high = 3000;
  ws.range_low = 1000;
  flat_slot(0, 3000, 1000, 200, FLAT, "ONE");
  ws.slots[0].n_peaks = 1;
  ws.slots[0].peak_wavenumber[0] = 2000;
  const Printed p = split_page(page_bytes(ChartStyle::Chart));
  ASSERT_EQ(p.rows.size(), 1402u);
  for (size_t r = 0; r < p.rows.size(); ++r) {
    if (r != 20) {
      EXPECT_EQ(p.text[r], "") << "row " << r;
    }
  }
  // 4000..400 whatever the workspace shows: the spectrum's 3000..1000 falls
  // on rows 234..1044 of 4000 - r * 2000/467 and 2000 - (r - 467) * 1600/934.
  // Its samples are 10 cm-1 apart: rows more than a sample above 3000 or
  // at most one above 1000 have no data and stay empty.
  for (int r = 0; r < PRINT_ROWS; ++r) {
    const double w = r <= 467 ? 4000 - r * 2000.0 / 467 : 2000 - (r - 467) * 1600.0 / 934;
    if (w > 3010.5 || w < 1009.5) {
      ASSERT_TRUE(plot_empty(p.rows[static_cast<size_t>(r)])) << "row " << r << " at " << w;
    } else if (w < 2999 && w > 1011) {
      ASSERT_FALSE(plot_empty(p.rows[static_cast<size_t>(r)])) << "row " << r << " at " << w;
    }
  }
  // The first row with data is joined to the right edge, 138.0.
  size_t first = 0;
  while (plot_empty(p.rows[first])) ++first;
  EXPECT_EQ(p.rows[first][83], 0x03);
  for (int i = 84; i <= 138; ++i) EXPECT_EQ(p.rows[first][i], 0xFF) << i;
  EXPECT_EQ(p.rows[first + 1][83], 0x02) << "then a flat trace is one dot a row";
}

TEST_F(PageTest, LegendsNameEverySpectrumAndShowItsLineOnlyWhenThereAreSeveral) {
  flat_slot(0, 4000, 400, 250, FLAT, "FIRST");
  {
    const Printed p = split_page(page_bytes(ChartStyle::Chart));
    EXPECT_EQ(p.text[20], std::string(16, ' ') + "FIRST");
    for (int i = 110; i <= 129; ++i) EXPECT_EQ(p.rows[20][i], 0) << "no sample line with one spectrum";
  }
  flat_slot(1, 4000, 400, 250, 40, "SECOND");
  flat_slot(10, 4000, 400, 250, 60, "ELEVENTH");
  for (int i = 2; i < 10; ++i) flat_slot(i, 4000, 400, 250, 20, "OTHER");
  const Printed p = split_page(page_bytes(ChartStyle::Chart));
  EXPECT_EQ(p.text[20], std::string(16, ' ') + "FIRST");
  EXPECT_EQ(p.text[40], std::string(16, ' ') + "SECOND");
  EXPECT_EQ(p.text[220], std::string(16, ' ') + "ELEVENTH");
  for (int i = 110; i <= 129; ++i) {
    EXPECT_EQ(p.rows[20][i], 0xFF) << i;
    EXPECT_EQ(p.rows[40][i], 0xE6) << i;
    EXPECT_EQ(p.rows[220][i], LINE_PATTERNS[10]) << i;
  }
}

TEST_F(PageTest, SlotZeroIsDrawnLastAndWinsSharedBytes) {
  flat_slot(0, 4000, 400, 250, FLAT, "ZERO");
  flat_slot(1, 4000, 400, 250, FLAT, "ONE");
  const Printed p = split_page(page_bytes(ChartStyle::Chart));
  // Both traces start from the right edge on row 0 and share its bytes.
  for (int i = 84; i <= 138; ++i) EXPECT_EQ(p.rows[0][i], 0xFF) << i;
  EXPECT_EQ(p.rows[100][83], 0x02);
}

TEST_F(PageTest, PeakLabelsOnlyForSlotZeroInPlainAtMostOneARow) {
  ws.range_high = 3000;
  ws.range_low = 1000;
  flat_slot(0, 3000, 1000, 250, FLAT, "REFERENCE");
  flat_slot(1, 3000, 1000, 250, 40, "OTHER");
  SpectrumSlot& s0 = ws.slots[0];
  const int16_t peaks[] = {2901, 2900, 1700, 1650, 1649};
  s0.n_peaks = 5;
  for (int i = 0; i < 5; ++i) s0.peak_wavenumber[i] = peaks[i];
  ws.slots[1].n_peaks = 1;
  ws.slots[1].peak_wavenumber[0] = 2500;
  // Row 40 stands for 2900 (steps of 2.5, half a step 1.25): both 2901 and
  // 2900 are that close, the first in stored order is labelled. Rows 700,
  // 750, 751 stand for 1700.30, 1650.35, 1649.35 (steps of 0.999).
  const std::map<int, std::string> labels = {
      {40, "   2901"}, {700, "   1700"}, {750, "   1650"}, {751, "   1649"}};
  const Printed p = split_page(page_bytes(ChartStyle::Plain));
  ASSERT_EQ(p.rows.size(), 1403u);
  for (int r = 0; r < PRINT_ROWS; ++r) {
    std::string text = p.text[static_cast<size_t>(r) + 1];
    if (r == 20 || r == 40) {
      const std::string legend = std::string(16, ' ') + (r == 20 ? "REFERENCE" : "OTHER");
      ASSERT_EQ(text.substr(0, legend.size()), legend);
      text = text.substr(legend.size());
    }
    if (std::set<int>{0, 200, 400, 600, 800, 1001, 1201}.count(r)) text = text.substr(14);   // scale labels
    const auto it = labels.find(r);
    EXPECT_EQ(text, it == labels.end() ? "" : PEAK_PREFIX + it->second) << "row " << r;
  }
  const Printed chart = split_page(page_bytes(ChartStyle::Chart));
  for (size_t r = 0; r < chart.rows.size(); ++r) {
    if (r != 20 && r != 40) {
      EXPECT_EQ(chart.text[r], "") << "no peak labels on a chart, row " << r;
    }
  }
}

TEST_F(PageTest, AFailedWriteStopsThePage) {
  flat_slot(0, 4000, 400, 250, FLAT, "ONE");
  for (int nth : {1, 12, 13, 500}) {
    SCOPED_TRACE(nth);
    const int h = dos_create("C:\\PAGE.PRN", FA_ARCH);
    ASSERT_GE(h, 0);
    dos_fail_nth_write(nth, DOS_ENOSPC);
    EXPECT_EQ(print_page(h, ChartStyle::Plain), -1);
    EXPECT_EQ(dos_write_calls(), nth) << "nothing is written after the failure";
    dos_fail_nth_write(0, 0);
    dos_close(h);
  }
}

}  // namespace
