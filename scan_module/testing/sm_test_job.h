// Test support for whole device scans: a scan job as the scan thread runs its pages (the lock, the
// set-up, the line pump, the end) and the identity fixture, whose chain leaves the fake driver's
// pattern untouched.
#pragma once

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/ns/notification_center.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/testing/sm_fixture.h"

namespace sm_testing {

// One page under SCAN_THREAD_LOCK: Scan_Initialize, the whole-image scan through the pump and
// Scan_Terminate (ScanMain without a crop search). Like the scan thread it marks a cancelled job as
// ended, so that an aborting smEndScan returns.
inline std::int32_t RunTestJobBody(ScanInterface_5& m, ScanInfo& request) {
    std::int32_t r = 0;
    {
        std::lock_guard<std::mutex> job(*m.SCAN_THREAD_LOCK);
        m.error_for_stop = 0;
        r = m.ScanMain(request, -1);
        if (m.CancelFlag() == 1) m.SetCancelFlag(2);
    }
    m.cancel_cond->signal();
    return r;
}

// The job on a tracked thread of the module; wait() answers its result.
class TestJob {
public:
    TestJob(ScanInterface_5& m, ScanInfo& request) {
        auto promise = std::make_shared<std::promise<std::int32_t>>();
        result_ = promise->get_future();
        started_ =
            m.startThread("TestJob", [&m, &request, promise] { promise->set_value(RunTestJobBody(m, request)); });
    }
    bool started() const { return started_; }
    std::int32_t wait() { return started_ ? result_.get() : -1; }

private:
    bool started_ = false;
    std::future<std::int32_t> result_;
};

inline std::int32_t RunTestJob(ScanInterface_5& m, ScanInfo& request) { return TestJob(m, request).wait(); }

// A preview job as the user interface starts one, on a tracked thread of the module: the userInfo of
// its end event, or nothing when none came within two minutes.
inline std::optional<cf::Dictionary> RunPreviewJob(ScanInterface_5& m, const ScanInfo& request, const char* thread) {
    std::mutex lock;
    std::condition_variable changed;
    std::optional<cf::Dictionary> end;
    char observer = 0;
    ns::NotificationCenter::defaultCenter().addObserver(&observer, "endPreviewPost", &m,
                                                        [&](const ns::Notification& n) {
                                                            std::lock_guard<std::mutex> guard(lock);
                                                            end = n.userInfo;
                                                            changed.notify_all();
                                                        });
    m.preview_or_zoom = 0;
    const cf::Dictionary dictionary = CreateDictionary_ScanInfo(request);
    if (m.startThread(thread, [&m, dictionary] { m.PreviewScanThread(dictionary); })) {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait_for(guard, std::chrono::seconds(120), [&] { return end.has_value(); });
    }
    m.threads.joinAll();
    ns::NotificationCenter::defaultCenter().removeObserver(&observer);
    return end;
}

// The identity fixture: a list with "FIXEDGMM" 1.0 beside the fake drivers, and a platen RGB request
// of one crop of `width` x `height` pixels at `dpi`, monitor gamma 1.0, no colour matching, no
// user tone. The scan's chain is then the identity: the page holds the fake's pattern.
inline std::string identityParamList(const TempFolder& folder, std::string_view base = "SMPARAM-v7.plist") {
    return ParamList(base).set("FIXEDGMM", 1.0).write(folder, "SMPARAM-identity.plist");
}

inline ScanInfo identityRequest(std::int32_t width, std::int32_t height, std::int32_t dpi) {
    ScanInfo request;
    request.crop_num = 2;
    for (auto& c : request.CropItem) c.reset();
    request.CropItem[0] = std::make_shared<CropSetting>();
    request.CropItem[1] = std::make_shared<CropSetting>();
    request.targetCrop = 1;
    CropSetting& crop = *request.CropItem[1];
    crop.Scale = 100;
    crop.Resolution = dpi;
    crop.RangeMode = 1;  // the frame in pixels at the crop's resolution
    crop.ScanRect = {0, 0, static_cast<double>(width), static_cast<double>(height)};
    request.Setting.ScanRect = {0, 0, static_cast<double>(width) / dpi, static_cast<double>(height) / dpi};
    request.Setting.NeedScan = 1;
    request.Setting.ColorMode = kSMColourRGB;
    request.Setting.ColorSetting = 2;  // the monitor gamma, no colour matching
    request.Setting.MonitorGamma = 1.0;
    request.BitDepth = 8;
    request.InputSource = kSMSourcePlaten;
    return request;
}

}  // namespace sm_testing
