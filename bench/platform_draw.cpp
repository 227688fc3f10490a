// Drawing a full workspace of curves: 11 polylines of 250 points (one
// solid, ten dotted, exclusive-or, as the plot draws them) plus one
// presentation, on the headless backend. Baselines in the same run: walking
// the same points without drawing, and clearing a framebuffer-sized buffer
// with memset.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr int CURVES = 11;
constexpr int POINTS = 250;

const bool headless = [] {
  setenv("TELVAN_VIDEO", "headless", 0);
  return true;
}();

// Spectrum-like traces, computed once: column and row of point i of curve k.
struct Traces {
  int x[POINTS];
  int y[CURVES][POINTS];
  Traces() {
    for (int i = 0; i < POINTS; ++i) x[i] = 2 + i * 635 / (POINTS - 1);
    for (int k = 0; k < CURVES; ++k)
      for (int i = 0; i < POINTS; ++i)
        y[k][i] = 160 + static_cast<int>(120 * std::sin(i * 0.11 + k) * std::cos(i * 0.023 * (k + 1)));
  }
};
const Traces traces;
inline int column(int i) { return traces.x[i]; }
inline int row(int k, int i) { return traces.y[k][i]; }

void open_graphics() {
  static const bool opened = [] { return graphics_open() == GR_OK; }();
  if (!opened) std::abort();
}

void BM_DrawElevenCurvesAndPresent(benchmark::State& state) {
  open_graphics();
  set_fill_style(SOLID_FILL, WHITE);
  bar(0, 0, 639, 319);
  for (auto _ : state) {
    set_write_mode(XOR_PUT);
    for (int k = 0; k < CURVES; ++k) {
      set_colour((k + 1) ^ WHITE);
      set_line_style(k == 0 ? SOLID_LINE : DOTTED_LINE, 0, NORM_WIDTH);
      move_to(column(0), row(k, 0));
      for (int i = 1; i < POINTS; ++i) line_to(column(i), row(k, i));
    }
    set_write_mode(COPY_PUT);
    display_present();
    benchmark::DoNotOptimize(framebuffer()[320 * 640 / 2]);
  }
}
BENCHMARK(BM_DrawElevenCurvesAndPresent);

void BM_BaselineSamePointsNoDrawing(benchmark::State& state) {
  for (auto _ : state) {
    int sum = 0;
    for (int k = 0; k < CURVES; ++k)
      for (int i = 0; i < POINTS; ++i) sum += column(i) + row(k, i);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_BaselineSamePointsNoDrawing);

void BM_BaselineMemsetFramebufferSize(benchmark::State& state) {
  std::vector<uint8_t> buffer(640 * 480);
  int value = 0;
  for (auto _ : state) {
    std::memset(buffer.data(), ++value & 15, buffer.size());
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BaselineMemsetFramebufferSize);

// The key test a long operation makes between records, with a pixel drawn
// between tests (the headless backend; the window's throttle is tested).
void BM_KeyTestBetweenRecords(benchmark::State& state) {
  open_graphics();
  script_load_text("");
  int i = 0;
  for (auto _ : state) {
    ++i;
    put_pixel(i % 640, 400, i & 15);
    benchmark::DoNotOptimize(bios_key_waiting());
  }
}
BENCHMARK(BM_KeyTestBetweenRecords);

}  // namespace
