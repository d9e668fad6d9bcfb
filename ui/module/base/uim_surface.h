// The user-interface framework's classes as the data source drives them: the user-interface module,
// the progress window, the carriers of the two questions and the provider that makes the objects.
// The data source sees only these abstract classes; the framework implements them and installs
// its provider (ui/module/core/uim_provider.h) when the data source's bundle loads.
//
// Every "MainThreadMode" method must be called on the main thread; the data source's controller
// sees to that.
#pragma once

#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/cf/value.h"

// The cancel carrier of one host-thread wait: 0 no cancel, 1 the user cancelled. The windows set
// it on the main thread while the waiting thread reads it.
class ZEZ1800_progressCancelStatus {
public:
    void setCancelNum(std::int32_t value) { cancelSts.store(value); }
    std::int32_t getCancelNum() const { return cancelSts.load(); }

private:
    std::atomic<std::int32_t> cancelSts{0};
};

class ZEZ1800_UserInterfaceModule {
public:
    virtual ~ZEZ1800_UserInterfaceModule() = default;
    virtual void setSMInterfaceMode() = 0;
    // "ADFPrefetch", "DeviceNameTitle".
    virtual void setTWAINRequest(const cf::Dictionary& request) = 0;
    // The data-source object the modes address their requests to (not owned).
    virtual void setTWAINObject(const void* twainObject) = 0;
    virtual void createMainWindowMainThreadMode() = 0;
    virtual void showMainWindowMainThreadMode() = 0;
    virtual void closeMainWindowMainThreadMode() = 0;
    virtual void terminateMainWindowMainThreadMode() = 0;
    virtual void activateMainWindowMainThreadMode() = 0;
    virtual void setInitSettingMainThreadMode(const cf::Dictionary& settings) = 0;
    virtual void setPreviewMakeSizeMainThreadMode(std::int32_t width, std::int32_t height) = 0;
    virtual void setPreviewDataMainThreadMode(std::int32_t size, void* data) = 0;
    virtual void drawPreviewAreaMainThreadMode() = 0;
    virtual void setEnableMainWindowControlMainThreadMode() = 0;
    virtual void setDisableMainWindowControlMainThreadMode() = 0;
    virtual void startUILessScanMainThreadMode(const cf::Dictionary& request) = 0;
    virtual void terminateUILessScanMainThreadMode() = 0;
    virtual void endPreviewMainThreadMode(const cf::Dictionary& result) = 0;
    virtual void endScanMainThreadMode() = 0;
};

class ZEZ1800_ProgressWindow {
public:
    virtual ~ZEZ1800_ProgressWindow() = default;
    // "InitFile".
    virtual void setInitSettingMainThreadMode(const cf::Dictionary& settings) = 0;
    virtual void createProgressWindowMainThreadMode() = 0;
    virtual void showProgressWindowMainThreadMode() = 0;
    virtual void activateProgressWindowMainThreadMode() = 0;
    virtual void closeProgressWindowMainThreadMode() = 0;
    virtual void releaseProgressWindowMainThreadMode() = 0;
    virtual std::int32_t setInformationDataMainThreadMode(const cf::Dictionary& information) = 0;
    virtual std::int32_t setPercentageMainThreadMode(std::int16_t percent) = 0;
    virtual std::int32_t setScanningInfoMainThreadMode(std::int16_t now, std::int16_t total, std::int16_t source) = 0;
    virtual std::int32_t setEstimatedRemainingTimeMainThreadMode(std::int16_t seconds) = 0;
    // Up to three parameters of the format; the others are 0.
    virtual void setMessageFieldInfoMainThreadMode(std::int32_t messageId, const std::string& format,
                                                   std::int32_t count, std::int32_t p1, std::int32_t p2,
                                                   std::int32_t p3) = 0;
    virtual void displayCalibrationProcWindowMainThreadMode(std::int32_t mode) = 0;
    virtual void closeCalibrationProcWindowMainThreadMode() = 0;
    virtual void displayScannerConnectWindowMainThreadMode() = 0;
    virtual void closeScannerConnectWindowwMainThreadMode() = 0;
    virtual void attachMousedownEventMainThreadMode(const std::shared_ptr<ZEZ1800_progressCancelStatus>& cancel) = 0;
};

// The carriers the user interface posts with its two questions; the data source writes the answer.
class ZEZ1800_QLLanguageNum {
public:
    virtual ~ZEZ1800_QLLanguageNum() = default;
    virtual void setLanguageNum(std::int32_t number) = 0;
};

class ZEZ1800_QLLocalizedBundle {
public:
    virtual ~ZEZ1800_QLLocalizedBundle() = default;
    // nullopt clears the stored identifier.
    virtual void setLocalizedBundleStr(const std::optional<std::string>& identifier) = 0;
};

// What the framework provides: its objects and message functions.
class UISurfaceProvider {
public:
    virtual ~UISurfaceProvider() = default;
    virtual std::shared_ptr<ZEZ1800_UserInterfaceModule> newUserInterfaceModule() = 0;
    virtual std::shared_ptr<ZEZ1800_ProgressWindow> newProgressWindow() = 0;
    // On the main thread, before the first window of a host that shows none of its own: the
    // windows go to the user's display when there is one. Whether they do.
    virtual bool useDisplay() { return false; }
    // The message of `id` with its three numbers (no format arguments follow); the button pressed.
    virtual std::int32_t MES_ShowMessageAndNumberMainThreadMode(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                                std::int32_t n3) = 0;
    // The same with a text for the message text's "%@" (the folder a page could not be saved in,
    // say); a framework without it shows the message without the text.
    virtual std::int32_t MES_ShowMessageAndTextMainThreadMode(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                              std::int32_t n3, const std::string& text) {
        (void)text;
        return MES_ShowMessageAndNumberMainThreadMode(id, n1, n2, n3);
    }
    virtual std::int32_t MES_NetworkErrorMessageAndNumberMainThreadMode(std::int32_t id, std::int32_t n1,
                                                                        std::int32_t n2, std::int32_t n3) = 0;
    virtual std::int32_t MES_NetworkErrorMessageAndNumberMainThreadMode2(std::int32_t id, std::int32_t n1,
                                                                         std::int32_t n2, std::int32_t n3) = 0;
};

namespace uim_surface {

// A message for a host without windows: the host process's function of the C name
// "MES_ShowMessageAndTextMainThreadMode" (the numbers and the text) when it exports one, else its
// "MES_ShowMessageAndNumberMainThreadMode" (the numbers only); 0, no button, without either.
inline std::int32_t showTextByHost(std::int32_t id, std::int32_t n1, std::int32_t n2, std::int32_t n3,
                                   const std::string& text) {
    using WithText = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*);
    using Numbers = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t);
    if (const auto show = reinterpret_cast<WithText>(dlsym(RTLD_DEFAULT, "MES_ShowMessageAndTextMainThreadMode")))
        return show(id, n1, n2, n3, text.c_str());
    const auto show = reinterpret_cast<Numbers>(dlsym(RTLD_DEFAULT, "MES_ShowMessageAndNumberMainThreadMode"));
    return show ? show(id, n1, n2, n3) : 0;
}

}  // namespace uim_surface
