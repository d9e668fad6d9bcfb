// Prints the network device list manager's merged list after each update, one record a line,
// until interrupted or after the seconds given (argument 1; default: run until interrupted).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "selector/discovery/PKTCVN2_NetworkDeviceListManager.h"

namespace {

// The handler does nothing but set this flag, which is all a signal handler can portably do here.
// The loop in main reads it between run loop turns of 0.1 s.
volatile std::sig_atomic_t interrupted = 0;

void onSignal(int) { interrupted = 1; }

// zrnp only chooses the label of the heading; the lines below it are the whole merged list,
// whichever search caused the update.
void print(const PKTCVN2_NetworkDeviceListManager& manager, bool zrnp) {
    const auto list = manager.getDevicesList();
    std::printf("update (%s): %zu\n", zrnp ? "ZRNP" : "Bonjour", list.size());
    // The strings behind the c_str() calls are temporaries that live until printf returns, so they
    // must stay within this one expression.
    for (const PKTCVN2_DeviceInfo& r : list)
        std::printf("  %s %s %s %s%s%s\n", r.isBonjour() ? "bonjour" : "zrnp", r.deviceName().value_or("-").c_str(),
                    r.MACAdress().value_or("-").c_str(), r.IPAdress().value_or("-").c_str(),
                    r.isBonjour() ? (" \"" + r.name().value_or("") + "\"").c_str() : "",
                    r.NoPushScan() ? " no-push" : "");
    // Shows each update at once even when the output goes to a pipe or a file.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // A negative value means that no limit was given; an argument can't produce it, since values
    // up to 0 are refused.
    double seconds = -1;
    if (argc > 1) {
        char* end = nullptr;
        seconds = std::strtod(argv[1], &end);
        // "5x" stops at the x and an empty argument yields 0, so both end in the usage line.
        if (!end || *end || seconds <= 0) {
            std::fprintf(stderr, "usage: selector_discover [seconds]\n");
            return 2;
        }
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    ns::MainThread::markMainThread();
    {
        PKTCVN2_NetworkDeviceListManager manager;
        ns::NotificationCenter::defaultCenter().addObserver(
            &manager, kUpdateNetworkDeviceListNotification, &manager,
            [&](const ns::Notification& n) { print(manager, n.userInfo.get(kUpdateZRNPKey).boolValue(false)); });
        manager.startGetDevicesThread();
        // Without a limit, 1e9 seconds (over 31 years) stands in for no end.
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds < 0 ? 1e9 : seconds);
        while (!interrupted && std::chrono::steady_clock::now() < until) ns::RunLoop::main().runOnce(0.1);
        // The observer's block refers to manager, so updates are stopped and the observer removed
        // before the block ends and destroys it.
        manager.stopGetDevicesThread();
        ns::NotificationCenter::defaultCenter().removeObserver(&manager);
    }
    return 0;
}
