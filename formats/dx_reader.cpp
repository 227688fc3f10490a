// The JCAMP-DX reader: type check and title, the labelled header, and the
// ordinate table (decoded by asdf_decoder.cpp) cut to the window, thinned
// and scaled into a slot the way the PE SP reader fills it.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "formats/internal.h"

using namespace formats_detail;

namespace {

constexpr const char* NOT_A_SPECTRA = "Not a spectra";
constexpr int LINE_SIZE = 80;
// Beyond this many ordinates a table is not a spectrum (runaway repeats).
constexpr int64_t ORDINATE_LIMIT = 50000000;

struct DxHeader {
  bool absorbance = false;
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

void apply_label(const char* line, DxHeader& h) {
  const char* value = label_value(line);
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

int32_t check_dx_file(const char* path, char* text) {
  DosFile file(dos_open(path, DOS_READ));
  if (!file.is_open()) {
    report(1, 12, dos_error_text(dos_last_error()));
    return -1;
  }
  char line[LINE_SIZE + 1] = {};
  read_text_line(file.handle(), line, LINE_SIZE);
  int32_t position = dos_tell(file.handle());
  if (!is_jcamp_first_line(line)) {
    std::strcpy(text, NOT_A_SPECTRA);
    return -1;
  }
  std::strcpy(text, label_value(line));
  return position;
}

// Real files round ##DELTAX to a few digits (NIST: 0.2410 for a spacing of
// 0.24106), so a window reaching the far end of the table asks for a few
// ordinates more than the table holds. The error grows with the distance
// from the table's start; a shortfall within one ordinate per thousand is
// that rounding, not a broken file, and the window then ends at the last
// ordinate read. A table that ends well before the window still fails.
static bool accept_short_table(WindowPlan& plan, int samples_read) {
  const int32_t missing = (plan.n_samples - samples_read) * plan.k;
  const int32_t through = plan.skip + plan.n;
  const int32_t rounding = through / 1000 > 1 ? through / 1000 : 1;
  if (samples_read < 2 || missing > rounding) return false;
  const float span = plan.x_high - plan.x_low;
  const float covered = span * static_cast<float>(samples_read) / static_cast<float>(plan.n_samples);
  if (plan.ascending)
    plan.x_high = plan.x_low + covered;
  else
    plan.x_low = plan.x_high - covered;
  plan.n_samples = static_cast<int16_t>(samples_read);
  return true;
}

int16_t read_dx_file(int16_t range_high, int16_t range_low, int slot_index, const char* path,
                     SpectrumSlot& slot) {
  set_source_path(slot_index, path);
  DosFile file(dos_open(path, DOS_READ));
  if (!file.is_open()) return -1;
  ByteReader in(file.handle());
  char line[LINE_SIZE + 1] = {};
  in.read_line(line, LINE_SIZE);
  if (!is_jcamp_first_line(line)) return -1;
  set_title(slot, label_value(line), path);

  DxHeader h;
  read_header(in, h);
  if (!h.has_table || !h.has_first || !h.has_last) return -1;
  double d = h.delta;
  if (!h.has_delta) {
    if (h.n_points < 2) return -1;
    d = (h.last_x - h.first_x) / static_cast<double>(h.n_points - 1);
  }
  WindowPlan plan{};
  if (!plan_window(static_cast<float>(h.first_x), static_cast<float>(h.last_x), d, range_high,
                   range_low, plan))
    return -1;

  const Conversion conversion = conversion_for(h.absorbance);
  const bool need_extremes = !h.has_min || !h.has_max;
  double data_min = std::numeric_limits<double>::infinity();
  double data_max = -std::numeric_limits<double>::infinity();
  double kept[MAX_SAMPLES];
  int i = 0;
  OrdinateDecoder decoder(in);
  double ordinate = 0.0;
  for (int64_t j = 0; j < ORDINATE_LIMIT; ++j) {
    if (i >= plan.n_samples && !need_extremes) break;
    if (!decoder.next(ordinate)) break;
    double y = ordinate * h.factor;
    if (need_extremes) {
      if (y < data_min) data_min = y;
      if (y > data_max) data_max = y;
    }
    if (i < plan.n_samples && j >= plan.skip && j % plan.k == 0) {
      double v = y;
      if (v <= 1e-5) v = 1e-5;
      kept[i++] = convert_ordinate(v, conversion);
    }
  }
  if (i < plan.n_samples && !accept_short_table(plan, i)) return -1;  // the table ends first

  const SampleScale scale = header_scale(h.has_min ? h.min_y : data_min,
                                         h.has_max ? h.max_y : data_max, conversion);
  uint16_t samples[MAX_SAMPLES];
  for (int s = 0; s < plan.n_samples; ++s)
    samples[plan.ascending ? plan.n_samples - 1 - s : s] = to_sample(kept[s], scale);
  fill_slot(slot, samples, plan);
  return 0;
}
