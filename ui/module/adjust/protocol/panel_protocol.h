// The adjustment panel protocol, once for every floating panel of the advanced mode: the followed
// sets, the Chg/Fix flags per followed panel and the close flag, the become-key and close-request
// algorithms, the error bracket around message 1458, the change notifications, the window level,
// the content states with the zoom button as collapse, and the enable overlay.
//
// Every post of the protocol goes through adjust::post, which keeps a nesting depth: handlers post
// names that make other panels post back, and the chain ends only because every handler clears
// its flags before it posts. A missed clear would recurse until the stack overflows, so a post
// nested deeper than kMaxPostDepth is logged once and dropped (and stops a debug build).
//
// A panel is shared-owned: every observer holds it for the time of its handler, and a release
// asked for while a modal run is up (message 1458 runs inside a synchronous post) waits for the
// next turn of the run loop, so that the handler that showed the message never runs on a panel
// that is gone.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/value.h"
#include "platform/ns/notification_center.h"
#include "platform/ui/panel.h"
#include "platform/ui/window.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/adjust/protocol/crop_values.h"
#include "ui/module/adjust/protocol/names.h"
#include "ui/module/models/scanner_info.h"

namespace adjust {

// ---- the protocol's posts

inline constexpr int kMaxPostDepth = 32;

// Posts on the default centre with the depth guard. Answers false when the post was dropped.
bool post(const char* name, const void* object, cf::Dictionary userInfo = cf::Dictionary::null());
// How many protocol posts are under way on this thread.
int postDepth();
// Sees every protocol post before it is delivered (dropped ones too, with dropped set); one tap.
struct PostRecord {
    std::string name;
    const void* object;
    int depth;  // 1 for a post made outside any other
    bool dropped;
};
void setPostTap(std::function<void(const PostRecord&)> tap);
// Where the guard's line goes (stderr when none), and whether the guard stops the program
// (debug builds do by default).
void setGuardLog(std::function<void(const std::string&)> log);
void setGuardStops(bool stops);

// ---- tables

// The editing panels each panel tracks, in the order its become-key step looks at them.
std::vector<Tag> followedSet(Tag panel, bool olderLayout);

struct FollowFlags {
    std::uint8_t chg = 0;  // the followed panel holds empty or out-of-range text
    std::uint8_t fix = 0;  // the followed panel holds a valid value not yet applied
};

// The content states.
enum ContentState : std::int32_t { kContentOpen = 0, kContentClose = 1, kContentHidden = 2 };

inline constexpr int kLevelWithoutParent = 10;
inline constexpr float kDisabledAlpha = 0.2f;

// The base of the panel classes. The panel is its window's delegate.
class AdjustPanel : public ui::WindowDelegate {
public:
    ~AdjustPanel() override;
    AdjustPanel(const AdjustPanel&) = delete;
    AdjustPanel& operator=(const AdjustPanel&) = delete;

    Tag tag() const { return mTag; }
    const std::vector<Tag>& followed() const { return mFollowed; }
    FollowFlags followFlags(Tag x) const { return mFollow[index(x)]; }
    bool closeOK() const { return mCloseOKFlg != 0; }
    bool needRemakeCropCorrection() const { return mNeedRemakeCropCorrection != 0; }

    // The panel operations of the advanced mode.
    ui::Panel* window() const { return mWindow.get(); }
    bool isVisible() const { return mWindow && mWindow->isVisible(); }
    void setHidden(bool on) { mHiddenFlg = on; }
    bool isHidden() const { return mHiddenFlg != 0; }
    void setHasOpened(bool on) { mHasOpened = on; }
    bool hasOpened() const { return mHasOpened != 0; }
    void setContentState(std::int32_t state);
    std::int32_t getContentState() const { return mContentState; }
    void mainBtnOpenSet() { mMainBtnOpen = 1; }
    void setEnabledAllControl(bool on);
    bool hasDisabledView() const { return mDisabledView != nullptr; }

    // Drops owner's hold on the panel: at once, or on the next run-loop turn while a modal run
    // is up.
    static void release(std::shared_ptr<AdjustPanel>& owner);

    // The window delegate.
    void windowDidBecomeKey(ui::Window*) override;
    bool windowShouldClose(ui::Window*) override;
    bool windowShouldZoom(ui::Window*, const ui::Rect& newFrame) override;
    ui::Size windowWillResize(ui::Window*, const ui::Size& proposedFrameSize) override;

protected:
    AdjustPanel(Tag tag, bool olderLayout, const CropList* cropList, ZEZ1800_CropInfo* templateCrop,
                const ZEZ1800_UIScannerInfo* scannerInfo, ui::Window* parentWindow);

    // What each panel supplies.
    virtual void setMouseDownOnControl(bool on) = 0;
    // The gates "MAIN_CHG_TO_DLG" closes (all of them unless the panel says otherwise).
    virtual void closeGatesForMain() { setMouseDownOnControl(false); }
    // Step 4 of becoming key: what the panel repaints and the repaint requests it posts.
    virtual void repaintOnBecomeKey() {}
    // Step 1 of enabling: the controls' own enabled state; step 3: the tool tips.
    virtual void enableControls(bool on) = 0;
    virtual void setEnabledToolTips() {}

    // The window: set once by the panel's build, which the protocol then finishes (delegate,
    // level, the content heights).
    void adoptWindow(std::shared_ptr<ui::Panel> window);
    bool is1400() const { return mScannerInfo && mScannerInfo->isVer1400Later(); }
    bool is1700() const { return mScannerInfo && mScannerInfo->isVer1700Later(); }

    // Registers the observers every panel has: the followed panels' CHG/VALUE_FIX/FIX_TO_DLG,
    // their and the main side's key bracket, MAIN_CHG/FIX_TO_DLG, CONTROL_SET_YES, CONTROL_YES and
    // the level change.
    void registerProtocolObservers();
    // handler runs with the panel held.
    template <class Panel>
    void observe(const char* name, const void* object, void (Panel::*handler)(const ns::Notification&)) {
        std::weak_ptr<ui::WindowDelegate> weak = weak_from_this();
        ns::NotificationCenter::defaultCenter().addObserver(
            this, name, object, [weak, handler](const ns::Notification& n) {
                if (std::shared_ptr<ui::WindowDelegate> held = weak.lock())
                    (static_cast<Panel*>(held.get())->*handler)(n);
            });
    }
    bool post(const char* name) { return adjust::post(name, this); }

    // The title-bar gate of the panel window.
    void setTitleDown(bool on);

    // Steps 1 to 6 of the error bracket: the key bracket and message 1458, then clearAlert and the
    // window key and front. Step 7 is the caller's.
    void errorBracket(const std::function<void()>& clearAlert);
    // Becoming key, steps 1 and 2, also the start of a close request: a X_MAKEKEY_FROM_Y for the
    // first set Chg flag (all Chg flags cleared), then a X_VALUE_FIX_FROM_Y per set Fix flag.
    bool postMakeKeyForChg();
    void postValueFixRequests();

    // The change notifications: "DialogValueChangePost" and the re-rendering request with
    // "drawHistgram" after it, by the only-if-changed rule on 1700+ models.
    void noteWrite(bool changed);  // after a write that compared its values first
    void postDialogValueChangePostNotification_IsUpdateCropValue(bool isUpdateCropValue);
    void postRemakeCropFromCorrection(bool drawHistgram = true);

    // The protocol's handlers.
    void followedChanging(Tag x);
    void followedValueFix(Tag x);
    void followedFix(Tag x);
    void mainChanging(const ns::Notification&);
    void mainFix(const ns::Notification&);
    void controlSetYes(const ns::Notification&);
    void keyBecomeNo(const ns::Notification&);
    void keyBecomeYes(const ns::Notification&);
    void floatingDialogLevelChange(const ns::Notification&);
    void applyLevel();

    Tag mTag;
    std::vector<Tag> mFollowed;
    std::array<FollowFlags, kEditingTagCount> mFollow{};
    std::uint8_t mCloseOKFlg = 1;
    std::uint8_t mHasOpened = 0;
    std::uint8_t mHiddenFlg = 0;
    std::int32_t mContentState = kContentOpen;
    double mContentHeight_Open = 0, mContentHeight_Close = 0, mContentHeight_Hidden = 0;
    std::uint8_t mNeedRemakeCropCorrection = 0;
    std::uint8_t mMainBtnOpen = 0;
    ui::Window* mParentWindow;
    const CropList* mCropList;
    ZEZ1800_CropInfo* mTemplateCrop;
    const ZEZ1800_UIScannerInfo* mScannerInfo;
    std::shared_ptr<ui::Panel> mWindow;
    std::shared_ptr<DisabledViewC1400> mDisabledView;
};

}  // namespace adjust
