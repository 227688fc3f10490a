// tvinfo: loads one spectrum file through the program's own reader into a
// slot, as the workspace would for a window and an ordinate mode, and
// prints the slot as text. See usage_text for the format.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/core/core.h"
#include "formats/formats.h"
#include "library/library.h"

namespace {

// Turns the arguments into one DOS path and one of two kinds of output. main settles the options
// first, then maps a host path to a DOS name, and tells library from spectrum by file name, which
// decides whether ENTRY is required or refused. With --csv, write_csv reads the data itself and
// leaves the slots alone; otherwise the load fills slot 0 of the shared ws and main prints it
// field by field. Platform and slots are set up before any path is resolved. Errors go out through
// the same console call as data, so the exit code is what tells them apart.
const char* const USAGE =
    "Usage: tvinfo [--window HIGH LOW] [--absorbance] FILE [ENTRY]\n"
    "       tvinfo --csv FILE [ENTRY]\n"
    "\n"
    "Loads a spectrum file (SP, DX, JDX, JCM) the way TELVAN loads it into a\n"
    "workspace slot - cut to the window, thinned to at most 250 samples and\n"
    "scaled to 0..255 - and prints the slot.\n"
    "\n"
    "  --window HIGH LOW  displayed range in whole wavenumbers (default 4400 200)\n"
    "  --absorbance       ordinates in absorbance mode (default transmittance)\n"
    "  FILE               a host path (its folder becomes drive C:, the file is\n"
    "                     opened by its DOS name there) or a DOS path with a\n"
    "                     drive letter (C:\\SPECTRA\\A.SP, drives as TELVAN_DRIVES\n"
    "                     maps them)\n"
    "  ENTRY              for a library (DLB) file: the entry position of the\n"
    "                     spectrum (the file offset of its point count)\n"
    "\n"
    "Output, one field a line, \"name: value\":\n"
    "  file: the DOS path the reader was given\n"
    "  result: the reader's result (0 = loaded)\n"
    "  title, source_path, x_high, x_low, n_samples, y_min, y_max\n"
    "  samples: then the samples, 10 a line, from the high wavenumber end\n"
    "On failure: file, result and message (the spectrum reader's status-line\n"
    "text, empty when it showed none or for a library); exit code 1.\n"
    "Bad arguments: exit code 2.\n"
    "\n"
    "--csv writes the spectrum at its full resolution instead, every ordinate\n"
    "of the file (or of the library record), as comma-separated values: a\n"
    "header line \"wavenumber_cm-1,UNIT\", then one line per ordinate, the\n"
    "wavenumber in cm-1 and the ordinate in the file's own unit (%T or A for\n"
    "PE SP, the YUNITS of a JCAMP-DX file; for a library record \"%T\"), in\n"
    "the file's order. On failure: one line \"tvinfo: FILE: why\", exit code 1.\n";

void out(const char* text) { console_write(text); }

// Ten significant digits without trailing zeros: 4000.0 gives "4000", while 10000000000 switches
// to the exponent form "1e+10".
std::string number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// The whole spectrum as comma-separated values (see USAGE).
int write_csv(const std::string& path, bool library, long position) {
  std::string text;
  if (library) {
    LibraryRecordData record;
    if (read_library_record_data(path.c_str(), static_cast<int32_t>(position), record) != 0) {
      out(("tvinfo: " + path + ": no library record at entry position " + std::to_string(position) + "\n").c_str());
      return 1;
    }
    text = "wavenumber_cm-1,%T\n";
    const double n = static_cast<double>(record.ordinates.size());
    // The range is divided by the number of ordinates, not by the gaps between them, so the last
    // line stays one step short of last_wavenumber: 4000 to 400 with 1800 ordinates gives a step
    // of 2 and ends at 402.
    const double step = (record.first_wavenumber - record.last_wavenumber) / n;
    // Ordinates on a 0..255 scale become percent, so 51 is written as 20.
    for (size_t k = 0; k < record.ordinates.size(); ++k)
      text += number(record.first_wavenumber - step * static_cast<double>(k)) + "," +
              number(record.ordinates[k] * 100.0 / 255.0) + "\n";
  } else {
    SpectrumData data;
    if (read_spectrum_data(path.c_str(), data) != 0) {
      out(("tvinfo: " + path + ": " + data.error + "\n").c_str());
      return 1;
    }
    // A comma or quote in the file's unit would break the two-column header, so both are dropped;
    // a unit left empty becomes "ordinate".
    std::string unit;
    for (char c : data.y_units)
      if (c != ',' && c != '"') unit += c;
    text = "wavenumber_cm-1," + (unit.empty() ? std::string("ordinate") : unit) + "\n";
    for (size_t i = 0; i < data.raw.size(); ++i) {
      text += number(spectrum_abscissa(data, i)) + "," + number(data.raw[i] * data.factor) + "\n";
      // Full-resolution spectra can be long, so the text is flushed whenever it passes 64 KB; the
      // call after the loop writes the remainder.
      if (text.size() > 65536) {
        out(text.c_str());
        text.clear();
      }
    }
  }
  out(text.c_str());
  return 0;
}

void out_field(const char* name, const char* value) {
  std::string line = std::string(name) + ": " + value + "\n";
  out(line.c_str());
}

// Nine significant digits keep every 16-bit value, such as the result code, free of an exponent.
void out_number(const char* name, double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", value);
  out_field(name, text);
}

// Returns the exit code for bad arguments, so that main can return the call directly.
int usage_error(const char* why) {
  std::string text = std::string("tvinfo: ") + why + "\n\n" + USAGE;
  out(text.c_str());
  return 2;
}

// The second character is looked at only after the first proved to be a letter, so an empty string
// is never read past its end.
bool is_dos_path(const char* path) {
  return ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
         path[1] == ':';
}

// Maps C: to the folder of a host path and finds the file's DOS name there.
bool dos_name_of_host_path(const std::string& host, std::string& dos_name) {
  // "data/a.sp" splits into "data" and "a.sp", a bare "a.sp" gets the folder ".", and "/a.sp"
  // leaves an empty folder that has to become "/".
  size_t slash = host.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : host.substr(0, slash);
  if (folder.empty()) folder = "/";
  std::string leaf = slash == std::string::npos ? host : host.substr(slash + 1);
  dos_set_drive_map(("C=" + folder).c_str());
  if (dos_chdir("C:\\") != 0) return false;
  DosFind found{};
  bool matched = false;
  // The DOS name may differ from the host name, so each entry is resolved back to its host path
  // and the last part compared, case included, with the wanted name.
  for (int r = dos_find_first("C:\\*.*", FA_HIDDEN | FA_RDONLY | FA_ARCH, &found); r == 0 && !matched;
       r = dos_find_next(&found)) {
    char resolved[1024];
    std::string candidate = std::string("C:\\") + found.name;
    if (!dos_host_path(candidate.c_str(), resolved, sizeof resolved)) continue;
    const char* tail = std::strrchr(resolved, '/');
    if (std::strcmp(tail != nullptr ? tail + 1 : resolved, leaf.c_str()) == 0) {
      // Stored without "C:\", which is why main later sees a path with no drive. The copy is
      // needed because the loop step calls dos_find_next on the same record once more before it
      // stops.
      dos_name = found.name;
      matched = true;
    }
  }
  dos_find_close(&found);
  return matched;
}

}  // namespace

int main(int argc, char** argv) {
  int16_t high = 4400;
  int16_t low = 200;
  bool absorbance = false;
  bool csv = false;
  const char* file = nullptr;
  const char* entry = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      out(USAGE);
      return 0;
    } else if (a == "--window") {
      if (i + 2 >= argc) return usage_error("--window needs HIGH and LOW");
      char* end_high = nullptr;
      char* end_low = nullptr;
      long h = std::strtol(argv[i + 1], &end_high, 10);
      long l = std::strtol(argv[i + 2], &end_low, 10);
      // The range is tested on the long values, before narrowing: 40000 would not survive the cast
      // to int16_t. Equal limits are refused too.
      if (*end_high != '\0' || *end_low != '\0' || h < -32768 || h > 32767 || l < -32768 ||
          l > 32767 || h <= l)
        return usage_error("--window needs two whole wavenumbers, HIGH above LOW");
      high = static_cast<int16_t>(h);
      low = static_cast<int16_t>(l);
      // Steps over both values, so a negative limit such as -100 is not taken for an option.
      i += 2;
    } else if (a == "--absorbance") {
      absorbance = true;
    } else if (a == "--csv") {
      csv = true;
    } else if (!a.empty() && a[0] == '-' && a.size() > 1) {
      // A lone "-" or an empty argument does not come here; it counts as FILE or ENTRY.
      return usage_error(("unknown option " + a).c_str());
    } else if (file == nullptr) {
      file = argv[i];
    } else if (entry == nullptr) {
      entry = argv[i];
    } else {
      return usage_error("too many arguments");
    }
  }
  if (file == nullptr) return usage_error("no FILE given");

  platform_init();
  allocate_slots();
  ws.transmittance_mode = absorbance ? 0 : 1;

  std::string path;
  if (is_dos_path(file)) {
    path = file;
  } else if (!dos_name_of_host_path(file, path)) {
    std::string text = std::string("tvinfo: ") + file + ": " + dos_error_text(DOS_ENOENT) + "\n";
    out(text.c_str());
    return 1;
  }
  // A path of PATH_SIZE characters would leave no room for its terminating zero.
  if (path.size() >= static_cast<size_t>(PATH_SIZE))
    return usage_error("the DOS path is longer than 79 characters");
  const bool library = is_library_file(path.c_str()) != 0;
  long position = 0;
  if (library) {
    char* end = nullptr;
    position = entry != nullptr ? std::strtol(entry, &end, 10) : -1;
    // entry is tested first because end stays null when no ENTRY was given.
    if (entry == nullptr || *end != '\0' || position < 0)
      return usage_error("a library file needs the ENTRY position of one spectrum");
  } else if (!is_spectrum_file(path.c_str())) {
    return usage_error("FILE is not a spectrum or library file name (SP, DX, JDX, JCM, DLB)");
  } else if (entry != nullptr) {
    return usage_error("ENTRY belongs to library files only");
  }

  // Window and ordinate mode are not passed on, so they do not shape the CSV output.
  if (csv) return write_csv(path, library, position);

  SpectrumSlot& slot = ws.slots[0];
  // A path with a drive keeps the source path its caller gives, as the
  // browser gives it.
  if (is_dos_path(path.c_str())) copy_string(path.c_str(), source_path[0]);
  // Cleared before the load, so that a message printed after a failure belongs to this file.
  formats_clear_message();
  int16_t result = library ? read_library(high, low, 0, path.c_str(), static_cast<int32_t>(position), 1)
                           : load_spectrum_file(high, low, 0, path.c_str(), slot);

  out_field("file", path.c_str());
  out_number("result", result);
  if (result != 0) {
    out_field("message", formats_last_message());
    return 1;
  }
  out_field("title", slot.title);
  out_field("source_path", source_path[0]);
  out_number("x_high", slot.x_high);
  out_number("x_low", slot.x_low);
  out_number("n_samples", slot.n_samples);
  out_number("y_min", slot.y_min);
  out_number("y_max", slot.y_max);
  out("samples:\n");
  std::string line;
  for (int i = 0; i < slot.n_samples; ++i) {
    char value[12];
    // Twelve bytes hold a space, ten digits and the terminating zero, enough for any 32-bit
    // unsigned value.
    std::snprintf(value, sizeof value, "%s%u", i % 10 == 0 ? "" : " ", slot.samples[i]);
    line += value;
    // The second test ends a short last line: 23 samples print as 10, 10 and 3. With no samples
    // nothing follows the heading.
    if (i % 10 == 9 || i == slot.n_samples - 1) {
      line += "\n";
      out(line.c_str());
      line.clear();
    }
  }
  return 0;
}
