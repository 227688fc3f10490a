// Running the program's command-line tools from the build in a scratch
// folder, with the write-failure switch, and reading what they did.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

struct ToolRun {
  int exit_code;
  std::string output;
  int write_calls;   // write-type calls the tool made (TELVAN_WRITE_CALLS)
};

inline std::string binary_dir() {
  const char* dir = std::getenv("TELVAN_BINARY_DIR");
  return dir && *dir ? dir : std::filesystem::current_path().string();
}

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void spit(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A scratch folder of the test's own, removed at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("telvan_faults_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "_" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs build/tools/TOOL with the arguments (already quoted for the shell)
// in folder, input from input_text, with TELVAN_FAIL_WRITE=fail when fail
// is not empty.
inline ToolRun run_tool(const std::string& tool, const std::string& arguments, const std::filesystem::path& folder,
                        const std::string& fail = "", const std::string& environment = "",
                        const std::string& input_text = "") {
  const std::filesystem::path out = folder / ".tool-output";
  const std::filesystem::path in = folder / ".tool-input";
  const std::filesystem::path calls = folder / ".tool-calls";
  spit(in, input_text);
  std::filesystem::remove(calls);
  std::string command = "cd '" + folder.string() + "' && env -u TELVAN_FAIL_WRITE TELVAN_WRITE_CALLS='" +
                        calls.string() + "' " + environment + " ";
  if (!fail.empty()) command += "TELVAN_FAIL_WRITE=" + fail + " ";
  command += "'" + binary_dir() + "/tools/" + tool + "' " + arguments + " < '" + in.string() + "' > '" +
             out.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  ToolRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), 0};
  const std::string counted = slurp(calls);
  run.write_calls = counted.empty() ? 0 : std::atoi(counted.c_str());
  std::filesystem::remove(out);
  std::filesystem::remove(in);
  std::filesystem::remove(calls);
  return run;
}

// A small JCAMP-DX spectrum (eight points) with its title.
inline std::string small_dx_text(const std::string& title) {
  return "##TITLE=" + title +
         "\r\n##JCAMP-DX=4.24\r\n##DATA TYPE=INFRARED SPECTRUM\r\n##XUNITS=1/CM\r\n"
         "##YUNITS=TRANSMITTANCE\r\n##XFACTOR=1.0\r\n##YFACTOR=0.001\r\n##FIRSTX=4000\r\n##LASTX=3930\r\n"
         "##DELTAX=-10\r\n##NPOINTS=8\r\n##FIRSTY=0.900\r\n##XYDATA=(X++(Y..Y))\r\n"
         "4000 900 880 860 700 500 650 820 910\r\n##END=\r\n";
}
