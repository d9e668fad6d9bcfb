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
class ZEZ1800_UIScannerInfo;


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
    bool isChecked() const { return mChecked; }
    void closeDialog() { mCalls.push_back("closeDialog"); }
    std::vector<std::string> mCalls;
    bool mChecked = false;  // the box for not asking again (tests tick it)

private:
    const void* mUIMObject = nullptr;
    std::int32_t mAutoExit = 0;
};

class ZEZ1800_ScanResultDialog {
public:
    void setUIMObject(const void* module) { mUIMObject = module; }
    void createDialog() { mCalls.push_back("createDialog"); }
    void showDialog(const std::shared_ptr<ZEZ1800_MainWindow>&) { mCalls.push_back("showDialog"); }
    // Takes the file and, with erase 1, deletes it as the window does.
    void addImage(const std::string& path, std::int32_t erase);
    void setEnableCloseButton(bool on) { mCalls.push_back(on ? "setEnableCloseButton:1" : "setEnableCloseButton:0"); }
    void closeDialog() { mCalls.push_back("closeDialog"); }
    const std::shared_ptr<ui::Window>& getWindow() const { return mWindow; }
    std::vector<std::string> mCalls;
    std::shared_ptr<ui::Window> mWindow;

private:
    const void* mUIMObject = nullptr;
};

// The frame-image progress window: its calls and the steps it was told.
class ZEZ1800_ProcessImageDialog {
public:
    ZEZ1800_ProcessImageDialog();
    ~ZEZ1800_ProcessImageDialog();
    ZEZ1800_ProcessImageDialog(const ZEZ1800_ProcessImageDialog&) = delete;
    ZEZ1800_ProcessImageDialog& operator=(const ZEZ1800_ProcessImageDialog&) = delete;
    void setDivideCount(std::int32_t n) { mCalls.push_back("setDivideCount:" + std::to_string(n)); }
    void setParentWindow(const ui::Window*) { mCalls.push_back("setParentWindow"); }
    void showProcessImageDialog() { mShown = true; mCalls.push_back("showProcessImageDialog"); }
    void closeProcessImageDialog() { mShown = false; mCalls.push_back("closeProcessImageDialog"); }
    std::vector<std::string> mCalls;
    // "setProcessImagePercentagePost" seen while it was shown.
    int mSteps = 0;

private:
    bool mShown = false;
};
