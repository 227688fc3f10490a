// PE SP files: window, thinning, orientation, units, scaling, header line
// rules and the files the reader must refuse; the writer both ways round.
#include <cstring>

#include "formats_fixture.h"

namespace {

// 1801 absorbance points from 4000 to 400 cm-1 (step 2) whose raw value is
// the point number modulo 256: read in absorbance mode against the header
// range 0..255, every sample is the raw value itself, so a sample names
// the point it came from.
std::vector<int32_t> ramp(bool ascending) {
  std::vector<int32_t> raw(1801);
  for (int p = 0; p < 1801; ++p) raw[p] = (ascending ? 1800 - p : p) % 256;
  return raw;
}

int write_ramp(const char* path, bool ascending, bool absorbance = true) {
  std::vector<int32_t> raw = ramp(ascending);
  SpFileContents c{"Ramp", absorbance, ascending ? 400.0 : 4000.0, ascending ? 4000.0 : 400.0,
                   1.0, raw};
  return write_sp_file(path, c);
}

class SpReader : public FormatsTest {};

struct WindowCase {
  int16_t high, low;
  int n_samples;
  float x_high, x_low;
  int first_point, k;
};

TEST_F(SpReader, WindowSkipAndThinning) {
  ws.transmittance_mode = 0;
  ASSERT_EQ(write_ramp("RAMP.SP", false), 0);
  const WindowCase cases[] = {
      {4400, 200, 225, 4000, 400, 0, 8},     // n = 1801, nothing skipped
      {3000, 1000, 250, 3000, 1000, 500, 4},  // n = 1001: 1001 / 4 = 250 is allowed
      // An edge between points: the first sample is the point just beyond it,
      // and x_high is that point's wavenumber.
      {3001, 1000, 250, 3002, 1002, 499, 4},
      // x_low lies one thinned step beyond the last sample (3600), so that
      // sample i is drawn at x_high - i * (x_high - x_low) / n_samples.
      {4000, 3600, 201, 4000, 3598, 0, 1},
  };
  for (const WindowCase& w : cases) {
    SCOPED_TRACE(testing::Message() << w.high << "-" << w.low);
    ASSERT_EQ(read_sp_file(w.high, w.low, 0, "RAMP.SP", slot()), 0);
    EXPECT_EQ(slot().n_samples, w.n_samples);
    EXPECT_EQ(slot().x_high, w.x_high);
    EXPECT_EQ(slot().x_low, w.x_low);
    for (int i = 0; i < w.n_samples; ++i)
      ASSERT_EQ(slot().samples[i], (w.first_point + w.k * i) % 256) << "sample " << i;
    EXPECT_EQ(slot().y_scale, 1.0f);
    EXPECT_EQ(slot().y_offset, 0.0f);
    EXPECT_EQ(slot().sample_skip, 0);
    EXPECT_EQ(slot().line_style, 1);
    EXPECT_EQ(slot().line_width, 1);
  }
}

TEST_F(SpReader, AscendingTwinStoresSampleZeroAtTheHighEnd) {
  ws.transmittance_mode = 0;
  ASSERT_EQ(write_ramp("DOWN.SP", false), 0);
  ASSERT_EQ(write_ramp("UP.SP", true), 0);
  // Without thinning the twins give the same slot.
  ASSERT_EQ(read_sp_file(4000, 3600, 0, "DOWN.SP", slot()), 0);
  std::vector<uint16_t> down = samples();
  ASSERT_EQ(read_sp_file(4000, 3600, 0, "UP.SP", slot()), 0);
  EXPECT_EQ(samples(), down);
  EXPECT_EQ(slot().x_high, 4000.0f);
  EXPECT_EQ(slot().x_low, 3598.0f);
  // Thinned, both keep the points counted from the high end: sample i is
  // point 8i of the descending file, at 4000 - 16i cm-1.
  for (int16_t low : {200, 1111}) {
    SCOPED_TRACE(low);
    ASSERT_EQ(read_sp_file(4400, low, 0, "DOWN.SP", slot()), 0);
    down = samples();
    const float down_low = slot().x_low;
    ASSERT_EQ(read_sp_file(4400, low, 0, "UP.SP", slot()), 0);
    EXPECT_EQ(samples(), down);
    EXPECT_EQ(slot().x_high, 4000.0f);
    EXPECT_EQ(slot().x_low, down_low);
  }
  ASSERT_EQ(slot().n_samples, 240);  // 4400-1111: 1445 points, k = 6
  for (int i = 0; i < 240; ++i) ASSERT_EQ(slot().samples[i], (6 * i) % 256) << i;
  EXPECT_EQ(slot().x_low, 4000.0f - 240 * 12);
}

TEST_F(SpReader, SmallBufferKeepsTheThinningAcrossBlocks) {
  ws.transmittance_mode = 0;
  ASSERT_EQ(write_ramp("RAMP.SP", false), 0);
  heap_set_free_bytes(1500);  // room for 125 elements, not a multiple of k = 8
  ASSERT_EQ(read_sp_file(4400, 200, 0, "RAMP.SP", slot()), 0);
  ASSERT_EQ(slot().n_samples, 225);
  for (int i = 0; i < 225; ++i) ASSERT_EQ(slot().samples[i], (8 * i) % 256) << i;
}

TEST_F(SpReader, NoMemoryForTheBuffer) {
  ASSERT_EQ(write_ramp("RAMP.SP", false), 0);
  heap_set_free_bytes(1003);  // one element would leave 999 bytes
  EXPECT_EQ(read_sp_file(4400, 200, 0, "RAMP.SP", slot()), -1);
  EXPECT_STREQ(formats_last_message(), "Not enough memory to allocate spectrum");
  EXPECT_TRUE(samples_untouched());
}

TEST_F(SpReader, OrdinateUnitLine) {
  struct Case {
    const char* unit;
    bool absorbance;
  };
  const Case cases[] = {{"A", true}, {"a", true}, {"ABS", true},
                        {"%T", false}, {"T", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    SpText t = SpText::make(c.unit, 0.1, 1000, 991, -1, 1.0, 0.1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    write_file("UNIT.SP", t.bytes());
    ASSERT_EQ(read_sp_file(4400, 200, 0, "UNIT.SP", slot()), 0);
    ASSERT_EQ(slot().n_samples, 10);
    // Transmittance mode: absorbance turns the rising ordinates into a falling curve.
    if (c.absorbance) {
      EXPECT_GE(slot().samples[0], 254);
      EXPECT_EQ(slot().samples[9], 0);
    } else {
      EXPECT_EQ(slot().samples[0], 0);
      EXPECT_GE(slot().samples[9], 254);
    }
  }
}

TEST_F(SpReader, FlatSpectrumGetsTheFullSampleRange) {
  write_file("FLAT.SP", SpText::make("%T", 1, 1003, 1000, -1, 200, 0, {100, 100, 100, 100}).bytes());
  ASSERT_EQ(read_sp_file(4400, 200, 0, "FLAT.SP", slot()), 0);
  EXPECT_EQ(samples(), (std::vector<uint16_t>{127, 127, 127, 127}));
  EXPECT_EQ(slot().y_min, 1);
  EXPECT_EQ(slot().y_max, 255);
}

TEST_F(SpReader, RawValuesAtOrBelowZeroAreRaisedBeforeConversion) {
  ws.transmittance_mode = 0;
  write_file("ZERO.SP", SpText::make("%T", 1, 1003, 1000, -1, 100, -5, {100, 50, 0, -5}).bytes());
  ASSERT_EQ(read_sp_file(4400, 200, 0, "ZERO.SP", slot()), 0);
  std::vector<uint16_t> s = samples();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0], 0);
  EXPECT_EQ(s[1], 15);          // 0.5 -> 0.30103 of 5 absorbance units
  EXPECT_EQ(s[2], s[3]);        // 0 and -5 both read as 1e-6
  EXPECT_GT(s[2], 255);         // above the header range: kept, not cut
}

TEST_F(SpReader, SamplesBelowTheHeaderMinimumAreZeroNotWrapped) {
  write_file("LOW.SP", SpText::make("%T", 1, 1002, 1000, -1, 100, 50, {100, 75, 10}).bytes());
  ASSERT_EQ(read_sp_file(4400, 200, 0, "LOW.SP", slot()), 0);
  EXPECT_EQ(samples(), (std::vector<uint16_t>{255, 127, 0}));
  EXPECT_EQ(slot().y_min, 0);
}

TEST_F(SpReader, HeaderLinesOfMoreThan80CharactersCountTwice) {
  // Line 9 holds "1000": when line 8 is split in two, it is read as the end abscissa.
  for (int length : {79, 81}) {
    SCOPED_TRACE(length);
    SpText t = SpText::make("A", 1, 4000, 400, -2, 255, 0, ramp(false));
    t.header[7] = std::string(length, 'x');
    t.header[8] = "1000";
    write_file("LONG.SP", t.bytes());
    ASSERT_EQ(read_sp_file(4400, 200, 0, "LONG.SP", slot()), 0);
    EXPECT_EQ(slot().x_low, length == 79 ? 400.0f : 1000.0f);
    EXPECT_STREQ(slot().title, "1000  LONG.SP");  // the title is found by line feeds
  }
}

TEST_F(SpReader, PointCountLineHasNoEffect) {
  SpText t = SpText::make("A", 1, 4000, 400, -2, 255, 0, ramp(false));
  write_file("A.SP", t.bytes());
  t.header[17] = "12";
  write_file("B.SP", t.bytes());
  ASSERT_EQ(read_sp_file(4400, 200, 0, "A.SP", slot()), 0);
  std::vector<uint16_t> a = samples();
  ASSERT_EQ(read_sp_file(4400, 200, 0, "B.SP", slot()), 0);
  EXPECT_EQ(samples(), a);
}

TEST_F(SpReader, TitleAndSourcePath) {
  std::vector<int32_t> raw = ramp(false);
  SpFileContents c{"Sample title longer than 22", false, 4000, 400, 1, raw};
  ASSERT_EQ(write_sp_file("NAMED.SP", c), 0);
  ASSERT_EQ(dos_mkdir("SUB"), 0);
  ASSERT_EQ(write_sp_file("SUB\\NAMED.SP", c), 0);
  char text[81];
  EXPECT_GT(check_sp_file("NAMED.SP", text), 0);
  EXPECT_STREQ(text, "SAMPLE TITLE LONGER TH");
  ASSERT_EQ(read_sp_file(4400, 200, 0, "NAMED.SP", slot()), 0);
  EXPECT_STREQ(slot().title, "SAMPLE TITLE LONGER TH  NAMED.SP");
  EXPECT_STREQ(source_path[0], "C:\\NAMED.SP");
  ASSERT_EQ(dos_chdir("SUB"), 0);
  ASSERT_EQ(read_sp_file(4400, 200, 0, "NAMED.SP", slot()), 0);
  EXPECT_STREQ(source_path[0], "C:\\SUB\\NAMED.SP");
  std::strcpy(source_path[0], "as set");
  ASSERT_EQ(read_sp_file(4400, 200, 0, "C:\\NAMED.SP", slot()), 0);
  EXPECT_STREQ(source_path[0], "as set");  // a path with a drive is the caller's
  EXPECT_STREQ(slot().title, "SAMPLE TITLE LONGER TH  NAMED.SP");
}

TEST_F(SpReader, TypeCheckFailures) {
  write_file("TEXT.SP", "Just text\r\n");
  char text[81] = "unchanged";
  EXPECT_EQ(check_sp_file("TEXT.SP", text), -1);
  EXPECT_STREQ(text, "Not a spectra");
  std::strcpy(text, "unchanged");
  EXPECT_EQ(check_sp_file("MISSING.SP", text), -1);
  EXPECT_STREQ(text, "Not a spectra");
  EXPECT_STREQ(formats_last_message(), "No such file or directory");
  EXPECT_EQ(read_sp_file(4400, 200, 0, "TEXT.SP", slot()), -1);
  EXPECT_STREQ(slot().title, "Not a spectra");
  EXPECT_TRUE(samples_untouched());
}

TEST_F(SpReader, BrokenFilesFailClosedAndLeaveTheSamples) {
  SpText good = SpText::make("A", 1, 4000, 400, -2, 255, 0, ramp(false));
  struct Case {
    const char* name;
    std::string bytes;
    int16_t high = 4400, low = 200;
  };
  std::vector<Case> cases;
  {
    SpText t = good;
    t.header[10] = "#GX";
    cases.push_back({"no #GR", t.bytes()});
  }
  {
    SpText t = good;
    t.data_marker = false;
    cases.push_back({"no #DATA", t.bytes()});
  }
  {
    SpText t = good;
    t.data.resize(1790);
    cases.push_back({"short data block", t.bytes()});
  }
  {
    std::string b = good.bytes();
    b.resize(b.size() - 3);
    cases.push_back({"cut inside the last ordinate", b});
  }
  cases.push_back({"window beside the data", good.bytes(), 350, 200});
  cases.push_back({"window above the data", good.bytes(), 4400, 4100});
  {
    SpText t = good;
    t.header[16] = "0";
    cases.push_back({"increment 0", t.bytes()});
  }
  cases.push_back({"empty file", ""});
  cases.push_back({"PE and nothing else", "PE"});
  {
    std::string b("PE\x01\xff\x00\x80", 6);
    for (int i = 0; i < 3000; ++i) b += static_cast<char>((i * 37) & 0xFF);
    cases.push_back({"binary", b});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file("BAD.SP", c.bytes);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(read_sp_file(c.high, c.low, 0, "BAD.SP", slot()), -1);
    EXPECT_TRUE(samples_untouched());
    int h = dos_open("BAD.SP", DOS_READ);  // no handle was left open by the 40 reads
    EXPECT_GE(h, 0);
    dos_close(h);
  }
}

TEST_F(SpReader, WriterRoundTripsBothUnitsAndDirections) {
  ASSERT_EQ(write_ramp("ABS.SP", false, true), 0);
  ASSERT_EQ(write_ramp("PCT.SP", true, false), 0);
  // The layout: "PE" first, the title on line 9, the ordinates after "#DATA".
  std::string bytes = read_file("ABS.SP");
  EXPECT_EQ(bytes.compare(0, 2, "PE"), 0);
  size_t data = bytes.find("#DATA\r\n");
  ASSERT_NE(data, std::string::npos);
  EXPECT_EQ(bytes.size() - (data + 7), 4u * 1801);
  EXPECT_EQ(static_cast<uint8_t>(bytes[data + 7 + 4 * 255]), 255);
  EXPECT_EQ(bytes.find("\r\n#GR\r\nCM-1\r\nA\r\n"), bytes.find("#GR") - 2);
  char text[81];
  EXPECT_GT(check_sp_file("ABS.SP", text), 0);
  EXPECT_STREQ(text, "RAMP");

  ws.transmittance_mode = 0;
  ASSERT_EQ(read_sp_file(4000, 3600, 0, "ABS.SP", slot()), 0);
  for (int i = 0; i < 201; ++i) ASSERT_EQ(slot().samples[i], i % 256);
  // Percent transmittance, ascending, read as transmittance: raw / 100 on a
  // 0..2.55 scale gives the raw value again, give or take the rounding.
  ws.transmittance_mode = 1;
  ASSERT_EQ(read_sp_file(4000, 3600, 0, "PCT.SP", slot()), 0);
  ASSERT_EQ(slot().n_samples, 201);
  for (int i = 0; i < 201; ++i) ASSERT_NEAR(slot().samples[i], i % 256, 1);
}

TEST_F(SpReader, WriterLeavesNothingBehindOnFailure) {
  std::vector<int32_t> raw = ramp(false);
  SpFileContents c{"x", true, 4000, 400, 1, raw};
  EXPECT_EQ(write_sp_file("NODIR\\X.SP", c), -1);
  EXPECT_NE(dos_last_error(), DOS_OK);
  SpFileContents empty{"x", true, 4000, 400, 1, {}};
  EXPECT_EQ(write_sp_file("EMPTY.SP", empty), -1);
  EXPECT_FALSE(exists("EMPTY.SP"));
  // Replacing an existing file works and leaves no temporary file.
  ASSERT_EQ(write_sp_file("X.SP", c), 0);
  ASSERT_EQ(write_sp_file("X.SP", c), 0);
  DosFind found{};
  int n = 0;
  for (int r = dos_find_first("*.*", 0, &found); r == 0; r = dos_find_next(&found)) ++n;
  EXPECT_EQ(n, 1);
}

}  // namespace
