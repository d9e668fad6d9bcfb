#include "twain_source/entry/ui_surface.h"

#include <dlfcn.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ns/clock.h"
#include "twain_source/entry/ds_window_thread.h"

namespace {

std::mutex gProviderLock;
std::shared_ptr<UISurfaceProvider> gProvider;
bool gProviderSettled = false;  // installed, or the framework's load tried once

// The framework's bundle is the data source's neighbour: <bundles>/<source>.plugin/Contents/Linux/
// <executable> gives <bundles>/twain_source_ui.plugin/Contents/Linux/twain_source_ui.so. Code not
// loaded from a bundle (a test program) has no framework to load.
std::string frameworkExecutable() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&frameworkExecutable), &info) || !info.dli_fname) return {};
    const std::filesystem::path self(info.dli_fname);
    const std::filesystem::path linux = self.parent_path();
    if (linux.filename() != "Linux" || linux.parent_path().filename() != "Contents") return {};
    const std::filesystem::path bundles = linux.parent_path().parent_path().parent_path();
    const std::string name = ui_surface::kUIBundleName;
    return (bundles / (name + ".plugin") / "Contents" / "Linux" / (name + ".so")).string();
}

// The framework stays loaded for the rest of the process once its windows were asked for.
std::shared_ptr<UISurfaceProvider> loadFramework() {
    const std::string path = frameworkExecutable();
    if (path.empty()) return nullptr;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    using ProviderFunction = bool (*)(std::shared_ptr<UISurfaceProvider>*);
    const auto get = reinterpret_cast<ProviderFunction>(dlsym(handle, ui_surface::kUIProviderFunction));
    std::shared_ptr<UISurfaceProvider> provider;
    if (!get || !get(&provider)) return nullptr;
    return provider;
}

// Without a framework's provider, a host that shows the messages itself (a command-line host has
// no windows) exports the message functions under their C names; the source finds them in the
// process as it finds the source manager. The bundle's own functions are never exported.
using HostMessageFunction = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t);

std::int32_t showByHost(const char* name, std::int32_t id, std::int32_t n1, std::int32_t n2, std::int32_t n3) {
    const auto show = reinterpret_cast<HostMessageFunction>(dlsym(RTLD_DEFAULT, name));
    return show ? show(id, n1, n2, n3) : 0;
}

}  // namespace

namespace ui_surface {

void setProvider(std::shared_ptr<UISurfaceProvider> provider) {
    std::lock_guard<std::mutex> guard(gProviderLock);
    gProvider.swap(provider);
    gProviderSettled = true;
    // The previous provider goes after the lock.
}

std::shared_ptr<UISurfaceProvider> provider() {
    std::lock_guard<std::mutex> guard(gProviderLock);
    if (!gProviderSettled) {
        gProviderSettled = true;
        gProvider = loadFramework();
    }
    return gProvider;
}

}  // namespace ui_surface

namespace {

// The provider for a window about to be made: on the source's own window thread the windows go to
// the user's display, asked before the first of them.
std::shared_ptr<UISurfaceProvider> windowProvider() {
    auto p = ui_surface::provider();
    if (p) ds::useDisplayOnWindowThread(*p);
    return p;
}

}  // namespace

std::shared_ptr<ZEZ1800_UserInterfaceModule> newZEZ1800_UserInterfaceModule() {
    auto p = windowProvider();
    return p ? p->newUserInterfaceModule() : nullptr;
}

std::shared_ptr<ZEZ1800_ProgressWindow> newZEZ1800_ProgressWindow() {
    auto p = windowProvider();
    return p ? p->newProgressWindow() : nullptr;
}

std::int32_t MES_ShowMessageAndNumberMainThreadMode(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                    std::int32_t n3) {
    auto p = windowProvider();
    return p ? p->MES_ShowMessageAndNumberMainThreadMode(id, n1, n2, n3)
             : showByHost("MES_ShowMessageAndNumberMainThreadMode", id, n1, n2, n3);
}

std::int32_t MES_ShowMessageAndTextMainThreadMode(std::int32_t id, std::int32_t n1, std::int32_t n2, std::int32_t n3,
                                                  const std::string& text) {
    auto p = ui_surface::provider();
    return p ? p->MES_ShowMessageAndTextMainThreadMode(id, n1, n2, n3, text)
             : uim_surface::showTextByHost(id, n1, n2, n3, text);
}

std::int32_t MES_NetworkErrorMessageAndNumberMainThreadMode(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                            std::int32_t n3) {
    auto p = windowProvider();
    return p ? p->MES_NetworkErrorMessageAndNumberMainThreadMode(id, n1, n2, n3)
             : showByHost("MES_NetworkErrorMessageAndNumberMainThreadMode", id, n1, n2, n3);
}

std::int32_t MES_NetworkErrorMessageAndNumberMainThreadMode2(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                             std::int32_t n3) {
    auto p = windowProvider();
    return p ? p->MES_NetworkErrorMessageAndNumberMainThreadMode2(id, n1, n2, n3)
             : showByHost("MES_NetworkErrorMessageAndNumberMainThreadMode2", id, n1, n2, n3);
}

namespace {

// A window-less scan shows its progress window only once it has run this long: a short scan ends
// without loading the framework or drawing a window that would only flash.
constexpr ns::Clock::Duration kProgressWindowDelay = std::chrono::milliseconds(500);

// Stands for the framework's progress window, keeping what it was told, until the window is worth
// making: the scan has run kProgressWindowDelay since the window was asked for, or it has a message
// or a calibration to show. Then the framework's window is made and told the kept state.
class OnDemandProgressWindow final : public ZEZ1800_ProgressWindow {
public:
    explicit OnDemandProgressWindow(cf::Dictionary settings) : settings_(std::move(settings)) {}

    void setInitSettingMainThreadMode(const cf::Dictionary& settings) override {
        if (window_)
            window_->setInitSettingMainThreadMode(settings);
        else
            settings_ = settings;
    }
    void createProgressWindowMainThreadMode() override {
        if (window_) return window_->createProgressWindowMainThreadMode();
        created_ = true;
        askedAt_ = ns::currentClock().now();
    }
    void showProgressWindowMainThreadMode() override {
        if (auto* w = due()) return w->showProgressWindowMainThreadMode();
        shown_ = true;
    }
    void activateProgressWindowMainThreadMode() override {
        if (auto* w = due()) w->activateProgressWindowMainThreadMode();
    }
    void closeProgressWindowMainThreadMode() override {
        if (window_) return window_->closeProgressWindowMainThreadMode();
        created_ = shown_ = false;
        cancel_.reset();
    }
    void releaseProgressWindowMainThreadMode() override {
        if (window_) window_->releaseProgressWindowMainThreadMode();
    }
    std::int32_t setInformationDataMainThreadMode(const cf::Dictionary& information) override {
        if (auto* w = due()) return w->setInformationDataMainThreadMode(information);
        information_ = information;
        return 0;
    }
    std::int32_t setPercentageMainThreadMode(std::int16_t percent) override {
        if (auto* w = due()) return w->setPercentageMainThreadMode(percent);
        percent_ = percent;
        return 0;
    }
    std::int32_t setScanningInfoMainThreadMode(std::int16_t now, std::int16_t total, std::int16_t source) override {
        if (auto* w = due()) return w->setScanningInfoMainThreadMode(now, total, source);
        scanning_ = {now, total, source};
        return 0;
    }
    std::int32_t setEstimatedRemainingTimeMainThreadMode(std::int16_t seconds) override {
        if (auto* w = due()) return w->setEstimatedRemainingTimeMainThreadMode(seconds);
        remaining_ = seconds;
        return 0;
    }
    void setMessageFieldInfoMainThreadMode(std::int32_t messageId, const std::string& format, std::int32_t count,
                                           std::int32_t p1, std::int32_t p2, std::int32_t p3) override {
        if (auto* w = made()) w->setMessageFieldInfoMainThreadMode(messageId, format, count, p1, p2, p3);
    }
    void displayCalibrationProcWindowMainThreadMode(std::int32_t mode) override {
        if (auto* w = made()) w->displayCalibrationProcWindowMainThreadMode(mode);
    }
    void closeCalibrationProcWindowMainThreadMode() override {
        if (window_) window_->closeCalibrationProcWindowMainThreadMode();
    }
    void displayScannerConnectWindowMainThreadMode() override {
        if (auto* w = made()) w->displayScannerConnectWindowMainThreadMode();
    }
    void closeScannerConnectWindowwMainThreadMode() override {
        if (window_) window_->closeScannerConnectWindowwMainThreadMode();
    }
    void attachMousedownEventMainThreadMode(const std::shared_ptr<ZEZ1800_progressCancelStatus>& cancel) override {
        // Kept for the window made later: its Cancel must stop the scan as the first one's would.
        if (window_)
            window_->attachMousedownEventMainThreadMode(cancel);
        else
            cancel_ = cancel;
    }

private:
    // The framework's window once the scan has run long enough to show it; null before.
    ZEZ1800_ProgressWindow* due() {
        if (window_) return window_.get();
        if (!created_ || ns::currentClock().now() - askedAt_ < kProgressWindowDelay) return nullptr;
        return made();
    }
    // The framework's window, made now and told what it missed; null without a framework.
    ZEZ1800_ProgressWindow* made() {
        if (window_ || tried_) return window_.get();
        tried_ = true;
        window_ = newZEZ1800_ProgressWindow();
        if (!window_) return nullptr;
        window_->setInitSettingMainThreadMode(settings_);
        if (!created_) return window_.get();
        window_->createProgressWindowMainThreadMode();
        if (information_) window_->setInformationDataMainThreadMode(information_);
        if (scanning_) window_->setScanningInfoMainThreadMode(scanning_->now, scanning_->total, scanning_->source);
        if (shown_) window_->showProgressWindowMainThreadMode();
        if (percent_) window_->setPercentageMainThreadMode(*percent_);
        if (remaining_) window_->setEstimatedRemainingTimeMainThreadMode(*remaining_);
        if (cancel_) window_->attachMousedownEventMainThreadMode(cancel_);
        return window_.get();
    }

    struct ScanningInfo {
        std::int16_t now, total, source;
    };
    cf::Dictionary settings_;
    std::shared_ptr<ZEZ1800_ProgressWindow> window_;
    bool tried_ = false;
    bool created_ = false, shown_ = false;
    ns::Clock::TimePoint askedAt_{};
    cf::Dictionary information_ = cf::Dictionary::null();
    std::optional<ScanningInfo> scanning_;
    std::optional<std::int16_t> percent_, remaining_;
    std::shared_ptr<ZEZ1800_progressCancelStatus> cancel_;
};

}  // namespace

std::shared_ptr<ZEZ1800_ProgressWindow> newOnDemandProgressWindow(const cf::Dictionary& settings) {
    return std::make_shared<OnDemandProgressWindow>(settings ? settings : cf::Dictionary());
}
