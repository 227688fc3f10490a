// make_demo_data FOLDER: writes the demo home's data into FOLDER — a few PE
// SP and JCAMP-DX spectrum files (some in the subfolder SPECTRA) and the
// library DEMO.DLB of a few hundred synthetic spectra. The same data every
// time (fixed seed).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/core/core.h"
#include "formats/formats.h"
#include "library/library.h"
#include "tools/make_demo_data/synthetic.h"

namespace {

// More than the highest index in main's file table (63), so the compound index of each demo file
// also has a library record: index 12 is DM0013.
constexpr int LIBRARY_RECORDS = 300;
// One generator started from this seed runs through the files and then the library, so adding or
// reordering files can change the data made after them.
constexpr uint32_t SEED = 19940317;

void say(const std::string& text) { console_write(text.c_str()); }

// The text goes out in one write, and a short count is a failure. dos_close comes first in the
// return expression so that the handle is closed even then.
bool write_text(const char* path, const std::string& text) {
  int handle = dos_create(path, FA_ARCH);
  if (handle < 0) return false;
  bool ok = dos_write(handle, text.data(), static_cast<unsigned>(text.size())) == static_cast<int>(text.size());
  return dos_close(handle) == 0 && ok;
}

// A JCAMP-DX 4.24 file of integer ordinates, eight to a line.
bool write_dx(const char* path, const Compound& c, DemoRandom& random) {
  // From 4000 to 400 in steps of 2: 3600 / 2 + 1 = 1801 points. The limit 398 passed below lies
  // one step past the last point, and (4000 - 398) / 1801 is 2, matching DELTAX.
  const int points = 1801;
  std::vector<double> t = transmittance(c, 4000, 398, points, random);
  std::vector<long> y(t.size());
  long lo = 100000, hi = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    // Four decimals are kept as an integer, 0.8731 as 8731; the YFACTOR of 0.0001 in the header
    // turns it back.
    y[i] = std::lround(t[i] * 10000);
    lo = std::min(lo, y[i]);
    hi = std::max(hi, y[i]);
  }
  char line[160];
  std::string text = "##TITLE=" + c.comment + "\r\n##JCAMP-DX=4.24\r\n##DATA TYPE=INFRARED SPECTRUM\r\n"
                     "##ORIGIN=TELVAN demo data (synthetic)\r\n##XUNITS=1/CM\r\n##YUNITS=TRANSMITTANCE\r\n"
                     "##XFACTOR=1.0\r\n##YFACTOR=0.0001\r\n##FIRSTX=4000\r\n##LASTX=400\r\n##DELTAX=-2\r\n";
  // MINY, MAXY and FIRSTY are ordinate values, the table's integers times YFACTOR.
  std::snprintf(line, sizeof line, "##MINY=%.4f\r\n##MAXY=%.4f\r\n##NPOINTS=%d\r\n##FIRSTY=%.4f\r\n",
                lo * 0.0001, hi * 0.0001, points, y[0] * 0.0001);
  text += line;
  text += "##XYDATA=(X++(Y..Y))\r\n";
  for (int i = 0; i < points; i += 8) {
    // A row starts with the wavenumber of its first point, 3984 for i = 8. As 1801 is 225 * 8 + 1,
    // the last row holds a single point, at 400.
    std::string row = std::to_string(4000 - 2 * i);
    for (int k = i; k < i + 8 && k < points; ++k) row += "+" + std::to_string(y[static_cast<size_t>(k)]);
    text += row + "\r\n";
  }
  text += "##END=\r\n";
  return write_text(path, text);
}

// Uses the same 1801 points and the same integer scaling as write_dx.
bool write_sp(const char* path, const Compound& c, DemoRandom& random) {
  const int points = 1801;
  std::vector<double> t = transmittance(c, 4000, 398, points, random);
  std::vector<int32_t> raw(t.size());
  for (size_t i = 0; i < t.size(); ++i) raw[i] = static_cast<int32_t>(std::lround(t[i] * 10000));
  // A named string, because contents keeps a pointer to its characters until write_sp_file
  // returns.
  const std::string title = c.comment.substr(0, 22);
  SpFileContents contents{title.c_str(), false, 4000.0, 400.0, 0.01, raw};
  return write_sp_file(path, contents) == 0;
}

// Writes the records to a temporary file and renames it at the end, so a half-written library does
// not get the final name.
bool write_library(const char* path, DemoRandom& random) {
  const char* temp = "C:\\DEMO.$$$";
  int handle = dos_create(temp, FA_ARCH);
  if (handle < 0) return false;
  bool ok = write_library_header(handle) == 0;
  const int points = 3600;  // 4000 to 400 cm-1, one a wavenumber
  for (int i = 0; ok && i < LIBRARY_RECORDS; ++i) {
    Compound c = demo_compound(i, random);
    std::vector<double> t = transmittance(c, 4000, 400, points, random);
    // The formula below maps transmittance 0 to 1, 0.5 to 128 and 1 to 255, the 1..255 scale of a
    // library record.
    std::vector<uint8_t> ordinates(t.size());
    for (size_t k = 0; k < t.size(); ++k)
      ordinates[k] = static_cast<uint8_t>(std::lround(1 + t[k] * 254));
    LibraryRecordContents record{};
    // Gives DM0001 to DM0300, six characters, the width of a record name.
    std::snprintf(record.name, sizeof record.name, "DM%04d", i + 1);
    record.first_wavenumber = 4000;
    record.last_wavenumber = 400;
    record.comment = c.comment.c_str();
    // The record borrows the buffers of ordinates and c, which live until the end of this pass,
    // after the record is written.
    record.ordinates = ordinates.data();
    record.point_count = points;
    ok = write_library_record(handle, record) == 0;
  }
  if (dos_close(handle) != 0) ok = false;
  dos_delete(path);
  if (!ok || dos_rename(temp, path) != 0) {
    dos_delete(temp);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  platform_init();
  if (argc != 2 || std::string(argv[1]) == "--help") {
    say("Usage: make_demo_data FOLDER\n"
        "Writes demo spectra (SP and DX files, some in FOLDER/SPECTRA) and the\n"
        "library DEMO.DLB of synthetic infrared spectra into FOLDER.\n");
    // A single argument here can only be --help, which is a success; a wrong number of arguments
    // is an error.
    return argc == 2 ? 0 : 1;
  }
  std::string map = std::string("C=") + argv[1];
  dos_set_drive_map(map.c_str());
  // The result is not tested, since the folder may be there from an earlier run. If it cannot be
  // made, the files meant for it fail below and are reported.
  dos_mkdir("C:\\SPECTRA");

  DemoRandom random(SEED);
  // Indices of the demo set: 12 ETHANOL, 25 PROPANONE, 11 TOLUENE,
  // 16 ETHYL ACETATE, 63 HEXANOIC ACID, 53 BENZONITRILE, 37 BUTANONE.
  struct File {
    const char* path;
    // Index handed to demo_compound, counted from 0 as in write_library.
    int compound;
    bool jcamp;
  } files[] = {
      {"C:\\ETHANOL.DX", 12, true},          {"C:\\ACETONE.SP", 25, false},
      {"C:\\TOLUENE.DX", 11, true},          {"C:\\HEXANOIC.SP", 63, false},
      {"C:\\SPECTRA\\BENZONIT.DX", 53, true}, {"C:\\SPECTRA\\ETHYLACE.SP", 16, false},
      {"C:\\SPECTRA\\BUTANONE.DX", 37, true},
  };
  bool ok = true;
  for (const File& f : files) {
    // A file that fails is reported and the loop goes on, so one run names each file that could
    // not be written; ok remembers the failure for the exit code.
    Compound c = demo_compound(f.compound, random);
    bool written = f.jcamp ? write_dx(f.path, c, random) : write_sp(f.path, c, random);
    if (!written) say(std::string("make_demo_data: cannot write ") + f.path + "\n");
    ok = ok && written;
  }
  if (!write_library("C:\\DEMO.DLB", random)) {
    say("make_demo_data: cannot write DEMO.DLB\n");
    ok = false;
  }
  if (ok) say("make_demo_data: demo spectra and DEMO.DLB written to " + std::string(argv[1]) + "\n");
  return ok ? 0 : 1;
}
