// A small well-formed library C:\F.DLB for the targets that fuzz what
// stands beside it (its index and its stamp).
#pragma once

#include <cstdint>

// Writes C:\F.DLB once per process (three records); returns its time word.
uint16_t fuzz_fixed_library();
// Writes C:\F.LCJ so that it matches the library and an index of count entries.
void fuzz_matching_stamp(int16_t count);
