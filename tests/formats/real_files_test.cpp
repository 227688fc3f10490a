// Real JCAMP-DX files nobody here wrote (official examples, every ASDF
// compression form, NIST WebBook spectra): each loads, and its samples are
// the ordinates the reference parser jcampconverter 10.0.2 decodes from the
// same file, put through the same window, thinning and scaling.
// The reference is installed by scripts/setup_jcamp_reference.sh into the
// build folder's jcamp-reference (or where TELVAN_JCAMP_REFERENCE says).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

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

// The reference's ordinates through the reader's own window, thinning and
// scaling steps.
struct Model {
  std::vector<uint16_t> samples;
  std::vector<double> exact;   // before truncation, to allow for a last-digit tie
  WindowPlan plan{};
};

Model model_of(const Reference& r, const std::vector<double>& y, int16_t high, int16_t low) {
  Model m;
  // The reference spaces its ordinates evenly from FIRSTX to LASTX.
  const Abscissae axis{r.first_x, r.last_x, static_cast<int64_t>(y.size())};
  EXPECT_TRUE(plan_window(axis, high, low, true, m.plan));
  std::string units = r.units;
  for (char& c : units) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  bool absorbance = units.find("ABSORBANCE") != std::string::npos ||
                    units.find("(MICROMOL/MOL)") != std::string::npos;
  Conversion c = conversion_for(absorbance);
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (double v : y) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  SampleScale scale = header_scale(r.has_min ? r.min_y : lo, r.has_max ? r.max_y : hi, c);
  m.samples.assign(m.plan.n_samples, 0);
  m.exact.assign(m.plan.n_samples, 0);
  for (int i = 0; i < m.plan.n_samples; ++i) {
    const int64_t j = m.plan.index[i];
    EXPECT_LT(j, static_cast<int64_t>(y.size())) << "the reference has fewer ordinates than the window";
    if (j >= static_cast<int64_t>(y.size())) break;
    double v = y[j] <= 1e-5 ? 1e-5 : y[j];
    v = convert_ordinate(v, c);
    m.samples[i] = to_sample(v, scale);
    m.exact[i] = (v - scale.lo) * 255 / scale.span;
  }
  return m;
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
    for (int mode : {1, 0}) {
      for (auto [high, low] : {std::pair<int16_t, int16_t>{4400, 200}, {3000, 1000}}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode << " " << high << "-" << low);
        ws.transmittance_mode = static_cast<int16_t>(mode);
        ASSERT_EQ(load_spectrum_file(high, low, 0, name.c_str(), slot()), 0);
        Model m = model_of(r, physical, high, low);
        EXPECT_NEAR(slot().x_high, m.plan.x_high, 1e-3);
        EXPECT_NEAR(slot().x_low, m.plan.x_low, 1e-3);
        ASSERT_EQ(slot().n_samples, m.plan.n_samples);
        for (int i = 0; i < m.plan.n_samples; ++i) {
          if (slot().samples[i] == m.samples[i]) continue;
          // A decimal ordinate that the two parsers round in its last bit may
          // land a scaled value that is an integer on either side of it.
          double e = m.exact[i];
          EXPECT_LT(std::fabs(e - std::round(e)), 1e-6) << "sample " << i;
          EXPECT_LE(std::abs(slot().samples[i] - m.samples[i]), 1) << "sample " << i;
        }
      }
    }
  }
}

}  // namespace
