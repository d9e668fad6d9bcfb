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
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/controls/number_fields.h"
#include "ui/controls/pop_up_buttons.h"
#include "ui/module/views/color_button.h"
#include "ui/module/views/icon_bezel_button.h"
#include "ui/module/views/icon_on_off_button.h"
#include "ui/module/views/preview_views.h"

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
    ui::Rect getPushBTRect() const { return mPushBT->frame(); }
    void setTitleTxtTitle(const std::string& title) { mTitleTxt->setStringValue(title); }
    void setTitleTxtRect(double x, double y, double width, double height) {
        mTitleTxt->setFrame(ui::Rect(x, y, width, height));
    }
    void setHidden(bool hidden);
    void setEnabled(bool enabled);
    void pushBTAction();

protected:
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
    ui::Rect getPopupBTRect() const { return mPopupBT->frame(); }
    ui::Rect getTitleTxtRect() const { return mTitleTxt->frame(); }

protected:
    int indexOfRepresentedNumber(std::int32_t number) const;
    std::shared_ptr<PopUpButtonC1400> mPopupBT;
    std::shared_ptr<NoFocusTextFieldC1400> mTitleTxt;
    std::optional<std::string> mPostName;
};

// Base number-field widget: a number field without action, a title and a picture view.
class ZEZ1800_UI_NumberTextField : public ui::Responder {
public:
    ZEZ1800_UI_NumberTextField();
    ~ZEZ1800_UI_NumberTextField() override;
    const std::shared_ptr<NumberFieldC1400>& getNumberTxtF() const { return mNumberTxtF; }
    const std::shared_ptr<NoFocusTextFieldC1400>& getTitleTxt() const { return mTitleTxt; }
    const std::shared_ptr<NoFocusImageViewC1400>& getImageView() const { return mImageView; }
    void setNumberTxtFRect(double x, double y, double width, double height);
    ui::Rect getNumberTxtFRect() const { return mNumberTxtF->frame(); }
    void setTitleTxtRect(double x, double y, double width, double height);
    void setTitleTxtTitle(const std::string& title) { mTitleTxt->setStringValue(title); }
    void setImageViewRect(double x, double y, double width, double height);
    void setIntValue(int value) { mNumberTxtF->setIntValue(value); }
    int getIntValue() const { return mNumberTxtF->intValue(); }
    void setEnabled(bool enabled) { mNumberTxtF->setEnabled(enabled); }

protected:
    std::shared_ptr<NumberFieldC1400> mNumberTxtF;
    std::shared_ptr<NoFocusTextFieldC1400> mTitleTxt;
    std::shared_ptr<NoFocusImageViewC1400> mImageView;
};

// Base text-field widget: one string field.
class ZEZ1800_UI_TextField : public ui::Responder {
public:
    ZEZ1800_UI_TextField();
    const std::shared_ptr<StringFieldC1400>& getTxtF() const { return mTxtF; }
    void setTxtFRect(double x, double y, double width, double height);
    ui::Rect getTxtFRect() const { return mTxtF->frame(); }
    void setStringValue(const std::string& text) { mTxtF->setStringValue(text); }
    std::string getStringValue() const { return mTxtF->stringValue(); }

protected:
    std::shared_ptr<StringFieldC1400> mTxtF;
};

// Base icon-button widget: a picture button of the framework's pictures and a title.
class ZEZ1800_UI_IconBezelButton : public ui::Responder {
public:
    ZEZ1800_UI_IconBezelButton();
    ~ZEZ1800_UI_IconBezelButton() override;
    const std::shared_ptr<ZEZ1800_IconBezelButton>& getIconBT() const { return mIconBT; }
    const std::shared_ptr<NoFocusTextFieldC1400>& getTitleTxt() const { return mTitleTxt; }
    void setIconBTRect(double x, double y, double width, double height);
    // Pointer over, normal, disabled picture names of the framework's bundle (empty: skipped).
    void setIconBTImage(const std::string& enter, const std::string& exit, const std::string& disabled);
    void setHidden(bool hidden);
    void setEnabled(bool enabled) { mIconBT->setEnabled(enabled); }

protected:
    std::shared_ptr<ZEZ1800_IconBezelButton> mIconBT;
    std::shared_ptr<NoFocusTextFieldC1400> mTitleTxt;
};

// Base on/off icon-button widget.
class ZEZ1800_UI_IconOnOffButton : public ui::Responder {
public:
    ZEZ1800_UI_IconOnOffButton();
    ~ZEZ1800_UI_IconOnOffButton() override;
    const std::shared_ptr<ZEZ1800_IconOnOffButton>& getIconOnOffBT() const { return mIconBT; }
    void setIconBTRect(double x, double y, double width, double height);
    void setIconBTOnImage(const std::string& enter, const std::string& exit, const std::string& disabled);
    void setIconBTOffImage(const std::string& enter, const std::string& exit, const std::string& disabled);
    bool isOnState() const { return mIconBT->state() == 1; }
    void setOnState(bool on) { mIconBT->setState(on ? 1 : 0); }
    void setHidden(bool hidden) { mIconBT->setHidden(hidden); }
    void setEnabled(bool enabled) { mIconBT->setEnabled(enabled); }

protected:
    std::shared_ptr<ZEZ1800_IconOnOffButton> mIconBT;
};

// Base colour-button widget: a self-drawn picture button and a title.
class ZEZ1800_UI_ColorPushButton : public ui::Responder {
public:
    ZEZ1800_UI_ColorPushButton();
    ~ZEZ1800_UI_ColorPushButton() override;
    const std::shared_ptr<ZEZ1800_ColorButton>& getColorPushBT() const { return mPushBT; }
    const std::shared_ptr<NoFocusTextFieldC1400>& getTitleTxt() const { return mTitleTxt; }
    void setColorPushBTRect(double x, double y, double width, double height);
    // A centred title on the button.
    void setColorPushBTTitle(const std::string& title, std::optional<ui::Color> enabledColor,
                             std::optional<ui::Color> disabledColor, std::optional<ui::Font> font);
    // Pointer over, normal, pressed, disabled picture names of the framework's bundle (empty: skipped).
    void setImage(const std::string& enter, const std::string& exit, const std::string& down,
                  const std::string& disabled);
    void setHidden(bool hidden);
    void setEnabled(bool enabled) { mPushBT->setEnabled(enabled); }

protected:
    std::shared_ptr<ZEZ1800_ColorButton> mPushBT;
    std::shared_ptr<NoFocusTextFieldC1400> mTitleTxt;
    std::shared_ptr<ui::Image> mImages[4];  // pointer over, normal, pressed, disabled
};

// Base pair of thumbnail buttons, posting "NextThumbnailPost" and "BackThumbnailPost".
class ZEZ1800_UI_NextThumbnailButton : public ui::Responder {
public:
    ZEZ1800_UI_NextThumbnailButton();
    ~ZEZ1800_UI_NextThumbnailButton() override;
    const std::shared_ptr<ZEZ1800_ColorButton>& getNextBT() const { return mNextBT; }
    const std::shared_ptr<ZEZ1800_ColorButton>& getBackBT() const { return mBackBT; }
    void setNextBTRect(const ui::Rect& frame) { mNextBT->setFrame(frame); }
    void setBackBTRect(const ui::Rect& frame) { mBackBT->setFrame(frame); }
    ui::Rect getNextBTRect() const { return mNextBT->frame(); }
    ui::Rect getBackBTRect() const { return mBackBT->frame(); }
    void setNextBTImage(const std::string& enter, const std::string& exit, const std::string& down,
                        const std::string& disabled);
    void setBackBTImage(const std::string& enter, const std::string& exit, const std::string& down,
                        const std::string& disabled);
    void setHidden(bool hidden);
    void NextBTAction();
    void BackBTAction();

protected:
    std::shared_ptr<ZEZ1800_ColorButton> mNextBT;
    std::shared_ptr<ZEZ1800_ColorButton> mBackBT;
    std::shared_ptr<ui::Image> mNextImages[4], mBackImages[4];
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
