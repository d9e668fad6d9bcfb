/*
 * Checks the line stages by running them on small buffers and comparing the bytes left behind with
 * values worked out by hand or by a plain reference in the test. The tests follow the stages' own
 * order: an initialiser fills a slot, the line operation changes the buffer in place, and a
 * terminate or the slot's destructor frees the record. Tables are built by tables16 or CreateGamma
 * and handed over to the initialiser. Several 16-bit expectations are written as bytes with the
 * low byte first, so they hold on little-endian machines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "scan_module/chain/stage_filters.h"
#include "scan_module/session/error_decode.h"

namespace {

// A line buffer of 16-bit storage (2-byte aligned) seen as bytes.
struct Line {
    std::vector<std::uint16_t> storage;
    // Rounds up to whole words and adds a spare one: 6 bytes give 4 words. The spare leaves room
    // for the extra byte that packing writes. The storage starts as zeros.
    explicit Line(std::size_t bytes) : storage((bytes + 1) / 2 + 1) {}
    // Both views show the same memory, so a test can write words and read back the bytes a stage
    // packed over them.
    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(storage.data()); }
    std::uint16_t* words() { return storage.data(); }
};

// A block of three 16-bit tables, each filled by f(channel, i).
template <typename F>
SmBlock tables16(F f) {
    SmBlock b = SmAllocate(kTone16BlockBytes);
    auto* t = reinterpret_cast<std::uint16_t*>(b.get());
    // The table of channel c starts at entry c × 65536. Results of f are cut to 16 bits.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 65536; ++i) t[c * 65536 + i] = static_cast<std::uint16_t>(f(c, i));
    return b;
}

const std::uint16_t* words(const SmBlock& b) { return reinterpret_cast<const std::uint16_t*>(b.get()); }

// Covers the ends of a table, one middle entry, the byte exchange and the smallest count.
TEST(CreateGamma, EdgeTables) {
    SmBlock identity8 = CreateGamma(256, 256, 0, 1, 1.0);
    ASSERT_TRUE(identity8);
    // Entry i is about 257 × i before the shift, and 257 × i >> 8 is i for every i below 256. A
    // product that truncates to one less still gives i.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(identity8.get()[i], i);

    SmBlock g22 = CreateGamma(256, 65536, 0, 1, 2.2);
    ASSERT_TRUE(g22);
    EXPECT_EQ(words(g22)[0], 0);
    EXPECT_EQ(words(g22)[255], 65535);
    // The expected value truncates as CreateGamma does; rounding to nearest could be off by one.
    EXPECT_EQ(words(g22)[128], static_cast<std::uint16_t>(std::pow(128.0 / 255.0, 1.0 / 2.2) * 65535.0));
    EXPECT_GT(words(g22)[128], 32768) << "a gamma above 1 brightens";

    SmBlock swapped = CreateGamma(256, 65536, 1, 1, 2.2);
    // The exchanged table must hold the same curve, with 0x1234 stored as 0x3412.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(words(swapped)[i], static_cast<std::uint16_t>(words(g22)[i] << 8 | words(g22)[i] >> 8));

    // The index is divided by count - 1, which would be 0 here.
    EXPECT_FALSE(CreateGamma(1, 256, 0, 1, 1.0)) << "one entry has no slope";
}

TEST(CreateGamma, ThreeChannelsCopyTheWholeFirstTable) {
    // The 8-bit table for 16-bit input (65536 entries) and the 256-entry 16-bit table: every channel
    // is the first, entry for entry.
    SmBlock t8 = CreateGamma(65536, 256, 0, 3, 1.8);
    ASSERT_TRUE(t8);
    EXPECT_EQ(CompareTables_16_8(t8.get()), 0);
    SmBlock t16 = CreateGamma(256, 65536, 0, 3, 1.8);
    ASSERT_TRUE(t16);
    // A table of 256 16-bit entries takes 512 bytes, so the second starts at byte 512 and the
    // third at byte 1024.
    EXPECT_EQ(std::memcmp(t16.get(), t16.get() + 512, 512), 0);
    EXPECT_EQ(std::memcmp(t16.get(), t16.get() + 1024, 512), 0);
    SmBlock full = CreateGamma(65536, 65536, 0, 3, 1.8);
    EXPECT_EQ(CompareTables_16(words(full)), 0);
}

// The Part's rule entry by entry, one power each: what every table must equal, however it is made.
std::vector<std::uint8_t> referenceGamma(std::int32_t count, std::int32_t range, bool swap, std::int32_t channels,
                                         double gamma) {
    // last is a double, so i / last is no integer division. The first entry is 0 to the power e
    // and the last is 1 to the power e, which pins the ends at 0 and the full range.
    const double e = 1.0 / gamma, last = count - 1.0;
    std::vector<std::uint8_t> first;
    for (std::int32_t i = 0; i < count; ++i) {
        // For range 256 the power is scaled to 65535 and then shifted, not scaled to 255; the two
        // differ in many entries.
        if (range == 256) {
            first.push_back(
                static_cast<std::uint8_t>(static_cast<std::uint32_t>(std::pow(i / last, e) * 65535.0) >> 8));
            continue;
        }
        auto v = static_cast<std::uint16_t>(static_cast<std::uint32_t>(std::pow(i / last, e) * (range - 1.0)));
        if (swap) v = static_cast<std::uint16_t>(v << 8 | v >> 8);
        // Low byte first, as a little-endian machine stores the entry, because the caller compares
        // whole blocks as bytes.
        first.push_back(static_cast<std::uint8_t>(v & 0xFF));
        first.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    std::vector<std::uint8_t> all;
    for (std::int32_t c = 0; c < channels; ++c) all.insert(all.end(), first.begin(), first.end());
    return all;
}

TEST(CreateGamma, RepeatedRequestsInAnyOrderGiveThePlainTableEveryTime) {
    // The same curve asked again (served without computing it anew) and curves that differ in one
    // parameter only, interleaved: each is the plain table of its own parameters.
    struct Ask {
        std::int32_t count, range, swap, channels;
        double gamma;
    };
    // Neighbouring rows often differ in a single parameter, such as channels, swap or range. A
    // table remembered under too few of them would be handed out for the wrong request. The first
    // row comes back unchanged as the tenth, after other curves were asked for.
    const Ask asks[] = {{65536, 65536, 0, 3, 1 / 2.2}, {65536, 65536, 0, 1, 1 / 2.2}, {65536, 65536, 1, 1, 1 / 2.2},
                        {65536, 256, 0, 3, 1 / 2.2},   {256, 65536, 0, 1, 1 / 2.2},   {256, 65536, 0, 1, 2.2},
                        {65536, 65536, 0, 1, 2.2},     {65536, 4096, 0, 1, 1.8},      {256, 256, 0, 1, 1.0},
                        {65536, 65536, 0, 3, 1 / 2.2}, {256, 65536, 1, 3, 2.2},       {65536, 65536, 0, 1, 0.45},
                        {65536, 65536, 0, 1, 1.5},     {65536, 65536, 0, 1, 1.7},     {65536, 65536, 0, 1, 1.9},
                        {65536, 65536, 0, 1, 1 / 2.2}, {256, 65536, 0, 1, 2.2},       {65536, 256, 0, 1, 1 / 2.2}};
    // In the second round every row has been asked before, so remembered tables are checked as
    // well as new ones.
    for (int round = 0; round < 2; ++round)
        for (const Ask& a : asks) {
            SCOPED_TRACE(testing::Message() << "round " << round << ": " << a.count << " " << a.range << " " << a.swap
                                            << " " << a.channels << " " << a.gamma);
            SmBlock t = CreateGamma(a.count, a.range, a.swap, a.channels, a.gamma);
            ASSERT_TRUE(t);
            const std::vector<std::uint8_t> want = referenceGamma(a.count, a.range, a.swap != 0, a.channels, a.gamma);
            // Compares all channels, since the size of want includes the repeated tables.
            ASSERT_EQ(std::vector<std::uint8_t>(t.get(), t.get() + want.size()), want);
            // A caller may change its copy: the next request still gets the plain table.
            t.get()[0] ^= 0xFF;
        }
}

TEST(CreateGamma, AGammaThatCannotBeInvertedCountsAsOne) {
    // A request without "MonitorGamma" reads 0.0; its table is the identity, not infinite powers.
    for (double bad : {0.0, -2.2, std::numeric_limits<double>::infinity(), std::nan("")}) {
        // Used as they are, these values would spoil the curve. An infinite gamma gives exponent 0
        // and so the power 1 in each entry, and a negative one raises 0 to a negative power at
        // entry 0.
        SmBlock t = CreateGamma(65536, 65536, 0, 1, bad);
        ASSERT_TRUE(t);
        EXPECT_EQ(Check16Liner(words(t)), 0) << bad;
        std::unique_ptr<SMGammaWork> slot;
        // regamma treats such a gamma as 1.0 too, which changes nothing, so it succeeds and leaves
        // no record.
        EXPECT_EQ(regamma_initialize(slot, 4, 1, 1, bad), 0);
        EXPECT_FALSE(slot) << bad;
        // degamma must keep its record even at 1.0, because it still has to widen the line from 8
        // to 16 bits.
        EXPECT_EQ(degamma_initialize(slot, 4, 1, 1, bad), 0);
        ASSERT_TRUE(slot);
        EXPECT_FALSE(slot->table) << "degamma of 1.0 has no table";
    }
}

TEST(TableChecks, EqualTablesAndIdentity) {
    SmBlock same = tables16([](int, int i) { return 65535 - i; });
    // Differs in one place only, the last entry of the third table, where the others hold 0. A
    // comparison that stops early or skips the third table would miss it.
    SmBlock differ = tables16([](int c, int i) { return c == 2 && i == 65535 ? 1 : 65535 - i; });
    EXPECT_EQ(CompareTables_16(words(same)), 0);
    EXPECT_EQ(CompareTables_16(words(differ)), -1);
    SmBlock identity = tables16([](int, int i) { return i; });
    EXPECT_EQ(Check16Liner(words(identity)), 0);
    EXPECT_EQ(Check16Liner(words(same)), -1);

    std::vector<std::uint8_t> t8(768);
    for (int i = 0; i < 768; ++i) t8[i] = static_cast<std::uint8_t>(i % 256);
    EXPECT_EQ(CompareTables_8(t8.data()), 0);
    // Entry 767 was 255 and is the last of the third table.
    t8[767] = 0;
    EXPECT_EQ(CompareTables_8(t8.data()), -1);
    std::vector<std::uint8_t> t168(3 * 65536, 7);
    EXPECT_EQ(CompareTables_16_8(t168.data()), 0);
    // Byte 65536 is the first entry of the second table, so this tests the other end of the
    // comparison.
    t168[65536] = 8;
    EXPECT_EQ(CompareTables_16_8(t168.data()), -1);

    const std::uint16_t in[] = {0x1234, 0xff00, 0x00ff, 0xabcd, 0x8000, 0x7fff};
    // The seventh byte is a guard: 2 × 3 samples fill six bytes, and 0x5a must survive.
    std::uint8_t out[7] = {0, 0, 0, 0, 0, 0, 0x5a};
    smLineConvert16to8(in, out, 2, 3);
    const std::uint8_t expected[] = {0x12, 0xff, 0x00, 0xab, 0x80, 0x7f, 0x5a};
    EXPECT_EQ(std::memcmp(out, expected, sizeof out), 0);
}

TEST(Tone16, EqualTablesRunAsOneAndTheIdentityLeavesTheSlotNull) {
    std::unique_ptr<SMTone16Work> slot;
    // Two rules act in turn here: three equal tables first count as one, and that one is then
    // found to be the identity.
    ASSERT_EQ(tone_16_initialize(slot, tables16([](int, int i) { return i; }), 8, 1, 3, 3), 0);
    EXPECT_FALSE(slot) << "three equal identity tables";
    ASSERT_EQ(tone_16_initialize(slot, tables16([](int, int i) { return 65535 - i; }), 2, 1, 3, 3), 0);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->count, 1);
    // With one table the three pointers are the same, so the line operation can use any of them
    // for a channel.
    EXPECT_EQ(slot->green, slot->red);
    EXPECT_EQ(slot->blue, slot->red);

    // user_gamma keeps an identity.
    std::unique_ptr<SMTone16Work> user;
    // The same table that left the tone slot null must stay here, as one table.
    ASSERT_EQ(user_gamma_initialize(user, tables16([](int, int i) { return i; }), 2, 1, 3, 3), 0);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->count, 1);
    user_gamma_update_size(user.get(), 40, 50);
    EXPECT_EQ(user->width, 40);
    EXPECT_EQ(user->height, 50);

    // The slot still holds the record from above. A null block stands for failed memory and must
    // both return the error and clear that record.
    EXPECT_EQ(tone_16_initialize(slot, nullptr, 2, 1, 3, 3), kSMErrorNoMemory);
    EXPECT_FALSE(slot);
}

TEST(Tone16, ChannelsThroughTheirTables) {
    // Each channel adds its own offset, 1000, 2000 or 3000, so a sample sent through the wrong
    // table shows at once. Green 20 becomes 2020.
    auto make = [](int c, int i) { return (i + 1000 * (c + 1)) & 0xffff; };
    const struct {
        std::int32_t samples, count;
        std::vector<std::uint16_t> in, out;
    } cases[] = {
        {3, 3, {0, 0, 0, 10, 20, 30}, {1000, 2000, 3000, 1010, 2020, 3030}},
        {1, 3, {0, 10, 20}, {1000, 1010, 1020}},  // one sample: the red table
        {3, 1, {0, 0, 0, 10, 20, 30}, {1000, 1000, 1000, 1010, 1020, 1030}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<SMTone16Work> slot;
        // The width counts pixels: six values with three samples are 2 pixels, three values with
        // one sample are 3.
        const std::int32_t width = static_cast<std::int32_t>(c.in.size()) / c.samples;
        ASSERT_EQ(tone_16_initialize(slot, tables16(make), width, 1, c.samples, c.count), 0);
        Line line(c.in.size() * 2);
        std::memcpy(line.words(), c.in.data(), c.in.size() * 2);
        EXPECT_EQ(tone_16_set_and_get_line(slot.get(), line.bytes()), 1);
        EXPECT_EQ(std::vector<std::uint16_t>(line.words(), line.words() + c.out.size()), c.out)
            << c.samples << "/" << c.count;
    }
}

TEST(Tone8, TablesFor8And16BitInput) {
    SmBlock t8 = SmAllocate(kTone8BlockBytes);
    // Adding c makes the tables differ, which keeps count at 3. Blue of 0 is 255 + 2 = 257, cut to
    // 1; green of 20 is 236 and blue of 30 is 227.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) t8.get()[c * 256 + i] = static_cast<std::uint8_t>(255 - i + c);
    std::unique_ptr<SMTone8Work> tone8;
    ASSERT_EQ(tone_8_initialize(tone8, std::move(t8), 2, 1, 3, 3), 0);
    EXPECT_EQ(tone8->count, 3);
    std::uint8_t line8[] = {0, 0, 0, 10, 20, 30};
    tone_8_set_and_get_line(tone8.get(), line8);
    const std::uint8_t want8[] = {255, 0, 1, 245, 236, 227};
    EXPECT_EQ(std::memcmp(line8, want8, 6), 0);

    SmBlock t168 = SmAllocate(kTone16To8BlockBytes);
    // The high byte is exchanged with the channel number by exclusive or: 0x0200 in green gives 2
    // ^ 1 = 3, 0x8000 in green gives 0x81, and 0 in blue gives 2.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 65536; ++i) t168.get()[c * 65536 + i] = static_cast<std::uint8_t>((i >> 8) ^ c);
    std::unique_ptr<SMTone8Work> tone168;
    ASSERT_EQ(tone_16_8_initialize(tone168, std::move(t168), 2, 1, 3, 3), 0);
    Line line(12);
    const std::uint16_t in[] = {0x0100, 0x0200, 0x0300, 0xff00, 0x8000, 0x0000};
    std::memcpy(line.words(), in, sizeof in);
    tone_16_8_set_and_get_line(tone168.get(), line.bytes());
    // Six bytes come from twelve, so the results fill only the first half of the line.
    const std::uint8_t want[] = {1, 3, 1, 255, 0x81, 2};
    EXPECT_EQ(std::memcmp(line.bytes(), want, 6), 0) << "packed from the start of the line";
}

TEST(Gray, OfWhiteIs255AndItsToneIndexIs65280) {
    std::unique_ptr<SMRgbToGrayWork> gray;
    ASSERT_EQ(rgbToGray_initialize(gray, 0, 2, 1, 8, 1), 0);
    // White gives 2550 / 10 = 255. The second pixel's gray, 18, lands in byte 1, directly after
    // the first.
    std::uint8_t rgb[] = {255, 255, 255, 10, 20, 30};
    rgbToGray_set_and_get_line(gray.get(), rgb);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], (3 * 10 + 6 * 20 + 30) / 10);

    // The slot is filled already; the initialiser replaces the record. The new one has 16 bits and
    // three output samples.
    ASSERT_EQ(rgbToGray_initialize(gray, 0, 1, 1, 16, 3), 0);
    Line l16(6);
    // The weighted sum reaches 655350, so arithmetic in 16 bits would fail this check.
    l16.words()[0] = l16.words()[1] = l16.words()[2] = 65535;
    rgbToGray_set_and_get_line(gray.get(), l16.bytes());
    EXPECT_EQ(l16.words()[0], 65535);
    EXPECT_EQ(l16.words()[2], 65535) << "three output samples";

    ASSERT_EQ(rgbToGray_initialize(gray, 1, 1, 1, 8, 1), 0);
    std::uint8_t green[] = {1, 77, 200};
    rgbToGray_set_and_get_line(gray.get(), green);
    EXPECT_EQ(green[0], 77) << "green only";

    SmBlock table = SmAllocate(65536);
    std::memset(table.get(), 0, 65536);
    // Only one entry is set. White must reach index 256 × 2550 / 10 = 65280, not 65535; any other
    // index would read 0.
    table.get()[65280] = 0xAB;
    std::unique_ptr<SMTone8Work> toneGray;
    ASSERT_EQ(tone_8_gray_initialize(toneGray, std::move(table), 1, 1, 3), 0);
    std::uint8_t white[] = {255, 255, 255};
    tone_8_gray_set_and_get_line(toneGray.get(), white);
    EXPECT_EQ(white[0], 0xAB);
}

TEST(BlackWhite, ThresholdAndPacking) {
    // Inputs sit at the threshold and one above it, since only values strictly above count as
    // white. In the row of 16 pixels, samples 0 and 7 give 0x81, samples 9 and 15 give 0x41, and
    // the byte after the last pixel is 0. The 16-bit rows list the low byte first: 0x00, 0x80 is
    // the sample 0x8000.
    const struct {
        const char* what;
        std::int32_t samples, threshold, pack, depth, width;
        std::vector<std::uint8_t> in, out;
    } cases[] = {
        {"8-bit gray at T 128", 1, 128, 0, 8, 3, {128, 129, 0}, {0, 255, 0}},
        {"8-bit colour by red", 3, 128, 0, 8, 2, {129, 0, 0, 128, 255, 255}, {255, 255, 255, 0, 0, 0}},
        {"16-bit gray at T × 256", 1, 128, 0, 16, 2, {0x00, 0x80, 0x01, 0x80}, {0, 0, 0xff, 0xff}},
        {"16-bit colour unchanged", 3, 128, 0, 16, 1, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        {"16 pixels pack into 3 bytes",
         1,
         128,
         1,
         8,
         16,
         {129, 0, 0, 0, 0, 0, 0, 200, 0, 255, 0, 0, 0, 0, 0, 129},
         {0x81, 0x41, 0x00}},
        {"10 pixels pack into 2 bytes", 1, 0, 1, 8, 10, {1, 0, 0, 0, 0, 0, 0, 0, 1, 1}, {0x80, 0xC0}},
        {"16-bit packing at T as 16 bits",
         1,
         0x8000,
         1,
         16,
         2,
         {0x01, 0x80, 0x00, 0x80},
         {0x80, 0x80}},  // one byte written; the second is the input's
    };
    for (const auto& c : cases) {
        std::unique_ptr<SMBlackWhiteWork> slot;
        ASSERT_EQ(blackwhite_initialize(slot, c.width, 1, c.samples, c.threshold, c.pack, c.depth), 0);
        Line line(c.in.size() + 4);
        // The filling byte 0x5a is none of the expected results, so an output byte that was never
        // written shows up. The four spare bytes take what packing writes past a short input.
        std::memset(line.bytes(), 0x5a, c.in.size() + 4);
        std::memcpy(line.bytes(), c.in.data(), c.in.size());
        EXPECT_EQ(blackwhite_set_and_get_line(slot.get(), line.bytes()), 1) << c.what;
        EXPECT_EQ(std::vector<std::uint8_t>(line.bytes(), line.bytes() + c.out.size()), c.out) << c.what;
    }
}

// The packing against a plain bit-by-bit reference on random lines of every width up to 40.
TEST(BlackWhite, PackingMatchesTheReference) {
    // The fixed seed repeats the same lines and thresholds on each run.
    std::mt19937 rng(5);
    for (std::int32_t depth : {8, 16}) {
        // Widths 1 to 40 cover every remainder of a division by 8, with none to five full bytes
        // before it.
        for (std::int32_t width = 1; width <= 40; ++width) {
            const std::int32_t t =
                depth == 8 ? static_cast<std::int32_t>(rng() % 256) : static_cast<std::int32_t>(rng() % 65536);
            Line line(static_cast<std::size_t>(width) * 2 + 2);
            for (std::int32_t i = 0; i < width; ++i) line.words()[i] = static_cast<std::uint16_t>(rng());
            // The size includes the trailing byte at multiples of 8: width 16 gives 3 bytes, the
            // last of them 0.
            std::vector<std::uint8_t> expected(static_cast<std::size_t>(width) / 8 + 1, 0);
            for (std::int32_t i = 0; i < width; ++i) {
                const std::int32_t v = depth == 8 ? line.bytes()[i] : line.words()[i];
                // Pixel 0 is the top bit of byte 0; pixel 9 sets 0x40 in byte 1.
                if (v > t) expected[i / 8] = static_cast<std::uint8_t>(expected[i / 8] | 0x80 >> (i % 8));
            }
            std::unique_ptr<SMBlackWhiteWork> slot;
            ASSERT_EQ(blackwhite_initialize(slot, width, 1, 1, t, 1, depth), 0);
            blackwhite_set_and_get_line(slot.get(), line.bytes());
            ASSERT_EQ(std::vector<std::uint8_t>(line.bytes(), line.bytes() + expected.size()), expected)
                << "depth " << depth << " width " << width;
        }
    }
}

TEST(Gamma, DegammaRegammaAndGamma16) {
    std::unique_ptr<SMGammaWork> slot;
    ASSERT_EQ(regamma_initialize(slot, 4, 1, 1, 1.0), 0);
    EXPECT_FALSE(slot) << "regamma 1.0";

    ASSERT_EQ(degamma_initialize(slot, 3, 1, 1, 1.0), 0);
    ASSERT_TRUE(slot);
    // Three input bytes grow to six in the same buffer, so the line must be sized for the output.
    Line line(6);
    line.bytes()[0] = 1;
    line.bytes()[1] = 128;
    line.bytes()[2] = 255;
    degamma_set_and_get_line(slot.get(), line.bytes());
    EXPECT_EQ(line.words()[0], 256);
    EXPECT_EQ(line.words()[1], 128 * 256);
    // Without a table the value is multiplied by 256, so white becomes 65280. With the 2.2 table
    // below the same 255 reaches 65535.
    EXPECT_EQ(line.words()[2], 255 * 256);

    ASSERT_EQ(degamma_initialize(slot, 2, 1, 1, 2.2), 0);
    line.bytes()[0] = 128;
    line.bytes()[1] = 255;
    degamma_set_and_get_line(slot.get(), line.bytes());
    // The table is CreateGamma of 1 / gamma, whose exponent is 1 / (1 / gamma).
    EXPECT_EQ(line.words()[0], static_cast<std::uint16_t>(std::pow(128.0 / 255.0, 1.0 / (1.0 / 2.2)) * 65535.0));
    EXPECT_EQ(line.words()[1], 65535);

    // One pixel of two samples: the operation covers width × samples values, and both ends of the
    // curve must stay fixed.
    ASSERT_EQ(gamma_16_initialize(slot, 1, 1, 2, 2.2), 0);
    line.words()[0] = 0;
    line.words()[1] = 65535;
    gamma_16_set_and_get_line(slot.get(), line.bytes());
    EXPECT_EQ(line.words()[0], 0);
    EXPECT_EQ(line.words()[1], 65535);

    std::unique_ptr<SMConv16to8Work> conv;
    ASSERT_EQ(conv16to8_initialize(conv, 1, 1, 3), 0);
    // 0x00ff gives 0 because the low byte is dropped, not rounded up.
    line.words()[0] = 0x1234;
    line.words()[1] = 0xff01;
    line.words()[2] = 0x00ff;
    conv16to8_set_and_get_line(conv.get(), line.bytes());
    EXPECT_EQ(line.bytes()[0], 0x12);
    EXPECT_EQ(line.bytes()[1], 0xff);
    EXPECT_EQ(line.bytes()[2], 0x00);
}

// Returns null when the bitmap cannot be made, which the caller has to check before use.
std::shared_ptr<smBITMAP_5> memoryBitmap(std::int32_t w, std::int32_t h, std::int32_t s, std::int32_t d) {
    auto b = std::make_shared<smBITMAP_5>();
    if (b->CreateSMBitmap(0, 1, w, h, s, d, 75, 75, "") != 0) return nullptr;
    return b;
}

TEST(BitmapStages, HistogramImageAndLineCopies) {
    auto histogram = memoryBitmap(2, 2, 1, 8);
    ASSERT_TRUE(histogram);
    std::unique_ptr<SMHistgramWork> hist;
    ASSERT_EQ(histgram_initialize(hist, histogram, 1.0), 0);
    Line line(4);
    line.words()[0] = 0x1234;
    line.words()[1] = 0xffff;
    // Three lines go into a bitmap two lines high. The third is not written, yet the stage still
    // returns 1 so that the chain goes on.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(histgram_set_and_get_line(hist.get(), line.bytes()), 1);
    EXPECT_EQ(line.words()[0], 0x1234) << "the chain's line is unchanged";
    const std::uint8_t* img = histogram->GetBitmapPointer();
    EXPECT_EQ(img[0], 0x12);
    EXPECT_EQ(img[1], 0xff);
    // The second row starts lineBytes after the first; that step need not equal the width of 2.
    EXPECT_EQ(img[histogram->lineBytes], 0x12);
    histgram_terminate(hist);
    // The destructor of the histogram record calls Reset, which brings the write point back to the
    // first line.
    EXPECT_EQ(histogram->writePoint, img) << "rewound at the end";

    // Two 16-bit samples make 4 bytes, the same line that the histogram stage left unchanged.
    auto raw = memoryBitmap(2, 1, 1, 16);
    std::unique_ptr<SMLineCopyWork> copy;
    ASSERT_EQ(saveBitmapRAW_initialize(copy, raw), 0);
    EXPECT_EQ(saveBitmap_set_and_get_line(copy.get(), line.bytes()), 1);
    EXPECT_EQ(std::memcmp(raw->GetBitmapPointer(), line.bytes(), 4), 0);
    // Unlike the histogram stage, a line copy reports the line that does not fit. The result is
    // the base alone, with its low 16 bits 0.
    EXPECT_EQ(saveBitmap_set_and_get_line(copy.get(), line.bytes()), kSMErrorLineCopyBase)
        << "a line past the bitmap's height is a write error, not an overrun";
}

TEST(Terminate, TwiceIsHarmless) {
    std::unique_ptr<SMTone16Work> tone;
    // The table must not be the identity, or the slot would be null from the start and the first
    // terminate would have nothing to free.
    ASSERT_EQ(tone_16_initialize(tone, tables16([](int, int i) { return i / 2; }), 1, 1, 1, 1), 0);
    tone_16_terminate(tone);
    tone_16_terminate(tone);
    EXPECT_FALSE(tone);
    std::unique_ptr<SMHistgramWork> hist;
    // This slot was never filled, so terminate has to accept a null slot as well as one it has
    // cleared itself.
    histgram_terminate(hist);
    std::unique_ptr<SMColorSyncWork> cmm;
    ColorSync_Terminate(cmm);
    ColorSync_Terminate(cmm);
    std::unique_ptr<SMLineCopyWork> copy;
    saveBitmap16_terminate(copy);
    EXPECT_FALSE(hist || cmm || copy);
}

}  // namespace
