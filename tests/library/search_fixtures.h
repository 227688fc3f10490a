// Synthetic infrared spectra and the files the search reads, written by the
// search's tests, benchmarks and quality measurement: JCAMP-DX files (our own
// small writer), PE SP files (the formats writer) and DLB libraries (the
// library writer). Spectra are transmittance curves with Lorentzian bands.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "display/display.h"
#include "formats/formats.h"
#include "library/library.h"

namespace search_fixtures {

struct Band {
  double centre;   // cm-1
  double width;    // half width at half height, cm-1
  double depth;    // absorbance at the centre
};

// A small deterministic generator, so that every run writes the same files.
struct Random {
  uint64_t state;
  explicit Random(uint64_t seed) : state(seed * 6364136223846793005ull + 1442695040888963407ull) {}
  double uniform() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  }
  double normal() {
    const double u = uniform() + 1e-12, v = uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
  }
};

// Transmittance (0..1) at n points from first_x down to last_x.
inline std::vector<double> transmittance(const std::vector<Band>& bands, int n, double first_x,
                                         double last_x) {
  std::vector<double> t(n);
  const double step = (first_x - last_x) / (n - 1);
  for (int i = 0; i < n; ++i) {
    const double x = first_x - i * step;
    double a = 0.0;
    for (const Band& b : bands) {
      const double u = (x - b.centre) / b.width;
      a += b.depth / (1.0 + u * u);
    }
    t[i] = std::pow(10.0, -a);
  }
  return t;
}

// Bands at group frequencies of common functional groups, picked at random.
inline std::vector<Band> random_bands(Random& r, int count) {
  static const double centres[] = {3650, 3400, 3300, 3050, 2960, 2870, 2250, 2150, 1740, 1715,
                                   1680, 1650, 1600, 1500, 1460, 1380, 1250, 1170, 1100, 1050,
                                   1000, 900,  830,  750,  700};
  std::vector<Band> bands;
  for (int i = 0; i < count; ++i) {
    const double c = centres[static_cast<int>(r.uniform() * 25) % 25] + (r.uniform() - 0.5) * 40;
    bands.push_back({c, 6 + r.uniform() * 30, 0.2 + r.uniform() * 1.2});
  }
  return bands;
}

// A JCAMP-DX 4.24 file in the form the reader is built around: "+"-joined
// integers, eight ordinates a line, transmittance with YFACTOR 0.0001.
inline std::string dx_file_text(const char* title, double first_x, double last_x,
                                const std::vector<double>& t) {
  const int n = static_cast<int>(t.size());
  const double delta = (last_x - first_x) / (n - 1);
  std::string text;
  char line[128];
  std::snprintf(line, sizeof line, "##TITLE= %s\r\n##JCAMP-DX= 4.24\r\n", title);
  text += line;
  text += "##DATA TYPE= INFRARED SPECTRUM\r\n##XUNITS= 1/CM\r\n##YUNITS= TRANSMITTANCE\r\n";
  std::snprintf(line, sizeof line,
                "##XFACTOR= 1.0\r\n##YFACTOR= 0.0001\r\n##FIRSTX= %.4f\r\n##LASTX= %.4f\r\n"
                "##DELTAX= %.6f\r\n",
                first_x, last_x, delta);
  text += line;
  // MINY and MAXY are in the units of Y, after YFACTOR.
  std::snprintf(line, sizeof line, "##MAXY= 1.0\r\n##MINY= 0.0\r\n##NPOINTS= %d\r\n", n);
  text += line;
  text += "##XYDATA= (X++(Y..Y))\r\n";
  for (int i = 0; i < n; i += 8) {
    int len = std::snprintf(line, sizeof line, "%.0f", first_x + i * delta);
    for (int k = i; k < n && k < i + 8; ++k)
      len += std::snprintf(line + len, sizeof line - len, "+%ld", std::lround(t[k] * 10000.0));
    text.append(line, len);
    text += "\r\n";
  }
  text += "##END=\r\n";
  return text;
}

inline int write_dx_file(const char* dos_path, const char* title, double first_x, double last_x,
                         const std::vector<double>& t) {
  const std::string text = dx_file_text(title, first_x, last_x, t);
  const int h = dos_create(dos_path, FA_ARCH);
  if (h < 0) return -1;
  const int written = dos_write(h, text.data(), static_cast<unsigned>(text.size()));
  dos_close(h);
  return written == static_cast<int>(text.size()) ? 0 : -1;
}

inline int write_sp(const char* dos_path, const char* title, double first_x, double last_x,
                    const std::vector<double>& t) {
  std::vector<int32_t> raw(t.size());
  for (size_t i = 0; i < t.size(); ++i) raw[i] = static_cast<int32_t>(std::lround(t[i] * 1e6));
  SpFileContents c{title, false, first_x, last_x, 1e-4, raw};
  return write_sp_file(dos_path, c);
}

// The headless screen, the layout, the slots and the plot area the search
// draws into, opened once per program; false when graphics cannot start.
inline bool open_search_screen() {
  static bool opened = false;
  if (opened) return true;
  if (graphics_open() != GR_OK) return false;
  compute_layout();
  allocate_slots();
  plot_area = {0, 0, static_cast<int16_t>(layout.plot_right - layout.plot_left),
               static_cast<int16_t>(layout.plot_bottom - layout.plot_top)};
  opened = true;
  return true;
}

// Library ordinates: transmittance on the 1..255 scale.
inline std::vector<uint8_t> library_ordinates(const std::vector<double>& t) {
  std::vector<uint8_t> o(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    const long v = std::lround(1 + t[i] * 254);
    o[i] = static_cast<uint8_t>(v < 1 ? 1 : v > 255 ? 255 : v);
  }
  return o;
}

inline int append_record(int handle, const char* name, const char* comment, int first_x, int last_x,
                         const std::vector<uint8_t>& ordinates) {
  LibraryRecordContents r{};
  std::snprintf(r.name, sizeof r.name, "%-6.6s", name);
  r.first_wavenumber = static_cast<int16_t>(first_x);
  r.last_wavenumber = static_cast<int16_t>(last_x);
  r.comment = comment;
  r.ordinates = ordinates.data();
  r.point_count = static_cast<int16_t>(ordinates.size());
  return write_library_record(handle, r);
}

}  // namespace search_fixtures
