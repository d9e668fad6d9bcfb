// The image samplers: one cell of GMDH per B x B block, the block's mean luminance on the 16-bit
// scale. One template serves every colour model, depth and block size; the exported members are
// its instances.
#include <algorithm>
#include <cstring>

#include "correction/backlight/gmd.h"

namespace {

// Ycc takes its luminance from the first sample, as Gray does; it differs in its stride of three
// samples and in saturating at the smaller block sizes.
enum class Model { Gray, Rgb, Ycc };

template <Model M>
constexpr uint32_t kChannels = M == Model::Gray ? 1 : 3;

// One sample at any address: 16-bit images may start at an odd offset in their buffer.
template <typename Sample>
inline uint32_t load(const unsigned char* p, uint32_t index) {
    Sample v;
    std::memcpy(&v, p + index * sizeof(Sample), sizeof v);
    return v;
}

// 1024 times the pixel's luminance.
template <Model M, typename Sample>
inline uint32_t weight(const unsigned char* p) {
    // The RGB weights add up to 1024, so a pixel with equal channels weighs the same as a gray
    // sample. A 16-bit white gives 1024 * 65535 = 67107840, just under 2^26.
    if constexpr (M == Model::Rgb)
        return 306u * load<Sample>(p, 0) + 601u * load<Sample>(p, 1) + 117u * load<Sample>(p, 2);
    else
        return 1024u * load<Sample>(p, 0);
}

// For blocks of full width. Sixteen white 16-bit pixels sum to 1073725440, so a 32-bit row sum
// holds at the largest block; a wider block would need this bound checked again.
template <Model M, typename Sample, uint32_t Cols>
inline uint32_t rowSum(const unsigned char* p) {
    uint32_t s = 0;
    for (uint32_t c = 0; c < Cols; ++c) s += weight<M, Sample>(p + c * kChannels<M> * sizeof(Sample));
    return s;
}

// For the narrower cells at the right edge, where cols is width % B and so stays within the same
// 32-bit bound.
template <Model M, typename Sample>
inline uint32_t rowSum(const unsigned char* p, uint32_t cols) {
    uint32_t s = 0;
    for (uint32_t c = 0; c < cols; ++c) s += weight<M, Sample>(p + c * kChannels<M> * sizeof(Sample));
    return s;
}

// Each size without a branch of its own falls through to 4, so this is right only for 1, 2, 4, 8
// and 16.
template <uint32_t B>
constexpr uint32_t kLog2 = B == 1   ? 0
                           : B == 2 ? 1
                           : B == 4 ? 2
                           : B == 8 ? 3
                                    : 4;

// The mean of k weighted samples, halves up, in one step; the corner cell of the 4 x 4 and 8 x 8
// members (partial both ways) rounds the mean first and then the scale.
template <uint32_t B>
inline uint64_t partialCell(uint64_t s, uint64_t k, bool corner, uint32_t d) {
    // Rounding twice can change the result: with s = 2048, k = 5 and d = 2 the mean 409.6 becomes
    // 410 and then 103, while one step gives 2048 / 20 = 102.4, so 102.
    if constexpr (B == 4 || B == 8) {
        if (corner) {
            const uint64_t m = (s + k / 2) / k;
            return (m + (uint64_t{1} << (d - 1))) >> d;
        }
    }
    // Numerator and divisor are doubled so that half of the scale is added without a fraction.
    const uint64_t scale = k << d;
    return (2 * s + scale) / (2 * scale);
}

// Writes the map row by row, left to right, ceil(width / B) cells for each row of blocks. Returns
// 0 when done, 100 when the callback stops it, -1 for bad arguments and -100 for a callback
// without a progress record; both negative results come before the first write to the map.
template <Model M, typename Sample, uint32_t B>
int32_t sample(const void* pixels, uint32_t width, uint32_t height, uint32_t bits, uint32_t rowStep, uint16_t* map,
               LmProgressCallback callback, void* user, LmProgress* progress, uint32_t interval) {
    if (!pixels || !map || width == 0 || height == 0) return -1;
    // The N-bit members are exported too; a depth outside 8..16 would make the scale meaningless.
    if (bits < 8 || bits > 16) return -1;
    lm::ProgressSteps steps(callback, user, progress, interval);
    if (steps.refused()) return -100;
    // YCC members below 16 x 16 saturate; the others keep the low 16 bits.
    constexpr bool kSaturate = M == Model::Ycc && B < 16;
    // The weights carry a factor of 1024 = 2^10 and the 16-bit scale needs a factor of 2^(16 -
    // bits), which leaves a division by 2^(bits - 6). An 8-bit 255 gives 255 * 1024 >> 2 = 65280.
    const uint32_t d = bits - 6;
    const uint32_t fullShift = 2 * kLog2<B> + d;
    const uint64_t fullRound = uint64_t{1} << (fullShift - 1);
    const uint32_t fullCells = width / B;
    const uint32_t restCols = width % B;
    const auto* base = static_cast<const unsigned char*>(pixels);
    // In bytes, like rowStep.
    constexpr uint32_t kStep = B * kChannels<M> * sizeof(Sample);
    auto store = [](uint16_t* cell, uint64_t v) {
        if constexpr (kSaturate)
            *cell = static_cast<uint16_t>(std::min<uint64_t>(v, 65535));
        else
            *cell = static_cast<uint16_t>(v);
    };
    for (uint32_t y = 0; y < height; y += B) {
        const uint32_t rows = std::min(B, height - y);
        // The product is widened to 64 bits first, because y * rowStep can pass 2^32 on a large
        // image.
        const unsigned char* line = base + uint64_t{y} * rowStep;
        const unsigned char* p = line;
        // Full blocks hold B * B pixels, a power of two, so a rounded shift gives what partialCell
        // would give by division.
        if (rows == B) {
            for (uint32_t i = 0; i < fullCells; ++i, p += kStep) {
                // The block sum needs 64 bits: 256 white 16-bit pixels add up to 17179607040.
                uint64_t s = 0;
                for (uint32_t r = 0; r < B; ++r) s += rowSum<M, Sample, B>(p + uint64_t{r} * rowStep);
                store(map++, (s + fullRound) >> fullShift);
            }
        } else {
            for (uint32_t i = 0; i < fullCells; ++i, p += kStep) {
                uint64_t s = 0;
                for (uint32_t r = 0; r < rows; ++r) s += rowSum<M, Sample, B>(p + uint64_t{r} * rowStep);
                // Only the row count is short here, so this is not the corner cell and it rounds
                // once.
                store(map++, partialCell<B>(s, uint64_t{rows} * B, false, d));
            }
        }
        // The loop above has left p at the first column past the full blocks, or at the line start
        // when width < B. The cell is the corner one only if its rows are short as well.
        if (restCols) {
            uint64_t s = 0;
            for (uint32_t r = 0; r < rows; ++r) s += rowSum<M, Sample>(p + uint64_t{r} * rowStep, restCols);
            store(map++, partialCell<B>(s, uint64_t{rows} * restCols, rows < B, d));
        }
        // One step per row of cells, counted after the row is stored, so a stopped call leaves the
        // finished rows in the map.
        if (steps.step()) return 100;
    }
    steps.finish();
    return 0;
}

}  // namespace

// Both lists name parameters of the enclosing function, so the macros below must keep these
// parameter names.
#define GMD_ARGS pixels, width, height
#define GMD_PROGRESS_ARGS callback, user, progress, interval

#define GMD_MEMBER_FIXED(name, model, sample_t, B, bitsValue)                                                     \
    extern "C" int32_t name(const void* pixels, uint32_t width, uint32_t height, uint32_t rowStep, uint16_t* map, \
                            GMD_PROGRESS) {                                                                       \
        return sample<Model::model, sample_t, B>(GMD_ARGS, bitsValue, rowStep, map, GMD_PROGRESS_ARGS);           \
    }
// Samples are read as 16-bit words whatever bits says, even for 8, which the depth check lets
// through.
#define GMD_MEMBER_N(name, model, B)                                                                              \
    extern "C" int32_t name(const void* pixels, uint32_t width, uint32_t height, uint32_t bits, uint32_t rowStep, \
                            uint16_t* map, GMD_PROGRESS) {                                                        \
        return sample<Model::model, uint16_t, B>(GMD_ARGS, bits, rowStep, map, GMD_PROGRESS_ARGS);                \
    }
// Gray and YCC: 8 bits, or 9 to 16 through the N-bit member. RGB: 8, 16, or 9 to 15.
#define GMD_DISPATCHER(name, member8, member16, memberN, nMax)                                                    \
    extern "C" int32_t name(const void* pixels, uint32_t width, uint32_t height, uint32_t bits, uint32_t rowStep, \
                            uint16_t* map, GMD_PROGRESS) {                                                        \
        if (bits == 8) return member8(GMD_ARGS, rowStep, map, GMD_PROGRESS_ARGS);                                 \
        if (bits == 16 && nMax < 16) return member16(GMD_ARGS, rowStep, map, GMD_PROGRESS_ARGS);                  \
        if (bits >= 9 && bits <= nMax) return memberN(GMD_ARGS, bits, rowStep, map, GMD_PROGRESS_ARGS);           \
        return -1;                                                                                                \
    }

// The dispatchers come last because they call the members defined above them. With nMax = 16 the
// 16-bit branch is off and depth 16 goes to the N-bit member, so Gray and YCC pass their 8-bit
// member merely to fill the member16 slot. RGB passes 15, which sends depth 16 to its own member.
#define GMD_SIZE_MEMBERS(prefix, suffix, B)                                                              \
    GMD_MEMBER_FIXED(prefix##From8bitGray##suffix, Gray, uint8_t, B, 8)                                  \
    GMD_MEMBER_N(prefix##FromNbitGray##suffix, Gray, B)                                                  \
    GMD_MEMBER_FIXED(prefix##From8bitRGB##suffix, Rgb, uint8_t, B, 8)                                    \
    GMD_MEMBER_FIXED(prefix##From16bitRGB##suffix, Rgb, uint16_t, B, 16)                                 \
    GMD_MEMBER_N(prefix##FromNbitRGB##suffix, Rgb, B)                                                    \
    GMD_MEMBER_FIXED(prefix##From8bitYCC##suffix, Ycc, uint8_t, B, 8)                                    \
    GMD_MEMBER_N(prefix##FromNbitYCC##suffix, Ycc, B)                                                    \
    GMD_DISPATCHER(prefix##FromGray##suffix, prefix##From8bitGray##suffix, prefix##From8bitGray##suffix, \
                   prefix##FromNbitGray##suffix, 16)                                                     \
    GMD_DISPATCHER(prefix##FromRGB##suffix, prefix##From8bitRGB##suffix, prefix##From16bitRGB##suffix,   \
                   prefix##FromNbitRGB##suffix, 15)                                                      \
    GMD_DISPATCHER(prefix##FromYCC##suffix, prefix##From8bitYCC##suffix, prefix##From8bitYCC##suffix,    \
                   prefix##FromNbitYCC##suffix, 16)

// Each line defines ten exported functions: seven members and three dispatchers.
GMD_SIZE_MEMBERS(CreateGMD, Img, 1)
GMD_SIZE_MEMBERS(Create2x2SampledGMD, Img, 2)
GMD_SIZE_MEMBERS(Create4x4SampledGMD, Img, 4)
GMD_SIZE_MEMBERS(Create8x8SampledGMD, Img, 8)
GMD_SIZE_MEMBERS(Create16x16SampledGMD, Img, 16)
