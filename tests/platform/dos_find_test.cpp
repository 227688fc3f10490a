// Directory search: attribute masks, wildcards, `.` and `..`, the volume
// label, and things on disk that are not files.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>
#include <map>

#include "tests/platform/dos_fixture.h"

namespace {

// Builds a small folder on the host that serves as drive C and looks at it through the DOS calls:
// searches by pattern and attribute mask, then the attributes, opening and deleting of what was
// found. The host names are in mixed case, one starts with a dot, and a fifo and a socket lie
// among them, so each test also sees how host entries turn into DOS names or stay out of the
// listing. A search keeps its place in its DosFind record, which has to be the same object from
// dos_find_first to the last dos_find_next.
class DosFindTest : public DosDrives {
 protected:
  void SetUp() override {
    // The base set-up comes first because write_host and host need its drives.
    DosDrives::SetUp();
    write_host("plain.txt", "12345");
    write_host("B.SP", "");
    write_host(".dot", "");
    write_host("DIR/inner.dx", "");
    ASSERT_EQ(mkfifo(host("fifo").c_str(), 0666), 0);
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = host("sock");
    // sun_path is a short fixed array and strcpy does not check its size; a long scratch path must
    // stop here. Strictly less leaves room for the closing zero.
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Closing the descriptor does not remove the socket's entry, so it stays in the folder for the
    // searches to meet.
    close(s);
  }
};

using Names = std::vector<std::string>;

TEST_F(DosFindTest, AttributeMasksAndPatterns) {
  struct Case {
    const char* pattern;
    int attributes;
    Names names;
  };
  // Names are compared in order, not as a set. The mask adds hidden entries and directories to the
  // ordinary files; 0x37 asks for both but lacks the label bit, 0x08.
  const Case cases[] = {
      {"C:\\*.*", 0, {"B.SP", "PLAIN.TXT"}},
      {"C:\\*.*", FA_DIREC, {"B.SP", "DIR", "PLAIN.TXT"}},              // no . or .. at a root
      {"C:\\*.*", FA_HIDDEN, {"DOT~1", "B.SP", "PLAIN.TXT"}},
      {"C:\\*.*", 0x37, {"DOT~1", "B.SP", "DIR", "PLAIN.TXT"}},
      {"C:\\*.SP", 0x37, {"B.SP"}},
      {"C:\\P?AIN.*", 0, {"PLAIN.TXT"}},
      {"C:\\plain.txt", 0, {"PLAIN.TXT"}},
      {"C:\\PLAIN", 0, {}},                                               // no extension: no match
      {"C:\\*", FA_DIREC, {"DIR"}},                                       // `*` alone: names without extension
      {"C:\\DIR\\*.*", FA_DIREC, {".", "..", "INNER.DX"}},
      {"C:\\DIR\\*.*", 0, {"INNER.DX"}},
      {"C:\\DIR\\..", FA_DIREC, {".."}},
      {"C:\\NOSUCH\\*.*", 0x37, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + std::to_string(c.attributes));
    EXPECT_EQ(find_all(c.pattern, c.attributes), c.names);
  }
}

TEST_F(DosFindTest, RecordsCarryAttributesSizeAndTime) {
  // Taking away every write permission on the host is what makes the file read-only to DOS.
  std::filesystem::permissions(host("B.SP"), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  DosFind f;
  std::map<std::string, DosFind> records;
  // Each record is copied into the map under its DOS name; the copies are only read, never used to
  // go on searching.
  for (int rc = dos_find_first("C:\\*.*", 0x37, &f); rc == 0; rc = dos_find_next(&f)) records[f.name] = f;
  EXPECT_EQ(records["PLAIN.TXT"].attributes, FA_ARCH);
  EXPECT_EQ(records["PLAIN.TXT"].size, 5u);
  EXPECT_EQ(records["B.SP"].attributes, FA_ARCH | FA_RDONLY);
  EXPECT_EQ(records["DOT~1"].attributes, FA_ARCH | FA_HIDDEN);
  EXPECT_EQ(records["DIR"].attributes, FA_DIREC);
  EXPECT_GE(dos_date_year(records["PLAIN.TXT"].date), 2024);
  EXPECT_EQ(dos_get_attributes("C:\\b.sp"), FA_ARCH | FA_RDONLY);
  EXPECT_EQ(dos_get_attributes("C:\\DIR"), FA_DIREC);
  // A read-only file is neither written nor deleted.
  EXPECT_EQ(dos_open("C:\\B.SP", DOS_WRITE), -1);
  // The error checked next is the one this delete leaves, not that of the failed open.
  EXPECT_EQ(dos_delete("C:\\B.SP"), -1);
  EXPECT_EQ(dos_last_error(), DOS_EACCES);
}

TEST_F(DosFindTest, VolumeLabelAlone) {
  DosFind f;
  // FA_LABEL alone asks for the label and nothing else: the files in the root match the pattern,
  // yet the search finds nothing until a label is set.
  EXPECT_EQ(dos_find_first("C:\\*.*", FA_LABEL, &f), -1);
  EXPECT_EQ(dos_last_error(), DOS_ENOENT);
  // Drives count from 0 for A, so 2 is C.
  dos_set_volume_label(2, "Spectra");
  ASSERT_EQ(dos_find_first("C:\\*.*", FA_LABEL, &f), 0);
  EXPECT_STREQ(f.name, "SPECTRA");
  EXPECT_EQ(f.attributes, FA_LABEL);
  EXPECT_EQ(dos_find_next(&f), -1);
  // The 12 characters are cut to INFRARED_LI, then split after the eighth: INFRARED._LI.
  dos_set_volume_label(2, "INFRARED_LIB");   // 11 characters at most, shown as 8.3
  ASSERT_EQ(dos_find_first("*.*", FA_LABEL, &f), 0);
  EXPECT_STREQ(f.name, "INFRARED._LI");
  EXPECT_EQ(find_all("D:\\*.*", FA_LABEL), Names{});
}

TEST_F(DosFindTest, PipesAndSocketsAreNeitherListedNorOpened) {
  for (const char* name : {"C:\\FIFO", "C:\\SOCK"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(dos_open(name, DOS_READ), -1);   // must not block on the fifo
    EXPECT_EQ(dos_last_error(), DOS_EACCES);
    EXPECT_EQ(dos_create(name, 0), -1);
    EXPECT_EQ(dos_get_attributes(name), -1);
    EXPECT_EQ(dos_delete(name), -1);
  }
  // The refused delete must have left the fifo on the host.
  EXPECT_TRUE(std::filesystem::exists(host("fifo")));
}

// A search left unfinished costs nothing, and searches run side by side.
TEST_F(DosFindTest, NestedAndAbandonedSearches) {
  // None of these searches is closed or run to its end, and the hundredth must still start.
  for (int i = 0; i < 100; ++i) {
    DosFind abandoned;
    ASSERT_EQ(dos_find_first("C:\\*.*", 0, &abandoned), 0);
  }
  DosFind outer, inner;
  ASSERT_EQ(dos_find_first("C:\\*.*", FA_DIREC, &outer), 0);
  EXPECT_STREQ(outer.name, "B.SP");
  ASSERT_EQ(dos_find_first("C:\\DIR\\*.*", 0, &inner), 0);
  EXPECT_STREQ(inner.name, "INNER.DX");
  ASSERT_EQ(dos_find_next(&outer), 0);
  EXPECT_STREQ(outer.name, "DIR");
  DosFind copy = outer;   // a copy does not carry on someone else's search
  // The failed call on the copy must not move the outer search either: its next name is still
  // PLAIN.TXT, not the end.
  EXPECT_EQ(dos_find_next(&copy), -1);
  ASSERT_EQ(dos_find_next(&outer), 0);
  EXPECT_STREQ(outer.name, "PLAIN.TXT");
  dos_find_close(&outer);
  // PLAIN.TXT was the last name anyway, so this checks that a closed record reports the end and
  // can still be passed in.
  EXPECT_EQ(dos_find_next(&outer), -1);
}

}  // namespace
