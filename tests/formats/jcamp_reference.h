// Runs the reference JCAMP-DX parser (jcampconverter, installed by
// scripts/setup_jcamp_reference.sh in the folder TELVAN_JCAMP_REFERENCE
// names) on one host file and reads back what it decoded.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// The Node script prints "key value" lines ending with "points", then one "x y" line per ordinate;
// run_reference parses that text into a Reference. jcamp_reference_folder supplies the folder it
// runs in, and shell_quoted protects both paths on the command line.
struct Reference {
  double first_x = 0, last_x = 0, delta_x = 0, y_factor = 1;
  bool has_min = false, has_max = false;
  double min_y = 0, max_y = 0;
  std::string units;
  std::vector<double> x, y;
};

inline std::string shell_quoted(const std::string& s) {
  std::string q = "'";
  // A single quote cannot be escaped inside single quotes, so it closes the string, adds \' and
  // reopens it: a'b becomes 'a'\''b'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline bool run_reference(const std::string& folder, const std::string& file, Reference& r) {
  // After the cd, a relative file name would resolve against folder, not the caller's directory.
  std::string command = "cd " + shell_quoted(folder) + " && node jcamp_reference.mjs " +
                        shell_quoted(file) + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  std::map<std::string, std::string> info;
  char line[512];
  size_t points = 0;
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string l(line);
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    // Testing the key as well as the count ends the header even when "points" is 0.
    if (points == 0 && info.count("points") == 0) {
      size_t blank = l.find(' ');
      std::string key = l.substr(0, blank);
      info[key] = blank == std::string::npos ? "" : l.substr(blank + 1);
      if (key == "points") points = std::strtoul(info[key].c_str(), nullptr, 10);
      continue;
    }
    char* end = nullptr;
    r.x.push_back(std::strtod(l.c_str(), &end));
    r.y.push_back(std::strtod(end, nullptr));
  }
  // A failed command or a truncated table gives false, with r possibly part filled.
  if (pclose(pipe) != 0 || r.y.size() != points || points == 0) return false;
  auto number = [&](const char* key, bool* has, double& out) {
    const std::string& v = info[key];
    // An absent value keeps the field's default, so y_factor stays 1 and has_min stays false.
    if (v == "none" || v.empty()) return;
    out = std::strtod(v.c_str(), nullptr);
    if (has) *has = true;
  };
  number("firstX", nullptr, r.first_x);
  number("lastX", nullptr, r.last_x);
  number("deltaX", nullptr, r.delta_x);
  number("yFactor", nullptr, r.y_factor);
  number("minY", &r.has_min, r.min_y);
  number("maxY", &r.has_max, r.max_y);
  r.units = info["yUnits"];
  return true;
}

// The reference's folder, or nullptr when the environment names none.
inline const char* jcamp_reference_folder() {
  const char* folder = std::getenv("TELVAN_JCAMP_REFERENCE");
  if (folder == nullptr) return nullptr;
  std::string script = std::string(folder) + "/jcamp_reference.mjs";
  // Opening the script proves it readable, not merely named.
  FILE* probe = std::fopen(script.c_str(), "r");
  if (probe == nullptr) return nullptr;
  std::fclose(probe);
  return folder;
}

}  // namespace
