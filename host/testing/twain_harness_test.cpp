// Triplets through the source manager to a data source bundle. The triplets run against the fixture
// bundle, whose parameter list names the fake drivers, so that opening needs no scanner.
#include "host/testing/twain_harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "host/dsm/dsm.h"
#include "platform/ns/run_loop.h"
#include "twain_source/entry/dsm_callback.h"

namespace {

using namespace twain_testing;

// Lies outside the range of a TW_UINT16 condition code, so it cannot be mistaken for an expected
// one.
constexpr int kNoStatus = -1;

class HarnessTest : public ::testing::Test {
protected:
    void load(TwainHarness& harness) {
        std::string error;
        ASSERT_TRUE(harness.load(DS_FIXTURE_BUNDLE, &error)) << error;
    }
};

// All steps share one harness, so each row depends on the state the rows before it left behind.
// The rows labelled 35 run while the source is closed and the one labelled 40 while it is open:
// the same DAT_XFERGROUP get fails before the open, succeeds after it and fails again after the
// close. A new row has to go where the source is in the state it needs.
TEST_F(HarnessTest, TripletTable) {
    TwainHarness harness;
    load(harness);
    EXPECT_EQ(identityText(harness.source().ProductName), "Quillora FAKE") << "selected by the manager";

    struct Step {
        const char* what;
        TW_UINT32 DG;
        TW_UINT16 DAT, MSG;
        TW_UINT16 rc;
        int cc;  // the status that follows, kNoStatus: none asked
    };
    const Step steps[] = {
        {"image group before open", DG_IMAGE, DAT_IMAGEINFO, MSG_GET, TWRC_FAILURE, TWCC_SEQERROR},
        {"data group 3", 3, DAT_STATUS, MSG_GET, TWRC_FAILURE, TWCC_BADPROTOCOL},
        {"status clears the code", DG_CONTROL, DAT_STATUS, MSG_GET, TWRC_SUCCESS, TWCC_SUCCESS},
        {"data group 4 is ignored", DG_AUDIO, DAT_NULL, MSG_GET, TWRC_SUCCESS, kNoStatus},
        {"transfer group in 35", DG_CONTROL, DAT_XFERGROUP, MSG_GET, TWRC_FAILURE, TWCC_SEQERROR},
        {"DAT 0", DG_CONTROL, DAT_NULL, MSG_GET, TWRC_FAILURE, TWCC_BADPROTOCOL},
        {"DAT 4", DG_CONTROL, DAT_PARENT, MSG_GET, TWRC_FAILURE, TWCC_BADPROTOCOL},
        {"DAT 7", DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, TWRC_FAILURE, TWCC_BADPROTOCOL},
        {"status set", DG_CONTROL, DAT_STATUS, MSG_SET, TWRC_FAILURE, TWCC_BADPROTOCOL},
        {"capability in 35", DG_CONTROL, DAT_CAPABILITY, MSG_GET, TWRC_FAILURE, TWCC_SEQERROR},
        {"open", DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, TWRC_SUCCESS, kNoStatus},
        {"second open", DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, TWRC_FAILURE, TWCC_SEQERROR},
        {"transfer group in 40", DG_CONTROL, DAT_XFERGROUP, MSG_GET, TWRC_SUCCESS, TWCC_SUCCESS},
        {"enable for settings only", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, TWRC_FAILURE, TWCC_BADPROTOCOL},
        {"event", DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, TWRC_NOTDSEVENT, TWCC_SUCCESS},
        {"close", DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, TWRC_SUCCESS, kNoStatus},
        {"a new object in 35", DG_CONTROL, DAT_XFERGROUP, MSG_GET, TWRC_FAILURE, TWCC_SEQERROR},
        {"opens again", DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, TWRC_SUCCESS, kNoStatus},
        {"and closes", DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, TWRC_SUCCESS, kNoStatus},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        TW_UINT16 rc;
        TW_UINT32 group = 0;
        TW_EVENT event{};
        // A value the source must overwrite: the check for MSG_NULL below would pass on an
        // untouched zeroed event.
        event.TWMessage = 0xffff;
        TW_IMAGEINFO info{};
        TW_CAPABILITY cap{};
        // Opening and closing are addressed to the manager, not to the source, and go through the
        // harness so that its open flag stays right for the destructor.
        if (s.DAT == DAT_IDENTITY && s.MSG == MSG_OPENDS) {
            rc = harness.openSource();
        } else if (s.DAT == DAT_IDENTITY && s.MSG == MSG_CLOSEDS) {
            rc = harness.closeSource();
        } else {
            // Triplets without a buffer of their own get the zeroed capability, which also has
            // room for the TW_STATUS that the status step writes.
            TW_MEMREF data = s.DAT == DAT_XFERGROUP   ? static_cast<TW_MEMREF>(&group)
                             : s.DAT == DAT_EVENT     ? static_cast<TW_MEMREF>(&event)
                             : s.DAT == DAT_IMAGEINFO ? static_cast<TW_MEMREF>(&info)
                                                      : static_cast<TW_MEMREF>(&cap);
            rc = harness.ds(s.DG, s.DAT, s.MSG, data);
        }
        EXPECT_EQ(rc, s.rc);
        // Asking for the code also clears it. After "data group 3" this reads TWCC_BADPROTOCOL, so
        // the status row that follows finds TWCC_SUCCESS.
        if (s.cc != kNoStatus) {
            EXPECT_EQ(harness.conditionCode(), s.cc);
        }
        // The 2 is DG_IMAGE, the group that data will be transferred in.
        if (s.DAT == DAT_XFERGROUP && rc == TWRC_SUCCESS) {
            EXPECT_EQ(group, 2u);
        }
        if (s.DAT == DAT_EVENT) {
            EXPECT_EQ(event.TWMessage, MSG_NULL);
        }
        // The refused second open is left out by the rc test; each successful open must have
        // filled in the product name.
        if (s.MSG == MSG_OPENDS && rc == TWRC_SUCCESS) {
            EXPECT_EQ(identityText(harness.source().ProductName), "Quillora FAKE");
        }
    }
}

// For this host, opening leaves an identity that is zero except for its Id, and the source must
// still answer triplets. Both string forms are tried because the host has to be recognised by its
// name whether that is stored with a length byte or a terminating zero.
TEST_F(HarnessTest, ButtonStopperAndZeroTerminatedHosts) {
    for (StringForm form : {StringForm::Pascal, StringForm::ZeroTerminated}) {
        TwainHarness harness(hostIdentity(hostRow("PKTPressgard"), form));
        load(harness);
        // Kept from before the open, which rewrites the identity in place.
        const unsigned long id = harness.source().Id;
        ASSERT_EQ(harness.openSource(), TWRC_SUCCESS);
        TW_IDENTITY onlyId{};
        onlyId.Id = id;
        // Compares the whole structure, so one leftover byte in a name or version field fails the
        // test.
        EXPECT_EQ(std::memcmp(&harness.source(), &onlyId, sizeof onlyId), 0) << "the list was not read";
        TW_UINT32 group = 0;
        EXPECT_EQ(harness.ds(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_SUCCESS);
        EXPECT_EQ(harness.closeSource(), TWRC_SUCCESS);
    }
    // An ordinary host afterwards gets the list's identity, though the object stayed.
    TwainHarness harness(hostIdentity(kGenericHost, StringForm::ZeroTerminated));
    load(harness);
    ASSERT_EQ(harness.openSource(), TWRC_SUCCESS);
    EXPECT_EQ(identityText(harness.source().ProductName), "Quillora FAKE");
    EXPECT_EQ(harness.closeSource(), TWRC_SUCCESS);
}

TEST_F(HarnessTest, CallbacksReachTheHostWithThreadAndTime) {
    // Declared before the harness, so the manual clock is still installed while the harness is
    // torn down.
    ns::ManualClock clock;
    ns::ScopedClock useClock(clock);
    TwainHarness harness;
    load(harness);
    TW_IDENTITY source = harness.source();
    EXPECT_EQ(dsmInvokeCallback(&source, &harness.app(), MSG_XFERREADY), TWRC_FAILURE) << "the source is not open yet";
    ASSERT_EQ(harness.openSource(), TWRC_SUCCESS);
    // Taken again because the open may have changed the identity that was copied after the
    // selection.
    source = harness.source();

    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(dsmInvokeCallback(&source, &harness.app(), MSG_XFERREADY), TWRC_SUCCESS);
    std::thread::id worker;
    // The join makes the worker's id and its callback complete before either is read below.
    std::thread([&] {
        worker = std::this_thread::get_id();
        EXPECT_EQ(dsmInvokeCallback(&source, &harness.app(), MSG_CLOSEDSREQ), TWRC_SUCCESS);
    }).join();
    TW_IDENTITY stranger = source;
    // Only one source is registered, so an Id moved by 100 matches none.
    stranger.Id += 100;
    EXPECT_EQ(dsmInvokeCallback(&stranger, &harness.app(), MSG_XFERREADY), TWRC_FAILURE)
        << "only the open source calls back";

    // Four callbacks have been tried by now and two were refused, the one before the open and the
    // stranger's. Refused ones leave no trace, so the harness and the manager's own log both hold
    // two.
    const auto seen = harness.callbacks();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, MSG_XFERREADY);
    EXPECT_EQ(seen[0].thread, std::this_thread::get_id());
    // The clock starts at zero and was advanced once by 5 seconds before the first callback, which
    // gives exactly 5 seconds here.
    EXPECT_EQ(seen[0].time, ns::Clock::TimePoint{} + std::chrono::seconds(5));
    EXPECT_EQ(seen[1].message, MSG_CLOSEDSREQ);
    EXPECT_EQ(seen[1].thread, worker);
    const auto log = twain_dsm::callbackLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].thread, worker);
    // Messages come out in the order they were invoked, and the queue gives nullopt once both are
    // taken.
    EXPECT_EQ(twain_dsm::takeMessage(), MSG_XFERREADY);
    EXPECT_EQ(twain_dsm::takeMessage(), MSG_CLOSEDSREQ);
    EXPECT_EQ(twain_dsm::takeMessage(), std::nullopt);

    EXPECT_EQ(harness.closeSource(), TWRC_SUCCESS);
    EXPECT_EQ(dsmInvokeCallback(&source, &harness.app(), MSG_XFERREADY), TWRC_FAILURE) << "closed";
}

// Walks the manager through closed, open and source-open, checking at each stage what it refuses.
// The calls are ordered by that state and cannot be shuffled.
TEST_F(HarnessTest, ManagerTriplets) {
    TwainHarness harness;
    TW_IDENTITY id{};
    EXPECT_EQ(harness.dsm(DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_FAILURE) << "manager not open";
    load(harness);
    EXPECT_EQ(harness.dsm(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_FAILURE) << "already open";
    EXPECT_EQ(harness.dsm(DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_SUCCESS);
    EXPECT_EQ(id.Id, harness.source().Id);
    EXPECT_EQ(identityText(id.ProductName), "Quillora FAKE");
    // A single bundle was registered, so the list ends after its first entry.
    EXPECT_EQ(harness.dsm(DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id), TWRC_ENDOFLIST);
    twain_dsm::setUserSelectCancels(true);
    EXPECT_EQ(harness.dsm(DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &id), TWRC_CANCEL);
    // Switched back at once, so that later selections are not cancelled too.
    twain_dsm::setUserSelectCancels(false);
    TW_IDENTITY other = harness.source();
    other.Id += 100;
    EXPECT_EQ(harness.dsm(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &other), TWRC_FAILURE);
    TW_STATUS status{};
    // Sent with dsm(), because the failed open left its code with the manager; conditionCode()
    // would ask the source instead.
    EXPECT_EQ(harness.dsm(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    EXPECT_EQ(status.ConditionCode, TWCC_NODS);
    TW_UINT32 group = 0;
    // Calls DSM_Entry directly, since ds() can only address the harness's own source.
    EXPECT_EQ(DSM_Entry(&harness.app(), &other, DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_FAILURE);
    ASSERT_EQ(harness.openSource(), TWRC_SUCCESS);
    // The source is left open on purpose for the registration check below; the destructor then
    // closes it ahead of the manager.
    EXPECT_EQ(harness.dsm(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_FAILURE) << "a source is open";
    std::string error;
    EXPECT_FALSE(twain_dsm::registerSource(modelBundlePath("sim-cis"), &error));
    EXPECT_EQ(error, "a data source is open");
}

// No bundle is loaded, because constructing the harness is enough to mark the test's thread as the
// main one.
TEST_F(HarnessTest, MainThreadTurnsRunOnTheTestThread) {
    ns::ManualClock clock;
    ns::ScopedClock useClock(clock);
    TwainHarness harness;
    std::thread::id ranOn;
    ns::MainThread::performOnMainThread([&] { ranOn = std::this_thread::get_id(); }, false);
    harness.turnMainThread();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // The condition never holds, so only the timeout can end the wait. Nothing in the test
    // advances the clock, so the 2 seconds it shows afterwards were added by the run loop.
    EXPECT_FALSE(harness.runMainThreadUntil([] { return false; }, 2.0)) << "times out on the test's clock";
    EXPECT_GE(clock.elapsed(), std::chrono::seconds(2));
}

TEST_F(HarnessTest, BundleExportsOnlyTheEntry) {
    const std::string so = defaultBundlePath() + "/Contents/Linux/twain_source.ds";
    // Lists the dynamic symbols that the library defines itself, leaving out those it imports.
    FILE* nm = popen(("nm -D --defined-only '" + so + "'").c_str(), "r");
    ASSERT_TRUE(nm);
    std::vector<std::string> symbols;
    char line[512];
    while (std::fgets(line, sizeof line, nm)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
        // Keeps the text after the last space, so a line ending in "T DS_Entry" yields "DS_Entry".
        // Without a space, rfind() gives npos, npos + 1 wraps to 0 and the whole line is kept.
        symbols.push_back(s.substr(s.rfind(' ') + 1));
    }
    // Checked before the list, so that a failing nm is reported as such and not as a wrong set of
    // symbols.
    ASSERT_EQ(pclose(nm), 0);
    EXPECT_EQ(symbols, std::vector<std::string>{"DS_Entry"});
}

}  // namespace
