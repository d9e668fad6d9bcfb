// The document analyser: shortcuts, the image checks, the parameter forms, the statistics' edge
// cases, and the decisions on the simulator's pages with each model's thresholds.
#include <gtest/gtest.h>

#include <random>

#include "filters/tone_colour/racs/racs_work.h"
#include "filters/tone_colour/racs/testing/racs_testing.h"

using namespace racs_testing;

namespace {

// The same five limits that longForm writes as integers over a denominator of 1000: -5/100 is
// -50/1000, and -12/1 is -12000/1000. Change both together, or the two forms stop describing equal
// thresholds.
const std::initializer_list<const char*> kThresholds = {"-5/100", "-30/100", "-50/100", "-4/1", "-12/1"};

// Wraps one 768-form block under kind 0x1080, the kind noiseImage also puts in its header. The
// default tone codes are accepted ones, so tests of other checks don't fail on them.
Bytes shortContainer(std::initializer_list<std::int64_t> toneCodes = {0x33, 0x33, 0x22, 0x33}) {
    return containerOf({{racs::kModuleSTAD, 0x1080, stadShort("4/1", kThresholds, toneCodes)}});
}

// Turns the short source into the 1024 form by swapping the ratio texts for integers over one
// denominator: floorNumerator 4000 over 1000 gives the same floor as "4/1". A negative entryCount
// leaves that optional key out.
cf::Dictionary longForm(std::int64_t entryCount) {
    cf::Dictionary d = stadShort("4/1", kThresholds);
    d.set("Form", std::int64_t{1024});
    d.remove("thresholds");
    d.set("denominator", std::int64_t{1000});
    d.set("floorNumerator", std::int64_t{4000});
    cf::Array res;
    // The two ranges adjoin at 100 and 101, so every whole resolution from 25 to 300 has an entry
    // and 301 is the first one above without any.
    for (auto [lo, hi] : {std::pair{25, 100}, std::pair{101, 300}}) {
        cf::Dictionary e;
        e.set("low", std::int64_t{lo});
        e.set("high", std::int64_t{hi});
        e.set("thresholds", ints({-50, -300, -500, -4000, -12000}));
        res.push_back(cf::Value(e));
    }
    d.set("resolutions", res);
    if (entryCount >= 0) d.set("entryCount", entryCount);
    return d;
}

// A gray 8-bit image of random levels (its statistics can always be computed).
struct Image {
    tagSTAD_IMAGE_INFO info{};
    Bytes pixels;
};

// extraBytes lengthens both the stated line and the buffer, so a padded image still owns every
// byte its header describes.
Image noiseImage(std::uint32_t w, std::uint32_t h, std::uint32_t extraBytes = 0, std::uint32_t dpi = 75) {
    Image im;
    // Filled by position, so the order must follow the struct's fields. At one byte per pixel, w
    // is also the shortest line that holds a row.
    im.info = {0x1080, 1, 8, 1, 1, w, w + extraBytes, h, dpi, dpi, 0, 0, w, h, 16, 16};
    im.pixels.resize(std::size_t(w + extraBytes) * h);
    // The fixed seed gives the same pixels on every run; the levels span 20 to 219.
    std::mt19937 rng(3);
    for (auto& p : im.pixels) p = static_cast<std::uint8_t>(rng() % 200 + 20);
    return im;
}

std::uint8_t recognise(const Image& im, const Bytes& c, std::uint16_t& type, std::uint8_t mode = 0) {
    return DocumentTypeRecognize(mode, "", &im.info, im.pixels.data(), &type, c.size(), c.data());
}

// Passing size 0 and a null container makes success possible only where the decision is taken
// before any parameters are needed.
TEST(RacsStad, ShortcutsReadNoContainer) {
    Image im = noiseImage(60, 60);
    for (std::uint16_t kind : {std::uint16_t{0x3000}, std::uint16_t{0x3100}, std::uint16_t{0x3200}}) {
        im.info.kind = kind;
        // 7 is a marker that none of the expected answers uses, so it shows whether the call wrote
        // the type.
        std::uint16_t type = 7;
        EXPECT_EQ(DocumentTypeRecognize(0, "", &im.info, im.pixels.data(), &type, 0, nullptr), 0);
        EXPECT_EQ(type, 0x3000);
    }
    im.info.kind = 0x1080;
    for (std::uint8_t mode : {std::uint8_t{12}, std::uint8_t{14}}) {
        std::uint16_t type = 7;
        EXPECT_EQ(DocumentTypeRecognize(mode, "", &im.info, im.pixels.data(), &type, 0, nullptr), 0);
        EXPECT_EQ(type, 0);
    }
    // The counterpart: with an ordinary kind and mode the same null container gives 210, and the
    // type keeps its marker.
    std::uint16_t type = 7;
    EXPECT_EQ(DocumentTypeRecognize(0, "", &im.info, im.pixels.data(), &type, 0, nullptr), 210);
    EXPECT_EQ(type, 7);
}

TEST(RacsStad, ImageChecks) {
    const Bytes c = shortContainer();
    struct Case {
        const char* name;
        std::uint32_t w, h, extra;
        std::uint8_t result;
        // Looked at only when result is 0: true expects type 0 for a page under 50 pixels on
        // either side, false expects a real decision.
        bool typeZero;
    } cases[] = {
        {"49 x 50", 49, 50, 0, 0, true},   {"50 x 49", 50, 49, 0, 0, true},    {"50 x 50", 50, 50, 0, 0, false},
        {"line + 3", 60, 60, 3, 0, false}, {"line + 4", 60, 60, 4, 19, false},
    };
    // A 60-pixel line may carry up to 3 spare bytes: 63 passes and 64 gives 19. A refused image
    // must leave the type at 7.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Image im = noiseImage(k.w, k.h, k.extra);
        std::uint16_t type = 7;
        EXPECT_EQ(recognise(im, c, type), k.result);
        if (k.result != 0)
            EXPECT_EQ(type, 7);
        else if (k.typeZero)
            EXPECT_EQ(type, 0);
        else
            EXPECT_NE(type, 0);
    }
    Image shortLine = noiseImage(60, 60);
    // Only the header shrinks; the buffer still holds 60 bytes per row.
    shortLine.info.bytesPerLine = 59;
    std::uint16_t type = 7;
    EXPECT_EQ(recognise(shortLine, c, type), 19);
    Image badMode = noiseImage(60, 60);
    EXPECT_EQ(recognise(badMode, c, type, 5), 30);
    // Starts at 0 so that 0x00A0 can only come from the call; mode 10 gives this type on an image
    // that is otherwise analysed.
    std::uint16_t forced = 0;
    EXPECT_EQ(recognise(badMode, c, forced, 10), 0);
    EXPECT_EQ(forced, 0x00A0);
}

TEST(RacsStad, ResolutionTables) {
    const Bytes shortForm = shortContainer();
    std::uint16_t type = 7;
    // The short form has no ranges of its own, yet 25 and 19200 are accepted while 24 gives 82.
    for (std::uint32_t dpi : {25u, 75u, 19200u}) {
        EXPECT_EQ(recognise(noiseImage(60, 60, 0, dpi), shortForm, type), 0) << dpi;
    }
    EXPECT_EQ(recognise(noiseImage(60, 60, 0, 24), shortForm, type), 82);
    const Bytes longOk = containerOf({{racs::kModuleSTAD, 0x1080, longForm(-1)}});
    EXPECT_EQ(recognise(noiseImage(60, 60, 0, 300), longOk, type), 0);
    EXPECT_EQ(recognise(noiseImage(60, 60, 0, 301), longOk, type), 82);
    // The image's 75 dpi lies inside the first range, so the 216 comes from the entry count and
    // not from a missing resolution.
    for (std::int64_t count : {0, 7}) {
        const Bytes bad = containerOf({{racs::kModuleSTAD, 0x1080, longForm(count)}});
        EXPECT_EQ(recognise(noiseImage(60, 60), bad, type), 216) << count;
    }
    tagSTAD_PARAMS p{};
    const tagSTAD_IMAGE_INFO im = noiseImage(60, 60).info;
    std::uint32_t word = 0;
    // Loads directly to see the decoded values: form 1024 arrives as format code 769, 4000/1000
    // becomes 4.0, and -300/1000 becomes -0.3 in the second range, although the image's 75 dpi
    // falls in the first.
    ASSERT_EQ(LoadParameterOfSTAD("", &im, &p, &word, longOk.size(), longOk.data()), 0);
    EXPECT_EQ(p.formatCode, 769u);
    EXPECT_EQ(p.resolutionCount, 2);
    EXPECT_FLOAT_EQ(p.tableFloor, 4.0f);
    EXPECT_FLOAT_EQ(p.resolutions[1].t[1], -0.3f);
}

// An undetermined page is a successful result with type 0xF000, not an error.
TEST(RacsStad, UniformPagesAreUndetermined) {
    const Bytes c = shortContainer();
    Image flat = noiseImage(80, 80);
    std::fill(flat.pixels.begin(), flat.pixels.end(), 200);
    std::uint16_t type = 7;
    EXPECT_EQ(recognise(flat, c, type), 0);
    EXPECT_EQ(type, 0xF000);
    // Two levels in stripes along the rows: no horizontal difference other than zero.
    for (std::uint32_t y = 0; y < 80; ++y)
        for (std::uint32_t x = 0; x < 80; ++x) flat.pixels[y * 80 + x] = y % 2 ? 40 : 220;
    // Without this reset, the 0xF000 left by the first call would satisfy the check even if the
    // second wrote nothing.
    type = 7;
    EXPECT_EQ(recognise(flat, c, type), 0);
    EXPECT_EQ(type, 0xF000);
}

// In the accepted rows with a high digit of 8, 9 or A, that digit selects class 0x33, 0x11 or 0x22
// and the low digit is the variant, so 0x93 gives 0x11 and 3. The variant stops at 3: 0x94 gives
// 240. The zeros in refused rows are fillers that are never compared.
TEST(RacsStad, ToneCodes) {
    struct Case {
        std::int64_t code;
        std::uint8_t result, toneClass, variant;
    } cases[] = {{0x93, 0, 0x11, 3}, {0x94, 240, 0, 0},  {0x22, 0, 0x22, 0},
                 {0x00, 240, 0, 0},  {0xA2, 0, 0x22, 2}, {0x81, 0, 0x33, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        const Bytes c = shortContainer({k.code, 0x33, 0x22, 0x33});
        tagSTAD_PARAMS p{};
        const tagSTAD_IMAGE_INFO im = noiseImage(60, 60).info;
        std::uint32_t word = 0;
        EXPECT_EQ(LoadParameterOfSTAD("", &im, &p, &word, c.size(), c.data()), k.result);
        if (k.result == 0) {
            EXPECT_EQ(p.toneClass[0], k.toneClass);
            EXPECT_EQ(p.toneVariant[0], k.variant);
            // The source lists four codes, so index 4 lies past them; it holds 0x33 whichever
            // first code was accepted.
            EXPECT_EQ(p.toneClass[4], 0x33);
        }
    }
}

TEST(RacsStad, ExpandHistogram) {
    // The output starts at 99 so that a bin the function fails to write shows up, including those
    // that should be zero.
    std::vector<std::uint32_t> in(256, 0), out(65536, 99);
    in[3] = 300;
    racs::ExpandHistogram256To65536(in.data(), out.data());
    // Level 3 spreads over bins 768 to 1023. 300 is 256 + 44, so each bin gets 1 and the 44 left
    // over go to the middle ones, starting at (256 - 44) / 2 = 106 and ending at 149. The total
    // stays 300.
    for (int k = 0; k < 256; ++k) EXPECT_EQ(out[3 * 256 + k], (k >= 106 && k <= 149) ? 2u : 1u) << k;
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(out[4 * 256], 0u);
}

// ---- the pages, through the plug-in's recognition mode ----

std::uint16_t recogniseThroughPlugIn(const Page& page, int dpi, const Bytes& container) {
    // The checks here are EXPECT because gtest's ASSERT macros need a function that returns void.
    RACSWork* w = nullptr;
    const RACSInitParam init{kRACSModeDocumentType, 0, container.data()};
    EXPECT_EQ(RACSInit(&w, &init), 0);
    RACSImageInfo src = racsImageOf(page, dpi);
    RACSImageInfo dst = src;
    // No output pixels are wanted, hence the null; the decision comes back in dst.documentType.
    EXPECT_EQ(RACSCalc(&w, &src, page.pixels.data(), &dst, nullptr), 0);
    // The work area must be read before RACSFree takes it.
    EXPECT_EQ(w->tableCode, kRACSTableIdentity);
    EXPECT_EQ(RACSFree(&w), 0);
    return static_cast<std::uint16_t>(dst.documentType);
}

// The recogniser itself on a page in any of the three forms.
std::uint16_t recogniseDirect(const Page& page, int dpi, std::uint16_t byteOrder, const Bytes& container) {
    // byteOrder has to agree with how the page was made: the callers pass 1 for 8-bit and Bits16L
    // pages and 2 for Bits16B. The casts are needed because brace initialisation rejects narrowing
    // from int.
    tagSTAD_IMAGE_INFO im{0x1080,
                          3,
                          static_cast<std::uint16_t>(page.bits),
                          byteOrder,
                          1,
                          static_cast<std::uint32_t>(page.width),
                          page.bytesPerLine,
                          static_cast<std::uint32_t>(page.height),
                          static_cast<std::uint32_t>(dpi),
                          static_cast<std::uint32_t>(dpi),
                          0,
                          0,
                          static_cast<std::uint32_t>(page.width),
                          static_cast<std::uint32_t>(page.height),
                          16,
                          16};
    std::uint16_t type = 0;
    EXPECT_EQ(DocumentTypeRecognize(0, "", &im, page.pixels.data(), &type, container.size(), container.data()), 0);
    return type;
}

TEST(RacsStadPages, EachModelSeparatesTextFromPhotographs) {
    for (const char* model : {"sim-ccd2", "sim-ccd4", "sim-cis"}) {
        const Bytes container = readFile(std::string(QL_MODELS_BUILD_DIR) + "/" + model + "/" + model + ".ipp");
        // Stops at once if the model's container is absent or nearly empty, instead of failing on
        // every page.
        ASSERT_GT(container.size(), 1000u) << model;
        for (int dpi : {75, 100}) {
            for (auto [name, family] :
                 {std::pair{"text-page", 0x1000}, std::pair{"text-page-cream", 0x1000}, std::pair{"photos", 0x3000}}) {
                SCOPED_TRACE(std::string(model) + " " + name + " at " + std::to_string(dpi));
                const std::uint16_t t8 = recogniseThroughPlugIn(scenePage(name, 8, 10.5, dpi), dpi, container);
                // Only the top four bits, the family, are compared; the lower bits may differ
                // between models and resolutions.
                EXPECT_EQ(t8 & 0xF000, family);
                const std::uint16_t t16 =
                    recogniseThroughPlugIn(scenePage(name, 8, 10.5, dpi, Form::Bits16L), dpi, container);
                EXPECT_EQ(t16 & 0xF000, family);
            }
        }
    }
}

// Stricter than the family check: the whole type must match. The 8-bit answer is the reference, so
// no expected value is fixed for any page, halftone included.
TEST(RacsStadPages, FormsDecideAlike) {
    const Bytes container = readFile(std::string(QL_MODELS_BUILD_DIR) + "/sim-ccd2/sim-ccd2.ipp");
    for (const char* name : {"text-page", "photos", "halftone"}) {
        SCOPED_TRACE(name);
        const std::uint16_t t8 = recogniseDirect(scenePage(name, 8, 10.5, 75), 75, 1, container);
        EXPECT_EQ(recogniseDirect(scenePage(name, 8, 10.5, 75, Form::Bits16L), 75, 1, container), t8);
        EXPECT_EQ(recogniseDirect(scenePage(name, 8, 10.5, 75, Form::Bits16B), 75, 2, container), t8);
    }
}

}  // namespace
