// The format converters TVJ2S (JCAMP-DX to PE SP) and TVS2J (PE SP to
// JCAMP-DX), run as the program runs them: every real JCAMP-DX file becomes
// an SP file that loads with the slot the DX reader gives and holds the
// reference parser's ordinates one for one; round trips keep the
// ordinates; bad input and full disks leave the destination as it was.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "formats_fixture.h"

namespace fs = std::filesystem;

namespace {

std::string shell_quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string host_read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A PE SP file as the test reads it, without the program's code: the
// lines of the header and the 32-bit ordinates after "#DATA".
struct SpFile {
  std::vector<std::string> lines;   // up to and including "#DATA"
  std::vector<int32_t> raw;
  std::string gr(int offset) const {  // line "#GR" + offset
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == "#GR") return lines.at(i + offset);
    return "";
  }
  double gr_number(int offset) const { return std::strtod(gr(offset).c_str(), nullptr); }
};

SpFile parse_sp(const std::string& bytes) {
  SpFile f;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) break;
    std::string line = bytes.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    f.lines.push_back(line);
    at = end + 1;
    if (line == "#DATA") break;
  }
  for (; at + 4 <= bytes.size(); at += 4) {
    uint32_t v = 0;
    for (int b = 0; b < 4; ++b) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + b])) << (8 * b);
    f.raw.push_back(static_cast<int32_t>(v));
  }
  return f;
}

// What jcampconverter 10.0.2 decodes from a file (tests/formats/jcamp_reference.mjs).
struct Reference {
  std::map<std::string, std::string> info;
  std::vector<double> x, y;
};

bool run_reference(const std::string& file, Reference& r) {
  const char* folder = std::getenv("TELVAN_JCAMP_REFERENCE");
  std::string command = "cd " + shell_quoted(folder) + " && node jcamp_reference.mjs " +
                        shell_quoted(file) + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char line[512];
  size_t points = 0;
  bool in_points = false;
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string l(line);
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    if (!in_points) {
      size_t blank = l.find(' ');
      std::string key = l.substr(0, blank);
      r.info[key] = blank == std::string::npos ? "" : l.substr(blank + 1);
      if (key == "points") {
        points = std::strtoul(r.info[key].c_str(), nullptr, 10);
        in_points = true;
      }
      continue;
    }
    char* end = nullptr;
    r.x.push_back(std::strtod(l.c_str(), &end));
    r.y.push_back(std::strtod(end, nullptr));
  }
  return pclose(pipe) == 0 && points > 0 && r.y.size() == points;
}

bool reference_ready() {
  const char* folder = std::getenv("TELVAN_JCAMP_REFERENCE");
  return folder != nullptr && fs::exists(fs::path(folder) / "jcamp_reference.mjs");
}

// The reference runs on from a stale base after a DUP that follows the Y
// check value in dupinc2.jdx (see real_files_test.cpp); that file is checked
// against the program's own DX reader only.
bool reference_decodes(const fs::path& file) { return file.filename() != "dupinc2.jdx"; }

bool near(double a, double b, double relative) {
  return std::fabs(a - b) <= relative * std::fmax(std::fabs(a), std::fabs(b)) + 1e-300;
}

struct RealFile {
  fs::path path;
  std::string dos_name;   // F01.DX ... in the scratch drive
};

class Converters : public FormatsTest {
 protected:
  void SetUp() override {
    FormatsTest::SetUp();
    dos_fail_nth_write(0, 0);   // the parent's own switch stays off
    const fs::path tools = fs::path(std::getenv("TELVAN_BINARY_DIR")) / "tools";
    for (const char* tool : {"tvj2s", "tvs2j"}) {
      std::string dos = tool == std::string("tvj2s") ? "TVJ2S.EXE" : "TVS2J.EXE";
      fs::copy_file(tools / tool, fs::path(folder()) / dos);
    }
  }

  // Runs a converter the way the program does; the exit code, and the
  // last line it printed in said.
  int run(const char* program, const std::string& source, const std::string& destination,
          std::string* said = nullptr) {
    const std::string exe = std::string("C:\\") + program;
    const char* argv[] = {exe.c_str(), source.c_str(), destination.c_str(), nullptr};
    char line[256] = "";
    const int code = dos_spawn_captured(argv, line, sizeof line);
    if (said) *said = line;
    return code;
  }

  std::vector<RealFile> real_files() {
    std::vector<RealFile> files;
    const fs::path shared = fs::path(std::getenv("TELVAN_SHARED_DATA")) / "jcamp";
    for (const char* sub : {"official", "compression", "nist-ir"}) {
      std::error_code error;
      for (const fs::directory_entry& e : fs::directory_iterator(shared / sub, error))
        if (e.is_regular_file()) files.push_back({e.path(), ""});
    }
    std::sort(files.begin(), files.end(), [](const RealFile& a, const RealFile& b) { return a.path < b.path; });
    for (size_t i = 0; i < files.size(); ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "F%02zu.DX", i + 1);
      files[i].dos_name = name;
      fs::copy_file(files[i].path, fs::path(folder()) / name);
    }
    return files;
  }

  std::string host(const std::string& dos_name) const { return folder() + "/" + dos_name; }

  struct Loaded {
    int16_t result;
    float x_high, x_low;
    std::vector<uint16_t> samples;
  };
  Loaded load(const std::string& name, int16_t high, int16_t low) {
    Loaded l{};
    l.result = load_spectrum_file(high, low, 0, name.c_str(), slot());
    l.x_high = slot().x_high;
    l.x_low = slot().x_low;
    if (l.result == 0) l.samples.assign(slot().samples, slot().samples + slot().n_samples);
    return l;
  }
};

TEST_F(Converters, EveryRealJcampFileLoadsFromItsSpFileWithTheSameSlot) {
  std::vector<RealFile> files = real_files();
  ASSERT_GE(files.size(), 20u) << "the shared JCAMP-DX files are missing";
  for (const RealFile& f : files) {
    SCOPED_TRACE(f.path.filename().string());
    std::string sp = f.dos_name.substr(0, 3) + ".SP";
    std::string said;
    ASSERT_EQ(run("TVJ2S.EXE", f.dos_name, sp, &said), 0) << said;
    const SpFile parsed = parse_sp(host_read(host(sp)));
    ASSERT_GE(parsed.raw.size(), 2u);
    const double first_x = parsed.gr_number(5);
    const double last_x = std::strtod(parsed.lines[9].c_str(), nullptr);
    const double increment = std::fabs(parsed.gr_number(6));
    const bool percent = parsed.gr(2) != "A";
    const double factor = parsed.gr_number(3) / (percent ? 100 : 1);
    // The whole table in one window where it has at most 9999 ordinates.
    // The SP reader starts its thinning again with every block of 9999
    // ordinates (as it is meant to), so a longer table is compared in a
    // window of 2000 cm-1 from its high-wavenumber end, inside the first
    // block. Both windows begin above the table, where both readers count
    // the ordinates they take from the same first one.
    const double top = std::fmax(first_x, last_x);
    const int16_t high = 20000;
    const int16_t low = parsed.raw.size() > 9999 ? static_cast<int16_t>(top - 2000) : 0;
    // The ordinates the window takes, one every k from the high end:
    // n = round(window / increment) + 1, k the least with n / k <= 250.
    const double bottom = std::fmax(std::fmin(first_x, last_x), low);
    const long n = std::lround(std::trunc((top - bottom) / increment)) + 1;
    const long k = n / 251 + 1;
    for (int mode : {1, 0}) {
      SCOPED_TRACE(mode ? "transmittance" : "absorbance");
      ws.transmittance_mode = static_cast<int16_t>(mode);
      Loaded dx = load(f.dos_name, high, low);
      Loaded spl = load(sp, high, low);
      ASSERT_EQ(dx.result, 0);
      ASSERT_EQ(spl.result, 0);
      ASSERT_EQ(spl.samples.size(), dx.samples.size());
      EXPECT_EQ(static_cast<long>(dx.samples.size()), n / k);
      EXPECT_FLOAT_EQ(spl.x_high, dx.x_high);
      EXPECT_FLOAT_EQ(spl.x_low, dx.x_low);
      for (size_t i = 0; i < dx.samples.size(); ++i) {
        if (spl.samples[i] == dx.samples[i]) continue;
        // Only an ordinate at the floor may differ: the DX reader raises
        // ordinates to 1e-5, the SP reader to 1e-6 (both as specified).
        const size_t from_top = i * static_cast<size_t>(k);
        const size_t taken = first_x < last_x ? parsed.raw.size() - 1 - from_top : from_top;
        const double ordinate = parsed.raw.at(taken) * factor;
        EXPECT_LE(ordinate, 1e-5) << "sample " << i << ": SP " << spl.samples[i] << ", DX "
                                  << dx.samples[i];
      }
    }
  }
}

TEST_F(Converters, SpFilesHoldTheReferenceParsersOrdinatesOneForOne) {
  std::vector<RealFile> files = real_files();
  ASSERT_GE(files.size(), 20u) << "the shared JCAMP-DX files are missing";
  if (!reference_ready())
    GTEST_FAIL() << "TELVAN_JCAMP_REFERENCE does not name a folder set up by "
                    "scripts/setup_jcamp_reference.sh";
  for (const RealFile& f : files) {
    SCOPED_TRACE(f.path.filename().string());
    if (!reference_decodes(f.path)) continue;
    Reference r;
    ASSERT_TRUE(run_reference(f.path.string(), r));
    const std::string sp = f.dos_name.substr(0, 3) + ".SP";
    ASSERT_EQ(run("TVJ2S.EXE", f.dos_name, sp), 0);
    const SpFile parsed = parse_sp(host_read(host(sp)));
    ASSERT_EQ(parsed.raw.size(), r.y.size());
    // The reference leaves YFACTOR at 1 where a "$$" comment follows its
    // value; its ordinates are then the raw ones.
    const double reference_factor = std::strtod(r.info["yFactor"].c_str(), nullptr);
    const std::string header = host_read(f.path);
    const size_t label = header.find("##YFACTOR=");
    const double file_factor = std::strtod(header.c_str() + label + 10, nullptr);
    const double y_scale = reference_factor == 1 && file_factor != 1 ? file_factor : 1;
    const bool percent = parsed.gr(2) != "A";
    const bool fraction = r.info["yUnits"].find("TRANSMITTANCE") != std::string::npos;
    const double factor = parsed.gr_number(3) / (percent && fraction ? 100 : 1);
    EXPECT_NEAR(parsed.gr_number(5), r.x.front(), 1e-6 * std::fabs(r.x.front()));
    EXPECT_NEAR(std::strtod(parsed.lines[9].c_str(), nullptr), r.x.back(), 1e-6 * std::fabs(r.x.back()));
    int wrong = 0;
    for (size_t i = 0; i < r.y.size(); ++i)
      if (!near(parsed.raw[i] * factor, r.y[i] * y_scale, 1e-9)) ++wrong;
    EXPECT_EQ(wrong, 0) << "ordinates differ from the reference parser's";
  }
}

TEST_F(Converters, RoundTripsKeepEveryOrdinate) {
  std::vector<RealFile> files = real_files();
  ASSERT_GE(files.size(), 20u) << "the shared JCAMP-DX files are missing";
  for (const RealFile& f : files) {
    SCOPED_TRACE(f.path.filename().string());
    const std::string stem = f.dos_name.substr(0, 3);
    // DX -> SP -> DX -> SP: the two SP files hold the same integers, factor
    // and abscissae, and the DX written on the way loads with the slot of
    // the SP file it came from.
    ASSERT_EQ(run("TVJ2S.EXE", f.dos_name, stem + ".SP"), 0);
    ASSERT_EQ(run("TVS2J.EXE", stem + ".SP", stem + "B.DX"), 0);
    ASSERT_EQ(run("TVJ2S.EXE", stem + "B.DX", stem + "B.SP"), 0);
    const SpFile one = parse_sp(host_read(host(stem + ".SP")));
    const SpFile two = parse_sp(host_read(host(stem + "B.SP")));
    EXPECT_EQ(one.raw, two.raw);
    EXPECT_TRUE(near(one.gr_number(3), two.gr_number(3), 1e-15)) << one.gr(3) << " " << two.gr(3);
    for (int line : {5, 6, 9, 10}) EXPECT_EQ(one.gr(line), two.gr(line)) << "#GR+" << line;
    EXPECT_EQ(one.lines[9], two.lines[9]);
    EXPECT_EQ(one.lines[8], two.lines[8]) << "the title";
    if (one.lines[2] != "ORIGIN=") {
      EXPECT_EQ(one.lines[2], two.lines[2]) << "the origin";
    }
    EXPECT_EQ(one.lines[4], two.lines[4]) << "the ordinate unit";
    ws.transmittance_mode = 1;
    Loaded sp = load(stem + ".SP", 20000, 0);
    Loaded dx = load(stem + "B.DX", 20000, 0);
    ASSERT_EQ(sp.result, 0);
    ASSERT_EQ(dx.result, 0);
    EXPECT_FLOAT_EQ(dx.x_high, sp.x_high);
    EXPECT_FLOAT_EQ(dx.x_low, sp.x_low);
    EXPECT_EQ(dx.samples.size(), sp.samples.size());
    if (reference_ready() && reference_decodes(f.path)) {
      // The reference parser reads the written DX with the original's values.
      Reference original, written;
      ASSERT_TRUE(run_reference(f.path.string(), original));
      ASSERT_TRUE(run_reference(host(stem + "B.DX"), written));
      ASSERT_EQ(written.y.size(), original.y.size());
      const double reference_factor = std::strtod(original.info["yFactor"].c_str(), nullptr);
      const std::string header = host_read(f.path);
      const double file_factor = std::strtod(header.c_str() + header.find("##YFACTOR=") + 10, nullptr);
      const double y_scale = reference_factor == 1 && file_factor != 1 ? file_factor : 1;
      const bool percent_file = one.gr(2) != "A" &&
                                original.info["yUnits"].find("TRANSMITTANCE") == std::string::npos;
      int wrong = 0;
      for (size_t i = 0; i < written.y.size(); ++i)
        if (!near(written.y[i] * (percent_file ? 100 : 1), original.y[i] * y_scale, 1e-9)) ++wrong;
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST_F(Converters, TvS2JWritesJcampThatTheReferenceReadsWithTheSpValues) {
  // A %T file and an absorbance file of known integers.
  struct Case {
    const char* name;
    bool absorbance;
    double factor;
    const char* units;
    double scale;   // the reference's ordinate = integer * factor * scale
  } cases[] = {{"T.SP", false, 0.01, "TRANSMITTANCE", 0.01}, {"A.SP", true, 1e-4, "ABSORBANCE", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> raw;
    for (int i = 0; i < 1001; ++i) raw.push_back(1000 + (i * 37) % 8000 - (i % 3 == 0 ? 1200 : 0));
    SpFileContents contents{"Polystyrene film, 0.05 mm", c.absorbance, 4000.0, 1500.0, c.factor, raw};
    ASSERT_EQ(write_sp_file((std::string("C:\\") + c.name).c_str(), contents), 0);
    const std::string dx = std::string(c.name).substr(0, 1) + ".DX";
    std::string said;
    ASSERT_EQ(run("TVS2J.EXE", c.name, dx, &said), 0) << said;
    const std::string text = host_read(host(dx));
    EXPECT_EQ(text.rfind("##TITLE= Polystyrene film, 0.05 mm\r\n", 0), 0u);
    EXPECT_NE(text.find("##JCAMP-DX= 4.24\r\n"), std::string::npos);
    EXPECT_NE(text.find(std::string("##YUNITS= ") + c.units + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("##XUNITS= 1/CM\r\n"), std::string::npos);
    EXPECT_NE(text.find("##ORIGIN= PE SP file " + std::string(c.name)), std::string::npos);
    EXPECT_NE(text.find("##END="), std::string::npos);
    size_t longest = 0;
    for (size_t at = 0, next; at < text.size(); at = next + 1) {
      next = text.find('\n', at);
      if (next == std::string::npos) break;
      longest = std::max(longest, next - at - 1);
    }
    EXPECT_LE(longest, 80u);
    ws.transmittance_mode = 1;
    Loaded from_sp = load(c.name, 4400, 200);
    Loaded from_dx = load(dx, 4400, 200);
    ASSERT_EQ(from_dx.result, 0);
    EXPECT_EQ(from_dx.samples, from_sp.samples);
    if (!reference_ready()) continue;
    Reference r;
    ASSERT_TRUE(run_reference(host(dx), r));
    ASSERT_EQ(r.y.size(), raw.size());
    EXPECT_EQ(r.info["yUnits"], c.units);
    EXPECT_NEAR(r.x.front(), 4000.0, 1e-9);
    EXPECT_NEAR(r.x.back(), 1500.0, 1e-9);
    for (size_t i = 0; i < raw.size(); ++i)
      ASSERT_TRUE(near(r.y[i], raw[i] * c.factor * c.scale, 1e-12)) << i << ": " << r.y[i];
  }
}

TEST_F(Converters, JcampFormsBeyondTheEvenTableComeOutOnAnEvenWavenumberGrid) {
  // Hand-made tables whose SP ordinates are worked out here: wavelengths in
  // micrometres (2.5 um = 4000 cm-1 ... 10 um = 1000 cm-1), (XY..XY) pairs
  // evenly and unevenly spaced, absorbance in decimals.
  struct Case {
    const char* name;
    std::string text;
    double first_x, last_x;
    bool absorbance;
    std::vector<double> values;   // the SP file's ordinates (raw * factor, %T or A)
  } cases[] = {
      {"UM.DX",
       "##TITLE= wavelengths\r\n##JCAMP-DX= 4.24\r\n##XUNITS= MICROMETERS\r\n##YUNITS= TRANSMITTANCE\r\n"
       "##FIRSTX= 2.5\r\n##LASTX= 10\r\n##DELTAX= 2.5\r\n##YFACTOR= 0.01\r\n##NPOINTS= 4\r\n"
       "##XYDATA= (X++(Y..Y))\r\n2.5 10 20 30 40\r\n##END=\r\n",
       // pairs at 4000, 2000, 1333.3, 1000 cm-1, put on 4000, 3000, 2000, 1000
       4000, 1000, false, {10, 15, 20, 40}},
      {"XY.DX",
       "##TITLE= pairs\r\n##JCAMP-DX= 4.24\r\n##XUNITS= 1/CM\r\n##YUNITS= ABSORBANCE\r\n"
       "##XYPOINTS= (XY..XY)\r\n3000, 0.125; 2500, 0.5; 2000, 0.25\r\n1500, 0.0625\r\n##END=\r\n",
       3000, 1500, true, {0.125, 0.5, 0.25, 0.0625}},
      {"UNEVEN.DX",
       "##TITLE= uneven\r\n##JCAMP-DX= 4.24\r\n##XUNITS= 1/CM\r\n##YUNITS= ABSORBANCE\r\n"
       "##XYPOINTS= (XY..XY)\r\n1000 0.2\r\n1100 0.4\r\n1400 1.0\r\n##END=\r\n",
       // ascending pairs put on 1000, 1200, 1400
       1000, 1400, true, {0.2, 0.6, 1.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(std::string("C:\\") + c.name, c.text);
    std::string said;
    ASSERT_EQ(run("TVJ2S.EXE", c.name, "OUT.SP", &said), 0) << said;
    const SpFile sp = parse_sp(host_read(host("OUT.SP")));
    EXPECT_EQ(sp.gr(2), c.absorbance ? "A" : "%T");
    EXPECT_NEAR(sp.gr_number(5), c.first_x, 1e-9);
    EXPECT_NEAR(std::strtod(sp.lines[9].c_str(), nullptr), c.last_x, 1e-9);
    ASSERT_EQ(sp.raw.size(), c.values.size());
    for (size_t i = 0; i < c.values.size(); ++i)
      EXPECT_NEAR(sp.raw[i] * sp.gr_number(3), c.values[i], 1e-6 * c.values[i]) << i;
    ws.transmittance_mode = 1;
    EXPECT_EQ(load("OUT.SP", 4400, 200).result, 0);
  }
}

TEST_F(Converters, BadInputIsOneLineAndTheDestinationStaysAsItWas) {
  std::vector<int32_t> raw(100, 5000);
  SpFileContents contents{"good", false, 4000.0, 400.0, 0.01, raw};
  ASSERT_EQ(write_sp_file("C:\\GOOD.SP", contents), 0);
  std::string truncated = read_file("C:\\GOOD.SP");
  truncated.resize(truncated.size() - 40);
  write_file("C:\\SHORT.SP", truncated);
  write_file("C:\\TEXT.DX", "just some text\r\nnot a spectrum\r\n");
  write_file("C:\\NMR.DX", "##TITLE= nmr\r\n##DATA TYPE= NMR SPECTRUM\r\n##FIRSTX= 1\r\n##LASTX= 0\r\n"
                           "##XYDATA= (X++(Y..Y))\r\n1 1 2 3\r\n##END=\r\n");
  write_file("C:\\PEAKS.DX", "##TITLE= peaks\r\n##DATA TYPE= INFRARED SPECTRUM\r\n"
                             "##PEAK TABLE= (XY..XY)\r\n1000 1\r\n##END=\r\n");
  write_file("C:\\NOTABLE.DX", "##TITLE= header only\r\n##FIRSTX= 4000\r\n##LASTX= 400\r\n##END=\r\n");
  struct Case {
    const char* program;
    std::string source;
    const char* destination;
  } cases[] = {
      {"TVJ2S.EXE", "MISSING.DX", "OUT.SP"}, {"TVJ2S.EXE", "TEXT.DX", "OUT.SP"},
      {"TVJ2S.EXE", "NMR.DX", "OUT.SP"},     {"TVJ2S.EXE", "PEAKS.DX", "OUT.SP"},
      {"TVJ2S.EXE", "NOTABLE.DX", "OUT.SP"}, {"TVJ2S.EXE", "GOOD.SP", "OUT.SP"},
      {"TVS2J.EXE", "SHORT.SP", "OUT.DX"},   {"TVS2J.EXE", "TEXT.DX", "OUT.DX"},
      {"TVS2J.EXE", "MISSING.SP", "OUT.DX"}, {"TVJ2S.EXE", "TEXT.DX", "NOSUCH\\OUT.SP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.source);
    write_file("C:\\OUT.SP", "the user's file");
    write_file("C:\\OUT.DX", "the user's file");
    const auto before = std::distance(fs::directory_iterator(folder()), {});
    std::string said;
    EXPECT_EQ(run(c.program, c.source, c.destination, &said), 1);
    EXPECT_EQ(said.rfind(std::string(c.program).substr(0, 5) + ": ", 0), 0u) << said;
    EXPECT_EQ(read_file("C:\\OUT.SP"), "the user's file");
    EXPECT_EQ(read_file("C:\\OUT.DX"), "the user's file");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), {}), before);
  }
  // Wrong argument counts.
  const char* alone[] = {"C:\\TVJ2S.EXE", "GOOD.SP", nullptr};
  char line[200];
  EXPECT_EQ(dos_spawn_captured(alone, line, sizeof line), 1);
  EXPECT_NE(std::string(line).find("usage"), std::string::npos);
}

TEST_F(Converters, AFullDiskAtAnyWriteLeavesTheDestinationAsItWas) {
  std::vector<int32_t> raw;
  for (int i = 0; i < 3000; ++i) raw.push_back(2000 + i);
  SpFileContents contents{"source", false, 4000.0, 400.0, 0.01, raw};
  ASSERT_EQ(write_sp_file("C:\\SRC.SP", contents), 0);
  ASSERT_EQ(run("TVS2J.EXE", "SRC.SP", "SRC.DX"), 0);
  const std::string sp_bytes = read_file("C:\\SRC.SP");
  const std::string dx_bytes = read_file("C:\\SRC.DX");
  struct Case {
    const char* program;
    const char* source;
    const char* destination;
  } cases[] = {{"TVJ2S.EXE", "SRC.DX", "OLD.SP"}, {"TVS2J.EXE", "SRC.SP", "OLD.DX"}};
  for (const Case& c : cases) {
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(std::string(c.program) + " failing at write " + std::to_string(nth));
      write_file(std::string("C:\\") + c.destination, "the old file");
      const auto before = std::distance(fs::directory_iterator(folder()), {});
      setenv("TELVAN_FAIL_WRITE", std::to_string(nth).c_str(), 1);
      std::string said;
      const int code = run(c.program, c.source, c.destination, &said);
      unsetenv("TELVAN_FAIL_WRITE");
      EXPECT_EQ(read_file("C:\\SRC.SP"), sp_bytes);
      EXPECT_EQ(read_file("C:\\SRC.DX"), dx_bytes);
      EXPECT_EQ(std::distance(fs::directory_iterator(folder()), {}), before) << "a work file is left";
      if (code == 0) {
        EXPECT_NE(read_file(std::string("C:\\") + c.destination), "the old file");
        break;
      }
      EXPECT_EQ(code, 1);
      EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
      EXPECT_EQ(read_file(std::string("C:\\") + c.destination), "the old file");
      ASSERT_LT(nth, 40);
    }
  }
}

}  // namespace
