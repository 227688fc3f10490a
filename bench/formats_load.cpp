// Loading a spectrum file into a slot (window 4400-200, transmittance),
// beside reading the same file's bytes through the same DOS layer: every
// NIST WebBook file of the shared data and an 1801-point PE SP file.
// The workspace reloads every open slot on each zoom and mode switch, and
// the search loads every file of a directory, so a load must stay well
// under a millisecond.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/core.h"
#include "formats/formats.h"

namespace fs = std::filesystem;

namespace {

void read_bytes(benchmark::State& state, std::string name) {
  char buffer[2048];
  int64_t total = 0;
  for (auto _ : state) {
    int h = dos_open(name.c_str(), DOS_READ);
    for (int got; (got = dos_read(h, buffer, sizeof buffer)) > 0;) total += got;
    dos_close(h);
  }
  benchmark::DoNotOptimize(total);
  state.SetBytesProcessed(total);
}

void load(benchmark::State& state, std::string name) {
  for (auto _ : state) {
    if (load_spectrum_file(4400, 200, 0, name.c_str(), ws.slots[0]) != 0) {
      state.SkipWithError("the file did not load");
      break;
    }
  }
}

std::string shared_data() {
  if (const char* env = std::getenv("TELVAN_SHARED_DATA")) return env;
  return (fs::path(__FILE__).parent_path() / ".." / ".." / "shared" / "data").string();
}

void add(const std::string& label, const std::string& name) {
  benchmark::RegisterBenchmark(("read_bytes/" + label).c_str(), read_bytes, name)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("load/" + label).c_str(), load, name)
      ->Unit(benchmark::kMicrosecond);
}

// Sets up drive C: (a scratch folder with the SP file) and D: (the NIST
// files) and registers one pair of benchmarks a file.
void register_files() {
  {
    fs::path scratch = fs::temp_directory_path() / "telvan-bench-formats";
    fs::create_directories(scratch);
    fs::path nist = fs::path(shared_data()) / "jcamp" / "nist-ir";
    dos_set_drive_map(("C=" + scratch.string() + ";D=" + nist.string()).c_str());
    dos_chdir("C:\\");
    allocate_slots();

    std::vector<int32_t> raw(1801);
    for (int p = 0; p < 1801; ++p) raw[p] = 50000 + static_cast<int32_t>(40000 * std::sin(p / 37.0));
    SpFileContents sp{"Benchmark", false, 4000.0, 400.0, 0.001, raw};
    if (write_sp_file("C:\\BENCH.SP", sp) == 0) add("BENCH.SP", "C:\\BENCH.SP");

    DosFind found{};
    for (int r = dos_find_first("D:\\*.JDX", 0, &found); r == 0; r = dos_find_next(&found)) {
      char host[1024];
      std::string name = std::string("D:\\") + found.name;
      std::string label = dos_host_path(name.c_str(), host, sizeof host)
                              ? fs::path(host).filename().string()
                              : found.name;
      add(label, name);
    }
    dos_find_close(&found);
  }
}

}  // namespace

// Registration needs the DOS layer and the slots, so it runs in main rather
// than during static initialisation.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  register_files();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
