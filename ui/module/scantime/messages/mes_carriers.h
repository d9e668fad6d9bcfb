// The carriers through which the message functions ask for what they keep no reference to: the
// main window and its two locks (answered by the user-interface module), and the data source's
// bundle identifier for the badge (answered by the module unless it scans without the window).
#pragma once

#include <optional>
#include <string>

#include "ui/module/base/uim_lock.h"

namespace ui {
class Window;
}

inline constexpr const char* kSetMainWindowObjectMesPost = "setMainWindowObjectMesPost";
inline constexpr const char* kGetDSBundleURLPost = "getDSBundleURLPost";
inline constexpr const char* kShowMessagePost = "showMessagePost";
inline constexpr const char* kSetToMN = "SetToMN";

// Nothing here is owned: the module keeps its window and locks for its whole life.
class ZEZ1800_getMainWindowObj {
public:
    void setMainWindowObject(ui::Window* window) { uimWindow = window; }
    ui::Window* getMainWindowObject() const { return uimWindow; }
    void setEndScanLockObject(UIM_Lock* lock) { endScanLock = lock; }
    UIM_Lock* getEndScanLockObject() const { return endScanLock; }
    void setMessageLockObject(UIM_Lock* lock) { messageLock = lock; }
    UIM_Lock* getMessageLockObject() const { return messageLock; }

private:
    ui::Window* uimWindow = nullptr;
    UIM_Lock* endScanLock = nullptr;
    UIM_Lock* messageLock = nullptr;
};

class ZEZ1800_dsBundleStr {
public:
    void setDSBundleString(const std::string& identifier) { dsBundleURL = identifier; }
    const std::optional<std::string>& getDSBundleString() const { return dsBundleURL; }

private:
    std::optional<std::string> dsBundleURL;
};

namespace mes {

// Posts "setMainWindowObjectMesPost" with a new carrier under "SetToMN" and returns it.
std::shared_ptr<ZEZ1800_getMainWindowObj> askMainWindowObject();
// Posts "getDSBundleURLPost" from sender with a new carrier; the identifier, or nullopt.
std::optional<std::string> askDSBundleURL(const void* sender);

}  // namespace mes
