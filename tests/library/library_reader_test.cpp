// The library reader in loading mode: the header check, the record scan,
// the window and thinning, the ordinate rules, the title and the guards
// against truncated and empty records.
#include "library_test_support.h"

namespace {

class LibraryReaderTest : public DosFolderTest {
 protected:
  SpectrumSlot& slot = ws.slots[0];

  int16_t load(const std::vector<RawRecord>& records, size_t which, int16_t high = 4400,
               int16_t low = 200) {
    write_file("C:\\LIB.DLB", library_bytes(records));
    return read_library(high, low, 0, "LIB.DLB", entry_position_of(records, which), 1);
  }
};

TEST_F(LibraryReaderTest, HeaderIsCheckedInAnyCase) {
  std::vector<RawRecord> records{ramp_record("AAA", 10)};
  write_file("C:\\LOW.DLB", library_bytes(records, "disp\r\n"));
  EXPECT_EQ(read_library(4400, 200, 0, "LOW.DLB", entry_position_of(records, 0, "disp\r\n"), 1), 0);
  EXPECT_EQ(slot.n_samples, 10);

  write_file("C:\\SHORT.DLB", library_bytes(records, "DIS\nP\r\n"));
  EXPECT_EQ(read_library(4400, 200, 0, "SHORT.DLB", 20, 1), -1);
  EXPECT_EQ(read_library(4400, 200, 0, "MISSING.DLB", 20, 1), -1);
}

TEST_F(LibraryReaderTest, LoadsRecordAndSetsSourceAndEntry) {
  std::vector<RawRecord> records{ramp_record("FIRST", 100), ramp_record("SECOND", 120)};
  ASSERT_EQ(load(records, 1), 0);
  EXPECT_EQ(slot.n_samples, 120);
  EXPECT_EQ(library_entry[0], entry_position_of(records, 1));
  EXPECT_STREQ(source_path[0], "C:\\LIB.DLB");
  EXPECT_FLOAT_EQ(slot.x_high, 4000.0f);
  EXPECT_FLOAT_EQ(slot.x_low, 3880.0f);
  EXPECT_EQ(slot.samples[0], 1);
  EXPECT_EQ(slot.samples[119], 120);
  EXPECT_EQ(slot.line_style, 1);
  EXPECT_FLOAT_EQ(slot.y_scale, 1.0f);
}

TEST_F(LibraryReaderTest, TitleKeepsThirtyFiveCommentCharacters) {
  RawRecord r = ramp_record("ab12cd", 10, "twenty characters...");
  ASSERT_EQ(load({r}, 0), 0);
  EXPECT_STREQ(slot.title, "TWENTY CHARACTERS...                AB12CD ");
  RawRecord longer = ramp_record("NAME", 10, std::string(50, 'x'));
  ASSERT_EQ(load({longer}, 0), 0);
  EXPECT_STREQ(slot.title, (std::string(35, 'X') + " NAME   ").c_str());
}

TEST_F(LibraryReaderTest, ThinningByWindowSize) {
  struct Case {
    int points;
    int16_t high, low;
    int expected_samples;
  } cases[] = {
      {250, 4400, 200, 250},  // every ordinate kept
      {251, 4400, 200, 125},  // every second
      {500, 4400, 200, 250},
      {3601, 4400, 200, 240},
      {400, 3900, 3900, 0},  // a window of no width
      {400, 3000, 2000, 0},  // a window beside the record
  };
  for (const Case& c : cases) {
    ASSERT_EQ(load({ramp_record("R", c.points)}, 0, c.high, c.low), 0) << c.points;
    EXPECT_EQ(slot.n_samples, c.expected_samples) << c.points << " " << c.high << "-" << c.low;
  }
  // No samples: the empty scale is left as it is.
  EXPECT_EQ(slot.y_min, 255);
  EXPECT_EQ(slot.y_max, 1);
}

TEST_F(LibraryReaderTest, WindowInsideTheRecordSkipsOrdinates) {
  ASSERT_EQ(load({ramp_record("R", 400)}, 0, 3900, 3800), 0);
  EXPECT_FLOAT_EQ(slot.x_high, 3900.0f);
  EXPECT_FLOAT_EQ(slot.x_low, 3800.0f);
  EXPECT_EQ(slot.n_samples, 100);
  EXPECT_EQ(slot.samples[0], 101);  // ordinate 100
}

// Ordinate k of a record lies at first - k * (first - last) / N; a sample
// drawn at x_high - i * (x_high - x_low) / n_samples must be drawn there.
// The ramp's bytes (1 + k % 255) say which ordinate each sample is.
TEST_F(LibraryReaderTest, SamplesAreDrawnAtTheirOwnOrdinates) {
  RawRecord r = ramp_record("POS", 3000);
  r.first = 3999;
  r.last = 401;
  const double spacing = (3999.0 - 401.0) / 3000;
  struct Window {
    int16_t high, low;
  } windows[] = {{4400, 200}, {3000, 1000}, {2345, 1234}, {1703, 1650}, {3999, 3990}};
  for (const Window& w : windows) {
    SCOPED_TRACE(testing::Message() << w.high << "-" << w.low);
    ASSERT_EQ(load({r}, 0, w.high, w.low), 0);
    ASSERT_GT(slot.n_samples, 0);
    const double drawn_step = (slot.x_high - slot.x_low) / slot.n_samples;
    for (int i = 0; i < slot.n_samples; ++i) {
      const double k = (3999.0 - (slot.x_high - i * drawn_step)) / spacing;
      ASSERT_NEAR(k, std::round(k), 0.05) << "sample " << i;
      ASSERT_EQ(slot.samples[i], 1 + std::lround(k) % 255) << "sample " << i;
    }
  }
}

TEST_F(LibraryReaderTest, OrdinateRules) {
  RawRecord zero = ramp_record("Z", 5);
  zero.ordinates = {0, 50, 0, 200, 100};
  ASSERT_EQ(load({zero}, 0), 0);
  EXPECT_EQ(slot.samples[0], 1);
  EXPECT_EQ(slot.samples[2], 1);
  EXPECT_EQ(slot.y_min, 1);
  EXPECT_EQ(slot.y_max, 200);

  RawRecord flat = ramp_record("F", 40);
  flat.ordinates.assign(40, 100);
  ASSERT_EQ(load({flat}, 0), 0);
  EXPECT_EQ(slot.y_min, 1);
  EXPECT_EQ(slot.y_max, 255);

  ws.transmittance_mode = 0;
  ASSERT_EQ(load({zero}, 0), 0);
  EXPECT_EQ(slot.y_min, 0);
  EXPECT_EQ(slot.samples[3], 0);    // the most light is the least absorbance
  EXPECT_GE(slot.samples[0], 254);  // the least light the most
}

TEST_F(LibraryReaderTest, ScanSkipsDeletedRecordsAndFalseMarkers) {
  RawRecord deleted = ramp_record("DEL", 30);
  deleted.name = std::string(1, '\0') + "DEL";
  std::vector<RawRecord> records{deleted, ramp_record("LIVE", 20)};
  ASSERT_EQ(load(records, 0), 0);  // asked for the deleted one: the next live record
  EXPECT_EQ(slot.n_samples, 20);
  EXPECT_EQ(library_entry[0], entry_position_of(records, 1));

  // 03 03 00 00 NAME: the second 03 is consumed by the first zero test.
  std::vector<uint8_t> bytes = library_bytes({});
  std::vector<uint8_t> fake;
  append_record(fake, ramp_record("FAKE", 10));
  bytes.push_back(0x03);
  bytes.insert(bytes.end(), fake.begin(), fake.end());
  write_file("C:\\FAKE.DLB", bytes);
  EXPECT_EQ(read_library(4400, 200, 0, "FAKE.DLB", 10, 1), -1);  // no record at all
  int index = dos_create("C:\\FAKE.LDJ", FA_ARCH);
  EXPECT_EQ(build_library_index("FAKE.DLB", index), 0);
  dos_close(index);
}

// Loading mode that reaches the end of the file without a record fails and
// leaves the slot's spectrum as it was, so that nobody counts it as loaded.
TEST_F(LibraryReaderTest, NoRecordAtThePositionIsAFailure) {
  std::vector<RawRecord> records{ramp_record("ONE", 10), ramp_record("TWO", 20)};
  std::vector<uint8_t> bytes = library_bytes(records);
  write_file("C:\\LIB.DLB", bytes);
  struct Case {
    const char* what;
    int32_t position;
  } cases[] = {
      {"past the last record", entry_position_of(records, 1) + 200},
      {"beyond the end of the file", static_cast<int32_t>(bytes.size()) + 500},
  };
  for (const Case& c : cases) {
    std::strcpy(slot.title, "KEPT");
    slot.n_samples = 7;
    slot.samples[0] = 77;
    EXPECT_EQ(read_library(4400, 200, 0, "LIB.DLB", c.position, 1), -1) << c.what;
    EXPECT_STREQ(slot.title, "KEPT") << c.what;
    EXPECT_EQ(slot.n_samples, 7) << c.what;
    EXPECT_EQ(slot.samples[0], 77) << c.what;
  }
  EXPECT_EQ(read_library(4400, 200, 0, "LIB.DLB", entry_position_of(records, 1), 1), 0);
}

// A record whose last ordinate byte is 0x03 followed by the record asked
// for: the bytes 03 03 00 00 must not hide it from a load by its position
// (the wrong spectrum would open, or be reloaded after a zoom).
TEST_F(LibraryReaderTest, OrdinateByteThreeBeforeARecordDoesNotHideIt) {
  RawRecord first = ramp_record("FIRST", 200);
  first.ordinates.back() = 0x03;
  std::vector<RawRecord> records{first, ramp_record("SECOND", 20), ramp_record("THIRD", 30)};
  write_file("C:\\LIB.DLB", library_bytes(records));
  ASSERT_EQ(read_library(4400, 200, 0, "LIB.DLB", entry_position_of(records, 1), 1), 0);
  EXPECT_EQ(slot.n_samples, 20);
  EXPECT_EQ(library_entry[0], entry_position_of(records, 1));
}

TEST_F(LibraryReaderTest, EntryPositionBelowBackoffFindsFirstRecord) {
  ASSERT_EQ(load({ramp_record("ONE", 10), ramp_record("TWO", 20)}, 0), 0);
  write_file("C:\\LIB.DLB", library_bytes({ramp_record("ONE", 10)}));
  EXPECT_EQ(read_library(4400, 200, 0, "LIB.DLB", 5, 1), 0);
  EXPECT_EQ(slot.n_samples, 10);
}

TEST_F(LibraryReaderTest, WaitingKeyStopsAtOnceAndIsConsumed) {
  std::strcpy(slot.title, "KEPT");
  write_file("C:\\LIB.DLB", library_bytes({ramp_record("ONE", 10)}));
  script_push_key(0x3920);
  EXPECT_EQ(read_library(4400, 200, 0, "LIB.DLB", 20, 1), 2);
  EXPECT_FALSE(bios_key_waiting());
  EXPECT_STREQ(slot.title, "KEPT");
}

TEST_F(LibraryReaderTest, TruncatedRecordIsCutAtTheEndOfTheFile) {
  RawRecord r = ramp_record("CUT", 300);
  std::vector<RawRecord> records{r};
  std::vector<uint8_t> bytes = library_bytes(records);
  bytes.resize(bytes.size() - 200);  // 100 ordinates left
  write_file("C:\\CUT.DLB", bytes);
  ASSERT_EQ(read_library(4400, 200, 0, "CUT.DLB", entry_position_of(records, 0), 1), 0);
  EXPECT_EQ(slot.n_samples, 100);
  EXPECT_FLOAT_EQ(slot.x_high, 4000.0f);
  EXPECT_FLOAT_EQ(slot.x_low, 3900.0f);
  EXPECT_EQ(slot.samples[99], 100);

  // The index lists it; a record cut inside its fixed fields is not listed.
  bytes.resize(bytes.size() - 100 - 50);
  write_file("C:\\CUT2.DLB", bytes);
  int index = dos_create("C:\\CUT2.LDJ", FA_ARCH);
  EXPECT_EQ(build_library_index("CUT.DLB", index), 1);
  EXPECT_EQ(build_library_index("CUT2.DLB", index), 0);
  dos_close(index);
}

TEST_F(LibraryReaderTest, RecordsWithoutPointsAreNotLoadedOrListed) {
  RawRecord empty{"EMPTY", 0, 4000, 400, "NOTHING", {}};
  RawRecord negative{"NEG", -5, 4000, 400, "NOTHING", {}};
  std::vector<RawRecord> records{empty, negative, ramp_record("GOOD", 10)};
  write_file("C:\\LIB.DLB", library_bytes(records));
  EXPECT_EQ(read_library(4400, 200, 0, "LIB.DLB", entry_position_of(records, 0), 1), -1);
  int index = dos_create("C:\\LIB.LDJ", FA_ARCH);
  EXPECT_EQ(build_library_index("LIB.DLB", index), 1);
  dos_close(index);
  std::vector<uint8_t> entries = read_file("C:\\LIB.LDJ");
  ASSERT_EQ(entries.size(), 42u);
  EXPECT_STREQ(reinterpret_cast<const char*>(entries.data() + 1), "GOOD  ");
}

TEST_F(LibraryReaderTest, NoBufferMemoryIsRefused) {
  write_file("C:\\LIB.DLB", library_bytes({ramp_record("ONE", 10)}));
  heap_set_free_bytes(1000);  // nothing left above the reserve
  EXPECT_EQ(read_library(4400, 200, 0, "LIB.DLB", 20, 1), -1);
}

}  // namespace
