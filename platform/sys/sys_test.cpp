/*
 * Checks the system queries through their public functions, steering them with environment
 * variables and the settings in sys::testing. ScopedEnv puts changed variables back, and the
 * fixture resets the process-wide settings after each test, so that one test's values do not reach
 * the next. Where the real system answers, the expected value is read from the same system source
 * instead of being fixed.
 */
#include "platform/sys/sys.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/sys/testing/sys_testing.h"

namespace {

// Restores an environment variable when the test ends.
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; the tests pass
    // literals. An empty saved_ means the variable was unset, which differs from set but empty.
    explicit ScopedEnv(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) saved_ = v;
    }
    ~ScopedEnv() {
        if (saved_) {
            setenv(name_, saved_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    void set(const char* value) { setenv(name_, value, 1); }
    void unset() { unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

class Sys : public ::testing::Test {
protected:
    // Runs even after a failed ASSERT has left the test body early, so no test needs a clean-up of
    // its own.
    void TearDown() override { sys::testing::resetAll(); }
};

TEST_F(Sys, GestaltAnswersTheSystemVersion) {
    SInt32 version = 0;
    ASSERT_EQ(Gestalt(gestaltSystemVersion, &version), noErr);
    EXPECT_EQ(version, 0x1068);
    // Packs the four characters with the first in the highest byte, so the numeric constant is
    // checked against its spelling.
    EXPECT_EQ(gestaltSystemVersion, OSType('s') << 24 | OSType('y') << 16 | OSType('s') << 8 | OSType('v'));

    sys::testing::setSystemVersion(0x1029);
    ASSERT_EQ(Gestalt(gestaltSystemVersion, &version), noErr);
    EXPECT_EQ(version, 0x1029);
}

TEST_F(Sys, GestaltFailuresLeaveTheResponseAlone) {
    const OSType unknown = 0x71756c73;  // 'quls'
    const struct {
        const char* what;
        OSType selector;
        OSErr failWith;
        OSErr expected;
    } rows[] = {
        {"unknown selector", unknown, noErr, gestaltUndefSelectorErr},
        {"failing system", gestaltSystemVersion, gestaltUnknownErr, gestaltUnknownErr},
        {"failing with another code", gestaltSystemVersion, -1, -1},
    };
    for (const auto& row : rows) {
        sys::testing::setGestaltError(row.failWith);
        // A value that no row could produce as an answer, so any write to the response shows up.
        SInt32 response = 77;
        EXPECT_EQ(Gestalt(row.selector, &response), row.expected) << row.what;
        EXPECT_EQ(response, 77) << row.what;
    }
    sys::testing::setGestaltError(noErr);
    EXPECT_EQ(Gestalt(gestaltSystemVersion, nullptr), paramErr);
}

TEST_F(Sys, TickCountFollowsTheTestSource) {
    UInt32 now = 1000;
    // The source refers to the local variable, so advancing now moves the clock without sleeping:
    // 1000 + 16 gives 1016.
    sys::testing::setTickSource([&now] { return now; });
    EXPECT_EQ(TickCount(), 1000u);
    now += 16;
    EXPECT_EQ(TickCount(), 1016u);

    sys::testing::setTickSource({});
    const UInt32 first = TickCount();
    const UInt32 second = TickCount();
    EXPECT_LE(first, second);
    // 60 * 60 * 60 is 216000 ticks, one hour.
    EXPECT_LT(second, 60u * 60 * 60) << "counts from process start, not from an epoch";
}

TEST_F(Sys, TickSourceMayCallTickCount) {
    // A source that wraps the real clock must not deadlock.
    sys::testing::setTickSource([] {
        // The source removes itself while it runs. This needs TickCount to have released its lock
        // and to be calling a copy; the inner TickCount then reads the process clock.
        sys::testing::setTickSource({});
        return TickCount() + 5;
    });
    EXPECT_GE(TickCount(), 5u);
}

TEST_F(Sys, MetricFollowsTheMeasurementLocale) {
    // LC_ALL outranks LC_MEASUREMENT and LANG, so setting it alone decides the locale whatever the
    // machine has in the other two.
    ScopedEnv all("LC_ALL");
    const struct {
        const char* locale;
        bool metric;
    } rows[] = {
        {"C", true},      {"de_DE.UTF-8", true},       {"en_GB.UTF-8", true}, {"en_US.UTF-8", false},
        {"en_US", false}, {"es_US.UTF-8@euro", false},
    };
    // Holds whether or not the locale is installed: an absent one is judged by its name.
    for (const auto& row : rows) {
        all.set(row.locale);
        EXPECT_EQ(IsMetric(), row.metric) << row.locale;
    }
}

TEST_F(Sys, MetricOverride) {
    ScopedEnv all("LC_ALL");
    all.set("en_US.UTF-8");
    // Each override is the opposite of what the locale would answer, so only the override can make
    // the check pass. With it gone, the locale C gives metric again.
    sys::testing::setMetric(true);
    EXPECT_TRUE(IsMetric());
    all.set("C");
    sys::testing::setMetric(false);
    EXPECT_FALSE(IsMetric());
    sys::testing::setMetric(std::nullopt);
    EXPECT_TRUE(IsMetric());
}

TEST_F(Sys, KeepAwakeIsCountedInPairs) {
    EXPECT_EQ(sys::keepAwakeCount(), 0);
    sys::beginKeepAwake();
    sys::beginKeepAwake();
    EXPECT_EQ(sys::keepAwakeCount(), 2);
    sys::endKeepAwake();
    EXPECT_EQ(sys::keepAwakeCount(), 1);
    sys::endKeepAwake();
    // If this end took the count to -1, the begin below would give 0 instead of 1.
    sys::endKeepAwake();  // unmatched
    EXPECT_EQ(sys::keepAwakeCount(), 0);
    sys::beginKeepAwake();
    // This request is left open on purpose of the count check; resetAll in TearDown drops it.
    EXPECT_EQ(sys::keepAwakeCount(), 1);
}

TEST_F(Sys, HomeFolderPrefersHome) {
    const passwd* entry = getpwuid(getuid());
    // Copied into a string at once, since getpwuid answers in static storage that a later call may
    // overwrite.
    const std::string fromPasswd = entry != nullptr && entry->pw_dir ? entry->pw_dir : "";
    ScopedEnv home("HOME");
    home.set("/tmp/someone");
    EXPECT_EQ(sys::homeFolder(), "/tmp/someone");
    home.set("");
    EXPECT_EQ(sys::homeFolder(), fromPasswd);
    home.unset();
    EXPECT_EQ(sys::homeFolder(), fromPasswd);
}

TEST_F(Sys, UserAndComputerNames) {
    const passwd* entry = getpwuid(getuid());
    if (entry != nullptr) {
        // entry is still valid here because userName goes through getpwuid_r with its own buffer.
        EXPECT_EQ(sys::userName(), entry->pw_name);
    }
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(sys::computerName(), host);
    EXPECT_FALSE(sys::computerName().empty());
    EXPECT_EQ(YieldToAnyThread(), noErr);
}

TEST_F(Sys, SystemPathsMoveBelowTheSystemRoot) {
    ScopedEnv root("QL_SYSTEM_ROOT");
    root.unset();
    EXPECT_EQ(sys::systemPath("/Library/Preferences/a b.plist"), "/Library/Preferences/a b.plist");
    root.set("");
    EXPECT_EQ(sys::systemPath("/Library/x"), "/Library/x");
    root.set("/tmp/stage/");
    EXPECT_EQ(sys::systemPath("/Library/x"), "/tmp/stage/Library/x");
    // A relative path gets the slash that the root lost, so both spellings name the same file.
    EXPECT_EQ(sys::systemPath("Library/x"), "/tmp/stage/Library/x");
}

}  // namespace
