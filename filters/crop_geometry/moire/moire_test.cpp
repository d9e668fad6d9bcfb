// The moire reduction streamed a line per call: copies, reductions, the edges' renormalisation,
// the box path against the weighted sum, and the codes of both requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "filters/common/ipp_container.h"
#include "filters/crop_geometry/moire/moire_kernels.h"
#include "filters/crop_geometry/moire/testing/moire_fixture.h"

namespace {

using namespace moire_testing;

// Pairs of channels and bits a sample. Their product, 8, 16, 24 or 48, is different for each pair
// and so serves as the trace label.
constexpr std::pair<std::uint16_t, std::uint16_t> kFormats[] = {{1, 8}, {1, 16}, {3, 8}, {3, 16}};

TEST(MoireStream, ACentreKernelAtFactorOneCopiesTheImage) {
    std::vector<std::uint8_t> c = container();
    for (auto [channels, depth] : kFormats) {
        SCOPED_TRACE(channels * depth);
        const Image im = image(37, 23, channels, depth);
        const Result r = stream(im, 600, 1, 1, c);
        ASSERT_EQ(r.code, 0);
        ASSERT_EQ(r.produced, im.height);
        // Only the pixels of a line are compared, because the two sides step by their own
        // lineBytes and may be padded differently.
        for (int y = 0; y < im.height; ++y)
            ASSERT_EQ(std::memcmp(r.lines.data() + std::size_t(y) * r.destination.lineBytes,
                                  im.pixels.data() + std::size_t(y) * im.lineBytes, std::size_t(im.width) * im.bpp()),
                      0)
                << y;
    }
}

TEST(MoireStream, FactorTwoHalvesTheImageAndDropsAnOddLastLine) {
    std::vector<std::uint8_t> c = container();
    for (auto [channels, depth] : kFormats) {
        SCOPED_TRACE(channels * depth);
        // 21 by 15 at factor 2 gives 10 columns and 7 lines: the odd column is dropped as well as
        // the odd line, and 600 dpi becomes 300.
        const Image im = image(21, 15, channels, depth, 7);
        const Result r = stream(im, 600, 2, 2, c);
        ASSERT_EQ(r.code, 0);
        EXPECT_EQ(r.destination.width, 10);
        EXPECT_EQ(r.destination.resolution_x, 300);
        ASSERT_EQ(r.produced, 7);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 10 * channels; ++x)
                ASSERT_EQ(sample(r.lines.data() + std::size_t(y) * r.destination.lineBytes, x, depth),
                          sample(im.pixels.data() + std::size_t(2 * y) * im.lineBytes,
                                 (2 * (x / channels)) * channels + x % channels, depth))
                    << x << "," << y;
    }
}

// Near a border part of the kernel falls outside the image, and dividing by the full weight there
// would darken the edge. On a flat image any such error shows at once, since a weighted mean of
// equal samples is that sample whatever weights take part.
TEST(MoireStream, AFlatImageStaysFlatUpToItsBorders) {
    std::vector<std::uint8_t> c = container();
    struct Case {
        std::int32_t dpi;
        std::uint16_t fx, fy;
    } cases[] = {{300, 1, 1}, {300, 2, 2}, {300, 1, 2}, {150, 1, 1}};
    for (auto [channels, depth] : kFormats)
        for (const Case& k : cases) {
            SCOPED_TRACE(std::to_string(channels * depth) + " " + std::to_string(k.dpi) + " " + std::to_string(k.fx));
            const Image im = image(30, 20, channels, depth, 1, true);
            const Result r = stream(im, k.dpi, k.fx, k.fy, c);
            ASSERT_EQ(r.code, 0);
            ASSERT_EQ(r.produced, 20 / k.fy);
            // The values of the fixture's flat image at the two depths. They come back exactly
            // despite the truncating division, because v * used / used leaves no remainder.
            const std::uint32_t v = depth == 8 ? 173 : 44444;
            for (int y = 0; y < r.produced; ++y)
                for (int x = 0; x < r.destination.width * channels; ++x)
                    ASSERT_EQ(sample(r.lines.data() + std::size_t(y) * r.destination.lineBytes, x, depth), v)
                        << x << "," << y;
        }
}

// The weighted sum of every kernel point the image has, divided by the weights used (the width
// and height rounded down to multiples of the factors).
std::uint32_t reference(const Image& im, const moire::Kernel& k, int x, int y, int ch, int fx = 1, int fy = 1) {
    // 32 unsigned bits are enough: the largest case is 169 points of weight 255 on samples of
    // 65535, which is 43095 * 65535 = 2824230825, past a signed int but under 2^32.
    std::uint32_t sum = 0, used = 0;
    for (const moire::KernelPoint& p : k.all) {
        const int xx = x + p.dx, yy = y + p.dy;
        // Columns and lines beyond the last whole factor are not part of the image. With a width
        // of 151 and a factor of 2, column 150 takes no part even where the kernel reaches it.
        if (xx < 0 || yy < 0 || xx >= im.width - im.width % fx || yy >= im.height - im.height % fy) continue;
        sum += p.weight * sample(im.pixels.data() + std::size_t(yy) * im.lineBytes, xx * im.channels + ch, im.depth);
        used += p.weight;
    }
    // Needs at least one weighted point inside the image. The kernels used here have one at each
    // position; the split kernel has no centre, but a neighbouring column is there to one side or
    // the other.
    return sum / used;
}

TEST(MoireStream, TheBoxAndTheBellEqualTheWeightedSumOverTheWeights) {
    std::vector<std::uint8_t> c = container();
    // These must be the kernels that the fixture's container selects at factor 1: the box at 300
    // dpi and the bell at 150.
    const moire::Kernel box = moire::buildKernel(moire::boxKernel(2).data());
    const moire::Kernel bell = moire::buildKernel(moire::bellKernel(2.0).data());
    // The box path wants weights of one and factor 1: the same box is turned down at factor 2, and
    // the bell already at factor 1.
    EXPECT_TRUE(moire::boxApplies(box, 1, 1));
    EXPECT_FALSE(moire::boxApplies(box, 2, 2));
    EXPECT_FALSE(moire::boxApplies(bell, 1, 1));
    EXPECT_EQ(box.W, 25u);
    // Six lines from the centre the bell still weighs 255 * exp(-36 / 8) = 2.8, rounded to 3, so
    // it uses the full height of the kernel.
    EXPECT_EQ(bell.top, 6);
    for (auto [channels, depth] : kFormats) {
        SCOPED_TRACE(channels * depth);
        const Image im = image(40, 30, channels, depth, 3);
        for (const auto& [dpi, kernel] : {std::pair{300, &box}, std::pair{150, &bell}}) {
            const Result r = stream(im, dpi, 1, 1, c);
            ASSERT_EQ(r.code, 0);
            ASSERT_EQ(r.produced, im.height);
            // Bands of other sizes give the same lines.
            for (const int perCall : {7, 30}) {
                // 30 lines at 7 a call make four full bands and one of 2, while at 30 a call the
                // whole image goes in as a single band. Together with the line-by-line run this
                // shows that the state kept between calls does not depend on where the bands are
                // cut.
                const Result b = stream(im, dpi, 1, 1, c, -1, perCall);
                ASSERT_EQ(b.code, 0);
                EXPECT_EQ(b.lines, r.lines) << perCall << " lines a call";
            }
            for (int y = 0; y < im.height; ++y)
                for (int x = 0; x < im.width; ++x)
                    for (int ch = 0; ch < channels; ++ch)
                        ASSERT_EQ(
                            sample(r.lines.data() + std::size_t(y) * r.destination.lineBytes, x * channels + ch, depth),
                            reference(im, *kernel, x, y, ch))
                            << dpi << " " << x << "," << y;
        }
    }
}

// Kernels of ones in other shapes take the box path too: a diamond (every line its own run) and a
// square with its middle column cleared (two runs a line). At factors above 1 the interior filter
// deals the lines by column phase. Wider than the sums' column tiles, every result is the weighted
// sum of the points the image has.
TEST(MoireStream, OtherShapesAndFactorsEqualTheWeightedSumOverTheWeights) {
    std::vector<std::uint8_t> diamond(kMoireKernelBytes, 0), split(kMoireKernelBytes, 0);
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx) {
            // The diamond has nine lines, 1, 3, 5, 7, 9, 7, 5, 3 and 1 wide. The split kernel
            // below has five identical lines, each of three ones, a gap and three ones.
            if (std::abs(dx) + std::abs(dy) <= 4) diamond[std::size_t((dy + 6) * 16 + dx + 6)] = 1;
            if (std::abs(dx) <= 3 && std::abs(dy) <= 2 && dx != 0) split[std::size_t((dy + 6) * 16 + dx + 6)] = 1;
        }
    const std::vector<std::uint8_t> bell = moire::bellKernel(2.0);
    // Each row is X and Y resolution, X and Y factor, then the kernel index. The index follows the
    // order in which the kernels are pushed below: 0 is the bell, 1 the diamond, 2 the split.
    cf::Dictionary d = source(
        {{150, 150, 1, 1, 1}, {300, 300, 1, 1, 2}, {600, 600, 2, 2, 0}, {600, 600, 3, 2, 0}, {300, 300, 2, 3, 1}});
    cf::Array k;
    for (const std::vector<std::uint8_t>& kernel : {bell, diamond, split}) k.push_back(cf::Value(kernelRows(kernel)));
    d.set("Kernels", cf::Value(k));
    std::vector<std::uint8_t> c = container(d);
    // Kept in the same order as the container's kernels, so that a Case's kernel number picks the
    // one its selection names.
    const moire::Kernel kernels[] = {moire::buildKernel(bell.data()), moire::buildKernel(diamond.data()),
                                     moire::buildKernel(split.data())};
    EXPECT_TRUE(moire::boxApplies(kernels[1], 1, 1));
    EXPECT_TRUE(moire::boxApplies(kernels[2], 1, 1));
    // Lines with the same runs share a group. The diamond's nine lines have five different widths
    // and so make five groups; the split kernel's lines are all alike and make one.
    EXPECT_EQ(kernels[1].groups.size(), 5u);
    EXPECT_EQ(kernels[2].groups.size(), 1u);
    struct Case {
        int dpi, fx, fy, kernel;
    };
    for (auto [channels, depth] : kFormats) {
        SCOPED_TRACE(channels * depth);
        // Neither side is a multiple of 2 or 3, so each reduction leaves something over: 151
        // columns give 75 or 50, and 31 lines give 15 or 10.
        const Image im = image(151, 31, channels, depth, 4);
        for (const Case& e :
             {Case{150, 1, 1, 1}, Case{300, 1, 1, 2}, Case{600, 2, 2, 0}, Case{600, 3, 2, 0}, Case{300, 2, 3, 1}}) {
            const Result r = stream(im, e.dpi, std::uint16_t(e.fx), std::uint16_t(e.fy), c);
            ASSERT_EQ(r.code, 0);
            ASSERT_EQ(r.produced, im.height / e.fy);
            ASSERT_EQ(r.destination.width, im.width / e.fx);
            // Output pixel (x, y) is centred on source pixel (x * fx, y * fy). At 3 by 2, output
            // (10, 4) is compared with the weighted mean around source (30, 8).
            for (int y = 0; y < r.produced; ++y)
                for (int x = 0; x < r.destination.width; ++x)
                    for (int ch = 0; ch < channels; ++ch)
                        ASSERT_EQ(
                            sample(r.lines.data() + std::size_t(y) * r.destination.lineBytes, x * channels + ch, depth),
                            reference(im, kernels[e.kernel], x * e.fx, y * e.fy, ch, e.fx, e.fy))
                            << e.dpi << " " << e.fx << "x" << e.fy << " " << x << "," << y;
        }
    }
}

// The heaviest kernel (255 everywhere) on samples near white: the sums of 16-bit images pass 2^31,
// and each result is still the exact truncated quotient, at both factors.
TEST(MoireStream, TheHeaviestKernelOnBrightSamplesDividesExactly) {
    const std::vector<std::uint8_t> heavy(kMoireKernelBytes, 255);
    cf::Dictionary d = source({{300, 300, 1, 1, 0}, {300, 300, 2, 2, 0}});
    cf::Array k;
    k.push_back(cf::Value(kernelRows(heavy)));
    d.set("Kernels", cf::Value(k));
    std::vector<std::uint8_t> c = container(d);
    const moire::Kernel kernel = moire::buildKernel(heavy.data());
    // The fill also covers the bytes after each row's 13 weights. A W of 169 * 255 = 43095 shows
    // that those bytes are not counted.
    EXPECT_EQ(kernel.W, 169u * 255u);
    for (auto [channels, depth] : kFormats) {
        SCOPED_TRACE(channels * depth);
        Image im = image(150, 20, channels, depth, 7);
        // Samples within 1/16 of white.
        for (int y = 0; y < im.height; ++y)
            for (int i = 0; i < im.width * channels; ++i) {
                std::uint8_t* p = im.pixels.data() + std::size_t(y) * im.lineBytes;
                if (depth == 8) {
                    // p[i] / 16 is at most 15, so the samples lie in 240 to 255.
                    p[i] = static_cast<std::uint8_t>(255 - p[i] / 16);
                } else {
                    std::uint16_t v;
                    // Copied through a 16-bit variable because the pixels are held as bytes, which
                    // must not be read through a pointer to another type.
                    std::memcpy(&v, p + 2 * i, 2);
                    // The samples lie in 61440 to 65535, so a kernel wholly inside the image sums
                    // to at least 43095 * 61440 = 2647756800. That is past 2^31, where signed
                    // arithmetic would go wrong, and still under 2^32.
                    v = static_cast<std::uint16_t>(65535 - v / 16);
                    std::memcpy(p + 2 * i, &v, 2);
                }
            }
        for (const int f : {1, 2}) {
            const Result r = stream(im, 300, std::uint16_t(f), std::uint16_t(f), c);
            ASSERT_EQ(r.code, 0);
            ASSERT_EQ(r.produced, im.height / f);
            for (int y = 0; y < r.produced; ++y)
                for (int x = 0; x < r.destination.width; ++x)
                    for (int ch = 0; ch < channels; ++ch)
                        ASSERT_EQ(
                            sample(r.lines.data() + std::size_t(y) * r.destination.lineBytes, x * channels + ch, depth),
                            reference(im, kernel, x * f, y * f, ch, f, f))
                            << f << "x" << f << " " << x << "," << y;
        }
    }
}

// A request that succeeds as it stands, so in the error table the one change made to it is the
// cause of the zero.
MoireCalcRequest calcRequest(std::vector<std::uint8_t>& c, const Image& im) {
    MoireCalcRequest q{};
    q.destination.alignment = 4;
    q.source = describe(im, 600, 2);
    q.factorX = q.factorY = 2;
    q.param = c.data();
    q.paramSize = static_cast<std::uint32_t>(c.size());
    q.deviceName = kKey;
    return q;
}

TEST(MoireCalc, GivesTheDestinationSizeAndZeroForEveryError) {
    std::vector<std::uint8_t> c = container();
    const Image im = image(101, 2, 3, 8);
    MoireCalcRequest q = calcRequest(c, im);
    EXPECT_EQ(CalcDestImage(&q), 152u);  // 50 pixels of 3 bytes, aligned to 4, one line
    EXPECT_EQ(q.destination.width, 50);
    EXPECT_EQ(q.destination.lines, 1);
    using Change = void (*)(MoireCalcRequest&);
    // Some values depend on the image: a lineBytes of 300 is too short because 101 pixels of 3
    // bytes need 303. The last change leaves the container intact and only understates its size by
    // one byte.
    const Change errors[] = {
        [](MoireCalcRequest& r) { r.destination.alignment = 0; },
        [](MoireCalcRequest& r) { r.source.samples = 2; },
        [](MoireCalcRequest& r) { r.source.depth = 12; },
        [](MoireCalcRequest& r) { r.source.width = 0; },
        [](MoireCalcRequest& r) { r.source.lineBytes = 300; },
        [](MoireCalcRequest& r) { r.source.lines = 0; },
        [](MoireCalcRequest& r) { r.source.resolution_x = 400; },
        [](MoireCalcRequest& r) { r.source.resolution_y = 400; },
        [](MoireCalcRequest& r) { r.source.alignment = 0; },
        [](MoireCalcRequest& r) { r.source.alignment = 7; },
        [](MoireCalcRequest& r) { r.factorX = 0; },
        [](MoireCalcRequest& r) { r.factorY = 9; },
        [](MoireCalcRequest& r) { r.param = nullptr; },
        [](MoireCalcRequest& r) { r.deviceName = "SIM-CCD2"; },
        [](MoireCalcRequest& r) { --r.paramSize; },
    };
    for (std::size_t i = 0; i < std::size(errors); ++i) {
        // Built afresh for each change, since the call writes into the request's destination and
        // an earlier change would otherwise carry over.
        MoireCalcRequest e = calcRequest(c, im);
        errors[i](e);
        EXPECT_EQ(CalcDestImage(&e), 0u) << i;
    }
    EXPECT_EQ(CalcDestImage(nullptr), 0u);
}

TEST(MoireExecute, RefusesBadRequestsBeforeWritingAnything) {
    std::vector<std::uint8_t> c = container();
    const Image im = image(20, 4, 3, 8);
    // The fill is a marker: the band must still hold it after each refusal.
    std::vector<std::uint8_t> band(4096, 0xAB);
    // A request that begins an image, with firstLine set and lastLine left 0. Each case starts
    // from a new copy and alters it before the call.
    auto request = [&] {
        MoireExecuteRequest e{};
        e.destination.alignment = 4;
        e.destinationBuffer = band.data();
        e.source = describe(im, 600, 1);
        e.sourceBuffer = im.pixels.data();
        e.factorX = e.factorY = 1;
        e.firstLine = 1;
        e.param = c.data();
        e.paramSize = static_cast<std::uint32_t>(c.size());
        e.deviceName = kKey;
        return e;
    };
    using Change = void (*)(MoireExecuteRequest&);
    // Some cases also fix the order of the checks. At 600 dpi factor 3 selects a kernel index past
    // the table, yet a width of 2 with that factor must give kMoireNarrowerThanFactor, so the
    // width is compared before the kernel is looked up. A lineBytes of 56 is short because 20
    // pixels of 3 bytes need 60.
    const std::pair<Change, std::uint8_t> cases[] = {
        {[](MoireExecuteRequest& r) { r.destination.alignment = 0; }, kMoireBadRequest},
        {[](MoireExecuteRequest& r) { r.destinationBuffer = nullptr; }, kMoireBadRequest},
        {[](MoireExecuteRequest& r) { r.source.samples = 4; }, kMoireBadChannels},
        {[](MoireExecuteRequest& r) { r.source.depth = 1; }, kMoireBadDepth},
        {[](MoireExecuteRequest& r) { r.source.width = 0; }, kMoireZeroWidth},
        {[](MoireExecuteRequest& r) { r.source.lineBytes = 56; }, kMoireShortLine},
        {[](MoireExecuteRequest& r) { r.source.lines = 0; }, kMoireZeroHeight},
        {[](MoireExecuteRequest& r) { r.source.resolution_x = 1200; }, kMoireXResolutionNotListed},
        {[](MoireExecuteRequest& r) { r.source.resolution_y = 1200; }, kMoireYResolutionNotListed},
        {[](MoireExecuteRequest& r) { r.source.alignment = 0; }, kMoireBadRequest},
        {[](MoireExecuteRequest& r) { r.source.alignment = 7; }, kMoireBadRequest},
        {[](MoireExecuteRequest& r) { r.sourceBuffer = nullptr; }, kMoireBadRequest},
        {[](MoireExecuteRequest& r) { r.factorX = r.factorY = 9; }, kMoireBadFactor},
        {[](MoireExecuteRequest& r) { r.firstLine = 2; }, kMoireBadFirstFlag},
        {[](MoireExecuteRequest& r) { r.lastLine = 2; }, kMoireBadLastFlag},
        {[](MoireExecuteRequest& r) { r.source.width = 2, r.factorX = r.factorY = 3; }, kMoireNarrowerThanFactor},
        {[](MoireExecuteRequest& r) { r.source.resolution_x = r.source.resolution_y = 150, r.factorX = 2; },
         kMoireNoKernel},
        {[](MoireExecuteRequest& r) { r.factorX = r.factorY = 3; }, kMoireBadRequest},  // kernel index 9 of 4
        {[](MoireExecuteRequest& r) { r.source.resolution_x = r.source.resolution_y = 300, r.factorX = r.factorY = 3; },
         kMoireBadRequest},  // a kernel without weight
        {[](MoireExecuteRequest& r) { r.deviceName = "SIM-CCD2"; }, kIPPNoProduct},
        {[](MoireExecuteRequest& r) { r.param = nullptr; }, kIPPOutOfRange},
        {[](MoireExecuteRequest& r) { r.firstLine = 0; }, kMoireBadFirstFlag},  // no image begun
    };
    EXPECT_EQ(Execute(nullptr), kMoireBadRequest);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Without this a case could find an image left open by an earlier call. The last case
        // depends on it: a band with firstLine 0 is refused only when no image has begun.
        Cancel();
        MoireExecuteRequest e = request();
        cases[i].first(e);
        EXPECT_EQ(Execute(&e), cases[i].second) << i;
        EXPECT_TRUE(std::all_of(band.begin(), band.end(), [](std::uint8_t b) { return b == 0xAB; })) << i;
    }
}

TEST(MoireExecute, CancelEndsAnAbandonedImage) {
    std::vector<std::uint8_t> c = container();
    const Image im = image(20, 10, 3, 8);
    // The 5 ends the stream partway through the ten lines, so the image is still open when Cancel
    // is called.
    ASSERT_EQ(stream(im, 300, 2, 2, c, 5).code, 0);
    EXPECT_EQ(Cancel(), 0);
    // A later band of the cancelled image is refused; a new image starts afresh.
    MoireExecuteRequest e{};
    std::vector<std::uint8_t> band(4096);
    e.destination.alignment = 4;
    e.destinationBuffer = band.data();
    e.source = describe(im, 300, 1);
    e.sourceBuffer = im.pixels.data();
    // The factors and resolution are those of the cancelled image and firstLine is still 0, so
    // this would be a fitting next band if the image were still held.
    e.factorX = e.factorY = 2;
    e.param = c.data();
    e.paramSize = static_cast<std::uint32_t>(c.size());
    e.deviceName = kKey;
    EXPECT_EQ(Execute(&e), kMoireBadFirstFlag);
    // The refused band leaves nothing behind: a whole image of ten lines at factor 2 gives its 10
    // / 2 = 5 lines again.
    EXPECT_EQ(stream(im, 300, 2, 2, c).produced, 5);
}

}  // namespace
