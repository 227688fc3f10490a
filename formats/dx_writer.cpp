// Writes JCAMP-DX 4.24 files: the core labels, then the ordinates in the
// plain (X++(Y..Y)) form, ten integer values a line, each line led by the
// abscissa of its first value. The file is built under a temporary name
// beside the target and renamed into place.
#include <cmath>
#include <string>

#include "formats/internal.h"

using namespace formats_detail;

namespace {

constexpr const char* TEMPORARY_NAME = "DXWRITE.TMP";
constexpr size_t VALUES_PER_LINE = 10;

std::string printable(const char* text) {
  std::string out;
  for (const char* p = text; p != nullptr && *p != '\0'; ++p)
    if (*p >= 0x20 && *p <= 0x7E) out += *p;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string header_text(const DxFileContents& c) {
  const size_t n = c.raw_ordinates.size();
  int32_t lowest = c.raw_ordinates[0];
  int32_t highest = c.raw_ordinates[0];
  for (int32_t v : c.raw_ordinates) {
    if (v < lowest) lowest = v;
    if (v > highest) highest = v;
  }
  const double even = n > 1 ? (c.last_x - c.first_x) / static_cast<double>(n - 1) : 1.0;
  const double delta = c.delta_x != 0 ? c.delta_x : even;
  const std::string origin = printable(c.origin);
  const std::string units = printable(c.y_units);
  const std::string lines[] = {
      "##TITLE= " + printable(c.title),
      "##JCAMP-DX= 4.24",
      "##DATA TYPE= INFRARED SPECTRUM",
      "##ORIGIN= " + (origin.empty() ? std::string("TELVAN") : origin),
      "##OWNER= " + printable(c.owner),
      "##XUNITS= 1/CM",
      "##YUNITS= " + (!units.empty() ? units : c.absorbance ? "ABSORBANCE" : "TRANSMITTANCE"),
      "##XFACTOR= 1",
      "##YFACTOR= " + number_text(c.y_factor),
      "##FIRSTX= " + number_text(c.first_x),
      "##LASTX= " + number_text(c.last_x),
      "##DELTAX= " + number_text(delta),
      "##MAXY= " + number_text(std::isnan(c.max_y) ? highest * c.y_factor : c.max_y),
      "##MINY= " + number_text(std::isnan(c.min_y) ? lowest * c.y_factor : c.min_y),
      "##FIRSTY= " + number_text(c.raw_ordinates[0] * c.y_factor),
      "##NPOINTS= " + std::to_string(n),
      "##XYDATA= (X++(Y..Y))",
  };
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

bool write_body(int handle, const DxFileContents& c) {
  std::string text = header_text(c);
  const size_t n = c.raw_ordinates.size();
  const double delta = n > 1 ? (c.last_x - c.first_x) / static_cast<double>(n - 1) : 1.0;
  for (size_t first = 0; first < n; first += VALUES_PER_LINE) {
    // The abscissa of a line's first value, so that readers that take the
    // line's X as it stands place it where FIRSTX and DELTAX place it.
    text += number_text(c.first_x + delta * static_cast<double>(first));
    for (size_t i = first; i < n && i < first + VALUES_PER_LINE; ++i)
      text += " " + std::to_string(c.raw_ordinates[i]);
    text += "\r\n";
    if (text.size() >= 4096) {
      if (!write_all(handle, text.data(), text.size())) return false;
      text.clear();
    }
  }
  text += "##END=\r\n";
  return write_all(handle, text.data(), text.size());
}

}  // namespace

int write_dx_file(const char* path, const DxFileContents& contents) {
  if (contents.raw_ordinates.empty()) {
    dos_set_last_error(DOS_EINVAL);
    return -1;
  }
  return replace_file(path, TEMPORARY_NAME, [&](int handle) { return write_body(handle, contents); });
}
