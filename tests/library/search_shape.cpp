// The shape ranking of the search on hand-made slots: the squared
// correlation of the absorbance curves, the shift search, the intervals, and
// the ranking key of the search menu.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "display/display.h"
#include "library/library.h"
#include "tests/library/search_fixtures.h"

namespace {

// 240 samples from 4000 to 400 cm-1: sample i at 4000 - 15 i.
constexpr int N = 240;
constexpr double STEP = 15.0;

void fill(int slot, int n, float x_high, float x_low, const std::function<int(int)>& sample,
          const char* title) {
  SpectrumSlot& s = ws.slots[slot];
  s.n_samples = static_cast<int16_t>(n);
  s.x_high = x_high;
  s.x_low = x_low;
  s.y_scale = 1.0f;
  s.y_offset = 0.0f;
  s.sample_skip = 0;
  s.y_min = 0xFFFF;
  s.y_max = 0;
  for (int i = 0; i < n; ++i) {
    s.samples[i] = static_cast<uint16_t>(sample(i));
    if (s.samples[i] < s.y_min) s.y_min = s.samples[i];
    if (s.samples[i] > s.y_max) s.y_max = s.samples[i];
  }
  std::snprintf(s.title, TITLE_SIZE, "%s", title);
  std::snprintf(source_path[slot], PATH_SIZE, "C:\\%s.SP", title);
}

// Two bands on a flat line, in absorbance-mode samples (0..255); `shift`
// moves them to higher sample indices.
int bands(int i, double shift = 0.0) {
  const double a = std::exp(-std::pow((i - 60 - shift) / 6.0, 2)) +
                   0.6 * std::exp(-std::pow((i - 150 - shift) / 4.0, 2));
  return static_cast<int>(std::lround(20 + 200 * a));
}

// Pearson's correlation, written out, of two equally long series.
double pearson(const std::vector<double>& x, const std::vector<double>& y) {
  double mx = 0, my = 0;
  for (size_t i = 0; i < x.size(); ++i) mx += x[i], my += y[i];
  mx /= x.size();
  my /= y.size();
  double sxy = 0, sxx = 0, syy = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
  }
  return sxy / std::sqrt(sxx * syy);
}

// The reference in slot 0 taken as a scan takes it, then the candidate in
// slot 1 scored against it.
float score_against_reference(const float* high = ws.search_high, const float* low = ws.search_low) {
  prepare_shape_reference(0, high, low);
  return shape_score(1);
}

class ShapeScore : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(search_fixtures::open_search_screen());
    start_mouse();
  }

  void SetUp() override {
    // A screen that waits for more input than a test scripted fails it.
    script_load_text("");
    platform_set_quit_handler([] { throw std::runtime_error("the script ran out"); });
    ws.n_open = 1;
    ws.peak_tolerance = 25;
    ws.transmittance_mode = 0;
    ws.search_high[0] = 4400.0f;
    ws.search_low[0] = 200.0f;
    ws.search_high[1] = ws.search_low[1] = -1.0f;
    search_ranking = RANK_PEAKS;
    reset_search_results();
    fill(0, N, 4000.0f, 400.0f, [](int i) { return bands(i); }, "REFERENCE");
  }
  void TearDown() override {
    search_ranking = RANK_PEAKS;
    ws.transmittance_mode = 1;
  }
};

TEST_F(ShapeScore, AbsorbanceCases) {
  struct Case {
    const char* what;
    std::function<int(int)> candidate;
    int tolerance;
    float expected;   // within 1e-5
  };
  // The reference's samples and the one-sample-shifted copy, for the
  // correlation the score must give when no shift is allowed.
  std::vector<double> ref, shifted_1;
  for (int i = 0; i < N; ++i) ref.push_back(bands(i)), shifted_1.push_back(bands(i + 1));
  const double r_unshifted = pearson(ref, shifted_1);
  ASSERT_GT(r_unshifted, 0.3);
  ASSERT_LT(r_unshifted, 0.99);

  const Case cases[] = {
      {"the reference itself", [](int i) { return bands(i); }, 25, 1.0f},
      // Scale and offset of the ordinates do not count.
      {"twice as strong, on a higher base", [](int i) { return 2 * bands(i) + 40; }, 25, 1.0f},
      {"bands where the reference has none", [](int i) { return 260 - bands(i); }, 25, 0.0f},
      {"flat", [](int) { return 100; }, 25, 0.0f},
      // 15 cm-1 off: one sample, inside the tolerance...
      {"shifted one sample, tolerance 25", [](int i) { return bands(i, -1); }, 25, 1.0f},
      // ... and beyond it: the two curves as they lie.
      {"shifted one sample, tolerance 10", [](int i) { return bands(i, -1); }, 10,
       static_cast<float>(r_unshifted * r_unshifted)},
      {"shifted three samples, tolerance 25", [](int i) { return bands(i, -3); }, 25, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ws.peak_tolerance = static_cast<int16_t>(c.tolerance);
    fill(1, N, 4000.0f, 400.0f, c.candidate, "CANDIDATE");
    const float score = score_against_reference();
    if (c.expected >= 0.0f) {
      EXPECT_NEAR(score, c.expected, 1e-5);
    } else {
      EXPECT_GT(score, 0.0f);   // a partial fit: some, not all of it
      EXPECT_LT(score, 0.9f);
    }
  }
}

// The candidate on a grid of its own: half the points over a narrower
// range. Values linear in the wavenumber are reproduced exactly by linear
// interpolation, so the curves agree wherever both have data.
TEST_F(ShapeScore, CandidateIsInterpolatedOntoTheReferenceColumns) {
  ws.peak_tolerance = 0;
  auto line = [](double w) { return static_cast<int>(std::lround(10 + w / 20)); };
  // A reference bent at 2000 cm-1; the candidate follows the same bend but
  // only from 3000 to 1000 cm-1 and with a step of 20 cm-1.
  auto bent = [&](double w) { return w > 2000 ? line(w) : line(4000 - w); };
  fill(0, N, 4000.0f, 400.0f, [&](int i) { return bent(4000 - STEP * i); }, "REFERENCE");
  fill(1, 100, 3000.0f, 1000.0f, [&](int j) { return bent(3000 - 20.0 * j); }, "CANDIDATE");
  EXPECT_NEAR(score_against_reference(), 1.0f, 2e-3);
  // Outside the candidate's range the reference is not compared: a
  // reference that differs there only still matches.
  fill(0, N, 4000.0f, 400.0f,
       [&](int i) { const double w = 4000 - STEP * i; return w > 3050 || w < 950 ? 250 : bent(w); },
       "REFERENCE");
  EXPECT_NEAR(score_against_reference(), 1.0f, 2e-3);
  // No wavenumber in common: nothing to compare, nothing kept.
  fill(1, 100, 350.0f, 250.0f, [&](int j) { return bent(350 - 1.0 * j); }, "CANDIDATE");
  EXPECT_EQ(score_against_reference(), 0.0f);
}

// Only the reference samples inside the marked intervals are compared.
TEST_F(ShapeScore, IntervalsChooseTheSamples) {
  ws.peak_tolerance = 0;
  // Equal from sample 0 to 100 (4000 ... 2500 cm-1), opposite after it.
  fill(1, N, 4000.0f, 400.0f, [](int i) { return i <= 100 ? bands(i) : 260 - bands(i); },
       "CANDIDATE");
  EXPECT_LT(score_against_reference(), 0.5f);
  const float high[] = {4400.0f, 2000.0f, -1.0f};
  const float low[] = {2500.0f, 1910.0f, -1.0f};
  // 2000-1910 lies in the opposite part, but holds no band: flat on both.
  fill(0, N, 4000.0f, 400.0f, [](int i) { return i > 100 && i < 140 ? 20 : bands(i); },
       "REFERENCE");
  fill(1, N, 4000.0f, 400.0f,
       [](int i) { return i <= 100 ? bands(i) : i < 140 ? 20 : 260 - bands(i); }, "CANDIDATE");
  EXPECT_NEAR(score_against_reference(high, low), 1.0f, 1e-5);
  // An interval that holds no reference sample scores nothing.
  const float none_high[] = {300.0f, -1.0f};
  const float none_low[] = {250.0f, -1.0f};
  EXPECT_EQ(score_against_reference(none_high, none_low), 0.0f);
}

// In transmittance mode the samples are read as transmittance and compared
// as absorbance: a candidate of twice the reference's absorbance (the
// transmittance squared) has exactly its shape, though its transmittance
// samples are not a straight-line function of the reference's.
TEST_F(ShapeScore, TransmittanceIsComparedAsAbsorbance) {
  ws.transmittance_mode = 1;
  ws.peak_tolerance = 0;
  // (s + 1) / 256 as transmittance: 16, 32, 64, 128, 256 -> T 1/16 ... 1;
  // squared: 1, 4, 16, 64, 256 -> samples 0, 3, 15, 63, 255.
  const int reference[] = {15, 31, 63, 127, 255};
  const int squared[] = {0, 3, 15, 63, 255};
  fill(0, N, 4000.0f, 400.0f, [&](int i) { return reference[(i / 7) % 5]; }, "REFERENCE");
  fill(1, N, 4000.0f, 400.0f, [&](int i) { return squared[(i / 7) % 5]; }, "CANDIDATE");
  EXPECT_NEAR(score_against_reference(), 1.0f, 1e-5);
  std::vector<double> x, y;
  for (int i = 0; i < N; ++i) x.push_back(reference[(i / 7) % 5]), y.push_back(squared[(i / 7) % 5]);
  EXPECT_LT(pearson(x, y), 0.99);   // the transmittances themselves differ in shape
}

// score_candidate ranks by the shape in shape mode with the rules of the
// peak ranking: strictly greater to be kept, a score of 0 never kept.
TEST_F(ShapeScore, RankingKeepsTheBestShapes) {
  search_ranking = RANK_SHAPE;
  struct Candidate {
    const char* title;
    std::function<int(int)> samples;
  };
  const Candidate candidates[] = {
      {"OPPOSITE", [](int i) { return 260 - bands(i); }},
      {"PARTIAL", [](int i) { return bands(i, -3); }},
      {"SAME", [](int i) { return bands(i); }},
      {"SAME AGAIN", [](int i) { return bands(i); }},
  };
  prepare_shape_reference(0, ws.search_high, ws.search_low);
  for (const Candidate& c : candidates) {
    fill(ws.n_open, N, 4000.0f, 400.0f, c.samples, c.title);
    ws.slots[ws.n_open].n_peaks = 7;   // a table left from the slot's last spectrum
    score_candidate(slot_scores, ws.search_high, ws.search_low);
  }
  for (int s = 1; s <= 3; ++s) EXPECT_EQ(ws.slots[s].n_peaks, 0) << "stale peaks in slot " << s;
  EXPECT_EQ(ws.n_open, 4);   // the opposite one was not kept
  EXPECT_STREQ(ws.slots[1].title, "SAME");   // an equal score does not pass it
  EXPECT_STREQ(ws.slots[2].title, "SAME AGAIN");
  EXPECT_STREQ(ws.slots[3].title, "PARTIAL");
  EXPECT_NEAR(slot_scores[1], 1.0f, 1e-5);
  EXPECT_STREQ(match_list[0].title, "SAME");
  EXPECT_STREQ(match_list[1].title, "SAME AGAIN");
  EXPECT_STREQ(match_list[2].title, "PARTIAL");
  EXPECT_EQ(match_list[3].score, 0.0f);
}

// F2 on the search menu switches the ranking, by key or by a click on its
// bar key, and the choice stays for the next search.
TEST_F(ShapeScore, MenuKeySwitchesTheRanking) {
  EXPECT_EQ(search_ranking, RANK_PEAKS);
  script_push_key(static_cast<uint16_t>(KEY_F2));
  script_push_key(static_cast<uint16_t>(KEY_ESC));
  EXPECT_EQ(search_menu(0), -1);
  EXPECT_EQ(search_ranking, RANK_SHAPE);
  // The bar: F1, Shift+F1, Enter, F2, Ctrl+C in five equal keys; the
  // fourth is F2.
  const int x = layout.max_x * 7 / 10;
  const int y = layout.bar_top + 10;
  script_load_text(("click " + std::to_string(x) + " " + std::to_string(y) + "\nkey Enter\n").c_str());
  EXPECT_EQ(search_menu(1), 1);
  EXPECT_EQ(search_ranking, RANK_PEAKS);
}

}  // namespace
