// The scan module's image files: uncompressed single-strip TIFF with the directory at byte 8 and the
// pixels at byte 256, written from and read into an smBITMAP_5.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "scan_module/files/sm_bitmap.h"

// The TIFF header and directory occupy the first kTiffPixelOffset bytes; the rows follow unpadded.
inline constexpr std::uint32_t kTiffPixelOffset = 256;

// What the header of such a file describes.
struct TiffHeaderInfo {
    std::uint32_t width = 0, height = 0, samples = 0, depth = 0;
    std::int32_t resolutionX = 0, resolutionY = 0;
};
// The kTiffPixelOffset bytes of header and directory for a single strip of `stripBytes`, "MM" when
// `bigEndian`, else "II". Every writer of the form uses it, so their files agree byte for byte.
void BuildTiffHeader(std::uint8_t* header, const TiffHeaderInfo& info, bool bigEndian, std::uint32_t stripBytes);
// The StripByteCounts value for an image of those fields: its pixel bytes in the file, 0 for a
// depth other than 1, 8 and 16.
std::uint64_t TiffStripBytes(std::int32_t width, std::int32_t height, std::int32_t samples, std::int32_t depth);
// Whether the samples of an image of that depth are byte-swapped between this machine and a file
// of that byte order (only 16-bit samples are).
bool TiffSwapsSamples(std::int32_t depth, bool bigEndian);

// Writes the store's window (after Reset) to `path`, replacing any old file. `order` 0 writes "II",
// non-zero "MM"; `invert` inverts the rows of a one-sample store. 0, kSmErrMemory (also for an image
// whose strip would not fit a 32-bit count), kSmErrOpen, kSmErrWrite, or the store's own read error.
std::int32_t SaveTiff(const std::string& path, smBITMAP_5& bitmap, std::int32_t order, std::int32_t invert);

// Reads a file in the form that SaveTiff writes into a new memory store (mode 0, boundary 1) whose
// file fallback is `file` (empty for none). The store is not Reset. 0, kSmErrMemory, kSmErrOpen,
// kSmErrRead (short pixel data) or kSmErrFormat; on failure `out` is empty.
std::int32_t LoadTiff(const std::string& path, std::unique_ptr<smBITMAP_5>& out, std::string_view file);

// As SaveTiff, for a file that must not exist yet: never replaces a file nor follows a link planted
// at `path` (temporary names are predictable).
std::int32_t SaveTiffToNewFile(const std::string& path, smBITMAP_5& bitmap, std::int32_t order, std::int32_t invert);
