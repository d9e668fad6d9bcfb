// libFuzzer over the engine data file: the header, the directory and every accessor, then each
// directory entry through the section check. Run by hand (FORMAT.md).
#include <cstdint>
#include <vector>

#include "engine/core/vxm_exception.h"
#include "engine/core/vxm_tone_curve.h"
#include "engine/data/vxm_data.h"

namespace {

template <class F>
void Refusable(F f) {
    try {
        f();
    } catch (const vxm::VXMException& e) {
        // Only the soft code may come out of an accessor.
        if (e.code() != vxm::kVXMComputation) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vxm::data::VXMDataFile file(std::vector<uint8_t>(data, data + size));
    Refusable([&] {
        const auto bounds = file.SkinHueBounds();
        for (int32_t v : bounds)
            if (v < 0 || v > 359) __builtin_trap();
        // A window that loads is never empty by its own bounds.
        for (size_t s = 0; s < 256; ++s)
            if (bounds[s] > bounds[256 + s]) __builtin_trap();
    });
    Refusable([&] {
        for (int32_t v : file.Job18Offsets())
            if (v < 0 || v > 624) __builtin_trap();
    });
    Refusable([&] {
        for (int32_t v : file.SkinColors())
            if (v < 0) __builtin_trap();
    });
    Refusable([&] {
        // A table that loads is one the detector can scan with: every leaf's features in use.
        const vxm::FaceClassifierTable& t = file.FaceClassifier();
        for (const auto& leaf : t.level5) {
            const int32_t used = vxm::LeafFeatures(leaf);
            if (leaf.featureCount != static_cast<uint32_t>(used)) __builtin_trap();
            for (int32_t i = 0; i < used; ++i) {
                const vxm::HaarFeature& f = leaf.features[i];
                if (f.rectCount < 1 || f.rectCount > 5 || f.rects[0].x1 > 20) __builtin_trap();
            }
        }
    });
    // A prototype set that loads adds up: every class as often as its count says.
    for (int set = 0; set < 2; ++set)
        Refusable([&] {
            const vxm::data::RpxPrototypeSet& p = set ? file.CellPrototypes() : file.WholePrototypes();
            int64_t total = 0;
            for (const auto& [c, n] : p.classCounts) total += n;
            if (total != p.prototypeCount || p.classes.size() != static_cast<size_t>(p.prototypeCount) ||
                p.prototypes.size() != static_cast<size_t>(p.prototypeCount * p.featureCount))
                __builtin_trap();
            for (uint8_t w : p.weights)
                if (w > 100) __builtin_trap();
        });
    for (int table = 0; table < 4; ++table)
        Refusable([&] {
            const std::span<const double> t = table == 0   ? file.CuspChroma()
                                              : table == 1 ? file.CuspLightness()
                                              : table == 2 ? file.GrayReference()
                                                           : file.SkinReference();
            for (double v : t)
                if (!(v >= 0 && v <= 255)) __builtin_trap();
        });
    for (int32_t set = 0; set < 2; ++set)
        Refusable([&] {
            for (double v : file.GainCurves(set))
                if (!(v >= -1 && v <= 1)) __builtin_trap();
        });
    Refusable([&] {
        for (double v : file.SkinRefRgb())
            if (!(v >= 0 && v <= 255)) __builtin_trap();
    });
    // A curve table that loads is walked by the tone curve within its own length, whatever its
    // counts say.
    static const int32_t counts[256] = {5, 9, 40, 80, 120, 90, 70, 60, 50, 40};
    for (int32_t table = 0; table < 8; ++table)
        Refusable([&] {
            uint32_t base[256];
            vxm::BaseToneCurveWith(file.CurveTable(table), {240, 8, 250, 4}, counts, base);
            for (uint32_t v : base)
                if (v > 65280) __builtin_trap();
        });
    for (const vxm::data::DirectoryEntry& e : file.directory()) {
        const vxm::data::SectionRule rule{e.tag, e.layout, e.count, 0, 0, "fuzzed"};
        Refusable([&] {
            const std::span<const uint8_t> bytes = file.CheckedSection(rule);
            volatile uint8_t sink = 0;
            for (uint8_t b : bytes) sink = sink ^ b;
        });
    }
    return 0;
}
