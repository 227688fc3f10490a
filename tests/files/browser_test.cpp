// The file browser under scripted keys: walking folders and drives, a drive
// that is not ready, the comment order for one visit, a folder with a
// spectrum extension, hidden files, and loading a spectrum or a library
// entry into the next free slot.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "files/files.h"
#include "formats/formats.h"
#include "tests/library/library_test_support.h"

namespace {

// In the library screen every key waits for the screen to wait: a key typed
// ahead would stop the preview's reader (and be lost, as it is meant to).
constexpr const char* IN_LIBRARY_NO_SORT = "key n\nwait 0\n";

class BrowserTest : public DosFolderTest {
 protected:
  std::filesystem::path other;

  void SetUp() override {
    DosFolderTest::SetUp();
    start_mouse();
    other = root.string() + "_d";
    std::filesystem::create_directories(other);
    // E: is mapped to a folder that does not exist: a drive that is not ready.
    std::string map = "C=" + root.string() + ";D=" + other.string() + ";E=" + root.string() + "_none";
    dos_set_drive_map(map.c_str());
    std::strcpy(ws.home_dir, "C:");
    dos_mkdir("C:\\SUB");
    dos_mkdir("C:\\SUB\\SPECTRA");
    dos_mkdir("C:\\SUB\\SPECTRA\\LONGNAME");
    dos_mkdir("C:\\X.SP");
    std::vector<RawRecord> records{ramp_record("ONE", 300, "first record"),
                                   ramp_record("TWO", 300, "second record")};
    write_file("C:\\LIB.DLB", library_bytes(records));
    write_spectrum("C:\\A.SP", "A TITLED SPECTRUM");
    write_spectrum("C:\\B.SP", "");
    std::ofstream(root / ".hidden") << "hidden";
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(other, ignored);
    DosFolderTest::TearDown();
  }

  static void write_spectrum(const char* path, const char* title) {
    std::vector<int32_t> raw(200);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<int32_t>(5000 + 20 * (i % 50));
    SpFileContents contents{title, false, 4000.0, 400.0, 0.01, raw};
    ASSERT_EQ(write_sp_file(path, contents), 0);
  }

  // Where NAME stands in the name-order listing of the current folder.
  int position_of(const std::string& name) {
    char mode[23] = "*.*";
    int count = build_listing(mode);
    std::vector<uint8_t> bytes = read_file("C:\\MENU.MDJ");
    for (int i = 0; i < count; ++i)
      if (name == reinterpret_cast<const char*>(bytes.data() + i * 42 + 1)) return i;
    ADD_FAILURE() << name << " is not listed";
    return 0;
  }

  static std::string downs(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "key down\n";
    return s;
  }
  std::string go_to(const std::string& name) { return "key home\n" + downs(position_of(name)); }

  std::string browse(const std::string& script) {
    script_load_text(script.c_str());
    char name[80] = {};
    char mode[23] = "*.*";
    browse_files(name, mode, 0x30, BAR_BROWSER);
    EXPECT_STREQ(mode, "*.*");
    return name;
  }

  static std::string cwd() {
    char path[PATH_SIZE + 2] = {};
    dos_get_cwd(path, sizeof path);
    return path;
  }
  static std::string first_listed() {
    std::vector<uint8_t> bytes = read_file("C:\\MENU.MDJ");
    return bytes.size() >= 42 ? reinterpret_cast<const char*>(bytes.data() + 1) : "";
  }
};

TEST_F(BrowserTest, WalksFoldersAndDrives) {
  // A folder with a spectrum extension is entered, not loaded.
  EXPECT_EQ(browse(go_to("X.SP") + "key enter\nkey esc\n"), "ESC");
  EXPECT_EQ(cwd(), "C:\\X.SP");
  EXPECT_EQ(ws.n_open, 0);

  // ".." goes up.
  EXPECT_EQ(browse(go_to("..") + "key enter\nkey esc\n"), "ESC");
  EXPECT_EQ(cwd(), "C:\\");

  // The current-folder entry: a full name stays where it is, and so does
  // a shortened one (it names nothing).
  ASSERT_EQ(dos_chdir("C:\\SUB"), 0);
  EXPECT_EQ(browse(go_to("C:\\SUB") + "key enter\nkey esc\n"), "ESC");
  EXPECT_EQ(cwd(), "C:\\SUB");
  ASSERT_EQ(dos_chdir("C:\\SUB\\SPECTRA\\LONGNAME"), 0);
  EXPECT_EQ(browse(go_to("C:\\..\\LONGNAME") + "key enter\nkey esc\n"), "ESC");
  EXPECT_EQ(cwd(), "C:\\SUB\\SPECTRA\\LONGNAME");

  // A drive that is not ready: drive and folder stay as they were.
  EXPECT_EQ(browse(go_to("E:") + "key enter\nkey esc\n"), "ESC");
  EXPECT_EQ(dos_get_drive(), 2);
  EXPECT_EQ(cwd(), "C:\\SUB\\SPECTRA\\LONGNAME");

  // A ready drive: its root becomes current.
  EXPECT_EQ(browse(go_to("D:") + "key enter\nkey esc\n"), "ESC");
  EXPECT_EQ(dos_get_drive(), 3);
  EXPECT_EQ(cwd(), "D:\\");
  dos_set_drive(2);
}

TEST_F(BrowserTest, CommentOrderLastsOneVisit) {
  // In comment order the other drives come before the current one.
  EXPECT_EQ(browse("key f9\nkey esc\n"), "ESC");
  EXPECT_EQ(first_listed(), "D:");
  std::vector<uint8_t> bytes = read_file("C:\\MENU.MDJ");
  std::vector<std::string> descriptions;
  for (size_t at = 0; at + 42 <= bytes.size(); at += 42)
    descriptions.emplace_back(reinterpret_cast<const char*>(bytes.data() + at + 20));
  EXPECT_NE(std::find(descriptions.begin(), descriptions.end(), "A TITLED SPECTRUM"), descriptions.end());
  EXPECT_NE(std::find(descriptions.begin(), descriptions.end(), "No comment"), descriptions.end());

  // Any key that ends the list brings name order back.
  EXPECT_EQ(browse("key f9\nkey f4\nkey esc\n"), "ESC");
  EXPECT_EQ(first_listed(), "C:");
  EXPECT_EQ(browse("key 0x7000\nkey esc\n"), "ESC");  // Alt+F9: type order
  EXPECT_EQ(first_listed(), "D:");
}

TEST_F(BrowserTest, HiddenFilesAreNotFoundForCommands) {
  // The hidden file lists under its alias, but the lookup for the file
  // commands (directories and ordinary files) does not find it.
  std::string hidden;
  {
    char mode[23] = "*.*";
    int count = build_listing(mode);
    std::vector<uint8_t> bytes = read_file("C:\\MENU.MDJ");
    for (int i = 0; i < count; ++i) {
      std::string name = reinterpret_cast<const char*>(bytes.data() + i * 42 + 1);
      DosFind found{};
      if (dos_find_first(name.c_str(), 0x37, &found) == 0) {
        if (found.attributes & FA_HIDDEN) hidden = name;
        dos_find_close(&found);
      }
    }
  }
  ASSERT_FALSE(hidden.empty());
  for (const char* key : {"f4", "f5", "f6", "f8"}) {
    std::memset(&browser_found, 0, sizeof browser_found);
    EXPECT_EQ(browse(go_to(hidden) + "key " + key + "\nkey esc\n"), "ESC") << key;
    EXPECT_STRNE(browser_found.name, hidden.c_str()) << key;
    EXPECT_TRUE(std::filesystem::exists(root / ".hidden")) << key;
  }
}

TEST_F(BrowserTest, EnterLoadsSpectrumOrLibraryEntryIntoTheNextSlot) {
  ws.n_open = 1;
  EXPECT_EQ(browse(go_to("A.SP") + "key enter\n"), "A.SP");
  EXPECT_EQ(ws.n_open, 1);  // the caller counts it
  EXPECT_STREQ(source_path[1], "C:\\A.SP");
  EXPECT_GT(ws.slots[1].n_samples, 0);

  // The library: built on first opening (sort declined), second entry.
  EXPECT_EQ(browse(go_to("LIB.DLB") + "key enter\n" + IN_LIBRARY_NO_SORT +
                       "key down\nwait 0\nkey enter\n"), "LIB.DLB");
  EXPECT_EQ(library_entry[1], entry_position_of({ramp_record("ONE", 300), ramp_record("TWO", 300)}, 1));
  EXPECT_EQ(std::string(ws.slots[1].title).substr(36), "TWO    ");
}

// An index that no longer matches its library (replaced behind it with the
// same time of day): the chosen entry is not there, so nothing is loaded
// and the browser shows the folder again.
TEST_F(BrowserTest, StaleLibraryEntryIsNotCountedAsLoaded) {
  script_push_key(0x314E);  // N: no sort
  ASSERT_EQ(refresh_library_index("LIB.DLB"), 2);
  int handle = dos_open("C:\\LIB.DLB", DOS_READ);
  uint16_t time = 0, date = 0;
  dos_get_ftime(handle, &time, &date);
  dos_close(handle);
  write_file("C:\\LIB.DLB", library_bytes({ramp_record("ONE", 300, "first record")}));
  handle = dos_open("C:\\LIB.DLB", DOS_READWRITE);
  dos_set_ftime(handle, time, date);
  dos_close(handle);

  // The second entry's record is gone: nothing is loaded, the screen opens
  // again on the rebuilt index (N: no sort), which lists the one record left.
  EXPECT_EQ(browse(go_to("LIB.DLB") +
                   "key enter\nwait 0\nkey down\nwait 0\nkey enter\nwait 0\nkey n\nwait 0\n"
                   "key esc\nwait 0\nkey esc\n"),
            "ESC");
  EXPECT_EQ(read_file("C:\\LIB.LDJ").size(), 42u);
}

}  // namespace
