// The JCAMP-DX reader: type check and title, the labelled header, and the
// ordinate table (decoded by asdf_decoder.cpp) cut to the window, thinned
// and scaled into a slot the way the PE SP reader fills it.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "formats/internal.h"

using namespace formats_detail;

namespace {

constexpr const char* NOT_A_SPECTRA = "Not a spectra";
constexpr int LINE_SIZE = 80;

// What the abscissae and the header say the spectrum is.
enum class Kind { INFRARED, MICROMETRES, OTHER };

struct DxHeader {
  bool absorbance = false;
  Kind kind = Kind::INFRARED;
  std::string not_infrared;      // why the file is no infrared spectrum
  double factor = 1.0;           // no YFACTOR: the ordinates as written
  bool has_first = false, has_last = false, has_delta = false, has_max = false, has_min = false;
  double first_x = 0, last_x = 0, delta = 0, max_y = 0, min_y = 0;
  long n_points = 0;
  bool has_table = false;
};

bool is_jcamp_first_line(const char* line) { return line[0] == '#' || line[1] == '#'; }

// The text after the first "=", one blank after it passed over.
const char* label_value(const char* line) {
  const char* p = std::strchr(line, '=');
  if (p == nullptr) return "";
  ++p;
  if (*p == ' ') ++p;
  return p;
}

bool has_label(const char* line, const char* label) {
  return std::strncmp(line, label, std::strlen(label)) == 0;
}

// A number at the start of a value; false when there is none.
bool number_value(const char* value, double& out) {
  char* end = nullptr;
  double v = std::strtod(value, &end);
  if (end == value) return false;
  out = v;
  return true;
}

// The unit text up to a "$$" comment, upper case, without blanks.
void unit_key(const char* value, char* key, int size) {
  int n = 0;
  for (const char* p = value; *p != '\0' && n < size - 1; ++p) {
    if (p[0] == '$' && p[1] == '$') break;
    if (*p == ' ') continue;
    key[n++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  }
  key[n] = '\0';
}

// Absorbance, whatever follows the word, and absorption coefficients per
// concentration and path length such as "(micromol/mol)-1m-1 (base 10)" or
// "L mol-1 cm-1", are absorbance-like ordinates: high values are bands.
bool is_absorbance_unit(const char* value) {
  char key[LINE_SIZE + 1];
  unit_key(value, key, sizeof key);
  static const char* const PREFIXES[] = {"ABSORBANCE", "ABSORPTION", "ABSORPTIVITY"};
  static const char* const COEFFICIENTS[] = {"-1M-1", "-1CM-1"};
  for (const char* p : PREFIXES)
    if (std::strncmp(key, p, std::strlen(p)) == 0) return true;
  for (const char* c : COEFFICIENTS)
    if (std::strstr(key, c) != nullptr) return true;
  return false;
}

// Spectra of other methods that share the format: they are not drawn on a
// wavenumber axis.
void check_data_type(const char* value, DxHeader& h) {
  char key[LINE_SIZE + 1];
  unit_key(value, key, sizeof key);
  if (std::strstr(key, "INFRARED") != nullptr) return;
  static const char* const STARTS[] = {"NMR", "MASS", "UV", "VIS", "ULTRAVIOLET"};
  static const char* const INSIDE[] = {"NMR", "MASSSPEC", "UV/VIS", "UV-VIS"};
  bool other = false;
  for (const char* m : STARTS) other = other || std::strncmp(key, m, std::strlen(m)) == 0;
  for (const char* m : INSIDE) other = other || std::strstr(key, m) != nullptr;
  if (!other) return;
  h.kind = Kind::OTHER;
  h.not_infrared = std::string("Not an infrared spectrum: data type ") + value;
}

void check_x_units(const char* value, DxHeader& h) {
  char key[LINE_SIZE + 1];
  unit_key(value, key, sizeof key);
  static const char* const MICROMETRES[] = {"MICROMETERS", "MICROMETRES", "MICRONS", "MICROMETER", "UM"};
  for (const char* m : MICROMETRES) {
    if (std::strcmp(key, m) == 0) {
      if (h.kind != Kind::OTHER) h.kind = Kind::MICROMETRES;
      return;
    }
  }
  static const char* const OTHER_UNITS[] = {"HZ", "PPM", "NANOMETERS", "NANOMETRES", "NM", "M/Z"};
  for (const char* u : OTHER_UNITS) {
    if (std::strcmp(key, u) == 0) {
      h.kind = Kind::OTHER;
      h.not_infrared = std::string("Not an infrared spectrum: x units ") + value;
      return;
    }
  }
}

void apply_label(const char* line, DxHeader& h) {
  // Every label below opens with "##" and one of these letters; the other
  // lines of a header (comments, other labels) are passed over at once.
  if (line[0] != '#' || line[1] != '#' || std::strchr("DXYFLNM", line[2]) == nullptr || line[2] == '\0') return;
  const char* value = label_value(line);
  if (has_label(line, "##DATA TYPE") || has_label(line, "##DATATYPE")) check_data_type(value, h);
  if (has_label(line, "##XUNITS")) check_x_units(value, h);
  if (has_label(line, "##YUNITS")) h.absorbance = is_absorbance_unit(value);
  if (has_label(line, "##YFACTOR") && !number_value(value, h.factor)) h.factor = 1.0;
  if (has_label(line, "##FIRSTX")) h.has_first = number_value(value, h.first_x);
  if (has_label(line, "##LASTX")) h.has_last = number_value(value, h.last_x);
  if (has_label(line, "##DELTAX")) h.has_delta = number_value(value, h.delta);
  if (has_label(line, "##NPOINTS")) h.n_points = std::strtol(value, nullptr, 10);
  if (has_label(line, "##MAXY")) h.has_max = number_value(value, h.max_y);
  if (has_label(line, "##MINY")) h.has_min = number_value(value, h.min_y);
}

// Reads the header up to and including the "##XYDATA" line.
void read_header(ByteReader& in, DxHeader& h) {
  char line[LINE_SIZE + 1];
  for (;;) {
    bool cut = false;
    int kept = in.read_line(line, LINE_SIZE, &cut);
    if (kept < 0) {
      if (in.at_end()) return;
      continue;
    }
    if (has_label(line, "##XYDATA")) {
      if (cut) in.skip_rest_of_line();
      h.has_table = true;
      return;
    }
    apply_label(line, h);
  }
}

}  // namespace

namespace {

// The abscissae of the table: FIRSTX and LASTX, with NPOINTS as the count
// where it agrees with DELTAX (DELTAX is often printed with a few digits
// only, NPOINTS is exact), else the count DELTAX gives. False when the
// header names no axis.
bool header_axis(const DxHeader& h, Abscissae& axis) {
  if (!h.has_table || !h.has_first || !h.has_last) return false;
  const int64_t by_delta = h.has_delta ? ordinates_between(h.first_x, h.last_x, h.delta) : 0;
  int64_t count = by_delta;
  if (h.n_points >= 2) {
    const int64_t tolerance = std::max<int64_t>(2, by_delta / 100);
    if (by_delta == 0 || std::llabs(h.n_points - by_delta) <= tolerance) count = h.n_points;
  }
  if (count < 1) return false;
  axis.first_x = h.first_x;
  axis.last_x = h.last_x;
  axis.count = count;
  axis.micrometres = h.kind == Kind::MICROMETRES;
  return true;
}

// A table may hold a few ordinates more than its header counts (a last
// line written whole); far more is a table that contradicts its header.
int64_t ordinate_limit(int64_t count) { return count + count / 100 + 16; }

// A table whose header promises a few ordinates more than it holds (a
// count rounded up): a shortfall within one ordinate per thousand keeps the
// samples read, and the window ends at the last of them. A table that ends
// well before the window still fails.
bool accept_short_table(const WindowPlan& plan, int taken, int missing) {
  const int64_t through = plan.highest_index() + 1;
  const int64_t rounding = through / 1000 > 1 ? through / 1000 : 1;
  return taken >= 2 && int64_t{missing} * plan.k <= rounding;
}

// Checks line 1 and reads the header; the title is the value of line 1.
bool open_dx(ByteReader& in, std::string& title, DxHeader& h) {
  char line[LINE_SIZE + 1] = {};
  in.read_line(line, LINE_SIZE);
  if (!is_jcamp_first_line(line)) return false;
  title = label_value(line);
  read_header(in, h);
  return true;
}

}  // namespace

int32_t check_dx_file(const char* path, char* text) {
  DosFile file(dos_open(path, DOS_READ));
  if (!file.is_open()) {
    report(1, 12, dos_error_text(dos_last_error()));
    return -1;
  }
  ByteReader in(file.handle());
  char line[LINE_SIZE + 1] = {};
  in.read_line(line, LINE_SIZE);
  const int32_t position = static_cast<int32_t>(in.position());
  if (!is_jcamp_first_line(line)) {
    std::strcpy(text, NOT_A_SPECTRA);
    return -1;
  }
  // NMR, mass and UV/VIS spectra share the format; they are no spectra here.
  DxHeader h;
  read_header(in, h);
  if (h.kind == Kind::OTHER) {
    std::strcpy(text, NOT_A_SPECTRA);
    return -1;
  }
  std::strcpy(text, label_value(line));
  return position;
}

bool is_other_spectroscopy_file(const char* path) {
  DosFile file(dos_open(path, DOS_READ));
  if (!file.is_open()) return false;
  ByteReader in(file.handle());
  std::string title;
  DxHeader h;
  return open_dx(in, title, h) && h.kind == Kind::OTHER;
}

bool formats_detail::is_other_spectroscopy_handle(int handle) {
  if (dos_seek(handle, 0, DOS_SEEK_SET) != 0) return false;
  bool other = false;
  {
    ByteReader in(handle);
    std::string title;
    DxHeader h;
    other = open_dx(in, title, h) && h.kind == Kind::OTHER;
  }
  dos_seek(handle, 0, DOS_SEEK_SET);
  return other;
}

int16_t read_dx_file(int16_t range_high, int16_t range_low, int slot_index, const char* path,
                     SpectrumSlot& slot) {
  DosFile file(dos_open(path, DOS_READ));
  if (!file.is_open()) {
    set_source_path(slot_index, path);
    return -1;
  }
  return read_dx_handle(range_high, range_low, slot_index, path, file.handle(), slot);
}

int16_t formats_detail::read_dx_handle(int16_t range_high, int16_t range_low, int slot_index,
                                       const char* path, int handle, SpectrumSlot& slot,
                                       bool pass_over_other) {
  if (dos_seek(handle, 0, DOS_SEEK_SET) != 0) {
    set_source_path(slot_index, path);
    return -1;
  }
  ByteReader in(handle);
  std::string title;
  DxHeader h;
  const bool opened = open_dx(in, title, h);
  if (pass_over_other && opened && h.kind == Kind::OTHER) return OTHER_SPECTROSCOPY;
  set_source_path(slot_index, path);
  if (!opened) return -1;
  set_title(slot, title.c_str(), path);
  if (h.kind == Kind::OTHER) {
    report(1, 12, h.not_infrared.c_str());
    pause_seconds(1);
    return -1;
  }
  Abscissae axis{};
  if (!header_axis(h, axis)) return -1;
  WindowPlan plan{};
  if (!plan_window(axis, range_high, range_low, true, plan)) return -1;

  // The samples in the order their ordinates come in the file.
  int order[MAX_SAMPLES];
  for (int i = 0; i < plan.n_samples; ++i) order[i] = plan.ascending ? plan.n_samples - 1 - i : i;

  const Conversion conversion = conversion_for(h.absorbance);
  const bool need_extremes = !h.has_min || !h.has_max;
  double data_min = std::numeric_limits<double>::infinity();
  double data_max = -std::numeric_limits<double>::infinity();
  double kept[MAX_SAMPLES];
  int taken = 0;
  OrdinateDecoder decoder(in, ordinate_limit(axis.count));
  double ordinate = 0.0;
  // The position of the next ordinate a sample takes: most are thinned away.
  const auto wanted_next = [&] { return taken < plan.n_samples ? int64_t{plan.index[order[taken]]} : int64_t{-1}; };
  int64_t wanted = wanted_next();
  for (int64_t j = 0;; ++j) {
    if (taken >= plan.n_samples && !need_extremes) break;
    if (!need_extremes && wanted > j) {   // the ordinates before the next one taken
      const int64_t gap = wanted - j;
      const int64_t passed = decoder.skip(gap);
      j += passed;
      if (passed < gap) break;   // the table ends first
    }
    if (!decoder.next(ordinate)) break;
    const double y = ordinate * h.factor;
    if (need_extremes) {
      if (y < data_min) data_min = y;
      if (y > data_max) data_max = y;
    }
    if (j != wanted) continue;
    while (taken < plan.n_samples && plan.index[order[taken]] == j) {
      double v = y;
      if (v <= 1e-5) v = 1e-5;
      kept[order[taken++]] = convert_ordinate(v, conversion);
    }
    wanted = wanted_next();
  }
  if (decoder.overflowed()) return -1;  // more ordinates than the header counts
  const int missing = plan.n_samples - taken;
  if (missing > 0 && !accept_short_table(plan, taken, missing)) return -1;  // the table ends first

  const SampleScale scale = header_scale(h.has_min ? h.min_y : data_min,
                                         h.has_max ? h.max_y : data_max, conversion);
  uint16_t samples[MAX_SAMPLES] = {};
  for (int t = 0; t < taken; ++t) samples[order[t]] = to_sample(kept[order[t]], scale);
  drop_missing_samples(plan, missing, samples);
  fill_slot(slot, samples, plan);
  return 0;
}

namespace formats_detail {

int16_t read_dx_ordinates(const char* path, OrdinateSink& sink, OrdinateScale& scale) {
  DosFile file(dos_open(path, DOS_READ));
  if (!file.is_open()) return -1;
  ByteReader in(file.handle());
  std::string title;
  DxHeader h;
  if (!open_dx(in, title, h) || h.kind == Kind::OTHER) return -1;
  Abscissae axis{};
  if (!header_axis(h, axis)) return -1;
  const double first = wavenumber_of(axis, 0), last = wavenumber_of(axis, axis.count - 1);
  sink.begin(std::max(first, last), std::min(first, last), axis.count);

  const Conversion conversion = conversion_for(h.absorbance);
  double data_min = std::numeric_limits<double>::infinity();
  double data_max = -std::numeric_limits<double>::infinity();
  OrdinateDecoder decoder(in, ordinate_limit(axis.count));
  double ordinate = 0.0;
  int64_t j = 0;
  for (; j < axis.count && decoder.next(ordinate); ++j) {
    const double y = ordinate * h.factor;
    if (y < data_min) data_min = y;
    if (y > data_max) data_max = y;
    sink.take(wavenumber_of(axis, j), convert_ordinate(y <= 1e-5 ? 1e-5 : y, conversion));
  }
  if (decoder.overflowed()) return -1;
  // As a window at the end of the table may: a count rounded up by one in
  // a thousand is no broken file.
  const int64_t rounding = std::max<int64_t>(1, axis.count / 1000);
  if (j < 2 || axis.count - j > rounding) return -1;
  const SampleScale s = header_scale(h.has_min ? h.min_y : data_min, h.has_max ? h.max_y : data_max,
                                     conversion);
  scale = OrdinateScale{s.lo, s.span};
  return 0;
}

}  // namespace formats_detail
