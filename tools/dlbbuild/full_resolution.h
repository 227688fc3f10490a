// Reads a spectrum file through the program's own readers at its full
// resolution, window by window, and resamples it onto a record's grid.
#pragma once

#include <cstdint>
#include <vector>

struct RecordGrid {
  int16_t first_wavenumber = 0;
  int16_t last_wavenumber = 0;
  std::vector<uint8_t> ordinates;  // 1..255, transmittance, high end first
};

// path: a DOS path. false when the readers refuse the file.
bool read_full_resolution(const char* path, RecordGrid& grid);
