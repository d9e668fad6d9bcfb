// The work record's operations: its life, the table each mode makes, the area checks and kernels,
// and the analysis table of the plug-in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "filters/tone_colour/racs/racs_work.h"
#include "filters/tone_colour/racs/testing/racs_testing.h"

using namespace racs_testing;

namespace {

// Holds six tables: variant 0 has R 1.8, G 1.6 and B 1.4, and variant 1 adds 1 to each, so R
// becomes 2.8. No two gammas are equal, so a table read from the wrong letter or variant shows up
// in the values.
cf::Dictionary gammaSource() {
    cf::Dictionary d;
    d.set("Tag", std::string(racs::kGammaSourceTag));
    cf::Array tables;
    const std::pair<const char*, double> entries[] = {{"R", 1.8}, {"G", 1.6}, {"B", 1.4}};
    for (int variant = 0; variant < 2; ++variant)
        for (auto [letter, g] : entries) {
            cf::Dictionary t;
            t.set("Letter", std::string(letter));
            t.set("Variant", std::int64_t{variant});
            t.set("Gamma", g + variant);
            tables.push_back(cf::Value(t));
        }
    d.set("Tables", tables);
    return d;
}

// Built on first use and kept in static storage, because RACSInit is handed a bare pointer to
// these bytes and the default argument of Work relies on them outliving the record.
const Bytes& container() {
    static const Bytes c = containerOf({{racs::kModuleCopyGamma, 0, gammaSource()}});
    return c;
}

// A gray or RGB image of 8 or 16 bits whose samples count up.
struct Image {
    // The byte pattern steps by 37, which is odd, so 256 bytes in a row all differ and a pixel
    // taken from the wrong place is likely to be noticed.
    RACSImageInfo info{};
    Bytes pixels;
};

// The area starts as the whole image. Corners are inclusive, hence w - 1 and h - 1. extraBytes
// pads each line: 9 RGB pixels of 16 bits with 2 extra bytes give 9 * 3 * 2 + 2 = 56 bytes per
// line.
Image image(int w, int h, int channels, int bits, int extraBytes = 0) {
    Image im;
    const int bpl = w * channels * bits / 8 + extraBytes;
    im.info = {68,
               w,
               h,
               bpl,
               300,
               300,
               static_cast<std::uint16_t>(channels),
               static_cast<std::uint16_t>(bits),
               0,
               0,
               w - 1,
               0,
               0,
               h - 1,
               w - 1,
               h - 1,
               0,
               kRACSSourceReflective,
               0};
    im.pixels.resize(std::size_t(bpl) * h);
    for (std::size_t i = 0; i < im.pixels.size(); ++i) im.pixels[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return im;
}

// Takes a corner and a size and stores inclusive corners: x 1 and width 6 give a right edge of 6,
// not 7.
void setArea(RACSImageInfo& i, int x, int y, int w, int h) {
    i.topLeftX = i.bottomLeftX = x;
    i.topRightX = i.bottomRightX = x + w - 1;
    i.topLeftY = i.topRightY = y;
    i.bottomLeftY = i.bottomRightY = y + h - 1;
}

// Owns one record for the length of a scope. The result of RACSInit is kept in init for the test
// to check, and the destructor goes by the pointer instead, since a failed RACSInit can still
// leave a record to free.
struct Work {
    RACSWork* w = nullptr;
    std::int32_t init;
    explicit Work(std::uint32_t mode, const Bytes& c = container()) {
        const RACSInitParam p{mode, 0, c.data()};
        init = RACSInit(&w, &p);
    }
    ~Work() {
        if (w) RACSFree(&w);
    }
};

// The index counts 16-bit samples, not bytes. memcpy reads the value without asking for an aligned
// address.
std::uint16_t sample16(const Bytes& b, std::size_t index) {
    std::uint16_t v;
    std::memcpy(&v, b.data() + 2 * index, 2);
    return v;
}

// The expected entry, rounded half up: the input scaled to 0..1, raised to 1/g and scaled back.
// Both ends stay fixed, 0 at 0 and 65535 at 65535, and a g above 1 lifts what lies between.
std::uint16_t gammaEntry(double g, std::uint32_t i) {
    return static_cast<std::uint16_t>(std::floor(65535 * std::pow(i / 65535.0, 1 / g) + 0.5));
}

// Missing arguments are refused before a good call. The handle has to be null going into RACSInit,
// and RACSFree nulls it again, which is why a second RACSFree returns -1.
TEST(RacsOps, LifeOfTheRecord) {
    RACSWork* w = nullptr;
    const RACSInitParam p{1, 0, container().data()};
    EXPECT_EQ(RACSInit(nullptr, &p), -1);
    EXPECT_EQ(RACSInit(&w, nullptr), -1);
    const RACSInitParam noBlock{1, 0, nullptr};
    EXPECT_EQ(RACSInit(&w, &noBlock), -1);
    ASSERT_EQ(RACSInit(&w, &p), 0);
    EXPECT_EQ(RACSInit(&w, &p), -1);  // the handle is taken
    EXPECT_EQ(w->magic, kRACSMagic);
    // The parameters carry no length, so this size has to come out of the container itself.
    EXPECT_EQ(w->blockSize, container().size());
    EXPECT_EQ(w->tableCode, kRACSTableIdentity);
    for (std::uint32_t i : {0u, 1u, 4660u, 65535u}) EXPECT_EQ(w->table16to16[i], i);
    EXPECT_EQ(RACSFree(&w), 0);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(RACSFree(&w), -1);
}

// The expected gammas 1.8 and 2.8 are those of the letter R in variants 0 and 1 of gammaSource, so
// the first mode takes variant 0 and the second variant 1.
TEST(RacsOps, CopyGammaModes) {
    {
        Work k(kRACSModeCopyGamma1);
        ASSERT_EQ(k.init, 0);
        EXPECT_EQ(k.w->tableCode, 16u);
        for (std::uint32_t i : {1u, 777u, 40000u}) EXPECT_EQ(k.w->table16to16[i], gammaEntry(1.8, i));
    }
    {
        Work k(kRACSModeCopyGamma2);
        ASSERT_EQ(k.init, 0);
        EXPECT_EQ(k.w->tableCode, 32u);
        for (std::uint32_t i : {1u, 777u, 40000u}) EXPECT_EQ(k.w->table16to16[i], gammaEntry(2.8, i));
    }
    // No copy-gamma module: -1, the record stays for RACSFree and keeps the identity.
    const Bytes none =
        containerOf({{racs::kModuleSTAD, 0x1080, stadShort("4/1", {"0/1", "0/1", "0/1", "0/1", "0/1"})}});
    Work k(kRACSModeCopyGamma1, none);
    EXPECT_EQ(k.init, -1);
    // The failed call has still handed out a record. The checks below read it, and k's destructor
    // releases it.
    ASSERT_NE(k.w, nullptr);
    for (std::uint32_t i : {0u, 999u, 65535u}) EXPECT_EQ(k.w->table16to16[i], i);
    EXPECT_EQ(k.w->tableCode, kRACSTableIdentity);
}

TEST(RacsOps, TableModesHandTheTypeOn) {
    Work k(1);
    Image src = image(8, 4, 3, 16), dst = image(8, 4, 3, 16);
    // The two types start out different, so the equality after RACSCalc can come only from the
    // call writing the destination's info.
    src.info.documentType = 0x2000;
    dst.info.documentType = 0;
    const Bytes before = dst.pixels;
    EXPECT_EQ(RACSCalc(&k.w, &src.info, src.pixels.data(), &dst.info, dst.pixels.data()), 0);
    EXPECT_EQ(dst.info.documentType, 0x2000);
    EXPECT_EQ(dst.pixels, before);  // RACSCalc applies nothing in the table modes
    Work gamma(0x40);
    EXPECT_EQ(RACSCalc(&gamma.w, &src.info, src.pixels.data(), &dst.info, nullptr), -1);
    // A record without its magic number must be refused, even though the handle and the table are
    // otherwise intact.
    k.w->magic = 0;
    EXPECT_EQ(RACSCalc(&k.w, &src.info, src.pixels.data(), &dst.info, nullptr), -1);
    // Put back before k goes out of scope, as its destructor passes the record to RACSFree.
    k.w->magic = kRACSMagic;
}

// The Part's edge cases of applying the table, one row each.
TEST(RacsOps, Kernels) {
    // Mode 1 leaves the identity table, so the expected pixels are the source samples themselves
    // or their plain gray sum.
    Work k(1);
    struct Case {
        const char* name;
        int srcCh, srcBits, dstCh, dstBits;
        bool inPlace;
        std::int32_t result;
    } cases[] = {
        {"RGB 16 to RGB 16", 3, 16, 3, 16, false, 0},
        {"RGB 16 to gray 8", 3, 16, 1, 8, false, 0},
        {"RGB 16 to gray 16", 3, 16, 1, 16, false, 0},
        {"gray 16 to RGB 16", 1, 16, 3, 16, false, 0},
        {"gray 8 to gray 8", 1, 8, 1, 8, false, -1},
        {"RGB 8 to RGB 16", 3, 8, 3, 16, false, -1},
        {"RGB 16 to RGB 8", 3, 16, 3, 8, false, -1},
        {"in place RGB 16", 3, 16, 3, 16, true, 0},
        {"in place RGB 16 to gray 16", 3, 16, 1, 16, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The paddings of 2 and 4 bytes keep the two line lengths apart, so mixing them up would
        // shift the rows. For RGB 16 to gray 8 the lines are 56 and 13 bytes long.
        Image src = image(9, 5, c.srcCh, c.srcBits, 2), dst = image(9, 5, c.dstCh, c.dstBits, 4);
        // Taken before the call because the in-place rows overwrite the source they are checked
        // against.
        const Bytes original = src.pixels;
        setArea(src.info, 1, 1, 6, 3);
        setArea(dst.info, 2, 0, 6, 3);
        void* out = c.inPlace ? src.pixels.data() : dst.pixels.data();
        // In place, the destination takes over the source's line length and area as well, so that
        // both describe the same pixels; just the channel count comes from the row.
        RACSImageInfo dinfo = c.inPlace ? src.info : dst.info;
        dinfo.channels = static_cast<std::uint16_t>(c.dstCh);
        const Bytes dstBefore = dst.pixels;
        ASSERT_EQ(RACSExec(&k.w, &src.info, src.pixels.data(), &dinfo, out), c.result);
        // Refused rows end here; their pixels are not examined.
        if (c.result != 0) continue;
        const Bytes& got = c.inPlace ? src.pixels : dst.pixels;
        const int dx = c.inPlace ? 1 : 2, dy = c.inPlace ? 1 : 0;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x) {
                // An index in 16-bit samples, so the byte offset of the line is halved. For RGB at
                // x 0 and y 0 of the area: 56 / 2 + 1 * 3 = 31.
                const std::size_t s = std::size_t(1 + y) * src.info.bytesPerLine / 2 + (1 + x) * c.srcCh;
                // Counted in samples of the destination's own depth: the line offset is divided by
                // 1 for 8 bits and by 2 for 16.
                const std::size_t d = std::size_t(dy + y) * dinfo.bytesPerLine / (c.dstBits / 8) + (dx + x) * c.dstCh;
                // A gray source supplies the same sample for all three channels.
                const std::uint32_t R = sample16(original, s), G = c.srcCh == 3 ? sample16(original, s + 1) : R,
                                    B = c.srcCh == 3 ? sample16(original, s + 2) : R;
                if (c.dstBits == 8) {
                    // The weights 77, 151 and 28 add up to 256, so a shift by 8 gives a 16-bit
                    // gray and a shift by 16 its high byte. White gives 256 * 65535 = 16776960,
                    // which becomes 255 here and 65535 in the 16-bit case, well within 32 bits.
                    EXPECT_EQ(got[d], (77 * R + 151 * G + 28 * B) >> 16);
                } else if (c.dstCh == 1) {
                    EXPECT_EQ(sample16(got, d), (77 * R + 151 * G + 28 * B) >> 8);
                } else {
                    EXPECT_EQ(sample16(got, d), R);
                    EXPECT_EQ(sample16(got, d + 1), G);
                    EXPECT_EQ(sample16(got, d + 2), B);
                }
            }
        if (!c.inPlace) {  // nothing outside the destination area moves
            EXPECT_EQ(std::memcmp(got.data() + 3 * dst.info.bytesPerLine, dstBefore.data() + 3 * dst.info.bytesPerLine,
                                  2 * dst.info.bytesPerLine),
                      0);
        }
    }
}

TEST(RacsOps, AreaChecks) {
    Work k(1);
    struct Case {
        const char* name;
        int sx, sy, sw, sh, dx, dy, dw, dh;
        int srcExtra;
    } cases[] = {
        {"destination one wider", 0, 0, 4, 4, 0, 0, 5, 4, 0},
        {"outside the source width", 6, 0, 4, 2, 0, 0, 4, 2, 0},
        {"outside the destination height", 0, 0, 4, 4, 0, 3, 4, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image src = image(8, 6, 3, 16, c.srcExtra), dst = image(8, 6, 3, 16);
        setArea(src.info, c.sx, c.sy, c.sw, c.sh);
        setArea(dst.info, c.dx, c.dy, c.dw, c.dh);
        EXPECT_EQ(RACSExec(&k.w, &src.info, src.pixels.data(), &dst.info, dst.pixels.data()), -1);
    }
    Image src = image(8, 6, 3, 16), dst = image(8, 6, 3, 16);
    // The right edge lies left of the left edge, so the width works out as 2 - 3 + 1 = 0.
    src.info.topLeftX = src.info.bottomLeftX = 3;
    src.info.topRightX = src.info.bottomRightX = 2;
    EXPECT_EQ(RACSExec(&k.w, &src.info, src.pixels.data(), &dst.info, dst.pixels.data()), -1);
    Image lean = image(8, 6, 3, 16), out = image(8, 6, 3, 16);
    // Eight RGB pixels of 16 bits need 48 bytes and the line claims 47.
    lean.info.bytesPerLine = 8 * 6 - 1;  // shorter than the area's pixels
    EXPECT_EQ(RACSExec(&k.w, &lean.info, lean.pixels.data(), &out.info, out.pixels.data()), -1);
    Image tilted = image(8, 6, 3, 16);
    // The left edge now runs from x 0 at the top to x 1 at the bottom, so the corners no longer
    // form an upright rectangle.
    tilted.info.bottomLeftX = 1;
    EXPECT_EQ(RACSExec(&k.w, &tilted.info, tilted.pixels.data(), &out.info, out.pixels.data()), -1);
    Image eight = image(8, 6, 3, 8), out16 = image(8, 6, 3, 16);
    // An 8-bit source is refused in all three modes, whichever table the mode has made.
    for (std::uint32_t mode : {1u, kRACSModeCopyGamma1, kRACSModeDocumentType}) {
        Work m(mode);
        EXPECT_EQ(RACSExec(&m.w, &eight.info, eight.pixels.data(), &out16.info, out16.pixels.data()), -1) << mode;
    }
}

// The Part's table of analysis switch, mode and given type, on a container without analyser
// parameters: any row that reached the analyser would fail.
TEST(RacsOps, AnalysisTable) {
    struct Case {
        std::uint32_t mode;
        std::uint16_t analysis;
        // type is compared just for rows whose result is 0; in the failing rows it is a filler.
        std::int32_t given, result, type;
    } cases[] = {
        {kRACSModeDocumentType, 0, 0x4000, 0, 0x4000},
        {kRACSModeAdaptiveGamma, 0, 0x1000, 0, 0x1000},
        {kRACSModeAnalysisIdentity1, 0, 0, 0, 0},
        {0x80000002u, 0, 0, -1, 0},
        {0x80000002u, 2, 0x2000, 0, 0x2000},
        {0x80000077u, 4, 0x4000, 0, 0x4000},
        {kRACSModeDocumentType, 1, 0x2000, 0, 0x2000},
        {kRACSModeDocumentType, 1, 0x4000, -1, 0},
        {kRACSModeDocumentType, 1, 0, -1, 0},
        {kRACSModeAdaptiveGamma, 1, 0x3000, 0, 0x3000},
        {kRACSModeAdaptiveGamma, 1, 0, -1, 0},
        {kRACSModeAdaptiveGamma, 1, 0x1000, -1, 0},
        {kRACSModeAnalysisIdentity2, 1, 0x7000, 0, 0x7000},
        {kRACSModeDocumentType, 3, 0, -1, 0},
        {kRACSModeDocumentType, 5, 0, -1, 0},
        {0x80000002u, 1, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " analysis " + std::to_string(c.analysis) + " type " +
                     std::to_string(c.given));
        Work k(c.mode);
        // RACSInit accepts all these modes, 0x80000077 among them; a refusal comes later, from
        // RACSCalc.
        ASSERT_EQ(k.init, 0);
        Image src = image(240, 240, 3, 16), dst = src;
        src.info.analysis = c.analysis;
        src.info.documentType = c.given;
        // A value no row expects, so a type of 0 in the result must have been written by the call.
        dst.info.documentType = -5;
        EXPECT_EQ(RACSCalc(&k.w, &src.info, src.pixels.data(), &dst.info, nullptr), c.result);
        if (c.result != 0) continue;
        EXPECT_EQ(dst.info.documentType, c.type);
        // Handing the type on must leave the table as RACSInit made it.
        EXPECT_EQ(k.w->tableCode, kRACSTableIdentity);
        ASSERT_NE(k.w->table16to16, nullptr);
        EXPECT_EQ(k.w->table16to16[12345], 12345);
    }
}

TEST(RacsOps, AnalysesThatCannotRunLeaveTheIdentity) {
    // An unknown source code, and an area smaller than one reduction block (600 dpi: 8 x 8).
    struct Case {
        const char* name;
        std::uint16_t sourceCode;
        int w, h, dpi;
    } cases[] = {{"source code 0x0100", 0x0100, 240, 240, 300},
                 {"7 x 40 at 600 dpi", kRACSSourceReflective, 7, 40, 600}};
    // The container has no analyser parameters here either. The same mode and switch with type 0
    // fail in AnalysisTable, so a result of 0 shows that the analysis was given up before it
    // needed them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Work k(kRACSModeAdaptiveGamma);
        Image src = image(c.w, c.h, 3, 16), dst = src;
        src.info.resolutionX = src.info.resolutionY = c.dpi;
        src.info.analysis = 1;
        src.info.sourceCode = c.sourceCode;
        EXPECT_EQ(RACSCalc(&k.w, &src.info, src.pixels.data(), &dst.info, dst.pixels.data()), 0);
        EXPECT_EQ(dst.info.documentType, 0);
        EXPECT_EQ(k.w->tableCode, kRACSTableIdentity);
        // dst began as a copy of src, so equal pixels mean that RACSCalc wrote none.
        EXPECT_EQ(dst.pixels, src.pixels);
    }
}

// The expected shift is the largest that keeps the resolution at 75 or more: 200 stops at 1, since
// 200 >> 1 is 100 and 200 >> 2 would be 50.
TEST(RacsOps, PreviewGeometry) {
    struct Case {
        std::uint32_t dpi, shift, resolution;
    } cases[] = {{300, 2, 75}, {600, 3, 75}, {200, 1, 100}, {360, 2, 90}, {100, 0, 100}, {75, 0, 75}, {150, 1, 75}};
    for (const Case& c : cases) {
        // The second resolution is 100 higher in each row, yet the expected numbers follow the
        // first: 75 by 175 still gives shift 0.
        const racs::PreviewGeometry g = racs::previewGeometry(c.dpi, c.dpi + 100, 1000, 1000);
        EXPECT_EQ(g.shift, c.shift) << c.dpi;
        EXPECT_EQ(g.resolution, c.resolution) << c.dpi;
    }
    // Shift 3 turns 2400 x 3000 into 300 x 375. The analyser's area then leaves 15 pixels free on
    // each side, 300 - 30 = 270 and 375 - 30 = 345, and a line takes 300 * 3 * 2 = 1800 bytes.
    const racs::PreviewGeometry g = racs::previewGeometry(600, 600, 2400, 3000);
    EXPECT_EQ(g.width, 300u);
    EXPECT_EQ(g.height, 375u);
    tagSTAD_IMAGE_INFO im{};
    ASSERT_TRUE(racs::analyserImage(kRACSSourceReflective, 3, 16, g, im));
    EXPECT_EQ(im.kind, 0x1080);
    EXPECT_EQ(im.areaX, 15u);
    EXPECT_EQ(im.areaY, 15u);
    EXPECT_EQ(im.areaWidth, 270u);
    EXPECT_EQ(im.areaHeight, 345u);
    EXPECT_EQ(im.bytesPerLine, 1800u);
}

TEST(RacsOps, PreviewIsTheLinearisedBlockMean) {
    // 2 x 2 blocks at 200 dpi of 16-bit gray: the mean of each block through the 2.2 decode.
    const std::uint16_t src[4 * 2] = {1000, 3000, 50000, 50000, 2000, 4000, 60000, 60002};
    const racs::PreviewGeometry g = racs::previewGeometry(200, 200, 4, 2);
    ASSERT_EQ(g.shift, 1u);
    std::uint16_t out[2] = {};
    racs::reducePreview(reinterpret_cast<const std::uint8_t*>(src), 8, 0, 0, 1, 16, g,
                        reinterpret_cast<std::uint8_t*>(out));
    // The mean is taken first and decoded afterwards: (1000 + 3000 + 2000 + 4000) / 4 = 2500 is
    // the index into the table.
    EXPECT_EQ(out[0], racs::GammaLUT_16to16_22()[2500]);
    // The sum 220002 over 4 is 55000.5, and the fraction is dropped.
    EXPECT_EQ(out[1], racs::GammaLUT_16to16_22()[55000]);
    EXPECT_EQ(racs::GammaLUT_16to16_22()[65535], 65535);
    EXPECT_EQ(racs::GammaLUT_8to8_22()[128], 56);  // 255 * (128/255)^2.2 = 55.98
    EXPECT_EQ(racs::GammaLUT_16to16_1_22()[0], 0);
}

}  // namespace
