// The basic mode's step widgets: each fixes the fonts and anchoring of its base widget and posts
// a fixed name of its own (the check box: the name its creator sets). The destination pop-up
// keeps a platen and a film list and shows one of them; the check box shows a picture of its
// state beside it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/image.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/views/widgets/button_widgets.h"
#include "ui/module/views/widgets/choice_widgets.h"
#include "ui/module/views/widgets/popup_widget.h"
#include "ui/module/views/widgets/text_widgets.h"

class ZEZ1800_UI_ImageSourcePopup : public ZEZ1800_UI_PopupButton {
public:
    ZEZ1800_UI_ImageSourcePopup();
    void ImgSrcPopupAction();
};

class ZEZ1800_UI_OutputSizePopup : public ZEZ1800_UI_PopupButton {
public:
    ZEZ1800_UI_OutputSizePopup();
    void OPSizePopupAction();
};

class ZEZ1800_UI_DestinationPopup : public ZEZ1800_UI_PopupButton {
public:
    ZEZ1800_UI_DestinationPopup();
    // Into the film list when isFilm, else the platen list; the pop-up is not changed.
    void addPopupItemWithTitle_number_isFilm(const std::string& title, std::int32_t number, bool isFilm);
    // Refill the pop-up from one list (no item selected afterwards).
    void setPlatenModeMenu();
    void setFilmModeMenu();
    bool isFilmModeMenu() const { return mFilmMode; }
    void DstPopupAction();

private:
    bool mFilmMode = false;
    std::vector<Entry> mPlatenItemList, mFilmItemList;
};

class ZEZ1800_UI_PreviewButton : public ZEZ1800_UI_ColorPushButton {
public:
    ZEZ1800_UI_PreviewButton();
    void PreviewBTAction();
};

class ZEZ1800_UI_ScanButton : public ZEZ1800_UI_ColorPushButton {
public:
    ZEZ1800_UI_ScanButton();
    void ScanBTAction();
};

class ZEZ1800_UI_DirectionButton : public ZEZ1800_UI_IconBezelButton {
public:
    ZEZ1800_UI_DirectionButton();
    // The button and the title's colour.
    void setEnabled(bool enabled) override;
    void DirectionBTAction();
};

class ZEZ1800_UI_ColorPatternButton : public ZEZ1800_UI_PushButton {
public:
    enum class Init { init, initWithImageView };
    explicit ZEZ1800_UI_ColorPatternButton(Init variant = Init::init);

    // Enabled and disabled pictures; the enabled one is shown (in the image view, else on the
    // button left of its title).
    void setImage_32(const std::string& onName, const std::string& offName);
    // The same at 16 × 16 points.
    void setImage_16(const std::string& onName, const std::string& offName);
    void setEnabled(bool enabled) override;
    void setHidden(bool hidden) override;
    // nullptr without an image view.
    const std::shared_ptr<NoFocusImageViewC1400>& getImageView() const { return mImageView; }
    // Ignored without an image view.
    void setImageViewRect(double x, double y, double width, double height);
    void ColorPatternBTAction();

private:
    void show(const std::shared_ptr<ui::Image>& image);

    std::shared_ptr<ui::Image> mOnImage, mOffImage;
    std::shared_ptr<NoFocusImageViewC1400> mImageView;
};

class ZEZ1800_UI_STD_CheckBox : public ZEZ1800_UI_CheckBox {
public:
    ZEZ1800_UI_STD_CheckBox();

    // Checked, unchecked, disabled; each name given and found is loaded; shows the unchecked one.
    void setImage(const std::optional<std::string>& checkedName, const std::optional<std::string>& uncheckedName,
                  const std::optional<std::string>& disabledName);
    // Never posts; a disabled box keeps its picture unless it has a disabled one.
    void check(bool on) override;
    void setEnabled(bool enabled) override;
    void setHidden(bool hidden) override;
    const std::shared_ptr<NoFocusImageViewC1400>& getImageView() const { return mImageView; }
    ui::Rect getImageViewRect() const { return mImageView->frame(); }
    void setImageViewRect(double x, double y, double width, double height);
    void checkBoxActionSub();

private:
    // The picture of the state, when it was loaded.
    void showStatePicture(bool checked);

    std::shared_ptr<ui::Image> mOnImage, mOffImage, mDisableImage;
    std::shared_ptr<NoFocusImageViewC1400> mImageView;
};

class ZEZ1800_UI_ImageCorrectText : public ZEZ1800_UI_TextField {
public:
    ZEZ1800_UI_ImageCorrectText();
    void setTitleColor(const ui::Color& color) { mTxtF->setTextColor(color); }
};

// A picture with a title; posts nothing.
class ZEZ1800_UI_AdjustCropText {
public:
    ZEZ1800_UI_AdjustCropText();

    const std::shared_ptr<NoFocusTextFieldC1400>& getTitleTxt() const { return mTitleTxt; }
    void setTitleTxtTitle(const std::string& title) { mTitleTxt->setStringValue(title); }
    void setTitleTxtColor(const ui::Color& color) { mTitleTxt->setTextColor(color); }
    void setTitleTxtRect(double x, double y, double width, double height);
    ui::Rect getTitleTxtRect() const { return mTitleTxt->frame(); }
    void setImage(const std::string& name);
    const std::shared_ptr<NoFocusImageViewC1400>& getImageView() const { return mImageView; }
    void setImageViewRect(double x, double y, double width, double height);
    ui::Rect getImageViewRect() const { return mImageView->frame(); }
    void setHidden(bool hidden);

private:
    std::shared_ptr<ui::Image> mImage;
    std::shared_ptr<NoFocusImageViewC1400> mImageView;
    std::shared_ptr<NoFocusTextFieldC1400> mTitleTxt;
};

// A strip of step pictures with connecting dots (the basic tab builds its own from image views).
class ZEZ1800_UI_StepImageView {
public:
    ZEZ1800_UI_StepImageView();

    const std::shared_ptr<NoFocusViewC1400>& getView() const { return mView; }
    void setViewRect(double x, double y, double width, double height);
    ui::Rect getViewRect() const { return mView->frame(); }
    void setHidden(bool hidden) { mView->setHidden(hidden); }
    // A newly loaded picture (nullptr when not found).
    std::shared_ptr<ui::Image> getImage(const std::string& name) const;

    // Each loads the picture, shows it in its view with the view's frame and adds the view to the
    // container; the ...Rect form only moves the view. The line and the dots scale to fit.
    void setLineView(const std::string& name, double x, double y, double w, double h) {
        load(mLineView, mLineImage, name, x, y, w, h, true);
    }
    void setLineViewRect(double x, double y, double w, double h) { move(*mLineView, x, y, w, h); }
    void setSrcView(const std::string& name, double x, double y, double w, double h) {
        load(mSrcView, mSrcImage, name, x, y, w, h, false);
    }
    void setSrcViewRect(double x, double y, double w, double h) { move(*mSrcView, x, y, w, h); }
    void setSrcDotView(const std::string& name, double x, double y, double w, double h) {
        load(mSrcDotView, mSrcDotImage, name, x, y, w, h, true);
    }
    void setSrcDotViewRect(double x, double y, double w, double h) { move(*mSrcDotView, x, y, w, h); }
    void setPrevView(const std::string& name, double x, double y, double w, double h) {
        load(mPrevView, mPrevImage, name, x, y, w, h, false);
    }
    void setPrevViewRect(double x, double y, double w, double h) { move(*mPrevView, x, y, w, h); }
    void setPrevDotView(const std::string& name, double x, double y, double w, double h) {
        load(mPrevDotView, mPrevDotImage, name, x, y, w, h, true);
    }
    void setPrevDotViewRect(double x, double y, double w, double h) { move(*mPrevDotView, x, y, w, h); }
    void setDstView(const std::string& name, double x, double y, double w, double h) {
        load(mDstView, mDstImage, name, x, y, w, h, false);
    }
    void setDstViewRect(double x, double y, double w, double h) { move(*mDstView, x, y, w, h); }
    void setDstDotView(const std::string& name, double x, double y, double w, double h) {
        load(mDstDotView, mDstDotImage, name, x, y, w, h, true);
    }
    void setDstDotViewRect(double x, double y, double w, double h) { move(*mDstDotView, x, y, w, h); }
    void setSizeView(const std::string& name, double x, double y, double w, double h) {
        load(mSizeView, mSizeImage, name, x, y, w, h, false);
    }
    void setSizeViewRect(double x, double y, double w, double h) { move(*mSizeView, x, y, w, h); }
    void setSizeDotView(const std::string& name, double x, double y, double w, double h) {
        load(mSizeDotView, mSizeDotImage, name, x, y, w, h, true);
    }
    void setSizeDotViewRect(double x, double y, double w, double h) { move(*mSizeDotView, x, y, w, h); }
    void setCropView(const std::string& name, double x, double y, double w, double h) {
        load(mCropView, mCropImage, name, x, y, w, h, false);
    }
    void setCropViewRect(double x, double y, double w, double h) { move(*mCropView, x, y, w, h); }
    void setCropDotView(const std::string& name, double x, double y, double w, double h) {
        load(mCropDotView, mCropDotImage, name, x, y, w, h, true);
    }
    void setCropDotViewRect(double x, double y, double w, double h) { move(*mCropDotView, x, y, w, h); }
    void setImgView(const std::string& name, double x, double y, double w, double h) {
        load(mImgView, mImgImage, name, x, y, w, h, false);
    }
    void setImgViewRect(double x, double y, double w, double h) { move(*mImgView, x, y, w, h); }
    void setImgDotView(const std::string& name, double x, double y, double w, double h) {
        load(mImgDotView, mImgDotImage, name, x, y, w, h, true);
    }
    void setImgDotViewRect(double x, double y, double w, double h) { move(*mImgDotView, x, y, w, h); }
    void setScanView(const std::string& name, double x, double y, double w, double h) {
        load(mScanView, mScanImage, name, x, y, w, h, false);
    }
    void setScanViewRect(double x, double y, double w, double h) { move(*mScanView, x, y, w, h); }
    void setScanDotView(const std::string& name, double x, double y, double w, double h) {
        load(mScanDotView, mScanDotImage, name, x, y, w, h, true);
    }
    void setScanDotViewRect(double x, double y, double w, double h) { move(*mScanDotView, x, y, w, h); }

private:
    using ImageView = std::shared_ptr<NoFocusImageViewC1400>;
    using Picture = std::shared_ptr<ui::Image>;
    void load(const ImageView& view, Picture& image, const std::string& name, double x, double y, double w, double h,
              bool scaleToFit);
    static void move(NoFocusImageViewC1400& view, double x, double y, double w, double h);

    std::shared_ptr<NoFocusViewC1400> mView;
    ImageView mLineView, mSrcView, mPrevView, mDstView, mSizeView, mCropView, mImgView, mScanView;
    ImageView mSrcDotView, mPrevDotView, mDstDotView, mSizeDotView, mCropDotView, mImgDotView, mScanDotView;
    Picture mLineImage, mSrcImage, mPrevImage, mDstImage, mSizeImage, mCropImage, mImgImage, mScanImage;
    Picture mSrcDotImage, mPrevDotImage, mDstDotImage, mSizeDotImage, mCropDotImage, mImgDotImage, mScanDotImage;
};
