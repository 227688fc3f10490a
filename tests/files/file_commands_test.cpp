// The browser's file commands under scripted keys: which entries convert,
// the conversion dialog and its converters, make directory, title editing,
// delete, copy and rename, names that stay inside the drive, full disks at
// every write, and the listing's highlight on the file a command made.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "files/files.h"
#include "formats/formats.h"
#include "tests/library/library_test_support.h"

namespace {

namespace fs = std::filesystem;

class FileCommands : public DosFolderTest {
 protected:
  void SetUp() override {
    DosFolderTest::SetUp();
    dos_fail_nth_write(0, 0);
    dos_chdir("C:\\");
    const fs::path tools = fs::path(std::getenv("TELVAN_BINARY_DIR")) / "tools";
    fs::copy_file(tools / "tvj2s", root / "TVJ2S.EXE");
    fs::copy_file(tools / "tvs2j", root / "TVS2J.EXE");
    std::vector<int32_t> raw;
    for (int i = 0; i < 400; ++i) raw.push_back(6000 + (i * 53) % 3000);
    SpFileContents contents{"Old title", false, 4000.0, 400.0, 0.01, raw};
    ASSERT_EQ(write_sp_file("C:\\A.SP", contents), 0);
    write_text("C:\\NOTES.TXT", "not a spectrum\r\n");
    write_text("C:\\B.DX",
               "##TITLE= jcamp sample\r\n##JCAMP-DX= 4.24\r\n##XUNITS= 1/CM\r\n##YUNITS= TRANSMITTANCE\r\n"
               "##FIRSTX= 4000\r\n##LASTX= 3000\r\n##DELTAX= -100\r\n##YFACTOR= 0.001\r\n"
               "##XYDATA= (X++(Y..Y))\r\n4000 900 850 800 700 600\r\n3500 500 600 700 800 900 950\r\n##END=\r\n");
  }

  static void write_text(const char* path, const std::string& text) {
    write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
  }
  static std::string text_of(const char* path) {
    std::vector<uint8_t> bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
  }
  static bool exists(const char* path) { return dos_get_attributes(path) >= 0; }

  static DosFind entry(const char* name) {
    DosFind found{};
    EXPECT_EQ(dos_find_first(name, 0x30, &found), 0) << name;
    dos_find_close(&found);
    return found;
  }

  // Runs one command with a script of the keys its prompts read.
  int command(const char* name, KeyCode key, const std::string& script, KeyCode* key_after = nullptr) {
    script_load_text(script.c_str());
    DosFind found = entry(name);
    const int result = run_file_command(found, key);
    if (key_after) *key_after = key;
    return result;
  }

  // True when the status line shows exactly this message in these colours:
  // drawing it again changes no pixel.
  static bool status_shows(int text_colour, int fill_colour, const char* message) {
    const size_t size = 640 * static_cast<size_t>(get_max_y() + 1);
    std::vector<uint8_t> before(framebuffer(), framebuffer() + size);
    show_status(text_colour, fill_colour, message);
    return std::equal(before.begin(), before.end(), framebuffer());
  }

  std::string listing() const {
    std::string names;
    for (const auto& e : fs::directory_iterator(root)) names += e.path().filename().string() + " ";
    return names;
  }
  // The files of the drive's root, but for the screen save a prompt keeps.
  size_t files_in_root() const {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(root)) n += e.path().filename() != "SCREEN.SAV";
    return n;
  }
};

TEST_F(FileCommands, ConversionIsOfferedForArchivedSpectrumFilesOnly) {
  struct Case {
    const char* name;
    uint8_t attributes;
    bool dialog;
  } cases[] = {
      {"A.SP", FA_ARCH, true},
      {"B.DX", FA_ARCH, true},
      {"A.SP", FA_ARCH | FA_RDONLY, false},   // read-only
      {"A.SP", 0, false},                      // no archive flag
      {"NOTES.TXT", FA_ARCH, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script_load_text("key Esc\n");
    DosFind found = entry(c.name);
    found.attributes = c.attributes;
    KeyCode key = KEY_F10;
    EXPECT_EQ(run_file_command(found, key), -1);
    // The dialog takes the Esc and consumes the key; otherwise nothing is read.
    EXPECT_EQ(bios_key_waiting(), !c.dialog);
    EXPECT_EQ(key, c.dialog ? 0 : KEY_F10);
    while (bios_key_waiting()) bios_read_key();
  }
}

TEST_F(FileCommands, TheDialogIgnoresTheOtherDirectionAndEscLeaves) {
  const size_t before = files_in_root();
  KeyCode after = 1;
  // F2 on an SP file and F3 on a DX file wait for the next key.
  EXPECT_EQ(command("A.SP", KEY_F10, "key F2\nkey F9\nkey Esc\n", &after), -1);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(command("B.DX", KEY_F10, "key F3\nkey Esc\n"), -1);
  // Esc at the destination prompt cancels.
  EXPECT_EQ(command("B.DX", KEY_F10, "key F2\nkey Esc\n"), -1);
  EXPECT_EQ(files_in_root(), before);
}

TEST_F(FileCommands, ConversionRunsTheConverterWithTheDefaultExtension) {
  EXPECT_EQ(command("B.DX", KEY_F10, "key F2\ntype fromdx\nkey Enter\n"), 0);
  EXPECT_EQ(command("A.SP", KEY_F10, "key F3\ntype FROMSP\nkey Enter\n"), 0);
  EXPECT_EQ(command("FROMDX.SP", KEY_F10, "key F3\ntype BACK.JDX\nkey Enter\n"), 0);
  ws.transmittance_mode = 1;
  for (const char* name : {"FROMDX.SP", "FROMSP.DX", "BACK.JDX"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(load_spectrum_file(4400, 200, 0, name, ws.slots[0]), 0);
  }
  EXPECT_EQ(text_of("C:\\FROMSP.DX").rfind("##TITLE= Old title\r\n", 0), 0u);
  // F1 shows the dialog's help and the dialog goes on.
  write_text("C:\\CONVERT.HLP", "\x0e" "help\r\n");
  EXPECT_EQ(command("A.SP", KEY_F10, "key F1\nkey Esc\nkey Esc\n"), -1);
}

TEST_F(FileCommands, AFailedConversionShowsTheConvertersOwnLine) {
  write_text("C:\\BAD.DX", "no jcamp here\r\n");
  EXPECT_EQ(command("BAD.DX", KEY_F10, "key F2\ntype OUT\nkey Enter\n"), 1);
  EXPECT_TRUE(status_shows(BLUE, LIGHTRED, "TVJ2S: BAD.DX: not a JCAMP-DX file (line 1 is no ##label)"));
  EXPECT_FALSE(exists("C:\\OUT.SP")) << "the destination prompt's empty file stays behind";
  // A converter that cannot be started: the system's error text.
  dos_delete("C:\\TVJ2S.EXE");
  EXPECT_EQ(command("B.DX", KEY_F10, "key F2\ntype OUT\nkey Enter\n"), -1);
  EXPECT_TRUE(status_shows(LIGHTCYAN, RED, dos_error_text(DOS_ENOENT)));
  EXPECT_FALSE(exists("C:\\OUT.SP"));
}

TEST_F(FileCommands, ACommandLineBeyondItsBufferIsRefusedNotCut) {
  // 18 bytes for "C:\TVJ2S.EXE B.DX " and a destination of 69 characters:
  // more than the 84-byte command line holds.
  std::string folder = "C:";
  for (int i = 0; i < 7; ++i) {
    folder += "\\DIRECTRY";
    ASSERT_EQ(dos_mkdir(folder.c_str()), 0);
  }
  const std::string destination = folder.substr(3) + "\\OUT.SP";
  ASSERT_GT(18 + destination.size(), 83u);
  EXPECT_EQ(command("B.DX", KEY_F10, "key F2\ntype " + destination + "\nkey Enter\n"), -1);
  EXPECT_TRUE(status_shows(BLUE, LIGHTRED, "File name too long for the converter"));
  EXPECT_FALSE(exists(("C:\\" + destination).c_str()));
}

TEST_F(FileCommands, MakeDirectory) {
  EXPECT_EQ(command("A.SP", KEY_F7, "type SPECTRA\nkey Enter\n"), 0);
  EXPECT_EQ(dos_get_attributes("C:\\SPECTRA"), FA_DIREC);
  EXPECT_EQ(command("A.SP", KEY_F7, "type SPECTRA\nkey Enter\n"), -1);
  EXPECT_TRUE(status_shows(BLUE, LIGHTRED, dos_error_text(DOS_EACCES)));
  EXPECT_EQ(command("A.SP", KEY_F7, "key Esc\n"), -1);
}

TEST_F(FileCommands, TitleEditUpperCasesTheAnswerAndEscCancels) {
  KeyCode after = 1;
  EXPECT_EQ(command("A.SP", KEY_F4, "type Sample 7, film\nkey Enter\n", &after), 0);
  EXPECT_EQ(after, 0);
  std::string text = text_of("C:\\A.SP");
  size_t line9 = 0;
  for (int i = 0; i < 8; ++i) line9 = text.find('\n', line9) + 1;
  EXPECT_EQ(text.substr(line9, 16), "SAMPLE 7, FILM\r\n");
  const std::string kept = text_of("C:\\A.SP");
  EXPECT_EQ(command("A.SP", KEY_F4, "key Esc\n"), -1);
  EXPECT_TRUE(status_shows(RED, LIGHTCYAN, "Edit cancelled"));
  EXPECT_EQ(text_of("C:\\A.SP"), kept);
  // A file of another kind: asked, and left alone.
  EXPECT_EQ(command("NOTES.TXT", KEY_F4, "type x\nkey Enter\n"), 0);
  EXPECT_EQ(text_of("C:\\NOTES.TXT"), "not a spectrum\r\n");
  EXPECT_FALSE(exists("C:\\TEMP.SP"));
}

TEST_F(FileCommands, DeleteAsksFirst) {
  ASSERT_EQ(dos_mkdir("C:\\EMPTY"), 0);
  EXPECT_EQ(command("A.SP", KEY_F8, "key n\n"), 1);
  EXPECT_TRUE(exists("C:\\A.SP"));
  EXPECT_EQ(command("A.SP", KEY_F8, "key y\n"), 0);
  EXPECT_FALSE(exists("C:\\A.SP"));
  EXPECT_EQ(command("EMPTY", KEY_F8, "key Enter\n"), 0);
  EXPECT_FALSE(exists("C:\\EMPTY"));
}

TEST_F(FileCommands, CopyAndRenameKeepTheBytesAndTheDate) {
  const std::vector<uint8_t> bytes = read_file("C:\\A.SP");
  const int handle = dos_open("C:\\A.SP", DOS_READWRITE);
  ASSERT_GE(handle, 0);
  ASSERT_EQ(dos_set_ftime(handle, dos_time_word(9, 30, 0), dos_date_word(1996, 5, 4)), 0);
  ASSERT_EQ(dos_close(handle), 0);
  const DosFind original = entry("A.SP");

  // No extension typed: the source's own.
  EXPECT_EQ(command("A.SP", KEY_F5, "type COPY\nkey Enter\n"), 0);
  EXPECT_EQ(read_file("C:\\COPY.SP"), bytes);
  EXPECT_EQ(entry("COPY.SP").date, original.date);
  EXPECT_EQ(entry("COPY.SP").time, original.time);
  EXPECT_EQ(command("COPY.SP", KEY_F6, "type MOVED\nkey Enter\n"), 0);
  EXPECT_FALSE(exists("C:\\COPY.SP"));
  EXPECT_EQ(read_file("C:\\MOVED.SP"), bytes);
  EXPECT_EQ(entry("MOVED.SP").date, original.date);
  // Over an existing file, after Y.
  EXPECT_EQ(command("NOTES.TXT", KEY_F5, "type MOVED.SP\nkey Enter\nkey y\n"), 0);
  EXPECT_EQ(text_of("C:\\MOVED.SP"), "not a spectrum\r\n");
  // To another drive a rename is a copy, then the source deleted.
  fs::create_directories(root / "other");
  dos_set_drive_map(("C=" + root.string() + ";D=" + (root / "other").string()).c_str());
  dos_chdir("C:\\");
  EXPECT_EQ(command("A.SP", KEY_F6, "type D:\\AWAY\nkey Enter\n"), 0);
  EXPECT_FALSE(exists("C:\\A.SP"));
  EXPECT_EQ(read_file("D:\\AWAY.SP"), bytes);
}

TEST_F(FileCommands, CopyOrRenameOntoItselfIsRefused) {
  const std::vector<uint8_t> bytes = read_file("C:\\A.SP");
  struct Case {
    KeyCode key;
    const char* answer;
    const char* message;
  } cases[] = {
      {KEY_F5, "A.SP", "Cannot copy a file onto itself"},
      {KEY_F6, "a.sp", "Cannot rename a file onto itself"},
      {KEY_F5, "C:\\.\\A", "Cannot copy a file onto itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(command("A.SP", c.key, std::string("type ") + c.answer + "\nkey Enter\nkey y\n"), -1);
    EXPECT_TRUE(status_shows(BLUE, LIGHTRED, c.message));
    EXPECT_EQ(read_file("C:\\A.SP"), bytes);
  }
}

TEST_F(FileCommands, TypedNamesStayInsideTheDrive) {
  // C: becomes a folder inside the test's own, so that anything written
  // above the drive's root would show beside it.
  const std::vector<uint8_t> spectrum = read_file("C:\\A.SP");
  const fs::path drive = root / "drive";
  fs::create_directories(drive);
  const std::string beside = listing();
  dos_set_drive_map(("C=" + drive.string()).c_str());
  ASSERT_EQ(dos_mkdir("C:\\SUB"), 0);
  ASSERT_EQ(dos_chdir("C:\\SUB"), 0);
  write_file("C:\\SUB\\IN.SP", spectrum);
  EXPECT_EQ(command("IN.SP", KEY_F5, "type ..\\..\\..\\..\\UP\nkey Enter\n"), 0);
  EXPECT_TRUE(exists("C:\\UP.SP"));   // ".." stops at the drive's root
  EXPECT_EQ(command("IN.SP", KEY_F6, "type /../ROOTED.SP\nkey Enter\n"), 0);
  EXPECT_TRUE(exists("C:\\ROOTED.SP"));
  EXPECT_EQ(listing(), beside) << "something was written above the drive";
  dos_chdir("C:\\");
}

TEST_F(FileCommands, AFullDiskAtAnyWriteLeavesTheFileAsItWas) {
  // Title edit, copy over an existing file and rename, each with every
  // write-type call failing in turn: the user's files keep their bytes and
  // no work file is left; the command either fails whole or succeeds whole.
  write_text("C:\\OLD.SP", "the file the copy replaces");
  struct Case {
    const char* what;
    KeyCode key;
    const char* name;
    std::string script;
    const char* destination;
  } cases[] = {
      {"title", KEY_F4, "A.SP", "type NEW TITLE\nkey Enter\n", nullptr},
      {"copy", KEY_F5, "A.SP", "type OLD\nkey Enter\nkey y\n", "C:\\OLD.SP"},
      {"rename", KEY_F6, "A.SP", "type FRESH\nkey Enter\n", "C:\\FRESH.SP"},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> a = read_file("C:\\A.SP");
    const std::vector<uint8_t> destination_before = c.destination ? read_file(c.destination) : std::vector<uint8_t>{};
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(std::string(c.what) + " failing at write " + std::to_string(nth));
      const size_t before = files_in_root();
      script_load_text(c.script.c_str());
      DosFind found = entry(c.name);
      KeyCode key = c.key;
      dos_fail_nth_write(nth, nth % 2 ? DOS_ENOSPC : DOS_EIO);
      int result = -1;
      try {
        result = run_file_command(found, key);
      } catch (const InputRanOut&) {
        // A failure inside the destination prompt asks again for a name.
      }
      const int calls = dos_write_calls();
      dos_fail_nth_write(0, 0);
      (void)calls;
      if (result == 0) break;   // complete: checked after the loop
      EXPECT_EQ(read_file("C:\\A.SP"), a);
      if (c.destination && std::strcmp(c.destination, "C:\\FRESH.SP") != 0) {
        EXPECT_EQ(read_file(c.destination), destination_before);
      }
      EXPECT_EQ(files_in_root(), before) << "a work file or an empty destination is left: " << listing();
      ASSERT_LT(nth, 60);
    }
  }
  // After the title edit went through, A.SP holds the new title; after the
  // rename it is FRESH.SP with those bytes.
  EXPECT_FALSE(exists("C:\\A.SP"));
  EXPECT_NE(text_of("C:\\FRESH.SP").find("\r\nNEW TITLE\r\n"), std::string::npos);
  EXPECT_EQ(read_file("C:\\OLD.SP"), read_file("C:\\FRESH.SP"));
}

TEST_F(FileCommands, TheNextListingHighlightsTheFileACommandMade) {
  // Enter on the listing after the command loads the highlighted entry.
  char listing_mode[23] = "*.*";
  const int count = build_listing(listing_mode);
  const std::vector<uint8_t> entries = read_file("C:\\MENU.MDJ");
  int a_at = -1;
  for (int i = 0; i < count; ++i)
    if (std::string("A.SP") == reinterpret_cast<const char*>(entries.data() + i * 42 + 1)) a_at = i;
  ASSERT_GT(a_at, 0);
  std::string script = "key Home\n";
  for (int i = 0; i < a_at; ++i) script += "key Down\n";
  script_load_text((script + "key F5\ntype ZCOPY\nkey Enter\nkey Enter\n").c_str());
  char name[80] = {};
  char mode[23] = "*.*";
  EXPECT_STREQ(browse_files(name, mode, 0x30, BAR_BROWSER), "ZCOPY.SP");
  EXPECT_EQ(ws.slots[ws.n_open].n_samples > 0, true);
  script_load_text("key F7\ntype LATER\nkey Enter\nkey Enter\nkey Esc\n");
  EXPECT_STREQ(browse_files(name, mode, 0x30, BAR_BROWSER), "ESC");
  char cwd[80];
  dos_get_cwd(cwd, sizeof cwd);
  EXPECT_STREQ(cwd, "C:\\LATER") << "Enter went into the new directory";
  dos_chdir("C:\\");
}

}  // namespace
