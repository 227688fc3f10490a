// Spectrum file formats: the PE SP and JCAMP-DX readers with their type
// checks, the dispatch by extension, the rewriting of a file's title, and
// writers of PE SP and JCAMP-DX files (extraction, fixtures, converters).
#pragma once

#include <cstdint>
#include <span>

#include "app/file_ops/file_ops.h"

// ---------------------------------------------------------------------------
// PE SP files
// ---------------------------------------------------------------------------

int16_t read_sp_file(int16_t range_high, int16_t range_low, int slot_index, const char* path,
                     SpectrumSlot& slot);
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
};
// Writes the file through a temporary name and renames it into place.
// Returns 0, or -1 with the DOS error (nothing is left behind on failure).
int write_sp_file(const char* path, const SpFileContents& contents);

// ---------------------------------------------------------------------------
// JCAMP-DX files
// ---------------------------------------------------------------------------

int16_t read_dx_file(int16_t range_high, int16_t range_low, int slot_index, const char* path,
                     SpectrumSlot& slot);
int32_t check_dx_file(const char* path, char* text);
// True for a JCAMP-DX file of another method (NMR, mass, UV/VIS spectra, or
// abscissae in Hz, ppm, nanometres, m/z): the reader refuses it with a
// message and the type check calls it no spectrum.
bool is_other_spectroscopy_file(const char* path);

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
};
// Writes the file through a temporary name and renames it into place.
// Returns 0, or -1 with the DOS error (nothing is left behind on failure).
int write_dx_file(const char* path, const DxFileContents& contents);

// ---------------------------------------------------------------------------
// Dispatch, type check and title editing
// ---------------------------------------------------------------------------

int16_t load_spectrum_file(int16_t range_high, int16_t range_low, int slot_index, const char* path,
                           SpectrumSlot& slot);
// load_spectrum_file on a handle the caller opened on the file path names
// (the file search opens what its directory search found): the file is
// opened once for its type check and its reading. The handle stays open.
int16_t load_spectrum_handle(int16_t range_high, int16_t range_low, int slot_index, const char* path,
                             int handle, SpectrumSlot& slot);
int32_t check_spectrum_file(const char* path, char* text);
int16_t edit_title(const char* path, const char* new_title);
int16_t edit_sp_title(const char* path, const char* new_title);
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
// formats_clear_message ("" when none): command-line tools have no status
// line and print it instead.
const char* formats_last_message();
void formats_clear_message();
