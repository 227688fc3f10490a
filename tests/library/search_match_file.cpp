// matches.lst as the viewer shows it: colour byte first, lines that fit the
// match-list window, the places in rank order.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "library/library.h"

namespace {

namespace fs = std::filesystem;

// Reads through the DOS layer, so the drive map set in SetUp decides which host file is opened. A
// file that cannot be opened gives an empty vector, which is why callers check the size before
// they index. The colour byte stays as character 0 of each line.
std::vector<std::string> read_lines(const char* dos_path) {
  std::vector<std::string> lines;
  const int h = dos_open(dos_path, DOS_READ);
  if (h < 0) return lines;
  std::string text;
  char buf[512];
  int n;
  while ((n = dos_read(h, buf, sizeof buf)) > 0) text.append(buf, n);
  dos_close(h);
  size_t start = 0;
  // start ends one past the last line feed, so it equals the text size only when the file ends in
  // one: "ab\r\ncd" stops at 4 of 6 and fails the check below.
  for (size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1) {
    std::string line = text.substr(start, lf - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  EXPECT_EQ(start, text.size()) << "text after the last line feed is never shown";
  return lines;
}

class MatchListFile : public ::testing::Test {
 protected:
  fs::path home;

  static void SetUpTestSuite() {
    // The slots are allocated once per process, even when the suite is set up again by a repeated
    // run.
    static bool started = false;
    if (!started) allocate_slots();
    started = true;
  }

  void SetUp() override {
    home = fs::temp_directory_path() / ("telvan_matches_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run may have left under the same name; the tests on work files look
    // at every entry here.
    fs::remove_all(home);
    fs::create_directories(home);
    dos_set_drive_map(("C=" + home.string()).c_str());
    std::strcpy(ws.home_dir, "C:");
    std::strcpy(ws.slots[0].title, "Benzene  BENZENE.DX");
    ws.peak_tolerance = 25;
    ws.search_high[0] = 4400.0f;
    ws.search_low[0] = 200.0f;
    ws.search_high[1] = 1800.0f;
    ws.search_low[1] = 600.0f;
    // A pair of -1 ends the list of intervals, so two are in force: 4400-200 and 1800-600.
    ws.search_high[2] = ws.search_low[2] = -1.0f;
    reset_search_results();
  }
  void TearDown() override { fs::remove_all(home); }

  // A library spectrum's title: comment cut or padded to 35, blank, record
  // name, blank.
  static std::string library_title(const char* comment, const char* name) {
    char title[TITLE_SIZE];
    std::snprintf(title, sizeof title, "%-35.35s %-6s ", comment, name);
    return title;
  }

  // Writes a place directly, without scoring or sorting, so the caller must fill places from 0 up
  // with falling scores.
  static void place(int p, const char* title, int32_t position, float score) {
    std::snprintf(match_list[p].title, TITLE_SIZE, "%s", title);
    match_list[p].entry_position = position;
    match_list[p].score = score;
  }
};

TEST_F(MatchListFile, HeadingThenOneLinePerPlaceThatFitsTheWindow) {
  // The comment has 37 characters, so the title keeps 35 and ends in "AT 25"; with the long
  // position it still has to be shortened to fit the line.
  place(0, library_title("ACETONE, GAS PHASE, 1 CM CELL AT 25 C", "ACE001").c_str(), 123456789,
        1000000.0f);
  // This score and the next differ only in the sixth significant digit, so a coarser number format
  // would print them alike.
  place(1, "Toluene, liquid film  TOLUENE.SP", -1, 0.0209826f);
  place(2, library_title("TOLUENE", "TOL002").c_str(), 99, 0.0209825f);
  ASSERT_EQ(write_match_list(), 0);

  const std::vector<std::string> lines = read_lines("C:\\MATCHES.LST");
  ASSERT_GE(lines.size(), 6u);
  for (const std::string& line : lines) {
    ASSERT_FALSE(line.empty());
    // Character 0 must be one of the 16 text colours; the width limit of 51 counts only the
    // characters after it.
    EXPECT_LT(static_cast<unsigned char>(line[0]), 16) << line;
    EXPECT_LE(line.size() - 1, 51u) << line;
  }
  EXPECT_NE(lines[0].find("Benzene  BENZENE.DX"), std::string::npos);
  EXPECT_NE(lines[1].find("4400-200"), std::string::npos);
  EXPECT_NE(lines[1].find("1800-600"), std::string::npos);
  EXPECT_NE(lines[2].find("25"), std::string::npos);

  std::vector<std::string> places;
  for (const std::string& line : lines)   // places begin with their rank, "%2d "
    if (line.size() > 4 && std::isdigit(static_cast<unsigned char>(line[2])) && line[3] == ' ')
      places.push_back(line.substr(1));
  ASSERT_EQ(places.size(), 3u);
  EXPECT_EQ(places[0].rfind(" 1 1e+06", 0), 0u) << places[0];
  // The record name and position survive a comment too long for the line.
  EXPECT_NE(places[0].find("ACETONE, GAS"), std::string::npos);
  EXPECT_EQ(places[0].substr(places[0].size() - 18), " ACE001 @123456789");
  EXPECT_NE(places[1].find("Toluene, liquid film  TOLUENE.SP"), std::string::npos);
  EXPECT_EQ(places[1].find('@'), std::string::npos);   // a spectrum file has no position
  // The title pads TOLUENE with 28 blanks; the list shows a single one.
  EXPECT_NE(places[2].find("TOLUENE TOL002 @99"), std::string::npos);
  // Close scores stay apart in the text.
  EXPECT_NE(places[1].substr(3, 11), places[2].substr(3, 11));
}

// The heading says which ranking made the scores.
TEST_F(MatchListFile, HeadingNamesTheRanking) {
  place(0, "Benzene  BENZENE.DX", -1, 0.97f);
  const struct {
    int16_t ranking;
    const char* line;
  } cases[] = {{RANK_PEAKS, "Peak tolerance 25 cm-1, ranked by peaks"},
               {RANK_SHAPE, "Peak tolerance 25 cm-1, ranked by shape"}};
  for (const auto& c : cases) {
    search_ranking = c.ranking;
    ASSERT_EQ(write_match_list(), 0);
    const std::vector<std::string> lines = read_lines("C:\\MATCHES.LST");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2].substr(1), c.line);
  }
  // SetUp does not set the ranking, so it is put back here for the tests that follow.
  search_ranking = RANK_PEAKS;
}

TEST_F(MatchListFile, EmptyListReplacesTheOldFile) {
  place(0, "OLD", -1, 1.0f);
  ASSERT_EQ(write_match_list(), 0);
  reset_search_results();
  ASSERT_EQ(write_match_list(), 0);
  const std::vector<std::string> lines = read_lines("C:\\matches.lst");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().substr(1), "No match found");
  for (const auto& entry : fs::directory_iterator(home))
    EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos)
        << "work file left behind: " << entry.path();
}

// A list that cannot be written whole (a full disk, here a file size limit
// in a child process) leaves the old list as it was and no work file.
TEST_F(MatchListFile, FullDiskKeepsTheOldList) {
  place(0, "OLD", -1, 1.0f);
  ASSERT_EQ(write_match_list(), 0);
  const std::vector<std::string> old_lines = read_lines("C:\\matches.lst");
  // Fills every place, so the new list is far larger than the 1000 bytes allowed below.
  for (int p = 0; p < MATCH_CAPACITY; ++p)
    place(p, "A LONG TITLE THAT MAKES THE NEW LIST LARGER THAN THE LIMIT", -1, 100.0f - p);

  // The limit and the changes made under it stay in the child; the parent can still write files
  // afterwards.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // By default this signal kills the process at the limit; ignored, the write fails with an
    // error that write_match_list can report.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    graphics_open();   // for the message
    compute_layout();
    // _exit leaves without running TearDown or flushing output buffers copied from the parent.
    // Status 0 means the write failed as expected, 11 that it did not.
    _exit(write_match_list() == -1 ? 0 : 11);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_lines("C:\\matches.lst"), old_lines);
  for (const auto& entry : fs::directory_iterator(home))
    EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos)
        << "work file left behind: " << entry.path();
}

}  // namespace
