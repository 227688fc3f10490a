// Speed of the workspace display: a full redraw of eleven spectra, the
// reload of every slot after a zoom or a mode switch, peak finding over all
// slots and the sort of the merged peak list. Each beside a baseline
// measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "display/display.h"
#include "formats/formats.h"
#include "ui/ui.h"

namespace {

void start_once() {
  static bool started = false;
  if (started) return;
  started = true;
  setenv("TELVAN_VIDEO", "headless", 0);
  graphics_open();
  compute_layout();
  allocate_slots();
  plot_area = {0, 0, static_cast<int16_t>(layout.plot_right - layout.plot_left),
               static_cast<int16_t>(layout.plot_bottom - layout.plot_top)};
  ws.LN10 = std::log(10.0f);
}

void fill_eleven() {
  start_once();
  for (int i = 0; i < MAX_SLOTS; ++i) {
    SpectrumSlot& s = ws.slots[i];
    s.n_samples = MAX_SAMPLES;
    for (int k = 0; k < MAX_SAMPLES; ++k) {
      const double t = k / 250.0;
      s.samples[k] = static_cast<uint16_t>(
          std::clamp(230.0 - 150.0 * std::exp(-std::pow((t - 0.1 - 0.07 * i) / 0.02, 2)) -
                         (k % 17 == 0 ? 30 : 0) - 20 * t,
                     1.0, 255.0));
    }
    s.y_min = 1;
    s.y_max = 255;
    s.x_high = 4000.0f;
    s.x_low = 400.0f;
    s.y_scale = 1.0f;
    s.y_offset = 0.0f;
    s.sample_skip = 0;
    snprintf(s.title, TITLE_SIZE, "SPECTRUM %d OF THE BENCHMARK", i);
  }
  ws.n_open = MAX_SLOTS;
  loop_state.active = 3;
}

void BM_FullRedraw11Spectra(benchmark::State& state) {
  fill_eleven();
  for (auto _ : state) full_redraw();
}
BENCHMARK(BM_FullRedraw11Spectra)->Unit(benchmark::kMicrosecond);

// Baseline: the same eleven polylines of 250 points drawn straight with the
// graphics primitives, on a cleared screen.
void BM_Baseline_RawPolylines(benchmark::State& state) {
  fill_eleven();
  for (auto _ : state) {
    clear_device();
    set_write_mode(XOR_PUT);
    for (int i = 0; i < MAX_SLOTS; ++i) {
      const SpectrumSlot& s = ws.slots[i];
      set_colour(slot_colour[i] ^ 15);
      move_to(0, 319 - s.samples[0]);
      for (int k = 1; k < s.n_samples - 1; ++k) line_to(k * 639 / 250, 319 - s.samples[k]);
    }
    set_write_mode(COPY_PUT);
  }
}
BENCHMARK(BM_Baseline_RawPolylines)->Unit(benchmark::kMicrosecond);

void BM_FindPeaks11Slots(benchmark::State& state) {
  fill_eleven();
  std::vector<uint16_t> levels(MAX_SLOTS, 240);
  int total = 0;
  for (auto _ : state) benchmark::DoNotOptimize(total = find_peaks(0, MAX_SLOTS - 1, levels.data()));
  state.counters["peaks"] = total;
}
BENCHMARK(BM_FindPeaks11Slots)->Unit(benchmark::kMicrosecond);

// Baseline: one pass over the same samples, summing them.
void BM_Baseline_ScanSamples(benchmark::State& state) {
  fill_eleven();
  for (auto _ : state) {
    unsigned sum = 0;
    for (int i = 0; i < MAX_SLOTS; ++i)
      for (int k = 0; k < ws.slots[i].n_samples; ++k) sum += ws.slots[i].samples[k];
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_Baseline_ScanSamples)->Unit(benchmark::kMicrosecond);

void fill_merged_list(std::vector<int16_t>& wavenumbers) {
  wavenumbers.resize(ALL_PEAKS_SIZE);
  unsigned seed = 12345;
  for (int i = 0; i < ALL_PEAKS_SIZE; ++i) {
    seed = seed * 1103515245u + 12345u;
    wavenumbers[i] = static_cast<int16_t>(400 + (seed >> 16) % 3600);
  }
}

void BM_SortPeaks660(benchmark::State& state) {
  fill_eleven();
  for (int i = 0; i < MAX_SLOTS; ++i) ws.slots[i].n_peaks = PEAK_LIMIT;
  std::vector<int16_t> input;
  fill_merged_list(input);
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(input.begin(), input.end(), all_peaks_wavenumber);
    for (int i = 0; i < ALL_PEAKS_SIZE; ++i) all_peaks_slot[i] = static_cast<int16_t>(i / PEAK_LIMIT);
    state.ResumeTiming();
    sort_peaks();
  }
}
BENCHMARK(BM_SortPeaks660)->Unit(benchmark::kMicrosecond);

// Baseline: the standard library's sort of the same 660 wavenumbers.
void BM_Baseline_StdSort660(benchmark::State& state) {
  std::vector<int16_t> input;
  fill_merged_list(input);
  std::vector<int16_t> work;
  for (auto _ : state) {
    state.PauseTiming();
    work = input;
    state.ResumeTiming();
    std::sort(work.begin(), work.end(), [](int16_t a, int16_t b) { return a > b; });
    benchmark::DoNotOptimize(work.data());
  }
}
BENCHMARK(BM_Baseline_StdSort660)->Unit(benchmark::kMicrosecond);

}  // namespace
