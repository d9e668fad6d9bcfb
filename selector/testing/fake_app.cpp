// A stand-in for the programs the suite starts and quits (the older selector, the utility that
// rereads the selection file, the scanning application). Its bundle's Info.plist says what it
// does: QLFakeQuit "quit" (the default), "refuse", "never" (no answer) or "stay" (answers, keeps
// running); QLFakeRecord names the file where every event is written as one line; with
// QLFakeSelfCheck it first records whether another copy of its identifier runs.
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/cf/bundle.h"
#include "platform/launch/app_shell.h"
#include "platform/launch/launch.h"
#include "selector/common/PKTCVN2_IsLaunchSelector.h"
#include "selector/launcher/PKTCVN2_LaunchAppOption.h"
#include "selector/testing/launch_option_summary.h"

namespace {

class FakeApp : public launch::AppShellDelegate {
public:
    FakeApp(std::string record, std::string quit) : record_(std::move(record)), quit_(std::move(quit)) {}

    void write(const std::string& line) const {
        if (record_.empty()) return;
        std::ofstream(record_, std::ios::app) << line << "\n" << std::flush;
    }

    void applicationDidFinishLaunching(launch::AppShell& shell) override {
        const auto* event = shell.currentAppleEvent();
        const PKTCVN2_LaunchAppOption launcher(event, true, false);
        std::string flags;
        if (event && (event->launchFlags & launch::kLaunchAndHide)) flags += " hide";
        if (event && (event->launchFlags & launch::kLaunchDontSwitch)) flags += " no-activation";
        write("launch pid=" + std::to_string(::getpid()) + flags + ": " + selector_testing::summary(launcher));
    }

    bool applicationShouldHandleReopen(launch::AppShell& shell, bool) override {
        const auto* event = shell.currentAppleEvent();
        const PKTCVN2_LaunchAppOption agent(event, false, true);
        const PKTCVN2_LaunchAppOption launcher(event, true, false);
        write("reopen: " + selector_testing::summary(agent) +
              " | open-only reader: " + selector_testing::summary(launcher));
        return true;
    }

    void applicationOpenFiles(launch::AppShell&, const std::vector<std::string>& files) override {
        std::string line = "odoc";
        for (const auto& f : files) line += " " + f;
        write(line);
    }

    launch::TerminateReply applicationShouldTerminate(launch::AppShell&) override {
        write("quit " + quit_);
        if (quit_ == "never") std::this_thread::sleep_for(std::chrono::hours(1));
        if (quit_ == "refuse") return launch::TerminateReply::TerminateCancel;
        if (quit_ == "stay") return launch::TerminateReply::TerminateLater;
        return launch::TerminateReply::TerminateNow;
    }

private:
    std::string record_;
    std::string quit_;
};

}  // namespace

int main(int argc, char** argv) {
    const auto bundle = cf::Bundle::open(launch::mainBundlePath());
    if (!bundle) return 2;
    const auto info = bundle->infoDictionary();
    FakeApp app(info.get("QLFakeRecord").stringValue(), info.get("QLFakeQuit").stringValue("quit"));
    if (info.get("QLFakeSelfCheck").boolValue()) {
        PKTCVN2_IsLaunchSelector selector;
        app.write(std::string("another copy running: ") +
                  (selector.isLaunchAppAtBundleIdentifier(bundle->identifier()) ? "yes" : "no"));
    }
    return launch::AppShell::shared().run(argc, argv, app);
}
