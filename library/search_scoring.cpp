// Scoring of search candidates: how well a candidate's peaks reproduce the
// reference's inside each search interval, the ranking of the kept
// candidates in slots 1 ... n_open, and the match list of the best 51.
//
// Sections: state; window_score; match list; rank_slots; score_candidate.
#include <cstdlib>
#include <cstring>

#include "display/display.h"
#include "library/library.h"

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

float slot_scores[MAX_SLOTS] = {};
MatchPlace match_list[MATCH_CAPACITY] = {};
int32_t search_candidates_scored = 0;

namespace {
// Peak levels handed to the peak finder, indexed by slot.
uint16_t candidate_levels[MAX_SLOTS] = {};

constexpr double SCORE_HEIGHT_TERM = 0.001;
constexpr double SCORE_COUNT_TERM = 0.1;
constexpr double SCORE_DIVISOR = 100.0;
}  // namespace

void reset_search_results() {
  for (int s = 1; s < MAX_SLOTS; ++s) slot_scores[s] = 0.0f;
  std::memset(match_list, 0, sizeof match_list);
}

uint16_t peak_level_of(int slot) {
  const SpectrumSlot& sp = ws.slots[slot];
  const uint16_t span = static_cast<uint16_t>(sp.y_max - sp.y_min);
  float level;
  if (ws.transmittance_mode)
    level = sp.y_min + LEVEL_FRACTION * span;
  else
    level = sp.y_min + (1 - LEVEL_FRACTION) * span;
  return static_cast<uint16_t>(level);
}

int find_reference_peaks() {
  candidate_levels[0] = peak_level_of(0);
  return find_peaks(0, 0, candidate_levels);
}

// ---------------------------------------------------------------------------
// window_score
// ---------------------------------------------------------------------------

float window_score(int reference, int candidate, float high_end, float low_end) {
  const SpectrumSlot& r = ws.slots[reference];
  const SpectrumSlot& c = ws.slots[candidate];
  const int tolerance = ws.peak_tolerance;
  int pairs = 0;
  float height_sum = 0.0f;
  int j0 = 0;
  for (int i = 0; i < r.n_peaks; ++i) {
    const int x = r.peak_wavenumber[i];
    if (x >= high_end) continue;
    if (x < low_end) break;
    // Partners are looked for from the last partner on, so one candidate
    // peak may pair with several reference peaks.
    for (int j = j0; j < c.n_peaks; ++j) {
      const int y = c.peak_wavenumber[j];
      if (y >= high_end + tolerance) continue;
      if (y < low_end - tolerance) break;
      if (std::abs(x - y) <= tolerance) {
        ++pairs;
        height_sum += std::abs(static_cast<int>(r.peak_value[i]) - static_cast<int>(c.peak_value[j]));
        j0 = j;
        break;
      }
    }
  }
  const float pairs_squared = static_cast<float>(pairs * pairs);
  const float pairs_fourth = pairs_squared * pairs_squared;
  const float quotient = static_cast<float>(pairs_fourth / (height_sum + SCORE_HEIGHT_TERM) /
                                            (std::abs(r.n_peaks - pairs) + SCORE_COUNT_TERM));
  return static_cast<float>(quotient / SCORE_DIVISOR);
}

// ---------------------------------------------------------------------------
// Match list
// ---------------------------------------------------------------------------

namespace {

void exchange_places(MatchPlace& a, MatchPlace& b) {
  MatchPlace t = a;
  a = b;
  b = t;
}

// A candidate enters when it beats the last place: into the first empty
// place, or over the last one when the list is full; then the list is put
// back in descending order by the same exchange sort the slots use.
void enter_match_list(int slot, float score) {
  if (!(score > match_list[MATCH_CAPACITY - 1].score)) return;
  int place = MATCH_CAPACITY - 1;
  for (int p = 0; p < MATCH_CAPACITY; ++p) {
    if (match_list[p].score == 0.0f) {
      place = p;
      break;
    }
  }
  MatchPlace& m = match_list[place];
  std::memset(m.title, 0, sizeof m.title);
  std::strncpy(m.title, ws.slots[slot].title, TITLE_SIZE - 1);
  // A spectrum file has no entry position; -1 marks it as such in the list.
  m.entry_position = is_library_file(source_path[slot]) ? library_entry[slot] : -1;
  m.score = score;
  for (int i = 0; i < MATCH_CAPACITY - 1; ++i)
    for (int k = i + 1; k < MATCH_CAPACITY; ++k)
      if (match_list[i].score < match_list[k].score) exchange_places(match_list[i], match_list[k]);
}

}  // namespace

// ---------------------------------------------------------------------------
// rank_slots
// ---------------------------------------------------------------------------

int rank_slots(float* scores) {
  int first = 0;
  const int last = ws.n_open;
  for (int i = 1; i < last; ++i) {
    for (int k = i + 1; k <= last; ++k) {
      if (!(scores[i] < scores[k])) continue;
      if (first == 0) first = i;
      const float t = scores[i];
      scores[i] = scores[k];
      scores[k] = t;
      std::memcpy(ws.text_scratch, source_path[i], PATH_SIZE);
      std::memcpy(source_path[i], source_path[k], PATH_SIZE);
      std::memcpy(source_path[k], ws.text_scratch, PATH_SIZE);
      const int32_t e = library_entry[i];
      library_entry[i] = library_entry[k];
      library_entry[k] = e;
      // Only slot i is repainted; slot k keeps its old curve on screen until
      // the workspace redraws after the search.
      if (i < 10) draw_spectra(i, i, DRAW_BLANK, 0);
      swap_slots(i, k);
      if (i < 10) draw_spectra(i, i, 0, 0);
    }
  }
  return first == 0 ? 1 : first;
}

// ---------------------------------------------------------------------------
// score_candidate
// ---------------------------------------------------------------------------

void score_candidate(float* scores, const float* high_ends, const float* low_ends) {
  const int c = ws.n_open;
  float score = 1.0f;
  if (search_ranking == RANK_SHAPE) {
    // The shape needs no peaks; the peak tools find a slot's peaks afresh
    // when asked, so the candidate keeps an empty table, never a stale one.
    search_progress_readout(BLUE, ws.slots[c].title);
    ws.slots[c].n_peaks = 0;
    score = shape_score(c);
  } else {
    candidate_levels[c] = peak_level_of(c);
    search_progress_readout(BLUE, ws.slots[c].title);
    find_peaks(c, c, candidate_levels);
    for (int i = 0; i < MAX_INTERVALS && (high_ends[i] >= 0.0f || low_ends[i] >= 0.0f); ++i)
      score = score * window_score(0, c, high_ends[i], low_ends[i]);
  }

  ++search_candidates_scored;
  enter_match_list(c, score);

  if (scores[c] < score) {
    search_progress_flush();   // the readout first, then the curves over it
    scores[c] = score;
    const int first = rank_slots(scores);
    for (int s = first; s <= ws.n_open; ++s) {
      clear_legend_line(s);
      draw_legend_text(s, 0, ws.slots[s].title);
    }
    if (ws.n_open < MAX_SLOTS - 1) ++ws.n_open;
  }
}
