// TVJ2S: converts a JCAMP-DX infrared spectrum into a PE SP file that
// TELVAN's SP reader loads as the same spectrum at full resolution.
//   TVJ2S SOURCE DESTINATION      (DOS paths, as TELVAN passes them)
// Every ordinate is kept: ASDF integers as they are with YFACTOR as the
// factor, decimal ordinates as integers of their last decimal place.
// Transmittance becomes %T, absorbance and absorption coefficients "A".
// The first and the last abscissa are the file's own, so that both readers
// cut the same window. On bad input it prints one
// line and exits with 1; the destination is then as it was.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/formats.h"

namespace {

int refuse(const std::string& why) {
  console_write(("TVJ2S: " + why + "\n").c_str());
  return 1;
}

bool all_fit(const std::vector<double>& raw, double scale) {
  for (double r : raw) {
    const double v = r * scale;
    if (!(std::fabs(v) < 2147483647.0)) return false;
    if (std::fabs(v - std::nearbyint(v)) > 1e-6 * std::fmax(1.0, std::fabs(v))) return false;
  }
  return true;
}

// Integers and their factor: ordinate = integer * factor.
double to_integers(const std::vector<double>& raw, double factor, std::vector<int32_t>& out) {
  double scale = 1;
  int digits = 0;
  while (digits < 9 && !all_fit(raw, scale)) {
    scale *= 10;
    ++digits;
  }
  if (!all_fit(raw, scale)) {
    // Neither integers nor short decimals (a resampled table): the largest
    // value becomes 2^30, a resolution of one part in a thousand million.
    double largest = 0;
    for (double r : raw) largest = std::fmax(largest, std::fabs(r));
    scale = largest > 0 ? 1073741824.0 / largest : 1.0;
  }
  out.clear();
  for (double r : raw) out.push_back(static_cast<int32_t>(std::llround(r * scale)));
  return factor / scale;
}

}  // namespace

int main(int argc, char** argv) {
  platform_init();
  if (argc != 3) return refuse("usage: TVJ2S source.DX destination.SP");
  SpectrumData d;
  if (read_spectrum_data(argv[1], d) != 0) return refuse(std::string(argv[1]) + ": " + d.error);
  char extension[16] = "";
  std::string source_extension(argv[1]);
  get_extension(argv[1], extension);
  if (std::string(extension) == "SP") return refuse(std::string(argv[1]) + ": not a JCAMP-DX file");

  std::vector<int32_t> ordinates;
  double factor = to_integers(d.raw, d.factor, ordinates);
  double header_max = d.max_y, header_min = d.min_y;
  double lowest = d.raw[0] * d.factor, highest = lowest;
  for (double r : d.raw) {
    lowest = std::fmin(lowest, r * d.factor);
    highest = std::fmax(highest, r * d.factor);
  }
  if (!d.has_max) header_max = highest;
  if (!d.has_min) header_min = lowest;
  const bool absorbance = d.kind == OrdinateKind::ABSORBANCE;
  if (d.kind == OrdinateKind::TRANSMITTANCE) {
    // PE SP keeps transmittance in percent.
    factor *= 100;
    header_max *= 100;
    header_min *= 100;
  }

  // The spacing of the table's ordinates between its first and its last
  // abscissa (a stated DELTAX is often rounded to a few digits, and the
  // SP reader counts the ordinates from the spacing).
  const long n = static_cast<long>(ordinates.size());
  const double increment = (d.last_x - d.first_x) / static_cast<double>(n - 1);
  if (!(increment != 0) || !std::isfinite(increment))
    return refuse(std::string(argv[1]) + ": no abscissa spacing");

  const std::vector<std::string> free_lines = {
      "TELVAN TVJ2S", "ORIGIN=" + d.origin, "OWNER=" + d.owner, "YUNITS=" + d.y_units,
      std::string("SOURCE=") + argv[1], d.resampled ? "RESAMPLED" : ""};
  SpFileContents contents{d.title.c_str(), absorbance, d.first_x, d.last_x, factor, ordinates};
  contents.increment = increment;
  contents.header_max = header_max;
  contents.header_min = header_min;
  contents.free_lines = free_lines;
  if (write_sp_file(argv[2], contents) != 0)
    return refuse(std::string("cannot write ") + argv[2] + ": " + dos_error_text(dos_last_error()));
  return 0;
}
