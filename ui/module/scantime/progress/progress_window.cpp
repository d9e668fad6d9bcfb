// The progress window: the object, the window and its message area, showing, the level, the
// percentage, the message field, closing and the release.
#include "ui/module/scantime/progress/progress_window.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/cf/plist.h"
#include "platform/ui/box.h"
#include "platform/ui/button.h"
#include "platform/ui/image_file.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window_controller.h"
#include "ui/controls/display_manager.h"
#include "ui/module/base/uim_bundle.h"
#include "ui/module/models/os10x_plugin_manager.h"
#include "ui/module/models/settings_value.h"
#include "ui/module/scantime/messages/mes_format.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/scantime/progress/progress_layout.h"
#include "ui/module/scantime/progress/progress_names.h"

using namespace progress_window;

namespace {

// The live objects by their sender, so that a notification's sender is turned back only into an
// object that exists.
std::mutex gLiveLock;
// Callers must hold gLiveLock while they use the set. Being local to the function, it is built on
// first use and so does not depend on the start-up order of other files.
std::set<const void*>& live() {
    static std::set<const void*> senders;
    return senders;
}

// Newer systems than this ask the OS-version plug-in for the screen's scale.
constexpr std::int32_t kScaleFactorSystem = 0x103F;

// The bar's own class only to be found by its tag.
class ProgressBar final : public NoFocusProgressIndC1400 {
public:
    using NoFocusProgressIndC1400::NoFocusProgressIndC1400;
    int tag() const override { return kProgressBarTag; }
};

}  // namespace

// The window's delegate: the level is put back whenever the window becomes key or updates.
class ZEZ1800_ProgressWindowObject::Delegate final : public ui::WindowDelegate {
public:
    // The owner is held as a plain pointer, because the owner itself keeps the delegate alive.
    // This works as long as the window's delegate is cleared before the owner goes, which
    // releaseWindowContents() does.
    explicit Delegate(ZEZ1800_ProgressWindowObject* owner) : mOwner(owner) {}
    void windowDidBecomeKey(ui::Window* w) override { mOwner->keepLevel(w); }
    void windowDidUpdate(ui::Window* w) override { mOwner->keepLevel(w); }

private:
    ZEZ1800_ProgressWindowObject* mOwner;
};

ZEZ1800_ScannerConnectWindow::ZEZ1800_ScannerConnectWindow(const ui::Rect& content, unsigned styleMask)
    : ui::Window(content, styleMask, ui::BackingStoreBuffered, true) {}

ZEZ1800_ProgressWindowObject::ZEZ1800_ProgressWindowObject() = default;

// Objects have to be made here, under a shared pointer. The Cancel button's action takes a weak
// reference from the object, and without a shared owner that reference would be empty and the
// click would do nothing.
std::shared_ptr<ZEZ1800_ProgressWindowObject> ZEZ1800_ProgressWindowObject::make() {
    std::shared_ptr<ZEZ1800_ProgressWindowObject> object(new ZEZ1800_ProgressWindowObject());
    object->init();
    return object;
}

void ZEZ1800_ProgressWindowObject::init() {
    {
        // The lock covers just the insertion. It is released before the notification centre and
        // the plug-in are called, so code that runs from there can use fromSender() without a
        // deadlock.
        std::lock_guard<std::mutex> hold(gLiveLock);
        live().insert(sender());
    }
    mDelegate = std::make_shared<Delegate>(this);
    // The observer captures the bare this, so it must not outlive the object. The destructor
    // removes it as its first step.
    ns::NotificationCenter::defaultCenter().addObserver(this, kProgressMousedownEventPost, nullptr,
                                                        [this](const ns::Notification& n) { attachMousedownEvent(n); });
    mBundleStr = uim::askDataSourceBundleIdentifier();
    mPLSobj = std::make_unique<ZEZ1800_QLLocalizedString>(mBundleStr.value_or(""));
    ZEZ1800_Os10xPluginManager manager;
    // A system at exactly the limit does not count as newer. The test order also means the plug-in
    // is not loaded on older systems. If loading fails, the factor keeps its initial value.
    if (manager.systemVersion() > kScaleFactorSystem && manager.loadValue())
        mUserSpaceScaleFactor = manager.getUserSpaceScaleFactor();
}

ZEZ1800_ProgressWindowObject::~ZEZ1800_ProgressWindowObject() {
    // The order matters: first no more polls can arrive, then the sender can no longer be turned
    // into an object, and only then are the windows taken apart.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    {
        std::lock_guard<std::mutex> hold(gLiveLock);
        live().erase(sender());
    }
    releaseWindowContents();
    closeScannerConnectWindowwMainThreadMode();
    closeSilentTimeWindowMainThreadMode();
    // The sender has already left the live set, so fromSender() gives null for this notice.
    // Receivers can use the address only to recognise which object has gone.
    ns::NotificationCenter::defaultCenter().post(kEndDeallocProgressWindowPost, sender());
}

// The address is compared with the live set before it is cast, so a stale or foreign sender is
// never read. The cast goes through the base class because that is the pointer a sender carries.
// The result gives the caller no share in the object's ownership.
ZEZ1800_ProgressWindowObject* ZEZ1800_ProgressWindowObject::fromSender(const void* sender) {
    std::lock_guard<std::mutex> hold(gLiveLock);
    if (!sender || !live().count(sender)) return nullptr;
    return static_cast<ZEZ1800_ProgressWindowObject*>(static_cast<ZEZ1800_ProgressWindow*>(const_cast<void*>(sender)));
}

std::string ZEZ1800_ProgressWindowObject::text(const std::string& key) const {
    return mPLSobj ? mPLSobj->ls_localizedStringForKey(key, kUserInterface).value_or("") : std::string();
}

std::string ZEZ1800_ProgressWindowObject::messageText(std::int32_t id) const {
    return MES_getMessageStringMainThreadMode(id, mBundleStr);
}

// The result is never null: a missing framework bundle or picture gives an empty image, so callers
// need no check of their own.
std::shared_ptr<ui::Image> ZEZ1800_ProgressWindowObject::picture(const char* name) const {
    const auto bundle = uim::frameworkBundle();
    std::shared_ptr<ui::Image> image = bundle ? ui::imageNamed(*bundle, name) : nullptr;
    return image ? image : std::make_shared<ui::Image>();
}

void ZEZ1800_ProgressWindowObject::setTextFieldInfo(ui::TextField* field, std::int32_t alignment,
                                                    const std::optional<std::string>& key) {
    if (!field) return;
    field->setEditable(false);
    field->setSelectable(false);
    field->setBezeled(false);
    field->setDrawsBackground(false);
    field->setBordered(false);
    // 1 aligns right and 2 centres; any other value aligns left.
    field->setAlignment(alignment == 1   ? ui::RightTextAlignment
                        : alignment == 2 ? ui::CenterTextAlignment
                                         : ui::LeftTextAlignment);
    // Without a key the field's text is cleared, so calling this again on a filled field just to
    // change its alignment would also wipe the text.
    field->setStringValue(key ? text(*key) : std::string());
}

void ZEZ1800_ProgressWindowObject::setInitSettingMainThreadMode(const cf::Dictionary& settings) {
    const cf::Value path = settings ? settings.get(kInitFile) : cf::Value();
    // With no path, an unreadable file or no scanner section, the method returns before it assigns
    // anything, and the flags keep their previous values.
    if (!path.string()) return;
    const auto root = cf::readPlistFile(*path.string());
    const cf::Dictionary info = root ? root->dictionary().get(kScannerInfo).dictionary() : cf::Dictionary::null();
    if (!info) return;
    // This has to happen before the window is created, since the layout type picks the sizes and
    // fonts used while building. In a file that was read, a missing flag counts as false.
    layoutType = uim::boolValue(info, kVer1500Later).value_or(false) ? 1 : 0;
    mVer16L = uim::boolValue(info, kVer1600Later).value_or(false);
    mVer17L = uim::boolValue(info, kVer1700Later).value_or(false);
}

// ---- creation ----

void ZEZ1800_ProgressWindowObject::postMainWindowQuestion() {
    // The question is answered during the post: an observer puts the main window into the carrier,
    // which is read on the next line. Both places are emptied first so that a main window from an
    // earlier creation does not survive when nobody answers.
    uimWindow = nullptr;
    mMainWindowCarrier.setMainWindowObject(nullptr);
    ns::NotificationCenter::defaultCenter().post(kSetMainWindowObjectPost, &mMainWindowCarrier);
    uimWindow = mMainWindowCarrier.getMainWindowObject();
}

void ZEZ1800_ProgressWindowObject::createProgressWindowMainThreadMode() {
    // A window left from an earlier creation goes first (its contents are released).
    if (pWindow) releaseWindowContents();
    showFlg = false;
    DetailDisp = false;
    DetailSimpleDisp = true;
    // The status must be zero before the post below, because observers read it from the sender
    // while the post runs. At that moment the new window has not been built yet.
    WindowStatus = 0;
    ns::NotificationCenter::defaultCenter().post(kProgressStatusPost, sender());
    mdispMode = 0;
    // Without these two resets the new window would inherit the previous scan's handshake, and the
    // first poll could answer with an old cancel.
    mAttachEv = 0;
    mCancelEv = 0;
    calibShowFlag = false;
    postMainWindowQuestion();
    mCropSetting.clear();
    windowHSt = 1;
    buildWindow();
}

void ZEZ1800_ProgressWindowObject::buildWindow() {
    const Layout& l = layoutOf(layoutType);
    pWindow = std::make_shared<ui::Window>(ui::Rect(0, 0, l.width, kCreationHeight), ui::TitledWindowMask,
                                           ui::BackingStoreBuffered, true);
    std::string caption =
        mPLSobj
            ? mPLSobj->ls_localizedStringForKey(kCaption, kCaptionFallback, kUserInterface).value_or(kCaptionFallback)
            : std::string(kCaptionFallback);
    pWindow->setTitle(caption);
    pWindow->setHasShadow(true);
    // The shared pointer owns the window. If closing also released it, the close below would leave
    // the pointer with a window that had already been freed.
    pWindow->setReleasedWhenClosed(false);
    pWindow->setExcludedFromWindowsMenu(true);
    pWindow->setDelegate(mDelegate);
    MainView = std::make_shared<ZEZ1800_MessageInfoView>(ui::Rect(0, 0, l.width, kCreationHeight));
    pWindow->setContentView(MainView);
    // Makes a bare box without border, title or margins, so a control's position in the inner view
    // is also its position in the box. The view comes back through the second argument because the
    // builders add their controls to it.
    const auto box = [&](const ui::Rect& frame, std::shared_ptr<ZEZ1800_MessageInfoView>& view) {
        auto b = std::make_shared<ui::Box>(frame);
        b->setBoxType(ui::BoxOldStyle);
        b->setBorderType(ui::NoBorder);
        b->setTitlePosition(ui::NoTitle);
        b->setContentViewMargins(ui::Size{0, 0});
        view = std::make_shared<ZEZ1800_MessageInfoView>(ui::Rect(0, 0, frame.size.width, frame.size.height));
        b->setContentView(view);
        MainView->addSubview(b);
        return b;
    };
    // The three boxes are stacked along y, each starting where the one before ends. Changing one
    // height therefore moves the boxes after it.
    MessageBox = box(ui::Rect(0, 0, l.width, kMessageBoxHeight), MessageView);
    InfoBox = box(ui::Rect(0, kMessageBoxHeight, l.width, kDetailsBoxHeight), InfoView);
    DetailBox = box(ui::Rect(0, kMessageBoxHeight + kDetailsBoxHeight, l.width, kSettingsBoxHeight), DetailView);
    mMessageBoxHeight = kMessageBoxHeight;
    mDetailsBoxHeight = kDetailsBoxHeight;
    // The builders put their controls into the views made just above, so they cannot run before
    // the boxes exist.
    buildMessageArea();
    buildDetailsBox();
    buildSettingsList();
}

void ZEZ1800_ProgressWindowObject::buildMessageArea() {
    const Layout& l = layoutOf(layoutType);
    // This leaves 20 points on either side; a window 390 wide gives fields of 350.
    const double w = l.width - 40;
    const auto label = [&](const ui::Rect& frame) {
        auto f = std::make_shared<NoFocusTextFieldC1400>(frame);
        setTextFieldInfo(f.get(), 0, std::nullopt);
        MessageView->addSubview(f);
        return f;
    };
    Message1 = label(ui::Rect(20, 10, w, 48));
    // Both message fields share one frame, so only one may be visible at a time.
    // setMessageFieldText() makes the switch.
    Message2 = label(ui::Rect(20, 10, w, 48));
    Message2->setHidden(true);
    ProgressInd = std::make_shared<ProgressBar>(ui::Rect(20, 61, w, 12));
    ProgressInd->setStyle(ui::ProgressIndicatorBarStyle);
    ProgressInd->setIndeterminate(false);
    ProgressInd->setUsesThreadedAnimation(true);
    ProgressInd->setMinValue(0);
    ProgressInd->setMaxValue(100);
    ProgressInd->setDoubleValue(0);
    // The bar stays hidden until the information asks for it, and setPercentageMainThreadMode()
    // ignores values until then.
    ProgressInd->setHidden(true);
    MessageView->addSubview(ProgressInd);
    ProgressText = label(ui::Rect(20, 21, w, 17));
    setTextFieldInfo(ProgressText.get(), 2, std::nullopt);
    ProgressText->setHidden(true);
    if (layoutType == 0) ProgressText->setFont(ui::Font::systemFontOfSize(14));
    CancelButton = std::make_shared<NoFocusButtonC1400>(
        ui::Rect(l.cancelX, kCancelY, kCancelWidth, layoutType == 1 ? kCancelHeightNewer : kCancelHeightOlder));
    CancelButton->setBezelStyle(ui::RoundedBezelStyle);
    CancelButton->setTitle(text(kCancelTitle));
    // The object owns the button and the button owns its action. A strong reference here would
    // close that circle, and the object would never be freed. The lock inside the action keeps the
    // object alive while the click is handled.
    std::weak_ptr<ZEZ1800_ProgressWindowObject> weak = weak_from_this();
    CancelButton->setAction({"cancelBTAction", [weak](ui::Responder*) {
                                 if (auto self = weak.lock()) self->cancelBTAction();
                             }});
    MessageView->addSubview(CancelButton);
}

// ---- showing and the level ----

void ZEZ1800_ProgressWindowObject::showProgressWindowMainThreadMode() {
    if (!pWindow) return;
    // A window that is already shown is only brought to the front. It is not centred again, so it
    // stays where the user has moved it.
    if (showFlg) {
        pWindow->orderFront();
        return;
    }
    ui::Rect frame = pWindow->frame();
    if (uimWindow) {
        const ui::Rect main = uimWindow->frame();
        // Centres the window on the main window and cuts to whole points. With a main window at x
        // 100 and 1001 wide, and this one 390 wide, 100 + 305.5 gives 405. The display manager may
        // then adjust the frame, so it has the last word on the position.
        frame.origin.x = std::trunc(main.origin.x + (main.size.width - frame.size.width) / 2);
        frame.origin.y = std::trunc(main.origin.y + (main.size.height - frame.size.height) / 2);
        CUIM_DisplayManagerC1400 display;
        frame = display.getAdjustmentWindowFrame(frame.size, frame);
        pWindow->setFrame(frame, false);
        WindowStatus = 2;
    } else {
        pWindow->center();
    }
    pWindow->makeKeyAndOrderFront();
    pWindow->orderFront();
    // The level is also set here directly, so that it does not depend on a delegate call arriving.
    keepLevel(pWindow.get());
    showFlg = true;
}

void ZEZ1800_ProgressWindowObject::activateProgressWindowMainThreadMode() {
    if (!pWindow || cancelled()) return;
    pWindow->makeKeyAndOrderFront();
}

void ZEZ1800_ProgressWindowObject::keepLevel(ui::Window* w) {
    // A call for a window other than the current one is ignored, including one that arrives when
    // there is no current window.
    if (!w || w != pWindow.get()) return;
    // The level is worked out anew on each call, so it follows a main window whose own level has
    // changed.
    const int level = uimWindow ? uimWindow->level() + kAboveMainWindow : kNoticeLevel;
    // Setting the level only when it differs keeps the update callback from causing further
    // updates by its own change.
    if (w->level() != level) w->setLevel(level);
}

void ZEZ1800_ProgressWindowObject::setWindowHeight(double height) {
    if (!pWindow) return;
    // The height is scaled but the width is left alone. The origin moves so that the top edge
    // stays in place: with y 500, height 100 and factor 1, a new height of 60 gives y 540, and the
    // top remains at 600.
    const double scaled = height * mUserSpaceScaleFactor;
    ui::Rect frame = pWindow->frame();
    frame.origin.y = std::trunc(frame.origin.y + frame.size.height - scaled);
    frame.size.height = scaled;
    pWindow->setFrame(frame, true);
}

// ---- percentage and message field ----

std::int32_t ZEZ1800_ProgressWindowObject::setPercentageMainThreadMode(std::int16_t percent) {
    if (!pWindow || cancelled()) return 0;
    if (ProgressInd->isHidden()) return 0;
    // More than the whole shows the whole.
    const int p = std::min<int>(percent, 100);
    // The bar only moves forward. At 30, both a 30 and a 20 are dropped; a 120 is first cut to
    // 100, and repeating it then changes nothing. At 0, a first 0 writes no text either.
    if (static_cast<int>(ProgressInd->doubleValue()) >= p) return 0;
    // The percent sign is passed as an argument so that the formatter does not take it for the
    // start of a conversion.
    ProgressText->setStringValue(mes::format("%d%@", {mes::Arg(std::int32_t{p}), mes::Arg(std::string("%"))}));
    ProgressInd->setDoubleValue(p);
    return 0;
}

std::optional<std::string> ZEZ1800_ProgressWindowObject::messageFieldText(std::int32_t messageId,
                                                                          const std::string& format, std::int32_t count,
                                                                          std::int32_t p1, std::int32_t p2,
                                                                          std::int32_t p3) const {
    const std::string text = messageText(messageId);
    // The format acts as a switch: when it is empty the message is returned as it is, and the
    // numbers are ignored. Otherwise the message text itself is the pattern, not the contents of
    // format.
    if (format.empty()) return text;
    std::vector<mes::Arg> args;
    const std::int32_t values[3] = {p1, p2, p3};
    // The count is held to 0 through 3, so -1 passes no number and 5 passes the three there are.
    for (std::int32_t i = 0; i < std::clamp(count, 0, 3); ++i) args.emplace_back(values[i]);
    return mes::format(text, args);
}

void ZEZ1800_ProgressWindowObject::setMessageFieldInfoMainThreadMode(std::int32_t messageId, const std::string& format,
                                                                     std::int32_t count, std::int32_t p1,
                                                                     std::int32_t p2, std::int32_t p3) {
    if (!pWindow || cancelled()) return;
    // In this layout the message is turned into an information update plus the scanning line, and
    // the message field is left alone. The first number is not used: 1, 2, 2 gives the scanning
    // line the pair 2 and 2.
    if (layoutType == 1 && messageId == kMessageFrames) {
        cf::Dictionary d;
        d.set(kMessageID, kMessageFramesShown);
        d.set(kProgressBar, true);
        d.set(kCancelButton, false);
        d.set(kDetailInfo, true);
        d.set(kDetailInfoSimple, 1);
        setInformationDataMainThreadMode(d);
        setScanningInfoMainThreadMode(static_cast<std::int16_t>(p2), static_cast<std::int16_t>(p3), 1);
        return;
    }
    setMessageFieldText(messageFieldText(messageId, format, count, p1, p2, p3));
}

void ZEZ1800_ProgressWindowObject::setMessageFieldText(const std::optional<std::string>& text) {
    if (!pWindow) return;
    Message1->setHidden(true);
    Message2->setHidden(false);
    // Without a text the second field is still shown, with whatever it held before.
    if (text) Message2->setStringValue(*text);
}

// ---- close and release ----

void ZEZ1800_ProgressWindowObject::closeProgressWindowMainThreadMode() {
    // A window that was created but not shown skips the close and is still released below.
    if (pWindow && showFlg) {
        if (WindowStatus.load() == 2) WindowStatus = 0;
        pWindow->close();
        showFlg = false;
    }
    // A second close ends here, so the release notice is posted at most once for each window.
    if (!pWindow) return;
    // The contents go and the status returns to zero before the post, so an observer finds no
    // window and a neutral status. This also clears the -1 left by a cancel.
    releaseWindowContents();
    WindowStatus = 0;
    ns::NotificationCenter::defaultCenter().post(kEndReleaseProgressWindowPost, sender());
}

// Shared by closing, creating over an old window and the destructor. It posts no release notice of
// its own, which is why creating again does not look like a close to observers.
void ZEZ1800_ProgressWindowObject::releaseWindowContents() {
    mCropSetting.clear();
    if (ProgressInd) {
        // The bar may be animating on a thread of its own, so it is stopped and taken out of its
        // view before the references are dropped.
        ProgressInd->stopAnimation(nullptr);
        ProgressInd->removeFromSuperview();
    }
    mStartAnimationFlg = false;
    if (calibProcWindow) closeCalibrationProcWindowMainThreadMode();
    if (pWindow) {
        if (pWindow->isVisible()) pWindow->orderOut();
        // The delegate points back to this object without owning it. Cutting the link here means a
        // window still held elsewhere cannot call into an object that has gone.
        pWindow->setDelegate(nullptr);
    }
    Message1.reset();
    Message2.reset();
    ProgressText.reset();
    ProgressInd.reset();
    CancelButton.reset();
    Separator1.reset();
    Separator2.reset();
    ScanStLabel.reset();
    ScanStInfo.reset();
    RemainTimeLabel.reset();
    RemainTimeInfo.reset();
    DetailInfoLabel.reset();
    DisclosereButton.reset();
    for (auto& f : mRowLabels) f.reset();
    for (auto& f : mRowValues) f.reset();
    foldItem.reset();
    spreadItem.reset();
    MessageView.reset();
    InfoView.reset();
    DetailView.reset();
    MessageBox.reset();
    InfoBox.reset();
    DetailBox.reset();
    MainView.reset();
    // A null pWindow is what the other methods test before they touch a control, so it must be
    // empty whenever the controls are.
    pWindow.reset();
    showFlg = false;
}
