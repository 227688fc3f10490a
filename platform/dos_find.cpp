// Directory search (find first / find next) over the cached folder
// listings, with the attribute rules of DOS: ordinary files always;
// directories, hidden and system files only when asked for; the volume
// label alone with FA_LABEL; `.` and `..` in every folder but a root.
#include <sys/stat.h>

#include <cstring>

#include "platform/dos_internal.h"
#include "platform/platform.h"

using namespace dos;

namespace {

struct Search {
  const DosFind* owner = nullptr;   // the record the search belongs to
  uint64_t used = 0;
  std::shared_ptr<const Listing> listing;
  std::string host_dir;
  std::string pattern;
  int attributes = 0;
  int next = -2;   // -2 ".", -1 "..", then entry indexes
  int current = -1;   // the entry the record names; -1 for `.` and `..`
  int drive = 0;
  bool at_root = true;
};

void fill(DosFind* found, uint8_t attributes, const struct stat* st, const std::string& name) {
  found->attributes = attributes;
  found->time = found->date = 0;
  found->size = 0;
  if (st) {
    time_words(st->st_mtim, &found->time, &found->date);
    if (!(attributes & FA_DIREC)) found->size = st->st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st->st_size);
  }
  size_t n = name.size() < 12 ? name.size() : 12;
  memcpy(found->name, name.c_str(), n);
  found->name[n] = 0;
}

bool wanted(const Entry& e, int attributes) {
  if (e.kind == Kind::Other) return false;   // sockets, pipes, devices
  if (e.kind == Kind::Directory && !(attributes & FA_DIREC)) return false;
  if (e.hidden && !(attributes & FA_HIDDEN)) return false;
  return true;
}

// Advances to the next match; 0 with the record filled, or -1 at the end.
int step(Search& s, DosFind* found) {
  if (s.next < 0) {
    bool dots = !s.at_root && (s.attributes & FA_DIREC);
    while (s.next < 0) {
      const char* name = s.next == -2 ? "." : "..";
      ++s.next;
      s.current = -1;
      if (dots && wildcard_match(s.pattern, name)) {
        struct stat st;
        std::string folder = name[1] ? s.host_dir + "/.." : s.host_dir;
        fill(found, FA_DIREC, stat(folder.c_str(), &st) == 0 ? &st : nullptr, name);
        return 0;
      }
    }
  }
  const auto& entries = s.listing->entries;
  while (s.next < static_cast<int>(entries.size())) {
    const Entry& e = entries[s.next++];
    if (!wanted(e, s.attributes) || !wildcard_match(s.pattern, e.dos)) continue;
    std::string host = s.host_dir + "/" + e.host;
    struct stat st;
    if (stat(host.c_str(), &st) != 0) continue;   // gone since the listing was read
    fill(found, attributes_of(e, host, &st), &st, e.dos);
    s.current = s.next - 1;
    return 0;
  }
  return -1;
}

// Searches live in a small pool owned by the layer: a program that leaves a
// search unfinished (as DOS programs do) costs nothing, and a record that
// was copied or never started cannot reach a search that is not its own.
constexpr int POOL_SIZE = 32;
Search pool[POOL_SIZE];
uint64_t use_counter = 0;

Search* search_of(const DosFind* found) {
  for (Search& s : pool)
    if (found->state == &s && s.owner == found) return &s;
  return nullptr;
}

Search* take_search(DosFind* found) {
  Search* chosen = search_of(found);
  if (!chosen) {
    chosen = &pool[0];
    for (Search& s : pool) {
      if (!s.owner) {
        chosen = &s;
        break;
      }
      if (s.used < chosen->used) chosen = &s;
    }
  }
  *chosen = Search{};
  chosen->owner = found;
  chosen->used = ++use_counter;
  found->state = chosen;
  return chosen;
}

void end_search(DosFind* found) {
  if (Search* s = search_of(found)) *s = Search{};
  found->state = nullptr;
}

std::string label_name(const std::string& label) {
  if (label.size() <= 8) return label;
  return label.substr(0, 8) + "." + label.substr(8);
}

}  // namespace

int dos_find_first(const char* pattern, int attributes, DosFind* found) {
  if (!found) return fail(DOS_EINVAL);
  end_search(found);
  // "DIR\.." names the entry `..` of DIR, not the folder it leads to.
  std::string text = pattern ? pattern : "";
  size_t cut = text.find_last_of("\\/:");
  std::string last = cut == std::string::npos ? text : text.substr(cut + 1);
  bool dot_entry = last == "." || last == "..";
  if (dot_entry) text = text.substr(0, text.size() - last.size()) + "*.*";
  Resolved r;
  if (resolve(text.c_str(), r) != 0) return -1;
  if (dot_entry) r.name = last;
  if (attributes == FA_LABEL) {
    const std::string& label = drive(r.drive).label;
    if (label.empty()) return fail(DOS_ENOENT);
    fill(found, FA_LABEL, nullptr, label_name(label));
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    time_words(now, &found->time, &found->date);
    return 0;
  }
  if (r.is_root()) return fail(DOS_ENOENT);
  if (!r.dir_listing) return fail(DOS_ENOPATH);
  Search* s = take_search(found);
  s->listing = r.dir_listing;
  s->host_dir = r.host_dir;
  s->pattern = r.name;
  s->attributes = attributes;
  s->next = -2;
  s->at_root = r.dos_dir.empty();
  s->drive = r.drive;
  if (step(*s, found) != 0) {
    end_search(found);
    return fail(DOS_ENOENT);
  }
  return 0;
}

int dos_find_next(DosFind* found) {
  if (!found) return fail(DOS_ENOENT);
  Search* s = search_of(found);
  if (s && step(*s, found) == 0) return 0;
  end_search(found);
  return fail(DOS_ENOENT);
}

void dos_find_close(DosFind* found) {
  if (found) end_search(found);
}

int dos_open_found(const DosFind* found, int mode) {
  const Search* s = found ? search_of(found) : nullptr;
  if (!s) return fail(DOS_ENOENT);
  if (s->current < 0) return fail(DOS_EACCES);   // `.` or `..`, a folder
  const Entry& e = s->listing->entries[static_cast<size_t>(s->current)];
  Resolved r;
  r.drive = s->drive;
  r.host_dir = s->host_dir;
  r.name = e.dos;
  r.entry = &e;
  r.dir_listing = s->listing;
  return open_resolved(r, mode);
}
