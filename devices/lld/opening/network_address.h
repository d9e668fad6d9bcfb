// The checks on the parts of a network scanner address. The selection files are the user's to
// write and IP, MAC and device name are joined with ";" into one text that the network module
// splits again, so every part is checked before it is joined.
#pragma once

#include <optional>
#include <string>
#include <string_view>

inline constexpr char kUnsetIP[] = "0.0.0.0";
inline constexpr std::size_t kAddressNameMax = 255;

// A dotted quad (each part 0 to 255) or empty.
bool validAddressIP(std::string_view ip);
// The caller's MAC text: exactly 12 hex digits, answered as six pairs joined by ".".
std::optional<std::string> formatMACPairs(std::string_view mac);
// A stored MAC: 12 hex digits or six pairs of hex digits joined by ".".
bool validStoredMAC(std::string_view mac);
// A name of 1 to 255 bytes without ";" or control characters.
bool validAddressName(std::string_view name);
