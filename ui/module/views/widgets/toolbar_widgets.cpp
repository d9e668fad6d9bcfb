/*
 * Turns clicks on the toolbar's buttons into named notifications that pass the clicked button
 * along. The tool buttons' actions call back into their widget, while those of the push buttons
 * need just the button and the name. Some settings are stored first and shown by a later call:
 * setThumbnailMode picks one of two loaded picture sets, and the multi-crop button's setState
 * picks one of two titles.
 */
#include "ui/module/views/widgets/toolbar_widgets.h"

#include "platform/ui/font.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/views/widgets/widget_names.h"
#include "ui/module/views/widgets/widget_support.h"

using namespace zez1800::widgets;

// ---- ZEZ1800_UI_ToolbarView ----

ZEZ1800_UI_ToolbarView::ZEZ1800_UI_ToolbarView() : mToolBar(std::make_shared<ToolViewC1400>(rect(0, 0, 455, 60))) {
    // Keeps to the top of its superview and stretches with its width.
    mToolBar->setAutoresizingMask(ui::ViewWidthSizable | ui::ViewMinYMargin);  // 10
}

void ZEZ1800_UI_ToolbarView::setToolViewRect(double x, double y, double width, double height) {
    mToolBar->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_ToolbarView::setItem(const std::shared_ptr<ui::View>& view) {
    if (view) mToolBar->addSubview(view);
}

// ---- the tool buttons ----

ZEZ1800_UI_ToolButtonBase::ZEZ1800_UI_ToolButtonBase()
    : mToolBT(std::make_shared<ZEZ1800_ToolButton>(rect(10, 10, 23, 23))) {
    mToolBT->setTarget(this);
}

// The button is shared and may outlive this widget in a view, while its target and the this
// captured by its action point here. Both are cleared so that a later click cannot reach a
// destroyed object.
ZEZ1800_UI_ToolButtonBase::~ZEZ1800_UI_ToolButtonBase() {
    mToolBT->setTarget(nullptr);
    mToolBT->setAction({});
}

void ZEZ1800_UI_ToolButtonBase::loadInto(std::shared_ptr<ui::Image>& slot, const std::string& name) {
    if (std::shared_ptr<ui::Image> loaded = picture(name)) slot = std::move(loaded);
}

ZEZ1800_UI_ToolButton::ZEZ1800_UI_ToolButton(Init) {
    mToolBT->setAction({"toolbarBTAction", [this](ui::Responder*) { toolbarBTAction(); }});
}

void ZEZ1800_UI_ToolButton::setToolbarBTActionPostNtf(const std::string& name, std::int32_t offState) {
    mActionPostName = name;
    // The overload that takes a name alone leaves this value as it was, 1 at first.
    mOffState = offState;
}

void ZEZ1800_UI_ToolButton::setToolBTImage(const std::string& enter, const std::string& exit,
                                           const std::string& disabled) {
    loadInto(mEnterImage, enter);
    loadInto(mExitImage, exit);
    loadInto(mDisableImage, disabled);
    mToolBT->setImage(mEnterImage, mExitImage, mDisableImage);
    mToolBT->setNeedsDisplay(true);
}

// The button turned itself on with the click: the handler sees it on, momentary ones too.
void ZEZ1800_UI_ToolButton::toolbarBTAction() {
    post(mActionPostName, mToolBT.get());
    if (mOffState == 1) mToolBT->setState(0);
}

ZEZ1800_UI_Tool_ThumbnailButton::ZEZ1800_UI_Tool_ThumbnailButton() {
    mToolBT->setAction({"ThumbnailBTAction", [this](ui::Responder*) { ThumbnailBTAction(); }});
}

// Fills the slots without touching the button: after reloading the set on display, call
// setThumbnailMode again to hand over the new pictures.
void ZEZ1800_UI_Tool_ThumbnailButton::setThumbnailOnImage(const std::string& enter, const std::string& exit,
                                                          const std::string& disabled) {
    loadInto(mEnterOnImage, enter);
    loadInto(mExitOnImage, exit);
    loadInto(mDisableOnImage, disabled);
}

void ZEZ1800_UI_Tool_ThumbnailButton::setThumbnailOffImage(const std::string& enter, const std::string& exit,
                                                           const std::string& disabled) {
    loadInto(mEnterOffImage, enter);
    loadInto(mExitOffImage, exit);
    loadInto(mDisableOffImage, disabled);
}

// The mode is held in mIsThumbnail and shown by the picture set, not by the button's own on/off
// state, which ThumbnailBTAction clears at each click.
void ZEZ1800_UI_Tool_ThumbnailButton::setThumbnailMode(bool on) {
    mIsThumbnail = on;
    if (on)
        mToolBT->setImage(mEnterOnImage, mExitOnImage, mDisableOnImage);
    else
        mToolBT->setImage(mEnterOffImage, mExitOffImage, mDisableOffImage);
    mToolBT->setNeedsDisplay(true);
}

void ZEZ1800_UI_Tool_ThumbnailButton::ThumbnailBTAction() {
    // Cleared before the post, the reverse of toolbarBTAction, so the handler sees the button off.
    // The click does not switch the mode; that is left to setThumbnailMode.
    mToolBT->setState(0);
    post(kToolThumbnailButtonPost, mToolBT.get());
}

// ---- the push buttons ----

ZEZ1800_UI_Tool_PushButton::ZEZ1800_UI_Tool_PushButton(const char* action, const char* postName) {
    mPushBT->setFont(ui::Font::systemFontOfSize(11));
    NoFocusButtonC1400* button = mPushBT.get();
    // The button holds this action, so capturing a shared pointer to it would form a cycle and
    // keep it alive; hence the raw pointer. postName is captured as a pointer too, and its
    // characters must outlive the button.
    mPushBT->setAction({action, [postName, button](ui::Responder*) { post(postName, button); }});
}

void ZEZ1800_UI_Tool_PushButton::setPushBTOriginX(double x) {
    mPushBT->setFrameOrigin(ui::Point{x, mPushBT->frame().origin.y});
}

ZEZ1800_UI_Tool_AllCropPushButton::ZEZ1800_UI_Tool_AllCropPushButton()
    : ZEZ1800_UI_Tool_PushButton("SelectAllCropBTAction", kToolSelectAllCropButtonPost) {}

ZEZ1800_UI_Tool_AllFramePushButton::ZEZ1800_UI_Tool_AllFramePushButton()
    : ZEZ1800_UI_Tool_PushButton("SelectAllFrameBTAction", kToolSelectAllFrameButtonPost) {}

ZEZ1800_UI_Tool_MultiCropButton::ZEZ1800_UI_Tool_MultiCropButton()
    : ZEZ1800_UI_Tool_PushButton("MultiCropBTAction", kToolMultiCropButtonPost) {}

void ZEZ1800_UI_Tool_MultiCropButton::setPushBTTitle(const std::optional<std::string>& onTitle,
                                                     const std::optional<std::string>& offTitle) {
    // Stores the pair and leaves the caption alone until the next setState.
    mTitles.set(onTitle, offTitle);
}

void ZEZ1800_UI_Tool_MultiCropButton::setState(bool on) {
    // The module fills the carrier with the data source's bundle before the post returns.
    const std::optional<std::string> identifier = uim::askModuleBundleIdentifier(this);
    // Without an answer the identifier is empty, and a tool tip that is not found becomes empty
    // text.
    const ZEZ1800_QLLocalizedString strings(identifier.value_or(""));
    mPushBT->setTitle(mTitles.of(on));
    mPushBT->setToolTip(
        strings.ls_localizedStringForKey(on ? kTTMultiResetButton : kTTMultiApplyButton, kToolTipsTable).value_or(""));
}

// No flag records the state: it is read back from the caption, so a caption set by other means can
// change the answer.
bool ZEZ1800_UI_Tool_MultiCropButton::isOnState() const { return mTitles.isOn(mPushBT->title()); }
