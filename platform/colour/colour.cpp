#include "platform/colour/colour.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <lcms2.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

struct colour::OpaqueCMProfileRef {
    cmsHPROFILE profile = nullptr;
    CMProfileLocation location;
    ~OpaqueCMProfileRef() {
        if (profile) cmsCloseProfile(profile);
    }
};

struct colour::OpaqueCMWorldRef {
    cmsHTRANSFORM transform = nullptr;
    ~OpaqueCMWorldRef() {
        if (transform) cmsDeleteTransform(transform);
    }
};

namespace colour {
namespace {

// ICC header: profile size (big-endian) at 0, signature 'acsp' at 36; 128 bytes, then the tag count.
constexpr std::size_t kIccHeaderBytes = 128;
constexpr std::size_t kIccMinimumBytes = kIccHeaderBytes + 4;
// Larger than any real profile; keeps a stray file from taking all memory.
constexpr std::uint64_t kIccMaximumBytes = 64ull << 20;

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

// Reads the whole file; cmFileNotFoundErr when it cannot be, cmProfileError when its size is not
// that of a profile.
CMError readFile(const char* path, std::vector<std::uint8_t>& bytes) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return cmFileNotFoundErr;
    struct stat st {};
    CMError result = cmNoErr;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result = cmFileNotFoundErr;
    } else if (static_cast<std::uint64_t>(st.st_size) < kIccMinimumBytes ||
               static_cast<std::uint64_t>(st.st_size) > kIccMaximumBytes) {
        result = cmProfileError;
    } else {
        try {
            bytes.resize(static_cast<std::size_t>(st.st_size));
        } catch (const std::bad_alloc&) {
            result = cmMemFullErr;
        }
        std::size_t done = 0;
        while (result == cmNoErr && done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                result = cmFileNotFoundErr;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return result;
}

CMError openFromFile(const char* path, cmsHPROFILE* out) {
    std::vector<std::uint8_t> bytes;
    if (const CMError e = readFile(path, bytes); e != cmNoErr) return e;
    // LittleCMS reads tags lazily and skips those that lie past the end; a profile shorter than its
    // header says would only fail later, half-used. Refuse it here.
    const std::uint32_t declared = bigEndian32(bytes.data());
    if (declared < kIccMinimumBytes || declared > bytes.size() || std::memcmp(bytes.data() + 36, "acsp", 4) != 0)
        return cmProfileError;
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.data(), declared);
    if (!profile) return cmProfileError;
    *out = profile;
    return cmNoErr;
}

// The path of a path location, when it is zero-terminated within the bytes a location uses.
bool locationPath(const CMProfileLocation& location, std::string& path) {
    const void* end = std::memchr(location.u.path, 0, kCMMaxPathBytes + 1);
    if (!end) return false;
    path.assign(location.u.path, static_cast<const char*>(end));
    return !path.empty();
}

std::unique_ptr<OpaqueCMProfileRef> newProfile() {
    return std::unique_ptr<OpaqueCMProfileRef>(new (std::nothrow) OpaqueCMProfileRef);
}

// The built-in sRGB as it reads back from an ICC file: its matrix then carries the same 15.16
// rounding as any sRGB file written by LittleCMS, so that matching such a file against the display
// profile is recognised as the identity.
cmsHPROFILE createSRGB() {
    cmsHPROFILE made = cmsCreate_sRGBProfile();
    if (!made) return nullptr;
    cmsUInt32Number bytes = 0;
    std::vector<std::uint8_t> block;
    cmsHPROFILE read = nullptr;
    if (cmsSaveProfileToMem(made, nullptr, &bytes) && bytes > 0) {
        try {
            block.resize(bytes);
        } catch (const std::bad_alloc&) {
            bytes = 0;
        }
        if (bytes > 0 && cmsSaveProfileToMem(made, block.data(), &bytes))
            read = cmsOpenProfileFromMem(block.data(), bytes);
    }
    cmsCloseProfile(made);
    return read;
}

CMError openBuiltIn(std::string_view name, CMProfileRef* prof) {
    if (name != kBuiltInSRGB) return cmParamErr;
    auto ref = newProfile();
    if (!ref) return cmMemFullErr;
    ref->profile = createSRGB();
    if (!ref->profile) return cmMemFullErr;
    ref->location.locType = cmBuiltInProfile;
    std::memcpy(ref->location.u.path, kBuiltInSRGB, sizeof kBuiltInSRGB);
    *prof = ref.release();
    return cmNoErr;
}

}  // namespace

CMError CMMakePathLocation(std::string_view path, CMProfileLocation* out) {
    if (!out) return cmParamErr;
    *out = CMProfileLocation{};
    if (path.empty() || path.size() > kCMMaxPathBytes || path.find('\0') != std::string_view::npos) return cmParamErr;
    out->locType = cmPathBasedProfile;
    std::memcpy(out->u.path, path.data(), path.size());
    return cmNoErr;
}

CMError CMOpenProfile(CMProfileRef* prof, const CMProfileLocation* location) {
    if (!prof) return cmParamErr;
    *prof = nullptr;
    if (!location) return cmParamErr;
    std::string path;
    if (!locationPath(*location, path)) return cmParamErr;
    if (location->locType == cmBuiltInProfile) return openBuiltIn(path, prof);
    if (location->locType != cmPathBasedProfile) return cmParamErr;

    auto ref = newProfile();
    if (!ref) return cmMemFullErr;
    if (const CMError e = openFromFile(path.c_str(), &ref->profile); e != cmNoErr) return e;
    ref->location = *location;
    *prof = ref.release();
    return cmNoErr;
}

CMError CMCloseProfile(CMProfileRef prof) {
    delete prof;
    return cmNoErr;
}

CMError NCMGetProfileLocation(CMProfileRef prof, CMProfileLocation* location, std::uint32_t* size) {
    if (!prof || !location || !size || *size < sizeof(CMProfileLocation)) return cmParamErr;
    *location = prof->location;
    *size = sizeof(CMProfileLocation);
    return cmNoErr;
}

CMError CMGetDefaultProfileByUse(OSType use, CMProfileRef* prof) {
    if (!prof) return cmParamErr;
    *prof = nullptr;
    if (use != cmDisplayUse) return cmParamErr;
    const char* configured = std::getenv(kDisplayProfileVariable);
    if (!configured || !*configured) return openBuiltIn(kBuiltInSRGB, prof);
    CMProfileLocation location;
    if (const CMError e = CMMakePathLocation(configured, &location); e != cmNoErr) return e;
    return CMOpenProfile(prof, &location);
}

CMError NCWNewColorWorld(CMWorldRef* world, CMProfileRef src, CMProfileRef dst) {
    if (!world) return cmParamErr;
    *world = nullptr;
    CMProfileRef display = nullptr;
    if (!src || !dst) {
        if (const CMError e = CMGetDefaultProfileByUse(cmDisplayUse, &display); e != cmNoErr) return e;
    }
    std::unique_ptr<OpaqueCMProfileRef> displayOwner(display);
    const cmsHPROFILE from = (src ? src : display)->profile;
    const cmsHPROFILE to = (dst ? dst : display)->profile;
    if (cmsGetColorSpace(from) != cmsSigRgbData || cmsGetColorSpace(to) != cmsSigRgbData) return cmMethodError;

    auto ref = std::unique_ptr<OpaqueCMWorldRef>(new (std::nothrow) OpaqueCMWorldRef);
    if (!ref) return cmMemFullErr;
    ref->transform = cmsCreateTransform(from, TYPE_RGB_16, to, TYPE_RGB_16, INTENT_PERCEPTUAL, 0);
    if (!ref->transform) return cmMethodError;
    *world = ref.release();
    return cmNoErr;
}

void CWDisposeColorWorld(CMWorldRef world) { delete world; }

CMError CWMatchBitmap(CMWorldRef world, CMBitmap* bitmap) {
    if (!world || !bitmap || !bitmap->image || bitmap->space != cmRGB48Space || bitmap->pixelSize != 48)
        return cmParamErr;
    if (bitmap->width > bitmap->rowBytes / 6 || bitmap->width > 0xFFFFFFFFu) return cmParamErr;
    const auto pixels = static_cast<cmsUInt32Number>(bitmap->width);
    char* row = bitmap->image;
    // Input and output have the same pixel size, so LittleCMS may write each pixel over itself.
    for (std::size_t y = 0; y < bitmap->height; ++y, row += bitmap->rowBytes)
        cmsDoTransform(world->transform, row, row, pixels);
    return cmNoErr;
}

}  // namespace colour
