/*
 * Runs the job operations against a simulated scanner and checks the results, the commands it
 * received and the state it ended in. The fixture opens one model that takes job documents or one
 * that does not, optionally with a fault that makes a chosen command fail. The last test needs no
 * scanner and works on a bare context.
 */
#include "devices/lld/opening/job_operations.h"

#include <gtest/gtest.h>

#include "devices/lld/testing/sim_device.h"
#include "devices/lld/transport/command_transport.h"

namespace {

using Strings = std::vector<std::string>;

class Jobs : public SimDevice {
protected:
    // The table models: sim-ccd2 takes job documents, sim-cis does not.
    void openModel(const std::string& setting, std::uint32_t product, bool jobDocuments) {
        // Closing first lets one test open a model several times. The setting is replaced before
        // the device is opened, so the new model and faults apply.
        close();
        setenv("QL_SIM", setting.c_str(), 1);
        c = newSimContext(product, jobDocuments);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(c);
        // openDevice reports success as 0, whereas the operations under test return 1.
        ASSERT_EQ(openDevice(c.get(), 0, nullptr, nullptr, 0), 0);
        sim = ql_sim_current();
        ASSERT_TRUE(sim);
        // Drops what was received during opening, so a later list starts with the test's own
        // commands.
        received();
    }
    void ccd2(const std::string& faults = {}) {
        openModel("model=sim-ccd2" + (faults.empty() ? "" : ";fault=" + faults), 0x0F11, true);
    }
    void cis(const std::string& faults = {}) {
        openModel("model=sim-cis" + (faults.empty() ? "" : ";fault=" + faults), 0x0F12, false);
    }
    QlSimState state() {
        QlSimState s{};
        ql_sim_state(sim, &s);
        return s;
    }
};

TEST_F(Jobs, LockSendsStartJobThenTheReserveWithTheModeByte) {
    struct Case {
        std::uint8_t mode, byte;
    } cases[] = {{0, 0}, {1, 2}, {2, 1}};
    for (const Case& k : cases) {
        ccd2();
        ASSERT_EQ(LockScanner(c.get(), k.mode), 1);
        const Strings sent = received();
        // Only the first and last entries are compared, which leaves room for other traffic
        // between StartJob and the reserve.
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent.front(), "StartJob");
        EXPECT_EQ(sent.back().substr(0, 2), "DB");
        EXPECT_EQ(state().lockMode, k.byte);
        EXPECT_EQ(state().reserved, 1);
        EXPECT_EQ(c->modeFlags->jobStarted.load(), 1);
        EXPECT_EQ(c->modeFlags->lockKind.load(), k.mode);
        ASSERT_EQ(UnlockScanner(c.get()), 1);
        EXPECT_EQ(received().back(), "EndJob");
        EXPECT_EQ(state().reserved, 0);
        EXPECT_EQ(state().jobOpen, 0);
        EXPECT_TRUE(bothMutexesFree());
    }
}

TEST_F(Jobs, LockModeAboveTwoIsRefusedBeforeAnythingIsSent) {
    ccd2();
    // Mode 3 is the first value past the table. It is refused before the job flag is raised, so
    // the flag must still be 0.
    EXPECT_EQ(LockScanner(c.get(), 3), 0);
    EXPECT_EQ(lastStatusCode(c.get()), CreateDetailErrorCode(151, 81));
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(c->modeFlags->jobStarted.load(), 0);
}

TEST_F(Jobs, RefusedReserveIsReleasedAndKeepsItsStatus) {
    ccd2("error:5:0x24:0@0xDB");
    EXPECT_EQ(LockScanner(c.get(), 1), 0);
    const std::uint16_t reserveStatus = lastStatusCode(c.get());
    EXPECT_NE(reserveStatus, 0);
    const Strings sent = received();
    ASSERT_GE(sent.size(), 3u);
    // A release in the list shows that the failed lock went through the unlock path; the non-zero
    // status shows that the later commands did not wipe out the reserve's error.
    EXPECT_NE(std::find_if(sent.begin(), sent.end(), [](const std::string& s) { return s.rfind("EF", 0) == 0; }),
              sent.end());
    EXPECT_EQ(sent.back(), "EndJob");
    EXPECT_EQ(c->modeFlags->jobStarted.load(), 0);
    EXPECT_TRUE(bothMutexesFree());
}

TEST_F(Jobs, FailedStartJobSendsNoReserve) {
    ccd2("ng:DeviceBusy:1:StartJob");
    EXPECT_EQ(LockScanner(c.get(), 1), 0);
    // The lock must stop at the refused StartJob, so no reserve may appear and the flag must have
    // been taken back.
    for (const std::string& s : received()) EXPECT_NE(s.substr(0, 2), "DB");
    EXPECT_EQ(c->modeFlags->jobStarted.load(), 0);
    EXPECT_TRUE(bothMutexesFree());
}

TEST_F(Jobs, ReleaseFlagAfterAFeederError) {
    ccd2();
    ASSERT_EQ(LockScanner(c.get(), 1), 1);
    c->modeFlags->feederError = 1;
    ASSERT_EQ(UnlockScanner(c.get()), 1);
    EXPECT_EQ(state().releaseFlag, 1);
    EXPECT_EQ(c->modeFlags->feederError.load(), 0);
    EXPECT_EQ(received().back(), "EndJob");
    // A second round without a new error must release with 0, which shows that the first unlock
    // consumed feederError.
    ASSERT_EQ(LockScanner(c.get(), 1), 1);
    ASSERT_EQ(UnlockScanner(c.get()), 1);
    EXPECT_EQ(state().releaseFlag, 0);
}

TEST_F(Jobs, WithoutJobDocumentsUnlockEndsWithTheUnitStatus) {
    cis();
    ASSERT_EQ(LockScanner(c.get(), 0), 1);
    const Strings locked = received();
    ASSERT_FALSE(locked.empty());
    EXPECT_EQ(locked.back().substr(0, 2), "DB");
    for (const std::string& s : locked) EXPECT_NE(s, "StartJob");
    ASSERT_EQ(UnlockScanner(c.get()), 1);
    const Strings sent = received();
    ASSERT_FALSE(sent.empty());
    // Here the unit status closes the unlock, where the other model ends with EndJob.
    EXPECT_EQ(sent.back().substr(0, 2), "F3");
    EXPECT_EQ(state().reserved, 0);
}

TEST_F(Jobs, PushButtonReplies) {
    cis();
    READBUTTONINDEX r;
    ASSERT_EQ(ReadPushButton(c.get(), 1, &r), 1);
    EXPECT_EQ(r.byte[0], 0);
    // Only sources 0 and 1 exist, so 2 is refused as a bad argument.
    EXPECT_EQ(ReadPushButton(c.get(), 2, &r), 0);
    EXPECT_EQ(lastStatusCode(c.get()), CreateDetailErrorCode(151, 81));
    EXPECT_EQ(ReadPushButton(c.get(), 0, &r), 1);
    EXPECT_EQ(r.byte[0], 0);
}

TEST_F(Jobs, HostErrorReport) {
    cis();
    for (std::uint32_t kind : {1u, 2u, 3u, 9u}) {
        ASSERT_EQ(SetErrorToDevice(c.get(), kind), 1) << kind;
        const QlSimState s = state();
        // Kind 2 must give 0, 1, 0. Kind 9 matches no index, so all three bytes must be 0 although
        // the call succeeds.
        for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(s.hostError[i], kind == i + 1 ? 1 : 0) << kind;
    }
}

TEST(JobOperations, VersionButtonsAndNullHandles) {
    ContextPtr c(newLLDContext());
    ASSERT_TRUE(c && allocMemoryLLDC(c.get()));
    // 7 differs from the fixed versions 2 and 3, so it can only come from the table.
    c->tableExtra->apiVersion = 7;
    struct Case {
        std::uint32_t format;
        std::int32_t version;
    } cases[] = {{1, 2}, {2, 3}, {3, 3}, {4, 7}, {6, 7}};
    for (const Case& k : cases) {
        c->tableFormatType = k.format;
        // -1 is no expected version, so a call that wrote nothing would show.
        std::int32_t v = -1;
        ASSERT_EQ(GetPelvaAPIVersion(c.get(), &v), 1);
        EXPECT_EQ(v, k.version) << k.format;
    }
    BUTTONCAPABILITY b{0x100, 9, 9};
    c->tableFormatType = 1;
    ASSERT_EQ(InitialButton(c.get(), &b), 1);
    EXPECT_EQ(b.flags, 3u);
    EXPECT_EQ(b.count, 1);
    b = {0x100, 9, 9};
    c->tableFormatType = 6;
    c->tableOptions->buttonCount = 0;
    ASSERT_EQ(InitialButton(c.get(), &b), 1);
    EXPECT_EQ(b.flags, 0x101u);
    EXPECT_EQ(b.count, 0);
    // The record is not reset here: the flags go from 0x101 to 0x103, and bit 0x100 survives both
    // calls.
    c->tableOptions->buttonCount = 4;
    ASSERT_EQ(InitialButton(c.get(), &b), 1);
    EXPECT_EQ(b.flags, 0x103u);
    EXPECT_EQ(b.count, 4);
    EXPECT_EQ(InitialButton(c.get(), nullptr), 0);
    EXPECT_EQ(lastStatusCode(c.get()), CreateDetailErrorCode(151, 81));

    std::uint16_t out = 0;
    EXPECT_EQ(TestScanner(c.get(), 0, 0, 0, 0), 1);
    EXPECT_EQ(FactoryMode(c.get(), 1, 2, &out), 1);
    EXPECT_EQ(TestScanner(nullptr, 0, 0, 0, 0), 0);
    EXPECT_EQ(FactoryMode(nullptr, 1, 2, &out), 0);
    EXPECT_EQ(LockScanner(nullptr, 1), 0);
    EXPECT_EQ(UnlockScanner(nullptr), 0);
}

}  // namespace
