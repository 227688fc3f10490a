// What the spectrum readers of this folder share: a buffered byte reader
// over a DOS handle, the handle guard, the window and thinning plan, the
// ordinate conversions, the filling of a slot, and what the writers share.
// Not for other folders.
// Sections: files; messages; window and thinning; ordinates and samples;
// slot filling; the JCAMP-DX ordinate decoder; writing files.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "formats/formats.h"

namespace formats_detail {

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

// Closes its handle however the function holding it returns.
class DosFile {
 public:
  explicit DosFile(int handle) : handle_(handle) {}
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  ~DosFile() { close(); }
  int handle() const { return handle_; }
  bool is_open() const { return handle_ >= 0; }
  void close();
  // Hands the handle over to the caller, who closes it.
  int release() {
    int h = handle_;
    handle_ = -1;
    return h;
  }

 private:
  int handle_;
};

// Reads a DOS handle in place in the handle's buffer: the JCAMP-DX reader
// walks every byte of files of 100 KiB and more, on every zoom. While it
// reads, nothing else may call on the handle.
class ByteReader {
 public:
  explicit ByteReader(int handle) : handle_(handle) {}
  // Next byte 0..255, or -1 at the end of the file (or a read error).
  int next() {
    if (pos_ < len_) return buffer_[pos_++];
    return refill() ? buffer_[pos_++] : -1;
  }
  int peek() {
    if (pos_ < len_) return buffer_[pos_];
    return refill() ? buffer_[pos_] : -1;
  }
  // One text line by the header rules: printable bytes 0x20..0x7E kept, the
  // line ends after a line feed, a carriage return (alone or before a line
  // feed), at the end of the file, or once max characters are kept. Result: characters kept, or -1 when none.
  // cut is set when the line stopped at max before its line feed.
  int read_line(char* out, int max, bool* cut = nullptr);
  // Skips to just after the next line feed.
  void skip_rest_of_line();
  // The bytes of the next line, whatever its length, without its line feed
  // (at most max_bytes kept; the rest of a longer line is passed over).
  // False at the end of the file when no byte was left.
  bool read_whole_line(std::string& out, size_t max_bytes);
  // The same line, in place in the buffer where it lies wholly there (valid
  // until the next read from this reader), else copied into spill. Inline:
  // a table line is read this way, a few dozen bytes at a time.
  bool read_line_view(const char*& data, size_t& size, std::string& spill, size_t max_bytes) {
    if (pos_ == len_ && !refill()) return false;
    const uint8_t* start = buffer_ + pos_;
    const uint8_t* stop = buffer_ + len_;
    const uint8_t* feed = first_line_end(start, stop);
    // A line running past the buffer, or a carriage return at its very end
    // (looking for the line feed after it refills the buffer): copied.
    if (feed == stop || (*feed == '\r' && feed + 1 == stop)) {
      if (!read_whole_line(spill, max_bytes)) return false;
      data = spill.data();
      size = spill.size();
      return true;
    }
    data = reinterpret_cast<const char*>(start);
    size = std::min(static_cast<size_t>(feed - start), max_bytes);
    pos_ = static_cast<int>(feed - buffer_) + 1;
    if (*feed == '\r' && buffer_[pos_] == '\n') ++pos_;
    return true;
  }
  // The first line feed or carriage return in [p, stop), or stop. Table
  // lines are short, so a call to memchr for each of the two costs more
  // than the bytes: sixteen are compared at once where the machine can.
  static const uint8_t* first_line_end(const uint8_t* p, const uint8_t* stop) {
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; stop - p >= 16; p += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const int ends = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
      if (ends != 0) return p + __builtin_ctz(static_cast<unsigned>(ends));
    }
#endif
    while (p < stop && *p != '\n' && *p != '\r') ++p;
    return p;
  }
  bool at_end() { return peek() < 0; }
  // Bytes taken from the file so far: the file position of the next byte.
  int64_t position() const { return consumed_before_ - (len_ - pos_); }

 private:
  bool refill();
  void end_line_after_cr();
  int64_t consumed_before_ = 0;
  int handle_;
  // The bytes of the handle's own buffer being read (dos_read_view: no
  // copy), valid until the next call on the handle, which only refill makes.
  const uint8_t* buffer_ = nullptr;
  int len_ = 0;
  int pos_ = 0;
  bool ended_ = false;
};

// Current directory and path into source_path[slot_index] as both readers
// do it: only when the path carries no drive letter.
void set_source_path(int slot_index, const char* path);

// The readers on a handle open on the file path names (any position): the
// type check and the reading share it, so a file is opened once. The
// handle stays open.
int16_t read_sp_handle(int16_t range_high, int16_t range_low, int slot_index, const char* path,
                       int handle, SpectrumSlot& slot);
// pass_over_other: a file of another method (is_other_spectroscopy_file)
// gives OTHER_SPECTROSCOPY at once, the slot untouched and no message.
int16_t read_dx_handle(int16_t range_high, int16_t range_low, int slot_index, const char* path,
                       int handle, SpectrumSlot& slot, bool pass_over_other = false);
// is_other_spectroscopy_file on an open handle; the handle is left at 0.
bool is_other_spectroscopy_handle(int handle);

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

// show_status, remembering the text for formats_last_message.
void report(int text_colour, int fill_colour, const char* text);

// ---------------------------------------------------------------------------
// Window and thinning
// ---------------------------------------------------------------------------

// Where the ordinates of a file lie: count of them evenly spaced from the
// abscissa of the first to that of the last, in cm-1 or in micrometres.
struct Abscissae {
  double first_x;
  double last_x;
  int64_t count;
  bool micrometres = false;
};

// The ordinates a slot keeps and where it draws them. Sample i comes from
// the file's ordinate index[i] (0 = the first ordinate in the file) and is
// drawn at x_high - i * (x_high - x_low) / n_samples, the wavenumber of
// that ordinate: x_high is the wavenumber of sample 0 and x_low lies one
// thinned step beyond the last sample, as a library record's limits do.
// Both directions of a file keep the same ordinates: the thinning counts
// from the high-wavenumber end, so a file and its reversed twin give the
// same slot.
struct WindowPlan {
  float x_high;
  float x_low;
  bool ascending;      // index[] falls as i rises (the file runs from low to high wavenumber)
  int32_t k;           // thinning step
  int16_t n_samples;   // at most MAX_SAMPLES
  int64_t index[MAX_SAMPLES];
  int64_t lowest_index() const { return ascending ? index[n_samples - 1] : index[0]; }
  int64_t highest_index() const { return ascending ? index[0] : index[n_samples - 1]; }
};

// The whole number of ordinates between two abscissae at increment d, as a
// table holds them: round(|last - first| / |d|) + 1; 0 when d is no
// increment.
int64_t ordinates_between(double first_x, double last_x, double d);

// Cuts the file to the window (whole wavenumbers) and thins it to at most
// MAX_SAMPLES samples. align_to_k: the kept ordinates are those whose count
// from the high end is a multiple of k (the JCAMP-DX rule); otherwise every
// k-th from the first one in the window (the PE SP rule). A micrometre file
// gets samples evenly spaced in wavenumber, each from the ordinate nearest
// to it. Fails (false) when the abscissae are no axis or the window and the
// data do not overlap.
bool plan_window(const Abscissae& axis, int16_t range_high, int16_t range_low, bool align_to_k,
                 WindowPlan& plan);

// A table that ended before the plan's last `missing` ordinates (in file
// order): the plan keeps the samples it has, the window ends at the last
// one read.
void drop_missing_samples(WindowPlan& plan, int missing, uint16_t* samples);

// The whole files behind read_spectrum_ordinates.
int16_t read_sp_ordinates(const char* path, OrdinateSink& sink, OrdinateScale& scale);
int16_t read_dx_ordinates(const char* path, OrdinateSink& sink, OrdinateScale& scale);

// The wavenumber of the ordinate `index` (in file order) of the abscissae.
double wavenumber_of(const Abscissae& axis, int64_t index);

// ---------------------------------------------------------------------------
// Ordinates and samples
// ---------------------------------------------------------------------------

// How the ordinates of a file become the workspace's ordinate mode.
enum class Conversion { NONE, TO_ABSORBANCE, TO_TRANSMITTANCE };
Conversion conversion_for(bool absorbance_file);
// Inline, as to_sample below: both run for every sample of every file a
// search reads.
inline double convert_ordinate(double v, Conversion c) {
  switch (c) {
    case Conversion::TO_ABSORBANCE: return std::log10(1.0 / v);
    case Conversion::TO_TRANSMITTANCE: return 1.0 / std::exp(v * ws.LN10);
    case Conversion::NONE: break;
  }
  return v;
}

// Header minimum and maximum after conversion, ordered, and their span.
struct SampleScale {
  double lo;
  double span;
};
SampleScale header_scale(double lo, double hi, Conversion c);

// trunc((v - lo) * 255 / span) as a sample. Values below the scale are
// stored as 0 (not wrapped round to the top of the plot), values beyond the
// 16-bit cell as its maximum; a scale of no height gives 0.
inline uint16_t to_sample(double v, const SampleScale& scale) {
  if (!(scale.span > 0.0)) return 0;
  double s = (v - scale.lo) * 255 / scale.span;
  if (!(s >= 0.0)) return 0;
  if (s >= 65535.0) return 65535;
  return static_cast<uint16_t>(static_cast<int32_t>(s));
}

// ---------------------------------------------------------------------------
// Slot filling
// ---------------------------------------------------------------------------

// Copies the samples into the slot, sets y_min/y_max (flat: 1 and 255),
// the window and the loading defaults.
void fill_slot(SpectrumSlot& slot, const uint16_t* samples, const WindowPlan& plan);

// title = "<title>  <base name of path>", cut to the title buffer.
void set_title(SpectrumSlot& slot, const char* title, const char* path);

// ---------------------------------------------------------------------------
// The JCAMP-DX ordinate decoder
// ---------------------------------------------------------------------------

// Decodes an ordinate table by the ASDF rules: AFFN (blanks, commas,
// decimal and exponent forms), PAC (a sign starts a value), SQZ, DIF with
// the Y check value at the start of a line after a DIF line, and DUP. The
// first value of every line is its abscissa and is passed over; "$$" starts
// a comment to the end of the line; a line beginning with "##" (the end
// label, a next block) ends the table, as does the end of the file.
//
// Values are decoded one at a time as they are asked for, a repeat count
// included, so that the work and the memory follow the ordinates the reader
// uses, not what a line claims. A table holding more than `limit` ordinates
// contradicts its header: the decoder stops there and says so (overflowed).
class OrdinateDecoder {
 public:
  explicit OrdinateDecoder(ByteReader& in, int64_t limit = INT64_MAX) : in_(in), limit_(limit) {}
  // Next ordinate as written in the file (before YFACTOR): true, or false
  // at the end of the table. A missing value "?" gives NaN.
  bool next(double& ordinate) {
    if (out_pos_ < out_len_ && produced_ < limit_) {
      ++produced_;
      ordinate = entry(out_pos_++);
      return true;
    }
    return next_slow(ordinate);
  }
  // Passes over up to count ordinates, as that many calls of next would:
  // how many there were.
  int64_t skip(int64_t count) {
    int64_t done = 0;
    while (done < count) {
      int64_t here = out_len_ - out_pos_;
      if (here > limit_ - produced_) here = limit_ - produced_;
      if (here > count - done) here = count - done;
      if (here > 0) {
        out_pos_ += static_cast<int>(here);
        produced_ += here;
        done += here;
        continue;
      }
      double passed;
      if (!next_slow(passed)) break;
      ++done;
    }
    return done;
  }
  bool overflowed() const { return overflowed_; }

 private:
  // Ordinates decoded ahead of the caller: at most a batch, so that a
  // repeat count claiming more costs no more than what is taken.
  static constexpr int BATCH = 128;

  bool next_slow(double& ordinate);
  // The values of a plain PAC line are converted only when handed out
  // (skip passes most of them over): the batch then holds where each value
  // starts in the copy of its line (plain_batch_, starts_), not the values.
  double entry(int i) const {
    if (!plain_batch_) return out_[i];
    return value_at(plain_lines_[plain_copy_], starts_[i], starts_[i + 1] - starts_[i] - 1);
  }
  // last_ after a plain line is a signalling NaN, which no decoded value or
  // sum of them ever is, naming where the value lies in the copy of its
  // line; handed_out gives the value.
  static constexpr uint64_t DEFERRED_TAG = 0x7FF4000000000000ULL;
  static constexpr uint64_t DEFERRED_MASK = 0xFFFC000000000000ULL;
  static double deferred(int copy, int at, int count) {
    const uint64_t bits = DEFERRED_TAG | static_cast<uint64_t>(copy) << 16 | static_cast<uint64_t>(at) << 8 |
                          static_cast<uint64_t>(count);
    double entry;
    std::memcpy(&entry, &bits, sizeof entry);
    return entry;
  }
  double handed_out(double entry) const {
    uint64_t bits;
    std::memcpy(&bits, &entry, sizeof bits);
    if ((bits & DEFERRED_MASK) != DEFERRED_TAG) return entry;
    return value_at(plain_lines_[bits >> 16 & 1], static_cast<int>(bits >> 8 & 0xFF), static_cast<int>(bits & 0xFF));
  }
  static double value_at(const char* line, int at, int count);
  bool fill();         // decodes the next batch; false at the end of the table
  void decode_tokens();
  const char* take_whole_numbers(const char* p, const char* end);
  // Copies of lines for take_plain_line, used in turn: a line it refuses
  // leaves the copy of the last plain line, which last_ may name, whole.
  alignas(16) char plain_lines_[2][80] = {};
  int plain_copy_ = 0;             // the copy holding the last plain line
  bool plain_batch_ = false;       // the batch is that line's values
  uint8_t starts_[40] = {};        // where they start, then the line's length
  bool take_plain_line(const char* line, const char* end);
  bool start_line();
  void take_absolute(double value);
  void take_difference(double value);
  void take_duplicate(double count);
  void expand_repeats();
  // Absolute values taken, last the last of them: the state take_absolute
  // leaves after each.
  void took_absolutes(double last) {
    line_has_values_ = true;
    line_in_dif_ = false;
    last_was_dif_ = false;
    have_last_ = true;
    last_ = last;
  }
  void queue(double value) {
    out_[out_len_++] = value;
    line_has_values_ = true;
  }

  ByteReader& in_;
  int64_t limit_;
  int64_t produced_ = 0;
  bool overflowed_ = false;
  double out_[BATCH];
  int out_len_ = 0;
  int out_pos_ = 0;
  std::string spill_;              // a line that does not lie whole in the reader's buffer
  const char* cur_ = nullptr;      // the next byte of the current line
  const char* line_end_ = nullptr;
  bool in_line_ = false;
  bool line_has_values_ = false;
  int64_t repeats_left_ = 0;       // values still owed by a DUP
  bool ended_ = false;
  bool abscissa_pending_ = true;   // the next value of this line is its abscissa
  bool check_pending_ = false;     // the next absolute value repeats the last ordinate
  bool line_in_dif_ = false;       // the last value of this line was a difference
  bool last_was_dif_ = false;
  bool have_last_ = false;
  double last_ = 0.0;              // the previous ordinate (an entry of the batch: see handed_out)
  double last_difference_ = 0.0;
};

}  // namespace formats_detail

namespace formats_detail {

// ---------------------------------------------------------------------------
// Writing files
// ---------------------------------------------------------------------------

// The shortest text that reads back as the same double.
std::string number_text(double value);
// true when all count bytes were written.
bool write_all(int handle, const void* data, size_t count);
// Writes a file under temporary_name in the target's folder (so the rename
// stays on one drive) and renames it over path only once write_body has
// succeeded and the file is closed; an existing file is replaced only then
// (renamed aside to the temporary name's stem with ".OLD", and put back when
// the new file cannot take its place; it stays there only when its final
// deletion fails). 0, or -1 with the DOS error set and nothing left behind.
int replace_file(const char* path, const char* temporary_name,
                 const std::function<bool(int handle)>& write_body);

}  // namespace formats_detail
