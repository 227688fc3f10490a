// Seams between the parts of the platform layer (not for use above it).
#pragma once

#include <cstdint>

// Display side: runs a child program with graphics closed, copying what the
// child writes (from_child) to the teletype console and what the user types
// (live keys or the script) to the child (to_child) a line at a time, until
// the child ends. Returns the child's exit code, or -1. It reaps the child;
// the caller (dos_spawn) closes both descriptors afterwards.
int console_run_child(int to_child_fd, int from_child_fd, int pid);

// Display side: true while console output goes to the teletype console (the
// interactive program with graphics closed) rather than to standard output.
// dos_spawn then routes the child's input and output through
// console_run_child; otherwise the child inherits stdin, stdout and stderr.
bool console_is_teletype();

// DOS side: reads the drive map (TELVAN_DRIVES, TELVAN_HOME, $HOME), the
// volume labels (TELVAN_LABEL_C ...) and the current drive and directory a
// parent handed down (TELVAN_CWD). Idempotent; platform_init calls it, and
// every DOS service calls it first.
void dos_init_from_environment();

// Input side calls this every time the program waits for input: the bytes
// written to PRN since the last wait form one print job.
void printer_end_job();

// Clock side: true while the clock is virtual (a script is running).
bool clock_is_virtual();
// Advances the virtual clock (scripted waits and pauses).
void clock_advance_ms(int64_t ms);

// DOS side: chooses the PRN sink as TELVAN_PRINTER would ("lp",
// "file:PATH", "none"; nullptr reads the environment again), after sending
// the job in progress. For tests.
void printer_choose(const char* choice);
