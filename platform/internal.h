// Seams between the parts of the platform layer (not for use above it).
#pragma once

#include <cstdint>

// Display side: runs a child program with graphics closed, copying what the
// child writes (from_child) to the teletype console and what the user types
// (live keys or the script) to the child (to_child) a line at a time, until
// the child ends. Returns the child's exit code, or -1.
int console_run_child(int to_child_fd, int from_child_fd, int pid);

// Input side calls this every time the program waits for input: the bytes
// written to PRN since the last wait form one print job.
void printer_end_job();

// Clock side: true while the clock is virtual (a script is running).
bool clock_is_virtual();
// Advances the virtual clock (scripted waits and pauses).
void clock_advance_ms(int64_t ms);
