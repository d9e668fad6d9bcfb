// The simulated film frame search (sim_caps_filter): the "CAPS" entry of the simulated models. It
// answers the scan module's frame-search contract (filters/outside/caps_filter.h, interface
// version 2) from the preview image alone, so that a film preview of the simulator's strips has
// frames. The scan module, the search's tests and the bundle include this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "filters/outside/caps_filter.h"

inline constexpr std::string_view kSimCapsPlugInTypeID = "D411602E-8A61-4F65-8E8F-225A278BD2F5";
inline constexpr std::string_view kSimCapsFactoryID = "CA2E98D4-5610-4E27-A2B4-6333422E4020";
inline constexpr std::string_view kSimCapsInterfaceID = kCAPSInterfaceIDVersion2;
inline constexpr char kSimCapsFactoryFunctionName[] = "SimFilmFrameSearch";
inline constexpr std::size_t kSimCapsFunctionTableSlots = 5;

// The value the scan module passes: the film it scans (1 positive, 2 negative); any other value
// lets the search judge the film by its base.
inline constexpr std::int32_t kSimCapsPositive = 1;
inline constexpr std::int32_t kSimCapsNegative = 2;
// The fifth pass-through value of a frame: the film kind (256 negative, 0 positive).
inline constexpr std::uint16_t kSimCapsKindNegative = 256;
inline constexpr std::uint16_t kSimCapsKindPositive = 0;

// Results of the two operations.
inline constexpr std::int32_t kSimCapsOK = 0;
inline constexpr std::int32_t kSimCapsBadImage = -1;   // no image, or its description is impossible
inline constexpr std::int32_t kSimCapsBadBuffer = -2;  // no result buffer

namespace sim_caps {

// A frame in image pixels, origin at the image's top-left corner.
struct Frame {
    std::int32_t x, y, width, height;
};

struct Found {
    std::vector<Frame> frames;  // in strip order, at most kCapsMaxEntries
    bool negative = false;
};

inline constexpr std::size_t kCapsMaxEntries = 60;

// The search over an image as the contract describes it: `info` gives its size and line bytes,
// `image` points at info->height lines of info->lineBytes bytes. The samples are inferred from the
// line size (1 or 2 bytes of grey, 3 or 4 samples of 8 bits, 3 or 4 of 16 bits in host order).
std::int32_t searchFrames(const CapsImageInfo* info, const void* image, std::int32_t value, Found& found);

// The result in the contract's buffer form of `version` (1: 3,848 bytes, else 1,202); `bytes` is the
// room the caller has. Entries that do not fit are not written, nor counted.
std::int32_t writeFrames(const Found& found, int version, void* buffer, std::size_t bytes);

}  // namespace sim_caps

extern "C" {
// Operation 3 (start) and 4 (search) of the interface table.
std::int32_t SimCapsStart(const void* parameter) noexcept;
std::int32_t SimCapsSearch(const CapsImageInfo* info, const void* image, void* buffer, std::int32_t value) noexcept;
}
