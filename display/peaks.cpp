// Peak picking: the extrema of each spectrum beyond its level, the merged
// list of all peaks sorted by wavenumber, and the peak cursor that steps
// through them.
#include <algorithm>
#include <cmath>

#include "display/display.h"

int16_t all_peaks_slot[ALL_PEAKS_SIZE];
int16_t all_peaks_wavenumber[ALL_PEAKS_SIZE];

namespace {

// The peaks of one slot, appended to the merged list from `total` on;
// returns the new total. Minimum: a minimum below the level (transmittance),
// else a maximum above it (absorbance); a flat bottom or top counts once,
// at its first sample. The slope is worked out only where there is a peak.
template <bool MINIMUM>
int slot_peaks(int i, uint16_t level, int total) {
  SpectrumSlot& slot = ws.slots[i];
  const uint16_t* s = slot.samples;
  const int n = slot.n_samples;
  const float step = (slot.x_high - slot.x_low) / n;
  int count = 0;
  int prev = static_cast<int>(s[1]) - static_cast<int>(s[0]);
  for (int j = 1; j < n - 1; ++j) {
    const int d = static_cast<int>(s[j + 1]) - static_cast<int>(s[j]);
    const bool peak = MINIMUM ? (prev < 0 && d >= 0 && s[j] < level) : (prev > 0 && d <= 0 && s[j] > level);
    prev = d;
    if (!peak) continue;
    const int16_t wavenumber = static_cast<int16_t>(std::trunc(slot.x_high - j * step));
    all_peaks_slot[total] = static_cast<int16_t>(i);
    all_peaks_wavenumber[total] = wavenumber;
    slot.peak_value[count] = s[j];
    slot.peak_wavenumber[count] = wavenumber;
    slot.peak_slope[count] = d * 1000.0f / step;
    ++total;
    if (++count == PEAK_LIMIT) break;
  }
  slot.n_peaks = static_cast<int16_t>(count);
  return total;
}

}  // namespace

int find_peaks(int first, int last, const uint16_t* levels) {
  int total = 0;
  first = std::max(first, 0);
  last = std::min(last, MAX_SLOTS - 1);
  for (int i = first; i <= last; ++i)
    total = ws.transmittance_mode ? slot_peaks<true>(i, levels[i], total) : slot_peaks<false>(i, levels[i], total);
  return total;
}

void sort_peaks() {
  int total = 0;
  for (int i = 0; i < ws.n_open && i < MAX_SLOTS; ++i) total += ws.slots[i].n_peaks;
  total = std::min(total, ALL_PEAKS_SIZE);
  // An exchange sort, highest wavenumber first; equal wavenumbers keep no
  // particular order.
  for (int i = 0; i < total; ++i) {
    for (int j = i + 1; j < total; ++j) {
      if (all_peaks_wavenumber[i] < all_peaks_wavenumber[j]) {
        std::swap(all_peaks_wavenumber[i], all_peaks_wavenumber[j]);
        std::swap(all_peaks_slot[i], all_peaks_slot[j]);
      }
    }
  }
}

namespace {

void toggle_peak_line(float wavenumber) {
  const int b = wavenumber_to_pixel(wavenumber);
  draw_xor_line(b, plot_area.top_y, b, plot_area.bottom_y, DARKGRAY);
}

bool is_cursor_key(KeyCode k) {
  return k == KEY_LEFT || k == KEY_RIGHT || k == KEY_HOME || k == KEY_END || k == MOUSE_CLICK;
}

// F1 in the peak cursor explains its keys and leaves it as it was.
constexpr const char* PEAKS_HELP = "peaks.hlp";

}  // namespace

KeyCode step_through_peaks(const int16_t* wavenumbers, int count, const int16_t* slots, int slot,
                           const KeyBar& key_bar) {
  if (count <= 0) {
    // Nothing to show: the keys of the peak cursor are taken and ignored
    // until another key ends the tool.
    KeyCode k;
    for (;;) {
      k = wait_key(false, key_bar);
      if (k == KEY_F1) show_tool_help(PEAKS_HELP);
      else if (!is_cursor_key(k)) break;
    }
    return k;
  }

  int pos = count / 2;
  toggle_peak_line(wavenumbers[pos]);
  KeyCode k = 0;
  bool key_read = false;
  for (;;) {
    int next = pos;
    if (!key_read) {
      next = 0;  // the cursor starts at the highest wavenumber
    } else if (k == KEY_END) {
      next = count - 1;
    } else if (k == KEY_HOME) {
      next = 0;
    } else if (k == KEY_LEFT) {
      next = std::max(pos - 1, 0);
    } else if (k == KEY_RIGHT) {
      next = std::min(pos + 1, count - 1);
    } else if (k == MOUSE_CLICK) {
      MouseState m{};
      mouse_read(m);
      const float clicked = std::trunc(pixel_to_wavenumber(m.x));
      // The peak just before the first one at or below the click: the one
      // on the high side of the click.
      next = count - 1;
      for (int j = 0; j < count; ++j) {
        if (wavenumbers[j] <= clicked) {
          next = j > 0 ? j - 1 : 0;
          break;
        }
      }
    }
    toggle_peak_line(wavenumbers[pos]);
    pos = next;
    const int colour = slot >= 0 ? slot_colour[slot] : slot_colour[slots[pos]];
    show_cursor_values(wavenumbers[pos], colour);
    toggle_peak_line(wavenumbers[pos]);

    k = wait_key(false, key_bar);
    while (k == KEY_F1) {
      show_tool_help(PEAKS_HELP);
      k = wait_key(false, key_bar);
    }
    key_read = true;
    if (!is_cursor_key(k)) break;
  }
  toggle_peak_line(wavenumbers[pos]);
  return k;
}
