// A temporary host folder mapped as drive C: and made current, with the
// headless screen open, for tests of routines that touch files and the
// status line.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "app/file_ops/file_ops.h"
#include "ui/ui.h"

class TestDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/telvan_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    dos_set_drive_map(("C=" + folder).c_str());
    ASSERT_EQ(graphics_open(), GR_OK);
    compute_layout();
    copy_string("C:", ws.home_dir);
    heap_set_free_bytes(60000);
    // Scripted input and its virtual clock: pauses cost no time. A test
    // that waits for input scripts every key it needs.
    script_load_text("");
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string host(const std::string& name) const { return folder + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(host(name), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string read(const std::string& name) const {
    std::ifstream in(host(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(host(name)); }

  std::string folder;
};
