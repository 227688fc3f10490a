// The search as a user runs it on the demo home folder: F7 in the workspace,
// the search menu, the library or directory choice, the margin dialog left
// at its default, the scan, the nine best candidates open in the workspace
// in rank order, and matches.lst written and shown with Shift+F1.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/library/search_fixtures.h"

namespace {

// The demo home lists C:, SPECTRA, DEMO.DLB, ACETONE.SP, ... in the browser.
constexpr const char* OPEN_ACETONE = "key Esc\nkey Down\nkey Down\nkey Down\nkey Enter\n";

int count_colour(const std::vector<uint8_t>& px, int width, int x0, int y0, int x1, int y1,
                 int colour) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += px[static_cast<size_t>(y) * width + x] == colour;
  return n;
}

struct MatchLine {
  int rank;
  double score;
  std::string text;
};

// The place lines of matches.lst: colour byte, "%2d", the score, the title.
std::vector<MatchLine> match_lines(const std::string& file) {
  std::vector<MatchLine> places;
  size_t start = 0;
  for (size_t lf; (lf = file.find('\n', start)) != std::string::npos; start = lf + 1) {
    std::string line = file.substr(start, lf - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_FALSE(line.empty());
    EXPECT_LE(line.size(), 52u) << line;   // colour byte and 51 characters
    if (line.size() > 4 && std::isdigit(static_cast<unsigned char>(line[2])) && line[3] == ' ')
      places.push_back({std::stoi(line.substr(1, 2)), std::stod(line.substr(4, 11)), line.substr(1)});
  }
  return places;
}

// Slots 1 ... 9 have their legend lines under the plot (VGA: plot bottom
// 319, lines 10 pixels apart), each in its slot colour.
void expect_nine_legend_lines(const std::string& png) {
  int w = 0, h = 0;
  const std::vector<uint8_t> px = read_png_indices(png, w, h);
  ASSERT_EQ(w, 640) << png;
  const int slot_colour[] = {9, 12, 2, 5, 6, 3, 1, 4, 10, 8};
  for (int slot = 0; slot <= 9; ++slot) {
    SCOPED_TRACE(slot);
    const int top = 319 + 10 * (slot + 1);
    EXPECT_GT(count_colour(px, w, 0, top, 420, top + 7, slot_colour[slot]), 40);
  }
}

TEST(SearchE2e, LibrarySearchOpensTheNineBestAndWritesTheMatchList) {
  E2eOptions options;
  options.demo_data = true;
  options.script = std::string(OPEN_ACETONE) +
                   "key F7\npng menu.png\n"
                   "key Down\nkey Enter\npng libraries.png\n"   // LIBRARY SPECTRA
                   "key Enter\npng margins.png\n"               // every library of the folder
                   "key Esc\npng result.png\n"                  // the default interval, the scan
                   "key Shift+F1\npng matches.png\nkey Esc\n"
                   "key Ctrl+C\n";
  const E2eResult r = run_telvan(options);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  const std::string file = read_host_file(r.home + "/MATCHES.LST");
  ASSERT_FALSE(file.empty()) << "no matches.lst in " << r.home;
  EXPECT_NE(file.find("Matches for PROPANONE"), std::string::npos);

  const std::vector<MatchLine> places = match_lines(file);
  ASSERT_GE(places.size(), 9u);
  ASSERT_LE(places.size(), 51u);
  for (size_t i = 0; i < places.size(); ++i) {
    SCOPED_TRACE(places[i].text);
    EXPECT_EQ(places[i].rank, static_cast<int>(i) + 1);
    if (i > 0) {
      EXPECT_LE(places[i].score, places[i - 1].score);
    }
    EXPECT_NE(places[i].text.find(" @"), std::string::npos);   // library spectra carry positions
  }
  expect_nine_legend_lines(r.out_dir + "/result.png");

  // The match list in the viewer: the light blue window with its yellow frame.
  int w = 0, h = 0;
  const std::vector<uint8_t> shown = read_png_indices(r.out_dir + "/matches.png", w, h);
  ASSERT_EQ(w, 640);
  EXPECT_GT(count_colour(shown, w, 115, 105, 524, 275, 9), 30000);
  EXPECT_GT(count_colour(shown, w, 108, 98, 112, 282, 14), 100);
}

// F2 on the search menu ranks by shape: the menu's bar says so, the list's
// heading names the ranking, and the reference's own compound in the demo
// library comes first with a score of at most 1 (a squared correlation).
TEST(SearchE2e, ShapeRankingChosenOnTheMenu) {
  E2eOptions options;
  options.demo_data = true;
  options.script = std::string(OPEN_ACETONE) +
                   "key F7\npng peaks_menu.png\nkey F2\npng shape_menu.png\n"
                   "key Down\nkey Enter\nkey Enter\nkey Esc\npng shape_result.png\n"
                   "key Ctrl+C\n";
  const E2eResult r = run_telvan(options);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  const std::string file = read_host_file(r.home + "/MATCHES.LST");
  EXPECT_NE(file.find("ranked by shape"), std::string::npos);
  const std::vector<MatchLine> places = match_lines(file);
  ASSERT_GE(places.size(), 9u);
  EXPECT_NE(places[0].text.find("PROPANONE"), std::string::npos) << places[0].text;
  EXPECT_LE(places[0].score, 1.0);
  EXPECT_GT(places[0].score, places[1].score);
  for (size_t i = 1; i < places.size(); ++i) EXPECT_LE(places[i].score, places[i - 1].score);
  expect_nine_legend_lines(r.out_dir + "/shape_result.png");

  // The bar's fourth key of five changes its caption and nothing else.
  int w = 0, h = 0;
  const std::vector<uint8_t> before = read_png_indices(r.out_dir + "/peaks_menu.png", w, h);
  const std::vector<uint8_t> after = read_png_indices(r.out_dir + "/shape_menu.png", w, h);
  ASSERT_EQ(before.size(), after.size());
  int changed_in_key = 0, changed_elsewhere = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (before[static_cast<size_t>(y) * w + x] == after[static_cast<size_t>(y) * w + x]) continue;
      const bool in_key = y > 440 && x > 639 * 3 / 5 && x < 639 * 4 / 5;
      (in_key ? changed_in_key : changed_elsewhere)++;
    }
  EXPECT_GT(changed_in_key, 20);
  EXPECT_EQ(changed_elsewhere, 0);
}

// Files first, then every library: the home folder holds the reference's
// own file, which comes first; library spectra follow it in the list.
TEST(SearchE2e, BothFilesAndLibrariesFindTheReferenceItselfFirst) {
  E2eOptions options;
  options.demo_data = true;
  options.script = std::string(OPEN_ACETONE) +
                   "key F7\nkey Down\nkey Down\nkey Enter\n"   // BOTH FILES & LIBRARIES
                   "key Esc\npng both_result.png\n"
                   "key Ctrl+C\n";
  const E2eResult r = run_telvan(options);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  const std::vector<MatchLine> places = match_lines(read_host_file(r.home + "/MATCHES.LST"));
  ASSERT_GE(places.size(), 9u);
  EXPECT_NE(places[0].text.find("ACETONE.SP"), std::string::npos) << places[0].text;
  EXPECT_GT(places[0].score, places[1].score);
  int library_places = 0;
  for (const MatchLine& m : places) library_places += m.text.find(" @") != std::string::npos;
  EXPECT_GT(library_places, 0);
  expect_nine_legend_lines(r.out_dir + "/both_result.png");
}

// A directory of JCAMP files only (.DX and .JDX, no .SP): the file search
// goes on past the pattern that matches nothing and ranks them all.
TEST(SearchE2e, FileSearchInABrowsedDirectoryOfJcampFiles) {
  using namespace search_fixtures;
  E2eOptions options;
  options.demo_data = true;
  Random random(5);
  // Carbonyl compounds, the kind of spectrum the reference is.
  for (int k = 0; k < 12; ++k) {
    std::vector<Band> bands = {{1715.0 + 4 * k, 12, 1.2}, {1365 - 2.0 * k, 10, 0.6},
                               {2970, 15, 0.5}};
    for (const Band& b : random_bands(random, k % 4)) bands.push_back(b);
    char name[24], title[32];
    std::snprintf(name, sizeof name, "SPECTRA/JCAMP/K%02d.%s", k, k % 2 ? "JDX" : "DX");
    std::snprintf(title, sizeof title, "Ketone %d", k);
    options.files.push_back({name, dx_file_text(title, 4000, 400, transmittance(bands, 1801, 4000, 400))});
  }
  options.script = std::string(OPEN_ACETONE) +
                   "key F7\n"
                   "key Down\nkey Down\nkey Down\nkey Enter\n"   // BROWSE DIRECTORIES
                   "png directories.png\n"
                   "key Down\nkey Enter\n"                       // into SPECTRA
                   "key Down\nkey Down\nkey Enter\n"             // past "..", into JCAMP
                   "png jcamp_directory.png\n"
                   "key F10\n"                                   // search here
                   "key Home\nkey Enter\n"                       // SPECTRA'S FILES
                   "key Esc\npng files_result.png\n"
                   "key Shift+F1\npng files_matches.png\nkey Esc\n"
                   "key Ctrl+C\n";
  const E2eResult r = run_telvan(options);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  const std::vector<MatchLine> places = match_lines(read_host_file(r.home + "/MATCHES.LST"));
  ASSERT_GE(places.size(), 9u);
  ASSERT_LE(places.size(), 12u);
  bool jdx = false;
  for (size_t i = 0; i < places.size(); ++i) {
    SCOPED_TRACE(places[i].text);
    EXPECT_EQ(places[i].text.find(" @"), std::string::npos);   // files have no position
    if (i > 0) {
      EXPECT_LE(places[i].score, places[i - 1].score);
    }
    jdx = jdx || places[i].text.find(".JDX") != std::string::npos;
  }
  EXPECT_TRUE(jdx);
  expect_nine_legend_lines(r.out_dir + "/files_result.png");
}

}  // namespace
