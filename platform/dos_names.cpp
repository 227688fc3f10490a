// 8.3 names: which host names DOS can show as they are, the ~N aliases of
// the others, the cached listing of each host folder, and wildcard matching.
//
// Aliases are assigned per folder from the host names sorted bytewise: first
// every valid 8.3 name claims its upper-case form (of two names differing
// only in case the first in byte order wins), then every other name gets
// BASENA~N.EXT with the smallest N not yet taken. The same folder therefore
// always gives the same names, in every call and every run.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "platform/dos_internal.h"

namespace dos {
namespace {

bool valid_char(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= 'a' && c <= 'z') return true;
  if (c >= '0' && c <= '9') return true;
  return c && strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// The characters of s that an alias keeps: valid ones upper-cased, refused
// ones as '_', blanks and dots dropped.
std::string alias_chars(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == ' ' || c == '.') continue;
    out += valid_char(c) ? static_cast<char>(toupper(c)) : '_';
  }
  return out;
}

void split_alias_parts(const std::string& host, std::string& base, std::string& ext) {
  size_t first = host.find_first_not_of('.');
  std::string s = first == std::string::npos ? "" : host.substr(first);
  size_t dot = s.rfind('.');
  if (dot == std::string::npos) {
    base = alias_chars(s);
    ext.clear();
  } else {
    base = alias_chars(s.substr(0, dot));
    ext = alias_chars(s.substr(dot + 1)).substr(0, 3);
  }
  if (base.empty()) base = "_";
}

struct CachedListing {
  struct timespec mtime;
  bool trusted;   // read well after the folder last changed
  dev_t dev;
  ino_t ino;
  std::shared_ptr<const Listing> listing;
};
std::map<std::string, CachedListing> cache;

bool same_time(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A symlink stays in the listing only when it ends inside the drive.
bool link_stays_inside(const std::string& path, const std::string& real_root) {
  char real[PATH_MAX];
  if (!realpath(path.c_str(), real)) return false;
  if (real_root == "/") return true;
  size_t n = real_root.size();
  return strncmp(real, real_root.c_str(), n) == 0 && (real[n] == 0 || real[n] == '/');
}

}  // namespace

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool valid_short_name(const std::string& name) {
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string::npos && ext.empty()) return false;
  for (unsigned char c : base)
    if (!valid_char(c)) return false;
  for (unsigned char c : ext)
    if (!valid_char(c)) return false;
  return true;
}

void assign_names(std::vector<Entry>& entries) {
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.host < b.host; });
  std::unordered_set<std::string> taken;
  for (Entry& e : entries) {
    e.dos.clear();
    if (valid_short_name(e.host)) {
      std::string name = upper(e.host);
      if (taken.insert(name).second) e.dos = name;
    }
  }
  // Where each alias stem goes on counting, so that a folder of thousands
  // of similar long names does not try ~1, ~2 ... again for every name. The
  // numbers below a stem's counter are all taken, so this still finds the
  // smallest free number.
  std::unordered_map<std::string, int> next_number;
  for (Entry& e : entries) {
    if (!e.dos.empty()) continue;
    std::string base, ext;
    split_alias_parts(e.host, base, ext);
    base = base.substr(0, 8);
    int& n = next_number[base + "." + ext];
    for (;;) {
      ++n;
      std::string tail = "~" + std::to_string(n);
      std::string name = base.substr(0, 8 - tail.size()) + tail;
      if (!ext.empty()) name += "." + ext;
      if (taken.insert(name).second) {
        e.dos = name;
        break;
      }
    }
  }
}

const Entry* Listing::find(const std::string& dos_name) const {
  auto it = by_dos.find(dos_name);
  return it == by_dos.end() ? nullptr : &entries[it->second];
}

std::shared_ptr<const Listing> listing(const std::string& host_folder, const std::string& real_root) {
  struct stat st;
  if (stat(host_folder.c_str(), &st) != 0) return nullptr;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return nullptr;
  }
  const std::string key = real_root + '\n' + host_folder;
  auto it = cache.find(key);
  if (it != cache.end() && it->second.trusted && same_time(it->second.mtime, st.st_mtim) && it->second.dev == st.st_dev &&
      it->second.ino == st.st_ino)
    return it->second.listing;

  int fd = open(host_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return nullptr;
  }
  auto result = std::make_shared<Listing>();
  while (struct dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = d->d_type;
    if (type == DT_LNK) {
      if (!link_stays_inside(host_folder + "/" + name, real_root)) continue;
      type = DT_UNKNOWN;
    }
    if (type == DT_UNKNOWN) {
      struct stat es;
      if (fstatat(fd, d->d_name, &es, 0) != 0) continue;
      type = S_ISDIR(es.st_mode) ? DT_DIR : S_ISREG(es.st_mode) ? DT_REG : DT_FIFO;
    }
    Kind kind = type == DT_DIR ? Kind::Directory : type == DT_REG ? Kind::File : Kind::Other;
    result->entries.push_back(Entry{name, "", kind, name[0] == '.'});
  }
  closedir(dir);
  assign_names(result->entries);
  result->by_dos.reserve(result->entries.size());
  for (size_t i = 0; i < result->entries.size(); ++i) result->by_dos.emplace(result->entries[i].dos, i);
  if (cache.size() > 256) cache.clear();
  // A folder's time stamp moves in clock ticks of a few milliseconds: a
  // listing read within a tick of the last change could miss a change made
  // in the same tick, so it is read again next time.
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  double age = double(now.tv_sec - st.st_mtim.tv_sec) + (now.tv_nsec - st.st_mtim.tv_nsec) / 1e9;
  cache[key] = CachedListing{st.st_mtim, age > 0.05, st.st_dev, st.st_ino, result};
  return result;
}

void forget_listing(const std::string& host_folder) {
  for (auto it = cache.begin(); it != cache.end();) {
    const std::string& key = it->first;
    size_t cut = key.find('\n');
    if (key.compare(cut + 1, std::string::npos, host_folder) == 0)
      it = cache.erase(it);
    else
      ++it;
  }
}

// Wildcards as DOS matches them: the pattern and the name are laid out as
// 8 + 3 characters; '*' fills the rest of its field with '?', and '?'
// matches any character, including the blank padding.
bool wildcard_match(const std::string& pattern, const std::string& name) {
  if (name == "." || name == "..") return pattern == name || pattern == "*" || pattern == "*.*";
  auto layout = [](const std::string& s, bool is_pattern) {
    std::string fields(11, ' ');
    size_t dot = s.rfind('.');
    if (dot == 0) dot = std::string::npos;
    std::string base = s.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : s.substr(dot + 1);
    auto fill = [&](const std::string& part, size_t at, size_t width) {
      for (size_t i = 0; i < part.size() && i < width; ++i) {
        if (is_pattern && part[i] == '*') {
          for (size_t j = i; j < width; ++j) fields[at + j] = '?';
          return;
        }
        fields[at + i] = part[i];
      }
    };
    fill(upper(base), 0, 8);
    fill(upper(ext), 8, 3);
    return fields;
  };
  std::string p = layout(pattern, true);
  std::string n = layout(name, false);
  for (size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

}  // namespace dos
