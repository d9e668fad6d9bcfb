// What the adaptive tone filter's tests share: the sim-ccd2 parameter block, its colour 150-dpi
// set in the variables, and office pages of the simulator at any resolution.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filters/tone_colour/tdg/tdg_records.h"
#include "filters/tone_colour/tdg/tools/tdg_param_source.h"
#include "sim/scene/scene.h"

namespace tdg_testing {

using Bytes = std::vector<std::uint8_t>;

inline const Bytes& modelBlock() {
    static const Bytes block = [] {
        std::string error;
        auto b = tdg_source::buildFile(std::string(QL_MODELS_DIR) + "/sim-ccd2/sim-ccd2.tdg.plist", &error);
        EXPECT_TRUE(b) << error;
        return b ? *b : Bytes{};
    }();
    return block;
}

inline _TDGIMAGEINFO infoOf(int w, int h, int dpi, int samples = 3) {
    _TDGIMAGEINFO info{};
    info.size = sizeof info;
    info.width = w;
    info.height = h;
    info.bytesPerLine = w * samples;
    info.resolution = info.vResolution = dpi;
    info.samplesPerPixel = static_cast<std::uint16_t>(samples);
    info.bitsPerSample = 8;
    info.format = 1;
    info.monitorGamma = 2.2;
    return info;
}

// The variables as the model's set for (samples, dpi) gives them.
inline TDGParameterVariables modelSet(int samples = 3, int dpi = 150) {
    const Bytes& block = modelBlock();
    EXPECT_EQ(TDGParamLoadSized(block.data(), block.size()), 0);
    _TDGWORK work{kTDGWorkMagic, nullptr, nullptr};
    const _TDGIMAGEINFO info = infoOf(10, 10, dpi, samples);
    EXPECT_EQ(TDGParamSet(&work, &info), 0);
    TDGParamFree();
    return tdg::g;
}

// `w` x `h` inches of an office page from its top-left corner, at `dpi`, RGB.
inline Bytes officePage(const char* name, double w_in, double h_in, int dpi, double noise = 2.0) {
    sim::scene::Options o;
    o.noise_sigma = noise;
    o.seed = 5;
    auto scene = sim::scene::makeScene(name, 8.5, 11.0, o);
    EXPECT_TRUE(scene) << name;
    const int w = int(w_in * dpi), h = int(h_in * dpi);
    const sim::scene::Window win{0, 0, w, h, double(dpi), double(dpi)};
    Bytes px(std::size_t(w) * h * 3);
    EXPECT_TRUE(sim::scene::renderRows(*scene, win, 0, h, sim::scene::Planes::Rgb, px.data(), std::size_t(w) * 3));
    return px;
}

}  // namespace tdg_testing
