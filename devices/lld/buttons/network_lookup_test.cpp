// The Bonjour check with a scripted service discovery, on the fake clock.
#include "devices/lld/buttons/network_lookup.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;

// The script belongs to the fixture and outlives the browse, which wrapStartBonjourService
// destroys before it returns, so a test can still check the recorded type.
struct Script {
    std::int32_t startError = 0;
    std::vector<BrowseReply> replies;  // delivered together on the first wake-up
    std::string type;                  // what was browsed for
};

class ScriptedBrowse final : public ServiceBrowse {
public:
    explicit ScriptedBrowse(Script& s) : s_(s) {}
    std::int32_t start(const char* type, std::function<void(const BrowseReply&)> onReply) override {
        s_.type = type;
        onReply_ = std::move(onReply);
        return s_.startError;
    }
    // Reports ready until the replies have been delivered, then lets the whole timeout pass on the
    // fake clock. A reply that does not match thus costs one delivery followed by a wait of the
    // full 5 s.
    int waitReady(ns::Clock::Duration timeout) override {
        if (!delivered_ && !s_.replies.empty()) return 1;
        ns::sleepFor(timeout);  // nothing comes: the wait runs out
        return 0;
    }
    std::int32_t deliver() override {
        delivered_ = true;
        for (const BrowseReply& r : s_.replies) onReply_(r);
        return 0;
    }

private:
    Script& s_;
    std::function<void(const BrowseReply&)> onReply_;
    bool delivered_ = false;
};

class BonjourCheck : public ::testing::Test {
protected:
    BonjourCheck() {
        // Each lookup gets a new browse whose delivered_ is false, which is why the cases below
        // can share one script. The lambda holds the fixture, so the destructor has to remove it.
        setServiceBrowseFactory([this] { return std::make_unique<ScriptedBrowse>(script); });
    }
    ~BonjourCheck() override { setServiceBrowseFactory({}); }

    Script script;
    ns::ManualClock clock;
    ns::ScopedClock scoped{clock};
};

// The second case sets a further flag bit, 0x2 | 1 = 3, so the add flag must be tested as a bit
// and not by equality.
TEST_F(BonjourCheck, OnlyAnAddedServiceOfExactlyThatNameCounts) {
    struct Case {
        const char* what;
        std::vector<BrowseReply> replies;
        std::int32_t result;
    };
    const Case cases[] = {
        {"the service is there", {{kBrowseFlagAdd, 0, "Pelva ZR-900"}}, 0},
        {"among others", {{kBrowseFlagAdd, 0, "other"}, {kBrowseFlagAdd | 1, 0, "Pelva ZR-900"}}, 0},
        {"no service", {}, 1},
        {"a removal reply", {{0, 0, "Pelva ZR-900"}}, 1},
        {"a reply with an error", {{kBrowseFlagAdd, -65537, "Pelva ZR-900"}}, 1},
        {"another letter case", {{kBrowseFlagAdd, 0, "pelva zr-900"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script.replies = c.replies;
        const auto before = clock.now();
        EXPECT_EQ(wrapStartBonjourService("Pelva ZR-900"), c.result);
        EXPECT_EQ(script.type, kScannerServiceType);
        // A miss has to use up the 5 s limit, while a match ends the loop before a second wait and
        // so takes no fake time.
        if (c.result == 1) {
            EXPECT_GE(clock.now() - before, kBonjourLookupLimit);
            EXPECT_LT(clock.now() - before, kBonjourLookupLimit + 1s);
        } else {
            EXPECT_LT(clock.now() - before, 1s);
        }
    }
}

TEST_F(BonjourCheck, ABrowseThatDoesNotStartGivesItsError) {
    script.startError = -65563;
    EXPECT_EQ(wrapStartBonjourService("Pelva ZR-900"), -65563);
    // The script would still fail the start with -65563; getting 1 shows that a null name is
    // rejected before a browse starts.
    EXPECT_EQ(wrapStartBonjourService(nullptr), 1);
}

}  // namespace
