// The pages a PCL stream prints, as a LaserJet would lay them out at 150
// dots per inch: raster graphics (ESC *b#W rows, uncompressed, run-length,
// TIFF and delta-row compressed, ESC *b#Y skips), text in a fixed-pitch
// 10 cpi font with its baseline at the cursor, cursor moves, page ends at a
// form feed or a reset. Sequences that change nothing of this are skipped,
// with the data they carry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pcl {

constexpr int DPI = 150;
// Pixel position of PCL position (0, 0) when the top margin is 0: the
// logical page starts a quarter inch in from the paper's left edge.
constexpr int LEFT_OFFSET_PIXELS = 37;

struct Page {
  int width = 0;
  int height = 0;
  bool printed = false;   // anything was put on it
  void set(int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    if (rows.empty()) rows.resize(static_cast<size_t>(height));
    std::vector<uint8_t>& row = rows[static_cast<size_t>(y)];
    if (row.empty()) row.assign(static_cast<size_t>(width), 0);
    row[static_cast<size_t>(x)] = 1;
    printed = true;
  }
  bool at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height || rows.empty()) return false;
    const std::vector<uint8_t>& row = rows[static_cast<size_t>(y)];
    return !row.empty() && row[static_cast<size_t>(x)] != 0;
  }

 private:
  // One byte a pixel, 1 = printed; a row is made at its first dot, so that
  // a stream's resets, page ends and white space cost nothing.
  std::vector<std::vector<uint8_t>> rows;
};

// The pages of the stream, in order; a page with nothing on it is not
// counted (the resets after a form feed print no extra sheet).
std::vector<Page> read_pages(const std::string& stream);

}  // namespace pcl
