// The plug-in's operations as the scan module calls them: the window height, the band streaming
// with its lag and flush, the gamma conversion around the kernels, and the strips' repair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "filters/crop_geometry/tiva/testing/tiva_fixture.h"
#include "filters/crop_geometry/tiva/tiva_gamma.h"
#include "filters/crop_geometry/tiva/tiva_kernels.h"

namespace {

using namespace tiva_testing;

// Passes the whole container and its size to Lune2BandHeight. `h` is written only when the record
// is read successfully, so after a refusal it still holds the height from the previous call. The
// refusal cases below therefore look at the return code alone.
std::uint8_t bandHeight(std::vector<std::uint8_t>& c, std::int32_t& h, std::uint16_t type, std::int32_t rx = kDpi,
                        std::int32_t ry = kDpi, std::uint16_t level = 1) {
    return Lune2BandHeight(&h, rx, ry, level, type, kKey, c.data(), static_cast<std::int32_t>(c.size()));
}

// The pair of resolutions, the colour mode, the document group and the container pointer are
// checked before the record is read. The 300/300 case passes all of them because the two values
// agree, so its refusal comes from the reader, which finds no entry for that resolution.
TEST(TivaBandHeight, FollowsTheModeAndItsRadius) {
    std::vector<std::uint8_t> c = container();
    std::int32_t h = 0;
    EXPECT_EQ(bandHeight(c, h, kMode1Type), 0);
    // The height also sets the limit in execute, which accepts a release of at most this many
    // lines plus one: 7 here, 6 for mode 2 below and 2 for mode 0.
    EXPECT_EQ(h, 6);  // medianRadius 2.5
    EXPECT_EQ(bandHeight(c, h, 0x3000), 0);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(bandHeight(c, h, kMode2Type), 0);
    EXPECT_EQ(h, 5);  // spotRadius 2.5
    EXPECT_EQ(bandHeight(c, h, kMode0Type), 0);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(bandHeight(c, h, 0xF123), 0);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(bandHeight(c, h, kMode1Type, kDpi, 600), kLuneResolutionsDiffer);
    EXPECT_EQ(bandHeight(c, h, kMode1Type, kDpi, kDpi, 3), kLuneBadColourMode);
    EXPECT_EQ(bandHeight(c, h, 0x4000), kLuneBadDocumentType);
    EXPECT_EQ(bandHeight(c, h, kMode1Type, 300, 300), kLuneResolutionNotListed);
    EXPECT_EQ(Lune2BandHeight(&h, kDpi, kDpi, 1, kMode1Type, kKey, nullptr, 0), kLuneNoContainer);
}

// A flat image with a little texture, so nothing triggers a repair.
std::vector<std::uint8_t> flat(int width, int height, int channels) {
    // The first factor is widened so that the product is taken in size_t, not int.
    std::vector<std::uint8_t> v(std::size_t(width) * height * channels);
    // The parity runs over samples, not pixels. With three channels pixel 0 is 100, 101, 100 and
    // pixel 1 is 101, 100, 101, so neighbours differ by one level in each channel.
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::uint8_t>(100 + i % 2);
    return v;
}

// The image goes in one line per call, so `counts` has one entry per line. The height of 80 is
// more than the 64 silent calls of the widest mode 2 case, which leaves room for a steady stretch
// of one line out for each line in.
TEST(TivaStream, TheOutputLagsByTheMarginsAndCatchesUpAtTheLastLine) {
    const int w = 40, h = 80;
    const std::vector<std::uint8_t> image = flat(w, h, 3);
    struct Case {
        std::uint16_t type;
        int radius, farD;  // radius in tenths
        int silent, last;
    } cases[] = {
        {kMode1Type, 30, 3, 3, 4},  // bottom margin 3, top 3
        {kMode2Type, 30, 3, 6, 7},  // all margins 3
        {kMode0Type, 30, 3, 0, 1},
        {kMode1Type, 320, 32, 32, 33},  // the widest windows: the last call fills the caller's band
        {kMode2Type, 320, 32, 64, 65},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.type) + " radius " + std::to_string(k.radius));
        Mode1 m1;
        // The radius is in tenths and farD is not, so the cases pair 30 with 3 and 320 with 32.
        m1.radius = k.radius, m1.farD = k.farD;
        Mode2 m2;
        m2.radius = k.radius;
        std::vector<std::uint8_t> c = container(source(m1, m2));
        const Streamed s = stream(image, w, h, std::size_t(w) * 3, 24, k.type, c);
        ASSERT_EQ(s.result, 0);
        std::vector<int> want(std::size_t(h), 1);
        // Between the silent calls and the last one each call releases one line. For the first
        // case that is 3 zeros, 76 ones and a 4, which adds up to the 80 lines.
        std::fill(want.begin(), want.begin() + k.silent, 0);
        want.back() = k.last;
        EXPECT_EQ(s.counts, want);
        EXPECT_EQ(std::accumulate(s.counts.begin(), s.counts.end(), 0), h);
        // Each band starts where the one before ended.
        int next = 0;
        for (std::size_t i = 0; i < s.counts.size(); ++i) {
            if (s.counts[i] == 0) continue;
            EXPECT_EQ(s.firstLines[i], next);
            next += s.counts[i];
        }
        // Equality holds because the texture sets off no repair. A line that was lost, doubled or
        // taken from the wrong place in the carry would show here or in the sums above.
        EXPECT_EQ(s.out, image);
    }
}

// The single call carries both the first and the last flag. In mode 1 the bottom margin takes the
// only line, so E is 0 and the kernel loop has nothing to run, while outEnd is still 1 and the
// line is released. The damaged strip is used so that a kernel run could show.
TEST(TivaStream, AOneLineImageComesBackUnchanged) {
    std::vector<std::uint8_t> c = container();
    const Strip s = filmStrip(24, 60, 1);
    for (std::uint16_t type : {kMode0Type, kMode1Type, kMode2Type}) {
        const Streamed r = stream(s.damaged, s.width, 1, s.lineBytes, 24, type, c);
        ASSERT_EQ(r.result, 0);
        EXPECT_EQ(r.counts, std::vector<int>{1});
        EXPECT_EQ(r.out, s.damaged);
    }
}

TEST(TivaStream, TheMarginsOfTheImageAreNeverChanged) {
    // Defects everywhere, the margins included: dark pixels on a grid.
    const int w = 30, h = 20;
    std::vector<std::uint8_t> image(std::size_t(w) * h * 3, 150);
    // The grid reaches all four margins: rows 0 and 18 and columns 0 and 28 hold dark pixels,
    // while a margin of 2 covers rows 0, 1, 18, 19 and columns 0, 1, 28, 29.
    for (int y = 0; y < h; y += 3)
        for (int x = 0; x < w; x += 4) std::memset(image.data() + (std::size_t(y) * w + x) * 3, 10, 3);
    Mode1 m1;
    // These settings make the kernel repair readily. The test needs repairs inside the image, or
    // unchanged margins would prove nothing.
    m1.percent = 0, m1.threshold = 1;
    std::vector<std::uint8_t> c = container(source(m1));
    const Streamed s = stream(image, w, h, std::size_t(w) * 3, 24, kMode1Type, c);
    ASSERT_EQ(s.result, 0);
    ASSERT_EQ(s.out.size(), image.size());
    // Written out by hand instead of taken from marginsOf, so a change in the margins of the
    // default radius shows up here. The kernel may write to columns 2 to 27 and rows 2 to 17.
    const tiva::Margins m{2, 2, 2, 2};
    bool changedInside = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Index of the pixel's first channel; the other two channels are not compared.
            const std::size_t at = (std::size_t(y) * w + x) * 3;
            const bool margin = y < m.top || y >= h - m.bottom || x < m.left || x >= w - m.right;
            if (margin)
                EXPECT_EQ(s.out[at], image[at]) << x << "," << y;
            else
                changedInside |= s.out[at] != image[at];
        }
    // Guards against a pass in which the kernel never repaired a pixel.
    EXPECT_TRUE(changedInside);
}

TEST(TivaStream, RefusesBadDescriptionsBeforeWritingAnything) {
    std::vector<std::uint8_t> c = container();
    const std::vector<std::uint8_t> line(600, 7);
    // A description that passes each check, with lineBytes exactly 100 * 24 / 8 = 300, so 299 is
    // already one byte short. Each case below alters it so that the check it names is the first to
    // fail.
    const LuneImageInfo good{100, 300, 1, 0, kLuneNoLine, kDpi, kDpi, 24, kLuneFirstLine};
    struct Case {
        // The lambdas capture nothing, so they convert to plain function pointers. Order matters
        // in some cases: 12 bits per pixel needs 150 bytes a line, which passes the length check
        // and so reaches the format check. The last case passes every check of the description and
        // is refused by the reader inside beginImage.
        void (*change)(LuneImageInfo&);
        std::uint8_t code;
    } cases[] = {
        {[](LuneImageInfo& i) { i.width = 0; }, kLuneZeroWidth},
        {[](LuneImageInfo& i) { i.lineBytes = 299; }, kLuneShortLine},
        {[](LuneImageInfo& i) { i.lines = 0; }, kLuneZeroLines},
        {[](LuneImageInfo& i) { i.zero = 1; }, kLuneBadFirstColumn},
        {[](LuneImageInfo& i) { i.firstLine = 0; }, kLuneBadFirstLine},
        {[](LuneImageInfo& i) { i.resolution_y = 600; }, kLuneResolutionsDiffer},
        {[](LuneImageInfo& i) { i.bitsPerPixel = 12; }, kLuneBadBitsPerPixel},
        {[](LuneImageInfo& i) { i.flags = 4; }, kLuneBadBandFlags},
        {[](LuneImageInfo& i) { i.resolution_x = i.resolution_y = 300; }, kLuneResolutionNotListed},
    };
    for (const Case& k : cases) {
        LuneImageInfo in = good;
        k.change(in);
        // The fill value is a marker: any byte execute wrote before refusing would differ from it.
        std::vector<std::uint8_t> band(1200, 0xAB);
        LuneImageInfo out{};
        EXPECT_EQ(Lune2ExecuteV2(&out, band.data(), &in, line.data(), 1, kMode1Type, 1, kKey, c.data(),
                                 static_cast<std::int32_t>(c.size())),
                  k.code);
        EXPECT_TRUE(std::all_of(band.begin(), band.end(), [](std::uint8_t b) { return b == 0xAB; }));
    }
    LuneImageInfo out{};
    std::vector<std::uint8_t> band(1200, 0);
    LuneImageInfo in = good;
    // Captures `in` by reference, so the flags changed further down are what the last call sees.
    auto run = [&](std::uint16_t level, std::uint16_t type, std::uint16_t gamma, void* p) {
        return Lune2ExecuteV2(&out, band.data(), &in, line.data(), level, type, gamma, kKey, p,
                              static_cast<std::int32_t>(c.size()));
    };
    EXPECT_EQ(run(3, kMode1Type, 1, c.data()), kLuneBadColourMode);
    EXPECT_EQ(run(1, 0x5000, 1, c.data()), kLuneBadDocumentType);
    // A gamma mode above 1 has no code of its own and shares the one for a bad document type.
    EXPECT_EQ(run(1, kMode1Type, 2, c.data()), kLuneBadDocumentType);
    EXPECT_EQ(run(1, kMode1Type, 1, nullptr), kLuneNoContainer);
    // A later band of an image that never began.
    Lune2Cancel();
    // With neither flag set this is a middle band, which needs an active image of the same width,
    // line length and depth. The state is process-wide, so the cancel just before makes the
    // outcome independent of whatever ran earlier.
    in.flags = 0;
    EXPECT_EQ(run(1, kMode1Type, 1, c.data()), kLuneBusy);
}

TEST(TivaStream, ABandThatWouldReleaseMoreThanTheCallerHoldsIsRefused) {
    std::vector<std::uint8_t> c = container();
    const int w = 20, lines = 12;
    const std::vector<std::uint8_t> image = flat(w, lines, 3);
    LuneImageInfo in{w, w * 3, lines, 0, kLuneNoLine, kDpi, kDpi, 24, kLuneFirstLine};
    // Large enough for all twelve lines, so a release that should have been refused would show as
    // changed bytes and not run past the buffer.
    std::vector<std::uint8_t> band(std::size_t(w) * 3 * lines, 0xAB);
    LuneImageInfo out{};
    // Mode 1 at radius 2.5 holds 6 + 1 lines; twelve lines at once would release ten.
    EXPECT_EQ(Lune2ExecuteV2(&out, band.data(), &in, image.data(), 1, kMode1Type, 1, kKey, c.data(),
                             static_cast<std::int32_t>(c.size())),
              kLuneBusy);
    EXPECT_TRUE(std::all_of(band.begin(), band.end(), [](std::uint8_t b) { return b == 0xAB; }));
    // Five lines release three, which fits.
    in.lines = 5;
    // The refused call had already begun its image. This one carries the first flag again, so
    // beginImage drops that state and the line count starts from zero.
    EXPECT_EQ(Lune2ExecuteV2(&out, band.data(), &in, image.data(), 1, kMode1Type, 1, kKey, c.data(),
                             static_cast<std::int32_t>(c.size())),
              0);
    EXPECT_EQ(out.lines, 3);
    // No call here had the last flag, so the image is still active and its state has to be dropped
    // explicitly.
    EXPECT_EQ(Lune2Cancel(), 0);
}

TEST(TivaStream, LinearDataGoThroughGammaTruncatedForGrayAndRoundedForRgb) {
    std::vector<std::uint8_t> c = container();
    for (int bits : {16, 48}) {
        SCOPED_TRACE(bits);
        const int w = 64, ch = bits == 16 ? 1 : 3;
        std::vector<std::uint8_t> image(std::size_t(w) * ch * 2);
        for (std::size_t i = 0; i < image.size() / 2; ++i) {
            // The product wraps at 16 bits, which scatters the samples over the whole range: for
            // 48-bit data the last one, i = 191, gives 190440 and is stored as 59368.
            const auto v = static_cast<std::uint16_t>(i * 997 + 13);
            std::memcpy(image.data() + 2 * i, &v, 2);
        }
        // Mode 0 has no kernel and releases the line in the same call, so the result shows the
        // gamma round trip alone.
        const Streamed s = stream(image, w, 1, image.size(), bits, kMode0Type, c, tiva::kGammaLinear);
        ASSERT_EQ(s.result, 0);
        const std::uint16_t* to = bits == 16 ? tiva::gammaTable16(tiva::kToGamma22) : tiva::GammaTBL16_10to22();
        const std::uint16_t* from = bits == 16 ? tiva::gammaTable16(tiva::kFromGamma22) : tiva::GammaTBL16_22to10();
        for (std::size_t i = 0; i < image.size() / 2; ++i) {
            std::uint16_t in, out;
            std::memcpy(&in, image.data() + 2 * i, 2);
            std::memcpy(&out, s.out.data() + 2 * i, 2);
            // The round trip is not the identity, since both tables lose precision, so the
            // expected value is the composition of the two lookups and not the input.
            ASSERT_EQ(out, from[to[in]]) << i;
        }
    }
    // The tables themselves: 16-bit gray truncates, 48-bit rounds halves up.
    for (std::uint32_t i : {1u, 100u, 1000u, 30000u, 65534u}) {
        // The value i = 1 tells the two rules apart: v is about 423.8, so the gray table holds 423
        // and the RGB table 424.
        const double v = 65535 * std::pow(i / 65535.0, 1 / 2.2);
        EXPECT_EQ(tiva::gammaTable16(tiva::kToGamma22)[i], static_cast<std::uint16_t>(std::trunc(v)));
        EXPECT_EQ(tiva::GammaTBL16_10to22()[i], static_cast<std::uint16_t>(std::floor(v + 0.5)));
    }
    const tiva::GammaImage g{1, 1, 1};
    std::uint8_t px = 9;
    // A direction that is neither of the two known ones is answered with the code for bad bits per
    // pixel, a null description with the code for a bad record.
    EXPECT_EQ(tiva::ImageGammaConvert8bit(&g, &px, 2), kLuneBadBitsPerPixel);
    EXPECT_EQ(tiva::ImageGammaConvert8bit(nullptr, &px, 0), kLuneBadRecord);
}

// The way in and out of linear data, sample by sample against the tables: every 8-bit and 16-bit
// value, at lengths that end inside and outside a vector step, from an odd address.
TEST(TivaGamma, EachSampleGoesThereAndBackAsTheTablesSay) {
    for (std::uint16_t bits : {8, 16, 24, 48}) {
        SCOPED_TRACE(bits);
        const tiva::GammaPath& path = tiva::gammaPath(bits);
        const bool wide = bits == 16 || bits == 48;
        const std::size_t values = wide ? 65536 : 256, bytes = wide ? 2 : 1;
        const std::uint16_t* to16 = bits == 16 ? tiva::gammaTable16(tiva::kToGamma22) : tiva::GammaTBL16_10to22();
        const std::uint16_t* from16 = bits == 16 ? tiva::gammaTable16(tiva::kFromGamma22) : tiva::GammaTBL16_22to10();
        const std::uint8_t* to8 = tiva::gammaTable8(tiva::kToGamma22);
        const std::uint8_t* from8 = tiva::gammaTable8(tiva::kFromGamma22);
        for (std::size_t length : {values + 7, std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{33}}) {
            // One spare byte in front lets the samples start at offset 1.
            std::vector<std::uint8_t> in(length * bytes + 1), there(in.size()), back(in.size());
            for (std::size_t i = 0; i < length; ++i) {
                // 40503 is odd, so multiplying by it permutes the values modulo 256 or 65536. A
                // run of `values` + 7 samples therefore meets every value at least once, in
                // scattered order.
                const auto v = static_cast<std::uint16_t>((i * 40503u + length) % values);
                std::memcpy(in.data() + 1 + i * bytes, &v, bytes);
            }
            tiva::toGamma22AndBack(path, in.data() + 1, there.data() + 1, back.data() + 1, length);
            for (std::size_t i = 0; i < length; ++i) {
                // The zeros matter for 8-bit samples: memcpy fills one byte of each variable and
                // the other must stay 0 for the value to serve as an index.
                std::uint16_t x = 0, g = 0, b = 0;
                std::memcpy(&x, in.data() + 1 + i * bytes, bytes);
                std::memcpy(&g, there.data() + 1 + i * bytes, bytes);
                std::memcpy(&b, back.data() + 1 + i * bytes, bytes);
                ASSERT_EQ(g, wide ? to16[x] : to8[x]) << i;
                // The way back is looked up from the value actually produced on the way in, since
                // the ring must hold what converting the working line back would give.
                ASSERT_EQ(b, wide ? from16[g] : from8[g]) << i;
            }
        }
        // For 16-bit samples an 8-bit repair level m stands for m * 257, which repeats the byte in
        // both halves: 255 becomes 65535 and 128 becomes 32896.
        for (int m = 0; m < 256; ++m) ASSERT_EQ(path.repairBack[m], wide ? from16[m * 257] : from8[m]) << m;
    }
}

// The execute in its plain form, with nothing fused: the new lines copied, converted to gamma 2.2
// when linear, the released lines copied out, repaired, then converted back. The plug-in must
// give what this gives, byte for byte.
struct Reference {
    Lune2ParamRecord record{};
    tiva::Margins m{};
    tiva::Kernel kernel;
    int width = 0;
    std::size_t L = 0;
    std::uint16_t bits = 0;
    // Line numbers are absolute within the image. lastOutEnd is needed in mode 1, where lines
    // already released are still carried as context, so the first carried line is not the next one
    // to release.
    std::int64_t carryFirst = 0, carryLines = 0, lastOutEnd = 0;
    std::vector<std::uint8_t> carry;

    void convert(std::uint8_t* p, std::int64_t count, int direction) const {
        // Early calls may release nothing, and a count of zero has nothing to convert.
        if (count <= 0) return;
        const tiva::GammaImage g{std::uint32_t(width), std::uint32_t(L), std::uint32_t(count)};
        switch (bits) {
        case 8: tiva::ImageGammaConvert8bit(&g, p, direction); break;
        case 16: tiva::ImageGammaConvert16bit(&g, p, direction); break;
        case 24: tiva::ImageGammaConvert24bit(&g, p, direction); break;
        default: tiva::ImageGammaConvert48bit(&g, p, direction); break;
        }
    }

    // One band of `lines` lines; the lines released, their first line in `firstLine`.
    std::int64_t call(const LuneImageInfo& in, const std::uint8_t* line, std::uint8_t* band, std::uint16_t type,
                      std::uint16_t gamma, std::vector<std::uint8_t>& c, std::int64_t& firstLine) {
        const bool last = in.flags & kLuneLastLine;
        if (in.flags & kLuneFirstLine) {
            record = {};
            EXPECT_EQ(tiva::readWriteParam(&record, in.resolution_x, 1, type, kKey, c.data(), std::int64_t(c.size()),
                                           tiva::kRead),
                      0);
            m = tiva::marginsOf(record);
            width = in.width, L = std::size_t(in.lineBytes), bits = in.bitsPerPixel;
            tiva::Format f{};
            tiva::formatOf(bits, f);
            if (record.mode != 0) kernel = tiva::prepareKernel(record, f, L);
            carryFirst = carryLines = lastOutEnd = 0;
            // A call carries at most top + bottom lines, since C is no lower than E - top and E no
            // lower than end - bottom.
            carry.assign(std::size_t(m.top + m.bottom + 10) * L, 0);
        }
        const std::int64_t workFirst = carryFirst, workLines = carryLines + in.lines, end = workFirst + workLines;
        std::int64_t E = end, C = end, outStart = carryFirst, outEnd = end;
        if (record.mode != 0) {
            E = end - std::min<std::int64_t>(m.bottom, workLines);
            C = last ? end : std::max<std::int64_t>(E - m.top, workFirst);
            outStart = record.mode == 1 ? lastOutEnd : workFirst;
            outEnd = last ? end : record.mode == 1 ? E : C;
        }
        const std::int64_t count = outEnd - outStart, carried = end - C;
        std::vector<std::uint8_t> work(std::size_t(workLines) * L);
        std::memcpy(work.data(), carry.data(), std::size_t(carryLines) * L);
        std::memcpy(work.data() + std::size_t(carryLines) * L, line, std::size_t(in.lines) * L);
        // A call without an output band does not convert, even in linear mode, and its lines enter
        // the carry as they came. The plug-in decides the same way.
        const bool linear = band && gamma == tiva::kGammaLinear;
        // Carried lines went through this step, if at all, in the call that brought them;
        // converting them again would apply the gamma twice.
        if (linear) convert(work.data() + std::size_t(carryLines) * L, in.lines, tiva::kToGamma22);
        // Both copies, to the band and to the carry, must come before the kernel: its repairs are
        // written to these copies, and copying afterwards would overwrite them.
        if (band) std::memcpy(band, work.data() + std::size_t(outStart - workFirst) * L, std::size_t(count) * L);
        std::memcpy(carry.data(), work.data() + std::size_t(C - workFirst) * L, std::size_t(carried) * L);
        // At least one pixel must remain between the left and right margins.
        if (band && record.mode != 0 && width >= m.left + m.right + 1) {
            // A null entry marks a line that takes no repairs. In mode 1 the carried lines that
            // are not released now stay null, so later windows see them unrepaired; in mode 2 the
            // carry itself takes the repairs.
            std::vector<std::uint8_t*> to(std::size_t(workLines), nullptr);
            for (std::int64_t y = workFirst; y < end; ++y) {
                if (y >= outStart && y < outEnd)
                    to[std::size_t(y - workFirst)] = band + std::size_t(y - outStart) * L;
                else if (record.mode == 2 && y >= C)
                    to[std::size_t(y - workFirst)] = carry.data() + std::size_t(y - C) * L;
            }
            const tiva::Band b{work.data(), L, int(workLines), width, to.data()};
            for (std::int64_t y = workFirst + std::min<std::int64_t>(m.top, E - workFirst); y < E; ++y)
                tiva::runLine(kernel, b, int(y - workFirst), m.left, width - m.right);
        }
        // Comes after the repairs, so the repaired pixels, written at gamma 2.2, are converted
        // back along with the rest.
        if (linear) convert(band, count, tiva::kFromGamma22);
        firstLine = outStart;
        lastOutEnd = outEnd, carryFirst = C, carryLines = carried;
        return count;
    }
};

// A strip at `bits` in lines of `lineBytes` (the tail of each line a pattern of its own), with
// more specks, dark and bright, two pixels across, so that every call has repairs near it. On
// white film with black specks the data at gamma 2.2 equal the linear ones, so that lines of
// either kind side by side in one window still repair.
std::vector<std::uint8_t> padded(const Strip& s, std::size_t lineBytes, bool white) {
    std::vector<std::uint8_t> v(lineBytes * std::size_t(s.height));
    const int bytes = s.sixteen() ? 2 : 1, pixel = s.channels() * bytes;
    for (int y = 0; y < s.height; ++y) {
        std::uint8_t* p = v.data() + std::size_t(y) * lineBytes;
        std::memcpy(p, s.damaged.data() + std::size_t(y) * s.lineBytes, s.lineBytes);
        if (white) std::memset(p, 0xFF, s.lineBytes);
        // The padding differs from line to line, so a tail left out, converted or copied from
        // another line shows in the comparison.
        for (std::size_t i = s.lineBytes; i < lineBytes; ++i) p[i] = static_cast<std::uint8_t>(0xA5 + y + i);
        // Specks are 2 by 2 pixels at rows 0, 1, 7, 8 and so on and columns 0, 1, 11, 12 and so
        // on. On the strip they alternate like a chessboard, starting dark at the corner.
        for (int x = 0; x < s.width; ++x)
            if (y % 7 < 2 && x % 11 < 2)
                std::memset(p + x * pixel, white ? 0 : (x / 11 + y / 7) % 2 ? 0xF0 : 0x08, std::size_t(pixel));
    }
    return v;
}

// Every depth and mode, odd widths with padded lines, one and two lines a call, gamma mode 0 and 1,
// and a stream that mixes them with calls without an output band: the plug-in equals the plain
// execute.
TEST(TivaStream, LinearDataGiveWhatConvertingEachBandThereAndBackGives) {
    Mode1 m1;
    m1.percent = 30;  // repairs along the gradient as well as at the damage
    std::vector<std::uint8_t> c = container(source(m1));
    // Mixed streams on the strip and on white film (where lines of both kinds still repair).
    enum Pattern { kLinear, kGamma22, kMixed, kMixedWhite };
    for (int bits : {8, 16, 24, 48})
        for (int width : {37, 61})
            for (std::uint16_t type : {kMode0Type, kMode1Type, kMode2Type})
                for (int perCall : {1, 2})
                    for (Pattern pattern : {kLinear, kGamma22, kMixed, kMixedWhite}) {
                        SCOPED_TRACE(testing::Message() << bits << " bpp, width " << width << ", type " << type << ", "
                                                        << perCall << " a call, pattern " << pattern);
                        const Strip s = filmStrip(bits, width, 40);
                        // Three bytes of padding also make the line length odd at 16 and 48 bits,
                        // so every other line starts at an odd offset.
                        const std::size_t L = s.lineBytes + 3;
                        const std::vector<std::uint8_t> image = padded(s, L, pattern == kMixedWhite);
                        Reference ref;
                        std::vector<std::uint8_t> want(L * 12), got(L * 12);
                        for (int y = 0, call = 0; y < s.height; y += perCall, ++call) {
                            const int lines = std::min(perCall, s.height - y);
                            const std::uint16_t flags =
                                (y == 0 ? kLuneFirstLine : 0) | (y + lines == s.height ? kLuneLastLine : 0);
                            const bool mixed = pattern == kMixed || pattern == kMixedWhite;
                            // In mixed streams calls 3, 8, 13 and so on are at gamma 2.2. Such a
                            // call empties the plug-in's ring, so a following linear call finds
                            // earlier lines missing there and has to convert them back on release.
                            const bool linear = pattern == kLinear || (mixed && call % 5 != 3);
                            const std::uint16_t gamma = linear ? tiva::kGammaLinear : tiva::kGamma22;
                            // Calls 6, 13, 20 and so on get no band: their lines are carried on
                            // but nothing is written or repaired. The last call is exempt, so the
                            // closing flush is always compared.
                            const bool withBand = !(mixed && call % 7 == 6 && !(flags & kLuneLastLine));
                            const LuneImageInfo in{width, std::int32_t(L),     lines, 0, kLuneNoLine, kDpi,
                                                   kDpi,  std::uint16_t(bits), flags};
                            const std::uint8_t* line = image.data() + std::size_t(y) * L;
                            std::int64_t first = 0;
                            // The reference keeps its own carry and line counters, so the two runs
                            // share the input and the container but no streaming state.
                            const std::int64_t count =
                                ref.call(in, line, withBand ? want.data() : nullptr, type, gamma, c, first);
                            LuneImageInfo out{};
                            ASSERT_EQ(Lune2ExecuteV2(&out, withBand ? got.data() : nullptr, &in, line, 1, type, gamma,
                                                     kKey, c.data(), std::int32_t(c.size())),
                                      0)
                                << "line " << y;
                            // Count and first line must agree in calls without a band too, since
                            // the plan advances all the same.
                            ASSERT_EQ(out.lines, count) << "line " << y;
                            ASSERT_EQ(out.firstLine, first) << "line " << y;
                            if (withBand) {
                                // Whole lines are compared, padding included, but only as many as
                                // this call released; the buffers beyond that still hold earlier
                                // calls' lines.
                                ASSERT_TRUE(
                                    std::equal(want.begin(), want.begin() + count * std::int64_t(L), got.begin()))
                                    << "line " << y;
                            }
                        }
                    }
}

// The strips at every depth, a line per call: specks and the scratch come back within 8 levels of
// the clean film, and pixels away from the damage are the input's, byte for byte. A run of three
// pixels needs three pixels' reach on both sides, and the sides of a run six pixels apart differ
// by the strip's gradient and grain.
TEST(TivaStream, EachStripsSpecksAndScratchAreRepairedAndTheRestIsKept) {
    Mode1 m1;
    m1.farD = 3, m1.radius = 35, m1.threshold = 30;
    std::vector<std::uint8_t> c = container(source(m1));
    for (int bits : {8, 16, 24, 48}) {
        SCOPED_TRACE(bits);
        const Strip s = filmStrip(bits);
        const Streamed r = stream(s.damaged, s.width, s.height, s.lineBytes, bits, kMode1Type, c);
        ASSERT_EQ(r.result, 0);
        ASSERT_EQ(r.out.size(), s.damaged.size());
        double worst = 0;
        int changedAway = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                // True when a damaged pixel lies within three pixels in either direction, a 7 by 7
                // square cut off at the image's edges.
                bool near = false;
                for (int dy = -3; dy <= 3 && !near; ++dy)
                    for (int dx = -3; dx <= 3 && !near; ++dx) {
                        const int xx = x + dx, yy = y + dy;
                        near = xx >= 0 && yy >= 0 && xx < s.width && yy < s.height &&
                               s.defect[std::size_t(yy) * s.width + xx];
                    }
                for (int ch = 0; ch < s.channels(); ++ch) {
                    // Damaged pixels are measured against the clean film, pixels out of reach of
                    // the damage against the input. Those near it count in neither and are checked
                    // by the loop further down.
                    if (s.defect[std::size_t(y) * s.width + x])
                        worst = std::max(worst, std::abs(s.level(r.out, x, y, ch) - s.level(s.clean, x, y, ch)));
                    else if (!near && s.level(r.out, x, y, ch) != s.level(s.damaged, x, y, ch))
                        ++changedAway;
                }
            }
        EXPECT_LE(worst, 8.0);
        EXPECT_EQ(changedAway, 0);
        // Near the damage only grain-sized changes.
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                if (!s.defect[std::size_t(y) * s.width + x]) {
                    for (int ch = 0; ch < s.channels(); ++ch)
                        ASSERT_LE(std::abs(s.level(r.out, x, y, ch) - s.level(s.clean, x, y, ch)), 8.0)
                            << x << "," << y;
                }
    }
}

// Slot 4 is slot 7 with gamma mode 1.
TEST(TivaStream, TheFirstInterfaceIsTheSecondWithDataAtGamma22) {
    std::vector<std::uint8_t> c = container();
    const Strip s = filmStrip(24, 40, 12);
    const Streamed v2 = stream(s.damaged, s.width, s.height, s.lineBytes, 24, kMode1Type, c);
    ASSERT_EQ(v2.result, 0);
    std::vector<std::uint8_t> out;
    // Eight lines are enough: at a window height of 6, execute releases no more than 7.
    std::vector<std::uint8_t> band(s.lineBytes * 8);
    for (int y = 0; y < s.height; ++y) {
        LuneImageInfo in{s.width,
                         static_cast<std::int32_t>(s.lineBytes),
                         1,
                         0,
                         kLuneNoLine,
                         kDpi,
                         kDpi,
                         24,
                         static_cast<std::uint16_t>((y == 0 ? 1 : 0) | (y == s.height - 1 ? 2 : 0))};
        LuneImageInfo o{};
        ASSERT_EQ(Lune2ExecuteV1(&o, band.data(), &in, s.damaged.data() + std::size_t(y) * s.lineBytes, 1, kMode1Type,
                                 kKey, c.data(), static_cast<std::int32_t>(c.size())),
                  0);
        // Only the released lines are appended. With margins of 2 the first two calls add nothing,
        // the next nine add one line each and the last adds three, which makes the twelve.
        out.insert(out.end(), band.begin(), band.begin() + std::ptrdiff_t(o.lines * s.lineBytes));
    }
    EXPECT_EQ(out, v2.out);
}

}  // namespace
