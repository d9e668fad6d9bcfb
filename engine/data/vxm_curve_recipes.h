// Generator recipes of the base tone curve's tables (FORMAT.md, "Sources"): the eight coded curve
// tables and the reference skin colours of the cast correction.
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

}  // namespace vxm::data
