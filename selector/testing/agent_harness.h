// Test support for the agent: waits, the hand-over folder's files, fake polling objects made by a
// factory that records every start and stop per MAC (with a stop latency), and a fake Bonjour
// browser whose device list the test sets.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/cf/plist.h"
#include "platform/ns/notification_center.h"
#include "selector/agent/PKTCVN2_SelectorAgent.h"
#include "selector/discovery/PKTCVN2_BonjourSearch.h"
#include "selector/discovery/testing/discovery_test_support.h"

namespace agent_testing {

using discovery_testing::waitFor;

// The names in a folder, sorted; hidden ones (the writer's temporaries) included.
inline std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The hand-over files ("RMPS.*.plist") of a folder, sorted.
inline std::vector<std::string> handOverFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& n : folderEntries(folder))
        if (n.rfind("RMPS.", 0) == 0) names.push_back(n);
    return names;
}

inline cf::Dictionary readPlistDictionary(const std::string& path) {
    const auto root = cf::readPlistFile(path);
    return root ? root->dictionary() : cf::Dictionary::null();
}

// What the fake polling objects did, in order: "start MAC", "stop MAC" (when its stop request
// came) and "ended MAC" (when its deletePollingThread returned).
class PollingRecord {
public:
    void add(const std::string& line) {
        std::lock_guard<std::mutex> guard(lock_);
        lines_.push_back(line);
        changed_.notify_all();
    }
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> guard(lock_);
        return lines_;
    }
    void clear() {
        std::lock_guard<std::mutex> guard(lock_);
        lines_.clear();
    }
    // The MACs of the objects running now (started and not ended).
    std::vector<std::string> running() const {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<std::string> on;
        for (const std::string& l : lines_) {
            if (l.rfind("start ", 0) == 0) on.push_back(l.substr(6));
            if (l.rfind("ended ", 0) == 0) {
                auto it = std::find(on.begin(), on.end(), l.substr(6));
                if (it != on.end()) on.erase(it);
            }
        }
        std::sort(on.begin(), on.end());
        return on;
    }
    // Waits (bounded) until `n` stop requests are in; true when they came.
    bool waitForStops(std::size_t n, std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, limit, [&] {
            return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(), [](const std::string& l) {
                       return l.rfind("stop ", 0) == 0;
                   })) >= n;
        });
    }

private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

class FakePolling : public PollingObject {
public:
    FakePolling(std::shared_ptr<PollingRecord> record, std::chrono::milliseconds stopLatency, std::size_t stopsTogether)
        : record_(std::move(record)), stopLatency_(stopLatency), stopsTogether_(stopsTogether) {}
    ~FakePolling() override { stopThread(); }

    void setPollingInfo(const OptionalText& bonjourName, const OptionalText& ip, const OptionalText& latest,
                        const OptionalText& mac, const OptionalText& model) override {
        bonjourName_ = bonjourName;
        ip_ = ip;
        latest_ = latest;
        mac_ = mac;
        model_ = model;
    }
    void setEventSize(std::uint32_t size) override { eventSize_ = size; }
    void setSelectorEXBundleVersion(const OptionalText& version) override { version_ = version; }
    void setBonjourNames(const std::vector<std::string>& names) override {
        std::lock_guard<std::mutex> guard(namesLock_);
        names_ = names;
    }
    OptionalText getBonjourName() const override { return bonjourName_; }
    OptionalText getMAC() const override { return mac_; }
    bool isBonjour() const override { return bonjourName_.has_value(); }
    void detatchPollingThread() override {
        record_->add("start " + mac_.value_or("?"));
        started_ = true;
        // A thread that asks for its address the way a Bonjour device's does, until stopped.
        if (bonjourName_ && askAddress_)
            thread_ = std::thread([this] {
                while (!stop_.load()) {
                    cf::Dictionary info;
                    info.set(kNotificationFlgKey, 0);
                    info.set(kNotificationBonjourKey, *bonjourName_);
                    ns::NotificationCenter::defaultCenter().post(kUpdateBonjourRequestNotification, this, info);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
    }
    void requestStop() override {
        if (!started_ || stop_.exchange(true)) return;
        record_->add("stop " + mac_.value_or("?"));
    }
    void deletePollingThread() override {
        if (!started_) return;
        requestStop();
        // Like a thread in the middle of an exchange; with stopsTogether, a stop that is not
        // overlapped by the others' never ends in time.
        if (stopsTogether_ > 1 && !record_->waitForStops(stopsTogether_, std::chrono::seconds(5)))
            record_->add("stopped alone " + mac_.value_or("?"));
        std::this_thread::sleep_for(stopLatency_);
        stopThread();
        if (!ended_.exchange(true)) record_->add("ended " + mac_.value_or("?"));
    }

    std::vector<std::string> bonjourNames() const {
        std::lock_guard<std::mutex> guard(namesLock_);
        return names_;
    }
    OptionalText ip() const { return ip_; }
    OptionalText model() const { return model_; }
    OptionalText version() const { return version_; }
    std::uint32_t eventSize() const { return eventSize_; }
    void askAddress(bool on) { askAddress_ = on; }

private:
    void stopThread() {
        stop_.store(true);
        if (thread_.joinable()) thread_.join();
    }

    std::shared_ptr<PollingRecord> record_;
    std::chrono::milliseconds stopLatency_;
    std::size_t stopsTogether_;
    OptionalText bonjourName_, ip_, latest_, mac_, model_, version_;
    std::uint32_t eventSize_ = 0;
    mutable std::mutex namesLock_;
    std::vector<std::string> names_;
    bool started_ = false;
    bool askAddress_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

// Makes FakePolling objects and keeps them for the test to look at.
class PollingFactory {
public:
    std::shared_ptr<PollingRecord> record = std::make_shared<PollingRecord>();
    std::chrono::milliseconds stopLatency{0};
    std::size_t stopsTogether = 0;
    bool askAddress = false;

    std::function<std::shared_ptr<PollingObject>()> function() {
        return [this] {
            auto object = std::make_shared<FakePolling>(record, stopLatency, stopsTogether);
            object->askAddress(askAddress);
            std::lock_guard<std::mutex> guard(lock_);
            made_.push_back(object);
            return object;
        };
    }
    std::vector<std::shared_ptr<FakePolling>> made() const {
        std::lock_guard<std::mutex> guard(lock_);
        return made_;
    }

private:
    mutable std::mutex lock_;
    std::vector<std::shared_ptr<FakePolling>> made_;
};

// A browser whose records the test sets; appear() and disappear() post as the real one does.
class FakeBrowser : public AgentBrowser {
public:
    void startBonjourService() override { ++starts; }
    void stopBonjourService() override { ++stops; }
    std::optional<std::vector<PKTCVN2_DeviceInfo>> getBonjourDeviceList() const override {
        std::lock_guard<std::mutex> guard(lock_);
        return devices_;
    }
    OptionalText searchIP_FromBonjourName(const std::string& name) const override {
        std::lock_guard<std::mutex> guard(lock_);
        for (const auto& d : devices_)
            if (d.name() == name) return d.IPAdress();
        return std::nullopt;
    }
    const void* notificationSender() const override { return this; }

    void setDevices(const std::vector<std::pair<std::string, std::string>>& nameAndIP) {
        std::lock_guard<std::mutex> guard(lock_);
        devices_.clear();
        for (const auto& [name, ip] : nameAndIP) {
            PKTCVN2_DeviceInfo d;
            d.initWithDeviceName(std::string("SIM-NET1"), name, std::string("00.80.92.5a.00.99"), ip, 1, std::nullopt);
            devices_.push_back(d);
        }
    }
    void appear() { ns::NotificationCenter::defaultCenter().post(kBonjourDeviceAppearNotification, this); }
    void disappear() { ns::NotificationCenter::defaultCenter().post(kBonjourDeviceDisappearNotification, this); }

    std::atomic<int> starts{0};
    std::atomic<int> stops{0};

private:
    mutable std::mutex lock_;
    std::vector<PKTCVN2_DeviceInfo> devices_;
};

}  // namespace agent_testing
