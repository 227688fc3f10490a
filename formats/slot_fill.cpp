// The steps both spectrum readers share once their headers are read: the
// window and thinning plan, the ordinate conversion and 0..255 scaling, and
// the filling of the slot; also the handle guard, the buffered byte reader,
// source paths and the remembered status message.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "formats/internal.h"
#include "ui/ui.h"

namespace formats_detail {

namespace {
char last_message[130] = "";

// More ordinates than any file of 2 GiB can hold: a window that asks for
// them comes from a broken increment.
constexpr double MAX_COUNT = 2.0e9;
}  // namespace

void DosFile::close() {
  if (handle_ >= 0) dos_close(handle_);
  handle_ = -1;
}

bool ByteReader::refill() {
  if (ended_) return false;
  int got = dos_read(handle_, buffer_, sizeof buffer_);
  if (got <= 0) {
    ended_ = true;
    len_ = pos_ = 0;
    return false;
  }
  len_ = got;
  pos_ = 0;
  return true;
}

int ByteReader::read_line(char* out, int max, bool* cut) {
  int kept = 0;
  if (cut) *cut = false;
  for (;;) {
    if (kept >= max) {
      if (cut) *cut = true;
      break;
    }
    int c = next();
    if (c < 0 || c == '\n') break;
    if (c >= 0x20 && c <= 0x7E) out[kept++] = static_cast<char>(c);
  }
  out[kept] = '\0';
  return kept > 0 ? kept : -1;
}

void ByteReader::skip_rest_of_line() {
  for (int c = next(); c >= 0 && c != '\n'; c = next()) {
  }
}

bool ByteReader::read_whole_line(std::string& out, size_t max_bytes) {
  out.clear();
  bool any = false;
  for (;;) {
    if (pos_ == len_ && !refill()) return any;
    any = true;
    const uint8_t* start = buffer_ + pos_;
    size_t available = static_cast<size_t>(len_ - pos_);
    const void* feed = std::memchr(start, '\n', available);
    size_t take = feed != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(feed) - start)
                                  : available;
    if (out.size() < max_bytes)
      out.append(reinterpret_cast<const char*>(start), std::min(take, max_bytes - out.size()));
    pos_ += static_cast<int>(take);
    if (feed != nullptr) {
      ++pos_;
      return true;
    }
  }
}

void set_source_path(int slot_index, const char* path) {
  if (slot_index < 0 || slot_index >= MAX_SLOTS || source_path[slot_index] == nullptr) return;
  if (path[0] != '\0' && path[1] == ':') return;
  char cwd[PATH_SIZE] = "";
  if (dos_get_cwd(cwd, sizeof cwd) != 0) cwd[0] = '\0';
  size_t len = std::strlen(cwd);
  if (len > 0 && cwd[len - 1] == '\\') cwd[len - 1] = '\0';
  // A name longer than a DOS path can be is cut; its reload then fails cleanly.
  const std::string full = std::string(cwd) + "\\" + path;
  std::snprintf(source_path[slot_index], PATH_SIZE, "%s", full.c_str());
}

void report(int text_colour, int fill_colour, const char* text) {
  std::snprintf(last_message, sizeof last_message, "%s", text);
  show_status(text_colour, fill_colour, text);
}

bool plan_window(float first_x, float last_x, double d, int16_t range_high, int16_t range_low,
                 WindowPlan& plan) {
  d = std::fabs(d);
  if (!(d > 0.0) || !std::isfinite(d)) return false;
  float x_high = first_x;
  float x_low = last_x;
  bool ascending = false;
  if (x_low > x_high) {
    float t = x_low;
    x_low = x_high;
    x_high = t;
    ascending = true;
  }
  if (!(range_high >= x_low && range_low <= x_high)) return false;  // beside the data

  double skip = 0.0;
  if (!ascending) {
    if (range_high < x_high) {
      skip = std::fabs(std::trunc((x_high - range_high) / d));
      x_high = range_high;
    }
    if (range_low > x_low) x_low = range_low;
  } else {
    if (range_low > x_low) {
      skip = std::fabs(std::trunc((range_low - x_low) / d));
      x_low = range_low;
    }
    if (range_high < x_high) x_high = range_high;
  }
  if (x_high < x_low) return false;  // a window upside down
  double n = std::fabs(std::trunc((x_high - x_low) / d)) + 1.0;
  if (!(skip + n < MAX_COUNT)) return false;

  plan.x_high = x_high;
  plan.x_low = x_low;
  plan.ascending = ascending;
  plan.skip = static_cast<int32_t>(skip);
  plan.n = static_cast<int32_t>(n);
  // Smallest k with n / k <= MAX_SAMPLES.
  plan.k = plan.n / (MAX_SAMPLES + 1) + 1;
  plan.n_samples = static_cast<int16_t>(plan.n / plan.k);
  return true;
}

Conversion conversion_for(bool absorbance_file) {
  if (!absorbance_file && ws.transmittance_mode == 0) return Conversion::TO_ABSORBANCE;
  if (absorbance_file && ws.transmittance_mode != 0) return Conversion::TO_TRANSMITTANCE;
  return Conversion::NONE;
}

double convert_ordinate(double v, Conversion c) {
  switch (c) {
    case Conversion::TO_ABSORBANCE: return std::log10(1.0 / v);
    case Conversion::TO_TRANSMITTANCE: return 1.0 / std::exp(v * ws.LN10);
    case Conversion::NONE: break;
  }
  return v;
}

SampleScale header_scale(double lo, double hi, Conversion c) {
  if (c == Conversion::TO_ABSORBANCE) {
    if (hi < 1e-5) hi = 1e-5;
    if (lo < 1e-5) lo = 1e-5;
  }
  hi = convert_ordinate(hi, c);
  lo = convert_ordinate(lo, c);
  if (lo > hi) {
    double t = lo;
    lo = hi;
    hi = t;
  }
  return SampleScale{lo, std::fabs(hi - lo)};
}

uint16_t to_sample(double v, const SampleScale& scale) {
  if (!(scale.span > 0.0)) return 0;
  double s = (v - scale.lo) * 255 / scale.span;
  if (!(s >= 0.0)) return 0;
  if (s >= 65535.0) return 65535;
  return static_cast<uint16_t>(static_cast<int32_t>(s));
}

void fill_slot(SpectrumSlot& slot, const uint16_t* samples, const WindowPlan& plan) {
  uint16_t y_max = 1;
  uint16_t y_min = 255;
  for (int i = 0; i < plan.n_samples; ++i) {
    uint16_t s = samples[i];
    slot.samples[i] = s;
    if (s > y_max) y_max = s;
    if (s < y_min) y_min = s;
  }
  if (y_max == y_min) {
    y_max = 255;
    y_min = 1;
  }
  slot.y_min = y_min;
  slot.y_max = y_max;
  slot.n_samples = plan.n_samples;
  slot.x_high = plan.x_high;
  slot.x_low = plan.x_low;
  slot.y_scale = 1.0f;
  slot.y_offset = 0.0f;
  slot.sample_skip = 0;
  slot.line_style = 1;
  slot.line_width = 1;
}

void set_title(SpectrumSlot& slot, const char* title, const char* path) {
  char own[TITLE_SIZE + 1];
  std::snprintf(own, sizeof own, "%s", title);  // title may be the slot's own buffer
  // The base name as file_name_of gives it (a backslash in the very first
  // position is no separator), without copying a path of unknown length.
  const char* base = path;
  const char* slash = std::strrchr(path, '\\');
  if (slash != nullptr && slash != path) base = slash + 1;
  // "%s  %s", cut to the buffer (the legend has room for less anyway).
  size_t used = 0;
  for (const char* part : {static_cast<const char*>(own), "  ", base})
    for (; *part != '\0' && used < TITLE_SIZE - 1; ++part) slot.title[used++] = *part;
  slot.title[used] = '\0';
}

}  // namespace formats_detail

const char* formats_last_message() { return formats_detail::last_message; }
void formats_clear_message() { formats_detail::last_message[0] = '\0'; }
