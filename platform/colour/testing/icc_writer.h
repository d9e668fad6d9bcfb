// ICC profiles for tests, written with LittleCMS into files the test names.
#pragma once

#include <string>

namespace colour::testing {

// Each returns false when the profile cannot be made or written.
bool WriteSRGBProfile(const std::string& path);
// An RGB matrix-shaper profile with sRGB primaries, D65 white and a pure power curve.
bool WriteGammaRGBProfile(const std::string& path, double gamma);
// A gray profile with D50 white and a pure power curve.
bool WriteGrayProfile(const std::string& path, double gamma);

}  // namespace colour::testing
