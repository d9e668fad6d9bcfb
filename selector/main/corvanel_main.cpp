// The selector application: the toolkit's application with the instance channel (reopen, quit)
// and the selector's windows as its delegate. A second copy ends during its start.
#include <chrono>
#include <future>
#include <memory>

#include "platform/launch/app_shell.h"
#include "platform/launch/launch.h"
#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "selector/common/PKTCVN2_SEL_MessageDialog.h"
#include "selector/main/PKTCVN2_SelectorWindows.h"

namespace {

// How long the channel's thread waits for the main loop to answer one event.
constexpr double kAnswerSeconds = 30;

launch::AppleEvent replyTo(const launch::AppleEvent& event, std::int32_t errn) {
    launch::AppleEvent reply;
    reply.eventClass = launch::kCoreEventClass;
    reply.eventID = launch::kAEAnswer;
    reply.returnID = event.returnID;
    reply.errorNumber = errn;
    return reply;
}

}  // namespace

int main(int argc, char** argv) {
    ns::MainThread::markMainThread();
    launch::AppShell::readOpenEvent(argc, argv);  // options come from the launcher, not this event
    ui::Application& app = ui::App();
    app.useDisplay();

    auto windows = std::make_shared<PKTCVN2_SelectorWindows>();
    app.setDelegate(windows);
    if (!windows->awakeFromNib()) return 0;

    const auto bundle = selectorAppBundle();
    std::unique_ptr<launch::InstanceServer> server;
    if (bundle && !bundle->identifier().empty()) {
        server = launch::InstanceServer::start(
            bundle->identifier(), [](const launch::AppleEvent& event) -> std::optional<launch::AppleEvent> {
                auto answer = std::make_shared<std::promise<std::int32_t>>();
                auto future = answer->get_future();
                ns::MainThread::performOnMainThread(
                    [event, answer] {
                        std::int32_t errn = 0;
                        if (event.eventID == launch::kAEReopenApplication) {
                            ui::App().handleReopen();
                        } else if (event.eventID == launch::kAEQuitApplication) {
                            ui::App().terminate();
                            if (!ui::App().isTerminating()) errn = launch::userCanceledErr;
                        }
                        answer->set_value(errn);
                    },
                    false);
                if (future.wait_for(std::chrono::duration<double>(kAnswerSeconds)) != std::future_status::ready)
                    return std::nullopt;
                return replyTo(event, future.get());
            });
        if (!server) {
            // Another copy holds the channel (its windows may be hidden): it is asked to show its
            // window again, as opening a running program does.
            launch::AppleEvent reopen;
            reopen.eventClass = launch::kCoreEventClass;
            reopen.eventID = launch::kAEReopenApplication;
            launch::AppleEvent reply;
            return launch::sendEvent(bundle->identifier(), reopen, kAnswerSeconds, &reply) == 0 ? 0 : 1;
        }
    }
    app.run();
    server.reset();
    app.setDelegate(nullptr);
    return 0;
}
