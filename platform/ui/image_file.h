// Image files: TIFF (libtiff), PNG (libpng) and ICNS with PNG entries, read from memory or a file,
// and the named pictures of a bundle.
//
// Every reader chooses the decoder by content, never by the file name. Anything wrong (a truncated or corrupt file, a
// side over kMaxImageSide, more than kMaxDecodedBytes of samples, an unsupported layout) gives no representation at
// all, and the libraries' messages go to the caller's string, never to the terminal: a missing or unreadable picture is
// an empty image, not an error.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/image.h"

namespace cf {
class Bundle;
}

namespace ui {

inline constexpr std::int64_t kMaxImageSide = 65535;
inline constexpr std::int64_t kMaxDecodedBytes = std::int64_t{256} << 20;

// The representations in `bytes`, largest first (an ICNS has one per PNG entry, the others one);
// empty when anything is wrong. `messages` (may be null) gets what the decoders complained about,
// one line each.
std::vector<std::shared_ptr<BitmapImageRep>> imageRepsWithData(std::span<const std::uint8_t> bytes,
                                                               std::string* messages = nullptr);

// The representations of the picture file at `path`, as imageRepsWithData reads them. A TIFF is
// decoded from the file as libtiff reads it, so that only its decoded samples are held.
std::vector<std::shared_ptr<BitmapImageRep>> imageRepsWithContentsOfFile(const std::string& path,
                                                                         std::string* messages = nullptr);

// Samples as decoded: gray 1 to 8 bits, palettes and 8-bit colour become 8-bit samples; 16-bit
// gray and colour stay 16-bit (stored big-endian, as BitmapImageRep keeps them); alpha comes
// unassociated. Resolution tags are ignored: points = pixels.

enum class TiffCompression { None, LZW, PackBits, Deflate };
// The rep as a TIFF in memory (its own depth and samples, alpha unassociated, 72 dpi); empty for
// an empty rep.
std::vector<std::uint8_t> encodeTIFF(const BitmapImageRep& rep, TiffCompression compression = TiffCompression::None);
// The rep as an 8-bit PNG (16-bit samples keep their high byte); empty for an empty rep.
std::vector<std::uint8_t> encodePNG(const BitmapImageRep& rep);
// An ICNS of PNG entries, one per square rep of side 16, 32, 64, 128, 256, 512 or 1024; empty when
// a rep has another size.
std::vector<std::uint8_t> encodeICNS(const std::vector<const BitmapImageRep*>& reps);

// The image resource `name` of the bundle: the name as given, then with .tiff, .tif, .png and
// .icns; nullopt when none exists.
std::optional<std::string> pathForImageResource(const cf::Bundle& bundle, std::string_view name);
// The picture found by pathForImageResource, loaded; an empty image when missing or unreadable.
std::shared_ptr<Image> imageNamed(const cf::Bundle& bundle, std::string_view name);

}  // namespace ui
