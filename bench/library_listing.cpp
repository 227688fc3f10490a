// The browser's listing of a folder of 5 000 spectrum files: in name order
// and in comment order (every title read), beside the bare find-first/next
// walk over the same folder that every listing makes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/core/core.h"
#include "files/files.h"
#include "formats/formats.h"

namespace {

constexpr int FILES = 5000;

// A scratch folder of small spectra that differ in name and title but share one set of ordinates,
// built once by big_folder() and removed at exit.
struct BigFolder {
  std::filesystem::path folder;

  BigFolder() {
    // The last argument 0 keeps a value the user has already set. This comes before graphics_open
    // so that the choice of backend is in place by then.
    setenv("TELVAN_VIDEO", "headless", 0);
    folder = std::filesystem::temp_directory_path() /
             ("telvan_bench_listing_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder / "SPECTRA");
    std::string map = "C=" + folder.string();
    dos_set_drive_map(map.c_str());
    std::strcpy(ws.home_dir, "C:");
    graphics_open();
    compute_layout();
    static const char* words[] = {"ACETONE", "BENZENE", "ETHANOL", "TOLUENE", "HEXANE", "BUTANOL",
                                  "PROPYL", "METHYL", "ACETATE", "AMIDE", "NITRILE", "PHENOL"};
    std::mt19937 random(7);
    std::vector<int32_t> raw(1800);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<int32_t>(4000 + (i * 13) % 5000);
    for (int i = 0; i < FILES; ++i) {
      std::string title = std::string(words[random() % 12]) + " " + words[random() % 12] + " " +
                          std::to_string(random() % 1000);
      char path[40];
      // One letter and seven digits fill the eight characters of a DOS name exactly, so the files
      // need no aliases. The path takes 22 characters, as in C:\SPECTRA\S0000042.SP.
      std::snprintf(path, sizeof path, "C:\\SPECTRA\\S%07d.SP", i);
      SpFileContents contents{title.c_str(), false, 4000.0, 400.0, 0.01, raw};
      write_sp_file(path, contents);
    }
    // The walk and the listings use the bare pattern *.*, so they depend on this being the current
    // directory.
    dos_chdir("C:\\SPECTRA");
  }
  ~BigFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

BigFolder& big_folder() {
  static BigFolder folder;
  return folder;
}

void BM_FindWalkOnly(benchmark::State& state) {
  big_folder();
  for (auto _ : state) {
    int count = 0;
    DosFind found{};
    if (dos_find_first("*.*", 0x37, &found) == 0) {
      // The successful find-first already holds one match, so it is counted before asking for the
      // next.
      do ++count;
      while (dos_find_next(&found) == 0);
    }
    benchmark::DoNotOptimize(count);
  }
}

void run_listing(benchmark::State& state, char mode_byte) {
  big_folder();
  int count = 0;
  for (auto _ : state) {
    // Filled afresh in each iteration, so nothing build_listing may do to the buffer carries over.
    // Name order passes the pattern itself; another order replaces it with a string of just the
    // mode byte.
    char mode[23] = "*.*";
    if (mode_byte != '*') {
      mode[0] = mode_byte;
      mode[1] = '\0';
    }
    count = build_listing(mode);
  }
  // The count from the last listing, shown so that a listing that came out short is noticed beside
  // its time.
  state.counters["entries"] = count;
}

void BM_ListingNameOrder(benchmark::State& state) { run_listing(state, '*'); }
void BM_ListingCommentOrder(benchmark::State& state) { run_listing(state, LIST_BY_COMMENT); }

}  // namespace

BENCHMARK(BM_FindWalkOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListingNameOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListingCommentOrder)->Unit(benchmark::kMillisecond);
