// The colour-balance sub-block (module 0x10D00) from its text form and back, for ipptool: a header
// (tag "DIVURPRM", version, size) padded to byte 48, then 27 rows of 64 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cf {
class Dictionary;
}

namespace divur {

inline constexpr char kParameterTag[] = "DIVURPRM";
inline constexpr std::uint32_t kParameterVersion = 1;

// Source: {Tag, Rows: [{Row, HlStretch, Strength, SdStretch, Gamma1 "n/d", Gamma2 "n/d",
// Thresholds "t1/t2"}, ...]}; rows not listed stay zero.
bool encodeParameterBlock(const cf::Dictionary& source, std::vector<std::uint8_t>& block, std::string& error);
bool decodeParameterBlock(const std::uint8_t* block, std::size_t length, cf::Dictionary& out);

}  // namespace divur
