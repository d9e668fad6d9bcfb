/*
 * Turns the events a program gets, at its launch and later from other processes, into delegate
 * calls on one thread. run reads the open event, claims the instance channel, makes the launch
 * calls and then stays in the main loop until terminated_ is set. The channel's thread does not
 * call the delegate itself: it queues handle on the main loop and waits on a future for the reply.
 * delegate_, current_ and terminated_ have no lock and belong to the main thread.
 */
#include "platform/launch/app_shell.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>

#include "platform/cf/bundle.h"
#include "platform/launch/channel.h"
#include "platform/launch/launch.h"
#include "platform/ns/run_loop.h"

namespace launch {

namespace {

// How long the channel thread waits for the main loop to answer one event.
constexpr double kMainLoopAnswerSeconds = 30;
// Bounds the wait on the launch pipe; past it the program opens with a plain open event.
constexpr double kOpenEventSeconds = 2;

// The reply carries the event's own returnID, which ties it to the request; errn 0 means accepted.
AppleEvent replyTo(const AppleEvent& event, std::int32_t errn) {
    AppleEvent reply;
    reply.eventClass = kCoreEventClass;
    reply.eventID = kAEAnswer;
    reply.returnID = event.returnID;
    reply.errorNumber = errn;
    return reply;
}

}  // namespace

AppShell& AppShell::shared() {
    static AppShell shell;
    return shell;
}

AppleEvent AppShell::readOpenEvent(int argc, char** argv) {
    const char* fdText = ::getenv(kLaunchEventVariable);
    if (fdText != nullptr) {
        // Copied first, since unsetenv may invalidate the pointer that getenv gave.
        const std::string text = fdText;
        ::unsetenv(kLaunchEventVariable);
        char* end = nullptr;
        const long fd = std::strtol(text.c_str(), &end, 10);
        // For an empty text strtol gives 0 with end on the terminator, so the empty test keeps
        // descriptor 0 from being taken for the pipe. "12x" fails because end stops at the x.
        if (!text.empty() && *end == '\0' && fd >= 0 && fd < 1024) {
            const auto frame = readFrame(static_cast<int>(fd), kOpenEventSeconds);
            ::close(static_cast<int>(fd));
            if (frame)
                if (auto event = decodeEvent(*frame)) return *event;
        }
        return makeEvent(kAEOpenApplication);
    }
    if (argc == 2 && std::strcmp(argv[1], kLoginItemArgument) == 0)
        return makeEvent(kAEOpenApplication, Descriptor::type(keyAELaunchedAsLogInItem));
    return makeEvent(kAEOpenApplication);
}

int AppShell::run(int argc, char** argv, AppShellDelegate& delegate, std::string bundleId) {
    ns::MainThread::markMainThread();
    delegate_ = &delegate;
    terminated_ = false;
    const AppleEvent openEvent = readOpenEvent(argc, argv);
    if (bundleId.empty()) {
        if (const auto bundle = cf::Bundle::open(mainBundlePath())) bundleId = bundle->identifier();
    }
    std::unique_ptr<InstanceServer> server;
    if (!bundleId.empty()) {
        // Events arrive on the channel's thread; the delegate sees them on the main loop.
        server = InstanceServer::start(bundleId, [this](const AppleEvent& event) -> std::optional<AppleEvent> {
            // Shared, because after a timeout this function has returned while the queued call
            // still has to set the promise. The call holds its own copy of event for the same
            // reason.
            auto answer = std::make_shared<std::promise<std::optional<AppleEvent>>>();
            auto future = answer->get_future();
            ns::MainThread::performOnMainThread([this, event, answer] { answer->set_value(handle(event)); }, false);
            if (future.wait_for(std::chrono::duration<double>(kMainLoopAnswerSeconds)) != std::future_status::ready)
                return std::nullopt;
            return future.get();
        });
        // Comes before the launch calls, so a second instance returns 1 without its delegate
        // having been told of a launch.
        if (!server) return 1;
    }
    current_ = &openEvent;
    if (openEvent.eventID == kAEOpenDocuments) delegate.applicationOpenFiles(*this, openEvent.files);
    delegate.applicationDidFinishLaunching(*this);
    current_ = nullptr;
    ns::RunLoop::main().runUntil([this] { return terminated_; }, -1);
    server.reset();
    delegate_ = nullptr;
    return 0;
}

std::optional<AppleEvent> AppShell::handle(const AppleEvent& event) {
    if (delegate_ == nullptr || terminated_) return replyTo(event, procNotFound);
    current_ = &event;
    std::int32_t errn = 0;
    if (event.eventID == kAEReopenApplication) {
        delegate_->applicationShouldHandleReopen(*this, false);
    } else if (event.eventID == kAEOpenDocuments) {
        delegate_->applicationOpenFiles(*this, event.files);
    } else if (event.eventID == kAEQuitApplication) {
        const TerminateReply answer = delegate_->applicationShouldTerminate(*this);
        // Scheduled, not called here, so that the reply to this quit is made before the loop ends.
        // TerminateLater matches neither test: it replies with 0 and schedules nothing.
        if (answer == TerminateReply::TerminateNow) terminateAfterDelay(0);
        if (answer == TerminateReply::TerminateCancel) errn = userCanceledErr;
    }
    current_ = nullptr;
    return replyTo(event, errn);
}

const AppleEvent* AppShell::currentAppleEvent() const { return current_; }

void AppShell::terminate() {
    if (terminated_) return;
    if (delegate_ != nullptr) delegate_->applicationWillTerminate(*this);
    terminated_ = true;
    // The flag alone does not rouse a sleeping loop; the wake makes it test the flag again.
    ns::RunLoop::main().wake();
}

void AppShell::terminateAfterDelay(double seconds) {
    ns::performAfterDelay([this] { terminate(); }, seconds);
}

}  // namespace launch
