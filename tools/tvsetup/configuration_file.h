// TELVAN.CNF as the configuration editor reads and writes it: three
// little-endian 16-bit words (high limit, low limit, peak tolerance), and
// the limits every value must keep, typed or read.
#pragma once

struct Configuration {
  int high = 4400;
  int low = 200;
  int tolerance = 25;
};

constexpr int MIN_HIGH_LIMIT = 1;
constexpr int MAX_WAVENUMBER = 32767;
constexpr int MIN_TOLERANCE = 1;
constexpr int MAX_TOLERANCE = 1000;

bool high_limit_acceptable(int value);
bool low_limit_acceptable(int value);
bool tolerance_acceptable(int value);
// Every value within its limits and the high limit above the low one.
bool configuration_acceptable(const Configuration& c);

// The values of the file; a missing or short file gives the defaults for
// what it lacks. Values outside their limits are returned as read: the
// caller decides what to keep.
Configuration read_configuration_file(const char* path);
// The values the editor offers: those of the file, each refused value (and
// a range that is not a range) replaced by its default. `replaced` tells
// whether anything was.
Configuration usable_configuration(const Configuration& read, bool& replaced);
// Writes the three words and reads them back; false on any failure.
bool write_configuration_file(const char* path, const Configuration& c);
