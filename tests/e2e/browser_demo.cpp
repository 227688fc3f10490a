// The browser on the demo home folder, end to end: the listing, the
// thumbnail on highlight, a spectrum and a library entry opened into the
// workspace, and a library re-indexed after its time word changed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "tests/e2e/workspace_support.h"

namespace {

using workspace_e2e::load_screen;
using workspace_e2e::Screen;
using workspace_e2e::shows_text;

// Pixels of one colour inside a rectangle of a screen.
int count_colour(const Screen& s, int x0, int y0, int x1, int y1, int colour) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += s.at(x, y) == colour;
  return n;
}

// The thumbnail of a highlighted spectrum over the right column: a white
// box 210 by 85 pixels framed in blue, its top at the top of the
// highlighted line, with the curve in the colour of the slot it would open
// into (light blue with nothing open, light red with one spectrum open).
::testing::AssertionResult thumbnail_at(const Screen& s, int top, int curve_colour) {
  const int bottom = top + 85;
  for (int x = 299; x <= 509; ++x)
    if (s.at(x, bottom) != 1 && s.at(x, bottom) != curve_colour)
      return ::testing::AssertionFailure() << "no frame at (" << x << ", " << bottom << ")";
  for (int y = top; y <= bottom; ++y)
    if (s.at(299, y) != 1 || s.at(509, y) != 1)
      return ::testing::AssertionFailure() << "no frame at row " << y;
  if (s.at(298, top + 40) != 7 || s.at(510, top + 40) != 7)
    return ::testing::AssertionFailure() << "the frame is not at " << top;
  int white = 0, curve = 0;
  for (int y = top + 1; y < bottom; ++y)
    for (int x = 300; x <= 508; ++x) {
      white += s.at(x, y) == 15;
      curve += s.at(x, y) == curve_colour;
    }
  if (curve == 0) return ::testing::AssertionFailure() << "no curve in the thumbnail";
  if (white + curve + count_colour(s, 300, top + 1, 508, bottom - 1, 1) != 209 * 84)
    return ::testing::AssertionFailure() << "the thumbnail holds other colours";
  return ::testing::AssertionSuccess();
}

std::string binary_dir() {
  const char* dir = std::getenv("TELVAN_BINARY_DIR");
  return dir && *dir ? dir : std::filesystem::current_path().string();
}

// A stamp file's four bytes: the time word and the entry count.
struct IndexStampBytes {
  std::string bytes(uint16_t time, uint16_t count) const {
    return {static_cast<char>(time & 0xFF), static_cast<char>(time >> 8), static_cast<char>(count & 0xFF),
            static_cast<char>(count >> 8)};
  }
};

// In name order the demo home lists C:, the SPECTRA folder, DEMO.DLB and
// then the spectrum files, so Down moves from the drive to them in turn.
TEST(BrowserDemo, ListsPreviewsAndOpensSpectrumAndLibraryEntry) {
  E2eOptions options;
  options.demo_data = true;
  options.script =
      "wait 1\n"
      "key esc\n"            // the title screen
      "wait 1\n"
      "png listing.png\n"
      "key down\nkey down\nkey down\n"  // ACETONE.SP
      "png preview.png\n"
      "key enter\n"
      "wait 1\n"
      "png workspace.png\n"
      "key esc\n"            // the browser again
      "wait 1\n"
      "key home\nkey down\nkey down\n"  // DEMO.DLB
      "key enter\n"
      "wait 1\n"
      "key n\n"              // first opening: built, sort declined
      "wait 1\n"
      "key down\n"
      "png library.png\n"
      "key enter\n"
      "wait 1\n"
      "png two_spectra.png\n"
      "key ctrl+c\n";
  E2eResult run = run_telvan(options);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(host_file_exists(run.home + "/DEMO.LDJ"));
  EXPECT_TRUE(host_file_exists(run.home + "/DEMO.LCJ"));

  // The list screen: light grey, the names of C: in blue in the right
  // half of the left column, the highlight on the drive.
  const Screen listing = load_screen(run, "listing.png");
  ASSERT_EQ(listing.width, 640);
  EXPECT_TRUE(shows_text(listing, 195, 30, "DEMO.DLB", 1, 7));
  EXPECT_TRUE(shows_text(listing, 195, 40, "ACETONE.SP", 1, 7));
  EXPECT_EQ(listing.at(400, 200), 7);

  // Item 3 of the left column (lines 8 pixels apart from 5 down, 42 lines
  // in 479 - 105 pixels) is highlighted in red and previewed over the right
  // column, its title on the bottom line.
  const Screen preview = load_screen(run, "preview.png");
  EXPECT_TRUE(shows_text(preview, 195, 40, "ACETONE.SP", 4, 7));
  const int top = 3 * (479 - 105) / 42 + 5;
  EXPECT_TRUE(thumbnail_at(preview, top, 9));
  EXPECT_TRUE(shows_text(preview, 183, 468, "PROPANONE, ATR, DIAMON  ACETONE.SP", 5, 7));

  // The workspace with the spectrum: the plot's frame and its legend line.
  const Screen workspace = load_screen(run, "workspace.png");
  EXPECT_TRUE(workspace_e2e::frame_drawn(workspace));
  EXPECT_TRUE(shows_text(workspace, 4, 329, "PROPANONE, ATR, DIAMON  ACETONE.SP", 9, 7));

  // The library's second entry highlighted and previewed.
  const Screen library = load_screen(run, "library.png");
  EXPECT_TRUE(thumbnail_at(library, 13, 12));
  EXPECT_TRUE(shows_text(library, 147, 468, "METHANONE, KBR PELLET", 5, 7));
}

// A stamp whose time word is not the library's: the index is built again
// on opening, the sort is offered and answered Y.
TEST(BrowserDemo, ChangedLibraryIsIndexedAgainAndSortOffered) {
  E2eOptions options;
  options.demo_data = true;
  // Three stale entries and a stamp that counts them, with a time word no
  // file can have (hour 31).
  IndexStampBytes stale;
  options.files = {{"DEMO.LDJ", std::string(3 * 42, 'x')}, {"DEMO.LCJ", stale.bytes(0xFFFF, 3)}};
  options.script =
      "wait 1\nkey esc\nwait 1\n"
      "key home\nkey down\nkey down\nkey enter\nwait 0\n"
      "png offer.png\n"
      "key y\nwait 0\n"        // built again and sorted
      "png sorted.png\n"
      "key esc\nwait 1\nkey ctrl+c\n";
  E2eResult run = run_telvan(options);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  std::string index = read_host_file(run.home + "/DEMO.LDJ");
  ASSERT_EQ(index.size() % 42, 0u);
  ASSERT_GT(index.size(), 42u * 100);
  // Sorted by the comment key at offset 20.
  for (size_t at = 42; at < index.size(); at += 42)
    EXPECT_LE(index.compare(at - 42 + 20, 21, index, at + 20, 21), 0) << at / 42;
  std::string stamp = read_host_file(run.home + "/DEMO.LCJ");
  ASSERT_EQ(stamp.size(), 4u);
  EXPECT_NE(static_cast<uint8_t>(stamp[0]) | (static_cast<uint8_t>(stamp[1]) << 8), 0xFFFF);
  EXPECT_EQ(static_cast<size_t>(static_cast<uint8_t>(stamp[2]) | (static_cast<uint8_t>(stamp[3]) << 8)),
            index.size() / 42);

  // The question on the status line: BLUE on LIGHTCYAN.
  const Screen offer = load_screen(run, "offer.png");
  EXPECT_TRUE(shows_text(offer, 55, 455, "Sorting may take some time. Do you want to sort the library? (Y/N)", 1, 11));
}

// The NIST gas-phase spectra built into a library by dlbbuild: every entry
// is listed and previewed, and the last one opens into the workspace.
TEST(BrowserDemo, LibraryBuiltFromNistFilesOpensAndPreviewsEachSpectrum) {
  const char* shared = std::getenv("TELVAN_SHARED_DATA");
  std::filesystem::path nist = std::filesystem::path(shared ? shared : "") / "jcamp" / "nist-ir";
  if (!shared || !std::filesystem::is_directory(nist)) GTEST_FAIL() << "TELVAN_SHARED_DATA/jcamp/nist-ir is absent";
  std::vector<std::string> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(nist))
    if (entry.path().extension() == ".jdx") inputs.push_back(entry.path().string());
  std::sort(inputs.begin(), inputs.end());
  ASSERT_FALSE(inputs.empty());

  std::filesystem::path work = std::filesystem::temp_directory_path() / ("telvan_nist_" + std::to_string(::getpid()));
  std::filesystem::create_directories(work);
  std::string command = "cd '" + work.string() + "' && '" + binary_dir() + "/tools/dlbbuild' NIST.DLB";
  for (const std::string& input : inputs) command += " '" + input + "'";
  command += " > dlbbuild.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << read_host_file((work / "dlbbuild.txt").string());
  std::string library = read_host_file((work / "NIST.DLB").string());
  std::filesystem::remove_all(work);
  // Names from file names are numbered where they repeat (acetone.jdx and
  // acetonitrile.jdx both begin ACETON).
  std::set<std::string> names;
  for (size_t at = library.find(std::string("\x03\0\0", 3)); at != std::string::npos;
       at = library.find(std::string("\x03\0\0", 3), at + 1))
    if (at + 9 <= library.size()) names.insert(library.substr(at + 3, 6));
  EXPECT_EQ(names.size(), inputs.size());
  EXPECT_EQ(names.count("ACETO2"), 1u);

  E2eOptions options;
  options.demo_data = true;
  options.files = {{"NIST.DLB", library}};
  // C:, SPECTRA, DEMO.DLB, NIST.DLB: three down.
  std::string script = "wait 1\nkey esc\nwait 1\nkey down\nkey down\nkey down\nkey enter\nwait 0\nkey n\nwait 0\n";
  for (size_t k = 0; k < inputs.size(); ++k)
    script += "png nist_" + std::to_string(k) + ".png\nkey down\nwait 0\n";
  script += "key up\nwait 0\nkey enter\nwait 1\npng nist_workspace.png\nkey ctrl+c\n";
  options.script = script;
  E2eResult run = run_telvan(options);
  ASSERT_EQ(run.exit_code, 0) << run.output;

  for (size_t k = 0; k < inputs.size(); ++k) {
    SCOPED_TRACE(inputs[k]);
    const Screen shot = load_screen(run, "nist_" + std::to_string(k) + ".png");
    const int top = static_cast<int>(k) * (479 - 105) / 42 + 5;
    EXPECT_TRUE(thumbnail_at(shot, top, 9));
    EXPECT_GT(count_colour(shot, 0, 460, 639, 479, 5), 0);  // its title below
  }
  // The plot with the last entry, not the list.
  const Screen workspace = load_screen(run, "nist_workspace.png");
  EXPECT_TRUE(workspace_e2e::frame_drawn(workspace));
  EXPECT_GT(count_colour(workspace, 2, 2, 637, 317, 9), 0);
}

}  // namespace
