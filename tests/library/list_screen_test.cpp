// The paged list screen under scripted keys and mouse: the highlight's
// moves and wraps, paging, the mouse (bar, items, right and double click),
// the help file by source kind and positions beyond 16 bits.
#include "library_test_support.h"
#include "tests/ui/ui_fixture.h"

namespace {

// Tests drive the paged list with scripted keys and clicks and compare what it hands back. The
// list screen calls numbered_listing as a plain function that receives only the source, so the
// number of entries travels through this variable. ListScreenTest::run sets it, loads the script
// and only then opens the screen, which calls back to have the index file written. Entry names
// carry their own number, so the returned name tells where the highlight stood.
int listed_count = 0;

// Writes listed_count entries E0000, E0001, ... to the index the screen
// reads for the source: MENU.MDJ of home for a pattern, NAME.LDJ for a
// library. Entry i carries the position 100000 + i.
int numbered_listing(char* source) {
  // Only the first character decides: "*.*" gives C:\MENU.MDJ with the fixture's home, while T.DLB
  // gives T.LDJ.
  char index[PATH_SIZE + 16];
  if (source[0] == '*') {
    std::snprintf(index, sizeof index, "%s\\MENU.MDJ", ws.home_dir);
  } else {
    char base[PATH_SIZE];
    strip_extension(source, base);
    std::snprintf(index, sizeof index, "%s.LDJ", base);
  }
  std::vector<IndexEntry> entries(static_cast<size_t>(listed_count));
  for (int i = 0; i < listed_count; ++i) {
    IndexEntry& e = entries[static_cast<size_t>(i)];
    // Clearing first leaves zeros in whatever the fields below don't set, so no stray bytes reach
    // the file.
    std::memset(&e, 0, sizeof e);
    e.name_kind = 10;
    std::snprintf(e.name, sizeof e.name, "E%04d", i);
    // Starting at 100000 puts even entry 0 beyond 16 bits, so a shortened position would show in
    // the result.
    e.entry_position = 100000 + i;
    e.comment_kind = 10;
    std::snprintf(e.comment_key, sizeof e.comment_key, "item %d", i);
  }
  // A file that can't be created is reported as 0 entries, the same answer as an empty listing.
  int handle = dos_create(index, FA_ARCH);
  if (handle < 0) return 0;
  // The array is written as it lies in memory, so IndexEntry must occupy exactly 42 bytes; 50
  // entries give 2100 bytes.
  if (!entries.empty()) dos_write(handle, entries.data(), static_cast<unsigned>(entries.size() * 42));
  dos_close(handle);
  return listed_count;
}

// entry_position is the value stored in the chosen entry, index_position a place within the index
// file. For entry 1597 they are 101597 and 1597 * 42 + 19 = 67093.
struct Outcome {
  std::string name;
  KeyCode key = 0;
  int32_t entry_position = 0;
  int32_t index_position = 0;
};

class ListScreenTest : public DosFolderTest {
 protected:
  // The base fixture goes first, as it opens the graphics, computes the layout and drains old
  // input before the mouse starts.
  void SetUp() override {
    DosFolderTest::SetUp();
    start_mouse();
  }

  // The script must end the list itself, usually with Esc; one that runs dry throws InputRanOut
  // through the base fixture's quit handler.
  Outcome run(int count, const std::string& script, const char* source_text = "*.*") {
    listed_count = count;
    script_load_text(script.c_str());
    char source[PATH_SIZE] = {};
    std::strcpy(source, source_text);
    char result[PATH_SIZE] = {};
    Outcome out;
    show_index_list(numbered_listing, result, out.entry_position, out.index_position, out.key, source,
                    2, BAR_LIBRARY);
    out.name = result;
    return out;
  }

  // Each line ends in a newline, so results can be joined directly with further script text.
  static std::string keys(const char* name, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += std::string("key ") + name + "\n";
    return s;
  }

  // Screen point of an item's row in the left or right column.
  static std::string item_point(int row, bool right_column) {
    // Row 0 starts one row height below the top, hence row + 1; with h = 10, row 5 is clicked at y
    // = 62.
    int h = text_height("a") + 2;
    int x = right_column ? layout.max_x / 2 + 40 : 40;
    return std::to_string(x) + " " + std::to_string(h * (row + 1) + 2);
  }

  // Centre of key i of the 12-key bar.
  static std::string bar_point(int i) {
    // Integer division sets the key width: a max_x of 639 gives 53, so key 3 is centred at 3 * 53
    // + 26 = 185.
    int w = layout.max_x / 12;
    return std::to_string(i * w + w / 2) + " " + std::to_string(layout.bar_top + 10);
  }
};

// Esc also returns the highlighted name, which is how the moves are observed. With 50 entries the
// right column holds 42 to 49, so Right from row 0 reaches E0042, but from row 10 it would need
// entry 52 and stays put.
TEST_F(ListScreenTest, KeysMoveAndWrapTheHighlight) {
  ASSERT_EQ(layout.list_capacity, 84);  // VGA: 42 rows a column
  struct Case {
    const char* what;
    int count;
    std::string script;
    const char* expected;
  } cases[] = {
      {"Up on the first wraps to the last", 10, "key up\n", "E0009"},
      {"Down on the last wraps to the first", 10, "key end\nkey down\n", "E0000"},
      {"Home and End", 10, "key end\nkey up\nkey home\nkey down\n", "E0001"},
      {"Right to a row the right column holds", 50, "key right\n", "E0042"},
      {"Right to a row it does not hold", 50, keys("down", 10) + "key right\n", "E0010"},
      {"Left from the left column stays", 50, "key down\nkey left\n", "E0001"},
      {"Left back from the right column", 50, "key right\nkey down\nkey left\n", "E0001"},
      {"other keys only redraw", 10, "key down\nkey a\nkey space\n", "E0001"},
  };
  for (const Case& c : cases) {
    Outcome out = run(c.count, c.script + "key esc\n");
    EXPECT_EQ(out.name, c.expected) << c.what;
    EXPECT_EQ(out.key, KEY_ESC) << c.what;
  }
}

// A page holds 84 entries, so 100 entries leave 84 to 99 on the second page. The Down after an
// ignored PgDn proves that the highlight is still on the expected page: with 168 entries it goes
// from 84 to 85.
TEST_F(ListScreenTest, PagingStopsAtTheFirstAndLastPage) {
  struct Case {
    const char* what;
    int count;
    std::string script;
    const char* expected;
  } cases[] = {
      {"PgUp on the first page", 100, "key down\nkey pgup\n", "E0000"},
      {"PgDn to a short last page", 100, "key pgdn\n", "E0084"},
      {"PgDn on a full last page is ignored", 84, "key pgdn\nkey down\n", "E0001"},
      {"PgDn past two full pages", 168, "key pgdn\nkey pgdn\nkey down\n", "E0085"},
      {"PgDn and back", 168, "key pgdn\nkey pgup\n", "E0000"},
      {"Up wraps within the short page", 100, "key pgdn\nkey up\n", "E0099"},
  };
  for (const Case& c : cases) {
    Outcome out = run(c.count, c.script + "key esc\n");
    EXPECT_EQ(out.name, c.expected) << c.what;
  }
}

TEST_F(ListScreenTest, PositionsBeyondSixteenBits) {
  // 2000 entries: page 19 begins at entry 1596, whose index position
  // 1596 * 42 + 19 = 67051 no longer fits 16 bits.
  Outcome out = run(2000, keys("pgdn", 19) + "key down\nkey esc\n");
  EXPECT_EQ(out.name, "E1597");
  EXPECT_EQ(out.entry_position, 101597);
  // Cut to 16 bits, 67093 would come back as 1557.
  EXPECT_EQ(out.index_position, 1597 * 42 + 19);
}

// Scripts without a final Esc prove that the click alone ends the list. The right click lands on
// the F4 key yet must give Esc, so the button outranks the place. Row 3 of the right column is
// entry 42 + 3 = 45.
TEST_F(ListScreenTest, MouseOnItemsAndBar) {
  struct Case {
    const char* what;
    int count;
    std::string script;
    const char* expected;
    KeyCode key;
  } cases[] = {
      {"click on an item", 20, "click " + item_point(5, false) + "\nkey esc\n", "E0005", KEY_ESC},
      {"click in the right column", 50, "click " + item_point(3, true) + "\nkey esc\n", "E0045",
       KEY_ESC},
      {"click below the last item wraps to the first", 10,
       "key down\nkey down\nclick " + item_point(15, false) + "\nkey esc\n", "E0000", KEY_ESC},
      {"click above the first item wraps to the last", 10, "click 40 3\nkey esc\n", "E0009", KEY_ESC},
      {"right click is Esc", 20, "key down\nclick " + bar_point(3) + " right\n", "E0001", KEY_ESC},
      {"double click chooses the item", 20, "dclick " + item_point(7, false) + "\n", "E0007",
       KEY_ENTER},
      {"click on Enter of the bar", 20, "key down\nclick " + bar_point(7) + "\n", "E0001", KEY_ENTER},
      {"click on ESC of the bar", 20, "click " + bar_point(8) + "\n", "E0000", KEY_ESC},
      {"click on PgDn of the bar pages", 100, "click " + bar_point(10) + "\nkey esc\n", "E0084",
       KEY_ESC},
      {"click on F4 of the bar ends the list", 20, "click " + bar_point(3) + "\n", "E0000", KEY_F4},
  };
  for (const Case& c : cases) {
    Outcome out = run(c.count, c.script);
    EXPECT_EQ(out.name, c.expected) << c.what;
    EXPECT_EQ(out.key, c.key) << c.what;
  }
}

TEST_F(ListScreenTest, EndingKeysAndAnEmptyList) {
  for (KeyCode key : {KEY_F4, KEY_F7, KEY_F8, KEY_F10, KEY_ALT_F9, KEY_CTRL_ENTER, KEY_ENTER}) {
    char word[16];
    std::snprintf(word, sizeof word, "key 0x%04X\n", static_cast<unsigned>(key));
    // Down comes first so that E0001 can't be mistaken for the initial highlight, and no Esc
    // follows, so the key under test must end the list.
    Outcome out = run(5, std::string("key down\n") + word);
    EXPECT_EQ(out.key, key);
    EXPECT_EQ(out.name, "E0001");
  }
  // Nothing to list: the screen waits for one key before it leaves, so a
  // caller that asks again never spins.
  Outcome empty = run(0, "key x\n");
  EXPECT_EQ(empty.name, "ESC");
  EXPECT_EQ(empty.key, KEY_ESC);
}

// F1 shows lib.hlp on a library and menu.hlp elsewhere; the two files are
// told apart by the colour of their one line.
TEST_F(ListScreenTest, HelpFileFollowsTheSourceKind) {
  write_file("C:\\lib.hlp", {12, 'L', 'I', 'B', 'R', 'A', 'R', 'Y', '\n'});
  write_file("C:\\menu.hlp", {2, 'M', 'E', 'N', 'U', '\n'});
  struct Case {
    const char* source;
    int colour_shown;
    int colour_not_shown;
  } cases[] = {{"T.DLB", 12, 2}, {"*.*", 2, 12}};
  for (const Case& c : cases) {
    std::string png = (root / (std::string(c.source[0] == '*' ? "menu" : "lib") + ".png")).string();
    // The picture is taken while the help is up; two Esc keys follow, for the help and the list.
    Outcome out = run(5, "key f1\npng " + png + "\nkey esc\nkey esc\n", c.source);
    EXPECT_EQ(out.key, KEY_ESC) << c.source;
    std::vector<uint8_t> pixels = png_indices(png);
    ASSERT_FALSE(pixels.empty());
    int shown = 0, other = 0;
    // The sampled area is 190 by 40 pixels, and the offsets assume rows of 640 pixels, one index
    // each.
    for (int y = 20; y < 60; ++y)
      for (int x = 110; x < 300; ++x) {
        shown += pixels[static_cast<size_t>(y) * 640 + x] == c.colour_shown;
        other += pixels[static_cast<size_t>(y) * 640 + x] == c.colour_not_shown;
      }
    EXPECT_GT(shown, 20) << c.source;
    EXPECT_EQ(other, 0) << c.source;
  }
}

}  // namespace
