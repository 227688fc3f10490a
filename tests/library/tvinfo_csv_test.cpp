// tvinfo --csv: a spectrum file or a library record as two columns at its
// full resolution, wavenumber and the ordinate in the file's own unit.
#include <sys/wait.h>

#include <filesystem>
#include <sstream>

#include "formats/formats.h"
#include "library_test_support.h"

namespace {

namespace fs = std::filesystem;

class TvinfoCsv : public DosFolderTest {
 protected:
  // Runs tvinfo on a DOS path of the scratch drive; its output in text.
  int tvinfo(const std::vector<std::string>& arguments, std::string& text) {
    const std::string tool = (fs::path(std::getenv("TELVAN_BINARY_DIR")) / "tools" / "tvinfo").string();
    std::string command = "TELVAN_DRIVES='C=" + root.string() + "' '" + tool + "'";
    for (const std::string& a : arguments) command += " '" + a + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    text.clear();
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static std::vector<std::pair<double, double>> rows(const std::string& text, std::string& header) {
    std::istringstream in(text);
    std::getline(in, header);
    std::vector<std::pair<double, double>> out;
    for (std::string line; std::getline(in, line);) {
      char* end = nullptr;
      double x = std::strtod(line.c_str(), &end);
      EXPECT_EQ(*end, ',') << line;
      out.emplace_back(x, std::strtod(end + 1, nullptr));
    }
    return out;
  }
};

TEST_F(TvinfoCsv, SpectrumFilesAndLibraryRecordsAtFullResolution) {
  // 601 ordinates, 4000 to 1000 cm-1 every 5: far more than a slot keeps.
  std::vector<int32_t> raw;
  for (int i = 0; i <= 600; ++i) raw.push_back(2000 + (i * 7919) % 5000);
  SpFileContents percent{"percent", false, 4000.0, 1000.0, 0.01, raw};
  ASSERT_EQ(write_sp_file("C:\\T.SP", percent), 0);
  SpFileContents absorbance{"absorbance", true, 1000.0, 4000.0, 1e-4, raw};   // ascending
  ASSERT_EQ(write_sp_file("C:\\A.SP", absorbance), 0);
  struct Case {
    const char* name;
    const char* unit;
    double first_x, step, factor;
  } cases[] = {{"C:\\T.SP", "%T", 4000, -5, 0.01}, {"C:\\A.SP", "A", 1000, 5, 1e-4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text, header;
    ASSERT_EQ(tvinfo({"--csv", c.name}, text), 0) << text;
    const auto points = rows(text, header);
    EXPECT_EQ(header, std::string("wavenumber_cm-1,") + c.unit);
    ASSERT_EQ(points.size(), raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
      ASSERT_NEAR(points[i].first, c.first_x + c.step * static_cast<double>(i), 1e-6) << i;
      ASSERT_NEAR(points[i].second, raw[i] * c.factor, 1e-9 * raw[i] * c.factor) << i;
    }
  }

  // A library record: ordinate k at 4000 - k * (4000 - 3700) / 300, in %T.
  std::vector<RawRecord> records{ramp_record("FIRST", 120), ramp_record("SECOND", 300)};
  write_file("C:\\LIB.DLB", library_bytes(records));
  std::string text, header;
  ASSERT_EQ(tvinfo({"--csv", "C:\\LIB.DLB", std::to_string(entry_position_of(records, 1))}, text), 0) << text;
  const auto points = rows(text, header);
  EXPECT_EQ(header, "wavenumber_cm-1,%T");
  ASSERT_EQ(points.size(), 300u);
  for (size_t k = 0; k < points.size(); ++k) {
    ASSERT_NEAR(points[k].first, 4000.0 - static_cast<double>(k), 1e-9);
    ASSERT_NEAR(points[k].second, records[1].ordinates[k] * 100.0 / 255.0, 1e-7);
  }

  // Not there, or no record at that position: one line and exit code 1.
  EXPECT_EQ(tvinfo({"--csv", "C:\\MISSING.SP"}, text), 1);
  EXPECT_EQ(text.rfind("tvinfo: C:\\MISSING.SP: ", 0), 0u) << text;
  EXPECT_EQ(tvinfo({"--csv", "C:\\LIB.DLB", "7"}, text), 1);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

}  // namespace
