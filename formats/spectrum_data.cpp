// Reading a whole spectrum file at full resolution, every ordinate as the
// file holds it, for the format converters and data export (the readers of
// the workspace cut, thin and scale instead). PE SP: the text header, the
// "#GR" block and the 32-bit ordinates. JCAMP-DX: the labelled header, then
// an (X++(Y..Y)) table in any ASDF form or (XY..XY) pairs; abscissae in
// micrometres or nanometres, and pairs that are not evenly spaced, are put
// on an even wavenumber grid of the same number of points.
// Sections: helpers; PE SP; JCAMP-DX header; JCAMP-DX tables; entry point.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "formats/internal.h"

using namespace formats_detail;

namespace {

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

// No infrared spectrum has more points; a table that runs on is broken.
constexpr size_t POINT_LIMIT = 4000000;
// The cap handed to read_whole_line wherever text lines are read: both headers and the lines of an
// (XY..XY) table.
constexpr size_t HEADER_LINE_LIMIT = 4096;

// Stores the reason and returns false, so a reader can leave with a single return statement;
// read_spectrum_data adds a comma and -1 to turn the same call into its own error result.
bool fail(SpectrumData& out, const std::string& why) {
  out.error = why;
  return false;
}

// When the text is nothing but blanks, a meets b and the result is an empty string.
std::string trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

// Drops characters outside 0x20..0x7E instead of replacing them, so a tab between two words joins
// them. Bytes above 0x7E go whether char is signed or unsigned.
std::string printable(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c >= 0x20 && c <= 0x7E) out += c;
  return out;
}

// Makes unit and type texts comparable whatever their case and spacing: "cm -1" becomes "CM-1".
// The cast to unsigned char is needed because toupper is undefined for negative values other than
// EOF.
std::string upper_key(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Accepts a leading number and ignores what follows it, so "4000 cm" gives 4000. The output is
// overwritten even on failure (0 when no number is there), so callers must go by the result or
// pass a scratch variable.
bool number_of(const std::string& text, double& value) {
  const char* start = text.c_str();
  char* end = nullptr;
  value = std::strtod(start, &end);
  return end != start && std::isfinite(value);
}

// Linear interpolation of (x, y) pairs sorted by falling x onto n evenly
// spaced abscissae from x_first to x_last.
std::vector<double> resample(const std::vector<std::pair<double, double>>& falling, double x_first,
                             double x_last, size_t n) {
  std::vector<double> y(n);
  // Kept across the whole loop: x falls from point to point, so the search never has to go back
  // and one pass over the pairs is enough. This relies on x_first not being below x_last, and the
  // pairs must not be empty.
  size_t j = 0;
  for (size_t i = 0; i < n; ++i) {
    double x = n > 1 ? x_first + (x_last - x_first) * static_cast<double>(i) / static_cast<double>(n - 1)
                     : x_first;
    while (j + 1 < falling.size() && falling[j + 1].first >= x) ++j;
    // At or beyond either end the nearest ordinate is held, not extrapolated. An x that hits a
    // pair exactly takes its ordinate; among pairs of equal x the loop above has moved on to the
    // last one.
    if (j + 1 >= falling.size() || x >= falling[j].first) {
      y[i] = falling[j].second;
      continue;
    }
    const auto& a = falling[j];
    const auto& b = falling[j + 1];
    // The fraction of the way from a down to b: with a = (1000, 10), b = (900, 30) and x = 950, t
    // is 0.5 and the ordinate 20.
    double t = a.first == b.first ? 0.0 : (a.first - x) / (a.first - b.first);
    y[i] = a.second + (b.second - a.second) * t;
  }
  return y;
}

// ---------------------------------------------------------------------------
// PE SP
// ---------------------------------------------------------------------------

bool read_sp_data(int handle, SpectrumData& out) {
  ByteReader in(handle);
  std::string line;
  std::vector<std::string> lines;
  // Lines 1..10, then the "#GR" block and "#DATA".
  while (lines.size() < 10 && in.read_whole_line(line, HEADER_LINE_LIMIT)) lines.push_back(printable(line));
  // The size is tested first, so lines[0] is read only when it exists.
  if (lines.size() < 10 || lines[0].compare(0, 2, "PE") != 0)
    return fail(out, "not a PE SP file (line 1 does not begin with PE)");
  for (size_t i = 1; i < 8; ++i) out.notes.push_back(trimmed(lines[i]));
  out.title = trimmed(lines[8]);
  if (!number_of(lines[9], out.last_x)) return fail(out, "no end abscissa on line 10");
  bool found = false;
  while (in.read_whole_line(line, HEADER_LINE_LIMIT))
    if (trimmed(printable(line)) == "#GR") {
      found = true;
      break;
    }
  if (!found) return fail(out, "no #GR block");
  // block[0] is the line after "#GR", so block[i] is line GR+(i+1) in the numbering used by the
  // writer.
  std::vector<std::string> block;
  while (block.size() < 10 && in.read_whole_line(line, HEADER_LINE_LIMIT)) block.push_back(trimmed(printable(line)));
  if (block.size() < 10) return fail(out, "the #GR block is cut short");
  out.x_units = block[0];
  out.y_units = block[1];
  // Only the first letter decides; a blank unit line or any text not starting with A counts as
  // percent transmittance.
  out.kind = !block[1].empty() && std::toupper(static_cast<unsigned char>(block[1][0])) == 'A'
                 ? OrdinateKind::ABSORBANCE
                 : OrdinateKind::PERCENT_TRANSMITTANCE;
  double count = 0;
  // block[3] and block[7] are not looked at. The greatest ordinate comes before the smallest, as
  // in the written file.
  if (!number_of(block[2], out.factor) || !number_of(block[4], out.first_x) ||
      !number_of(block[5], out.increment) || !number_of(block[6], count) ||
      !number_of(block[8], out.max_y) || !number_of(block[9], out.min_y))
    return fail(out, "a number of the #GR block is missing");
  out.has_min = out.has_max = true;
  // This must come before the conversion to size_t, which is undefined for a double out of range,
  // and before the reserve, whose size it bounds.
  if (!(count >= 1 && count <= static_cast<double>(POINT_LIMIT)))
    return fail(out, "the point count of the #GR block is out of range");
  found = false;
  // Extra lines after the tenth are passed over. The ordinates start at the byte right after the
  // "#DATA" line, so from there on the same reader is used byte by byte.
  while (in.read_whole_line(line, HEADER_LINE_LIMIT))
    if (trimmed(printable(line)) == "#DATA") {
      found = true;
      break;
    }
  if (!found) return fail(out, "no #DATA line");
  const size_t n = static_cast<size_t>(count);
  out.raw.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    uint32_t v = 0;
    for (int b = 0; b < 4; ++b) {
      int c = in.next();
      if (c < 0) return fail(out, "the data block holds fewer ordinates than the point count");
      // Least significant byte first. The bytes FE FF FF FF give 0xFFFFFFFE, which the signed cast
      // below turns into -2. Widening to uint32_t before the shift keeps a high top byte from
      // overflowing an int.
      v |= static_cast<uint32_t>(c) << (8 * b);
    }
    // Stored unscaled; the multiplier stays apart in out.factor.
    out.raw.push_back(static_cast<double>(static_cast<int32_t>(v)));
  }
  return true;
}

// ---------------------------------------------------------------------------
// JCAMP-DX header
// ---------------------------------------------------------------------------

struct DxLabels {
  // The flags tell a label that is absent or unreadable from one whose value is 0; the factors
  // need none, since 1 leaves the numbers as they are.
  bool has_first = false, has_last = false, has_delta = false;
  double first = 0, last = 0, delta = 0, x_factor = 1, y_factor = 1;
  long n_points = 0;
  std::string data_type;
  std::string table;   // "XYDATA" or "XYPOINTS"
  std::string form;    // the table's variable list, such as (X++(Y..Y))
};

// A label's name the way JCAMP-DX compares them: upper case, without
// blanks, dashes, slashes and underscores.
std::string label_name(const std::string& text) {
  // "Data Type", "DATA-TYPE" and "data_type" all become "DATATYPE", so names compared with the
  // result must be written without separators.
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '-' || c == '/' || c == '_' || c == '\t') continue;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

// The value of a label line without its "$$" comment.
std::string label_value(const std::string& line, size_t equals) {
  // The caller passes the first equals sign, so later ones remain part of the value.
  std::string value = line.substr(equals + 1);
  size_t comment = value.find("$$");
  if (comment != std::string::npos) value = value.substr(0, comment);
  return trimmed(value);
}

// Besides the three word beginnings, this catches absorption coefficients by their inverse units:
// "(micromol/mol)-1m-1 (base 10)" contains "-1M-1" once blanks are gone and letters raised.
bool is_absorbance_like(const std::string& units) {
  std::string key = upper_key(units);
  for (const char* p : {"ABSORBANCE", "ABSORPTION", "ABSORPTIVITY"})
    if (key.compare(0, std::strlen(p), p) == 0) return true;
  return key.find("-1M-1") != std::string::npos || key.find("-1CM-1") != std::string::npos;
}

// A repeated label replaces the earlier value. The factors go through v so that an unreadable one
// leaves the default of 1, while the abscissa limits are written directly and guarded by their
// flags.
void apply_label(const std::string& name, const std::string& value, DxLabels& h, SpectrumData& out) {
  double v = 0;
  if (name == "ORIGIN") out.origin = value;
  else if (name == "OWNER") out.owner = value;
  else if (name == "DATATYPE") h.data_type = upper_key(value);
  else if (name == "XUNITS") out.x_units = value;
  else if (name == "YUNITS") out.y_units = value;
  else if (name == "XFACTOR" && number_of(value, v)) h.x_factor = v;
  else if (name == "YFACTOR" && number_of(value, v)) h.y_factor = v;
  else if (name == "FIRSTX") h.has_first = number_of(value, h.first);
  else if (name == "LASTX") h.has_last = number_of(value, h.last);
  else if (name == "DELTAX") h.has_delta = number_of(value, h.delta);
  else if (name == "NPOINTS") h.n_points = std::strtol(value.c_str(), nullptr, 10);
  else if (name == "MAXY") out.has_max = number_of(value, out.max_y);
  else if (name == "MINY") out.has_min = number_of(value, out.min_y);
}

// Reads the header up to the line that opens the table.
bool read_dx_header(ByteReader& in, DxLabels& h, SpectrumData& out) {
  std::string line;
  bool first_line = true;
  while (in.read_whole_line(line, HEADER_LINE_LIMIT)) {
    line = printable(line);
    std::string t = trimmed(line);
    if (first_line) {
      first_line = false;
      if (t.compare(0, 2, "##") != 0) return fail(out, "not a JCAMP-DX file (line 1 is no ##label)");
    }
    // Continuation lines are skipped, so a value spread over several lines keeps only its first.
    if (t.compare(0, 2, "##") != 0) continue;
    size_t equals = t.find('=');
    if (equals == std::string::npos) continue;
    // The text starts with "##", so the equals sign is at position 2 or later and the subtraction
    // cannot wrap.
    const std::string name = label_name(t.substr(2, equals - 2));
    const std::string value = label_value(t, equals);
    // The first title that is not empty wins; in a file of linked blocks that is the outer one.
    if (name == "TITLE" && out.title.empty()) out.title = value;
    if (name == "PEAKTABLE" || name == "PEAKASSIGNMENTS")
      return fail(out, "a peak table is no continuous spectrum");
    if (name == "XYDATA" || name == "XYPOINTS") {
      h.table = name;
      h.form = upper_key(value);
      // The reader now stands at the line after the label, which is where read_pairs or
      // read_y_table takes over.
      return true;
    }
    if (name == "END") continue;   // the end of a link block before the data
    apply_label(name, value, h, out);
  }
  return fail(out, "no ##XYDATA or ##XYPOINTS table");
}

// Abscissa unit: 1 for wavenumbers, else the numerator that turns the
// file's abscissa into wavenumbers (1e4 for micrometres, 1e7 for nm).
bool abscissa_scale(const std::string& units, double& numerator) {
  std::string key = upper_key(units);
  if (key.empty() || key == "1/CM" || key == "CM-1" || key == "CM^-1" || key == "WAVENUMBERS") {
    // Zero tells pairs_to_grid that no conversion is needed. A missing unit is taken as
    // wavenumbers too.
    numerator = 0;
    return true;
  }
  if (key == "MICROMETERS" || key == "MICROMETRES" || key == "MICRONS" || key == "UM") {
    // Wavenumber = numerator / wavelength: 10 micrometres give 1e4 / 10 = 1000, and 2500 nm give
    // 1e7 / 2500 = 4000.
    numerator = 1e4;
    return true;
  }
  if (key == "NANOMETERS" || key == "NANOMETRES" || key == "NM") {
    numerator = 1e7;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// JCAMP-DX tables
// ---------------------------------------------------------------------------

bool read_y_table(ByteReader& in, SpectrumData& out) {
  OrdinateDecoder decoder(in);
  double ordinate = 0;
  while (decoder.next(ordinate)) {
    // Tested before the push, so a table of exactly POINT_LIMIT values is accepted and the next
    // value fails.
    if (out.raw.size() == POINT_LIMIT) return fail(out, "the ordinate table has too many values");
    out.raw.push_back(ordinate);
  }
  return true;
}

// (XY..XY): pairs of AFFN numbers, blanks, commas or semicolons between.
bool read_pairs(ByteReader& in, double x_factor, std::vector<std::pair<double, double>>& pairs,
                SpectrumData& out) {
  std::string line;
  // One flat list for the whole table, so a pair may be split across two lines. "4000, 95; 3998 ?"
  // yields 4000, 95, 3998 and NaN.
  std::vector<double> values;
  while (in.peek() >= 0) {
    if (in.peek() == '#') break;   // the next label ends the table
    in.read_whole_line(line, HEADER_LINE_LIMIT);
    size_t comment = line.find("$$");
    if (comment != std::string::npos) line.resize(comment);
    const char* p = line.c_str();
    while (*p != 0) {
      if (*p == '?') {
        // A missing value still takes its place in the list; dropping it would shift every later
        // abscissa and ordinate against each other. fill_missing replaces it afterwards.
        values.push_back(NAN);
        ++p;
        continue;
      }
      char* end = nullptr;
      double v = std::strtod(p, &end);
      // No number starts here, so the character is treated as a separator and stepped over;
      // without the step the loop would never end.
      if (end == p) {
        ++p;
        continue;
      }
      values.push_back(v);
      p = end;
    }
    if (values.size() / 2 > POINT_LIMIT) return fail(out, "the table has too many pairs");
  }
  if (values.size() % 2 != 0) return fail(out, "the (XY..XY) table ends in the middle of a pair");
  // Only the abscissa is scaled here; the ordinate factor travels in out.factor.
  for (size_t i = 0; i + 1 < values.size(); i += 2) pairs.emplace_back(values[i] * x_factor, values[i + 1]);
  return true;
}

// NaN ordinates ("?") take the value between their neighbours.
void fill_missing(std::vector<double>& raw) {
  for (size_t i = 0; i < raw.size(); ++i) {
    if (!std::isnan(raw[i])) continue;
    size_t j = i;
    while (j < raw.size() && std::isnan(raw[j])) ++j;
    // A gap at the start takes the first value present, one at the end the last, and a table with
    // no value at all becomes zeros.
    double before = i > 0 ? raw[i - 1] : (j < raw.size() ? raw[j] : 0.0);
    double after = j < raw.size() ? raw[j] : before;
    // The gap is filled along a straight line: for 10, ?, ?, 40 the run is i = 1 to j = 3, giving
    // 10 + 30 * 1/3 = 20 and then 30.
    for (size_t k = i; k < j; ++k)
      raw[k] = before + (after - before) * static_cast<double>(k - i + 1) / static_cast<double>(j - i + 1);
    i = j;
  }
}

// Pairs evenly spaced within a thousandth of their spacing keep their
// points; others are put on an even grid of as many points.
bool evenly_spaced(const std::vector<std::pair<double, double>>& pairs) {
  if (pairs.size() < 3) return true;
  // The mean signed spacing, so a step in the wrong direction fails as well. For 4000, 3998.001,
  // 3996 it is -2 with a tolerance of 0.002; both steps are off by 0.001 and pass.
  double spacing = (pairs.back().first - pairs.front().first) / static_cast<double>(pairs.size() - 1);
  if (spacing == 0) return false;
  for (size_t i = 1; i < pairs.size(); ++i)
    if (std::fabs(pairs[i].first - pairs[i - 1].first - spacing) > std::fabs(spacing) * 1e-3) return false;
  return true;
}

// Puts pairs (abscissae in any unit) onto the data's even wavenumber grid.
void pairs_to_grid(std::vector<std::pair<double, double>> pairs, double numerator, SpectrumData& out) {
  // Needs at least two pairs when a new grid is made, which both callers see to.
  if (numerator != 0)
    for (auto& p : pairs) p.first = numerator / p.first;
  // Wavelengths are always regridded, since even steps in wavelength are uneven in wavenumber:
  // 2.5, 5 and 10 micrometres become 4000, 2000 and 1000, and the grid is 4000, 2500, 1000.
  const bool keep = numerator == 0 && evenly_spaced(pairs);
  out.first_x = pairs.front().first;
  out.last_x = pairs.back().first;
  out.increment = pairs.size() > 1 ? (out.last_x - out.first_x) / static_cast<double>(pairs.size() - 1) : 1.0;
  if (keep) {
    out.raw.clear();
    for (const auto& p : pairs) out.raw.push_back(p.second);
    return;
  }
  // The file's direction has to be noted before the sort destroys it.
  const bool descending = out.first_x > out.last_x;
  // resample needs falling abscissae. The stable sort keeps pairs of equal abscissa in file order,
  // which settles which of them it uses.
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<double> y = resample(pairs, pairs.front().first, pairs.back().first, pairs.size());
  // resample returns the highest wavenumber first; a rising file is turned back so that y[0] still
  // belongs to first_x.
  if (!descending) std::reverse(y.begin(), y.end());
  // Taken from the sorted pairs, because the extremes of an unordered table need not be its first
  // and last entries.
  out.first_x = descending ? pairs.front().first : pairs.back().first;
  out.last_x = descending ? pairs.back().first : pairs.front().first;
  out.increment = (out.last_x - out.first_x) / static_cast<double>(pairs.size() - 1);
  out.raw = std::move(y);
  out.resampled = true;
}

bool read_dx_data(int handle, SpectrumData& out) {
  // One reader serves header and table, so the table is read from exactly where the header
  // stopped.
  ByteReader in(handle);
  DxLabels h;
  if (!read_dx_header(in, h, out)) return false;
  // A file without a data type is let through; otherwise "INFRARED" may stand anywhere in it, but
  // "IR" only at its start.
  if (!h.data_type.empty() && h.data_type.find("INFRARED") == std::string::npos &&
      h.data_type.find("IR") != 0)
    return fail(out, "not an infrared spectrum (DATA TYPE " + h.data_type + ")");
  double numerator = 0;
  if (!abscissa_scale(out.x_units, numerator))
    return fail(out, "abscissa unit " + out.x_units + " is not a wavenumber or wavelength unit");
  out.factor = h.y_factor;
  const std::string units = upper_key(out.y_units);
  // Absorbance is tested first, then percent; other units, and none at all, count as transmittance
  // on a scale of fractions.
  if (is_absorbance_like(out.y_units))
    out.kind = OrdinateKind::ABSORBANCE;
  else if (units.find('%') != std::string::npos || units.find("PERCENT") != std::string::npos)
    out.kind = OrdinateKind::PERCENT_TRANSMITTANCE;
  else
    out.kind = OrdinateKind::TRANSMITTANCE;

  // The variable list counts as well as the label, so XYDATA with an (XY..XY) form is also read as
  // pairs.
  if (h.table == "XYPOINTS" || h.form.find("XY..XY") != std::string::npos) {
    std::vector<std::pair<double, double>> pairs;
    if (!read_pairs(in, h.x_factor, pairs, out)) return false;
    if (pairs.size() < 2) return fail(out, "the table holds fewer than two points");
    std::vector<double> ys;
    for (const auto& p : pairs) ys.push_back(p.second);
    // Gaps are filled in file order, before any sorting, so the neighbours are those of the table.
    fill_missing(ys);
    for (size_t i = 0; i < pairs.size(); ++i) pairs[i].second = ys[i];
    pairs_to_grid(std::move(pairs), numerator, out);
    return true;
  }
  if (h.form.find("X++(Y..Y)") == std::string::npos && h.form.find("X++(R..R)") == std::string::npos)
    return fail(out, "table form " + h.form + " is not (X++(Y..Y)) or (XY..XY)");
  // The abscissae of this form are computed from these two labels, so nothing can be placed
  // without them.
  if (!h.has_first || !h.has_last) return fail(out, "##FIRSTX or ##LASTX is missing");
  if (!read_y_table(in, out)) return false;
  if (out.raw.size() < 2) return fail(out, "the table holds fewer than two ordinates");
  fill_missing(out.raw);
  if (numerator == 0) {
    out.first_x = h.first;
    out.last_x = h.last;
    // A stated DELTAX is kept even if it disagrees with the limits and the number of ordinates;
    // stated_increment records which of the two sources was used.
    out.increment = h.has_delta ? h.delta
                                : (h.last - h.first) / static_cast<double>(out.raw.size() - 1);
    out.stated_increment = h.has_delta;
    return true;
  }
  // Wavelengths: the abscissae of the points, then the even grid.
  std::vector<std::pair<double, double>> pairs;
  // The number of intervals, one less than the points, so that the last point falls on LASTX. The
  // size test above keeps it from being zero.
  const double n = static_cast<double>(out.raw.size() - 1);
  for (size_t i = 0; i < out.raw.size(); ++i)
    pairs.emplace_back(h.first + (h.last - h.first) * static_cast<double>(i) / n, out.raw[i]);
  pairs_to_grid(std::move(pairs), numerator, out);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Entry point
// ---------------------------------------------------------------------------

int read_spectrum_data(const char* path, SpectrumData& out) {
  // Clears whatever an earlier read left in the object, including its error text and notes.
  out = SpectrumData{};
  // An extension cannot be longer than its path, so this leaves room for it and the terminating
  // zero.
  std::string extension(std::strlen(path) + 1, '\0');
  get_extension(path, extension.data());
  const bool sp = std::strcmp(extension.c_str(), "SP") == 0;
  if (!sp && !is_jcamp_extension(extension.c_str()))
    return fail(out, "not a spectrum file name (SP, DX, JDX or JCM)"), -1;
  DosFile file(dos_open(path, DOS_READ));
  if (!file.is_open()) return fail(out, dos_error_text(dos_last_error())), -1;
  bool ok = sp ? read_sp_data(file.handle(), out) : read_dx_data(file.handle(), out);
  if (ok && out.raw.empty()) ok = fail(out, "no ordinates");
  if (ok) {
    // A last check for both formats, so that success means every ordinate is finite. On failure
    // the object may be partly filled, and only its error text should be relied on.
    for (double v : out.raw)
      if (!std::isfinite(v)) {
        ok = fail(out, "an ordinate is not a number");
        break;
      }
  }
  return ok ? 0 : -1;
}

// Uses the two limits and not the increment, so the last point is at last_x even when a stated
// increment disagrees. Five points from 4000 to 3600 put i = 1 at 3900. The index is not checked
// against the size.
double spectrum_abscissa(const SpectrumData& data, size_t i) {
  const size_t n = data.raw.size();
  if (n < 2) return data.first_x;
  // The table's abscissae run evenly from the first to the last.
  return data.first_x + (data.last_x - data.first_x) * static_cast<double>(i) / static_cast<double>(n - 1);
}
