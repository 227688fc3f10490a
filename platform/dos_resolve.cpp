// The one resolver behind every file operation: a DOS path (drive letter
// optional, \ or /, any case, . and ..) becomes a host path inside the
// drive's folder, one component at a time through the folder listings, so
// that exactly the names that list are the names that open. `..` at a
// drive's root stays at the root, and nothing can lead out of the drive.
#include <sys/stat.h>

#include <cerrno>

#include "platform/dos_internal.h"
#include "platform/platform.h"

namespace dos {
namespace {

struct Level {
  std::string dos;
  std::string host;   // host path of this folder
};

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : s) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// "NAME." is "NAME" to DOS; trailing blanks are ignored the same way.
std::string clean(const std::string& part) {
  if (part == "." || part == "..") return part;
  std::string s = part;
  while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
  return upper(s);
}

}  // namespace

std::string Resolved::host_path() const {
  if (is_root()) return host_dir;
  return host_dir + "/" + (entry ? entry->host : name);
}

std::string Resolved::dos_path() const {
  std::string path = std::string(1, static_cast<char>('A' + drive)) + ":\\";
  for (size_t i = 0; i < dos_dir.size(); ++i) path += (i ? "\\" : "") + dos_dir[i];
  if (!is_root()) path += (dos_dir.empty() ? "" : "\\") + (entry ? entry->dos : name);
  return path;
}

Device device_of(const std::string& last_part) {
  std::string base = upper(last_part.substr(0, last_part.find('.')));
  if (base == "NUL") return Device::Nul;
  if (base == "PRN" || base == "LPT1") return Device::Prn;
  return Device::None;
}

int resolve(const char* path, Resolved& out) {
  ensure_init();
  out = Resolved{};
  if (!path) return fail(DOS_EINVAL);
  std::string text = path;
  int index = current_drive();
  if (text.size() >= 2 && text[1] == ':') {
    char c = text[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return fail(DOS_ENOPATH);
    index = c - 'A';
    text = text.substr(2);
  }
  if (!drive_mapped(index)) return fail(DOS_ENOPATH);
  Drive& d = drive(index);
  struct stat st;
  if (stat(d.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    critical_error(CE_NOT_READY, index);
    return fail(DOS_ENOTREADY);
  }
  const std::string& real_root = drive_real_folder(index);
  out.drive = index;

  std::vector<std::string> parts;
  bool absolute = !text.empty() && (text[0] == '\\' || text[0] == '/');
  if (!absolute) parts = d.cwd;
  for (const std::string& p : split(text)) parts.push_back(clean(p));
  if (!parts.empty() && parts.back().empty()) return fail(DOS_ENOENT);

  std::vector<Level> levels;   // folders below the root
  auto folder_of = [&]() { return levels.empty() ? d.folder : levels.back().host; };
  // Walks every part but the last, which stays a name in its folder; `.`
  // and `..` as the last part name the folder they lead to.
  size_t walk = parts.size();
  bool last_is_name = walk > 0 && parts.back() != "." && parts.back() != "..";
  if (last_is_name) --walk;
  for (size_t i = 0; i < walk; ++i) {
    const std::string& p = parts[i];
    if (p.empty() || p == ".") continue;
    if (p == "..") {
      if (!levels.empty()) levels.pop_back();
      continue;
    }
    auto list = listing(folder_of(), real_root);
    if (!list) return fail(errno == EACCES ? DOS_EACCES : DOS_ENOPATH);
    const Entry* e = list->find(p);
    if (!e || e->kind != Kind::Directory) return fail(DOS_ENOPATH);
    levels.push_back(Level{e->dos, folder_of() + "/" + e->host});
  }
  std::string name;
  if (last_is_name) {
    name = parts.back();
  } else if (!levels.empty()) {
    name = levels.back().dos;
    levels.pop_back();
  }
  out.host_dir = folder_of();
  for (const Level& l : levels) out.dos_dir.push_back(l.dos);
  out.name = name;
  if (!name.empty()) {
    out.dir_listing = listing(out.host_dir, real_root);
    if (!out.dir_listing) return fail(errno == EACCES ? DOS_EACCES : DOS_ENOPATH);
    out.entry = out.dir_listing->find(name);
  }
  return 0;
}


}  // namespace dos

bool dos_host_path(const char* dos_path, char* host, int size) {
  dos::Resolved r;
  if (dos::resolve(dos_path, r) != 0) return false;
  std::string path = r.host_path();
  if (!host || size <= 0 || path.size() + 1 > static_cast<size_t>(size)) return false;
  path.copy(host, path.size());
  host[path.size()] = 0;
  return true;
}
