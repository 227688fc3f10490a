// Running the real program end to end: a fresh home folder made the way the
// launcher makes it, a script for the keyboard and mouse, the headless
// screen written to PNG files, and the exit code, output and files checked
// afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct E2eOptions {
  std::string script;        // script text; png paths relative to out_dir
  bool write_config = true;  // TELVAN.CNF with 4400/200/25, so the editor does not run
  std::vector<std::pair<std::string, std::string>> files;  // home-relative host path -> bytes
  bool demo_data = false;    // also run build/tools/make_demo_data into the home when it exists
  std::string extra_drives;  // appended to TELVAN_DRIVES, e.g. "D=/some/folder"
  std::vector<std::string> env;  // extra NAME=VALUE
  int timeout_seconds = 60;
};

// exit_code: the program's exit status; -1 when a signal ended it (a crash),
// -2 when it was killed after the timeout. output: stdout and stderr.
struct E2eResult {
  int exit_code;
  std::string home;
  std::string out_dir;
  std::string output;
};

// Makes a fresh temporary home with scripts/make_home.sh, runs
// <TELVAN_BINARY_DIR>/app/main/telvan in it headless under the script with
// TELVAN_DRIVES="C=<home>" (plus extra_drives), and waits for it.
E2eResult run_telvan(const E2eOptions& options);

// Decodes a screen PNG back to EGA colour indices (one byte a pixel,
// row-major). Empty on failure.
std::vector<uint8_t> read_png_indices(const std::string& path, int& width, int& height);

// Small helpers for the tests.
std::string read_host_file(const std::string& path);
bool host_file_exists(const std::string& path);
