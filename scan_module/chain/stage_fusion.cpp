// Fusions: one stage in place of two to four neighbouring ones, with a table computed once.
#include <cmath>
#include <cstring>

#include "scan_module/chain/stage_filters.h"
#include "scan_module/session/error_decode.h"

namespace {

// Null when the degamma holds no table, which is how degamma_initialize keeps a gamma of 1.0. The
// work object itself must exist.
const std::uint16_t* degammaTable(const SMGammaWork* degamma) {
    return reinterpret_cast<const std::uint16_t*>(degamma->table.get());
}

// The three 65536-byte tables of high bytes of a 16-bit tone record's tables.
SmBlock highBytes(const SMTone16Work& tone) {
    SmBlock block = SmAllocate(kTone16To8BlockBytes);
    if (!block) return nullptr;
    // All three pointers are read whatever the tone's count is, so green and blue must be readable
    // for a one-table tone too. An entry of 0xABCD becomes 0xAB.
    const std::uint16_t* from[3] = {tone.red, tone.green, tone.blue};
    for (int c = 0; c < 3; ++c) {
        std::uint8_t* to = block.get() + c * kToneEntries;
        for (std::int32_t i = 0; i < kToneEntries; ++i) to[i] = static_cast<std::uint8_t>(from[c][i] >> 8);
    }
    return block;
}

}  // namespace

// Runs each of the 256 possible inputs through degamma, tone and high byte once, so a line needs
// one lookup per sample. The slot is emptied first and stays empty if memory runs out.
std::int32_t ChangeTone8bit(std::unique_ptr<SMTone8Work>& tone8, const SMTone16Work* tone16,
                            const SMGammaWork* degamma) {
    tone8.reset();
    SmBlock block = SmAllocate(kTone8BlockBytes);
    if (!block) return kSMErrorNoMemory;
    const std::uint16_t* d = degammaTable(degamma);
    const std::uint16_t* from[3] = {tone16->red, tone16->green, tone16->blue};
    for (int c = 0; c < 3; ++c) {
        std::uint8_t* to = block.get() + c * 256;
        for (std::uint32_t i = 0; i < 256; ++i) {
            // Without a degamma table the index must match what the degamma line function writes,
            // v × 256: input 128 reads tone entry 32768.
            const std::uint16_t wide = d ? d[i] : static_cast<std::uint16_t>(i << 8);
            to[i] = static_cast<std::uint8_t>(from[c][wide] >> 8);
        }
    }
    return tone_8_initialize(tone8, std::move(block), tone16->width, tone16->height, tone16->samples, 3);
}

// Returns -1 with an empty slot where the fusion does not apply. Only the red table is read,
// because a gray line has one sample per pixel.
std::int32_t ChangeTone8bitGRAY(std::unique_ptr<SMTone8Work>& tone8gray, const SMTone16Work* tone16,
                                const SMGammaWork* degamma, const SMRgbToGrayWork* gray) {
    tone8gray.reset();
    // The gray index of tone_8_gray is that of a degamma of v × 256 followed by the weighted gray.
    if (degammaTable(degamma) || gray->greenOnly) return -1;
    SmBlock table = SmAllocate(kToneEntries);
    if (!table) return kSMErrorNoMemory;
    for (std::int32_t i = 0; i < kToneEntries; ++i) table.get()[i] = static_cast<std::uint8_t>(tone16->red[i] >> 8);
    return tone_8_gray_initialize(tone8gray, std::move(table), tone16->width, tone16->height, 3);
}

std::int32_t Mix_TONE_C16To8(std::unique_ptr<SMTone8Work>& tone168, const SMTone16Work* tone16) {
    tone168.reset();
    SmBlock block = highBytes(*tone16);
    if (!block) return kSMErrorNoMemory;
    return tone_16_8_initialize(tone168, std::move(block), tone16->width, tone16->height, tone16->samples, 3);
}

std::int32_t Mix_UserGamma_C16To8(std::unique_ptr<SMTone8Work>& user8, const SMTone16Work* user) {
    user8.reset();
    SmBlock block = highBytes(*user);
    if (!block) return kSMErrorNoMemory;
    return user_gamma_8_initialize(user8, std::move(block), user->width, user->height, user->samples, 3);
}

// Rewrites the tone in place so that one lookup gives user[tone[v]]. The user tone is only read,
// and a failed allocation leaves the tone as it was.
std::int32_t MixUserGammaToSTAD(SMTone16Work* tone16, const SMTone16Work* user) {
    SMTone16Work& t = *tone16;
    if (t.count == 1 && user->count == 3) {
        // The tone becomes three tables; a block that has room for one only is replaced.
        if (t.capacity < 3) {
            SmBlock wider = SmAllocate(kTone16BlockBytes);
            if (!wider) return kSMErrorNoMemory;
            // The copy has to come before the move below, which frees the block that t.red still
            // points into.
            std::memcpy(wider.get(), t.red, kToneEntries * 2);
            t.block = std::move(wider);
            t.capacity = 3;
            t.red = reinterpret_cast<std::uint16_t*>(t.block.get());
        }
        // Relies on room for two more tables directly behind the red one, which a capacity of 3
        // stands for.
        t.green = t.red + kToneEntries;
        t.blue = t.red + 2 * kToneEntries;
        // Green and blue first: they are computed from the red table, which changes last.
        for (std::int32_t i = 0; i < kToneEntries; ++i) {
            const std::uint16_t v = t.red[i];
            t.green[i] = user->green[v];
            t.blue[i] = user->blue[v];
            t.red[i] = user->red[v];
        }
        t.count = 3;
        return 0;
    }
    if (t.count == 3) {
        // A user tone with a single table applies its red table to all three channels.
        const std::uint16_t* u[3] = {user->red, user->count == 3 ? user->green : user->red,
                                     user->count == 3 ? user->blue : user->red};
        std::uint16_t* c[3] = {t.red, t.green, t.blue};
        for (int k = 0; k < 3; ++k)
            for (std::int32_t i = 0; i < kToneEntries; ++i) c[k][i] = u[k][c[k][i]];
        return 0;
    }
    // One table on both sides, so the result still needs only one.
    for (std::int32_t i = 0; i < kToneEntries; ++i) t.red[i] = user->red[t.red[i]];
    return 0;
}

std::int32_t UpdateBlackAndWhite(SMBlackWhiteWork* blackwhite, const SMGammaWork* degamma) {
    const std::int32_t t = blackwhite->threshold;
    // Below 0 every pixel is white before and after the move.
    if (t < 0) return 0;
    // Threshold 128 with gamma 2.2 gives about 47908.6, truncated and shifted to 187. With gamma
    // 1.0 it stays 128.
    const double v = std::pow(static_cast<double>(t) / 255.0, 1.0 / degamma->gamma) * 65535.0;
    // Casting a double beyond the int32 range is undefined, and a threshold far above 255 could
    // produce one, so the value is capped first.
    const double truncated = v < 2147483647.0 ? std::trunc(v) : 2147483647.0;
    blackwhite->threshold = static_cast<std::int32_t>(truncated) >> 8;
    return 0;
}
