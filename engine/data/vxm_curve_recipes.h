// Generator recipes of the curve tables (FORMAT.md, "Sources"): the base tone curve's eight coded
// curve tables, the reference skin colours of the cast correction and job 17's gain curves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vxm::data {

// Coded curve table 0 to 7 in the tone curve's byte format, with its length and checksum.
bool BuildCurveTable(int32_t index, std::vector<uint8_t>& out, std::string& error);

// Skin R, G, B at 3000 to 8000 K in steps of 1000 K: the two ends as given, the rows between
// along the locus, linear in mired.
void BuildSkinRefRgb(const double low[3], const double high[3], std::vector<double>& out);

// One gain curve of 256 levels: 0 at levels 0 and 255, its extreme `peak` at level 128 and the
// value `at64` at level 64, a power of sin(pi x / 255) between. Fails unless both have one sign
// and |at64| < |peak| <= 0.76.
bool BuildGainCurve(double at64, double peak, std::vector<double>& out, std::string& error);

}  // namespace vxm::data
