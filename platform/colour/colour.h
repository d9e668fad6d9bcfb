// Colour management: profiles found by location, the default display profile, and colour worlds
// that match 48-bit RGB lines in place. Backed by LittleCMS 2.
//
// Everything answers a CMError whose value fits in 16 bits (0 or a small negative number), so that
// a caller may fold it into a 16-bit detail field. Profiles and worlds are independent: a world
// keeps what it needs, so its profiles may be closed as soon as it is made. A world may be used by
// one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace colour {

using CMError = std::int32_t;
using OSType = std::uint32_t;

inline constexpr CMError cmNoErr = 0;
inline constexpr CMError cmFileNotFoundErr = -43;  // no such file, or it cannot be read
inline constexpr CMError cmParamErr = -50;         // a null or malformed argument
inline constexpr CMError cmMemFullErr = -108;
inline constexpr CMError cmProfileError = -170;  // not a complete ICC profile
inline constexpr CMError cmMethodError = -171;   // no RGB matching between these profiles

// Location kinds.
inline constexpr std::int16_t cmNoProfileBase = 0;
inline constexpr std::int16_t cmPathBasedProfile = 5;
// A profile built into this layer; u.path holds its name (kBuiltInSRGB).
inline constexpr std::int16_t cmBuiltInProfile = 100;
inline constexpr char kBuiltInSRGB[] = "sRGB";

// Longest path a location carries, in bytes, without its terminating zero.
inline constexpr std::size_t kCMMaxPathBytes = 255;

// A profile's location: a 16-bit kind and a union whose largest member is a 1024-byte path. Only
// the first 256 bytes of a path location are used (at most 255 bytes and a zero).
struct CMProfileLocation {
    std::int16_t locType = cmNoProfileBase;
    std::uint8_t padding[6] = {};
    union {
        char path[1024];
        std::uint8_t bytes[1024];
    } u = {};
};
static_assert(sizeof(CMProfileLocation) == 1032);
static_assert(offsetof(CMProfileLocation, u) == 8);

// A path-based location for `path`; cmParamErr (out cleared) when it is empty, longer than
// kCMMaxPathBytes or holds a zero byte.
CMError CMMakePathLocation(std::string_view path, CMProfileLocation* out);

struct OpaqueCMProfileRef;
using CMProfileRef = OpaqueCMProfileRef*;

// Opens the profile at a location: a path-based or a built-in one. The whole file is read and must
// be at least as long as its header says; cmFileNotFoundErr when it cannot be read, cmProfileError
// when it is not a complete ICC profile, cmParamErr for any other location. *prof is null on
// failure.
CMError CMOpenProfile(CMProfileRef* prof, const CMProfileLocation* location);
// Null: nothing.
CMError CMCloseProfile(CMProfileRef prof);
// The location the profile was opened from. *size is the caller's record size on entry and must be
// at least sizeof(CMProfileLocation); it is set to that size.
CMError NCMGetProfileLocation(CMProfileRef prof, CMProfileLocation* location, std::uint32_t* size);

// Uses.
inline constexpr OSType cmDisplayUse = 0x64706c79;  // 'dply'
// Environment variable naming the display profile's ICC file.
inline constexpr char kDisplayProfileVariable[] = "QL_DISPLAY_PROFILE";
// The display profile: the ICC file that QL_DISPLAY_PROFILE names when it is set and not empty
// (its errors are CMOpenProfile's), else the built-in sRGB. Other uses: cmParamErr.
CMError CMGetDefaultProfileByUse(OSType use, CMProfileRef* prof);

struct OpaqueCMWorldRef;
using CMWorldRef = OpaqueCMWorldRef*;

// A colour world from `src` to `dst`, perceptual intent; a null profile stands for the display
// profile. Both profiles must be RGB, else cmMethodError. *world is null on failure.
CMError NCWNewColorWorld(CMWorldRef* world, CMProfileRef src, CMProfileRef dst);
// Null: nothing.
void CWDisposeColorWorld(CMWorldRef world);

// Bitmap spaces.
inline constexpr std::uint32_t cmRGB48Space = 0x6901;  // RGB, 16 bits per sample in machine order

struct CMBitmap {
    char* image = nullptr;
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t rowBytes = 0;
    std::size_t pixelSize = 0;  // bits per pixel
    std::uint32_t space = 0;
    std::uint32_t user1 = 0;
    std::uint32_t user2 = 0;
};

// Matches the bitmap in place. Only cmRGB48Space with a pixel size of 48 and rows of at least
// width × 6 bytes is accepted (else cmParamErr). Allocates nothing.
CMError CWMatchBitmap(CMWorldRef world, CMBitmap* bitmap);

// ---- Installed profiles ----------------------------------------------------------------------

// Header fields of an iterated profile, in the ICC header's order as far as they are used.
struct CM2Header {
    std::uint32_t size = 0;
    OSType CMMType = 0;
    std::uint32_t profileVersion = 0;  // major version in the most significant byte
    OSType profileClass = 0;           // 'scnr', 'mntr', 'prtr', ...
    OSType dataColorSpace = 0;         // 'RGB ', 'CMYK', ...
};

// One installed profile as the iteration hands it over. The names point into storage that lives
// only during the call.
struct CMProfileIterateData {
    std::uint32_t dataVersion = 1;
    CM2Header header;
    std::int16_t code = 0;        // script code of `name`
    std::uint8_t name[256] = {};  // length-prefixed description, at most 255 bytes of UTF-8
    CMProfileLocation location;
    std::uint32_t uniCodeNameCount = 0;          // characters of uniCodeName with its terminating zero
    const std::uint16_t* uniCodeName = nullptr;  // UTF-16 in the host's byte order
    const std::uint8_t* asciiName = nullptr;     // zero-terminated, or null
};

using CMProfileIterateProcPtr = CMError (*)(CMProfileIterateData* data, void* refCon);

// Environment variable with the profile search folders, separated by ':'. Unset: the user's and
// the system's ICC folders (~/.local/share/icc, ~/.color/icc, /usr/local/share/color/icc,
// /usr/share/color/icc).
inline constexpr char kProfileFoldersVariable[] = "QL_PROFILE_FOLDERS";

// Calls proc once for each readable ICC profile in the search folders and their subfolders (in
// name order, links to folders not followed, files that are not complete profiles skipped).
// seed and count may be null; *count receives the number of profiles handed over. A non-zero
// answer of proc stops the iteration and is returned.
CMError CMIterateColorSyncFolder(CMProfileIterateProcPtr proc, std::uint32_t* seed, std::uint32_t* count, void* refCon);

// Tags of the localised texts.
inline constexpr OSType cmProfileDescriptionTag = 0x64657363;    // 'desc'
inline constexpr OSType cmProfileDescriptionMLTag = 0x6473636d;  // 'dscm'
// A text tag of the profile as UTF-8 (the first language the tag holds); cmProfileError when the
// tag is absent, not text or empty.
CMError CMCopyProfileLocalizedString(CMProfileRef prof, OSType tag, std::string* text);
// The description as UTF-16 with its terminating zero; *count is the number of characters.
CMError CMGetProfileDescriptions(CMProfileRef prof, std::u16string* uniName, std::uint32_t* count);

}  // namespace colour
