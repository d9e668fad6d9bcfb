/*
 * Sets up the step widgets on top of their base widgets and turns a click into a post. Each
 * constructor fixes fonts and anchoring and installs an action that calls the widget's own public
 * action method, which posts a name together with the control. The widgets with pictures load them
 * by name, keep them as members and choose among them whenever the enabled or checked state
 * changes, so the pictures should be loaded before the state is set. The step strip at the end
 * posts nothing: it creates its image views up front and puts each into its container on first
 * load.
 */
#include "ui/module/views/widgets/step_widgets.h"

#include "platform/ui/font.h"
#include "ui/module/views/widgets/widget_names.h"
#include "ui/module/views/widgets/widget_support.h"

using namespace zez1800::widgets;

namespace {

ui::Font bold12() { return ui::Font::boldSystemFontOfSize(12); }

// A picture view drawn at the picture's own size, anchored to the top.
std::shared_ptr<NoFocusImageViewC1400> stepImageView() {
    auto view = std::make_shared<NoFocusImageViewC1400>();
    // Without scaling the frame only places the picture; its drawn size is changed through the
    // image itself, as setImage_16 does.
    view->setImageScaling(ui::ImageScaleNone);
    view->setAutoresizingMask(kAnchorTop);
    return view;
}

// Title and pop-up keep to the top; the title in bold 12 points.
void stepPopup(ZEZ1800_UI_PopupButton& w) {
    w.getTitleTxt()->setAutoresizingMask(kAnchorTop);
    w.getTitleTxt()->setFont(bold12());
    w.getPopupBT()->setAutoresizingMask(kAnchorTop);
}

}  // namespace

// ---- pop-ups ----

ZEZ1800_UI_ImageSourcePopup::ZEZ1800_UI_ImageSourcePopup() {
    stepPopup(*this);
    // The action captures this without owning it, while the pop-up is a shared pointer that views
    // can hold too. The widget must therefore live as long as its pop-up can still be clicked. The
    // same goes for the other actions set here.
    mPopupBT->setAction({"ImgSrcPopupAction", [this](ui::Responder*) { ImgSrcPopupAction(); }});
}

void ZEZ1800_UI_ImageSourcePopup::ImgSrcPopupAction() { post(kImageSourceChangePost, mPopupBT.get()); }

ZEZ1800_UI_OutputSizePopup::ZEZ1800_UI_OutputSizePopup() {
    stepPopup(*this);
    mPopupBT->setAction({"OPSizePopupAction", [this](ui::Responder*) { OPSizePopupAction(); }});
}

void ZEZ1800_UI_OutputSizePopup::OPSizePopupAction() { post(kOutputSizeChangePost, mPopupBT.get()); }

ZEZ1800_UI_DestinationPopup::ZEZ1800_UI_DestinationPopup() {
    // Only the font is set, without stepPopup, so the anchoring stays as the base class left it.
    mTitleTxt->setFont(bold12());
    mPopupBT->setAction({"DstPopupAction", [this](ui::Responder*) { DstPopupAction(); }});
}

// The entry waits in its list until the next setPlatenModeMenu or setFilmModeMenu. Numbers need to
// be distinct only within one list, since the two are not shown together.
void ZEZ1800_UI_DestinationPopup::addPopupItemWithTitle_number_isFilm(const std::string& title, std::int32_t number,
                                                                      bool isFilm) {
    (isFilm ? mFilmItemList : mPlatenItemList).push_back({title, number});
}

void ZEZ1800_UI_DestinationPopup::setPlatenModeMenu() {
    mFilmMode = false;
    // The predicate accepts every number, so the whole list goes in. Select an entry after this
    // call, not before it.
    refill(mPlatenItemList, [](std::int32_t) { return true; });
}

void ZEZ1800_UI_DestinationPopup::setFilmModeMenu() {
    mFilmMode = true;
    refill(mFilmItemList, [](std::int32_t) { return true; });
}

void ZEZ1800_UI_DestinationPopup::DstPopupAction() { post(kDestinationChangePost, mPopupBT.get()); }

// ---- Preview and Scan ----

ZEZ1800_UI_PreviewButton::ZEZ1800_UI_PreviewButton() {
    mTitleTxt->setAutoresizingMask(kAnchorTop);
    mTitleTxt->setFont(bold12());
    mPushBT->setAutoresizingMask(kAnchorTop);
    mPushBT->setTarget(this);
    mPushBT->setAction({"PreviewBTAction", [this](ui::Responder*) { PreviewBTAction(); }});
}

// The method is public, so the check also covers direct calls: nothing is posted while the button
// is disabled. The pop-up actions and DirectionBTAction have no such check.
void ZEZ1800_UI_PreviewButton::PreviewBTAction() {
    if (mPushBT->isEnabled()) post(kPreviewStartPost, mPushBT.get());
}

ZEZ1800_UI_ScanButton::ZEZ1800_UI_ScanButton() {
    // Unlike the preview button, neither the title nor the button gets an anchoring here.
    mTitleTxt->setFont(bold12());
    mPushBT->setTarget(this);
    mPushBT->setAction({"ScanBTAction", [this](ui::Responder*) { ScanBTAction(); }});
}

void ZEZ1800_UI_ScanButton::ScanBTAction() {
    if (mPushBT->isEnabled()) post(kScanStartPost, mPushBT.get());
}

// ---- direction ----

ZEZ1800_UI_DirectionButton::ZEZ1800_UI_DirectionButton() {
    mIconBT->setAutoresizingMask(kAnchorTop);
    mIconBT->setTarget(this);
    mIconBT->setAction({"DirectionBTAction", [this](ui::Responder*) { DirectionBTAction(); }});
    mTitleTxt->setAutoresizingMask(kAnchorTop);
    mTitleTxt->setFont(ui::Font::systemFontOfSize(11));
}

// Sets both parts itself instead of calling the base class, so anything added to the base's
// setEnabled does not run for this button.
void ZEZ1800_UI_DirectionButton::setEnabled(bool enabled) {
    mIconBT->setEnabled(enabled);
    setCaptionColor(*mTitleTxt, enabled);
}

void ZEZ1800_UI_DirectionButton::DirectionBTAction() { post(kDirectionChangePost, mIconBT.get()); }

// ---- colour pattern ----

ZEZ1800_UI_ColorPatternButton::ZEZ1800_UI_ColorPatternButton(Init variant) {
    mPushBT->setBezelStyle(ui::RegularSquareBezelStyle);
    mPushBT->setAction({"ColorPatternBTAction", [this](ui::Responder*) { ColorPatternBTAction(); }});
    // With the default variant mImageView stays null for the life of the object, which is why the
    // methods below test it before use.
    if (variant == Init::initWithImageView) mImageView = stepImageView();
}

// The one place that decides where the picture goes. With an image view the push button is left
// without a picture; otherwise the picture shares the button with its title. A null image is
// passed on as it is.
void ZEZ1800_UI_ColorPatternButton::show(const std::shared_ptr<ui::Image>& image) {
    if (mImageView) {
        mImageView->setImage(image);
        return;
    }
    mPushBT->setImage(image);
    mPushBT->setImagePosition(ui::ImageLeft);
}

void ZEZ1800_UI_ColorPatternButton::setImage_32(const std::string& onName, const std::string& offName) {
    mOnImage = picture(onName);
    mOffImage = picture(offName);
    // The enabled picture is shown whatever the button's state, so for a disabled button call
    // setEnabled(false) after loading. setImage_16 behaves the same way.
    show(mOnImage);
}

void ZEZ1800_UI_ColorPatternButton::setImage_16(const std::string& onName, const std::string& offName) {
    mOnImage = picture(onName);
    mOffImage = picture(offName);
    // The list copies the shared pointers, not the images, so setSize reaches the very objects
    // held by the members. It has to come before show. A picture that was not found is null and is
    // skipped.
    for (const auto& image : {mOnImage, mOffImage}) {
        if (image) image->setSize(ui::Size{16, 16});
    }
    show(mOnImage);
}

void ZEZ1800_UI_ColorPatternButton::setEnabled(bool enabled) {
    show(enabled ? mOnImage : mOffImage);
    ZEZ1800_UI_PushButton::setEnabled(enabled);
}

void ZEZ1800_UI_ColorPatternButton::setHidden(bool hidden) {
    if (mImageView) mImageView->setHidden(hidden);
    ZEZ1800_UI_PushButton::setHidden(hidden);
}

void ZEZ1800_UI_ColorPatternButton::setImageViewRect(double x, double y, double width, double height) {
    if (mImageView) mImageView->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_ColorPatternButton::ColorPatternBTAction() {
    if (mPushBT->isEnabled()) post(kColorPatternOpenPost, mPushBT.get());
}

// ---- the correction check box ----

ZEZ1800_UI_STD_CheckBox::ZEZ1800_UI_STD_CheckBox() : mImageView(stepImageView()) {
    // The box starts unchecked, matching the picture that setImage shows first.
    mCheckBox->setAutoresizingMask(kAnchorTop);
    mCheckBox->setState(0);
    mCheckBox->setIgnoresMultiClick(true);
    mCheckBox->setFont(ui::Font::systemFontOfSize(11));
    mCheckBox->setAction({"checkBoxActionSub", [this](ui::Responder*) { checkBoxActionSub(); }});
    mCheckBoxTitleTxt->setFont(ui::Font::systemFontOfSize(11));
}

void ZEZ1800_UI_STD_CheckBox::setImage(const std::optional<std::string>& checkedName,
                                       const std::optional<std::string>& uncheckedName,
                                       const std::optional<std::string>& disabledName) {
    // Fills one slot. A missing name or a picture that cannot be loaded leaves the slot as it was,
    // so a later call may replace just one of the three pictures.
    auto load = [](std::shared_ptr<ui::Image>& slot, const std::optional<std::string>& name) {
        if (!name) return;
        if (std::shared_ptr<ui::Image> loaded = picture(*name)) slot = std::move(loaded);
    };
    load(mOnImage, checkedName);
    load(mOffImage, uncheckedName);
    load(mDisableImage, disabledName);
    // Neither the check mark nor the enabled state is consulted here, so call check or setEnabled
    // after setImage to get the matching picture.
    showStatePicture(false);
}

void ZEZ1800_UI_STD_CheckBox::showStatePicture(bool checked) {
    // Without a picture for the state, the one already shown stays.
    if (const std::shared_ptr<ui::Image>& image = checked ? mOnImage : mOffImage) mImageView->setImage(image);
}

void ZEZ1800_UI_STD_CheckBox::check(bool on) {
    ZEZ1800_UI_CheckBox::check(on);
    // The image view's enabled flag serves as the record of whether the whole widget is enabled.
    // If the box is checked while disabled, the state picture is not touched; setEnabled(true)
    // catches up by reading isChecked().
    if (mImageView->isEnabled())
        showStatePicture(on);
    else if (mDisableImage)
        mImageView->setImage(mDisableImage);
}

void ZEZ1800_UI_STD_CheckBox::setEnabled(bool enabled) {
    // This flag is what check() reads later, so the image view must be switched along with the
    // box.
    mImageView->setEnabled(enabled);
    if (enabled)
        showStatePicture(isChecked());
    else if (mDisableImage)
        mImageView->setImage(mDisableImage);
    ZEZ1800_UI_CheckBox::setEnabled(enabled);
}

void ZEZ1800_UI_STD_CheckBox::setHidden(bool hidden) {
    mImageView->setHidden(hidden);
    ZEZ1800_UI_CheckBox::setHidden(hidden);
}

void ZEZ1800_UI_STD_CheckBox::setImageViewRect(double x, double y, double width, double height) {
    mImageView->setFrame(rect(x, y, width, height));
}

// The picture shows the new state before the observer runs.
void ZEZ1800_UI_STD_CheckBox::checkBoxActionSub() {
    // Only state 1 counts as checked; any other value gets the unchecked picture.
    showStatePicture(mCheckBox->state() == 1);
    post(mActionPostName, mCheckBox.get());
}

// ---- texts ----

ZEZ1800_UI_ImageCorrectText::ZEZ1800_UI_ImageCorrectText() {
    mTxtF->setAutoresizingMask(kAnchorTop);
    mTxtF->setFont(bold12());
    mTxtF->setChangeCursor(false);
}

ZEZ1800_UI_AdjustCropText::ZEZ1800_UI_AdjustCropText() : mImageView(stepImageView()), mTitleTxt(plainLabel(bold12())) {
    mTitleTxt->setAutoresizingMask(kAnchorTop);
}

void ZEZ1800_UI_AdjustCropText::setTitleTxtRect(double x, double y, double width, double height) {
    mTitleTxt->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_AdjustCropText::setImage(const std::string& name) {
    // A name that is not found gives a null picture, which is handed to the view all the same,
    // unlike in the check box.
    mImage = picture(name);
    mImageView->setImage(mImage);
}

void ZEZ1800_UI_AdjustCropText::setImageViewRect(double x, double y, double width, double height) {
    mImageView->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_AdjustCropText::setHidden(bool hidden) {
    mTitleTxt->setHidden(hidden);
    mImageView->setHidden(hidden);
}

// ---- the step strip ----

ZEZ1800_UI_StepImageView::ZEZ1800_UI_StepImageView() : mView(std::make_shared<NoFocusViewC1400>()) {
    mView->setAutoresizingMask(kAnchorTop);
    // The list holds the addresses of the members so that the loop can fill them. A view added to
    // the class must be listed here too, or load and move would dereference a null pointer. The
    // views are not yet in the container.
    for (ImageView* v :
         {&mLineView, &mSrcView, &mPrevView, &mDstView, &mSizeView, &mCropView, &mImgView, &mScanView, &mSrcDotView,
          &mPrevDotView, &mDstDotView, &mSizeDotView, &mCropDotView, &mImgDotView, &mScanDotView}) {
        *v = std::make_shared<NoFocusImageViewC1400>();
        (*v)->setAutoresizingMask(kAnchorTop);
    }
}

void ZEZ1800_UI_StepImageView::setViewRect(double x, double y, double width, double height) {
    mView->setFrame(rect(x, y, width, height));
}

std::shared_ptr<ui::Image> ZEZ1800_UI_StepImageView::getImage(const std::string& name) const { return picture(name); }

// The image parameter refers to the member that keeps the picture, so a reload replaces the old
// one there. The frame is set on each call and overrides an earlier move.
void ZEZ1800_UI_StepImageView::load(const ImageView& view, Picture& image, const std::string& name, double x, double y,
                                    double w, double h, bool scaleToFit) {
    image = getImage(name);
    view->setImage(image);
    view->setImageScaling(scaleToFit ? ui::ImageScaleAxesIndependently : ui::ImageScaleNone);
    view->setFrame(rect(x, y, w, h));
    // The first load puts the view into the container; later ones find it there and only change
    // picture, scaling and frame. The order of first loads is thus the order of the subviews.
    if (view->superview() != mView.get()) mView->addSubview(view);
}

// Changes the frame only. A view that was never loaded can be moved but stays outside the
// container.
void ZEZ1800_UI_StepImageView::move(NoFocusImageViewC1400& view, double x, double y, double w, double h) {
    view.setFrame(rect(x, y, w, h));
}
