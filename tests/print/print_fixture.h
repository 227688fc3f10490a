// A temporary folder as drive C: and the home folder, the headless screen,
// scripted input, slots filled by hand, and a reader that splits a printed
// page back into its header, its raster rows with the text sent before
// each, and what follows the last row.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "print/print.h"
#include "ui/ui.h"

namespace print_test {

using Row = std::array<uint8_t, ROW_BYTES>;

struct Printed {
  std::string header;               // everything before the first row's text
  std::vector<Row> rows;
  std::vector<std::string> text;    // text sent just before each row
  std::string tail;                 // after the last row
  bool well_formed = true;          // every row is ESC *b150W, 150 bytes, ESC *rB
};

// The header is the run of escape sequences at the start; each row is
// preceded by whatever text came after the previous one.
inline Printed split_page(const std::string& bytes) {
  static const std::string transfer = "\x1B*b150W";
  static const std::string end = "\x1B*rB";
  Printed p;
  size_t pos = 0;
  while (pos < bytes.size() && bytes[pos] == '\x1B') {
    size_t next = pos + 1;
    while (next < bytes.size() && !(bytes[next] >= '@' && bytes[next] <= 'Z')) ++next;
    if (bytes.compare(pos, transfer.size(), transfer) == 0) break;
    pos = next + 1;
  }
  p.header = bytes.substr(0, pos);
  for (;;) {
    const size_t found = bytes.find(transfer, pos);
    if (found == std::string::npos) break;
    p.text.push_back(bytes.substr(pos, found - pos));
    Row row{};
    const size_t data = found + transfer.size();
    if (data + ROW_BYTES + end.size() > bytes.size()) {
      p.well_formed = false;
      break;
    }
    std::memcpy(row.data(), bytes.data() + data, ROW_BYTES);
    p.rows.push_back(row);
    if (bytes.compare(data + ROW_BYTES, end.size(), end) != 0) p.well_formed = false;
    pos = data + ROW_BYTES + end.size();
  }
  p.tail = bytes.substr(pos);
  return p;
}

inline bool plot_empty(const Row& row) {
  for (int i = 29; i <= 138; ++i)
    if (row[i] != 0) return false;
  return true;
}

// A PNG of the 16 EGA colours (a screen written by the script's png
// command, a page by pclview) back as colour indices; empty when unreadable.
inline std::vector<uint8_t> screen_png(const std::string& path, int* width = nullptr, int* height = nullptr) {
  static const uint32_t ega[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  if (width) *width = static_cast<int>(image.width);
  if (height) *height = static_cast<int>(image.height);
  std::vector<uint8_t> out(rgb.size() / 3, 0xFF);
  for (size_t i = 0; i < out.size(); ++i) {
    const uint32_t c = (rgb[3 * i] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i + 2];
    for (int k = 0; k < 16; ++k)
      if (ega[k] == c) out[i] = static_cast<uint8_t>(k);
  }
  return out;
}

// The bottom band as show_status draws a message, for comparing with what a
// run showed.
inline std::vector<uint8_t> status_band(const char* text, int text_colour, int fill_colour) {
  show_status(text_colour, fill_colour, text);
  const uint8_t* fb = framebuffer();
  return std::vector<uint8_t>(fb + 640 * layout.bar_top, fb + 640 * (layout.max_y + 1));
}

inline std::vector<uint8_t> band_of(const std::vector<uint8_t>& screen) {
  if (screen.size() < static_cast<size_t>(640 * (layout.max_y + 1))) return {};
  return std::vector<uint8_t>(screen.begin() + 640 * layout.bar_top, screen.begin() + 640 * (layout.max_y + 1));
}

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/telvan_print_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    dos_set_drive_map(("C=" + folder).c_str());
    copy_string("C:", ws.home_dir);
    heap_set_free_bytes(60000);
    script_load_text("");
    ASSERT_EQ(graphics_open(), GR_OK);
    compute_layout();
    start_mouse();
    allocate_slots();
    ws.n_open = 0;
    ws.range_high = 4000;
    ws.range_low = 400;
    critical_errors = 0;
    dos_set_critical_error_handler([](int, int) { ++critical_errors; });
    dos_fail_nth_write(0, 0);
    platform_set_quit_handler([] {
      std::fprintf(stderr, "test asked for input beyond its script\n");
      std::abort();
    });
  }
  void TearDown() override {
    dos_fail_nth_write(0, 0);
    printer_choose("none");
    dos_set_critical_error_handler(nullptr);
    std::filesystem::remove_all(folder);
  }

  // A slot of n samples all at `value` on a 0..255 scale from high to low.
  static void flat_slot(int i, float high, float low, int n, uint16_t value, const char* title) {
    SpectrumSlot& s = ws.slots[i];
    for (int k = 0; k < n; ++k) s.samples[k] = value;
    s.n_samples = static_cast<int16_t>(n);
    s.x_high = high;
    s.x_low = low;
    s.y_min = 0;
    s.y_max = 255;
    s.y_scale = 1.0f;
    s.y_offset = 0.0f;
    s.n_peaks = 0;
    copy_string(title, s.title);
    if (ws.n_open <= i) ws.n_open = static_cast<int16_t>(i + 1);
  }

  // The page of the open slots, printed into a file and read back.
  std::string page_bytes(ChartStyle style) {
    const int h = dos_create("C:\\PAGE.PRN", FA_ARCH);
    EXPECT_GE(h, 0);
    EXPECT_EQ(print_page(h, style), 0);
    EXPECT_EQ(dos_close(h), 0);
    return read("PAGE.PRN");
  }

  std::string host(const std::string& name) const { return folder + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(host(name)).parent_path());
    std::ofstream out(host(name), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string read(const std::string& name) const {
    std::ifstream in(host(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(host(name)); }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
      names.push_back(std::filesystem::relative(e.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string folder;
  static inline int critical_errors = 0;
};

}  // namespace print_test
