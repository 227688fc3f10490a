// TVS2J: converts a PE SP infrared spectrum into a JCAMP-DX 4.24 file that
// TELVAN's JCAMP reader, and other JCAMP-DX readers, read with the same
// ordinates.
//   TVS2J SOURCE DESTINATION      (DOS paths, as TELVAN passes them)
// The ordinates are written as the SP file's integers with the factor as
// YFACTOR (percent transmittance as transmittance: the factor over 100).
// Title, units and origin go along: an SP file written by TVJ2S carries the
// JCAMP-DX file's origin, owner and ordinate unit in its free header lines.
// On bad input it prints one line and exits with 1; the destination is then
// as it was.
#include <cstdio>
#include <string>
#include <vector>

#include "formats/formats.h"

namespace {

int refuse(const std::string& why) {
  console_write(("TVS2J: " + why + "\n").c_str());
  return 1;
}

// The text after "KEY=" in one of the free header lines, or "".
std::string note(const SpectrumData& d, const std::string& key) {
  for (const std::string& line : d.notes)
    if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  platform_init();
  if (argc != 3) return refuse("usage: TVS2J source.SP destination.DX");
  char extension[16] = "";
  get_extension(argv[1], extension);
  if (std::string(extension) != "SP") return refuse(std::string(argv[1]) + ": not a PE SP file");
  SpectrumData d;
  if (read_spectrum_data(argv[1], d) != 0) return refuse(std::string(argv[1]) + ": " + d.error);

  const bool written_by_tvj2s = !d.notes.empty() && d.notes[0] == "TELVAN TVJ2S";
  const std::string carried_units = note(d, "YUNITS");
  std::string origin = note(d, "ORIGIN");
  if (origin.empty()) {
    origin = "PE SP file " + std::string(argv[1]);
    if (!written_by_tvj2s && !d.notes.empty() && !d.notes[0].empty()) origin += " (" + d.notes[0] + ")";
  }
  const std::string owner = note(d, "OWNER");
  const bool absorbance = d.kind == OrdinateKind::ABSORBANCE;
  const std::string units = absorbance ? (!carried_units.empty() ? carried_units : "ABSORBANCE")
                                       : "TRANSMITTANCE";
  std::vector<int32_t> ordinates(d.raw.begin(), d.raw.end());
  // Percent transmittance goes over as transmittance: the factor over 100.
  // (a division, as the SP reader divides).
  auto own_unit = [&](double v) { return absorbance ? v : v / 100; };
  DxFileContents out{d.title.c_str(), absorbance, d.first_x, d.last_x, own_unit(d.factor), ordinates};
  out.origin = origin.c_str();
  out.owner = owner.c_str();
  out.y_units = units.c_str();
  out.delta_x = d.increment;
  out.max_y = own_unit(d.max_y);
  out.min_y = own_unit(d.min_y);
  if (write_dx_file(argv[2], out) != 0)
    return refuse(std::string("cannot write ") + argv[2] + ": " + dos_error_text(dos_last_error()));
  return 0;
}
