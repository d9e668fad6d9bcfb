// Starting, finding, quitting and killing the suite's applications. Running applications are
// found on the process list by the executable each process runs (platform/launch), never by its
// command line, which any process can make look like an application's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/launch/events.h"

// The quit event with the descriptor that addresses it: 'bund' (a bundle identifier) or 'furl'
// (an application's path).
struct PKTCVN2_AddressedEvent {
    launch::AppleEvent event;
    launch::DescType targetType = 0;
    std::string target;
};

inline constexpr launch::DescType typeApplicationBundleID = launch::fourCharCode("bund");
inline constexpr launch::DescType typeFileURL = launch::fourCharCode("furl");

// Codes of the quit operations.
enum : std::int32_t {
    kQuitAppSucceeded = 0,
    kQuitAppNoEvent = 1,
    kQuitAppNotRunning = 2,
    kQuitAppSendFailed = 3,
    kQuitAppNoErrorNumber = 4,
    kQuitAppRefused = 5,
    kQuitAppOtherError = 6,
    kQuitAppStillRunning = 7,
};

class PKTCVN2_IsLaunchSelector {
public:
    // An empty text stands for none throughout.
    bool launchApplicationWithPath(const std::string& path, std::uint8_t hide, std::uint8_t agent);
    bool openFile(const std::string& file, const std::string& applicationPath);
    bool isLaunchAppAtBundleIdentifier(const std::string& bundleID);
    std::optional<std::vector<std::string>> launchedAppPathAtBundleIdentifier(const std::string& bundleID);
    // Ends the first process of this user that runs the application at `path` (its bundle's exact
    // executable): SIGTERM, then SIGKILL. True when none runs.
    bool killApplicationWithPath(const std::string& path);
    bool killApplicationWithBundleIdentifier(const std::string& bundleID);

    std::optional<PKTCVN2_AddressedEvent> createQuitAppAppleEventWithBundleID(const std::string& bundleID);
    std::optional<PKTCVN2_AddressedEvent> createQuitAppAppleEventWithPath(const std::string& path);
    std::int32_t sendQuitAppAppleEvent(const PKTCVN2_AddressedEvent& event, launch::AppleEvent* reply);
    std::int32_t analyzeReplyAppleEvent(const launch::AppleEvent& reply);
    // With waitUntilQuit, waits for the application to go: every 200 ms, for at most the quit
    // wait limit, then kQuitAppStillRunning.
    std::int32_t quitApplicationWithBundleID(const std::string& bundleID, std::uint8_t waitUntilQuit);

    // The longest wait for a quitting application (default 30 s) and for the quit reply (60 s).
    static void setQuitWaitLimit(double seconds);
    static double quitWaitLimit();
    static void setQuitReplyTimeout(double seconds);
    static double quitReplyTimeout();
};

inline constexpr int kQuitWaitPollMs = 200;
