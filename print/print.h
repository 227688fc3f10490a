// Printing: the print dialog and the rendering of the open spectra as HP
// PCL raster graphics at 150 dpi, for a LaserJet (the PRN device) or a file
// in the home folder. The wavenumber axis runs down the page, one raster
// row per step of a scale broken at 2000 cm-1; the intensity runs across.
// Two styles: Chart (4000..400 cm-1 on pre-printed chart paper, traces and
// legend only) and Plain (the workspace's range on blank paper, with frame,
// scale lines and labels, and the peak labels of slot 0).
#pragma once

#include <cstdint>

#include "app/core/core.h"

// Runs the print dialog until Esc. The caller redraws its screen.
void print_dialog();

// ---------------------------------------------------------------------------
// Page geometry, in raster units of 1/150 inch
// ---------------------------------------------------------------------------

constexpr int ROW_BYTES = 150;      // 1200 dots; bit 7 of a byte is its leftmost dot
constexpr int PRINT_ROWS = 1401;    // rows of the wavenumber axis
constexpr float PRINT_BREAK = 2000.0f;
constexpr float PRINT_RATIO = 2.5f;
constexpr int TICK_COUNT = 14;

extern const float TICK_VALUES[TICK_COUNT];
extern const char* const TICK_LABELS[TICK_COUNT];
// The dot pattern of each slot's trace, slot 0 (solid) first; slot 10 has
// one of its own, unlike any other slot's.
extern const uint8_t LINE_PATTERNS[MAX_SLOTS];

enum class ChartStyle { Chart, Plain };

// 1 when byte i lies in the plotting columns 29..138, else 0.
int in_plot_bytes(int i);
// The byte with bits a .. b-1 set (0 when a >= b).
uint8_t bit_range(int a, int b);
// Sets the dots of the horizontal run lo..hi (lo <= hi, in byte units) in a
// row of ROW_BYTES bytes: whole bytes are assigned (ANDed with the pattern
// inside the plotting columns, 0 outside), so where runs share a byte the
// last one drawn wins. A run of zero length still sets one dot.
void draw_run(uint8_t* row, double lo, double hi, uint8_t pattern);

// The broken wavenumber scale from high to low: rows 0..K step dA, the rows
// after K step dB. A range that does not contain the break is uniform
// (K = 1402, dA = dB).
struct PrintScale {
  int K;
  double dA;
  double dB;
  double high;
};
// The scale of the range high..low over PRINT_ROWS rows.
PrintScale print_scale(double high, double low);
// The wavenumber of raster row `row` of the scale.
double row_wavenumber(const PrintScale& scale, int row);
// The wavenumber step of raster row `row`: dA up to row K, dB after it.
double row_step(const PrintScale& scale, int row);

// Writes the page of the open slots in the given style: the PCL header, the
// raster rows with the text between them, the closing row, form feed and
// resets. Returns 0, or -1 at the first write that fails (nothing more is
// written then).
int print_page(int handle, ChartStyle style);
