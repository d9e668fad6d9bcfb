// The "FTPPSB  " sub-block from its text form and back, for ipptool and the tests' containers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cf {
class Dictionary;
}

namespace tiva {

// Source: {Tag, Resolutions: [dpi...], DocumentTypes: [{Group, Mode}...], ClusterGamma "n/d",
// Mode1: [{Resolution, Level, Near, Far, EdgeThreshold, ClusterStep [a, b, c], ClusterPercent,
// MedianRadius (tenths), MedianThreshold}...], Mode2: [{Resolution, Level, SpotRadius (tenths),
// Bright [contrast, band, repair, percent], Dark [contrast, band, repair, percent]}...]}.
// Values are stored as given; the reader judges them.
bool encodeParameterBlock(const cf::Dictionary& source, std::vector<std::uint8_t>& block, std::string& error);
bool decodeParameterBlock(const std::uint8_t* block, std::size_t length, cf::Dictionary& out);

}  // namespace tiva
