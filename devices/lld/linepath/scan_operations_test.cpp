// Scan start when the previous scan's read thread cannot be ended, a stop when the device never
// ends the page, and the read status of a page.
#include "devices/lld/linepath/scan_operations.h"

#include <gtest/gtest.h>

#include <algorithm>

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

}  // namespace
