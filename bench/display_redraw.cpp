// Speed of the workspace display: a full redraw of eleven spectra, the
// reload of every slot after a zoom or a mode switch, peak finding over all
// slots and the sort of the merged peak list. Each beside a baseline
// measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "display/display.h"
#include "formats/formats.h"
#include "ui/ui.h"

namespace {

// The flag makes repeated calls harmless: the benchmark library may call one benchmark function
// several times while it settles the iteration count, and each call comes through here again.
void start_once() {
  static bool started = false;
  if (started) return;
  started = true;
  // The last argument 0 keeps a TELVAN_VIDEO value already in the environment, so a run can choose
  // another display from outside.
  setenv("TELVAN_VIDEO", "headless", 0);
  graphics_open();
  compute_layout();
  allocate_slots();
  // Built from layout, so compute_layout must have run; it is the same plot-relative rectangle
  // that run_program_start sets up.
  plot_area = {0, 0, static_cast<int16_t>(layout.plot_right - layout.plot_left),
               static_cast<int16_t>(layout.plot_bottom - layout.plot_top)};
}

// Puts the same synthetic spectra into the slots before each benchmark that calls it, replacing
// samples that a reload may have left there.
void fill_eleven() {
  start_once();
  for (int i = 0; i < MAX_SLOTS; ++i) {
    SpectrumSlot& s = ws.slots[i];
    s.n_samples = MAX_SAMPLES;
    for (int k = 0; k < MAX_SAMPLES; ++k) {
      const double t = k / 250.0;
      // A sloping baseline with one deep dip, which moves right by 0.07 in t per slot, and a
      // narrow notch of 30 at each 17th sample. In slot 0 the dip is centred at t = 0.1, k = 25:
      // 230 - 150 - 2 = 78. The clamp holds the value in 1..255 before the cast to an unsigned
      // type.
      s.samples[k] = static_cast<uint16_t>(
          std::clamp(230.0 - 150.0 * std::exp(-std::pow((t - 0.1 - 0.07 * i) / 0.02, 2)) -
                         (k % 17 == 0 ? 30 : 0) - 20 * t,
                     1.0, 255.0));
    }
    // These are the limits of the clamp above, not the extremes the samples reach, which stay at
    // or below 230.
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
      // XOR with colour ^ 15 leaves the slot's own colour on a pixel of value 15: for colour 4, 4
      // ^ 15 = 11 and 15 ^ 11 = 4.
      set_colour(slot_colour[i] ^ 15);
      move_to(0, 319 - s.samples[0]);
      // Integer scaling spreads 250 steps over x = 0..639, so k = 125 lands on 319. Samples of
      // 1..255 give y = 318..64, larger samples being higher on the screen.
      for (int k = 1; k < s.n_samples - 1; ++k) line_to(k * 639 / 250, 319 - s.samples[k]);
    }
    // The write mode outlasts the loop body, so it is put back for whatever draws next.
    set_write_mode(COPY_PUT);
  }
}
BENCHMARK(BM_Baseline_RawPolylines)->Unit(benchmark::kMicrosecond);

void BM_FindPeaks11Slots(benchmark::State& state) {
  fill_eleven();
  // One level for each slot, set above the highest value fill_eleven can produce (230).
  std::vector<uint16_t> levels(MAX_SLOTS, 240);
  int total = 0;
  // The assignment keeps only the latest call's result, so the "peaks" counter is the count of one
  // pass and not a sum over the iterations.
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
    // Without a use of the sum the compiler could drop the loops and the baseline would time
    // nothing.
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_Baseline_ScanSamples)->Unit(benchmark::kMicrosecond);

// A fixed seed gives both sort benchmarks the same list. The upper 16 bits of the generator,
// modulo 3600, give 400..3999, which fits int16_t; the first step yields 54236, and 54236 % 3600 +
// 400 = 636. Duplicates can occur.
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
    // The list is refilled in each iteration, with the timer stopped, so that each sort starts
    // from the same unsorted order and not from an already sorted result.
    std::copy(input.begin(), input.end(), all_peaks_wavenumber);
    // Gives the entries to slots in blocks of PEAK_LIMIT, in step with the full n_peaks set above.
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
    // Sorts from the highest wavenumber down.
    std::sort(work.begin(), work.end(), [](int16_t a, int16_t b) { return a > b; });
    benchmark::DoNotOptimize(work.data());
  }
}
BENCHMARK(BM_Baseline_StdSort660)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// Reloading every slot (a zoom or a mode switch): six PE SP and five
// JCAMP-DX files of 3601 points, 4000..400 cm-1
// ---------------------------------------------------------------------------

constexpr int FILE_POINTS = 3601;

// Two dips on a gentle slope; with rising file number the first moves right and the second left.
// For file 0 the first is centred near k = 540, where the value is about 95 - 70 - 1.5 = 23.5.
double fixture_ordinate(int k, int file) {
  const double t = static_cast<double>(k) / FILE_POINTS;
  return 95.0 - 70.0 * std::exp(-std::pow((t - 0.15 - 0.06 * file) / 0.01, 2)) -
         40.0 * std::exp(-std::pow((t - 0.7 + 0.03 * file) / 0.03, 2)) - 10.0 * t;
}

int write_dx_fixture(const char* path, int file) {
  const int handle = dos_create(path, 0);
  if (handle < 0) return -1;
  std::string text = "##TITLE=BENCHMARK DX " + std::to_string(file) +
                     "\r\n##JCAMP-DX=4.24\r\n##DATA TYPE=INFRARED SPECTRUM\r\n"
                     "##XUNITS=1/CM\r\n##YUNITS=TRANSMITTANCE\r\n##XFACTOR=1.0\r\n##YFACTOR=0.0001\r\n"
                     "##FIRSTX=4000\r\n##LASTX=400\r\n##DELTAX=-1\r\n##NPOINTS=3601\r\n"
                     "##MINY=0\r\n##MAXY=1\r\n##XYDATA=(X++(Y..Y))\r\n";
  // Each line holds its first abscissa and up to ten ordinates; the last, at k = 3600, holds only
  // the point at 400. Ordinates are stored times 100 and YFACTOR brings them to a fraction: 95
  // becomes 9500, read as 0.95.
  for (int k = 0; k < FILE_POINTS; k += 10) {
    text += std::to_string(4000 - k);
    for (int m = k; m < k + 10 && m < FILE_POINTS; ++m)
      text += " " + std::to_string(static_cast<int>(fixture_ordinate(m, file) * 100.0));
    text += "\r\n";
  }
  text += "##END=\r\n";
  // A short write counts as failure, but the handle is closed before the result is judged.
  const int written = dos_write(handle, text.data(), static_cast<unsigned>(text.size()));
  dos_close(handle);
  return written == static_cast<int>(text.size()) ? 0 : -1;
}

// The state is 0 before the first call, 1 after success and -1 after failure. It is set to -1
// before the work, so any early return is remembered and later callers get false without a second
// attempt.
bool make_reload_fixtures() {
  static int ready = 0;
  if (ready) return ready > 0;
  ready = -1;
  fill_eleven();
  // mkdtemp replaces the X characters in place, so this must be a writable array; being static, it
  // is also still there for the exit handler, which captures nothing.
  static char folder[] = "/tmp/telvan_bench_XXXXXX";
  if (!mkdtemp(folder)) return false;
  std::atexit([] { std::filesystem::remove_all(folder); });
  dos_set_drive_map((std::string("C=") + folder).c_str());
  std::vector<int32_t> raw(FILE_POINTS);
  for (int i = 0; i < MAX_SLOTS; ++i) {
    char path[PATH_SIZE];
    const bool sp = i % 2 == 0;
    snprintf(path, sizeof path, "C:\\BENCH%02d.%s", i, sp ? "SP" : "DX");
    if (sp) {
      // Stored as thousandths, matching the 0.001 passed in the contents: 95.0 becomes 95000.
      for (int k = 0; k < FILE_POINTS; ++k) raw[k] = static_cast<int32_t>(fixture_ordinate(k, i) * 1000.0);
      char title[40];
      snprintf(title, sizeof title, "BENCHMARK SP %d", i);
      SpFileContents contents{title, false, 4000.0, 400.0, 0.001, raw};
      if (write_sp_file(path, contents) != 0) return false;
    } else if (write_dx_fixture(path, i) != 0) {
      return false;
    }
    // reload_slot chooses the loader from this path and does nothing for a slot whose path is
    // null.
    snprintf(source_path[i], PATH_SIZE, "%s", path);
  }
  // Wider than the files' 4000..400, so this first load covers them whole.
  ws.range_high = 4400.0f;
  ws.range_low = 200.0f;
  for (int i = 0; i < MAX_SLOTS; ++i) reload_slot(i);
  for (int i = 0; i < MAX_SLOTS; ++i)
    if (ws.slots[i].n_samples < 200) return false;  // a reader refused its file
  ready = 1;
  return true;
}

// A zoom into 2500..1200 cm-1 or a switch of the ordinate mode: every slot
// read again from its file. Argument 0: zoom; 1: mode switch.
void BM_ReloadAll11Slots(benchmark::State& state) {
  if (!make_reload_fixtures()) {
    state.SkipWithError("the benchmark's spectrum files could not be written or read");
    return;
  }
  const bool mode_switch = state.range(0) == 1;
  for (auto _ : state) {
    if (mode_switch) {
      // Flips between 0 and 1, so successive iterations load in alternating modes.
      ws.transmittance_mode = static_cast<int16_t>(1 - ws.transmittance_mode);
      ws.range_high = 4400.0f;
      ws.range_low = 200.0f;
    } else {
      ws.transmittance_mode = 1;
      // Both limits flip together, between 2500..1200 and 4400..200, so the reported time averages
      // narrow and full reloads. The exact float comparisons hold because these whole numbers are
      // represented exactly.
      ws.range_high = ws.range_high == 2500.0f ? 4400.0f : 2500.0f;
      ws.range_low = ws.range_low == 1200.0f ? 200.0f : 1200.0f;
    }
    for (int i = 0; i < MAX_SLOTS; ++i) reload_slot(i);
  }
  // An odd number of mode switches would otherwise leave mode 0 for the next benchmark.
  ws.transmittance_mode = 1;
}
BENCHMARK(BM_ReloadAll11Slots)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Baseline: reading the same eleven files whole through DOS handles.
void BM_Baseline_ReadAll11Files(benchmark::State& state) {
  if (!make_reload_fixtures()) {
    state.SkipWithError("the benchmark's spectrum files could not be written");
    return;
  }
  // The 65536-byte buffer is allocated once, outside the timed loop, so that only opening, reading
  // and closing are measured.
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    int64_t total = 0;
    for (int i = 0; i < MAX_SLOTS; ++i) {
      const int handle = dos_open(source_path[i], DOS_READ);
      int n;
      while ((n = dos_read(handle, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) total += n;
      dos_close(handle);
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_Baseline_ReadAll11Files)->Unit(benchmark::kMicrosecond);

// Baseline: the same files read a byte at a time, as the readers take them.
void BM_Baseline_ReadAll11FilesByteWise(benchmark::State& state) {
  if (!make_reload_fixtures()) {
    state.SkipWithError("the benchmark's spectrum files could not be written");
    return;
  }
  for (auto _ : state) {
    int64_t total = 0;
    for (int i = 0; i < MAX_SLOTS; ++i) {
      // One call for each byte; set beside the block reads above, the difference shows the cost of
      // the calls themselves.
      const int handle = dos_open(source_path[i], DOS_READ);
      while (dos_read_byte(handle) >= 0) ++total;
      dos_close(handle);
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_Baseline_ReadAll11FilesByteWise)->Unit(benchmark::kMicrosecond);

}  // namespace
