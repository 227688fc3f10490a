// JCAMP-DX files: the ASDF forms of the ordinate table, the label rules,
// the defaults for missing labels, the files the reader must refuse, and
// the same result as the plain "+"-separated reading wherever that one
// reads a file correctly.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>

#include "formats_fixture.h"

namespace {

struct DxText {
  std::string first_line = "##TITLE= Test";
  std::vector<std::string> labels;
  std::string table;   // the lines after "##XYDATA"
  std::string bytes() const {
    std::string s = first_line + "\r\n";
    for (const std::string& l : labels) s += l + "\r\n";
    return s + "##XYDATA=(X++(Y..Y))\r\n" + table + "##END=\r\n";
  }
};

// A table of n ordinates from 1000 + n - 1 down to 1000 cm-1, on the scale
// min..max, so that in transmittance mode a sample is trunc(y * 255 / max).
DxText scaled_table(int n, const std::string& table, double max = 255, double min = 0) {
  DxText t;
  t.labels = {"##YUNITS= TRANSMITTANCE", "##YFACTOR= 1", "##FIRSTX= " + std::to_string(1000 + n - 1),
              "##LASTX= 1000", "##DELTAX= -1", "##MAXY= " + SpText::num(max),
              "##MINY= " + SpText::num(min), "##NPOINTS= " + std::to_string(n)};
  t.table = table;
  return t;
}

std::vector<uint16_t> expected_samples(const std::vector<double>& ordinates, double max) {
  std::vector<uint16_t> s;
  for (double y : ordinates) {
    double v = y <= 1e-5 ? 1e-5 : y;
    double x = v * 255 / max;
    s.push_back(x < 0 ? 0 : static_cast<uint16_t>(x));
  }
  return s;
}

class DxReader : public FormatsTest {};

TEST_F(DxReader, OrdinateForms) {
  std::string forty = "1000";
  std::vector<double> forty_values;
  for (int i = 0; i < 40; ++i) {
    forty += " " + std::to_string(100 + i);
    forty_values.push_back(100 + i);
  }
  struct Case {
    const char* form;
    std::string table;
    std::vector<double> ordinates;
    double max = 255;
  };
  const Case cases[] = {
      {"AFFN, blanks", "1000 10 20 30\r\n1003 40 50\r\n", {10, 20, 30, 40, 50}},
      {"AFFN, commas, decimals, exponents", "1000 1.5E+01,2.5e+1, 3.0\r\n", {15, 25, 3}},
      {"AFFN, tabs", "1000\t10\t20\r\n", {10, 20}},
      {"AFFN decimals with signs", "1000 0.5-0.25 0.75\r\n", {0.5, -0.25, 0.75}, 1.0},
      {"PAC", "1000+10+20-5+30\r\n", {10, 20, -5, 30}},
      {"PAC, a minus inside the line", "1000 +951+949-12+947\r\n", {951, 949, -12, 947}},
      {"PAC, eleven a line",
       "1000 +1+2+3+4+5+6+7+8+9+10+11\r\n1011 +12\r\n",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"one line of forty values", forty + "\r\n", forty_values},
      {"SQZ", "1000A0B5C@\r\n", {10, 25, 3, 0}},
      {"DIF", "1000A0JJ%j\r\n", {10, 11, 12, 12, 11}},
      {"DIF, Y check value counted once", "1000A0JJ\r\n1003A2J\r\n", {10, 11, 12, 13}},
      {"DIF, no check after an absolute value", "1000A0J B5\r\n1003C0\r\n", {10, 11, 25, 30}},
      {"DUP of a value", "1000A0UB0T\r\n", {10, 10, 10, 20, 20}},
      {"DUP of thirteen", "1000A0S3\r\n", std::vector<double>(13, 10)},
      {"DUP of a difference", "1000A0JT\r\n", {10, 11, 12}},
      {"DUP of a difference, then the check", "1000A0JU\r\n1004A3J\r\n", {10, 11, 12, 13, 14}},
      {"SQZ with decimals", "1000A.5B.25\r\n", {1.5, 2.25}, 10},
      {"comment after the values", "1000 10 20 $$ 30\r\n1002 40\r\n", {10, 20, 40}},
      {"comment and blank lines between", "$$ a remark\r\n\r\n1000 10\r\n1001 20\r\n", {10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    DxText t = scaled_table(static_cast<int>(c.ordinates.size()), c.table, c.max);
    write_file("FORMS.DX", t.bytes());
    ASSERT_EQ(read_dx_file(4400, 200, 0, "FORMS.DX", slot()), 0);
    EXPECT_EQ(samples(), expected_samples(c.ordinates, c.max));
  }
}

// Every ordinate as the file gives it (read_spectrum_ordinates): whole
// numbers of one to sixteen digits, leading zeros, signed and apart, ended
// by a sign, a blank, a comma, a point, an exponent, an SQZ letter or the
// end of the line, wherever the line leaves fewer than eight bytes.
TEST_F(DxReader, WholeNumbersOfEveryLengthAndEveryEnding) {
  struct Collect : OrdinateSink {
    std::vector<double> values;
    void begin(double, double, int64_t) override {}
    void take(double, double value) override { values.push_back(value); }
  };
  std::string table;
  std::vector<double> expected;
  // Signed, 1 to 16 digits, each ended by the next sign; then apart.
  for (const char* separator : {"+", " ", ","}) {
    std::string line = "2000";
    double v = 0;
    for (int digits = 1; digits <= 16; ++digits) {
      v = v * 10 + digits % 10;
      std::string text = std::to_string(static_cast<long long>(v));
      line += (separator[0] == '+' && digits % 3 == 0) ? "-" : separator;
      line += text;
      expected.push_back((separator[0] == '+' && digits % 3 == 0) ? -v : v);
    }
    table += line + "\r\n";
  }
  table += "1999+0000001+00000000012-7 00000000\r\n";
  expected.insert(expected.end(), {1, 12, -7, 0});
  table += "1998+70000.5+12.25E+1-0+123E5+4\r\n";   // E5: the SQZ digit 5, then 5
  expected.insert(expected.end(), {70000.5, 122.5, -0.0, 123, 55, 4});
  for (int tail = 1; tail <= 9; ++tail) {   // the last value near the line's end
    const std::string digits = std::string("123456789").substr(0, static_cast<size_t>(tail));
    table += "1997+5+" + digits + "\r\n";
    expected.insert(expected.end(), {5, std::stod(digits)});
  }
  DxText t = scaled_table(static_cast<int>(expected.size()), table, 1e17, -1e17);
  write_file("WHOLE.DX", t.bytes());
  Collect sink;
  OrdinateScale scale{};
  ASSERT_EQ(read_spectrum_ordinates("WHOLE.DX", sink, scale), 0);
  ASSERT_EQ(sink.values.size(), expected.size());
  // Transmittance: what is not above 1e-5 is taken as 1e-5 (a negative
  // read as positive would show).
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(sink.values[i], expected[i] <= 1e-5 ? 1e-5 : expected[i]) << i;
}

// Plain PAC lines ("1000+9876-12+5") are taken whole and their values
// converted only when used; around them lie the lines they must not be
// taken for (longer than 64 bytes, a value of nine digits or more, blanks,
// SQZ, DIF with its check value) and the forms that use the previous line's
// last value: a DUP or a DIF as a line's first value. Every ordinate, read
// all or thinned (skip), is the one the same table gives written apart
// (blanks), a form read the general way only.
TEST_F(DxReader, PlainPacLinesAmongTheOtherForms) {
  std::mt19937 dice(1903);
  const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(dice); };
  const auto signed_text = [](long long v) { return (v < 0 ? "-" : "+") + std::to_string(std::llabs(v)); };
  // The first digit of a compressed value as its letter (SQZ "@A".."I",
  // "a".."i"; DIF "%J".."R", "j".."r"), then its other digits.
  const auto compressed = [](long long v, const char* positive, const char* negative) {
    const std::string digits = std::to_string(std::llabs(v));
    const int first = digits[0] - '0';
    const char letter = v < 0 ? negative[first - 1] : first == 0 ? positive[0] : positive[first];
    return std::string(1, letter) + digits.substr(1);
  };
  std::string table, apart;
  std::vector<double> expected;
  long long last = 0;
  bool after_dif = false;
  for (int line = 0; line < 400; ++line) {
    // 0 plain, 1 longer than 64 bytes, 2 a nine-digit value, 3 blanks,
    // 4 SQZ and DIF, 5 a DUP first, 6 a DIF first, 7 the check value and PAC
    const int kind = after_dif ? (uniform(0, 1) != 0 ? 4 : 7) : line == 0 ? 0 : uniform(0, 6);
    const std::string abscissa = std::to_string(4000 - line);
    std::string text = (kind == 0 && uniform(0, 9) == 0 ? "+" : "") + abscissa;
    std::string plain = abscissa;
    std::vector<long long> values;
    if (after_dif) text += compressed(last, "@ABCDEFGHI", "abcdefghi");   // counted once
    after_dif = false;
    if (kind == 4) {
      long long v = last;
      if (text.size() == abscissa.size()) {
        v = uniform(-999, 999);
        text += compressed(v, "@ABCDEFGHI", "abcdefghi");
        values.push_back(v);
      }
      for (int k = uniform(1, 6); k > 0; --k) {
        const long long d = uniform(-300, 300);
        text += d == 0 ? "%" : compressed(d, "%JKLMNOPQR", "jklmnopqr");
        v += d;
        values.push_back(v);
      }
      after_dif = true;
    } else {
      if (kind == 5) {   // the last value of the line before, twice more
        text += "U";
        values.push_back(last);
        values.push_back(last);
      } else if (kind == 6) {   // added to that value
        const long long d = uniform(1, 9);
        text += std::string(1, static_cast<char>('J' + d - 1));
        values.push_back(last + d);
      }
      const int count = kind == 1 ? 12 : uniform(1, 8);
      for (int k = 0; k < count; ++k) {
        long long v = uniform(-99999, 99999);
        if (kind == 2 && k == count / 2) v = 123456789LL * uniform(1, 9);
        if (uniform(0, 20) == 0) v = 0;
        values.push_back(v);
        text += kind == 3 ? " " + std::to_string(v) : signed_text(v);
      }
    }
    for (long long v : values) {
      expected.push_back(static_cast<double>(v));
      plain += " " + std::to_string(v);
    }
    if (!values.empty()) last = values.back();
    table += text + "\r\n";
    apart += plain + "\r\n";
  }
  const int n = static_cast<int>(expected.size());
  struct Collect : OrdinateSink {
    std::vector<double> values;
    void begin(double, double, int64_t) override {}
    void take(double, double value) override { values.push_back(value); }
  };
  write_file("MIXED.DX", scaled_table(n, table, 2e9, -2e9).bytes());
  write_file("APART.DX", scaled_table(n, apart, 2e9, -2e9).bytes());
  Collect all;
  OrdinateScale scale{};
  ASSERT_EQ(read_spectrum_ordinates("MIXED.DX", all, scale), 0);
  ASSERT_EQ(all.values.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(all.values[i], expected[i] <= 1e-5 ? 1e-5 : expected[i]) << "ordinate " << i;
  for (const int window : {4400, 3990, 3700}) {
    ASSERT_EQ(read_dx_file(window, 200, 0, "APART.DX", slot()), 0);
    const std::vector<uint16_t> thinned = samples();
    ASSERT_EQ(read_dx_file(window, 200, 0, "MIXED.DX", slot()), 0);
    EXPECT_EQ(samples(), thinned) << "window from " << window;
  }
}

TEST_F(DxReader, TitleFromTheFirstLine) {
  for (const char* line : {"##TITLE= Polystyrene film", "##TITLE=Polystyrene film"}) {
    DxText t = scaled_table(2, "1000 1 2\r\n");
    t.first_line = line;
    write_file("POLY.DX", t.bytes());
    char text[81];
    EXPECT_EQ(check_dx_file("POLY.DX", text), static_cast<int32_t>(std::strlen(line) + 2));
    EXPECT_STREQ(text, "Polystyrene film");
    ASSERT_EQ(read_dx_file(4400, 200, 0, "POLY.DX", slot()), 0);
    EXPECT_STREQ(slot().title, "Polystyrene film  POLY.DX");
    EXPECT_STREQ(source_path[0], "C:\\POLY.DX");
  }
}

TEST_F(DxReader, OrdinateUnit) {
  struct Case {
    const char* line;
    bool absorbance;
  };
  const Case cases[] = {
      {"##YUNITS= ABSORBANCE", true},
      {"##YUNITS= absorbance", true},              // the value is upper-cased
      {"##yunits= ABSORBANCE", false},             // the label is not
      {"##YUNITS= ABSORBANCE (base 10)", true},
      {"##YUNITS=ABSORBANCE $$ measured", true},
      {"##YUNITS=(micromol/mol)-1m-1 (base 10)", true},
      {"##YUNITS= L mol-1 cm-1", true},
      {"##YUNITS= TRANSMITTANCE", false},
      {"##YUNITS= REFLECTANCE", false},
      {"##YUNITS= ARBITRARY UNITS", false},
      {"##XUNITS= 1/CM", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    DxText t = scaled_table(10, "1000 1 2 3 4 5 6 7 8 9 10\r\n", 1.0, 0.1);
    t.labels[0] = c.line;
    t.labels[1] = "##YFACTOR= 0.1";
    write_file("UNIT.DX", t.bytes());
    ASSERT_EQ(read_dx_file(4400, 200, 0, "UNIT.DX", slot()), 0);
    if (c.absorbance) {
      EXPECT_GE(slot().samples[0], 254);
      EXPECT_EQ(slot().samples[9], 0);
    } else {
      EXPECT_EQ(slot().samples[0], 0);
      EXPECT_GE(slot().samples[9], 254);
    }
  }
}

TEST_F(DxReader, LabelsMatchOverTheirOwnLength) {
  DxText t = scaled_table(10, "1000 1 2 3 4 5 6 7 8 9 10\r\n");
  t.labels[5] = "##MAXYVALUE= 5";  // read as ##MAXY
  write_file("MAXY.DX", t.bytes());
  ASSERT_EQ(read_dx_file(4400, 200, 0, "MAXY.DX", slot()), 0);
  EXPECT_EQ(slot().samples[9], 510);
}

TEST_F(DxReader, SkipAndThinningCountFromTheFirstOrdinate) {
  // Ordinate j has the value j, 8 a line; window 795..200 skips 5, n = 596, k = 3.
  std::string table;
  for (int j = 0; j < 800; j += 8) {
    table += std::to_string(800 - j);
    for (int m = j; m < j + 8; ++m) table += "+" + std::to_string(m);
    table += "\r\n";
  }
  DxText t = scaled_table(800, table);
  t.labels[2] = "##FIRSTX= 800";
  t.labels[3] = "##LASTX= 1";
  write_file("SKIP.DX", t.bytes());
  ASSERT_EQ(read_dx_file(795, 200, 0, "SKIP.DX", slot()), 0);
  ASSERT_EQ(slot().n_samples, 198);
  EXPECT_EQ(slot().x_high, 794.0f);  // ordinate 6, where sample 0 is drawn
  EXPECT_EQ(slot().x_low, 200.0f);   // one step of 3 beyond the last sample
  for (int i = 0; i < 198; ++i) ASSERT_EQ(slot().samples[i], 6 + 3 * i) << i;  // 6, 9, 12 ...
}

TEST_F(DxReader, AscendingFileStoresSampleZeroAtTheHighEnd) {
  DxText t = scaled_table(5, "1000 10 20 30 40 50\r\n");
  t.labels[2] = "##FIRSTX= 1000";
  t.labels[3] = "##LASTX= 1004";
  t.labels[4] = "##DELTAX= 1";
  write_file("UP.DX", t.bytes());
  ASSERT_EQ(read_dx_file(4400, 200, 0, "UP.DX", slot()), 0);
  EXPECT_EQ(samples(), (std::vector<uint16_t>{50, 40, 30, 20, 10}));
  EXPECT_EQ(slot().x_high, 1004.0f);
  EXPECT_EQ(slot().x_low, 999.0f);  // one step beyond the last sample, at 1000
}

TEST_F(DxReader, MissingLabelsGetSoundDefaults) {
  // No YFACTOR: the factor is 1, whatever the file read before had.
  DxText halved = scaled_table(3, "1000 20 40 60\r\n");
  halved.labels[1] = "##YFACTOR= 0.5";
  write_file("HALF.DX", halved.bytes());
  ASSERT_EQ(read_dx_file(4400, 200, 0, "HALF.DX", slot()), 0);
  EXPECT_EQ(samples(), (std::vector<uint16_t>{10, 20, 30}));
  DxText plain = scaled_table(3, "1000 20 40 60\r\n");
  plain.labels.erase(plain.labels.begin() + 1);
  write_file("PLAIN.DX", plain.bytes());
  ASSERT_EQ(read_dx_file(4400, 200, 0, "PLAIN.DX", slot()), 0);
  EXPECT_EQ(samples(), (std::vector<uint16_t>{20, 40, 60}));

  // No MINY or MAXY: the extremes of all the ordinates, the window aside.
  DxText extremes = scaled_table(4, "1000 10 20 15 30\r\n");
  extremes.labels.erase(extremes.labels.begin() + 5, extremes.labels.begin() + 7);
  write_file("EXTR.DX", extremes.bytes());
  ASSERT_EQ(read_dx_file(1002, 1000, 0, "EXTR.DX", slot()), 0);
  EXPECT_EQ(samples(), (std::vector<uint16_t>{127, 63, 255}));   // 20, 15, 30 on 10..30

  // No DELTAX: (LASTX - FIRSTX) / (NPOINTS - 1).
  DxText no_delta = scaled_table(5, "1000 10 20 30 40 50\r\n");
  no_delta.labels.erase(no_delta.labels.begin() + 4);
  write_file("NODELTA.DX", no_delta.bytes());
  ASSERT_EQ(read_dx_file(1003, 200, 0, "NODELTA.DX", slot()), 0);
  EXPECT_EQ(samples(), (std::vector<uint16_t>{20, 30, 40, 50}));

  // A value followed by a comment.
  DxText commented = scaled_table(2, "1000 10 20\r\n");
  commented.labels[1] = "##YFACTOR= 2    $$ doubled";
  write_file("COMMENT.DX", commented.bytes());
  ASSERT_EQ(read_dx_file(4400, 200, 0, "COMMENT.DX", slot()), 0);
  EXPECT_EQ(samples(), (std::vector<uint16_t>{20, 40}));
}

TEST_F(DxReader, OrdinatesBelowMinyAreZeroNotWrapped) {
  DxText t = scaled_table(3, "1000 100 10 60\r\n", 100, 50);
  write_file("LOW.DX", t.bytes());
  ASSERT_EQ(read_dx_file(4400, 200, 0, "LOW.DX", slot()), 0);
  EXPECT_EQ(samples(), (std::vector<uint16_t>{255, 0, 51}));
}

TEST_F(DxReader, BrokenFilesFailClosedAndLeaveTheSamples) {
  DxText good = scaled_table(5, "1000 10 20 30 40 50\r\n");
  auto without = [&](int label) {
    DxText t = good;
    t.labels.erase(t.labels.begin() + label);
    return t.bytes();
  };
  struct Case {
    const char* name;
    std::string bytes;
    int16_t high = 4400, low = 200;
  };
  std::vector<Case> cases = {
      {"no # in the first two characters", "  ##TITLE= x\r\n" + good.bytes()},
      {"no FIRSTX", without(2)},
      {"no LASTX", without(3)},
      {"neither DELTAX nor NPOINTS", [&] {
         DxText t = good;
         t.labels.erase(t.labels.begin() + 7);
         t.labels.erase(t.labels.begin() + 4);
         return t.bytes();
       }()},
      {"no ordinate table", "##TITLE= x\r\n##FIRSTX= 1004\r\n##LASTX= 1000\r\n##DELTAX= -1\r\n"},
      {"table shorter than the window", scaled_table(5, "1000 10 20 30\r\n").bytes()},
      {"table cut off", good.bytes().substr(0, good.bytes().size() - 16)},
      {"window beside the data", good.bytes(), 900, 200},
      {"empty file", ""},
      {"binary", [] {
         std::string b("##\x01\xff\x00", 5);
         for (int i = 0; i < 5000; ++i) b += static_cast<char>((i * 101) & 0xFF);
         return b;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file("BAD.DX", c.bytes);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(read_dx_file(c.high, c.low, 0, "BAD.DX", slot()), -1);
    EXPECT_TRUE(samples_untouched());
    int h = dos_open("BAD.DX", DOS_READ);
    EXPECT_GE(h, 0);
    dos_close(h);
  }
  // A file that cannot be opened fails without a message; the type check shows one.
  EXPECT_EQ(read_dx_file(4400, 200, 0, "MISSING.DX", slot()), -1);
  EXPECT_STREQ(formats_last_message(), "");
  char text[81] = "kept";
  EXPECT_EQ(check_dx_file("MISSING.DX", text), -1);
  EXPECT_STREQ(text, "kept");
  EXPECT_STREQ(formats_last_message(), "No such file or directory");
  write_file("NOHASH.DX", "TITLE= x\r\n");
  EXPECT_EQ(check_dx_file("NOHASH.DX", text), -1);
  EXPECT_STREQ(text, "Not a spectra");
}

// ---------------------------------------------------------------------------
// The plain reading: "+"-separated integers, tokens 1..8 of lines of at most
// 100 characters, labels by the same rules. Where it reads a file right, the
// reader must give exactly its slot.
// ---------------------------------------------------------------------------

struct PlainResult {
  std::vector<uint16_t> samples;
  float x_high = 0, x_low = 0;
};

std::vector<std::string> plain_lines(const std::string& text, size_t max) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c >= 0x20 && c <= 0x7E) {
      line += c;
      if (line.size() == max) {
        lines.push_back(line);
        line.clear();
      }
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

PlainResult plain_reading(const std::string& text, int16_t high, int16_t low) {
  std::vector<std::string> lines = plain_lines(text, 80);
  bool absorbance = false;
  double factor = 1, first = 0, last = 0, d = 0, max = 0, min = 0;
  size_t table = 0;
  auto value = [](const std::string& l) {
    size_t e = l.find('=');
    if (e == std::string::npos) return std::string();
    ++e;
    if (e < l.size() && l[e] == ' ') ++e;
    return l.substr(e);
  };
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    std::string v = value(l);
    if (l.rfind("##YUNITS", 0) == 0) {
      for (char& c : v) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      absorbance = v == "ABSORBANCE";
    }
    if (l.rfind("##YFACTOR", 0) == 0) factor = std::strtod(v.c_str(), nullptr);
    if (l.rfind("##FIRSTX", 0) == 0) first = std::strtod(v.c_str(), nullptr);
    if (l.rfind("##LASTX", 0) == 0) last = std::strtod(v.c_str(), nullptr);
    if (l.rfind("##DELTAX", 0) == 0) d = std::fabs(std::strtod(v.c_str(), nullptr));
    if (l.rfind("##MAXY", 0) == 0) max = std::strtod(v.c_str(), nullptr);
    if (l.rfind("##MINY", 0) == 0) min = std::strtod(v.c_str(), nullptr);
    if (l.rfind("##XYDATA", 0) == 0) {
      table = i + 1;
      break;
    }
  }
  double hi = max, lo = min;
  if (!absorbance && ws.transmittance_mode == 0) {
    hi = std::log10(1.0 / (hi < 1e-5 ? 1e-5 : hi));
    lo = std::log10(1.0 / (lo < 1e-5 ? 1e-5 : lo));
  } else if (absorbance && ws.transmittance_mode != 0) {
    hi = 1.0 / std::exp(hi * ws.LN10);
    lo = 1.0 / std::exp(lo * ws.LN10);
  }
  if (lo > hi) std::swap(lo, hi);
  double span = std::fabs(hi - lo);

  // Every ordinate in file order, by the plain token rules.
  std::vector<std::string> ordinate_lines = plain_lines(
      [&] {  // the text after the "##XYDATA" line, cut into lines of 100
        size_t at = text.find("##XYDATA");
        return text.substr(text.find('\n', at) + 1);
      }(),
      100);
  (void)table;
  std::vector<long> all;
  for (const std::string& l : ordinate_lines) {
    if (l.rfind("##", 0) == 0) break;
    std::vector<std::string> tokens;
    size_t start = 0;
    for (;;) {
      size_t next = l.find('+', start + 1);
      tokens.push_back(l.substr(start, next == std::string::npos ? std::string::npos : next - start));
      if (next == std::string::npos) break;
      start = next;
    }
    for (size_t t = 1; t < tokens.size() && t <= 8; ++t)
      all.push_back(std::strtol(tokens[t].c_str(), nullptr, 10));
  }
  // Counted from the high end whichever way the file runs: an ascending
  // file is its descending twin read backwards.
  bool ascending = last > first;
  double x_top = ascending ? last : first, x_bottom = ascending ? first : last;
  if (ascending) std::reverse(all.begin(), all.end());
  long skip = high < x_top ? static_cast<long>(std::trunc((x_top - high) / d)) : 0;
  double top = std::min<double>(high, x_top), bottom = std::max<double>(low, x_bottom);
  long n = static_cast<long>(std::trunc((top - bottom) / d)) + 1;
  long k = 1;
  while (n / k > 250) ++k;
  long first_kept = (skip + k - 1) / k * k;
  long n_samples = n / k;
  PlainResult r;
  for (long i = 0; i < n_samples; ++i) {
    double v = all.at(first_kept + i * k) * factor;
    if (v <= 1e-5) v = 1e-5;
    if (!absorbance && ws.transmittance_mode == 0) v = std::log10(1.0 / v);
    if (absorbance && ws.transmittance_mode != 0) v = 1.0 / std::exp(v * ws.LN10);
    r.samples.push_back(static_cast<uint16_t>(static_cast<long>((v - lo) * 255 / span)));
  }
  // Sample i lies at the wavenumber of its ordinate.
  r.x_high = static_cast<float>(x_top - first_kept * d);
  r.x_low = static_cast<float>(x_top - (first_kept + n_samples * k) * d);
  return r;
}

TEST_F(DxReader, SameSlotAsThePlainReadingWhereThatOneIsRight) {
  struct Case {
    bool ascending;
    int points, per_line;
    bool absorbance;
    int mode;
    int16_t high, low;
  };
  const Case cases[] = {
      {false, 3301, 8, false, 1, 4400, 200}, {false, 3301, 8, false, 0, 3000, 1000},
      {true, 1801, 5, false, 1, 4400, 200},  {true, 1801, 7, true, 1, 2222, 1111},
      {false, 901, 1, true, 0, 3900, 3700},  {false, 300, 3, false, 1, 4400, 200},
  };
  unsigned seed = 12345;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.points << (c.ascending ? " up" : " down") << " mode "
                                    << c.mode << " " << c.high << "-" << c.low);
    double first = c.ascending ? 400 : 4000;
    double last = c.ascending ? 4000 : 400;
    double d = (last - first) / (c.points - 1);
    std::ostringstream text;
    text << "##TITLE= Plain\r\n##JCAMP-DX= 4.24\r\n##YUNITS= "
         << (c.absorbance ? "ABSORBANCE" : "TRANSMITTANCE") << "\r\n##YFACTOR= 0.0001\r\n"
         << "##FIRSTX= " << first << "\r\n##LASTX= " << last << "\r\n##DELTAX= "
         << SpText::num(d) << "\r\n##MINY= 0.05\r\n##MAXY= 1.2\r\n##XYDATA= (X++(Y..Y))\r\n";
    int value = 6000;
    for (int p = 0; p < c.points; p += c.per_line) {
      text << static_cast<int>(first + p * d);
      for (int m = p; m < p + c.per_line && m < c.points; ++m) {
        seed = seed * 1103515245u + 12345u;
        value += static_cast<int>((seed >> 16) % 201) - 100;
        if (value < 600) value = 600;
        if (value > 11900) value = 11900;
        text << "+" << value;
      }
      text << "\r\n";
    }
    text << "##END=\r\n";
    ws.transmittance_mode = static_cast<int16_t>(c.mode);
    write_file("PLAIN.DX", text.str());
    ASSERT_EQ(read_dx_file(c.high, c.low, 0, "PLAIN.DX", slot()), 0);
    PlainResult expected = plain_reading(text.str(), c.high, c.low);
    EXPECT_NEAR(slot().x_high, expected.x_high, 1e-3);
    EXPECT_NEAR(slot().x_low, expected.x_low, 1e-3);
    EXPECT_EQ(samples(), expected.samples);
  }
}

}  // namespace

// ##DELTAX rounded to a few digits (as NIST writes it) makes a window at the
// far end of an ascending table ask for a few ordinates more than it holds;
// the reader keeps what the table has instead of refusing the zoom.
TEST_F(DxReader, RoundedDeltaXAtTheEndOfTheTableStillLoads) {
  const int n = 3000;
  std::string table;
  for (int i = 0; i < n; i += 10) {
    table += std::to_string(1000 + i);
    for (int j = i; j < i + 10; ++j) table += " " + std::to_string(50 + (j % 7));
    table += "\r\n";
  }
  DxText t = scaled_table(n, table, 100, 0);
  t.labels[2] = "##FIRSTX= 1000";
  t.labels[3] = "##LASTX= 3998.8";      // true spacing 0.9996
  t.labels[4] = "##DELTAX= 0.999";     // printed with three digits
  write_file("ROUNDED.DX", t.bytes());
  ASSERT_EQ(read_dx_file(4000, 3900, 0, "ROUNDED.DX", slot()), 0);
  // NPOINTS gives the true spacing: the last ordinate is at LASTX, and the
  // window holds the 99 ordinates from there down to 3900.
  EXPECT_EQ(slot().n_samples, 99);
  EXPECT_NEAR(slot().x_high, 3998.8f, 1e-3);
  EXPECT_NEAR(slot().x_low, 3998.8f - 99 * 2998.8f / 2999, 1e-3);
  EXPECT_EQ(slot().samples[0], (50 + 2999 % 7) * 255 / 100);
  // The same file cut well short of its LASTX is still refused.
  DxText cut = t;
  cut.table = table.substr(0, table.size() / 2);
  write_file("CUT.DX", cut.bytes());
  EXPECT_EQ(read_dx_file(4000, 3900, 0, "CUT.DX", slot()), -1);
}

// Repeat counts are expanded only as far as the header's point count and
// the window allow: a table that claims far more ordinates than its header
// is refused, and one whose excess lies beyond the window is not decoded.
TEST_F(DxReader, RepeatsBeyondTheHeaderAreBounded) {
  std::string bomb = "1000 A";
  for (int i = 0; i < 10000; ++i) bomb += "Z65536";
  bomb += "\r\n";
  struct Case {
    const char* what;
    DxText file;
    int16_t high, low;
    int16_t result;
    std::vector<uint16_t> expected;
  };
  DxText declared = scaled_table(100, bomb);
  DxText no_extremes = declared;  // every ordinate must be read for MINY and MAXY
  no_extremes.labels.erase(no_extremes.labels.begin() + 5, no_extremes.labels.begin() + 7);
  DxText no_count = no_extremes;  // FIRSTX, LASTX and DELTAX still say 100
  no_count.labels.pop_back();
  DxText first_fine = scaled_table(100, "1099 A0 B0 C0 D0 E0\r\n" + bomb);
  const std::vector<uint16_t> flat(100, 1);  // "A" is the value 1
  const Case cases[] = {
      // The window is filled by the first 100 ordinates: nothing more is decoded.
      {"one line of 10 000 repeats of 65 536", declared, 4400, 200, 0, flat},
      {"the same without MINY and MAXY", no_extremes, 4400, 200, -1, {}},
      {"the same without MINY, MAXY and NPOINTS", no_count, 4400, 200, -1, {}},
      {"the repeats after the window", first_fine, 1099, 1095, 0, {10, 20, 30, 40, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("BOMB.DX", c.file.bytes());
    ASSERT_EQ(read_dx_file(c.high, c.low, 0, "BOMB.DX", slot()), c.result);
    if (c.result == 0) {
      EXPECT_EQ(samples(), c.expected);
    }
  }
}

// Abscissae in micrometres are wavenumbers 10 000 / x: evenly spaced in
// micrometres, the ordinates lie ever closer together towards low
// wavenumbers; each sample is the ordinate nearest to where it is drawn.
TEST_F(DxReader, MicrometreAbscissaeBecomeWavenumbers) {
  const int n = 2251;  // 2.5 .. 25 um at 0.01
  for (bool rising : {true, false}) {
    std::ostringstream t;
    t << "##TITLE= Micrometres\r\n##XUNITS= MICROMETERS\r\n##YUNITS= TRANSMITTANCE\r\n"
      << "##YFACTOR= 1\r\n##FIRSTX= " << (rising ? 2.5 : 25) << "\r\n##LASTX= " << (rising ? 25 : 2.5)
      << "\r\n##DELTAX= " << (rising ? 0.01 : -0.01) << "\r\n##NPOINTS= " << n
      << "\r\n##MAXY= 255\r\n##MINY= 0\r\n##XYDATA= (X++(Y..Y))\r\n";
    for (int p = 0; p < n; ++p) {
      const double um = rising ? 2.5 + p * 0.01 : 25 - p * 0.01;
      t << um << " " << std::lround(10 * 10000 / um) << "\r\n";  // ten times the wavenumber
    }
    write_file(rising ? "UP.DX" : "DOWN.DX", t.str() + "##END=\r\n");
  }
  for (auto [high, low] : {std::pair<int16_t, int16_t>{4400, 200}, {3000, 1000}, {1000, 600}, {3990, 3985}}) {
    SCOPED_TRACE(testing::Message() << high << "-" << low);
    std::vector<uint16_t> first;
    for (const char* name : {"UP.DX", "DOWN.DX"}) {
      ASSERT_EQ(read_dx_file(high, low, 0, name, slot()), 0);
      const SpectrumSlot& s = slot();
      EXPECT_LE(s.x_high, std::min(4000, int{high}) + 1e-3);
      // 3990-3985 lies between two ordinates 16 cm-1 apart: drawn from them.
      ASSERT_GE(s.n_samples, high - low < 10 ? 2 : 100);
      const double step = (s.x_high - s.x_low) / s.n_samples;
      for (int i = 0; i < s.n_samples; ++i) {
        const double drawn = s.x_high - i * step;
        const double local_spacing = drawn * drawn * 0.01 / 10000;
        ASSERT_NEAR(drawn, s.samples[i] / 10.0, 0.06 + local_spacing / 2 + 1e-3) << name << " " << i;
      }
      if (first.empty()) first = samples();
      else EXPECT_EQ(samples(), first);
    }
  }
}

// Spectra of other methods written as JCAMP-DX are refused with a message
// and are no spectra to the type check; infrared spellings still load.
TEST_F(DxReader, OtherMethodsAreRefusedWithAMessage) {
  struct Case {
    const char* label;
    const char* message;  // nullptr: an infrared file that loads
  };
  const Case cases[] = {
      {"##DATA TYPE= NMR SPECTRUM", "Not an infrared spectrum: data type NMR SPECTRUM"},
      {"##DATA TYPE=MASS SPECTRUM", "Not an infrared spectrum: data type MASS SPECTRUM"},
      {"##DATATYPE= UV/VIS SPECTRUM", "Not an infrared spectrum: data type UV/VIS SPECTRUM"},
      {"##DATA TYPE= UV-VISIBLE SPECTRUM", "Not an infrared spectrum: data type UV-VISIBLE SPECTRUM"},
      {"##XUNITS= HZ", "Not an infrared spectrum: x units HZ"},
      {"##XUNITS= PPM", "Not an infrared spectrum: x units PPM"},
      {"##XUNITS= NANOMETERS", "Not an infrared spectrum: x units NANOMETERS"},
      {"##XUNITS= M/Z", "Not an infrared spectrum: x units M/Z"},
      {"##DATA TYPE= INFRARED SPECTRUM", nullptr},
      {"##DATA TYPE= INFRARED PEAK TABLE", nullptr},
      {"##XUNITS= 1/CM", nullptr},
      {"##XUNITS= cm-1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    DxText t = scaled_table(3, "1000 10 20 30\r\n");
    t.labels.insert(t.labels.begin(), c.label);
    write_file("KIND.DX", t.bytes());
    formats_clear_message();
    char text[81] = "";
    if (c.message == nullptr) {
      EXPECT_EQ(read_dx_file(4400, 200, 0, "KIND.DX", slot()), 0);
      EXPECT_STREQ(formats_last_message(), "");
      EXPECT_GT(check_dx_file("KIND.DX", text), 0);
      EXPECT_STREQ(text, "Test");
      EXPECT_FALSE(is_other_spectroscopy_file("KIND.DX"));
    } else {
      EXPECT_EQ(read_dx_file(4400, 200, 0, "KIND.DX", slot()), -1);
      EXPECT_STREQ(formats_last_message(), c.message);
      EXPECT_EQ(check_dx_file("KIND.DX", text), -1);
      EXPECT_STREQ(text, "Not a spectra");
      EXPECT_TRUE(is_other_spectroscopy_file("KIND.DX"));
    }
    // The file search passes such a file over, under any name, without a
    // message and leaving the slot as it was; an infrared one it loads.
    write_file("KIND.SP", t.bytes());
    for (const char* name : {"KIND.DX", "KIND.SP"}) {
      SCOPED_TRACE(name);
      std::snprintf(slot().title, TITLE_SIZE, "BEFORE");
      formats_clear_message();
      const int handle = dos_open(name, DOS_READ);
      ASSERT_GE(handle, 0);
      const int16_t result = load_search_candidate(4400, 200, 0, name, handle, slot());
      dos_close(handle);
      if (c.message != nullptr) {
        EXPECT_EQ(result, OTHER_SPECTROSCOPY);
        EXPECT_STREQ(slot().title, "BEFORE");
        EXPECT_STREQ(formats_last_message(), "");
      } else if (std::strcmp(name, "KIND.DX") == 0) {
        EXPECT_EQ(result, 0);
        EXPECT_STREQ(slot().title, "Test  KIND.DX");
      } else {
        EXPECT_EQ(result, -1);   // JCAMP-DX text is no PE SP file
      }
    }
  }
}

// Old Macintosh files end their lines with a carriage return alone.
TEST_F(DxReader, CarriageReturnLinesReadLikeLineFeedLines) {
  DxText t = scaled_table(20, "1019 1 2 3 4 5 6 7 8 9 10\r\n1009 11 12 13 14 15 16 17 18 19 20\r\n");
  const std::string crlf = t.bytes();
  std::string cr;
  for (char c : crlf)
    if (c != '\n') cr += c;
  write_file("CRLF.DX", crlf);
  write_file("CR.DX", cr);
  ASSERT_EQ(read_dx_file(4400, 200, 0, "CRLF.DX", slot()), 0);
  const std::vector<uint16_t> expected = samples();
  ASSERT_EQ(expected.size(), 20u);
  ASSERT_EQ(read_dx_file(4400, 200, 0, "CR.DX", slot()), 0);
  EXPECT_EQ(samples(), expected);
  char text[81];
  EXPECT_EQ(check_dx_file("CR.DX", text), static_cast<int32_t>(std::strlen("##TITLE= Test\r")));
  EXPECT_STREQ(text, "Test");
}

// Lines run across the reader's buffer (the handle's 64 KiB) wherever the
// file puts them: every line end style, with a header shifted byte by
// byte, so that around the first buffer edge, among short lines, every end
// (and a carriage return split from its line feed) falls on the edge; a
// line of 150 KB crosses the next edges whole.
TEST_F(DxReader, LinesAcrossTheReadBufferDecodeLikeShortOnes) {
  const int n = 600;
  std::vector<double> ordinates;
  for (int i = 0; i < n; ++i) ordinates.push_back((i * 37) % 250 + 1);
  struct Collect : OrdinateSink {
    std::vector<double> values;
    void begin(double, double, int64_t) override {}
    void take(double, double value) override { values.push_back(value); }
  };
  std::string compact;
  for (int i = 0; i < n; i += 3) {
    compact += std::to_string(1000 + n - 1 - i);
    for (int j = i; j < i + 3 && j < n; ++j) compact += " " + std::to_string(static_cast<int>(ordinates[j]));
    compact += "\r\n";
  }
  write_file("COMPACT.DX", scaled_table(n, compact).bytes());
  ASSERT_EQ(read_dx_file(4400, 200, 0, "COMPACT.DX", slot()), 0);
  const std::vector<uint16_t> expected = samples();
  for (const char* end : {"\n", "\r", "\r\n"}) {
    std::string table;
    for (int i = 0; i < n; i += 3) {
      const int line = i / 3;
      // 67 lines of about 970 bytes, short ones, one of 150 KB, short ones
      const int blanks = line < 67 ? 320 : line == 120 ? 50000 : 1 + line % 3;
      table += std::to_string(1000 + n - 1 - i);
      for (int j = i; j < i + 3 && j < n; ++j)
        table += std::string(static_cast<size_t>(blanks), ' ') + std::to_string(static_cast<int>(ordinates[j]));
      table += end;
    }
    for (int shift = 0; shift < 64; ++shift) {
      DxText t = scaled_table(n, table);
      t.labels.push_back("##$PAD= " + std::string(static_cast<size_t>(shift), 'x'));
      write_file("EDGES.DX", t.bytes());
      ASSERT_EQ(read_dx_file(4400, 200, 0, "EDGES.DX", slot()), 0) << shift;
      ASSERT_EQ(samples(), expected) << "shift " << shift << ", line end " << static_cast<int>(end[0]);
      Collect all;
      OrdinateScale scale{};
      ASSERT_EQ(read_spectrum_ordinates("EDGES.DX", all, scale), 0);
      ASSERT_EQ(all.values, ordinates) << "shift " << shift << ", line end " << static_cast<int>(end[0]);
    }
  }
}
