// Synthetic but realistic infrared spectra: bands of realistic width at the
// group frequencies of common functional groups, a sloping baseline and a
// little noise, all from a deterministic generator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Band {
  double centre;  // cm-1
  double width;   // full width at half height, cm-1
  double depth;   // peak absorbance
};

struct Compound {
  std::string name;     // "2-BUTANONE"
  std::string comment;  // "2-BUTANONE, LIQUID FILM"
  std::vector<Band> bands;
};

// A small, reproducible random source (the same numbers on every machine).
class DemoRandom {
 public:
  explicit DemoRandom(uint32_t seed) : state_(seed ? seed : 1) {}
  uint32_t next();
  double uniform();                 // [0, 1)
  double normal();                  // mean 0, deviation 1
  double between(double a, double b) { return a + (b - a) * uniform(); }
  int pick(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }

 private:
  uint64_t state_;
};

// The index-th compound of the demo set: the same bands on every call; the
// noise and baseline of a measurement come from transmittance().
Compound demo_compound(int index, DemoRandom& measurement);
// Transmittance 0..1 at each of the wavenumbers, high end first.
std::vector<double> transmittance(const Compound& compound, double first, double last, int points,
                                  DemoRandom& random);
