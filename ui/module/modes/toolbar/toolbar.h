// Interim: the preview toolbar and its scan-information dialog with the least that the module and
// the modes ask of them. The toolbar's own body replaces this one and keeps the names and the calls.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/value.h"
#include "platform/ns/notification_center.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/modes/base/base_scan_mode.h"

class ZEZ1800_UI_ToolbarView;
class ZEZ1800_UI_Separator;

// The scan-information dialog of the toolbar: only its parent and scale are kept for now.
class ZEZ1800_ScanInfoDialog {
public:
    void setParentWindow(std::shared_ptr<ZEZ1800_UI_MainWindow> parent) { mParent = std::move(parent); }
    void setUserSpaceScaleFactor(double factor) { mScale = factor; }
    // The floating window (never shown yet): the sender of its mouse and Option-key posts.
    const std::shared_ptr<ui::Window>& getWindow();
    std::shared_ptr<ZEZ1800_UI_MainWindow> mParent;
    double mScale = 1.0;

private:
    std::shared_ptr<ui::Window> mWindow;
};

class ZEZ1800_Toolbar {
public:
    explicit ZEZ1800_Toolbar(std::shared_ptr<ZEZ1800_UIScannerInfo> info) : mScannerInfo(std::move(info)) {}
    void setToolbarView(std::shared_ptr<ZEZ1800_UI_ToolbarView> view) { mToolbarView = std::move(view); }
    const std::shared_ptr<ZEZ1800_UI_ToolbarView>& getToolbarView() const { return mToolbarView; }
    void setHorizontalSeparator(int index, std::shared_ptr<ZEZ1800_UI_Separator> separator);
    void setHorizontalSeparator1(std::shared_ptr<ZEZ1800_UI_Separator> s) { setHorizontalSeparator(0, std::move(s)); }
    void setHorizontalSeparator2(std::shared_ptr<ZEZ1800_UI_Separator> s) { setHorizontalSeparator(1, std::move(s)); }
    void setHorizontalSeparator3(std::shared_ptr<ZEZ1800_UI_Separator> s) { setHorizontalSeparator(2, std::move(s)); }
    void setHorizontalSeparator4(std::shared_ptr<ZEZ1800_UI_Separator> s) { setHorizontalSeparator(3, std::move(s)); }
    void setHorizontalSeparator5(std::shared_ptr<ZEZ1800_UI_Separator> s) { setHorizontalSeparator(4, std::move(s)); }
    void setVerticalSeparator1(std::shared_ptr<ZEZ1800_UI_Separator> s) { mVerticalSeparator = std::move(s); }
    const std::shared_ptr<ZEZ1800_ScanInfoDialog>& getScanInfoDialog();
    void setUIMode(std::int32_t tab) { mUIMode = tab; }
    std::int32_t getUIMode() const { return mUIMode; }
    void setToolViewWidth(double width);
    double getToolViewWidth() const { return mToolViewWidth; }

private:
    std::shared_ptr<ZEZ1800_UIScannerInfo> mScannerInfo;
    std::shared_ptr<ZEZ1800_UI_ToolbarView> mToolbarView;
    std::shared_ptr<ZEZ1800_UI_Separator> mHorizontalSeparators[5];
    std::shared_ptr<ZEZ1800_UI_Separator> mVerticalSeparator;
    std::shared_ptr<ZEZ1800_ScanInfoDialog> mScanInfoDialog;
    std::int32_t mUIMode = 0;
    double mToolViewWidth = 455;

public:
    // called by the multi-scan tab
    void setHiddenToolbar(std::int32_t /*scanMode*/, std::int32_t /*count*/) {}
};
