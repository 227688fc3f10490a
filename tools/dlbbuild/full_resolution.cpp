// A spectrum file read once, every ordinate at its own wavenumber on the
// 0..255 transmittance scale of the file's header range (the scale the
// program's readers give a slot), and laid onto the grid of a library
// record: ordinate k at first - k * (first - last) / N, with whole
// wavenumbers first and last and N at most RECORD_POINTS_MAX.
//
// A file of at most that many points keeps its point count and is
// interpolated onto the record's grid (the whole-number limits move the
// points by a fraction of a spacing). A longer file is resampled over its
// whole range onto RECORD_POINTS_MAX points: each record point is the mean
// of the file's ordinates nearest to it, so a narrow band keeps its place
// and its area and nothing is cut off.
#include "tools/dlbbuild/full_resolution.h"

#include <algorithm>
#include <cmath>

#include "app/core/core.h"
#include "formats/formats.h"

namespace {

// Keeps every ordinate of a short file; bins those of a long one.
class GridSink : public OrdinateSink {
 public:
  void begin(double x_high, double x_low, int64_t count) override {
    x_high_ = x_high;
    x_low_ = x_low;
    count_ = count;
    binned_ = count > RECORD_POINTS_MAX;
    if (binned_) {
      sums_.assign(RECORD_POINTS_MAX, 0.0);
      counts_.assign(RECORD_POINTS_MAX, 0);
      bin_step_ = (x_high - x_low) / (RECORD_POINTS_MAX - 1);
    } else {
      points_.reserve(static_cast<size_t>(count));
    }
  }
  void take(double wavenumber, double value) override {
    if (!std::isfinite(value)) return;  // a missing value "?"
    if (!binned_) {
      points_.emplace_back(wavenumber, value);
      return;
    }
    const long bin = std::lround((x_high_ - wavenumber) / bin_step_);
    if (bin < 0 || bin >= RECORD_POINTS_MAX) return;
    sums_[static_cast<size_t>(bin)] += value;
    ++counts_[static_cast<size_t>(bin)];
  }

  // The points to interpolate from, high wavenumber first.
  std::vector<std::pair<double, double>> points() {
    if (binned_) {
      std::vector<std::pair<double, double>> out;
      for (int b = 0; b < RECORD_POINTS_MAX; ++b)
        if (counts_[static_cast<size_t>(b)] > 0)
          out.emplace_back(x_high_ - b * bin_step_, sums_[static_cast<size_t>(b)] / counts_[static_cast<size_t>(b)]);
      return out;
    }
    std::stable_sort(points_.begin(), points_.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    return std::move(points_);
  }
  double x_high() const { return x_high_; }
  double x_low() const { return x_low_; }
  long record_points() const { return binned_ ? RECORD_POINTS_MAX : static_cast<long>(count_); }

 private:
  double x_high_ = 0, x_low_ = 0;
  int64_t count_ = 0;
  bool binned_ = false;
  double bin_step_ = 1;
  std::vector<std::pair<double, double>> points_;
  std::vector<double> sums_;
  std::vector<int> counts_;
};

uint8_t to_ordinate(double sample) {
  if (!(sample >= 1.0)) return 1;  // also below the header minimum
  if (sample > 255.0) return 255;  // above the header maximum
  return static_cast<uint8_t>(std::lround(sample));
}

}  // namespace

bool read_full_resolution(const char* path, RecordGrid& grid) {
  const int16_t kept_mode = ws.transmittance_mode;
  ws.transmittance_mode = 1;
  GridSink sink;
  OrdinateScale scale{};
  const bool ok = read_spectrum_ordinates(path, sink, scale) == 0;
  ws.transmittance_mode = kept_mode;
  if (!ok || !(scale.span > 0.0)) return false;
  const std::vector<std::pair<double, double>> points = sink.points();
  const long count = sink.record_points();
  if (points.size() < 2 || count < 2 || !(sink.x_high() > sink.x_low())) return false;

  // The record's grid: the last ordinate at the file's last wavenumber.
  const double spacing = (sink.x_high() - sink.x_low()) / static_cast<double>(count - 1);
  grid.first_wavenumber = static_cast<int16_t>(std::lround(sink.x_high()));
  grid.last_wavenumber =
      static_cast<int16_t>(std::lround(sink.x_high() - spacing * static_cast<double>(count)));
  const double step =
      static_cast<double>(grid.first_wavenumber - grid.last_wavenumber) / static_cast<double>(count);
  grid.ordinates.resize(static_cast<size_t>(count));
  size_t j = 0;
  for (long k = 0; k < count; ++k) {
    const double x = grid.first_wavenumber - step * static_cast<double>(k);
    while (j + 1 < points.size() && points[j + 1].first >= x) ++j;
    double value;
    if (x >= points.front().first) {
      value = points.front().second;
    } else if (j + 1 >= points.size()) {
      value = points.back().second;
    } else {
      const auto& a = points[j];
      const auto& b = points[j + 1];
      const double t = a.first == b.first ? 0.0 : (a.first - x) / (a.first - b.first);
      value = a.second + (b.second - a.second) * t;
    }
    grid.ordinates[static_cast<size_t>(k)] = to_ordinate((value - scale.lo) * 255 / scale.span);
  }
  return true;
}
