// The fold-out sections of the advanced tab's column, the buttons that fold them and the titled
// scroll view that holds the whole column.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/scroll_view.h"
#include "ui/module/views/widgets/base_widgets.h"

// A section view that holds other widgets' controls.
class ZEZ1800_UI_Adv_PopupView {
public:
    ZEZ1800_UI_Adv_PopupView();
    virtual ~ZEZ1800_UI_Adv_PopupView() = default;
    const std::shared_ptr<NoFocusViewC1400>& getView() const { return mView; }
    ui::Rect getViewRect() const { return mView->frame(); }
    void setViewRect(double x, double y, double width, double height);
    // Sets the control's frame (in the section's coordinates) and adds it to the section.
    void setItem(const std::shared_ptr<ui::View>& control, const ui::Rect& frame);

protected:
    std::shared_ptr<NoFocusViewC1400> mView;
};

// A section that folds: its heights open and closed, kept for the advanced mode.
class ZEZ1800_UI_Adv_FoldingView : public ZEZ1800_UI_Adv_PopupView {
public:
    void setFullHeight(double h) { mFullHeight = h; }
    double getFullHeight() const { return mFullHeight; }
    void setCloseHeight(double h) { mCloseHeight = h; }
    double getCloseHeight() const { return mCloseHeight; }
    void setHidden(bool hidden) { mView->setHidden(hidden); }
    bool isHidden() const { return mView->isHidden(); }

protected:
    double mFullHeight = 0;
    double mCloseHeight = 0;
};

class ZEZ1800_UI_Adv_ExposureView : public ZEZ1800_UI_Adv_FoldingView {
public:
    void setHasHighQualityPopup(bool on) { mHasHighQualityPopup = on; }
    bool hasHighQualityPopup() const { return mHasHighQualityPopup; }

private:
    bool mHasHighQualityPopup = false;
};

class ZEZ1800_UI_Adv_ScanSettingView : public ZEZ1800_UI_Adv_FoldingView {
public:
    void setHasHighQualityPopup(bool on) { mHasHighQualityPopup = on; }
    bool hasHighQualityPopup() const { return mHasHighQualityPopup; }

private:
    bool mHasHighQualityPopup = false;
};

class ZEZ1800_UI_Adv_CalibrationView : public ZEZ1800_UI_Adv_FoldingView {};

// The disclosure-style button of a section: on (open) and off (folded) pictures.
class ZEZ1800_UI_Adv_OpenButton : public ZEZ1800_UI_PushButton {
public:
    void setPushBTImage(const std::string& onName, const std::string& offName);
    bool isOnState() const { return getPushBT()->state() != 0; }
    void setOnState(bool on);
    void openBTAction();

protected:
    explicit ZEZ1800_UI_Adv_OpenButton(const char* postName);

private:
    void showStatePicture();
    const char* mPostName;
    std::shared_ptr<ui::Image> mOnImage, mOffImage;
};

class ZEZ1800_UI_Adv_ExposureOpenButton : public ZEZ1800_UI_Adv_OpenButton {
public:
    ZEZ1800_UI_Adv_ExposureOpenButton();
};

class ZEZ1800_UI_Adv_ScanSettingOpenButton : public ZEZ1800_UI_Adv_OpenButton {
public:
    ZEZ1800_UI_Adv_ScanSettingOpenButton();
};

class ZEZ1800_UI_Adv_CalibrationOpenButton : public ZEZ1800_UI_Adv_OpenButton {
public:
    ZEZ1800_UI_Adv_CalibrationOpenButton();
};

// The titled scroll view of the column; the creator adds the items, then calls endScrollView.
class ZEZ1800_UI_Adv_ScrollView {
public:
    ZEZ1800_UI_Adv_ScrollView(double x, double y, double width, double height);  // initWithFrame::::
    const std::shared_ptr<ui::TextField>& getTitleTxt() const { return mTitleTxt; }
    void setTitleTxtTitle(const std::string& title) { mTitleTxt->setStringValue(title); }
    ui::Rect getTitleTxtRect() const { return mTitleTxt->frame(); }
    void setTitleTxtRect(double x, double y, double width, double height);
    const std::shared_ptr<ui::ScrollView>& getScrollView() const { return mScrollView; }
    ui::Rect getScrollViewRect() const { return mScrollView->frame(); }
    void setScrollViewRect(double x, double y, double width, double height);
    ui::Rect getViewRect() const { return mView->frame(); }
    // The document view's and the clip view's frames.
    void setViewRect(double x, double y, double width, double height);
    void setItem(const std::shared_ptr<ui::View>& control, const ui::Rect& frame);
    void endScrollView();
    ui::View* getDocumentView() const { return mView.get(); }

private:
    std::shared_ptr<ui::TextField> mTitleTxt;
    std::shared_ptr<ui::View> mView;
    std::shared_ptr<ui::ScrollView> mScrollView;
    // The scroll view's own clip view, the one that shows the document.
    ui::ClipView* mClipView = nullptr;
};
