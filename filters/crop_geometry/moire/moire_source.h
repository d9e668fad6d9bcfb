// The "MOPPSB  " sub-block from its text form and back, for ipptool and the tests' containers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cf {
class Dictionary;
}

namespace moire {

// Source: {Tag, Resolutions: [dpi...], Selections: [{XResolution, YResolution, XFactor, YFactor,
// Kernel}...], Kernels: [kernel...]}; a kernel is {Rows: [13 texts of 13 weights]}, {Bell: sigma in
// tenths of a pixel} (weights round(255 exp(-r^2 / 2 sigma^2)) within 6 pixels), or {Box: n} (weight
// 1 within n pixels of the centre). The dump writes Rows.
bool encodeParameterBlock(const cf::Dictionary& source, std::vector<std::uint8_t>& block, std::string& error);
bool decodeParameterBlock(const std::uint8_t* block, std::size_t length, cf::Dictionary& out);

// The kernel bytes (13 rows of 16) of a bell or a box, for tests.
std::vector<std::uint8_t> bellKernel(double sigma);
std::vector<std::uint8_t> boxKernel(int half);

}  // namespace moire
