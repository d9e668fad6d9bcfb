/*
 * Drives LineFilter with two small kernels and checks when lines come out, in what order and with
 * which code. One kernel inverts bytes and can hold lines back or refuse to start; the other
 * writes out the window of neighbouring lines it is shown. A test creates a filter from an image
 * shape, feeds rows with setLine, takes results with getLine and compares the answers along the
 * way. Rows are filled with a single value, so the first byte tells which line came out. The last
 * test exercises LineQueue on its own.
 */
#include "scan_module/adapters/testing/line_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace line_filter;

namespace {

using Line = std::vector<std::uint8_t>;

// Inverts every byte; holds back as many lines as it is told.
struct Invert {
    std::size_t holdBack = 0;
    std::int32_t refuse = 0;
    std::size_t bytes = 0;
    Invert() = default;
    explicit Invert(std::size_t h, std::int32_t r = 0) : holdBack(h), refuse(r) {}
    // Runs inside create, which hands a non-zero refuse value on as its own result. The line
    // length is stored here because process needs it for its loop.
    std::int32_t prepare(const ImageShape& shape, Setup& setup) {
        if (refuse != 0) return refuse;
        bytes = shape.inputLineBytes();
        setup.holdBack = holdBack;
        return 0;
    }
    void process(const LineWindow<1>& in, std::uint8_t* out, std::size_t) noexcept {
        for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(~in[0][i]);
    }
};

// Writes, per pixel, the first byte of each line of its window: what it was shown, top to bottom.
template <int N>
struct Neighbours {
    static constexpr int kWindow = N;
    std::int32_t prepare(const ImageShape&, Setup&) { return 0; }
    void process(const LineWindow<N>& in, std::uint8_t* out, std::size_t) noexcept {
        // With N = 3, -N / 2 is -1, so k runs from -1 to 1 and fills out[0] to out[2]. N bytes are
        // written whatever the width, so an image must be at least N pixels wide.
        for (int k = -N / 2; k <= N / 2; ++k) out[k + N / 2] = in[k][0];
    }
};

constexpr ImageShape kGray(std::uint32_t width, std::uint32_t height) { return {width, height, 1, 8, 0}; }

Line row(std::uint8_t value, std::size_t bytes = 4) { return Line(bytes, value); }

template <class Kernel>
struct Owned {
    LineFilter<Kernel>* f = nullptr;
    // Frees the filter even when an ASSERT leaves the test early. The slot may be null here, since
    // a failed create leaves it so.
    ~Owned() { LineFilter<Kernel>::destroy(&f); }
};

}  // namespace

TEST(LineFilter, HeldBackLinesComeOutInOrderOnceTheLinesAfterThemArrive) {
    struct Row {
        std::size_t holdBack;
        std::vector<std::size_t> readyAfterEachSet;  // a height of 5
    };
    const Row rows[] = {
        {0, {1, 1, 1, 1, 1}},
        {2, {0, 0, 1, 1, 3}},  // the last line lets the held ones out
        {7, {0, 0, 0, 0, 5}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.holdBack);
        Owned<Invert> o;
        ASSERT_EQ(LineFilter<Invert>::create(&o.f, kGray(4, 5), r.holdBack), 0);
        std::vector<std::uint8_t> firstBytes;
        for (std::uint8_t y = 0; y < 5; ++y) {
            ASSERT_EQ(o.f->setLine(row(y).data()), 0);
            EXPECT_EQ(o.f->ready(), r.readyAfterEachSet[y]) << "after line " << int(y);
            Line out(4);
            // Read once before the loop, because ready() counts the lines not yet taken and falls
            // as getLine takes them.
            const std::size_t ready = o.f->ready();
            for (std::size_t i = 0; i < ready; ++i) {
                ASSERT_EQ(o.f->getLine(out.data()), kLineDelivered);
                firstBytes.push_back(out[0]);
            }
            if (y < 4) {
                EXPECT_EQ(o.f->getLine(out.data()), kNoLineYet);
            }
        }
        EXPECT_EQ(firstBytes, (std::vector<std::uint8_t>{0xFF, 0xFE, 0xFD, 0xFC, 0xFB}));
        Line out(4, 0x55);
        EXPECT_EQ(o.f->getLine(out.data()), kPastLastLine);
        EXPECT_EQ(out, row(0x55)) << "nothing is written past the last line";
    }
}

TEST(LineFilter, TheEndOfTheImageFlushesWhatIsHeld) {
    // Known height: the last line is the end; a line beyond it is not kept.
    Owned<Invert> known;
    ASSERT_EQ(LineFilter<Invert>::create(&known.f, kGray(4, 3), 5), 0);
    for (std::uint8_t y = 0; y < 3; ++y) ASSERT_EQ(known.f->setLine(row(y).data()), 0);
    EXPECT_TRUE(known.f->ended());
    EXPECT_EQ(known.f->ready(), 3u);
    EXPECT_EQ(known.f->setLine(row(9).data()), kPastLastLine);
    EXPECT_EQ(known.f->linesSet(), 3u);

    // Unknown height: nothing comes out of a held-back filter until finish().
    Owned<Invert> open;
    // A height of 0 means unknown, so no setLine can mark the end and both lines stay inside until
    // finish().
    ASSERT_EQ(LineFilter<Invert>::create(&open.f, kGray(4, 0), 2, 0), 0);
    Line out(4);
    for (std::uint8_t y = 0; y < 2; ++y) ASSERT_EQ(open.f->setLine(row(y).data()), 0);
    EXPECT_EQ(open.f->getLine(out.data()), kNoLineYet);
    open.f->finish();
    ASSERT_EQ(open.f->getLine(out.data()), kLineDelivered);
    EXPECT_EQ(out, row(0xFF));
    ASSERT_EQ(open.f->getLine(out.data()), kLineDelivered);
    EXPECT_EQ(out, row(0xFE));
    EXPECT_EQ(open.f->getLine(out.data()), kPastLastLine);
    EXPECT_EQ(open.f->setLine(row(3).data()), kPastLastLine);
}

TEST(LineFilter, AnErrorSticksToEverySetAndGetAfterIt) {
    // Overrun: a caller that sets more than the queue holds without taking.
    Owned<Invert> o;
    ASSERT_EQ(LineFilter<Invert>::create(&o.f, kGray(4, 100), 1), 0);
    std::int32_t r = 0;
    int set = 0;
    while ((r = o.f->setLine(row(1).data())) == 0) ++set;
    EXPECT_EQ(set, 3) << "the held-back line, the one it waits for and the spare";
    const std::int32_t overrun = lineFilterError(kClassOverrun, 0);
    EXPECT_EQ(r, overrun);
    Line out(4);
    // Two lines were ready by now, yet the error takes precedence and they can no longer be
    // fetched.
    EXPECT_EQ(o.f->getLine(out.data()), overrun);
    EXPECT_EQ(o.f->setLine(row(1).data()), overrun);

    // A failure of the plug-in's own step: the first one stays.
    Owned<Invert> f;
    ASSERT_EQ(LineFilter<Invert>::create(&f.f, kGray(4, 4), 0), 0);
    ASSERT_EQ(f.f->setLine(row(1).data()), 0);
    f.f->fail(0x20005);
    f.f->fail(0x30001);
    EXPECT_EQ(f.f->getLine(out.data()), 0x20005);
    EXPECT_EQ(f.f->setLine(row(1).data()), 0x20005);
    EXPECT_EQ(f.f->ready(), 1u) << "the failure is not a line";
}

TEST(LineFilter, CreateLeavesNothingBehindWhenItFails) {
    Owned<Invert> o;
    // A non-null start value shows that create clears the slot itself; left in place, it would
    // reach destroy through the Owned destructor.
    o.f = reinterpret_cast<LineFilter<Invert>*>(&o);  // whatever the caller had
    EXPECT_EQ(LineFilter<Invert>::create(&o.f, kGray(4, 4), 0, 0x2A0007), 0x2A0007) << "prepare's own code";
    EXPECT_EQ(o.f, nullptr);
    ImageShape huge = kGray(4, 4);
    // Twice this length wraps to 0 in size_t, so an unchecked product would look like an empty
    // request.
    huge.lineBytes = SIZE_MAX / 2 + 1;  // two of them do not fit in memory
    EXPECT_EQ(LineFilter<Invert>::create(&o.f, huge, 0), lineFilterError(kClassMemory, 0));
    EXPECT_EQ(o.f, nullptr);
    LineFilter<Invert>::destroy(&o.f);  // a null record is no error
    LineFilter<Invert>::destroy(nullptr);
}

TEST(LineFilter, AWindowSeesTheNearestLineBeyondTheTopAndTheBottom) {
    {
        Owned<Neighbours<3>> o;
        ASSERT_EQ(LineFilter<Neighbours<3>>::create(&o.f, kGray(4, 4)), 0);
        std::vector<Line> seen;
        Line out(4);
        for (std::uint8_t y = 0; y < 4; ++y) {
            ASSERT_EQ(o.f->setLine(row(y).data()), 0);
            if (y == 0) {
                EXPECT_EQ(o.f->getLine(out.data()), kNoLineYet) << "the line below is needed";
            }
            while (o.f->getLine(out.data()) == kLineDelivered) seen.push_back(Line(out.begin(), out.begin() + 3));
        }
        EXPECT_EQ(seen, (std::vector<Line>{{0, 0, 1}, {0, 1, 2}, {1, 2, 3}, {2, 3, 3}}));
    }
    {
        // Five lines around each of a two-line image.
        Owned<Neighbours<5>> o;
        ASSERT_EQ(LineFilter<Neighbours<5>>::create(&o.f, kGray(5, 2)), 0);
        Line out(5);
        ASSERT_EQ(o.f->setLine(row(7, 5).data()), 0);
        EXPECT_EQ(o.f->ready(), 0u);
        ASSERT_EQ(o.f->setLine(row(8, 5).data()), 0);
        ASSERT_EQ(o.f->getLine(out.data()), kLineDelivered);
        EXPECT_EQ(out, (Line{7, 7, 7, 8, 8}));
        ASSERT_EQ(o.f->getLine(out.data()), kLineDelivered);
        EXPECT_EQ(out, (Line{7, 7, 8, 8, 8}));
    }
}

TEST(LineQueue, KeepsRowsByNumberAndRefusesWhenFull) {
    LineQueue q;
    ASSERT_TRUE(q.reserve(2, 3));
    const std::uint8_t a[] = {1, 2, 3}, b[] = {4, 5};
    ASSERT_TRUE(q.push(a));
    ASSERT_TRUE(q.push(b, 2));
    EXPECT_FALSE(q.push(a));
    EXPECT_EQ(q.at(1)[1], 5);
    EXPECT_EQ(q.at(1)[2], 0) << "a short line is padded";
    // Frees the place of row 0 without renumbering: row 1 keeps its number and the next push
    // becomes row 2, so the range is 1 to 3, end excluded.
    q.dropBefore(1);
    EXPECT_EQ(q.at(0), nullptr);
    ASSERT_TRUE(q.push(a));
    EXPECT_EQ(q.begin(), 1u);
    EXPECT_EQ(q.end(), 3u);
    EXPECT_EQ(q.at(2)[0], 1);
}
