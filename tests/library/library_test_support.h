// Test support for the library and the browser: a temporary folder mapped
// as drive C: (home_dir C:), headless graphics with the layout computed,
// and builders of raw library bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "library/library.h"
#include "ui/ui.h"

struct InputRanOut {};

class DosFolderTest : public ::testing::Test {
 protected:
  std::filesystem::path root;

  void SetUp() override {
    std::random_device random;
    root = std::filesystem::temp_directory_path() /
           ("telvan_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "_" + std::to_string(random()));
    std::filesystem::create_directories(root);
    std::string map = "C=" + root.string();
    dos_set_drive_map(map.c_str());
    std::strcpy(ws.home_dir, "C:");
    ws.transmittance_mode = 1;
    ws.range_high = 4400.0f;
    ws.range_low = 200.0f;
    ws.n_open = 0;
    heap_set_free_bytes(60000);
    if (!graphics_is_open()) {
      ASSERT_EQ(graphics_open(), GR_OK);
    }
    compute_layout();
    static bool slots_allocated = false;
    if (!slots_allocated) {
      allocate_slots();
      slots_allocated = true;
    }
    // Scripted input with its virtual clock: pauses cost no time, and a
    // screen that waits for more input than the test scripted ends the
    // test with InputRanOut instead of ending the program quietly.
    script_load_text("");
    while (bios_key_waiting()) bios_read_key();
    platform_set_quit_handler([] { throw InputRanOut{}; });
  }

  void TearDown() override {
    while (bios_key_waiting()) bios_read_key();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  static void write_file(const char* dos_path, const std::vector<uint8_t>& bytes) {
    int handle = dos_create(dos_path, FA_ARCH);
    ASSERT_GE(handle, 0) << dos_path;
    if (!bytes.empty()) {
      ASSERT_EQ(dos_write(handle, bytes.data(), bytes.size()), int(bytes.size()));
    }
    ASSERT_EQ(dos_close(handle), 0);
  }

  static std::vector<uint8_t> read_file(const char* dos_path) {
    std::vector<uint8_t> bytes;
    int handle = dos_open(dos_path, DOS_READ);
    if (handle < 0) return bytes;
    bytes.resize(dos_length(handle));
    if (!bytes.empty()) dos_read(handle, bytes.data(), bytes.size());
    dos_close(handle);
    return bytes;
  }

  static bool exists(const char* dos_path) { return dos_get_attributes(dos_path) >= 0; }
};

// One record laid out byte for byte, so that tests can also build broken ones.
struct RawRecord {
  std::string name;  // padded to six
  int16_t point_count;
  int16_t first;
  int16_t last;
  std::string comment;
  std::vector<uint8_t> ordinates;
};

inline void append_int16(std::vector<uint8_t>& out, int16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF));
}

inline void append_record(std::vector<uint8_t>& out, const RawRecord& r) {
  out.insert(out.end(), {0x03, 0x00, 0x00});
  std::string name = r.name;
  name.resize(6, ' ');
  out.insert(out.end(), name.begin(), name.end());
  append_int16(out, r.point_count);
  append_int16(out, r.first);
  append_int16(out, r.last);
  out.insert(out.end(), 12, 0);
  std::string comment = r.comment;
  comment.resize(72, '\0');
  out.insert(out.end(), comment.begin(), comment.end());
  out.insert(out.end(), r.ordinates.begin(), r.ordinates.end());
}

inline std::vector<uint8_t> library_bytes(const std::vector<RawRecord>& records,
                                          const std::string& header = "DISP test library\r\n") {
  std::vector<uint8_t> out(header.begin(), header.end());
  for (const RawRecord& r : records) append_record(out, r);
  return out;
}

// A descending record of n points with a spacing of exactly one wavenumber.
inline RawRecord ramp_record(const std::string& name, int n, const std::string& comment = "RAMP") {
  RawRecord r{name, static_cast<int16_t>(n), 4000, static_cast<int16_t>(4000 - n), comment, {}};
  for (int k = 0; k < n; ++k) r.ordinates.push_back(static_cast<uint8_t>(1 + k % 255));
  return r;
}

// Offset of the point-count field of record i of library_bytes(records).
inline int32_t entry_position_of(const std::vector<RawRecord>& records, size_t i,
                                 const std::string& header = "DISP test library\r\n") {
  int32_t at = static_cast<int32_t>(header.size());
  for (size_t k = 0; k < i; ++k) at += 99 + static_cast<int32_t>(records[k].ordinates.size());
  return at + 9;
}
