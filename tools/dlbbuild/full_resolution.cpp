// The readers thin a spectrum to at most 250 samples per window, so the
// builder reads the file in windows narrow enough that nothing is thinned:
// every window gives its ordinates one for one, on the 0..255 scale of the
// file's header range in transmittance. The samples of all windows, placed
// where the program draws them, are then interpolated onto the record's own
// grid of the file's point count.
#include "tools/dlbbuild/full_resolution.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/core/core.h"
#include "formats/formats.h"

namespace {

constexpr int16_t WIDEST_HIGH = 32000;
constexpr int16_t WIDEST_LOW = -32000;
constexpr int UNTHINNED = 124;  // below this count the readers never thin

struct WindowRead {
  float x_high, x_low;
  std::vector<uint16_t> samples;
};

bool read_window(const char* path, int16_t high, int16_t low, WindowRead& out) {
  SpectrumSlot& slot = ws.slots[0];
  // A narrow window at the very end of a table can be refused when its
  // count, rounded, runs one point past the table's last; a window whose
  // top is a wavenumber or two lower is read instead (the edge value is
  // carried to the grid's end by the interpolation).
  int tries = 0;
  while (load_spectrum_file(high, low, 0, path, slot) != 0) {
    if (++tries == 3 || high - 1 <= low) return false;
    --high;
  }
  out.x_high = slot.x_high;
  out.x_low = slot.x_low;
  out.samples.assign(slot.samples, slot.samples + slot.n_samples);
  return true;
}

uint8_t to_ordinate(uint16_t sample) {
  if (sample > 32767) return 1;   // below the header minimum, wrapped
  if (sample > 255) return 255;   // above the header maximum
  return sample == 0 ? 1 : static_cast<uint8_t>(sample);
}

}  // namespace

bool read_full_resolution(const char* path, RecordGrid& grid) {
  int16_t kept_mode = ws.transmittance_mode;
  ws.transmittance_mode = 1;
  WindowRead whole;
  bool ok = read_window(path, WIDEST_HIGH, WIDEST_LOW, whole);
  ws.transmittance_mode = kept_mode;
  if (!ok || whole.samples.size() < 2 || !(whole.x_high > whole.x_low)) return false;
  ws.transmittance_mode = 1;

  // Points as the program places them: sample i of a window at
  // x_high - i * (x_high - x_low) / (n - 1).
  std::vector<std::pair<double, double>> points;
  std::vector<double> spacings;
  auto collect = [&](const WindowRead& w) {
    size_t n = w.samples.size();
    if (n < 2) return;
    double spacing = (w.x_high - w.x_low) / static_cast<double>(n - 1);
    spacings.push_back(spacing);
    for (size_t i = 0; i < n; ++i)
      points.emplace_back(w.x_high - spacing * static_cast<double>(i), to_ordinate(w.samples[i]));
  };

  if (whole.samples.size() <= UNTHINNED) {
    collect(whole);
  } else {
    // Find a window width whose count stays well below the thinning limit.
    int width = 64;
    int top = static_cast<int>(std::floor(whole.x_high));
    for (;;) {
      WindowRead probe;
      if (!read_window(path, static_cast<int16_t>(top), static_cast<int16_t>(top - width), probe)) {
        ws.transmittance_mode = kept_mode;
        return false;
      }
      if (probe.samples.size() <= UNTHINNED || width == 1) break;
      width /= 2;
    }
    int bottom = static_cast<int>(std::ceil(whole.x_low));
    for (int high = top; high > bottom; high -= width) {
      int low = std::max(high - width, bottom);
      WindowRead w;
      if (read_window(path, static_cast<int16_t>(high), static_cast<int16_t>(low), w)) collect(w);
    }
  }
  ws.transmittance_mode = kept_mode;
  if (points.size() < 2 || spacings.empty()) return false;

  std::stable_sort(points.begin(), points.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::sort(spacings.begin(), spacings.end());
  double spacing = spacings[spacings.size() / 2];
  double x_high = points.front().first;
  double x_low = points.back().first;
  long count = std::lround((x_high - x_low) / spacing) + 1;
  count = std::clamp(count, 2L, 32767L);

  // The record's grid: ordinate k at first - k * (first - last) / N.
  grid.first_wavenumber = static_cast<int16_t>(std::lround(x_high));
  grid.last_wavenumber = static_cast<int16_t>(std::lround(x_high - spacing * static_cast<double>(count)));
  double step = static_cast<double>(grid.first_wavenumber - grid.last_wavenumber) / static_cast<double>(count);
  grid.ordinates.resize(static_cast<size_t>(count));
  size_t j = 0;
  for (long k = 0; k < count; ++k) {
    double x = grid.first_wavenumber - step * static_cast<double>(k);
    while (j + 1 < points.size() && points[j + 1].first >= x) ++j;
    double value;
    if (x >= points.front().first) {
      value = points.front().second;
    } else if (j + 1 >= points.size()) {
      value = points.back().second;
    } else {
      const auto& a = points[j];
      const auto& b = points[j + 1];
      double t = a.first == b.first ? 0.0 : (a.first - x) / (a.first - b.first);
      value = a.second + (b.second - a.second) * t;
    }
    grid.ordinates[static_cast<size_t>(k)] = static_cast<uint8_t>(std::clamp(std::lround(value), 1L, 255L));
  }
  return true;
}
