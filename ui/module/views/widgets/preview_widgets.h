// The preview area's widgets: the frame that holds the modes' previews, the preview itself (a
// scroll view with a shadow 4 points right and below, a document view holding the preview view,
// and a title naming the document source), and the pair of buttons that step through the
// thumbnails ("NextThumbnailPost", "BackThumbnailPost").
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/geometry.h"
#include "platform/ui/responder.h"
#include "platform/ui/scroll_view.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/unit_helpers.h"
#include "ui/module/views/color_button.h"
#include "ui/module/views/preview_views.h"

class ZEZ1800_UI_PreviewFrame {
public:
    ZEZ1800_UI_PreviewFrame();

    const std::shared_ptr<ZEZ1800_PreviewFrameView>& getFrameView() const { return mFrameView; }
    ui::Rect getFrameViewRect() const { return mFrameView->frame(); }
    void setFrameViewRect(double x, double y, double width, double height);
    // Each sets the view's frame and puts it on top of those added before.
    void setSimplePreview(const std::shared_ptr<ui::View>& view, const ui::Rect& frame) { addView(view, frame); }
    void setAdvancedPreview(const std::shared_ptr<ui::View>& view, const ui::Rect& frame) { addView(view, frame); }
    void addView(const std::shared_ptr<ui::View>& view, const ui::Rect& frame);
    void setHidden(bool hidden) { mFrameView->setHidden(hidden); }
    void updateDisplay() { mFrameView->setNeedsDisplay(true); }

private:
    std::shared_ptr<ZEZ1800_PreviewFrameView> mFrameView;
};

class ZEZ1800_UI_Preview {
public:
    enum class Init { initForStandardMode, initForExtendMode };
    explicit ZEZ1800_UI_Preview(Init variant = Init::initForStandardMode);
    ~ZEZ1800_UI_Preview();
    ZEZ1800_UI_Preview(const ZEZ1800_UI_Preview&) = delete;
    ZEZ1800_UI_Preview& operator=(const ZEZ1800_UI_Preview&) = delete;

    const std::shared_ptr<ZEZ1800_PreviewScrollView>& getScrollView() const { return mScrollView; }
    ui::Rect getScrollViewRect() const { return mScrollView->frame(); }
    const std::shared_ptr<ZEZ1800_PreviewShadowView>& getShadowView() const { return mShadowView; }
    ui::Rect getShadowViewRect() const { return mShadowView->frame(); }
    const std::shared_ptr<ZEZ1800_PreviewView>& getImageView() const { return mPreView; }
    ui::Rect getImageViewRect() const { return mPreView->frame(); }
    const std::shared_ptr<NoFocusTextFieldC1400>& getTitleTxt() const { return mTitleTxt; }
    // The document view (it holds the preview view).
    const std::shared_ptr<ui::View>& getDocumentView() const { return mTempView; }

    // The shadow follows at (x + 4, y - 4).
    void setScrollViewRect(const ui::Rect& frame);
    void setScrollViewRect(double x, double y, double width, double height);
    // The document view gets the integral size, the preview view the size as given.
    void setImageViewRect(const ui::Rect& frame);
    void setHasVerticalScroller(bool on) { mScrollView->setHasVerticalScroller(on); }
    void setHasHorizontalScroller(bool on) { mScrollView->setHasHorizontalScroller(on); }
    // Hiding first removes the preview view's tracking area; showing does not bring it back.
    void setHidden(bool hidden);
    bool isHidden() const { return mScrollView->isHidden(); }
    void updateDisplay();
    void updateDisplayForImageView() { mPreView->display(); }
    void addCrop(const std::shared_ptr<ui::View>& view);
    void setVisiblePreviewSize_Pixel96(const SSizeDouble& size) { mVisiblePreviewSize_Pixel96 = size; }
    SSizeDouble getVisiblePreviewSize_Pixel96() const { return mVisiblePreviewSize_Pixel96; }

    void setImage(std::shared_ptr<ui::Image> image) { mPreView->setPreviewImage(std::move(image)); }
    void removeImage() { mPreView->removePreviewImage(); }
    void setTransform(std::shared_ptr<ui::AffineTransform> transform, std::int32_t degrees) {
        mPreView->setTransform(std::move(transform), degrees);
    }

    // A title not given is kept as "".
    void setPlatenTitle(const std::optional<std::string>& title) { mPlatenTitle = title.value_or(""); }
    void setADFTitle(const std::optional<std::string>& title) { mADFTitle = title.value_or(""); }
    void setFilmTitle(const std::optional<std::string>& title) { mFilmTitle = title.value_or(""); }
    // Shows the title of the source: the feeder's first, then the film's, else the platen's.
    void changeTitle(bool feeder, bool film);
    // Takes the title out; NO puts it back as the preview view's topmost subview.
    void setHiddenTitle(bool hidden);
    void setTitleRect(const ui::Rect& frame) { mTitleTxt->setFrame(frame); }
    void setTitleRect(double x, double y, double width, double height);
    ui::Rect getTitleRect() const { return mTitleTxt->frame(); }

private:
    std::shared_ptr<ZEZ1800_PreviewScrollView> mScrollView;
    // The scroll view's own clip view: the toolkit's scroll views keep theirs.
    ui::ClipView* mClipView = nullptr;
    std::shared_ptr<ZEZ1800_PreviewShadowView> mShadowView;
    std::shared_ptr<ui::View> mTempView;
    std::shared_ptr<ZEZ1800_PreviewView> mPreView;
    std::shared_ptr<NoFocusTextFieldC1400> mTitleTxt;
    std::string mPlatenTitle, mADFTitle, mFilmTitle;
    SSizeDouble mVisiblePreviewSize_Pixel96{};
};

class ZEZ1800_UI_NextThumbnailButton : public ui::Responder {
public:
    ZEZ1800_UI_NextThumbnailButton();
    ~ZEZ1800_UI_NextThumbnailButton() override;

    const std::shared_ptr<ZEZ1800_ColorButton>& getNextBT() const { return mNextBT; }
    const std::shared_ptr<ZEZ1800_ColorButton>& getBackBT() const { return mBackBT; }
    // Pointer inside, pointer outside, pressed, disabled picture names.
    void setNextBTImage(const std::string& enter, const std::string& exit, const std::string& down,
                        const std::string& disabled);
    void setBackBTImage(const std::string& enter, const std::string& exit, const std::string& down,
                        const std::string& disabled);
    void setNextBTRect(const ui::Rect& frame) { mNextBT->setFrame(frame); }
    void setNextBTRect(double x, double y, double width, double height) {
        mNextBT->setFrame(ui::Rect(x, y, width, height));
    }
    ui::Rect getNextBTRect() const { return mNextBT->frame(); }
    void setBackBTRect(const ui::Rect& frame) { mBackBT->setFrame(frame); }
    void setBackBTRect(double x, double y, double width, double height) {
        mBackBT->setFrame(ui::Rect(x, y, width, height));
    }
    ui::Rect getBackBTRect() const { return mBackBT->frame(); }
    void setHidden(bool hidden);
    void setEnabled(bool enabled);
    void setHiddenNextBT(bool hidden) { mNextBT->setHidden(hidden); }
    void setHiddenBackBT(bool hidden) { mBackBT->setHidden(hidden); }
    void setEnabledNextBT(bool enabled) { mNextBT->setEnabled(enabled); }
    void setEnabledBackBT(bool enabled) { mBackBT->setEnabled(enabled); }
    void NextBTAction();
    void BackBTAction();

protected:
    std::shared_ptr<ZEZ1800_ColorButton> mNextBT;
    std::shared_ptr<ZEZ1800_ColorButton> mBackBT;
};
