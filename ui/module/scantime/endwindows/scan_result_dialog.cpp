/*
 * Runs the window that collects scanned pages as numbered thumbnails and reports the user's Close.
 * createDialog must come first: showDialog places and shows the window it made, and the add
 * methods all end in addImageObject, which appends a thumbnail and scrolls the strip. A Close
 * click goes through the handshake, which decides between posting a notification and waiting for
 * the next poll. closeDialog ends the dialog's life as an observer, so polls are no longer
 * answered after it.
 */
#include "ui/module/scantime/endwindows/scan_result_dialog.h"

#include <cmath>

#include "platform/sys/sys.h"
#include "platform/ui/application.h"
#include "platform/ui/box.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window_controller.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/scantime/endwindows/end_window_names.h"
#include "ui/module/scantime/endwindows/scan_result_thumbnail.h"

using namespace endwin;

namespace {

// The distance from one thumbnail's left edge to the next, used for their positions, the strip's
// width and the line scroll alike.
constexpr double kThumbnailPitch = 120;
constexpr double kParentTopGap = 30;
// Gestalt packs the system version in hexadecimal digits, so 0x1030 reads as 10.3.0.
constexpr SInt32 kSystem10_3 = 0x1030;

bool systemBefore10_3() {
    SInt32 version = 0;
    // If the version cannot be read, the system is treated as 10.3 or later.
    return Gestalt(gestaltSystemVersion, &version) == noErr && version < kSystem10_3;
}

}  // namespace

// ---- ZEZ1800_ScanResultImage ----

ZEZ1800_ScanResultImage::ZEZ1800_ScanResultImage() : ui::View(ui::Rect(10, 5, 110, 130)) {
    mImageView = std::make_shared<NoFocusImageViewC1400>(ui::Rect(10, 25, 100, 100));
    mTextField = label<NoFocusTextFieldC1400>(ui::Rect(10, 2, 100, 20), "");
    addSubview(mImageView);
    addSubview(mTextField);
}

std::shared_ptr<ZEZ1800_ScanResultImage> ZEZ1800_ScanResultImage::initWithNo(std::int32_t n,
                                                                             std::shared_ptr<ui::Image> picture) {
    auto v = std::make_shared<ZEZ1800_ScanResultImage>();
    // Number 1 starts at x = 4, number 2 at 124, number 3 at 244, so the 120-point frames stand
    // side by side without overlap.
    v->setFrame(ui::Rect(kThumbnailPitch * n - 116, 25, 120, 130));
    v->mImageView->setFrame(ui::Rect(5, 25, 100, 100));
    v->mImageView->setImageFrameStyle(ui::ImageFrameGrayBezel);
    // Shrinks a large picture to fit and keeps its proportions, but does not enlarge a small one.
    v->mImageView->setImageScaling(ui::ImageScaleProportionallyDown);
    v->mImageView->setImage(std::move(picture));
    v->mTextField->setFrame(ui::Rect(5, 2, 100, 20));
    v->mTextField->setAlignment(ui::CenterTextAlignment);
    v->mTextField->setStringValue(std::to_string(n));
    return v;
}

// ---- ZEZ1800_ScanResultDialog ----

ZEZ1800_ScanResultDialog::ZEZ1800_ScanResultDialog() {
    // Polls are observed from construction on, so one can attach before the window exists; the
    // activation notices follow in createDialog.
    auto& center = ns::NotificationCenter::defaultCenter();
    center.addObserver(this, kScanResultMousedownEventPost, nullptr,
                       [this](const ns::Notification& n) { scanResultMousedownEvent(n); });
    center.addObserver(this, kScanResultMousedownEventPost2, nullptr,
                       [this](const ns::Notification& n) { scanResultMousedownEvent2(n); });
}

ZEZ1800_ScanResultDialog::~ZEZ1800_ScanResultDialog() {
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    if (mWindow) mWindow->setDelegate(nullptr);
}

void ZEZ1800_ScanResultDialog::createDialog() {
    // A second call changes nothing, so there is one window and the activation observers are added
    // once.
    if (mWindow) return;
    mWindow = std::make_shared<ZEZ1800_ScanResultWindow>(ui::Rect(0, 0, 500, 240), ui::TitledWindowMask,
                                                         ui::BackingStoreBuffered, true);
    const Texts text(this);
    mWindow->setReleasedWhenClosed(false);
    mWindow->setTitle(text(kResultCaption));
    mWindow->setLevel(kScanResultLevel);
    mWindow->setDelegate(std::static_pointer_cast<ui::WindowDelegate>(shared_from_this()));
    mWindowCtrl = std::make_shared<ui::WindowController>(mWindow);
    ui::View* content = mWindow->contentView();

    mTextField = label<NoFocusTextFieldC1400>(ui::Rect(10, 210, 480, 20), text(kResultText));
    content->addSubview(mTextField);
    mScrollView = std::make_shared<ui::ScrollView>(ui::Rect(10, 45, 480, 160));
    mScrollView->setHasHorizontalScroller(true);
    mScrollView->setHasVerticalScroller(false);
    mScrollView->setBorderType(ui::BezelBorder);
    mScrollView->setAutoresizingMask(ui::ViewWidthSizable);
    mScrollView->setHorizontalLineScroll(kThumbnailPitch);
    // A bare pointer into the scroll view, valid only as long as mScrollView is held.
    mClipView = mScrollView->contentView();
    if (systemBefore10_3()) {
        mClipView->setDrawsBackground(true);
        mClipView->setBackgroundColor(ui::Color::windowBackgroundColor());
    } else {
        mClipView->setDrawsBackground(false);
    }
    mDocumentView = std::make_shared<NoFocusViewC1400>(ui::Rect(0, 0, 400, 160));
    mDocumentView->setAutoresizingMask(ui::ViewWidthSizable | ui::ViewMinYMargin);
    mScrollView->setDocumentView(mDocumentView);
    content->addSubview(mScrollView);
    mSeparator = std::make_shared<ui::Box>(ui::Rect(5, 35, 490, ui::Box::kSeparatorThickness));
    mSeparator->setBoxType(ui::BoxSeparator);
    content->addSubview(mSeparator);
    mCloseBtn = std::make_shared<NoFocusButtonC1400>(ui::Rect(380, 2, 120, 32));
    mCloseBtn->setButtonType(ui::MomentaryPushInButton);
    mCloseBtn->setBezelStyle(ui::RoundedBezelStyle);
    mCloseBtn->setIgnoresMultiClick(true);
    // Close stays disabled until setEnableCloseButton(true) is called.
    mCloseBtn->setEnabled(false);
    mCloseBtn->setTitle(text(kCloseTitle));
    // The dialog owns the button, so a strong pointer in the button's action would keep the dialog
    // alive for good. The weak one also turns a late click into nothing once the dialog is gone.
    std::weak_ptr<ui::WindowDelegate> weak = weak_from_this();
    mCloseBtn->setAction({"clickCloseBtn", [weak](ui::Responder*) {
                              if (auto self = weak.lock())
                                  static_cast<ZEZ1800_ScanResultDialog*>(self.get())->clickCloseBtn();
                          }});
    content->addSubview(mCloseBtn);

    auto& center = ns::NotificationCenter::defaultCenter();
    center.addObserver(this, kAppBecomeActiveFromMainPost, nullptr,
                       [this](const ns::Notification& n) { appBecomeActiveFromMain(n); });
    center.addObserver(this, kAppResignActiveFromMainPost, nullptr,
                       [this](const ns::Notification& n) { appResignActiveFromMain(n); });
}

void ZEZ1800_ScanResultDialog::showDialog(const std::shared_ptr<ui::Window>& parent) {
    // Stored before the early return, so a call on a visible window does not move it but does
    // change the parent its level follows.
    mParentWindow = parent;
    if (!mWindow || mWindow->isVisible()) return;
    ui::Rect frame = mWindow->frame();
    if (parent) {
        const ui::Rect p = parent->frame();
        frame.origin.x = p.origin.x + std::floor((p.size.width - frame.size.width) / 2);
        // Origins are at the bottom left, so the height is subtracted to hang the window below the
        // parent's top edge: with that edge at 680 and a frame 260 high, y is 390 and the window's
        // top is at 650.
        frame.origin.y = p.maxY() - kParentTopGap - frame.size.height;
    }
    mWindow->setFrame(onScreen(frame, mWindow->minSize()), false);
    mCloseBtn->setKeyEquivalent("\r");
    mWindowCtrl->showWindow(nullptr);
    // In the background the window is shown without being made key; the attention request below
    // then calls the user back.
    if (ui::App().isActive()) mWindow->makeKeyAndOrderFront();
    ui::App().requestUserAttention(ui::CriticalRequest);
    // Posted only when this call really showed the window, as the early return skips it otherwise.
    ns::NotificationCenter::defaultCenter().post(kSetResultShowStatusPost, this);
}

void ZEZ1800_ScanResultDialog::addImage(const std::string& path, std::int32_t erase) {
    std::shared_ptr<ui::Image> picture = pagePicture(path);
    if (!picture) return;
    // Deleted only after the picture was read; a file that gives no picture is neither shown nor
    // removed.
    if (erase == 1) eraseRegularFile(path);
    addImageObject(picture);
}

void ZEZ1800_ScanResultDialog::addImages(const std::vector<std::string>& paths, std::int32_t erase) {
    for (const std::string& path : paths) addImage(path, erase);
}

void ZEZ1800_ScanResultDialog::addImageObject(const std::shared_ptr<ui::Image>& picture) {
    if (!mDocumentView) return;
    // The page number is the list's size plus one, so thumbnails are numbered in the order they
    // arrive.
    const auto k = static_cast<std::int32_t>(mImageViewList.size() + 1);
    auto thumbnail = ZEZ1800_ScanResultImage::initWithNo(k, reducedPicture(picture.get()));
    mImageViewList.push_back(thumbnail);
    mDocumentView->addSubview(thumbnail);
    const ui::Rect doc = mDocumentView->frame();
    // Four thumbnails make 474 points, which fits the 480-point scroll view; a fifth makes 597 and
    // the strip has to scroll.
    const double width = k <= 4 ? kThumbnailPitch * k - 6 : kThumbnailPitch * k - 3;
    mDocumentView->setFrameSize(ui::Size{width, doc.size.height});
    // Up to four pages the strip stays at its start; from the fifth on the target is its new right
    // end, 597 for k = 5, to bring the newest page into view.
    mClipView->scrollToPoint(ui::Point{k <= 4 ? 0 : kThumbnailPitch * k - 3, 80});
    // Scrolling the clip view directly does not move the scroller, so the scroll view has to be
    // told.
    mScrollView->reflectScrolledClipView(mClipView);
    mScrollView->setNeedsDisplay(true);
}

void ZEZ1800_ScanResultDialog::addImageObjects(const std::vector<std::shared_ptr<ui::Image>>& pictures) {
    for (const auto& picture : pictures) addImageObject(picture);
}

void ZEZ1800_ScanResultDialog::addBitmapImage(const std::shared_ptr<ui::BitmapImageRep>& rep) {
    addImageObject(ui::Image::withRep(rep));
}

void ZEZ1800_ScanResultDialog::addBitmapImages(const std::vector<std::shared_ptr<ui::BitmapImageRep>>& reps) {
    for (const auto& rep : reps) addBitmapImage(rep);
}

void ZEZ1800_ScanResultDialog::setEnableCloseButton(bool on) {
    // Without a window there is no button and the setting is not remembered, so this has to follow
    // createDialog.
    if (mCloseBtn) mCloseBtn->setEnabled(on);
}

void ZEZ1800_ScanResultDialog::clickCloseBtn() {
    // Once a poll is attached the click is only noted, and the window goes on taking events until
    // closeDialog. Without one the window is frozen before the post, so a second click cannot send
    // the answer twice.
    if (!mHandshake.click()) return;
    if (mWindow) mWindow->setStopEvent(true);
    // The module object is the sender when one was set, so an observer that filters by sender can
    // match it; otherwise the dialog is.
    ns::NotificationCenter::defaultCenter().post(kClickCloseButtonPost, mUIMObject ? mUIMObject : this);
}

void ZEZ1800_ScanResultDialog::scanResultMousedownEvent(const ns::Notification& n) {
    // This form carries the status as the notification's object, the other one inside userInfo;
    // both feed the same handshake, so a poll of either kind switches click to remembering.
    mHandshake.poll(statusOfPoll(n, true));
}

void ZEZ1800_ScanResultDialog::scanResultMousedownEvent2(const ns::Notification& n) {
    mHandshake.poll(statusOfPoll(n, false));
}

void ZEZ1800_ScanResultDialog::closeDialog() {
    if (mWindow) {
        mWindow->setStopEvent(true);
        if (mWindow->isVisible()) {
            // Events still queued for the application are thrown away before the close, so that a
            // click made meanwhile does not arrive afterwards.
            ui::App().discardEventsMatchingMask(ui::AnyEventMask);
            mWindowCtrl->close();
            ns::NotificationCenter::defaultCenter().post(kSetResultCloseStatusPost, this);
        }
    }
    // Removes the poll and activation observers together, even if no window was made. mWindow
    // stays set, so a later createDialog returns at once and does not add them again.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void ZEZ1800_ScanResultDialog::appBecomeActiveFromMain(const ns::Notification&) {
    // The locked parent lives until the call returns, so the bare pointer is valid inside it; a
    // parent that is gone arrives as null.
    if (mWindow) applicationBecameActive(*mWindow, mParentWindow.lock().get(), kScanResultAboveParent);
}

void ZEZ1800_ScanResultDialog::appResignActiveFromMain(const ns::Notification&) {
    if (mWindow) applicationResigned(*mWindow);
}

void ZEZ1800_ScanResultDialog::windowDidUpdate(ui::Window* w) {
    // Sets the level anew on window updates, so it follows a parent whose own level changes while
    // this window is open.
    if (w) keepAboveParent(*w, mParentWindow.lock().get(), kScanResultAboveParent);
}

void ZEZ1800_ScanResultDialog::windowDidBecomeKey(ui::Window* w) { windowDidUpdate(w); }
