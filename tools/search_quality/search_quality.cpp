// search_quality: how often the search names the right compound.
//
//   search_quality [FOLDER]
//
// Builds a library from every JCAMP file (*.JDX, *.DX) of FOLDER (default:
// $TELVAN_SHARED_DATA/jcamp/nist-ir), one record per file as the program
// reads it. Then, for each file and several noise seeds, makes a query: the
// file's spectrum with a sloping baseline and noise added (in absorbance),
// searches the library with the default interval (the whole displayed
// range) and notes where the true compound lands in the match list. Prints
// the top-1 and top-3 hit rates per noise level, and checks that a reference
// exactly equal to a library spectrum comes first with the highest score.
// When the library builder dlbbuild sits beside this program, the same is
// measured again on a library it writes from the files at full resolution.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "display/display.h"
#include "tests/library/search_fixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace search_fixtures;

// Once a program has opened graphics, the platform's text screen is the
// teletype of that session, not standard output. This measuring tool runs
// the search on the headless screen and prints its report on standard
// output itself, at the end.
std::string report;

void say(const char* format, auto... args) {
  char line[512];
  std::snprintf(line, sizeof line, format, args...);
  report += line;
}

int finish(int code) {
  std::fputs(report.c_str(), stdout);
  return code;
}

struct Compound {
  std::string file;     // DOS name on drive D:
  std::string record;   // six-character record name
  std::vector<uint16_t> samples;
  float x_high, x_low;
  int32_t position;     // entry position of its record
};

// Rank (1-based) of the record in the match list, 0 when it is not there.
int rank_of(const std::string& record) {
  for (int p = 0; p < MATCH_CAPACITY && match_list[p].score > 0.0f; ++p)
    if (std::strstr(match_list[p].title, record.c_str())) return p + 1;
  return 0;
}

void run_search_on_library(const char* library) {
  ws.n_open = 1;
  reset_search_results();
  ws.search_high[0] = ws.range_high;
  ws.search_low[0] = ws.range_low;
  ws.search_high[1] = ws.search_low[1] = -1.0f;
  prepare_search_scan();
  search_libraries(library);
}

// The query: the compound's samples read as transmittance, a baseline
// rising linearly to `slope` absorbance at the low end and Gaussian noise of
// `noise` absorbance, scaled to 0..255 as every loader scales.
void make_query(const Compound& c, double slope, double noise, Random& r) {
  SpectrumSlot& s = ws.slots[0];
  const int n = static_cast<int>(c.samples.size());
  std::vector<double> t(n);
  double lo = 1e9, hi = -1e9;
  for (int k = 0; k < n; ++k) {
    const double a = -std::log10((c.samples[k] + 1.0) / 256.0) + slope * k / n + noise * r.normal();
    t[k] = std::pow(10.0, -a);
    lo = std::min(lo, t[k]);
    hi = std::max(hi, t[k]);
  }
  s.n_samples = static_cast<int16_t>(n);
  s.x_high = c.x_high;
  s.x_low = c.x_low;
  s.y_min = 255;
  s.y_max = 0;
  for (int k = 0; k < n; ++k) {
    s.samples[k] = static_cast<uint16_t>((t[k] - lo) * 255.0 / (hi - lo));
    s.y_min = std::min(s.y_min, s.samples[k]);
    s.y_max = std::max(s.y_max, s.samples[k]);
  }
  if (s.y_min == s.y_max) s.y_min = 1, s.y_max = 255;
  std::snprintf(s.title, TITLE_SIZE, "query of %s", c.record.c_str());
}

// The exact case and the noisy queries against one library whose records
// (named as the compounds' records) lie at the given entry positions.
int measure(const char* library, const std::vector<Compound>& compounds,
            const std::vector<int32_t>& positions) {
  // Exactly equal: the reference is the library record itself, loaded as
  // the library list loads it.
  int exact_failures = 0;
  for (size_t i = 0; i < compounds.size(); ++i) {
    const Compound& c = compounds[i];
    read_library(4400, 200, 0, library, positions[i], 1);
    run_search_on_library(library);
    const bool first = rank_of(c.record) == 1 && match_list[1].score < match_list[0].score;
    if (!first) ++exact_failures;
    say("  exact %-14s %s  score %.6g, next %.6g\n", c.file.c_str(), first ? "first" : "NOT FIRST",
        match_list[0].score, match_list[1].score);
  }

  struct Level {
    double slope, noise;
  };
  // Noise-free first (the query is only rescaled), then noise alone, slope
  // alone, and both growing.
  const Level levels[] = {{0.0, 0.0},   {0.0, 0.005}, {0.05, 0.0},
                          {0.05, 0.005}, {0.1, 0.01},  {0.2, 0.02}};
  constexpr int SEEDS = 10;
  for (const Level& level : levels) {
    int top1 = 0, top3 = 0, queries = 0;
    for (size_t i = 0; i < compounds.size(); ++i) {
      for (int seed = 0; seed < SEEDS; ++seed) {
        Random r(1000 * i + seed + 1);
        make_query(compounds[i], level.slope, level.noise, r);
        run_search_on_library(library);
        const int rank = rank_of(compounds[i].record);
        ++queries;
        if (rank == 1) ++top1;
        if (rank >= 1 && rank <= 3) ++top3;
      }
    }
    say("  slope %.2f A, noise %.3f A: top-1 %d/%d (%.0f%%), top-3 %d/%d (%.0f%%)\n", level.slope,
        level.noise, top1, queries, 100.0 * top1 / queries, top3, queries, 100.0 * top3 / queries);
  }
  say("  exact references not first: %d of %d\n", exact_failures, static_cast<int>(compounds.size()));
  return exact_failures;
}

// Each file itself as the reference, loaded as the file browser loads it,
// against a library made from the same files: its own record must come first.
int measure_files(const char* library, const std::vector<Compound>& compounds) {
  int first = 0;
  for (const Compound& c : compounds) {
    const std::string path = "D:\\" + c.file;
    if (load_spectrum_file(static_cast<int16_t>(ws.range_high), static_cast<int16_t>(ws.range_low), 0,
                           path.c_str(), ws.slots[0]) != 0) {
      say("  file  %-14s not readable\n", c.file.c_str());
      continue;
    }
    run_search_on_library(library);
    const int rank = rank_of(c.record);
    if (rank == 1) ++first;
    say("  file  %-14s rank %d  score %.6g, next %.6g\n", c.file.c_str(), rank, match_list[0].score,
        match_list[1].score);
  }
  say("  files whose own record comes first: %d of %d (%.0f%%)\n", first,
      static_cast<int>(compounds.size()), 100.0 * first / static_cast<double>(compounds.size()));
  return static_cast<int>(compounds.size()) - first;
}

// The same compounds written at their full resolution by the library
// builder beside this program; the entry positions come from an index of it.
bool build_full_library(const char* self, const std::vector<Compound>& compounds,
                        std::vector<int32_t>& positions) {
  const fs::path builder = fs::absolute(fs::path(self)).parent_path() / "dlbbuild";
  if (!fs::exists(builder)) return false;
  char host_library[PATH_SIZE * 4];
  if (!dos_host_path("C:\\FULL.DLB", host_library, sizeof host_library)) return false;
  std::vector<std::string> args = {"T:\\DLBBUILD", host_library};
  for (const Compound& c : compounds) {
    char host[PATH_SIZE * 4];
    if (!dos_host_path(("D:\\" + c.file).c_str(), host, sizeof host)) return false;
    args.insert(args.end(), {host, "--name", c.record});
  }
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  if (dos_spawn(argv.data()) != 0) return false;

  const int index = dos_create("C:\\FULL.LDJ", FA_ARCH);
  const int count = build_library_index("C:\\FULL.DLB", index);
  dos_close(index);
  if (count != static_cast<int>(compounds.size())) return false;
  const int h = dos_open("C:\\FULL.LDJ", DOS_READ);
  positions.assign(compounds.size(), 0);
  IndexEntry e;
  while (dos_read(h, &e, sizeof e) == static_cast<int>(sizeof e))
    for (size_t i = 0; i < compounds.size(); ++i)
      if (std::strncmp(e.name, compounds[i].record.c_str(), 6) == 0) positions[i] = e.entry_position;
  dos_close(h);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("TELVAN_VIDEO", "headless", 0);
  std::string folder;
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    say("usage: search_quality [FOLDER]\n"
        "Builds a library from the spectrum files of FOLDER (default: the NIST files of\n"
        "TELVAN_SHARED_DATA), searches it with noisy, tilted copies of each spectrum and\n"
        "with each spectrum itself, and prints how often the true compound comes first\n"
        "and among the first three.\n");
    return finish(0);
  }
  if (argc > 1) {
    folder = argv[1];
  } else if (const char* shared = std::getenv("TELVAN_SHARED_DATA")) {
    folder = std::string(shared) + "/jcamp/nist-ir";
  } else {
    say("usage: search_quality FOLDER  (or set TELVAN_SHARED_DATA)\n");
    return finish(2);
  }
  if (!fs::is_directory(folder)) {
    say("search_quality: %s is not a folder\n", folder.c_str());
    return finish(2);
  }
  const fs::path work = fs::temp_directory_path() /
                        ("telvan_search_quality_" +
                         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(work);
  const std::string tools = fs::absolute(fs::path(argv[0])).parent_path().string();
  dos_set_drive_map(
      ("C=" + work.string() + ";D=" + fs::absolute(folder).string() + ";T=" + tools).c_str());
  std::strcpy(ws.home_dir, "C:");
  if (graphics_open() != GR_OK) return 1;
  compute_layout();
  allocate_slots();
  plot_area = {0, 0, static_cast<int16_t>(layout.plot_right - layout.plot_left),
               static_cast<int16_t>(layout.plot_bottom - layout.plot_top)};

  // The library: each file as the program reads it for the whole range.
  std::vector<Compound> compounds;
  const int h = dos_create("C:\\NIST.DLB", FA_ARCH);
  write_library_header(h);
  for (const char* pattern : {"D:\\*.JDX", "D:\\*.DX"}) {
    DosFind f;
    if (dos_find_first(pattern, 0, &f) != 0) continue;
    do {
      const std::string path = std::string("D:\\") + f.name;
      SpectrumSlot& s = ws.slots[0];
      if (load_spectrum_file(4400, 200, 0, path.c_str(), s) != 0 || s.n_samples < 10) {
        say("skipped %s: not readable\n", f.name);
        continue;
      }
      Compound c;
      c.file = f.name;
      char record[8];
      std::snprintf(record, sizeof record, "NIST%02d", static_cast<int>(compounds.size()));
      c.record = record;
      c.samples.assign(s.samples, s.samples + s.n_samples);
      c.x_high = s.x_high;
      c.x_low = s.x_low;
      std::vector<uint8_t> ordinates(c.samples.size());
      for (size_t k = 0; k < ordinates.size(); ++k)
        ordinates[k] = static_cast<uint8_t>(1 + c.samples[k] * 254 / 255);
      // A record whose last ordinate is 0x03 hides the next record from a
      // scan that starts inside it (03 03 00 00 is no record marker), so the
      // next record could not be loaded by its position.
      if (!ordinates.empty() && ordinates.back() == 0x03) ordinates.back() = 0x04;
      // The record spans the samples' own grid: spacing (first - last) / N.
      const double step = (s.x_high - s.x_low) / s.n_samples;
      c.position = dos_tell(h) + 9;
      append_record(h, record, s.title, static_cast<int>(std::lround(s.x_high)),
                    static_cast<int>(std::lround(s.x_high - step * s.n_samples)), ordinates);
      compounds.push_back(c);
    } while (dos_find_next(&f) == 0);
  }
  dos_close(h);
  say("library: %d spectra from %s\n", static_cast<int>(compounds.size()), folder.c_str());
  if (compounds.size() < 2) return finish(1);

  std::vector<int32_t> positions;
  for (const Compound& c : compounds) positions.push_back(c.position);
  say("records as the program's slots hold them (at most 250 points):\n");
  int failures = measure("C:\\NIST.DLB", compounds, positions);
  if (build_full_library(argv[0], compounds, positions)) {
    say("records at full resolution, written by dlbbuild:\n");
    failures += measure("C:\\FULL.DLB", compounds, positions);
    say("each file as the reference against the library dlbbuild wrote:\n");
    failures += measure_files("C:\\FULL.DLB", compounds);
  } else {
    say("(dlbbuild not found beside this program or failed: no full-resolution library)\n");
  }
  fs::remove_all(work);
  return finish(failures == 0 ? 0 : 1);
}
