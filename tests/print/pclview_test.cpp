// pclview against a PCL producer nobody here wrote: netpbm's pbmtolj turns
// a PBM bitmap into PCL raster rows (plain, TIFF-packed or delta-row
// compressed); pclview's page must hold that bitmap again, dot for dot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/print/print_fixture.h"

namespace {

namespace fs = std::filesystem;
using print_test::screen_png;

struct Bitmap {
  int width, height;
  std::vector<uint8_t> black;   // 1 = black
  bool at(int x, int y) const { return black[static_cast<size_t>(y) * width + x] != 0; }
};

// Runs of every length, whole black and white rows, rows that repeat (what
// delta rows make short) and rows that differ in a few bytes, an odd width,
// and the two far corners set so the bitmap's place on the page is plain.
// pbmtolj's delta rows after an empty row are relative to the row before
// the empty one, where a printer takes every row, the empty one too, as the
// next row's seed: its delta output is checked on a bitmap without empty
// rows.
Bitmap test_bitmap(bool empty_rows = true) {
  Bitmap b{203, 61, {}};
  b.black.assign(static_cast<size_t>(b.width) * b.height, 0);
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      bool on = false;
      if (y % 10 == 3) on = true;                              // a solid row
      else if (y % 10 == 5) on = !empty_rows && x == y;        // an empty row, or one dot
      else if (y < 20) on = (x / (1 + y % 7)) % 2 == 0;        // runs of many lengths
      else if (y < 40) on = (x * 7 + (y / 4) * 3) % 11 < 4;    // rows repeating in fours
      else on = ((x ^ (y * 13)) & 5) == 1 || x == y;           // busy rows and a diagonal
      b.black[static_cast<size_t>(y) * b.width + x] = on;
    }
  b.black[0] = 1;
  b.black.back() = 1;
  return b;
}

void write_pbm(const std::string& path, const Bitmap& b) {
  std::ofstream out(path, std::ios::binary);
  out << "P4\n" << b.width << " " << b.height << "\n";
  const int row_bytes = (b.width + 7) / 8;
  for (int y = 0; y < b.height; ++y) {
    std::vector<char> row(static_cast<size_t>(row_bytes), 0);
    for (int x = 0; x < b.width; ++x)
      if (b.at(x, y)) row[static_cast<size_t>(x / 8)] = static_cast<char>(row[static_cast<size_t>(x / 8)] | (0x80 >> (x % 8)));
    out.write(row.data(), row_bytes);
  }
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string pclview() { return std::string(std::getenv("TELVAN_BINARY_DIR")) + "/tools/pclview"; }

class PclviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/telvan_pclview_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    ASSERT_EQ(std::system("command -v pbmtolj > /dev/null"), 0)
        << "pbmtolj (Debian's netpbm) is missing: scripts/setup.sh installs it";
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string folder;
};

TEST_F(PclviewTest, GivesBackWhatPbmtoljEncodedDotForDot) {
  struct Case { const char* options; const char* compression; bool empty_rows; };
  for (const Case& c : {Case{"", nullptr, true}, Case{"-packbits", "\x1B*b2M", true},
                        Case{"-delta", "\x1B*b3M", false}, Case{"-packbits -delta", "\x1B*b3M", false}}) {
    SCOPED_TRACE(std::string("pbmtolj ") + c.options);
    const Bitmap bitmap = test_bitmap(c.empty_rows);
    write_pbm(folder + "/in.pbm", bitmap);
    const std::string pcl = folder + "/out.pcl";
    const std::string encode = std::string("pbmtolj -resolution 150 ") + c.options + " '" + folder + "/in.pbm' > '" + pcl + "' 2>/dev/null";
    ASSERT_EQ(std::system(encode.c_str()), 0);
    if (c.compression) {
      ASSERT_NE(read_all(pcl).find(c.compression), std::string::npos) << "the case compresses";
    }
    const std::string view = "'" + pclview() + "' '" + pcl + "' '" + folder + "/page' > /dev/null";
    ASSERT_EQ(std::system(view.c_str()), 0);
    int width = 0, height = 0;
    const std::vector<uint8_t> page = screen_png(folder + "/page-1.png", &width, &height);
    ASSERT_EQ(width, 1275) << "letter paper at 150 dpi";
    ASSERT_EQ(height, 1650);
    EXPECT_FALSE(fs::exists(folder + "/page-2.png"));
    // The bitmap's top left corner is its first black dot on the page.
    int left = width, top = height;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (page[static_cast<size_t>(y) * width + x] == BLACK) {
          left = std::min(left, x);
          top = std::min(top, y);
        }
    ASSERT_LT(top, height);
    EXPECT_EQ(left, 37) << "a quarter inch from the paper's edge";
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const bool inside = x >= left && x < left + bitmap.width && y >= top && y < top + bitmap.height;
        const bool expected = inside && bitmap.at(x - left, y - top);
        const uint8_t shown = page[static_cast<size_t>(y) * width + x];
        if (shown != (expected ? BLACK : WHITE) && wrong++ < 5) {
          ADD_FAILURE() << "dot " << x - left << "," << y - top;
        }
      }
    EXPECT_EQ(wrong, 0);
    fs::remove(folder + "/page-1.png");
  }
}

TEST_F(PclviewTest, EveryPrintedPageBecomesAPictureAndABlankStreamNone) {
  write_pbm(folder + "/in.pbm", test_bitmap());
  const std::string one = folder + "/one.pcl";
  ASSERT_EQ(std::system(("pbmtolj -resolution 150 '" + folder + "/in.pbm' > '" + one + "'").c_str()), 0);
  const std::string page = read_all(one);
  {
    std::ofstream two(folder + "/two.pcl", std::ios::binary);
    two << page << "\x0C" << page;   // a form feed between, and the resets
  }
  ASSERT_EQ(std::system(("'" + pclview() + "' '" + folder + "/two.pcl' > /dev/null").c_str()), 0);
  EXPECT_TRUE(fs::exists(folder + "/two-1.png"));
  EXPECT_TRUE(fs::exists(folder + "/two-2.png"));
  EXPECT_FALSE(fs::exists(folder + "/two-3.png"));
  {
    std::ofstream blank(folder + "/blank.pcl", std::ios::binary);
    blank << "\x1B" "E\x1B&l0E\x0C\x1B" "E";
  }
  EXPECT_NE(std::system(("'" + pclview() + "' '" + folder + "/blank.pcl' > /dev/null 2>&1").c_str()), 0)
      << "a stream that prints nothing is reported, not drawn as a white sheet";
  EXPECT_NE(std::system(("'" + pclview() + "' '" + folder + "/missing.pcl' > /dev/null 2>&1").c_str()), 0);
}

}  // namespace
