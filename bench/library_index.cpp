// The library on a large file: building the index of a 100 000-record
// library (about 370 MB) beside a plain buffered read of the same file, the
// external sort of its index with the modelled 64 KiB heap beside std::sort
// of the same records in memory, and loading one entry (the preview).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/core/core.h"
#include "library/library.h"

namespace {

// Bytes this process has read and written through system calls so far, as
// the kernel counts them: the sort's real traffic, past the handle buffers.
struct IoTraffic {
  int64_t read = 0;
  int64_t written = 0;
};
// Each line of /proc/self/io is a name ending in a colon and a number, so the two extractions
// split it cleanly and the loop ends at end of file. Where the file can't be opened, both counts
// stay 0 and the differences taken from them are 0 too.
IoTraffic io_traffic() {
  IoTraffic t;
  std::ifstream io("/proc/self/io");
  std::string key;
  int64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") t.read = value;
    if (key == "wchar:") t.written = value;
  }
  return t;
}

constexpr int RECORDS = 100000;
constexpr int POINTS = 3601;

// Generated once per process and shared by the benchmarks below through library(). It leaves
// BIG.DLB on drive C: for the reading and indexing runs, and keeps a copy of the finished index in
// memory as input for the two sorts.
struct BigLibrary {
  std::filesystem::path folder;
  int32_t middle_entry = 0;
  std::vector<uint8_t> index_bytes;

  BigLibrary() {
    folder = std::filesystem::temp_directory_path() / ("telvan_bench_library_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    std::string map = "C=" + folder.string();
    dos_set_drive_map(map.c_str());
    std::strcpy(ws.home_dir, "C:");
    allocate_slots();
    static const char* words[] = {"ACETONE", "BENZENE", "ETHANOL", "TOLUENE", "HEXANE", "BUTANOL",
                                  "PROPYL", "METHYL", "ACETATE", "AMIDE", "NITRILE", "PHENOL"};
    // A fixed seed repeats the same sequence of random numbers in each run, so timings from
    // different runs compare like data.
    std::mt19937 random(42);
    std::vector<uint8_t> ordinates(POINTS);
    int handle = dos_create("C:\\BIG.DLB", FA_ARCH);
    write_library_header(handle);
    for (int i = 0; i < RECORDS; ++i) {
      // The remainder is 0 to 254, so an ordinate is 1 to 255 and never 0. With i = 2, point 36
      // gives 254 % 255 + 1 = 255 and point 37 gives 261 % 255 + 1 = 7.
      for (int k = 0; k < POINTS; ++k) ordinates[k] = static_cast<uint8_t>(1 + (k * 7 + i) % 255);
      std::string comment = std::string(words[random() % 12]) + " " + words[random() % 12] + " " +
                            std::to_string(random() % 100000);
      LibraryRecordContents record{};
      std::snprintf(record.name, sizeof record.name, "%06d", i % 1000000);
      record.first_wavenumber = 4000;
      record.last_wavenumber = 400;
      // The record only points at the comment text and the ordinates, so both must stay alive and
      // unchanged until write_library_record returns.
      record.comment = comment.c_str();
      record.ordinates = ordinates.data();
      record.point_count = POINTS;
      // Taken before the record is written, so it is the file position where record 50 000 starts,
      // plus 9. BM_ReadLibraryOneEntry passes it on to read_library.
      if (i == RECORDS / 2) middle_entry = dos_tell(handle) + 9;
      write_library_record(handle, record);
    }
    // Closed before indexing, because build_library_index opens the library by name and needs the
    // complete file.
    dos_close(handle);
    int index = dos_create("C:\\BIG.LDJ", FA_ARCH);
    build_library_index("BIG.DLB", index);
    dos_close(index);
    int in = dos_open("C:\\BIG.LDJ", DOS_READ);
    index_bytes.resize(dos_length(in));
    dos_read(in, index_bytes.data(), index_bytes.size());
    dos_close(in);
  }
  ~BigLibrary() {
    // The overload with an error code reports failure without throwing a filesystem error; an
    // exception leaving a destructor would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

BigLibrary& library() {
  // Built on the first call, not at program start, so a run filtered down to other benchmarks
  // skips the costly generation. Each benchmark calls this ahead of its loop to keep the set-up
  // out of the timing.
  static BigLibrary big;
  return big;
}

void BM_PlainBufferedRead(benchmark::State& state) {
  library();
  std::vector<uint8_t> buffer(64 * 1024);
  int64_t bytes = 0;
  for (auto _ : state) {
    int handle = dos_open("C:\\BIG.DLB", DOS_READ);
    int got;
    while ((got = dos_read(handle, buffer.data(), buffer.size())) > 0) bytes += got;
    dos_close(handle);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PlainBufferedRead)->Unit(benchmark::kMillisecond);

void BM_BuildLibraryIndex(benchmark::State& state) {
  library();
  heap_set_free_bytes(60000);
  int64_t bytes = 0;
  for (auto _ : state) {
    // A first index, as a new library gets: no old one to truncate.
    state.PauseTiming();
    dos_delete("C:\\BENCH.LDJ");
    state.ResumeTiming();
    int index = dos_create("C:\\BENCH.LDJ", FA_ARCH);
    build_library_index("BIG.DLB", index);
    dos_close(index);
    int handle = dos_open("C:\\BIG.DLB", DOS_READ);
    // Counts the library's size, not the index's, so the reported rate can be set directly against
    // BM_PlainBufferedRead.
    bytes += dos_length(handle);
    dos_close(handle);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_BuildLibraryIndex)->Unit(benchmark::kMillisecond);

void BM_SortIndexFile(benchmark::State& state) {
  BigLibrary& big = library();
  heap_set_free_bytes(60000);
  int64_t read = 0, written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Rewritten from memory with the timer stopped, so each sort starts from the same bytes
    // whatever the last one did to the file.
    int source = dos_create("C:\\SORT.LDJ", FA_ARCH);
    dos_write(source, big.index_bytes.data(), big.index_bytes.size());
    dos_close(source);
    int output = dos_create("C:\\SORT.~SR", FA_ARCH);
    // Sampled after the source has been written and closed, which keeps the set-up's own traffic
    // out of the difference.
    const IoTraffic before = io_traffic();
    state.ResumeTiming();
    // The key starts at byte 20 of an entry and is 21 bytes long; BM_StdSortInMemory compares the
    // same range plus one byte.
    sort_index_file("C:\\SORT.LDJ", output, INDEX_ENTRY_SIZE, 20, 21);
    // Closing comes before the second sample, so that bytes still waiting in the handle's buffer
    // are counted as written.
    dos_close(output);
    const IoTraffic after = io_traffic();
    read += after.read - before.read;
    written += after.written - before.written;
  }
  // Averages per sort. Against index_MB they show how often the data moves: a read_MB three times
  // index_MB means the index was read three times over.
  state.counters["read_MB"] = benchmark::Counter(read / 1e6 / state.iterations());
  state.counters["written_MB"] = benchmark::Counter(written / 1e6 / state.iterations());
  state.counters["index_MB"] = benchmark::Counter(big.index_bytes.size() / 1e6);
}
BENCHMARK(BM_SortIndexFile)->Unit(benchmark::kMillisecond);

void BM_StdSortInMemory(benchmark::State& state) {
  BigLibrary& big = library();
  size_t count = big.index_bytes.size() / INDEX_ENTRY_SIZE;
  std::vector<IndexEntry> entries(count);
  for (auto _ : state) {
    state.PauseTiming();
    // Puts the entries back in their starting order, since the previous iteration left them
    // sorted. The copy relies on IndexEntry being plain data of exactly INDEX_ENTRY_SIZE bytes.
    std::memcpy(entries.data(), big.index_bytes.data(), count * INDEX_ENTRY_SIZE);
    state.ResumeTiming();
    std::sort(entries.begin(), entries.end(), [](const IndexEntry& a, const IndexEntry& b) {
      // The key and the byte after it, as the index sort compares them.
      return std::strncmp(reinterpret_cast<const char*>(&a) + 20,
                          reinterpret_cast<const char*>(&b) + 20, 22) < 0;
    });
    benchmark::DoNotOptimize(entries.data());
  }
}
BENCHMARK(BM_StdSortInMemory)->Unit(benchmark::kMillisecond);

void BM_ReadLibraryOneEntry(benchmark::State& state) {
  BigLibrary& big = library();
  heap_set_free_bytes(60000);
  for (auto _ : state) {
    // The entry lies halfway through the file, so any scan from the start to reach it would show
    // in the time.
    read_library(4400, 200, 0, "BIG.DLB", big.middle_entry, 1);
    benchmark::DoNotOptimize(ws.slots[0].samples[0]);
  }
}
BENCHMARK(BM_ReadLibraryOneEntry)->Unit(benchmark::kMicrosecond);

}  // namespace
