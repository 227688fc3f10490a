// The browser's listing: entry kinds, the three orders, drives, the
// current-directory entry and the unwritable home folder.
#include <filesystem>
#include <fstream>

#include "files/files.h"
#include "tests/library/library_test_support.h"

namespace {

// One record of the listing file, decoded. The two kinds are the raw bytes at offsets 0 and 19,
// and the two texts are the NUL-terminated strings that follow them.
struct Listed {
  int name_kind;
  std::string name;
  int comment_kind;
  std::string description;
};

class ListingTest : public DosFolderTest {
 protected:
  std::filesystem::path other;

  void SetUp() override {
    DosFolderTest::SetUp();
    // D: maps to a sibling of the C: folder, not a folder inside it, so it cannot turn up as an
    // extra subdirectory in the C: listings.
    other = root.string() + "_d";
    std::filesystem::create_directories(other);
    std::string map = "C=" + root.string() + ";D=" + other.string();
    dos_set_drive_map(map.c_str());
    std::strcpy(ws.home_dir, "C:");
    write_file("C:\\B.DX", {});
    write_file("C:\\A.SP", {});
    write_file("C:\\LIB.DLB", {});
    write_file("C:\\OTHER.TXT", {});
    dos_mkdir("C:\\SUB");
    dos_mkdir("C:\\X.SP");
    dos_mkdir("C:\\SUB\\SPECTRA");
    dos_mkdir("C:\\SUB\\SPECTRA\\LONGNAME");
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing, so the base TearDown still
    // runs.
    std::filesystem::remove_all(other, ignored);
    DosFolderTest::TearDown();
  }

  // Builds a listing of the current directory and decodes MENU.MDJ. Any mode_byte but '*' is
  // passed as a one-character mode string, which build_listing must turn back into "*.*".
  std::vector<Listed> listing(char mode_byte = '*') {
    char mode[23] = "*.*";
    if (mode_byte != '*') {
      mode[0] = mode_byte;
      mode[1] = '\0';
    }
    int count = build_listing(mode);
    EXPECT_STREQ(mode, "*.*");
    std::vector<uint8_t> bytes = read_file("C:\\MENU.MDJ");
    EXPECT_EQ(bytes.size(), static_cast<size_t>(count) * 42);
    std::vector<Listed> out;
    // Records are 42 bytes: kind at 0, name at 1 to 18, comment kind at 19, description at 20 to
    // 41. The second record's name therefore starts at byte 43.
    for (size_t at = 0; at + 42 <= bytes.size(); at += 42) {
      const char* e = reinterpret_cast<const char*>(bytes.data() + at);
      out.push_back({bytes[at], e + 1, bytes[at + 19], e + 20});
    }
    EXPECT_FALSE(exists("C:\\MENU.~SR"));
    return out;
  }
};

std::vector<std::string> names(const std::vector<Listed>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name);
  return out;
}

TEST_F(ListingTest, NameOrderInTheRoot) {
  auto entries = listing();
  // No "." or ".." in a root; drives first, then folders, libraries, PE,
  // JCAMP and other files (the listing file itself among them: home is here).
  EXPECT_EQ(names(entries), (std::vector<std::string>{"C:", "D:", "SUB", "X.SP", "LIB.DLB", "A.SP",
                                                      "B.DX", "MENU.MDJ", "OTHER.TXT"}));
  EXPECT_EQ(entries[0].comment_kind, KIND_CURRENT_DRIVE);
  EXPECT_EQ(entries[0].description, "<CURRENT DRIVE>");
  EXPECT_EQ(entries[1].description, "<DRIVE>");
  EXPECT_EQ(entries[2].description, "<SUBDIRECTORY>");
  EXPECT_EQ(entries[3].name_kind, KIND_DIRECTORY);  // a folder named X.SP is a folder
  EXPECT_EQ(entries[4].description, "* LIBRARY *");
  EXPECT_EQ(entries[5].description, "- PE SPECTRA -");
  EXPECT_EQ(entries[6].description, "- JCAMP SPECTRA -");
  EXPECT_EQ(entries[8].name_kind, KIND_OTHER);
  EXPECT_EQ(entries[8].description, "");
}

TEST_F(ListingTest, CurrentAndParentDirectoryEntries) {
  ASSERT_EQ(dos_chdir("C:\\SUB"), 0);
  auto entries = listing();
  // The path entry sorts as text between "C:" and "D:". MENU.MDJ is absent because home is the
  // root, not SUB.
  EXPECT_EQ(names(entries), (std::vector<std::string>{"C:", "C:\\SUB", "D:", "..", "SPECTRA"}));
  EXPECT_EQ(entries[1].description, "<CURRENT DIRECTORY>");
  EXPECT_EQ(entries[3].description, "<PARENT DIRECTORY>");

  ASSERT_EQ(dos_chdir("C:\\SUB\\SPECTRA\\LONGNAME"), 0);  // 24 characters
  entries = listing();
  // The full path would overflow the 18-byte name field, so the middle folders shrink to "..".
  EXPECT_EQ(entries[1].name, "C:\\..\\LONGNAME");
}

TEST_F(ListingTest, TypeOrderPutsTheCurrentDriveAfterTheOthers) {
  auto entries = listing(LIST_BY_TYPE);
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "D:");
  EXPECT_EQ(entries[1].name, "C:");
  EXPECT_EQ(entries[2].name_kind, KIND_DIRECTORY);
}

TEST_F(ListingTest, UnwritableHomeGivesNoListing) {
  // The home folder does not exist, so the listing file cannot be created there and the count is
  // 0.
  std::strcpy(ws.home_dir, "C:\\NOSUCH");
  char mode[23] = "*.*";
  EXPECT_EQ(build_listing(mode), 0);
  EXPECT_FALSE(exists("C:\\NOSUCH\\MENU.MDJ"));
}

TEST_F(ListingTest, DrivesWithLabelAndUnmapped) {
  dos_set_volume_label(2, "DEMO");
  // Room for one 42-byte record for each of the 26 drive letters.
  std::vector<uint8_t> block(26 * 42);
  int count = list_drives(block.data());
  EXPECT_EQ(count, 2);  // only mapped letters
  EXPECT_STREQ(reinterpret_cast<const char*>(block.data() + 1), "C: DEMO");
  // Drives count from 0 for A:, so 2 is C:, which must still be current after the call.
  EXPECT_EQ(dos_get_drive(), 2);
  dos_set_volume_label(2, "");
}

}  // namespace
