#include "selector/common/PKTCVN2_IsLaunchSelector.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/cf/bundle.h"
#include "platform/launch/launch.h"

namespace {

std::atomic<double> gQuitWaitLimit{30};
std::atomic<double> gQuitReplyTimeout{60};

bool exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// The identifier of the application at `path`, "" when it has none.
std::string identifierAt(const std::string& path) {
    const auto bundle = cf::Bundle::open(path);
    return bundle ? bundle->identifier() : std::string();
}

}  // namespace

void PKTCVN2_IsLaunchSelector::setQuitWaitLimit(double seconds) { gQuitWaitLimit = seconds; }
double PKTCVN2_IsLaunchSelector::quitWaitLimit() { return gQuitWaitLimit; }
void PKTCVN2_IsLaunchSelector::setQuitReplyTimeout(double seconds) { gQuitReplyTimeout = seconds; }
double PKTCVN2_IsLaunchSelector::quitReplyTimeout() { return gQuitReplyTimeout; }

bool PKTCVN2_IsLaunchSelector::launchApplicationWithPath(const std::string& path, std::uint8_t hide,
                                                         std::uint8_t agent) {
    if (!exists(path)) return false;
    std::uint32_t flags = 0;
    if (hide != 0 || agent != 0) flags = agent == 1 ? launch::kLaunchDontSwitch : launch::kLaunchAndHide;
    return launch::open(path, flags, std::nullopt) == 0;
}

bool PKTCVN2_IsLaunchSelector::openFile(const std::string& file, const std::string& applicationPath) {
    if (file.empty() || !exists(applicationPath)) return false;
    return launch::openFile(file, applicationPath) == 0;
}

std::optional<std::vector<std::string>> PKTCVN2_IsLaunchSelector::launchedAppPathAtBundleIdentifier(
    const std::string& bundleID) {
    if (bundleID.empty()) return std::nullopt;
    const std::string own = launch::mainBundlePath();
    std::vector<std::string> paths;
    for (const auto& process : launch::runningProcesses()) {
        if (process.bundlePath.empty() || process.bundlePath == own) continue;
        if (identifierAt(process.bundlePath) == bundleID) paths.push_back(process.bundlePath);
    }
    return paths;
}

bool PKTCVN2_IsLaunchSelector::isLaunchAppAtBundleIdentifier(const std::string& bundleID) {
    const auto paths = launchedAppPathAtBundleIdentifier(bundleID);
    return paths && !paths->empty();
}

bool PKTCVN2_IsLaunchSelector::killApplicationWithPath(const std::string& path) {
    if (path.empty()) return false;
    std::string bundlePath = path;
    while (bundlePath.size() > 1 && bundlePath.back() == '/') bundlePath.pop_back();
    // The exact executable when the bundle tells it; else any executable of the bundle's own
    // Contents/Linux folder.
    std::optional<std::string> executable;
    if (const auto bundle = cf::Bundle::open(bundlePath)) {
        const std::string name = bundle->infoDictionary().get("CFBundleExecutable").stringValue();
        if (!name.empty()) executable = bundlePath + launch::kBundleExecutableFolder + name;
    }
    for (const auto& process : launch::runningProcesses()) {
        const bool match = executable ? process.executable == *executable : process.bundlePath == bundlePath;
        if (match) return launch::terminate(process.pid, process.executable);
    }
    return true;
}

bool PKTCVN2_IsLaunchSelector::killApplicationWithBundleIdentifier(const std::string& bundleID) {
    if (bundleID.empty()) return false;
    bool all = true;
    for (const auto& path : launchedAppPathAtBundleIdentifier(bundleID).value_or(std::vector<std::string>{}))
        all = killApplicationWithPath(path) && all;
    return all;
}

std::optional<PKTCVN2_AddressedEvent> PKTCVN2_IsLaunchSelector::createQuitAppAppleEventWithBundleID(
    const std::string& bundleID) {
    if (bundleID.empty()) return std::nullopt;
    return PKTCVN2_AddressedEvent{launch::makeEvent(launch::kAEQuitApplication), typeApplicationBundleID, bundleID};
}

std::optional<PKTCVN2_AddressedEvent> PKTCVN2_IsLaunchSelector::createQuitAppAppleEventWithPath(
    const std::string& path) {
    if (path.empty()) return std::nullopt;
    return PKTCVN2_AddressedEvent{launch::makeEvent(launch::kAEQuitApplication), typeFileURL, path};
}

std::int32_t PKTCVN2_IsLaunchSelector::sendQuitAppAppleEvent(const PKTCVN2_AddressedEvent& event,
                                                             launch::AppleEvent* reply) {
    const std::string bundleID = event.targetType == typeFileURL ? identifierAt(event.target) : event.target;
    if (bundleID.empty()) return kQuitAppNotRunning;
    const int sent = launch::sendEvent(bundleID, event.event, quitReplyTimeout(), reply);
    if (sent == 0) return kQuitAppSucceeded;
    return sent == launch::procNotFound ? kQuitAppNotRunning : kQuitAppSendFailed;
}

std::int32_t PKTCVN2_IsLaunchSelector::analyzeReplyAppleEvent(const launch::AppleEvent& reply) {
    if (!reply.errorNumber) return kQuitAppNoErrorNumber;
    if (*reply.errorNumber == 0) return kQuitAppSucceeded;
    return *reply.errorNumber == launch::userCanceledErr ? kQuitAppRefused : kQuitAppOtherError;
}

std::int32_t PKTCVN2_IsLaunchSelector::quitApplicationWithBundleID(const std::string& bundleID,
                                                                   std::uint8_t waitUntilQuit) {
    const auto event = createQuitAppAppleEventWithBundleID(bundleID);
    if (!event) return kQuitAppNoEvent;
    launch::AppleEvent reply;
    const std::int32_t sent = sendQuitAppAppleEvent(*event, &reply);
    if (sent != kQuitAppSucceeded) return sent;
    const std::int32_t code = analyzeReplyAppleEvent(reply);
    if (code != kQuitAppSucceeded || waitUntilQuit != 1) return code;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(quitWaitLimit());
    for (;;) {
        if (!isLaunchAppAtBundleIdentifier(bundleID)) return kQuitAppSucceeded;
        if (std::chrono::steady_clock::now() >= deadline) return kQuitAppStillRunning;
        std::this_thread::sleep_for(std::chrono::milliseconds(kQuitWaitPollMs));
    }
}
