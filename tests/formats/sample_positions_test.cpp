// Where the samples of a thinned spectrum are drawn: sample i at
// x_high - i * (x_high - x_low) / n_samples must be the wavenumber of the
// ordinate it came from, whichever way the file runs, in every window.
// The files carry their own abscissa as the ordinate (ten times the
// wavenumber, on a scale whose top is 255), so that every sample says which
// ordinate it was taken from.
#include <cmath>
#include <sstream>

#include "formats_fixture.h"

namespace {

struct Layout {
  const char* name;
  double high, low;  // cm-1
  int points;
  bool with_npoints;
  int delta_digits;  // DELTAX printed with this many decimals
};

const Layout LAYOUTS[] = {
    {"whole numbers", 4000, 400, 1801, true, 6},
    {"NIST spacing, DELTAX rounded", 3975.077, 574.928, 14106, true, 4},
    {"no NPOINTS", 3998.73, 202.901, 2618, false, 6},
};

double wavenumber(const Layout& l, int h) { return l.high - h * (l.high - l.low) / (l.points - 1); }

// The JCAMP-DX file of a layout, in file order high to low or low to high.
std::string dx_text(const Layout& l, bool ascending) {
  std::ostringstream t;
  const double first = ascending ? l.low : l.high, last = ascending ? l.high : l.low;
  const double delta = (last - first) / (l.points - 1);
  t.precision(10);
  t << "##TITLE= Positions\r\n##JCAMP-DX= 4.24\r\n##XUNITS= 1/CM\r\n##YUNITS= TRANSMITTANCE\r\n"
    << "##YFACTOR= 0.1\r\n##FIRSTX= " << first << "\r\n##LASTX= " << last << "\r\n";
  t << std::fixed;
  t.precision(l.delta_digits);
  t << "##DELTAX= " << delta << "\r\n";
  t << std::defaultfloat;
  if (l.with_npoints) t << "##NPOINTS= " << l.points << "\r\n";
  t << "##MAXY= 25.5\r\n##MINY= 0\r\n##XYDATA= (X++(Y..Y))\r\n";
  for (int p = 0; p < l.points; p += 10) {
    t << static_cast<long>(first + p * delta);
    for (int q = p; q < p + 10 && q < l.points; ++q) {
      const int h = ascending ? l.points - 1 - q : q;
      t << " " << std::lround(10 * wavenumber(l, h));
    }
    t << "\r\n";
  }
  t << "##END=\r\n";
  return t.str();
}

struct Window {
  int16_t high, low;
};
const Window WINDOWS[] = {{4400, 200}, {3000, 1000}, {2345, 1234}, {1703, 1650}, {2001, 1999}};

class SamplePositions : public FormatsTest {
 protected:
  // Each sample is drawn within half an original spacing of the ordinate
  // whose wavenumber it carries, and thinned samples are evenly spaced.
  void expect_drawn_where_measured(double spacing) {
    const SpectrumSlot& s = slot();
    ASSERT_GT(s.n_samples, 0);
    const double drawn_step = (s.x_high - s.x_low) / s.n_samples;
    for (int i = 0; i < s.n_samples; ++i) {
      const double drawn = s.x_high - i * drawn_step;
      const double measured = s.samples[i] / 10.0;  // within 0.05 of the ordinate's wavenumber
      ASSERT_NEAR(drawn, measured, 0.06 + spacing / 2) << "sample " << i;
    }
  }
};

TEST_F(SamplePositions, JcampSamplesLieAtTheirOrdinatesAndTwinsAgree) {
  for (const Layout& l : LAYOUTS) {
    write_file("DOWN.DX", dx_text(l, false));
    write_file("UP.DX", dx_text(l, true));
    const double spacing = (l.high - l.low) / (l.points - 1);
    for (const Window& w : WINDOWS) {
      SCOPED_TRACE(testing::Message() << l.name << ", window " << w.high << "-" << w.low);
      ASSERT_EQ(read_dx_file(w.high, w.low, 0, "DOWN.DX", slot()), 0);
      expect_drawn_where_measured(spacing);
      const std::vector<uint16_t> down = samples();
      const float down_high = slot().x_high, down_low = slot().x_low;
      // The window holds every sample but the one just beyond its top edge.
      EXPECT_LE(slot().x_high, w.high + spacing);
      EXPECT_GE(slot().x_high - (slot().n_samples - 1) * (slot().x_high - slot().x_low) / slot().n_samples,
                w.low - 1e-3);

      ASSERT_EQ(read_dx_file(w.high, w.low, 0, "UP.DX", slot()), 0);
      expect_drawn_where_measured(spacing);
      EXPECT_EQ(samples(), down);
      EXPECT_FLOAT_EQ(slot().x_high, down_high);
      EXPECT_FLOAT_EQ(slot().x_low, down_low);
    }
  }
}

TEST_F(SamplePositions, ANarrowBandIsFoundWhereItIs) {
  // One band at 1234.5 cm-1, 1.5 cm-1 wide, on a flat baseline.
  const double centre = 1234.5;
  for (bool ascending : {false, true}) {
    std::ostringstream t;
    const int n = 14401;  // 4000..400 at 0.25
    t << "##TITLE= Band\r\n##XUNITS= 1/CM\r\n##YUNITS= TRANSMITTANCE\r\n##YFACTOR= 0.001\r\n"
      << "##FIRSTX= " << (ascending ? 400 : 4000) << "\r\n##LASTX= " << (ascending ? 4000 : 400)
      << "\r\n##DELTAX= " << (ascending ? 0.25 : -0.25) << "\r\n##NPOINTS= " << n
      << "\r\n##MAXY= 1\r\n##MINY= 0\r\n##XYDATA= (X++(Y..Y))\r\n";
    for (int p = 0; p < n; p += 8) {
      t << (ascending ? 400 + p * 0.25 : 4000 - p * 0.25);
      for (int q = p; q < p + 8 && q < n; ++q) {
        const double x = ascending ? 400 + q * 0.25 : 4000 - q * 0.25;
        const double u = (x - centre) / 1.5;
        t << " " << std::lround(1000 * std::pow(10.0, -1.0 / (1 + u * u)));
      }
      t << "\r\n";
    }
    write_file("BAND.DX", t.str() + "##END=\r\n");
    for (const Window& w : {Window{4400, 200}, Window{3000, 1000}, Window{1300, 1200}, Window{1240, 1230}}) {
      SCOPED_TRACE(testing::Message() << (ascending ? "ascending" : "descending") << " " << w.high
                                      << "-" << w.low);
      ASSERT_EQ(read_dx_file(w.high, w.low, 0, "BAND.DX", slot()), 0);
      const SpectrumSlot& s = slot();
      int deepest = 0;
      for (int i = 1; i < s.n_samples; ++i)
        if (s.samples[i] < s.samples[deepest]) deepest = i;
      const double step = (s.x_high - s.x_low) / s.n_samples;
      EXPECT_NEAR(s.x_high - deepest * step, centre, step);
    }
  }
}

// PE SP files: the same ordinates, in absorbance on a header range 0..255,
// so that a sample is the raw ordinate, ten times its wavenumber.
TEST_F(SamplePositions, PeSpSamplesLieAtTheirOrdinatesAndTwinsAgree) {
  ws.transmittance_mode = 0;
  const Layout l{"SP", 4000, 450, 3551 * 2 - 1, true, 6};  // 0.5 cm-1
  const double spacing = (l.high - l.low) / (l.points - 1);
  for (bool ascending : {false, true}) {
    std::vector<int32_t> raw;
    for (int p = 0; p < l.points; ++p)
      raw.push_back(static_cast<int32_t>(std::lround(10 * wavenumber(l, ascending ? l.points - 1 - p : p))));
    SpText t = SpText::make("A", 1, ascending ? l.low : l.high, ascending ? l.high : l.low,
                            ascending ? spacing : -spacing, 255, 0, raw);
    write_file(ascending ? "UP.SP" : "DOWN.SP", t.bytes());
  }
  for (const Window& w : WINDOWS) {
    SCOPED_TRACE(testing::Message() << "window " << w.high << "-" << w.low);
    ASSERT_EQ(read_sp_file(w.high, w.low, 0, "DOWN.SP", slot()), 0);
    expect_drawn_where_measured(spacing);
    const std::vector<uint16_t> down = samples();
    const float down_high = slot().x_high, down_low = slot().x_low;
    ASSERT_EQ(read_sp_file(w.high, w.low, 0, "UP.SP", slot()), 0);
    expect_drawn_where_measured(spacing);
    EXPECT_EQ(samples(), down);
    EXPECT_FLOAT_EQ(slot().x_high, down_high);
    EXPECT_FLOAT_EQ(slot().x_low, down_low);
  }
}

}  // namespace
