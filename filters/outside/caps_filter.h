// The film-frame search plug-in (CAPS entry) and its per-frame check (FCK entry). No such plug-ins
// are part of the system: this is the contract the scan module offers them, what its adapter passes
// and in which order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The interface identifiers the scan module knows (any other one is its version 1).
inline constexpr std::string_view kCAPSInterfaceIDVersion3 = "495D53A7-F7FE-444C-8810-C3AA9AD69D9F";
inline constexpr std::string_view kCAPSInterfaceIDVersion2 = "5FB9665B-8E71-48EA-ABFF-7581865E8087";

extern "C" {

struct CapsImageInfo {
    std::uint16_t width, height, resolution_x, resolution_y, lineBytes;
};

typedef std::int32_t (*CapsStartFn)(const void* parameter);
typedef std::int32_t (*CapsSearchFn)(const CapsImageInfo* info, const void* image, void* buffer, std::int32_t value);
typedef std::int32_t (*FCKCheckFn)(const CapsImageInfo* info, const void* image, const void* frame);

}  // extern "C"

// The search buffer: a 16-bit count, then the frames, by interface version.
inline constexpr std::size_t kCapsV1Bytes = 3848;
inline constexpr std::size_t kCapsV1EntryOffset = 8;
inline constexpr std::size_t kCapsV1EntryBytes = 64;
inline constexpr std::size_t kCapsV2Bytes = 1202;
inline constexpr std::size_t kCapsV2EntryOffset = 2;
inline constexpr std::size_t kCapsV2EntryBytes = 20;
inline constexpr int kCapsOpStart = 3;
inline constexpr int kCapsOpSearch = 4;
inline constexpr int kFCKOpCheck = 3;

static_assert(sizeof(CapsImageInfo) == 10);
