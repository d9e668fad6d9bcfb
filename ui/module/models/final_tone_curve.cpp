/*
 * Builds tone lookup tables: a parameter record and an input table go through MakeToneCurve, and
 * columns of its output are copied to the caller's arrays. The extern "C" functions take
 * toneCurveMutex(), since gKnee and gTables are shared between calls. makeFinal() and
 * runIdentity256() expect that lock to be held already; std::mutex is not recursive, so they must
 * not take it again. Both reset gKnee before the run, so no points carry over from one curve to
 * the next.
 */
#include "ui/module/models/final_tone_curve.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>

#include "ui/module/models/tone_curve_lock.h"

namespace uim {

// A function-local static is built on first use, even when threads race for it, so the lock does
// not depend on the initialisation order of other files.
std::mutex& toneCurveMutex() noexcept {
    static std::mutex mutex;
    return mutex;
}

}  // namespace uim

namespace {

KunekuneData gKnee{};  // the one curve-shaping block, guarded by toneCurveMutex()

// Wipes points left by an earlier TranslateWDParam() and leaves a count of 2 with zeroed
// coordinates.
void resetKnee() noexcept {
    gKnee = KunekuneData{};
    gKnee.count = 2;
}

// Sizes from 257 to 65535 are refused, as are 0 and negative ones; makeFinal() then leaves the
// caller's tables untouched.
bool usableCount(int count) noexcept { return (count >= 1 && count <= 256) || count == 65536; }

// ⌊(N − 1) ÷ 255 × v + 0.5⌋, the 8-bit-and-below scaling of black, middle and white.
std::uint32_t scaleSmall(std::uint32_t value, int count) noexcept {
    // With 256 entries the value is unchanged. With 16 entries, 128 gives 15 ÷ 255 × 128 + 0.5 =
    // 8.03, so 8, and 255 gives 15.
    return static_cast<std::uint32_t>(std::floor((count - 1) / 255.0 * value + 0.5));
}

// The middle 128 and white 255 are on the 8-bit scale whatever size is passed, so the record fits
// a size of 256, which is what the callers use.
ToneCurveParam neutralRecord(std::uint32_t size) noexcept {
    ToneCurveParam p{};
    p.size = p.outputRange = size;
    p.order = 0;
    for (int c = 0; c < 4; ++c) {
        p.black[c] = 0;
        p.mid[c] = 128;
        p.white[c] = 255;
        p.gray[c] = 128;
        p.brightness[c] = p.contrast[c] = p.balance[c] = 128;
        p.gamma[c] = 1.0f;
    }
    return p;
}

// Runs the framework over the 256-entry identity; the caller holds the lock.
void runIdentity256(const ToneCurveParam& p, ToneCurveEntry* output) noexcept {
    ToneCurveEntry input[256];
    for (std::uint32_t i = 0; i < 256; ++i) input[i] = {i, i, i, i};
    const std::uint8_t order = 0;
    resetKnee();
    MakeToneCurve(&order, &p, input, output, &gKnee);
}

// The input and output tables of MakeToneCurve, kept from call to call: every call holds
// toneCurveMutex(), and fresh tables of 65536 entries would cost their pages again each time.
struct Tables {
    std::unique_ptr<ToneCurveEntry[]> block;  // input, then output
    std::size_t entries = 0;

    bool reserve(std::size_t n) noexcept {
        if (n <= entries) return true;
        // The old block is freed only after the new one has been requested, and its contents are
        // not carried over. If the request fails, entries falls to 0, so the next call tries
        // again.
        block.reset(new (std::nothrow) ToneCurveEntry[2 * n]);
        entries = block ? n : 0;
        return block != nullptr;
    }
};
Tables gTables;  // guarded by toneCurveMutex()

// One column of entries at .. at + m - 1 of the input table from a user curve: bytes up to 256
// entries, 16-bit values above, the identity when there is none.
void fillColumn(ToneCurveEntry* input, std::size_t at, std::size_t m, std::uint32_t ToneCurveEntry::*column,
                const void* curve, bool small) noexcept {
    ToneCurveEntry* e = input + at;
    if (!curve) {
        for (std::size_t i = 0; i < m; ++i) e[i].*column = static_cast<std::uint32_t>(at + i);
    } else if (small) {
        // The cast comes before the offset, so that at counts entries and not bytes.
        const auto* c = static_cast<const std::uint8_t*>(curve) + at;
        for (std::size_t i = 0; i < m; ++i) e[i].*column = c[i];
    } else {
        const auto* c = static_cast<const std::uint16_t*>(curve) + at;
        for (std::size_t i = 0; i < m; ++i) e[i].*column = c[i];
    }
}

void makeFinal(std::uint16_t* red, std::uint16_t* green, std::uint16_t* blue, int count,
               const FinalToneParam& param) noexcept {
    if (!red || !green || !blue || !usableCount(count)) return;
    const auto n = static_cast<std::size_t>(count);
    if (!gTables.reserve(n)) {
        // Without memory the caller still gets usable tables: a straight ramp that ignores the
        // parameters.
        for (std::size_t i = 0; i < n; ++i) red[i] = green[i] = blue[i] = static_cast<std::uint16_t>(i);
        return;
    }
    ToneCurveEntry* input = gTables.block.get();
    // Follows the n entries in use, not the reserved size: after a 65536 run, a call with 256 has
    // its output at entries 256 to 511 of the block.
    ToneCurveEntry* output = input + n;
    const bool small = count <= 256;
    // The order must match the index of param.curve: 0 master, 1 red, 2 green, 3 blue.
    static constexpr std::uint32_t ToneCurveEntry::*kColumns[4] = {&ToneCurveEntry::master, &ToneCurveEntry::red,
                                                                   &ToneCurveEntry::green, &ToneCurveEntry::blue};
    // A block of entries at a time, so that the four columns are written while the block is cached.
    constexpr std::size_t kBlock = 2048;
    for (std::size_t at = 0; at < n; at += kBlock) {
        const std::size_t m = std::min(kBlock, n - at);
        for (int c = 0; c < 4; ++c) fillColumn(input, at, m, kColumns[c], param.curve[c], small);
    }
    // The block is reused, so results of the previous call would otherwise still be in it.
    std::fill(output, output + n, ToneCurveEntry{});
    const ToneCurveParam p = finalToneRecord(param, count);
    const std::uint8_t order = 0;
    resetKnee();
    MakeToneCurve(&order, &p, input, output, &gKnee);
    for (std::size_t i = 0; i < n; ++i) {
        red[i] = static_cast<std::uint16_t>(output[i].red);
        green[i] = static_cast<std::uint16_t>(output[i].green);
        blue[i] = static_cast<std::uint16_t>(output[i].blue);
    }
}

}  // namespace

ToneCurveParam finalToneRecord(const FinalToneParam& param, int count) noexcept {
    ToneCurveParam p{};
    const bool small = count <= 256;
    p.size = p.outputRange = static_cast<std::uint32_t>(count);
    p.order = 0;
    for (int c = 0; c < 4; ++c) {
        if (small) {
            p.black[c] = scaleSmall(param.shadow[c], count);
            p.mid[c] = scaleSmall(param.middle[c], count);
            p.white[c] = scaleSmall(param.hilight[c], count);
            // The grey point stays on the 8-bit scale here, unlike the three values above.
            p.gray[c] = param.grayPoint[c];
        } else {
            // 257 maps the 8-bit range exactly onto 16 bits: 255 × 257 = 65535. The middle uses
            // 256 instead, as 128 × 257 would give 32896.
            p.black[c] = param.shadow[c] * 257;
            p.mid[c] = param.middle[c] * 256;  // 128 becomes 32768, the framework's neutral middle
            p.white[c] = param.hilight[c] * 257;
            p.gray[c] = param.grayPoint[c] * 257;
        }
        // The cast keeps the low eight bits only, so values are expected within 0 to 255.
        p.brightness[c] = static_cast<std::uint8_t>(param.brightness[c]);
        p.contrast[c] = static_cast<std::uint8_t>(param.contrast[c]);
        p.balance[c] = 128;
        p.gamma[c] = static_cast<float>(param.gamma[c]);
    }
    return p;
}

// A starting point for callers that change only some fields. Null curves make fillColumn() use the
// identity.
FinalToneParam neutralFinalToneParam() noexcept {
    FinalToneParam p{};
    for (int c = 0; c < 4; ++c) {
        p.brightness[c] = p.contrast[c] = 128;
        p.gamma[c] = 1.0;
        p.shadow[c] = 0;
        p.middle[c] = 128;
        p.hilight[c] = 255;
        p.grayPoint[c] = 128;
        p.curve[c] = nullptr;
    }
    return p;
}

extern "C" void MakeFinalToneCurve(std::uint16_t* red, std::uint16_t* green, std::uint16_t* blue, int count,
                                   FinalToneParam param) noexcept {
    // param is a copy, but its curve pointers still refer to the caller's tables, which must stay
    // valid during the call.
    const std::lock_guard<std::mutex> hold(uim::toneCurveMutex());
    makeFinal(red, green, blue, count, param);
}

extern "C" void FinalToneCurve(std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue,
                               FinalToneParam param) noexcept {
    if (!red || !green || !blue) return;
    const std::lock_guard<std::mutex> hold(uim::toneCurveMutex());
    std::uint16_t r[256], g[256], b[256];
    for (int i = 0; i < 256; ++i) r[i] = g[i] = b[i] = static_cast<std::uint16_t>(i);
    // Calls makeFinal() and not MakeFinalToneCurve(), which would lock the same mutex a second
    // time.
    makeFinal(r, g, b, 256, param);
    for (int i = 0; i < 256; ++i) {
        red[i] = static_cast<std::uint8_t>(r[i]);
        green[i] = static_cast<std::uint8_t>(g[i]);
        blue[i] = static_cast<std::uint8_t>(b[i]);
    }
}

extern "C" void CurveFromBCG(std::uint8_t* out, int brightness, int contrast, double gamma) noexcept {
    if (!out) return;
    const std::lock_guard<std::mutex> hold(uim::toneCurveMutex());
    ToneCurveParam p = neutralRecord(256);
    // Only index 0, the master, is changed. The colour channels stay neutral, so the red column
    // read below carries the master's curve.
    p.brightness[0] = static_cast<std::uint8_t>(brightness);
    p.contrast[0] = static_cast<std::uint8_t>(contrast);
    p.gamma[0] = static_cast<float>(gamma);
    ToneCurveEntry output[256] = {};
    runIdentity256(p, output);
    for (int i = 0; i < 256; ++i) out[i] = static_cast<std::uint8_t>(output[i].red);
}

extern "C" void CurveFromBlackMiddleWhite(std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue, int black,
                                          int middle, int white, const std::uint32_t* grayPoints) noexcept {
    if (!red || !green || !blue) return;
    const std::lock_guard<std::mutex> hold(uim::toneCurveMutex());
    ToneCurveParam p = neutralRecord(256);
    p.black[0] = static_cast<std::uint32_t>(black);
    p.mid[0] = static_cast<std::uint32_t>(middle);
    p.white[0] = static_cast<std::uint32_t>(white);
    // Exactly four values are read. Without them the grey points stay at the neutral 128.
    if (grayPoints) std::copy(grayPoints, grayPoints + 4, p.gray);
    ToneCurveEntry output[256] = {};
    runIdentity256(p, output);
    for (int i = 0; i < 256; ++i) {
        red[i] = static_cast<std::uint8_t>(output[i].red);
        green[i] = static_cast<std::uint8_t>(output[i].green);
        blue[i] = static_cast<std::uint8_t>(output[i].blue);
    }
}

extern "C" void CurveFromBlackMiddleWhiteMaster(std::uint8_t* out, int black, int middle, int white) noexcept {
    if (!out) return;
    const std::lock_guard<std::mutex> hold(uim::toneCurveMutex());
    ToneCurveParam p = neutralRecord(256);
    p.black[0] = static_cast<std::uint32_t>(black);
    p.mid[0] = static_cast<std::uint32_t>(middle);
    p.white[0] = static_cast<std::uint32_t>(white);
    ToneCurveEntry output[256] = {};
    runIdentity256(p, output);
    for (int i = 0; i < 256; ++i) out[i] = static_cast<std::uint8_t>(output[i].red);
}

// The result is the shared gKnee: the caller must not free it, and its points last only until the
// next curve call resets the block. A null list gives the reset state.
extern "C" KunekuneData* TranslateWDParam(const std::int32_t* list) noexcept {
    const std::lock_guard<std::mutex> hold(uim::toneCurveMutex());
    resetKnee();
    if (!list) return &gKnee;
    // More points than the block holds are cut to what fits.
    const std::int32_t n = std::clamp<std::int32_t>(list[0], 0, 15);
    gKnee.count = n;
    for (std::int32_t i = 0; i < n; ++i) {
        // Pairs start at list[2]; list[1] is not read. The list {2, 7, 0, 0, 255, 255} gives the
        // points (0, 0) and (255, 255). For n points the list needs 2n + 2 numbers.
        gKnee.x[i] = list[2 * (i + 1)];
        gKnee.y[i] = list[2 * (i + 1) + 1];
    }
    return &gKnee;
}
