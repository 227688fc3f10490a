// The print dialog under scripted keys: print files in the home folder and
// the names refused there, a full disk that leaves no half-written print,
// the printer's blank probe, a printer nobody set up, the same bytes through
// file:PATH, and help printing that stops at the first refused write.
#include "tests/print/print_fixture.h"

#include <set>

namespace {

using namespace print_test;

class DialogTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    std::filesystem::create_directories(host("SUB"));
    std::filesystem::create_directories(host("DDRIVE"));
    dos_set_drive_map(("C=" + folder + ";D=" + host("DDRIVE")).c_str());
    flat_slot(0, 4000, 400, 250, 128, "FIRST");
    flat_slot(1, 4000, 400, 250, 60, "SECOND");
  }
  static void run(const std::string& script) {
    script_load_text(script.c_str());
    print_dialog();
  }
  // The page as print_page writes it, for comparing with what the dialog wrote.
  std::string reference(ChartStyle style) {
    const std::string bytes = page_bytes(style);
    std::filesystem::remove(host("PAGE.PRN"));
    return bytes;
  }
};

TEST_F(DialogTest, PrintFilesGoIntoTheHomeFolderWithTheDefaultExtension) {
  ASSERT_EQ(dos_chdir("C:\\SUB"), 0);   // the browser left the user elsewhere
  run("key F2\ntype CHART\nkey Enter\n"
      "key F4\ntype PLAIN.TXT\nkey Enter\n"
      "key F2\ntype CHART\nkey Enter\nkey y\n"   // exists: Y prints over it
      "key Esc\n");
  EXPECT_TRUE(read("CHART.PRN") == reference(ChartStyle::Chart));
  EXPECT_TRUE(read("PLAIN.TXT") == reference(ChartStyle::Plain));
  EXPECT_EQ(files(), (std::vector<std::string>{"CHART.PRN", "DDRIVE", "PLAIN.TXT", "SUB"}))
      << "nothing in the current folder, no work file left";
}

TEST_F(DialogTest, NamesThatWouldLeaveTheHomeFolderAreRefusedAndAskedAgain) {
  ASSERT_EQ(dos_chdir("C:\\SUB"), 0);
  std::string script = "key F2\n";
  for (const char* name : {"..\\OUT", "..", "SUB\\OUT", "SUB/OUT", "D:OUT", "D:\\OUT", "C:OUT", "\\OUT"})
    script += std::string("type ") + name + "\nkey Enter\n";
  run(script + "type GOOD\nkey Enter\nkey Esc\n");
  EXPECT_TRUE(read("GOOD.PRN") == reference(ChartStyle::Chart));
  EXPECT_EQ(files(), (std::vector<std::string>{"DDRIVE", "GOOD.PRN", "SUB"}));
}

TEST_F(DialogTest, EscInTheDestinationPromptEndsTheDialog) {
  run("key F4\nkey Esc\n");   // no further key: the dialog has ended
  EXPECT_EQ(files(), (std::vector<std::string>{"DDRIVE", "SUB"}));
}

TEST_F(DialogTest, AFullDiskLeavesEitherTheWholePrintOrNoFileUnderItsName) {
  const std::string whole = reference(ChartStyle::Chart);
  const std::string script = "key F2\ntype GOOD\nkey Enter\nkey n\nkey Esc\n";
  dos_fail_nth_write(0, 0);
  run(script);
  const int writes = dos_write_calls();   // counted since injection was switched off
  ASSERT_GT(writes, 5000);
  std::filesystem::remove(host("GOOD.PRN"));
  // The destination's create and close, the work file's create, the page,
  // its close, the delete of the empty destination and the rename.
  for (int nth : {1, 2, 3, 4, 5, 100, writes / 2, writes - 3, writes - 2, writes - 1, writes}) {
    SCOPED_TRACE(nth);
    dos_fail_nth_write(nth, DOS_ENOSPC);
    run(script);
    dos_fail_nth_write(0, 0);
    for (const std::string& name : files()) {
      if (name == "DDRIVE" || name == "SUB") continue;
      EXPECT_TRUE(name == "GOOD.PRN" || name == "PRINTING.$$$") << name;
      EXPECT_TRUE(read(name) == whole) << name << " holds part of a print";
      std::filesystem::remove(host(name));
    }
  }
}

TEST_F(DialogTest, AFailedPrintKeepsTheFileItWasToReplace) {
  write("OLD.PRN", "the user's earlier print");
  script_load_text("");
  for (int nth : {1, 2, 3, 1000}) {
    SCOPED_TRACE(nth);
    dos_fail_nth_write(nth, DOS_ENOSPC);
    run("key F2\ntype OLD\nkey Enter\nkey y\nkey Esc\n");
    dos_fail_nth_write(0, 0);
    EXPECT_EQ(read("OLD.PRN"), "the user's earlier print");
    EXPECT_FALSE(exists("PRINTING.$$$"));
  }
}

TEST_F(DialogTest, APrinterThatRefusesTheBlankPrintsNothing) {
  printer_choose("none");
  run("key F3\nkey F5\nkey Esc\n");
  EXPECT_EQ(critical_errors, 2) << "one device error for each probe, none for the page";
}

TEST_F(DialogTest, WithNoPrinterSetUpTheFirstRefusalSaysHowToSetOne) {
  setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);   // no default destination to be found
  printer_choose("");
  unsetenv("CUPS_SERVER");
  const std::string shown = host("hint.png");
  run("key F3\npng " + shown + "\nkey x\nkey F5\nkey Esc\n");
  EXPECT_EQ(critical_errors, 1) << "the second refusal is the usual device error";
  const auto band = band_of(screen_png(shown));
  ASSERT_FALSE(band.empty());
  EXPECT_TRUE(band == status_band("No printer: set TELVAN_PRINTER=lp, lp:QUEUE or file:PATH and start again",
                                  BLUE, LIGHTRED))
      << "the status line names TELVAN_PRINTER until a key is pressed";
}

TEST_F(DialogTest, TheSameBytesReachAPrinterFileAfterTheBlank) {
  const std::string out = host("printer.out");
  printer_choose(("file:" + out).c_str());
  run("key F3\nkey F5\nkey Esc\n");
  EXPECT_TRUE(read("printer.out") == " " + reference(ChartStyle::Chart) + " " + reference(ChartStyle::Plain));
  EXPECT_EQ(critical_errors, 0);
}

TEST_F(DialogTest, APrinterFileThatCannotBeWrittenIsNamedOnTheStatusLine) {
  printer_choose(("file:" + host("SUB")).c_str());   // a folder, not a file
  const std::string shown = host("cannot.png");
  run("key F3\npng " + shown + "\nkey x\nkey Esc\n");
  EXPECT_EQ(critical_errors, 0);
  const auto band = band_of(screen_png(shown));
  ASSERT_FALSE(band.empty());
  const std::string message = "Cannot print to " + host("SUB").substr(0, 40) + ": Is a directory";
  EXPECT_TRUE(band == status_band(message.c_str(), BLUE, LIGHTRED));
}

// An lp of our own on the PATH: it keeps its arguments and the job, and
// fails with a complaint when asked for the queue NOPE.
class FakeLpTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    const std::string bin = host("BIN");
    std::filesystem::create_directories(bin);
    write("BIN/lp",
          "#!/bin/sh\n"
          "echo \"$@\" > '" + host("lp.args") + "'\n"
          "cat > '" + host("lp.job") + "'\n"
          "case \"$*\" in *NOPE*) echo 'lp: Error - The printer or class does not exist.' >&2; exit 1;; esac\n");
    std::filesystem::permissions(host("BIN/lp"), std::filesystem::perms::owner_all);
    old_path = std::getenv("PATH");
    setenv("PATH", (bin + ":" + old_path).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path.c_str(), 1);
    DialogTest::TearDown();
  }
  std::string old_path;
};

TEST_F(FakeLpTest, AJobGoesRawToTheNamedQueue) {
  printer_choose("lp:LASER2");
  run("key F3\nkey Esc\n");
  EXPECT_EQ(read("lp.args"), "-o raw -t TELVAN -d LASER2\n");
  EXPECT_TRUE(read("lp.job") == " " + reference(ChartStyle::Chart));
  EXPECT_EQ(critical_errors, 0);
}

TEST_F(FakeLpTest, AJobLpRefusesIsReportedOnTheStatusLine) {
  printer_choose("lp:NOPE");
  const std::string shown = host("lost.png");
  run("key F5\npng " + shown + "\nkey x\nkey Esc\n");
  const auto band = band_of(screen_png(shown));
  ASSERT_FALSE(band.empty());
  EXPECT_TRUE(band == status_band("Print job lost: lp: Error - The printer or class does not exist.", BLUE, LIGHTRED));
}

// The help viewer's print of a text file whose lines start with a colour byte.
class HelpPrintTest : public DialogTest {
 protected:
  int open_help(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += "\x0E" "line " + std::to_string(i) + "\n";
    write("HELP.HLP", text);
    return dos_open("C:\\HELP.HLP", DOS_READ);
  }
};

TEST_F(HelpPrintTest, ARefusingPrinterCostsOneDeviceErrorNotOneALine) {
  printer_choose("none");
  const int h = open_help(66);
  ASSERT_GE(h, 0);
  print_text_file(h);
  EXPECT_EQ(critical_errors, 1);
  dos_close(h);
}

TEST_F(HelpPrintTest, WithNoPrinterSetUpOneKeyDismissesTheHint) {
  setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
  printer_choose("");
  unsetenv("CUPS_SERVER");
  const int h = open_help(66);
  script_load_text("key x\n");   // one key; asking for a second fails the test
  print_text_file(h);
  EXPECT_EQ(critical_errors, 0);
  dos_close(h);
}

TEST_F(HelpPrintTest, AWorkingPrinterGetsTheTextWithoutColourBytes) {
  printer_choose(("file:" + host("printer.out")).c_str());
  const int h = open_help(3);
  print_text_file(h);
  EXPECT_EQ(read("printer.out"), "\x1B" "Eline 0\nline 1\nline 2\n\x0C\x1B" "E\x1B" "E");
  dos_close(h);
}

}  // namespace
