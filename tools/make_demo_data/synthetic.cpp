// Group frequencies and band shapes of the demo spectra.
#include "tools/make_demo_data/synthetic.h"

#include <cmath>

uint32_t DemoRandom::next() {
  // xorshift64*
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1DULL) >> 32);
}

double DemoRandom::uniform() { return next() / 4294967296.0; }

double DemoRandom::normal() {
  double u = uniform();
  double v = uniform();
  if (u < 1e-12) u = 1e-12;
  return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
}

namespace {

struct GroupClass {
  const char* suffix;     // joined to a stem: "BUTAN" + "OL"
  std::vector<Band> bands;
};

// Alkyl C-H stretches and bends that every aliphatic compound carries.
const std::vector<Band> ALKYL = {
    {2962, 25, 0.9}, {2931, 25, 0.8}, {2874, 22, 0.5}, {1465, 20, 0.35}, {1378, 14, 0.3}};

const GroupClass CLASSES[] = {
    {"ANOL", {{3340, 260, 0.9}, {1050, 45, 0.8}, {1380, 40, 0.2}}},                   // alcohol
    {"ANONE", {{1715, 28, 1.2}, {1360, 20, 0.45}, {1170, 30, 0.4}}},                  // ketone
    {"ANAL", {{1728, 26, 1.1}, {2820, 18, 0.25}, {2720, 18, 0.25}}},                  // aldehyde
    {"ANOIC ACID", {{3000, 500, 0.7}, {1711, 30, 1.2}, {1290, 40, 0.6}, {935, 45, 0.35}}},
    {"YL ACETATE", {{1742, 24, 1.2}, {1240, 40, 1.0}, {1048, 35, 0.5}}},             // ester
    {"ANENITRILE", {{2250, 14, 0.6}, {1430, 20, 0.2}}},                              // nitrile
    {"YLAMINE", {{3370, 40, 0.35}, {3290, 40, 0.3}, {1605, 30, 0.35}, {810, 60, 0.4}}},
    {"ANAMIDE", {{3350, 120, 0.6}, {3180, 100, 0.5}, {1660, 34, 1.2}, {1630, 30, 0.8}}},
    {"YL ETHER", {{1115, 40, 1.1}}},                                                  // ether
    {"ENE", {{3080, 20, 0.25}, {1642, 16, 0.35}, {990, 14, 0.5}, {910, 14, 0.7}}},    // alkene
    {"YL CHLORIDE", {{730, 30, 0.8}, {650, 25, 0.5}, {1290, 20, 0.3}}},
    {"ANE", {{722, 14, 0.2}}},                                                        // alkane
};

const char* const STEMS[] = {"METH", "ETH", "PROP", "BUT", "PENT", "HEX",
                             "HEPT", "OCT", "NON", "DEC", "CYCLOHEX", "CYCLOPENT"};
const char* const PREFIXES[] = {"", "2-", "3-", "N-", "ISO", "2-METHYL-", "3-METHYL-", "2,2-DIMETHYL-"};
const char* const STATES[] = {"LIQUID FILM", "KBR PELLET", "NUJOL MULL", "IN CCL4", "GAS CELL 10 CM",
                              "ATR, DIAMOND"};

// Aromatic compounds: ring modes and the out-of-plane bends of substitution.
const char* const AROMATICS[] = {"BENZENE", "TOLUENE", "ETHYLBENZENE", "O-XYLENE", "M-XYLENE",
                                 "P-XYLENE", "CHLOROBENZENE", "ANISOLE", "BENZONITRILE",
                                 "ACETOPHENONE", "BENZALDEHYDE", "PHENOL", "STYRENE", "ANILINE"};

std::vector<Band> aromatic_bands(int which, DemoRandom& random) {
  std::vector<Band> bands = {{3065, 18, 0.3}, {3030, 18, 0.3}, {1603, 14, 0.45}, {1496, 12, 0.6},
                             {1450, 12, 0.4}, {1030, 14, 0.25}};
  double oop = 690 + 120 * random.uniform();
  bands.push_back({oop, 20, 0.9});
  bands.push_back({oop + 50 + 20 * random.uniform(), 18, 0.6});
  switch (which) {
    case 1: case 2: case 3: case 4: case 5: bands.insert(bands.end(), ALKYL.begin(), ALKYL.begin() + 3); break;
    case 6: bands.push_back({1085, 18, 0.7}); break;
    case 7: bands.push_back({1248, 30, 1.0}); bands.push_back({1040, 25, 0.6}); break;
    case 8: bands.push_back({2229, 12, 0.6}); break;
    case 9: bands.push_back({1686, 24, 1.2}); break;
    case 10: bands.push_back({1703, 24, 1.2}); bands.push_back({2740, 20, 0.2}); break;
    case 11: bands.push_back({3330, 240, 0.8}); bands.push_back({1230, 35, 0.8}); break;
    case 12: bands.push_back({1630, 14, 0.4}); bands.push_back({990, 12, 0.5}); bands.push_back({908, 12, 0.7}); break;
    case 13: bands.push_back({3430, 40, 0.4}); bands.push_back({3350, 40, 0.4}); bands.push_back({1620, 20, 0.7}); break;
    default: break;
  }
  return bands;
}

}  // namespace

Compound demo_compound(int index, DemoRandom& measurement) {
  // The compound itself (its bands and its sampling) depends on its index
  // alone, so that a demo spectrum file and the library record of the same
  // compound are two measurements of one substance: the search can find it.
  (void)measurement;
  DemoRandom random(0x5EED0000u + static_cast<uint32_t>(index) * 2654435761u);
  Compound c;
  const int class_count = static_cast<int>(sizeof CLASSES / sizeof CLASSES[0]);
  const int aromatic_count = static_cast<int>(sizeof AROMATICS / sizeof AROMATICS[0]);
  if (index % 6 == 5) {
    int which = (index / 6) % aromatic_count;
    c.name = AROMATICS[which];
    c.bands = aromatic_bands(which, random);
  } else {
    const GroupClass& group = CLASSES[index % class_count];
    // Names of the form prefix, stem, class: ETHANOL, 2-BUTANONE, ISOPROPYL ACETATE.
    const char* stem = STEMS[(index / class_count) % 12];
    const char* prefix = PREFIXES[(index / (class_count * 12)) % 8];
    c.name = std::string(prefix) + stem + group.suffix;
    c.bands = ALKYL;
    for (Band b : group.bands) c.bands.push_back(b);
  }
  // Every sample differs a little: positions, widths and strengths.
  // The fingerprint region below 1500 cm-1 tells compounds of one class
  // apart; the group frequencies above it move less.
  for (Band& b : c.bands) {
    b.centre += b.centre < 1500 ? random.between(-30, 30) : random.between(-8, 8);
    b.width *= random.between(0.85, 1.2);
    b.depth *= random.between(0.7, 1.15);
  }
  c.comment = c.name + ", " + STATES[random.pick(6)];
  if (c.comment.size() > 72) c.comment.resize(72);
  return c;
}

std::vector<double> transmittance(const Compound& compound, double first, double last, int points,
                                  DemoRandom& random) {
  std::vector<double> t(static_cast<size_t>(points));
  // A good instrument: a baseline within a few per cent of full
  // transmission and noise well below the weakest band.
  double tilt = random.between(0.0, 0.015);
  double offset = random.between(0.003, 0.015);
  double noise = random.between(0.0004, 0.0012);
  double step = (first - last) / points;
  for (int k = 0; k < points; ++k) {
    double x = first - k * step;
    double a = offset + tilt * (first - x) / (first - last);
    for (const Band& b : compound.bands) {
      // Half Lorentzian, half Gaussian: the usual shape of condensed-phase bands.
      double u = (x - b.centre) / (b.width / 2);
      a += b.depth * (0.5 / (1 + u * u) + 0.5 * std::exp(-0.6931471805599453 * u * u));
    }
    a += noise * random.normal();
    double value = std::pow(10.0, -a);
    t[static_cast<size_t>(k)] = value < 0.004 ? 0.004 : (value > 1.0 ? 1.0 : value);
  }
  return t;
}
