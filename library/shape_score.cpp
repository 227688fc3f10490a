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
#include <cmath>

#include "library/library.h"

int16_t search_ranking = RANK_PEAKS;

namespace {

// Extra columns on each side of the reference for the shifted candidate.
constexpr int LAG_LIMIT = MAX_SAMPLES;
constexpr int GRID_SIZE = MAX_SAMPLES + 2 * LAG_LIMIT;
// Fewer common samples than this carry no shape.
constexpr int MIN_COMMON = 3;

// Work buffers of the one candidate being scored; nothing is allocated
// per candidate.
float reference_a[MAX_SAMPLES];
bool reference_inside[MAX_SAMPLES];
float candidate_a[MAX_SAMPLES];
float candidate_grid[GRID_SIZE];
bool candidate_has[GRID_SIZE];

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

bool inside_intervals(double w, const float* high_ends, const float* low_ends) {
  for (int k = 0; k < MAX_INTERVALS && (high_ends[k] >= 0.0f || low_ends[k] >= 0.0f); ++k)
    if (w <= high_ends[k] && w >= low_ends[k]) return true;
  return false;
}

// Correlation of the reference with the candidate grid shifted by lag
// columns, over the reference samples inside the intervals where the
// candidate has data; 0 when too few samples or a flat curve.
double correlation_at(int n, int lag) {
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const int g = i + lag + LAG_LIMIT;
    if (!reference_inside[i] || !candidate_has[g]) continue;
    const double x = reference_a[i];
    const double y = candidate_grid[g];
    sx += x;
    sy += y;
    sxx += x * x;
    syy += y * y;
    sxy += x * y;
    ++count;
  }
  if (count < MIN_COMMON) return 0.0;
  const double vx = sxx - sx * sx / count;
  const double vy = syy - sy * sy / count;
  if (!(vx > 0.0) || !(vy > 0.0)) return 0.0;
  return (sxy - sx * sy / count) / std::sqrt(vx * vy);
}

}  // namespace

float shape_score(int reference, int candidate, const float* high_ends, const float* low_ends) {
  const SpectrumSlot& r = ws.slots[reference];
  const SpectrumSlot& c = ws.slots[candidate];
  const int nr = r.n_samples;
  const int nc = c.n_samples;
  if (nr < MIN_COMMON || nc < 2 || nr > MAX_SAMPLES || nc > MAX_SAMPLES) return 0.0f;
  const double step_r = sample_step(r);
  const double step_c = sample_step(c);
  if (!(step_r > 0.0) || !(step_c > 0.0)) return 0.0f;

  to_absorbance(r, reference_a);
  to_absorbance(c, candidate_a);
  for (int i = 0; i < nr; ++i)
    reference_inside[i] = inside_intervals(r.x_high - i * step_r, high_ends, low_ends);

  int lags = static_cast<int>(ws.peak_tolerance / step_r);
  if (lags < 0) lags = 0;
  if (lags > LAG_LIMIT) lags = LAG_LIMIT;

  // The candidate at the reference's columns, and as many beyond each end
  // as the shifts reach.
  for (int t = -lags; t < nr + lags; ++t) {
    const int g = t + LAG_LIMIT;
    const double p = (c.x_high - (r.x_high - t * step_r)) / step_c;
    candidate_has[g] = p >= 0.0 && p <= nc - 1;
    if (!candidate_has[g]) continue;
    int j = static_cast<int>(p);
    if (j > nc - 2) j = nc - 2;
    const double f = p - j;
    candidate_grid[g] = static_cast<float>(candidate_a[j] + (candidate_a[j + 1] - candidate_a[j]) * f);
  }

  double best = 0.0;
  for (int lag = -lags; lag <= lags; ++lag) {
    const double rho = correlation_at(nr, lag);
    if (rho > best) best = rho;
  }
  return static_cast<float>(best * best);
}
