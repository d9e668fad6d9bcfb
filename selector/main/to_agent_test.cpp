// The selector's agent control against a fake agent served in this process (the controller's
// calls run on a worker while the main loop serves), and against agent bundles that never start.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/launch/connection.h"
#include "platform/ns/run_loop.h"
#include "selector/agent/agent_connection.h"
#include "selector/common/suite_ids.h"
#include "selector/main/PKTCVN2_SelectorMain.h"
#include "selector/testing/launch_test_support.h"

namespace {

// Drives the selector's controller against an agent registered under kAgentConnectionName in the
// same process. The fake agent is served by the main loop, so a call that needs its answer goes
// through onWorker, which keeps that loop turning while a second thread blocks in the call.
// FakeAgent counts what reaches it, and the tests compare these counts with the controller's
// results and its connected state. The fixture also writes an agent bundle whose program exits at
// once, so starting it never produces an agent to connect to.
class FakeAgent : public launch::ConnectionRoot {
public:
    explicit FakeAgent(bool answersStop) : answersStop_(answersStop) {}
    // With answersStop false the agent still takes a refresh but disowns the stop method, which
    // lets one message succeed in its first half and fail in its second.
    bool respondsTo(const std::string& method) const override {
        return method == kAgentRefreshMethod || (answersStop_ && method == kAgentStopMethod);
    }
    cf::Value invoke(const std::string& method, const cf::Value&) override {
        if (method == kAgentRefreshMethod) ++refreshes;
        if (method == kAgentStopMethod) ++stops;
        return cf::Value(true);
    }
    std::atomic<int> refreshes{0};
    std::atomic<int> stops{0};

private:
    bool answersStop_;
};

class ToAgent : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests turn ns::RunLoop::main() from this thread, so it is marked before the loop is
        // used.
        ns::MainThread::markMainThread();
        // An agent bundle of an identifier of this test's own, so that no real agent counts.
        namespace fs = std::filesystem;
        launcher_ = bundles_.path() + "/" + kSelectorEXAppName;
        agent_ = launcher_ + "/Contents/" + kSelectorAgentAppName;
        // Makes the whole nested path in one call. It has to come before the streams below, which
        // create files but no folders.
        fs::create_directories(agent_ + "/Contents/Linux");
        std::ofstream(agent_ + "/Contents/Info.plist")
            << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>"
            << "com.example.agent." << ::getpid() << "</string><key>CFBundleExecutable</key><string>agent"
            << "</string></dict></plist>";
        // It starts and ends at once: it never runs as the agent.
        std::ofstream(agent_ + "/Contents/Linux/agent") << "#!/bin/sh\nexit 0\n";
        ::chmod((agent_ + "/Contents/Linux/agent").c_str(), 0755);
        main_.setSelectorAppInfo(PKTCVN2_SelectorAppInfo(agent_));
    }
    // The limit is set through a static call and outlives main_, so a test that shortens it would
    // otherwise change the tests after it.
    void TearDown() override { PKTCVN2_SelectorMain::setAgentWaitLimit(kAgentStateWaitSeconds); }

    // Runs a call of the controller on a worker while the main loop serves the fake agent.
    bool onWorker(const std::function<bool()>& call) {
        // Only the flag is atomic. The plain result is written before it and read after join, so
        // the two threads never touch it at once.
        std::atomic<bool> done{false};
        bool result = false;
        std::thread worker([&] {
            result = call();
            done = true;
            // Wakes the loop so that it looks at the flag again after the last message has been
            // served.
            ns::RunLoop::main().wake();
        });
        // The 60 bounds the serving, not the call itself: join still waits until the call has
        // returned.
        ns::RunLoop::main().runUntil([&] { return done.load(); }, 60);
        worker.join();
        return result;
    }

    // Declared first, so the private runtime folder is in place before main_ is built and is taken
    // away after main_ is gone. home_ must also precede main_, whose initializer reads its path.
    selector_testing::ScopedRuntime runtime_;
    ql_testing::TempFolder home_{"ql-toagent-home"};
    ql_testing::TempFolder bundles_{"ql-toagent-bundles"};
    std::string launcher_, agent_;
    PKTCVN2_SelectorMain main_{home_.path()};
};

TEST_F(ToAgent, WithPanelScanningOffNothingIsSentAndEverythingSucceeds) {
    auto root = std::make_shared<FakeAgent>(true);
    auto server = launch::NamedConnectionServer::registerName(kAgentConnectionName, root);
    ASSERT_TRUE(server);
    main_.mPanelScanEnable = false;
    // Called straight from the main thread: with scanning off no answer is awaited, so no loop has
    // to serve. The agent is registered and reachable, which makes the zero count below
    // meaningful.
    EXPECT_TRUE(main_.refreshPollingThreadAndBonjour());
    EXPECT_TRUE(main_.hooks().refreshPollingThreadAndBonjour());
    EXPECT_TRUE(main_.startAgent());
    EXPECT_EQ(root->refreshes, 0);
    EXPECT_FALSE(main_.isConnectedToAgent());
}

TEST_F(ToAgent, StopWithNoAgentRunningSucceedsAtOnceAndRefreshWithoutOneFails) {
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(main_.stopAgent());
    // Five seconds is half the default wait limit of ten, so a stop that sat out the limit would
    // be caught.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_FALSE(main_.refreshPollingThreadAndBonjour()) << "no agent reachable";
}

TEST_F(ToAgent, AnAgentThatRefreshesButDoesNotStopIsDroppedAndReportsFalse) {
    auto root = std::make_shared<FakeAgent>(false);
    auto server = launch::NamedConnectionServer::registerName(kAgentConnectionName, root);
    ASSERT_TRUE(server);
    EXPECT_TRUE(onWorker([&] { return main_.refreshPollingThreadAndBonjour(); }));
    EXPECT_TRUE(main_.isConnectedToAgent());
    // The combined message refreshes first, taking the count from 1 to 2. The stop then finds no
    // such method, so stops stays 0, the result is false and the connection is given up.
    EXPECT_FALSE(onWorker([&] { return main_.sendMessageToAgent(kAgentMessageRefreshAndStop); }));
    EXPECT_EQ(root->refreshes, 2);
    EXPECT_EQ(root->stops, 0);
    EXPECT_FALSE(main_.isConnectedToAgent());
    EXPECT_FALSE(main_.sendMessageToAgent(7));
}

TEST_F(ToAgent, ADroppedConnectionIsReleasedAndTheNextRefreshConnectsAgain) {
    auto root = std::make_shared<FakeAgent>(true);
    auto server = launch::NamedConnectionServer::registerName(kAgentConnectionName, root);
    ASSERT_TRUE(server);
    EXPECT_TRUE(onWorker([&] { return main_.refreshPollingThreadAndBonjour(); }));
    ASSERT_TRUE(main_.isConnectedToAgent());
    // Ends the registration while root lives on in the test, so its counts carry over to the
    // second registration.
    server.reset();
    // The death notification arrives on the main loop.
    ns::RunLoop::main().runUntil([&] { return !main_.isConnectedToAgent(); }, 10);
    EXPECT_FALSE(main_.isConnectedToAgent());
    EXPECT_FALSE(main_.refreshPollingThreadAndBonjour());
    server = launch::NamedConnectionServer::registerName(kAgentConnectionName, root);
    ASSERT_TRUE(server);
    EXPECT_TRUE(onWorker([&] { return main_.refreshPollingThreadAndBonjour(); }));
    // One refresh from before the drop and one after reconnecting; the failed call in between adds
    // none.
    EXPECT_EQ(root->refreshes, 2);
    EXPECT_TRUE(onWorker([&] { return main_.sendMessageToAgent(kAgentMessageRefreshAndStop); }));
    EXPECT_EQ(root->stops, 1);
}

TEST_F(ToAgent, AnAgentThatNeverStartsGivesFalseWithinTheLimit) {
    EXPECT_EQ(PKTCVN2_SelectorMain::agentWaitLimit(), 10.0);
    PKTCVN2_SelectorMain::setAgentWaitLimit(1);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(main_.startAgent());
    const auto took = std::chrono::steady_clock::now() - before;
    // The lower bound, a little under the one-second limit, shows that startAgent really waited
    // for an agent instead of failing early.
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_LT(took, std::chrono::seconds(10));
    // A bundle that cannot be started at all fails at once.
    std::filesystem::remove(agent_ + "/Contents/Linux/agent");
    EXPECT_FALSE(main_.startAgent());
}

}  // namespace
