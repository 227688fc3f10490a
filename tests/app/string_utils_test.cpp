/*
 * Checks the path and copy helpers with tables of inputs and local buffers, sharing no state
 * between tests. The extension is expected in upper case, from the first dot after the last
 * backslash, and the file kind checks are held to the same rule. A failing table row reports its
 * path.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/app.h"

TEST(GetExtension, TakesEverythingAfterTheFirstDotOfTheLastPart) {
  struct Case {
    const char* path;
    const char* extension;
  } cases[] = {
      {"spectra\\a.sp", "SP"}, {"NAME", ""},        {"X.TAR.GZ", "TAR.GZ"}, {"..", ""},
      {"A.B\\FILE", ""},       {"file.dx", "DX"},   {"C:\\LIB\\ir.dlb", "DLB"}, {".", ""},
      {"T.CAL", "CAL"},        {"name.", ""},
  };
  for (const auto& c : cases) {
    // The old text shows that an empty extension is really written to the buffer.
    char out[80] = "garbage";
    EXPECT_STREQ(get_extension(c.path, out), c.extension) << c.path;
  }
}

// The whole extension has to match: "A.SP.BAK" gives "SP.BAK", which is not "SP", and the dot in
// "DIR.SP\\X" belongs to a folder.
TEST(FileKindTests, CompareTheUpperCasedExtensionExactly) {
  struct Case {
    const char* path;
    int spectrum, library, computed;
  } cases[] = {
      {"A.SP", 1, 0, 0},  {"a.sp", 1, 0, 0},   {"A.DX", 1, 0, 0},  {"b.jdx", 1, 0, 0},
      {"C.JCM", 1, 0, 0}, {"A.SPC", 0, 0, 0},  {"IR.DLB", 0, 1, 0}, {"T.CAL", 0, 0, 1},
      {"", 0, 0, 0},      {"DIR.SP\\X", 0, 0, 0}, {"A.DXX", 0, 0, 0}, {"A.SP.BAK", 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_spectrum_file(c.path), c.spectrum) << c.path;
    EXPECT_EQ(is_library_file(c.path), c.library) << c.path;
    EXPECT_EQ(is_computed_result(c.path), c.computed) << c.path;
  }
  const std::string long_extension = "A." + std::string(200, 'S');
  EXPECT_EQ(is_spectrum_file(long_extension.c_str()), 0);
}

TEST(NameParts, StripExtensionAndFileNameOf) {
  char out[80];
  EXPECT_STREQ(strip_extension("NAME.SP", out), "NAME");
  EXPECT_STREQ(strip_extension("NAME", out), "NAME");
  EXPECT_STREQ(strip_extension("A.B.C", out), "A");
  EXPECT_STREQ(file_name_of(out, "C:\\DIR\\FILE.SP"), "FILE.SP");
  EXPECT_STREQ(file_name_of(out, "FILE.SP"), "FILE.SP");
  // A backslash in the first position is no separator.
  EXPECT_STREQ(file_name_of(out, "\\NAME"), "\\NAME");
  EXPECT_STREQ(file_name_of(out, "\\DIR\\NAME"), "NAME");
}

TEST(CopyRoutines, CopyStringReturnsLengthAndCopyBytesCopiesCount) {
  char out[16];
  EXPECT_EQ(copy_string("hello", out), 5);
  EXPECT_STREQ(out, "hello");
  char bytes[6] = "xxxxx";
  copy_bytes("ab", bytes, 2);
  // Only two bytes are replaced and no terminator is added, so the remaining x characters stay
  // visible.
  EXPECT_STREQ(bytes, "abxxx");
}
