// A data-source object as an open source holds it (locks, an idle scan module, the controller and
// the user-interface doubles), virtual time, a fake free-space query, and a stand-in for the scan
// module's page events. The program's source manager is ds_test_dsm.cpp.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/testing/host_identities.h"
#include "platform/ns/clock.h"
#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "platform/sys/testing/sys_testing.h"
#include "scan_module/files/sm_bitmap.h"
#include "scan_module/session/scan_interface.h"
#include "twain_source/entry/ds_perform_method.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/entry/ui_controller.h"
#include "twain_source/testing/ui_doubles.h"

namespace ds_test {

// The callbacks the source made to the program's source manager.
std::vector<TW_UINT16> callbacks();
void clearCallbacks();

inline std::int64_t gFreeBytes = std::int64_t{1} << 50;
inline std::int64_t fakeFree(const char*) { return gFreeBytes; }

// The scan module's command observers listen to this sender only, so that the source's own
// posts reach nothing but the test's stand-in.
inline const char kModuleCommandSender = 0;

// Counts the posts of one name from one sender, with their userInfo.
class Watch {
public:
    Watch(const std::string& name, const void* sender) {
        ns::NotificationCenter::defaultCenter().addObserver(this, name, sender, [this](const ns::Notification& n) {
            std::lock_guard<std::mutex> g(lock_);
            posts_.push_back(n.userInfo);
        });
    }
    ~Watch() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    std::size_t count() const {
        std::lock_guard<std::mutex> g(lock_);
        return posts_.size();
    }
    cf::Dictionary last() const {
        std::lock_guard<std::mutex> g(lock_);
        return posts_.empty() ? cf::Dictionary::null() : posts_.back();
    }

private:
    mutable std::mutex lock_;
    std::vector<cf::Dictionary> posts_;
};

// What the stand-in announces for a page.
struct PageEvents {
    std::int64_t samples = 1, pixels = 8, width = 0, height = 0, resolution = 300;
    std::int64_t inputSource = 0;
    std::optional<std::string> file;              // mode 2
    std::vector<std::uint8_t>* memory = nullptr;  // mode 3, a copy handed over; neither: the line ring
    bool describe = true;                         // false: the page description never comes
};

inline PageEvents pageOf(std::int64_t samples, std::int64_t pixels, std::int64_t width, std::int64_t height,
                         std::vector<std::uint8_t>* memory = nullptr) {
    PageEvents p;
    p.samples = samples;
    p.pixels = pixels;
    p.width = width;
    p.height = height;
    p.memory = memory;
    return p;
}

class OpenSource : public ::testing::Test {
protected:
    void SetUp() override {
        ns::MainThread::markMainThread();
        clock_ = std::make_unique<ns::ManualClock>();
        useClock_ = std::make_unique<ns::ScopedClock>(*clock_);
        sys::testing::setTickSource([this] {
            return static_cast<UInt32>(
                std::chrono::duration_cast<std::chrono::milliseconds>(clock_->elapsed()).count() * 60 / 1000);
        });
        ui_ = ui_doubles::install();
        previousFree_ = SetFreeSpaceQuery(&fakeFree);
        gFreeBytes = std::int64_t{1} << 50;
        clearCallbacks();
        makeSource(std::make_unique<QLTWAIN_KV582N_180100>());
    }
    void TearDown() override {
        stopStandIn();
        ns::NotificationCenter::defaultCenter().removeObserver(&closer_);
        // The release would wait for the window to report itself closed.
        if (ds_) ds_->mCreatedProgressWin = 0;
        ds_.reset();
        SetFreeSpaceQuery(previousFree_);
        sys::testing::resetAll();
        ui_surface::setProvider(nullptr);
        useClock_.reset();
        clock_.reset();
    }
    // Installs `object` as the open source of the test.
    void makeSource(std::unique_ptr<QLTWAIN_KV582N_180100> object) {
        stopStandIn();
        ds_ = std::move(object);
        auto& d = *ds_;
        d.createOpenLocks();
        d.mySMInterface = std::make_unique<ScanInterface_5>();
        d.mySMInterface->Initialize(&kModuleCommandSender);
        d.mySMInterface->spam = std::make_unique<SPAM>();
        d.mySMInterface->spam->TWAINFLOW = 2008;
        d.myUIController = std::make_unique<UIController_KV582N_180100>();
        d.myPMethod = std::make_unique<DSPerformMethod_KV582N_180100>();
        d.myUIController->initWithUISetting(cf::Dictionary(), &d);
        d.dsAddObserver(4, sm());
        d.dsAddObserver(0, d.myUIController.get());
        d.mCurrentState = ds::kStateOpen;
        d.mCancelInterval = 15;
        d.mModelYear = 2010;
        d.mPrefPathStr = std::string(QL_BINARY_DIR) + "/memxfer-no-prefs/";
        setHost("Generic");
    }
    QLTWAIN_KV582N_180100& ds() { return *ds_; }
    const void* sm() { return ds_->mySMInterface.get(); }
    void setHost(const char* row) {
        ds_->mQLAppIdentity =
            twain_testing::hostIdentity(twain_testing::hostRow(row), twain_testing::StringForm::Pascal);
    }
    void post(const char* name, cf::Dictionary info = cf::Dictionary::null()) {
        ns::NotificationCenter::defaultCenter().post(name, sm(), info);
    }

    // Posts the events of one page as the scan module does before handing it over.
    void announce(const PageEvents& p) {
        if (ds_->mDoingSMpage == 0) post("SM_DOCUMENT_START");
        if (p.describe) {
            cf::Dictionary d;
            d.set("SAMPLES", p.samples);
            d.set("PIXELS", p.pixels);
            d.set("WIDTH", p.width);
            d.set("HEIGHT", p.height);
            d.set("RESOLUTION", p.resolution);
            d.set("InputSource", p.inputSource);
            post("SM_IMAGEINFO", d);
        }
        cf::Dictionary start;
        if (p.file) start.set("File", *p.file);
        if (p.memory) {
            // As the scan module does, the page memory is handed over: the source frees it.
            void* page = std::malloc(std::max<std::size_t>(p.memory->size(), 1));
            if (!p.memory->empty()) std::memcpy(page, p.memory->data(), p.memory->size());
            start.set("object", cf::Value::pointer(page, p.memory->size()));
        }
        post("SM_PAGE_START_OBJECT", start);
    }
    // From now on a window-less scan request of the source is answered with these page events.
    void standIn(const PageEvents& p) {
        standInPage_ = p;
        if (standing_) return;
        standing_ = true;
        ns::NotificationCenter::defaultCenter().addObserver(this, "StandardMode_Scan", ds_.get(),
                                                            [this](const ns::Notification& n) {
                                                                requests_.push_back(n.userInfo);
                                                                announce(standInPage_);
                                                            });
    }
    void stopStandIn() {
        if (!standing_) return;
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        standing_ = false;
    }
    // A memory transfer strip into `buffer`.
    TW_UINT16 strip(std::vector<std::uint8_t>& buffer, TW_IMAGEMEMXFER& x) {
        x = TW_IMAGEMEMXFER{};
        x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        x.Memory.Length = static_cast<TW_UINT32>(buffer.size());
        x.Memory.TheMem = buffer.data();
        return ds_->image(nullptr, DAT_IMAGEMEMXFER, MSG_GET, &x, "");
    }
    // The whole page in strips of `bufferBytes`; the strips' row counts, the last answer in rc.
    std::vector<std::uint32_t> transfer(std::size_t bufferBytes, std::vector<std::uint8_t>& page, TW_UINT16& rc) {
        std::vector<std::uint8_t> buffer(bufferBytes);
        std::vector<std::uint32_t> rows;
        for (int guard = 0; guard < 100000; ++guard) {
            TW_IMAGEMEMXFER x;
            rc = strip(buffer, x);
            if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
            rows.push_back(TW_UINT32{x.Rows});  // a copy: the record is packed
            const std::size_t at = std::size_t{x.YOffset} * x.BytesPerRow;
            if (page.size() < at + x.BytesWritten) page.resize(at + x.BytesWritten);
            if (x.BytesWritten != 0) std::memcpy(page.data() + at, buffer.data(), x.BytesWritten);
            if (rc == TWRC_XFERDONE) break;
        }
        return rows;
    }
    // The percentages the progress double was shown.
    std::vector<std::int64_t> percentages() const {
        std::vector<std::int64_t> out;
        for (const auto& c : ui_->calls("progress.setPercentageMainThreadMode")) out.push_back(c.args.at(0));
        return out;
    }
    // Gives the source a progress window of the doubles, created as the scan module asks.
    void progressWindow() {
        ds_->myProgress = ds_->myUIController->initProgress(cf::Dictionary());
        ds_->mCreatedProgressWin = 1;
    }
    std::int32_t deviceError() { return ds_->mDeviceError; }
    // As the scan module does on a cancel: it closes its progress window.
    void closeProgressOnCancel() {
        ns::NotificationCenter::defaultCenter().addObserver(
            &closer_, "Cancel_Scan", ds_.get(), [this](const ns::Notification&) { post("closeProgressWindowPost"); });
    }
    char closer_ = 0;

    std::unique_ptr<ns::ManualClock> clock_;
    std::unique_ptr<ns::ScopedClock> useClock_;
    std::shared_ptr<ui_doubles::Doubles> ui_;
    std::unique_ptr<QLTWAIN_KV582N_180100> ds_;
    SmFreeSpaceQuery previousFree_ = nullptr;
    PageEvents standInPage_;
    bool standing_ = false;
    std::vector<cf::Dictionary> requests_;
};

}  // namespace ds_test
