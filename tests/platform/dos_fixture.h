// A scratch drive map for the DOS service tests: C: and D: are fresh
// folders, F: is mapped to a folder that does not exist (a drive that is
// not ready). Critical errors raised during a test are recorded.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

class DosDrives : public ::testing::Test {
 protected:
  static inline std::vector<std::pair<int, int>> critical_errors;
  std::string root;

  static void record_critical(int code, int device) { critical_errors.emplace_back(code, device); }

  void SetUp() override {
    char tmpl[] = "/tmp/telvan_dos_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    std::filesystem::create_directories(root + "/c");
    std::filesystem::create_directories(root + "/d");
    std::string map = "C=" + root + "/c;D=" + root + "/d;F=" + root + "/missing";
    dos_set_drive_map(map.c_str());
    critical_errors.clear();
    dos_set_critical_error_handler(record_critical);
  }
  void TearDown() override {
    dos_set_critical_error_handler(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  // Host path of a name under the drive C: folder.
  std::string host(const std::string& relative) const { return root + "/c/" + relative; }
  void write_host(const std::string& relative, const std::string& content) const {
    std::filesystem::create_directories(std::filesystem::path(host(relative)).parent_path());
    std::ofstream(host(relative), std::ios::binary) << content;
  }
  std::string read_host(const std::string& relative) const {
    std::ifstream in(host(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Reads a whole file through a DOS handle ("" and -1 open result -> "<fail>").
  static std::string read_dos(const char* path) {
    int h = dos_open(path, DOS_READ);
    if (h < 0) return "<fail>";
    std::string out;
    char buf[256];
    int n;
    while ((n = dos_read(h, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    dos_close(h);
    return out;
  }
  // Every name a search returns, in order.
  static std::vector<std::string> find_all(const char* pattern, int attributes) {
    std::vector<std::string> names;
    DosFind f;
    for (int rc = dos_find_first(pattern, attributes, &f); rc == 0; rc = dos_find_next(&f)) names.push_back(f.name);
    return names;
  }
};
