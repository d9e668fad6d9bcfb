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

// An sRGB-primaries profile with its header set as given: ICC version (2.1, 4.3, ...), device
// class ('scnr', 'mntr', 'prtr') and data colour space ('RGB ' or 'CMYK'; the tags stay RGB, which
// is enough for anything that reads only the header), and `description` as its 'desc' text.
bool WriteHeaderProfile(const std::string& path, double version, unsigned deviceClass, unsigned colourSpace,
                        const std::string& description);

}  // namespace colour::testing
