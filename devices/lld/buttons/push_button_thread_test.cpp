// The push-button thread: the decode tables of both record sizes, and the thread on the simulated
// scanner (presses, short records, time requests, unplugging, closing) as the host reads them.
#include "devices/lld/buttons/push_button_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "devices/lld/testing/sim_device.h"
#include "platform/testing/eventually.h"

namespace {

using ql_testing::eventually;

struct DecodeCase {
    const char* what;
    std::uint8_t kind;
    std::uint16_t code;
    std::uint8_t before[3];
    std::uint8_t after[3];  // status bytes 0 to 2
};

TEST(ButtonDecode, SixteenByteRecordsSetTheButtonBits) {
    const DecodeCase cases[] = {
        {"kind 1, button 3", 1, 0x0030, {0, 0, 0}, {0x80, 4, 0}},
        {"kind 1, a second event before the host reads", 1, 0x0010, {0x80, 4, 0}, {0x80, 5, 0}},
        {"kind 1, a nibble outside 1 to 7", 1, 0x0080, {0, 0, 0}, {0, 0, 0}},
        {"kind 1, nibble 7", 1, 0x0070, {0, 0, 0}, {0x80, 64, 0}},
        {"kind 0, all three steps", 0, 0x2102, {0, 0, 0}, {0x80, 9, 2}},
        {"kind 0, low byte 4 and high nibble 6", 0, 0x6004, {0, 0, 0}, {0x80, 32, 32}},
        {"kind 0, nothing it knows", 0, 0x7305, {0, 0, 0}, {0, 0, 0}},
        {"code 0", 0, 0x0000, {0, 0, 0}, {0, 0, 0}},
    };
    for (const DecodeCase& t : cases) {
        SCOPED_TRACE(t.what);
        ContextPtr c = newSimContext(kSimProduct, false);
        ASSERT_TRUE(c);
        c->deviceInfo->deviceLineKind = t.kind;
        std::memcpy(c->systemRecord->buttonStatus->byte, t.before, 3);
        buttonInterpretation(c.get(), t.code);
        const std::uint8_t* s = c->systemRecord->buttonStatus->byte;
        EXPECT_EQ(s[0], t.after[0]);
        EXPECT_EQ(s[1], t.after[1]);
        EXPECT_EQ(s[2], t.after[2]);
    }
}

TEST(ButtonDecode, ThirtyTwoByteRecordsCopyTheDetailsInRange) {
    ContextPtr c = newSimContext(kSimProduct, false);
    ASSERT_TRUE(c);
    c->tableOptions->blockOption = 1;
    c->deviceInfo->deviceLineKind = 0;
    c->systemRecord->rawEventBuffer = std::make_unique<std::uint8_t[]>(kLongEventRecord);
    std::uint8_t* raw = c->systemRecord->rawEventBuffer.get();
    std::uint8_t* s = c->systemRecord->buttonStatus->byte;
    s[7] = 3;
    s[11] = 7;
    raw[4] = 1;
    raw[5] = 2;    // in 0..2: status byte 6
    raw[6] = 5;    // out of 0..4: status byte 7 stays
    raw[10] = 13;  // out of 0..12: status byte 11 stays
    raw[12] = 8;   // in 0..8: status byte 13
    raw[18] = 1;   // status byte 19
    buttonInterpretation32(c.get());
    EXPECT_EQ(s[0], 0x80);
    EXPECT_EQ(s[5], 1);
    EXPECT_EQ(s[6], 2);
    EXPECT_EQ(s[7], 3);
    EXPECT_EQ(s[11], 7);
    EXPECT_EQ(s[13], 8);
    EXPECT_EQ(s[19], 1);
    EXPECT_EQ(s[20], 0);

    // Button kind 1 reads the high nibble of byte 1.
    *c->systemRecord->buttonStatus = READBUTTONINDEX{};
    c->deviceInfo->deviceLineKind = 1;
    std::memset(raw, 0, kLongEventRecord);
    raw[1] = 0x30;
    buttonInterpretation32(c.get());
    EXPECT_EQ(s[0], 0x80);
    EXPECT_EQ(s[1], 4);
    EXPECT_EQ(s[5], 0);
    EXPECT_EQ(eventRecordSize(c.get()), kLongEventRecord);
}

class PushButtonThread : public SimDevice {
protected:
    void TearDown() override {
        setButtonClock({});
        SimDevice::TearDown();
    }

    // Opens the simulated scanner for an Image Capture host and starts the thread.
    void start(const std::string& setting = "model=sim-test") {
        open(setting);
        c->systemRecord->imageCaptureFlag = 1;
        ASSERT_EQ(btnThreadStart(c.get()), 1);
        ASSERT_TRUE(c->systemRecord->buttonThread.joinable());
    }
    void script(const char* items) { ASSERT_EQ(ql_sim_add_faults(sim, items), QL_SIM_OK); }

    // The next event the host reads (source 0), waiting for the thread to decode one.
    READBUTTONINDEX nextEvent() {
        READBUTTONINDEX r{};
        eventually([&] {
            EXPECT_EQ(ReadPushButton(c.get(), 0, &r), 1);
            return r.byte[0] == 0x80;
        });
        return r;
    }
};

TEST_F(PushButtonThread, TheHostReadsEachEventOnceAndShortRecordsChangeNothing) {
    start();
    script("press:0x0030");
    READBUTTONINDEX r = nextEvent();
    EXPECT_EQ(r.byte[0], 0x80);
    EXPECT_EQ(r.byte[1], 4);
    ASSERT_EQ(ReadPushButton(c.get(), 0, &r), 1);
    EXPECT_EQ(r.byte[0], 0);  // read and cleared

    // The short record would have decoded the previous record's bytes again.
    script("press:0x0010");
    EXPECT_EQ(nextEvent().byte[1], 1);
    script("record:0000,press:0x0020");
    EXPECT_EQ(nextEvent().byte[1], 2);
}

TEST_F(PushButtonThread, ATimeRequestSendsTheClockAndMakesNoEvent) {
    std::tm when{};
    when.tm_year = 126;
    when.tm_mon = 11;
    when.tm_mday = 16;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_isdst = -1;
    const std::time_t fixed = std::mktime(&when);
    setButtonClock([fixed] { return fixed; });
    start();
    received();
    script("timereq,press:0x0010");
    EXPECT_EQ(nextEvent().byte[1], 1);
    EXPECT_EQ(received(), std::vector<std::string>{"EB"});
    std::string log(ql_sim_log(sim, nullptr, 0) + 1, '\0');
    ql_sim_log(sim, log.data(), static_cast<std::uint32_t>(log.size()));
    EXPECT_NE(log.find("  clock 26/12/16 09:05\n"), std::string::npos) << log;
    EXPECT_NE(log.find("> EB 80 00 00 00 00 00 00 00 00 00 00 00 00 00 14"), std::string::npos);
}

TEST_F(PushButtonThread, UnpluggingEndsTheThreadAndClosingJoinsIt) {
    start();
    script("unplug");
    EXPECT_TRUE(eventually([&] { return !c->systemRecord->buttonThreadRunning.load(); }));
    CloseInterface(c.get());
    EXPECT_FALSE(c->systemRecord->buttonThread.joinable());

    // A thread blocked in its interrupt read ends when the module is closed.
    start();
    EXPECT_TRUE(eventually([&] {
        QlSimState st{};
        ql_sim_state(sim, &st);
        return st.readsWaiting == 1;
    }));
    CloseInterface(c.get());
    EXPECT_FALSE(c->systemRecord->buttonThread.joinable());
    EXPECT_FALSE(c->systemRecord->buttonThreadRunning.load());
}

TEST_F(PushButtonThread, OnlyAnImageCaptureHostOverUsbStartsOne) {
    open("model=sim-test");
    EXPECT_EQ(btnThreadStart(c.get()), 1);  // a TWAIN host
    EXPECT_FALSE(c->systemRecord->buttonThread.joinable());
    c->systemRecord->imageCaptureFlag = 1;
    c->modeFlags->network = 1;
    EXPECT_EQ(btnThreadStart(c.get()), 1);
    EXPECT_FALSE(c->systemRecord->buttonThread.joinable());
    c->modeFlags->network = 0;
    READBUTTONINDEX r{};
    r.byte[5] = 9;
    EXPECT_EQ(ReadPushButton(c.get(), 0, &r), 1);
    EXPECT_EQ(r.byte[5], 0);  // cleared even when nothing is waiting
}

}  // namespace
