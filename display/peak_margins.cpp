// The peak margin dialog: the user marks up to nine wavenumber intervals
// with the vertical cursor, to which the search limits its comparison.
#include <cmath>
#include <cstdio>

#include "display/display.h"
#include "ui/ui.h"

namespace {
// F1 at either prompt explains the dialog and asks the same margin again.
constexpr const char* MARGIN_HELP = "margin.hlp";
}  // namespace

int peak_margin_dialog(float* high, float* low) {
  constexpr int M = MAX_INTERVALS - 1;
  const int top = plot_area.top_y;
  const int bottom = plot_area.bottom_y;
  int i = 0;
  high[0] = ws.range_high;
  low[0] = ws.range_low;
  while (i < M) {
    high[i] = ws.range_high;
    low[i] = ws.range_low;
    int16_t ch = layout.plot_centre_x;
    int16_t cl = layout.plot_centre_x;

    snprintf(high_margin_prompt, sizeof high_margin_prompt, "%s%c", "High margin for peak ", static_cast<char>('1' + i));
    draw_key_bar(BLUE, LIGHTCYAN, 0, 3, BAR_HIGH_MARGIN);
    KeyCode k = run_cursor(ch, BAR_HIGH_MARGIN, MARGIN_HELP);
    if (k == KEY_F10 || k == KEY_ESC) break;
    if (k == KEY_ENTER) {
      high[i] = pixel_to_wavenumber(ch);
      draw_xor_line(ch - 1, top, ch - 1, bottom, slot_colour[i + 1]);
    }

    snprintf(low_margin_prompt, sizeof low_margin_prompt, "%s%c", "Low margin for peak ", static_cast<char>('1' + i));
    draw_key_bar(BLUE, LIGHTCYAN, 0, 3, BAR_LOW_MARGIN);
    k = run_cursor(cl, BAR_LOW_MARGIN, MARGIN_HELP);
    if (k == KEY_F10 || k == KEY_ESC) break;
    if (k == KEY_ENTER) {
      low[i] = pixel_to_wavenumber(cl);
      draw_xor_line(cl + 1, top, cl + 1, bottom, slot_colour[i + 1]);
    }

    if (ch > cl || high[i] > ws.range_high || low[i] < ws.range_low) {
      show_status(BLUE, LIGHTRED, "The low limit is higher than the high limit. Try again");
      pause_seconds(1);
      continue;  // the same interval is asked again
    }
    if (std::fabs(high[i] - low[i]) < MIN_MARGIN_WIDTH) {
      high[i] += MIN_MARGIN_WIDTH;
      low[i] -= MIN_MARGIN_WIDTH;
    }
    ++i;
  }
  // The terminator; with no interval entered the list keeps one, the whole
  // displayed range.
  const int j = i == 0 ? 1 : i;
  high[j] = -1.0f;
  low[j] = -1.0f;
  return i;
}
