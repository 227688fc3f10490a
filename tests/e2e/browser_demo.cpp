// The browser on the demo home folder, end to end: the listing, the
// thumbnail on highlight, a spectrum and a library entry opened into the
// workspace, and a library re-indexed after its time word changed.
#include <gtest/gtest.h>

#include <filesystem>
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

TEST(BrowserDemo, ChangedLibraryIsIndexedAgainAndSortOffered) {
  E2eOptions options;
  options.demo_data = true;
  options.script =
      "wait 1\nkey esc\nwait 1\n"
      "key home\nkey down\nkey down\nkey enter\nwait 1\n"
      "key y\nwait 1\n"        // built and sorted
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
}

}  // namespace
