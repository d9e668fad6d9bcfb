/*
 * Turns the text form of a moire sub-block into bytes and back. The encoder grows one buffer in
 * file order, a count ahead of each of the resolution, selection and kernel tables, and frames it
 * at the end. The decoder has MoireParameterBlock check the bytes and find the tables, builds a
 * dictionary from them, then encodes that dictionary and accepts the block only if the same bytes
 * come out. Because of this round trip, a change to the layout must be made in both directions.
 * Bells and boxes come back as plain rows of weights.
 */
#include "filters/crop_geometry/moire/moire_source.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include "filters/common/ipp_container.h"
#include "filters/common/ipp_source.h"
#include "filters/crop_geometry/moire/moire_filter.h"
#include "filters/crop_geometry/moire/moire_param.h"
#include "platform/cf/value.h"

namespace moire {

namespace {

// Sets `out` only for an integer from 0 to `top`. No caller passes a `top` above 0xFFFFFFFF, so
// the cast to 32 bits loses nothing.
bool integer(const cf::Value& v, std::int64_t top, std::uint32_t& out) {
    if (v.kind() != cf::Kind::Integer || v.intValue() < 0 || v.intValue() > top) return false;
    out = static_cast<std::uint32_t>(v.intValue());
    return true;
}

// Fills one kernel at `k`. Bell is taken before Box and Box before Rows if a dictionary has
// several. The Rows branch writes 13 weights a row and relies on the caller's zeroed bytes for the
// rest.
bool kernelOf(const cf::Dictionary& d, std::uint8_t* k, std::string& error) {
    std::uint32_t n = 0;
    if (d.contains("Bell")) {
        // Zero is refused because bellKernel divides by sigma squared. A Bell of 20 gives a sigma
        // of 2.0.
        if (!integer(d.get("Bell"), 1000, n) || n == 0) return error = "Bell wants 1..1000 tenths", false;
        const std::vector<std::uint8_t> b = bellKernel(n / 10.0);
        std::memcpy(k, b.data(), kMoireKernelBytes);
        return true;
    }
    if (d.contains("Box")) {
        // 6 is the reach of a 13-wide kernel; a larger half width would make boxKernel write
        // outside its rows.
        if (!integer(d.get("Box"), 6, n)) return error = "Box wants 0..6", false;
        const std::vector<std::uint8_t> b = boxKernel(static_cast<int>(n));
        std::memcpy(k, b.data(), kMoireKernelBytes);
        return true;
    }
    const cf::Array rows = d.get("Rows").array();
    if (!rows || rows.size() != kMoireKernelSize) return error = "a kernel wants Bell, Box or 13 Rows", false;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        const cf::Value row = rows.at(y);
        const std::string* text = row.string();
        if (!text) return error = "Rows want texts", false;
        std::istringstream in(*text);
        for (int x = 0; x < kMoireKernelSize; ++x) {
            int w = -1;
            // Reading into an int lets 256 or -1 be refused instead of wrapping into a byte.
            if (!(in >> w) || w < 0 || w > 255) return error = "a row wants 13 weights of 0..255", false;
            k[y * kKernelRowBytes + std::size_t(x)] = static_cast<std::uint8_t>(w);
        }
        // Anything left after the 13th weight, number or not, fails the row.
        std::string rest;
        if (in >> rest) return error = "a row wants 13 weights of 0..255", false;
    }
    return true;
}

}  // namespace

// The centre is byte 6 * 16 + 6 = 102 and gets 255. With sigma 2.0 a point two pixels along an
// axis gets 255 * exp(-4 / 8) = 154.7, stored as 155.
std::vector<std::uint8_t> bellKernel(double sigma) {
    std::vector<std::uint8_t> k(kMoireKernelBytes, 0);
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx)
            k[std::size_t((dy + 6) * 16 + dx + 6)] =
                static_cast<std::uint8_t>(std::lround(255 * std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma))));
    return k;
}

// `half` must be 0 to 6. A half of 2 sets 5 * 5 = 25 ones; 0 sets the centre alone.
std::vector<std::uint8_t> boxKernel(int half) {
    std::vector<std::uint8_t> k(kMoireKernelBytes, 0);
    for (int dy = -half; dy <= half; ++dy)
        for (int dx = -half; dx <= half; ++dx) k[std::size_t((dy + 6) * 16 + dx + 6)] = 1;
    return k;
}

// `block` is written only on success. Fields are checked for range, not against each other: a
// selection may name a kernel past the Kernels array.
bool encodeParameterBlock(const cf::Dictionary& source, std::vector<std::uint8_t>& block, std::string& error) {
    // Offsets count from the start of the sub-block, so the buffer begins with room for the
    // header.
    std::vector<std::uint8_t> s(kResolutionsAt, 0);
    const cf::Array resolutions = source.get("Resolutions").array();
    const cf::Array selections = source.get("Selections").array();
    const cf::Array kernels = source.get("Kernels").array();
    if (!resolutions || !selections || !kernels)
        return error = "Resolutions, Selections and Kernels want arrays", false;
    Set32i(s.data() + kResolutionCountAt, static_cast<std::uint32_t>(resolutions.size()));
    for (std::size_t i = 0; i < resolutions.size(); ++i) {
        std::uint32_t r = 0;
        if (!integer(resolutions.at(i), 0xFFFFFFFFu, r)) return error = "Resolutions want numbers", false;
        s.resize(s.size() + kEntryBytes, 0);
        Set32i(s.data() + s.size() - kEntryBytes, r);
    }
    s.resize(s.size() + kTableHeaderBytes, 0);
    Set32i(s.data() + s.size() - kTableHeaderBytes, static_cast<std::uint32_t>(selections.size()));
    for (std::size_t i = 0; i < selections.size(); ++i) {
        const cf::Dictionary d = selections.at(i).dictionary();
        std::uint32_t x = 0, y = 0, fx = 0, fy = 0, kernel = 0;
        if (!d || !integer(d.get("XResolution"), 0xFFFF, x) || !integer(d.get("YResolution"), 0xFFFF, y) ||
            !integer(d.get("XFactor"), 255, fx) || !integer(d.get("YFactor"), 255, fy) ||
            !integer(d.get("Kernel"), 255, kernel))
            return error = "Selections[" + std::to_string(i) +
                           "] wants XResolution, YResolution (16-bit), XFactor, YFactor, Kernel (bytes)",
                   false;
        s.resize(s.size() + kEntryBytes, 0);
        // Taken after the resize, which may move the storage.
        std::uint8_t* e = s.data() + s.size() - kEntryBytes;
        Set16i(e + kSelectXAt, x);
        Set16i(e + kSelectYAt, y);
        e[kSelectFactorXAt] = static_cast<std::uint8_t>(fx);
        e[kSelectFactorYAt] = static_cast<std::uint8_t>(fy);
        e[kSelectKernelAt] = static_cast<std::uint8_t>(kernel);
    }
    s.resize(s.size() + kTableHeaderBytes, 0);
    Set32i(s.data() + s.size() - kTableHeaderBytes, static_cast<std::uint32_t>(kernels.size()));
    for (std::size_t i = 0; i < kernels.size(); ++i) {
        const cf::Dictionary d = kernels.at(i).dictionary();
        if (!d) return error = "Kernels want dictionaries", false;
        s.resize(s.size() + kMoireKernelBytes, 0);
        std::string why;
        if (!kernelOf(d, s.data() + s.size() - kMoireKernelBytes, why))
            return error = "Kernels[" + std::to_string(i) + "]: " + why, false;
    }
    // The zeroed header room is cut off here, since the framer puts its own header before the
    // payload.
    block = ipp::frameSubBlock(kMoireSubBlockTag, kMoireSubBlockVersion,
                               std::vector<std::uint8_t>(s.begin() + ipp::kSubBlockHeaderBytes, s.end()));
    return true;
}

bool decodeParameterBlock(const std::uint8_t* block, std::size_t length, cf::Dictionary& out) {
    Tables t;
    // From here on the counts are known to fit the block, so the loops index the tables without
    // further checks.
    if (MoireParameterBlock(block, length, t) != 0) return false;
    cf::Dictionary d;
    d.set("Tag", std::string(kMoireSubBlockTag));
    cf::Array resolutions, selections, kernels;
    for (std::uint32_t i = 0; i < t.resolutions; ++i)
        resolutions.push_back(cf::Value(std::int64_t{Get32i(block + t.resolutionsAt + i * kEntryBytes)}));
    for (std::uint32_t i = 0; i < t.selections; ++i) {
        const std::uint8_t* e = block + t.selectionsAt + i * kEntryBytes;
        cf::Dictionary s;
        s.set("XResolution", std::int64_t{Get16i(e + kSelectXAt)});
        s.set("YResolution", std::int64_t{Get16i(e + kSelectYAt)});
        s.set("XFactor", std::int64_t{e[kSelectFactorXAt]});
        s.set("YFactor", std::int64_t{e[kSelectFactorYAt]});
        s.set("Kernel", std::int64_t{e[kSelectKernelAt]});
        selections.push_back(cf::Value(s));
    }
    for (std::uint32_t i = 0; i < t.kernels; ++i) {
        const std::uint8_t* k = t.kernel(static_cast<int>(i));
        cf::Array rows;
        for (int y = 0; y < kMoireKernelSize; ++y) {
            std::string row;
            for (int x = 0; x < kMoireKernelSize; ++x) {
                if (x) row += ' ';
                row += std::to_string(k[y * kKernelRowBytes + std::size_t(x)]);
            }
            rows.push_back(cf::Value(row));
        }
        cf::Dictionary kd;
        kd.set("Rows", cf::Value(rows));
        kernels.push_back(cf::Value(kd));
    }
    d.set("Resolutions", cf::Value(resolutions));
    d.set("Selections", cf::Value(selections));
    d.set("Kernels", cf::Value(kernels));
    // Bytes that the dictionary does not carry, such as those after the 13 weights of a kernel
    // row, are encoded as zero, so a block with other values there is refused. Comparing the sizes
    // first keeps memcmp inside both buffers.
    std::vector<std::uint8_t> again;
    std::string error;
    if (!encodeParameterBlock(d, again, error) || again.size() != length ||
        std::memcmp(again.data(), block, length) != 0)
        return false;
    out = d;
    return true;
}

}  // namespace moire
