// The ring buffer and the sensor line correction.
#include "devices/lld/linepath/ring_buffer.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>

#include "devices/lld/driver/lld_context.h"
#include "devices/lld/setup/line_transforms.h"
#include "devices/lld/setup/scan_checks.h"
#include "platform/sys/cpu.h"

std::atomic<std::uint32_t> RingBuffer::sSizeLimit{0};
std::atomic<RingBuffer::AssemblyLimit> RingBuffer::sAssemblyLimit{RingBuffer::AssemblyLimit::none};

// What the set-up reads from the context, in one place.
struct RingBuffer::Layout {
    std::uint32_t bits = 0;
    std::uint32_t B = 0;      // bytes per pixel
    std::uint32_t c = 0;      // bytes between the red, green and blue samples of a pixel
    std::uint64_t W = 0;      // raw width in pixels
    std::uint64_t L = 0;      // raw line bytes
    std::uint64_t H = 0;      // raw lines
    std::uint64_t s = 0;      // pixels skipped at the start of every raw line
    std::uint64_t width = 0;  // output pixels
    std::uint32_t N = 1;      // blocks
    std::uint8_t blockCode = 0;
    bool cis = false;
    StaggerKind stagger = StaggerKind::None;
    std::uint64_t g = 0, t2 = 0, q[4] = {};
    std::uint16_t yResolution = 0;
    std::uint8_t source = 0;
};

namespace {

// Four-line stagger: the block (in eighths of the line) and the pixel of each of 16 groups.
constexpr std::uint8_t kFourLineEighth[16] = {4, 0, 4, 0, 5, 1, 5, 1, 6, 2, 6, 2, 7, 3, 7, 3};
constexpr std::uint8_t kFourLinePixel[4] = {0, 0, 1, 1};

// Two-line stagger: four blocks of blockPixels raw pixels, each holding pixel pairs; sensor
// pixel P lies in block (P mod 8) div 2.
std::uint64_t twoLinePixel(std::uint64_t P, std::uint64_t blockPixels) {
    const std::uint64_t c8 = P % 8;
    return (c8 / 2) * blockPixels + 2 * (P / 8) + c8 % 2;
}

// Raw pixel index of sensor pixel P, by layout.
std::uint64_t pixelPosition(const RingBuffer::Layout& l, std::uint64_t P) {
    switch (l.stagger) {
    case StaggerKind::TwoLine: return twoLinePixel(P, l.W / 4);
    case StaggerKind::FourLine: {
        const std::uint64_t r = P % 16;
        return kFourLineEighth[r] * (l.W / 8) + kFourLinePixel[r % 4] + 2 * (P / 16);
    }
    case StaggerKind::None:
    default: return (P % l.N) * (l.W / l.N) + P / l.N;
    }
}

// Lines behind the current one from which sensor pixel P is read.
std::uint64_t rowDelay(const RingBuffer::Layout& l, std::uint64_t P) {
    switch (l.stagger) {
    case StaggerKind::TwoLine: return P % 2 == 0 ? l.t2 : 0;
    case StaggerKind::FourLine: {
        static constexpr int kGap[4] = {2, 3, 1, 0};  // q3, q4, q2, q1
        return l.q[kGap[P % 4]];
    }
    case StaggerKind::None:
    default: return 0;
    }
}

// Pixels per cycle of groups, and how far a group's pixel moves in one cycle.
std::uint32_t groupsOf(const RingBuffer::Layout& l) {
    switch (l.stagger) {
    case StaggerKind::TwoLine: return 8;
    case StaggerKind::FourLine: return 16;
    case StaggerKind::None:
    default: return l.N;
    }
}
std::uint32_t cyclePixels(const RingBuffer::Layout& l) { return l.stagger == StaggerKind::None ? 1 : 2; }

std::int32_t lensLines(std::uint16_t resolution, bool second) {
    switch (resolution) {
    case 1200: return second ? 0 : 1;
    case 2400: return 1;
    case 4800: return 2;
    case 9600: return 4;
    default: return 0;
    }
}

bool lensAdjustmentInForce(const LLDContext* c) {
    const std::uint16_t v = c->lensValue;
    return c->deviceInfo->deviceLineKind == 1 && v != 0 && (v < 2573 || v > 2624);
}

// The line readers: one family over bytes per sample S, channels C and groups G. Every group's
// sample of cycle m lies at its offset plus m cycle steps from the line's start.
template <unsigned S, unsigned C, unsigned G>
void readGroups(std::uint8_t* out, const std::uint8_t* base, const std::uint32_t (&offsets)[kMaxGroups][3],
                std::uint32_t step, std::uint32_t width) {
    constexpr std::uint32_t kCycleBytes = G * C * S;
    const std::uint32_t cycles = width / G, rest = width % G;
    // One sample stream at a time: sample k of group g of every cycle, a plain strided copy.
    for (unsigned g = 0; g < G; ++g)
        for (unsigned k = 0; k < C; ++k) {
            const std::uint8_t* src = base + offsets[g][C == 1 ? 1 : k];
            std::uint8_t* o = out + (g * C + k) * S;
            for (std::uint32_t m = 0; m < cycles; ++m, src += step, o += kCycleBytes) std::memcpy(o, src, S);
        }
    out += std::uint64_t{cycles} * kCycleBytes;
    const std::uint8_t* src = base + std::uint64_t{cycles} * step;
    for (unsigned g = 0; g < rest; ++g)
        for (unsigned k = 0; k < C; ++k, out += S) std::memcpy(out, src + offsets[g][C == 1 ? 1 : k], S);
}

// The raw line of a two-line stagger gathered from the rows of its samples: a masked blend a
// vector at a time, whose pattern repeats every kTwoLinePeriod bytes (pixel pairs of every depth,
// whole vectors of both widths).
typedef std::uint8_t Bytes16 __attribute__((vector_size(16)));
typedef std::uint8_t Bytes32 __attribute__((vector_size(32)));

template <unsigned Rows, unsigned VectorBytes, typename TwoLineRows>
inline __attribute__((always_inline)) void gatherRowsBy(std::uint8_t* out, const std::uint8_t* base,
                                                        const TwoLineRows& g, std::uint32_t bytes) {
    using Vector = std::conditional_t<VectorBytes == 32, Bytes32, Bytes16>;
    constexpr unsigned kVectors = kTwoLinePeriod / VectorBytes;
    std::uint32_t x = 0;
    for (; x + kTwoLinePeriod <= bytes; x += kTwoLinePeriod)
        for (unsigned v = 0; v < kVectors; ++v) {
            Vector blend{};
#pragma GCC unroll 6
            for (unsigned r = 0; r < Rows; ++r) {
                Vector row, mask;
                std::memcpy(&row, base + g.offset[r] + x + VectorBytes * v, VectorBytes);
                std::memcpy(&mask, g.mask[r] + VectorBytes * v, VectorBytes);
                blend |= row & mask;
            }
            std::memcpy(out + x + VectorBytes * v, &blend, VectorBytes);
        }
    for (; x < bytes; ++x) out[x] = base[g.offset[g.rowOf[x % kTwoLinePeriod]] + x];
}

template <unsigned Rows, typename TwoLineRows>
__attribute__((target("avx2"))) void gatherRowsAvx2(std::uint8_t* out, const std::uint8_t* base, const TwoLineRows& g,
                                                    std::uint32_t bytes) {
    gatherRowsBy<Rows, 32>(out, base, g, bytes);
}

template <unsigned Rows, typename TwoLineRows>
void gatherRows(std::uint8_t* out, const std::uint8_t* base, const TwoLineRows& g, std::uint32_t bytes, bool avx2) {
    if (avx2)
        gatherRowsAvx2<Rows>(out, base, g, bytes);
    else
        gatherRowsBy<Rows, 16>(out, base, g, bytes);
}

bool ringHasBytePermutes() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool has =
        (__builtin_cpu_init(), __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw"));
    return has;
#else
    return false;
#endif
}

// A staggered line with byte permutes (RingBuffer::StaggerPermutes), B bytes a pixel. The raw
// line is gathered from the rows first: each row is read in order. Its whole vectors blend plain
// loads; the last ones load only the line's bytes.
// gatherMask[phase][r]: the bytes of the vector at 64 * phase (modulo 192) that lie in row r.
template <unsigned Rows>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void gatherRowsByPermutes(
    std::uint8_t* raw, const std::uint8_t* base, const std::uint32_t* offset, const std::uint64_t (&gatherMask)[3][6],
    std::uint32_t bytes) {
    const std::uint8_t* row[Rows];
    for (unsigned r = 0; r < Rows; ++r) row[r] = base + offset[r];
    std::uint32_t x = 0;
    for (; bytes - x >= 3 * 64; x += 3 * 64) {
        // Six streams at once outrun the processor's own fetching ahead: each row's next lines are
        // asked for four steps before they are read.
        for (unsigned r = 0; r < Rows; ++r) {
            _mm_prefetch(reinterpret_cast<const char*>(row[r] + x + 768), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(row[r] + x + 768 + 64), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(row[r] + x + 768 + 128), _MM_HINT_T0);
        }
        for (unsigned phase = 0; phase < 3; ++phase) {
            const std::uint32_t at = x + 64 * phase;
            __m512i v = _mm512_loadu_si512(row[0] + at);
            for (unsigned r = 1; r < Rows; ++r)
                v = _mm512_mask_blend_epi8(gatherMask[phase][r], v, _mm512_loadu_si512(row[r] + at));
            _mm512_storeu_si512(raw + at, v);
        }
    }
    for (unsigned phase = 0; x < bytes; x += 64, ++phase) {
        const std::uint32_t left = bytes - x;
        const __mmask64 keep = left >= 64 ? ~__mmask64{0} : (__mmask64{1} << left) - 1;
        __m512i v = _mm512_maskz_loadu_epi8(keep & gatherMask[phase][0], row[0] + x);
        for (unsigned r = 1; r < Rows; ++r) v = _mm512_mask_loadu_epi8(v, keep & gatherMask[phase][r], row[r] + x);
        _mm512_mask_storeu_epi8(raw + x, keep, v);
    }
}

// `cycles` cycles into out (at a cycle's first pixel) from the gathered line at `at` (the
// cycle's first pair in block 0): the Blocks blocks' pairs interleaved by two-source permutes.
// A short last step loads and stores only its cycles' bytes; a whole one loads whole vectors,
// which may read past a block's pairs: into the next block, or the gathered line's slack.
template <unsigned Blocks>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline void interleaveByPermutes(
    std::uint8_t* out, const std::uint8_t* at, const __m512i (&index)[8], const std::uint64_t (&from)[8][4],
    std::uint64_t blockBytes, std::uint32_t vectors, std::uint32_t bytes, __mmask64 keep) {
    __m512i block[Blocks];
    for (unsigned b = 0; b < Blocks; ++b)
        block[b] = keep == ~__mmask64{0} ? _mm512_loadu_si512(at + b * blockBytes)
                                         : _mm512_maskz_loadu_epi8(keep, at + b * blockBytes);
    for (std::uint32_t v = 0; v < vectors && 64 * v < bytes; ++v) {
        __m512i line = _mm512_permutex2var_epi8(block[0], index[v], block[1]);
        for (unsigned j = 1; 2 * j < Blocks; ++j)
            line = _mm512_mask_blend_epi8(from[v][j], line,
                                          _mm512_permutex2var_epi8(block[2 * j], index[v], block[2 * j + 1]));
        const std::uint32_t left = bytes - 64 * v;
        if (left >= 64)
            _mm512_storeu_si512(out + 64 * v, line);
        else
            _mm512_mask_storeu_epi8(out + 64 * v, (__mmask64{1} << left) - 1, line);
    }
}

// The output line from the gathered line. The pixels before the first whole cycle and after the
// last go one by one.
template <unsigned Blocks, typename StaggerPermutes>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void interleavePairsByPermutes(
    std::uint8_t* out, const std::uint8_t* raw, const StaggerPermutes& p, std::uint32_t B, std::uint32_t width,
    std::uint32_t skip) {
    // Copies: the stores through the line's bytes would have every field read again.
    const std::uint32_t cyclePixels = p.cyclePixels, pairs = p.pairs, vectors = p.vectors;
    const std::uint64_t blockPixels = p.blockPixels, blockBytes = B * blockPixels;
    const auto one = [&](std::uint32_t i) {
        const std::uint32_t P = skip + i, g = P % cyclePixels;
        const std::uint64_t X = p.block[g] * blockPixels + 2 * (P / cyclePixels) + p.pixel[g];
        std::memcpy(out + std::uint64_t{B} * i, raw + B * X, B);
    };
    __m512i index[8];
    for (std::uint32_t v = 0; v < 8; ++v) index[v] = _mm512_loadu_si512(p.index[v]);
    const auto pairAt = [&](std::uint32_t i) {
        return raw + std::uint64_t{2 * B} * ((std::uint64_t{skip} + i) / cyclePixels);
    };
    std::uint32_t i = 0;
    for (; i < width && (skip + i) % cyclePixels != 0; ++i) one(i);
    const std::uint32_t stepPixels = cyclePixels * pairs, stepBytes = stepPixels * B;
    for (; width - i >= stepPixels; i += stepPixels)
        interleaveByPermutes<Blocks>(out + std::uint64_t{B} * i, pairAt(i), index, p.from, blockBytes, vectors,
                                     stepBytes, ~__mmask64{0});
    if (const std::uint32_t cycles = (width - i) / cyclePixels) {
        interleaveByPermutes<Blocks>(out + std::uint64_t{B} * i, pairAt(i), index, p.from, blockBytes, vectors,
                                     cycles * cyclePixels * B, (__mmask64{1} << (cycles * 2 * B)) - 1);
        i += cyclePixels * cycles;
    }
    for (; i < width; ++i) one(i);
}

// The output line from the gathered raw line: the four blocks' pixel pairs in turn. A pair is
// copied as a wider word while the line goes on past the cycle (the next pair overwrites the
// rest); the gathered line has kTwoLineSlack bytes after it for the word's read.
template <unsigned B>
void interleavePairs(std::uint8_t* out, const std::uint8_t* raw, std::uint32_t width, std::uint32_t skip,
                     std::uint32_t blockPixels) {
    constexpr unsigned kWord = B == 1 ? 2 : B == 3 ? 8 : 16;
    static_assert(kWord - 2 * B <= B && kWord <= kTwoLineSlack);
    const auto one = [&](std::uint32_t i) {
        std::memcpy(out + B * std::size_t{i}, raw + B * twoLinePixel(std::uint64_t{skip} + i, blockPixels), B);
    };
    const auto cycle = [&](std::uint32_t i, auto bytes) {
        const std::uint64_t pair = 2 * ((std::uint64_t{skip} + i) / 8);
        for (unsigned b = 0; b < 4; ++b)
            std::memcpy(out + B * (std::size_t{i} + 2 * b), raw + B * (b * std::uint64_t{blockPixels} + pair), bytes);
    };
    std::uint32_t i = 0;
    for (; i < width && (skip + i) % 8 != 0; ++i) one(i);
    for (; i + 8 < width; i += 8) cycle(i, std::integral_constant<std::size_t, kWord>{});
    if (i + 8 == width) {
        cycle(i, std::integral_constant<std::size_t, 2 * B>{});
        i += 8;
    }
    for (; i < width; ++i) one(i);
}

template <unsigned S, unsigned C>
void readBySize(std::uint32_t groups, std::uint8_t* out, const std::uint8_t* base,
                const std::uint32_t (&offsets)[kMaxGroups][3], std::uint32_t step, std::uint32_t width) {
    switch (groups) {
    case 1: return readGroups<S, C, 1>(out, base, offsets, step, width);
    case 2: return readGroups<S, C, 2>(out, base, offsets, step, width);
    case 4: return readGroups<S, C, 4>(out, base, offsets, step, width);
    case 8: return readGroups<S, C, 8>(out, base, offsets, step, width);
    case 16: return readGroups<S, C, 16>(out, base, offsets, step, width);
    default: return;
    }
}

}  // namespace

RingBuffer::RingBuffer() = default;
RingBuffer::~RingBuffer() = default;

std::uint8_t RingBuffer::fail(std::uint16_t statusClass, std::uint16_t detail) {
    return setLastErrorDetail(mContext, statusClass, detail);
}

std::int32_t RingBuffer::Get_LensAdjustLineOffsetForSFS(std::uint16_t v, std::uint16_t resolution,
                                                        std::uint32_t channel) {
    if (channel > 1 || (v >= 2573 && v <= 2624)) return 0;
    const std::int32_t lines = lensLines(resolution, channel == 0);
    return v > 2624 ? -lines : lines;
}

std::uint8_t RingBuffer::InitRingBuffer(LLDContext* context) {
    mContext = context;
    if (!context) return 0;
    LLDContext* c = context;
    if (!c->scanParameter || !c->requestedParameter || !c->abilities || !c->deviceInfo || !c->modeFlags)
        return fail(kClassArgument, 0);
    {
        std::lock_guard lock(mLock);
        mAvailable = 0;
    }
    // The memory stays for the new layout when it fits (allocateRing); nothing of it is read before
    // it is written again.
    mRingSize = mWritePosition = mReadPosition = mWindow = mWrapPoint = 0;
    mInfraredLine.reset();
    std::memset(mGroupOffsets, 0, sizeof mGroupOffsets);

    const SCANPARAMETER& sp = *c->scanParameter;
    const LLDModeFlags& flags = *c->modeFlags;
    Layout l;
    l.bits = sp.bitsPerPixel;
    l.source = sp.source;
    l.yResolution = sp.yResolution;
    const bool plain = flags.plainRead.load() != 0;
    if (!plain && l.bits != 8 && l.bits != 24 && l.bits != 48) return fail(kClassArgument, 0);
    l.B = l.bits >= 8 ? l.bits / 8 : 1;
    l.c = l.bits / 24;

    // left, top, width and height at the scan resolution, as the scan-parameter command sent them.
    bool refused = false;
    std::uint64_t left, top, width, height;
    if (flags.twoByTwoReduction.load()) {
        const SCANPARAMETER& asked = *c->requestedParameter;
        left = 2ull * CalDWORDToScanResFromBaseRes(c, asked.left, asked.xResolution, &refused);
        top = 2ull * CalDWORDToScanResFromBaseRes(c, asked.top, asked.yResolution, &refused);
        width = 2ull * CalDWORDToScanResFromBaseRes(c, asked.width, asked.xResolution, &refused);
        height = 2ull * CalDWORDToScanResFromBaseRes(c, asked.height, asked.yResolution, &refused);
    } else {
        left = CalDWORDToScanResFromBaseRes(c, sp.left, sp.xResolution, &refused);
        top = CalDWORDToScanResFromBaseRes(c, sp.top, sp.yResolution, &refused);
        width = LLD_CalOriginalWidth_PXL(c, &refused);
        height = CalDWORDToScanResFromBaseRes(c, sp.height, sp.yResolution, &refused);
    }
    if (refused) return fail(kClassArgument, 0);
    mLeft = static_cast<std::uint32_t>(left);
    mTop = static_cast<std::uint32_t>(top);
    mOutputWidth = static_cast<std::uint32_t>(width);
    mOutputHeight = static_cast<std::int32_t>(std::min<std::uint64_t>(height, 0x7FFFFFFF));
    mInfraredGrey = flags.infraredGrey.load() != 0;

    if (plain) {
        // Compressed data is a plain byte stream: a queue without a window.
        const std::uint32_t limit = sSizeLimit.load();
        const std::uint32_t size = limit ? std::min(limit, kRingFloor) : kRingFloor;
        if (!mRing || mRingCapacity < size) {
            mRing.reset(new (std::nothrow) std::uint8_t[size]);
            mRingCapacity = mRing ? size : 0;
            if (!mRing) return fail(kClassMemory, 40);
        }
        mRingSize = mWrapPoint = size;
        mLineConsumption = 0;
        return 1;
    }

    l.W = c->rawWindow[1];
    l.H = c->rawWindow[2];
    const std::uint64_t rawLeft = c->rawWindow[0];
    l.width = width;
    if (l.W == 0 || width == 0 || left < rawLeft || left - rawLeft + width > l.W) return fail(kClassArgument, 0);
    l.s = left - rawLeft;
    l.L = l.B * l.W;
    if (l.L > kRingCeiling / 4 || l.B * width > 0xFFFFFFFFu) return fail(kClassArgument, 0);
    mRawLineBytes = static_cast<std::uint32_t>(l.L);
    mLineConsumption = mRawLineBytes;
    mOutputLineBytes = static_cast<std::uint32_t>(l.B * width);
    mBytesPerSample = l.bits == 48 ? 2 : 1;
    mChannels = l.bits == 8 ? 1 : 3;

    if (mInfraredGrey) {
        if (l.bits != 48) return fail(kClassArgument, 0);
        mInfraredLine.reset(new (std::nothrow) std::uint8_t[mOutputLineBytes]);
        if (!mInfraredLine) return fail(kClassMemory, 0);
    }
    mChannelTables = l.bits == 48 && (sp.source == 0 || sp.option23 == 1) && c->channelTables[0] &&
                     c->channelTables[1] && c->channelTables[2];

    const std::uint8_t sensor = c->abilities->sensorKind;
    const ResolutionInfo_struct& r = c->selectedResolution;
    l.blockCode = r.blockCode;
    if (l.blockCode > 3) return fail(kClassArgument, 0);
    l.N = 1u << l.blockCode;
    if (sensor == 1) {
        l.cis = true;
        return SetCISOffset(l);
    }
    if (sensor > 3) return fail(kClassArgument, 0);
    l.g = r.colourLineGap;
    l.t2 = r.twoLineStaggerGap;
    for (int i = 0; i < 4; ++i) l.q[i] = r.fourLineStaggerGaps[i];
    return SetCCDOffset(l);
}

std::uint8_t RingBuffer::SetCISOffset(const Layout& l) {
    mStagger = StaggerKind::None;
    // No reader walks eight blocks of 48-bit pixels.
    if (l.bits == 48 && l.N == 8) return fail(kClassArgument, 0);
    if (l.W % l.N != 0) return fail(kClassArgument, 0);
    mBlockBytes = static_cast<std::uint32_t>(l.L / l.N);
    const std::int64_t none[3] = {0, 0, 0};
    return setOffsets(l, none, l.L);
}

std::uint8_t RingBuffer::SetCCDOffset(const Layout& given) {
    Layout l = given;
    l.stagger = l.t2 != 0                                ? StaggerKind::TwoLine
                : (l.q[0] || l.q[1] || l.q[2] || l.q[3]) ? StaggerKind::FourLine
                                                         : StaggerKind::None;
    mStagger = l.stagger;
    // Only the layouts that have a reader: two-line stagger with four blocks, four-line stagger
    // with four or eight blocks, no stagger with up to eight blocks (four for 48 bits).
    switch (l.stagger) {
    case StaggerKind::None:
        if (l.bits == 48 && l.N == 8) return fail(kClassArgument, 0);
        if (l.W % l.N != 0) return fail(kClassArgument, 0);
        break;
    case StaggerKind::TwoLine:
        if (l.blockCode != 2 || l.W % 8 != 0) return fail(kClassArgument, 0);
        break;
    case StaggerKind::FourLine:
        if (l.blockCode < 2 || l.W % 16 != 0) return fail(kClassArgument, 0);
        break;
    }
    mBlockBytes = static_cast<std::uint32_t>(l.L / l.N);

    std::int64_t delay[3] = {};
    if (!SetLineAdjust(l, delay)) return 0;
    // The window covers the farthest colour row plus the stagger rows plus the current line.
    const std::int64_t colourLines = std::max({delay[0], delay[1], delay[2]});
    std::uint64_t lines = static_cast<std::uint64_t>(colourLines) + 1;
    if (l.stagger == StaggerKind::TwoLine) lines += l.t2;
    if (l.stagger == StaggerKind::FourLine) lines += l.q[3];
    if (lines > kRingCeiling) return fail(kClassArgument, 0);
    return setOffsets(l, delay, lines * l.L);
}

std::uint8_t RingBuffer::SetLineAdjust(const Layout& l, std::int64_t (&delay)[3]) {
    const DeviceInfo_struct& d = *mContext->deviceInfo;
    std::uint8_t swap = 0;
    switch (l.source) {
    case 0: swap = d.sourceFlags[0]; break;
    case 2: swap = d.sourceFlags[2]; break;
    case 1:
    case 3:
    case 4:
    case 5: swap = d.sourceFlags[1]; break;
    default: return fail(kClassArgument, 0);
    }
    if (swap > 1) return fail(kClassArgument, 0);
    const auto g = static_cast<std::int64_t>(l.g);
    std::int64_t gap1 = g, gap2 = g;  // the two row gaps: red to green, green to blue
    if (lensAdjustmentInForce(mContext)) {
        const std::int64_t sign = mContext->lensValue < 2573 ? 1 : -1;
        gap1 += sign * lensLines(l.yResolution, false);
        gap2 += sign * lensLines(l.yResolution, true);
    }
    // A gap that the lens value turns negative would read behind the current line.
    if (gap1 < 0 || gap2 < 0) return fail(kClassArgument, 0);
    if (swap == 0) {
        delay[0] = 0;
        delay[1] = gap1;
        delay[2] = gap1 + gap2;
    } else {
        delay[2] = 0;
        delay[1] = gap2;
        delay[0] = gap2 + gap1;
    }
    return 1;
}

std::uint8_t RingBuffer::setOffsets(const Layout& l, const std::int64_t (&delay)[3], std::uint64_t window) {
    const std::uint32_t groups = groupsOf(l);
    const std::uint64_t stepPixels = cyclePixels(l);
    std::uint64_t last = 0;  // the farthest byte any sample of the line reaches
    for (std::uint32_t k = 0; k < 3; ++k) mLineDelay[k] = delay[k] * static_cast<std::int64_t>(l.L);
    for (std::uint32_t g = 0; g < groups; ++g) {
        const std::uint64_t P = l.s + g;
        for (std::uint32_t k = 0; k < 3; ++k) {
            const std::uint64_t offset =
                (rowDelay(l, P) + static_cast<std::uint64_t>(delay[k])) * l.L + l.B * pixelPosition(l, P) + k * l.c;
            if (offset > 0xFFFFFFFFu) return fail(kClassArgument, 0);
            mGroupOffsets[g][k] = static_cast<std::uint32_t>(offset);
        }
        if (g >= l.width) continue;
        // The group's last pixel of the line must lie inside the raw line and inside the window.
        const std::uint64_t cycles = (l.width - 1 - g) / groups;
        if (pixelPosition(l, P) + cycles * stepPixels >= l.W) return fail(kClassArgument, 0);
        for (std::uint32_t k = 0; k < (mChannels == 1 ? 1u : 3u); ++k) {
            const std::uint32_t slot = mChannels == 1 ? 1 : k;
            last = std::max(last, mGroupOffsets[g][slot] + cycles * stepPixels * l.B + mBytesPerSample - 1);
        }
    }
    if (last >= window) return fail(kClassArgument, 0);
    mGroups = groups;
    mCycleStep = static_cast<std::uint32_t>(stepPixels * l.B);
    mPermutes.use = false;
    mSkip = static_cast<std::uint32_t>(l.s);
    // Byte j of a line blended from three colour rows lies in the row of channel (j / S) mod 3.
    mBlendByPermutes = sAssemblyLimit.load() == AssemblyLimit::none && ringHasBytePermutes();
    std::memset(mBlendMask, 0, sizeof mBlendMask);
    for (std::uint32_t phase = 0; phase < 3; ++phase)
        for (std::uint32_t j = 0; j < 64; ++j) mBlendMask[phase][(64 * phase + j) / mBytesPerSample % 3] |= 1ull << j;
    if (l.stagger == StaggerKind::TwoLine && !prepareTwoLine(l, delay, window)) return 0;
    if (l.stagger == StaggerKind::FourLine && !preparePermutes(l, delay, window)) return 0;
    return allocateRing(window, l.H, CalMaxRequestSize(mContext));
}

std::uint8_t RingBuffer::prepareTwoLine(const Layout& l, const std::int64_t (&delay)[3], std::uint64_t window) {
    TwoLineRows& t = mTwoLine;
    t = TwoLineRows{};
    const bool grey = mChannels == 1;
    t.rows = grey ? 2 : 6;
    // Row r holds parity r / 3 and colour r mod 3 (grey: parity r, the green slot's rows).
    for (std::uint32_t r = 0; r < t.rows; ++r) {
        const std::uint32_t parity = grey ? r : r / 3, colour = grey ? 1 : r % 3;
        const std::uint64_t row = rowDelay(l, parity) + static_cast<std::uint64_t>(delay[colour]);
        if (row * l.L > 0xFFFFFFFFu) return fail(kClassArgument, 0);
        t.offset[r] = static_cast<std::uint32_t>(row * l.L);
    }
    // A block holds an even number of pixels (the width is a multiple of 8), so a raw pixel's
    // parity is its sensor pixel's.
    for (std::uint32_t x = 0; x < kTwoLinePeriod; ++x) {
        const std::uint32_t parity = (x / l.B) % 2, colour = (x % l.B) / mBytesPerSample;
        const std::uint32_t r = grey ? parity : 3 * parity + colour;
        t.rowOf[x] = static_cast<std::uint8_t>(r);
        t.mask[r][x] = 0xFF;
    }
    mBlockPixels = static_cast<std::uint32_t>(l.W / 4);
    const AssemblyLimit limit = sAssemblyLimit.load();
    mAvx2 = limit == AssemblyLimit::none || limit == AssemblyLimit::avx2 ? sys::hasAvx2() : false;
    if (!preparePermutes(l, delay, window)) return 0;
    return gatheredLine();
}

std::uint8_t RingBuffer::preparePermutes(const Layout& l, const std::int64_t (&delay)[3], std::uint64_t window) {
    StaggerPermutes& p = mPermutes;
    p = StaggerPermutes{};
    p.use = sAssemblyLimit.load() == AssemblyLimit::none && ringHasBytePermutes();
    if (!p.use) return 1;
    const bool four = l.stagger == StaggerKind::FourLine, grey = mChannels == 1;
    const std::uint32_t B = l.B, pair = 2 * B;
    p.blocks = four ? 8 : 4;
    p.blockPixels = static_cast<std::uint32_t>(l.W / p.blocks);
    p.cyclePixels = four ? 16 : 8;
    for (std::uint32_t g = 0; g < p.cyclePixels; ++g) {
        p.block[g] = four ? kFourLineEighth[g] : static_cast<std::uint8_t>(g / 2);
        p.pixel[g] = four ? kFourLinePixel[g % 4] : static_cast<std::uint8_t>(g % 2);
    }
    // Row r of a half holds the pair's pixel r / 3 and colour r mod 3 (grey: pixel r, the green
    // slot's rows). A two-line stagger's rows go by the sensor pixel's parity, which is the pair's
    // pixel; a four-line stagger's by the sensor pixel modulo 4, which the eighth's half and the
    // pair's pixel tell.
    if (four) {
        TwoLineRows* half[2] = {&mTwoLine, &mSecondRows};
        mTwoLine = mSecondRows = TwoLineRows{};
        for (std::uint32_t g = 0; g < 16; ++g) {
            TwoLineRows& t = *half[p.block[g] / 4];
            t.rows = grey ? 2 : 6;
            for (std::uint32_t colour = 0; colour < 3; ++colour) {
                if (grey && colour != 1) continue;
                const std::uint64_t row = rowDelay(l, g) + static_cast<std::uint64_t>(delay[colour]);
                if (row * l.L > 0xFFFFFFFFu) return fail(kClassArgument, 0);
                t.offset[grey ? p.pixel[g] : 3 * p.pixel[g] + colour] = static_cast<std::uint32_t>(row * l.L);
            }
        }
        for (std::uint32_t x = 0; x < kTwoLinePeriod; ++x) {
            const std::uint32_t parity = (x / B) % 2, colour = (x % B) / mBytesPerSample;
            mTwoLine.rowOf[x] = mSecondRows.rowOf[x] = static_cast<std::uint8_t>(grey ? parity : 3 * parity + colour);
        }
        p.split = 4 * p.blockPixels * B;
    }
    // The gather reads every row whole (a half of it for each half), past the samples the line
    // takes: a row beyond the window leaves the line to the other readers.
    for (std::uint32_t r = 0; r < mTwoLine.rows; ++r) {
        const std::uint64_t end = p.split ? p.split : l.L;
        if (mTwoLine.offset[r] + end > window || (p.split && mSecondRows.offset[r] + l.L > window)) {
            p.use = false;
            return 1;
        }
    }
    // As many whole pairs of a block as one vector holds, and whole output vectors from them.
    p.pairs = B == 1 ? 32 : B == 3 ? 8 : 4;
    p.vectors = p.cyclePixels * B * p.pairs / 64;
    for (std::uint32_t phase = 0; phase < 3; ++phase)
        for (std::uint32_t j = 0; j < 64; ++j)
            p.gatherMask[phase][mTwoLine.rowOf[(64 * phase + j) % kTwoLinePeriod]] |= 1ull << j;
    for (std::uint32_t v = 0; v < p.vectors; ++v)
        for (std::uint32_t t = 0; t < 64; ++t) {
            const std::uint32_t o = 64 * v + t, cycle = o / (p.cyclePixels * B), g = o % (p.cyclePixels * B) / B;
            p.index[v][t] = static_cast<std::uint8_t>((p.block[g] & 1) * 64 + cycle * pair + p.pixel[g] * B + o % B);
            p.from[v][p.block[g] / 2] |= 1ull << t;
        }
    return four ? gatheredLine() : 1;
}

std::uint8_t RingBuffer::gatheredLine() {
    const std::uint32_t size = mRawLineBytes + kTwoLineSlack;
    if (!mGathered || mGatheredSize < size) {
        mGathered.reset(new (std::nothrow) std::uint8_t[size]());
        mGatheredSize = mGathered ? size : 0;
        if (!mGathered) return fail(kClassMemory, 0);
    }
    return 1;
}

bool RingBuffer::assembleByPermutes(std::uint8_t* out, const std::uint8_t* base) const {
    const StaggerPermutes& p = mPermutes;
    if (!p.use) return false;
    std::uint8_t* raw = mGathered.get();
    // The halves of a four-line stagger's eighths, or the whole line.
    const std::uint32_t first = p.split ? p.split : mRawLineBytes;
    const auto gather = [&](const auto rows) {
        gatherRowsByPermutes<rows>(raw, base, mTwoLine.offset, p.gatherMask, first);
        if (p.split)
            gatherRowsByPermutes<rows>(raw + first, base + first, mSecondRows.offset, p.gatherMask,
                                       mRawLineBytes - first);
    };
    if (mTwoLine.rows == 2)
        gather(std::integral_constant<unsigned, 2>{});
    else
        gather(std::integral_constant<unsigned, 6>{});
    if (p.blocks == 4)
        interleavePairsByPermutes<4>(out, raw, p, mBytesPerSample * mChannels, mOutputWidth, mSkip);
    else
        interleavePairsByPermutes<8>(out, raw, p, mBytesPerSample * mChannels, mOutputWidth, mSkip);
    return true;
}

void RingBuffer::assembleTwoLine(std::uint8_t* out, const std::uint8_t* base) const {
    const std::uint32_t B = mBytesPerSample * mChannels;
    std::uint8_t* raw = mGathered.get();
    if (mTwoLine.rows == 2)
        gatherRows<2>(raw, base, mTwoLine, mRawLineBytes, mAvx2);
    else
        gatherRows<6>(raw, base, mTwoLine, mRawLineBytes, mAvx2);
    switch (B) {
    case 1: return interleavePairs<1>(out, raw, mOutputWidth, mSkip, mBlockPixels);
    case 3: return interleavePairs<3>(out, raw, mOutputWidth, mSkip, mBlockPixels);
    default: return interleavePairs<6>(out, raw, mOutputWidth, mSkip, mBlockPixels);
    }
}

std::uint8_t RingBuffer::allocateRing(std::uint64_t window, std::uint64_t rawLines, std::uint64_t largestWrite) {
    // Three windows with a floor of the stall lines, and room for one more read beside a full window
    // so that the writer can always go on once the reader has drained; never more than the whole scan.
    const std::uint64_t stall = std::min<std::uint64_t>(std::uint64_t{kRingStallLines} * mRawLineBytes, kRingFloor);
    std::uint64_t size = std::max({3 * window, 2 * window + largestWrite, stall});
    size = std::min(size, rawLines * mRawLineBytes + window);
    std::uint64_t limit = kRingCeiling;
    if (const std::uint32_t testLimit = sSizeLimit.load()) limit = std::min<std::uint64_t>(limit, testLimit);
    if (size > limit) {
        // A capped ring must still hold two windows and one read, or the two sides stall.
        if (limit < 2 * window + largestWrite) return fail(kClassArgument, 0);
        size = limit;
    }
    if (size < window || window == 0) return fail(kClassArgument, 0);
    if (!mRing || mRingCapacity < size) {
        if (mContext && mContext->spareRing && mContext->spareRingSize >= size) {
            // The last scan's ring: its pages are already mapped, and no byte is read before written.
            mRing = std::move(mContext->spareRing);
            mRingCapacity = mContext->spareRingSize;
            mContext->spareRingSize = 0;
        } else {
            mRing.reset();
            mRingCapacity = 0;
            if (mContext) {
                mContext->spareRing.reset();
                mContext->spareRingSize = 0;
            }
            mRing.reset(new (std::nothrow) std::uint8_t[size]);
            if (!mRing) return fail(kClassMemory, 40);
            mRingCapacity = size;
        }
    }
    mRingSize = static_cast<std::uint32_t>(size);
    mWindow = static_cast<std::uint32_t>(window);
    mWrapPoint = mRingSize - mWindow;
    mWritePosition = mReadPosition = 0;
    std::lock_guard lock(mLock);
    mAvailable = 0;
    return 1;
}

bool RingBuffer::waitForData(ns::Clock::Duration d, std::uint32_t bytes, const std::function<bool()>& stop) {
    std::unique_lock lock(mLock);
    mDataWanted = std::max<std::uint32_t>(bytes, 1);
    // One reference captured: the condition fits the function's own storage, nothing is allocated.
    const struct {
        const RingBuffer* ring;
        std::uint32_t bytes;
        const std::function<bool()>* stop;
    } look{this, bytes, &stop};
    ns::currentClock().waitFor(mChanged, lock, d,
                               [&look] { return look.ring->mAvailable >= look.bytes || (*look.stop)(); });
    mDataWanted = 0;
    return mAvailable >= bytes;
}

bool RingBuffer::waitForRoom(ns::Clock::Duration d, std::uint32_t count, const std::function<bool()>& stop) {
    std::unique_lock lock(mLock);
    mRoomWanted = std::max<std::uint32_t>(count, 1);
    const struct {
        const RingBuffer* ring;
        std::uint32_t count;
        const std::function<bool()>* stop;
        bool fits() const { return std::uint64_t{ring->mAvailable} + count <= ring->mWrapPoint; }
    } look{this, count, &stop};
    ns::currentClock().waitFor(mChanged, lock, d, [&look] { return look.fits() || (*look.stop)(); });
    mRoomWanted = 0;
    return look.fits();
}

void RingBuffer::notifyChange() {
    std::lock_guard lock(mLock);
    if (mDataWanted || mRoomWanted) mChanged.notify_all();
}

void RingBuffer::keepMemoryFor(LLDContext& context) {
    if (!mRing || mRingCapacity <= context.spareRingSize) return;
    context.spareRing = std::move(mRing);
    context.spareRingSize = mRingCapacity;
    mRingCapacity = 0;
    mRingSize = mWrapPoint = mWindow = 0;
}

bool RingBuffer::hasRoom(std::uint32_t count) {
    std::lock_guard lock(mLock);
    return std::uint64_t{mAvailable} + count <= mWrapPoint;
}

std::uint32_t RingBuffer::available() {
    std::lock_guard lock(mLock);
    return mAvailable;
}

std::uint32_t RingBuffer::RingWrite(const std::uint8_t* bytes, std::uint32_t count) {
    if (!mRing || count == 0) return 0;
    if (!hasRoom(count)) return 0;
    std::uint32_t done = 0;
    if (std::uint64_t{mWritePosition} + count > mRingSize) {
        done = mRingSize - mWritePosition;
        std::memcpy(mRing.get() + mWritePosition, bytes, done);
        // The last window goes to the start, so that a line near the end never wraps. When the
        // ring holds less than two windows the two areas overlap.
        std::memmove(mRing.get(), mRing.get() + mWrapPoint, mWindow);
        mWritePosition = mWindow;
    }
    std::memcpy(mRing.get() + mWritePosition, bytes + done, count - done);
    mWritePosition += count - done;
    std::lock_guard lock(mLock);
    mAvailable += count;
    if (mDataWanted && mAvailable >= mDataWanted) mChanged.notify_all();
    return count;
}

std::uint32_t RingBuffer::RingWriteSub(const std::uint8_t* bytes, std::uint32_t count) {
    if (!mSideBlock || mSideBlockSize < count) {
        mSideBlock.reset(new (std::nothrow) std::uint8_t[std::max<std::uint32_t>(count, 1)]);
        mSideBlockSize = mSideBlock ? count : 0;
        if (!mSideBlock) return 0;
    }
    std::memcpy(mSideBlock.get(), bytes, count);
    mSideBlockLength = count;
    return count;
}

void RingBuffer::freeSideBlock() {
    mSideBlock.reset();
    mSideBlockSize = mSideBlockLength = 0;
}

std::uint32_t RingBuffer::deliveredLineBytes() const { return mInfraredGrey ? mOutputWidth : mOutputLineBytes; }

void RingBuffer::blendRows(std::uint8_t* out, const std::uint8_t* base) const {
    const std::uint32_t S = mBytesPerSample;
    // Byte j of the line is byte j of the row of its channel (j / S) mod 3, read from there.
    const std::uint8_t* row[3] = {base + mGroupOffsets[0][0], base + mGroupOffsets[0][1] - S,
                                  base + mGroupOffsets[0][2] - 2 * S};
    // 24 bytes hold whole pixels of both depths; three words each take their bytes from each row.
    std::uint64_t mask[3][3];
    for (int w = 0; w < 3; ++w)
        for (int k = 0; k < 3; ++k) {
            std::uint8_t bytes[8];
            for (int b = 0; b < 8; ++b) bytes[b] = ((8 * w + b) / S) % 3 == static_cast<std::uint32_t>(k) ? 0xFF : 0;
            std::memcpy(&mask[w][k], bytes, 8);
        }
    const std::uint32_t n = mOutputLineBytes;
    std::uint32_t j = 0;
    // A word reads a row's neighbouring bytes too: the last 24 bytes go singly, so that no read
    // passes the row's last sample, the end of the window.
    for (; j + 48 <= n; j += 24)
        for (int w = 0; w < 3; ++w) {
            std::uint64_t v[3];
            for (int k = 0; k < 3; ++k) std::memcpy(&v[k], row[k] + j + 8 * w, 8);
            const std::uint64_t blended = (v[0] & mask[w][0]) | (v[1] & mask[w][1]) | (v[2] & mask[w][2]);
            std::memcpy(out + j + 8 * w, &blended, 8);
        }
    for (; j < n; ++j) out[j] = row[(j / S) % 3][j];
}

void RingBuffer::assemble(std::uint8_t* out, const std::uint8_t* base) const {
    // One group with its samples side by side is a plain copy.
    if (mGroups == 1 && mCycleStep == mChannels * mBytesPerSample &&
        (mChannels == 1 || (mGroupOffsets[0][1] == mGroupOffsets[0][0] + mBytesPerSample &&
                            mGroupOffsets[0][2] == mGroupOffsets[0][0] + 2 * mBytesPerSample))) {
        std::memcpy(out, base + mGroupOffsets[0][mChannels == 1 ? 1 : 0], mOutputLineBytes);
        return;
    }
    // One group of side-by-side pixels whose three channels lie in rows of their own (a colour
    // sensor's row gaps): a byte-mask blend of the three rows, eight bytes at a time, or 64 with
    // byte permutes.
    if (mGroups == 1 && mChannels == 3 && mCycleStep == 3 * mBytesPerSample && mGroupOffsets[0][1] >= mBytesPerSample &&
        mGroupOffsets[0][2] >= 2 * mBytesPerSample) {
        if (mBlendByPermutes) {
            const std::uint32_t S = mBytesPerSample;
            const std::uint32_t offset[3] = {mGroupOffsets[0][0], mGroupOffsets[0][1] - S, mGroupOffsets[0][2] - 2 * S};
            gatherRowsByPermutes<3>(out, base, offset, mBlendMask, mOutputLineBytes);
            return;
        }
        blendRows(out, base);
        return;
    }
    if (assembleByPermutes(out, base)) return;
    if (mStagger == StaggerKind::TwoLine) return assembleTwoLine(out, base);
    if (mBytesPerSample == 2)
        readBySize<2, 3>(mGroups, out, base, mGroupOffsets, mCycleStep, mOutputWidth);
    else if (mChannels == 3)
        readBySize<1, 3>(mGroups, out, base, mGroupOffsets, mCycleStep, mOutputWidth);
    else
        readBySize<1, 1>(mGroups, out, base, mGroupOffsets, mCycleStep, mOutputWidth);
}

void RingBuffer::applyChannelTables(std::uint8_t* line) const {
    const std::uint16_t* t[3] = {mContext->channelTables[0].get(), mContext->channelTables[1].get(),
                                 mContext->channelTables[2].get()};
    for (std::uint32_t i = 0; i < mOutputWidth; ++i, line += 6) {
        for (int k = 0; k < 3; ++k) {
            std::uint16_t v;
            std::memcpy(&v, line + 2 * k, 2);
            v = t[k][v];
            std::memcpy(line + 2 * k, &v, 2);
        }
    }
}

std::uint32_t RingBuffer::RingRead(std::uint8_t* destination, std::uint32_t count, std::uint32_t capacity) {
    if (!mRing || mWindow == 0 || !destination) return 0;
    if (available() < mWindow) return 0;
    if (deliveredLineBytes() > capacity) return 0;
    std::uint8_t* out = mInfraredGrey ? mInfraredLine.get() : destination;
    assemble(out, mRing.get() + mReadPosition);
    if (mChannelTables) applyChannelTables(out);
    std::uint32_t result = count;
    if (mInfraredGrey) {
        MakeGrayImageForIR(destination, out, mOutputLineBytes);
        result = count / 6;
    }
    mReadPosition += mLineConsumption;
    if (mReadPosition > mWrapPoint) mReadPosition -= mWrapPoint;
    std::lock_guard lock(mLock);
    mAvailable -= mLineConsumption;
    if (mRoomWanted && std::uint64_t{mAvailable} + mRoomWanted <= mWrapPoint) mChanged.notify_all();
    return result;
}

std::uint32_t RingBuffer::RingReadSimple(std::uint8_t* destination, std::uint32_t count) {
    std::lock_guard lock(mLock);
    if (!mRing || !destination) return 0;
    if (count == 0) count = mAvailable;
    if (count == 0 || mAvailable < count) return 0;
    // A byte stream wraps at the end of the ring like the feeder queue.
    const std::uint32_t first = std::min(count, mRingSize - mReadPosition);
    std::memcpy(destination, mRing.get() + mReadPosition, first);
    std::memcpy(destination + first, mRing.get(), count - first);
    mReadPosition = (mReadPosition + count) % mRingSize;
    mAvailable -= count;
    if (mRoomWanted && std::uint64_t{mAvailable} + mRoomWanted <= mWrapPoint) mChanged.notify_all();
    return count;
}

std::uint8_t RingBuffer::InitRingBuffer_forADFFast(std::uint32_t size) {
    std::lock_guard lock(mLock);
    mWritePosition = mReadPosition = mAvailable = 0;
    mRing.reset();
    mRingCapacity = 0;
    mRingSize = mWrapPoint = mWindow = 0;
    if (size == 0) return 0;
    mRing.reset(new (std::nothrow) std::uint8_t[size]);
    if (!mRing) return 0;
    mRingCapacity = size;
    mRingSize = mWrapPoint = size;
    return 1;
}

std::uint8_t RingBuffer::RingRead_ForADFFast(std::uint8_t* destination, std::uint32_t count) {
    std::lock_guard lock(mLock);
    if (!mRing || !destination || mAvailable < count) return 0;
    const std::uint32_t first = std::min(count, mRingSize - mReadPosition);
    std::memcpy(destination, mRing.get() + mReadPosition, first);
    std::memcpy(destination + first, mRing.get(), count - first);
    mReadPosition = (mReadPosition + count) % mRingSize;
    mAvailable -= count;
    if (mRoomWanted && std::uint64_t{mAvailable} + mRoomWanted <= mWrapPoint) mChanged.notify_all();
    return 1;
}
