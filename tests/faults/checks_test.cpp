// Values and names from outside checked as typed ones are: the range and
// tolerance of TELVAN.CNF in the program and in its editor, device names
// as the editor's file, and the library builder's names, comments and the
// cause of each of its failures.
#include "tests/faults/tools_support.h"
#include "tests/library/library_test_support.h"

namespace {

namespace fs = std::filesystem;

// Packs each value as two bytes, low byte first, the layout of TELVAN.CNF: 4000 is 0x0FA0 and
// becomes A0 0F. Only the low 16 bits are kept, so -5 becomes FB FF.
std::string words(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>((v >> 8) & 0xFF);
  }
  return bytes;
}

class ConfigurationRead : public DosFolderTest {};

// Range and tolerance are judged apart. An inverted range falls back to 4400-200 but keeps its
// tolerance of 10, while a tolerance of 0 or 1001 becomes 25 and leaves the range alone. A low end
// of 0 and a tolerance of 1000 are still accepted.
TEST_F(ConfigurationRead, RangesThatAreNoRangeAndToleranceOutOfBoundsGiveTheDefaults) {
  struct Case {
    const char* what;
    std::string bytes;
    float high, low;
    int tolerance;
    bool refused;
  } cases[] = {
      {"good", words({4000, 400, 10}), 4000, 400, 10, false},
      {"inverted", words({400, 4000, 10}), 4400, 200, 10, true},
      {"empty", words({1000, 1000, 10}), 4400, 200, 10, true},
      {"below zero", words({4000, -5, 10}), 4400, 200, 10, true},
      {"random bytes", std::string("\xB2\xB4\xE3\x80\xFF\xFF", 6), 4400, 200, 25, true},
      {"no tolerance", words({4000, 0, 0}), 4000, 0, 25, true},
      {"tolerance too large", words({4000, 400, 1001}), 4000, 400, 25, true},
      {"largest tolerance", words({4000, 400, 1000}), 4000, 400, 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // These values are neither in the table nor defaults, so a field that the reader leaves unset
    // fails the comparison.
    ws.range_high = 1234, ws.range_low = 567, ws.peak_tolerance = 9;
    write_file("C:\\TELVAN.CNF", std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
    clear_device();
    // A refused value is no failed read: the result is 0 in either case, and only the status line
    // tells them apart.
    EXPECT_EQ(read_configuration(), 0);
    EXPECT_FLOAT_EQ(ws.range_high, c.high);
    EXPECT_FLOAT_EQ(ws.range_low, c.low);
    EXPECT_EQ(ws.peak_tolerance, c.tolerance);
    // A refusal is said on the status line, in the error colours.
    int red = 0;
    const uint8_t* screen = framebuffer();
    for (int y = get_max_y() - 30; y <= get_max_y(); ++y)
      for (int x = 0; x <= get_max_x(); ++x) red += screen[y * 640 + x] == LIGHTRED;
    // Checked both ways: an accepted file must not bring up the message either. The threshold lets
    // a few stray pixels in the bottom 31 rows pass.
    EXPECT_EQ(red > 1000, c.refused);
  }
}

TEST(ConfigurationEditor, ValuesOfACorruptFileAreReplacedByTheDefaults) {
  ScratchFolder scratch;
  spit(scratch.path() / "TELVAN.CNF", std::string("\xB2\xB4\xE3\x80\xFF\xFF", 6));
  // Drive C: is the scratch folder here, and the three empty input lines accept the values
  // offered, so the defaults end up in the file.
  const ToolRun run = run_tool("tvsetup", "'C:\\TELVAN.CNF'", scratch.path(), "", "TELVAN_DRIVES=C=.", "\n\n\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("Displayed range: 4400 to 200 cm-1"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("replaced by the defaults"), std::string::npos) << run.output;
  EXPECT_EQ(slurp(scratch.path() / "TELVAN.CNF"), words({4400, 200, 25}));
}

// A device name counts in either case, with an extension and without a drive. A name that merely
// begins like one, as CONFIG does with CON, is an ordinary file.
TEST(ConfigurationEditor, RefusesDeviceNames) {
  struct Case {
    const char* path;
    bool refused;
  } cases[] = {{"C:\\CON", true},      {"C:\\nul.cnf", true},    {"C:\\LPT1", true},
               {"COM1.TXT", true},     {"C:\\CLOCK$", true},     {"C:\\CONFIG.CNF", false},
               {"C:\\PRNTEST.CNF", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A new folder for each case, so that the emptiness check below proves that the refused run
    // created nothing.
    ScratchFolder scratch;
    const ToolRun run = run_tool("tvsetup", std::string("'") + c.path + "'", scratch.path(), "",
                                 "TELVAN_DRIVES=C=.", "\n\n\n");
    if (c.refused) {
      EXPECT_EQ(run.exit_code, 2) << run.output;
      EXPECT_NE(run.output.find("is the name of a device"), std::string::npos) << run.output;
      EXPECT_TRUE(fs::is_empty(scratch.path()));
    } else {
      EXPECT_EQ(run.exit_code, 0) << run.output;
    }
  }
}

// One library is built first and its bytes kept. Every case then runs in the same folder and must
// leave that library unchanged, even where it was the one to be replaced.
TEST(LibraryBuilder, EachRefusalAndFailureSaysItsCause) {
  ScratchFolder scratch;
  const fs::path& folder = scratch.path();
  spit(folder / "A.DX", small_dx_text("A SPECTRUM"));
  spit(folder / "NOTLIB.DLB", "hello\r\n");
  ASSERT_EQ(run_tool("dlbbuild", "OLD.DLB A.DX", folder).exit_code, 0);
  const std::string old_library = slurp(folder / "OLD.DLB");
  // Eight characters over the limit of 72: the builder shortens it and still succeeds, the one
  // case with exit code 0.
  const std::string long_comment(80, 'c');
  struct Case {
    const char* what;
    std::string arguments;
    std::string fail;
    int exit_code;
    std::string said;
  } cases[] = {
      {"empty name", "NEW.DLB A.DX --name ''", "", 1, "one to six printable characters"},
      {"name too long", "NEW.DLB A.DX --name ABCDEFG", "", 1, "one to six printable characters"},
      {"control character in the name", "NEW.DLB A.DX --name 'A\tB'", "", 1, "one to six printable characters"},
      {"line break in the comment", "NEW.DLB A.DX --comment 'two\nlines'", "", 1, "printable"},
      {"comment cut", "NEW.DLB A.DX --comment " + long_comment, "", 0, "cut to 72 characters"},
      {"append to a non-library", "--append NOTLIB.DLB A.DX", "", 1, "is not a library to append to"},
      {"missing folder", "NOSUCH/NEW.DLB A.DX", "", 1, "there is no folder"},
      {"full disk, replacing", "OLD.DLB A.DX --name OTHER", "1+", 1, "No space left on device"},
      {"full disk from the first record on", "OLD.DLB A.DX --name OTHER", "3+", 1, "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run = run_tool("dlbbuild", c.arguments, folder, c.fail);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    // Neither a message without a real cause nor an unrelated drive error may stand in for the
    // reason.
    EXPECT_EQ(run.output.find("Error 0"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Drive not ready"), std::string::npos) << run.output;
    EXPECT_EQ(slurp(folder / "OLD.DLB"), old_library);
    EXPECT_EQ(slurp(folder / "NOTLIB.DLB"), "hello\r\n");
    // A library made by one case must not be there for the next. Removing a file that does not
    // exist is no error.
    fs::remove(folder / "NEW.DLB");
  }
}

}  // namespace

namespace {

// Entry positions as a damaged index gives them, down to the lowest
// number (which once overflowed inside the reader): the reader answers,
// and what it loads is the library's record, never bytes from elsewhere.
TEST_F(ConfigurationRead, LibraryPositionsFromADamagedIndex) {
  RawRecord record{"ONE", 10, 4000, 3990, "THE ONE RECORD", std::vector<uint8_t>(10, 100)};
  write_file("C:\\LIB.DLB", library_bytes({record}));
  // Subtracting anything from INT32_MIN overflows, and so does subtracting more than 50 from
  // INT32_MIN + 50.
  for (int32_t position : {INT32_MIN, INT32_MIN + 50, -1, 3}) {
    SCOPED_TRACE(position);
    // Set again for each position, since a successful read replaces the title. After -1 the marker
    // must still be there.
    std::strcpy(ws.slots[0].title, "KEPT");
    const int16_t result = read_library(4400, 200, 0, "C:\\LIB.DLB", position, 1);
    ASSERT_TRUE(result == 0 || result == -1);
    if (result == 0) EXPECT_NE(std::string(ws.slots[0].title).find("THE ONE RECORD"), std::string::npos);
    else EXPECT_STREQ(ws.slots[0].title, "KEPT");
  }
}

}  // namespace
