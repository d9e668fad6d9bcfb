/*
 * Assembles the preview area from nested views and wires up the two thumbnail buttons. The scroll
 * view's clip view shows a document view, which holds the preview view, which in turn holds the
 * title and any crop views; the shadow is a separate view that is moved, hidden and redrawn along
 * with the scroll view. The title texts are stored first and reach the label when changeTitle
 * picks one. The thumbnail buttons turn clicks into notifications and keep no position of their
 * own.
 */
#include "ui/module/views/widgets/preview_widgets.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "ui/module/views/widgets/widget_names.h"
#include "ui/module/views/widgets/widget_support.h"

using namespace zez1800::widgets;

namespace {

// Used for both axes, so the shadow shows by the same amount at the right and at the bottom.
constexpr double kShadowOffset = 4;

}  // namespace

// ---- ZEZ1800_UI_PreviewFrame ----

ZEZ1800_UI_PreviewFrame::ZEZ1800_UI_PreviewFrame() : mFrameView(std::make_shared<ZEZ1800_PreviewFrameView>()) {
    mFrameView->setAutoresizingMask(ui::ViewWidthSizable | ui::ViewHeightSizable);  // 18
}

void ZEZ1800_UI_PreviewFrame::setFrameViewRect(double x, double y, double width, double height) {
    mFrameView->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_PreviewFrame::addView(const std::shared_ptr<ui::View>& view, const ui::Rect& frame) {
    if (!view) return;
    // The frame is set before the view joins the tree, so it is already in place when it first
    // appears there.
    view->setFrame(frame);
    mFrameView->addSubview(view);
}

// ---- ZEZ1800_UI_Preview ----

ZEZ1800_UI_Preview::ZEZ1800_UI_Preview(Init variant)
    : mScrollView(std::make_shared<ZEZ1800_PreviewScrollView>()),
      mShadowView(std::make_shared<ZEZ1800_PreviewShadowView>()), mTempView(std::make_shared<ui::View>()),
      mPreView(variant == Init::initForStandardMode ? ZEZ1800_PreviewView::initForStandardMode()
                                                    : ZEZ1800_PreviewView::initForExtendMode()),
      mTitleTxt(plainLabel()) {
    // The extra view between clip view and preview view lets the scrolled area have whole-number
    // sizes while the preview keeps fractional ones.
    mTempView->addSubview(mPreView);
    // A borrowed pointer: the scroll view owns its clip view, so this is valid while mScrollView
    // lives.
    mClipView = mScrollView->contentView();
    // Neither the clip view nor, below, the scroll view paints a background, so what lies behind
    // shows through where the preview does not cover.
    mClipView->setDrawsBackground(false);
    mClipView->setDocumentView(mTempView);
    mScrollView->setRulersVisible(true);
    mScrollView->setHasVerticalScroller(false);
    mScrollView->setHasHorizontalScroller(false);
    mScrollView->setBorderType(ui::BezelBorder);
    mScrollView->setDrawsBackground(false);
    mTitleTxt->setAutoresizingMask(kAnchorTop);
    if (variant == Init::initForStandardMode) {
        mTitleTxt->setFont(ui::Font::systemFontOfSize(17));
        mTitleTxt->setTextColor(ui::Color::darkGrayColor());
    } else {
        // 280 points as the extend mode has always had it (a 28 was meant).
        mTitleTxt->setFont(ui::Font::systemFontOfSize(280));
        mTitleTxt->setTextColor(ui::Color::grayColor());
    }
    // As a subview of the preview the title scrolls with it, and its frame is in the preview's
    // coordinates.
    mPreView->addSubview(mTitleTxt);
    mPreView->setTextField(mTitleTxt);
}

ZEZ1800_UI_Preview::~ZEZ1800_UI_Preview() = default;

void ZEZ1800_UI_Preview::setScrollViewRect(const ui::Rect& frame) {
    mScrollView->setFrame(frame);
    // y grows upwards, so subtracting moves the shadow down: a frame at (20, 50) sized 300 by 400
    // puts it at (24, 46) with the same size.
    mShadowView->setFrame(
        rect(frame.origin.x + kShadowOffset, frame.origin.y - kShadowOffset, frame.size.width, frame.size.height));
}

void ZEZ1800_UI_Preview::setScrollViewRect(double x, double y, double width, double height) {
    setScrollViewRect(rect(x, y, width, height));
}

void ZEZ1800_UI_Preview::setImageViewRect(const ui::Rect& frame) {
    const ui::Rect integral = ui::IntegralRect(frame);
    // The origin passed in is not used as a position: the document view and the preview view both
    // start at (0, 0). With a width of 100.4 the preview stays 100.4 wide inside a document view
    // of whole-number width.
    mTempView->setFrame(rect(0, 0, integral.size.width, integral.size.height));
    mPreView->setFrame(rect(0, 0, frame.size.width, frame.size.height));
}

void ZEZ1800_UI_Preview::setHidden(bool hidden) {
    if (hidden) mPreView->removeTrackingRect();
    // The shadow is not inside the scroll view, so hiding one would leave the other on screen.
    mShadowView->setHidden(hidden);
    mScrollView->setHidden(hidden);
}

void ZEZ1800_UI_Preview::updateDisplay() {
    mShadowView->setNeedsDisplay(true);
    mScrollView->setNeedsDisplay(true);
}

void ZEZ1800_UI_Preview::addCrop(const std::shared_ptr<ui::View>& view) {
    // A crop added now lies above the title, as later subviews are drawn on top.
    if (view) mPreView->addSubview(view);
}

void ZEZ1800_UI_Preview::changeTitle(bool feeder, bool film) {
    // This clears the hidden flag but does not put the label back into the preview: after
    // setHiddenTitle(true) the text changes unseen until setHiddenTitle(false).
    mTitleTxt->setHidden(false);
    // The text is copied into the label now, so a title stored afterwards shows at the next
    // changeTitle. With feeder and film both true, the feeder's title is taken.
    mTitleTxt->setStringValue(feeder ? mADFTitle : film ? mFilmTitle : mPlatenTitle);
    mPreView->setNeedsDisplay(true);
}

void ZEZ1800_UI_Preview::setHiddenTitle(bool hidden) {
    // Taken out in both cases, so that adding it again raises it above crops added since.
    // mTitleTxt keeps the label alive while it has no superview.
    mTitleTxt->removeFromSuperview();
    if (!hidden) mPreView->addSubview(mTitleTxt);
}

void ZEZ1800_UI_Preview::setTitleRect(double x, double y, double width, double height) {
    mTitleTxt->setFrame(rect(x, y, width, height));
}

// ---- ZEZ1800_UI_NextThumbnailButton ----

ZEZ1800_UI_NextThumbnailButton::ZEZ1800_UI_NextThumbnailButton()
    : mNextBT(std::make_shared<ZEZ1800_ColorButton>(ui::Rect())),
      mBackBT(std::make_shared<ZEZ1800_ColorButton>(ui::Rect())) {
    // The loop goes over copies of the shared pointers, which still refer to the two member
    // buttons.
    for (const auto& bt : {mNextBT, mBackBT}) {
        bt->setBackgroundColor(ui::Color::lightGrayColor());
        bt->setTarget(this);
    }
    mNextBT->setAction({"NextBTAction", [this](ui::Responder*) { NextBTAction(); }});
    mBackBT->setAction({"BackBTAction", [this](ui::Responder*) { BackBTAction(); }});
}

ZEZ1800_UI_NextThumbnailButton::~ZEZ1800_UI_NextThumbnailButton() {
    // Callers may still hold the buttons through getNextBT or getBackBT, and the actions captured
    // this; clearing action and target stops a later click from reaching a destroyed widget.
    for (const auto& bt : {mNextBT, mBackBT}) {
        bt->setAction({});
        bt->setTarget(nullptr);
    }
}

void ZEZ1800_UI_NextThumbnailButton::setNextBTImage(const std::string& enter, const std::string& exit,
                                                    const std::string& down, const std::string& disabled) {
    // The names are resolved to pictures on this call, and their order has to match setImage:
    // inside, outside, pressed, disabled.
    mNextBT->setImage(picture(enter), picture(exit), picture(down), picture(disabled));
    mNextBT->setNeedsDisplay(true);
}

void ZEZ1800_UI_NextThumbnailButton::setBackBTImage(const std::string& enter, const std::string& exit,
                                                    const std::string& down, const std::string& disabled) {
    mBackBT->setImage(picture(enter), picture(exit), picture(down), picture(disabled));
    mBackBT->setNeedsDisplay(true);
}

void ZEZ1800_UI_NextThumbnailButton::setHidden(bool hidden) {
    // Overrides the single-button setters: setHidden(false) also shows a button hidden earlier by
    // setHiddenBackBT(true).
    mNextBT->setHidden(hidden);
    mBackBT->setHidden(hidden);
}

void ZEZ1800_UI_NextThumbnailButton::setEnabled(bool enabled) {
    mNextBT->setEnabled(enabled);
    mBackBT->setEnabled(enabled);
}

// Each button posts its own name and itself as object, so observers can tell the direction from
// either.
void ZEZ1800_UI_NextThumbnailButton::NextBTAction() { post(kNextThumbnailPost, mNextBT.get()); }
void ZEZ1800_UI_NextThumbnailButton::BackBTAction() { post(kBackThumbnailPost, mBackBT.get()); }
