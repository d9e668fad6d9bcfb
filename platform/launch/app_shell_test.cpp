/*
 * Checks how the open event is chosen, then runs the whole shell against a real client. The first
 * test calls readOpenEvent directly with hand-made arguments and a pipe. The second lets run block
 * the test's thread while a client thread sends a reopen and two quits over the instance channel;
 * the accepted quit is what lets run return.
 */
#include "platform/launch/app_shell.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "platform/launch/channel.h"
#include "platform/launch/launch.h"
#include "platform/ns/run_loop.h"
#include "platform/testing/temp_folder.h"

namespace launch {
namespace {

TEST(AppShell, OpenEventComesFromThePipeElseFromTheLoneLoginArgument) {
    char name[] = "app";
    char login[] = "--login-item";
    char other[] = "--other";
    char* loginArgv[] = {name, login, nullptr};
    char* otherArgv[] = {name, login, other, nullptr};

    ::unsetenv(kLaunchEventVariable);
    const auto asLogin = AppShell::readOpenEvent(2, loginArgv);
    EXPECT_EQ(asLogin.eventID, kAEOpenApplication);
    EXPECT_NE(asLogin.returnID, 0);
    EXPECT_EQ(asLogin.propData, Descriptor::type(keyAELaunchedAsLogInItem));
    EXPECT_FALSE(AppShell::readOpenEvent(3, otherArgv).propData);
    // An argc of 1 hides the login argument that stands in the array.
    EXPECT_FALSE(AppShell::readOpenEvent(1, loginArgv).propData);

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const AppleEvent sent = makeEvent(kAEOpenApplication, Descriptor::list({Descriptor::utxt("-h")}));
    // The small frame fits in the pipe's buffer, so one thread can write it whole before reading
    // it back.
    ASSERT_TRUE(writeFrame(fds[1], *encodeEvent(sent), 1));
    ::close(fds[1]);
    ::setenv(kLaunchEventVariable, std::to_string(fds[0]).c_str(), 1);
    EXPECT_EQ(AppShell::readOpenEvent(2, loginArgv), sent) << "the pipe wins over the argument";
    EXPECT_EQ(::getenv(kLaunchEventVariable), nullptr);
    EXPECT_EQ(::fcntl(fds[0], F_GETFD), -1) << "the pipe is closed once read";

    ::setenv(kLaunchEventVariable, "not a number", 1);
    const auto fallback = AppShell::readOpenEvent(1, loginArgv);
    EXPECT_EQ(fallback.eventID, kAEOpenApplication);
    EXPECT_FALSE(fallback.propData);
}

// Records what the delegate is told and also drives the program, through the client thread it
// starts at launch. The flags are written on the main thread and read by the test after run has
// returned.
class Recorder : public AppShellDelegate {
public:
    void applicationDidFinishLaunching(AppShell& shell) override {
        launched = shell.currentAppleEvent() != nullptr;
        // Needs a thread of its own: each send waits for an answer that the main loop can give
        // only after this callback returns. The channel already listens by now, because run opens
        // it before the launch calls.
        client = std::thread([] {
            AppleEvent reply;
            sendEvent("com.example.shell", makeEvent(kAEReopenApplication, Descriptor::utxt("again")), 5, &reply);
            std::optional<std::int32_t> errn;
            sendQuit("com.example.shell", 5, &errn);  // refused
            sendQuit("com.example.shell", 5, &errn);  // accepted
        });
    }
    bool applicationShouldHandleReopen(AppShell& shell, bool) override {
        const auto* event = shell.currentAppleEvent();
        reopened = event && event->propData == Descriptor::utxt("again") && ns::MainThread::isMainThread();
        return true;
    }
    TerminateReply applicationShouldTerminate(AppShell&) override {
        // The first quit makes quits 1 and is cancelled, so run goes on; the second makes it 2 and
        // ends the program.
        return ++quits == 1 ? TerminateReply::TerminateCancel : TerminateReply::TerminateNow;
    }
    void applicationWillTerminate(AppShell&) override { willTerminate = true; }

    bool launched = false, reopened = false, willTerminate = false;
    int quits = 0;
    std::thread client;
};

TEST(AppShell, ServesReopenAndQuitOnTheMainLoop) {
    // runtimeFolder accepts XDG_RUNTIME_DIR only with mode 0700 exactly, hence the chmod.
    ql_testing::TempFolder runtime("ql-shell-rt");
    ::chmod(runtime.path().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    ::unsetenv(kLaunchEventVariable);
    Recorder recorder;
    char name[] = "app";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(AppShell::shared().run(1, argv, recorder, "com.example.shell"), 0);
    // Must come before recorder is destroyed, since destroying a joinable std::thread terminates
    // the process.
    recorder.client.join();
    EXPECT_TRUE(recorder.launched);
    EXPECT_TRUE(recorder.reopened);
    EXPECT_EQ(recorder.quits, 2);
    EXPECT_TRUE(recorder.willTerminate);
    EXPECT_EQ(AppShell::shared().currentAppleEvent(), nullptr);
    ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace launch
