// What every fuzz target shares: a scratch folder as drive C: (also the
// home), the slots, a headless screen, and key waits answered at once.
//
// A target never waits for a key: when the code under test waits (a list
// screen, a viewer, a question after a refusal), the wait is answered with
// Esc as a user would leave it. A wait that comes back without end is the
// spin a failing operation must never make, and ends the run as a fault.
#pragma once

#include <cstddef>
#include <cstdint>

// Once per process; idempotent. Every target calls it first.
void fuzz_start();
// Before each input: the current directory C:\, the near heap full, no
// keys pending, the slots emptied.
void fuzz_begin_input();
// Writes the bytes to a DOS path on C: (replacing it).
void fuzz_write_file(const char* dos_path, const uint8_t* data, size_t size);
// The host path of the scratch folder mapped as C:.
const char* fuzz_scratch_folder();
