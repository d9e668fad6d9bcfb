// The scan retry: the data source's thread asks twice while a message is open over the main
// window; each retry's worker re-posts the scan under the retry lock, its steps carried out on the
// main thread inside the message's modal session, one retry after the other.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "ui/module/advanced/requests/testing/requests_fixture.h"
#include "ui/module/modes/base/testing/call_record.h"

namespace {

using uim::adv::testing::countCalls;
using uim::adv::testing::RequestsTab;

TEST(adv_requests_retry, TwoRetriesDuringAnOpenMessageRepostInTurnOnTheMainThread) {
    RequestsTab r;
    r.addCrop(100, 100, true);
    const std::thread::id main = std::this_thread::get_id();
    std::mutex seenLock;
    std::vector<std::thread::id> postedOn;
    ns::NotificationCenter::defaultCenter().addObserver(&postedOn, "AdvancedMode_Scan", nullptr,
                                                        [&](const ns::Notification&) {
                                                            std::lock_guard<std::mutex> g(seenLock);
                                                            postedOn.push_back(std::this_thread::get_id());
                                                        });
    const auto posted = [&] {
        std::lock_guard<std::mutex> g(seenLock);
        return postedOn.size();
    };
    // The message stays open until both retries have posted.
    r.releaseWhen = [&] { return posted() >= 2; };
    std::thread dataSource([&] {
        r.m.scanStartRerty();
        r.m.scanStartRerty();
    });
    dataSource.join();
    r.m.showRequestMessage(1311);
    r.run();
    ns::NotificationCenter::defaultCenter().removeObserver(&postedOn);
    ASSERT_EQ(posted(), 2u);
    for (const auto& id : postedOn) EXPECT_EQ(id, main);
    EXPECT_EQ(countCalls(recordedCalls(r.m), "retry"), 2);
    EXPECT_TRUE(r.m.mScanLoop);
    EXPECT_FALSE(controlsEnabled(r.m));
    // Neither retry asked a question or checked anything again.
    EXPECT_EQ(countCalls(recordedCalls(r.m), "message:1311"), 1);
    r.m.joinRetryWorkers();
}

TEST(adv_requests_retry, AWaitingRetryEndsWithTheTabAndPostsNothing) {
    std::atomic<int> posts{0};
    ns::NotificationCenter::defaultCenter().addObserver(&posts, "AdvancedMode_Scan", nullptr,
                                                        [&](const ns::Notification&) { ++posts; });
    {
        RequestsTab r;
        std::thread dataSource([&] { r.m.scanStartRerty(); });
        dataSource.join();
        // The tab goes before the main loop serves the retry.
    }
    ns::NotificationCenter::defaultCenter().removeObserver(&posts);
    EXPECT_EQ(posts.load(), 0);
}

}  // namespace
