// One printed page: the PCL header, then for every row of the wavenumber
// axis the text that falls on it (scale labels, legend titles, peak labels)
// followed by the raster row, the closing row, form feed and resets. Text
// goes out in the printer's own font at the current position, which is on
// the row about to be printed. All output is raw bytes.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "print/print.h"

namespace {

constexpr const char* HEADER[] = {"%0A",  "E",    "&u600D", "&l1X", "&l0H", "&l0O",
                                  "&l2A", "&l4E", "*r0F",   "*p0Y", "*p0X", "*t150R"};
constexpr int LABEL_SIZE = 120;
constexpr double EDGE = 138.0;   // where every trace starts: the right edge

// The output stream: every write is checked, and after the first failure
// nothing more is written.
struct Output {
  int handle;
  bool failed = false;
  void bytes(const void* data, unsigned count) {
    if (failed || count == 0) return;
    if (dos_write(handle, data, count) != static_cast<int>(count)) failed = true;
  }
  void text(const char* s) { bytes(s, static_cast<unsigned>(std::strlen(s))); }
  void command(const char* s) {
    bytes("\x1B", 1);
    text(s);
  }
  void row(const uint8_t* row_buffer) {
    char transfer[16];
    std::snprintf(transfer, sizeof transfer, "*b%iW", ROW_BYTES);
    command(transfer);
    bytes(row_buffer, ROW_BYTES);
    command("*rB");
  }
};

void fill(uint8_t* row, int first, int last, uint8_t value) {
  for (int i = first; i <= last; ++i) row[i] = value;
}

// Position of one sample across the page, in byte units (29 lowest, 138
// highest intensity), with the slot's vertical offset and magnification.
double sample_position(const SpectrumSlot& s, int j) {
  const uint16_t above_min = static_cast<uint16_t>(s.samples[j] - s.y_min);
  const uint16_t span = static_cast<uint16_t>(s.y_max - s.y_min);
  return (above_min - s.y_offset) * static_cast<double>(s.y_scale) * 109 / span + 29;
}

// The trace position of slot s at wavenumber w, or false where the slot has
// no data (w outside its samples).
bool trace_position(const SpectrumSlot& s, double w, double& x) {
  if (s.n_samples < 2) return false;
  const double dx = (static_cast<double>(s.x_high) - s.x_low) / s.n_samples;
  if (!(dx != 0)) return false;
  const double index = (s.x_high - w) / dx;
  if (!std::isfinite(index) || index <= -1 || index >= s.n_samples) return false;
  const int j = static_cast<int>(index);
  if (j < 0 || j >= s.n_samples - 1) return false;
  const double pj = sample_position(s, j);
  const double pk = sample_position(s, j + 1);
  const double wj = s.x_high - j * dx;
  x = std::fabs(pj + (pk - pj) * (wj - w) / dx);
  return std::isfinite(x);
}

// The peak label of slot 0 on this row, if one of its peaks falls here;
// at most one a row.
void peak_label(Output& out, const SpectrumSlot& s, double x, double w, double step) {
  const int column = static_cast<int>(x);
  if (!in_plot_bytes(column)) return;
  int k = static_cast<int>(column / 2.8);
  if (k < 10) k = 0;
  char prefix[LABEL_SIZE];
  std::memset(prefix, ' ', static_cast<size_t>(k + 6));
  prefix[k + 6] = 0;
  for (int p = 0; p < s.n_peaks; ++p) {
    const double peak = s.peak_wavenumber[p];
    if (peak + 2 * step < w) return;
    if (std::fabs(w - peak) <= step / 2) {
      char label[LABEL_SIZE + 8];
      std::snprintf(label, sizeof label, "%s%7i", prefix, static_cast<int>(s.peak_wavenumber[p]));
      out.text(label);
      return;
    }
  }
}

}  // namespace

int print_page(int handle, ChartStyle style) {
  Output out{handle};
  const bool plain = style == ChartStyle::Plain;
  const double high = plain ? ws.range_high : 4000.0;
  const double low = plain ? ws.range_low : 400.0;
  const PrintScale scale = print_scale(high, low);
  const int n_open = ws.n_open < MAX_SLOTS ? ws.n_open : MAX_SLOTS;
  char label[LABEL_SIZE + 24];

  for (const char* command : HEADER) out.command(command);
  uint8_t row[ROW_BYTES];
  if (plain) {
    std::memset(row, 0, sizeof row);
    fill(row, 28, 138, 0xFF);
    out.row(row);
  }
  double previous[MAX_SLOTS];
  for (double& p : previous) p = EDGE;

  for (int r = 0; r < PRINT_ROWS && !out.failed; ++r) {
    std::memset(row, 0, sizeof row);
    const double w = row_wavenumber(scale, r);
    const double s = row_step(scale, r);
    if (plain) {
      for (int t = 0; t < TICK_COUNT; ++t) {
        if (std::fabs(w - TICK_VALUES[t]) < s / 2) {
          fill(row, 28, 137, 0x01);
          std::snprintf(label, sizeof label, "         %s", TICK_LABELS[t]);
          out.text(label);
        }
      }
    }
    for (int i = n_open - 1; i >= 0; --i) {
      const SpectrumSlot& slot = ws.slots[i];
      if (r == 20 * (i + 1)) {
        std::snprintf(label, sizeof label, "                %.*s", TITLE_SIZE - 1, slot.title ? slot.title : "");
        out.text(label);
        if (n_open > 1) fill(row, 110, 129, LINE_PATTERNS[i]);
      }
      double x;
      if (!trace_position(slot, w, x)) continue;
      draw_run(row, std::fmin(previous[i], x), std::fmax(previous[i], x), LINE_PATTERNS[i]);
      previous[i] = x;
      if (plain && i == 0) peak_label(out, slot, x, w, s);
    }
    if (plain) {
      row[28] = 0x80;
      row[139] = 0x80;
    }
    out.row(row);
  }
  std::memset(row, 0, sizeof row);
  if (plain) fill(row, 28, 138, 0xFF);
  out.row(row);
  out.bytes("\x0C", 1);
  for (int i = 0; i < 4; ++i) out.command("E");
  return out.failed ? -1 : 0;
}
