/*
 * Runs the conversation between a panel and the panels it follows. Incoming posts set or clear the
 * Chg and Fix flags per followed panel, together with the close flag and the mouse and title
 * gates; becoming key or a close request then turns the flags into posts back to those panels.
 * Delivery is synchronous, so a handler can re-enter the same panel before the post returns, which
 * is why flags are cleared first and the panel is held during a chain. A panel must be owned by a
 * shared_ptr before adoptWindow and registerProtocolObservers are called.
 */
#include "ui/module/adjust/protocol/panel_protocol.h"

#include <cstdio>
#include <cstdlib>

#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "ui/controls/floating_panels.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/views/image_data_process_panel.h"

namespace adjust {

namespace {

// The tap, the log and the stop switch are shared by the whole program, whereas the nesting depth
// below is kept per thread.
struct Guard {
    std::function<void(const PostRecord&)> tap;
    std::function<void(const std::string&)> log;
#ifdef NDEBUG
    bool stops = false;
#else
    bool stops = true;
#endif
};
Guard& guard() {
    static Guard g;
    return g;
}
// Counts deliveries under way on this thread; a dropped post does not raise it.
thread_local int tDepth = 0;
// Cleared when the outermost post returns, so a later storm gets a line of its own.
thread_local bool tLoggedThisStorm = false;

}  // namespace

bool post(const char* name, const void* object, cf::Dictionary userInfo) {
    Guard& g = guard();
    // With the limit at 32, a post made inside 32 others is dropped, and the tap sees it with
    // depth 33.
    const bool dropped = tDepth >= kMaxPostDepth;
    if (g.tap) g.tap({name, object, tDepth + 1, dropped});
    if (dropped) {
        // One line per storm: the posts after the first drop are its echo.
        if (!tLoggedThisStorm) {
            tLoggedThisStorm = true;
            const std::string line = std::string("QLUIM_10: adjustment panels: posts nested past ") +
                                     std::to_string(kMaxPostDepth) + "; \"" + name + "\" dropped";
            if (g.log) {
                g.log(line);
            } else {
                std::fprintf(stderr, "%s\n", line.c_str());
            }
            // Comes after the line is written, so the name of the dropped post is known before the
            // program stops.
            if (g.stops) std::abort();
        }
        return false;
    }
    ++tDepth;
    ns::NotificationCenter::defaultCenter().post(name, object, std::move(userInfo));
    if (--tDepth == 0) tLoggedThisStorm = false;
    return true;
}

int postDepth() { return tDepth; }
void setPostTap(std::function<void(const PostRecord&)> tap) { guard().tap = std::move(tap); }
void setGuardLog(std::function<void(const std::string&)> log) { guard().log = std::move(log); }
void setGuardStops(bool stops) { guard().stops = stops; }

// The order is a priority: postMakeKeyForChg serves only the first panel whose Chg flag is set.
// The older layout leaves Color out of the sets of ToneBC, Hist, Curve and Final, and Threshold
// and Main follow nobody.
std::vector<Tag> followedSet(Tag panel, bool olderLayout) {
    switch (panel) {
    case Tag::Color: return {Tag::ToneBC, Tag::Hist};
    case Tag::ToneBC: return olderLayout ? std::vector<Tag>{Tag::Hist} : std::vector<Tag>{Tag::Color, Tag::Hist};
    case Tag::Hist: return olderLayout ? std::vector<Tag>{Tag::ToneBC} : std::vector<Tag>{Tag::Color, Tag::ToneBC};
    case Tag::Curve:
    case Tag::Final:
        return olderLayout ? std::vector<Tag>{Tag::ToneBC, Tag::Hist}
                           : std::vector<Tag>{Tag::Color, Tag::ToneBC, Tag::Hist};
    case Tag::Info: return {Tag::Color, Tag::ToneBC, Tag::Hist, Tag::Threshold};
    case Tag::Threshold:
    case Tag::Main: break;
    }
    return {};
}

AdjustPanel::AdjustPanel(Tag tag, bool olderLayout, const CropList* cropList, ZEZ1800_CropInfo* templateCrop,
                         const ZEZ1800_UIScannerInfo* scannerInfo, ui::Window* parentWindow)
    : mTag(tag), mFollowed(followedSet(tag, olderLayout)), mParentWindow(parentWindow), mCropList(cropList),
      mTemplateCrop(templateCrop), mScannerInfo(scannerInfo) {}

// The observers are registered under this address and must go with it. The window may have other
// holders, so it is detached from the delegate and taken off the screen.
AdjustPanel::~AdjustPanel() {
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    if (mWindow) {
        mWindow->setDelegate(nullptr);
        mWindow->orderOut();
    }
}

void AdjustPanel::release(std::shared_ptr<AdjustPanel>& owner) {
    if (!owner) return;
    if (ui::App().modalWindow() == nullptr) {
        owner.reset();
        return;
    }
    // The default mode waits while the modal run is up: the handler that runs it still uses the panel.
    std::shared_ptr<AdjustPanel> held = std::move(owner);
    // The call does not wait. The closure's copy keeps the panel alive until it runs, while owner
    // is already empty on return.
    ns::MainThread::performOnMainThread([held]() mutable { held.reset(); }, false, ns::kDefaultRunLoopMode);
}

void AdjustPanel::adoptWindow(std::shared_ptr<ui::Panel> window) {
    mWindow = std::move(window);
    mWindow->setDelegate(std::static_pointer_cast<ui::WindowDelegate>(shared_from_this()));
    applyLevel();
    const double h = mWindow->contentRectForFrameRect(mWindow->frame()).size.height;
    // Open and closed start with the same measured height, so only the hidden state, with height
    // 0, changes the window's size unless a panel sets other heights.
    mContentHeight_Open = h;
    mContentHeight_Close = h;
    mContentHeight_Hidden = 0;
}

// Must not run in a constructor: weak_from_this would be empty there, and the handlers would never
// find their panel.
void AdjustPanel::registerProtocolObservers() {
    for (Tag x : mFollowed) {
        const EditingNames& n = names(x);
        std::weak_ptr<ui::WindowDelegate> weak = weak_from_this();
        auto& center = ns::NotificationCenter::defaultCenter();
        // Binds the followed tag to the handler, since the notification is not asked who sent it.
        // One method thus serves all followed panels.
        const auto on = [weak, x](void (AdjustPanel::*fn)(Tag)) {
            return [weak, x, fn](const ns::Notification&) {
                if (auto held = weak.lock()) (static_cast<AdjustPanel*>(held.get())->*fn)(x);
            };
        };
        center.addObserver(this, n.chgToDlg, nullptr, on(&AdjustPanel::followedChanging));
        center.addObserver(this, n.valueFix, nullptr, on(&AdjustPanel::followedValueFix));
        center.addObserver(this, n.fixToDlg, nullptr, on(&AdjustPanel::followedFix));
        observe(n.dlgNotKey, nullptr, &AdjustPanel::keyBecomeNo);
        observe(n.dlgBecomeKey, nullptr, &AdjustPanel::keyBecomeYes);
    }
    observe(kDlgNotKeyFromMain, nullptr, &AdjustPanel::keyBecomeNo);
    observe(kDlgBecomeKeyFromMain, nullptr, &AdjustPanel::keyBecomeYes);
    observe(kMainChgToDlg, nullptr, &AdjustPanel::mainChanging);
    observe(kMainFixToDlg, nullptr, &AdjustPanel::mainFix);
    observe(kControlSetYes, nullptr, &AdjustPanel::controlSetYes);
    observe(kControlYes, nullptr, &AdjustPanel::controlSetYes);
    observe(kFloatingDialogLevelChangePost, nullptr, &AdjustPanel::floatingDialogLevelChange);
}

void AdjustPanel::setTitleDown(bool on) {
    // Either window class may be in use, and they are tried in turn. Another class or a missing
    // window is left alone.
    if (auto* p = dynamic_cast<ZEZ1800_ImageDataProcessPanel*>(mWindow.get())) {
        p->setTitleDownOnOff(on);
    } else if (auto* q = dynamic_cast<InfoDlgPanelC1400*>(mWindow.get())) {
        q->setTitleDownOnOff(on);
    }
}

// ---- handlers of the followed panels and the main side

void AdjustPanel::followedChanging(Tag x) {
    // Chg and Fix exclude each other: each handler overwrites the pair, so an older Fix cannot
    // outlive newly invalid text.
    mFollow[index(x)] = {1, 0};
    mCloseOKFlg = 0;
    setMouseDownOnControl(false);
    setTitleDown(false);
}

void AdjustPanel::followedValueFix(Tag x) {
    mFollow[index(x)] = {0, 1};
    // A valid value permits closing again, but the title gate stays shut until the value is
    // applied and followedFix runs.
    mCloseOKFlg = 1;
    setMouseDownOnControl(true);
    setTitleDown(false);
}

void AdjustPanel::followedFix(Tag x) {
    // Leaves the close flag and the mouse gate as they stand; followedValueFix or controlSetYes
    // reopens those.
    mFollow[index(x)] = {0, 0};
    setTitleDown(true);
}

void AdjustPanel::mainChanging(const ns::Notification&) {
    mCloseOKFlg = 0;
    setTitleDown(false);
    closeGatesForMain();
}

void AdjustPanel::mainFix(const ns::Notification&) { setTitleDown(true); }

void AdjustPanel::controlSetYes(const ns::Notification&) {
    mCloseOKFlg = 1;
    setMouseDownOnControl(true);
}

void AdjustPanel::keyBecomeNo(const ns::Notification&) {
    if (mWindow) mWindow->setBecomesKeyOnlyIfNeeded(true);
}

void AdjustPanel::keyBecomeYes(const ns::Notification&) {
    if (mWindow) mWindow->setBecomesKeyOnlyIfNeeded(false);
}

void AdjustPanel::floatingDialogLevelChange(const ns::Notification&) { applyLevel(); }

void AdjustPanel::applyLevel() {
    // One level above the parent, so a parent at 3 puts the panel at 4. It is computed anew at
    // each level change.
    if (mWindow) mWindow->setLevel(mParentWindow ? mParentWindow->level() + 1 : kLevelWithoutParent);
}

// ---- becoming key and the close request

bool AdjustPanel::postMakeKeyForChg() {
    for (Tag x : mFollowed) {
        if (!mFollow[index(x)].chg) continue;
        // All flags go before the post, because the answer can re-enter this panel. If Info holds
        // Chg for ToneBC and Hist, only "TONEBC_MAKEKEY_FROM_INFO" is posted and the Hist flag is
        // dropped.
        for (FollowFlags& f : mFollow) f.chg = 0;
        post(makeKeyFrom(x, mTag));
        return true;
    }
    return false;
}

void AdjustPanel::postValueFixRequests() {
    for (Tag x : mFollowed) {
        if (!mFollow[index(x)].fix) continue;
        // Cleared before the post for the same reason, but one at a time, so each followed panel
        // with a pending value gets its own request.
        mFollow[index(x)].fix = 0;
        post(valueFixFrom(x, mTag));
    }
}

void AdjustPanel::windowDidBecomeKey(ui::Window*) {
    // A handler of the posts below may drop the last outside owner; this hold keeps the panel
    // alive until the method ends.
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    postMakeKeyForChg();
    postValueFixRequests();
    post(kMainMakeKeyFromDlg);
    repaintOnBecomeKey();
}

bool AdjustPanel::windowShouldClose(ui::Window*) {
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    // Runs before the close flag is read, as the answers to these requests may change it.
    postValueFixRequests();
    if (mCloseOKFlg) return true;
    // Set before the posts so that a handler can still clear it. If none does, this request is
    // refused and the next one succeeds.
    mCloseOKFlg = 1;
    if (postMakeKeyForChg()) post(kControlSetYes);
    post(kMainMakeKeyFromDlg);
    return false;
}

// ---- the error bracket

void AdjustPanel::errorBracket(const std::function<void()>& clearAlert) {
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    // The tag must be that of an editing panel, as names has no row for the others. The posts are
    // nested in pairs around the message, which is why the closing ones come in reverse order.
    post(names(mTag).dlgNotKey);
    post(kShowErrorFromDlg);
    MES_ShowMessageMainThreadMode(kMessageValueOutOfRange);
    post(kCloseErrorFromDlg);
    post(names(mTag).dlgBecomeKey);
    if (clearAlert) clearAlert();
    if (mWindow) mWindow->makeKeyAndOrderFront();
}

// ---- change notifications

void AdjustPanel::noteWrite(bool changed) {
    // Models before 1700 record nothing here; for them postRemakeCropFromCorrection does not
    // consult the flag.
    if (is1700() && changed) {
        postDialogValueChangePostNotification_IsUpdateCropValue(true);
        mNeedRemakeCropCorrection = 1;
    }
}

void AdjustPanel::postDialogValueChangePostNotification_IsUpdateCropValue(bool isUpdateCropValue) {
    if (is1700() && !isUpdateCropValue) return;
    post(kDialogValueChangePost);
}

void AdjustPanel::postRemakeCropFromCorrection(bool drawHistgram) {
    if (is1700()) {
        if (!mNeedRemakeCropCorrection) return;
        // Consumes the mark set by noteWrite, so one change gives one request even if a handler
        // calls back.
        mNeedRemakeCropCorrection = 0;
    }
    cf::Dictionary info;
    info.set(kModule, cf::Value(kUpdateImageSetSelectByPreview));
    // Qualified because the member post hides the namespace function and takes no user info.
    adjust::post(kRemakeCropFromCorrectionDlgPost, this, info);
    if (drawHistgram) post(kDrawHistgram);
}

// ---- window rules

void AdjustPanel::setContentState(std::int32_t state) {
    mContentState = state;
    if (!mWindow) return;
    const double height = state == kContentHidden  ? mContentHeight_Hidden
                          : state == kContentClose ? mContentHeight_Close
                                                   : mContentHeight_Open;
    const ui::Rect old = mWindow->frame();
    ui::Rect content = mWindow->contentRectForFrameRect(old);
    content.size.height = height;
    ui::Rect frame = mWindow->frameRectForContentRect(content);
    frame.origin.x = old.origin.x;
    // The origin is at the bottom, so it moves to keep the top edge still. A frame at y 100 with
    // height 300 that shrinks to 60 lands at y 340, and its top stays at 400.
    frame.origin.y = old.origin.y + old.size.height - frame.size.height;
    mWindow->setFrame(frame, true);
    mWindow->display();
}

bool AdjustPanel::windowShouldZoom(ui::Window*, const ui::Rect&) {
    if (is1400()) setContentState(mContentState == kContentHidden ? kContentOpen : kContentHidden);
    // The standard zoom is always refused; on 1400 and later the button only toggles the content.
    // A closed state also goes to hidden first.
    return false;
}

// Answering the current size cancels a resize by the user.
ui::Size AdjustPanel::windowWillResize(ui::Window* w, const ui::Size&) { return w->frame().size; }

void AdjustPanel::setEnabledAllControl(bool on) {
    enableControls(on);
    ui::View* content = mWindow ? mWindow->contentView() : nullptr;
    // The test for an existing overlay keeps repeated disabling from stacking several, so one
    // enable removes it.
    if (!on && !mDisabledView && content) {
        mDisabledView = std::make_shared<DisabledViewC1400>(content->bounds());
        mDisabledView->setAlphaComponent(kDisabledAlpha);
        content->addSubview(mDisabledView);
    } else if (on && mDisabledView) {
        mDisabledView->removeFromSuperview();
        mDisabledView.reset();
    }
    setEnabledToolTips();
    if (content) content->setNeedsDisplay(true);
    if (mWindow) mWindow->setBecomesKeyOnlyIfNeeded(!on);
    if (auto* p = dynamic_cast<ZEZ1800_ImageDataProcessPanel*>(mWindow.get())) {
        p->setEnabled(on);
    } else if (auto* q = dynamic_cast<InfoDlgPanelC1400*>(mWindow.get())) {
        q->setEnabled(on);
    }
}

}  // namespace adjust
