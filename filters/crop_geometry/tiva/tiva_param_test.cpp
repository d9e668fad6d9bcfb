// The parameter reader and writer on containers from the writer: every code, the bounded walks,
// the keys, and a round trip.
#include <gtest/gtest.h>

#include <map>

#include "filters/crop_geometry/tiva/testing/tiva_fixture.h"

namespace {

using namespace tiva_testing;

// Reads with the fixture's defaults, so that a test names just what it varies. The container is a
// mutable reference because reading and writing share one signature.
std::uint8_t read(std::vector<std::uint8_t>& c, Lune2ParamRecord& r, std::uint16_t type = kMode1Type,
                  std::int32_t dpi = kDpi, std::uint16_t level = 1, const char* key = kKey) {
    return Lune2Param(&r, dpi, level, type, key, c.data(), static_cast<std::int32_t>(c.size()), tiva::kRead);
}

TEST(TivaParam, ReadsEachModeOfTheContainer) {
    std::vector<std::uint8_t> c = container(source({}, {}, "15/10"));
    Lune2ParamRecord r{};
    ASSERT_EQ(read(c, r), 0);
    EXPECT_EQ(r.mode, 1);
    EXPECT_EQ(r.nearDistance, 1);
    EXPECT_EQ(r.farDistance, 2);
    EXPECT_EQ(r.edgeThreshold, 90);
    EXPECT_EQ(r.clusterStep[1], 24);
    EXPECT_EQ(r.clusterPercent, 50);
    EXPECT_DOUBLE_EQ(r.medianRadius, 2.5);
    EXPECT_EQ(r.medianThreshold, 20);
    EXPECT_DOUBLE_EQ(r.clusterGamma, 1.5);
    // The radius 2.5 gives trunc(2 * 2.5 + 1) = 6 in mode 1; the same radius in mode 2 below gives
    // 2 * 2 + 1 = 5.
    EXPECT_EQ(r.windowHeight, 6u);
    ASSERT_EQ(read(c, r, kMode2Type), 0);
    EXPECT_EQ(r.mode, 2);
    EXPECT_DOUBLE_EQ(r.spotRadius, 2.5);
    EXPECT_EQ(r.darkBand, 30);
    EXPECT_EQ(r.windowHeight, 5u);
    // This group maps to mode 0, for which no mode entry is looked up and the height falls to a
    // single line.
    ASSERT_EQ(read(c, r, 0xF000), 0);
    EXPECT_EQ(r.mode, 0);
    EXPECT_EQ(r.windowHeight, 1u);
}

TEST(TivaParam, WritesTheRecordBackAndRefusesAnUnsoundOne) {
    std::vector<std::uint8_t> c = container();
    Lune2ParamRecord r{};
    ASSERT_EQ(read(c, r), 0);
    r.edgeThreshold = 300;
    // Neither this radius nor the gamma below is a whole number of tenths, so reading back tells
    // truncation from rounding: 30.7 becomes 30, not 31, and 22.5 becomes 22, not 23.
    r.medianRadius = 3.07;
    r.clusterGamma = 2.25;
    r.productValue = 0x12345678;
    auto write = [&](const Lune2ParamRecord& w) {
        return Lune2Param(const_cast<Lune2ParamRecord*>(&w), kDpi, 1, kMode1Type, kKey, c.data(),
                          static_cast<std::int32_t>(c.size()), tiva::kWrite);
    };
    ASSERT_EQ(write(r), 0);
    Lune2ParamRecord back{};
    ASSERT_EQ(read(c, back), 0);
    EXPECT_EQ(back.edgeThreshold, 300);
    EXPECT_DOUBLE_EQ(back.medianRadius, 3.0);  // stored in tenths, truncated
    EXPECT_DOUBLE_EQ(back.clusterGamma, 2.2);  // 22 / 10
    EXPECT_EQ(back.productValue, 0x12345678u);
    // Taken after the good write: both refused writes below must leave every byte as it is, which
    // holds because the record is checked before the first store.
    const std::vector<std::uint8_t> before = c;
    Lune2ParamRecord bad = r;
    bad.clusterStep[0] = 0;  // a 257-entry range table
    EXPECT_EQ(write(bad), kLuneBadRecord);
    bad = r;
    bad.farDistance = 0;  // below nearDistance
    EXPECT_EQ(write(bad), kLuneBadRecord);
    EXPECT_EQ(c, before);
}

// Codes of the reader's own checks, each from the writer's source.
TEST(TivaParam, RefusesEveryMalformedSubBlock) {
    using Change = void (*)(cf::Dictionary&, Mode1&, Mode2&);
    // `change` may edit the dictionary or the mode entries; `type` picks the document type and
    // with it the mode table that the read reaches.
    struct Case {
        const char* name;
        Change change;
        std::uint16_t type;
        std::uint8_t code;
    } cases[] = {
        {"resolution not listed",
         [](cf::Dictionary& d, Mode1&, Mode2&) { d.set("Resolutions", cf::Value(bytesOf({300}))); }, kMode1Type,
         kLuneResolutionNotListed},
        {"no document group", [](cf::Dictionary& d, Mode1&, Mode2&) { d.set("DocumentTypes", cf::Value(cf::Array())); },
         kMode1Type, kLuneBadDocumentType},
        {"no mode-1 entry", [](cf::Dictionary&, Mode1& m, Mode2&) { m.level = 2; }, kMode1Type, kLuneBadSubBlock},
        {"no mode-2 entry", [](cf::Dictionary&, Mode1&, Mode2& m) { m.resolution = 600; }, kMode2Type,
         kLuneBadSubBlock},
        {"near beyond far", [](cf::Dictionary&, Mode1& m, Mode2&) { m.nearD = 3; }, kMode1Type, kLuneBadSubBlock},
        {"far beyond 32", [](cf::Dictionary&, Mode1& m, Mode2&) { m.farD = 33; }, kMode1Type, kLuneBadSubBlock},
        {"edge threshold beyond 765", [](cf::Dictionary&, Mode1& m, Mode2&) { m.edge = 766; }, kMode1Type,
         kLuneBadSubBlock},
        {"cluster percent beyond 100", [](cf::Dictionary&, Mode1& m, Mode2&) { m.percent = 101; }, kMode1Type,
         kLuneBadSubBlock},
        {"median radius below 0.5", [](cf::Dictionary&, Mode1& m, Mode2&) { m.radius = 4; }, kMode1Type,
         kLuneBadSubBlock},
        {"median radius beyond 32", [](cf::Dictionary&, Mode1& m, Mode2&) { m.radius = 321; }, kMode1Type,
         kLuneBadSubBlock},
        {"cluster step 0", [](cf::Dictionary&, Mode1& m, Mode2&) { m.step = 0; }, kMode1Type, kLuneBadSubBlock},
        {"gamma over 0", [](cf::Dictionary& d, Mode1&, Mode2&) { d.set("ClusterGamma", "10/0"); }, kMode1Type,
         kLuneBadSubBlock},
        {"gamma beyond 4", [](cf::Dictionary& d, Mode1&, Mode2&) { d.set("ClusterGamma", "41/10"); }, kMode1Type,
         kLuneBadSubBlock},
        {"spot radius beyond 32", [](cf::Dictionary&, Mode1&, Mode2& m) { m.radius = 321; }, kMode2Type,
         kLuneBadSubBlock},
        {"bright band beyond contrast", [](cf::Dictionary&, Mode1&, Mode2& m) { m.bright[1] = 41; }, kMode2Type,
         kLuneBadSubBlock},
        {"dark repair beyond band", [](cf::Dictionary&, Mode1&, Mode2& m) { m.dark[2] = 31; }, kMode2Type,
         kLuneBadSubBlock},
        {"dark percent beyond 100", [](cf::Dictionary&, Mode1&, Mode2& m) { m.dark[3] = 101; }, kMode2Type,
         kLuneBadSubBlock},
        {"unknown mode",
         [](cf::Dictionary& d, Mode1&, Mode2&) {
             // Replaces the document types by a single entry whose mode is none of 0, 1 and 2,
             // which the reader refuses after the mode-1 table has been walked.
             cf::Array t;
             cf::Dictionary e;
             e.set("Group", 0x1000);
             e.set("Mode", 3);
             t.push_back(cf::Value(e));
             d.set("DocumentTypes", cf::Value(t));
         },
         kMode1Type, kLuneBadSubBlock},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Mode1 m1;
        Mode2 m2;
        // The change first reaches the entries, then the source built from them.
        cf::Dictionary scratch = source();
        // This run is for the edits to m1 and m2, which source() needs before it builds;
        // dictionary edits made here are thrown away with `scratch`.
        k.change(scratch, m1, m2);
        cf::Dictionary d = source(m1, m2);
        // Runs again for the dictionary edits. The changes assign fixed values instead of
        // adjusting them, so the second run does nothing further to m1 and m2.
        k.change(d, m1, m2);
        std::vector<std::uint8_t> c = container(d);
        // Without this stop, a container that was never built would show up below as a misleading
        // kLuneNoContainer.
        ASSERT_FALSE(c.empty());
        Lune2ParamRecord r{};
        EXPECT_EQ(read(c, r, k.type), k.code);
    }
    // The last matching document entry counts.
    cf::Dictionary d = source();
    cf::Array types = d.get("DocumentTypes").array();
    cf::Dictionary later;
    later.set("Group", 0x1000);
    later.set("Mode", 2);
    // `types` is not set back into `d`, so the test relies on it sharing the dictionary's own
    // array.
    types.push_back(cf::Value(later));
    std::vector<std::uint8_t> c = container(d);
    Lune2ParamRecord r{};
    ASSERT_EQ(read(c, r), 0);
    EXPECT_EQ(r.mode, 2);
}

// Counts that run past the sub-block, and the container's frame from the writer's variants.
TEST(TivaParam, BoundsEveryWalkAndEveryCount) {
    const std::vector<std::uint8_t> sub = subBlock(source());
    ipp::Layout layout;
    const std::vector<std::uint8_t> good = ipp::build(containerSource(sub), &layout);
    const std::uint64_t at = layout.subBlock[0][0];
    // Offsets of the counts: R at 32, then each table's header.
    const std::uint64_t countR = at + 32;
    // These offsets follow the fixture's default source: two resolutions, five document types and
    // one mode-1 entry of 32 bytes. From the sub-block's start the counts lie at 32, 80, 176 and
    // 224, and an entry added to the fixture moves those behind it.
    const std::uint64_t countD = at + 48 + 2 * 16;
    const std::uint64_t countM1 = countD + 16 + 5 * 16;
    const std::uint64_t countM2 = countM1 + 16 + 32;
    for (std::uint64_t count : {countR, countD, countM1, countM2}) {
        // 64 entries take at least 1024 bytes, more than this sub-block holds. 0x10000000 times 16
        // is 2^32, which a 32-bit product would wrap to 0 and accept.
        for (std::uint32_t value : {0x40u, 0x10000000u, 0xFFFFFFFFu}) {
            std::vector<std::uint8_t> c = good;
            Set32i(c.data() + count, value);
            Lune2ParamRecord r{};
            // Read in mode 2, since only that mode walks all four tables; a mode-1 read would not
            // reach the last count.
            EXPECT_EQ(read(c, r, kMode2Type), kLuneBadSubBlock) << count - at << " " << value;
        }
    }
    // Module and product walks.
    struct Patch {
        // Offsets count from the container's start, and each patch replaces one 32-bit field. A
        // size of 0xFFFFFFF0 added to an offset would wrap in 32 bits, which is why the range
        // check subtracts instead.
        const char* name;
        std::uint64_t offset;
        std::uint32_t value;
        std::uint8_t code;
    } patches[] = {
        {"module count past the container", 16, 0x10000000u, kLuneBadModuleSize},
        {"module block past the container", layout.moduleEntry[0] + 8, 0x7FFFFFFF, kLuneBadModuleSize},
        {"module block wrapping", layout.moduleEntry[0] + 12, 0xFFFFFFF0u, kLuneBadModuleSize},
        {"module reserved bytes", layout.moduleEntry[0] + 4, 1, kLuneNoModule},
        {"product count past the block", layout.moduleBlock[0] + 16, 0x1000000u, kLuneBadSubBlockSize},
        {"sub-block past the block", layout.productEntry[0][0] + 24, 0x7FFFFFFF, kLuneBadSubBlockSize},
        {"sub-block wrapping", layout.productEntry[0][0] + 28, 0xFFFFFFF0u, kLuneBadSubBlockSize},
        {"product reserved bytes", layout.productEntry[0][0] + 20, 1, kLuneNoProduct},
    };
    for (const Patch& p : patches) {
        SCOPED_TRACE(p.name);
        std::vector<std::uint8_t> c = good;
        Set32i(c.data() + p.offset, p.value);
        Lune2ParamRecord r{};
        EXPECT_EQ(read(c, r), p.code);
    }
    // The writer's variants of the frame, with this reader's codes where its walk differs from
    // the shared searches.
    const std::map<std::string, std::uint8_t> own = {
        {"shorter than its header", kLuneNoContainer},
        {"module directory past the end", kLuneBadModuleSize},
        {"foreign module one byte past the end", 0},  // only its own module's entry is walked
        {"foreign module wrapping", 0},
        {"module shorter than its header", kLuneBadModuleSize},
        {"product directory past the block", kLuneBadSubBlockSize},
        {"foreign product one byte past the block", 0},
        {"foreign product wrapping", 0},
        {"sub-block cut to its frame", kLuneBadSubBlock},
        {"other sub-id only", 0},  // this reader keys on the product alone
    };
    const auto variants = ipp::malformedVariants(containerSource(sub), kTivaModuleId);
    // Keeps the loop from passing on an empty or shrunken list.
    ASSERT_GT(variants.size(), 20u);
    for (const ipp::Variant& v : variants) {
        SCOPED_TRACE(v.name);
        std::vector<std::uint8_t> c = v.bytes;
        const auto o = own.find(v.name);
        // A code in `own` takes precedence over the writer's. The lookup goes by name, so a
        // variant renamed in the writer falls back to the writer's code.
        const std::uint8_t want = o != own.end() ? o->second : static_cast<std::uint8_t>(v.expected);
        Lune2ParamRecord r{};
        EXPECT_EQ(read(c, r), want);
        // A return of 0 alone would not show that the walk settled on the right entry, so accepted
        // variants must also yield the expected mode.
        if (want == 0) {
            EXPECT_EQ(r.mode, 1) << "the first product and module win";
        }
    }
    // The key is the blank-padded model key; a NUL-padded one is another key.
    std::vector<std::uint8_t> c = good;
    Lune2ParamRecord r{};
    // The comparison ends where the short key has its NUL and the stored one a blank, so eight
    // equal characters do not suffice.
    EXPECT_EQ(read(c, r, kMode1Type, kDpi, 1, "SIM-CCD2"), kLuneNoProduct);
    EXPECT_EQ(Lune2Param(&r, kDpi, 1, kMode1Type, kKey, nullptr, 0, tiva::kRead), kLuneNoContainer);
    // One byte short is enough: the header's total size must equal the given length exactly, which
    // is tested before any directory entry is read.
    EXPECT_EQ(Lune2Param(&r, kDpi, 1, kMode1Type, kKey, c.data(), static_cast<std::int32_t>(c.size() - 1), tiva::kRead),
              kLuneBadLength);
}

}  // namespace
