/*
 * Turns six little-endian bytes into a Configuration and back, and decides which values are
 * usable. Reading reports no error: whatever could not be read keeps the struct's defaults, and
 * out-of-range values pass through until usable_configuration replaces them. Writing checks no
 * limits itself but compares a fresh read with what was asked, so a value outside signed 16 bits
 * makes it fail.
 */
#include "tools/tvsetup/configuration_file.h"

#include <cstdint>

#include "platform/platform.h"

bool high_limit_acceptable(int value) { return value >= MIN_HIGH_LIMIT && value <= MAX_WAVENUMBER; }
bool low_limit_acceptable(int value) { return value >= 0 && value <= MAX_WAVENUMBER; }
bool tolerance_acceptable(int value) { return value >= MIN_TOLERANCE && value <= MAX_TOLERANCE; }

bool configuration_acceptable(const Configuration& c) {
  return high_limit_acceptable(c.high) && low_limit_acceptable(c.low) && c.high > c.low &&
         tolerance_acceptable(c.tolerance);
}

Configuration read_configuration_file(const char* path) {
  Configuration c;
  const int handle = dos_open(path, DOS_READ);
  if (handle < 0) return c;
  uint8_t bytes[6] = {};
  int got = 0;
  // One read may bring fewer bytes than asked, so reading goes on until six have come, or until
  // end of file or an error.
  for (int r; got < 6 && (r = dos_read(handle, bytes + got, static_cast<unsigned>(6 - got))) > 0;)
    got += r;
  dos_close(handle);
  // The words are signed: bytes FF FF give -1, which the limits then refuse.
  auto word = [&](int at) { return static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8)); };
  if (got >= 4) {
    c.high = word(0);
    c.low = word(2);
  }
  if (got >= 6) c.tolerance = word(4);
  return c;
}

Configuration usable_configuration(const Configuration& read, bool& replaced) {
  const Configuration defaults;
  Configuration c = read;
  // The limits are replaced as a pair: 300 and 300 become 4400 and 200, though each alone is
  // acceptable.
  if (!high_limit_acceptable(c.high) || !low_limit_acceptable(c.low) || c.high <= c.low) {
    c.high = defaults.high;
    c.low = defaults.low;
  }
  if (!tolerance_acceptable(c.tolerance)) c.tolerance = defaults.tolerance;
  replaced = c.high != read.high || c.low != read.low || c.tolerance != read.tolerance;
  return c;
}

bool write_configuration_file(const char* path, const Configuration& c) {
  const uint8_t bytes[6] = {
      static_cast<uint8_t>(c.high & 0xFF), static_cast<uint8_t>((c.high >> 8) & 0xFF),
      static_cast<uint8_t>(c.low & 0xFF), static_cast<uint8_t>((c.low >> 8) & 0xFF),
      static_cast<uint8_t>(c.tolerance & 0xFF), static_cast<uint8_t>((c.tolerance >> 8) & 0xFF)};
  const int handle = dos_create(path, FA_ARCH);
  if (handle < 0) return false;
  bool ok = dos_write(handle, bytes, sizeof bytes) == static_cast<int>(sizeof bytes);
  if (dos_close(handle) != 0) ok = false;
  if (!ok) return false;
  // Read it back: what is on the disk is what counts.
  const Configuration back = read_configuration_file(path);
  return back.high == c.high && back.low == c.low && back.tolerance == c.tolerance;
}
