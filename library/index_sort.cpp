// External sort of index files: records are distributed into one bucket file
// per key byte in home_dir, and the buckets are merged in byte order — each
// sorted in memory when it fits, appended as it is when its records arrived
// in order, or distributed again at the first position where they differ.
//
// Sections: key comparison; bucket files; distribution; merge; the entry.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "library/library.h"


namespace {

constexpr int NO_DIFFERENCE = INT_MAX;

// ---- key comparison --------------------------------------------------------

// The key and the byte after it, unsigned, ending at the first NUL of either.
int compare_keys(const uint8_t* a, const uint8_t* b, int key_offset, int key_length) {
  for (int i = 0; i <= key_length; ++i) {
    int x = a[key_offset + i];
    int y = b[key_offset + i];
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

// Exchange sort: record k is exchanged with record i whenever its key is
// smaller. Not stable (B1 B2 A becomes A B2 B1), which callers accept.
void exchange_sort(uint8_t* records, int count, int record_size, int key_offset, int key_length) {
  std::vector<uint8_t> spare(record_size);
  for (int i = 0; i + 1 < count; ++i) {
    uint8_t* ri = records + static_cast<size_t>(i) * record_size;
    for (int k = i + 1; k < count; ++k) {
      uint8_t* rk = records + static_cast<size_t>(k) * record_size;
      if (compare_keys(rk, ri, key_offset, key_length) < 0) {
        std::memcpy(spare.data(), ri, record_size);
        std::memcpy(ri, rk, record_size);
        std::memcpy(rk, spare.data(), record_size);
      }
    }
  }
}

// ---- bucket files ----------------------------------------------------------

struct Bucket {
  bool used = false;
  bool open_this_chunk = false;
  int first_difference = NO_DIFFERENCE;
  bool in_order = true;
};

void bucket_name(char* out, int size, int character, int position) {
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".~%.2i", position);
  std::snprintf(out, size, "%s\\%.8i%s", work_folder(), character, suffix);
}

void delete_buckets(const Bucket* buckets, int from, int position) {
  char name[96];
  for (int c = from; c < 256; ++c) {
    if (!buckets[c].used) continue;
    bucket_name(name, sizeof name, c, position);
    dos_delete(name);
  }
}

// Records of the later arrival L against the earlier E of the same bucket.
void note_arrival(Bucket& bucket, const uint8_t* later, const uint8_t* earlier, int key_offset,
                  int key_length, int position) {
  // A key that ended at the distribution position has nothing after it to
  // order by: its bucket keeps arrival order.
  if (later[key_offset + position] == 0) return;
  for (int d = 1; d <= key_length - position; ++d) {
    int l = later[key_offset + position + d];
    int e = earlier[key_offset + position + d];
    if (l != e) {
      if (l < e) bucket.in_order = false;
      bucket.first_difference = std::min(bucket.first_difference, d);
      return;
    }
    if (l == 0) return;
  }
}

// A record buffer from the modelled heap, or one record when none is left.
struct RecordBuffer {
  uint8_t* data = nullptr;
  int capacity = 0;
  bool from_heap = false;
  std::vector<uint8_t> fallback;

  RecordBuffer(int record_size) {
    int n = memory_budget(static_cast<int32_t>(heap_free_bytes()), record_size);
    if (n > 0) data = static_cast<uint8_t*>(heap_alloc(static_cast<unsigned>(n) * record_size));
    if (data != nullptr) {
      capacity = n;
      from_heap = true;
    } else {
      fallback.resize(record_size);
      data = fallback.data();
      capacity = 1;
    }
  }
  ~RecordBuffer() { release(); }
  void release() {
    if (from_heap) heap_release(data);
    from_heap = false;
    data = nullptr;
  }
};

bool read_exact(int handle, void* buffer, int bytes) {
  if (bytes == 0) return true;
  int got = dos_read(handle, buffer, static_cast<unsigned>(bytes));
  return got == bytes;
}

bool write_exact(int handle, const void* buffer, int bytes) {
  if (bytes == 0) return true;
  int put = dos_write(handle, buffer, static_cast<unsigned>(bytes));
  return put == bytes;
}

// ---- distribution ----------------------------------------------------------

// Appends the records of one chunk to their buckets, bucket by bucket, in
// arrival order. false on a failed open or write.
bool append_chunk(Bucket* buckets, const uint8_t* records, int count, int record_size,
                  int key_offset, int position, std::vector<bool>& created) {
  char name[96];
  for (int c = 0; c < 256; ++c) {
    if (!buckets[c].open_this_chunk) continue;
    buckets[c].open_this_chunk = false;
    bucket_name(name, sizeof name, c, position);
    // A bucket left behind by an interrupted sort is emptied by its creation.
    int handle = created[c] ? dos_open(name, DOS_WRITE | DOS_APPEND) : dos_create(name, FA_ARCH);
    if (handle < 0) return false;
    created[c] = true;
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
      const uint8_t* record = records + static_cast<size_t>(i) * record_size;
      if (record[key_offset + position] == c) ok = write_exact(handle, record, record_size);
    }
    if (dos_close(handle) != 0) ok = false;
    if (!ok) return false;
  }
  return true;
}

bool distribute(int source, Bucket* buckets, int record_size, int key_offset, int key_length,
                int position) {
  RecordBuffer buffer(record_size);
  std::vector<uint8_t> last(static_cast<size_t>(256) * record_size);
  std::vector<bool> created(256, false);
  int32_t records_left = dos_length(source) / record_size;
  while (records_left > 0) {
    int count = static_cast<int>(std::min<int32_t>(buffer.capacity, records_left));
    if (!read_exact(source, buffer.data, count * record_size)) return false;
    records_left -= count;
    for (int i = 0; i < count; ++i) {
      const uint8_t* record = buffer.data + static_cast<size_t>(i) * record_size;
      int c = record[key_offset + position];
      uint8_t* previous = last.data() + static_cast<size_t>(c) * record_size;
      if (buckets[c].used)
        note_arrival(buckets[c], record, previous, key_offset, key_length, position);
      buckets[c].used = true;
      buckets[c].open_this_chunk = true;
      std::memcpy(previous, record, record_size);
    }
    if (!append_chunk(buckets, buffer.data, count, record_size, key_offset, position, created))
      return false;
  }
  return true;
}

// ---- merge -----------------------------------------------------------------

bool copy_bucket(int bucket, int output, int32_t size, int record_size) {
  RecordBuffer buffer(record_size);
  int32_t left = size / record_size;
  while (left > 0) {
    int count = static_cast<int>(std::min<int32_t>(buffer.capacity, left));
    if (!read_exact(bucket, buffer.data, count * record_size)) return false;
    if (!write_exact(output, buffer.data, count * record_size)) return false;
    left -= count;
  }
  return true;
}

// Merges one bucket into the output; the bucket file is gone afterwards.
bool merge_bucket(const Bucket& bucket, int c, int capacity, int output, int record_size,
                  int key_offset, int key_length, int position) {
  char name[96];
  bucket_name(name, sizeof name, c, position);
  int handle = dos_open(name, DOS_READ);
  if (handle < 0) return false;
  int32_t size = dos_length(handle);
  int32_t count = size / record_size;
  uint8_t* records = nullptr;
  if (count <= capacity && size < 65536 && size > 0)
    records = static_cast<uint8_t*>(heap_alloc(static_cast<unsigned>(size)));
  bool ok;
  if (records != nullptr) {
    ok = read_exact(handle, records, static_cast<int>(count * record_size));
    if (ok) {
      exchange_sort(records, static_cast<int>(count), record_size, key_offset, key_length);
      ok = write_exact(output, records, static_cast<int>(count * record_size));
    }
    heap_release(records);
    dos_close(handle);
    dos_delete(name);
  } else if (!bucket.in_order && bucket.first_difference != NO_DIFFERENCE) {
    dos_close(handle);
    ok = sort_index_file(name, output, record_size, key_offset, key_length,
                         position + bucket.first_difference) == 0;
    dos_delete(name);
  } else {
    ok = copy_bucket(handle, output, size, record_size);
    dos_close(handle);
    dos_delete(name);
  }
  return ok;
}

}  // namespace

// ---- the entry ---------------------------------------------------------------

int sort_index_file(const char* source, int output_handle, int record_size, int key_offset,
                    int key_length, int position) {
  int input = dos_open(source, DOS_READ);
  if (input < 0) {
    show_status(LIGHTCYAN, LIGHTRED, dos_error_text(dos_last_error()));
    dos_delete(source);
    pause_seconds(1);
    return -2;
  }
  Bucket buckets[256];
  if (!distribute(input, buckets, record_size, key_offset, key_length, position)) {
    // The source is kept: nothing of it has reached the output yet.
    dos_close(input);
    delete_buckets(buckets, 0, position);
    return -1;
  }
  dos_close(input);
  dos_delete(source);

  int capacity = memory_budget(static_cast<int32_t>(heap_free_bytes()), record_size);
  if (capacity < 1) capacity = 1;
  for (int c = 0; c < 256; ++c) {
    if (!buckets[c].used) continue;
    if (!merge_bucket(buckets[c], c, capacity, output_handle, record_size, key_offset, key_length,
                      position)) {
      delete_buckets(buckets, c + 1, position);
      return -1;
    }
  }
  return 0;
}
