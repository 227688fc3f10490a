// DOS file services against plain libc on the same files, in the same run:
//   - reading a 100 MB file one byte at a time through dos_read_byte, beside
//     getc, fread of one byte, and fread of 64 KiB blocks taken apart byte
//     by byte, over the same file;
//   - find first/next over a folder of 10 000 long host names (every one an
//     alias), beside readdir + stat of the same folder.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr size_t FILE_BYTES = 100u * 1000u * 1000u;
constexpr int FOLDER_FILES = 10000;

// The test data for all the benchmarks here: one large file for the byte readers and one crowded
// folder for the directory walks. The libc baselines reach it through root, the DOS calls through
// drive C:.
struct Scratch {
  std::string root;
  Scratch() {
    // mkdtemp overwrites the six X characters in place, so the template must be a writable array
    // and not a string literal.
    char tmpl[] = "/tmp/telvan_bench_XXXXXX";
    root = mkdtemp(tmpl);
    std::filesystem::create_directories(root + "/many");
    FILE* f = fopen((root + "/BIG.DAT").c_str(), "wb");
    std::vector<unsigned char> block(1 << 20);
    // The shift adds 1 every 512 bytes, so the pattern drifts instead of repeating every 256: byte
    // 0 is 0, while byte 512 is 3584 + 1, which is 1 after the cast.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * 7 + (i >> 9));
    // The size is no multiple of the block: 95 full blocks make 99 614 720 bytes and the last
    // write is cut to 385 280.
    for (size_t done = 0; done < FILE_BYTES; done += block.size())
      fwrite(block.data(), 1, std::min(block.size(), FILE_BYTES - done), f);
    fclose(f);
    for (int i = 0; i < FOLDER_FILES; ++i) {
      // Too long for a DOS name and containing spaces, so the DOS layer has to make up an alias
      // for each file.
      std::string name = root + "/many/Infrared spectrum number " + std::to_string(i) + ".spectrum";
      fclose(fopen(name.c_str(), "wb"));
    }
    std::string map = "C=" + root;
    dos_set_drive_map(map.c_str());
  }
  ~Scratch() { std::filesystem::remove_all(root); }
};

Scratch& scratch() {
  static Scratch s;
  return s;
}

void BM_ReadByte_DosHandle(benchmark::State& state) {
  scratch();
  for (auto _ : state) {
    int h = dos_open("C:\\BIG.DAT", DOS_READ);
    // The sum gives every byte a use, so the loop can't be optimised away. It may pass 32 bits,
    // where unsigned arithmetic simply wraps.
    unsigned sum = 0;
    // An int, so that the negative end mark stays distinct from a byte of 255.
    int c;
    while ((c = dos_read_byte(h)) >= 0) sum += static_cast<unsigned>(c);
    dos_close(h);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FILE_BYTES));
}

void BM_ReadByte_Baseline_getc(benchmark::State& state) {
  std::string path = scratch().root + "/BIG.DAT";
  for (auto _ : state) {
    FILE* f = fopen(path.c_str(), "rb");
    unsigned sum = 0;
    int c;
    while ((c = getc(f)) != EOF) sum += static_cast<unsigned>(c);
    fclose(f);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FILE_BYTES));
}

// Pays for a general fread call on each byte, while libc's own buffering still keeps the system
// calls few.
void BM_ReadByte_Baseline_fread1(benchmark::State& state) {
  std::string path = scratch().root + "/BIG.DAT";
  for (auto _ : state) {
    FILE* f = fopen(path.c_str(), "rb");
    unsigned sum = 0;
    // A single byte is enough here, because the end of the file shows in fread's return value and
    // not in the data.
    unsigned char c;
    while (fread(&c, 1, 1, f) == 1) sum += c;
    fclose(f);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FILE_BYTES));
}

void BM_ReadByte_Baseline_fread(benchmark::State& state) {
  std::string path = scratch().root + "/BIG.DAT";
  std::vector<unsigned char> buf(64 * 1024);
  for (auto _ : state) {
    FILE* f = fopen(path.c_str(), "rb");
    unsigned sum = 0;
    size_t n;
    // Reads 1525 full blocks and a last one of 57 600 bytes; the next call returns 0 and ends the
    // loop.
    while ((n = fread(buf.data(), 1, buf.size(), f)) > 0) {
      for (size_t i = 0; i < n; ++i) {
        sum += buf[i];
        benchmark::ClobberMemory();   // one byte handled at a time, as the readers do
      }
    }
    fclose(f);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FILE_BYTES));
}

void BM_Find_DosAliases(benchmark::State& state) {
  scratch();
  for (auto _ : state) {
    DosFind f;
    int count = 0;
    for (int rc = dos_find_first("C:\\MANY\\*.*", 0x37, &f); rc == 0; rc = dos_find_next(&f)) ++count;
    // The two extra matches are the folder's . and .. entries. The check keeps a walk that missed
    // files from being reported as a fast one.
    if (count != FOLDER_FILES + 2) state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * FOLDER_FILES);
}

void BM_Find_Baseline_readdir_stat(benchmark::State& state) {
  std::string folder = scratch().root + "/many";
  for (auto _ : state) {
    DIR* d = opendir(folder.c_str());
    int count = 0;
    while (struct dirent* e = readdir(d)) {
      struct stat st;
      std::string path = folder + "/" + e->d_name;
      // Looks up each name's details, as a DOS find must to fill in its result, so the two walks
      // do comparable work.
      if (stat(path.c_str(), &st) == 0) ++count;
    }
    closedir(d);
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * FOLDER_FILES);
}

}  // namespace

BENCHMARK(BM_ReadByte_DosHandle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadByte_Baseline_getc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadByte_Baseline_fread1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadByte_Baseline_fread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Find_DosAliases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Find_Baseline_readdir_stat)->Unit(benchmark::kMillisecond);
