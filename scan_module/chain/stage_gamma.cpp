// The gamma-table stages: degamma (8 bits to 16), regamma and gamma_16 (16 bits).
#include <cmath>
#include <new>

#include "scan_module/chain/stage_filters.h"
#include "scan_module/session/error_decode.h"

namespace {

// As CreateGamma: a gamma that is not finite or not above 0 counts as 1.0.
double usableGamma(double gamma) { return std::isfinite(gamma) && gamma > 0.0 ? gamma : 1.0; }

// Returns null when memory runs out instead of throwing. The table stays empty, and the caller
// adds one where it needs it.
std::unique_ptr<SMGammaWork> newGammaWork(std::int32_t width, std::int32_t height, std::int32_t samples, double gamma) {
    auto w = std::unique_ptr<SMGammaWork>(new (std::nothrow) SMGammaWork);
    if (!w) return nullptr;
    w->width = width;
    w->height = height;
    w->samples = samples;
    // Index of the last sample, inclusive: width 4 with 3 samples gives 11. An empty line gives
    // -1, so the line loops do nothing.
    w->last = width > 0 && samples > 0 ? width * samples - 1 : -1;
    w->gamma = gamma;
    return w;
}

// With dropOne, a gamma of 1.0 succeeds but leaves the slot empty, so a caller must check the slot
// and not just the result before running a line.
std::int32_t init16(std::unique_ptr<SMGammaWork>& slot, std::int32_t width, std::int32_t height, std::int32_t samples,
                    double gamma, bool dropOne) {
    slot.reset();
    // Has to precede the test for 1.0, so that an unusable gamma such as NaN is dropped as well.
    gamma = usableGamma(gamma);
    if (dropOne && gamma == 1.0) return 0;
    auto w = newGammaWork(width, height, samples, gamma);
    if (!w) return kSMErrorNoMemory;
    // Any 16-bit sample can be an index, so the table needs all its entries. On failure the work
    // object is released and the slot stays empty.
    w->table = CreateGamma(kToneEntries, 65536, 0, 1, gamma);
    if (!w->table) return kSMErrorNoMemory;
    slot = std::move(w);
    return 0;
}

// Needs a table, which init16 guarantees for each work object it stores.
std::int32_t line16(SMGammaWork* w, std::uint8_t* line) {
    auto* p = reinterpret_cast<std::uint16_t*>(line);
    const auto* t = reinterpret_cast<const std::uint16_t*>(w->table.get());
    for (std::int32_t i = 0; i <= w->last; ++i) p[i] = t[p[i]];
    return 1;
}

}  // namespace

std::int32_t degamma_initialize(std::unique_ptr<SMGammaWork>& slot, std::int32_t width, std::int32_t height,
                                std::int32_t samples, double gamma) {
    slot.reset();
    gamma = usableGamma(gamma);
    auto w = newGammaWork(width, height, samples, gamma);
    if (!w) return kSMErrorNoMemory;
    // Unlike regamma, the stage is kept at 1.0, because the line still has to be widened to 16
    // bits. The missing table selects the plain shift.
    if (gamma != 1.0) {
        w->table = CreateGamma(256, 65536, 0, 1, 1.0 / gamma);
        if (!w->table) return kSMErrorNoMemory;
    }
    slot = std::move(w);
    return 0;
}

// Works from the end of the line backwards: output sample i covers bytes 2i and 2i + 1, which hold
// no input that is still to be read.
std::int32_t degamma_set_and_get_line(SMGammaWork* work, std::uint8_t* line) {
    // The buffer must hold two bytes for each sample, twice the size of the input. Going forwards,
    // sample 0 would overwrite byte 1 before sample 1 was read.
    auto* out = reinterpret_cast<std::uint16_t*>(line);
    if (const auto* t = reinterpret_cast<const std::uint16_t*>(work->table.get())) {
        for (std::int32_t i = work->last; i >= 0; --i) {
            const std::uint8_t v = line[i];
            out[i] = t[v];
        }
    } else {
        for (std::int32_t i = work->last; i >= 0; --i) {
            const std::uint8_t v = line[i];
            // The largest result is 255 × 256 = 65280, not 65535. The fused tables count on
            // exactly this widening.
            out[i] = static_cast<std::uint16_t>(v << 8);
        }
    }
    return 1;
}
void degamma_terminate(std::unique_ptr<SMGammaWork>& slot) { slot.reset(); }

std::int32_t regamma_initialize(std::unique_ptr<SMGammaWork>& slot, std::int32_t width, std::int32_t height,
                                std::int32_t samples, double gamma) {
    return init16(slot, width, height, samples, gamma, true);
}
std::int32_t regamma_set_and_get_line(SMGammaWork* work, std::uint8_t* line) { return line16(work, line); }
void regamma_terminate(std::unique_ptr<SMGammaWork>& slot) { slot.reset(); }

std::int32_t gamma_16_initialize(std::unique_ptr<SMGammaWork>& slot, std::int32_t width, std::int32_t height,
                                 std::int32_t samples, double gamma) {
    // Keeps the stage at 1.0 too, so success always means a filled slot here.
    return init16(slot, width, height, samples, gamma, false);
}
std::int32_t gamma_16_set_and_get_line(SMGammaWork* work, std::uint8_t* line) { return line16(work, line); }
void gamma_16_terminate(std::unique_ptr<SMGammaWork>& slot) { slot.reset(); }
