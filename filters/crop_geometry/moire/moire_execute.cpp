// The moire reduction's operations. Source lines arrive in bands; a destination line is computed
// for every y-factor-th source line once the kernel's bottom context has arrived, and the lines the
// next band's kernel still reaches are carried between calls, so that the output lags the input
// by the kernel's bottom extent and catches up at the last band.
#include "filters/crop_geometry/moire/moire_execute.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "filters/crop_geometry/moire/moire_kernels.h"
#include "filters/crop_geometry/moire/moire_param.h"

namespace {

using namespace moire;

// Reach of the 13 x 13 kernel on either side of its centre; the row table in execute holds 2 * 6 +
// 1 = 13 pointers, the centre line at index 6.
constexpr int kHalf = 6;

// What one image keeps between bands. Line numbers count source lines from the top of the image,
// not of the band, and the band after the carried lines starts at carryFirst + carryLines.
// outStart and outCount are in source lines too, so their sum is the source line of the next
// output line.
struct Image {
    bool active = false;
    Kernel kernel;
    Format format = Format::Rgb24;
    bool box = false;
    std::uint16_t channels = 0, depth = 0, fx = 1, fy = 1;
    std::int32_t width = 0, lineBytes = 0;
    std::int64_t carryFirst = 0, carryLines = 0;
    std::int64_t carrySlot = 0;  // where carryFirst sits in `carry`, in lines
    std::int64_t outStart = 0, outCount = 0;
    // The carried lines, with room for several calls' worth: a call appends its band's kept lines
    // after those still carried, and moves the carried ones to the front only when room runs out.
    std::vector<std::uint8_t> carry;
    Scratch scratch;

    // Swapping with an empty vector gives the carry's memory back, which clear() would not
    // promise. The kernel and scratch stay until the next image replaces them.
    void end() {
        active = false;
        carryFirst = carryLines = carrySlot = 0;
        std::vector<std::uint8_t>().swap(carry);
    }
};

std::mutex gLock;  // one image at a time per process
Image gImage;

// Rounds up to the alignment, which callers have checked is not zero: 101 pixels of 3 bytes are
// 303 bytes, and at alignment 4 give 306 / 4 * 4 = 304.
std::int64_t alignedLineBytes(std::int64_t pixels, int bpp, std::uint16_t alignment) {
    const std::int64_t bytes = pixels * bpp;
    return (bytes + alignment - 1) / alignment * alignment;
}

// The source description's checks, shared by both requests (Execute's codes).
std::uint8_t checkSource(const MoireImageInfo& s, const Tables& t, std::uint16_t fx, std::uint16_t fy) {
    if (s.samples != 1 && s.samples != 3) return kMoireBadChannels;
    if (s.depth != 8 && s.depth != 16) return kMoireBadDepth;
    if (s.width <= 0) return kMoireZeroWidth;
    // Computed in 64 bits, so that a large width cannot overflow the product. A width of 100 with
    // 3 samples of 8 bits needs at least 300 bytes.
    if (s.lineBytes < 0 || std::int64_t{s.lineBytes} < std::int64_t{s.width} * s.samples * s.depth / 8)
        return kMoireShortLine;
    if (s.lines <= 0) return kMoireZeroHeight;
    if (!t.listed(s.resolution_x)) return kMoireXResolutionNotListed;
    if (!t.listed(s.resolution_y)) return kMoireYResolutionNotListed;
    if (s.alignment == 0 || s.lineBytes % s.alignment != 0) return kMoireBadRequest;
    if (fx < 1 || fx > 8 || fy < 1 || fy > 8) return kMoireBadFactor;
    return kMoireOK;
}

MoireImageInfo destinationOf(const MoireImageInfo& s, std::uint16_t alignment, std::uint16_t fx, std::uint16_t fy,
                             std::int64_t lines) {
    MoireImageInfo d = s;
    d.width = s.width / fx;
    d.lineBytes = static_cast<std::int32_t>(alignedLineBytes(d.width, s.samples * s.depth / 8, alignment));
    d.lines = static_cast<std::int32_t>(lines);
    d.resolution_x = s.resolution_x / fx;
    d.resolution_y = s.resolution_y / fy;
    d.alignment = alignment;
    return d;
}

// Ends the previous image first and sets `active` last, so that a failure or an exception on the
// way leaves no image and later bands are refused until a new first band arrives.
std::uint8_t beginImage(const MoireExecuteRequest& r, const Tables& t) {
    Image& s = gImage;
    s.end();
    const int index = t.select(r.source.resolution_x, r.source.resolution_y, r.factorX, r.factorY);
    if (index < 0) return kMoireNoKernel;
    if (static_cast<std::uint32_t>(index) >= t.kernels) return kMoireBadRequest;
    Kernel k = buildKernel(t.kernel(index));
    // A kernel without weight would divide by nothing.
    if (k.W == 0) return kMoireBadRequest;
    Format f;
    if (!formatOf(r.source.samples, r.source.depth, f)) return kMoireBadRequest;
    s.kernel = std::move(k);
    s.format = f;
    s.box = boxApplies(s.kernel, r.factorX, r.factorY);
    s.scratch.prepare(s.kernel, f, r.source.width, r.factorX, s.box);
    s.channels = r.source.samples, s.depth = r.source.depth;
    s.fx = r.factorX, s.fy = r.factorY;
    s.width = r.source.width, s.lineBytes = r.source.lineBytes;
    s.outStart = s.outCount = 0;
    s.active = true;
    return kMoireOK;
}

std::uint8_t execute(MoireExecuteRequest* r) {
    std::lock_guard<std::mutex> lock(gLock);
    if (!r) return kMoireBadRequest;
    Tables t;
    if (const std::uint32_t e = locate(r->param, r->paramSize, r->deviceName, t)) return static_cast<std::uint8_t>(e);
    if (r->destination.alignment == 0 || !r->destinationBuffer) return kMoireBadRequest;
    const MoireImageInfo& src = r->source;
    if (const std::uint8_t e = checkSource(src, t, r->factorX, r->factorY)) return e;
    if (!r->sourceBuffer) return kMoireBadRequest;
    if (r->firstLine > 1) return kMoireBadFirstFlag;
    if (r->lastLine > 1) return kMoireBadLastFlag;
    if (src.width < r->factorX) return kMoireNarrowerThanFactor;
    Image& s = gImage;
    if (r->firstLine) {
        if (const std::uint8_t e = beginImage(*r, t)) return e;
    } else if (!s.active) {
        return kMoireBadFirstFlag;
    } else if (src.samples != s.channels || src.depth != s.depth || src.width != s.width ||
               src.lineBytes != s.lineBytes || r->factorX != s.fx || r->factorY != s.fy) {
        // The carry, scratch and kernel were sized and chosen for the first band's layout, so each
        // later band must repeat it.
        return kMoireBadRequest;
    }

    const Kernel& k = s.kernel;
    const int fx = s.fx, fy = s.fy;
    const int bpp = bytesPerPixel(s.format);
    const int width = s.width - s.width % fx;
    const std::int64_t bandFirst = r->firstLine ? 0 : s.carryFirst + s.carryLines;
    const std::int64_t workStart = r->firstLine ? 0 : s.carryFirst;
    std::int64_t end = bandFirst + src.lines;
    if (r->lastLine) end -= end % fy;
    // Trimming to whole groups can put the end before the first carried line; the work is then
    // empty rather than negative.
    end = std::max(end, workStart);
    const std::int64_t workLines = end - workStart;
    const std::int64_t D = end - std::min<std::int64_t>(k.bottom, workLines);
    const std::int64_t O = s.outStart + s.outCount;
    std::int64_t N = 0;
    // Only whole groups of y-factor lines: a group cut short by the image's end is dropped, as the
    // destination height floor(height / fy) says.
    if (r->lastLine)
        N = std::max<std::int64_t>(end - O, 0);
    else if (D >= O)
        N = (D - O) / fy * fy;

    const std::int64_t dLines = N / fy;
    const MoireImageInfo dest = destinationOf(src, r->destination.alignment, r->factorX, r->factorY, dLines);
    // Finds a source line by its image number, in the carry or in this band. Null stands for a
    // line outside the work, above or below the image for instance, and the filters leave its
    // weights out of the divisor.
    const auto line = [&](std::int64_t y) -> const std::uint8_t* {
        if (y < workStart || y >= end) return nullptr;
        if (y < bandFirst)
            return s.carry.data() + std::size_t(y - s.carryFirst + s.carrySlot) * std::size_t(s.lineBytes);
        return r->sourceBuffer + std::size_t(y - bandFirst) * std::size_t(s.lineBytes);
    };
    const Filters filters(k, s.format, s.box);
    // M is the first output column whose kernel fits on the left, R the end of those that fit on
    // the right, both in steps of the x factor. With width 100, extents of 3 and factor 2, M is 4,
    // room 93 and R 98; the last such column, 96, reads up to column 99.
    const int M = fx * ((k.left + fx - 1) / fx);
    const int room = width - M - k.right;
    const int R = room > 0 ? M + fx * ((room + fx - 1) / fx) : M;
    const std::uint8_t* rows[2 * kHalf + 1];
    for (std::int64_t i = 0; i < dLines; ++i) {
        const std::int64_t y = O + i * fy;
        for (int dy = -kHalf; dy <= kHalf; ++dy) rows[dy + kHalf] = line(y + dy);
        std::uint8_t* out = r->destinationBuffer + std::size_t(i) * std::size_t(dest.lineBytes);
        const std::size_t used = std::size_t(dest.width) * bpp;
        // Clears the alignment bytes after the last pixel, which the filters do not write.
        std::memset(out + used, 0, std::size_t(dest.lineBytes) - used);
        // The image line number goes along because the scratch ring tags its prepared lines with
        // it, and so can reuse them across bands.
        const LineJob job{rows, width, fx, out, y};
        // No column has the kernel wholly inside the line, so the filter that checks the edges at
        // each column does them all.
        if (width < M || room <= 0) {
            filters.weighted(job, 0, width);
        } else {
            filters.line(job, M, R, s.scratch);
        }
    }
    r->destination = dest;
    s.outStart = O;
    s.outCount = N;
    if (r->lastLine) {
        s.end();
        return kMoireOK;
    }
    // Carry what the next band's lines still reach: the kernel's extents and a group's lines.
    const std::int64_t keep = std::min<std::int64_t>(workLines, k.top + k.bottom + fy - 1);
    const std::int64_t keepFirst = end - keep;
    const std::size_t L = std::size_t(s.lineBytes);
    const std::int64_t slots = 4 * (k.top + k.bottom + fy - 1) + 16;
    try {
        if (s.carry.size() < std::size_t(slots) * L) s.carry.resize(std::size_t(slots) * L);
    } catch (const std::bad_alloc&) {
        s.end();
        return kMoireNoMemory;
    }
    // The kept lines still in the carry, then those from this band.
    const std::int64_t carried = std::max<std::int64_t>(std::min(bandFirst, end) - keepFirst, 0);
    // Lines already in the carry stay where they are; the slot just moves forward to the first one
    // still needed.
    std::int64_t slot = carried ? s.carrySlot + (keepFirst - s.carryFirst) : 0;
    if (slot + keep > slots) {
        std::memmove(s.carry.data(), s.carry.data() + std::size_t(slot) * L, std::size_t(carried) * L);
        slot = 0;
    }
    // These lines all come from the current band, so the move above cannot have disturbed them.
    for (std::int64_t y = keepFirst + carried; y < end; ++y)
        std::memcpy(s.carry.data() + std::size_t(slot + y - keepFirst) * L, line(y), L);
    s.carrySlot = slot;
    s.carryFirst = keepFirst;
    s.carryLines = keep;
    return kMoireOK;
}

}  // namespace

std::uint32_t CalcDestImage(MoireCalcRequest* request) noexcept {
    if (!request) return 0;
    Tables t;
    if (locate(request->param, request->paramSize, request->deviceName, t) != 0) return 0;
    const std::uint16_t alignment = request->destination.alignment;
    if (alignment == 0) return 0;
    // Must come before the destination is worked out, since it refuses a factor of 0, by which the
    // sizes are divided.
    if (checkSource(request->source, t, request->factorX, request->factorY) != 0) return 0;
    const MoireImageInfo d = destinationOf(request->source, alignment, request->factorX, request->factorY,
                                           request->source.lines / request->factorY);
    const std::uint64_t bytes = std::uint64_t(std::max(d.lines, 0)) * std::uint64_t(std::max(d.lineBytes, 0));
    // A size that does not fit the 32-bit result counts as an error, and the request's destination
    // is left untouched.
    if (bytes > UINT32_MAX) return 0;
    request->destination = d;
    return static_cast<std::uint32_t>(bytes);
}

std::uint8_t Execute(MoireExecuteRequest* request) noexcept {
    try {
        return execute(request);
    } catch (...) {
        // The lock taken in execute was released as the exception left it, so taking the mutex
        // again here does not deadlock.
        std::lock_guard<std::mutex> lock(gLock);
        gImage.end();
        return kMoireNoMemory;
    }
}

// Also harmless when no image is active. A band sent afterwards without the first flag gets
// kMoireBadFirstFlag.
std::int32_t Cancel() noexcept {
    std::lock_guard<std::mutex> lock(gLock);
    gImage.end();
    return 0;
}
