// The search as a user runs it on the demo home folder: F7 in the workspace,
// the search menu, the library or directory choice, the margin dialog left
// at its default, the scan, the nine best candidates open in the workspace
// in rank order, and matches.lst written and shown with Shift+F1.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/workspace_support.h"
#include "tests/library/search_fixtures.h"

namespace {

// The demo home lists C:, SPECTRA, DEMO.DLB, ACETONE.SP, ... in the browser.
constexpr const char* OPEN_ACETONE = "key Esc\nkey Down\nkey Down\nkey Down\nkey Enter\n";

using workspace_e2e::Screen;
using workspace_e2e::shows_text;

struct MatchLine {
  int rank;
  double score;
  std::string text;
  std::string title;  // the candidate's title as the list gives it (cut to its column)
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
    {
      size_t title = line.find(' ', 4);
      title = line.find_first_not_of(' ', title);
      places.push_back({std::stoi(line.substr(1, 2)), std::stod(line.substr(4, 11)), line.substr(1),
                        title == std::string::npos ? "" : line.substr(title)});
    }
  }
  return places;
}

// The reference in slot 0 and the nine best in slots 1 ... 9 in rank
// order: each legend line under the plot (VGA: plot bottom 319, lines 10
// pixels apart) begins with its spectrum's title, in its slot colour.
void expect_nine_legend_lines(const E2eResult& r, const std::string& png, const std::string& reference,
                              const std::vector<MatchLine>& places) {
  const Screen s = workspace_e2e::load_screen(r, png);
  ASSERT_EQ(s.width, 640) << png;
  ASSERT_GE(places.size(), 9u);
  const int slot_colour[] = {9, 12, 2, 5, 6, 3, 1, 4, 10, 8};
  for (int slot = 0; slot <= 9; ++slot) {
    SCOPED_TRACE(slot);
    const std::string title = slot == 0 ? reference : places[slot - 1].title;
    EXPECT_TRUE(shows_text(s, 4, 319 + 10 * (slot + 1), title.substr(0, 10), slot_colour[slot], 7));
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
  expect_nine_legend_lines(r, "result.png", "PROPANONE, ATR", places);

  // The match list in the viewer: the light blue window with its yellow
  // frame, the list's heading in yellow and its first place in white.
  const Screen shown = workspace_e2e::load_screen(r, "matches.png");
  ASSERT_EQ(shown.width, 640);
  for (auto [x, y] : {std::pair{109, 190}, {111, 190}, {528, 190}, {530, 190}, {300, 99}, {300, 280}})
    EXPECT_EQ(shown.at(x, y), 14) << x << ", " << y;
  EXPECT_TRUE(shows_text(shown, 120, 110, "Matches for PROPANONE, ATR, DIAMON  ACETONE.SP", 14, 9));
  EXPECT_TRUE(shows_text(shown, 120, 150, places[0].text.substr(0, 10), 15, 9));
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
  expect_nine_legend_lines(r, "shape_result.png", "PROPANONE, ATR", places);

  // The bar's fourth key of five changes its caption to "F2 Rank shape" and
  // nothing else changes.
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
  EXPECT_GT(changed_in_key, 0);
  EXPECT_EQ(changed_elsewhere, 0);
  const Screen shape_menu = workspace_e2e::load_screen(r, "shape_menu.png");
  EXPECT_TRUE(shows_text(shape_menu, 436, 447, "F2", 1, 11));
  EXPECT_TRUE(shows_text(shape_menu, 428, 455, "Rank", 1, 11));
  EXPECT_TRUE(shows_text(shape_menu, 424, 463, "shape", 1, 11));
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
  expect_nine_legend_lines(r, "both_result.png", "PROPANONE, ATR", places);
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
  expect_nine_legend_lines(r, "files_result.png", "PROPANONE, ATR", places);
}

}  // namespace
