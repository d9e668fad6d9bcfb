#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "correction/backlight/blc.h"
#include "correction/backlight/testing/blc_fixtures.h"

namespace {

using namespace blc_testing;

struct Means {
    double subject = 0, window = 0;
};
Means means(const Image& im, const Picture& pic) {
    double s = 0, w = 0;
    size_t ns = 0, nw = 0;
    for (uint32_t y = 0; y < uint32_t(pic.height); ++y)
        for (uint32_t x = 0; x < uint32_t(pic.width); ++x) {
            const size_t i = size_t(y) * pic.width + x;
            if (pic.subject[i]) s += im.luminance(x, y), ++ns;
            if (pic.window[i]) w += im.luminance(x, y), ++nw;
        }
    return {s / ns, w / nw};
}

// The whole road on a backlit picture: maps, the gammas from the picture's mean level, the tables,
// the correction. The subject brightens; the window it stands in front of hardly moves.
TEST(Backlit, TheSubjectBrightensAndTheWindowStays) {
    const Picture pic = backlit(640, 480, 21);
    struct Case {
        Colour colour;
        int bits;
    } cases[] = {{Colour::Rgb, 8},   {Colour::Rgb, 16}, {Colour::Gray, 8},
                 {Colour::Gray, 16}, {Colour::Ycc, 8},  {Colour::Ycc, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(colourName(c.colour)) + std::to_string(c.bits));
        Image im = toImage(pic, c.colour, c.bits, 0, 5);
        BlcInfo* h = BlcCreateBlcInfo(&im.desc, nullptr, 0);
        ASSERT_NE(h, nullptr);
        BlcIDS src = im.source();
        ASSERT_EQ(BlcCreateGrayDim(h, &src, &im.desc, nullptr, nullptr), 0);
        // The level to lift is the subject's, as a caller that knows its region passes it.
        const double mean = means(im, pic).subject;
        const uint32_t level = uint32_t(mean * (c.bits == 8 ? 1 : 257) + 0.5);
        BlcGammaStats stats{{0, 0, 0, level, 0, uint32_t(c.bits)}};
        uint32_t gammaY = 1000, gammaL = 0;
        ASSERT_GE(BlcDetermineGammaParam(&stats, nullptr, 0, 0, nullptr, &gammaY, &gammaL), 0);
        // The local gain acts on surroundings darker than two thirds of full scale.
        const BlcOptions options{2, 3};
        ASSERT_EQ(BlcSetCorrectionOptions(h, &options), 0);
        ASSERT_EQ(BlcSetupLUT(h, gammaY, gammaL, uint32_t(c.bits)), 0);
        Image out = im;
        BlcIDS dst = out.source();
        ASSERT_EQ(BlcApplyCorrection(h, &src, &dst, &im.desc, nullptr, nullptr), 0);
        const Means before = means(im, pic), after = means(out, pic);
        EXPECT_GE(after.subject - before.subject, 25) << "subject " << before.subject << " -> " << after.subject
                                                      << " (gammas " << gammaY << ", " << gammaL << ")";
        EXPECT_LE(std::abs(after.window - before.window), 3) << "window " << before.window << " -> " << after.window;
        BlcDisposeBlcInfo(h);
    }
}

}  // namespace
