// Every command of the program that writes a user's file, with a write
// failure (a full disk, then an I/O error) at each of its writes in turn.
// A command that reports failure must leave every file it touches as it
// was; a command that reports success must have done all of its work; and
// a library's index must be right again at its next opening.
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "files/files.h"
#include "formats/formats.h"
#include "print/print.h"
#include "tests/faults/tools_support.h"
#include "tests/library/library_test_support.h"

namespace {

constexpr uint16_t KEY_N = 0x314E;

RawRecord banded(const std::string& name, int n, const std::string& comment) {
  RawRecord r{name, static_cast<int16_t>(n), 4000, static_cast<int16_t>(4000 - 2 * n), comment, {}};
  for (int k = 0; k < n; ++k) r.ordinates.push_back(static_cast<uint8_t>(20 + (k * 37) % 230));
  return r;
}

const std::vector<RawRecord> RECORDS{banded("ETH001", 120, "ethanol, liquid film"),
                                     banded("BEN001", 90, "Benzene"), banded("ACE001", 200, "acetone")};

// A small PE SP file (made by the program's writer: only its title line
// matters here) and a small JCAMP-DX file written as text.
void write_small_sp(const char* path) {
  std::vector<int32_t> raw;
  for (int i = 0; i < 64; ++i) raw.push_back(500000 + 3000 * (i % 9));
  const SpFileContents contents{"OLD SP TITLE", false, 4000.0, 3370.0, 0.0001, raw};
  ASSERT_EQ(write_sp_file(path, contents), 0);
}

// A small JCAMP-DX file written as text.
std::vector<uint8_t> dx_bytes() {
  const std::string text = small_dx_text("OLD DX TITLE");
  return std::vector<uint8_t>(text.begin(), text.end());
}

using FolderState = std::map<std::string, std::vector<uint8_t>>;

class WriteFailureTest : public DosFolderTest {
 public:
  void SetUp() override {
    DosFolderTest::SetUp();
    ASSERT_EQ(dos_chdir("C:\\"), 0);
  }

  // The files of C:\ by name, with their bytes.
  FolderState folder_state() {
    FolderState state;
    DosFind found{};
    for (int r = dos_find_first("C:\\*.*", 0, &found); r == 0; r = dos_find_next(&found))
      state[found.name] = read_file((std::string("C:\\") + found.name).c_str());
    dos_find_close(&found);
    return state;
  }
  void clear_folder() {
    for (const auto& [name, bytes] : folder_state()) dos_delete(("C:\\" + name).c_str());
  }
  // Opens the library as the contents screen does (no to the sort question).
  int open_library() {
    script_load_text("");
    script_push_key(KEY_N);
    const int count = refresh_library_index("LIB.DLB");
    while (bios_key_waiting()) bios_read_key();
    return count;
  }
  void write_library() {
    write_file("C:\\LIB.DLB", library_bytes(RECORDS));
    ASSERT_EQ(open_library(), 3);
  }
  // The live records of LIB.DLB by an independent walk over the bytes the
  // test wrote (a deleted record has its marker byte cleared).
  std::set<std::string> live_names() {
    const std::vector<uint8_t> bytes = read_file("C:\\LIB.DLB");
    std::set<std::string> names;
    for (size_t i = 0; i < RECORDS.size(); ++i) {
      const size_t at = static_cast<size_t>(entry_position_of(RECORDS, i));
      if (at < bytes.size() && bytes[at - 6] != 0) names.insert(RECORDS[i].name);
    }
    return names;
  }
  std::set<std::string> indexed_names() {
    const std::vector<uint8_t> bytes = read_file("C:\\LIB.LDJ");
    std::set<std::string> names;
    for (size_t at = 0; at + 42 <= bytes.size(); at += 42) names.insert(reinterpret_cast<const char*>(&bytes[at + 1]));
    return names;
  }
};

struct Operation {
  const char* what;
  std::function<void(WriteFailureTest&)> prepare;   // the user's files, fresh
  std::function<bool()> run;                          // true when it reported success
  std::vector<std::string> watched;                   // the files it may change
  bool library = false;                               // the index must be right at the next opening
  bool says_only_on_screen = false;                   // run's answer means nothing: judged by its files
};

// The writes to fail: every one, except in a command of hundreds of alike
// writes (a print's raster rows), where the first and last fifty and every
// fiftieth between stand for the rest.
std::vector<int> writes_to_fail(int calls) {
  std::vector<int> chosen;
  for (int nth = 1; nth <= calls; ++nth)
    if (calls <= 200 || nth <= 50 || nth > calls - 50 || nth % 50 == 0) chosen.push_back(nth);
  return chosen;
}

std::optional<std::vector<uint8_t>> state_of(const FolderState& state, const std::string& name) {
  auto it = state.find(name);
  if (it == state.end()) return std::nullopt;
  return it->second;
}

// "missing" or the size and a checksum: enough to tell the states apart in
// a failure message without printing whole files.
std::string describe(const std::optional<std::vector<uint8_t>>& bytes) {
  if (!bytes) return "missing";
  uint32_t sum = 0;
  for (uint8_t b : *bytes) sum = sum * 31 + b;
  return std::to_string(bytes->size()) + " bytes, sum " + std::to_string(sum);
}

// One of the browser's file commands on the named file of C:\, with the
// keys its prompts read; true when it reported success.
bool browser_command(const char* name, KeyCode key, const char* script) {
  DosFind found{};
  if (dos_find_first((std::string("C:\\") + name).c_str(), 0, &found) != 0) return false;
  dos_find_close(&found);
  script_load_text(script);
  try {
    return run_file_command(found, key) == 0;
  } catch (const InputRanOut&) {
    ADD_FAILURE() << "the command waited for more keys than \"" << script << "\"";
    return false;
  }
}

TEST_F(WriteFailureTest, EveryCommandAtEveryWrite) {
  auto two_files = [](WriteFailureTest& t) {
    t.write_file("C:\\A.DX", dx_bytes());
    const std::string other = small_dx_text("THE USER'S OTHER FILE");
    t.write_file("C:\\OLD.DX", std::vector<uint8_t>(other.begin(), other.end()));
  };
  const int32_t second_entry = entry_position_of(RECORDS, 1);
  const int32_t second_index = 1 * 42 + 19;
  auto library = [](WriteFailureTest& t) { t.write_library(); };
  auto keys = [](const char* script) { script_load_text(script); };
  const Operation operations[] = {
      {"title edit, PE SP", [](WriteFailureTest&) { write_small_sp("C:\\A.SP"); },
       [] { return edit_title("C:\\A.SP", "NEW TITLE") == 0; }, {"A.SP"}},
      {"title edit, JCAMP-DX", [](WriteFailureTest& t) { t.write_file("C:\\A.DX", dx_bytes()); },
       [] { return edit_title("C:\\A.DX", "NEW TITLE") == 0; }, {"A.DX"}},
      {"browser title edit", [](WriteFailureTest& t) { t.write_file("C:\\A.DX", dx_bytes()); },
       [] { return browser_command("A.DX", KEY_F4, "type new title\nkey Enter\n"); }, {"A.DX"}},
      {"browser copy to a new name", [](WriteFailureTest& t) { t.write_file("C:\\A.DX", dx_bytes()); },
       [] { return browser_command("A.DX", KEY_F5, "type NEW\nkey Enter\nkey n\n"); }, {"A.DX", "NEW.DX"}},
      {"browser copy over a file", two_files,
       [] { return browser_command("A.DX", KEY_F5, "type OLD\nkey Enter\nkey y\nkey Esc\n"); },
       {"A.DX", "OLD.DX"}},
      {"browser rename", [](WriteFailureTest& t) { t.write_file("C:\\A.DX", dx_bytes()); },
       [] { return browser_command("A.DX", KEY_F6, "type NEW\nkey Enter\nkey n\n"); }, {"A.DX", "NEW.DX"}},
      {"browser rename over a file", two_files,
       [] { return browser_command("A.DX", KEY_F6, "type OLD\nkey Enter\nkey y\nkey Esc\n"); },
       {"A.DX", "OLD.DX"}},
      {"browser delete", [](WriteFailureTest& t) { t.write_file("C:\\A.DX", dx_bytes()); },
       [] { return browser_command("A.DX", KEY_F8, "key y\n"); }, {"A.DX"}},
      {"copy", [](WriteFailureTest& t) { t.write_file("C:\\A.DX", dx_bytes()); },
       [] { return copy_file("C:\\A.DX", "C:\\B.DX") == 0; }, {"A.DX", "B.DX"}},
      {"move", [](WriteFailureTest& t) {
         t.write_file("C:\\A.DX", dx_bytes());
         dos_mkdir("C:\\SUB");
       },
       [] { return move_file("C:\\A.DX", "C:\\SUB\\B.DX") == 0; }, {"A.DX"}},
      {"delete", [](WriteFailureTest& t) { t.write_file("C:\\A.DX", dx_bytes()); },
       [] {
         DosFind found{};
         if (dos_find_first("C:\\A.DX", 0, &found) != 0) return false;
         dos_find_close(&found);
         script_load_text("key y\n");
         return delete_entry(found) == 0;
       },
       {"A.DX"}},
      {"library comment edit", library,
       [&] {
         keys("type new comment\nkey enter\n");
         return edit_library_comment("LIB.DLB", second_entry, second_index) == 0;
       },
       {"LIB.DLB"}, true},
      {"library delete mark", library,
       [&] {
         keys("key y\n");
         return delete_library_spectrum("LIB.DLB", second_entry, second_index) == 0;
       },
       {"LIB.DLB"}, true},
      {"library index entry removal", library,
       [&] { return remove_index_entry("LIB.DLB", second_index) == 0; }, {"LIB.DLB"}, true},
      {"library index rebuild", [](WriteFailureTest& t) {
         t.write_library();
         dos_delete("C:\\LIB.LCJ");
       },
       [&] { return open_library() == 3; }, {"LIB.DLB"}, true},
      {"library sort", library, [] { return sort_library_index("LIB.DLB") == 0; }, {"LIB.DLB"}, true},
      {"library extract", library,
       [&] {
         // N: the answer to "Retry?" when the destination cannot be made.
         keys("type OUT.DX\nkey enter\nkey n\n");
         return extract_library_spectrum("LIB.DLB", second_entry, second_index) == 0;
       },
       {"LIB.DLB", "OUT.DX"}, true},
      {"print to a file over an earlier print",
       [](WriteFailureTest& t) {
         const std::string earlier = "an earlier print";
         t.write_file("C:\\OUT.PRN", std::vector<uint8_t>(earlier.begin(), earlier.end()));
       },
       [&] {
         // Y: "File already exists. Retry?" takes the name; Esc ends the
         // dialog (or the prompt, when the name could not be taken).
         keys("key F2\ntype OUT\nkey Enter\nkey y\nkey Esc\n");
         print_dialog();
         return true;
       },
       {"OUT.PRN"}, false, true},
  };

  for (const Operation& op : operations) {
    SCOPED_TRACE(op.what);
    clear_folder();
    op.prepare(*this);
    const FolderState before = folder_state();
    dos_fail_nth_write(0, DOS_ENOSPC);
    ASSERT_TRUE(op.run()) << "without a failure";
    const int calls = dos_write_calls();
    dos_fail_nth_write(0, DOS_ENOSPC);
    while (bios_key_waiting()) bios_read_key();
    const FolderState after = folder_state();
    ASSERT_GT(calls, 0);

    for (int nth : writes_to_fail(calls)) {
      for (int error : {DOS_ENOSPC, DOS_EIO}) {
        SCOPED_TRACE("write " + std::to_string(nth) + (error == DOS_EIO ? ", I/O error" : ", disk full"));
        clear_folder();
        op.prepare(*this);
        dos_fail_nth_write(nth, error);
        const bool reported_success = op.run();
        dos_fail_nth_write(0, DOS_ENOSPC);
        while (bios_key_waiting()) bios_read_key();
        const FolderState now = folder_state();
        for (const std::string& name : op.watched) {
          const auto found = state_of(now, name);
          const auto original = state_of(before, name);
          const auto done = state_of(after, name);
          if (op.says_only_on_screen) {
            EXPECT_TRUE(found == original || found == done)
                << name << ": " << describe(found) << ", was " << describe(original) << ", done " << describe(done);
          } else if (reported_success) {
            EXPECT_EQ(describe(found), describe(done)) << name << " after a reported success";
          } else if (op.library && name == "LIB.DLB") {
            // The library's own change may be complete when only the index
            // failed after it; the index is then made again (below).
            EXPECT_TRUE(found == original || found == done)
                << name << " after a reported failure: " << describe(found) << ", was "
                << describe(original) << ", done " << describe(done);
          } else {
            EXPECT_EQ(describe(found), describe(original)) << name << " after a reported failure";
          }
        }
        if (op.library) {
          EXPECT_EQ(open_library(), static_cast<int>(live_names().size()));
          EXPECT_EQ(indexed_names(), live_names());
        }
      }
    }
  }
}

}  // namespace

namespace {

// The screen saver keeps the screen in a work file while it scrambles it:
// whichever of its writes fails, the screen afterwards is the screen before.
TEST_F(WriteFailureTest, ScreenSaverPutsTheScreenBackWhateverWriteFails) {
  auto draw = [] {
    clear_device();
    for (int i = 0; i < 16; ++i) {
      set_fill_style(SOLID_FILL, i);
      bar(i * 40, 0, i * 40 + 39, get_max_y() - i * 20);
    }
    return std::vector<uint8_t>(framebuffer(), framebuffer() + 640 * (get_max_y() + 1));
  };
  auto run_saver = [] {
    script_load_text("");
    script_push_key(0x2D78);   // "x": the saver ends at its first key test
    const int result = run_screen_saver(saver_step);
    while (bios_key_waiting()) bios_read_key();
    return result;
  };
  const std::vector<uint8_t> screen = draw();
  dos_fail_nth_write(0, DOS_ENOSPC);
  run_saver();
  const int calls = dos_write_calls();
  ASSERT_GT(calls, 0);
  EXPECT_TRUE(std::equal(screen.begin(), screen.end(), framebuffer())) << "without a failure";
  for (int nth = 1; nth <= calls; ++nth) {
    for (int error : {DOS_ENOSPC, DOS_EIO}) {
      SCOPED_TRACE("write " + std::to_string(nth) + (error == DOS_EIO ? ", I/O error" : ", disk full"));
      draw();
      dos_fail_nth_write(nth, error);
      run_saver();
      dos_fail_nth_write(0, DOS_ENOSPC);
      EXPECT_TRUE(std::equal(screen.begin(), screen.end(), framebuffer()));
    }
  }
}

}  // namespace
