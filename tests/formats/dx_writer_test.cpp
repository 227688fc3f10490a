// The JCAMP-DX writer: what it writes reads back through the program's own
// reader and through the reference parser as the ordinates it was given,
// on the abscissae it was given; a failed write at any step leaves an
// existing file as it was and nothing else behind.
#include "formats_fixture.h"
#include "jcamp_reference.h"

namespace {

class DxWriter : public FormatsTest {
 protected:
  // 23 ordinates 0, 12, 24, ... 256 (the last one lifted to the top), from
  // 4000 down to 3780 cm-1: more than two lines of the table, the last
  // one short. A factor of 1/256 keeps every value exact in binary.
  std::vector<int32_t> raw() const {
    std::vector<int32_t> r;
    for (int i = 0; i < 22; ++i) r.push_back(i * 12);
    r.push_back(256);
    return r;
  }
  DxFileContents contents(const std::vector<int32_t>& r) const {
    return DxFileContents{"ACETONE, NEAT  ", false, 4000, 3780, 1.0 / 256, r};
  }
  int files_in_folder() {
    DosFind found{};
    int n = 0;
    for (int r = dos_find_first("*.*", 0, &found); r == 0; r = dos_find_next(&found)) ++n;
    return n;
  }
};

TEST_F(DxWriter, ReadsBackThroughTheProgramsReader) {
  std::vector<int32_t> r = raw();
  ASSERT_EQ(write_dx_file("OUT.DX", contents(r)), 0);
  ASSERT_EQ(read_dx_file(4400, 200, 0, "OUT.DX", slot()), 0);
  // Transmittance mode: sample = trunc((y - MINY) * 255 / (MAXY - MINY))
  // with y = raw / 256, MINY 0 and MAXY 1: trunc(raw * 255 / 256).
  ASSERT_EQ(slot().n_samples, 23);
  for (int i = 0; i < 23; ++i) EXPECT_EQ(slot().samples[i], r[i] * 255 / 256) << i;
  EXPECT_FLOAT_EQ(slot().x_high, 4000);
  EXPECT_FLOAT_EQ(slot().x_low, 3770);  // one step beyond the last ordinate (3780)
  std::string title(slot().title);
  EXPECT_EQ(title.rfind("ACETONE, NEAT", 0), 0u) << title;

  std::string text = read_file("OUT.DX");
  EXPECT_NE(text.find("##YUNITS= TRANSMITTANCE\r\n"), std::string::npos);
  EXPECT_NE(text.find("##DELTAX= -10\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n3900 120 132 144"), std::string::npos) << "a line starts with its abscissa";
  EXPECT_EQ(text.substr(text.size() - 8), "##END=\r\n");
}

TEST_F(DxWriter, ReferenceParserDecodesTheSameSpectrum) {
  const char* reference = jcamp_reference_folder();
  if (reference == nullptr)
    GTEST_FAIL() << "the reference parser is not installed where TELVAN_JCAMP_REFERENCE says; run "
                    "scripts/setup_jcamp_reference.sh with that folder (scripts/test.sh does)";
  std::vector<int32_t> r = raw();
  ASSERT_EQ(write_dx_file("OUT.DX", contents(r)), 0);
  Reference got;
  ASSERT_TRUE(run_reference(reference, folder() + "/OUT.DX", got));
  ASSERT_EQ(got.y.size(), r.size());
  for (size_t i = 0; i < r.size(); ++i) {
    EXPECT_DOUBLE_EQ(got.x[i], 4000.0 - 10.0 * static_cast<double>(i)) << i;
    EXPECT_DOUBLE_EQ(got.y[i], r[i] / 256.0) << i;
  }
  EXPECT_DOUBLE_EQ(got.first_x, 4000);
  EXPECT_DOUBLE_EQ(got.last_x, 3780);
  EXPECT_EQ(got.units, "TRANSMITTANCE");
}

TEST_F(DxWriter, FailedWriteLeavesTheOldFileAndNothingElse) {
  std::vector<int32_t> r = raw();
  // The calls of a replacement: an existing file is the harder case.
  write_file("OUT.DX", "old contents\r\n");
  dos_fail_nth_write(0, DOS_ENOSPC);
  ASSERT_EQ(write_dx_file("OUT.DX", contents(r)), 0);
  const int calls = dos_write_calls();
  write_file("OUT.DX", "old contents\r\n");
  for (int nth = 1; nth <= calls; ++nth) {
    SCOPED_TRACE(nth);
    dos_fail_nth_write(nth, DOS_ENOSPC);
    int result = write_dx_file("OUT.DX", contents(r));
    dos_fail_nth_write(0, DOS_ENOSPC);
    std::string now = read_file("OUT.DX");
    if (result == 0) {
      EXPECT_EQ(now.rfind("##TITLE=", 0), 0u);  // a late failure the writer survived
      // Only the deletion of the replaced file may have failed: it stays
      // whole, under the name it was set aside with.
      if (exists("DXWRITE.OLD")) {
        EXPECT_EQ(read_file("DXWRITE.OLD"), "old contents\r\n");
        dos_delete("DXWRITE.OLD");
      }
    } else {
      EXPECT_EQ(now, "old contents\r\n");
    }
    EXPECT_EQ(files_in_folder(), 1);
    write_file("OUT.DX", "old contents\r\n");
  }
  DxFileContents empty{"x", false, 4000, 400, 1, {}};
  EXPECT_EQ(write_dx_file("EMPTY.DX", empty), -1);
  EXPECT_FALSE(exists("EMPTY.DX"));
}

}  // namespace
