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
    std::vector<std::uint8_t*> destinations;

    void end() {
        active = false;
        carryLines = 0;
        std::vector<std::uint8_t>().swap(carry);
    }
};

std::mutex gLock;  // one image at a time per process
Image gImage;

std::uint8_t checkInput(const LuneImageInfo& in, std::uint16_t level, std::uint16_t documentType, std::uint16_t gamma,
                        const void* param) {
    const auto width = static_cast<std::uint32_t>(in.width);
    if (width == 0) return kLuneZeroWidth;
    if (static_cast<std::uint64_t>(static_cast<std::uint32_t>(in.lineBytes)) < std::uint64_t{width} * in.bitsPerPixel / 8)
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
    std::memcpy(fresh, line, static_cast<std::size_t>(lines) * L);
    const bool linear = band && gamma == kGammaLinear;
    if (linear) convertGamma(fresh, s.width, s.lineBytes, lines, s.bitsPerPixel, kToGamma22);

    if (band && count > 0)
        std::memcpy(band, work + static_cast<std::size_t>(p.outStart - p.workFirst) * L, static_cast<std::size_t>(count) * L);
    if (carried > 0) std::memcpy(s.carry.data(), work + static_cast<std::size_t>(p.C - p.workFirst) * L, static_cast<std::size_t>(carried) * L);

    if (band && s.record.mode != 0 && s.width >= static_cast<std::uint32_t>(m.left + m.right + 1)) {
        s.destinations.assign(static_cast<std::size_t>(p.workLines), nullptr);
        for (std::int64_t i = 0; i < p.workLines; ++i) {
            const std::int64_t y = p.workFirst + i;
            if (y >= p.outStart && y < p.outEnd)
                s.destinations[static_cast<std::size_t>(i)] = band + static_cast<std::size_t>(y - p.outStart) * L;
            else if (s.record.mode == 2 && y >= p.C)
                s.destinations[static_cast<std::size_t>(i)] = s.carry.data() + static_cast<std::size_t>(y - p.C) * L;
        }
        const Band b{work, L, static_cast<int>(p.workLines), static_cast<int>(s.width), s.destinations.data()};
        const std::int64_t y0 = p.workFirst + std::min<std::int64_t>(m.top, p.E - p.workFirst);
        for (std::int64_t y = y0; y < p.E; ++y)
            runLine(s.kernel, b, static_cast<int>(y - p.workFirst), m.left, static_cast<int>(s.width) - m.right);
    }
    if (linear) convertGamma(band, s.width, s.lineBytes, count, s.bitsPerPixel, kFromGamma22);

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
