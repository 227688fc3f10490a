// File search over a directory of 2 000 spectrum files (1 000 PE SP and
// 1 000 JCAMP-DX files of 1801 points, 4000 to 400 cm-1), beside a plain
// read of every file of the same directory. The search is measured in each
// ranking (argument 0 peaks, 1 shape); ratio_to_read is its time over the
// plain read's, both measured in the same iterations.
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

constexpr int FILES_EACH = 1000;
constexpr int POINTS = 1801;

// Prepares the complete state a file search needs: the directory of spectra, the reference in slot
// 0, the search interval and the current directory. It is built once, on the first call of
// bench_directory().
struct BenchDirectory {
  fs::path folder;
  BenchDirectory() {
    setenv("TELVAN_VIDEO", "headless", 0);
    folder = fs::temp_directory_path() /
             ("telvan_bench_files_" +
              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(folder / "SPECTRA");
    dos_set_drive_map(("C=" + folder.string()).c_str());
    std::strcpy(ws.home_dir, "C:");
    open_search_screen();
    Random r(11);
    for (int k = 0; k < 2 * FILES_EACH; ++k) {
      char path[64], title[32];
      // Even numbers become SP files and odd ones JCAMP-DX, so the two formats alternate and each
      // gets FILES_EACH files.
      const bool sp = k % 2 == 0;
      std::snprintf(path, sizeof path, "C:\\SPECTRA\\F%05d.%s", k, sp ? "SP" : "DX");
      std::snprintf(title, sizeof title, "Spectrum %d", k);
      // The cast drops the fraction, so a uniform value of 0.55 gives 4 + 5 = 9 bands.
      const auto t = transmittance(random_bands(r, 4 + static_cast<int>(r.uniform() * 10)), POINTS,
                                   4000, 400);
      if (sp)
        write_sp(path, title, 4000, 400, t);
      else
        write_dx_file(path, title, 4000, 400, t);
    }
    // The reference is itself one of the files searched; number 1 is odd, hence the DX extension.
    load_spectrum_file(4400, 200, 0, "C:\\SPECTRA\\F00001.DX", ws.slots[0]);
    ws.n_open = 1;
    ws.search_high[0] = 4400.0f;
    ws.search_low[0] = 200.0f;
    ws.search_high[1] = ws.search_low[1] = -1.0f;
    // Comes last because both the search and the plain read work on the current directory.
    dos_chdir("C:\\SPECTRA");
  }
  ~BenchDirectory() { fs::remove_all(folder); }
};

BenchDirectory& bench_directory() {
  static BenchDirectory directory;
  return directory;
}

// Reads every file of the directory whole; the number of files read.
int plain_read_of_every_file() {
  static char buffer[65536];
  // Summing the bytes makes the baseline look at all the data, not merely copy it into the buffer.
  unsigned sum = 0;
  int files = 0;
  DosFind f;
  if (dos_find_first("*.*", 0, &f) == 0) {
    do {
      // The name found carries no folder, so it opens only while the searched directory is
      // current.
      const int h = dos_open(f.name, DOS_READ);
      int n;
      while ((n = dos_read(h, buffer, sizeof buffer)) > 0)
        for (int i = 0; i < n; ++i) sum += static_cast<unsigned char>(buffer[i]);
      dos_close(h);
      ++files;
    } while (dos_find_next(&f) == 0);
  }
  benchmark::DoNotOptimize(sum);
  return files;
}

void BM_PlainReadOfEveryFile(benchmark::State& state) {
  bench_directory();
  for (auto _ : state)
    if (plain_read_of_every_file() != 2 * FILES_EACH) state.SkipWithError("files missing");
}

void BM_FileSearch(benchmark::State& state) {
  bench_directory();
  search_ranking = static_cast<int16_t>(state.range(0));
  state.SetLabel(search_ranking == RANK_SHAPE ? "shape" : "peaks");
  double read_total = 0.0, search_total = 0.0;
  for (auto _ : state) {
    // Each search starts with the reference alone counted as open and no earlier results. These
    // steps run before the clock starts, so ratio_to_read leaves them out.
    ws.n_open = 1;
    reset_search_results();
    prepare_search_scan();
    const auto start = std::chrono::steady_clock::now();
    // Rejects a run that ended early or passed over files, whose time would look too good.
    if (search_files() != 0 || search_candidates_scored != 2 * FILES_EACH)
      state.SkipWithError("the file search did not score every file");
    search_total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The plain read is kept out of the benchmark's reported time and is timed by its own clock
    // instead.
    state.PauseTiming();
    const auto read_start = std::chrono::steady_clock::now();
    plain_read_of_every_file();
    read_total += std::chrono::duration<double>(std::chrono::steady_clock::now() - read_start).count();
    state.ResumeTiming();
  }
  state.counters["files_per_s"] = benchmark::Counter(
      static_cast<double>(2 * FILES_EACH) * state.iterations(), benchmark::Counter::kIsRate);
  // Total over total, so 3 s of searching against 1.5 s of reading gives 2.
  state.counters["ratio_to_read"] = search_total / read_total;
  // The ranking is a global, so it is put back for whatever runs next.
  search_ranking = RANK_PEAKS;
}

BENCHMARK(BM_PlainReadOfEveryFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileSearch)->Arg(RANK_PEAKS)->Arg(RANK_SHAPE)->Unit(benchmark::kMillisecond);

}  // namespace
