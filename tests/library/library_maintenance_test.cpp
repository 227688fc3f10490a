// The commands of the library contents screen that change a library: the
// comment editor, the deletion, the sort of the index, the extraction of a
// spectrum, and what each leaves behind when a write fails at any step.
#include <algorithm>
#include <functional>

#include "formats/formats.h"
#include "library_test_support.h"

namespace {

constexpr uint16_t KEY_N = 0x314E;

// A record of n points from 4000 down, with bands: ordinates that vary
// (so a reader's scaling shows) and never 0.
RawRecord banded_record(const std::string& name, int n, const std::string& comment) {
  RawRecord r{name, static_cast<int16_t>(n), 4000, static_cast<int16_t>(4000 - 2 * n), comment, {}};
  for (int k = 0; k < n; ++k) r.ordinates.push_back(static_cast<uint8_t>(20 + (k * 37) % 230));
  return r;
}

class LibraryMaintenanceTest : public DosFolderTest {
 protected:
  std::vector<RawRecord> records{banded_record("ETH001", 120, "ethanol, liquid film"),
                                 banded_record("BEN001", 90, "Benzene"),
                                 banded_record("ACE001", 200, "acetone")};

  unsigned kept_heap = 0;

  void SetUp() override {
    kept_heap = heap_free_bytes();
    DosFolderTest::SetUp();
    ASSERT_EQ(dos_chdir("C:\\"), 0);
    write_file("C:\\LIB.DLB", library_bytes(records));
    ASSERT_EQ(open_library(), 3);
  }

  // The search tests of this program take the heap as they find it.
  void TearDown() override {
    DosFolderTest::TearDown();
    heap_set_free_bytes(kept_heap);
  }

  // The index made current as the library screen does it; true in
  // rebuilt when it had to be rebuilt (the sort question was asked).
  int open_library(bool* rebuilt = nullptr) {
    script_push_key(KEY_N);
    int count = refresh_library_index("LIB.DLB");
    bool asked = !bios_key_waiting();
    while (bios_key_waiting()) bios_read_key();
    if (rebuilt != nullptr) *rebuilt = asked;
    return count;
  }

  std::vector<IndexEntry> index_entries() {
    std::vector<uint8_t> bytes = read_file("C:\\LIB.LDJ");
    std::vector<IndexEntry> entries(bytes.size() / 42);
    if (!entries.empty()) std::memcpy(entries.data(), bytes.data(), entries.size() * 42);
    return entries;
  }
  std::vector<std::string> index_names() {
    std::vector<std::string> names;
    for (const IndexEntry& e : index_entries()) names.emplace_back(e.name);
    return names;
  }
  static int32_t index_position_of(int i) { return i * 42 + 19; }
  int32_t entry(int i) { return entry_position_of(records, static_cast<size_t>(i)); }

  // What a command is run with: its keys, then the command itself.
  int run(const std::string& script, const std::function<int()>& command) {
    script_load_text(script.c_str());
    int result = command();
    while (bios_key_waiting()) bios_read_key();
    return result;
  }

  std::string record_comment(const std::vector<uint8_t>& library, int i) {
    return std::string(reinterpret_cast<const char*>(library.data() + entry(i) + 18), 72);
  }

  // The live records of the library file, as an independent walk over the
  // bytes the test wrote: name, entry position and comment key.
  struct Live {
    std::string name;
    int32_t position;
    std::string key;
    bool operator==(const Live&) const = default;
  };
  std::vector<Live> live_records() {
    std::vector<uint8_t> bytes = read_file("C:\\LIB.DLB");
    std::vector<Live> live;
    for (size_t i = 0; i < records.size(); ++i) {
      int32_t at = entry(static_cast<int>(i));
      if (bytes[static_cast<size_t>(at) - 6] == 0) continue;
      std::string key(reinterpret_cast<const char*>(bytes.data() + at + 18), 21);
      key = key.substr(0, key.find('\0'));
      for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      live.push_back({records[i].name, at, key});
    }
    return live;
  }
  std::vector<Live> listed() {
    std::vector<Live> out;
    for (const IndexEntry& e : index_entries()) {
      std::string key(e.comment_key, 21);
      out.push_back({e.name, e.entry_position, key.substr(0, key.find('\0'))});
    }
    return out;
  }
  // Every ordinate the test wrote is still in the library.
  void expect_ordinates_kept() {
    std::vector<uint8_t> bytes = read_file("C:\\LIB.DLB");
    for (size_t i = 0; i < records.size(); ++i) {
      int32_t at = entry(static_cast<int>(i)) + 90;
      ASSERT_LE(at + records[i].ordinates.size(), bytes.size());
      EXPECT_TRUE(std::equal(records[i].ordinates.begin(), records[i].ordinates.end(),
                             bytes.begin() + at))
          << records[i].name;
    }
  }
  std::vector<std::string> home_files() {
    std::vector<std::string> names;
    DosFind found{};
    for (int r = dos_find_first("C:\\*.*", 0, &found); r == 0; r = dos_find_next(&found))
      names.emplace_back(found.name);
    dos_find_close(&found);
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(LibraryMaintenanceTest, EditComment) {
  const std::string a71(71, 'a'), b80 = std::string(71, 'b') + "cdefghijk";
  struct Case {
    const char* what;
    std::string typed;
    std::string stored;  // the comment field up to its NUL
  };
  const Case cases[] = {
      {"a short comment, upper-cased", "methanol", "METHANOL"},
      {"71 characters: the NUL in the last byte", a71, std::string(71, 'A')},
      {"80 characters: cut to 71", b80, std::string(71, 'B')},
  };
  const std::vector<uint8_t> original = read_file("C:\\LIB.DLB");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("C:\\LIB.DLB", original);
    dos_delete("C:\\LIB.LCJ");
    ASSERT_EQ(open_library(), 3);
    ASSERT_EQ(run("type " + c.typed + "\nkey enter\n",
                  [&] { return edit_library_comment("LIB.DLB", entry(0), index_position_of(0)); }),
              0);
    std::vector<uint8_t> now = read_file("C:\\LIB.DLB");
    std::string field = record_comment(now, 0);
    EXPECT_EQ(field.substr(0, c.stored.size() + 1), c.stored + '\0');
    // The old comment's bytes after the NUL stay as they were.
    std::string old = record_comment(original, 0);
    EXPECT_EQ(field.substr(c.stored.size() + 1), old.substr(c.stored.size() + 1));
    EXPECT_EQ(now.size(), original.size());
    // The index key: the first 21 characters; the entry keeps its place.
    std::vector<IndexEntry> entries = index_entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(std::string(entries[0].comment_key, 21).substr(0, std::min<size_t>(21, c.stored.size())),
              c.stored.substr(0, 21));
    EXPECT_EQ(index_names(), (std::vector<std::string>{"ETH001", "BEN001", "ACE001"}));
    // The title the reader builds: the first 35 characters, then the name.
    ASSERT_EQ(read_library(4400, 200, 0, "LIB.DLB", entry(0), 1), 0);
    std::string title35 = (c.stored + std::string(35, ' ')).substr(0, 35);
    EXPECT_EQ(std::string(ws.slots[0].title, 43), title35 + " ETH001 ");
    bool rebuilt = true;
    EXPECT_EQ(open_library(&rebuilt), 3);
    EXPECT_FALSE(rebuilt) << "the stamp took the library's new time";
  }
}

TEST_F(LibraryMaintenanceTest, EscOrTypedEscChangesNothing) {
  const std::vector<uint8_t> library = read_file("C:\\LIB.DLB");
  const std::vector<uint8_t> index = read_file("C:\\LIB.LDJ");
  const std::vector<uint8_t> stamp = read_file("C:\\LIB.LCJ");
  for (const char* script : {"key esc\n", "type esc\nkey enter\n", "type EsC\nkey enter\n"}) {
    SCOPED_TRACE(script);
    EXPECT_EQ(run(script, [&] { return edit_library_comment("LIB.DLB", entry(1), index_position_of(1)); }), 0);
    EXPECT_EQ(read_file("C:\\LIB.DLB"), library);
    EXPECT_EQ(read_file("C:\\LIB.LDJ"), index);
    EXPECT_EQ(read_file("C:\\LIB.LCJ"), stamp);
  }
}

TEST_F(LibraryMaintenanceTest, DeleteFirstMiddleAndLast) {
  const std::vector<uint8_t> original = read_file("C:\\LIB.DLB");
  struct Case {
    int deleted;
    const char* answer;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {0, "key y\n", {"BEN001", "ACE001"}},
      {1, "key Y\n", {"ETH001", "ACE001"}},
      {2, "key enter\n", {"ETH001", "BEN001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deleted);
    write_file("C:\\LIB.DLB", original);
    dos_delete("C:\\LIB.LCJ");  // the rewrite may keep the time word: not to be trusted
    ASSERT_EQ(open_library(), 3);
    EXPECT_EQ(run(c.answer, [&] {
                return delete_library_spectrum("LIB.DLB", entry(c.deleted), index_position_of(c.deleted));
              }),
              0);
    std::vector<uint8_t> now = read_file("C:\\LIB.DLB");
    // Only the first name byte changed.
    size_t name_at = static_cast<size_t>(entry(c.deleted)) - 6;
    EXPECT_EQ(now[name_at], 0);
    now[name_at] = original[name_at];
    EXPECT_EQ(now, original);
    EXPECT_EQ(index_names(), c.left);
    std::vector<uint8_t> stamp = read_file("C:\\LIB.LCJ");
    ASSERT_EQ(stamp.size(), 4u);
    EXPECT_EQ(stamp[2] | (stamp[3] << 8), 2);
    bool rebuilt = true;
    EXPECT_EQ(open_library(&rebuilt), 2);
    EXPECT_FALSE(rebuilt) << "index and stamp were kept in step";
    // An index rebuilt from the library does not list it either.
    ASSERT_EQ(dos_delete("C:\\LIB.LCJ"), 0);
    EXPECT_EQ(open_library(&rebuilt), 2);
    EXPECT_TRUE(rebuilt);
    EXPECT_EQ(index_names(), c.left);
    EXPECT_EQ(home_files(), (std::vector<std::string>{"LIB.DLB", "LIB.LCJ", "LIB.LDJ"}));
  }
}

TEST_F(LibraryMaintenanceTest, AnyOtherAnswerKeepsTheSpectrum) {
  const std::vector<uint8_t> library = read_file("C:\\LIB.DLB");
  const std::vector<uint8_t> index = read_file("C:\\LIB.LDJ");
  for (const char* answer : {"key n\n", "key esc\n", "key space\n"}) {
    SCOPED_TRACE(answer);
    EXPECT_EQ(run(answer, [&] { return delete_library_spectrum("LIB.DLB", entry(1), index_position_of(1)); }), -1);
    EXPECT_EQ(read_file("C:\\LIB.DLB"), library);
    EXPECT_EQ(read_file("C:\\LIB.LDJ"), index);
  }
}

TEST_F(LibraryMaintenanceTest, DeletedSpectrumIsNeverFoundBySearch) {
  // The reference is the record about to be deleted.
  ASSERT_EQ(read_library(4400, 200, 0, "LIB.DLB", entry(1), 1), 0);
  ASSERT_EQ(run("key y\n", [&] { return delete_library_spectrum("LIB.DLB", entry(1), index_position_of(1)); }), 0);
  ws.n_open = 1;
  loop_state.active = 0;
  prepare_search_reference();
  for (int i = 0; i < MAX_INTERVALS; ++i) ws.search_high[i] = ws.search_low[i] = 0.0f;
  prepare_search_scan();
  EXPECT_EQ(search_libraries("LIB.DLB"), 0);
  EXPECT_EQ(search_candidates_scored, 2);
  for (const MatchPlace& place : match_list) EXPECT_EQ(std::strstr(place.title, "BEN001"), nullptr);
  for (int s = 1; s < ws.n_open; ++s) EXPECT_EQ(std::strstr(ws.slots[s].title, "BEN001"), nullptr);
}

TEST_F(LibraryMaintenanceTest, SortOrdersByCommentAndASortedIndexStaysAsItIs) {
  const std::vector<uint8_t> stamp = read_file("C:\\LIB.LCJ");
  EXPECT_EQ(sort_library_index("LIB.DLB"), 0);
  EXPECT_EQ(index_names(), (std::vector<std::string>{"ACE001", "BEN001", "ETH001"}));
  const std::vector<uint8_t> sorted = read_file("C:\\LIB.LDJ");
  EXPECT_EQ(sort_library_index("LIB.DLB"), 0);
  EXPECT_EQ(read_file("C:\\LIB.LDJ"), sorted);
  EXPECT_EQ(read_file("C:\\LIB.LCJ"), stamp);
  bool rebuilt = true;
  EXPECT_EQ(open_library(&rebuilt), 3);
  EXPECT_FALSE(rebuilt);
  EXPECT_EQ(home_files(), (std::vector<std::string>{"LIB.DLB", "LIB.LCJ", "LIB.LDJ"}));
  // The commands find their records in the sorted index.
  ASSERT_EQ(run("key y\n", [&] { return delete_library_spectrum("LIB.DLB", entry(0), index_position_of(2)); }), 0);
  EXPECT_EQ(index_names(), (std::vector<std::string>{"ACE001", "BEN001"}));
}

// A library changed behind its index, with the same time of day: the
// commands write nothing, loading refuses the other spectrum, and the next
// opening rebuilds the index.
TEST_F(LibraryMaintenanceTest, EntryThatNoLongerLeadsToItsRecord) {
  uint16_t time = 0, date = 0;
  int h = dos_open("C:\\LIB.DLB", DOS_READ);
  dos_get_ftime(h, &time, &date);
  dos_close(h);
  std::vector<RawRecord> other{banded_record("XYZ001", 100, "another compound"), records[1]};
  write_file("C:\\LIB.DLB", library_bytes(other, "DISP another library\r\n"));
  h = dos_open("C:\\LIB.DLB", DOS_READWRITE);
  dos_set_ftime(h, time, date);
  dos_close(h);
  const std::vector<uint8_t> library = read_file("C:\\LIB.DLB");
  const std::vector<uint8_t> index = read_file("C:\\LIB.LDJ");

  struct Case {
    const char* what;
    std::function<int()> command;
  };
  const Case cases[] = {
      {"edit", [&] { return edit_library_comment("LIB.DLB", entry(0), index_position_of(0)); }},
      {"delete", [&] { return delete_library_spectrum("LIB.DLB", entry(1), index_position_of(1)); }},
      {"extract", [&] { return extract_library_spectrum("LIB.DLB", entry(2), index_position_of(2)); }},
      {"an entry position beside the index entry's",
       [&] { return delete_library_spectrum("LIB.DLB", entry(1) + 1, index_position_of(1)); }},
      {"an index position beside an entry",
       [&] { return delete_library_spectrum("LIB.DLB", entry(1), index_position_of(1) + 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("C:\\LIB.LCJ", {0, 0, 3, 0});
    EXPECT_EQ(run("type NEW\nkey enter\nkey y\n", c.command), -1);
    EXPECT_EQ(read_file("C:\\LIB.DLB"), library);
    EXPECT_EQ(read_file("C:\\LIB.LDJ"), index);
  }
  // The record at the second entry's position is another one now.
  std::memset(ws.slots[0].title, 0, TITLE_SIZE);
  EXPECT_EQ(load_library_entry(4400, 200, 0, "LIB.DLB", entry(1), "BEN001"), -2);
  EXPECT_EQ(ws.slots[0].title[0], '\0');
  EXPECT_FALSE(exists("C:\\LIB.LCJ"));
  bool rebuilt = false;
  EXPECT_EQ(open_library(&rebuilt), 2);
  EXPECT_TRUE(rebuilt);
  EXPECT_EQ(index_names(), (std::vector<std::string>{"XYZ001", "BEN001"}));
}

// The extracted file read back gives the record's spectrum: the same
// window, the same number of samples, and the same curve once both are
// put on the 0..1 scale of their own extremes.
TEST_F(LibraryMaintenanceTest, ExtractReadsBackAsTheRecord) {
  struct Case {
    const char* typed;
    const char* file;
    const char* first_line;
  };
  const Case cases[] = {{"OUT", "OUT.SP", "PE IR"},
                        {"OUT.DX", "OUT.DX", "##TITLE= ACETONE"},
                        {"OUT.JDX", "OUT.JDX", "##TITLE= ACETONE"}};
  // The comment is stored upper-cased by the editor; the title is as stored.
  ASSERT_EQ(run("type acetone\nkey enter\n",
                [&] { return edit_library_comment("LIB.DLB", entry(2), index_position_of(2)); }),
            0);
  struct Window {
    int16_t high, low;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(run(std::string("type ") + c.typed + "\nkey enter\n",
                  [&] { return extract_library_spectrum("LIB.DLB", entry(2), index_position_of(2)); }),
              0);
    std::vector<uint8_t> bytes = read_file((std::string("C:\\") + c.file).c_str());
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(std::strlen(c.first_line))),
              c.first_line);
    for (Window w : {Window{4400, 200}, Window{3900, 3700}}) {
      SCOPED_TRACE(w.high);
      ASSERT_EQ(read_library(w.high, w.low, 1, "LIB.DLB", entry(2), 1), 0);
      ASSERT_EQ(load_spectrum_file(w.high, w.low, 2, c.file, ws.slots[2]), 0);
      const SpectrumSlot& record = ws.slots[1];
      const SpectrumSlot& file = ws.slots[2];
      EXPECT_NEAR(file.x_high, record.x_high, 0.01);
      // The library reader ends a whole record at its last wavenumber, one
      // spacing (2 cm-1) beyond its last ordinate; a file ends at that
      // ordinate.
      EXPECT_NEAR(file.x_low, record.x_low, 2.01);
      // The file readers count the window's last ordinate, the library
      // reader does not.
      EXPECT_LE(std::abs(file.n_samples - record.n_samples), 1);
      // The library slot holds the ordinate bytes; a file reader scales the
      // file's ordinates from its smallest (0) to its largest (255).
      const std::vector<uint8_t>& bytes_of_record = records[2].ordinates;
      const double lowest = *std::min_element(bytes_of_record.begin(), bytes_of_record.end());
      const double highest = *std::max_element(bytes_of_record.begin(), bytes_of_record.end());
      int n = std::min(file.n_samples, record.n_samples);
      ASSERT_GT(n, 50);
      for (int k = 0; k < n; ++k)
        ASSERT_NEAR(file.samples[k], (record.samples[k] - lowest) * 255 / (highest - lowest), 1.0) << k;
    }
    std::string title(ws.slots[2].title);
    EXPECT_EQ(title.rfind("ACETONE", 0), 0u) << title;
  }
}

TEST_F(LibraryMaintenanceTest, ExtractCancelledWritesNothing) {
  EXPECT_EQ(run("key esc\n", [&] { return extract_library_spectrum("LIB.DLB", entry(0), index_position_of(0)); }), 1);
  EXPECT_EQ(home_files(), (std::vector<std::string>{"LIB.DLB", "LIB.LCJ", "LIB.LDJ"}));
}

// A write failing at each write of each command in turn: no spectrum is
// lost, and at the next opening the index lists exactly the library's live
// records with their comments, whether it was kept or rebuilt.
TEST_F(LibraryMaintenanceTest, WriteFailureAtEveryStepOfEveryCommand) {
  struct Case {
    const char* what;
    const char* script;
    std::function<int()> command;
  };
  const Case cases[] = {
      {"edit", "type new comment\nkey enter\n",
       [&] { return edit_library_comment("LIB.DLB", entry(1), index_position_of(1)); }},
      {"delete", "key y\n", [&] { return delete_library_spectrum("LIB.DLB", entry(1), index_position_of(1)); }},
      {"delete the last", "key y\n",
       [&] { return delete_library_spectrum("LIB.DLB", entry(2), index_position_of(2)); }},
      {"sort", "", [&] { return sort_library_index("LIB.DLB"); }},
      // N: the answer to "Retry?" when the destination cannot be created.
      {"extract", "type OUT.DX\nkey enter\nkey n\n",
       [&] { return extract_library_spectrum("LIB.DLB", entry(1), index_position_of(1)); }},
  };
  const std::vector<uint8_t> original = read_file("C:\\LIB.DLB");
  for (const Case& c : cases) {
    auto fresh = [&] {
      for (const std::string& name : home_files()) dos_delete(("C:\\" + name).c_str());
      write_file("C:\\LIB.DLB", original);
      ASSERT_EQ(open_library(), 3);
    };
    fresh();
    dos_fail_nth_write(0, DOS_ENOSPC);
    run(c.script, c.command);
    const int calls = dos_write_calls();
    ASSERT_GT(calls, 0) << c.what;
    for (int nth = 1; nth <= calls; ++nth) {
      SCOPED_TRACE(std::string(c.what) + ", write " + std::to_string(nth));
      fresh();
      for (int error : {DOS_ENOSPC, DOS_EIO}) {
        if (error == DOS_EIO) fresh();
        dos_fail_nth_write(nth, error);
        run(c.script, c.command);
        dos_fail_nth_write(0, DOS_ENOSPC);
        expect_ordinates_kept();
        bool rebuilt = false;
        int count = open_library(&rebuilt);
        std::vector<Live> live = live_records();
        EXPECT_EQ(count, static_cast<int>(live.size()));
        std::vector<Live> in_index = listed();
        auto by_position = [](const Live& a, const Live& b) { return a.position < b.position; };
        std::sort(in_index.begin(), in_index.end(), by_position);
        EXPECT_EQ(in_index, live) << (rebuilt ? "rebuilt" : "kept");
        for (const std::string& name : home_files()) {
          // A sort bucket whose deletion was the failing call may stay; the
          // next sort empties it when it creates it.
          bool bucket = name.size() == 12 && name.substr(8, 2) == ".~";
          EXPECT_TRUE(name.rfind("LIB.", 0) == 0 || name == "OUT.DX" || bucket) << name;
          if (name == "OUT.DX") {
            EXPECT_GT(read_file("C:\\OUT.DX").size(), 0u);
          }
        }
      }
    }
  }
}

// The index builder on a full drive: the failure is reported, there is no
// stamp, the list is offered only the entries that reached the disk, and
// the next opening builds the whole index.
TEST_F(LibraryMaintenanceTest, FullDriveWhileTheIndexIsBuilt) {
  heap_set_free_bytes(2500);  // one entry a write
  ASSERT_EQ(dos_delete("C:\\LIB.LCJ"), 0);
  dos_fail_nth_write(0, DOS_ENOSPC);
  ASSERT_EQ(open_library(), 3);
  const int calls = dos_write_calls();
  for (int nth = 1; nth <= calls; ++nth) {
    SCOPED_TRACE(nth);
    dos_delete("C:\\LIB.LCJ");
    set_fill_style(SOLID_FILL, BLACK);
    bar(0, layout.bar_top, layout.max_x, layout.max_y);
    dos_fail_nth_write(nth, DOS_ENOSPC);
    int offered = open_library();
    dos_fail_nth_write(0, DOS_ENOSPC);
    std::vector<IndexEntry> entries = index_entries();
    ASSERT_LE(offered, static_cast<int>(entries.size()));
    for (int i = 0; i < offered; ++i) EXPECT_EQ(entries[static_cast<size_t>(i)].name_kind, 1);
    // Unless index and stamp are whole, the failure is on the status line
    // (blue on light red) and there is no stamp to trust.
    bool whole = offered == 3 && read_file("C:\\LIB.LCJ").size() == 4;
    EXPECT_EQ(get_pixel(4, layout.bar_top + 3) == LIGHTRED, !whole);
    if (!whole) {
      EXPECT_LT(read_file("C:\\LIB.LCJ").size(), 4u);
    }
    bool rebuilt = false;
    EXPECT_EQ(open_library(&rebuilt), 3);
    EXPECT_EQ(index_names(), (std::vector<std::string>{"ETH001", "BEN001", "ACE001"}));
  }
}

TEST_F(LibraryMaintenanceTest, LibraryOf2GiBIsRefused) {
  write_file("C:\\BIG.DLB", library_bytes(records));
  char host[512];
  ASSERT_TRUE(dos_host_path("C:\\BIG.DLB", host, sizeof host));
  std::filesystem::resize_file(host, (uintmax_t{1} << 31) + 4096);  // sparse
  EXPECT_EQ(refresh_library_index("BIG.DLB"), 0);
  EXPECT_FALSE(exists("C:\\BIG.LDJ"));
  EXPECT_EQ(read_library(4400, 200, 0, "BIG.DLB", entry(0), 1), -1);
  EXPECT_EQ(read_library(4400, 200, 0, "BIG.DLB", 0, 0), -1);
}

}  // namespace
