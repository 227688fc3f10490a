// Memory of a library search as the library grows: the peak resident size
// of a process that searches a library of 10 000 and of 500 000 records
// (3601 points each, 36 MB and 1.8 GB), beside the peak of a process that
// only reads the same file through a 64 KiB buffer. Each runs in a child of
// its own, so that its peak is its own; counter peak_rss_MB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "display/display.h"
#include "tests/library/search_fixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace search_fixtures;

constexpr int POINTS = 3601;
constexpr int SHAPES = 64;   // distinct spectra, repeated through the library

struct Libraries {
  fs::path folder;
  std::map<int, std::string> names;   // record count -> DOS name

  Libraries() {
    setenv("TELVAN_VIDEO", "headless", 0);
    folder = fs::temp_directory_path() /
             ("telvan_bench_memory_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(folder);
    dos_set_drive_map(("C=" + folder.string()).c_str());
    std::strcpy(ws.home_dir, "C:");
    open_search_screen();
  }
  ~Libraries() { fs::remove_all(folder); }

  const char* library(int records) {
    auto found = names.find(records);
    if (found != names.end()) return found->second.c_str();
    std::string name = "L" + std::to_string(records) + ".DLB";
    Random r(5);
    std::vector<std::vector<uint8_t>> shapes;
    for (int s = 0; s < SHAPES; ++s)
      shapes.push_back(library_ordinates(
          transmittance(random_bands(r, 4 + static_cast<int>(r.uniform() * 10)), POINTS, 4000, 400)));
    const int h = dos_create(("C:\\" + name).c_str(), FA_ARCH);
    write_library_header(h);
    for (int k = 0; k < records; ++k) {
      char record[8], comment[40];
      std::snprintf(record, sizeof record, "M%05d", k % 100000);
      std::snprintf(comment, sizeof comment, "Spectrum %d", k);
      append_record(h, record, comment, 4000, 400, shapes[k % SHAPES]);
    }
    dos_close(h);
    // The reference: the first record.
    read_library(4400, 200, 0, ("C:\\" + name).c_str(), 0, 1);
    return names.emplace(records, name).first->second.c_str();
  }
};

Libraries& libraries() {
  static Libraries l;
  return l;
}

// Runs work in a child process and returns the child's peak resident size.
template <class Work>
double child_peak_megabytes(Work work) {
  const pid_t pid = fork();
  if (pid == 0) {
    work();
    _exit(0);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_PlainReadPeakMemory(benchmark::State& state) {
  const char* name = libraries().library(static_cast<int>(state.range(0)));
  double peak = 0.0;
  for (auto _ : state) {
    peak = child_peak_megabytes([&] {
      static char buffer[65536];
      const int h = dos_open(name, DOS_READ);
      unsigned sum = 0;
      int n;
      while ((n = dos_read(h, buffer, sizeof buffer)) > 0)
        for (int i = 0; i < n; ++i) sum += static_cast<unsigned char>(buffer[i]);
      dos_close(h);
      benchmark::DoNotOptimize(sum);
    });
  }
  state.counters["peak_rss_MB"] = peak;
}

void BM_LibrarySearchPeakMemory(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const char* name = libraries().library(records);
  double peak = 0.0;
  for (auto _ : state) {
    peak = child_peak_megabytes([&] {
      ws.n_open = 1;
      ws.search_high[0] = 4400.0f;
      ws.search_low[0] = 200.0f;
      ws.search_high[1] = ws.search_low[1] = -1.0f;
      reset_search_results();
      prepare_search_scan();
      search_libraries(name);
      if (search_candidates_scored != records) _exit(1);
    });
    if (peak < 0) state.SkipWithError("the search did not score every record");
  }
  state.counters["peak_rss_MB"] = peak;
}

BENCHMARK(BM_PlainReadPeakMemory)->Arg(10000)->Arg(500000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibrarySearchPeakMemory)->Arg(10000)->Arg(500000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
