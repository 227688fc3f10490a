// dlbbuild: writes a DLB spectral library from spectrum files the program
// reads (PE SP, JCAMP-DX). Each spectrum is read once through the program's
// own readers at its full resolution, so the library holds what the program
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
    "spectrum is read once by the program's own readers at its full resolution\n"
    "and stored as transmittance on the 1..255 scale, with its own point count.\n"
    "A record holds at most 32767 points: a longer spectrum is resampled over\n"
    "its whole range onto 32767 evenly spaced points, each the mean of the\n"
    "file's ordinates nearest to it, so its bands keep their place.\n"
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

// Width of a record name. default_name, read_input, number_repeated_names and write_library use
// the literal 6 for the same width, so a change here has to reach them too.
constexpr size_t MAX_NAME = 6;
constexpr size_t MAX_COMMENT = 72;

// A record name is what the list screens show in one column: one to six
// printable characters.
bool valid_record_name(const std::string& name) {
  // An empty name is refused here, so an empty Input::name can stand for "no --name was given".
  if (name.empty() || name.size() > MAX_NAME) return false;
  for (char c : name)
    if (!std::isprint(static_cast<unsigned char>(c))) return false;
  return true;
}

// A comment is one line of the list screens and of the record.
bool printable_text(const std::string& text) {
  // Tabs and line breaks fail this test, while empty text passes. The cast matters because isprint
  // is undefined for a negative char value.
  for (char c : text)
    if (!std::isprint(static_cast<unsigned char>(c))) return false;
  return true;
}

// One spectrum as the command line gives it. main sets host_path first and the other two when an
// option follows; a field left empty makes read_input take its default from the file.
struct Input {
  std::string host_path;
  std::string name;
  std::string comment;
};

// ---- host paths as DOS paths ---------------------------------------------------

// Maps drive C: to the file's folder and finds the DOS name (an 8.3 name or
// its alias) that the layer gives the file.
bool dos_name_of(const std::string& host_path, std::string& dos_path) {
  // Made absolute so that even a bare file name such as acetone.jdx has a parent folder to map.
  std::filesystem::path path = std::filesystem::absolute(host_path).lexically_normal();
  std::string map = "C=" + path.parent_path().string();
  // The mapping stays in force after the return, and dos_path means this file just as long as C:
  // points to this folder. The next call maps C: again, so one file must be read completely before
  // the next is looked up.
  dos_set_drive_map(map.c_str());
  DosFind found{};
  if (dos_find_first("C:\\*.*", FA_RDONLY | FA_HIDDEN | FA_ARCH, &found) != 0) return false;
  do {
    std::string candidate = std::string("C:\\") + found.name;
    char host[1024];
    // Each entry is translated back to its host path and compared by file name, which finds the
    // file whatever DOS name it was given. The comparison heeds case: Acetone.jdx does not match
    // acetone.jdx.
    if (dos_host_path(candidate.c_str(), host, sizeof host) &&
        std::filesystem::path(host).filename() == path.filename()) {
      // The loop is left before the search has run out, so the search is closed by hand.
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

// Builds one record. The DOS name comes first because the readers take DOS paths. When this
// returns false the message has been printed and the record may be half filled, so main must drop
// it.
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
  // Padded to exactly six characters, "ACE" to "ACE   ", because write_library copies six bytes
  // without looking at the length. It also makes names comparable in number_repeated_names.
  record.name.resize(6, ' ');
  record.comment = input.comment;
  if (record.comment.empty()) {
    // The title starts zeroed and the result of the call is not used: an empty title is what leads
    // to the file name without its extension. An explicit --comment "" also ends up here.
    char title[256] = {};
    check_spectrum_file(dos_path.c_str(), title);
    record.comment = title[0] != '\0' ? title : std::filesystem::path(input.host_path).stem().string();
  }
  // A long comment is no error, whether it comes from --comment or from the title: the first 72
  // characters are kept and the warning quotes them.
  if (record.comment.size() > MAX_COMMENT) {
    say("dlbbuild: warning: the comment of " + input.host_path + " is cut to " + std::to_string(MAX_COMMENT) +
        " characters: \"" + record.comment.substr(0, MAX_COMMENT) + "\"\n");
    record.comment.resize(MAX_COMMENT);
  }
  return true;
}

// Names taken from file names can repeat (acetone.jdx and acetonitrile.jdx
// both give ACETON); the list screens show the name beside the comment, so
// each repeat gets a number at its end: ACETON, ACETO2, ACETO3 ...
void number_repeated_names(std::vector<Record>& records) {
  // Names given with --name are entered first, wherever they stand on the command line, so a name
  // made from a file name gives way to them. They are not changed themselves, even when two are
  // equal.
  std::set<std::string> used;
  for (const Record& r : records)
    if (!r.named_by_file) used.insert(r.name);
  for (Record& r : records) {
    if (!r.named_by_file) continue;
    std::string name = r.name;
    // The number replaces as many characters as it has digits, so the length stays six: ACETON
    // becomes ACETO2 at n = 2 and ACET10 at n = 10. The limit keeps n to five digits, which leaves
    // one character of the name. Padding counts as characters: "ACE   " becomes "ACE  2".
    for (int n = 2; used.count(name) != 0 && n < 100000; ++n) {
      const std::string number = std::to_string(n);
      name = r.name.substr(0, 6 - number.size()) + number;
    }
    r.name = name;
    used.insert(name);
  }
}

// ---- writing ---------------------------------------------------------------------

enum class Copied { done, not_a_library, write_failed };

// Copies the old library, header included, to the start of the output, so write_library adds no
// header of its own when appending. error is set only together with write_failed.
Copied copy_existing(const char* library, int output, int& error) {
  int input = dos_open(library, DOS_READ);
  if (input < 0) return Copied::not_a_library;
  char header[8] = {};
  // Setting bit 0x20 turns a capital letter into its small one ('D' 0x44 becomes 'd' 0x64), so
  // DISP is accepted in either case.
  bool is_library = read_text_line(input, header, 4) == 4 && (header[0] | 0x20) == 'd' &&
                    (header[1] | 0x20) == 'i' && (header[2] | 0x20) == 's' && (header[3] | 0x20) == 'p';
  if (!is_library) {
    dos_close(input);
    return Copied::not_a_library;
  }
  // The header check has moved the read position; without going back the copy would lack its
  // beginning.
  dos_seek(input, 0, DOS_SEEK_SET);
  Copied result = Copied::done;
  std::vector<uint8_t> buffer(1 << 16);
  int got;
  while (result == Copied::done && (got = dos_read(input, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
    // A short count is a failure too, as on a full disk. The error is fetched at once, before
    // dos_close can replace it.
    if (dos_write(output, buffer.data(), static_cast<unsigned>(got)) != got) {
      error = dos_last_error();
      result = Copied::write_failed;
    }
  }
  dos_close(input);
  return result;
}

// Builds the new library in DLBBUILD.$$$ in the same folder and swaps it in by renaming. Until
// that file is written and closed, an existing library is at most read. Without --append its
// records are not carried over.
bool write_library(const std::string& host_library, bool append, const std::vector<Record>& records) {
  std::filesystem::path path = std::filesystem::absolute(host_library).lexically_normal();
  std::string map = "D=" + path.parent_path().string();
  dos_set_drive_map(map.c_str());
  std::string final_name = "D:\\" + path.filename().string();
  const std::string temp_name = "D:\\DLBBUILD.$$$";
  const std::string kept_name = "D:\\DLBBUILD.OLD";
  // Decides whether --append has something to copy, what a failure message says and whether an old
  // file must be moved aside. With --append and no library yet, a new one is begun with a fresh
  // header.
  bool exists = dos_get_attributes(final_name.c_str()) >= 0;

  int output = dos_create(temp_name.c_str(), FA_ARCH);
  if (output < 0) {
    say(std::string("dlbbuild: cannot write in ") + path.parent_path().string() + ": " +
        dos_error_text(dos_last_error()) + "\n");
    return false;
  }
  // Each failure is said once, with the error of the call that failed
  // (the clean-up after it would replace the error).
  int error = DOS_OK;
  bool ok = true;
  if (append && exists) {
    const Copied copied = copy_existing(final_name.c_str(), output, error);
    if (copied == Copied::not_a_library) {
      say("dlbbuild: " + host_library + " is not a library to append to (it does not begin with DISP); nothing was changed\n");
      dos_close(output);
      dos_delete(temp_name.c_str());
      return false;
    }
    ok = copied == Copied::done;
  } else {
    ok = write_library_header(output) == 0;
    if (!ok) error = dos_last_error();
  }
  for (size_t i = 0; ok && i < records.size(); ++i) {
    const Record& r = records[i];
    LibraryRecordContents contents{};
    // Relies on the padding done in read_input. The comment and ordinates below are pointers into
    // r, which stays unchanged until the record is written.
    std::memcpy(contents.name, r.name.c_str(), 6);
    contents.name[6] = '\0';
    contents.first_wavenumber = r.grid.first_wavenumber;
    contents.last_wavenumber = r.grid.last_wavenumber;
    contents.comment = r.comment.c_str();
    contents.ordinates = r.grid.ordinates.data();
    // The cast cannot overflow: read_full_resolution makes at most RECORD_POINTS_MAX ordinates,
    // 32767, the largest int16_t.
    contents.point_count = static_cast<int16_t>(r.grid.ordinates.size());
    ok = write_library_record(output, contents) == 0;
    if (!ok) error = dos_last_error();
  }
  // dos_close stands first in the condition so that it runs after a failed write as well; "&& ok"
  // then keeps the earlier error from being replaced.
  if (dos_close(output) != 0 && ok) {
    ok = false;
    error = dos_last_error();
  }
  if (!ok) {
    say("dlbbuild: writing " + host_library + " failed: " + dos_error_text(error) + "; " +
        (exists ? "the library is left as it was" : "no library was written") + "\n");
    dos_delete(temp_name.c_str());
    return false;
  }
  // Into place: the old library is kept aside until the new one has its name.
  dos_delete(kept_name.c_str());
  // Moving the old library aside frees its name for the new one. If this fails, the old file still
  // has its name and the next rename is skipped.
  if (exists && dos_rename(final_name.c_str(), kept_name.c_str()) != 0) {
    ok = false;
    error = dos_last_error();
  }
  if (ok && dos_rename(temp_name.c_str(), final_name.c_str()) != 0) {
    ok = false;
    error = dos_last_error();
    // Gives the old library its name back. The error was saved a line earlier, so the message
    // tells why the swap failed and not how this rename went.
    if (exists) dos_rename(kept_name.c_str(), final_name.c_str());
  }
  if (!ok) {
    say(std::string("dlbbuild: cannot replace ") + host_library + ": " + dos_error_text(error) +
        "; the library is left as it was\n");
    dos_delete(temp_name.c_str());
    return false;
  }
  if (exists) dos_delete(kept_name.c_str());
  return true;
}

// The position of the dot is the length of the part before it: NIST.DLB has its dot at 4 and three
// characters after it. The extension may be in small letters.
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

// Works in stages, so that a mistake is found before anything is written: the arguments, then the
// library's name and folder, then reading the spectra, and writing last.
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
      // The value is taken as it stands, even if it begins with a dash. It belongs to the latest
      // spectrum, and a repeated option replaces the earlier value.
      const std::string value = argv[++i];
      if (arg == "--name" && !valid_record_name(value)) {
        say("dlbbuild: --name \"" + value + "\": a record name has one to six printable characters\n");
        return 1;
      }
      if (arg == "--comment" && !printable_text(value)) {
        say("dlbbuild: --comment: a comment is one line of printable characters\n");
        return 1;
      }
      (arg == "--name" ? inputs.back().name : inputs.back().comment) = value;
    } else if (arg.size() > 1 && arg[0] == '-') {
      say("dlbbuild: unknown option " + arg + "\n" + USAGE);
      return 1;
    } else if (library.empty()) {
      // The first plain argument is the library and later ones are spectra, so their order
      // matters. A lone "-" counts as plain.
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

  // Normalised the same way as in write_library, so the folder tested here is the one mapped to D:
  // later.
  const std::filesystem::path folder = std::filesystem::absolute(library).lexically_normal().parent_path();
  if (!std::filesystem::is_directory(folder)) {
    say("dlbbuild: " + library + ": there is no folder " + folder.string() + "\n");
    return 1;
  }

  allocate_slots();
  std::vector<Record> records;
  // The spectra are held in memory until the last one is read; one that cannot be read ends the
  // run before the output file is created.
  for (const Input& input : inputs) {
    Record record;
    if (!read_input(input, record)) return 1;
    records.push_back(std::move(record));
  }
  // Needs the complete list, since a --name further along can claim a name made from an earlier
  // file.
  number_repeated_names(records);
  if (!write_library(library, append, records)) return 1;
  say("dlbbuild: " + std::to_string(records.size()) + " spectra written to " + library + "\n");
  return 0;
}
