// The workspace: the slot table and its per-slot tables, allocated once at
// start-up, and the slot operations every screen shares.
#include <algorithm>
#include <cstring>

#include "app/core/core.h"

Workspace ws;
char* source_path[MAX_SLOTS] = {};
int32_t library_entry[MAX_SLOTS] = {};
// The colour belongs to the slot number; entries 1 to 9 of the continuation
// also colour the interval markers of the margin dialog.
const int16_t slot_colour[21] = {9, 12, 2, 5, 6, 3, 1, 4, 10, 8, 12,
                                 2, 5, 6, 9, 3, 1, 4, 10, 8, 7};
CommandLoopState loop_state;

namespace {
// The slot buffers live for the whole run; static storage cannot fail to be
// obtained. Each sample buffer has room for 250 cells of four bytes.
uint16_t sample_storage[MAX_SLOTS][MAX_SAMPLES * 2];
char title_storage[MAX_SLOTS][TITLE_SIZE];
char path_storage[MAX_SLOTS][PATH_SIZE];
constexpr int SWAPPED_TITLE_CHARS = 72;
}  // namespace

void allocate_slots() {
  std::memset(sample_storage, 0, sizeof sample_storage);
  std::memset(title_storage, 0, sizeof title_storage);
  std::memset(path_storage, 0, sizeof path_storage);
  for (int i = 0; i < MAX_SLOTS; ++i) {
    ws.slots[i].samples = sample_storage[i];
    ws.slots[i].title = title_storage[i];
    source_path[i] = path_storage[i];
    library_entry[i] = 0;
  }
  ws.n_open = 0;
  loop_state = CommandLoopState{};
}

void reset_workspace() {
  ws = Workspace{};
  allocate_slots();
}

void copy_slot_fields(SpectrumSlot& destination, const SpectrumSlot& source) {
  destination.n_samples = source.n_samples;
  destination.sample_skip = source.sample_skip;
  destination.line_style = source.line_style;
  destination.line_width = source.line_width;
  destination.n_peaks = source.n_peaks;
  destination.x_low = source.x_low;
  destination.x_high = source.x_high;
  destination.y_min = source.y_min;
  destination.y_max = source.y_max;
  destination.y_scale = source.y_scale;
  destination.y_offset = source.y_offset;
  const int n = std::clamp<int>(source.n_peaks, 0, PEAK_LIMIT);
  for (int k = 0; k < n; ++k) {
    destination.peak_value[k] = source.peak_value[k];
    destination.peak_wavenumber[k] = source.peak_wavenumber[k];
    destination.peak_slope[k] = source.peak_slope[k];
  }
}

void swap_slots(int a, int b) {
  if (a == b) return;
  SpectrumSlot& sa = ws.slots[a];
  SpectrumSlot& sb = ws.slots[b];
  SpectrumSlot temporary = {};
  copy_slot_fields(temporary, sa);
  copy_slot_fields(sa, sb);
  copy_slot_fields(sb, temporary);
  // After the field exchange the counts are swapped too; the larger of the
  // two is the same either way.
  const int n = std::clamp<int>(std::max(sa.n_samples, sb.n_samples), 0, MAX_SAMPLES);
  for (int k = 0; k < n; ++k) std::swap(sa.samples[k], sb.samples[k]);
  // Only the first 72 characters of the titles change places.
  for (int k = 0; k < SWAPPED_TITLE_CHARS; ++k) std::swap(sa.title[k], sb.title[k]);
}
