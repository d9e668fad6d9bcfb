// The band streaming of the film dust removal. Each call's lines join the context lines carried
// from the calls before; lines whose bottom context is complete go through the kernel and are
// released, so the output lags the input by the kernel's reach and catches up at the last band.
#include "filters/crop_geometry/tiva/tiva_stream.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "filters/crop_geometry/tiva/tiva_gamma.h"
#include "filters/crop_geometry/tiva/tiva_kernels.h"
#include "filters/crop_geometry/tiva/tiva_param.h"

namespace {

using namespace tiva;

// One image's state: the record read at its first band, the kernel, and the carried lines.
struct Image {
    bool active = false;
    Lune2ParamRecord record{};
    Margins margins{};
    Kernel kernel;
    std::uint32_t width = 0, lineBytes = 0;
    std::uint16_t bitsPerPixel = 0;
    std::int64_t carryFirst = 0;  // absolute index of the first carried line (mode 0: the next line)
    std::int64_t carryLines = 0;
    std::int64_t lastOutEnd = 0;  // mode 1: where the previous output band ended
    std::vector<std::uint8_t> carry;
    std::vector<std::uint8_t> work;  // the working band of one call
    std::vector<std::uint8_t*> destinations, mapped;
    // Linear data: lines not yet released, as the way back from gamma 2.2 leaves them, made when
    // they come in (one table pass instead of two). A ring keyed by the absolute line; a slot
    // whose `backLine` differs holds nothing, and its line is converted back when released.
    const GammaPath* path = nullptr;
    std::vector<std::uint8_t> back;
    std::vector<std::int64_t> backLine;

    void end() {
        active = false;
        carryLines = 0;
        std::vector<std::uint8_t>().swap(carry);
        std::vector<std::uint8_t>().swap(back);
        std::vector<std::int64_t>().swap(backLine);
    }
    std::size_t backSlots() const { return backLine.size(); }
    // The ring's line for `y`, null when it does not hold it.
    std::uint8_t* backOf(std::int64_t y) {
        if (backLine.empty()) return nullptr;
        const std::size_t slot = static_cast<std::size_t>(y) % backSlots();
        return backLine[slot] == y ? back.data() + slot * lineBytes : nullptr;
    }
};

std::mutex gLock;  // one image at a time per process
Image gImage;

std::uint8_t checkInput(const LuneImageInfo& in, std::uint16_t level, std::uint16_t documentType, std::uint16_t gamma,
                        const void* param) {
    const auto width = static_cast<std::uint32_t>(in.width);
    if (width == 0) return kLuneZeroWidth;
    if (static_cast<std::uint64_t>(static_cast<std::uint32_t>(in.lineBytes)) <
        std::uint64_t{width} * in.bitsPerPixel / 8)
        return kLuneShortLine;
    if (in.lines == 0) return kLuneZeroLines;
    if (in.zero != 0) return kLuneBadFirstColumn;
    if (in.firstLine != kLuneNoLine) return kLuneBadFirstLine;
    if (in.resolution_x != in.resolution_y) return kLuneResolutionsDiffer;
    Format f;
    if (!formatOf(in.bitsPerPixel, f)) return kLuneBadBitsPerPixel;
    if (in.flags & ~(kLuneFirstLine | kLuneLastLine)) return kLuneBadBandFlags;
    if (level > 2) return kLuneBadColourMode;
    if (!validDocumentGroup(documentType)) return kLuneBadDocumentType;
    if (gamma > kGamma22) return kLuneBadDocumentType;
    if (!param) return kLuneNoContainer;
    return kLuneOK;
}

std::uint8_t convertGamma(std::uint8_t* lines, std::uint32_t width, std::uint32_t lineBytes, std::int64_t count,
                          std::uint16_t bitsPerPixel, int direction) {
    if (count <= 0) return kLuneOK;
    const GammaImage g{width, lineBytes, static_cast<std::uint32_t>(count)};
    switch (bitsPerPixel) {
    case 8: return ImageGammaConvert8bit(&g, lines, direction);
    case 16: return ImageGammaConvert16bit(&g, lines, direction);
    case 24: return ImageGammaConvert24bit(&g, lines, direction);
    default: return ImageGammaConvert48bit(&g, lines, direction);
    }
}

// Starts an image at its first band: the record, the margins and the kernel.
std::uint8_t beginImage(const LuneImageInfo& in, std::uint16_t level, std::uint16_t documentType, const char* key,
                        void* param, std::int32_t paramSize) {
    Image& s = gImage;
    s.end();
    Lune2ParamRecord record{};
    if (const std::uint8_t r = readWriteParam(&record, in.resolution_x, level, documentType, key,
                                              static_cast<std::uint8_t*>(param), paramSize, kRead))
        return r;
    Format format;
    if (!formatOf(in.bitsPerPixel, format)) return kLuneBusy;
    s.record = record;
    s.margins = marginsOf(record);
    s.width = static_cast<std::uint32_t>(in.width);
    s.lineBytes = static_cast<std::uint32_t>(in.lineBytes);
    s.bitsPerPixel = in.bitsPerPixel;
    if (record.mode != 0) s.kernel = prepareKernel(record, format, s.lineBytes);
    s.path = &gammaPath(in.bitsPerPixel);
    s.carryFirst = s.carryLines = s.lastOutEnd = 0;
    s.active = true;
    return kLuneOK;
}

struct Plan {
    std::int64_t workFirst, workLines, E, C, outStart, outEnd;
};

Plan planBand(const Image& s, std::int64_t lines, bool last) {
    const Margins& m = s.margins;
    Plan p{};
    p.workFirst = s.carryFirst;
    p.workLines = s.carryLines + lines;
    const std::int64_t end = p.workFirst + p.workLines;
    if (s.record.mode == 0) {
        p.E = p.C = end;
        p.outStart = s.carryFirst;
        p.outEnd = end;
        return p;
    }
    p.E = end - std::min<std::int64_t>(m.bottom, p.workLines);
    p.C = last ? end : std::max<std::int64_t>(p.E - m.top, p.workFirst);
    p.outStart = s.record.mode == 1 ? s.lastOutEnd : p.workFirst;
    p.outEnd = last ? end : s.record.mode == 1 ? p.E : p.C;
    return p;
}

// Makes room in the ring for lines [from, to), keeping the lines it holds there.
void reserveBack(Image& s, std::int64_t from, std::int64_t to) {
    const auto need = static_cast<std::size_t>(to - from);
    if (s.backSlots() >= need) return;
    // No spare slots: the ring goes round the fewest lines, which stay in the caches.
    std::vector<std::uint8_t> back(need * s.lineBytes);
    std::vector<std::int64_t> lines(need, -1);
    for (std::int64_t y = from; y < to; ++y)
        if (const std::uint8_t* held = s.backOf(y)) {
            const std::size_t slot = static_cast<std::size_t>(y) % need;
            std::memcpy(back.data() + slot * s.lineBytes, held, s.lineBytes);
            lines[slot] = y;
        }
    s.back.swap(back);
    s.backLine.swap(lines);
}

// The call's new lines into the working band: linear data go to gamma 2.2 there and, converted
// back, into the ring, so that unrepaired lines leave without a second pass.
void takeLines(Image& s, std::uint8_t* fresh, const std::uint8_t* line, std::int64_t lines, std::int64_t first,
               std::int64_t keepFrom, bool linear) {
    const std::size_t L = s.lineBytes;
    if (!linear) {
        std::memcpy(fresh, line, static_cast<std::size_t>(lines) * L);
        // Repairs of this call would not reach the ring: its lines are converted back when released.
        std::fill(s.backLine.begin(), s.backLine.end(), -1);
        return;
    }
    reserveBack(s, keepFrom, first + lines);
    const std::size_t samples = std::size_t{s.width} * s.bitsPerPixel / 8 / s.path->sampleBytes;
    const std::size_t visible = samples * s.path->sampleBytes;
    for (std::int64_t j = 0; j < lines; ++j) {
        const std::int64_t y = first + j;
        const std::size_t slot = static_cast<std::size_t>(y) % s.backSlots();
        const std::uint8_t* in = line + static_cast<std::size_t>(j) * L;
        std::uint8_t* there = fresh + static_cast<std::size_t>(j) * L;
        std::uint8_t* back = s.back.data() + slot * L;
        toGamma22AndBack(*s.path, in, there, back, samples);
        std::memcpy(there + visible, in + visible, L - visible);
        std::memcpy(back + visible, in + visible, L - visible);
        s.backLine[slot] = y;
    }
}

// The released lines into the caller's band; linear data leave converted back.
void releaseLines(Image& s, std::uint8_t* band, const std::uint8_t* work, std::int64_t workFirst, std::int64_t from,
                  std::int64_t count, bool linear) {
    const std::size_t L = s.lineBytes;
    const std::uint8_t* source = work + static_cast<std::size_t>(from - workFirst) * L;
    if (!linear) {
        std::memcpy(band, source, static_cast<std::size_t>(count) * L);
        return;
    }
    for (std::int64_t i = 0; i < count; ++i) {
        std::uint8_t* out = band + static_cast<std::size_t>(i) * L;
        if (const std::uint8_t* held = s.backOf(from + i)) {
            std::memcpy(out, held, L);
        } else {
            std::memcpy(out, source + static_cast<std::size_t>(i) * L, L);
            convertGamma(out, s.width, s.lineBytes, 1, s.bitsPerPixel, kFromGamma22);
        }
    }
}

std::uint8_t execute(LuneImageInfo* out, std::uint8_t* band, const LuneImageInfo* in, const std::uint8_t* line,
                     std::uint16_t level, std::uint16_t documentType, std::uint16_t gamma, const char* key, void* param,
                     std::int32_t paramSize) {
    std::unique_lock<std::mutex> lock(gLock, std::try_to_lock);
    if (!lock.owns_lock()) return kLuneBusy;
    absoluteDifferences();
    if (!out || !in || !line) return kLuneBadRecord;
    if (const std::uint8_t r = checkInput(*in, level, documentType, gamma, param)) return r;
    Image& s = gImage;
    const bool first = in->flags & kLuneFirstLine, last = in->flags & kLuneLastLine;
    if (first) {
        if (const std::uint8_t r = beginImage(*in, level, documentType, key, param, paramSize)) return r;
    } else if (!s.active || s.width != static_cast<std::uint32_t>(in->width) ||
               s.lineBytes != static_cast<std::uint32_t>(in->lineBytes) || s.bitsPerPixel != in->bitsPerPixel) {
        return kLuneBusy;
    }
    const std::int64_t lines = static_cast<std::uint32_t>(in->lines);
    const Plan p = planBand(s, lines, last);
    const std::int64_t count = p.outEnd - p.outStart;
    // The caller holds the window height and one line more.
    if (count > static_cast<std::int64_t>(s.record.windowHeight) + 1) return kLuneBusy;

    const std::size_t L = s.lineBytes;
    const std::int64_t carried = p.workFirst + p.workLines - p.C;
    const Margins& m = s.margins;
    s.work.resize(static_cast<std::size_t>(p.workLines + 10) * L);
    if (!last && s.carry.size() < static_cast<std::size_t>(m.top + m.bottom + 10) * L)
        s.carry.resize(static_cast<std::size_t>(m.top + m.bottom + 10) * L);
    std::uint8_t* work = s.work.data();
    if (s.carryLines > 0) std::memcpy(work, s.carry.data(), static_cast<std::size_t>(s.carryLines) * L);
    std::uint8_t* fresh = work + static_cast<std::size_t>(s.carryLines) * L;
    const bool linear = band && gamma == kGammaLinear;
    takeLines(s, fresh, line, lines, p.workFirst + s.carryLines, p.outStart, linear);

    if (band && count > 0) releaseLines(s, band, work, p.workFirst, p.outStart, count, linear);
    if (carried > 0)
        std::memcpy(s.carry.data(), work + static_cast<std::size_t>(p.C - p.workFirst) * L,
                    static_cast<std::size_t>(carried) * L);

    if (band && s.record.mode != 0 && s.width >= static_cast<std::uint32_t>(m.left + m.right + 1)) {
        // Linear data: the released lines are already converted back, and so take the repairs'
        // values converted back; carried lines take them as they are, and their ring lines converted.
        s.destinations.assign(static_cast<std::size_t>(p.workLines), nullptr);
        s.mapped.assign(static_cast<std::size_t>(p.workLines), nullptr);
        for (std::int64_t i = 0; i < p.workLines; ++i) {
            const std::int64_t y = p.workFirst + i;
            const auto at = static_cast<std::size_t>(i);
            if (y >= p.outStart && y < p.outEnd) {
                (linear ? s.mapped : s.destinations)[at] = band + static_cast<std::size_t>(y - p.outStart) * L;
            } else if (s.record.mode == 2 && y >= p.C) {
                s.destinations[at] = s.carry.data() + static_cast<std::size_t>(y - p.C) * L;
                if (linear) s.mapped[at] = s.backOf(y);
            }
        }
        const Band b{work,
                     L,
                     static_cast<int>(p.workLines),
                     static_cast<int>(s.width),
                     s.destinations.data(),
                     linear ? s.mapped.data() : nullptr,
                     linear ? s.path->repairBack : nullptr,
                     linear ? s.path->back16 : nullptr};
        const std::int64_t y0 = p.workFirst + std::min<std::int64_t>(m.top, p.E - p.workFirst);
        for (std::int64_t y = y0; y < p.E; ++y)
            runLine(s.kernel, b, static_cast<int>(y - p.workFirst), m.left, static_cast<int>(s.width) - m.right);
    }

    *out = *in;
    out->lines = static_cast<std::int32_t>(count);
    out->firstLine = static_cast<std::int32_t>(p.outStart);
    s.lastOutEnd = p.outEnd;
    s.carryFirst = p.C;
    s.carryLines = carried;
    if (s.record.mode == 0) std::vector<std::uint8_t>().swap(s.carry);
    if (last) s.end();
    return kLuneOK;
}

}  // namespace

std::uint8_t Lune2Param(void* record, std::int32_t resolution, std::uint16_t colourMode, std::uint16_t documentType,
                        const char* deviceName, void* param, std::int32_t paramSize, std::int32_t direction) noexcept {
    try {
        return readWriteParam(static_cast<Lune2ParamRecord*>(record), resolution, colourMode, documentType, deviceName,
                              static_cast<std::uint8_t*>(param), paramSize, direction);
    } catch (...) {
        return kLuneNoMemory;
    }
}

std::uint8_t Lune2BandHeight(std::int32_t* bandHeight, std::int32_t resolution_x, std::int32_t resolution_y,
                             std::uint16_t level, std::uint16_t documentType, const char* deviceName, void* param,
                             std::int32_t paramSize) noexcept {
    if (resolution_x != resolution_y) return kLuneResolutionsDiffer;
    if (level > 2) return kLuneBadColourMode;
    if (!validDocumentGroup(documentType)) return kLuneBadDocumentType;
    if (!param) return kLuneNoContainer;
    if (!bandHeight) return kLuneBadRecord;
    Lune2ParamRecord record{};
    const std::uint8_t r = readWriteParam(&record, resolution_x, level, documentType, deviceName,
                                          static_cast<std::uint8_t*>(param), paramSize, kRead);
    if (r == kLuneOK) *bandHeight = static_cast<std::int32_t>(record.windowHeight);
    return r;
}

std::uint8_t Lune2ExecuteV2(LuneImageInfo* out, std::uint8_t* band, const LuneImageInfo* in, const std::uint8_t* line,
                            std::uint16_t level, std::uint16_t documentType, std::uint16_t gammaFlag,
                            const char* deviceName, void* param, std::int32_t paramSize) noexcept {
    try {
        return execute(out, band, in, line, level, documentType, gammaFlag, deviceName, param, paramSize);
    } catch (...) {
        std::lock_guard<std::mutex> lock(gLock);
        gImage.end();
        return kLuneNoMemory;
    }
}

std::uint8_t Lune2ExecuteV1(LuneImageInfo* out, std::uint8_t* band, const LuneImageInfo* in, const std::uint8_t* line,
                            std::uint16_t level, std::uint16_t documentType, const char* deviceName, void* param,
                            std::int32_t paramSize) noexcept {
    return Lune2ExecuteV2(out, band, in, line, level, documentType, kGamma22, deviceName, param, paramSize);
}

std::uint8_t Lune2Cancel() noexcept {
    std::lock_guard<std::mutex> lock(gLock);
    gImage.end();
    return kLuneOK;
}
