// Scoring, ranking and the match list of the search, on hand-made slots.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "display/display.h"
#include "library/library.h"
#include "tests/library/search_fixtures.h"

namespace {

struct Peak {
  int wavenumber;
  int value;
};

void set_peaks(int slot, std::initializer_list<Peak> peaks) {
  SpectrumSlot& s = ws.slots[slot];
  s.n_peaks = 0;
  for (const Peak& p : peaks) {
    s.peak_wavenumber[s.n_peaks] = static_cast<int16_t>(p.wavenumber);
    s.peak_value[s.n_peaks] = static_cast<uint16_t>(p.value);
    ++s.n_peaks;
  }
}

// A spectrum of 240 samples from 4000 to 400 cm-1 (15 cm-1 a sample) on a
// baseline of 250, with one-sample dips at the given sample indices: each
// dip is a minimum the peak finder reports at 4000 - 15 * index.
constexpr int DIPS[] = {20, 60, 100, 140, 180};

void make_spectrum(int slot, int dip_value, const char* title, const int* dips = DIPS,
                   int n_dips = 5) {
  SpectrumSlot& s = ws.slots[slot];
  s.n_samples = 240;
  s.x_high = 4000.0f;
  s.x_low = 400.0f;
  s.y_scale = 1.0f;
  s.y_offset = 0.0f;
  s.sample_skip = 0;
  for (int i = 0; i < 240; ++i) s.samples[i] = 250;
  for (int d = 0; d < n_dips; ++d) s.samples[dips[d]] = static_cast<uint16_t>(dip_value);
  s.y_min = static_cast<uint16_t>(dip_value);
  s.y_max = 250;
  std::snprintf(s.title, TITLE_SIZE, "%s", title);
  std::snprintf(source_path[slot], PATH_SIZE, "C:\\%s.SP", title);
}

class SearchScoring : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(search_fixtures::open_search_screen());
  }

  void SetUp() override {
    ws.n_open = 1;
    ws.peak_tolerance = 25;
    ws.transmittance_mode = 1;
    ws.range_high = 4400.0f;
    ws.range_low = 200.0f;
    ws.search_high[0] = 4400.0f;
    ws.search_low[0] = 200.0f;
    ws.search_high[1] = -1.0f;
    ws.search_low[1] = -1.0f;
    reset_search_results();
    make_spectrum(0, 50, "REFERENCE");
    find_reference_peaks();
    ASSERT_EQ(ws.slots[0].n_peaks, 5);
  }

  // Candidate k: the reference's five dips, each k sample units shallower.
  void score_shallower(int k, const char* title = nullptr) {
    char name[16];
    std::snprintf(name, sizeof name, "K%02d", k);
    make_spectrum(ws.n_open, 50 + k, title ? title : name);
    score_candidate(slot_scores, ws.search_high, ws.search_low);
  }

  // The score of candidate k worked out by hand: five pairs give
  // 5^4 = 625, over the height differences 5k (+0.001) and no unpaired
  // reference peak (+0.1), over 100, rounded to a float.
  static float score_of(int k) {
    static const float SCORES[] = {0.0f,       12.4975004f, 6.24937487f, 4.16638899f,
                                   3.12484384f, 2.4999001f,  2.08326387f, 1.78566325f,
                                   1.5624609f,  1.38885808f, 1.24997497f};
    return SCORES[k];
  }
};

// ---------------------------------------------------------------------------
// window_score
// ---------------------------------------------------------------------------

TEST_F(SearchScoring, WindowScoreReproducesTheFloatArithmetic) {
  // Ten reference peaks; the interval 2600-1400 holds four of them, all
  // paired, their heights differing by 20 in all.
  set_peaks(0, {{3900, 40}, {3500, 40}, {3000, 40}, {2500, 40}, {2000, 40}, {1800, 40},
                {1500, 40}, {1200, 40}, {900, 40}, {600, 40}});
  set_peaks(1, {{2510, 45}, {1995, 35}, {1790, 45}, {1500, 45}});
  const float score = window_score(0, 1, 2600.0f, 1400.0f);
  // By hand: 4 pairs give 4^4 = 256, over the height differences 20
  // (+0.001) and the 6 unpaired reference peaks (+0.1), over 100.
  EXPECT_FLOAT_EQ(score, 0.020982556f);

  // All ten in one interval, equal heights.
  set_peaks(1, {{3900, 40}, {3500, 40}, {3000, 40}, {2500, 40}, {2000, 40}, {1800, 40},
                {1500, 40}, {1200, 40}, {900, 40}, {600, 40}});
  EXPECT_EQ(window_score(0, 1, 4400.0f, 200.0f), 1000000.0f);
}

TEST_F(SearchScoring, WindowScoreCases) {
  struct Case {
    const char* what;
    std::initializer_list<Peak> reference, candidate;
    float high, low;
    float expected;
  };
  const Case cases[] = {
      // One candidate peak between two reference peaks 10 cm-1 apart is the
      // partner of both: 2^4 / 0.001 / 0.1 / 100.
      {"shared partner", {{1510, 30}, {1500, 30}}, {{1505, 30}}, 4400, 200, 1600.0f},
      // Default interval: three of five reference peaks paired, two left over.
      {"unpaired count", {{3000, 9}, {2500, 9}, {2000, 9}, {1500, 9}, {1000, 9}},
       {{3010, 9}, {2490, 9}, {1000, 9}}, 4400, 200,
       static_cast<float>(static_cast<float>(81.0f / (0.0f + 0.001) / (2 + 0.1)) / 100.0)},
      {"beyond the tolerance", {{2000, 9}}, {{1974, 9}}, 4400, 200, 0.0f},
      {"at the tolerance", {{2000, 9}}, {{1975, 9}}, 4400, 200, 100.0f},
      // A reference peak at the high end lies outside the interval.
      {"peak at the high end", {{2000, 9}}, {{2000, 9}}, 2000, 1000, 0.0f},
      {"peak at the low end", {{2000, 9}}, {{2000, 9}}, 3000, 2000, 100.0f},
      {"no candidate peaks", {{2000, 9}}, {}, 4400, 200, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_peaks(0, c.reference);
    set_peaks(1, c.candidate);
    EXPECT_FLOAT_EQ(window_score(0, 1, c.high, c.low), c.expected);
  }
}

// ---------------------------------------------------------------------------
// rank_slots
// ---------------------------------------------------------------------------

TEST_F(SearchScoring, RankSlotsOrdersSpectraWithTheirSources) {
  const char* titles[] = {"REFERENCE", "LOW", "HIGH", "MIDDLE"};
  const float scores[] = {0.0f, 1.0f, 5.0f, 3.0f};
  for (int s = 1; s <= 3; ++s) {
    make_spectrum(s, 40 + s, titles[s]);
    library_entry[s] = 100 * s;
    slot_scores[s] = scores[s];
  }
  ws.n_open = 3;   // slots 1 ... 3 take part, the candidate's slot 3 included
  EXPECT_EQ(rank_slots(slot_scores), 1);
  const char* order[] = {"HIGH", "MIDDLE", "LOW"};
  const int32_t entries[] = {200, 300, 100};
  for (int s = 1; s <= 3; ++s) {
    SCOPED_TRACE(s);
    EXPECT_STREQ(ws.slots[s].title, order[s - 1]);
    EXPECT_EQ(library_entry[s], entries[s - 1]);
    char path[PATH_SIZE];
    std::snprintf(path, sizeof path, "C:\\%s.SP", order[s - 1]);
    EXPECT_STREQ(source_path[s], path);
    EXPECT_EQ(ws.slots[s].y_min, 40 + (s == 1 ? 2 : s == 2 ? 3 : 1));
  }
  EXPECT_FLOAT_EQ(slot_scores[1], 5.0f);
  EXPECT_FLOAT_EQ(slot_scores[3], 1.0f);

  EXPECT_EQ(rank_slots(slot_scores), 1);   // nothing to exchange
  slot_scores[3] = 4.0f;
  EXPECT_EQ(rank_slots(slot_scores), 2);   // the first exchange is at slot 2
}

// ---------------------------------------------------------------------------
// score_candidate
// ---------------------------------------------------------------------------

TEST_F(SearchScoring, NineBestStayOpenAndSlotTenIsTheWorkingSlot) {
  // Twelve candidates, each better than the one before.
  for (int k = 12; k >= 1; --k) score_shallower(k);
  EXPECT_EQ(ws.n_open, 10);
  for (int s = 1; s <= 9; ++s) {
    SCOPED_TRACE(s);
    char title[8];
    std::snprintf(title, sizeof title, "K%02d", s);
    EXPECT_STREQ(ws.slots[s].title, title);
    EXPECT_EQ(slot_scores[s], score_of(s));
  }
  // Slot 10 is outside the open spectra and holds the tenth best.
  EXPECT_STREQ(ws.slots[10].title, "K10");
  EXPECT_EQ(slot_scores[10], score_of(10));

  // A candidate worse than the tenth best is loaded over slot 10 and left.
  score_shallower(30);
  EXPECT_EQ(slot_scores[10], score_of(10));
  EXPECT_EQ(ws.n_open, 10);
  // One between the ninth and tenth best takes slot 10's place.
  make_spectrum(10, 50, "BETWEEN");
  ws.slots[10].samples[DIPS[0]] = 50 + 9 * 5 + 2;   // S = 47: between K09 (45) and K10 (50)
  ws.slots[10].y_min = 50;
  score_candidate(slot_scores, ws.search_high, ws.search_low);
  EXPECT_STREQ(ws.slots[9].title, "K09");
  EXPECT_STREQ(ws.slots[10].title, "BETWEEN");
}

TEST_F(SearchScoring, EqualOrZeroScoresAreNotKept) {
  score_shallower(5);
  ASSERT_EQ(ws.n_open, 2);
  // The next slot already holds this score: equal is not better.
  slot_scores[2] = score_of(5);
  score_shallower(5, "AGAIN");
  EXPECT_EQ(ws.n_open, 2);

  // A candidate without a single pair scores 0 and is kept nowhere.
  reset_search_results();
  ws.n_open = 1;
  const int far[] = {5, 45, 85};
  make_spectrum(1, 60, "FAR", far, 3);
  score_candidate(slot_scores, ws.search_high, ws.search_low);
  EXPECT_EQ(ws.n_open, 1);
  EXPECT_EQ(match_list[0].score, 0.0f);

  // Two intervals, the second without any pair: the product is 0.
  ws.search_high[1] = 390.0f;
  ws.search_low[1] = 200.0f;
  ws.search_high[2] = ws.search_low[2] = -1.0f;
  score_shallower(1);
  EXPECT_EQ(ws.n_open, 1);
}

TEST_F(SearchScoring, MatchListKeepsTheBest51InOrder) {
  for (int k = 51; k >= 1; --k) score_shallower(k);
  EXPECT_EQ(match_list[0].score, score_of(1));
  EXPECT_STREQ(match_list[50].title, "K51");
  for (int p = 1; p < MATCH_CAPACITY; ++p) EXPECT_GT(match_list[p - 1].score, match_list[p].score);

  score_shallower(51, "EQUAL");   // equal to the last place: stays out
  EXPECT_STREQ(match_list[50].title, "K51");
  score_shallower(0, "BEST");     // the 52nd better one replaces the lowest
  EXPECT_STREQ(match_list[0].title, "BEST");
  EXPECT_STREQ(match_list[50].title, "K50");
  // A spectrum file has no entry position in the list.
  EXPECT_EQ(match_list[0].entry_position, -1);
}

// The readout names each candidate only when the screen is next to be shown;
// headless nothing is shown in the middle of a search, so the title is kept
// and drawn at the flush, and a candidate that ranks has it drawn before its
// curve goes over it.
TEST_F(SearchScoring, TheReadoutIsKeptUntilTheFlushOrARankingCandidate) {
  const auto screen = [] { return std::vector<uint8_t>(framebuffer(), framebuffer() + 640 * 480); };
  clear_device();
  show_readout(BLUE, "FAR");
  const auto far_drawn = screen();

  clear_device();
  const auto blank = screen();
  const int far[] = {5, 45, 85};
  make_spectrum(1, 60, "FAR", far, 3);
  score_candidate(slot_scores, ws.search_high, ws.search_low);   // scores 0: not kept
  ASSERT_EQ(ws.n_open, 1);
  EXPECT_EQ(screen(), blank);
  search_progress_flush();
  EXPECT_EQ(screen(), far_drawn);
  search_progress_flush();   // nothing kept twice
  EXPECT_EQ(screen(), far_drawn);

  score_shallower(1);   // ranks: the readout, then the curve
  ASSERT_EQ(ws.n_open, 2);
  const auto ranked = screen();
  EXPECT_NE(ranked, far_drawn);
  search_progress_flush();
  EXPECT_EQ(screen(), ranked);
}

}  // namespace
