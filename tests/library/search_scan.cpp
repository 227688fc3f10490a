// The file and library scans of the search over small directories of
// spectrum files and libraries written by the test.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "display/display.h"
#include "tests/library/search_fixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace search_fixtures;

const std::vector<Band> REFERENCE_BANDS = {{2960, 15, 0.9}, {1715, 10, 1.4}, {1365, 12, 0.8},
                                           {1220, 14, 1.0}, {530, 10, 0.6}};

std::vector<Band> shifted(std::vector<Band> bands, double by) {
  for (Band& b : bands) b.centre += by;
  return bands;
}

class SearchScan : public ::testing::Test {
 protected:
  fs::path home;

  static void SetUpTestSuite() {
    ASSERT_TRUE(search_fixtures::open_search_screen());
  }

  void SetUp() override {
    home = fs::temp_directory_path() /
           (std::string("telvan_scan_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
            "_" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "SPECTRA");
    dos_set_drive_map(("C=" + home.string()).c_str());
    std::strcpy(ws.home_dir, "C:");
    ws.transmittance_mode = 1;
    ws.peak_tolerance = 25;
    ws.range_high = 4400.0f;
    ws.range_low = 200.0f;
    while (bios_key_waiting()) bios_read_key();

    ASSERT_EQ(write_dx_file("C:\\REF.DX", "Reference", 4000, 400,
                            transmittance(REFERENCE_BANDS, 1801, 4000, 400)), 0);
    // A path with a drive letter leaves the slot's source to the caller.
    std::strcpy(source_path[0], "C:\\REF.DX");
    ASSERT_EQ(load_spectrum_file(4400, 200, 0, source_path[0], ws.slots[0]), 0);
    ws.n_open = 1;
    loop_state.active = 0;
    prepare_search_reference();
    for (int i = 0; i < MAX_INTERVALS; ++i)   // as at start: no terminator, the default applies
      ws.search_high[i] = ws.search_low[i] = 0.0f;
    ASSERT_EQ(dos_chdir("C:\\SPECTRA"), 0);
    prepare_search_scan();
    ASSERT_GT(ws.slots[0].n_peaks, 3);
  }
  void TearDown() override {
    while (bios_key_waiting()) bios_read_key();
    fs::remove_all(home);
  }

  static void spectrum_file(const char* name, const std::vector<Band>& bands) {
    const std::vector<double> t = transmittance(bands, 1801, 4000, 400);
    const std::string path = std::string("C:\\SPECTRA\\") + name;
    const bool sp = path.size() > 3 && path.substr(path.size() - 3) == ".SP";
    ASSERT_EQ(sp ? write_sp(path.c_str(), name, 4000, 400, t)
                 : write_dx_file(path.c_str(), name, 4000, 400, t), 0);
  }

  static void library(const char* name, const std::vector<std::vector<Band>>& records) {
    const int h = dos_create((std::string("C:\\SPECTRA\\") + name).c_str(), FA_ARCH);
    ASSERT_GE(h, 0);
    ASSERT_EQ(write_library_header(h), 0);
    int k = 0;
    for (const auto& bands : records) {
      char record[16], comment[32];
      std::snprintf(record, sizeof record, "%.3s%03d", name, k);
      std::snprintf(comment, sizeof comment, "%s record %d", name, k++);
      ASSERT_EQ(append_record(h, record, comment, 4000, 400,
                              library_ordinates(transmittance(bands, 3601, 4000, 400))), 0);
    }
    dos_close(h);
  }
};

TEST_F(SearchScan, FileSearchRanksEveryPatternBestFirst) {
  spectrum_file("OTHER.SP", {{3300, 30, 1.0}, {1050, 20, 1.2}, {700, 10, 0.5}});
  spectrum_file("SAME.DX", REFERENCE_BANDS);
  spectrum_file("NEAR.JDX", shifted(REFERENCE_BANDS, 12));
  spectrum_file("FAR.JCM", shifted(REFERENCE_BANDS, 60));
  ASSERT_EQ(dos_create("C:\\SPECTRA\\NOTES.TXT", FA_ARCH) >= 0, true);

  EXPECT_EQ(search_files(), 0);
  EXPECT_EQ(search_candidates_scored, 4);
  ASSERT_GE(ws.n_open, 3);
  EXPECT_NE(std::strstr(ws.slots[1].title, "SAME"), nullptr) << ws.slots[1].title;
  EXPECT_NE(std::strstr(ws.slots[2].title, "NEAR"), nullptr) << ws.slots[2].title;
  EXPECT_NE(std::strstr(source_path[1], "SAME.DX"), nullptr) << source_path[1];
  EXPECT_GT(slot_scores[1], slot_scores[2]);
  EXPECT_NE(std::strstr(match_list[0].title, "SAME"), nullptr);
  // The whole displayed range became the one interval.
  EXPECT_EQ(ws.search_high[0], 4400.0f);
  EXPECT_EQ(ws.search_low[1], -1.0f);
}

TEST_F(SearchScan, FileSearchEndings) {
  struct Case {
    const char* what;
    std::vector<const char*> dx_files;
    bool sp_directory;
    int16_t result;
    int scored;
    bool nmr_file = false;
  };
  const Case cases[] = {
      // JCAMP files alone are searched: the first pattern matching nothing
      // does not end the search.
      {"no SP files", {"A.DX", "B.JDX"}, false, 0, 2},
      {"no spectrum files", {}, false, -1, 0},
      // A directory named like an SP file fails to load and ends the search
      // before the JCAMP files.
      {"directory X.SP", {"A.DX"}, true, -1, 0},
      // A spectrum of another method is passed over, not loaded.
      {"an NMR file among them", {"A.DX", "B.JDX"}, false, 0, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home / "SPECTRA");
    fs::create_directories(home / "SPECTRA");
    for (const char* f : c.dx_files) spectrum_file(f, shifted(REFERENCE_BANDS, 5));
    if (c.sp_directory) fs::create_directories(home / "SPECTRA" / "X.SP");
    if (c.nmr_file) {
      std::string text = "##TITLE= Proton\r\n##DATA TYPE= NMR SPECTRUM\r\n##XUNITS= HZ\r\n"
                         "##FIRSTX= 4000\r\n##LASTX= 400\r\n##NPOINTS= 2\r\n"
                         "##XYDATA= (X++(Y..Y))\r\n4000 1 2\r\n##END=\r\n";
      const int h = dos_create("C:\\SPECTRA\\H1.DX", FA_ARCH);
      ASSERT_GE(h, 0);
      ASSERT_EQ(dos_write(h, text.data(), static_cast<unsigned>(text.size())), static_cast<int>(text.size()));
      dos_close(h);
    }
    prepare_search_scan();
    EXPECT_EQ(search_files(), c.result);
    EXPECT_EQ(search_candidates_scored, c.scored);
  }
}

TEST_F(SearchScan, KeyStopsTheFileSearchAndIsDiscarded) {
  spectrum_file("SAME.DX", REFERENCE_BANDS);
  script_push_key(KEY_SPACE);
  EXPECT_EQ(search_files(), 2);
  EXPECT_EQ(search_candidates_scored, 0);
  EXPECT_FALSE(bios_key_waiting());
}

TEST_F(SearchScan, LibrarySearchGoesOnPastAFileThatIsNoLibrary) {
  library("ONE.DLB", {shifted(REFERENCE_BANDS, 40), REFERENCE_BANDS, {{3300, 30, 1.0}}});
  library("TWO.DLB", {shifted(REFERENCE_BANDS, 15), {{1050, 20, 1.2}}, {{2200, 10, 0.9}}});
  const int h = dos_create("C:\\SPECTRA\\BAD.DLB", FA_ARCH);
  dos_write(h, "not a library\r\n", 15);
  dos_close(h);

  const int16_t result = search_libraries("*.DLB");
  EXPECT_TRUE(result == 0 || result == -1) << result;   // the last library's result
  EXPECT_EQ(search_candidates_scored, 6);
  EXPECT_NE(std::strstr(ws.slots[1].title, "ONE001"), nullptr) << ws.slots[1].title;
  EXPECT_NE(std::strstr(ws.slots[2].title, "TWO000"), nullptr) << ws.slots[2].title;
  EXPECT_NE(std::strstr(match_list[0].title, "ONE001"), nullptr);
  EXPECT_EQ(match_list[0].entry_position, library_entry[1]);
  EXPECT_GT(match_list[0].entry_position, 0);
  EXPECT_NE(std::strstr(source_path[1], "ONE.DLB"), nullptr) << source_path[1];
}

TEST_F(SearchScan, KeyStopsOnlyTheLibraryBeingRead) {
  library("ONE.DLB", {REFERENCE_BANDS, REFERENCE_BANDS, REFERENCE_BANDS});
  library("TWO.DLB", {REFERENCE_BANDS, REFERENCE_BANDS, REFERENCE_BANDS});
  script_push_key(KEY_SPACE);
  EXPECT_EQ(search_libraries("*.DLB"), 0);   // the second library was read to its end
  EXPECT_EQ(search_candidates_scored, 3);
  EXPECT_FALSE(bios_key_waiting());
  EXPECT_EQ(search_libraries("NONE.DLB"), -1);
}

// What the screen shows while a library is searched (its last frame): the
// plot with the reference, the progress message in the status line, the
// candidate's title in the readout box, and a legend line per kept slot.
TEST_F(SearchScan, ScreenDuringTheLibraryScan) {
  Random r(3);
  std::vector<std::vector<Band>> records;
  for (int k = 0; k < 30; ++k) {
    std::vector<Band> bands = shifted(REFERENCE_BANDS, (k % 7) * 4.0 - 12);
    for (const Band& b : random_bands(r, k % 3)) bands.push_back(b);
    records.push_back(bands);
  }
  library("SCAN.DLB", records);
  search_libraries("SCAN.DLB");
  EXPECT_EQ(ws.n_open, 10);
  const uint8_t* fb = framebuffer();
  auto count = [&](int x0, int y0, int x1, int y1, int colour) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += fb[y * 640 + x] == colour;
    return n;
  };
  // The status line: blue text on light cyan.
  EXPECT_GT(count(10, layout.bar_top + 4, layout.max_x - 10, layout.max_y - 4, LIGHTCYAN), 10000);
  EXPECT_GT(count(10, layout.bar_top + 4, layout.max_x - 10, layout.max_y - 4, BLUE), 300);
  // The readout box at the top right holds a title in blue.
  EXPECT_GT(count(layout.plot_right - 158, layout.plot_top + 2, layout.plot_right - 2,
                  layout.plot_top + 13, BLUE), 50);
  // Legend lines of the kept candidates, each in its slot colour.
  const int h = text_height("a");
  for (int slot = 1; slot <= 9; ++slot) {
    SCOPED_TRACE(slot);
    const int top = layout.plot_bottom + (h + 2) * (slot + 1);
    EXPECT_GT(count(layout.plot_left, top, layout.plot_right - 210, top + h - 1, slot_colour[slot]), 40);
  }
  const char* binary = std::getenv("TELVAN_BINARY_DIR");
  display_save_png((std::string(binary ? binary : ".") + "/search_running.png").c_str());
}

TEST_F(SearchScan, MenuHighlightWrapsAndEscLeaves) {
  struct Case {
    std::vector<KeyCode> keys;
    int current, chosen;
  };
  const Case cases[] = {
      {{KEY_UP, KEY_ENTER}, 0, 4},                  // Up on the first item wraps to the last
      {{KEY_DOWN, KEY_DOWN, KEY_ENTER}, 0, 2},
      {{KEY_DOWN, KEY_ENTER}, 4, 0},                // Down on the last wraps to the first
      {{KEY_END, KEY_HOME, KEY_DOWN, KEY_ENTER}, 3, 1},
      {{KEY_DOWN, KEY_ESC}, 0, -1},
  };
  for (const Case& c : cases) {
    for (KeyCode k : c.keys) script_push_key(static_cast<uint16_t>(k));
    EXPECT_EQ(search_menu(c.current), c.chosen);
  }
  // The items as the menu shows them.
  const uint8_t* fb = framebuffer();
  int red = 0;
  for (int y = 10; y < 18; ++y)
    for (int x = 5; x < 5 + 8 * 22; ++x) red += fb[y * 640 + x] == RED;
  EXPECT_EQ(red, 0);   // the highlight moved away from the first item before Esc
  EXPECT_STREQ(SEARCH_MENU_ITEMS[2], "BOTH FILES & LIBRARIES");
}

TEST_F(SearchScan, ActiveSpectrumBecomesTheReference) {
  spectrum_file("SAME.DX", REFERENCE_BANDS);
  ASSERT_EQ(load_spectrum_file(4400, 200, 1, "SAME.DX", ws.slots[1]), 0);
  ws.n_open = 2;
  loop_state.active = 1;
  slot_scores[1] = 5.0f;
  match_list[0].score = 5.0f;
  prepare_search_reference();
  EXPECT_EQ(loop_state.active, 0);
  EXPECT_NE(std::strstr(ws.slots[0].title, "SAME"), nullptr);
  EXPECT_STREQ(source_path[0], "C:\\SPECTRA\\SAME.DX");
  EXPECT_STREQ(source_path[1], "C:\\REF.DX");
  EXPECT_EQ(slot_scores[1], 0.0f);
  EXPECT_EQ(match_list[0].score, 0.0f);
}

}  // namespace
