// The PE SP reader: type check and title, the text header with its "#GR"
// block, and the binary ordinates after "#DATA" cut to the window, thinned
// and scaled into a slot.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/internal.h"

using namespace formats_detail;

namespace {

constexpr const char* NOT_A_SPECTRA = "Not a spectra";
constexpr int LINE_SIZE = 80;
constexpr int SP_TITLE_LENGTH = 22;
constexpr int32_t BUFFER_WANTED = 10000;   // four-byte elements

// The reading buffer, taken from the near heap and always given back.
struct HeapBlock {
  void* block;
  explicit HeapBlock(unsigned bytes) : block(heap_alloc(bytes)) {}
  ~HeapBlock() {
    if (block != nullptr) heap_release(block);
  }
};

struct SpHeader {
  bool absorbance;
  double factor;
  double first_x;
  double end_x;
  double increment;
  double header_max;
  double header_min;
  int32_t data_start;
};

// A header line by read_text_line's rules, read through the byte reader
// (in place in the handle's buffer) rather than a call per byte.
int text_line(ByteReader& in, char* out, int max) {
  int kept = 0;
  while (kept < max) {
    const int c = in.next();
    if (c < 0 || c == '\n') break;
    if (c >= 0x20 && c <= 0x7E) out[kept++] = static_cast<char>(c);
  }
  out[kept] = '\0';
  return kept > 0 ? kept : -1;
}

// Reads lines until one is exactly marker; false when the file ends first.
bool find_marker(ByteReader& in, const char* marker) {
  char line[LINE_SIZE + 1];
  for (;;) {
    int kept = text_line(in, line, LINE_SIZE);
    if (kept > 0 && std::strcmp(line, marker) == 0) return true;
    if (in.at_end()) return false;
  }
}

// A line read as read_number_line reads it.
double number_line(ByteReader& in) {
  char line[NUMBER_LINE_SIZE + 1];
  text_line(in, line, NUMBER_LINE_SIZE);
  return std::strtod(line, nullptr);
}

void skip_lines(ByteReader& in, int count) {
  char line[LINE_SIZE + 1];
  for (int i = 0; i < count; ++i) text_line(in, line, LINE_SIZE);
}

// From the handle's position; nothing else reads the handle meanwhile.
bool read_header(int handle, SpHeader& h) {
  const int32_t start = dos_tell(handle);
  if (start < 0) return false;
  ByteReader in(handle);
  skip_lines(in, 9);
  h.end_x = number_line(in);                             // line 10
  if (!find_marker(in, "#GR")) return false;
  skip_lines(in, 1);                                     // GR+1 abscissa unit
  char unit[LINE_SIZE + 1];
  text_line(in, unit, LINE_SIZE);                        // GR+2
  h.absorbance = std::toupper(static_cast<unsigned char>(unit[0])) == 'A';
  h.factor = number_line(in);                            // GR+3
  skip_lines(in, 1);
  h.first_x = number_line(in);                           // GR+5
  h.increment = number_line(in);                         // GR+6
  skip_lines(in, 2);                                     // GR+7 count, GR+8
  h.header_max = number_line(in);                        // GR+9
  h.header_min = number_line(in);                        // GR+10
  if (!h.absorbance) {
    h.header_max /= 100;
    h.header_min /= 100;
  }
  if (!find_marker(in, "#DATA")) return false;
  // Where reading byte by byte would have left the handle.
  const int64_t data_start = start + in.position();
  if (data_start > INT32_MAX) return false;
  h.data_start = static_cast<int32_t>(data_start);
  return true;
}

int32_t little_endian_32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) |
                              (static_cast<uint32_t>(p[3]) << 24));
}

}  // namespace

namespace {

// The type check on an open file, read from its start: the title,
// upper-cased, into text and the position of its line; -1 (text "Not a
// spectra") when the file is no PE SP file.
int32_t check_sp_handle(int handle, char* text) {
  char line[LINE_SIZE + 1];
  dos_seek(handle, 0, DOS_SEEK_SET);
  read_text_line(handle, line, LINE_SIZE);
  if (line[0] != 'P' || line[1] != 'E') {
    std::strcpy(text, NOT_A_SPECTRA);
    return -1;
  }
  int32_t position = offset_after_lines(handle, 8);
  dos_seek(handle, position, DOS_SEEK_SET);
  char title[SP_TITLE_LENGTH + 1];
  read_text_line(handle, title, SP_TITLE_LENGTH);
  int i = 0;
  for (; title[i] != '\0'; ++i) text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[i])));
  text[i] = '\0';
  return position;
}

}  // namespace

int32_t check_sp_file(const char* path, char* text) {
  DosFile file(dos_open(path, DOS_READ));
  if (!file.is_open()) {
    report(1, 12, dos_error_text(dos_last_error()));
    std::strcpy(text, NOT_A_SPECTRA);
    return -1;
  }
  return check_sp_handle(file.handle(), text);
}

int16_t read_sp_file(int16_t range_high, int16_t range_low, int slot_index, const char* path,
                     SpectrumSlot& slot) {
  DosFile file(dos_open(path, DOS_READ));
  if (!file.is_open()) {
    set_source_path(slot_index, path);
    report(1, 12, dos_error_text(dos_last_error()));
    std::strcpy(slot.title, NOT_A_SPECTRA);
    return -1;
  }
  return read_sp_handle(range_high, range_low, slot_index, path, file.handle(), slot);
}

int16_t formats_detail::read_sp_handle(int16_t range_high, int16_t range_low, int slot_index,
                                       const char* path, int handle, SpectrumSlot& slot) {
  set_source_path(slot_index, path);
  if (check_sp_handle(handle, slot.title) == -1) return -1;
  set_title(slot, slot.title, path);
  if (dos_seek(handle, 0, DOS_SEEK_SET) != 0) return -1;
  SpHeader h{};
  if (!read_header(handle, h)) return -1;

  Abscissae axis{h.first_x, h.end_x, ordinates_between(h.first_x, h.end_x, h.increment)};
  WindowPlan plan{};
  if (!plan_window(axis, range_high, range_low, false, plan)) return -1;
  // The data block must hold every ordinate its abscissae call for: the
  // positions of an ascending file are counted from its far end.
  if (int64_t{h.data_start} + 4 * axis.count > dos_length(handle)) return -1;
  const int64_t from = plan.lowest_index();
  const int64_t through = plan.highest_index() + 1;
  const int64_t end = int64_t{h.data_start} + 4 * through;

  int cap = memory_budget(BUFFER_WANTED, 4);
  if (cap < 1) {
    report(12, 9, "Not enough memory to allocate spectrum");
    pause_seconds(1);
    return -1;
  }
  if (cap > through - from) cap = static_cast<int>(through - from);
  HeapBlock buffer(static_cast<unsigned>(cap) * 4);
  if (buffer.block == nullptr) {
    report(12, 9, "Not enough memory to allocate spectrum");
    pause_seconds(1);
    return -1;
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer.block);

  const Conversion conversion = conversion_for(h.absorbance);
  const SampleScale scale = header_scale(h.header_min, h.header_max, conversion);

  // The samples in the order their ordinates come in the file.
  int order[MAX_SAMPLES];
  for (int i = 0; i < plan.n_samples; ++i) order[i] = plan.ascending ? plan.n_samples - 1 - i : i;
  int64_t position = int64_t{h.data_start} + 4 * from;
  if (dos_seek(handle, static_cast<int32_t>(position), DOS_SEEK_SET) < 0) return -1;
  uint16_t samples[MAX_SAMPLES];
  int taken = 0;
  for (int64_t block_first = from; taken < plan.n_samples;) {
    int64_t count = (end - position) / 4;
    if (count > cap) count = cap;
    if (count <= 0) return -1;
    const int want = static_cast<int>(count) * 4;
    if (dos_read(handle, buffer.block, static_cast<unsigned>(want)) != want) return -1;
    position += want;
    for (; taken < plan.n_samples && plan.index[order[taken]] < block_first + count; ++taken) {
      const int64_t j = plan.index[order[taken]] - block_first;
      double v = little_endian_32(bytes + 4 * j) * h.factor;
      if (!h.absorbance) v /= 100;
      if (v <= 1e-6) v = 1e-6;
      v = convert_ordinate(v, conversion);
      samples[order[taken]] = to_sample(v, scale);
    }
    block_first += count;
  }
  fill_slot(slot, samples, plan);
  return 0;
}

namespace formats_detail {

int16_t read_sp_ordinates(const char* path, OrdinateSink& sink, OrdinateScale& scale) {
  char title[TITLE_SIZE + 1];
  if (check_sp_file(path, title) == -1) return -1;
  DosFile file(dos_open(path, DOS_READ));
  if (!file.is_open()) return -1;
  const int handle = file.handle();
  SpHeader h{};
  if (!read_header(handle, h)) return -1;
  const Abscissae axis{h.first_x, h.end_x, ordinates_between(h.first_x, h.end_x, h.increment)};
  if (axis.count < 2) return -1;
  if (int64_t{h.data_start} + 4 * axis.count > dos_length(handle)) return -1;
  if (dos_seek(handle, h.data_start, DOS_SEEK_SET) < 0) return -1;
  const double first = wavenumber_of(axis, 0), last = wavenumber_of(axis, axis.count - 1);
  sink.begin(std::max(first, last), std::min(first, last), axis.count);

  const Conversion conversion = conversion_for(h.absorbance);
  std::vector<uint8_t> block(4 * 16384);
  for (int64_t j = 0; j < axis.count;) {
    const int64_t count = std::min<int64_t>(16384, axis.count - j);
    const int want = static_cast<int>(count) * 4;
    if (dos_read(handle, block.data(), static_cast<unsigned>(want)) != want) return -1;
    for (int64_t m = 0; m < count; ++m, ++j) {
      double v = little_endian_32(block.data() + 4 * m) * h.factor;
      if (!h.absorbance) v /= 100;
      if (v <= 1e-6) v = 1e-6;
      sink.take(wavenumber_of(axis, j), convert_ordinate(v, conversion));
    }
  }
  const SampleScale s = header_scale(h.header_min, h.header_max, conversion);
  scale = OrdinateScale{s.lo, s.span};
  return 0;
}

}  // namespace formats_detail
