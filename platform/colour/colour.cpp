#include "platform/colour/colour.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <lcms2.h>

#include "platform/cf/utf16.h"
#include "platform/sys/library_calls.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

// LittleCMS, opened on the first profile: a scan that matches no colours maps none of it. Every
// call below but the two that make a profile runs on a profile, so on the opened library.
namespace colour {
namespace {

struct LcmsCalls {
    decltype(&cmsCloseProfile) closeProfile = nullptr;
    decltype(&cmsDeleteTransform) deleteTransform = nullptr;
    decltype(&cmsOpenProfileFromMem) openProfileFromMem = nullptr;
    decltype(&cmsCreate_sRGBProfile) createSRGBProfile = nullptr;
    decltype(&cmsSaveProfileToMem) saveProfileToMem = nullptr;
    decltype(&cmsGetColorSpace) getColorSpace = nullptr;
    decltype(&cmsCreateTransform) createTransform = nullptr;
    decltype(&cmsDoTransform) doTransform = nullptr;
    decltype(&cmsReadTag) readTag = nullptr;
    decltype(&cmsMLUgetWide) mluGetWide = nullptr;
    decltype(&cmsGetEncodedICCversion) getEncodedIccVersion = nullptr;
    decltype(&cmsGetDeviceClass) getDeviceClass = nullptr;
};

// Null when the library or one of its calls is missing; it stays loaded for the process.
const LcmsCalls* lcmsLibrary() {
    static const LcmsCalls* const calls = []() -> const LcmsCalls* {
        sys::LibraryCalls library("liblcms2.so.2");
        if (!library.opened()) return nullptr;
        static LcmsCalls c;
        const auto take = [&](auto& slot, const char* name) { library.take(slot, name); };
        take(c.closeProfile, "cmsCloseProfile");
        take(c.deleteTransform, "cmsDeleteTransform");
        take(c.openProfileFromMem, "cmsOpenProfileFromMem");
        take(c.createSRGBProfile, "cmsCreate_sRGBProfile");
        take(c.saveProfileToMem, "cmsSaveProfileToMem");
        take(c.getColorSpace, "cmsGetColorSpace");
        take(c.createTransform, "cmsCreateTransform");
        take(c.doTransform, "cmsDoTransform");
        take(c.readTag, "cmsReadTag");
        take(c.mluGetWide, "cmsMLUgetWide");
        take(c.getEncodedIccVersion, "cmsGetEncodedICCversion");
        take(c.getDeviceClass, "cmsGetDeviceClass");
        return library.complete() ? &c : nullptr;
    }();
    return calls;
}

const LcmsCalls& lcms() { return *lcmsLibrary(); }

}  // namespace
}  // namespace colour

struct colour::OpaqueCMProfileRef {
    cmsHPROFILE profile = nullptr;
    CMProfileLocation location;
    ~OpaqueCMProfileRef() {
        if (profile) colour::lcms().closeProfile(profile);
    }
};

struct colour::OpaqueCMWorldRef {
    cmsHTRANSFORM transform = nullptr;
    ~OpaqueCMWorldRef() {
        if (transform) colour::lcms().deleteTransform(transform);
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
    // Non-blocking: a FIFO named as a profile is refused below instead of waiting for a writer.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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
    if (!lcmsLibrary()) return cmProfileError;
    cmsHPROFILE profile = lcms().openProfileFromMem(bytes.data(), declared);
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
    if (!lcmsLibrary()) return nullptr;
    cmsHPROFILE made = lcms().createSRGBProfile();
    if (!made) return nullptr;
    cmsUInt32Number bytes = 0;
    std::vector<std::uint8_t> block;
    cmsHPROFILE read = nullptr;
    if (lcms().saveProfileToMem(made, nullptr, &bytes) && bytes > 0) {
        try {
            block.resize(bytes);
        } catch (const std::bad_alloc&) {
            bytes = 0;
        }
        if (bytes > 0 && lcms().saveProfileToMem(made, block.data(), &bytes))
            read = lcms().openProfileFromMem(block.data(), bytes);
    }
    lcms().closeProfile(made);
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
    if (lcms().getColorSpace(from) != cmsSigRgbData || lcms().getColorSpace(to) != cmsSigRgbData) return cmMethodError;

    auto ref = std::unique_ptr<OpaqueCMWorldRef>(new (std::nothrow) OpaqueCMWorldRef);
    if (!ref) return cmMemFullErr;
    ref->transform = lcms().createTransform(from, TYPE_RGB_16, to, TYPE_RGB_16, INTENT_PERCEPTUAL, 0);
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
        lcms().doTransform(world->transform, row, row, pixels);
    return cmNoErr;
}

namespace {

// Descriptions longer than this are no names anyone shows; it also bounds what a file can make us
// allocate.
constexpr cmsUInt32Number kMaxDescriptionBytes = 64 * 1024;

// The description tag's text of the first language, as 32-bit characters; empty when absent.
std::u32string descriptionOf(cmsHPROFILE profile, cmsTagSignature tag) {
    const auto* mlu = static_cast<const cmsMLU*>(lcms().readTag(profile, tag));
    if (!mlu) return {};
    const cmsUInt32Number bytes = lcms().mluGetWide(mlu, cmsNoLanguage, cmsNoCountry, nullptr, 0);
    if (bytes < sizeof(wchar_t) || bytes > kMaxDescriptionBytes) return {};
    std::vector<wchar_t> wide(bytes / sizeof(wchar_t) + 1, 0);
    lcms().mluGetWide(mlu, cmsNoLanguage, cmsNoCountry, wide.data(), bytes);
    std::u32string out;
    for (wchar_t c : wide) {
        if (c == 0) break;
        const auto u = static_cast<std::uint32_t>(c);
        out.push_back(u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF) ? U'\uFFFD' : static_cast<char32_t>(u));
    }
    return out;
}

std::u16string utf16Of(const std::u32string& text) {
    std::u16string out;
    for (char32_t c : text) {
        const auto u = static_cast<std::uint32_t>(c);
        if (u < 0x10000) {
            out += static_cast<char16_t>(u);
        } else {
            out += static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string utf8Of(const std::u32string& text) {
    const std::u16string units = utf16Of(text);
    return cf::stringFromUTF16(units.data(), units.size()).value_or("");
}

std::vector<std::filesystem::path> searchFolders() {
    std::vector<std::filesystem::path> folders;
    if (const char* list = std::getenv(kProfileFoldersVariable)) {
        std::string_view rest(list);
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::string_view one = rest.substr(0, colon);
            if (!one.empty()) folders.emplace_back(std::string(one));
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
        return folders;
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        folders.emplace_back(std::filesystem::path(home) / ".local/share/icc");
        folders.emplace_back(std::filesystem::path(home) / ".color/icc");
    }
    folders.emplace_back("/usr/local/share/color/icc");
    folders.emplace_back("/usr/share/color/icc");
    return folders;
}

// Regular files below `folder` in name order; links to folders are not followed, and the depth is
// bounded so that a deep tree cannot keep the iteration going.
void collectProfiles(const std::filesystem::path& folder, int depth, std::vector<std::filesystem::path>& out) {
    std::error_code ec;
    std::vector<std::filesystem::directory_entry> entries;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        entries.push_back(*it);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path() < b.path(); });
    for (const auto& e : entries) {
        if (e.is_symlink(ec) ? false : e.is_directory(ec)) {
            if (depth < 4) collectProfiles(e.path(), depth + 1, out);
        } else if (e.is_regular_file(ec)) {
            out.push_back(e.path());
        }
    }
}

}  // namespace

CMError CMIterateColorSyncFolder(CMProfileIterateProcPtr proc, std::uint32_t* seed, std::uint32_t* count,
                                 void* refCon) {
    if (count) *count = 0;
    if (seed) *seed = 0;
    if (!proc) return cmParamErr;
    std::vector<std::filesystem::path> files;
    for (const auto& folder : searchFolders()) collectProfiles(folder, 0, files);
    for (const auto& file : files) {
        CMProfileIterateData data;
        if (CMMakePathLocation(file.string(), &data.location) != cmNoErr) continue;
        CMProfileRef prof = nullptr;
        if (CMOpenProfile(&prof, &data.location) != cmNoErr) continue;
        std::unique_ptr<OpaqueCMProfileRef> owner(prof);
        data.header.profileVersion = lcms().getEncodedIccVersion(prof->profile);
        data.header.profileClass = static_cast<OSType>(lcms().getDeviceClass(prof->profile));
        data.header.dataColorSpace = static_cast<OSType>(lcms().getColorSpace(prof->profile));
        const std::u32string description = descriptionOf(prof->profile, cmsSigProfileDescriptionTag);
        const std::u16string uni = utf16Of(description);
        std::string script = utf8Of(description);
        // The script-code name keeps whole characters within its 255 bytes.
        std::size_t cut = std::min<std::size_t>(script.size(), 255);
        while (cut > 0 && cut < script.size() && (static_cast<unsigned char>(script[cut]) & 0xC0) == 0x80) --cut;
        script.resize(cut);
        data.name[0] = static_cast<std::uint8_t>(script.size());
        std::memcpy(data.name + 1, script.data(), script.size());
        std::string ascii;
        for (char32_t c : description) ascii += c < 0x80 ? static_cast<char>(c) : '?';
        data.uniCodeNameCount = static_cast<std::uint32_t>(uni.size() + 1);
        data.uniCodeName = reinterpret_cast<const std::uint16_t*>(uni.c_str());
        data.asciiName = ascii.empty() ? nullptr : reinterpret_cast<const std::uint8_t*>(ascii.c_str());
        if (count) ++*count;
        if (const CMError e = proc(&data, refCon); e != cmNoErr) return e;
    }
    return cmNoErr;
}

CMError CMCopyProfileLocalizedString(CMProfileRef prof, OSType tag, std::string* text) {
    if (!prof || !text) return cmParamErr;
    text->clear();
    const std::u32string description = descriptionOf(prof->profile, static_cast<cmsTagSignature>(tag));
    if (description.empty()) return cmProfileError;
    *text = utf8Of(description);
    return cmNoErr;
}

CMError CMGetProfileDescriptions(CMProfileRef prof, std::u16string* uniName, std::uint32_t* count) {
    if (!prof || !uniName || !count) return cmParamErr;
    *uniName = utf16Of(descriptionOf(prof->profile, cmsSigProfileDescriptionTag));
    uniName->push_back(u'\0');
    *count = static_cast<std::uint32_t>(uniName->size());
    return cmNoErr;
}

}  // namespace colour
