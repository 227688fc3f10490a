// Library search over a generated library of 20 000 records of 3601 points
// (4000 to 400 cm-1), beside a plain buffered read of the same file.
// Counters: records scored a second, and the search's time over the read's
// time measured once in the same run (ratio_to_read); the search is
// measured in each ranking (argument 0 peaks, 1 shape).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "display/display.h"
#include "tests/library/search_fixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace search_fixtures;

constexpr int RECORDS = 20000;
constexpr int POINTS = 3601;

struct BenchLibrary {
  fs::path folder;
  BenchLibrary() {
    setenv("TELVAN_VIDEO", "headless", 0);
    folder = fs::temp_directory_path() / ("telvan_bench_search_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(folder);
    dos_set_drive_map(("C=" + folder.string()).c_str());
    std::strcpy(ws.home_dir, "C:");
    open_search_screen();

    const int h = dos_create("C:\\BENCH.DLB", FA_ARCH);
    write_library_header(h);
    Random r(7);
    for (int k = 0; k < RECORDS; ++k) {
      char name[8], comment[40];
      std::snprintf(name, sizeof name, "B%05d", k);
      std::snprintf(comment, sizeof comment, "Generated spectrum %d", k);
      const auto bands = random_bands(r, 4 + static_cast<int>(r.uniform() * 10));
      append_record(h, name, comment, 4000, 400,
                    library_ordinates(transmittance(bands, POINTS, 4000, 400)));
    }
    dos_close(h);

    // The reference: one record of the library, the default interval.
    read_library(4400, 200, 0, "C:\\BENCH.DLB", 0, 1);
    ws.n_open = 1;
    ws.search_high[0] = 4400.0f;
    ws.search_low[0] = 200.0f;
    ws.search_high[1] = ws.search_low[1] = -1.0f;
  }
  ~BenchLibrary() { fs::remove_all(folder); }
};

BenchLibrary& bench_library() {
  static BenchLibrary library;
  return library;
}

double plain_read_seconds() {
  const auto start = std::chrono::steady_clock::now();
  const int h = dos_open("C:\\BENCH.DLB", DOS_READ);
  static char buffer[65536];
  unsigned sum = 0;
  int n;
  while ((n = dos_read(h, buffer, sizeof buffer)) > 0)
    for (int i = 0; i < n; ++i) sum += static_cast<unsigned char>(buffer[i]);
  dos_close(h);
  benchmark::DoNotOptimize(sum);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PlainBufferedRead(benchmark::State& state) {
  bench_library();
  for (auto _ : state) benchmark::DoNotOptimize(plain_read_seconds());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(bench_library().folder / "BENCH.DLB")));
}

void BM_LibrarySearch(benchmark::State& state) {
  bench_library();
  search_ranking = static_cast<int16_t>(state.range(0));
  state.SetLabel(search_ranking == RANK_SHAPE ? "shape" : "peaks");
  double read_total = 0.0, search_total = 0.0;
  for (auto _ : state) {
    ws.n_open = 1;
    reset_search_results();
    prepare_search_scan();
    const auto start = std::chrono::steady_clock::now();
    search_libraries("BENCH.DLB");
    search_total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    read_total += plain_read_seconds();
    state.ResumeTiming();
    if (search_candidates_scored != RECORDS) state.SkipWithError("not every record was scored");
  }
  state.counters["records_per_s"] =
      benchmark::Counter(static_cast<double>(RECORDS) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["ratio_to_read"] = search_total / read_total;
  state.counters["best_score"] = slot_scores[1];
  search_ranking = RANK_PEAKS;
}

// The scoring of one candidate alone, in each ranking: the peak finder and
// the peak score, or the shape score.
void BM_ScoreOneCandidate(benchmark::State& state) {
  bench_library();
  // The reference's own record as the candidate: the work does not depend
  // on how well it matches.
  read_library(4400, 200, 2, "C:\\BENCH.DLB", 0, 1);
  ws.n_open = 1;
  reset_search_results();
  prepare_search_scan();
  uint16_t levels[MAX_SLOTS] = {};
  levels[2] = peak_level_of(2);
  float score = 0.0f;
  for (auto _ : state) {
    if (state.range(0) == RANK_SHAPE) {
      score = shape_score(2);
    } else {
      find_peaks(2, 2, levels);
      score = window_score(0, 2, ws.search_high[0], ws.search_low[0]);
    }
    benchmark::DoNotOptimize(score);
  }
  state.SetLabel(state.range(0) == RANK_SHAPE ? "shape" : "peaks");
}

BENCHMARK(BM_PlainBufferedRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScoreOneCandidate)->Arg(RANK_PEAKS)->Arg(RANK_SHAPE);
BENCHMARK(BM_LibrarySearch)->Arg(RANK_PEAKS)->Arg(RANK_SHAPE)->Unit(benchmark::kMillisecond);

}  // namespace
