// The ring buffer: every sensor layout it serves turns the raw lines of a known image back into
// the image; the layouts it cannot serve are refused at set-up; the ring's write, wrap and read
// rules at their edges.
#include "devices/lld/linepath/ring_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "devices/lld/setup/scan_checks.h"
#include "devices/lld/testing/raw_lines.h"
#include "platform/testing/allocation_count.h"

namespace {

using namespace linepath_testing;

// Drives RingBuffer from set-up to the last line and checks the bytes it gives back. Geometry
// values become contexts, and for the layouts that are served the raw scan goes in by chunks and
// comes out as lines compared with the known image. The refused layouts must fail at set-up and
// then neither take nor give a byte. The remaining tests use small rings, where sizes, wraps and
// reads can be followed by hand. The size limit and the assembly limit are static settings of
// RingBuffer that outlive a test's own ring, so the code that sets one also puts it back.
struct LayoutRow {
    const char* name;
    Geometry g;
};

// Fields not set here keep the defaults of Geometry. The gap g.g = 3 makes a window of 2 * 3 + 1 =
// 7 raw lines where neither a lens value nor a stagger changes it.
Geometry ccd(std::uint8_t bits, std::uint8_t blockCode, std::uint32_t skip, std::uint32_t width) {
    Geometry g;
    g.bits = bits;
    g.blockCode = blockCode;
    g.g = 3;
    g.skip = skip;
    g.width = width;
    return g;
}

// Feeds the whole raw scan in chunks of `chunk` bytes and reads every line back.
void expectImage(const Geometry& g, std::uint32_t chunk = 1000, std::uint32_t ringLimit = 0) {
    ContextPtr c = makeContext(g);
    ASSERT_TRUE(c);
    // Set before InitRingBuffer, so that the ring is set up for the same chunk size the loop below
    // writes.
    c->deviceInfo->value24 = chunk;
    RingBuffer::setSizeLimitForTesting(ringLimit);
    RingBuffer ring;
    const std::uint8_t ok = ring.InitRingBuffer(c.get());
    // Put back before the result is asserted: a failed assertion leaves the function at once, and
    // the limit would then apply to the rings of later tests.
    RingBuffer::setSizeLimitForTesting(0);
    ASSERT_EQ(ok, 1) << std::hex << lastStatusCode(c.get());
    const std::vector<std::uint8_t> raw = rawScan(g);
    const std::uint32_t lineBytes = ring.deliveredLineBytes();
    // The 16 extra bytes give an overrun somewhere to land. The first of them is compared with
    // 0xEE at the end.
    std::vector<std::uint8_t> line(lineBytes + 16, 0xEE);
    std::uint32_t y = 0;
    // RingWrite takes a chunk whole or not at all, so the position moves on only after a full
    // write and the same chunk is offered again once a line is drained. A ring that can neither
    // take the chunk nor give a line fails the test instead of looping for ever.
    for (std::size_t at = 0; at < raw.size();) {
        const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(chunk, raw.size() - at));
        if (ring.RingWrite(raw.data() + at, n) == n) {
            at += n;
            continue;
        }
        // Full: drain a line to make room.
        ASSERT_EQ(ring.RingRead(line.data(), lineBytes, lineBytes), lineBytes) << "stalled at line " << y;
        ASSERT_EQ(std::vector<std::uint8_t>(line.begin(), line.begin() + lineBytes), expectedLine(g, y))
            << "line " << y;
        ++y;
    }
    // With the raw bytes all written, the lines still held come out until a read gives less than a
    // line.
    while (ring.RingRead(line.data(), lineBytes, lineBytes) == lineBytes) {
        // Stops a ring that goes on giving lines past the image, before expectedLine is asked for
        // a row that does not exist.
        ASSERT_LT(y, g.height);
        ASSERT_EQ(std::vector<std::uint8_t>(line.begin(), line.begin() + lineBytes), expectedLine(g, y))
            << "line " << y;
        ++y;
    }
    EXPECT_EQ(y, g.height);
    EXPECT_EQ(line[lineBytes], 0xEE) << "wrote past the line";
}

TEST(RingBufferLayouts, EveryServedLayoutGivesBackTheImage) {
    std::vector<LayoutRow> rows;
    for (std::uint8_t bits : {8, 24, 48})
        for (std::uint8_t block = 0; block <= 3; ++block) {
            // Without a stagger this pair is refused at set-up, which
            // CombinationsWithoutAReaderAreRefusedAtSetUp checks.
            if (bits == 48 && block == 3) continue;
            for (std::uint32_t skip : {0u, 5u, 8u})
                for (std::uint32_t width : {64u, 61u}) {
                    Geometry cis = ccd(bits, block, skip, width);
                    cis.sensorKind = 1;
                    rows.push_back({"contact sensor", cis});
                    rows.push_back({"CCD without stagger", ccd(bits, block, skip, width)});
                }
        }
    // Lines of several hundred pixels take every depth's two-line stagger through its vector steps.
    for (std::uint8_t bits : {8, 24, 48})
        for (std::uint32_t skip : {0u, 1u, 6u, 7u})
            for (std::uint32_t width : {64u, 61u, 57u, 517u, 1283u}) {
                // The used area rounded up to a multiple of 16 pixels, and at least 128. Skip 7
                // with width 517 gives (524 + 15) / 16 * 16 = 528, while skip 0 with width 64
                // stays at 128.
                const std::uint32_t rawWidth = std::max(128u, (skip + width + 15) / 16 * 16);
                Geometry two = ccd(bits, 2, skip, width);
                two.t2 = 2;
                two.rawWidth = rawWidth;
                rows.push_back({"two-line stagger", two});
                // Block code 3 is kept for 48 bits here: it has a reader with the four-line
                // stagger, though not without one.
                for (std::uint8_t block : {2, 3}) {
                    Geometry four = ccd(bits, block, skip, width);
                    // Four different row offsets, so that two rows taken for each other show in
                    // the image. The last is the largest because it sets the window, and a row
                    // beyond it is refused.
                    four.q[0] = 1, four.q[1] = 2, four.q[2] = 3, four.q[3] = 4;
                    four.rawWidth = rawWidth;
                    rows.push_back({"four-line stagger", four});
                }
            }
    Geometry swapped = ccd(24, 2, 3, 61);
    swapped.swap = 1;
    rows.push_back({"swapped rows", swapped});
    // The values stand on both sides of the two limits: 2572 and 2625 move rows, 2573 and 2624 do
    // not. At 1200 dpi the offset for 2572 is 0 at index 0 and 1 at index 1, so the two
    // resolutions give different shifts.
    for (std::uint16_t lens : {0, 2572, 2573, 2624, 2625})
        for (std::uint8_t swap : {0, 1})
            for (std::uint16_t dpi : {1200, 2400}) {
                Geometry g = ccd(24, 1, 2, 60);
                g.g = 5;
                g.lineKind = 1;
                g.lens = lens;
                g.swap = swap;
                g.dpi = dpi;
                rows.push_back({"lens value", g});
            }
    // Every form of the assembly the processor runs gives the same image: the contact sensor's
    // lines have one form, only the two-line stagger's has a baseline form of its own.
    using Limit = RingBuffer::AssemblyLimit;
    for (Limit limit : {Limit::none, Limit::avx2, Limit::baseline}) {
        RingBuffer::limitAssemblyForTesting(limit);
        for (const LayoutRow& row : rows) {
            const Geometry& g = row.g;
            if ((limit != Limit::none && g.sensorKind == 1) || (limit == Limit::baseline && g.t2 == 0)) continue;
            SCOPED_TRACE(std::string(row.name) + " bits " + std::to_string(g.bits) + " block code " +
                         std::to_string(g.blockCode) + " skip " + std::to_string(g.skip) + " width " +
                         std::to_string(g.width) + " lens " + std::to_string(g.lens) + " swap " +
                         std::to_string(g.swap) + " limit " + std::to_string(static_cast<int>(limit)));
            expectImage(g);
            // A fatal failure inside expectImage returns only from that function, so it has to be
            // looked for here. The loop is left by break, not return, so that the assembly limit
            // is put back first; the check after that ends the test.
            if (::testing::Test::HasFatalFailure()) break;
        }
        RingBuffer::limitAssemblyForTesting(Limit::none);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(RingBufferLayouts, TheLensValueMovesTheColourRows) {
    // 2572 adds A1 = 1 and A2 = 1 line at 2400 dpi, 2625 takes them away; 2573, 2624 and 0 change nothing.
    struct Row {
        std::uint16_t lens;
        std::uint32_t windowLines;
    } rows[] = {{0, 11}, {2572, 13}, {2573, 11}, {2624, 11}, {2625, 9}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lens);
        Geometry g = ccd(24, 0, 0, 64);
        g.g = 5, g.lineKind = 1, g.lens = row.lens, g.dpi = 2400;
        ContextPtr c = makeContext(g);
        RingBuffer ring;
        ASSERT_EQ(ring.InitRingBuffer(c.get()), 1);
        // The window is in bytes: 2 * 5 + 1 = 11 lines plus both offsets, times three bytes a
        // pixel. With raw lines of 128 pixels, lens 2572 gives 13 * 384 = 4992.
        EXPECT_EQ(ring.window(), row.windowLines * 3 * g.rawWidth);
    }
    EXPECT_EQ(RingBuffer::Get_LensAdjustLineOffsetForSFS(2572, 1200, 0), 0);
    EXPECT_EQ(RingBuffer::Get_LensAdjustLineOffsetForSFS(2572, 1200, 1), 1);
    EXPECT_EQ(RingBuffer::Get_LensAdjustLineOffsetForSFS(2625, 4800, 0), -2);
    EXPECT_EQ(RingBuffer::Get_LensAdjustLineOffsetForSFS(2625, 9600, 1), -4);
    EXPECT_EQ(RingBuffer::Get_LensAdjustLineOffsetForSFS(2600, 9600, 1), 0);
    // The offset exists for indexes 0 and 1 only; index 2 gives 0 even at a lens value and
    // resolution that would move the others.
    EXPECT_EQ(RingBuffer::Get_LensAdjustLineOffsetForSFS(2572, 9600, 2), 0);
}

TEST(RingBufferLayouts, CombinationsWithoutAReaderAreRefusedAtSetUp) {
    struct Row {
        const char* name;
        Geometry g;
    };
    std::vector<Row> rows;
    Geometry g16 = ccd(16, 0, 0, 64);
    rows.push_back({"16 bits", g16});
    Geometry g1 = ccd(1, 0, 0, 64);
    rows.push_back({"1 bit", g1});
    rows.push_back({"48 bits, eight blocks", ccd(48, 3, 0, 64)});
    for (std::uint8_t block : {0, 1, 3}) {
        Geometry two = ccd(24, block, 0, 64);
        two.t2 = 2;
        rows.push_back({"colour two-line stagger, block code other than 2", two});
    }
    for (std::uint8_t block : {0, 1}) {
        Geometry four = ccd(24, block, 0, 64);
        // One non-zero entry is enough to ask for the four-line stagger.
        four.q[3] = 2;
        rows.push_back({"four-line stagger, one or two blocks", four});
    }
    Geometry blocks = ccd(24, 9, 0, 64);
    rows.push_back({"block code 9", blocks});
    Geometry sensor = ccd(24, 0, 0, 64);
    sensor.sensorKind = 4;
    rows.push_back({"sensor kind 4", sensor});
    Geometry source = ccd(24, 0, 0, 64);
    source.source = 6;
    rows.push_back({"source 6", source});
    Geometry swap = ccd(24, 0, 0, 64);
    swap.swap = 2;
    rows.push_back({"swap flag 2", swap});
    // 100 skipped pixels and 64 wanted ones end at 164, past the 128 pixels of a raw line.
    Geometry outside = ccd(24, 0, 100, 64);
    rows.push_back({"area past the raw window", outside});
    Geometry lens = ccd(24, 0, 0, 64);
    // At 9600 dpi the offset at index 1 goes down to -4, more than the gap of one line can give.
    lens.g = 1, lens.lineKind = 1, lens.lens = 2700, lens.dpi = 9600;
    rows.push_back({"lens value turning a gap negative", lens});
    Geometry huge = ccd(48, 0, 0, 64);
    // At six bytes a pixel one line would be about 12.9 GB, beyond what 32 bits can hold.
    huge.rawWidth = 0x7FFFFFF0u;
    rows.push_back({"impossible raw width", huge});
    Geometry stagger = ccd(24, 3, 0, 64);
    stagger.q[0] = 9;  // q4 (the window's) is 0
    rows.push_back({"stagger row beyond the window", stagger});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ContextPtr c = makeContext(row.g);
        RingBuffer ring;
        EXPECT_EQ(ring.InitRingBuffer(c.get()), 0);
        // The refusals share one status code, so a caller can't tell from it which rule was
        // broken.
        EXPECT_EQ(lastStatusCode(c.get()), CreateDetailErrorCode(151, 0));
        std::uint8_t line[64];
        EXPECT_EQ(ring.RingWrite(line, sizeof line), 0u) << "nothing may be consumed";
        EXPECT_EQ(ring.RingRead(line, sizeof line, sizeof line), 0u);
    }
}

// A ring with a given geometry of small lines.
class SmallRing : public ::testing::Test {
protected:
    // A limit of 160 gives a 160-byte ring with its wrap point at 160 - 48 = 112; a limit of 0
    // leaves the size to the scan. The default height of 1000 lines makes the scan far larger than
    // the capped ring.
    void init(std::uint32_t limit, std::uint32_t height = 1000) {
        g = ccd(8, 0, 0, 16);
        g.rawWidth = 16;
        g.g = 1;  // window 3 lines of 16 bytes
        g.height = height;
        c = makeContext(g);
        c->deviceInfo->value24 = 16;
        RingBuffer::setSizeLimitForTesting(limit);
        ASSERT_EQ(ring.InitRingBuffer(c.get()), 1);
        RingBuffer::setSizeLimitForTesting(0);
    }
    Geometry g;
    ContextPtr c;
    RingBuffer ring;
    std::uint8_t bytes[256] = {};
};

TEST_F(SmallRing, AScanBelowTheFloorGetsTheWholeScanAndAWindow) {
    init(0, 100);
    EXPECT_EQ(ring.window(), 48u);
    // Two lines more than the image, for the gap of one line on either side of the middle row,
    // then one window beyond the wrap point: 1632 + 48 = 1680.
    EXPECT_EQ(ring.ringSize(), (100u + 2) * 16 + 48);
    EXPECT_EQ(ring.wrapPoint(), (100u + 2) * 16);
}

TEST_F(SmallRing, WritingAndReadingLinesAllocatesNothingAcrossManyWraps) {
    init(160);
    // Counting starts after init, whose own allocation is allowed.
    ql_testing::AllocationCount count;
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(ring.RingWrite(bytes, 16), 16u) << i;
        // The first two writes leave 16 and 32 bytes, less than the 48-byte window, so the wait
        // may run out. From the third on a window is there, and each read frees one line for the
        // next write.
        ASSERT_TRUE(ring.waitForData(std::chrono::milliseconds(1), ring.window(), [] { return false; }) || i < 2);
        if (i >= 2) {
            ASSERT_EQ(ring.RingRead(bytes + 16, 16, 16), 16u) << i;
        }
    }
    EXPECT_EQ(count.count(), 0u);
}

TEST_F(SmallRing, TheNextScanOfTheContextTakesTheKeptMemory) {
    init(0, 100);
    const std::uint32_t size = ring.ringSize();
    // Hands the ring's memory to the context, which records its size. The next set-up takes it
    // from there and leaves the recorded size at 0, so it can't be taken twice.
    ring.keepMemoryFor(*c);
    EXPECT_EQ(c->spareRingSize, size);
    RingBuffer next;
    {
        ql_testing::AllocationCount count;
        ASSERT_EQ(next.InitRingBuffer(c.get()), 1);
        EXPECT_EQ(count.count(), 0u);
    }
    EXPECT_EQ(next.ringSize(), size);
    EXPECT_EQ(c->spareRingSize, 0u);
}

TEST_F(SmallRing, RoomEndsExactlyAtTheWrapPoint) {
    init(160);
    ASSERT_EQ(ring.ringSize(), 160u);
    ASSERT_EQ(ring.wrapPoint(), 112u);
    EXPECT_EQ(ring.RingWrite(bytes, 100), 100u);
    // 100 + 13 = 113 is over 112 although the ring has 160 bytes: the last window's worth is held
    // back for the wrap. The refused write must leave the amount held unchanged.
    EXPECT_EQ(ring.RingWrite(bytes, 13), 0u) << "one byte more than the wrap point";
    EXPECT_EQ(ring.available(), 100u);
    EXPECT_EQ(ring.RingWrite(bytes, 12), 12u) << "available + count equal to the wrap point";
    EXPECT_EQ(ring.available(), 112u);
}

TEST_F(SmallRing, AWriteEndingAtTheEndWrapsOnTheNextWrite) {
    init(160);
    for (int i = 0; i < 7; ++i) ASSERT_EQ(ring.RingWrite(bytes, 16), 16u);  // 112 bytes
    // Four lines read leave 48 bytes held and the read position at 64. The next 48 bytes then fit
    // under the limit of 112 and run from 112 to exactly 160.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(ring.RingRead(bytes, 16, 16), 16u);
    ASSERT_EQ(ring.RingWrite(bytes, 48), 48u);
    EXPECT_EQ(ring.writePosition(), 160u) << "the write stops at the end";
    for (std::uint32_t i = 0; i < 16; ++i) bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
    ASSERT_EQ(ring.RingWrite(bytes, 16), 16u);
    // The last 48 bytes are copied to the front so that a window can be read in one piece, and the
    // new line goes to 48 to 63, right up to the read position at 64.
    EXPECT_EQ(ring.writePosition(), 48u + 16) << "continues after the copied window";
}

TEST_F(SmallRing, ARingOfJustTwoWindowsAndOneReadWrapsCorrectly) {
    // A long scan through a ring that only just holds two windows and one read (the least a
    // capped ring may have): the wrap copy ends right where the copied window begins, and every
    // line still comes out right. A smaller ring is only set up for a scan it holds whole.
    Geometry big = ccd(24, 2, 3, 61);
    big.height = 300;
    big.g = 4;  // window 9 lines of 384 bytes
    // 7296 bytes, with the wrap point at 7296 - 3456 = 3840, which is one window plus one read.
    // The 115,200 bytes of the scan go round it about thirty times.
    expectImage(big, 384, 2 * 9 * 384 + 384);
}

TEST(RingBufferSize, AScanBeyondFourGigabytesGetsAWholeRing) {
    // 48-bit lines 40800 pixels wide: the whole scan is just over 2^32 bytes, which a 32-bit
    // product wraps to under 2 MB, a ring too small for the scan. It gets the usual floor instead,
    // with room for two windows and a read.
    Geometry g = ccd(48, 0, 0, 40800);
    g.rawWidth = 40800;
    g.height = 17546;  // with the gaps' extra lines, 17,552 raw lines of 244,800 bytes
    ContextPtr c = makeContext(g);
    ASSERT_TRUE(c);
    RingBuffer ring;
    ASSERT_EQ(ring.InitRingBuffer(c.get()), 1) << std::hex << lastStatusCode(c.get());
    // 17,552 * 244,800 is 4,296,729,600, which is 1,762,304 after a 32-bit wrap; a size worked out
    // in 32 bits would fail here.
    EXPECT_EQ(ring.ringSize(), kRingFloor);
    // The room below the wrap point must take one more request while a whole window is still held,
    // or writer and reader would both stand still.
    EXPECT_GE(ring.wrapPoint(), ring.window() + CalMaxRequestSize(c.get()));
}

TEST(RingBufferSize, APageMuchTallerThanTheStallLinesGetsThemAndNoMore) {
    // A 600 dpi colour letter page: the ring holds the stall lines (2 s of the device) and the
    // windows, a few MB instead of a fixed floor, and the page still comes through it whole.
    Geometry g = ccd(24, 0, 0, 5100);
    g.rawWidth = 5100;
    g.height = 6600;
    ContextPtr c = makeContext(g);
    ASSERT_TRUE(c);
    RingBuffer ring;
    ASSERT_EQ(ring.InitRingBuffer(c.get()), 1) << std::hex << lastStatusCode(c.get());
    const std::uint64_t line = 5100 * 3;
    // The largest of three needs: three windows, two windows with one request, and the stall
    // lines. The 64-bit operands keep the products from wrapping.
    const std::uint64_t needed =
        std::max({std::uint64_t{3} * ring.window(), std::uint64_t{2} * ring.window() + CalMaxRequestSize(c.get()),
                  kRingStallLines * line});
    EXPECT_EQ(ring.ringSize(), needed);
    EXPECT_LT(ring.ringSize(), kRingFloor / 4);
    Geometry shorter = g;
    shorter.height = 1500;  // several turns of the ring
    // 60,000 bytes is not a whole number of 15,300-byte lines, so writes end in the middle of a
    // line and the ring has to join the pieces.
    expectImage(shorter, 60000);
}

TEST_F(SmallRing, PlainReadsTakeWhatIsThere) {
    init(160);
    for (std::uint32_t i = 0; i < 40; ++i) bytes[i] = static_cast<std::uint8_t>(i);
    // 40 bytes are less than the 48-byte window, yet plain reads can have them, as they assemble
    // no line.
    ASSERT_EQ(ring.RingWrite(bytes, 40), 40u);
    std::uint8_t out[64] = {};
    EXPECT_EQ(ring.RingReadSimple(out, 41), 0u) << "fewer than asked";
    EXPECT_EQ(ring.RingReadSimple(out, 10), 10u);
    EXPECT_EQ(out[9], 9);
    // readPlain relies on this: once the device or the thread is done it asks with 0 to collect
    // the rest, and takes an answer of 0 as the end of the data.
    EXPECT_EQ(ring.RingReadSimple(out, 0), 30u) << "0 takes everything";
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(ring.RingReadSimple(out, 0), 0u);
}

TEST(RingBufferFeederQueue, CopiesOutAcrossTheEnd) {
    RingBuffer ring;
    // This set-up takes a size and no context. Its reads answer 1 or 0, not a byte count.
    ASSERT_EQ(ring.InitRingBuffer_forADFFast(100), 1);
    std::uint8_t in[60], out[60];
    for (std::uint8_t i = 0; i < 60; ++i) in[i] = i;
    ASSERT_EQ(ring.RingWrite(in, 60), 60u);
    ASSERT_EQ(ring.RingRead_ForADFFast(out, 60), 1);
    // The second write starts at 60, so 40 bytes go to the end and 20 to the front; the read has
    // to join them.
    ASSERT_EQ(ring.RingWrite(in, 60), 60u) << "wraps at 100";
    // One byte more than is held: refused whole, so the read after it still finds all 60.
    EXPECT_EQ(ring.RingRead_ForADFFast(out, 61), 0);
    ASSERT_EQ(ring.RingRead_ForADFFast(out, 60), 1);
    EXPECT_TRUE(std::equal(in, in + 60, out));
}

TEST(RingBufferChannelTables, FortyEightBitPlatenSamplesGoThroughTheTables) {
    Geometry g = ccd(48, 0, 0, 8);
    // Without a gap the window is one line, so a single raw line of 6 * 128 bytes is enough for a
    // read.
    g.g = 0;
    ContextPtr c = makeContext(g);
    for (int k = 0; k < 3; ++k) {
        c->channelTables[k].reset(new std::uint16_t[kChannelTableEntries]);
        // A different XOR for each channel changes every sample and keeps values distinct, so a
        // skipped table or one used for the wrong channel shows in the line.
        for (std::size_t v = 0; v < kChannelTableEntries; ++v)
            c->channelTables[k][v] = static_cast<std::uint16_t>(v ^ (0x1111 * (k + 1)));
    }
    RingBuffer ring;
    ASSERT_EQ(ring.InitRingBuffer(c.get()), 1);
    const std::vector<std::uint8_t> raw = rawScan(g);
    ASSERT_EQ(ring.RingWrite(raw.data(), 6 * 128), 6u * 128);
    std::vector<std::uint8_t> line(48);
    ASSERT_EQ(ring.RingRead(line.data(), 48, 48), 48u);
    std::vector<std::uint8_t> expected = expectedLine(g, 0);
    for (std::size_t i = 0; i < expected.size(); i += 2) {
        std::uint16_t v;
        std::memcpy(&v, &expected[i], 2);
        // Two bytes a sample and three samples a pixel: at byte 8, sample 4 is of channel 1 and is
        // XORed with 0x2222.
        v = static_cast<std::uint16_t>(v ^ (0x1111 * (i / 2 % 3 + 1)));
        std::memcpy(&expected[i], &v, 2);
    }
    EXPECT_EQ(line, expected);
}

}  // namespace
