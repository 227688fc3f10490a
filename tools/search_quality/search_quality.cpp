// search_quality: how often the search names the right compound, in each
// of its two rankings (peaks and shape).
//
//   search_quality [FOLDER]
//
// Builds a library from every JCAMP file (*.JDX, *.DX) of FOLDER (default:
// $TELVAN_SHARED_DATA/jcamp/nist-ir), one record per file as the program
// reads it. Then, for each file, makes queries from the file at its full
// resolution with one change each — noise, a sloping or offset baseline, a
// shifted axis, lost resolution, another concentration, another thinning
// phase, or none — and the file itself as the program reads it; searches the
// library with the default interval (the whole displayed range) and notes
// where the true compound lands in the match list. Prints one table of the
// top-1 and top-3 hit rates per change and ranking, and checks that a
// reference exactly equal to a library spectrum comes first with the highest
// score. When the library builder dlbbuild sits beside this program, the
// same is measured again on a library it writes from the files at full
// resolution.
#include <algorithm>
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
#include "tools/dlbbuild/full_resolution.h"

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

void run_search_on_library(const char* library, int16_t ranking) {
  search_ranking = ranking;
  ws.n_open = 1;
  reset_search_results();
  ws.search_high[0] = ws.range_high;
  ws.search_low[0] = ws.range_low;
  ws.search_high[1] = ws.search_low[1] = -1.0f;
  prepare_search_scan();
  search_libraries(library);
}

// What is done to a compound's spectrum before it is searched for. Every
// change is made at the file's full resolution, in absorbance (A of a
// sample s is -log10((s + 1) / 256), as the shape ranking reads it), before
// the spectrum is thinned to the slot's 250 samples.
struct Perturbation {
  const char* name;
  double noise = 0;          // Gaussian, absorbance
  double slope = 0;          // baseline rising to this absorbance at the low end
  double offset = 0;         // baseline offset, absorbance
  double shift = 0;          // cm-1 towards higher wavenumbers
  double smoothing = 0;      // full width at half height of a Gaussian, cm-1
  double concentration = 1;  // absorbance factor
  bool other_phase = false;  // thinned from half a thinning step on
  bool file_itself = false;  // the file as the program reads it, unchanged
};

const Perturbation PERTURBATIONS[] = {
    {.name = "none"},
    {.name = "noise 0.002 A", .noise = 0.002},
    {.name = "noise 0.005 A", .noise = 0.005},
    {.name = "noise 0.01 A", .noise = 0.01},
    {.name = "noise 0.02 A", .noise = 0.02},
    {.name = "baseline slope 0.05 A", .slope = 0.05},
    {.name = "baseline slope 0.2 A", .slope = 0.2},
    {.name = "baseline offset 0.1 A", .offset = 0.1},
    {.name = "slope 0.05 + noise 0.005", .noise = 0.005, .slope = 0.05},
    {.name = "shift 2 cm-1", .shift = 2},
    {.name = "shift 5 cm-1", .shift = 5},
    {.name = "shift 10 cm-1", .shift = 10},
    {.name = "shift 15 cm-1", .shift = 15},
    {.name = "smoothing 8 cm-1", .smoothing = 8},
    {.name = "smoothing 16 cm-1", .smoothing = 16},
    {.name = "concentration x0.5", .concentration = 0.5},
    {.name = "concentration x2", .concentration = 2},
    {.name = "other thinning phase", .other_phase = true},
    {.name = "the file itself", .file_itself = true},
};
constexpr int NOISE_SEEDS = 10;

// Full resolution: the file's points as samples of the 0..255 scale, the
// first at `first`, then every `step` cm-1 downwards.
struct FullSpectrum {
  std::vector<double> samples;
  double first = 0, step = 1;
};

bool read_full(const std::string& dos_path, FullSpectrum& full) {
  RecordGrid grid;
  if (!read_full_resolution(dos_path.c_str(), grid) || grid.ordinates.size() < 500) return false;
  full.first = grid.first_wavenumber;
  full.step = static_cast<double>(grid.first_wavenumber - grid.last_wavenumber) /
              static_cast<double>(grid.ordinates.size());
  full.samples.assign(grid.ordinates.begin(), grid.ordinates.end());
  return true;
}

double absorbance(double sample) { return -std::log10((std::max(sample, 0.0) + 1.0) / 256.0); }
double sample_of(double a) { return 256.0 * std::pow(10.0, -a) - 1.0; }

// The query in slot 0: the perturbed full spectrum thinned as the readers
// thin (every k-th point, k the smallest that leaves at most 250), its
// samples on the file's own 0..255 scale and placed where they belong.
void make_query(const Compound& c, const FullSpectrum& full, const Perturbation& p, Random& r) {
  const int n = static_cast<int>(full.samples.size());
  std::vector<double> a(n);
  for (int k = 0; k < n; ++k)
    a[k] = absorbance(full.samples[k]) * p.concentration + p.offset + p.slope * k / n;
  if (p.smoothing > 0) {
    // Resolution is lost on the light the instrument measures: the
    // transmittance is smoothed.
    const double sigma = p.smoothing / 2.3548 / full.step;
    const int half = static_cast<int>(3 * sigma) + 1;
    std::vector<double> weights(2 * half + 1);
    for (int d = -half; d <= half; ++d) weights[d + half] = std::exp(-0.5 * d * d / (sigma * sigma));
    std::vector<double> t(n), smooth(n);
    for (int k = 0; k < n; ++k) t[k] = std::pow(10.0, -a[k]);
    for (int k = 0; k < n; ++k) {
      double sum = 0, weight = 0;
      for (int d = -half; d <= half; ++d) {
        if (k + d < 0 || k + d >= n) continue;
        sum += weights[d + half] * t[k + d];
        weight += weights[d + half];
      }
      smooth[k] = sum / weight;
    }
    for (int k = 0; k < n; ++k) a[k] = -std::log10(smooth[k]);
  }
  int thin = 1;
  while (n / thin > MAX_SAMPLES) ++thin;
  const int phase = p.other_phase ? thin / 2 : 0;
  const int count = std::min(MAX_SAMPLES, (n - 1 - phase) / thin + 1);

  SpectrumSlot& s = ws.slots[0];
  s.n_samples = static_cast<int16_t>(count);
  const double first = full.first - phase * full.step + p.shift;
  s.x_high = static_cast<float>(first);
  s.x_low = static_cast<float>(first - count * thin * full.step);
  s.y_min = 0xFFFF;
  s.y_max = 0;
  for (int i = 0; i < count; ++i) {
    const double noisy = a[phase + i * thin] + (p.noise > 0 ? p.noise * r.normal() : 0.0);
    const long v = std::lround(std::max(0.0, sample_of(noisy)));
    s.samples[i] = static_cast<uint16_t>(std::min(v, 65535L));
    s.y_min = std::min(s.y_min, s.samples[i]);
    s.y_max = std::max(s.y_max, s.samples[i]);
  }
  if (s.y_min == s.y_max) s.y_min = 1, s.y_max = 255;
  s.y_scale = 1.0f;
  s.y_offset = 0.0f;
  s.sample_skip = 0;
  std::snprintf(s.title, TITLE_SIZE, "query of %s", c.record.c_str());
}

struct Tally {
  int queries = 0, top1 = 0, top3 = 0;
  void add(int rank) {
    ++queries;
    top1 += rank == 1;
    top3 += rank >= 1 && rank <= 3;
  }
  double top1_percent() const { return queries ? 100.0 * top1 / queries : 0.0; }
  double top3_percent() const { return queries ? 100.0 * top3 / queries : 0.0; }
};

constexpr int16_t RANKINGS[] = {RANK_PEAKS, RANK_SHAPE};

// The exact case and the perturbed queries in both rankings against one
// library whose records (named as the compounds' records) lie at the given
// entry positions.
int measure(const char* library, const std::vector<Compound>& compounds,
            const std::vector<FullSpectrum>& full, const std::vector<int32_t>& positions) {
  // Exactly equal: the reference is the library record itself, loaded as
  // the library list loads it.
  int exact_failures = 0;
  for (int16_t ranking : RANKINGS) {
    for (size_t i = 0; i < compounds.size(); ++i) {
      const Compound& c = compounds[i];
      read_library(4400, 200, 0, library, positions[i], 1);
      run_search_on_library(library, ranking);
      const bool first = rank_of(c.record) == 1 && match_list[1].score < match_list[0].score;
      if (!first) {
        ++exact_failures;
        say("  exact %-14s %s ranking: NOT FIRST, score %.6g, next %.6g\n", c.file.c_str(),
            ranking == RANK_SHAPE ? "shape" : "peak", match_list[0].score, match_list[1].score);
      }
    }
  }

  say("  %-26s %7s   %-13s   %-13s\n", "", "", "peaks", "shape");
  say("  %-26s %7s   %6s %6s   %6s %6s\n", "perturbation", "queries", "top-1", "top-3", "top-1",
      "top-3");
  double top1_sum[2] = {}, top3_sum[2] = {};
  int rows = 0;
  for (const Perturbation& p : PERTURBATIONS) {
    Tally tallies[2];
    const int seeds = p.noise > 0 ? NOISE_SEEDS : 1;
    for (int m = 0; m < 2; ++m) {
      for (size_t i = 0; i < compounds.size(); ++i) {
        for (int seed = 0; seed < seeds; ++seed) {
          if (p.file_itself) {
            load_spectrum_file(4400, 200, 0, ("D:\\" + compounds[i].file).c_str(), ws.slots[0]);
          } else {
            Random r(1000 * i + seed + 1);
            make_query(compounds[i], full[i], p, r);
          }
          run_search_on_library(library, RANKINGS[m]);
          tallies[m].add(rank_of(compounds[i].record));
        }
      }
      top1_sum[m] += tallies[m].top1_percent();
      top3_sum[m] += tallies[m].top3_percent();
    }
    ++rows;
    say("  %-26s %7d   %5.0f%% %5.0f%%   %5.0f%% %5.0f%%\n", p.name, tallies[0].queries,
        tallies[0].top1_percent(), tallies[0].top3_percent(), tallies[1].top1_percent(),
        tallies[1].top3_percent());
  }
  // The average over the perturbations, each counting once.
  say("  %-26s %7s   %5.1f%% %5.1f%%   %5.1f%% %5.1f%%\n", "average", "",
      top1_sum[0] / rows, top3_sum[0] / rows, top1_sum[1] / rows, top3_sum[1] / rows);
  say("  exact references not first: %d of %d (both rankings)\n", exact_failures,
      static_cast<int>(2 * compounds.size()));
  return exact_failures;
}

// Each file itself as the reference, loaded as the file browser loads it,
// against a library made from the same files: its own record must come first.
int measure_files(const char* library, const std::vector<Compound>& compounds) {
  int missed = 0;
  for (int16_t ranking : RANKINGS) {
    const char* name = ranking == RANK_SHAPE ? "shape" : "peaks";
    int first = 0;
    for (const Compound& c : compounds) {
      const std::string path = "D:\\" + c.file;
      if (load_spectrum_file(static_cast<int16_t>(ws.range_high), static_cast<int16_t>(ws.range_low),
                             0, path.c_str(), ws.slots[0]) != 0) {
        say("  file  %-14s not readable\n", c.file.c_str());
        continue;
      }
      run_search_on_library(library, ranking);
      const int rank = rank_of(c.record);
      if (rank == 1) ++first;
      say("  %s  file %-14s rank %d  score %.6g, next %.6g\n", name, c.file.c_str(), rank,
          match_list[0].score, match_list[1].score);
    }
    say("  %s: files whose own record comes first: %d of %d (%.0f%%)\n", name, first,
        static_cast<int>(compounds.size()), 100.0 * first / static_cast<double>(compounds.size()));
    missed += static_cast<int>(compounds.size()) - first;
  }
  return missed;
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
        "TELVAN_SHARED_DATA), searches it with changed copies of each spectrum (noise,\n"
        "baseline slope and offset, shifts, smoothing, concentration, thinning phase)\n"
        "and with each spectrum itself, ranking by peaks and by shape, and prints how\n"
        "often the true compound comes first and among the first three.\n");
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

  // Every query is made from the file at its full resolution.
  std::vector<FullSpectrum> full(compounds.size());
  for (size_t i = 0; i < compounds.size(); ++i)
    if (!read_full("D:\\" + compounds[i].file, full[i])) {
      say("search_quality: %s cannot be read at full resolution\n", compounds[i].file.c_str());
      return finish(1);
    }

  std::vector<int32_t> positions;
  for (const Compound& c : compounds) positions.push_back(c.position);
  say("records as the program's slots hold them (at most 250 points):\n");
  int failures = measure("C:\\NIST.DLB", compounds, full, positions);
  if (build_full_library(argv[0], compounds, positions)) {
    say("records at full resolution, written by dlbbuild:\n");
    failures += measure("C:\\FULL.DLB", compounds, full, positions);
    say("each file as the reference against the library dlbbuild wrote:\n");
    failures += measure_files("C:\\FULL.DLB", compounds);
  } else {
    say("(dlbbuild not found beside this program or failed: no full-resolution library)\n");
  }
  fs::remove_all(work);
  return finish(failures == 0 ? 0 : 1);
}
