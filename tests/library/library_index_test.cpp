// The library index and its stamp: building, the entries' fields, when the
// index counts as current, the sort offer and the failure paths.
#include "library_test_support.h"

namespace {

constexpr uint16_t KEY_Y = 0x1559;
constexpr uint16_t KEY_N = 0x314E;

class LibraryIndexTest : public DosFolderTest {
 protected:
  std::vector<RawRecord> records{ramp_record("ETH001", 50, "ethanol, liquid film"),
                                 ramp_record("BEN001", 60, "Benzene"),
                                 ramp_record("ACE001", 70, "acetone")};

  void SetUp() override {
    DosFolderTest::SetUp();
    write_file("C:\\LIB.DLB", library_bytes(records));
  }

  std::vector<std::string> index_names() {
    std::vector<uint8_t> bytes = read_file("C:\\LIB.LDJ");
    std::vector<std::string> names;
    for (size_t at = 0; at + 42 <= bytes.size(); at += 42)
      names.emplace_back(reinterpret_cast<const char*>(bytes.data() + at + 1));
    return names;
  }

  // The refresh asks its question only after a rebuild; an unused answer
  // is still waiting afterwards.
  bool refresh_rebuilt(uint16_t answer = KEY_N) {
    script_push_key(answer);
    refresh_library_index("LIB.DLB");
    bool asked = !bios_key_waiting();
    while (bios_key_waiting()) bios_read_key();
    return asked;
  }
};

TEST_F(LibraryIndexTest, BuildsEntriesInRecordOrder) {
  script_push_key(KEY_N);
  EXPECT_EQ(refresh_library_index("LIB.DLB"), 3);
  std::vector<uint8_t> bytes = read_file("C:\\LIB.LDJ");
  ASSERT_EQ(bytes.size(), 3u * 42);
  IndexEntry first;
  std::memcpy(&first, bytes.data(), 42);
  EXPECT_EQ(first.name_kind, 1);
  EXPECT_STREQ(first.name, "ETH001");
  const int32_t position = first.entry_position;  // a packed field: no reference to it
  EXPECT_EQ(position, entry_position_of(records, 0));
  EXPECT_EQ(first.comment_kind, 1);
  EXPECT_EQ(std::string(first.comment_key, 21), std::string("ETHANOL, LIQUID FILM\0", 21));
  EXPECT_EQ(first.end_byte, 0);
  EXPECT_EQ(index_names(), (std::vector<std::string>{"ETH001", "BEN001", "ACE001"}));

  std::vector<uint8_t> stamp = read_file("C:\\LIB.LCJ");
  ASSERT_EQ(stamp.size(), 4u);
  EXPECT_EQ(stamp[2] | (stamp[3] << 8), 3);
}

TEST_F(LibraryIndexTest, SortOfferAnsweredYesSortsByComment) {
  script_push_key(KEY_Y);
  EXPECT_EQ(refresh_library_index("LIB.DLB"), 3);
  EXPECT_EQ(index_names(), (std::vector<std::string>{"ACE001", "BEN001", "ETH001"}));
  EXPECT_FALSE(exists("C:\\LIB.~SR"));
  EXPECT_FALSE(refresh_rebuilt());  // a sorted index is current
}

TEST_F(LibraryIndexTest, WhenTheIndexCountsAsCurrent) {
  EXPECT_TRUE(refresh_rebuilt());
  EXPECT_FALSE(refresh_rebuilt());

  // Size and stamp disagree.
  std::vector<uint8_t> bytes = read_file("C:\\LIB.LDJ");
  std::vector<uint8_t> longer = bytes;
  longer.insert(longer.end(), 42, 0);
  write_file("C:\\LIB.LDJ", longer);
  EXPECT_TRUE(refresh_rebuilt());
  EXPECT_EQ(read_file("C:\\LIB.LDJ"), bytes);

  // Bytes beyond the last whole entry are not noticed.
  longer = bytes;
  longer.insert(longer.end(), 41, 0);
  write_file("C:\\LIB.LDJ", longer);
  EXPECT_FALSE(refresh_rebuilt());

  // The library's time word changed.
  int handle = dos_open("C:\\LIB.DLB", DOS_READWRITE);
  uint16_t time = 0, date = 0;
  dos_get_ftime(handle, &time, &date);
  dos_set_ftime(handle, static_cast<uint16_t>(time ^ 0x0020), date);
  dos_close(handle);
  EXPECT_TRUE(refresh_rebuilt());

  // The index is missing.
  dos_delete("C:\\LIB.LDJ");
  EXPECT_TRUE(refresh_rebuilt());
  EXPECT_EQ(index_names().size(), 3u);
}

TEST_F(LibraryIndexTest, NotALibraryLeavesNoIndexOrStamp) {
  write_file("C:\\TEXT.DLB", {'h', 'e', 'l', 'l', 'o', '\n'});
  EXPECT_EQ(refresh_library_index("TEXT.DLB"), 0);
  EXPECT_FALSE(exists("C:\\TEXT.LDJ"));
  EXPECT_FALSE(exists("C:\\TEXT.LCJ"));
  EXPECT_EQ(refresh_library_index("GONE.DLB"), 0);
}

TEST_F(LibraryIndexTest, FailedSortKeepsAWholeIndex) {
  std::strcpy(ws.home_dir, "C:\\NOSUCH");  // neither work file nor buckets can be written
  script_push_key(KEY_Y);
  EXPECT_EQ(refresh_library_index("LIB.DLB"), 3);
  EXPECT_EQ(index_names(), (std::vector<std::string>{"ETH001", "BEN001", "ACE001"}));
  EXPECT_FALSE(refresh_rebuilt());
}

}  // namespace

namespace {

// A library of more spectra than a 16-bit count holds: the list screen gets
// the full count, and the index counts as current on the next opening
// instead of being rebuilt (and the sort offered) every time.
TEST_F(LibraryIndexTest, LibraryOfMoreThan32767SpectraStaysCurrent) {
  const int many = 40000;
  std::vector<RawRecord> big;
  big.reserve(many);
  for (int i = 0; i < many; ++i) big.push_back(ramp_record("R" + std::to_string(i % 100000), 1));
  write_file("C:\\LIB.DLB", library_bytes(big));
  script_push_key(KEY_N);
  char source[] = "LIB.DLB";
  EXPECT_EQ(library_listing(source), many);
  std::vector<uint8_t> stamp = read_file("C:\\LIB.LCJ");
  ASSERT_EQ(stamp.size(), 4u);
  EXPECT_EQ(static_cast<int16_t>(stamp[2] | (stamp[3] << 8)), static_cast<int16_t>(many));
  EXPECT_FALSE(refresh_rebuilt());
  EXPECT_EQ(library_listing(source), many);
}

}  // namespace
