// Writes PE SP files of the layout the reader expects: a text header with
// the title on line 9 and the end abscissa on line 10, the "#GR" block,
// "#DATA", then the ordinates as little-endian 32-bit integers. The file is
// built under a temporary name beside the target and renamed into place.
#include <cmath>
#include <string>

#include "formats/internal.h"

using namespace formats_detail;

namespace {

constexpr const char* TEMPORARY_NAME = "SPWRITE.TMP";

std::string header_text(const SpFileContents& c) {
  const size_t n = c.raw_ordinates.size();
  int32_t lowest = c.raw_ordinates[0];
  int32_t highest = c.raw_ordinates[0];
  for (int32_t v : c.raw_ordinates) {
    if (v < lowest) lowest = v;
    if (v > highest) highest = v;
  }
  double increment = c.increment != 0 ? c.increment
                     : n > 1 ? (c.last_x - c.first_x) / static_cast<double>(n - 1) : 1.0;
  const double greatest = std::isnan(c.header_max) ? highest * c.factor : c.header_max;
  const double smallest = std::isnan(c.header_min) ? lowest * c.factor : c.header_min;
  std::string free[7] = {"TELVAN", "", "", "", "", "", ""};
  for (size_t i = 0; i < c.free_lines.size() && i < 7; ++i) {
    free[i].clear();
    for (char ch : c.free_lines[i])
      if (ch >= 0x20 && ch <= 0x7E) free[i] += ch;
  }
  std::string title;
  for (const char* p = c.title; p != nullptr && *p != '\0'; ++p)
    if (*p >= 0x20 && *p <= 0x7E) title += *p;

  const std::string lines[] = {
      "PE IR",                              // 1: the type mark
      free[0],                              // 2..8: free text
      free[1],
      free[2],
      free[3],
      free[4],
      free[5],
      free[6],
      title,                                // 9
      number_text(c.last_x),                // 10: end abscissa
      "#GR",
      "CM-1",                               // GR+1 abscissa unit
      c.absorbance ? "A" : "%T",            // GR+2 ordinate unit
      number_text(c.factor),                // GR+3
      "0",                                  // GR+4
      number_text(c.first_x),               // GR+5
      number_text(increment),               // GR+6
      std::to_string(n),                    // GR+7 point count
      "0",                                  // GR+8
      number_text(greatest),                // GR+9 greatest ordinate
      number_text(smallest),                // GR+10 smallest ordinate
      "#DATA",
  };
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

bool write_body(int handle, const SpFileContents& c) {
  std::string header = header_text(c);
  if (!write_all(handle, header.data(), header.size())) return false;
  uint8_t block[512];
  size_t used = 0;
  for (int32_t v : c.raw_ordinates) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int b = 0; b < 4; ++b) block[used++] = static_cast<uint8_t>(u >> (8 * b));
    if (used == sizeof block) {
      if (!write_all(handle, block, used)) return false;
      used = 0;
    }
  }
  return used == 0 || write_all(handle, block, used);
}

}  // namespace

int write_sp_file(const char* path, const SpFileContents& contents) {
  if (contents.raw_ordinates.empty()) {
    dos_set_last_error(DOS_EINVAL);
    return -1;
  }
  return replace_file(path, TEMPORARY_NAME, [&](int handle) { return write_body(handle, contents); });
}
