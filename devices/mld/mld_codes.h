// The scan module's input-source codes as the middle-level driver reads them from its scan
// parameters. The driver is a plug-in of its own and keeps its own copy of what they mean to it.
#pragma once

#include <cstdint>

namespace mld_codes {

inline constexpr std::int32_t kSourcePlaten = 0;
inline constexpr std::int32_t kSourceFeeder = 1;
inline constexpr std::int32_t kSourceFeederDuplex = 2;
inline constexpr std::int32_t kSourceFilmNegative = 3;
inline constexpr std::int32_t kSourceFilmPositive = 4;
inline constexpr std::int32_t kSourceFilmNegative2 = 5;
inline constexpr std::int32_t kSourceFilmPositive2 = 6;
inline constexpr std::int32_t kSourceFilmAuto = 7;
inline constexpr std::int32_t kSourceFeederOrdered = 8;  // two-sided with order rejection

// The document feeder: 1, 2 and 8.
constexpr bool isFeederSource(std::int32_t source) {
    return source == kSourceFeeder || source == kSourceFeederDuplex || source == kSourceFeederOrdered;
}
// Every film source, 3 to 7: what the device's source byte calls film.
constexpr bool isFilmSource(std::int32_t source) { return source >= kSourceFilmNegative && source <= kSourceFilmAuto; }
// The film kinds 3 to 6 that take the film lamp and the automatic gain data. The automatic film
// source 7 is not one of them: the driver gives it the platen's lamp and no gain data.
constexpr bool isFilmLampSource(std::int32_t source) {
    return source >= kSourceFilmNegative && source <= kSourceFilmPositive2;
}

}  // namespace mld_codes
