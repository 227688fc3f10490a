// Spectrum file formats: the PE SP and JCAMP-DX readers with their type
// checks, the dispatch by extension, the rewriting of a file's title, and
// writers of PE SP and JCAMP-DX files (extraction, fixtures, converters).
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "app/file_ops/file_ops.h"

// ---------------------------------------------------------------------------
// PE SP files
// ---------------------------------------------------------------------------

// Loads the file's part inside range_high..range_low into slot: 0, or -1
// when it is no PE SP file or cannot be read (the caller then treats the
// slot as not loaded).
int16_t read_sp_file(int16_t range_high, int16_t range_low, int slot_index, const char* path,
                     SpectrumSlot& slot);
// The byte offset of line 9 (the title line), or -1 when it is no PE SP
// file; text (81 bytes) gets the title, at most 22 characters upper-cased,
// or "Not a spectra".
int32_t check_sp_file(const char* path, char* text);

// What the writer puts into a PE SP file of the layout the reader expects
// (text header with the title on line 9 and the end abscissa on line 10, a
// "#GR" block, "#DATA", then little-endian 32-bit ordinates).
struct SpFileContents {
  const char* title;          // line 9
  bool absorbance;            // ordinate unit line "A" or "%T"
  double first_x;             // abscissa of the first ordinate
  double last_x;              // abscissa of the last ordinate (line 10)
  double factor;              // ordinate = raw * factor (percent for %T)
  std::span<const int32_t> raw_ordinates;
  // Optional: the increment of the "#GR" block (0: from the abscissae and
  // the count), its greatest and smallest ordinate (NaN: from the data),
  // and the free text of lines 2..8 (empty: "TELVAN" and blank lines).
  double increment = 0;
  double header_max = std::numeric_limits<double>::quiet_NaN();
  double header_min = std::numeric_limits<double>::quiet_NaN();
  std::span<const std::string> free_lines = {};
};
// Writes the file through a temporary name and renames it into place.
// Returns 0, or -1 with the DOS error (nothing is left behind on failure).
int write_sp_file(const char* path, const SpFileContents& contents);

// ---------------------------------------------------------------------------
// Whole spectra at full resolution (converters, data export)
// ---------------------------------------------------------------------------

enum class OrdinateKind { TRANSMITTANCE, PERCENT_TRANSMITTANCE, ABSORBANCE };

// Every ordinate of a spectrum file as the file holds it.
struct SpectrumData {
  std::string title;
  std::string origin, owner;        // JCAMP-DX ##ORIGIN and ##OWNER
  std::vector<std::string> notes;   // PE SP: the free text of lines 2..8
  std::string x_units, y_units;     // as written
  OrdinateKind kind = OrdinateKind::TRANSMITTANCE;  // absorption coefficients count as absorbance
  double first_x = 0, last_x = 0;   // cm-1: abscissae of the first and the last ordinate
  double increment = 0;             // as the file states it (may be rounded), signed
  bool stated_increment = false;    // JCAMP-DX: ##DELTAX was given
  bool resampled = false;           // put on an even wavenumber grid (wavelengths, uneven pairs)
  double factor = 1;                // ordinate = raw * factor, in the file's own unit
  std::vector<double> raw;          // as written in the file (before the factor), file order
  bool has_min = false, has_max = false;
  double min_y = 0, max_y = 0;      // the header's extremes, in the file's own unit
  std::string error;                // why the file was refused
};

// Reads an SP, DX, JDX or JCM file by its extension: 0, or -1 with
// data.error saying why (nothing goes to the status line).
int read_spectrum_data(const char* path, SpectrumData& data);
// The abscissa (cm-1) of ordinate i: evenly from first_x to last_x.
double spectrum_abscissa(const SpectrumData& data, size_t i);

// ---------------------------------------------------------------------------
// JCAMP-DX files
// ---------------------------------------------------------------------------

// Loads the file's part inside range_high..range_low into slot: 0, or -1
// when it is no JCAMP-DX infrared spectrum or cannot be read.
int16_t read_dx_file(int16_t range_high, int16_t range_low, int slot_index, const char* path,
                     SpectrumSlot& slot);
// The byte offset of line 2 (just after the title line), or -1 when it is
// no JCAMP-DX spectrum; text (81 bytes) gets the value of line 1, or "Not a
// spectra" (an open failure leaves it as it was).
int32_t check_dx_file(const char* path, char* text);
// True for a JCAMP-DX file of another method (NMR, mass, UV/VIS spectra, or
// abscissae in Hz, ppm, nanometres, m/z): the reader refuses it with a
// message and the type check calls it no spectrum.
bool is_other_spectroscopy_file(const char* path);
// A candidate of the file search, loaded from the open handle of its file
// as load_spectrum_handle loads it, except that a file of another method
// (is_other_spectroscopy_file) is passed over: OTHER_SPECTROSCOPY, with the
// slot untouched and no message. The file is opened and its header read
// once.
constexpr int16_t OTHER_SPECTROSCOPY = 3;
int16_t load_search_candidate(int16_t range_high, int16_t range_low, int slot_index, const char* path,
                              int handle, SpectrumSlot& slot);

// What the writer puts into a JCAMP-DX 4.24 file: the title, the ordinate
// unit, the abscissae of the first and the last ordinate (equally spaced
// between them, cm-1) and the ordinates as integers with their factor.
struct DxFileContents {
  const char* title;
  bool absorbance;            // "ABSORBANCE" or "TRANSMITTANCE" (a fraction)
  double first_x;
  double last_x;
  double y_factor;            // ordinate = raw * y_factor
  std::span<const int32_t> raw_ordinates;
  // Optional: ##ORIGIN (empty: "TELVAN") and ##OWNER, the ##YUNITS text
  // (empty: by absorbance), ##DELTAX (0: from the abscissae and the count),
  // ##MAXY and ##MINY (NaN: from the ordinates).
  const char* origin = "";
  const char* owner = "";
  const char* y_units = "";
  double delta_x = 0;
  double max_y = std::numeric_limits<double>::quiet_NaN();
  double min_y = std::numeric_limits<double>::quiet_NaN();
};
// Writes the file through a temporary name and renames it into place.
// Returns 0, or -1 with the DOS error (nothing is left behind on failure).
int write_dx_file(const char* path, const DxFileContents& contents);

// ---------------------------------------------------------------------------
// Dispatch, type check and title editing
// ---------------------------------------------------------------------------

// read_sp_file or read_dx_file by the extension: their result, or 0 (and
// nothing loaded) for any other extension.
int16_t load_spectrum_file(int16_t range_high, int16_t range_low, int slot_index, const char* path,
                           SpectrumSlot& slot);
// load_spectrum_file on a handle the caller opened on the file path names
// (the file search opens what its directory search found): the file is
// opened once for its type check and its reading. The handle stays open.
// Results as load_spectrum_file.
int16_t load_spectrum_handle(int16_t range_high, int16_t range_low, int slot_index, const char* path,
                             int handle, SpectrumSlot& slot);
// check_sp_file or check_dx_file by the extension (text: 81 bytes): their
// result, or -1 for any other extension.
int32_t check_spectrum_file(const char* path, char* text);
// edit_sp_title or edit_dx_title by the extension: their result, or 0 for
// any other extension (nothing changed).
int16_t edit_title(const char* path, const char* new_title);
// Rewrites line 9 with new_title, the rest of the file kept byte for byte:
// 0, or -1 when it is no PE SP file ("Can only edit data files"), the
// title is "ESC", or the file could not be replaced (it is then unchanged).
int16_t edit_sp_title(const char* path, const char* new_title);
// Rewrites line 1 as "##TITLE= new_title": results as edit_sp_title.
int16_t edit_dx_title(const char* path, const char* new_title);

// ---------------------------------------------------------------------------
// Every ordinate of a file, for the library builder
// ---------------------------------------------------------------------------

// Receives the ordinates of a spectrum file in file order, each at its own
// wavenumber, converted to the workspace's ordinate mode as the readers
// convert them (not yet put on the 0..255 scale).
class OrdinateSink {
 public:
  virtual ~OrdinateSink() = default;
  // The file's extent before its first ordinate: count ordinates from
  // x_high down to x_low cm-1 (both the wavenumbers of ordinates).
  virtual void begin(double x_high, double x_low, int64_t count) = 0;
  virtual void take(double wavenumber, double value) = 0;
};
// Where the 0..255 sample scale of a file lies: sample = (value - lo) *
// 255 / span, as the readers scale a slot's samples.
struct OrdinateScale {
  double lo;
  double span;
};
// Reads the whole file once, through the readers' own header and ordinate
// rules, whatever its length. 0, or -1 when the readers refuse the file.
int16_t read_spectrum_ordinates(const char* path, OrdinateSink& sink, OrdinateScale& scale);

// The text of the last message this folder put on the status line since
// formats_clear_message ("" when none; at most 129 characters): command-
// line tools have no status line and print it instead.
const char* formats_last_message();
void formats_clear_message();
