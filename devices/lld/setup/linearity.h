// Linearity table files and the correction of the context's 16-bit channel tables.
//
// File layout (host byte order): 20 header bytes, a 32-bit entry count at byte 20, then 16-byte
// entries from byte 24: a 16-bit key, 2 bytes not read, the 32-bit file offsets of the red,
// green and blue tables, each 65536 16-bit entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/lld/driver/lld_context.h"

inline constexpr std::size_t kLinearityHeaderSize = 24;
inline constexpr std::size_t kLinearityEntrySize = 16;
inline constexpr std::size_t kLinearityTableBytes = 65536 * 2;

// Whether every entry and every table the file image names lies inside its size.
bool linearityImageValid(const void* image, std::size_t size);

// The table key of a request: platen 0, film 2 for film kinds 1 and 5 else 1, others 3.
std::uint16_t linearityKey(const SCANPARAMETER* request);

// Maps the context's channel tables through the file's tables for the request's key (the first
// entry of the key, else the last entry): 0, or 0x9800 without memory. The image is one that
// ReadLinerityTbl accepted.
std::uint16_t lnrAdjust48(LLDContext* c, const void* image, const SCANPARAMETER* request);

// Raw tables of six (QL14) or three (QL13) channels: up to 393216 or 196608 16-bit entries.
std::uint8_t ReadLinerityTbl_QL14(std::uint16_t* table, const char* path);
std::uint8_t ReadLinerityTbl_QL13(std::uint16_t* table, const char* path);

// One entry of a file to write: its key and its three tables (65536 entries each).
struct LinearityEntry {
    std::uint16_t key = 0;
    std::vector<std::uint16_t> red, green, blue;
};
// The file image of these entries, tables following the entry list.
std::vector<std::uint8_t> makeLinearityImage(const std::vector<LinearityEntry>& entries);
