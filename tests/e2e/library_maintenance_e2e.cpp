// The library contents screen's commands on the demo library, end to end: a
// comment edited, a spectrum deleted, the index sorted and a spectrum
// extracted and loaded back; and an index build that meets a full drive.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/e2e/workspace_support.h"

namespace {

int32_t int32_at(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return static_cast<int32_t>(v);
}
int stamp_count(const std::string& stamp) {
  return static_cast<uint8_t>(stamp[2]) | (static_cast<uint8_t>(stamp[3]) << 8);
}
std::string entry_name(const std::string& index, size_t i) { return index.substr(i * 42 + 1, 6); }
std::string entry_key(const std::string& index, size_t i) {
  std::string key = index.substr(i * 42 + 20, 21);
  return key.substr(0, key.find('\0'));
}

// In name order the demo home lists C:, SPECTRA, DEMO.DLB, the spectrum
// files; a wait lets each preview finish before the next key (a key stops
// a library preview while it loads).
constexpr const char* OPEN_DEMO_LIBRARY =
    "wait 1\nkey esc\nwait 1\n"
    "key home\nwait 0\nkey down\nwait 0\nkey down\nwait 0\nkey enter\nwait 1\n";

TEST(LibraryMaintenanceDemo, EditDeleteSortExtractAndLoadBack) {
  E2eOptions options;
  options.demo_data = true;
  options.script = std::string(OPEN_DEMO_LIBRARY) +
                   "key n\nwait 1\n"                          // first opening: not sorted
                   "key down\nwait 0\nkey f4\nwait 0\n"       // DM0002
                   "type my edited comment\nkey enter\nwait 1\n"
                   "png edited.png\n"
                   "key down\nwait 0\nkey f8\nwait 0\n"       // DM0003
                   "png confirm.png\n"
                   "key y\nwait 1\n"
                   "png deleted.png\n"
                   "wait 0\nkey f7\nwait 1\n"                 // the highlight follows DM0004
                   "png sorted.png\n"
                   "wait 0\nkey f10\nwait 0\ntype EXTRACT.DX\nkey enter\nwait 1\n"
                   "png extracted.png\n"
                   "key esc\nwait 1\n"
                   // EXTRACT.DX is the seventh item of the listing.
                   "key home\nwait 0\nkey down\nwait 0\nkey down\nwait 0\nkey down\nwait 0\n"
                   "key down\nwait 0\nkey down\nwait 0\nkey down\nwait 0\n"
                   "key enter\nwait 1\n"
                   "png loaded.png\n"
                   "key ctrl+c\n";
  E2eResult run = run_telvan(options);
  ASSERT_EQ(run.exit_code, 0) << run.output;

  const std::string library = read_host_file(run.home + "/DEMO.DLB");
  const std::string index = read_host_file(run.home + "/DEMO.LDJ");
  const std::string stamp = read_host_file(run.home + "/DEMO.LCJ");
  ASSERT_EQ(index.size() % 42, 0u);
  const size_t entries = index.size() / 42;
  ASSERT_GT(entries, 100u);
  ASSERT_EQ(stamp.size(), 4u);
  EXPECT_EQ(static_cast<size_t>(stamp_count(stamp)), entries);

  bool found_edited = false;
  for (size_t i = 0; i < entries; ++i) {
    EXPECT_NE(entry_name(index, i), "DM0003");
    if (i > 0) {
      EXPECT_LE(entry_key(index, i - 1), entry_key(index, i)) << i;  // sorted
    }
    if (entry_name(index, i) != "DM0002") continue;
    found_edited = true;
    EXPECT_EQ(entry_key(index, i), "MY EDITED COMMENT");
    int32_t at = int32_at(index, i * 42 + 14);
    EXPECT_EQ(library.substr(static_cast<size_t>(at) + 18, 18), std::string("MY EDITED COMMENT\0", 18));
  }
  EXPECT_TRUE(found_edited);
  // The deleted record is still in the file, its first name byte 0x00.
  size_t deleted = library.find(std::string("\x03\x00\x00\x00M0003", 9));
  EXPECT_NE(deleted, std::string::npos);

  // DM0004 was highlighted and extracted after the sort moved it.
  const std::string extracted = read_host_file(run.home + "/EXTRACT.DX");
  EXPECT_EQ(extracted.rfind("##TITLE= METHANOIC ACID, ATR, DIAMOND\r\n", 0), 0u) << extracted.substr(0, 80);
  EXPECT_NE(extracted.find("##END="), std::string::npos);

  for (const char* png : {"edited.png", "confirm.png", "deleted.png", "sorted.png", "extracted.png",
                          "loaded.png"}) {
    int w = 0, h = 0;
    EXPECT_FALSE(read_png_indices(run.out_dir + "/" + png, w, h).empty()) << png;
  }
  // The workspace with the extracted spectrum: the plot's frame, and the
  // file's title and name on slot 0's legend line in its colour.
  const workspace_e2e::Screen loaded = workspace_e2e::load_screen(run, "loaded.png");
  EXPECT_TRUE(workspace_e2e::frame_drawn(loaded));
  EXPECT_TRUE(workspace_e2e::shows_text(loaded, 4, 329, "METHANOIC ACID, ATR, DIAMOND  EXTRACT.DX", 9, 7));
}

// A full drive while the first opening builds the index: the write that
// fails is found by failing each write in turn. The index then holds only
// whole entries and there is no stamp; the next opening builds the whole
// index and stamps it.
TEST(LibraryMaintenanceDemo, FullDriveWhileIndexingThenAWholeIndex) {
  // Without the demo folder DEMO.DLB is the second item.
  const std::string script =
      "wait 1\nkey esc\nwait 1\nkey home\nwait 0\nkey down\nwait 0\nkey enter\nwait 1\n"
      "key n\nwait 1\npng list.png\nkey ctrl+c\n";
  // The demo library, taken from a home made as usual; the failing runs get
  // it as a file, so that only the program's own writes are counted.
  E2eOptions demo;
  demo.demo_data = true;
  demo.script = "key ctrl+c\n";
  const std::string library = read_host_file(run_telvan(demo).home + "/DEMO.DLB");
  ASSERT_GT(library.size(), 100000u);

  bool cut = false;
  std::string cut_index;
  for (int nth = 1; nth <= 150 && !cut; ++nth) {
    E2eOptions options;
    options.files = {{"DEMO.DLB", library}};
    options.script = script;
    options.env = {"TELVAN_FAIL_WRITE=" + std::to_string(nth)};
    E2eResult run = run_telvan(options);
    ASSERT_EQ(run.exit_code, 0) << nth << run.output;
    const std::string stamp = read_host_file(run.home + "/DEMO.LCJ");
    if (!host_file_exists(run.home + "/DEMO.LDJ") || stamp.size() == 4) continue;
    cut = true;
    cut_index = read_host_file(run.home + "/DEMO.LDJ");
    EXPECT_EQ(cut_index.size() % 42, 0u) << "only whole entries";
  }
  ASSERT_TRUE(cut) << "no write of the index build was failed";

  E2eOptions again;
  again.files = {{"DEMO.DLB", library}, {"DEMO.LDJ", cut_index}};
  again.script = script;
  E2eResult run = run_telvan(again);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::string index = read_host_file(run.home + "/DEMO.LDJ");
  const std::string stamp = read_host_file(run.home + "/DEMO.LCJ");
  ASSERT_EQ(stamp.size(), 4u);
  EXPECT_GT(index.size(), cut_index.size());
  EXPECT_EQ(static_cast<size_t>(stamp_count(stamp)) * 42, index.size());
  EXPECT_EQ(entry_name(index, 0), "DM0001");
}

}  // namespace
