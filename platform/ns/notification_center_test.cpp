/*
 * Drives a notification centre first from a single thread, comparing the order of tags in log,
 * then from several threads, where atomics count calls and hold handlers at chosen points. The
 * single-threaded tests cover matching, wildcards, answers through userInfo and changes made from
 * inside a handler. The threaded ones check that a removal outlasts a running handler, that mutual
 * removals come to an end, and that observers may be destroyed while posts go on.
 */
#include "platform/ns/notification_center.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Each test uses its own centre, so that nothing lingers in the default one.
struct NsNotificationCenter : ::testing::Test {
    ns::NotificationCenter center;
    Log log;
    int o1 = 0, o2 = 0, o3 = 0, o4 = 0;  // observers and senders are identities only
    int s1 = 0, s2 = 0;

    // The handler appends to a plain vector without a lock, so it suits tests that post from one
    // thread; the threaded tests use atomics instead.
    ns::NotificationCenter::Handler record(std::string tag) {
        return [this, tag](const ns::Notification&) { log.push_back(tag); };
    }
};

TEST_F(NsNotificationCenter, DeliversByNameAndSenderInRegistrationOrder) {
    center.addObserver(&o1, "x", nullptr, record("A"));  // x from anyone
    center.addObserver(&o2, "x", &s1, record("B"));      // x from s1
    center.addObserver(&o3, "", &s2, record("C"));       // anything from s2
    center.addObserver(&o4, "", nullptr, record("D"));   // everything

    struct Case {
        const char* name;
        const void* sender;
        Log expected;
    };
    // Take "x" from s2: A accepts any sender, B wants s1, C takes any name from s2 and D takes
    // everything, which gives A, C, D. A null sender matches only registrations that name no
    // sender, hence A and D.
    const Case cases[] = {
        {"x", &s1, {"A", "B", "D"}}, {"x", &s2, {"A", "C", "D"}}, {"x", nullptr, {"A", "D"}},
        {"y", &s1, {"D"}},           {"y", &s2, {"C", "D"}},
    };
    for (const Case& c : cases) {
        log.clear();
        center.post(c.name, c.sender);
        EXPECT_EQ(log, c.expected) << c.name;
    }
    EXPECT_FALSE(center.addObserver(nullptr, "x", nullptr, record("E")));
    EXPECT_FALSE(center.addObserver(&o1, "x", nullptr, nullptr));
}

TEST_F(NsNotificationCenter, RemovalTakesWildcardsForNameAndSender) {
    center.addObserver(&o1, "x", &s1, record("x/s1"));
    center.addObserver(&o1, "x", &s2, record("x/s2"));
    center.addObserver(&o1, "y", &s1, record("y/s1"));
    center.addObserver(&o2, "x", &s1, record("other"));

    // Leaves y/s1 and other. The three posts then reach other, nobody and y/s1 in turn, so the log
    // also shows that x/s2 is gone.
    center.removeObserver(&o1, "x", nullptr);  // both x registrations, any sender
    center.post("x", &s1);
    center.post("x", &s2);
    center.post("y", &s1);
    EXPECT_EQ(log, (Log{"other", "y/s1"}));

    log.clear();
    center.removeObserver(&o1);
    // The only registration of o2 names s1, so asking for s2 must leave it in place; the last post
    // proves that it still hears x.
    center.removeObserver(&o2, "", &s2);  // nothing of o2 is from s2
    center.post("y", &s1);
    center.post("x", &s1);
    EXPECT_EQ(log, (Log{"other"}));
}

TEST_F(NsNotificationCenter, AnswerWrittenIntoUserInfoReachesThePoster) {
    center.addObserver(&o1, "Ask", nullptr, [&](const ns::Notification& n) {
        if (!n.userInfo) {
            log.push_back("no userInfo");
            return;
        }
        // The notification is const, but its dictionary is a handle shared with the poster, so 41
        // + 1 is readable as 42 through request once post returns.
        n.userInfo.set("ReturnValue", n.userInfo.get("ErrorID").intValue() + 1);
    });
    cf::Dictionary request;
    request.set("ErrorID", 41);
    center.post("Ask", &s1, request);
    EXPECT_EQ(request.get("ReturnValue").intValue(), 42);
    // Posts without a dictionary, so the handler meets the null default and must take its early
    // return.
    center.post("Ask", &s1);
    EXPECT_EQ(log, (Log{"no userInfo"}));
}

TEST_F(NsNotificationCenter, ObserverRemovedDuringAPostGetsNothingMore) {
    // A removes C before C's turn; B removes itself (no deadlock) and hears this post only.
    center.addObserver(&o1, "n", nullptr, [&](const ns::Notification&) {
        log.push_back("A");
        center.removeObserver(&o3);
    });
    center.addObserver(&o2, "n", nullptr, [&](const ns::Notification&) {
        log.push_back("B");
        center.removeObserver(&o2);
    });
    center.addObserver(&o3, "n", nullptr, record("C"));
    // The first post has already matched A, B and C when A runs, so C is skipped by the live test
    // and not by the matching. In the second post only A is left, and its repeated removal of o3
    // finds nothing.
    center.post("n");
    center.post("n");
    EXPECT_EQ(log, (Log{"A", "B", "A"}));
}

TEST_F(NsNotificationCenter, HandlerMayPostAndAddObserversForLaterPosts) {
    center.addObserver(&o1, "outer", nullptr, [&](const ns::Notification&) {
        log.push_back("outer");
        // A nested post on the same thread finishes before the outer handler goes on, which puts
        // "inner" second in the log.
        center.post("inner");
        // The outer post collected its matches before this registration existed, so "late" is
        // first heard in the next post.
        center.addObserver(&o3, "outer", nullptr, record("late"));
    });
    center.addObserver(&o2, "inner", nullptr, record("inner"));
    center.post("outer");
    EXPECT_EQ(log, (Log{"outer", "inner"}));
    log.clear();
    // Without this removal the next post would log "outer" and "inner" again and register a second
    // "late".
    center.removeObserver(&o1);
    center.post("outer");
    EXPECT_EQ(log, (Log{"late"}));
}

TEST_F(NsNotificationCenter, RemoveWaitsForTheHandlerRunningOnAnotherThread) {
    std::atomic<bool> entered{false}, release{false}, removed{false}, removedWhileRunning{false};
    center.addObserver(&o1, "n", nullptr, [&](const ns::Notification&) {
        // The main thread starts the remover only after this flag is set, so the removal is
        // certain to meet a handler that is already running.
        entered = true;
        while (!release) std::this_thread::yield();
        // Give a removal that does not wait time to return and be caught; a correct one holds.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        while (std::chrono::steady_clock::now() < until && !removed) std::this_thread::yield();
        // Sampled as the handler's last step: a removal that returned too early would have set
        // removed by now.
        removedWhileRunning = removed.load();
    });
    std::thread poster([&] { center.post("n"); });
    while (!entered) std::this_thread::yield();
    std::thread remover([&] {
        center.removeObserver(&o1);
        removed = true;
    });
    release = true;
    remover.join();
    poster.join();
    EXPECT_TRUE(removed);
    EXPECT_FALSE(removedWhileRunning);
}

TEST_F(NsNotificationCenter, HandlersOnTwoThreadsRemovingEachOtherDoNotDeadlock) {
    std::atomic<int> inside{0};
    auto handler = [&](const void* other) {
        return [&, other](const ns::Notification&) {
            // Both handlers hold here until the count reaches 2, so each removal starts while the
            // other handler is still running and the two really wait in a cycle.
            ++inside;
            while (inside < 2) std::this_thread::yield();
            center.removeObserver(other);
        };
    };
    center.addObserver(&o1, "a", nullptr, handler(&o2));
    center.addObserver(&o2, "b", nullptr, handler(&o1));
    std::thread ta([&] { center.post("a"); });
    std::thread tb([&] { center.post("b"); });
    ta.join();
    tb.join();
    // Both registrations are gone, so these posts call nothing and the count stays at 2.
    center.post("a");
    center.post("b");
    EXPECT_EQ(inside, 2);
}

// Observers are destroyed right after removeObserver returns; a handler that still ran on them
// would read a dead object (caught by the sanitizers) or see the cleared flag.
TEST_F(NsNotificationCenter, PostsFromEightThreadsWhileObserversComeAndGo) {
    struct Observer {
        std::atomic<bool> alive{true};
        std::atomic<int> heard{0};
    };
    constexpr int kPosters = 8;
    constexpr int kPostsEach = 300;
    std::atomic<int> steady{0};
    std::atomic<int> deadCalls{0};
    // This observer stays registered throughout and must hear every post, however the list changes
    // around it: 8 posters times 300 posts make 2400.
    center.addObserver(&o1, "tick", &s1, [&](const ns::Notification&) { ++steady; });

    std::atomic<bool> stop{false};
    std::vector<std::thread> churners;
    for (int c = 0; c < 2; ++c) {
        churners.emplace_back([&] {
            while (!stop) {
                auto obs = std::make_unique<Observer>();
                Observer* raw = obs.get();
                // The handler holds a bare pointer, which stays valid only because removeObserver
                // waits for handlers on the poster threads before the observer is destroyed.
                center.addObserver(raw, "tick", nullptr, [raw, &deadCalls](const ns::Notification&) {
                    if (!raw->alive) ++deadCalls;
                    ++raw->heard;
                });
                std::this_thread::yield();
                center.removeObserver(raw);
                obs->alive = false;
                obs.reset();
            }
        });
    }
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&] {
            for (int i = 0; i < kPostsEach; ++i) center.post("tick", &s1);
        });
    }
    for (auto& t : posters) t.join();
    // The churners stop only after the last poster has finished, so registrations can come and go
    // for as long as posts are made.
    stop = true;
    for (auto& t : churners) t.join();
    EXPECT_EQ(steady, kPosters * kPostsEach);
    EXPECT_EQ(deadCalls, 0);
}

}  // namespace
