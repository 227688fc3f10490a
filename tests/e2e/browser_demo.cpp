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

#include "tests/e2e/e2e_support.h"

namespace {

// Pixels of one colour inside a rectangle of a decoded screen.
int count_colour(const std::vector<uint8_t>& pixels, int width, int x0, int y0, int x1, int y1,
                 uint8_t colour) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (pixels[static_cast<size_t>(y) * width + x] == colour) ++n;
  return n;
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

std::vector<uint8_t> screen(const E2eResult& run, const char* name, int& width, int& height) {
  return read_png_indices(run.out_dir + "/" + name, width, height);
}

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

  int w = 0, h = 0;
  auto listing = screen(run, "listing.png", w, h);
  ASSERT_FALSE(listing.empty());
  // The list screen: light grey over the whole list area.
  EXPECT_GT(count_colour(listing, w, 0, 0, w - 1, 430, 7), w * 300);

  auto preview = screen(run, "preview.png", w, h);
  ASSERT_FALSE(preview.empty());
  // Item 3 of the left column is previewed over the right column: a white
  // box of 210 by 85 pixels with the curve in it.
  int top = 3 * (479 - 105) / 42 + 5;
  EXPECT_GT(count_colour(preview, w, 300, top + 2, 508, top + 84, 15), 210 * 60);
  EXPECT_GT(count_colour(preview, w, 300, top + 2, 508, top + 84, 9), 50);

  auto library = screen(run, "library.png", w, h);
  ASSERT_FALSE(library.empty());
  EXPECT_GT(count_colour(library, w, 300, 10, 508, 110, 15), 210 * 60);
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

  int w = 0, h = 0;
  auto offer = screen(run, "offer.png", w, h);
  ASSERT_FALSE(offer.empty());
  // The question on the status line: BLUE on LIGHTCYAN.
  EXPECT_GT(count_colour(offer, w, 0, 440, w - 1, h - 1, 11), w * 20);
  EXPECT_GT(count_colour(offer, w, 0, 440, w - 1, h - 1, 1), 200);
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
    int w = 0, h = 0;
    auto shot = screen(run, ("nist_" + std::to_string(k) + ".png").c_str(), w, h);
    ASSERT_FALSE(shot.empty()) << k;
    int top = static_cast<int>(k) * (479 - 105) / 42 + 5;
    EXPECT_GT(count_colour(shot, w, 300, top + 2, 508, top + 84, 15), 210 * 50) << inputs[k];
    EXPECT_GT(count_colour(shot, w, 300, top + 2, 508, top + 70, 9), 100) << inputs[k];
    EXPECT_GT(count_colour(shot, w, 0, 460, w - 1, h - 1, 5), 50) << inputs[k];  // the title below
  }
  int w = 0, h = 0;
  auto workspace = screen(run, "nist_workspace.png", w, h);
  ASSERT_FALSE(workspace.empty());
  // The plot (white, the curve in the first slot's colour), not the list.
  EXPECT_GT(count_colour(workspace, w, 0, 0, w - 1, 300, 15), w * 200);
  EXPECT_GT(count_colour(workspace, w, 0, 0, w - 1, 300, 9), 300);
}

}  // namespace
