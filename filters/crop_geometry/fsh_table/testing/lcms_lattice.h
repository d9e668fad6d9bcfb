// A 17-point lattice of the 3D-table conversion as a LittleCMS transform, for the accuracy test and
// the benchmark anchor: per-axis curves put the conversion's grid 0, 16, ..., 240, 255 on the even
// nodes of a 33-point table whose odd nodes hold the tetrahedral value between them (the mean of
// the two coarse corners the mid-point lies between), so that both interpolate the same function.
#pragma once

#include <lcms2.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace fsh_testing {

// `inputBits` 8 or 16 picks the conversion's grid that the curves follow (0, 16, ..., 240, 255 or
// 0, 4096, ..., 61440, 65535).
inline cmsHTRANSFORM lcmsTransform(const std::vector<std::uint16_t>& lattice, cmsUInt32Number inFormat,
                                   cmsUInt32Number outFormat, cmsUInt32Number flags, int inputBits = 8) {
    constexpr std::size_t kGrid = 17, kFine = 2 * kGrid - 1;
    cmsPipeline* pipe = cmsPipelineAlloc(nullptr, 3, 3);
    const double top = inputBits == 16 ? 65535 : 255, cell = (top + 1) / 16, last = top - 15 * cell;
    std::vector<cmsUInt16Number> table(4096);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const double x = i / 4095.0 * top;
        const double k = x >= 15 * cell ? 15 + (x - 15 * cell) / last : x / cell;  // the position on the grid
        table[i] = static_cast<cmsUInt16Number>(std::lround(k / 16 * 65535));
    }
    cmsToneCurve* curves[3];
    for (auto& c : curves)
        c = cmsBuildTabulatedToneCurve16(nullptr, static_cast<cmsUInt32Number>(table.size()), table.data());
    cmsPipelineInsertStage(pipe, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, curves));
    for (auto& c : curves) cmsFreeToneCurve(c);
    std::vector<cmsUInt16Number> clut(kFine * kFine * kFine * 3);
    const auto at = [&](std::size_t a, std::size_t b, std::size_t c, int ch) {
        return double(lattice[((a * kGrid + b) * kGrid + c) * 3 + ch]);
    };
    for (std::size_t a = 0; a < kFine; ++a)
        for (std::size_t b = 0; b < kFine; ++b)
            for (std::size_t c = 0; c < kFine; ++c)
                for (int ch = 0; ch < 3; ++ch) {
                    const double v =
                        (at(a / 2, b / 2, c / 2, ch) + at(a / 2 + a % 2, b / 2 + b % 2, c / 2 + c % 2, ch)) / 2;
                    clut[((a * kFine + b) * kFine + c) * 3 + ch] = static_cast<cmsUInt16Number>(std::lround(v));
                }
    cmsPipelineInsertStage(pipe, cmsAT_END,
                           cmsStageAllocCLut16bit(nullptr, static_cast<cmsUInt32Number>(kFine), 3, 3, clut.data()));
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigAbstractClass);
    cmsSetColorSpace(profile, cmsSigRgbData);
    cmsSetPCS(profile, cmsSigRgbData);
    cmsWriteTag(profile, cmsSigAToB0Tag, pipe);
    cmsPipelineFree(pipe);
    cmsHTRANSFORM t = cmsCreateTransform(profile, inFormat, nullptr, outFormat, INTENT_PERCEPTUAL, flags);
    cmsCloseProfile(profile);
    return t;
}

}  // namespace fsh_testing
