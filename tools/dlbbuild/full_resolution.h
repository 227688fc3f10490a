// Reads a spectrum file once through the program's own readers, at its full
// resolution, and lays it onto the grid of a library record.
#pragma once

#include <cstdint>
#include <vector>

// A record holds at most this many ordinates (a signed 16-bit count).
constexpr long RECORD_POINTS_MAX = 32767;

struct RecordGrid {
  int16_t first_wavenumber = 0;
  int16_t last_wavenumber = 0;
  std::vector<uint8_t> ordinates;  // 1..255, transmittance, high end first
};

// path: a DOS path. false when the readers refuse the file.
bool read_full_resolution(const char* path, RecordGrid& grid);
