// Interim: the scan-time windows with the least the module asks of them. The check-box dialog is a
// small modal window (the message text of table "Message", the box, OK and Cancel); the frame
// picker, the close-select and the scan-result windows only keep the calls they take. The message
// functions are the real ones (messages/mes_functions.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cf/value.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/scantime/messages/mes_functions.h"

namespace ui {
class Window;
class Button;
}  // namespace ui
class ZEZ1800_MainWindow;
class ZEZ1800_PreferenceInfo;


class ZEZ1800_CheckBoxDialog {
public:
    // initWithMessageID:table:focusBtn: (1: OK is the default button).
    ZEZ1800_CheckBoxDialog(const std::string& messageId, const std::string& table, std::int32_t focusBtn);
    ~ZEZ1800_CheckBoxDialog();
    // 1 OK, 0 Cancel.
    std::int32_t runModal();
    bool isChecked() const;
    const std::shared_ptr<ui::Window>& getWindow() const { return mWindow; }

private:
    std::shared_ptr<ui::Window> mWindow;
    std::shared_ptr<ui::Button> mCheckBox;
};

// Recording stubs: each keeps the names of its calls.
class ZEZ1800_CloseSelectDialog {
public:
    void setUIMObject(const void* module) { mUIMObject = module; }
    void createDialog(std::int32_t layout = 0) { mCalls.push_back("createDialog:" + std::to_string(layout)); }
    void selectAutoExit(std::int32_t exit) { mAutoExit = exit; mCalls.push_back("selectAutoExit"); }
    void showDialog(const std::shared_ptr<ZEZ1800_MainWindow>&) { mCalls.push_back("showDialog"); }
    std::int32_t selectedAutoExit() const { return mAutoExit; }
    bool isChecked() const { return false; }
    void closeDialog() { mCalls.push_back("closeDialog"); }
    std::vector<std::string> mCalls;

private:
    const void* mUIMObject = nullptr;
    std::int32_t mAutoExit = 0;
};

class ZEZ1800_ScanResultDialog {
public:
    void setUIMObject(const void* module) { mUIMObject = module; }
    void createDialog() { mCalls.push_back("createDialog"); }
    void showDialog(const std::shared_ptr<ZEZ1800_MainWindow>&) { mCalls.push_back("showDialog"); }
    void addImage(const std::string& path, std::int32_t erase) {
        mCalls.push_back("addImage:" + path + ":" + std::to_string(erase));
    }
    void setEnableCloseButton(bool on) { mCalls.push_back(on ? "setEnableCloseButton:1" : "setEnableCloseButton:0"); }
    void closeDialog() { mCalls.push_back("closeDialog"); }
    std::vector<std::string> mCalls;

private:
    const void* mUIMObject = nullptr;
};

class ZEZ1800_UILessScanMode : public uim::ScanModeGeometry {
public:
    void setTWAINObject(const void* object) { mTwObject = object; mCalls.push_back("setTWAINObject"); }
    void setUIMObject(const void* module) { mUIMObject = module; mCalls.push_back("setUIMObject"); }
    void createDialog() { mCalls.push_back("createDialog"); }
    void showDialog() { mCalls.push_back("showDialog"); }
    void closeDialog() { mCalls.push_back("closeDialog"); }
    void setScanDic(const cf::Dictionary& scan) { mScanDic = scan; mCalls.push_back("setScanDic"); }
    const cf::Dictionary& getScanDic() const { return mScanDic; }
    void previewStart() { mCalls.push_back("previewStart"); }
    void setEnabledAllControl(bool enabled, bool) { mCalls.push_back(enabled ? "setEnabledAllControl:1" : "setEnabledAllControl:0"); }
    // What the request builders read: stored values (set by tests).
    std::int32_t getInputSource() const { return mInputSource; }
    SRectDouble getFilmPlatenRect_Pixel96() const override { return mFilmPlatenRect; }
    SSizeDouble getPaperSizeWH_Pixel96(std::int32_t) const override { return {}; }
    SPointDouble getPaperSizePoint_Pixel96(std::int32_t) const override { return {}; }
    const uim::ThumbnailList& getThumbnailList() const { return mThumbnailList; }
    const std::shared_ptr<ZEZ1800_PreferenceInfo>& getPreferenceInfo() const { return mPreferenceInfo; }
    std::vector<std::string> mCalls;
    std::int32_t mInputSource = 0;
    SRectDouble mFilmPlatenRect{};
    uim::ThumbnailList mThumbnailList;
    std::shared_ptr<ZEZ1800_PreferenceInfo> mPreferenceInfo;

private:
    const void* mTwObject = nullptr;
    const void* mUIMObject = nullptr;
    cf::Dictionary mScanDic = cf::Dictionary::null();
};
