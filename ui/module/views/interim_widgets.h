// Interim: the base composite widgets and window widgets that the main window is built from, with
// the least that the module asks of them. Their full bodies come with the second share of the
// widgets; the names and the calls stay.
//
// Each widget is a plain object that owns its controls and hands them out through getters; frames
// are x, y, width, height in the parent's coordinates.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/box.h"
#include "platform/ui/geometry.h"
#include "platform/ui/responder.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/controls/pop_up_buttons.h"

class ZEZ1800_MainWindow;

class ZEZ1800_UI_MainWindow {
public:
    // The window, titled, closable, miniaturisable and resizable, not yet on the screen.
    ZEZ1800_UI_MainWindow();
    ~ZEZ1800_UI_MainWindow();
    ZEZ1800_UI_MainWindow(const ZEZ1800_UI_MainWindow&) = delete;
    ZEZ1800_UI_MainWindow& operator=(const ZEZ1800_UI_MainWindow&) = delete;

    const std::shared_ptr<ZEZ1800_MainWindow>& getWindow() const { return mWindow; }
    void setWindowTitie(const std::string& title);
    void addWindowItem(const std::shared_ptr<ui::View>& view);
    void setFirstRect(const ui::Rect& frame) { mFirstRect = frame; }
    ui::Rect getFirstRect() const { return mFirstRect; }
    void setDefaultRect(const ui::Rect& frame) { mDefaultRect = frame; }
    ui::Rect getDefaultRect() const { return mDefaultRect; }

private:
    std::shared_ptr<ZEZ1800_MainWindow> mWindow;
    ui::Rect mFirstRect;
    ui::Rect mDefaultRect;
};

class ZEZ1800_UI_TabView {
public:
    ZEZ1800_UI_TabView();
    const std::shared_ptr<NoFocusTabViewC1400>& getTabView() const { return mTabView; }
    void setDelegate(const std::shared_ptr<ui::TabViewDelegate>& delegate) { mTabView->setDelegate(delegate); }
    void selectTabViewItemAtIndex(std::int32_t index) { mTabView->selectTabViewItemAtIndex(index); }

private:
    std::shared_ptr<NoFocusTabViewC1400> mTabView;
};

class ZEZ1800_UI_PushButton : public ui::Responder {
public:
    ZEZ1800_UI_PushButton();
    // The notification a click posts, with the button as object (none while unset).
    void setPushBTActionPostNtf(const std::string& name) { mPostName = name; }
    void setPushBTRect(double x, double y, double width, double height);
    void setPushBTTitle(const std::string& title);
    const std::shared_ptr<NoFocusButtonC1400>& getPushBT() const { return mPushBT; }
    const std::shared_ptr<NoFocusTextFieldC1400>& getTitleTxt() const { return mTitleTxt; }
    void setHidden(bool hidden);
    void setEnabled(bool enabled);
    void pushBTAction();

private:
    std::shared_ptr<NoFocusButtonC1400> mPushBT;
    std::shared_ptr<NoFocusTextFieldC1400> mTitleTxt;
    std::optional<std::string> mPostName;
};

class ZEZ1800_UI_PopupButton : public ui::Responder {
public:
    ZEZ1800_UI_PopupButton();
    void setPupupBTActionPostNtf(const std::string& name) { mPostName = name; }
    void popUpBTAction();
    void addPopupItemWithTitle(const std::string& title, std::int32_t representedNumber);
    void removeAllPopupItems();
    // The first enabled item with that number; none: nothing selected.
    void selectAtRepresentedNumber(std::int32_t number);
    std::string getTitleAtAtRepresentedNumber(std::int32_t number) const;
    // 0 with nothing selected, -1 for an item without a number.
    std::int32_t getRepresentedNumber() const;
    void setEnabled(bool enabled) { mPopupBT->setEnabled(enabled); }
    bool isEnabled() const { return mPopupBT->isEnabled(); }
    void setHidden(bool hidden);
    bool isHidden() const { return mPopupBT->isHidden(); }
    const std::shared_ptr<PopUpButtonC1400>& getPopupBT() const { return mPopupBT; }
    const std::shared_ptr<NoFocusTextFieldC1400>& getTitleTxt() const { return mTitleTxt; }
    void setTitleTxtTitle(const std::string& title) { mTitleTxt->setStringValue(title); }
    void setPopupBTRect(double x, double y, double width, double height);
    void setTitleTxtRect(double x, double y, double width, double height);

private:
    int indexOfRepresentedNumber(std::int32_t number) const;
    std::shared_ptr<PopUpButtonC1400> mPopupBT;
    std::shared_ptr<NoFocusTextFieldC1400> mTitleTxt;
    std::optional<std::string> mPostName;
};

// The view around the preview; a click in it posts "MouseEventOnPreviewFramePost" {"event"}.
class ZEZ1800_PreviewFrameView : public NoFocusViewC1400 {
public:
    using NoFocusViewC1400::NoFocusViewC1400;
    void mouseDown(const ui::Event& e) override;
    void drawRect(const ui::Rect& dirtyRect) override;
};

class ZEZ1800_UI_PreviewFrame {
public:
    ZEZ1800_UI_PreviewFrame();
    void setFrameViewRect(double x, double y, double width, double height);
    const std::shared_ptr<ZEZ1800_PreviewFrameView>& getFrameView() const { return mFrameView; }

private:
    std::shared_ptr<ZEZ1800_PreviewFrameView> mFrameView;
};

class ZEZ1800_UI_ToolbarView {
public:
    ZEZ1800_UI_ToolbarView();
    void setToolViewRect(double x, double y, double width, double height);
    const std::shared_ptr<ToolViewC1400>& getToolView() const { return mToolView; }
    void setItem(const std::shared_ptr<ui::View>& view);

private:
    std::shared_ptr<ToolViewC1400> mToolView;
};

class ZEZ1800_UI_Separator {
public:
    ZEZ1800_UI_Separator();
    void setRect(const ui::Rect& frame);
    const std::shared_ptr<ui::Box>& getSeparator() const { return mSeparator; }

private:
    std::shared_ptr<ui::Box> mSeparator;
};

class ZEZ1800_UI_HelpControl {
public:
    void setSettingHelpFilePath(const std::optional<std::string>& path, const std::optional<std::string>& titleKey,
                                const std::optional<std::string>& bundleID);
    void setHelpBundleID(const std::optional<std::string>& helpBundleID, const std::optional<std::string>& pagePath);
    void setHelpAnchorName(const std::optional<std::string>& set, const std::optional<std::string>& autoMode,
                           const std::optional<std::string>& basic, const std::optional<std::string>& advanced);
    void setManualInfoFilePath(const std::optional<std::string>& path, bool ver1500L);

    std::optional<std::string> mSettingHelpPath, mTitleKey, mBundleID, mHelpBundleID, mHelpPagePath;
    std::optional<std::string> mAnchorSet, mAnchorAuto, mAnchorBasic, mAnchorAdvanced, mManualInfoPath;
    bool mVer1500L = false;
};
