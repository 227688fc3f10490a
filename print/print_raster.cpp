// The raster side of the page: the fixed tables, the runs of dots that join
// one row's trace position to the next, and the broken wavenumber scale.
#include <cmath>

#include "print/print.h"

const float TICK_VALUES[TICK_COUNT] = {4000, 3500, 3000, 2500, 2000, 1800, 1600,
                                       1400, 1200, 1000, 800,  600,  400,  200};
const char* const TICK_LABELS[TICK_COUNT] = {"4,000", "3,500", "3,000", "2,500", "2,000",
                                             "1,800", "1,600", "1,400", "1,200", "1,000",
                                             "800",   "600",   "400",   "200"};
// Slot 10 gets 0xF0, long dashes of four dots: no other slot prints that,
// nor any shift of it.
const uint8_t LINE_PATTERNS[MAX_SLOTS] = {0xFF, 0xE6, 0x08, 0xCC, 0xAA, 0xDC,
                                          0xBC, 0x98, 0xEE, 0x92, 0xF0};

int in_plot_bytes(int i) { return i >= 29 && i <= 138 ? 1 : 0; }

uint8_t bit_range(int a, int b) {
  unsigned sum = 0;
  for (int bit = a; bit < b; ++bit) sum += 1u << bit;
  return static_cast<uint8_t>(sum);
}

namespace {

// Bytes outside the row buffer are never written; inside it, bytes outside
// the plotting columns are cleared.
void put(uint8_t* row, long i, uint8_t m, uint8_t pattern) {
  if (i < 0 || i >= ROW_BYTES) return;
  row[i] = in_plot_bytes(static_cast<int>(i)) ? static_cast<uint8_t>(m & pattern) : 0;
}

int trunc_int(double v) { return static_cast<int>(v); }

}  // namespace

void draw_run(uint8_t* row, double lo, double hi, uint8_t pattern) {
  // Positions far outside the row change nothing that a position just
  // outside it would not; keeping them near makes every conversion safe.
  lo = std::fmin(std::fmax(lo, -2.0), ROW_BYTES + 2.0);
  hi = std::fmin(std::fmax(hi, -2.0), ROW_BYTES + 2.0);
  const long first_full = static_cast<long>(std::ceil(lo));
  const long last_full = static_cast<long>(std::floor(hi));
  if (first_full <= last_full) {
    for (long i = first_full; i <= last_full; ++i) put(row, i, 0xFF, pattern);
    int n = trunc_int(8 * (std::ceil(lo) - lo));
    if (n == 0) n = 1;
    put(row, static_cast<long>(std::floor(lo)), bit_range(0, n), pattern);
    int u = trunc_int(8 * (std::ceil(hi) - hi));
    if (u == 8) u = 7;
    put(row, last_full, bit_range(u, 8), pattern);
    return;
  }
  // Both ends inside one byte.
  const double f_lo = lo - std::floor(lo);
  const double f_hi = hi - std::floor(hi);
  uint8_t m = bit_range(trunc_int(8 - 8 * f_hi), trunc_int(8 * (std::ceil(lo) - lo)));
  if (m == 0) m = bit_range(trunc_int(8 - 8 * f_hi - 1), trunc_int(8 - 8 * f_lo));
  if (m == 0) m = bit_range(trunc_int(8 - 8 * f_hi), trunc_int(8 - 8 * f_lo + 1));
  put(row, last_full, m, pattern);
}

PrintScale print_scale(double high, double low) {
  PrintScale scale{};
  scale.high = high;
  if (high <= PRINT_BREAK || low > PRINT_BREAK) {
    scale.K = PRINT_ROWS + 1;
    scale.dA = scale.dB = (high - low) / PRINT_ROWS;
    return scale;
  }
  scale.K = static_cast<int>(PRINT_ROWS * (high - PRINT_BREAK) / (high + 3000 - PRINT_RATIO * low));
  // A range whose top is barely above the break would give K = 0; its one
  // row above the break then stands for the whole stretch.
  scale.dA = scale.K > 0 ? (high - PRINT_BREAK) / scale.K : high - PRINT_BREAK;
  scale.dB = (PRINT_BREAK - low) / (PRINT_ROWS - scale.K);
  return scale;
}

double row_wavenumber(const PrintScale& scale, int row) {
  if (row <= scale.K) return scale.high - row * scale.dA;
  return PRINT_BREAK - (row - scale.K) * scale.dB;
}

double row_step(const PrintScale& scale, int row) { return row <= scale.K ? scale.dA : scale.dB; }
