// Sums and differences read back from the plotted curves, the common range,
// and the conversion of a result when the ordinate mode changes.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "formats/formats.h"
#include "tests/display/display_fixture.h"

namespace {

using test_display::count_colour_in_plot;
using test_display::DisplayTest;

class ArithmeticTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    draw_plot_frame();
    compute_axis_map();
  }
  // Fills a slot on the full 1..255 scale, so that the curve lies well
  // inside the plot.
  static void fill_on_full_scale(int i, const std::vector<uint16_t>& v, float high, float low) {
    fill_slot(i, v, high, low);
    ws.slots[i].y_min = 1;
    ws.slots[i].y_max = 255;
  }
  static std::vector<uint16_t> samples_of(int slot) {
    const SpectrumSlot& s = ws.slots[slot];
    return std::vector<uint16_t>(s.samples, s.samples + s.n_samples);
  }
};

// ---------------------------------------------------------------------------
// Results checked against the samples of the slots themselves: a slot's
// curve is the polyline through sample i at x_high - i * (x_high - x_low) /
// n_samples, at the height (v - y_min) / (y_max - y_min) of the plot. In a
// plot column the curve runs between the lowest and the highest point of
// that polyline over the column's width; a result sample read from that
// column lies between them (plus one row either way), and where the curve
// is flat it is the curve's value.
// ---------------------------------------------------------------------------

struct Envelope {
  double low, high;  // height of the curve in plot rows
};

// The curve's heights over wavenumbers w - half_width .. w + half_width.
Envelope envelope(int slot, double w, double half_width) {
  const SpectrumSlot& s = ws.slots[slot];
  const double step = (s.x_high - s.x_low) / s.n_samples;
  const double rows = plot_area.bottom_y - plot_area.top_y;
  auto height = [&](double v) { return (v - s.y_min) * rows / (s.y_max - s.y_min); };
  auto at = [&](double x) {  // linear between the samples around x
    double i = std::clamp((s.x_high - x) / step, 0.0, s.n_samples - 1.0);
    const int k = std::min(static_cast<int>(i), s.n_samples - 2);
    const double t = i - k;
    return height(s.samples[k] * (1 - t) + s.samples[k + 1] * t);
  };
  Envelope e{at(w), at(w)};
  for (double x : {w - half_width, w + half_width}) {
    e.low = std::min(e.low, at(x));
    e.high = std::max(e.high, at(x));
  }
  for (int i = 0; i < s.n_samples; ++i) {
    const double x = s.x_high - i * step;
    if (x < w - half_width || x > w + half_width) continue;
    e.low = std::min(e.low, height(s.samples[i]));
    e.high = std::max(e.high, height(s.samples[i]));
  }
  return e;
}

// One plot column and a half either side, in wavenumbers, at w.
double column_width(double w) {
  return 1.5 / (w > AXIS_BREAK ? axis_map.scale_high : axis_map.scale_low);
}

class ArithmeticOfRealFiles : public ArithmeticTest {
 protected:
  void SetUp() override {
    ArithmeticTest::SetUp();
    const char* shared = std::getenv("TELVAN_SHARED_DATA");
    ASSERT_NE(shared, nullptr) << "TELVAN_SHARED_DATA is not set";
    const std::string folder = std::string(shared) + "/jcamp/nist-ir";
    ASSERT_TRUE(std::filesystem::exists(folder + "/benzene.jdx")) << folder;
    dos_set_drive_map(("D=" + folder).c_str());
  }
  void load(int slot, const char* name) {
    ASSERT_EQ(load_spectrum_file(4400, 200, slot, name, ws.slots[slot]), 0) << name;
    if (ws.n_open <= slot) ws.n_open = static_cast<int16_t>(slot + 1);
  }
};

// "-" with one spectrum open gives back its curve: every result sample is
// what the plot shows in its column, the flat baselines included, in
// transmittance and in absorbance.
TEST_F(ArithmeticOfRealFiles, DifferenceOfOneSpectrumIsItsOwnCurve) {
  for (int mode : {1, 0}) {
    for (const char* name : {"D:\\BENZENE.JDX", "D:\\TOLUENE.JDX"}) {
      SCOPED_TRACE(testing::Message() << name << (mode ? " in %T" : " in A"));
      ws.transmittance_mode = static_cast<int16_t>(mode);
      ws.n_open = 0;
      draw_plot_frame();
      compute_axis_map();
      load(0, name);
      ASSERT_EQ(combine_spectra(0, -1), 2);
      const SpectrumSlot& r = ws.slots[1];
      const double step = (r.x_high - r.x_low) / r.n_samples;
      // The result is stretched to 1..255 over the heights its columns show
      // (the highest point of the curve in each).
      std::vector<Envelope> columns;
      double lowest = 1e9, highest = -1e9;
      for (int j = 0; j < r.n_samples; ++j) {
        const double w = r.x_high - j * step;
        columns.push_back(envelope(0, w, column_width(w)));
        const double shown = envelope(0, w, column_width(w) / 3).high;
        lowest = std::min(lowest, shown);
        highest = std::max(highest, shown);
      }
      auto stretched = [&](double h) { return (h - lowest) * 255 / (highest - lowest); };
      int flat = 0;
      for (int j = 0; j + 1 < r.n_samples; ++j) {
        const Envelope& e = columns[j];
        EXPECT_GE(r.samples[j], std::floor(stretched(e.low) - 1.5)) << "sample " << j;
        EXPECT_LE(r.samples[j], std::ceil(stretched(e.high) + 1.5)) << "sample " << j;
        if (e.high - e.low < 1) ++flat;
      }
      EXPECT_GT(flat, 20);  // the baselines were checked to a row
    }
  }
}

// The sum of two real spectra is the sum of their curves' heights,
// normalised over the partial sums of the passes (the first spectrum alone
// counts towards the range too).
TEST_F(ArithmeticOfRealFiles, SumOfTwoFilesIsTheSumOfTheirCurves) {
  load(0, "D:\\BENZENE.JDX");
  load(1, "D:\\TOLUENE.JDX");
  draw_plot_frame();
  compute_axis_map();
  ASSERT_EQ(combine_spectra(0, 1), 3);
  const SpectrumSlot& r = ws.slots[2];
  const double rows = plot_area.bottom_y - plot_area.top_y;
  const double step = (r.x_high - r.x_low) / r.n_samples;
  // Heights as the column shows them (its highest point), per pass.
  std::vector<double> first, both;
  std::vector<bool> flat;
  for (int j = 0; j < r.n_samples; ++j) {
    const double w = r.x_high - j * step;
    const Envelope a = envelope(0, w, column_width(w) / 3), b = envelope(1, w, column_width(w) / 3);
    first.push_back(a.high * 256 / rows);
    both.push_back((a.high + b.high) * 256 / rows);
    flat.push_back(a.high - a.low < 1 && b.high - b.low < 1);
  }
  double low = 1e9, high = -1e9;
  for (int j = 0; j < r.n_samples; ++j) {
    low = std::min({low, first[j], both[j]});
    high = std::max({high, first[j], both[j]});
  }
  int compared = 0;
  for (int j = 0; j + 1 < r.n_samples; ++j) {
    if (!flat[j]) continue;
    ++compared;
    EXPECT_NEAR(r.samples[j], (both[j] - low) * 255 / (high - low), 2.0) << "sample " << j;
  }
  EXPECT_GT(compared, 30);
}

// A + B - B: the sum of a spectrum and a flat one, less the flat one, is the
// spectrum again, as "-" of the spectrum alone gives it. (Only a flat B
// cancels: a result is stretched to 1..255 before it is used again, so a B
// with bands would come back scaled by that stretch.)
TEST_F(ArithmeticTest, SumLessTheSpectrumAddedGivesTheFirstBack) {
  // Broad bands below 2000 cm-1, where the columns are finest: a result is
  // read back from the screen, so where a curve falls by more than a row
  // per column it comes back as the highest point of each column, and two
  // read-backs in a row would differ by that.
  std::vector<uint16_t> a(250);
  for (int k = 0; k < 250; ++k)
    a[k] = static_cast<uint16_t>(230 - 150 * std::exp(-std::pow((k - 175) / 60.0, 2)) -
                                 60 * std::exp(-std::pow((k - 110) / 45.0, 2)));
  const std::vector<uint16_t> b(250, 30);
  fill_slot(0, a, 4000, 400);
  combine_spectra(0, -1);
  const std::vector<uint16_t> alone = samples_of(1);
  const float high = ws.slots[1].x_high, low = ws.slots[1].x_low;

  ws.n_open = 0;
  fill_slot(0, a, 4000, 400);
  fill_on_full_scale(1, b, 4000, 400);
  ASSERT_EQ(combine_spectra(0, 1), 3);
  const std::vector<uint16_t> sum = samples_of(2);
  ws.n_open = 0;
  fill_on_full_scale(0, sum, ws.slots[2].x_high, ws.slots[2].x_low);
  fill_on_full_scale(1, b, 4000, 400);
  ASSERT_EQ(combine_spectra(0, -1), 3);
  const std::vector<uint16_t> again = samples_of(2);
  ASSERT_EQ(again.size(), alone.size());
  EXPECT_FLOAT_EQ(ws.slots[2].x_high, high);
  EXPECT_FLOAT_EQ(ws.slots[2].x_low, low);
  // The partial sums of each pass widen the range a result is stretched
  // over, so the two come back on scales of their own: compared on the
  // scale of the spectrum alone.
  const auto [least, most] = std::minmax_element(again.begin(), again.end());
  const auto [least_alone, most_alone] = std::minmax_element(alone.begin(), alone.end());
  for (size_t j = 0; j < again.size(); ++j) {
    const double restretched = least_alone[0] + (again[j] - *least) * double(*most_alone - *least_alone) /
                                                    (*most - *least);
    // Each read-back lies within a row above the curve (truncated rows, the
    // highest point of a column): two of them, restretched, within three.
    EXPECT_NEAR(restretched, alone[j], 3) << "sample " << j;
  }
}

TEST_F(ArithmeticTest, CommonRangeIsThePartEverySpectrumCovers) {
  fill_slot(0, band_curve(), 4000, 400);
  fill_slot(1, band_curve(), 3500, 600);
  EXPECT_EQ(combine_spectra(0, 1), 3);
  const SpectrumSlot& r = ws.slots[2];
  EXPECT_FLOAT_EQ(r.x_high, 3500.0f);
  EXPECT_FLOAT_EQ(r.x_low, 600.0f);
  EXPECT_EQ(r.n_samples, 241);  // 2900 / 12: k = 12 is the first below 250
  EXPECT_EQ(r.y_min, 1);
  EXPECT_EQ(r.y_max, 255);
  EXPECT_FLOAT_EQ(r.y_scale, 1.0f);
  EXPECT_FLOAT_EQ(r.y_offset, 0.0f);
  EXPECT_EQ(r.sample_skip, 0);
  EXPECT_STREQ(r.title, "SUMM OF SPECTRA");
  EXPECT_STREQ(source_path[2], "T.CAL");
  // the plot is left with the frame only; the caller redraws
  EXPECT_EQ(count_colour_in_plot(slot_colour[0]), 0);
  EXPECT_EQ(count_colour_in_plot(slot_colour[1]), 0);
}

TEST_F(ArithmeticTest, TheDisplayedRangeLimitsTheResult) {
  ws.range_high = 3000.0f;
  ws.range_low = 1000.0f;
  compute_axis_map();
  fill_slot(0, band_curve(), 4000, 400);
  combine_spectra(0, -1);
  EXPECT_NEAR(ws.slots[1].x_high, 3000.0f, 0.01f);
  EXPECT_NEAR(ws.slots[1].x_low, 1000.0f, 0.01f);
  EXPECT_EQ(ws.slots[1].n_samples, 2000 / 9);
  EXPECT_STREQ(ws.slots[1].title, "DIFFERENCE BETWEEN SPECTRA");
}

TEST_F(ArithmeticTest, AddingTwoIdenticalCurvesKeepsTheirShape) {
  const auto curve = band_curve();
  fill_on_full_scale(0, curve, 4000, 400);
  fill_on_full_scale(1, curve, 4000, 400);
  combine_spectra(1, 1);
  const auto result = samples_of(2);
  ASSERT_FALSE(result.empty());
  EXPECT_EQ(*std::max_element(result.begin(), result.end()), 255);
  // the first pass's partial sums widen the range: the lowest point stays above 1
  EXPECT_GT(*std::min_element(result.begin(), result.end()), 1);
  // the deepest band of the result lies where the curve's deepest band lies
  const float step = (ws.slots[2].x_high - ws.slots[2].x_low) / ws.slots[2].n_samples;
  const float result_min_at = ws.slots[2].x_high - step * (std::min_element(result.begin(), result.end()) - result.begin());
  const float curve_min_at = 4000.0f - 3600.0f / 250 * (std::min_element(curve.begin(), curve.end()) - curve.begin());
  EXPECT_NEAR(result_min_at, curve_min_at, 40.0f);
}

TEST_F(ArithmeticTest, SubtractingWithOneSpectrumRenormalisesItsCurve) {
  const auto curve = band_curve();
  fill_on_full_scale(0, curve, 4000, 400);
  EXPECT_EQ(combine_spectra(0, -1), 2);
  const auto result = samples_of(1);
  EXPECT_EQ(*std::max_element(result.begin(), result.end()), 255);
  EXPECT_EQ(*std::min_element(result.begin(), result.end()), 1);
  // the curve stretched to 1..255, within the plot's resolution, wherever
  // it is not steep
  const double cmin = *std::min_element(curve.begin(), curve.end());
  const double cmax = *std::max_element(curve.begin(), curve.end());
  int compared = 0;
  for (size_t j = 0; j + 1 < result.size(); ++j) {
    const float w = ws.slots[1].x_high - j * (ws.slots[1].x_high - ws.slots[1].x_low) / result.size();
    const int k = std::clamp(static_cast<int>((4000.0f - w) / (3600.0f / 250)), 2, 247);
    if (std::abs(curve[k + 2] - curve[k - 2]) > 3) continue;
    ++compared;
    EXPECT_NEAR(result[j], (curve[k] - cmin) * 254.0 / (cmax - cmin) + 1, 6.0) << j;
  }
  EXPECT_GT(compared, 150);
}

TEST_F(ArithmeticTest, WhereACurveIsNotFoundItKeepsItsContributionFromTheColumnBefore) {
  // Two identical flat curves sum to a constant, also in the last columns
  // before the curves' end, where the last thinned point is not joined.
  std::vector<uint16_t> flat(250, 128);
  fill_on_full_scale(0, flat, 4000, 400);
  fill_on_full_scale(1, flat, 4000, 400);
  combine_spectra(0, 1);
  const auto result = samples_of(2);
  const int n = static_cast<int>(result.size());
  for (int j = 0; j < n; ++j) EXPECT_EQ(result[j], result[n / 2]) << j;
}

TEST_F(ArithmeticTest, ColumnsBeforeTheCurveIsFirstFoundTakeItsFirstValue) {
  // The curve starts along the top of the frame, above the rows that are
  // read back: those first columns take the value of the first column where
  // the curve is found, not nothing.
  std::vector<uint16_t> v(250, 60);
  for (int k = 0; k < 12; ++k) v[k] = 255;
  fill_on_full_scale(0, v, 4000, 400);
  combine_spectra(0, -1);
  const auto result = samples_of(1);
  EXPECT_GT(result[0], 200);
  EXPECT_EQ(result[0], result[1]);
  EXPECT_LT(result[100], 10);
}

TEST_F(ArithmeticTest, ACurveConfinedToTheBorderContributesTheBorderRow) {
  std::vector<uint16_t> flat(250, 200);
  fill_on_full_scale(0, flat, 4000, 400);
  ws.slots[0].y_scale = 50.0f;  // pushed above the top: drawn along row top + 2
  fill_on_full_scale(1, flat, 4000, 400);
  combine_spectra(1, -1);       // slot 1 minus slot 0
  const auto result = samples_of(2);
  // The partial sums of the first pass (slot 0 alone, negative) count in
  // the normalisation, so the result shows whether slot 0 was found on its
  // border row or not at all.
  const float H = static_cast<float>(plot_area.bottom_y - plot_area.top_y);
  const float h0 = static_cast<float>(plot_area.bottom_y - (plot_area.top_y + 2));
  const int row1 = static_cast<int>(plot_area.bottom_y - 199.0f * H / 254.0f);
  const float h1 = static_cast<float>(plot_area.bottom_y - row1);
  const float first = -h0 * 256.0f / H;
  const float sum = first + h1 * 256.0f / H;
  const int low = static_cast<int>(first);
  const int high = static_cast<int>(sum);
  const int expected = static_cast<int>((sum - low) * 255.0f / (high - low));
  ASSERT_LT(expected, 255);
  for (size_t j = 0; j < result.size(); ++j) EXPECT_EQ(result[j], expected) << j;
}

TEST_F(ArithmeticTest, SpectraWithoutACommonRangeGiveNoResult) {
  fill_slot(0, band_curve(), 4000, 2500);
  fill_slot(1, band_curve(), 1800, 400);
  EXPECT_EQ(combine_spectra(0, 1), 2);
  EXPECT_EQ(ws.n_open, 2);
  EXPECT_STREQ(source_path[2], "");
}

struct RescaleCase {
  const char* path;
  int transmittance_mode;
  const char* new_path;
  bool flipped;
};

TEST_F(ArithmeticTest, AResultIsConvertedOnlyWhenItsUnitDiffersFromTheMode) {
  const RescaleCase cases[] = {
      {"T.CAL", 1, "T.CAL", false},
      {"T.CAL", 0, "A.CAL", true},
      {"A.CAL", 0, "A.CAL", false},
      {"A.CAL", 1, "T.CAL", true},
  };
  for (const RescaleCase& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.transmittance_mode ? " in %T" : " in A"));
    std::vector<uint16_t> ramp(200);
    for (int k = 0; k < 200; ++k) ramp[k] = static_cast<uint16_t>(1 + k * 254 / 199);
    fill_slot(0, ramp, 3000, 1000);
    ws.slots[0].y_min = 1;
    ws.slots[0].y_max = 255;
    ws.slots[0].y_scale = 3.0f;
    snprintf(source_path[0], PATH_SIZE, "%s", c.path);
    ws.transmittance_mode = static_cast<int16_t>(c.transmittance_mode);
    EXPECT_EQ(rescale_computed(4400, 200, 0, source_path[0], ws.slots[0]), 0);
    EXPECT_STREQ(source_path[0], c.new_path);
    const auto v = samples_of(0);
    if (c.flipped) {
      EXPECT_EQ(v.front(), 255);
      EXPECT_EQ(v.back(), 1);
    } else {
      // only stretched from y_min..y_max (1..255) to 0..255
      for (size_t k = 0; k < v.size(); ++k) EXPECT_EQ(v[k], std::max(1, (ramp[k] - 1) * 255 / 254)) << k;
    }
    for (uint16_t x : v) {
      EXPECT_GE(x, 1);
      EXPECT_LE(x, 255);
    }
    EXPECT_EQ(ws.slots[0].x_high, 3000.0f);  // the abscissa never changes
    EXPECT_FLOAT_EQ(ws.slots[0].y_scale, 1.0f);
    EXPECT_EQ(ws.slots[0].line_style, 1);
  }
}

TEST_F(ArithmeticTest, ConvertingBackAndForthGivesTheCurveBack) {
  std::vector<uint16_t> ramp(200);
  for (int k = 0; k < 200; ++k) ramp[k] = static_cast<uint16_t>(30 + k);
  fill_slot(0, ramp, 3000, 1000);
  ws.slots[0].y_min = 1;
  ws.slots[0].y_max = 255;
  snprintf(source_path[0], PATH_SIZE, "T.CAL");
  ws.transmittance_mode = 0;
  rescale_computed(4400, 200, 0, source_path[0], ws.slots[0]);
  ws.transmittance_mode = 1;
  rescale_computed(4400, 200, 0, source_path[0], ws.slots[0]);
  EXPECT_STREQ(source_path[0], "T.CAL");
  const auto v = samples_of(0);
  // monotone as before (the absorbance scale is not linear)
  for (size_t k = 1; k < v.size(); ++k) EXPECT_GE(v[k], v[k - 1]) << k;
}

}  // namespace
