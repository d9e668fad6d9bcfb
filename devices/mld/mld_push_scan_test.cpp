// The button poll and the push-scan dictionary: the event-data coding by button device type, the
// poll's codes and busy rule, and the dictionary as the scan module receives it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/mld/mld_operations.h"
#include "devices/mld/mld_work.h"
#include "devices/mld/testing/fake_lld.h"
#include "platform/cf/plist.h"

namespace {

using namespace mld_testing;

// Checks the button poll and the push-scan dictionary against a fake lower driver and a fake
// clock. This helper builds a record from the few bytes that matter and sets the event bit unless
// told otherwise. The coding tests pass such records straight to GetRMPSInfo(); the others place
// one in a Session's fake driver, call the operation on its work record, then look at the result,
// the recorded driver calls and the sleeps. MLD_GetRMPSInfo() returns text, which parsed() turns
// back into a dictionary and frees.
READBUTTONINDEX event(std::map<int, std::uint8_t> bytes, bool present = true) {
    READBUTTONINDEX r{};
    if (present) r.byte[0] = 0x80;
    for (const auto& [i, v] : bytes) r.byte[i] = v;
    return r;
}

TEST(MLDPushScan, EventDataCodingByButtonDeviceType) {
    struct Row {
        const char* what;
        std::int32_t type;
        READBUTTONINDEX record;
        std::size_t size;                      // 0: no dictionary
        std::map<int, std::uint8_t> expected;  // every other byte is 0
    };
    // Two rows traced. Type 3 with R[1] = 0x05 and R[2] = 4: bit 0 gives e[0] = 1, bit 2 gives
    // e[1] = 1, and 4 is the third job, adding 0x30 for 0x31; R[11] = 13 is above 12 and is
    // dropped. Type 0 with R[1] = 0x22 and R[2] = 32: bit 1 gives 2, the sixth job adds 0x60 for
    // 0x62, and bit 5 gives e[1] = 4.
    const Row rows[] = {
        {"type 1, button 8", 1, event({{1, 8}}), 16, {{0, 3}}},
        {"type 1, button 1", 1, event({{1, 1}}), 16, {{0, 1}}},
        {"type 1, button 4", 1, event({{1, 4}}), 16, {{0, 4}}},
        {"type 1, two buttons", 1, event({{1, 3}}), 0, {}},
        {"type 2, two buttons", 2, event({{1, 3}}), 0, {}},
        {"type 2, button 1", 2, event({{1, 1}}), 16, {{1, 16}}},
        {"type 2, button 64", 2, event({{1, 64}}), 16, {{1, 112}}},
        {"type 2, button 128", 2, event({{1, 128}}), 0, {}},
        {"type 4, button 128", 4, event({{1, 128}}), 32, {{1, 128}}},
        {"type 4, button 32", 4, event({{1, 32}}), 32, {{1, 96}}},
        {"type 4, no button", 4, event({}), 0, {}},
        {"type 3, settings out of range", 3, event({{1, 0x05}, {2, 4}, {11, 13}}), 32, {{0, 0x31}, {1, 1}}},
        {"type 0, second button and job 32", 0, event({{1, 0x22}, {2, 32}}), 16, {{0, 0x62}, {1, 4}}},
        {"type 0, job value not a single bit", 0, event({{1, 0x08}, {2, 3}}), 16, {{1, 2}}},
        {"type 0, nothing pressed", 0, event({}), 16, {}},
        {"type 0 ignores the settings bytes", 0, event({{5, 1}, {6, 2}, {11, 12}}), 16, {}},
        {"type 3, every setting at its top",
         3,
         event({{5, 1}, {6, 2}, {7, 4}, {8, 2}, {9, 1}, {10, 2}, {11, 12}, {12, 4}, {13, 8}, {14, 2}, {19, 2}}),
         32,
         {{4, 1}, {5, 2}, {6, 4}, {7, 2}, {8, 1}, {9, 2}, {10, 12}, {11, 4}, {12, 8}, {13, 2}, {18, 2}}},
        {"type 3, every setting one past its top",
         3,
         event({{5, 2}, {6, 3}, {7, 5}, {8, 3}, {10, 3}, {11, 13}, {12, 5}, {13, 9}, {14, 3}, {19, 3}}),
         32,
         {}},
        {"type 5", 5, event({{1, 1}}), 0, {}},
        {"negative type", -1, event({{1, 1}}), 0, {}},
        {"no event bit", 1, event({{1, 8}, {3, 4}}, false), 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const cf::Dictionary d = GetRMPSInfo(&r.record, r.type, "KV582", "0xFA100000");
        // Uses ASSERT because the checks below need a dictionary; rows of size 0 expect none and
        // end at the next line.
        ASSERT_EQ(bool(d), r.size != 0);
        if (!d) continue;
        const cf::Value v = d.get("EventData");
        const cf::Bytes* e = v.data();
        ASSERT_TRUE(e);
        ASSERT_EQ(e->size(), r.size);
        for (std::size_t i = 0; i < e->size(); ++i) {
            const auto it = r.expected.find(static_cast<int>(i));
            // A byte the row does not name must be 0, so a setting copied to the wrong place fails
            // too.
            EXPECT_EQ((*e)[i], it == r.expected.end() ? 0 : it->second) << "byte " << i;
        }
    }
    // A null record is answered like a record without an event.
    EXPECT_FALSE(GetRMPSInfo(nullptr, 1, "KV582", "p"));
}

TEST(MLDPushScan, DictionaryKeysAndNames) {
    const READBUTTONINDEX r = event({{1, 8}});
    const cf::Dictionary d = GetRMPSInfo(&r, 1, "KV582", "0xFA100000");
    ASSERT_TRUE(d);
    EXPECT_EQ(d.get("FileID").stringValue(), "PelvaZR_PushScan");
    EXPECT_EQ(d.get("Version").stringValue(), "1.0.0");
    EXPECT_EQ(d.get("Connection").stringValue(), "USB");
    EXPECT_EQ(d.get("DeviceName").stringValue(), "KV582");
    EXPECT_EQ(d.get("PortName").stringValue(), "0xFA100000");
    // The five keys above and EventData; the count shows that nothing else was stored.
    EXPECT_EQ(d.size(), 6u);

    // Names the scan module never set are left out, not stored as nulls.
    const cf::Dictionary bare = GetRMPSInfo(&r, 1, nullptr, nullptr);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare.contains("DeviceName"));
    EXPECT_FALSE(bare.contains("PortName"));
    EXPECT_EQ(bare.size(), 4u);
}

TEST(MLDPushScan, ButtonStatusCodes) {
    struct Row {
        READBUTTONINDEX record;
        std::int32_t state;
    };
    // The poll looks at the low five bits of byte 3: 0x24 masked with 0x1F is 4, which gives 16.
    // Two buttons together (3) or an unknown one (8) give state 0 and still count as success, as
    // does a record without the event bit.
    const Row rows[] = {
        {event({{3, 1}}), 1}, {event({{3, 2}}), 2}, {event({{3, 4}}), 16}, {event({{3, 0x24}}), 16},
        {event({{3, 3}}), 0}, {event({{3, 8}}), 0}, {event({}), 0},        {event({{3, 4}}, false), 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "code " << int(r.record.byte[3]) << " bit7 " << (r.record.byte[0] >> 7));
        Session s;
        s.lld.button = r.record;
        // Drops the calls made while the session was set up, so that calls()[0] below is the poll.
        s.lld.clearCalls();
        // A value the poll never gives, so a state of 0 shows that it was written and not merely
        // left alone.
        std::int32_t state = -7;
        EXPECT_EQ(mld::get_ButtonStatus(s.work, &state), 0);
        EXPECT_EQ(state, r.state);
        ASSERT_EQ(s.lld.count("ReadPushButton"), 1);
        EXPECT_EQ(s.lld.calls()[0].args[0], 1);  // asks the device
    }
}

TEST(MLDPushScan, ButtonStatusBusyFailureAndClosedDevice) {
    {
        Session s;
        s.lld.button = event({{3, 4}});
        // Two busy answers and then success: three reads with a sleep of 1000 after each of the
        // first two, and the caller sees only the success.
        s.lld.fail("ReadPushButton", {status16(150), status16(150)});
        std::int32_t state = 0;
        EXPECT_EQ(mld::get_ButtonStatus(s.work, &state), 0);
        EXPECT_EQ(state, 16);
        EXPECT_EQ(s.lld.count("ReadPushButton"), 3);
        EXPECT_EQ(s.clock.count(1000), 2);
    }
    {
        Session s;
        s.lld.button = event({{3, 4}});
        // Not a busy status, so it is returned at once as the full status word, with state already
        // cleared.
        s.lld.fail("ReadPushButton", {status16(155, 51)});
        std::int32_t state = -7;
        EXPECT_EQ(mld::get_ButtonStatus(s.work, &state), static_cast<std::int32_t>(word(155, 51)));
        EXPECT_EQ(state, 0);
    }
    {
        Session s;
        // Closes the device while the work record stays valid, which tests the open check apart
        // from the null check below.
        ASSERT_EQ(mld::device_terminate(s.work), 0u);
        s.lld.clearCalls();
        std::int32_t state = -7;
        EXPECT_EQ(mld::get_ButtonStatus(s.work, &state), -1);
        EXPECT_EQ(state, 0);
        EXPECT_EQ(s.lld.count("ReadPushButton"), 0);
    }
    std::int32_t state = -7;
    // state is cleared before the record is checked, so even a null record leaves a defined value.
    EXPECT_EQ(mld::get_ButtonStatus(nullptr, &state), -1);
    EXPECT_EQ(state, 0);
}

// Takes ownership of the text and frees it on each way out, including a failed parse. Null,
// unreadable text and a list that is not a dictionary all give nullopt.
std::optional<cf::Dictionary> parsed(char* text) {
    if (!text) return std::nullopt;
    const std::unique_ptr<char, decltype(&std::free)> owned(text, &std::free);
    const auto list = cf::readPlist(text);
    if (!list || list->kind() != cf::Kind::Dictionary) return std::nullopt;
    return list->dictionary();
}

TEST(MLDPushScan, GetRMPSInfoReadsTheThreadsEventOnce) {
    Session s;
    // The type set here decides the coding: with 3 the event data has 32 bytes, where type 0 would
    // give 16 for the same record.
    mld::set_Button_DeviceType(s.work, 3);
    mld::set_Button_DeviceName(s.work, "KV582");
    mld::set_Button_PortName(s.work, "0xFA200000");
    s.lld.button = event({{1, 0x05}, {2, 4}, {11, 13}});
    s.lld.clearCalls();
    const auto d = parsed(mld::MLD_GetRMPSInfo(s.work));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->get("DeviceName").stringValue(), "KV582");
    EXPECT_EQ(d->get("PortName").stringValue(), "0xFA200000");
    const cf::Value v = d->get("EventData");
    ASSERT_TRUE(v.data());
    ASSERT_EQ(v.data()->size(), 32u);
    EXPECT_EQ((*v.data())[0], 0x31);
    EXPECT_EQ((*v.data())[1], 1);
    ASSERT_EQ(s.lld.count("ReadPushButton"), 1);
    EXPECT_EQ(s.lld.calls()[0].args[0], 0);  // the thread's last event, not the device

    // No event: nothing.
    s.lld.button = READBUTTONINDEX{};
    // An all-zero record lacks the event bit, so no dictionary and no text is made.
    EXPECT_EQ(mld::MLD_GetRMPSInfo(s.work), nullptr);
}

TEST(MLDPushScan, GetRMPSInfoFailureClosedDeviceAndNullWork) {
    {
        // Busy is not waited out: one read, its status kept as the last status.
        Session s;
        s.lld.button = event({{1, 8}});
        mld::set_Button_DeviceType(s.work, 1);
        // The same status that get_ButtonStatus() waits out; here it ends the call after one read.
        s.lld.fail("ReadPushButton", {status16(150)});
        s.lld.clearCalls();
        EXPECT_EQ(mld::MLD_GetRMPSInfo(s.work), nullptr);
        EXPECT_EQ(s.lld.count("ReadPushButton"), 1);
        EXPECT_TRUE(s.clock.sleeps().empty());
        // The null result carries no reason, so the failed read's status has to be found here
        // afterwards.
        EXPECT_EQ(mld::smif_scan_GetScannerStatus(s.work), word(150));
    }
    {
        Session s;
        s.lld.button = event({{1, 8}});
        mld::set_Button_DeviceType(s.work, 1);
        ASSERT_EQ(mld::device_terminate(s.work), 0u);
        // Cleared after closing the device, so the count below covers only the call under test.
        s.lld.clearCalls();
        EXPECT_EQ(mld::MLD_GetRMPSInfo(s.work), nullptr);
        EXPECT_EQ(s.lld.count("ReadPushButton"), 0);
    }
    EXPECT_EQ(mld::MLD_GetRMPSInfo(nullptr), nullptr);
}

}  // namespace
