// Real JCAMP-DX files nobody here wrote (official examples, every ASDF
// compression form, NIST WebBook spectra): each loads, and its samples are
// the ordinates the reference parser jcampconverter 10.0.2 decodes from the
// same file, cut to the window, thinned and scaled by the loading rules as
// written out here.
// The reference is installed by scripts/setup_jcamp_reference.sh into the
// build folder's jcamp-reference (or where TELVAN_JCAMP_REFERENCE says).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "formats/internal.h"
#include "formats_fixture.h"
#include "jcamp_reference.h"

namespace fs = std::filesystem;
using namespace formats_detail;

namespace {

struct RealFile {
  std::string folder;     // host folder
  std::string host_name;  // as on disk ("carbon dioxide.jdx")
};

std::vector<RealFile> real_files() {
  std::vector<RealFile> files;
  const char* shared = std::getenv("TELVAN_SHARED_DATA");
  if (shared == nullptr) return files;
  for (const char* sub : {"official", "compression", "nist-ir"}) {
    fs::path folder = fs::path(shared) / "jcamp" / sub;
    std::error_code error;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, error))
      if (e.is_regular_file()) files.push_back({folder.string(), e.path().filename().string()});
  }
  std::sort(files.begin(), files.end(), [](const RealFile& a, const RealFile& b) {
    return a.host_name < b.host_name;
  });
  return files;
}

class RealFiles : public FormatsTest {
 protected:
  // Maps D: to the file's folder and gives the DOS name that opens it.
  std::string dos_name(const RealFile& f) {
    dos_set_drive_map(("C=" + folder() + ";D=" + f.folder).c_str());
    dos_chdir("C:\\");
    DosFind found{};
    std::string result;
    for (int r = dos_find_first("D:\\*.*", 0, &found); r == 0; r = dos_find_next(&found)) {
      char host[1024];
      std::string candidate = std::string("D:\\") + found.name;
      if (dos_host_path(candidate.c_str(), host, sizeof host) &&
          fs::path(host).filename().string() == f.host_name)
        result = candidate;
    }
    dos_find_close(&found);
    return result;
  }
};

TEST_F(RealFiles, EveryFileLoadsInEveryWindowAndMode) {
  std::vector<RealFile> files = real_files();
  if (files.empty()) GTEST_FAIL() << "TELVAN_SHARED_DATA/jcamp is absent";
  for (const RealFile& f : files) {
    std::string name = dos_name(f);
    ASSERT_FALSE(name.empty()) << f.host_name;
    for (int mode : {1, 0}) {
      for (auto [high, low] : {std::pair<int16_t, int16_t>{4400, 200}, {3000, 1000}, {1700, 1600}}) {
        SCOPED_TRACE(testing::Message() << f.host_name << " mode " << mode << " " << high << "-" << low);
        ws.transmittance_mode = static_cast<int16_t>(mode);
        ASSERT_EQ(load_spectrum_file(high, low, 0, name.c_str(), slot()), 0);
        EXPECT_GT(slot().n_samples, 0);
        EXPECT_LE(slot().n_samples, MAX_SAMPLES);
        EXPECT_LT(slot().y_min, slot().y_max);
        EXPECT_STREQ(source_path[0], "");  // a path with a drive: the caller sets it
      }
    }
    char text[81];
    EXPECT_GT(check_spectrum_file(name.c_str(), text), 0) << f.host_name;
  }
}

TEST_F(RealFiles, NegativeOrdinatesBelowTheHeaderMinimumAreZero) {
  const char* shared = std::getenv("TELVAN_SHARED_DATA");
  if (shared == nullptr || !fs::exists(fs::path(shared) / "jcamp/compression/dupinc2.jdx"))
    GTEST_FAIL() << "TELVAN_SHARED_DATA/jcamp is absent";
  std::string name = dos_name({(fs::path(shared) / "jcamp/compression").string(), "dupinc2.jdx"});
  // 763 to 771 cm-1 hold ordinates down to -0.23 under MINY 0.5; 800-700 keeps
  // every ordinate, the whole range only some.
  for (auto [high, low] : {std::pair<int16_t, int16_t>{4400, 200}, {800, 700}}) {
    ASSERT_EQ(load_spectrum_file(high, low, 0, name.c_str(), slot()), 0);
    for (int i = 0; i < slot().n_samples; ++i) ASSERT_LE(slot().samples[i], 300) << i;
  }
  EXPECT_EQ(slot().y_min, 0);
}

// What a slot loaded from a file must hold, worked out from the loading
// rules and the reference's ordinates. The N ordinates lie evenly from the
// highest wavenumber to the lowest, d apart. The window keeps the whole
// steps from min(range_high, high) down to max(range_low, low): n ordinates,
// `skip` of them above it. The thinning step k is the smallest with
// n / k <= 250; the ordinates kept are those whose count from the high end
// is a multiple of k, the first at or below the window's top, n / k of them
// (fewer where the table ends). Sample i is drawn at
// x_high - i * (x_high - x_low) / n_samples, so x_high is the wavenumber of
// the first kept ordinate and x_low lies one thinned step past the last.
struct Expected {
  int64_t first = 0;   // counted from the high end
  int64_t k = 1;
  int64_t n_samples = 0;
  double x_high = 0, x_low = 0;
};

Expected expected_window(double high, double low, int64_t points, int16_t range_high,
                         int16_t range_low) {
  const double d = (high - low) / static_cast<double>(points - 1);
  const double top = std::min<double>(range_high, high);
  const double bottom = std::max<double>(range_low, low);
  const int64_t skip = range_high < high ? static_cast<int64_t>((high - range_high) / d) : 0;
  const int64_t n = static_cast<int64_t>((top - bottom) / d) + 1;
  Expected e;
  while (n / e.k > MAX_SAMPLES) ++e.k;
  e.first = (skip + e.k - 1) / e.k * e.k;
  e.n_samples = n / e.k;
  while (e.n_samples > 0 && e.first + (e.n_samples - 1) * e.k > points - 1) --e.n_samples;
  e.x_high = high - static_cast<double>(e.first) * d;
  e.x_low = e.x_high - static_cast<double>(e.n_samples * e.k) * d;
  return e;
}

// Absorbance and absorption coefficients ("(micromol/mol)-1m-1") are shown
// as 10^-v in transmittance mode; transmittance in absorbance mode as
// log10(1 / v). Values at or below 1e-5 count as 1e-5 first.
enum class Shown { AS_IS, AS_TRANSMITTANCE, AS_ABSORBANCE };

Shown shown_as(const std::string& units, bool transmittance_mode) {
  std::string u = units;
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const bool absorbance =
      u.find("ABSORBANCE") != std::string::npos || u.find("(MICROMOL/MOL)-1M-1") != std::string::npos;
  if (absorbance && transmittance_mode) return Shown::AS_TRANSMITTANCE;
  if (!absorbance && !transmittance_mode) return Shown::AS_ABSORBANCE;
  return Shown::AS_IS;
}

double shown_value(double v, Shown how) {
  if (how == Shown::AS_TRANSMITTANCE) return std::pow(10.0, -v);
  if (how == Shown::AS_ABSORBANCE) return std::log10(1.0 / std::max(v, 1e-5));
  return v;
}

TEST_F(RealFiles, OrdinatesAgreeWithTheReferenceParser) {
  std::vector<RealFile> files = real_files();
  if (files.empty()) GTEST_FAIL() << "TELVAN_SHARED_DATA/jcamp is absent";
  const char* reference = std::getenv("TELVAN_JCAMP_REFERENCE");
  if (reference == nullptr || !fs::exists(fs::path(reference) / "jcamp_reference.mjs"))
    GTEST_FAIL() << "the reference parser is not installed in " << (reference ? reference : "(unset)")
                 << "; run scripts/setup_jcamp_reference.sh with that folder (scripts/test.sh does)";
  for (const RealFile& f : files) {
    SCOPED_TRACE(f.host_name);
    Reference r;
    ASSERT_TRUE(run_reference(reference, (fs::path(f.folder) / f.host_name).string(), r));
    // The reference leaves YFACTOR at 1 when a "$$" comment follows its
    // value: its ordinates are the raw ones there.
    double raw_factor = 1.0;
    if (f.host_name == "jtpolys.jdx") {
      ASSERT_EQ(r.y_factor, 1.0);
      raw_factor = 2.384185791e-09;
    }
    std::string name = dos_name(f);
    // The reader's increment is the file's DELTAX where it has one; the
    // reference spaces its abscissae by (LASTX - FIRSTX) / (points - 1).
    std::string text = read_file(name);
    size_t delta_at = text.find("\n##DELTAX=");
    if (delta_at != std::string::npos) r.delta_x = std::strtod(text.c_str() + delta_at + 10, nullptr);

    // Every ordinate of the table, decoded.
    int handle = dos_open(name.c_str(), DOS_READ);
    ASSERT_GE(handle, 0);
    DosFile file(handle);
    ByteReader in(handle);
    char line[81];
    for (;;) {
      bool cut = false;
      int kept = in.read_line(line, 80, &cut);
      ASSERT_FALSE(kept < 0 && in.at_end());
      if (kept > 0 && std::strncmp(line, "##XYDATA", 8) == 0) {
        if (cut) in.skip_rest_of_line();
        break;
      }
    }
    OrdinateDecoder decoder(in);
    std::vector<double> ours;
    for (double o; decoder.next(o);) ours.push_back(o * r.y_factor);
    ASSERT_EQ(ours.size(), r.y.size());
    // The reference gives FIRSTY (44.97) for a DUP that follows the Y check
    // value (dupinc2.jdx, the lines at 2887.024 and 3705.690 cm-1) and runs
    // the rest of that line from it. Where its values then differ from ours
    // by one constant, that is its stale base: take it off.
    if (f.host_name == "dupinc2.jdx") {
      int runs = 0;
      for (size_t j = 1; j < ours.size(); ++j) {
        if (std::fabs(r.y[j] - 44.97) > 1e-9 || ours[j] != ours[j - 1] || r.y[j] == ours[j]) continue;
        double offset = r.y[j] - ours[j];
        for (; j < ours.size() && std::fabs(r.y[j] - offset - ours[j]) < 1e-9; ++j) r.y[j] -= offset;
        ++runs;
      }
      EXPECT_EQ(runs, 2);
    }
    for (size_t j = 0; j < ours.size(); ++j) {
      double scale = std::max(std::fabs(ours[j]), std::fabs(r.y[j]));
      ASSERT_LE(std::fabs(ours[j] - r.y[j]), 1e-12 * scale) << "ordinate " << j;
    }
    // X is spaced evenly by the reference: within a tenth of a step of the line's own X.
    EXPECT_NEAR(r.x.front(), r.first_x, 1e-9);
    EXPECT_NEAR(r.x.back(), r.last_x, std::fabs(r.delta_x) * 0.1);

    std::vector<double> physical = r.y;
    for (double& v : physical) v *= raw_factor;
    const auto [data_min, data_max] = std::minmax_element(physical.begin(), physical.end());
    const int64_t points = static_cast<int64_t>(physical.size());
    const double high = std::max(r.first_x, r.last_x), low = std::min(r.first_x, r.last_x);
    const double d = (high - low) / static_cast<double>(points - 1);
    const bool ascending = r.first_x < r.last_x;
    for (int mode : {1, 0}) {
      for (auto [range_high, range_low] : {std::pair<int16_t, int16_t>{4400, 200}, {3000, 1000}}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode << " " << range_high << "-" << range_low);
        ws.transmittance_mode = static_cast<int16_t>(mode);
        ASSERT_EQ(load_spectrum_file(range_high, range_low, 0, name.c_str(), slot()), 0);
        const SpectrumSlot& s = slot();
        const Expected e = expected_window(high, low, points, range_high, range_low);
        ASSERT_EQ(s.n_samples, e.n_samples);
        EXPECT_NEAR(s.x_high, e.x_high, 1e-3);
        EXPECT_NEAR(s.x_low, e.x_low, 1e-3);

        // The header's range (or the data's, without one) on the shown scale.
        const Shown how = shown_as(r.units, mode == 1);
        double lo = shown_value(r.has_min ? r.min_y : *data_min, how);
        double hi = shown_value(r.has_max ? r.max_y : *data_max, how);
        if (lo > hi) std::swap(lo, hi);
        const double span = hi - lo;

        const double step = (s.x_high - s.x_low) / s.n_samples;
        for (int i = 0; i < s.n_samples; ++i) {
          // The ordinate drawn at sample i's wavenumber: it must be a kept one.
          const double from_high = (high - (s.x_high - i * step)) / d;
          const int64_t h = std::llround(from_high);
          ASSERT_NEAR(from_high, static_cast<double>(h), 0.05) << "sample " << i << " lies between ordinates";
          ASSERT_EQ(h, e.first + i * e.k) << "sample " << i;
          const double y = physical[ascending ? points - 1 - h : h];
          const double exact = (shown_value(std::max(y, 1e-5), how) - lo) * 255 / span;
          const int want = exact < 0 ? 0 : static_cast<int>(exact);  // below the scale: 0
          if (s.samples[i] == want) continue;
          // A decimal ordinate that the two parsers round in its last bit may
          // land a scaled value that is an integer on either side of it.
          EXPECT_LT(std::fabs(exact - std::round(exact)), 1e-6) << "sample " << i;
          EXPECT_LE(std::abs(s.samples[i] - want), 1) << "sample " << i;
        }
      }
    }
  }
}

}  // namespace
