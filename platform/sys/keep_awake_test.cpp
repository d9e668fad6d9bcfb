// The keep-awake requests against stand-ins of logind and of the ScreenSaver service, each on a
// bus of the test's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/sys/sys.h"
#include "platform/sys/testing/inhibit_service.h"
#include "platform/sys/testing/private_bus.h"
#include "platform/sys/testing/sys_testing.h"
#include "platform/testing/temp_folder.h"

extern char** environ;

namespace {

using sys::KeepAwakeHolder;
using sys::testing::InhibitService;
using sys::testing::waitUntil;

class ScopedEnv {
public:
    explicit ScopedEnv(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) saved_ = v;
    }
    ~ScopedEnv() {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    void set(const std::string& value) { ::setenv(name_, value.c_str(), 1); }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// A system and a session bus of the test's own; which services run on them is the test's choice.
class KeepAwake : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(systemBus_.start(folder_.path(), "system", &why)) << why;
        ASSERT_TRUE(sessionBus_.start(folder_.path(), "session", &why)) << why;
        system_.set(systemBus_.address());
        session_.set(sessionBus_.address());
    }
    void TearDown() override { sys::testing::resetKeepAwake(); }

    void startLogind() {
        std::string why;
        ASSERT_TRUE(logind_.start(systemBus_.address(), InhibitService::Role::login1, &why)) << why;
    }
    void startScreenSaver() {
        std::string why;
        ASSERT_TRUE(screenSaver_.start(sessionBus_.address(), InhibitService::Role::screenSaver, &why)) << why;
    }

    ql_testing::TempFolder folder_{"ql-keep-awake"};
    sys::testing::PrivateBus systemBus_, sessionBus_;
    ScopedEnv system_{"DBUS_SYSTEM_BUS_ADDRESS"}, session_{"DBUS_SESSION_BUS_ADDRESS"};
    InhibitService logind_, screenSaver_;
};

TEST_F(KeepAwake, LogindHoldsOneInhibitorFromTheFirstRequestToTheLast) {
    startLogind();
    startScreenSaver();
    sys::beginKeepAwake();
    sys::beginKeepAwake();
    EXPECT_EQ(sys::keepAwakeHolder(), KeepAwakeHolder::logind);
    EXPECT_EQ(logind_.held(), 1);
    EXPECT_EQ(logind_.taken(), 1) << "nested requests share the one inhibitor";
    EXPECT_EQ(logind_.lastWhat(), "idle:sleep");
    EXPECT_EQ(logind_.lastMode(), "block");
    EXPECT_EQ(screenSaver_.taken(), 0) << "logind is asked first";

    sys::endKeepAwake();
    EXPECT_EQ(logind_.held(), 1);
    sys::endKeepAwake();
    EXPECT_EQ(sys::keepAwakeHolder(), KeepAwakeHolder::none);
    EXPECT_TRUE(waitUntil([&] { return logind_.held() == 0; })) << "released with the last request";
    sys::endKeepAwake();  // unmatched
    EXPECT_EQ(sys::keepAwakeCount(), 0);

    // The next job takes a new one.
    sys::beginKeepAwake();
    EXPECT_EQ(sys::keepAwakeHolder(), KeepAwakeHolder::logind);
    EXPECT_EQ(logind_.held(), 1);
    EXPECT_EQ(logind_.taken(), 2);
    sys::endKeepAwake();
    EXPECT_TRUE(waitUntil([&] { return logind_.held() == 0; }));
}

TEST_F(KeepAwake, TheScreenSaverServiceHoldsItWhereLogindIsNot) {
    startScreenSaver();
    {
        sys::KeepAwake awake;
        EXPECT_EQ(sys::keepAwakeHolder(), KeepAwakeHolder::screenSaver);
        EXPECT_EQ(screenSaver_.held(), 1);
        EXPECT_EQ(screenSaver_.taken(), 1);
        EXPECT_FALSE(screenSaver_.lastWho().empty());
    }
    EXPECT_EQ(screenSaver_.held(), 0) << "UnInhibit is answered before the end returns";
    EXPECT_EQ(sys::keepAwakeCount(), 0);
}

// A desktop's bus may be slow to answer: a job's begin does not wait for it, and an end that comes
// before the answer waits for it and then releases what it took, whichever service holds it.
TEST_F(KeepAwake, AJobDoesNotWaitForASlowBus) {
    const struct {
        const char* what;
        bool logind;
        InhibitService* service;
        KeepAwakeHolder holder;
    } rows[] = {
        {"logind", true, &logind_, KeepAwakeHolder::logind},
        {"ScreenSaver", false, &screenSaver_, KeepAwakeHolder::screenSaver},
    };
    for (const auto& row : rows) {
        if (row.logind)
            startLogind();
        else
            startScreenSaver();
        row.service->holdAnswers(true);

        // A job that runs on past the answer holds the inhibitor until its end.
        sys::beginKeepAwake();
        EXPECT_TRUE(waitUntil([&] { return row.service->asked() == 1; })) << row.what << ": asked";
        EXPECT_EQ(sys::keepAwakeCount(), 1) << row.what;
        EXPECT_EQ(row.service->taken(), 0) << row.what << ": the begin returned unanswered";
        row.service->holdAnswers(false);
        EXPECT_EQ(sys::keepAwakeHolder(), row.holder) << row.what;
        EXPECT_EQ(row.service->held(), 1) << row.what;
        sys::endKeepAwake();
        EXPECT_TRUE(waitUntil([&] { return row.service->held() == 0; })) << row.what;

        // A job that ends before the bus has answered its start.
        row.service->holdAnswers(true);
        sys::beginKeepAwake();
        EXPECT_TRUE(waitUntil([&] { return row.service->asked() == 2; })) << row.what;
        std::thread end([] { sys::endKeepAwake(); });
        row.service->holdAnswers(false);
        end.join();
        EXPECT_EQ(sys::keepAwakeHolder(), KeepAwakeHolder::none) << row.what;
        EXPECT_EQ(row.service->taken(), 2) << row.what << ": the answer came";
        EXPECT_TRUE(waitUntil([&] { return row.service->held() == 0; })) << row.what << ": and was released";
        EXPECT_EQ(row.service->mostHeld(), 1) << row.what;
        row.service->stop();
    }
}

TEST_F(KeepAwake, WithoutEitherServiceTheRequestsOnlyCount) {
    const struct {
        const char* what;
        bool buses;
    } rows[] = {{"buses without the services", true}, {"no buses at all", false}};
    for (const auto& row : rows) {
        if (!row.buses) {
            system_.set("unix:path=" + folder_.path() + "/none.sock");
            session_.set("unix:path=" + folder_.path() + "/none.sock");
        }
        sys::beginKeepAwake();
        EXPECT_EQ(sys::keepAwakeCount(), 1) << row.what;
        EXPECT_EQ(sys::keepAwakeHolder(), KeepAwakeHolder::none) << row.what;
        sys::endKeepAwake();
        EXPECT_EQ(sys::keepAwakeCount(), 0) << row.what;
    }
}

// Starts the holder process; its pid, and what it said holds its inhibitor.
std::pair<pid_t, int> startHolder() {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    char* argv[] = {const_cast<char*>(QL_KEEP_AWAKE_HOLDER), nullptr};
    pid_t pid = -1;
    const int err = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string line;
    char c = 0;
    while (err == 0 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    if (err != 0) return {-1, -1};
    return {pid, line.empty() ? -1 : std::atoi(line.c_str())};
}

TEST_F(KeepAwake, AKilledProcessHoldsNothing) {
    startScreenSaver();
    const struct {
        const char* what;
        bool logind;
        InhibitService* service;
        KeepAwakeHolder holder;
    } rows[] = {
        {"ScreenSaver", false, &screenSaver_, KeepAwakeHolder::screenSaver},
        {"logind", true, &logind_, KeepAwakeHolder::logind},
    };
    for (const auto& row : rows) {
        if (row.logind) startLogind();
        const auto [pid, holder] = startHolder();
        ASSERT_GT(pid, 0) << row.what;
        EXPECT_EQ(holder, static_cast<int>(row.holder)) << row.what;
        EXPECT_EQ(row.service->held(), 1) << row.what;
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(waitUntil([&] { return row.service->held() == 0; })) << row.what << ": the death released it";
    }
}

}  // namespace
