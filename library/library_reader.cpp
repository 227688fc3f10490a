// The library reader: loads one record of a DLB library into a slot, or
// hands every record in turn to the search scoring.
//
// A record is cut to the window (whole wavenumbers), thinned to at most
// MAX_SAMPLES samples and, in absorbance mode, converted. Two guards keep
// the reader inside the record and the file: a window beside the record
// yields no samples instead of the next record's bytes, and a record whose
// ordinates run past the end of the file is cut where the file ends (its low
// end moves to the last ordinate present; nothing is invented).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "library/library.h"
#include "library/library_records.h"

namespace {

void reset_display_fields(SpectrumSlot& slot) {
  slot.y_scale = 1.0f;
  slot.y_offset = 0.0f;
  slot.sample_skip = 0;
  slot.line_style = 1;
  slot.line_width = 1;
}

// The source path every record of the library gets: the current directory
// (without a trailing backslash), a backslash and path. A path with its
// drive is kept as it is: false, and nothing is formed.
bool form_source_path(const char* path, char (&full)[PATH_SIZE]) {
  if (path[0] != '\0' && path[1] == ':') return false;
  char cwd[PATH_SIZE + 2] = {};
  if (dos_get_cwd(cwd, sizeof cwd) != 0) cwd[0] = '\0';
  size_t length = std::strlen(cwd);
  if (length > 0 && cwd[length - 1] == '\\') cwd[length - 1] = '\0';
  // A name longer than a DOS path can be is cut; its reload then fails cleanly.
  const std::string joined = std::string(cwd) + "\\" + path;
  std::snprintf(full, PATH_SIZE, "%s", joined.c_str());
  return true;
}

// Comment (at most 35 characters, padded), a blank, the name, a blank;
// upper-cased.
void form_title(char* title, const RecordFields& fields, const char* name) {
  char text[44];
  size_t length = strnlen(fields.comment, RECORD_COMMENT_SIZE);
  if (length > 35) length = 35;
  std::memcpy(text, fields.comment, length);
  std::memset(text + length, ' ', 35 - length);
  text[35] = ' ';
  std::memcpy(text + 36, name, RECORD_NAME_SIZE);
  text[42] = ' ';
  text[43] = '\0';
  for (int i = 0; i < 44; ++i) text[i] = upper_ascii(text[i]);
  std::memcpy(title, text, 44);
}

// H: the smallest step that thins count ordinates to at most MAX_SAMPLES.
int32_t thinning_of(int32_t count) { return count / (MAX_SAMPLES + 1) + 1; }

struct Window {
  int32_t skip;
  int32_t count;  // ordinates in the window (D)
};

Window clip_to_window(SpectrumSlot& slot, int16_t high, int16_t low, int32_t point_count,
                      int32_t bytes_left) {
  float step = (slot.x_high - slot.x_low) / static_cast<float>(point_count);
  Window w{0, 0};
  if (!std::isfinite(step) || step == 0.0f) return w;
  const float first = slot.x_high;
  if (high <= slot.x_high) {
    w.skip = static_cast<int32_t>(std::trunc((slot.x_high - high) / step));
    slot.x_high = high;
  }
  if (low >= slot.x_low) slot.x_low = low;
  if (step > 0.0f && slot.x_high < slot.x_low) return Window{0, 0};  // window beside the record
  w.count = std::abs(static_cast<int32_t>(std::trunc((slot.x_high - slot.x_low) / step)));
  if (w.skip < 0) w.skip = 0;
  if (w.skip > point_count) w.skip = point_count;
  if (w.count > point_count - w.skip) w.count = point_count - w.skip;
  int32_t available = bytes_left - w.skip;
  if (available < 0) available = 0;
  if (w.count > available) w.count = available;
  // Sample 0 is the ordinate `skip`, and the samples are H ordinates
  // apart: the limits say where they lie, so that sample k is drawn at
  // x_high - k * (x_high - x_low) / n_samples, on its own ordinate.
  const int32_t thinning = thinning_of(w.count);
  slot.x_high = first - static_cast<float>(w.skip) * step;
  slot.x_low = slot.x_high - static_cast<float>(w.count / thinning * thinning) * step;
  return w;
}

void convert_to_absorbance(SpectrumSlot& slot) {
  float a_low = static_cast<float>(std::log(1.0 / slot.y_max));
  float a_high = static_cast<float>(std::log(1.0 / slot.y_min));
  float r = std::fabs(a_high - a_low);
  if (r == 0.0f) r = 1.0f;
  for (int k = 0; k < slot.n_samples; ++k) {
    float q = static_cast<float>((std::log(1.0 / slot.samples[k]) - a_low) * 255.0 / r);
    uint16_t v = static_cast<uint16_t>(static_cast<int32_t>(std::trunc(q)));
    slot.samples[k] = v;
    if (v < slot.y_min) slot.y_min = v;
    if (v > slot.y_max) slot.y_max = v;
  }
}

// Reads the window's ordinates in pieces no larger than the read buffer
// and keeps every H-th. The pieces are looked at where the handle buffers
// them: only the kept ordinates are touched, none is copied.
void read_ordinates(int handle, SpectrumSlot& slot, int32_t start, const Window& w, int buffer_size) {
  const int32_t thinning = thinning_of(w.count);
  const int n = w.count / thinning;
  uint16_t y_min = 255, y_max = 1;
  dos_seek(handle, start + w.skip, DOS_SEEK_SET);
  int32_t offset = 0;
  int k = 0;
  while (offset < w.count && k < n) {
    const uint8_t* piece = nullptr;
    const int got = dos_read_view(handle, &piece, static_cast<unsigned>(std::min<int32_t>(buffer_size, w.count - offset)));
    if (got <= 0) break;
    // The samples whose ordinates lie in this piece.
    const int last = static_cast<int>(std::min<int32_t>(n, (offset + got + thinning - 1) / thinning));
    const uint8_t* at = piece + (static_cast<int32_t>(k) * thinning - offset);
    for (; k < last; ++k, at += thinning) {
      const uint16_t v = *at != 0 ? *at : 1;
      slot.samples[k] = v;
      y_min = std::min(y_min, v);
      y_max = std::max(y_max, v);
    }
    offset += got;
  }
  slot.n_samples = static_cast<int16_t>(k);
  slot.y_min = y_min;
  slot.y_max = y_max;
  dos_seek(handle, start + w.skip + w.count, DOS_SEEK_SET);
}

// True when a live record's marker and name start at `start`, so that its
// entry position is `position`.
bool record_begins_at(int handle, int32_t start, int32_t position) {
  if (start < 0 || dos_seek(handle, start, DOS_SEEK_SET) != start) return false;
  char name[RECORD_NAME_SIZE + 1];
  return scan_record_step(handle, name) == ScanStep::found && dos_tell(handle) == position;
}

}  // namespace

int16_t read_library(int16_t high, int16_t low, int slot, const char* path, int32_t position,
                     int single) {
  const BusyScope busy;
  int target = single != 0 ? slot : ws.n_open;
  if (target < 0 || target >= MAX_SLOTS) return -1;  // no free slot to read into
  int handle = dos_open(path, DOS_READ);
  if (!check_library_header(handle)) {
    if (handle >= 0) dos_close(handle);
    show_status(RED, LIGHTCYAN, "Wrong library format");
    pause_seconds(1);
    return -1;
  }
  if (refuse_oversized_library(handle)) {
    dos_close(handle);
    return -1;
  }
  if (single != 0) {
    // The record of an entry position begins just before it; take it there
    // when it does. Only otherwise resynchronise from further back: that scan
    // starts inside the previous record's ordinates, and an ordinate byte
    // 0x03 there would swallow the marker of the record asked for.
    int32_t after_header = dos_tell(handle);
    // A damaged index may give any position, even one near the lowest
    // number: the arithmetic is done wide, and such a position finds no
    // record.
    int64_t from = int64_t{position} - RESYNC_BACKOFF;
    if (position >= RECORD_MARKER_AND_NAME &&
        record_begins_at(handle, position - RECORD_MARKER_AND_NAME, position))
      from = position - RECORD_MARKER_AND_NAME;
    dos_seek(handle, from >= 0 ? static_cast<int32_t>(from) : after_header, DOS_SEEK_SET);
  }
  int buffer_size = memory_budget(5000, 1);
  uint8_t* buffer =
      buffer_size > 0 ? static_cast<uint8_t*>(heap_alloc(static_cast<unsigned>(buffer_size))) : nullptr;
  if (buffer == nullptr) {
    dos_close(handle);
    show_status(RED, LIGHTCYAN, "Not enough memory. Can't perform search");
    pause_seconds(1);
    return -1;
  }
  std::memset(buffer, 0, static_cast<size_t>(buffer_size));
  int32_t length = dos_length(handle);
  // The same for every record: formed once.
  char source[PATH_SIZE];
  const bool has_source_path = form_source_path(path, source);
  int16_t result = 0;
  bool loaded = false;

  while (target >= 0 && target < MAX_SLOTS && dos_eof(handle) == 0) {
    if (bios_key_waiting()) {
      bios_read_key();
      result = 2;
      break;
    }
    SpectrumSlot& s = ws.slots[target];
    reset_display_fields(s);
    char name[RECORD_NAME_SIZE + 1];
    ScanStep step = scan_record_step(handle, name);
    if (step == ScanStep::end_of_file) break;
    if (step == ScanStep::mismatch) continue;
    int32_t entry = dos_tell(handle);
    RecordFields fields;
    if (!read_record_fields(handle, fields)) break;  // the file ends inside the record
    if (fields.point_count <= 0) {
      if (single == 0) continue;  // nothing to score
      show_status(RED, LIGHTCYAN, "Wrong library format");
      pause_seconds(1);
      result = -1;
      break;
    }
    if (has_source_path) std::memcpy(source_path[target], source, std::strlen(source) + 1);
    library_entry[target] = entry;
    s.n_samples = fields.point_count;
    s.x_high = fields.first_wavenumber;
    s.x_low = fields.last_wavenumber;
    form_title(s.title, fields, name);
    int32_t start = dos_tell(handle);
    Window w = clip_to_window(s, high, low, fields.point_count, length - start);
    read_ordinates(handle, s, start, w, buffer_size);
    if (ws.transmittance_mode == 0 && s.n_samples > 0) convert_to_absorbance(s);
    if (s.y_max == s.y_min) {
      s.y_max = 255;
      s.y_min = 1;
    }
    loaded = true;
    if (single != 0) break;
    score_candidate(slot_scores, ws.search_high, ws.search_low);
    target = ws.n_open;
  }
  search_progress_flush();
  heap_release(buffer);
  dos_close(handle);
  // No record at the position (a library changed behind its index, or a
  // position from elsewhere): a failure, so that nobody counts the slot as
  // holding the spectrum. Its samples and title are left as they were.
  if (single != 0 && result == 0 && !loaded) {
    show_status(BLUE, LIGHTRED, "Spectrum not found in the library");
    pause_seconds(1);
    result = -1;
  }
  return result;
}
