// The container readers: the sub-block search, the gamma loaders, the masking and winding readers,
// and every reader against corrupt containers.
#include <gtest/gtest.h>

#include <cmath>

#include "filters/tone_colour/racs/racs_params.h"
#include "filters/tone_colour/racs/testing/racs_testing.h"

using namespace racs_testing;

namespace {

// Builds one table description with the keys encodeGamma reads. The defaults give 65536 two-byte
// entries, the size a 16-bit request needs; pass 1 and 256 for an 8-bit table.
cf::Dictionary gammaTable(const char* letter, int variant, double gamma, int bytes = 2, int entries = 65536) {
    cf::Dictionary d;
    d.set("Letter", std::string(letter));
    d.set("Variant", std::int64_t{variant});
    d.set("Gamma", gamma);
    d.set("BytesPerEntry", std::int64_t{bytes});
    d.set("Entries", std::int64_t{entries});
    return d;
}

// The Tag picks the encoder, and the order of the tables becomes the order of the descriptors in
// the sub-block.
cf::Dictionary gammaSource(std::initializer_list<cf::Dictionary> tables) {
    cf::Dictionary d;
    d.set("Tag", std::string(racs::kGammaSourceTag));
    cf::Array a;
    for (const cf::Dictionary& t : tables) a.push_back(cf::Value(t));
    d.set("Tables", a);
    return d;
}

// One matrix of type 1 whose rows each add up to the divisor: 1180 - 120 - 36, -80 + 1160 - 56 and
// -20 - 140 + 1184 are all 1024. After division each row therefore sums to one. Letter "3" means
// three values a row, and the tests below depend on these numbers.
cf::Dictionary maskingSource() {
    cf::Dictionary m;
    m.set("Type", std::int64_t{1});
    m.set("Letter", std::string("3"));
    m.set("Kind", std::int64_t{0x303});
    m.set("Normalization", std::int64_t{0x210});
    m.set("Divisor", std::int64_t{1024});
    cf::Array rows;
    rows.push_back(cf::Value(ints({1180, -120, -36})));
    rows.push_back(cf::Value(ints({-80, 1160, -56})));
    rows.push_back(cf::Value(ints({-20, -140, 1184})));
    m.set("Rows", rows);
    cf::Array list;
    list.push_back(cf::Value(m));
    cf::Dictionary d;
    d.set("Tag", std::string(racs::kMaskingSourceTag));
    d.set("Extras", std::int64_t{0});  // the six extra values become 1024 / divisor
    d.set("Matrices", list);
    return d;
}

// Count is stored apart from the three points, so a caller can make a profile that claims more
// points than it has. With 16 it passes the encoder but exceeds the reader's limit of 15.
cf::Dictionary windingSource(std::int64_t count) {
    cf::Dictionary p;
    cf::Array points;
    points.push_back(cf::Value(ints({0, 0})));
    points.push_back(cf::Value(ints({128, 140})));
    points.push_back(cf::Value(ints({255, 255})));
    p.set("Points", points);
    p.set("Count", count);
    cf::Array list;
    list.push_back(cf::Value(p));
    cf::Dictionary d;
    d.set("Tag", std::string(racs::kWindingSourceTag));
    d.set("Profiles", list);
    return d;
}

// Every module the readers take, for sub-id 0.
std::vector<SubBlockEntry> allModules(std::int64_t windingCount = 3) {
    // Every letter has its own gamma, so a table read into the wrong plane shows up. Only R has a
    // variant 1; asking for it with three tables forces G and B back to variant 0. The analyser's
    // block sits under sub-id 0x1080, not 0, so searches for it must pass that value.
    return {{racs::kModuleCopyGamma, 0,
             gammaSource({gammaTable("R", 0, 1.8), gammaTable("G", 0, 1.6), gammaTable("B", 0, 1.4),
                          gammaTable("M", 0, 2.0, 1, 256), gammaTable("R", 1, 2.2)})},
            {racs::kModuleMasking, 0, maskingSource()},
            {racs::kModuleWinding, 0, windingSource(windingCount)},
            {racs::kModuleSTAD, 0x1080, stadShort("4/1", {"-5/100", "-30/100", "-50/100", "-4/1", "-12/1"})}};
}

// Three 16-bit tables in R, G, B order, with a buffer size that is exactly enough: 3 * 65536 * 2 =
// 393216 bytes. Any smaller size is refused with 41.
tagL2BG_GAMMA_REQUEST rgbRequest(std::uint16_t copyType, std::uint16_t format = 8) {
    return {format, 0, copyType, 3, 1, 16, 16, 3 * 65536 * 2};
}

// The expected 16-bit entry, by the same rounding as gammaTableFromSource (add one half, then
// floor). Both must change together, since the tests compare for equality.
std::uint16_t gammaEntry(double g, std::uint32_t i) {
    return static_cast<std::uint16_t>(std::floor(65535 * std::pow(i / 65535.0, 1 / g) + 0.5));
}

// The size passed in and the size field inside the container must be equal. The test breaks the
// match from both sides: one byte less in the argument, then one more in the field.
TEST(RacsSeek, SizeFieldOneByteOffGives210) {
    Bytes c = containerOf(allModules());
    std::uint32_t entry = 0, size = 0, place = 0;
    ASSERT_EQ(
        SeekImageProcessingSubParameterBlock(racs::kModuleSTAD, "", 0x1080, c.size(), c.data(), &entry, &size, &place),
        0u);
    // 768 is the short form of the analyser's block, and the place returned is an offset into the
    // container, so the block's first word can be read straight from there.
    EXPECT_EQ(size, 768u);
    EXPECT_EQ(racs::ConvertIntelDWORDtoDWORD(c.data() + place), 3u);
    EXPECT_EQ(SeekImageProcessingSubParameterBlock(racs::kModuleSTAD, "", 0x1080, c.size() - 1, c.data(), &entry, &size,
                                                   &place),
              210u);
    const std::uint32_t field = racs::ConvertIntelDWORDtoDWORD(c.data() + 12);
    // Done last because it damages the container for every later search in this test.
    Set32i(c.data() + 12, field + 1);
    EXPECT_EQ(
        SeekImageProcessingSubParameterBlock(racs::kModuleSTAD, "", 0x1080, c.size(), c.data(), &entry, &size, &place),
        210u);
}

// Three different misses: no module with that id (211), a module without an entry for that sub-id
// (214), and an empty container (210). The last passes a null pointer with size 0, so the size
// check has to come before any read.
TEST(RacsSeek, MissingPiecesGiveTheirCodes) {
    const Bytes c = containerOf(allModules());
    std::uint32_t e = 0, s = 0, p = 0;
    EXPECT_EQ(SeekImageProcessingSubParameterBlock(0x10900, "", 0, c.size(), c.data(), &e, &s, &p), 211u);
    EXPECT_EQ(SeekImageProcessingSubParameterBlock(racs::kModuleSTAD, "", 0x2000, c.size(), c.data(), &e, &s, &p),
              214u);
    EXPECT_EQ(SeekImageProcessingSubParameterBlock(racs::kModuleSTAD, "", 0, 0, nullptr, &e, &s, &p), 210u);
}

// The table is computed, not loaded: the call passes no container at all. With 8 input bits there
// are 256 entries, and three tables of two bytes each make 3 * 256 * 2 = 1536 bytes.
TEST(RacsGamma, SecondBaseGammaIsARamp) {
    const tagL2BG_GAMMA_REQUEST r{0, 0x1000, 0, 3, 1, 8, 16, 1536};
    tagL2BG_GAMMA_INFO info{};
    std::uint32_t written = 0;
    std::vector<std::uint16_t> out(3 * 256);
    ASSERT_EQ(GetSecondBaseGammaLUT("", &r, &info, &written, out.data(), 0, nullptr), 0);
    EXPECT_EQ(written, 1536u);
    EXPECT_EQ(info.bytesPerEntry, 2u);
    EXPECT_EQ(info.entryCount, 256u);
    EXPECT_EQ(info.tableCount, 3u);
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(out[t * 256 + 0], 0);
        // An even ramp from 0 to 65535 over 256 entries rises by 65535 / 255 = 257 a step.
        EXPECT_EQ(out[t * 256 + 1], 257);
        EXPECT_EQ(out[t * 256 + 255], 65535);
    }
}

// Order 6 must place blue (1.4) first, green (1.6) second and red (1.8) last. The request names
// the order of the output planes; the container keeps its tables as R, G, B.
TEST(RacsGamma, CopyGammaReadsTablesInChannelOrder) {
    const Bytes c = containerOf(allModules());
    std::vector<std::uint16_t> out(3 * 65536);
    tagL2BG_GAMMA_INFO info{};
    std::uint32_t written = 0;
    tagL2BG_GAMMA_REQUEST r = rgbRequest(0);
    r.channelOrder = 6;  // B, G, R
    ASSERT_EQ(GetCopyGammaLUT("", &r, &info, &written, out.data(), c.size(), c.data()), 0);
    EXPECT_EQ(written, 3u * 65536 * 2);
    EXPECT_EQ(info.variant, 0u);
    // The first and last entries are left out because 0 and 65535 come out the same for any gamma,
    // so they could not tell the tables apart.
    for (std::uint32_t i : {1u, 1000u, 30000u, 65534u}) {
        EXPECT_EQ(out[i], gammaEntry(1.4, i));
        EXPECT_EQ(out[65536 + i], gammaEntry(1.6, i));
        EXPECT_EQ(out[2 * 65536 + i], gammaEntry(1.8, i));
    }
    // One 8-bit table: the 'M' letter.
    const tagL2BG_GAMMA_REQUEST mono{0, 0, 0, 1, 0, 8, 8, 256};
    // The request leaves the channel order at 0, which is accepted when only one table is wanted.
    // Entry 64 with gamma 2.0 is 255 * sqrt(64 / 255) = 127.75, rounded to 128.
    std::vector<std::uint8_t> m(256);
    ASSERT_EQ(GetCopyGammaLUT("", &mono, &info, &written, m.data(), c.size(), c.data()), 0);
    EXPECT_EQ(m[255], 255);
    EXPECT_EQ(m[64], static_cast<std::uint8_t>(std::floor(255 * std::pow(64 / 255.0, 0.5) + 0.5)));
}

// Variant 3 exists for no letter. Format 9 then delivers variant 0 and says so with 130, format 8
// delivers it with a plain 0, and format 0 refuses with 80.
TEST(RacsGamma, FallbackToVariant0ByFormat) {
    const Bytes c = containerOf(allModules());
    std::vector<std::uint16_t> out(3 * 65536);
    tagL2BG_GAMMA_INFO info{};
    std::uint32_t written = 0;
    struct Case {
        std::uint16_t format;
        std::uint16_t copyType;
        std::uint8_t result;
    } cases[] = {{9, 3, 130}, {8, 3, 0}, {0, 3, 80}, {8, 1, 0}};
    for (const Case& k : cases) {
        // Puts format and copy type into one number for the failure message: format 9 with copy
        // type 3 shows as 903.
        SCOPED_TRACE(k.format * 100 + k.copyType);
        tagL2BG_GAMMA_REQUEST r = rgbRequest(k.copyType, k.format);
        // Order 3 makes R the second plane, so its variant 1 table (gamma 2.2) is looked for from
        // entry 65536 on.
        if (k.copyType == 1) r.channelOrder = 3;  // G, R, B: only R has a variant 1
        const std::uint8_t got = GetCopyGammaLUT("", &r, &info, &written, out.data(), c.size(), c.data());
        if (k.copyType == 1) {
            EXPECT_EQ(got, 0);  // G and B fall back silently
            EXPECT_EQ(out[65536 + 1000], gammaEntry(2.2, 1000));
            continue;
        }
        EXPECT_EQ(got, k.result);
        // With code 80 no table was found, so neither the variant nor the output is looked at.
        if (k.result == 130 || k.result == 0) {
            EXPECT_EQ(info.variant, 0u);
            EXPECT_EQ(out[1000], gammaEntry(1.8, 1000));
        }
    }
}

// Each case spoils one field and leaves the others valid, so the code that comes back shows which
// check refused the request. The last case is a single byte short of the 393216 needed.
TEST(RacsGamma, RequestValidationInOrder) {
    struct Case {
        const char* name;
        tagL2BG_GAMMA_REQUEST r;
        std::uint8_t code;
    } cases[] = {
        {"format", {7, 0, 0, 3, 1, 16, 16, 393216}, 37},
        {"document type", {8, 0x4000, 0, 3, 1, 16, 16, 393216}, 34},
        {"copy type", {8, 0, 4, 3, 1, 16, 16, 393216}, 36},
        {"channel order", {8, 0, 0, 3, 7, 16, 16, 393216}, 16},
        {"table count", {8, 0, 0, 2, 1, 16, 16, 393216}, 31},
        {"input bits", {8, 0, 0, 3, 1, 10, 16, 393216}, 28},
        {"output bits", {8, 0, 0, 3, 1, 16, 9, 393216}, 29},
        {"one byte short", {8, 0, 0, 3, 1, 16, 16, 393215}, 41},
    };
    const Bytes c = containerOf(allModules());
    std::vector<std::uint16_t> out(3 * 65536);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Filled with sevens so that the zeros checked below can only come from the reader
        // clearing the structure on failure.
        tagL2BG_GAMMA_INFO info{7, 7, 7, 7, 7};
        std::uint32_t written = 9;
        EXPECT_EQ(GetCopyGammaLUT("", &k.r, &info, &written, out.data(), c.size(), c.data()), k.code);
        EXPECT_EQ(info.bytesPerEntry, 0u);
        EXPECT_EQ(info.entryCount, 0u);
        EXPECT_EQ(info.tableCount, 0u);
        if (k.r.copyType != 0) continue;  // the base gamma asks for variant 0 whatever the request says
        info = {7, 7, 7, 7, 7};
        // The base gamma must refuse the same requests with the same codes. It gets no container
        // here, so the answer has to come from the request alone.
        EXPECT_EQ(GetSecondBaseGammaLUT("", &k.r, &info, &written, out.data(), 0, nullptr), k.code);
        EXPECT_EQ(info.tableCount, 0u);
    }
}

// Runs the same stored 3-column matrix through both output kinds. 0x303 gives 3 * 3 doubles (72
// bytes) and 0x304 gives 3 * 4 (96 bytes), so a buffer of 24 * 4 bytes is enough for either.
TEST(RacsMasking, Normalization0x210MakesEachRowSumOne) {
    const Bytes c = containerOf(allModules());
    for (std::uint16_t kind : {std::uint16_t{0x303}, std::uint16_t{0x304}}) {
        SCOPED_TRACE(kind);
        const ColorMaskingRequest r{8, 0, 0, 1, kind, 0x210, 24 * 4};
        ColorMaskingInfo info{};
        std::uint32_t bytes = 0;
        double m[12] = {};
        ASSERT_EQ(GetColorMaskingMatrix("", &r, &info, &bytes, m, c.size(), c.data()), 0);
        const int cols = kind == 0x303 ? 3 : 4;
        EXPECT_EQ(bytes, 24u * cols);
        EXPECT_EQ(info.normalization, 0x210);
        for (int row = 0; row < 3; ++row) {
            double positive = 0;
            for (int k = 0; k < 3; ++k) positive += m[row * cols + k] > 0 ? m[row * cols + k] : 0;
            // When a row sums to one, its positive part exceeds one by the size of its negative
            // part, and the row offset has to cancel that. For the first row over 1024 this is
            // 1180 / 1024 = 1.152 and -156 / 1024 = -0.152.
            EXPECT_NEAR((positive + info.rowOffset[row]) * 1.0, 1.0, 1e-12);
            // A loose check: the mean diagonal over 1024 is about 1.147, so the scale must lie
            // between about 0.83 and 0.92. The tolerance is there because the three diagonals
            // differ from their mean.
            EXPECT_NEAR(info.rowScale[row] * (1180 + 1160 + 1184) / 3.0 / 1024, 1.0, 0.05);
            // The stored matrix has no fourth column, so the reader must fill it with zeros.
            if (cols == 4) {
                EXPECT_EQ(m[row * 4 + 3], 0.0);
            }
        }
        EXPECT_DOUBLE_EQ(info.extra[0], 1.0);
    }
}

// Failures come in two groups. A request that fails validation leaves the matrix untouched and
// resets the info to its defaults; a valid request whose data cannot be found writes an identity
// matrix, so the output can still be applied.
TEST(RacsMasking, ErrorsGiveDefaultsOrIdentity) {
    const Bytes c = containerOf(allModules());
    double m[9];
    // Five appears in neither the identity nor the stored matrix, so finding it afterwards proves
    // that nothing was written.
    std::fill(std::begin(m), std::end(m), 5.0);
    ColorMaskingInfo info{};
    std::uint32_t bytes = 0;
    // A validation error leaves the matrix alone.
    const ColorMaskingRequest badType{8, 0, 0, 6, 0x303, 0, 72};
    EXPECT_EQ(GetColorMaskingMatrix("", &badType, &info, &bytes, m, c.size(), c.data()), 38);
    EXPECT_EQ(m[0], 5.0);
    EXPECT_EQ(info.documentType, 0xF000);
    EXPECT_EQ(info.variant, 15);
    // A read error (no product for 0x1000) gives the identity.
    const ColorMaskingRequest missing{8, 0x1000, 0, 1, 0x303, 0, 72};
    EXPECT_EQ(GetColorMaskingMatrix("", &missing, &info, &bytes, m, c.size(), c.data()), 214);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], identity[i]);
    // After a read error the info describes the identity that was delivered: the requested kind
    // and document type, not the defaults seen above.
    EXPECT_EQ(info.matrixKind, 0x303);
    EXPECT_EQ(info.documentType, 0x1000);
    EXPECT_EQ(bytes, 72u);
    // No matrix of type 2.
    const ColorMaskingRequest noType{8, 0, 0, 2, 0x303, 0, 72};
    EXPECT_EQ(GetColorMaskingMatrix("", &noType, &info, &bytes, m, c.size(), c.data()), 83);
    EXPECT_EQ(m[4], 1.0);
}

// A good profile first, then two ways to get 41: a stored count above 15 and a buffer one byte
// under the 128-byte profile.
TEST(RacsWinding, ProfileAndItsFailures) {
    WindingCurveProfile p{};
    std::uint16_t status[2] = {};
    std::uint32_t size = 0;
    const WindingCurveRequest r{8, 0, 0, 0, 128};
    {
        const Bytes c = containerOf(allModules());
        ASSERT_EQ(GetWindingCurveProfile("", &r, status, &size, &p, c.size(), c.data()), 0);
        EXPECT_EQ(p.pointCount, 3u);
        EXPECT_EQ(p.points[1].x, 128u);
        EXPECT_EQ(p.points[1].y, 140u);
        EXPECT_EQ(status[0], 0);
        EXPECT_EQ(status[1], 0);
    }
    // Here the container claims 16 points while holding three. The reader must refuse by the count
    // and must not walk past the profile's 15 slots.
    const Bytes c = containerOf(allModules(16));
    EXPECT_EQ(GetWindingCurveProfile("", &r, status, &size, &p, c.size(), c.data()), 41);
    // The fallback is a two-point profile, not an empty one, and the size is still reported as
    // 128. The status pair takes the same 0xF000 and 15 that the masking info shows after a
    // validation error.
    EXPECT_EQ(p.pointCount, 2u);
    EXPECT_EQ(p.value, 0u);
    EXPECT_EQ(p.points[1].x, 0u);
    EXPECT_EQ(size, 128u);
    EXPECT_EQ(status[0], 0xF000);
    EXPECT_EQ(status[1], 15);
    const WindingCurveRequest shortBuffer{8, 0, 0, 0, 127};
    EXPECT_EQ(GetWindingCurveProfile("", &shortBuffer, status, &size, &p, c.size(), c.data()), 41);
}

// The corrupt forms from the tool: each reader answers 215 and, in an exactly sized buffer, reads
// nothing outside (the sanitizer build catches any such read).
TEST(RacsCorrupt, EveryReaderAnswers215) {
    // This call is made only to obtain the source model; its bytes are dropped, because
    // corruptVariants builds the good container again from the model.
    ipp::Source model;
    containerOf(allModules(), &model);
    for (std::uint32_t module :
         {racs::kModuleCopyGamma, racs::kModuleMasking, racs::kModuleWinding, racs::kModuleSTAD}) {
        const auto variants = racs::corruptVariants(model, module);
        // Three forms damage the product entry and apply to any module. The fourth damages the
        // descriptors, which the analyser's block does not have, so it yields just three.
        ASSERT_GE(variants.size(), 3u);
        for (const auto& v : variants) {
            SCOPED_TRACE(v.name + " of " + std::to_string(module));
            const Bytes& b = v.bytes;
            std::uint8_t got = 0;
            if (module == racs::kModuleCopyGamma) {
                // The requests in these branches are all valid, so the 215 can only come from the
                // damaged container and not from request checking.
                std::vector<std::uint16_t> out(3 * 65536);
                tagL2BG_GAMMA_INFO info{};
                std::uint32_t written = 0;
                const tagL2BG_GAMMA_REQUEST r = rgbRequest(0);
                got = GetCopyGammaLUT("", &r, &info, &written, out.data(), b.size(), b.data());
            } else if (module == racs::kModuleMasking) {
                const ColorMaskingRequest r{8, 0, 0, 1, 0x303, 0, 72};
                ColorMaskingInfo info{};
                std::uint32_t bytes = 0;
                double m[9];
                got = GetColorMaskingMatrix("", &r, &info, &bytes, m, b.size(), b.data());
            } else if (module == racs::kModuleWinding) {
                const WindingCurveRequest r{8, 0, 0, 0, 128};
                WindingCurveProfile p{};
                std::uint16_t status[2];
                std::uint32_t size = 0;
                got = GetWindingCurveProfile("", &r, status, &size, &p, b.size(), b.data());
            } else {
                std::uint32_t e = 0, s = 0, p = 0;
                // The search returns 32 bits and the loaders 8. The expected 215 fits in a byte,
                // so the cast lets one comparison serve them all.
                got = static_cast<std::uint8_t>(
                    SeekImageProcessingSubParameterBlock(module, "", 0x1080, b.size(), b.data(), &e, &s, &p));
            }
            EXPECT_EQ(got, 215);
        }
    }
}

}  // namespace
