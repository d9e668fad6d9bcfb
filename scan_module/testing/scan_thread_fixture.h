// Test support for the scan and preview jobs: a module on the fake driver and the identity fixture,
// commanded from a sender of the test's own, a log of every event with its thread, and a data
// source double that takes pages as the data source does (start question, ring or page, page end).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ns/clock.h"
#include "scan_module/jobs/scan_thread.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/testing/sm_fixture.h"
#include "scan_module/testing/sm_test_job.h"

namespace sm_jobs_testing {

using Bytes = std::vector<std::uint8_t>;

inline const std::vector<std::string> kJobEvents = {
    "SM_DOCUMENT_START",      "SM_IMAGEINFO",       "SM_IMAGEINFO_DUMMY",   "SM_PAGE_START_OBJECT",
    "SM_PAGE_START",          "SM_PAGE_END",        "endScanPost",          "SM_DOCUMENT_END",
    "setPreviewMakeSizePost", "setPreviewDataPost", "drawPreviewAreaPost",  "endPreviewPost",
    "StartNoSleep",           "StopNoSleep",        "UpdateReadPushButton", "ERROR_WILL_BE_NORTIFIED",
    "ALM_NOTIFY_FROM_SM"};

// Every event of `names` posted by `module`, in order, with its thread.
class EventLog {
public:
    struct Event {
        std::string name;
        cf::Dictionary info;
        std::thread::id thread;
    };
    // `take` runs during the post, on the posting thread (to copy bytes that live only that long).
    using Take = std::function<void(const ns::Notification&)>;

    EventLog(const void* module, const std::vector<std::string>& names = kJobEvents, Take take = {})
        : take_(std::move(take)) {
        for (const auto& name : names)
            ns::NotificationCenter::defaultCenter().addObserver(this, name, module, [this](const ns::Notification& n) {
                if (take_) take_(n);
                std::lock_guard<std::mutex> guard(lock_);
                events_.push_back({n.name, n.userInfo, std::this_thread::get_id()});
                cv_.notify_all();
            });
    }
    ~EventLog() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // A real-time bound that a working module never nears.
    bool waitFor(const std::string& name, std::size_t n = 1) {
        std::unique_lock<std::mutex> lock(lock_);
        return cv_.wait_for(lock, std::chrono::seconds(20), [&] { return countLocked(name) >= n; });
    }
    std::vector<Event> events() const {
        std::lock_guard<std::mutex> guard(lock_);
        return events_;
    }
    std::vector<std::string> names(const std::vector<std::string>& only = {}) const {
        std::vector<std::string> out;
        for (const auto& e : events())
            if (only.empty() || std::find(only.begin(), only.end(), e.name) != only.end()) out.push_back(e.name);
        return out;
    }
    std::vector<Event> of(const std::string& name) const {
        std::vector<Event> out;
        for (const auto& e : events())
            if (e.name == name) out.push_back(e);
        return out;
    }
    std::size_t count(const std::string& name) const {
        std::lock_guard<std::mutex> guard(lock_);
        return countLocked(name);
    }

private:
    std::size_t countLocked(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& e : events_) n += e.name == name;
        return n;
    }
    Take take_;
    mutable std::mutex lock_;
    std::condition_variable cv_;
    std::vector<Event> events_;
};

inline std::int64_t Int(const cf::Dictionary& d, const char* key) { return d ? d.get(key).intValue(-99999) : -99999; }

// Takes pages as the data source does, on a thread of its own: answers each image information with
// the start question, copies each page (pixels, file or ring lines), and ends each page.
class DataSourceDouble {
public:
    struct Page {
        std::string how;  // "memory", "file" or "ring"
        Bytes bytes;
        std::int64_t lines = 0;
    };

    explicit DataSourceDouble(ScanInterface_5& m, bool readRing = true)
        : m_(m), readRing_(readRing), log_(&m, {"SM_IMAGEINFO", "SM_PAGE_START_OBJECT", "SM_PAGE_END"},
                                           [this](const ns::Notification& n) { onEvent(n); }) {
        thread_ = std::thread([this] { run(); });
    }
    ~DataSourceDouble() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            stop_ = true;
            cv_.notify_all();
        }
        thread_.join();
    }
    std::vector<Page> pages() {
        std::lock_guard<std::mutex> guard(lock_);
        return pages_;
    }
    // Waits (at most 20 s) until every event taken so far has been answered: a test ends the
    // module only then, as the data source's answers and its close come from one thread.
    void settle() {
        std::unique_lock<std::mutex> lock(lock_);
        cv_.wait_for(lock, std::chrono::seconds(20), [&] { return actions_.empty() && !busy_; });
    }
    // Holds the next page end back until release().
    void holdPageEnd() { hold_ = true; }
    void release() {
        hold_ = false;
        std::lock_guard<std::mutex> guard(lock_);
        cv_.notify_all();
    }

private:
    void onEvent(const ns::Notification& n) {
        std::lock_guard<std::mutex> guard(lock_);
        if (n.name == "SM_IMAGEINFO") {
            height_ = Int(n.userInfo, "HEIGHT");
            actions_.push_back("start");
        } else if (n.name == "SM_PAGE_END") {
            actions_.push_back("end");
        } else {
            // The page start: the pixels are ours now (the data source frees them), a file is read.
            const cf::Value object = n.userInfo ? n.userInfo.get("object") : cf::Value();
            const cf::Value file = n.userInfo ? n.userInfo.get("File") : cf::Value();
            Page p;
            if (const cf::PointerRef* ptr = object.pointer()) {
                p.how = "memory";
                const auto* b = static_cast<const std::uint8_t*>(ptr->address);
                p.bytes.assign(b, b + ptr->size);
                std::free(ptr->address);
                pages_.push_back(std::move(p));
            } else if (const std::string* path = file.string()) {
                p.how = "file";
                {
                    std::ifstream in(*path, std::ios::binary);
                    p.bytes.assign(std::istreambuf_iterator<char>(in), {});
                }
                std::remove(path->c_str());  // the data source removes the page's file once it took it
                pages_.push_back(std::move(p));
            } else {
                actions_.push_back("read");
            }
        }
        cv_.notify_all();
    }
    void run() {
        for (;;) {
            std::string action;
            {
                std::unique_lock<std::mutex> lock(lock_);
                cv_.wait(lock, [&] { return stop_ || (!actions_.empty() && !(actions_.front() == "end" && hold_)); });
                if (stop_) return;
                action = actions_.front();
                actions_.pop_front();
                busy_ = true;
            }
            if (action == "start") {
                m_.smStartScan();
            } else if (action == "end") {
                m_.smEndScan(1);
            } else if (readRing_) {
                readLines();
            }
            std::lock_guard<std::mutex> guard(lock_);
            busy_ = false;
            cv_.notify_all();
        }
    }
    void readLines() {
        Page p;
        p.how = "ring";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::int64_t want = 0;
        {
            std::lock_guard<std::mutex> guard(lock_);
            want = height_;
        }
        while (p.lines < want && std::chrono::steady_clock::now() < until) {
            {
                std::lock_guard<std::mutex> guard(lock_);
                if (stop_) break;
            }
            const std::uint8_t* line = m_.smReadScan();
            if (!line) {
                std::this_thread::yield();
                continue;
            }
            p.bytes.insert(p.bytes.end(), line, line + m_.smReadScanLength());
            ++p.lines;
        }
        std::lock_guard<std::mutex> guard(lock_);
        pages_.push_back(std::move(p));
    }

    ScanInterface_5& m_;
    bool readRing_;
    std::atomic<bool> hold_{false};
    std::mutex lock_;
    std::condition_variable cv_;
    std::deque<std::string> actions_;
    std::vector<Page> pages_;
    std::int64_t height_ = 0;
    bool stop_ = false;
    bool busy_ = false;  // an event is being answered
    EventLog log_;
    std::thread thread_;
};

// The fake's RGB pattern of a page of w x h pixels.
inline Bytes Pattern(std::int32_t w, std::int32_t h, std::int32_t samples = 3) {
    Bytes out;
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            for (std::int32_t c = 0; c < samples; ++c) out.push_back(fake_mld::sample8(y, x, c));
    return out;
}

class JobTest : public ::testing::Test {
protected:
    void SetUp() override { fake().reset(); }
    void TearDown() override {
        if (module_) module_->Terminate();
        module_.reset();
    }
    fake_mld::Control& fake() { return fake_mld::control(); }

    // A started module on the identity list, commanded only by this test's sender.
    ScanInterface_5& start(const std::function<void(sm_testing::ParamList&)>& edit = {}) {
        sm_testing::ParamList list;
        list.set("FIXEDGMM", 1.0);
        if (edit) edit(list);
        const std::string path = list.write(folder_, "SMPARAM-job.plist");
        module_ = std::make_unique<ScanInterface_5>();
        EXPECT_EQ(module_->InitSetting_object(sm_testing::startDictionary(path, folder_), &sender_), 0);
        module_->FileUtility->SetTemporaryPath(folder_.path() + "/");
        module_->spam->TWAINFLOW = 2008;
        module_->SetTransferMode(3);
        {
            std::lock_guard<std::mutex> guard(fake().lock);
            fake().calls.clear();
        }
        return *module_;
    }
    void post(const char* name, const cf::Dictionary& info = cf::Dictionary::null()) {
        ns::NotificationCenter::defaultCenter().post(name, &sender_, info);
    }
    void scan(const ScanInfo& request, const char* command = "StandardMode_Scan") {
        post(command, TWAIN_CreateDictionary_ScanInfo(request));
    }
    std::vector<fake_mld::Call> callsOf(int slot) {
        std::vector<fake_mld::Call> out;
        for (auto& c : fake().log())
            if (c.slot == slot) out.push_back(c);
        return out;
    }

    ns::ManualClock clock_;
    ns::ScopedClock scopedClock_{clock_};
    int sender_ = 0;
    sm_testing::TempFolder folder_;
    std::unique_ptr<ScanInterface_5> module_;
};

}  // namespace sm_jobs_testing
