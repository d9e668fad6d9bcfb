// The interrupt records of the simulated scanner: scripted presses by record size, time
// requests, raw (short) records, unplugging, and the setting items that carry them.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "sim/ql_sim.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Ties a simulator handle to a scope, so a test that leaves early through an ASSERT still closes
// it.
struct Sim {
    explicit Sim(const char* setting) : sim(ql_sim_open(setting)) {}
    ~Sim() { ql_sim_close(sim); }
    QlSim* sim;
};

// Shortens the result to the bytes received, so a test can check the record's size as well as its
// content.
std::int32_t readInterrupt(QlSim* sim, Bytes& out) {
    std::uint8_t in[256];
    std::uint32_t got = 0;
    const std::int32_t r = ql_sim_interrupt_in(sim, in, sizeof in, &got);
    out.assign(in, in + got);
    return r;
}

TEST(SimInterrupts, ScriptedRecordsComeInOrderInTheModelsSize) {
    struct Case {
        const char* setting;
        Bytes first;  // the leading bytes of the record
        std::size_t size;
    };
    const Case cases[] = {
        {"model=sim-test;fault=press:0x2102", {0x21, 0x02, 0, 0, 0}, 16},
        {"model=sim-ccd2;fault=press:0x05", {0, 0x05, 0, 0, 0x05}, 32},
        {"model=sim-test;fault=timereq", {0, 0, 0, 1, 0}, 16},
        {"model=sim-ccd2;fault=timereq", {0, 0, 0, 1, 0}, 32},
        {"model=sim-test;fault=record:00300000", {0x00, 0x30, 0, 0}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        Sim s(c.setting);
        ASSERT_TRUE(s.sim);
        Bytes r;
        ASSERT_EQ(readInterrupt(s.sim, r), QL_SIM_OK);
        ASSERT_EQ(r.size(), c.size);
        EXPECT_EQ(Bytes(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(c.first.size())), c.first);
    }

    Sim s("model=sim-test");
    ASSERT_EQ(ql_sim_add_faults(s.sim, "press:0x10:2,timereq"), QL_SIM_OK);
    Bytes r;
    // The count of 2 makes two presses, and the time request follows them. Its byte 1 is 0, and r
    // still holds that last record when byte 3 is checked after the loop.
    for (std::uint8_t expected : {0x10, 0x10, 0x00}) {
        ASSERT_EQ(readInterrupt(s.sim, r), QL_SIM_OK);
        EXPECT_EQ(r[1], expected);
    }
    EXPECT_EQ(r[3], 1);
    // The first call, without a buffer, asks for the length; one more byte leaves room for a
    // terminator.
    std::string log(ql_sim_log(s.sim, nullptr, 0) + 1, '\0');
    ql_sim_log(s.sim, log.data(), static_cast<std::uint32_t>(log.size()));
    EXPECT_NE(log.find("< interrupt 00 10 00"), std::string::npos);
}

TEST(SimInterrupts, UnplugEndsTheWaitingReadAndEveryLaterTransfer) {
    Sim s("model=sim-test");
    std::atomic<std::int32_t> result{-1};
    std::thread reader([&] {
        Bytes r;
        result = readInterrupt(s.sim, r);
    });
    // Waits until the simulator counts a read as waiting. Without this the unplug could come
    // before the read, and the test would not show that a blocked read is ended.
    for (QlSimState st{}; st.readsWaiting == 0; ql_sim_state(s.sim, &st)) std::this_thread::yield();
    ASSERT_EQ(ql_sim_add_faults(s.sim, "unplug"), QL_SIM_OK);
    reader.join();
    EXPECT_EQ(result, QL_SIM_NO_DEVICE);
    // The connection stays cut, so a bulk transfer begun after the unplug has to fail as well.
    const std::uint8_t block[16] = {0xF3};
    EXPECT_EQ(ql_sim_bulk_out(s.sim, block, 16, 0), QL_SIM_NO_DEVICE);
}

TEST(SimInterrupts, SettingItemsAreChecked) {
    Sim s("model=sim-test");
    // 0x10000 is one more than a 16-bit code holds, 123 has an odd number of digits and zz has
    // none that are hex. The last two items give a value to kinds that take none.
    for (const char* bad : {"press", "press:0x10000", "record:", "record:123", "record:zz", "timereq:1", "unplug:2"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ql_sim_add_faults(s.sim, bad), QL_SIM_BAD_ARGUMENT);
    }
    for (const char* bad : {"model=sim-test;devices=3", "model=sim-test;devices=0"}) {
        QlSim* refused = ql_sim_open(bad);
        EXPECT_EQ(refused, nullptr) << bad;
        // The handle is expected to be null here, so closing must accept null; if the open wrongly
        // succeeded, this releases it.
        ql_sim_close(refused);
    }
    Sim two("model=sim-test;devices=2");
    EXPECT_TRUE(two.sim);
}

}  // namespace
