// The external sort of index files: bucket order, the arrival-order check,
// the recursion of buckets larger than memory, the exchange sort's order and
// the failure paths.
#include <algorithm>
#include <filesystem>

#include "library_test_support.h"

namespace {

// A 42-byte entry with the key at offset 20 and a tag at offset 1 to tell
// records with equal keys apart.
std::vector<uint8_t> entry(const std::string& key, const std::string& tag = "") {
  std::vector<uint8_t> e(INDEX_ENTRY_SIZE, 0);
  e[0] = 1;
  std::memcpy(e.data() + 1, tag.data(), std::min<size_t>(tag.size(), 12));
  e[19] = 1;
  std::memcpy(e.data() + 20, key.data(), std::min<size_t>(key.size(), 22));
  return e;
}

std::string key_of(const uint8_t* e) { return std::string(reinterpret_cast<const char*>(e + 20), strnlen(reinterpret_cast<const char*>(e + 20), 21)); }
std::string tag_of(const uint8_t* e) { return std::string(reinterpret_cast<const char*>(e + 1), strnlen(reinterpret_cast<const char*>(e + 1), 12)); }

class IndexSortTest : public DosFolderTest {
 protected:
  // Sorts the entries by their comment key; returns the output's records.
  std::vector<std::vector<uint8_t>> sort_entries(const std::vector<std::vector<uint8_t>>& entries,
                                                 int* result = nullptr) {
    std::vector<uint8_t> bytes;
    for (const auto& e : entries) bytes.insert(bytes.end(), e.begin(), e.end());
    write_file("C:\\IDX.LDJ", bytes);
    int output = dos_create("C:\\OUT.~SR", FA_ARCH);
    EXPECT_GE(output, 0);
    int r = sort_index_file("C:\\IDX.LDJ", output, INDEX_ENTRY_SIZE, 20, 21);
    dos_close(output);
    if (result) *result = r;
    std::vector<uint8_t> out = read_file("C:\\OUT.~SR");
    std::vector<std::vector<uint8_t>> records;
    for (size_t at = 0; at + INDEX_ENTRY_SIZE <= out.size(); at += INDEX_ENTRY_SIZE)
      records.emplace_back(out.begin() + at, out.begin() + at + INDEX_ENTRY_SIZE);
    return records;
  }

  // Only the input, the output and files the test made are left.
  std::vector<std::string> bucket_files() const {
    std::vector<std::string> found;
    for (const auto& f : std::filesystem::directory_iterator(root)) {
      std::string name = f.path().filename().string();
      if (name.find(".~") != std::string::npos && name != "OUT.~SR") found.push_back(name);
    }
    return found;
  }
};

std::vector<std::string> keys(const std::vector<std::vector<uint8_t>>& records) {
  std::vector<std::string> out;
  for (const auto& r : records) out.push_back(key_of(r.data()));
  return out;
}

TEST_F(IndexSortTest, SortsByKeyConsumesSourceAndLeavesNoBuckets) {
  int result = -9;
  auto out = sort_entries({entry("ETHANOL"), entry("BENZENE"), entry("ACETONE"), entry("BUTANE")}, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(keys(out), (std::vector<std::string>{"ACETONE", "BENZENE", "BUTANE", "ETHANOL"}));
  EXPECT_FALSE(exists("C:\\IDX.LDJ"));
  EXPECT_TRUE(bucket_files().empty());
}

TEST_F(IndexSortTest, OrderingEdgeCases) {
  struct Case {
    const char* what;
    std::vector<std::string> input;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"empty source", {}, {}},
      {"one record", {"ONLY"}, {"ONLY"}},
      {"a shorter key precedes its extension", {"ABC", "AB", "B", "A"}, {"A", "AB", "ABC", "B"}},
      {"bytes above 0x7F after letters", {"\xC4X", "ZZ", "\x80", "A"}, {"A", "ZZ", "\x80", "\xC4X"}},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<uint8_t>> entries;
    for (const auto& k : c.input) entries.push_back(entry(k));
    EXPECT_EQ(keys(sort_entries(entries)), c.expected) << c.what;
    EXPECT_TRUE(bucket_files().empty()) << c.what;
  }
}

TEST_F(IndexSortTest, KeysEqualUpToNulKeepArrivalOrder) {
  auto a = entry("SAME", "first");
  auto b = entry("SAME", "second");
  a[25] = 'X';  // differs only after the key's NUL
  b[25] = 'A';
  auto out = sort_entries({entry("Z"), a, b});
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(tag_of(out[0].data()), "first");
  EXPECT_EQ(tag_of(out[1].data()), "second");
}

// Intended: the in-memory exchange sort is not stable.
TEST_F(IndexSortTest, ExchangeSortOrderOfEqualKeys) {
  // One bucket at the first position, sorted in memory.
  auto out = sort_entries({entry("XB", "B1"), entry("XB", "B2"), entry("XA", "A")});
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(tag_of(out[0].data()), "A");
  EXPECT_EQ(tag_of(out[1].data()), "B2");
  EXPECT_EQ(tag_of(out[2].data()), "B1");
}

TEST_F(IndexSortTest, LeftoverBucketIsEmptiedBeforeUse) {
  // A bucket of "A" at position 0 left behind by an interrupted sort.
  write_file("C:\\00000065.~00", entry("AAAA-STALE"));
  auto out = sort_entries({entry("ALPHA"), entry("BETA")});
  EXPECT_EQ(keys(out), (std::vector<std::string>{"ALPHA", "BETA"}));
  EXPECT_FALSE(exists("C:\\00000065.~00"));
}

TEST_F(IndexSortTest, BucketsLargerThanMemoryAreSortedByRecursion) {
  heap_set_free_bytes(3000);  // about 45 records a buffer
  std::mt19937 random(7);
  std::vector<std::vector<uint8_t>> entries;
  std::vector<std::string> expected;
  for (int i = 0; i < 600; ++i) {
    // Long shared prefixes force distribution at deeper positions.
    std::string k = std::string("AC") + char('A' + random() % 3) + "ETONE" + char('A' + random() % 26) +
                    std::to_string(random() % 1000);
    entries.push_back(entry(k, std::to_string(i)));
    expected.push_back(k);
  }
  // A sorted run arriving in order takes the copy path.
  for (int i = 0; i < 100; ++i) {
    std::string k = "Z" + std::to_string(1000 + i);
    entries.push_back(entry(k));
    expected.push_back(k);
  }
  std::sort(expected.begin(), expected.end());
  int result = -9;
  auto out = sort_entries(entries, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(keys(out), expected);
  EXPECT_TRUE(bucket_files().empty());
}

TEST_F(IndexSortTest, MissingSourceAnswersMinusTwo) {
  int output = dos_create("C:\\OUT.~SR", FA_ARCH);
  EXPECT_EQ(sort_index_file("C:\\NONE.LDJ", output, INDEX_ENTRY_SIZE, 20, 21), -2);
  dos_close(output);
}

TEST_F(IndexSortTest, FailedOutputWriteIsReported) {
  std::vector<uint8_t> bytes;
  for (const char* k : {"B", "A", "C"}) {
    auto e = entry(k);
    bytes.insert(bytes.end(), e.begin(), e.end());
  }
  write_file("C:\\IDX.LDJ", bytes);
  write_file("C:\\OUT.~SR", {});
  int read_only = dos_open("C:\\OUT.~SR", DOS_READ);
  ASSERT_GE(read_only, 0);
  EXPECT_EQ(sort_index_file("C:\\IDX.LDJ", read_only, INDEX_ENTRY_SIZE, 20, 21), -1);
  dos_close(read_only);
  EXPECT_TRUE(bucket_files().empty());
}

TEST_F(IndexSortTest, BucketsThatCannotBeWrittenKeepTheSource) {
  std::vector<uint8_t> bytes = entry("B");
  write_file("C:\\IDX.LDJ", bytes);
  int output = dos_create("C:\\OUT.~SR", FA_ARCH);
  std::strcpy(ws.home_dir, "C:\\NOSUCH");  // no folder for the buckets
  EXPECT_EQ(sort_index_file("C:\\IDX.LDJ", output, INDEX_ENTRY_SIZE, 20, 21), -1);
  dos_close(output);
  EXPECT_EQ(read_file("C:\\IDX.LDJ"), bytes);
}

}  // namespace
