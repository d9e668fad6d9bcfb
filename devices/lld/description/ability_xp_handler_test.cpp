// The ability stream: its size and layout, the round trip, and streams that are cut or lie about
// their lengths (each read from a buffer of exactly its own size, so a read past it shows).
#include "devices/lld/description/ability_xp_handler.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Allocates with calloc because ReleaseAbilityXp gives the blocks back with free; memory from new
// would not match.
template <class T>
T* block(std::size_t n) {
    return static_cast<T*>(std::calloc(n, sizeof(T)));
}

// A record as the tables fill it: n resolutions, list k with counts[k] frames, the areas whose
// bit is set in `areas` (bit i: the i-th of platen, extended, film 2, film 1, one-sided,
// two-sided, area 39).
SCANNERABILITYXP sample(std::uint16_t n, std::array<std::uint8_t, 4> counts, unsigned areas) {
    // The caller owns the blocks of the returned record, and the tests hand it straight to
    // Released.
    SCANNERABILITYXP a{};
    std::strcpy(a.modelName, "SIM-CCD2");
    std::memcpy(a.name, "Quillora SIM-CCD2xyz", 20);  // fills the field: no terminator
    std::strcpy(a.abilityVersion, "3.8.0");
    std::strcpy(a.sensorName, "CCD2L4B");
    a.connectionKind = 2;
    a.sensorKind = 3;
    a.colourBits = 7;
    a.unitBits = 0x1B;
    a.optionBlock = block<std::uint32_t>(9);
    // All four bytes of word i equal i, so a shifted or swapped word shows up in a byte
    // comparison.
    for (std::uint32_t i = 0; i < 9; ++i) a.optionBlock[i] = 0x01010101u * i;
    a.value10 = 0x1234;
    // The same bits as the end identifier, but in a tag's value word, where they must not end the
    // stream.
    a.value11 = 0xFFFF;
    a.resolutionCount = n;
    // With n = 0 calloc may return null or a pointer to nothing; the writer sends length 0 in both
    // cases.
    a.resolutionList = block<RESOLUTION>(n);
    for (std::uint16_t i = 0; i < n; ++i) a.resolutionList[i] = {static_cast<std::uint16_t>(75 * (i + 1)), 600};
    a.filmResolution = 1200;
    a.maximumResolution = 2400;
    a.baseResolution = 9600;
    // The order defines the meaning of the bits in `areas`, and matches the order in which the
    // writer sends the areas.
    SOURCE_AREA** fields[] = {&a.platenArea,         &a.extendedPlatenArea, &a.filmArea2, &a.filmArea1,
                              &a.oneSidedFeederArea, &a.twoSidedFeederArea, &a.area39};
    // The shift binds tighter than the `&`, so this tests bit i. The index also goes into the
    // area's first member, which makes two exchanged areas compare unequal.
    for (unsigned i = 0; i < 7; ++i)
        if (areas & 1u << i) {
            *fields[i] = block<SOURCE_AREA>(1);
            **fields[i] = SOURCE_AREA{static_cast<std::int32_t>(i), -2, 81600, 112256, 3, 5, 0, 1, 0x8F, 2, 18, 0};
        }
    for (std::size_t k = 0; k < 4; ++k) {
        FILM_FRAME_INFO& list = a.frameList[k];
        list.count = counts[k];
        list.formatCount = static_cast<std::uint8_t>(k + 1);
        list.formatFlags = static_cast<std::uint16_t>(0x8001 + k);
        // A count of 0 leaves `frames` null, so the tests also cover lists that are absent.
        if (counts[k]) list.frames = block<FRAME_RECT>(counts[k]);
        for (std::uint8_t f = 0; f < counts[k]; ++f) list.frames[f] = {f, static_cast<std::int32_t>(k), 100, 200};
    }
    return a;
}

// Frees the record at the end of the scope, also when an ASSERT leaves the test early. It must not
// be copied: both copies would free the same blocks. One whose read failed holds only null
// pointers.
struct Released {
    SCANNERABILITYXP a;
    ~Released() { AbilityXPHandler::ReleaseAbilityXp(&a); }
};

std::vector<std::uint8_t> streamOf(const SCANNERABILITYXP& a) {
    std::vector<std::uint8_t> s(AbilityXPHandler::CalcTotalBufferSize(a));
    // EXPECT rather than ASSERT, since an ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(AbilityXPHandler::TranslateFromAbilitryXp(a, s.data(), s.size()));
    return s;
}

// The tags of a stream in order.
std::vector<DataTag> tagsOf(const std::vector<std::uint8_t>& s) {
    std::vector<DataTag> tags;
    std::size_t at = 0;
    // Walks the stream independently of the reader. Only types 2 and 3 and 4-byte integers have
    // data behind the tag; an inline integer moves on by just the 8 bytes.
    while (at + 8 <= s.size()) {
        DataTag t;
        std::memcpy(&t, s.data() + at, 8);
        tags.push_back(t);
        at += 8;
        if (t.identifier == kDataTagEnd) break;
        if (t.type == kTagBytes || t.type == kTagPointer) at += t.length;
        if (t.type == kTagInteger && t.length == 4) at += 4;
    }
    return tags;
}

TEST(AbilityStream, SizeIsTheFormulaAndTheWriterFillsItExactly) {
    struct Case {
        std::uint16_t n;
        std::array<std::uint8_t, 4> counts;
        unsigned areas;
        int absent;
    };
    // The expected sizes are 576 + 24 + 224 - 24 = 800, then 576 - 168 = 408 for the empty record,
    // 576 + 148 + 16320 = 17044 with full lists, and 576 + 20 + 160 - 144 = 612.
    const Case cases[] = {{6, {10, 0, 4, 0}, 0x3F, 1},
                          {0, {0, 0, 0, 0}, 0, 7},
                          {37, {255, 255, 255, 255}, 0x7F, 0},
                          {5, {1, 2, 3, 4}, 0x01, 6}};
    for (const Case& c : cases) {
        Released r{sample(c.n, c.counts, c.areas)};
        const std::uint32_t m = c.counts[0] + c.counts[1] + c.counts[2] + c.counts[3];
        const std::uint32_t size = AbilityXPHandler::CalcTotalBufferSize(r.a);
        EXPECT_EQ(size, 576 + 4u * c.n + 16 * m - 24u * c.absent);
        std::vector<std::uint8_t> s = streamOf(r.a);
        // The end tag closes the stream exactly at its size: 0xFFFF, 0, 0, 0.
        const std::uint16_t end[4] = {0xFFFF, 0, 0, 0};
        EXPECT_EQ(std::memcmp(s.data() + s.size() - 8, end, 8), 0);
        EXPECT_EQ(tagsOf(s).back().identifier, kDataTagEnd);
        // One byte too few must already be refused, which shows that the capacity limit is exact.
        std::vector<std::uint8_t> small(size - 1);
        EXPECT_FALSE(AbilityXPHandler::TranslateFromAbilitryXp(r.a, small.data(), small.size()));
    }
}

TEST(AbilityStream, TagsInTheWritersOrder) {
    Released r{sample(5, {2, 0, 0, 0}, 0x6F)};  // no one-sided feeder area (bit 4)
    const std::vector<DataTag> tags = tagsOf(streamOf(r.a));
    // Index and identifier differ by one up to identifier 17 at index 16. Then 38 comes in
    // between, so 18 to 21 sit at the index of their own number, 39 at 22 and 22 at 23; the checks
    // below rely on this.
    const std::uint16_t order[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 38, 18, 19,
                                   20, 21, 39, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 0xFFFF};
    ASSERT_EQ(tags.size(), std::size(order));
    for (std::size_t i = 0; i < tags.size(); ++i) EXPECT_EQ(tags[i].identifier, order[i]) << i;
    EXPECT_EQ(tags[12].type, kTagPointer);
    EXPECT_EQ(tags[12].length, 20) << "5 resolutions";
    EXPECT_EQ(tags[20].identifier, 20);
    EXPECT_EQ(tags[20].type, kTagPointer);
    EXPECT_EQ(tags[20].length, 0) << "an absent area is a tag of length 0";
    EXPECT_EQ(tags[0].type, kTagBytes);
    EXPECT_EQ(tags[0].length, 12);
    EXPECT_EQ(tags[9].value, 0x1234) << "inline 16-bit value";
    EXPECT_EQ(tags[23].length, 32) << "two frames";
}

TEST(AbilityStream, ReadingRestoresTheRecord) {
    Released r{sample(6, {10, 0, 4, 1}, 0x6F)};
    const std::vector<std::uint8_t> s = streamOf(r.a);
    Released back{};
    ASSERT_TRUE(AbilityXPHandler::TranslateToAbilityXp(s.data(), s.size(), &back.a));
    const SCANNERABILITYXP& a = r.a;
    const SCANNERABILITYXP& b = back.a;
    // One comparison spans the four text fields, 52 bytes, and so depends on their lying next to
    // each other in this order. The next line does the same with the four one-byte fields that
    // start at connectionKind.
    EXPECT_EQ(std::memcmp(a.modelName, b.modelName, 12 + 20 + 8 + 12), 0);
    EXPECT_EQ(std::memcmp(&a.connectionKind, &b.connectionKind, 4), 0);
    EXPECT_EQ(std::memcmp(a.optionBlock, b.optionBlock, 36), 0);
    EXPECT_EQ(b.value10, a.value10);
    EXPECT_EQ(b.value11, a.value11);
    EXPECT_EQ(b.resolutionCount, a.resolutionCount);
    EXPECT_EQ(std::memcmp(a.resolutionList, b.resolutionList, 4 * a.resolutionCount), 0);
    EXPECT_EQ(b.filmResolution, a.filmResolution);
    EXPECT_EQ(b.maximumResolution, a.maximumResolution);
    EXPECT_EQ(b.baseResolution, a.baseResolution);
    EXPECT_EQ(b.oneSidedFeederArea, nullptr) << "length 0 reads back as null";
    for (auto field :
         {&SCANNERABILITYXP::platenArea, &SCANNERABILITYXP::extendedPlatenArea, &SCANNERABILITYXP::filmArea2,
          &SCANNERABILITYXP::filmArea1, &SCANNERABILITYXP::twoSidedFeederArea, &SCANNERABILITYXP::area39}) {
        ASSERT_NE(b.*field, nullptr);
        EXPECT_EQ(std::memcmp(a.*field, b.*field, 24), 0);
    }
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(b.frameList[k].count, a.frameList[k].count);
        EXPECT_EQ(b.frameList[k].formatCount, a.frameList[k].formatCount);
        EXPECT_EQ(b.frameList[k].formatFlags, a.frameList[k].formatFlags);
        // Compares only whether both are null, because the reader allocates blocks of its own;
        // list 1, with count 0, has to come back as null.
        EXPECT_EQ(b.frameList[k].frames != nullptr, a.frameList[k].frames != nullptr);
        if (a.frameList[k].count) {
            EXPECT_EQ(std::memcmp(a.frameList[k].frames, b.frameList[k].frames, 16 * a.frameList[k].count), 0);
        }
    }
    // The second overload builds a separate set of blocks, which no Released guards; hence the
    // explicit release below.
    auto byValue = AbilityXPHandler::TranslateToAbilityXp(s.data(), s.size());
    ASSERT_TRUE(byValue);
    EXPECT_EQ(byValue->resolutionCount, 6);
    AbilityXPHandler::ReleaseAbilityXp(&*byValue);
    EXPECT_EQ(byValue->platenArea, nullptr);
}

TEST(AbilityStream, EveryTruncationIsRefusedWithoutOverrun) {
    // The stream has 576 + 24 + 80 - 24 = 656 bytes, so the loop tries lengths 0 to 655. The last
    // eight of them lose the end tag or part of it.
    Released r{sample(6, {3, 0, 2, 0}, 0x3F)};
    const std::vector<std::uint8_t> s = streamOf(r.a);
    for (std::size_t n = 0; n < s.size(); ++n) {
        // The heap buffer ends where the cut stream ends, so that a memory checker can report a
        // read beyond it. For n = 0 one byte is allocated, but the reader is still told length 0.
        std::unique_ptr<std::uint8_t[]> cut(new std::uint8_t[n ? n : 1]);
        std::memcpy(cut.get(), s.data(), n);
        SCANNERABILITYXP out{};
        ASSERT_FALSE(AbilityXPHandler::TranslateToAbilityXp(cut.get(), n, &out)) << n;
        EXPECT_EQ(out.optionBlock, nullptr) << "nothing left allocated";
    }
}

// Hand-made streams: a tag, its data, the end tag.
std::vector<std::uint8_t> stream(std::initializer_list<DataTag> tags,
                                 std::initializer_list<std::vector<std::uint8_t>> data, bool end = true) {
    // Data goes to tags by position: entry i follows tag i, and an empty entry stands for a tag
    // without data. Lengths are not checked against the data, so a test can make them disagree.
    std::vector<std::uint8_t> s;
    auto d = data.begin();
    for (const DataTag& t : tags) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&t);
        s.insert(s.end(), p, p + 8);
        if (d != data.end()) {
            s.insert(s.end(), d->begin(), d->end());
            ++d;
        }
    }
    // Without the end tag a stream must be refused even if its elements are well formed.
    if (end) {
        const DataTag t{kDataTagEnd, 0, 0, 0};
        const auto* p = reinterpret_cast<const std::uint8_t*>(&t);
        s.insert(s.end(), p, p + 8);
    }
    return s;
}

TEST(AbilityStream, LengthsThatDoNotFitTheirFields) {
    // A type-2 length larger than the 12-byte field: 12 bytes copied, the rest passed over.
    std::vector<std::uint8_t> name(100, 'N');
    Released a{};
    std::vector<std::uint8_t> s = stream({{1, kTagBytes, 100, 0}, {7, kTagInteger, 1, 0x55}}, {name, {}});
    ASSERT_TRUE(AbilityXPHandler::TranslateToAbilityXp(s.data(), s.size(), &a.a));
    EXPECT_EQ(std::memcmp(a.a.modelName, name.data(), 12), 0);
    EXPECT_EQ(a.a.name[0], 0) << "the next field is untouched";
    EXPECT_EQ(a.a.colourBits, 0x55) << "the next tag is read after the whole length";

    // A type-2 length past the end of the stream.
    s = stream({{2, kTagBytes, 64, 0}}, {std::vector<std::uint8_t>(10, 'x')}, false);
    // The tag announces 64 bytes and only 10 follow, so GetData refuses before it copies.
    Released b{};
    EXPECT_FALSE(AbilityXPHandler::TranslateToAbilityXp(s.data(), s.size(), &b.a));

    // Integers keep their field's width; blocks get at least their users' size; list counts stay
    // within the bytes the list brought.
    Released c{};
    const std::uint32_t wide = 0x12345678;
    std::vector<std::uint8_t> four(reinterpret_cast<const std::uint8_t*>(&wide),
                                   reinterpret_cast<const std::uint8_t*>(&wide) + 4);
    // Count and list come in both orders here: 12 before 13, and 23 before 22. The counts 50 and 9
    // exceed what 8 and 16 bytes can hold, namely 8 / 4 = 2 resolutions and 16 / 16 = 1 frame.
    s = stream(
        {{10, kTagInteger, 4, 0},
         {5, kTagInteger, 2, 0x1FF},
         {17, kTagPointer, 4, 0},
         {9, kTagPointer, 2, 0},
         {12, kTagInteger, 2, 50},
         {13, kTagPointer, 8, 0},
         {23, kTagInteger, 1, 9},
         {22, kTagPointer, 16, 0}},
        {four, {}, {1, 2, 3, 4}, {7, 7}, {}, std::vector<std::uint8_t>(8, 1), {}, std::vector<std::uint8_t>(16, 2)});
    ASSERT_TRUE(AbilityXPHandler::TranslateToAbilityXp(s.data(), s.size(), &c.a));
    // The low half of 0x12345678. The reader narrows the value instead of copying its first two
    // bytes, so this holds in either byte order.
    EXPECT_EQ(c.a.value10, 0x5678);
    EXPECT_EQ(c.a.connectionKind, 0xFF);
    ASSERT_NE(c.a.platenArea, nullptr);
    EXPECT_EQ(c.a.platenArea->height, 0) << "a short block is zero-filled to its full size";
    // The last of the nine words, far behind the 2 bytes that were sent: the block was allocated
    // at its full 36 bytes.
    EXPECT_EQ(c.a.optionBlock[8], 0u);
    EXPECT_EQ(c.a.resolutionCount, 2) << "two entries came";
    EXPECT_EQ(c.a.frameList[0].count, 1);

    // A repeated pointer tag replaces the block; an unknown type ends the read.
    Released d{};
    // The second tag has length 0, so the block from the first is freed and the pointer stays
    // null.
    s = stream({{17, kTagPointer, 24, 0}, {17, kTagPointer, 0, 0}}, {std::vector<std::uint8_t>(24, 3), {}});
    ASSERT_TRUE(AbilityXPHandler::TranslateToAbilityXp(s.data(), s.size(), &d.a));
    EXPECT_EQ(d.a.platenArea, nullptr);
    // Type 7 is unknown, so there is no telling how much data follows; the read fails although an
    // end tag comes next.
    s = stream({{6, 7, 2, 1}}, {});
    Released e{};
    EXPECT_FALSE(AbilityXPHandler::TranslateToAbilityXp(s.data(), s.size(), &e.a));
    // An identifier of no field: its tag alone is passed over.
    s = stream({{40, kTagInteger, 1, 0}, {6, kTagInteger, 1, 2}}, {});
    // 40 is one above the highest identifier. The tag for 6 is still found because nothing follows
    // the skipped tag.
    Released f{};
    ASSERT_TRUE(AbilityXPHandler::TranslateToAbilityXp(s.data(), s.size(), &f.a));
    EXPECT_EQ(f.a.sensorKind, 2);
}

}  // namespace
