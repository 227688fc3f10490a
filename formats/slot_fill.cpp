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
  const int got = dos_read_view(handle_, &buffer_, 1u << 30);
  if (got <= 0) {
    ended_ = true;
    len_ = pos_ = 0;
    return false;
  }
  len_ = got;
  pos_ = 0;
  consumed_before_ += got;
  return true;
}

// A line ends at a line feed, at a carriage return alone (old Macintosh
// files), or at the pair CR LF, which counts as one end.
void ByteReader::end_line_after_cr() {
  if (peek() == '\n') next();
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
    if (c == '\r') {
      end_line_after_cr();
      break;
    }
    if (c >= 0x20 && c <= 0x7E) out[kept++] = static_cast<char>(c);
  }
  out[kept] = '\0';
  return kept > 0 ? kept : -1;
}

void ByteReader::skip_rest_of_line() {
  for (int c = next(); c >= 0 && c != '\n'; c = next()) {
    if (c == '\r') {
      end_line_after_cr();
      return;
    }
  }
}

bool ByteReader::read_whole_line(std::string& out, size_t max_bytes) {
  out.clear();
  bool any = false;
  for (;;) {
    if (pos_ == len_ && !refill()) return any;
    any = true;
    const uint8_t* start = buffer_ + pos_;
    const uint8_t* stop = start + (len_ - pos_);
    const uint8_t* feed = first_line_end(start, stop);
    size_t take = static_cast<size_t>(feed - start);
    if (out.size() < max_bytes)
      out.append(reinterpret_cast<const char*>(start), std::min(take, max_bytes - out.size()));
    pos_ += static_cast<int>(take);
    if (feed != stop) {
      ++pos_;
      if (*feed == '\r') end_line_after_cr();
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

int64_t ordinates_between(double first_x, double last_x, double d) {
  d = std::fabs(d);
  if (!(d > 0.0) || !std::isfinite(d)) return 0;
  const double gaps = std::round(std::fabs(last_x - first_x) / d);
  if (!(gaps < MAX_COUNT)) return 0;
  return static_cast<int64_t>(gaps) + 1;
}

namespace {

// Smallest k with n / k <= MAX_SAMPLES.
int32_t thinning_step(int64_t n) { return static_cast<int32_t>(n / (MAX_SAMPLES + 1) + 1); }

// Evenly spaced in cm-1: ordinate h counted from the high end lies at
// high - h * d.
bool plan_wavenumbers(const Abscissae& axis, int16_t range_high, int16_t range_low, bool align_to_k,
                      WindowPlan& plan) {
  const double high = std::max(axis.first_x, axis.last_x);
  const double low = std::min(axis.first_x, axis.last_x);
  const int64_t count = axis.count;
  const double d = count > 1 ? (high - low) / static_cast<double>(count - 1) : 1.0;
  if (!(d > 0.0) || !std::isfinite(d)) return false;
  if (!(range_high >= low && range_low <= high)) return false;  // beside the data
  const double top = std::min<double>(range_high, high);
  const double bottom = std::max<double>(range_low, low);
  if (top < bottom) return false;  // a window upside down
  const double skip = range_high < high ? std::trunc((high - range_high) / d) : 0.0;
  const double n = std::trunc((top - bottom) / d) + 1.0;
  if (!(skip + n < MAX_COUNT)) return false;

  const int32_t k = thinning_step(static_cast<int64_t>(n));
  int64_t first = static_cast<int64_t>(skip);
  if (align_to_k) first = (first + k - 1) / k * k;
  int64_t samples = static_cast<int64_t>(n) / k;
  // Never past the end of the table.
  while (samples > 0 && first + (samples - 1) * k > count - 1) --samples;
  if (samples < 1) return false;

  plan.ascending = axis.first_x < axis.last_x;
  plan.k = k;
  plan.n_samples = static_cast<int16_t>(samples);
  for (int i = 0; i < plan.n_samples; ++i) {
    const int64_t h = first + int64_t{i} * k;
    plan.index[i] = plan.ascending ? count - 1 - h : h;
  }
  const double x_high = high - static_cast<double>(first) * d;
  plan.x_high = static_cast<float>(x_high);
  plan.x_low = static_cast<float>(x_high - static_cast<double>(samples) * k * d);
  return true;
}

// Evenly spaced in micrometres: the samples are spaced evenly in cm-1 over
// the window, each taken from the ordinate nearest to its wavenumber.
bool plan_micrometres(const Abscissae& axis, int16_t range_high, int16_t range_low,
                      WindowPlan& plan) {
  if (!(axis.first_x > 0.0) || !(axis.last_x > 0.0) || axis.count < 2) return false;
  const double step_um = (axis.last_x - axis.first_x) / static_cast<double>(axis.count - 1);
  if (!(step_um != 0.0) || !std::isfinite(step_um)) return false;
  const double high = 10000.0 / std::min(axis.first_x, axis.last_x);
  const double low = 10000.0 / std::max(axis.first_x, axis.last_x);
  if (!(range_high >= low && range_low <= high)) return false;
  const double top = std::min<double>(range_high, high);
  const double bottom = std::max<double>(range_low, low);
  if (top < bottom) return false;
  // Index of the ordinate at a wavenumber, and the ordinates in the window.
  auto index_at = [&](double w) { return (10000.0 / w - axis.first_x) / step_um; };
  const double a = index_at(top), b = index_at(bottom);
  // A narrow window where the ordinates lie far apart (a micrometre apart
  // is 16 cm-1 at 4000) may hold none: it is drawn from its two nearest.
  const double n = std::max(2.0, std::floor(std::max(a, b)) - std::ceil(std::min(a, b)) + 1.0);
  if (!(n < MAX_COUNT)) return false;
  const int32_t k = thinning_step(static_cast<int64_t>(n));
  const int64_t samples = std::max<int64_t>(1, static_cast<int64_t>(n) / k);
  const double spacing = samples > 1 ? (top - bottom) / static_cast<double>(samples - 1) : 1.0;

  plan.ascending = step_um < 0.0;  // falling micrometres: rising wavenumbers
  plan.k = k;
  plan.n_samples = static_cast<int16_t>(samples);
  // Counted from the shortest wavelength, so that a file and its reversed
  // twin take the same ordinates.
  const double shortest = std::min(axis.first_x, axis.last_x);
  const double gap = std::fabs(step_um);
  for (int i = 0; i < plan.n_samples; ++i) {
    const double h = std::round((10000.0 / (top - i * spacing) - shortest) / gap);
    const int64_t from_short = std::clamp<int64_t>(static_cast<int64_t>(h), 0, axis.count - 1);
    plan.index[i] = plan.ascending ? axis.count - 1 - from_short : from_short;
  }
  plan.x_high = static_cast<float>(top);
  plan.x_low = static_cast<float>(top - static_cast<double>(samples) * spacing);
  return true;
}

}  // namespace

bool plan_window(const Abscissae& axis, int16_t range_high, int16_t range_low, bool align_to_k,
                 WindowPlan& plan) {
  if (axis.count < 1 || !std::isfinite(axis.first_x) || !std::isfinite(axis.last_x)) return false;
  if (axis.micrometres) return plan_micrometres(axis, range_high, range_low, plan);
  return plan_wavenumbers(axis, range_high, range_low, align_to_k, plan);
}

double wavenumber_of(const Abscissae& axis, int64_t index) {
  const double gaps = axis.count > 1 ? static_cast<double>(axis.count - 1) : 1.0;
  const double x = axis.first_x + (axis.last_x - axis.first_x) * static_cast<double>(index) / gaps;
  return axis.micrometres ? 10000.0 / x : x;
}

void drop_missing_samples(WindowPlan& plan, int missing, uint16_t* samples) {
  if (missing <= 0) return;
  const float step = (plan.x_high - plan.x_low) / static_cast<float>(plan.n_samples);
  const int kept = plan.n_samples - missing;
  if (plan.ascending) {
    // The missing ordinates are the highest wavenumbers: samples 0 .. missing-1.
    for (int i = 0; i < kept; ++i) {
      samples[i] = samples[i + missing];
      plan.index[i] = plan.index[i + missing];
    }
    plan.x_high -= static_cast<float>(missing) * step;
  }
  plan.n_samples = static_cast<int16_t>(kept);
  plan.x_low = plan.x_high - static_cast<float>(kept) * step;
}

Conversion conversion_for(bool absorbance_file) {
  if (!absorbance_file && ws.transmittance_mode == 0) return Conversion::TO_ABSORBANCE;
  if (absorbance_file && ws.transmittance_mode != 0) return Conversion::TO_TRANSMITTANCE;
  return Conversion::NONE;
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
