// The PCL interpreter of pclview. Sections: the printer state and the page;
// raster rows and their compression; text; escape sequences; the stream.
// Positions are kept in units of 1/600 inch, from the top left corner of
// the logical page; a pixel of the picture is 4 of them.
#include "tools/pclview/pcl_pages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/platform.h"

namespace pcl {

namespace {

constexpr int UNITS = 600;                 // internal units per inch
constexpr int UNITS_PER_PIXEL = UNITS / DPI;
constexpr int CHAR_WIDTH = 60;             // 10 characters an inch
constexpr int LINE_HEIGHT = 100;           // 6 lines an inch
constexpr uint8_t ESC = 0x1B;

// ---------------------------------------------------------------------------
// The printer state and the page
// ---------------------------------------------------------------------------

struct Printer {
  std::vector<Page> pages;
  Page page;
  int paper_width = 1275, paper_height = 1650;   // letter
  double units_per_inch = 300;                   // PCL units (ESC &u#D)
  double top_margin = 3 * LINE_HEIGHT;
  double vmi = LINE_HEIGHT;
  double x = 0, y = 0;                           // the cursor
  int resolution = 75;                           // raster dots per inch
  int compression = 0;
  bool raster = false;
  double raster_left = 0;
  std::vector<uint8_t> seed;                     // the last raster row (delta rows)

  Printer() { reset(); }

  void new_page() {
    page = Page{};
    page.width = paper_width;
    page.height = paper_height;
  }
  void end_page() {
    end_raster();
    if (page.printed) pages.push_back(std::move(page));
    new_page();
    x = 0;
    y = top_margin + 0.75 * vmi;
  }
  void reset() {
    if (page.printed) pages.push_back(std::move(page));
    units_per_inch = 300;
    top_margin = 3 * LINE_HEIGHT;
    vmi = LINE_HEIGHT;
    resolution = 75;
    compression = 0;
    raster = false;
    seed.clear();
    new_page();
    x = 0;
    y = top_margin + 0.75 * vmi;
  }
  double from_pcl_units(double v) const { return v * UNITS / units_per_inch; }

  // Fills the pixels whose top left corners the box of units [x0, x1) x
  // [y0, y1) holds (at least one each way), so that dots of 1/150 inch map
  // to pixels one to one wherever the cursor stands.
  // The pixel of a position in units; positions far off the page (a stream
  // may move anywhere) are held a million pixels out, well inside int.
  static int pixel_of(double units) {
    const double p = std::floor(units / UNITS_PER_PIXEL);
    if (!(p > -1e6)) return -1000000;
    if (p > 1e6) return 1000000;
    return static_cast<int>(p);
  }

  void mark(double x0, double y0, double x1, double y1) {
    const double left = x0 + LEFT_OFFSET_PIXELS * UNITS_PER_PIXEL;
    const double right = x1 + LEFT_OFFSET_PIXELS * UNITS_PER_PIXEL;
    int px0 = pixel_of(left);
    int py0 = pixel_of(y0);
    int px1 = pixel_of(right);
    int py1 = pixel_of(y1);
    if (px1 <= px0) px1 = px0 + 1;
    if (py1 <= py0) py1 = py0 + 1;
    // Only the part on the page is visited.
    px0 = std::max(px0, 0), py0 = std::max(py0, 0);
    px1 = std::min(px1, page.width), py1 = std::min(py1, page.height);
    for (int py = py0; py < py1; ++py)
      for (int px = px0; px < px1; ++px) page.set(px, py);
  }

  // -------------------------------------------------------------------------
  // Raster rows
  // -------------------------------------------------------------------------

  double dot_size() const { return static_cast<double>(UNITS) / resolution; }

  void start_raster(int mode) {
    if (raster) return;
    raster = true;
    raster_left = mode == 1 ? x : 0;
    seed.clear();
  }
  void end_raster() {
    if (!raster) return;
    raster = false;
    x = raster_left;
    seed.clear();
  }

  void put_row(const std::vector<uint8_t>& row) {
    const double d = dot_size();
    for (size_t i = 0; i < row.size(); ++i) {
      if (row[i] == 0) continue;
      for (int bit = 0; bit < 8; ++bit) {
        if (!(row[i] & (0x80 >> bit))) continue;
        const double dot = static_cast<double>(i * 8 + bit);
        mark(raster_left + dot * d, y, raster_left + (dot + 1) * d, y + d);
      }
    }
    y += d;
    x = raster_left;
  }

  void skip_rows(long n) {
    start_raster(0);
    if (n > 0) y += n * dot_size();
    seed.assign(seed.size(), 0);
  }

  void raster_data(const uint8_t* data, long count) {
    start_raster(0);
    std::vector<uint8_t> row;
    switch (compression) {
      case 1:   // run-length: count - 1, byte
        for (long i = 0; i + 1 < count; i += 2) row.insert(row.end(), data[i] + 1u, data[i + 1]);
        break;
      case 2:   // TIFF packbits
        for (long i = 0; i < count;) {
          const int n = static_cast<int8_t>(data[i++]);
          if (n >= 0) {
            for (int k = 0; k <= n && i < count; ++k) row.push_back(data[i++]);
          } else if (n != -128 && i < count) {
            row.insert(row.end(), static_cast<size_t>(1 - n), data[i++]);
          }
        }
        break;
      case 3: {   // delta row: changes to the row before
        row = seed;
        size_t at = 0;
        for (long i = 0; i < count;) {
          const int command = data[i++];
          const int replaced = (command >> 5) + 1;
          long offset = command & 0x1F;
          if (offset == 31) {
            while (i < count) {
              const int more = data[i++];
              offset += more;
              if (more != 255) break;
            }
          }
          at += static_cast<size_t>(offset);
          for (int k = 0; k < replaced && i < count; ++k, ++at) {
            if (row.size() <= at) row.resize(at + 1, 0);
            row[at] = data[i++];
          }
        }
        break;
      }
      default:
        row.assign(data, data + count);
    }
    put_row(row);
    seed = row;
  }

  // -------------------------------------------------------------------------
  // Text
  // -------------------------------------------------------------------------

  // A character cell is 15 by 16 pixels: the 8x8 font drawn twice as high
  // and stretched to the pitch, its seventh row on the baseline.
  void text_char(uint8_t c) {
    end_raster();
    const uint8_t* rows = font_glyph_rows(c);
    const double cell_left = x + LEFT_OFFSET_PIXELS * UNITS_PER_PIXEL;
    const int px0 = pixel_of(cell_left);
    const int baseline = pixel_of(y);
    const int width = CHAR_WIDTH / UNITS_PER_PIXEL;
    for (int r = 0; r < 8; ++r)
      for (int col = 0; col < width; ++col)
        if (rows[r] & (0x80 >> (col * 8 / width))) {
          page.set(px0 + col, baseline - 14 + 2 * r);
          page.set(px0 + col, baseline - 13 + 2 * r);
        }
    x += CHAR_WIDTH;
  }

  void control(uint8_t c) {
    switch (c) {
      case '\r': end_raster(); x = 0; break;
      case '\n': end_raster(); y += vmi; break;
      case '\b': if (x >= CHAR_WIDTH) x -= CHAR_WIDTH; break;
      case '\f': end_page(); break;
      default: break;
    }
  }

  // -------------------------------------------------------------------------
  // Escape sequences: ESC p g value t ... with p in '!'..'/', g and the
  // combining t in '`'..'~', the last T in '@'..'^'.
  // -------------------------------------------------------------------------

  // Moves to an absolute value, or by a signed one.
  static double position(double now, double value, bool relative) { return relative ? now + value : value; }

  // Runs one parameterised command; returns how many data bytes follow it.
  long command(char p, char g, double value, bool relative, char t) {
    // A stream may give any number: far beyond any count is as good as it.
    constexpr double LIMIT = 1e15;
    const long n = !(value > -LIMIT) ? -static_cast<long>(LIMIT)
                   : value > LIMIT   ? static_cast<long>(LIMIT)
                                     : static_cast<long>(value);
    if (p == '*' && g == 'b') {
      if (t == 'W' || t == 'V') return n > 0 ? n : 0;
      if (t == 'M') compression = static_cast<int>(n);
      if (t == 'Y') skip_rows(n);
      return 0;
    }
    if (p == '*' && g == 'r') {
      if (t == 'A') start_raster(static_cast<int>(n));
      if (t == 'B' || t == 'C') end_raster();
      return 0;
    }
    if (p == '*' && g == 't' && t == 'R') {
      if (n == 75 || n == 100 || n == 150 || n == 200 || n == 300 || n == 600) resolution = static_cast<int>(n);
      return 0;
    }
    if (p == '*' && g == 'p') {
      if (t == 'X') x = position(x, from_pcl_units(value), relative);
      if (t == 'Y') y = relative ? y + from_pcl_units(value) : top_margin + from_pcl_units(value);
      return 0;
    }
    if (p == '&' && g == 'a') {   // decipoints
      if (t == 'H') x = position(x, value * UNITS / 720, relative);
      if (t == 'V') y = relative ? y + value * UNITS / 720 : top_margin + value * UNITS / 720;
      return 0;
    }
    if (p == '&' && g == 'u' && t == 'D' && value > 0) {
      units_per_inch = value;
      return 0;
    }
    if (p == '&' && g == 'l') {
      if (t == 'E') top_margin = value * vmi;
      if (t == 'D' && value > 0) vmi = UNITS / value;
      if (t == 'C') vmi = value * UNITS / 48;
      if (t == 'A') paper(static_cast<int>(n));
      return 0;
    }
    if (p == '&' && g == 'p' && t == 'X') return n > 0 ? -n : 0;   // transparent print data: printed
    return t == 'W' && n > 0 ? n : 0;
  }

  void paper(int size) {
    switch (size) {
      case 2: paper_width = 1275; paper_height = 1650; break;   // letter
      case 3: paper_width = 1275; paper_height = 2100; break;   // legal
      case 26: paper_width = 1240; paper_height = 1754; break;  // A4
      default: return;
    }
    if (!page.printed) new_page();
  }
};

// Reads a value field: optional sign, digits, optional fraction.
size_t read_value(const std::string& s, size_t i, double& value, bool& relative) {
  relative = false;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    relative = true;
    negative = s[i] == '-';
    ++i;
  }
  value = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) value = value * 10 + (s[i++] - '0');
  if (i < s.size() && s[i] == '.') {
    double scale = 0.1;
    for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i, scale /= 10)
      value += (s[i] - '0') * scale;
  }
  if (negative) value = -value;
  return i;
}

}  // namespace

std::vector<Page> read_pages(const std::string& s) {
  Printer printer;
  size_t i = 0;
  while (i < s.size()) {
    const uint8_t c = static_cast<uint8_t>(s[i++]);
    if (c != ESC) {
      if (c >= 0x20 && c != 0x7F) {
        printer.text_char(c);
      } else {
        printer.control(c);
      }
      continue;
    }
    if (i >= s.size()) break;
    const char p = s[i++];
    if (p < '!' || p > '/') {
      if (p == 'E') printer.reset();
      continue;   // the other two-character sequences change nothing here
    }
    char g = 0;
    if (i < s.size() && s[i] >= '`' && s[i] <= '~') g = s[i++];
    while (i < s.size()) {
      double value;
      bool relative;
      i = read_value(s, i, value, relative);
      if (i >= s.size()) break;
      const char t = s[i++];
      const bool last = t >= '@' && t <= '^';
      if (!last && !(t >= '`' && t <= '~')) break;   // not a sequence after all
      const long data = printer.command(p, g, value, relative, static_cast<char>(std::toupper(t)));
      const size_t count = static_cast<size_t>(std::labs(data));
      const size_t available = count < s.size() - i ? count : s.size() - i;
      if (p == '*' && g == 'b' && std::toupper(t) == 'W') {   // an empty row moves down too
        printer.raster_data(reinterpret_cast<const uint8_t*>(s.data() + i), static_cast<long>(available));
      } else if (data < 0) {
        for (size_t k = 0; k < available; ++k) printer.text_char(static_cast<uint8_t>(s[i + k]));
      }
      i += available;
      if (last) break;
    }
  }
  printer.end_page();
  return std::move(printer.pages);
}

}  // namespace pcl
