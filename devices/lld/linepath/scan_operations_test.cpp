// Scan start when the previous scan's read thread cannot be ended, a stop when the device never
// ends the page, the read status of a page, and the in-place 16-bit expansion.
#include "devices/lld/linepath/scan_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "devices/lld/linepath/line_read_thread.h"
#include "devices/lld/testing/fake_read_thread.h"
#include "platform/ns/clock.h"

namespace {

// A unit status that reports a paper jam in the feeder.
class JammedFeeder final : public UnitStatusSource {
public:
    int commands = 0;
    std::uint16_t sendUnitStatus(LLDContext&, std::uint8_t (&out)[16]) override {
        ++commands;
        std::fill(std::begin(out), std::end(out), 0);
        out[0] = 0x02;
        out[1] = 0x02;
        return 0;
    }
    std::uint8_t getOPUMode(LLDContext&, OPUPARAMETER& out) override {
        ++commands;
        out = OPUPARAMETER{};
        return 1;
    }
};

struct ContextDeleter {
    void operator()(LLDContext* c) const { freeMemoryLLDC(c); }
};

TEST(ScanStart, APreviousThreadThatCannotBeEndedFailsTheStart) {
    ns::ManualClock clock;
    ns::ScopedClock scoped(clock);
    std::unique_ptr<LLDContext, ContextDeleter> c(newLLDContext());
    ASSERT_TRUE(c && allocMemoryLLDC(c.get()) && signalInit(c.get()));
    auto unit = std::make_unique<JammedFeeder>();
    c->unitStatus = std::move(unit);
    c->scanParameter->source = 1;
    c->readThread = std::make_unique<FakeReadThread>(c.get());
    DIRECTIONCONTROL control{};
    EXPECT_EQ(StartScanEx(c.get(), &control), 0) << "a failure is not reported as success";
    EXPECT_EQ(lastStatusCode(c.get()), CreateDetailErrorCode(103, 0));
    EXPECT_EQ(c->readThread, nullptr) << "no new read thread";
}

TEST(ScanStop, AStopReturnsWhenTheDeviceNeverSendsTheEndBits) {
    // The caller read every line (or the page end was seen) and the device stays silent about the
    // end: the stop waits a bounded time, then stops the thread.
    for (const std::int32_t state : {kReadThreadReading, kReadThreadPageEnd}) {
        SCOPED_TRACE(state);
        ns::ManualClock clock;
        ns::ScopedClock scoped(clock);
        std::unique_ptr<LLDContext, ContextDeleter> c(newLLDContext());
        ASSERT_TRUE(c && allocMemoryLLDC(c.get()) && signalInit(c.get()));
        c->readThread = std::make_unique<FakeReadThread>(c.get(), FakeReadThread::Options{.state = state});
        c->modeFlags->lastLine = 1;
        DIRECTIONCONTROL control{};
        EXPECT_EQ(StopScanEx(c.get(), &control), 1);
        EXPECT_EQ(c->readThread, nullptr);
        EXPECT_GE(clock.elapsed(), std::chrono::seconds(120));
        EXPECT_LT(clock.elapsed(), std::chrono::seconds(122));
    }
}

TEST(ScanStart, WithoutAStartedScanReadScanFails) {
    std::unique_ptr<LLDContext, ContextDeleter> c(newLLDContext());
    ASSERT_TRUE(c && allocMemoryLLDC(c.get()) && signalInit(c.get()));
    std::uint8_t line[16], status = 0xFF;
    EXPECT_EQ(ReadScan(c.get(), &status, line, sizeof line), 0);
    EXPECT_EQ(status, 0);
    EXPECT_NE(lastStatusCode(c.get()), 0);
    READSTATUS rs{};
    EXPECT_EQ(GetReadStatus(c.get(), &rs), 1);
    EXPECT_EQ(rs.pageEnd, 0u);
}

TEST(Expansion, InPlaceWideningEqualsTheTableReadSampleBySample) {
    // The expansion works in blocks from the end with the first few samples one by one: every
    // length around the block size, and a page's line, against the plain look-up into a second buffer.
    std::unique_ptr<LLDContext, ContextDeleter> c(newLLDContext());
    ASSERT_TRUE(c && allocMemoryLLDC(c.get()));
    std::mt19937 rng(7);
    c->expansionTable.reset(new std::uint16_t[kExpansionTableEntries]);
    for (std::size_t v = 0; v < kExpansionTableEntries; ++v) c->expansionTable[v] = static_cast<std::uint16_t>(rng());
    std::vector<std::uint32_t> lengths(50);
    for (std::uint32_t n = 0; n < lengths.size(); ++n) lengths[n] = n;
    lengths.insert(lengths.end(), {255, 256, 257, 15299, 15300});
    for (const std::uint32_t n : lengths) {
        SCOPED_TRACE(n);
        std::vector<std::uint8_t> line(2 * std::size_t{n} + 1, 0xA5);
        for (std::uint32_t i = 0; i < n; ++i) line[i] = static_cast<std::uint8_t>(rng());
        std::vector<std::uint8_t> expected(line.size(), 0xA5);
        for (std::uint32_t i = 0; i < n; ++i)
            std::memcpy(&expected[2 * std::size_t{i}], &c->expansionTable[line[i]], 2);
        ASSERT_EQ(expand16bit(c.get(), line.data(), n), 1);
        EXPECT_EQ(line, expected) << "the byte past the widened line stays untouched";
    }
}

}  // namespace
