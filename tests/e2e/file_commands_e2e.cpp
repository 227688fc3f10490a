// The browser's file commands end to end: a title edited, a file copied,
// renamed and deleted, a directory made, a JCAMP-DX file converted to PE SP
// and back, each shown in the listing that follows with the highlight on
// the file the command made; and a title edit on a full drive.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/workspace_support.h"

namespace {

namespace fs = std::filesystem;

// A PE SP file of 1801 ordinates, 4000 to 400 cm-1, titled "Old title".
std::string sp_file() {
  const int n = 1801;
  std::string ordinates;
  int32_t high = -1 << 30, low = 1 << 30;
  for (int i = 0; i < n; ++i) {
    const int32_t v = static_cast<int32_t>(8000 + 1500 * std::sin(i / 40.0)) - (i > 700 && i < 760 ? 6000 : 0);
    high = std::max(high, v);
    low = std::min(low, v);
    for (int b = 0; b < 4; ++b) ordinates += static_cast<char>((static_cast<uint32_t>(v) >> (8 * b)) & 0xFF);
  }
  std::string text;
  for (const std::string& line : {std::string("PE IR"), std::string("TELVAN"), std::string(), std::string(),
                                  std::string(), std::string(), std::string(), std::string(),
                                  std::string("Old title"), std::string("400"), std::string("#GR"),
                                  std::string("CM-1"), std::string("%T"), std::string("0.01"), std::string("0"),
                                  std::string("4000"), std::string("-2"), std::to_string(n), std::string("0"),
                                  std::to_string(high * 0.01), std::to_string(low * 0.01), std::string("#DATA")})
    text += line + "\r\n";
  return text + ordinates;
}

std::string jcamp_file() {
  const char* shared = std::getenv("TELVAN_SHARED_DATA");
  const fs::path path = fs::path(shared ? shared : "") / "jcamp" / "official" / "PE1800.DX";
  return read_host_file(path.string());
}

// Red (the highlight) in the name column at list row i.
int highlight_pixels(const std::vector<uint8_t>& pixels, int width, int row) {
  int n = 0;
  for (int y = 10 * (row + 1); y < 10 * (row + 1) + 8; ++y)
    for (int x = 195; x < 318; ++x) n += pixels[static_cast<size_t>(y) * width + x] == 4;
  return n;
}

// Every key waits a second, so that no key reaches a thumbnail that is
// still being drawn (a key typed ahead stops it, and is used up).
std::string keys(const std::string& script) {
  std::string out;
  size_t at = 0;
  while (at < script.size()) {
    size_t end = script.find('\n', at);
    std::string line = script.substr(at, end - at);
    if (line.rfind("key ", 0) == 0) out += "wait 1\n";
    out += line + "\n";
    at = end + 1;
  }
  return out;
}

TEST(FileCommandsE2e, EveryCommandShowsInTheListingThatFollows) {
  const std::string jcamp = jcamp_file();
  ASSERT_FALSE(jcamp.empty()) << "TELVAN_SHARED_DATA/jcamp/official/PE1800.DX is missing";
  E2eOptions options;
  options.files = {{"A.SP", sp_file()}, {"PE1800.DX", jcamp}};
  // In name order: C:, A.SP, PE1800.DX, then the home's other files.
  options.script = keys(
      "wait 1\nkey esc\nwait 1\n"
      "key down\nkey F4\ntype Polystyrene reference\nkey enter\nwait 1\n"
      "key F9\nwait 1\npng titles.png\n"             // comment order: the titles
      "key esc\nwait 1\nkey esc\nwait 1\n"           // to the workspace and back
      "key down\nkey F5\ntype COPY\nkey enter\nwait 1\npng copied.png\n"
      "key F6\ntype RENAMED\nkey enter\nwait 1\npng renamed.png\n"
      "key F8\nkey y\nwait 1\npng deleted.png\n"
      "key F7\ntype SPECTRA2\nkey enter\nwait 1\npng directory.png\n"
      "key down\nkey down\nkey F10\npng dialog.png\n"
      "key F2\ntype PE1800\nkey enter\nwait 1\npng to_sp.png\n"
      "key F10\nkey F3\ntype BACK\nkey enter\nwait 1\npng to_dx.png\n"
      "key enter\nwait 1\npng workspace.png\n"
      "key ctrl+c\n");
  E2eResult run = run_telvan(options);
  ASSERT_EQ(run.exit_code, 0) << run.output;

  // The files.
  const std::string a = read_host_file(run.home + "/A.SP");
  EXPECT_NE(a.find("\r\n\r\nPOLYSTYRENE REFERENCE\r\n400\r\n"), std::string::npos);
  EXPECT_EQ(a.size(), sp_file().size() - std::string("Old title").size() +
                          std::string("POLYSTYRENE REFERENCE").size());
  EXPECT_FALSE(host_file_exists(run.home + "/COPY.SP"));
  EXPECT_FALSE(host_file_exists(run.home + "/RENAMED.SP"));
  EXPECT_TRUE(fs::is_directory(run.home + "/SPECTRA2"));
  EXPECT_EQ(read_host_file(run.home + "/PE1800.DX"), jcamp);
  EXPECT_EQ(read_host_file(run.home + "/PE1800.SP").rfind("PE IR\r\n", 0), 0u);
  EXPECT_EQ(read_host_file(run.home + "/BACK.DX").rfind("##TITLE= Isobutylacrylat", 0), 0u);
  for (const char* work : {"TEMP.SP", "TVCOPY.$$$", "SPWRITE.TMP", "DXWRITE.TMP"})
    EXPECT_FALSE(host_file_exists(run.home + "/" + work)) << work;

  // The listing after each command, the highlight on what it made. Rows:
  // after the copy C:, A.SP, COPY.SP; after the rename RENAMED.SP in its
  // place; after the delete the first entry; after the new directory C:,
  // SPECTRA2; after the conversions ... A.SP, PE1800.SP, then BACK.DX
  // before PE1800.DX.
  // The highlighted name is written in red in the name column, 10 pixels a row.
  struct Listing {
    const char* png;
    int row;
    const char* name;
  } screens[] = {{"copied.png", 2, "COPY.SP"},    {"renamed.png", 2, "RENAMED.SP"},
                 {"deleted.png", 0, "C:"},        {"directory.png", 1, "SPECTRA2"},
                 {"to_sp.png", 3, "PE1800.SP"},   {"to_dx.png", 4, "BACK.DX"}};
  for (const Listing& s : screens) {
    SCOPED_TRACE(s.png);
    const workspace_e2e::Screen shown = workspace_e2e::load_screen(run, s.png);
    ASSERT_EQ(shown.width, 640);
    const std::vector<uint8_t>& pixels = shown.px;
    const int w = shown.width;
    EXPECT_TRUE(workspace_e2e::shows_text(shown, 195, 10 * (s.row + 1), s.name, 4, 7));
    for (int row = 0; row < 6; ++row)
      if (row != s.row) {
        EXPECT_EQ(highlight_pixels(pixels, w, row), 0) << "row " << row;
      }
  }
  int w = 0, h = 0;
  std::vector<uint8_t> dialog = read_png_indices(run.out_dir + "/dialog.png", w, h);
  ASSERT_FALSE(dialog.empty());
  // The conversion bar: four keys across the bottom band, the second
  // starting at a quarter of the width.
  EXPECT_EQ(dialog[static_cast<size_t>(h - 20) * w + w / 4 - 1], 1);
}

TEST(FileCommandsE2e, ATitleEditOnAFullDriveKeepsTheFile) {
  // The writes the run makes before the title edit are counted in a first
  // run that ends at the prompt; the second run's drive is full from the
  // title edit's first write on.
  E2eOptions options;
  options.files = {{"A.SP", sp_file()}};
  const std::string calls = fs::temp_directory_path() / ("telvan_calls_" + std::to_string(::getpid()));
  options.env = {"TELVAN_WRITE_CALLS=" + calls};
  options.script = keys("wait 1\nkey esc\nwait 1\nkey down\nkey F4\ntype New title\n");
  E2eResult counted = run_telvan(options);
  ASSERT_EQ(counted.exit_code, 0) << counted.output;
  const int before = std::atoi(read_host_file(calls).c_str());
  fs::remove(calls);
  ASSERT_GT(before, 0);

  options.env = {"TELVAN_FAIL_WRITE=" + std::to_string(before + 1) + "+"};
  options.script = keys("wait 1\nkey esc\nwait 1\nkey down\nkey F4\ntype New title\nkey enter\n"
                        "wait 0\npng full.png\nkey esc\nwait 1\nkey ctrl+c\n");
  E2eResult run = run_telvan(options);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(read_host_file(run.home + "/A.SP"), sp_file());
  EXPECT_FALSE(host_file_exists(run.home + "/TEMP.SP"));
  int w = 0, h = 0;
  std::vector<uint8_t> full = read_png_indices(run.out_dir + "/full.png", w, h);
  ASSERT_FALSE(full.empty());
}

}  // namespace
