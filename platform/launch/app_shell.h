// The application main of the suite's windowless programs: reads the open event once, serves the
// instance channel, and hands launch, reopen, open-documents and quit to the delegate on the ns
// main loop.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/launch/events.h"

namespace launch {

class AppShell;

// TerminateLater answers the quit event as accepted and leaves the ending to the program.
enum class TerminateReply { TerminateCancel = 0, TerminateNow = 1, TerminateLater = 2 };

class AppShellDelegate {
public:
    virtual ~AppShellDelegate() = default;
    // The open event is the current event meanwhile.
    virtual void applicationDidFinishLaunching(AppShell&) {}
    // The reopen event is the current event meanwhile.
    virtual bool applicationShouldHandleReopen(AppShell&, bool /*hasVisibleWindows*/) { return true; }
    virtual void applicationOpenFiles(AppShell&, const std::vector<std::string>& /*files*/) {}
    virtual TerminateReply applicationShouldTerminate(AppShell&) { return TerminateReply::TerminateNow; }
    virtual void applicationWillTerminate(AppShell&) {}
};

class AppShell {
public:
    static AppShell& shared();

    // The event a program was opened with: the frame on the descriptor QL_LAUNCH_EVENT names
    // (the variable is then removed), else 'oapp' with type 'lgit' for the lone argument
    // "--login-item", else a plain 'oapp'. A frame that cannot be read gives the plain 'oapp'.
    static AppleEvent readOpenEvent(int argc, char** argv);

    // Runs the program on the calling thread, which becomes the main thread, until terminate.
    // bundleId names the instance channel (empty: the running bundle's identifier). 0, or 1 when
    // another instance already holds the channel.
    int run(int argc, char** argv, AppShellDelegate& delegate, std::string bundleId = {});

    // Main thread: the event being handled, or none.
    const AppleEvent* currentAppleEvent() const;
    // Main thread: asks the delegate's willTerminate, then ends run() on the next turn.
    void terminate();
    void terminateAfterDelay(double seconds);

private:
    std::optional<AppleEvent> handle(const AppleEvent& event);

    AppShellDelegate* delegate_ = nullptr;
    const AppleEvent* current_ = nullptr;
    bool terminated_ = false;
};

}  // namespace launch
