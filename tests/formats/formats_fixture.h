// Shared set-up of the format tests: a scratch folder mapped as drive C:
// (current directory C:\), the slots allocated once, the workspace in a
// known ordinate mode, and small helpers to write and read files there.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "formats/formats.h"

class FormatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool allocated = false;
    if (!allocated) {
      allocate_slots();
      allocated = true;
    }
    ws.transmittance_mode = 1;
    char pattern[] = "/tmp/telvan-formats-XXXXXX";
    folder_ = mkdtemp(pattern);
    dos_set_drive_map(("C=" + folder_).c_str());
    dos_chdir("C:\\");
    heap_set_free_bytes(60000);
    // A script makes the clock virtual: the one-second pauses after refusals
    // then cost no time. Nothing here polls for input, so it never runs out.
    script_load_text("wait 1\n");
    for (int i = 0; i < MAX_SAMPLES; ++i) slot().samples[i] = SENTINEL;
    slot().n_samples = -7;
    slot().title[0] = '\0';
    source_path[0][0] = '\0';
    formats_clear_message();
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  static constexpr uint16_t SENTINEL = 0xBEEF;
  SpectrumSlot& slot() { return ws.slots[0]; }
  const std::string& folder() const { return folder_; }

  // Writes bytes to a DOS path through the DOS layer.
  static void write_file(const std::string& dos_path, const std::string& bytes) {
    int h = dos_create(dos_path.c_str(), FA_ARCH);
    ASSERT_GE(h, 0) << dos_path;
    ASSERT_EQ(dos_write(h, bytes.data(), static_cast<unsigned>(bytes.size())),
              static_cast<int>(bytes.size()));
    ASSERT_EQ(dos_close(h), 0);
  }
  static std::string read_file(const std::string& dos_path) {
    std::string bytes;
    int h = dos_open(dos_path.c_str(), DOS_READ);
    if (h < 0) return "<missing>";
    char buf[4096];
    for (int got; (got = dos_read(h, buf, sizeof buf)) > 0;) bytes.append(buf, got);
    dos_close(h);
    return bytes;
  }
  static bool exists(const std::string& dos_path) { return dos_get_attributes(dos_path.c_str()) >= 0; }

  std::vector<uint16_t> samples() const {
    const SpectrumSlot& s = ws.slots[0];
    return std::vector<uint16_t>(s.samples, s.samples + (s.n_samples > 0 ? s.n_samples : 0));
  }
  bool samples_untouched() {
    for (int i = 0; i < MAX_SAMPLES; ++i)
      if (slot().samples[i] != SENTINEL) return false;
    return slot().n_samples == -7;
  }

 private:
  std::string folder_;
};

// A PE SP file built line by line, for header rules the writer never
// produces (unit spellings, long lines, missing markers, odd header limits).
struct SpText {
  std::vector<std::string> header;   // every line up to, not including, "#DATA"
  std::vector<int32_t> data;
  bool data_marker = true;

  static std::string num(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
  }
  // Title on line 9, end abscissa on line 10, then the "#GR" block.
  static SpText make(const std::string& unit, double factor, double first, double end,
                     double increment, double max, double min, std::vector<int32_t> data) {
    SpText t;
    t.header = {"PE SP TEST", "2", "3", "4", "5", "6", "7", "8", "OLD TITLE",
                num(end), "#GR", "CM-1", unit, num(factor), "0", num(first), num(increment),
                std::to_string(data.size()), "0", num(max), num(min)};
    t.data = std::move(data);
    return t;
  }
  std::string bytes() const {
    std::string s;
    for (const std::string& line : header) s += line + "\r\n";
    if (data_marker) s += "#DATA\r\n";
    for (int32_t v : data) {
      uint32_t u = static_cast<uint32_t>(v);
      for (int b = 0; b < 4; ++b) s += static_cast<char>((u >> (8 * b)) & 0xFF);
    }
    return s;
  }
};
