// dlbbuild: writes a DLB spectral library from spectrum files the program
// reads (PE SP, JCAMP-DX). Each spectrum is read through the program's own
// readers at its full resolution, so the library holds what the program
// shows. The library is written to a temporary file beside it and moved into
// place only when every record is written.
//
// Sections: usage; host paths as DOS paths; reading the inputs; writing.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/core/core.h"
#include "formats/formats.h"
#include "library/library.h"
#include "tools/dlbbuild/full_resolution.h"

namespace {

// ---- usage -----------------------------------------------------------------

const char USAGE[] =
    "Usage: dlbbuild [--append] LIBRARY.DLB SPECTRUM [--name NAME] [--comment TEXT] ...\n"
    "\n"
    "Writes the spectral library LIBRARY.DLB (header \"DISP\", one record per\n"
    "spectrum) from PE SP (.SP) and JCAMP-DX (.DX, .JDX, .JCM) files. Every\n"
    "spectrum is read by the program's own readers at its full resolution and\n"
    "stored as transmittance on the 1..255 scale, with its own point count.\n"
    "\n"
    "  --append        keep the records of an existing LIBRARY.DLB and add to them\n"
    "  --name NAME     record name of the spectrum before it (six characters;\n"
    "                  default: the file name, letters and digits upper-cased)\n"
    "  --comment TEXT  comment of the spectrum before it (at most 72 characters;\n"
    "                  default: the file's title)\n"
    "  --help          this text\n"
    "\n"
    "LIBRARY.DLB must be a DOS name (at most eight characters, a dot, three).\n"
    "Paths are paths of this machine. Nothing is changed when a file cannot be\n"
    "read or the library cannot be written.\n";

void say(const std::string& text) { console_write(text.c_str()); }

struct Input {
  std::string host_path;
  std::string name;
  std::string comment;
};

// ---- host paths as DOS paths ---------------------------------------------------

// Maps drive C: to the file's folder and finds the DOS name (an 8.3 name or
// its alias) that the layer gives the file.
bool dos_name_of(const std::string& host_path, std::string& dos_path) {
  std::filesystem::path path = std::filesystem::absolute(host_path).lexically_normal();
  std::string map = "C=" + path.parent_path().string();
  dos_set_drive_map(map.c_str());
  DosFind found{};
  if (dos_find_first("C:\\*.*", FA_RDONLY | FA_HIDDEN | FA_ARCH, &found) != 0) return false;
  do {
    std::string candidate = std::string("C:\\") + found.name;
    char host[1024];
    if (dos_host_path(candidate.c_str(), host, sizeof host) &&
        std::filesystem::path(host).filename() == path.filename()) {
      dos_find_close(&found);
      dos_path = candidate;
      return true;
    }
  } while (dos_find_next(&found) == 0);
  return false;
}

std::string default_name(const std::string& host_path) {
  std::string stem = std::filesystem::path(host_path).stem().string();
  std::string name;
  for (char c : stem)
    if (std::isalnum(static_cast<unsigned char>(c)) && name.size() < 6)
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name.empty() ? "SPECTR" : name;
}

// ---- reading the inputs ------------------------------------------------------

struct Record {
  std::string name;
  bool named_by_file = false;   // no --name: the name comes from the file name
  std::string comment;
  RecordGrid grid;
};

bool read_input(const Input& input, Record& record) {
  std::string dos_path;
  if (!dos_name_of(input.host_path, dos_path)) {
    say("dlbbuild: cannot find " + input.host_path + "\n");
    return false;
  }
  if (!is_spectrum_file(dos_path.c_str())) {
    say("dlbbuild: not a spectrum file (SP, DX, JDX, JCM): " + input.host_path + "\n");
    return false;
  }
  if (!read_full_resolution(dos_path.c_str(), record.grid)) {
    say("dlbbuild: the readers refuse " + input.host_path + "\n");
    return false;
  }
  record.named_by_file = input.name.empty();
  record.name = record.named_by_file ? default_name(input.host_path) : input.name;
  record.name.resize(6, ' ');
  record.comment = input.comment;
  if (record.comment.empty()) {
    char title[256] = {};
    check_spectrum_file(dos_path.c_str(), title);
    record.comment = title[0] != '\0' ? title : std::filesystem::path(input.host_path).stem().string();
  }
  if (record.comment.size() > 72) record.comment.resize(72);
  return true;
}

// Names taken from file names can repeat (acetone.jdx and acetonitrile.jdx
// both give ACETON); the list screens show the name beside the comment, so
// each repeat gets a number at its end: ACETON, ACETO2, ACETO3 ...
void number_repeated_names(std::vector<Record>& records) {
  std::set<std::string> used;
  for (const Record& r : records)
    if (!r.named_by_file) used.insert(r.name);
  for (Record& r : records) {
    if (!r.named_by_file) continue;
    std::string name = r.name;
    for (int n = 2; used.count(name) != 0 && n < 100000; ++n) {
      const std::string number = std::to_string(n);
      name = r.name.substr(0, 6 - number.size()) + number;
    }
    r.name = name;
    used.insert(name);
  }
}

// ---- writing ---------------------------------------------------------------------

bool copy_existing(const char* library, int output) {
  int input = dos_open(library, DOS_READ);
  if (input < 0) return false;
  char header[8] = {};
  bool is_library = read_text_line(input, header, 4) == 4 && (header[0] | 0x20) == 'd' &&
                    (header[1] | 0x20) == 'i' && (header[2] | 0x20) == 's' && (header[3] | 0x20) == 'p';
  dos_seek(input, 0, DOS_SEEK_SET);
  bool ok = is_library;
  std::vector<uint8_t> buffer(1 << 16);
  int got;
  while (ok && (got = dos_read(input, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
    ok = dos_write(output, buffer.data(), static_cast<unsigned>(got)) == got;
  dos_close(input);
  return ok;
}

bool write_library(const std::string& host_library, bool append, const std::vector<Record>& records) {
  std::filesystem::path path = std::filesystem::absolute(host_library).lexically_normal();
  std::string map = "D=" + path.parent_path().string();
  dos_set_drive_map(map.c_str());
  std::string final_name = "D:\\" + path.filename().string();
  const std::string temp_name = "D:\\DLBBUILD.$$$";
  const std::string kept_name = "D:\\DLBBUILD.OLD";
  bool exists = dos_get_attributes(final_name.c_str()) >= 0;

  int output = dos_create(temp_name.c_str(), FA_ARCH);
  if (output < 0) {
    say(std::string("dlbbuild: cannot write in ") + path.parent_path().string() + ": " +
        dos_error_text(dos_last_error()) + "\n");
    return false;
  }
  bool ok;
  if (append && exists) {
    ok = copy_existing(final_name.c_str(), output);
    if (!ok) say("dlbbuild: " + host_library + " is not a library to append to\n");
  } else {
    ok = write_library_header(output) == 0;
  }
  for (size_t i = 0; ok && i < records.size(); ++i) {
    const Record& r = records[i];
    LibraryRecordContents contents{};
    std::memcpy(contents.name, r.name.c_str(), 6);
    contents.name[6] = '\0';
    contents.first_wavenumber = r.grid.first_wavenumber;
    contents.last_wavenumber = r.grid.last_wavenumber;
    contents.comment = r.comment.c_str();
    contents.ordinates = r.grid.ordinates.data();
    contents.point_count = static_cast<int16_t>(r.grid.ordinates.size());
    ok = write_library_record(output, contents) == 0;
  }
  if (dos_close(output) != 0) ok = false;
  if (!ok) {
    if (append || !exists) say(std::string("dlbbuild: writing failed: ") + dos_error_text(dos_last_error()) + "\n");
    dos_delete(temp_name.c_str());
    return false;
  }
  // Into place: the old library is kept aside until the new one has its name.
  dos_delete(kept_name.c_str());
  if (exists && dos_rename(final_name.c_str(), kept_name.c_str()) != 0) ok = false;
  if (ok && dos_rename(temp_name.c_str(), final_name.c_str()) != 0) {
    if (exists) dos_rename(kept_name.c_str(), final_name.c_str());
    ok = false;
  }
  if (!ok) {
    say(std::string("dlbbuild: cannot replace ") + host_library + ": " + dos_error_text(dos_last_error()) + "\n");
    dos_delete(temp_name.c_str());
    return false;
  }
  if (exists) dos_delete(kept_name.c_str());
  return true;
}

bool valid_library_name(const std::string& file_name) {
  size_t dot = file_name.find('.');
  if (dot == std::string::npos || dot == 0 || dot > 8 || file_name.size() - dot - 1 > 3) return false;
  for (char c : file_name)
    if (c == ' ' || c == ',' || c == '\\' || c == '/' || c == '*' || c == '?') return false;
  std::string extension = file_name.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension == "DLB" && file_name.find('.', dot + 1) == std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  platform_init();
  bool append = false;
  std::string library;
  std::vector<Input> inputs;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      say(USAGE);
      return 0;
    } else if (arg == "--append") {
      append = true;
    } else if (arg == "--name" || arg == "--comment") {
      if (i + 1 >= argc || inputs.empty()) {
        say("dlbbuild: " + arg + " needs a value and belongs after a spectrum file\n" + USAGE);
        return 1;
      }
      (arg == "--name" ? inputs.back().name : inputs.back().comment) = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      say("dlbbuild: unknown option " + arg + "\n" + USAGE);
      return 1;
    } else if (library.empty()) {
      library = arg;
    } else {
      inputs.push_back(Input{arg, "", ""});
    }
  }
  if (library.empty() || inputs.empty()) {
    say(USAGE);
    return 1;
  }
  if (!valid_library_name(std::filesystem::path(library).filename().string())) {
    say("dlbbuild: " + library + ": the library needs a DOS name ending in .DLB (such as NIST.DLB)\n");
    return 1;
  }

  allocate_slots();
  std::vector<Record> records;
  for (const Input& input : inputs) {
    Record record;
    if (!read_input(input, record)) return 1;
    records.push_back(std::move(record));
  }
  number_repeated_names(records);
  if (!write_library(library, append, records)) return 1;
  say("dlbbuild: " + std::to_string(records.size()) + " spectra written to " + library + "\n");
  return 0;
}
