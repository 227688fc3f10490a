// Copying, moving and deleting files: the file routines that report on the
// status line what failed, so they sit just above the screen toolkit.
#pragma once

#include <cstdint>

#include "app/core/core.h"

constexpr int COPY_UNIT = 1024;
constexpr int RANGE_COPY_UNIT = 512;

// Copies a file with its date and time; 0, or -1 after a status message.
// The copy is written beside the destination and renamed into place when
// complete: on any failure an existing destination is left as it was.
int copy_file(const char* source, const char* destination);
// Moves a file over another (one rename on the same drive; across drives a
// copy, then the source deleted); 0, or -1 after a status message, with the
// destination as it was.
int move_file(const char* source, const char* destination);
// out (size bytes, cut to it) = the folder part of path (drive and
// directories, as written) followed by work_name: the place of a work file
// beside path.
void work_file_beside(const char* path, const char* work_name, char* out, int size);
// Appends bytes start..end of source to destination: the last write's byte
// count (0 for an empty range), or -1 after a status message.
int copy_file_range(int source, int destination, int32_t start, int32_t end);
// Asks, then deletes the entry's file or folder: 1 kept, 0 deleted, -1 failed.
int delete_entry(DosFind& entry);
