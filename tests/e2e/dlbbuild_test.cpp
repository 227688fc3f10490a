// The library builder on spectra it must keep whole: a file of more points
// than a record holds is resampled over its whole range with its band in
// place, a short file keeps its point count, and a file and its reversed
// twin give the same record.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;

struct Record {
  int points = 0;
  int first = 0, last = 0;
  std::vector<uint8_t> ordinates;
  // Wavenumber of ordinate k: first - k * (first - last) / N.
  double at(int k) const { return first - k * double(first - last) / points; }
};

int16_t int16_at(const std::string& bytes, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

// The records of a library written by dlbbuild, in file order.
std::vector<Record> records_of(const std::string& library) {
  std::vector<Record> records;
  for (size_t at = library.find("DISP") + 4; at + 99 <= library.size();) {
    if (library.compare(at, 3, std::string("\x03\0\0", 3)) != 0) {
      ++at;
      continue;
    }
    Record r;
    r.points = int16_at(library, at + 9);
    r.first = int16_at(library, at + 11);
    r.last = int16_at(library, at + 13);
    r.ordinates.assign(library.begin() + at + 99, library.begin() + at + 99 + r.points);
    records.push_back(r);
    at += 99 + r.points;
  }
  return records;
}

// A transmittance spectrum of n points from high to low (or reversed) with
// one band of absorbance `depth` at `centre`, as a JCAMP-DX file.
std::string band_file(int n, double high, double low, double centre, double width, double depth,
                      bool ascending) {
  std::ostringstream t;
  const double first = ascending ? low : high, last = ascending ? high : low;
  const double delta = (last - first) / (n - 1);
  t.precision(10);
  t << "##TITLE= Band at " << centre << "\r\n##JCAMP-DX= 4.24\r\n##XUNITS= 1/CM\r\n"
    << "##YUNITS= TRANSMITTANCE\r\n##YFACTOR= 0.0001\r\n##FIRSTX= " << first << "\r\n##LASTX= " << last
    << "\r\n##DELTAX= " << delta << "\r\n##NPOINTS= " << n << "\r\n##MINY= 0\r\n##MAXY= 1\r\n"
    << "##XYDATA= (X++(Y..Y))\r\n";
  for (int p = 0; p < n; p += 10) {
    t << first + p * delta;
    for (int q = p; q < p + 10 && q < n; ++q) {
      const double x = first + q * delta;
      const double u = (x - centre) / width;
      t << " " << std::lround(9500 * std::pow(10.0, -depth / (1 + u * u)));
    }
    t << "\r\n";
  }
  t << "##END=\r\n";
  return t.str();
}

class Dlbbuild : public ::testing::Test {
 protected:
  fs::path work;
  void SetUp() override {
    work = fs::temp_directory_path() /
           ("telvan_dlbbuild_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "_" + std::to_string(::getpid()));
    fs::create_directories(work);
  }
  void TearDown() override { fs::remove_all(work); }

  void write(const std::string& name, const std::string& text) {
    std::ofstream out(work / name, std::ios::binary);
    out << text;
  }
  // Runs dlbbuild on the files and returns the library's records.
  std::vector<Record> build(const std::vector<std::string>& files) {
    const char* binary = std::getenv("TELVAN_BINARY_DIR");
    std::string command = "cd '" + work.string() + "' && '" + std::string(binary ? binary : ".") +
                          "/tools/dlbbuild' OUT.DLB";
    for (const std::string& f : files) command += " '" + f + "'";
    command += " > dlbbuild.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << read_host_file((work / "dlbbuild.txt").string());
    return records_of(read_host_file((work / "OUT.DLB").string()));
  }
};

// Sulphur hexafluoride as the NIST files give it: 56 417 points at
// 0.0625 cm-1, its one strong band at 948 cm-1.
TEST_F(Dlbbuild, ALongSpectrumIsResampledOverItsWholeRange) {
  const int n = 56417;
  const double high = 4000, low = 4000 - (n - 1) * 0.0625;  // 474
  write("sf6.jdx", band_file(n, high, low, 948, 0.8, 2.0, false));
  write("sf6up.jdx", band_file(n, high, low, 948, 0.8, 2.0, true));
  const std::vector<Record> records = build({"sf6.jdx", "sf6up.jdx"});
  ASSERT_EQ(records.size(), 2u);
  const Record& r = records[0];
  EXPECT_EQ(r.points, 32767);
  EXPECT_EQ(r.first, 4000);
  EXPECT_NEAR(r.at(r.points - 1), low, 1.0);  // the last ordinate at the file's last point
  int deepest = 0;
  for (int k = 1; k < r.points; ++k)
    if (r.ordinates[k] < r.ordinates[deepest]) deepest = k;
  EXPECT_NEAR(r.at(deepest), 948, 0.2);
  EXPECT_LT(r.ordinates[deepest], 60);      // the band, not a flat line
  EXPECT_NEAR(r.ordinates[0], 242, 1);      // the baseline, 0.95 of the scale
  EXPECT_NEAR(r.ordinates[r.points - 1], 242, 1);
  // The reversed twin gives the same record.
  EXPECT_EQ(records[1].first, r.first);
  EXPECT_EQ(records[1].last, r.last);
  EXPECT_EQ(records[1].ordinates, r.ordinates);
}

TEST_F(Dlbbuild, AShortSpectrumKeepsItsPointCount) {
  write("short.jdx", band_file(3601, 4000, 400, 1715, 6, 1.0, true));
  const std::vector<Record> records = build({"short.jdx"});
  ASSERT_EQ(records.size(), 1u);
  const Record& r = records[0];
  EXPECT_EQ(r.points, 3601);
  EXPECT_EQ(r.first, 4000);
  EXPECT_EQ(r.last, 399);  // one spacing beyond the last point, at 400
  int deepest = 0;
  for (int k = 1; k < r.points; ++k)
    if (r.ordinates[k] < r.ordinates[deepest]) deepest = k;
  EXPECT_NEAR(r.at(deepest), 1715, 0.5);
}

}  // namespace
