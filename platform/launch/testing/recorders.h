// Doubles of the launch layer for the users' tests: a spawner that records every start with the
// event it was handed, and a help backend that records every help call.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/launch/channel.h"
#include "platform/launch/events.h"
#include "platform/launch/help.h"
#include "platform/launch/launch.h"

namespace launch::testing {

class RecordingSpawner : public Spawner {
public:
    pid_t spawn(const SpawnRequest& request) override {
        std::lock_guard lock(mutex);
        requests.push_back(request);
        const auto frame = request.eventFd >= 0 ? readFrame(request.eventFd, 1) : std::nullopt;
        events.push_back(frame ? decodeEvent(*frame) : std::nullopt);
        return 4242;
    }
    std::mutex mutex;
    std::vector<SpawnRequest> requests;
    std::vector<std::optional<AppleEvent>> events;
};

class RecordingHelpBackend : public HelpBackend {
public:
    struct Call {
        std::string what;  // "register", "goto", "anchor"
        std::optional<std::string> book, path, anchor;
        bool operator==(const Call&) const = default;
    };
    int registerHelpBook(const std::string& bookFolder) override {
        calls.push_back({"register", std::nullopt, bookFolder, std::nullopt});
        return registerResult;
    }
    int gotoPage(const std::optional<std::string>& book, const std::optional<std::string>& path,
                 const std::optional<std::string>& anchor) override {
        calls.push_back({"goto", book, path, anchor});
        return kAHNoErr;
    }
    int lookupAnchor(const std::string& book, const std::string& anchor) override {
        calls.push_back({"anchor", book, std::nullopt, anchor});
        return kAHNoErr;
    }
    int registerResult = kAHNoErr;
    std::vector<Call> calls;
};

}  // namespace launch::testing
