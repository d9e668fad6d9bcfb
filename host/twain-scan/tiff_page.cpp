#include "host/twain-scan/tiff_page.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <set>
#include <type_traits>
#include <utility>

namespace twain_scan {

namespace {

// A page file is laid out as the common TIFF library lays out an uncompressed page, so that pages
// keep the bytes they always had: the header, the strips from offset 8 one after another, then the
// directory at an even offset, the values that do not fit its entries after it. All in the host's
// byte order, as the rows come.
constexpr std::uint64_t kTiffHeaderBytes = 8;
constexpr std::uint64_t kTiffStripTarget = 8192;           // bytes a strip, whole rows, one row at least
constexpr std::uint64_t kTiffLargestOffset = 0xFFFFFFFFu;  // a classic TIFF's offsets are 32 bits
constexpr std::uint16_t kTiffMagic = 42;
constexpr std::uint8_t kTiffByteOrder = std::endian::native == std::endian::little ? 'I' : 'M';

enum TiffType : std::uint16_t { kTiffShort = 3, kTiffLong = 4, kTiffRational = 5 };
enum TiffTag : std::uint16_t {
    kTagSubfileType = 254,
    kTagImageWidth = 256,
    kTagImageLength = 257,
    kTagBitsPerSample = 258,
    kTagCompression = 259,
    kTagPhotometric = 262,
    kTagStripOffsets = 273,
    kTagOrientation = 274,
    kTagSamplesPerPixel = 277,
    kTagRowsPerStrip = 278,
    kTagStripByteCounts = 279,
    kTagXResolution = 282,
    kTagYResolution = 283,
    kTagPlanarConfig = 284,
    kTagResolutionUnit = 296,
};
constexpr std::uint32_t kCompressionNone = 1, kPhotometricMinIsBlack = 1, kPhotometricRgb = 2, kOrientationTopLeft = 1,
                        kPlanarChunky = 1, kResolutionInch = 2, kSubfilePage = 2;

// Why no TIFF can hold a page of this geometry, if it cannot.
std::optional<std::string> geometryProblem(const Page& page) {
    const bool known = (page.samplesPerPixel == 1 &&
                        (page.bitsPerSample == 1 || page.bitsPerSample == 8 || page.bitsPerSample == 16)) ||
                       (page.samplesPerPixel == 3 && (page.bitsPerSample == 8 || page.bitsPerSample == 16));
    if (!known)
        return "no TIFF form for " + std::to_string(page.samplesPerPixel) + " samples of " +
               std::to_string(page.bitsPerSample) + " bits";
    const std::uint64_t bits = std::uint64_t{page.width} * page.samplesPerPixel * page.bitsPerSample;
    if (page.width == 0 || page.length == 0 || page.bytesPerRow < (bits + 7) / 8)
        return "the page's rows do not hold its width";
    return std::nullopt;
}

// How a page's rows are cut into strips.
struct StripLayout {
    std::uint32_t scanline = 0;  // bytes of a row in the file
    std::uint32_t rowsPerStrip = 0;
    std::uint32_t strips = 0;
    std::uint64_t stripBytes = 0;  // of a whole strip, or of the page when it is shorter
    std::uint64_t dataBytes = 0;   // of every row
};

// Of a page that geometryProblem() takes.
StripLayout stripLayoutOf(const Page& page) {
    StripLayout l;
    l.scanline =
        static_cast<std::uint32_t>((std::uint64_t{page.width} * page.samplesPerPixel * page.bitsPerSample + 7) / 8);
    l.rowsPerStrip = static_cast<std::uint32_t>(std::max<std::uint64_t>(kTiffStripTarget / l.scanline, 1));
    l.strips = static_cast<std::uint32_t>((std::uint64_t{page.length} + l.rowsPerStrip - 1) / l.rowsPerStrip);
    l.stripBytes = std::uint64_t{std::min(l.rowsPerStrip, page.length)} * l.scanline;
    l.dataBytes = std::uint64_t{page.length} * l.scanline;
    return l;
}

// The nearest rational of 32-bit terms by a continued fraction of the value's binary fraction,
// its starting precision that of 64-bit or of 31-bit terms.
std::pair<std::uint64_t, std::uint64_t> continuedFraction(double value, bool smallStart) {
    const std::uint64_t most = smallStart ? (2147483647ull - 1) / 2 : (9223372036854775807ull - 1) / 2;
    constexpr std::uint64_t kLargestTerm = 0xFFFFFFFFu;
    std::uint64_t bigDenominator = 1;
    while (value != std::floor(value) && value < static_cast<double>(most) && bigDenominator < most) {
        bigDenominator <<= 1;
        value *= 2;
    }
    std::uint64_t bigNumerator = static_cast<std::uint64_t>(value);
    std::uint64_t num[3] = {0, 1, 0}, den[3] = {1, 0, 0};
    constexpr int kSteps = 64;
    for (int i = 0; i < kSteps && bigDenominator != 0; ++i) {
        const std::uint64_t whole = bigNumerator / bigDenominator;
        const std::uint64_t rest = bigNumerator % bigDenominator;
        bigNumerator = bigDenominator;
        bigDenominator = rest;
        std::uint64_t term = whole;
        if (den[1] * whole + den[0] >= kLargestTerm) {
            // The last step that keeps the denominator in range, if it is worth taking.
            term = (kLargestTerm - den[0]) / den[1];
            if (!(term * 2 >= whole || den[1] >= kLargestTerm)) break;
            i = kSteps;
        }
        num[2] = term * num[1] + num[0];
        num[0] = num[1];
        num[1] = num[2];
        den[2] = term * den[1] + den[0];
        den[0] = den[1];
        den[1] = den[2];
    }
    while (num[1] > kLargestTerm || den[1] > kLargestTerm) {
        num[1] /= 2;
        den[1] /= 2;
    }
    return {num[1], den[1]};
}

// A resolution as the RATIONAL the common TIFF library stores for it, so that pages keep their bytes.
std::pair<std::uint32_t, std::uint32_t> tiffRational(double value) {
    if (!(value >= 0)) return {0, 0};
    if (value > 0xFFFFFFFFu) return {0xFFFFFFFFu, 0};
    if (value == static_cast<std::uint32_t>(value)) return {static_cast<std::uint32_t>(value), 1};
    if (value < 1.0 / 0xFFFFFFFFu) return {0, 0xFFFFFFFFu};
    const auto [n1, d1] = continuedFraction(value, false);
    const auto [n2, d2] = continuedFraction(value, true);
    const double off1 = std::fabs(value - static_cast<double>(n1) / static_cast<double>(d1));
    const double off2 = std::fabs(value - static_cast<double>(n2) / static_cast<double>(d2));
    const auto& [n, d] = off1 < off2 ? std::pair{n1, d1} : std::pair{n2, d2};
    return {static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(d)};
}

// A resolution as a page file keeps it (a float); none for a negative one, which no file takes.
std::optional<double> storedResolution(double dpi) {
    if (!(dpi >= 0)) return std::nullopt;
    return static_cast<double>(static_cast<float>(std::min(dpi, static_cast<double>(FLT_MAX))));
}

template <class T>
void appendNative(std::vector<std::uint8_t>& to, T value) {
    std::uint8_t bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    to.insert(to.end(), bytes, bytes + sizeof value);
}

std::array<std::uint8_t, kTiffHeaderBytes> tiffHeader(std::uint32_t firstDirectory) {
    std::array<std::uint8_t, kTiffHeaderBytes> header{kTiffByteOrder, kTiffByteOrder};
    std::memcpy(header.data() + 2, &kTiffMagic, 2);
    std::memcpy(header.data() + 4, &firstDirectory, 4);
    return header;
}

// A directory's entries and their values. The entries go out sorted by tag; the values that do
// not fit an entry follow the directory in the order they were added, each at an even offset.
class TiffDirectory {
public:
    void add(std::uint16_t tag, std::uint16_t type, const std::vector<std::uint32_t>& values) {
        Entry e{tag, type, static_cast<std::uint32_t>(type == kTiffRational ? values.size() / 2 : values.size()), {}};
        for (const std::uint32_t v : values) {
            if (type == kTiffShort)
                appendNative(e.data, static_cast<std::uint16_t>(v));
            else
                appendNative(e.data, v);
        }
        entries_.push_back(std::move(e));
    }
    // A SHORT where the value fits one, else a LONG.
    void addShortOrLong(std::uint16_t tag, std::uint32_t value) {
        add(tag, value <= 0xFFFF ? kTiffShort : kTiffLong, {value});
    }
    // The directory as it lies at offset `at`.
    std::vector<std::uint8_t> bytes(std::uint64_t at) const {
        const std::uint64_t valuesAt = at + 2 + 12 * entries_.size() + 4;
        std::vector<std::uint64_t> offsets(entries_.size());
        std::uint64_t end = valuesAt;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].data.size() <= 4) continue;
            offsets[i] = end;
            end = (end + entries_[i].data.size() + 1) & ~std::uint64_t{1};
        }
        std::vector<std::size_t> order(entries_.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [this](std::size_t a, std::size_t b) { return entries_[a].tag < entries_[b].tag; });
        std::vector<std::uint8_t> out;
        out.reserve(end - at);
        appendNative(out, static_cast<std::uint16_t>(entries_.size()));
        for (const std::size_t i : order) {
            const Entry& e = entries_[i];
            appendNative(out, e.tag);
            appendNative(out, e.type);
            appendNative(out, e.count);
            std::uint8_t field[4] = {};
            if (e.data.size() <= 4)
                std::copy(e.data.begin(), e.data.end(), field);
            else
                putOffset(field, offsets[i]);
            out.insert(out.end(), field, field + 4);
        }
        appendNative(out, std::uint32_t{0});  // the last directory for now
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].data.size() <= 4) continue;
            out.resize(offsets[i] - at);
            out.insert(out.end(), entries_[i].data.begin(), entries_[i].data.end());
        }
        return out;
    }
    // The bytes bytes(at) makes, from `at`.
    std::uint64_t size() const {
        std::uint64_t n = 2 + 12 * entries_.size() + 4;
        for (const Entry& e : entries_)
            if (e.data.size() > 4) n += (e.data.size() + 1) & ~std::size_t{1};
        return n;
    }

private:
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t count;
        std::vector<std::uint8_t> data;
    };
    static void putOffset(std::uint8_t* field, std::uint64_t offset) {
        const auto value = static_cast<std::uint32_t>(offset);
        std::memcpy(field, &value, 4);
    }
    std::vector<Entry> entries_;
};

// The directory of a page whose strips lie one after another from `firstStrip`; `addedPage`
// marks a page after the first of a multi-page file. The values are added in the order the
// common TIFF library lays them out.
TiffDirectory pageDirectory(const Page& page, const StripLayout& l, std::uint64_t firstStrip, bool addedPage) {
    TiffDirectory d;
    d.addShortOrLong(kTagImageWidth, page.width);
    d.addShortOrLong(kTagImageLength, page.length);
    // A resolution that cannot be stored is 0, and the pair is left out when neither can.
    const std::optional<double> x = storedResolution(page.xResolution), y = storedResolution(page.yResolution);
    if (x || y) {
        const auto [xn, xd] = tiffRational(x.value_or(0));
        const auto [yn, yd] = tiffRational(y.value_or(0));
        d.add(kTagXResolution, kTiffRational, {xn, xd});
        d.add(kTagYResolution, kTiffRational, {yn, yd});
    }
    if (addedPage) d.add(kTagSubfileType, kTiffLong, {kSubfilePage});
    d.add(kTagBitsPerSample, kTiffShort, std::vector<std::uint32_t>(page.samplesPerPixel, page.bitsPerSample));
    d.add(kTagCompression, kTiffShort, {kCompressionNone});
    d.add(kTagPhotometric, kTiffShort, {page.samplesPerPixel == 3 ? kPhotometricRgb : kPhotometricMinIsBlack});
    d.add(kTagOrientation, kTiffShort, {kOrientationTopLeft});
    d.add(kTagSamplesPerPixel, kTiffShort, {page.samplesPerPixel});
    d.addShortOrLong(kTagRowsPerStrip, l.rowsPerStrip);
    d.add(kTagPlanarConfig, kTiffShort, {kPlanarChunky});
    d.add(kTagResolutionUnit, kTiffShort, {kResolutionInch});
    std::vector<std::uint32_t> counts(l.strips, static_cast<std::uint32_t>(l.stripBytes)), offsets(l.strips);
    counts.back() = static_cast<std::uint32_t>(l.dataBytes - (l.strips - 1) * l.stripBytes);
    for (std::uint32_t i = 0; i < l.strips; ++i) offsets[i] = static_cast<std::uint32_t>(firstStrip + i * l.stripBytes);
    // Several counts of small strips are SHORTs; one count, or counts of large strips, LONGs.
    d.add(kTagStripByteCounts, l.strips > 1 && l.stripBytes <= 0xFFFF ? kTiffShort : kTiffLong, counts);
    d.add(kTagStripOffsets, kTiffLong, offsets);
    return d;
}

// Whether a page of this layout with its strips from `firstStrip` fits the offsets of a TIFF.
bool fitsTiffOffsets(const Page& page, const StripLayout& l, std::uint64_t firstStrip) {
    const std::uint64_t directoryAt = (firstStrip + l.dataBytes + 1) & ~std::uint64_t{1};
    return directoryAt <= kTiffLargestOffset &&
           pageDirectory(page, l, firstStrip, true).size() <= kTiffLargestOffset - directoryAt;
}

bool writeAllAt(int fd, const std::uint8_t* data, std::uint64_t n, std::uint64_t at) {
    while (n > 0) {
        const ssize_t done = ::pwrite(fd, data, n, static_cast<off_t>(at));
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        data += done;
        n -= static_cast<std::uint64_t>(done);
        at += static_cast<std::uint64_t>(done);
    }
    return true;
}

// Writes the directory at `at` (after the strips, rounded to even) and links it from `link`.
bool writeDirectoryAndLink(int fd, const TiffDirectory& directory, std::uint64_t at, std::uint64_t link) {
    const std::vector<std::uint8_t> bytes = directory.bytes(at);
    const auto offset = static_cast<std::uint32_t>(at);
    std::uint8_t field[4];
    std::memcpy(field, &offset, 4);
    return writeAllAt(fd, bytes.data(), bytes.size(), at) && writeAllAt(fd, field, 4, link);
}

// A TIFF file read from outside: every read is checked against its size.
class TiffInput {
public:
    explicit TiffInput(int fd) : fd_(fd) {
        const off_t end = fd >= 0 ? ::lseek(fd, 0, SEEK_END) : -1;
        size_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    }
    std::uint64_t size() const { return size_; }
    bool read(std::uint64_t at, void* into, std::uint64_t n) const {
        if (at > size_ || n > size_ - at) return false;
        auto* to = static_cast<std::uint8_t*>(into);
        while (n > 0) {
            const ssize_t done = ::pread(fd_, to, n, static_cast<off_t>(at));
            if (done < 0 && errno == EINTR) continue;
            if (done <= 0) return false;
            to += done;
            n -= static_cast<std::uint64_t>(done);
            at += static_cast<std::uint64_t>(done);
        }
        return true;
    }
    template <class T>
    std::optional<T> value(std::uint64_t at) const {
        T v{};
        if (!read(at, &v, sizeof v)) return std::nullopt;
        return v;
    }
    // The first directory's offset where the header is this host's own order; nullopt otherwise.
    std::optional<std::uint32_t> firstDirectory() const {
        std::array<std::uint8_t, kTiffHeaderBytes> header{};
        if (!read(0, header.data(), header.size())) return std::nullopt;
        std::uint16_t magic = 0;
        std::uint32_t first = 0;
        std::memcpy(&magic, header.data() + 2, 2);
        std::memcpy(&first, header.data() + 4, 4);
        if (header[0] != kTiffByteOrder || header[1] != kTiffByteOrder || magic != kTiffMagic) return std::nullopt;
        return first;
    }

private:
    int fd_;
    std::uint64_t size_ = 0;
};

// One entry of a directory as read.
struct TiffInputEntry {
    std::uint16_t tag = 0, type = 0;
    std::uint32_t count = 0;
    std::uint8_t field[4] = {};
};

// The SHORT or LONG values of an entry, at most `most` of them; nullopt when it holds others or
// they lie outside the file.
std::optional<std::vector<std::uint32_t>> entryNumbers(const TiffInput& in, const TiffInputEntry& e,
                                                       std::uint32_t most) {
    if ((e.type != kTiffShort && e.type != kTiffLong) || e.count == 0 || e.count > most) return std::nullopt;
    const std::uint64_t width = e.type == kTiffShort ? 2 : 4;
    const std::uint64_t bytes = width * e.count;
    std::uint32_t at = 0;
    std::memcpy(&at, e.field, 4);
    if (bytes > 4 && (at > in.size() || bytes > in.size() - at)) return std::nullopt;  // before taking memory for it
    std::vector<std::uint8_t> raw(bytes);
    if (bytes <= 4)
        std::memcpy(raw.data(), e.field, bytes);
    else if (!in.read(at, raw.data(), bytes))
        return std::nullopt;
    std::vector<std::uint32_t> values(e.count);
    for (std::uint32_t i = 0; i < e.count; ++i) {
        if (width == 2) {
            std::uint16_t v = 0;
            std::memcpy(&v, raw.data() + 2 * i, 2);
            values[i] = v;
        } else {
            std::memcpy(&values[i], raw.data() + 4 * i, 4);
        }
    }
    return values;
}

// A RATIONAL entry's value as a page file's float; 0 when either term is 0.
std::optional<double> entryRational(const TiffInput& in, const TiffInputEntry& e) {
    if (e.type != kTiffRational || e.count != 1) return std::nullopt;
    std::uint32_t at = 0;
    std::memcpy(&at, e.field, 4);
    const auto num = in.value<std::uint32_t>(at), den = in.value<std::uint32_t>(std::uint64_t{at} + 4);
    if (!num || !den) return std::nullopt;
    if (*num == 0 || *den == 0) return 0.0;
    return static_cast<double>(static_cast<float>(static_cast<double>(*num) / *den));
}

// The entries of the directory at `at`, and where its link to the next one lies.
std::optional<std::vector<TiffInputEntry>> readDirectoryEntries(const TiffInput& in, std::uint64_t at,
                                                                std::uint64_t* link) {
    const auto count = in.value<std::uint16_t>(at);
    if (!count || std::uint64_t{*count} * 12 + 4 > in.size() - at - 2) return std::nullopt;
    std::vector<std::uint8_t> raw(std::size_t{*count} * 12);
    if (!in.read(at + 2, raw.data(), raw.size()) || !in.value<std::uint32_t>(at + 2 + raw.size())) return std::nullopt;
    std::vector<TiffInputEntry> entries(*count);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::uint8_t* r = raw.data() + 12 * i;
        std::memcpy(&entries[i].tag, r, 2);
        std::memcpy(&entries[i].type, r + 2, 2);
        std::memcpy(&entries[i].count, r + 4, 4);
        std::memcpy(entries[i].field, r + 8, 4);
    }
    *link = at + 2 + raw.size();
    return entries;
}

// A page file's page: its geometry, and its rows, which lie in one run from `dataAt`.
struct StoredPage {
    Page page;  // no pixels
    std::uint64_t dataAt = 0;
};

// The first page of a TIFF as this writer makes them (uncompressed, chunky, this host's byte
// order, the strips in one run); the reason when it is none.
std::optional<std::string> readStoredPage(const TiffInput& in, StoredPage& out) {
    std::uint64_t link = 0;
    const std::optional<std::uint32_t> first = in.firstDirectory();
    const auto entries = first ? readDirectoryEntries(in, *first, &link) : std::nullopt;
    if (!entries) return "no TIFF directory";
    Page& page = out.page;
    page.samplesPerPixel = page.bitsPerSample = 1;
    std::optional<std::vector<std::uint32_t>> offsets, counts;
    std::uint32_t compression = kCompressionNone, planar = kPlanarChunky;
    bool ok = true;
    // A one-value entry into `to`, which it must fit.
    const auto take = [&](const TiffInputEntry& e, auto& to) {
        const auto v = entryNumbers(in, e, 1);
        ok = ok && v && (*v)[0] <= std::numeric_limits<std::remove_reference_t<decltype(to)>>::max();
        if (ok) to = static_cast<std::remove_reference_t<decltype(to)>>((*v)[0]);
    };
    const auto takeRational = [&](const TiffInputEntry& e, double& to) {
        const auto r = entryRational(in, e);
        ok = ok && r;
        if (ok) to = *r;
    };
    for (const TiffInputEntry& e : *entries) {
        switch (e.tag) {
        case kTagImageWidth: take(e, page.width); break;
        case kTagImageLength: take(e, page.length); break;
        case kTagSamplesPerPixel: take(e, page.samplesPerPixel); break;
        case kTagBitsPerSample: {
            // One depth for every sample.
            const auto bits = entryNumbers(in, e, 0xFFFF);
            ok = ok && bits && (*bits)[0] <= 0xFFFF &&
                 std::all_of(bits->begin(), bits->end(), [&](std::uint32_t b) { return b == (*bits)[0]; });
            if (ok) page.bitsPerSample = static_cast<std::uint16_t>((*bits)[0]);
            break;
        }
        case kTagCompression: take(e, compression); break;
        case kTagPlanarConfig: take(e, planar); break;
        case kTagStripOffsets: offsets = entryNumbers(in, e, 0xFFFFFFFFu / 4); break;
        case kTagStripByteCounts: counts = entryNumbers(in, e, 0xFFFFFFFFu / 4); break;
        case kTagXResolution: takeRational(e, page.xResolution); break;
        case kTagYResolution: takeRational(e, page.yResolution); break;
        default: break;
        }
    }
    if (!ok || !offsets || !counts || offsets->size() != counts->size()) return "no page of this writer's form";
    if (compression != kCompressionNone || (planar != kPlanarChunky && page.samplesPerPixel > 1))
        return "a compressed or planar page";
    page.bytesPerRow = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        (std::uint64_t{page.width} * page.samplesPerPixel * page.bitsPerSample + 7) / 8, 0xFFFFFFFFu));
    if (auto why = geometryProblem(page)) return why;
    // The strips one after another hold every row once.
    std::uint64_t end = (*offsets)[0];
    for (std::size_t i = 0; i < offsets->size(); ++i) {
        if ((*offsets)[i] != end) return "strips apart";
        end += (*counts)[i];
    }
    out.dataAt = (*offsets)[0];
    if (end - out.dataAt != stripLayoutOf(page).dataBytes || end > in.size()) return "strips that do not hold the page";
    return std::nullopt;
}

// Where the link to a page added to `in` goes: the next-directory field of its last directory,
// or the header's for a file with none. Nullopt when the file is no TIFF of this host's order or
// its directories run outside it or in a circle.
std::optional<std::uint64_t> lastDirectoryLink(const TiffInput& in) {
    const std::optional<std::uint32_t> first = in.firstDirectory();
    if (!first) return std::nullopt;
    std::uint64_t link = 4;
    std::set<std::uint32_t> seen;
    for (std::uint32_t at = *first; at != 0;) {
        if (!seen.insert(at).second || !readDirectoryEntries(in, at, &link)) return std::nullopt;
        at = *in.value<std::uint32_t>(link);
    }
    return link;
}

// Copies `n` bytes from `from` at `at` to `to` at `into`: false, and which side failed, if it cannot.
bool copyFileBytes(const TiffInput& from, std::uint64_t at, int to, std::uint64_t into, std::uint64_t n,
                   bool* readFailed) {
    std::vector<std::uint8_t> buffer(std::min<std::uint64_t>(n, 1 << 20));
    for (std::uint64_t done = 0; done < n;) {
        const std::uint64_t chunk = std::min<std::uint64_t>(buffer.size(), n - done);
        if (!from.read(at + done, buffer.data(), chunk)) {
            *readFailed = true;
            return false;
        }
        if (!writeAllAt(to, buffer.data(), chunk, into + done)) return false;
        done += chunk;
    }
    return true;
}

struct FileDescriptor {
    int fd = -1;
    explicit FileDescriptor(int f) : fd(f) {}
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    // Closes now: false when the system reports the data not kept.
    bool close() {
        const int was = std::exchange(fd, -1);
        return ::close(was) == 0;
    }
};

}  // namespace

TiffPageWriter::TiffPageWriter() = default;
TiffPageWriter::~TiffPageWriter() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> TiffPageWriter::open(const std::string& path, const Page& page) {
    if (auto why = geometryProblem(page)) return why;
    const StripLayout layout = stripLayoutOf(page);
    if (!fitsTiffOffsets(page, layout, kTiffHeaderBytes))
        return "cannot write " + path + ": a page of " + std::to_string(layout.dataBytes) +
               " bytes is more than a TIFF file holds";
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // The header goes first, its directory not yet known: a file that cannot take it is not made.
    const auto header = tiffHeader(0);
    if (fd_ < 0 || !writeAllAt(fd_, header.data(), header.size(), 0)) return "cannot create " + path;
    path_ = path;
    geometry_ = page;
    geometry_.pixels = {};
    scanlineBytes_ = layout.scanline;
    next_ = 0;
    failed_ = false;
    return std::nullopt;
}

std::optional<std::string> TiffPageWriter::writeRows(const std::uint8_t* rows, std::uint32_t count) {
    if (fd_ < 0) return "no page is open";
    if (count > geometry_.length - next_) return "more rows than the page has for " + path_;
    // The strips lie one after another: the rows go out as one run, at their place in the file.
    std::uint64_t at = kTiffHeaderBytes + std::uint64_t{next_} * scanlineBytes_;
    if (geometry_.bytesPerRow == scanlineBytes_) {
        failed_ = failed_ || !writeAllAt(fd_, rows, std::uint64_t{count} * scanlineBytes_, at);
    } else {
        // Padded rows are gathered without their padding, in runs small enough to stay in the cache.
        constexpr std::uint64_t kRunBytes = 256 << 10;
        const auto runRows = static_cast<std::uint32_t>(std::max<std::uint64_t>(kRunBytes / scanlineBytes_, 1));
        for (std::uint32_t done = 0; done < count && !failed_;) {
            const std::uint32_t n = std::min(runRows, count - done);
            staging_.resize(std::uint64_t{runRows} * scanlineBytes_);
            for (std::uint32_t i = 0; i < n; ++i)
                std::memcpy(staging_.data() + std::uint64_t{i} * scanlineBytes_,
                            rows + std::uint64_t{done + i} * geometry_.bytesPerRow, scanlineBytes_);
            failed_ = !writeAllAt(fd_, staging_.data(), std::uint64_t{n} * scanlineBytes_, at);
            at += std::uint64_t{n} * scanlineBytes_;
            done += n;
        }
    }
    next_ += count;
    if (failed_) return "cannot write " + path_;
    return std::nullopt;
}

std::optional<std::string> TiffPageWriter::finish() {
    if (fd_ < 0) return "no page is open";
    if (next_ != geometry_.length) return "the page ended after " + std::to_string(next_) + " of its rows";
    const StripLayout layout = stripLayoutOf(geometry_);
    const std::uint64_t directoryAt = (kTiffHeaderBytes + layout.dataBytes + 1) & ~std::uint64_t{1};
    bool ok = !failed_ &&
              writeDirectoryAndLink(fd_, pageDirectory(geometry_, layout, kTiffHeaderBytes, false), directoryAt, 4);
    ok = ::close(std::exchange(fd_, -1)) == 0 && ok;
    if (!ok) return "cannot write " + path_;
    return std::nullopt;
}

Page bitmapPageGeometry(const twain_dib::Format& f) {
    Page geometry;
    geometry.width = static_cast<std::uint32_t>(f.width);
    geometry.length = static_cast<std::uint32_t>(f.height);
    geometry.samplesPerPixel = f.bitsPerPixel == 24 ? 3 : 1;
    geometry.bitsPerSample = f.bitsPerPixel == 1 ? 1 : 8;
    geometry.bytesPerRow = static_cast<std::uint32_t>(twain_dib::pageRowBytes(f));
    geometry.xResolution = f.xResolution;
    geometry.yResolution = f.yResolution;
    return geometry;
}

std::optional<std::string> writeTiffPage(const std::string& path, const Page& page) {
    if (auto why = geometryProblem(page)) return why;
    if (page.pixels.size() < std::uint64_t{page.length} * page.bytesPerRow)
        return "the page's rows do not hold its width";
    TiffPageWriter writer;
    if (auto why = writer.open(path, page)) return why;
    if (auto why = writer.writeRows(page.pixels.data(), page.length)) return why;
    return writer.finish();
}

std::optional<std::string> writeTiffPage(const std::string& path, const Page& geometry, const PageRowSource& row) {
    TiffPageWriter writer;
    if (auto why = writer.open(path, geometry)) return why;
    // Rows are gathered into runs, so that the file takes a write a run; a run small enough to
    // be still in the cache when it is written.
    constexpr std::uint32_t kRunBytes = 256 << 10;
    const std::uint32_t runRows = std::clamp<std::uint32_t>(kRunBytes / geometry.bytesPerRow, 1, geometry.length);
    std::vector<std::uint8_t> buffer(std::uint64_t{runRows} * geometry.bytesPerRow);
    for (std::uint32_t y = 0; y < geometry.length;) {
        const std::uint32_t rows = std::min(runRows, geometry.length - y);
        for (std::uint32_t i = 0; i < rows; ++i) row(y + i, buffer.data() + std::uint64_t{i} * geometry.bytesPerRow);
        if (auto why = writer.writeRows(buffer.data(), rows)) return why;
        y += rows;
    }
    return writer.finish();
}

std::optional<std::string> appendTiffPage(const std::string& pagePath, const std::string& multiPath) {
    const FileDescriptor pageFile(::open(pagePath.c_str(), O_RDONLY | O_CLOEXEC));
    const TiffInput pageIn(pageFile.fd);
    StoredPage stored;
    if (pageFile.fd < 0) return "cannot read " + pagePath;
    if (auto why = readStoredPage(pageIn, stored)) return "cannot read " + pagePath + ": " + *why;

    FileDescriptor multi(::open(multiPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    const TiffInput multiIn(multi.fd);
    const std::string cannotAdd = "cannot add a page to " + multiPath;
    if (multi.fd < 0) return cannotAdd;
    // A file that is not there (any more) begins with this page.
    std::uint64_t link = 4, end = multiIn.size();
    if (end == 0) {
        const auto header = tiffHeader(0);
        if (!writeAllAt(multi.fd, header.data(), header.size(), 0)) return cannotAdd;
        end = kTiffHeaderBytes;
    } else if (const auto last = lastDirectoryLink(multiIn)) {
        link = *last;
    } else {
        return cannotAdd + ": it is no TIFF file of this writer's byte order";
    }
    const StripLayout layout = stripLayoutOf(stored.page);
    if (!fitsTiffOffsets(stored.page, layout, end)) return cannotAdd + ": a TIFF file holds no more";
    // The page's rows and directory go after the pages there, and are linked last, so that a
    // failure in the middle leaves the earlier pages readable.
    bool readFailed = false;
    if (!copyFileBytes(pageIn, stored.dataAt, multi.fd, end, layout.dataBytes, &readFailed))
        return readFailed ? "cannot read " + pagePath : cannotAdd;
    const std::uint64_t directoryAt = (end + layout.dataBytes + 1) & ~std::uint64_t{1};
    if (!writeDirectoryAndLink(multi.fd, pageDirectory(stored.page, layout, end, true), directoryAt, link) ||
        !multi.close())
        return cannotAdd;
    return std::nullopt;
}

std::optional<std::string> pageFileName(const std::string& pattern, int number) {
    const auto at = pattern.find("%d");
    if (at == std::string::npos) {
        if (number != 1) return std::nullopt;
        return pattern;
    }
    std::string name = pattern;
    name.replace(at, 2, std::to_string(number));
    return name;
}

}  // namespace twain_scan
