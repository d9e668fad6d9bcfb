// The locale's country code as the plug-in reads it, for its slots and tests.
#pragma once

#include <string>
#include <string_view>

namespace osver {

// The territory of a locale name ("en_CA.UTF-8" gives "CA"); "" for "C", "POSIX" or a name without one.
std::string territoryOf(std::string_view localeName);
// The territory of the first non-empty of LC_ALL, LC_MEASUREMENT and LANG; "" when there is none.
std::string countryCode();

}  // namespace osver
