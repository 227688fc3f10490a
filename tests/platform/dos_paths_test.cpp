// Path resolution, drives and current directories, and the 8.3 names.
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <map>
#include <set>

#include "tests/platform/dos_fixture.h"

namespace {

// Sets up a small tree on drive C: and checks how DOS paths are turned into host files. SetUp adds
// mixed-case names and three links to the fixture's empty folders, two leading out of the drive
// and one staying inside. The tests reach files through DOS opens, searches and directory changes,
// and compare the outcome with what was put on the host. Generated aliases are taken from a search
// and then opened, so listing and lookup must agree on them.
class DosPaths : public DosDrives {
 protected:
  void SetUp() override {
    DosDrives::SetUp();
    write_host("README.TXT", "readme");
    write_host("Spectra/Data.SP", "data");
    write_host("sub/deeper/x.dx", "x");
    std::filesystem::create_symlink("/etc", host("escape"));
    std::filesystem::create_symlink("/etc/hostname", host("hostname"));
    std::filesystem::create_symlink("Spectra", host("inside"));
  }
};

TEST_F(DosPaths, ResolvesInsideTheDriveOnly) {
  struct Case {
    const char* path;
    const char* content;   // nullptr: the open fails
    int error;
  };
  // A missing or unusable folder on the way gives DOS_ENOPATH, a last name that cannot be found
  // gives DOS_ENOENT. That is why a link that leads out reports the first when used as a folder
  // and the second when used as a file.
  const Case cases[] = {
      {"C:\\SPECTRA\\DATA.SP", "data", 0},
      {"c:/spectra/data.sp", "data", 0},
      {"spectra\\DATA.sp", "data", 0},
      {"\\SUB\\DEEPER\\.\\X.DX", "x", 0},
      {"C:\\SUB\\DEEPER\\..\\..\\README.TXT", "readme", 0},
      {"C:\\..\\..\\README.TXT", "readme", 0},            // `..` at the root stays there
      {"C:\\SUB\\..\\..\\..\\SPECTRA\\DATA.SP", "data", 0},
      {"C:\\INSIDE\\DATA.SP", "data", 0},                 // a link that stays inside is followed
      {"C:\\ESCAPE\\PASSWD", nullptr, DOS_ENOPATH},       // one that leads out is not
      {"C:\\HOSTNAME", nullptr, DOS_ENOENT},
      {"C:\\NOSUCH\\README.TXT", nullptr, DOS_ENOPATH},
      {"C:\\README.TXT\\X", nullptr, DOS_ENOPATH},
      {"C:\\NOSUCH.TXT", nullptr, DOS_ENOENT},
      {"Q:\\README.TXT", nullptr, DOS_ENOPATH},           // unmapped letter
      {"C:\\SPECTRA", nullptr, DOS_EACCES},               // a directory is no file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Cleared so that an error left by the row before cannot pass for this one's.
    dos_set_last_error(0);
    std::string got = read_dos(c.path);
    if (c.content) {
      EXPECT_EQ(got, c.content);
    } else {
      EXPECT_EQ(got, "<fail>");
      EXPECT_EQ(dos_last_error(), c.error);
    }
  }
  EXPECT_TRUE(critical_errors.empty());
  char buf[256];
  EXPECT_FALSE(dos_host_path("C:\\ESCAPE\\HOSTNAME", buf, sizeof buf));
  ASSERT_TRUE(dos_host_path("C:\\..\\SPECTRA\\..\\..\\README.TXT", buf, sizeof buf));
  EXPECT_EQ(std::filesystem::canonical(buf), std::filesystem::canonical(host("README.TXT")));
}

TEST_F(DosPaths, MissingDriveFolderIsNotReady) {
  EXPECT_EQ(dos_open("F:\\ANY.TXT", DOS_READ), -1);
  EXPECT_EQ(dos_last_error(), DOS_ENOTREADY);
  DosFind f;
  EXPECT_EQ(dos_find_first("F:\\*.*", 0x37, &f), -1);
  EXPECT_EQ(dos_mkdir("F:\\NEW"), -1);
  // One entry each for the open, the search and the mkdir: a drive that is not ready is reported
  // again at each use.
  const std::vector<std::pair<int, int>> expected(3, {2, 5});   // drive not ready, drive F
  EXPECT_EQ(critical_errors, expected);
  // The folder appearing later makes the drive ready.
  std::filesystem::create_directories(root + "/missing");
  EXPECT_EQ(dos_mkdir("F:\\NEW"), 0);
}

TEST_F(DosPaths, EachDriveKeepsItsCurrentDirectory) {
  char cwd[80];
  ASSERT_EQ(dos_get_drive(), 2);
  ASSERT_EQ(dos_chdir("sub/deeper"), 0);
  ASSERT_EQ(dos_get_cwd(cwd, sizeof cwd), 0);
  EXPECT_STREQ(cwd, "C:\\SUB\\DEEPER");
  EXPECT_EQ(read_dos("x.dx"), "x");
  ASSERT_EQ(dos_chdir(".."), 0);
  dos_get_cwd(cwd, sizeof cwd);
  EXPECT_STREQ(cwd, "C:\\SUB");
  EXPECT_EQ(dos_chdir("C:\\README.TXT"), -1);
  EXPECT_EQ(dos_last_error(), DOS_ENOPATH);

  std::filesystem::create_directories(root + "/d/Work Files");
  ASSERT_EQ(dos_chdir("D:\\WORKFI~1"), 0);   // changes D's directory, not the drive
  EXPECT_EQ(dos_get_drive(), 2);
  // This call numbers drives from 1, so 4 is D:, while dos_get_drive and dos_set_drive count from
  // 0 and call D: 3.
  dos_get_drive_cwd(4, cwd, sizeof cwd);
  EXPECT_STREQ(cwd, "D:\\WORKFI~1");
  dos_set_drive(3);
  EXPECT_EQ(dos_get_drive(), 3);
  dos_get_cwd(cwd, sizeof cwd);
  EXPECT_STREQ(cwd, "D:\\WORKFI~1");
  dos_get_drive_cwd(3, cwd, sizeof cwd);
  EXPECT_STREQ(cwd, "C:\\SUB");
  // A path without a letter applies to the current drive, now D:, and `..` at its root succeeds
  // without moving.
  ASSERT_EQ(dos_chdir("\\"), 0);
  ASSERT_EQ(dos_chdir(".."), 0);
  dos_get_cwd(cwd, sizeof cwd);
  EXPECT_STREQ(cwd, "D:\\");

  EXPECT_EQ(dos_set_drive(25), 26);   // Z: is not mapped: refused
  EXPECT_EQ(dos_get_drive(), 3);
  dos_set_drive(5);                   // F: is mapped (not ready) and is accepted
  EXPECT_EQ(dos_get_drive(), 5);
  EXPECT_STREQ(dos_drive_folder(5), (root + "/missing").c_str());
  EXPECT_EQ(dos_drive_folder(25), nullptr);
}

TEST_F(DosPaths, CurrentDirectoryStaysWithin79Characters) {
  std::string dos = "C:";
  std::string host_path;
  // Each of the nine parts adds a backslash and 8 characters, so the names are valid 8.3
  // throughout and only the total length can be the reason for a refusal.
  for (int i = 0; i < 9; ++i) {
    host_path += "/DIRNAME" + std::to_string(i);
    dos += "\\DIRNAME" + std::to_string(i);
  }
  std::filesystem::create_directories(host(host_path));
  std::string eight = dos.substr(0, dos.rfind('\\'));   // 2 + 8 * 9 = 74 characters
  EXPECT_EQ(dos_chdir(eight.c_str()), 0);
  EXPECT_EQ(dos_chdir(dos.c_str()), -1);                  // 83 characters
  EXPECT_EQ(dos_last_error(), DOS_ENOPATH);
  char cwd[128];
  dos_get_cwd(cwd, sizeof cwd);
  EXPECT_EQ(cwd, eight);
}
// The names a folder shows: valid 8.3 names upper-cased, everything else
// an alias; case twins apart; every name that lists also opens its file.
TEST_F(DosPaths, AliasesAreStableUniqueAndOpenTheirFile) {
  // Spaces and extra dots are dropped and the semicolon becomes an underscore; the base is then
  // cut to 6 characters before ~1 and the extension to 3. Names that collide are numbered in byte
  // order, so Long File Name.txt comes before Long File Number.txt.
  const std::map<std::string, std::string> expected = {
      {".hidden", "HIDDEN~1"},
      {"Long File Name.txt", "LONGFI~1.TXT"},
      {"Long File Number.txt", "LONGFI~2.TXT"},
      {"README.TXT", "README.TXT"},
      {"TooLongName.data", "TOOLON~1.DAT"},
      {"a b", "AB~1"},
      {"ok.sp", "OK.SP"},
      {"readme.txt", "README~1.TXT"},   // the case twin later in byte order
      {"x.tar.gz", "XTAR~1.GZ"},
      {"semi;colon", "SEMI_C~1"},
  };
  std::filesystem::remove(host("README.TXT"));
  std::filesystem::remove_all(host("Spectra"));
  std::filesystem::remove_all(host("sub"));
  for (const char* link : {"escape", "hostname", "inside"}) std::filesystem::remove(host(link));
  // Each file contains its own host name, so reading through an alias tells which file it opened.
  for (const auto& [name, alias] : expected) write_host("dir/" + name, name);

  for (int round = 0; round < 2; ++round) {
    std::map<std::string, std::string> shown;   // alias -> content
    for (const std::string& name : find_all("C:\\DIR\\*.*", FA_HIDDEN)) {
      std::string path = "C:\\DIR\\" + name;
      shown[name] = read_dos(path.c_str());
    }
    ASSERT_EQ(shown.size(), expected.size());
    for (const auto& [name, alias] : expected) EXPECT_EQ(shown[alias], name) << alias;
    // A new file, and a fresh read of the listing, change none of them.
    write_host("dir/zzz.txt", "");
    std::filesystem::remove(host("dir/zzz.txt"));
  }
  EXPECT_EQ(read_dos("c:\\dir\\longfi~2.txt"), "Long File Number.txt");
}

TEST_F(DosPaths, ManyCollidingNamesGetDistinctAliases) {
  // All 120 names start with the same six letters. The base gives up a letter for each further
  // digit, so ~1 follows SPECTR, ~10 follows SPECT and ~100 follows SPEC, and the total stays at
  // 8.
  for (int i = 0; i < 120; ++i) write_host("many/Spectrum number " + std::to_string(i) + ".sp", std::to_string(i));
  std::vector<std::string> names = find_all("C:\\MANY\\*.SP", 0);
  ASSERT_EQ(names.size(), 120u);
  std::set<std::string> distinct(names.begin(), names.end());
  EXPECT_EQ(distinct.size(), 120u);
  EXPECT_TRUE(distinct.count("SPECTR~1.SP"));
  EXPECT_TRUE(distinct.count("SPECT~10.SP"));
  EXPECT_TRUE(distinct.count("SPEC~100.SP"));
  for (const std::string& n : names) {
    EXPECT_LE(n.size(), 12u);
    std::string path = "C:\\MANY\\" + n;
    EXPECT_NE(read_dos(path.c_str()), "<fail>");
  }
}

}  // namespace
