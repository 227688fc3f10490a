// The shape ranking of the search: how closely the candidate's absorbance
// curve follows the reference's inside the marked intervals, as the squared
// correlation of the two mean-centred curves (the hit quality index of
// infrared library search). Unlike the peak score it does not depend on
// which noise minimum becomes a peak, and a sloping or shifted baseline or a
// change of concentration moves it little.
//
// Both curves are compared at the reference's columns: the candidate is
// interpolated linearly onto them. Axes that disagree by a few cm-1 are
// allowed for by trying the candidate shifted by whole reference samples,
// up to the peak tolerance either way, and keeping the best correlation.
//
// The reference's part (its absorbance, the intervals, its mean) is taken
// once per scan; each candidate then costs one pass to bring it onto the
// reference's columns and one pass per shift.
#include <algorithm>
#include <cmath>

#include "library/library.h"

int16_t search_ranking = RANK_PEAKS;

namespace {

// Extra columns on each side of the reference for the shifted candidate.
constexpr int LAG_LIMIT = MAX_SAMPLES;
constexpr int GRID_SIZE = MAX_SAMPLES + 2 * LAG_LIMIT;
// Fewer common samples than this carry no shape.
constexpr int MIN_COMMON = 3;

// The prepared reference: its samples' count, first wavenumber and step,
// absorbance centred on its mean inside the intervals and weighted (1
// inside, 0 outside), and running sums of the weights, of the centred
// samples and of their squares, from which the reference's part of every
// shift's correlation comes without a loop.
struct PreparedReference {
  int n = 0;
  double x_high = 0, step = 0, mean = 0;
  float weight[MAX_SAMPLES];
  float centred[MAX_SAMPLES];
  double prefix_w[MAX_SAMPLES + 1], prefix_x[MAX_SAMPLES + 1], prefix_xx[MAX_SAMPLES + 1];
  // A transmittance sample's absorbance less the reference's mean.
  float centred_absorbance[256];
};
PreparedReference ref;

// Work buffers of the one candidate being scored; nothing is allocated
// per candidate.
struct CandidateWork {
  float a[MAX_SAMPLES];      // its samples' absorbance
  float grid[GRID_SIZE];     // on the reference's columns: column t at index t + LAG_LIMIT
};
CandidateWork candidate_work;

// Absorbance of a transmittance sample: the 0..255 scale read as
// transmittance (s + 1) / 256, so the darkest sample stays finite.
struct AbsorbanceTable {
  float a[256];
  AbsorbanceTable() {
    for (int s = 0; s < 256; ++s) a[s] = static_cast<float>(-std::log10((s + 1) / 256.0));
  }
};
const AbsorbanceTable absorbance_table;

// Samples outside 0..255 come from data outside the file's stated minimum
// and maximum; below 0 they wrapped round in the unsigned sample.
int clamped_sample(uint16_t s) {
  if (s >= 0x8000) return 0;
  return s > 255 ? 255 : s;
}

void to_absorbance(const SpectrumSlot& slot, float* out) {
  const int n = slot.n_samples;
  if (ws.transmittance_mode) {
    for (int i = 0; i < n; ++i) out[i] = absorbance_table.a[clamped_sample(slot.samples[i])];
  } else {
    for (int i = 0; i < n; ++i) out[i] = static_cast<float>(static_cast<int16_t>(slot.samples[i]));
  }
}

// Sample i of a slot lies at x_high - i * (x_high - x_low) / n_samples, as
// the plot draws it.
double sample_step(const SpectrumSlot& slot) {
  return (static_cast<double>(slot.x_high) - slot.x_low) / slot.n_samples;
}

bool usable(const SpectrumSlot& slot) {
  return slot.n_samples >= 2 && slot.n_samples <= MAX_SAMPLES && sample_step(slot) > 0.0;
}

bool inside_intervals(double w, const float* high_ends, const float* low_ends) {
  for (int k = 0; k < MAX_INTERVALS && (high_ends[k] >= 0.0f || low_ends[k] >= 0.0f); ++k)
    if (w <= high_ends[k] && w >= low_ends[k]) return true;
  return false;
}

// Correlation of reference samples first ... last with the candidate grid
// shifted by lag columns, the samples weighted by the intervals; 0 when too
// few samples or a flat curve. Both sides are centred near their means, so
// single precision sums are exact enough; they run in eight independent
// lanes, which the compiler turns into vector arithmetic.
double correlation_at(int first, int last, int lag) {
  if (first > last) return 0.0;
  const double sw = ref.prefix_w[last + 1] - ref.prefix_w[first];
  if (sw < MIN_COMMON) return 0.0;
  const double sx = ref.prefix_x[last + 1] - ref.prefix_x[first];
  const double sxx = ref.prefix_xx[last + 1] - ref.prefix_xx[first];
  const float* y_row = candidate_work.grid + LAG_LIMIT + lag;
  constexpr int LANES = 8;
  float sy[LANES] = {}, syy[LANES] = {}, sxy[LANES] = {};
  int i = first;
  for (; i + LANES - 1 <= last; i += LANES) {
    for (int k = 0; k < LANES; ++k) {
      const float y = y_row[i + k];
      const float wy = ref.weight[i + k] * y;
      sy[k] += wy;
      syy[k] += wy * y;
      sxy[k] += ref.centred[i + k] * y;
    }
  }
  for (; i <= last; ++i) {
    const float y = y_row[i];
    const float wy = ref.weight[i] * y;
    sy[0] += wy;
    syy[0] += wy * y;
    sxy[0] += ref.centred[i] * y;
  }
  double total_y = 0, total_yy = 0, total_xy = 0;
  for (int k = 0; k < LANES; ++k) total_y += sy[k], total_yy += syy[k], total_xy += sxy[k];
  const double vx = sxx - sx * sx / sw;
  const double vy = total_yy - total_y * total_y / sw;
  if (!(vx > 0.0) || !(vy > 0.0)) return 0.0;
  return (total_xy - sx * total_y / sw) / std::sqrt(vx * vy);
}

}  // namespace

void prepare_shape_reference(int reference, const float* high_ends, const float* low_ends) {
  const SpectrumSlot& r = ws.slots[reference];
  ref.n = 0;
  if (!usable(r)) return;
  const int n = r.n_samples;
  ref.x_high = r.x_high;
  ref.step = sample_step(r);
  float a[MAX_SAMPLES];
  to_absorbance(r, a);
  double sw = 0, sx = 0;
  for (int i = 0; i < n; ++i) {
    ref.weight[i] = inside_intervals(ref.x_high - i * ref.step, high_ends, low_ends) ? 1.0f : 0.0f;
    sw += ref.weight[i];
    sx += ref.weight[i] * a[i];
  }
  ref.mean = sw > 0 ? sx / sw : 0.0;
  ref.prefix_w[0] = ref.prefix_x[0] = ref.prefix_xx[0] = 0.0;
  for (int i = 0; i < n; ++i) {
    const float x = static_cast<float>((a[i] - ref.mean) * ref.weight[i]);
    ref.centred[i] = x;
    ref.prefix_w[i + 1] = ref.prefix_w[i] + ref.weight[i];
    ref.prefix_x[i + 1] = ref.prefix_x[i] + x;
    ref.prefix_xx[i + 1] = ref.prefix_xx[i] + static_cast<double>(x) * x;
  }
  for (int v = 0; v < 256; ++v)
    ref.centred_absorbance[v] = static_cast<float>(absorbance_table.a[v] - ref.mean);
  ref.n = n;
}

float shape_score(int candidate) {
  const SpectrumSlot& c = ws.slots[candidate];
  const int nr = ref.n;
  if (nr < MIN_COMMON || !usable(c)) return 0.0f;
  const int nc = c.n_samples;
  const double step_c = sample_step(c);

  int lags = static_cast<int>(ws.peak_tolerance / ref.step);
  if (lags < 0) lags = 0;
  if (lags > LAG_LIMIT) lags = LAG_LIMIT;

  // Reference column t lies at candidate sample p0 + t q. The candidate
  // has data on the columns first ... last; they are filled as far as the
  // shifts reach beyond the reference's ends, less the reference's mean
  // (the candidate's, if it is alike) to keep the sums small.
  const double p0 = (c.x_high - ref.x_high) / step_c;
  const double q = ref.step / step_c;
  if (!std::isfinite(p0) || !std::isfinite(q)) return 0.0f;
  const double lowest = std::ceil(-p0 / q), highest = std::floor((nc - 1 - p0) / q);
  if (lowest > nr - 1 + lags || highest < -lags || lowest > highest) return 0.0f;
  const int first = std::max(-lags, static_cast<int>(std::max(lowest, -1.0 - lags)));
  const int last = std::min(nr - 1 + lags, static_cast<int>(std::min(highest, 1.0 * nr + lags)));
  const float mean = static_cast<float>(ref.mean);
  float* grid = candidate_work.grid + LAG_LIMIT;
  const long offset = std::lround(p0);
  if (q == 1.0 && p0 == static_cast<double>(offset)) {
    // The same columns (the usual case in a library of one kind): each
    // sample is converted straight into its column.
    const uint16_t* samples = c.samples + offset;
    if (ws.transmittance_mode) {
      for (int t = first; t <= last; ++t) grid[t] = ref.centred_absorbance[clamped_sample(samples[t])];
    } else {
      for (int t = first; t <= last; ++t) grid[t] = static_cast<int16_t>(samples[t]) - mean;
    }
  } else {
    to_absorbance(c, candidate_work.a);
    for (int t = first; t <= last; ++t) {
      const double p = p0 + t * q;
      int j = static_cast<int>(p);
      if (j > nc - 2) j = nc - 2;
      if (j < 0) j = 0;
      const float f = static_cast<float>(p - j);
      grid[t] = candidate_work.a[j] + (candidate_work.a[j + 1] - candidate_work.a[j]) * f - mean;
    }
  }

  double best = 0.0;
  for (int lag = -lags; lag <= lags; ++lag) {
    const double rho = correlation_at(std::max(0, first - lag), std::min(nr - 1, last - lag), lag);
    if (rho > best) best = rho;
  }
  return static_cast<float>(best * best);
}
