// Interim bodies of the base widgets (see the header).
#include "ui/module/views/interim_widgets.h"

#include "platform/cf/value.h"
#include "platform/ns/notification_center.h"
#include "platform/ui/color.h"
#include "platform/ui/event.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"
#include "ui/module/views/main_window.h"

namespace {

constexpr const char* kMouseEventOnPreviewFramePost = "MouseEventOnPreviewFramePost";
constexpr const char* kEvent = "event";
constexpr double kSystemFontSize = 13;

std::shared_ptr<NoFocusTextFieldC1400> titleText() {
    auto t = std::make_shared<NoFocusTextFieldC1400>(ui::Rect(10, 10, 30, 17));
    t->setFont(ui::Font::systemFontOfSize(kSystemFontSize));
    t->setDrawsBackground(false);
    t->setBezeled(false);
    t->setBordered(false);
    t->setEditable(false);
    return t;
}

}  // namespace

// ---- ZEZ1800_UI_MainWindow ----

ZEZ1800_UI_MainWindow::ZEZ1800_UI_MainWindow()
    : mWindow(std::make_shared<ZEZ1800_MainWindow>(
          // The layout's own size: the tab view right of the preview frame, the toolbar above it;
          // the views follow the window's frame from there.
          ui::Rect(0, 0, 850, 802),
          ui::TitledWindowMask | ui::ClosableWindowMask | ui::MiniaturizableWindowMask | ui::ResizableWindowMask)) {
    mWindow->setReleasedWhenClosed(false);
}

ZEZ1800_UI_MainWindow::~ZEZ1800_UI_MainWindow() = default;

void ZEZ1800_UI_MainWindow::setWindowTitie(const std::string& title) { mWindow->setTitle(title); }

void ZEZ1800_UI_MainWindow::addWindowItem(const std::shared_ptr<ui::View>& view) {
    if (view) mWindow->contentView()->addSubview(view);
}

// ---- ZEZ1800_UI_TabView ----

ZEZ1800_UI_TabView::ZEZ1800_UI_TabView() : mTabView(std::make_shared<NoFocusTabViewC1400>(ui::Rect(465, 5, 380, 792))) {
    mTabView->setAutoresizingMask(ui::ViewMinXMargin | ui::ViewHeightSizable);
}

// ---- ZEZ1800_UI_PushButton ----

ZEZ1800_UI_PushButton::ZEZ1800_UI_PushButton()
    : mPushBT(std::make_shared<NoFocusButtonC1400>(ui::Rect(10, 10, 30, 25))), mTitleTxt(titleText()) {
    mPushBT->setBezelStyle(ui::RoundedBezelStyle);
    mPushBT->setButtonType(ui::MomentaryPushInButton);
    mPushBT->setIgnoresMultiClick(true);
    mPushBT->setTarget(this);
    mPushBT->setAction({"pushBTAction", [this](ui::Responder*) { pushBTAction(); }});
}

void ZEZ1800_UI_PushButton::setPushBTRect(double x, double y, double width, double height) {
    mPushBT->setFrame(ui::Rect(x, y, width, height));
}

void ZEZ1800_UI_PushButton::setPushBTTitle(const std::string& title) { mPushBT->setTitle(title); }

void ZEZ1800_UI_PushButton::setHidden(bool hidden) {
    mPushBT->setHidden(hidden);
    mTitleTxt->setHidden(hidden);
}

void ZEZ1800_UI_PushButton::setEnabled(bool enabled) { mPushBT->setEnabled(enabled); }

void ZEZ1800_UI_PushButton::pushBTAction() {
    if (mPostName) ns::NotificationCenter::defaultCenter().post(*mPostName, mPushBT.get());
}

// ---- ZEZ1800_UI_PopupButton ----

ZEZ1800_UI_PopupButton::ZEZ1800_UI_PopupButton()
    : mPopupBT(std::make_shared<PopUpButtonC1400>(ui::Rect(10, 10, 10, 10), false)), mTitleTxt(titleText()) {
    mPopupBT->setTarget(this);
    mPopupBT->setAction({"popUpBTAction", [this](ui::Responder*) { popUpBTAction(); }});
}

void ZEZ1800_UI_PopupButton::popUpBTAction() {
    if (mPostName) ns::NotificationCenter::defaultCenter().post(*mPostName, mPopupBT.get());
}

void ZEZ1800_UI_PopupButton::addPopupItemWithTitle(const std::string& title, std::int32_t representedNumber) {
    mPopupBT->ui::PopUpButton::addItemWithTitle(title);
    if (ui::MenuItem* item = mPopupBT->lastItem()) item->setRepresentedObject(cf::Value(representedNumber));
}

void ZEZ1800_UI_PopupButton::removeAllPopupItems() { mPopupBT->removeAllItems(); }

int ZEZ1800_UI_PopupButton::indexOfRepresentedNumber(std::int32_t number) const {
    for (int i = 0; i < mPopupBT->numberOfItems(); ++i) {
        ui::MenuItem* item = mPopupBT->itemAtIndex(i);
        if (item && item->isEnabled() && item->representedObject().isNumber() &&
            item->representedObject().intValue() == number)
            return i;
    }
    return -1;
}

void ZEZ1800_UI_PopupButton::selectAtRepresentedNumber(std::int32_t number) {
    mPopupBT->selectItemAtIndex(indexOfRepresentedNumber(number));
}

std::string ZEZ1800_UI_PopupButton::getTitleAtAtRepresentedNumber(std::int32_t number) const {
    const int i = indexOfRepresentedNumber(number);
    return i < 0 ? std::string() : mPopupBT->itemTitleAtIndex(i);
}

std::int32_t ZEZ1800_UI_PopupButton::getRepresentedNumber() const {
    ui::MenuItem* item = mPopupBT->selectedItem();
    if (!item) return 0;
    if (!item->representedObject().isNumber()) return -1;
    return static_cast<std::int32_t>(item->representedObject().intValue());
}

void ZEZ1800_UI_PopupButton::setHidden(bool hidden) {
    mPopupBT->setHidden(hidden);
    mTitleTxt->setHidden(hidden);
}

void ZEZ1800_UI_PopupButton::setPopupBTRect(double x, double y, double width, double height) {
    mPopupBT->setFrame(ui::Rect(x, y, width, height));
}

void ZEZ1800_UI_PopupButton::setTitleTxtRect(double x, double y, double width, double height) {
    mTitleTxt->setFrame(ui::Rect(x, y, width, height));
}

// ---- ZEZ1800_UI_PreviewFrame ----

void ZEZ1800_PreviewFrameView::mouseDown(const ui::Event& e) {
    cf::Dictionary info;
    info.set(kEvent, cf::Value::object(std::make_shared<ui::Event>(e)));
    ns::NotificationCenter::defaultCenter().post(kMouseEventOnPreviewFramePost, this, info);
}

void ZEZ1800_PreviewFrameView::drawRect(const ui::Rect&) {
    // A plain frame: white inside, gray line, until the preview views draw in it.
    ui::Color::whiteColor().set();
    ui::RectFill(bounds());
    ui::Color::grayColor().set();
    ui::FrameRect(bounds());
}

ZEZ1800_UI_PreviewFrame::ZEZ1800_UI_PreviewFrame()
    // The tabs lay the frame out themselves when the window resizes.
    : mFrameView(std::make_shared<ZEZ1800_PreviewFrameView>(ui::Rect(10, 10, 450, 720))) {}

void ZEZ1800_UI_PreviewFrame::setFrameViewRect(double x, double y, double width, double height) {
    mFrameView->setFrame(ui::Rect(x, y, width, height));
}

// ---- ZEZ1800_UI_ToolbarView ----

// Its width follows the tabs (setToolViewWidth), not the window.
ZEZ1800_UI_ToolbarView::ZEZ1800_UI_ToolbarView() : mToolView(std::make_shared<ToolViewC1400>(ui::Rect(5, 737, 455, 60))) {}

void ZEZ1800_UI_ToolbarView::setToolViewRect(double x, double y, double width, double height) {
    mToolView->setFrame(ui::Rect(x, y, width, height));
}

void ZEZ1800_UI_ToolbarView::setItem(const std::shared_ptr<ui::View>& view) {
    if (view) mToolView->addSubview(view);
}

// ---- ZEZ1800_UI_Separator ----

ZEZ1800_UI_Separator::ZEZ1800_UI_Separator() : mSeparator(std::make_shared<ui::Box>(ui::Rect(0, 0, 5, 25))) {
    mSeparator->setBoxType(ui::BoxSeparator);
}

void ZEZ1800_UI_Separator::setRect(const ui::Rect& frame) { mSeparator->setFrame(frame); }

// ---- ZEZ1800_UI_HelpControl ----

void ZEZ1800_UI_HelpControl::setSettingHelpFilePath(const std::optional<std::string>& path,
                                                    const std::optional<std::string>& titleKey,
                                                    const std::optional<std::string>& bundleID) {
    mSettingHelpPath = path;
    mTitleKey = titleKey;
    mBundleID = bundleID;
}

void ZEZ1800_UI_HelpControl::setHelpBundleID(const std::optional<std::string>& helpBundleID,
                                             const std::optional<std::string>& pagePath) {
    if (helpBundleID) mHelpBundleID = helpBundleID;
    if (pagePath) mHelpPagePath = pagePath;
}

void ZEZ1800_UI_HelpControl::setHelpAnchorName(const std::optional<std::string>& set,
                                               const std::optional<std::string>& autoMode,
                                               const std::optional<std::string>& basic,
                                               const std::optional<std::string>& advanced) {
    if (set) mAnchorSet = set;
    if (autoMode) mAnchorAuto = autoMode;
    if (basic) mAnchorBasic = basic;
    if (advanced) mAnchorAdvanced = advanced;
}

void ZEZ1800_UI_HelpControl::setManualInfoFilePath(const std::optional<std::string>& path, bool ver1500L) {
    if (path) mManualInfoPath = path;
    mVer1500L = ver1500L;
}
