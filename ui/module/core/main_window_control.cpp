// The main window of the module: building it, showing and closing it, changing tabs with their
// leave rules, the window delegate, activation and open-panel levels, and select-all.
#include <algorithm>
#include <string>

#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/event.h"
#include "platform/ui/text_field.h"
#include "ui/controls/display_manager.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/module_names.h"
#include "ui/module/base/unit_helpers.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/core/user_interface_module.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/scantime_windows.h"
#include "ui/module/views/interim_widgets.h"
#include "ui/module/views/main_window.h"

using Module = ZEZ1800_UserInterfaceModuleObject;
using namespace uim::names;

namespace {
// Height of the window content that the preview frame leaves free when the multi-scan tab is left.
// Content 800 high gives a frame of 720, the height the frame is first built with.
constexpr double kMultiScanPreviewInset = 80;

// The tabs add tab items of their own (addTab): each one's view and label move into the
// widget's item of its mode, found by the item's identifier.
void placeInterimTab(ZEZ1800_UI_TabView& widget, const std::string& identifier, const std::string& label,
                     const std::shared_ptr<ui::View>& content, const ui::Rect& rect) {
    if (identifier == "Standard") {
        widget.setStandardTabViewLabel(label);
        if (content) widget.setStandardTabViewItem(content, rect);
    } else if (identifier == "Extend") {
        widget.setExtendTabViewLabel(label);
        if (content) widget.setExtendTabViewItem(content, rect);
    } else {
        widget.setMultiScanTabViewLabel(label);
        if (content) widget.setMultiScanTabViewItem(content, rect);
    }
}

// Must agree with placeInterimTab: an identifier that is neither Standard nor Extend belongs to
// the multi-scan item in both. If they differed, a view would get its rectangle from another tab.
int ownIndexOf(const std::string& identifier) { return identifier == "Standard" ? 0 : identifier == "Extend" ? 1 : 2; }

void adoptInterimTabs(ZEZ1800_UI_TabView& widget) {
    ui::TabView* tabs = widget.getTabView().get();
    const int own = 3;
    // Removing an item moves the next one into its place, so the loop reads the same index until
    // just the widget's own three items remain.
    while (tabs->numberOfTabViewItems() > own) {
        ui::TabViewItem* added = tabs->tabViewItemAtIndex(own);
        // The shared pointer keeps the view alive once its item is gone. Label and identifier are
        // copied for the same reason, before the removal, as the item may not outlive it.
        const std::shared_ptr<ui::View> content = added->view() ? added->view()->sharedView() : nullptr;
        const std::string label = added->label();
        const std::string identifier = added->identifier();
        tabs->removeTabViewItem(added);
        if (content) content->setAutoresizingMask(ui::ViewWidthSizable | ui::ViewHeightSizable);
        placeInterimTab(widget, identifier, label, content,
                        tabs->tabViewItemAtIndex(ownIndexOf(identifier))->view()->bounds());
    }
}
}  // namespace

// ---- Building ----

void Module::setUIInitSetting_CreateMainWindow(const std::shared_ptr<ZEZ1800_UIScannerInfo>& info) {
    // 1.
    mStandardMode = std::make_shared<ZEZ1800_StandardMode>();
    mExtendMode = std::make_shared<ZEZ1800_ExtendMode>();
    mMultiMode = std::make_shared<ZEZ1800_MultiScanMode>();
    for (ZEZ1800_BaseScanMode* m : {static_cast<ZEZ1800_BaseScanMode*>(mStandardMode.get()),
                                    static_cast<ZEZ1800_BaseScanMode*>(mExtendMode.get())}) {
        m->setUIMObject(this);
        m->setQLLocalizedString(mLSobj);
        m->setMainWindow(mMainWindow);
    }
    mMultiMode->setUIMObject(this);
    mMultiMode->setQLLocalizedString(mLSobj);
    mMultiMode->setMainWindow(mMainWindow);
    mExtendMode->setConnectFAU(mConnectFAU);
    mStandardMode->setConnectFAU(mConnectFAU);
    mMultiMode->setConnectFAU(mConnectFAU);
    mStandardMode->setScannerInfo(info);
    mExtendMode->setScannerInfo(info);
    mMultiMode->setScannerInfo(info);

    // 2.
    mTabView = std::make_shared<ZEZ1800_UI_TabView>();
    // Without scanner info the window is laid out as for an older scanner.
    const bool ver1400 = info && info->isVer1400Later();
    if (ver1400) {
        ui::Rect frame = mTabView->getTabView()->frame();
        // Makes room for the button row under the tabs. Lowering the height and raising the origin
        // by the same 40 keeps the top edge in place: y 10 and height 780 become y 50 and height
        // 740, both ending at 790.
        frame.size.height -= 40;
        frame.origin.y += 40;
        mTabView->getTabView()->setFrame(frame);
    }
    // shared_from_this() needs a module that a shared pointer already owns, so this building step
    // cannot run from the constructor. The cast is needed because the pointer comes back as the
    // delegate's base type.
    mTabView->setDelegate(std::static_pointer_cast<Module>(shared_from_this()));
    mMainWindow->addWindowItem(mTabView->getTabView());

    // 3.
    mPreferenceBtn = std::make_shared<ZEZ1800_UI_PushButton>();
    mPreferenceBtn->setPushBTActionPostNtf(kPreferenceButtonPost);
    mPreferenceBtn->setPushBTRect(10, 10, 163, 32);
    mPreferenceBtn->setPushBTTitle(text(kPreferenceTitle));
    mCloseWindowBtn = std::make_shared<ZEZ1800_UI_PushButton>();
    mCloseWindowBtn->setPushBTActionPostNtf(kCloseMainWindowButtonPost);
    mCloseWindowBtn->setPushBTRect(167, 10, 163, 32);
    mCloseWindowBtn->setPushBTTitle(text(kCloseTitle));
    // Read after the adjustment above. The button row takes its left edge and width from the tabs
    // and so lines up with them.
    const ui::Rect tabFrame = mTabView->getTabView()->frame();
    mButtonView = std::make_shared<NoFocusViewC1400>(ui::Rect(tabFrame.origin.x, 0, tabFrame.size.width, 45));
    // The left margin is the flexible one, so the row stays with the right edge when the window is
    // widened.
    mButtonView->setAutoresizingMask(ui::ViewMinXMargin);
    // On older scanners the two buttons are still created and handed to the tabs below, but this
    // row is not put into the window.
    if (ver1400) {
        mButtonView->addSubview(mPreferenceBtn->getPushBT());
        mButtonView->addSubview(mCloseWindowBtn->getPushBT());
        mMainWindow->addWindowItem(mButtonView);
    }
    for (ZEZ1800_BaseScanMode* m : {static_cast<ZEZ1800_BaseScanMode*>(mStandardMode.get()),
                                    static_cast<ZEZ1800_BaseScanMode*>(mExtendMode.get())}) {
        // The tabs receive the shared buttons before their items are created in the next step.
        m->setCloseMainWindowButton(mCloseWindowBtn);
        m->setPreferenceButton(mPreferenceBtn);
    }
    mMultiMode->setCloseMainWindowButton(mCloseWindowBtn);
    mMultiMode->setPreferenceButton(mPreferenceBtn);

    // 4.
    mStandardMode->createStandardItem(mTabView);
    mExtendMode->createExtendItem(mTabView);
    mMultiMode->createMultiScanItem(mTabView);
    // Has to follow the creation of all three tabs, as it moves the items they have appended
    // behind the widget's own.
    adoptInterimTabs(*mTabView);

    // 5. and 6.
    setUIInitSetting_CreateToolBarItem();
    setUIInitSetting_CreatePreviewAreaItem();

    // 7.
    mToneBCChgFlg = mThresholdChgFlg = mHistChgFlg = mColorBlcChgFlg = false;
    mZooomBtnFlg = false;
    mTabChanging = false;
    observe(kZoomBtnOn, nullptr, &Module::zoomBtnOn);
    observe(kShowModalDialogFolderOpen, nullptr, &Module::openPanelShown);
    observe(kShowModalDialogSoundOpen, nullptr, &Module::openPanelShown);
    observe(kCloseModalDialogFolderOpen, nullptr, &Module::openPanelClosed);
    observe(kCloseModalDialogSoundOpen, nullptr, &Module::openPanelClosed);
    // Bound to this one button as sender, so the same notification from another object does not
    // close the window. The button must therefore exist before this line.
    observe(kCloseMainWindowButtonPost, mCloseWindowBtn->getPushBT().get(), &Module::closeMainWindowButton);
    registerMainWindowServices();
}

void Module::setUIInitSetting_CreateToolBarItem() {
    // Uses the member and not the info given to the main building method, so mScannerInfo has to
    // be set before the window is built.
    mToolbar = std::make_shared<ZEZ1800_Toolbar>(mScannerInfo);
    auto toolView = std::make_shared<ZEZ1800_UI_ToolbarView>();
    toolView->setToolViewRect(5, 737, 455, 60);
    mToolbar->setToolbarView(toolView);
    mMainWindow->addWindowItem(toolView->getToolView());
    // The three tabs put their items into one shared toolbar; setUIMode() is told the mode
    // whenever the tab changes.
    mStandardMode->createToolBarItem(mToolbar);
    mExtendMode->createToolBarItem(mToolbar);
    mMultiMode->createToolBarItem(mToolbar);
    for (int i = 0; i < 5; ++i) {
        auto separator = std::make_shared<ZEZ1800_UI_Separator>();
        separator->setRect(ui::Rect(0, 0, 5, 25));
        mToolbar->setHorizontalSeparator(i, separator);
        toolView->setItem(separator->getSeparator());
    }
    auto line = std::make_shared<ZEZ1800_UI_Separator>();
    line->setRect(ui::Rect(0, 0, 455, 5));
    line->getSeparator()->setAutoresizingMask(ui::ViewWidthSizable);
    mToolbar->setVerticalSeparator1(line);
    toolView->setItem(line->getSeparator());
    mToolbar->getScanInfoDialog()->setParentWindow(mMainWindow->getWindow().get());
}

// All three tabs build their previews inside this one frame. That is why showing the window and
// changing tabs hide the preview of the tab that is not in use.
void Module::setUIInitSetting_CreatePreviewAreaItem() {
    mPreviewFrame = std::make_shared<ZEZ1800_UI_PreviewFrame>();
    mPreviewFrame->setFrameViewRect(10, 10, 450, 720);
    mMainWindow->addWindowItem(mPreviewFrame->getFrameView());
    mStandardMode->createPreviewAreaItem(mPreviewFrame);
    mExtendMode->createPreviewAreaItem(mPreviewFrame);
    mMultiMode->createPreviewAreaItem(mPreviewFrame);
}

// ---- Showing ----

void Module::showMainWindowMainThreadMode() {
    // Nothing can be shown until the building method has made the tabs; the toolbar and tab view
    // used below come from the same method.
    if (!mMainWindow || !mStandardMode) return;
    ZEZ1800_MainWindow* window = mMainWindow->getWindow().get();
    // 1.
    mCallBackUpToSM = true;
    // Guards against registering twice when the window is shown again without a close in between,
    // which would run the handlers twice. Closing removes the observers and clears the flag.
    if (!mObservingApplication) {
        observe(ui::kApplicationDidBecomeActiveNotification, nullptr, &Module::applicationNotification);
        observe(ui::kApplicationWillResignActiveNotification, nullptr, &Module::applicationNotification);
        observe(ui::kApplicationDidUpdateNotification, nullptr, &Module::applicationNotification);
        mObservingApplication = true;
    }
    // 2.
    const ui::Rect first = mMainWindow->getFirstRect();
    // A first rectangle with no width or height leaves the window's frame as it is.
    if (first.size.width > 0 && first.size.height > 0) window->setFrame(first, false);
    mToolbar->setUIMode(mMode);
    // While the window is still hidden, the delegate methods let this selection through without a
    // message and do no showing work. The switch below does that work instead.
    mTabView->selectTabViewItemAtIndex(mMode);
    // 3.
    ZEZ1800_BaseScanMode* before =
        mBeforeMode == 1 ? static_cast<ZEZ1800_BaseScanMode*>(mExtendMode.get()) : mStandardMode.get();
    switch (mMode) {
    case 0:
        mExtendMode->setPreviewViewHidden(true);
        mMultiMode->hiddenTab();
        mStandardMode->willShowWindow();
        break;
    case 1:
        mStandardMode->setPreviewViewHidden(true);
        mMultiMode->hiddenTab();
        mExtendMode->willShowWindow();
        break;
    default:
        // The multi-scan tab is opened over the tab used before it. Both previews are hidden
        // first, then the earlier tab is prepared, chosen by mBeforeMode: 1 for the extended tab,
        // anything else for the standard one.
        mStandardMode->setPreviewViewHidden(true);
        mExtendMode->setPreviewViewHidden(true);
        before->willShowWindow();
        mMultiMode->showTab();
        break;
    }
    // 4.
    window->makeKeyAndOrderFront();
    // 5.
    if (mMode == 0)
        mStandardMode->didShowWindow(true);
    else if (mMode == 1)
        mExtendMode->didShowWindow(true);
    else
        before->didShowWindow(false);
}

// ---- Closing ----

void Module::takeLock(UIM_Lock* lock, std::vector<UIM_Lock*>& taken) {
    if (!lock) return;
    // Records just the locks gained here, so the release at the end of closing leaves alone those
    // that an outer call on this thread still holds.
    if (lock->lock()) taken.push_back(lock);
}

void Module::closeMainWindowMainThreadMode() {
    if (!mMainWindow) return;
    // 1. A lock this thread already holds (a close from inside a message) is skipped, not waited for.
    // The message functions take end-scan before message: the close takes the two as one, so
    // that neither order waits for the other's second lock.
    std::vector<UIM_Lock*> taken;
    takeLock(mScanResultLock.get(), taken);
    takeLock(mCloseSelectLock.get(), taken);
    for (UIM_Lock* lock : UIM_Lock::lockBoth(mMessageLock.get(), mEndScanLock.get())) taken.push_back(lock);
    // 2.
    ZEZ1800_MainWindow* window = mMainWindow->getWindow().get();
    // Set before the rest of the closing: appDidUpdate() looks at this flag and stops answering
    // the select-all key.
    window->setCloseFlg(true);
    if (mObservingApplication) {
        // Each observer is removed by name with no sender, the way it was registered. With the
        // flag cleared, the next show registers them again.
        auto& center = ns::NotificationCenter::defaultCenter();
        center.removeObserver(this, ui::kApplicationDidBecomeActiveNotification, nullptr);
        center.removeObserver(this, ui::kApplicationWillResignActiveNotification, nullptr);
        center.removeObserver(this, ui::kApplicationDidUpdateNotification, nullptr);
        mObservingApplication = false;
    }
    stopScanSound();
    // 3.
    if (ZEZ1800_BaseScanMode* owner = previewOwnerMode()) owner->willCloseWindow();
    // 4.
    saveSettingFiles();
    // 5.
    if (mMode == 0 && mStandardMode) mStandardMode->closeWindow();
    if (mMode == 1 && mExtendMode) mExtendMode->closeWindow();
    // Takes the window off the screen but keeps the object, so that it can be shown again without
    // rebuilding.
    window->orderOut();
    // 6.
    for (UIM_Lock* lock : taken) lock->unlock();
}

// ---- Tabs ----

bool Module::shouldSelectTabViewItem(ui::TabView* tabView, ui::TabViewItem* item) {
    // One change at a time. The flag is raised below, dropped here on a refusal, and after an
    // allowed change stays up until didSelectTabViewItem() or multiCropReset() drops it.
    if (mTabChanging) return false;
    if (!mMainWindow) return true;
    ZEZ1800_MainWindow* window = mMainWindow->getWindow().get();
    // Hidden (a tab restored at start): allowed without a message, and without the flag that only
    // the visible path clears.
    if (!window->isVisible()) return true;
    // Raised before any question is asked, because a message runs its own event loop in which the
    // user could pick another tab.
    mTabChanging = true;
    if (window->isEnabledSystemBtn()) {
        // The item's position doubles as the mode number: 0 standard, 1 extended, 2 multi-scan.
        mNextMode = tabView ? tabView->indexOfTabViewItem(item) : 0;
        bool allow = false;
        switch (mMode) {
        case 0: allow = changeFromStandardMode(mNextMode); break;
        case 1: allow = changeFromExtendMode(mNextMode); break;
        case 2: allow = changeFromMultiScanMode(mNextMode); break;
        default: break;
        }
        // Returns with the flag still up on purpose: the change is under way and ends in the
        // did-select step.
        if (allow) return true;
    }
    mTabChanging = false;
    return false;
}

void Module::willSelectTabViewItem(ui::TabView* tabView, ui::TabViewItem* item) {
    // With a hidden window, showMainWindowMainThreadMode() sets the mode and shows the tab itself.
    if (!mMainWindow || !mMainWindow->getWindow()->isVisible()) return;
    // Without a tab view, the target stored by the should-select step is used.
    mMode = tabView ? tabView->indexOfTabViewItem(item) : mNextMode;
    if (mToolbar) mToolbar->setUIMode(mMode);
    if (mMode == 2 && mMultiMode) mMultiMode->showTab();
    if (ZEZ1800_BaseScanMode* m = currentMode()) m->showTab();
}

void Module::didSelectTabViewItem(ui::TabView*, ui::TabViewItem*) {
    if (!mMainWindow || !mMainWindow->getWindow()->isVisible()) return;
    if (mMode == 2 && mMultiMode) mMultiMode->didShowTabView();
    if (ZEZ1800_BaseScanMode* m = currentMode()) m->didShowTabView();
    // Going from the extended tab to multi-scan is finished on a later turn of the run loop. The
    // method returns with mTabChanging still true, so further tab clicks are refused until then.
    if (mMode == 2 && mBeforeMode == 1) {
        // The delayed call holds a weak pointer: it neither keeps the module alive nor touches one
        // that has gone by then.
        std::weak_ptr<ui::WindowDelegate> weak = weak_from_this();
        ns::performAfterDelay(
            [weak] {
                if (auto self = weak.lock()) static_cast<Module*>(self.get())->multiCropReset();
            },
            0);
        return;
    }
    mTabChanging = false;
}

void Module::multiCropReset() {
    // The mode is set back to the extended tab for the length of this call, so that code reading
    // mMode during it sees the tab being left. It must be 2 again before the next tab change is
    // let in.
    mMode = 1;
    if (mExtendMode) mExtendMode->didChangeToMultiScanMode();
    mMode = 2;
    mTabChanging = false;
}

// The confirmation of a tab change: 1 goes on, 0 refuses. The check-box form can stop asking.
bool Module::askChangeTab(std::int32_t messageId, ZEZ1800_BaseScanMode* framing, bool withBox) {
    // Opens the tab's modal state for either kind of message; closeModalDialog() below must be
    // reached on both paths to end it.
    framing->showModalDialog();
    std::int32_t answer = 0;
    if (withBox) {
        const auto dialog = ZEZ1800_CheckBoxDialog::initWithMessageID(std::to_string(messageId), kMessageTable, 1);
        answer = dialog->runModal();
        // The wish to stop asking counts only together with a yes. Ticking the box and then
        // refusing the change leaves the question on, and once off it is off for changes from both
        // tabs.
        if (answer == 1 && dialog->isChecked()) mShowChangeTabMsg = false;
    } else {
        answer = MES_ShowMessageMainThreadMode(messageId);
    }
    framing->closeModalDialog();
    // The message took the keyboard focus, so the main window is made key again whatever the
    // answer was.
    if (mMainWindow) mMainWindow->getWindow()->makeKeyWindow();
    return answer != 0;
}

bool Module::changeFromStandardMode(std::int32_t target) {
    const auto& info = mScannerInfo;
    // Later scanners ask before both changes, while those from 1300 up to 1500 ask just on the way
    // to the extended tab. Without scanner info there is no question.
    const bool asks = info && (info->isVer1500Later() || (info->isVer1300Later() && target == 1));
    if (asks && mShowChangeTabMsg) {
        const std::int32_t id =
            target == 2 && mStandardMode->getHasPreview() ? kMessageChangeTabWithPreview : kMessageChangeTab;
        if (!askChangeTab(id, mStandardMode.get(), true)) return false;
    }
    if (target == 1) {
        // The preview is hidden and the extended tab receives this tab's data before the change
        // itself is decided by willChangeToExtendMode().
        mStandardMode->setPreviewViewHidden(true);
        mExtendMode->setStandardModeData(mStandardMode.get());
        return mStandardMode->willChangeToExtendMode();
    }
    if (target == 2) {
        // Remembered for three later uses: which tab is prepared when the window opens on
        // multi-scan, whether multiCropReset() runs, and whether data must be passed on when
        // multi-scan is left.
        mBeforeMode = 0;
        const bool allow = mStandardMode->willChangeToMultiScanMode();
        alignInputSource(mStandardMode.get(), mMultiMode.get());
        return allow;
    }
    // Reached for a target other than 1 or 2, including the standard tab itself; there is nothing
    // to change to, so the selection is refused.
    return false;
}

bool Module::changeFromExtendMode(std::int32_t target) {
    // Comes before any question: a text field that fails its check keeps the user on this tab, and
    // nothing has been handed over yet.
    if (!mExtendMode->checkAndEnterTextField()) return false;
    const auto& info = mScannerInfo;
    // Going back to the standard tab asks on any scanner, going to multi-scan just from 1500 on.
    const bool asks = info && (info->isVer1500Later() || target == 0);
    if (asks && mShowChangeTabMsg) {
        // The message about the preview is used for the standard tab only outside film mode and
        // with a selected paper size other than 0. For multi-scan, having a preview is enough.
        const bool withPreview = (target == 2 && mExtendMode->getHasPreview()) ||
                                 (target == 0 && !mExtendMode->isFilmMode() && mExtendMode->getHasPreview() &&
                                  mExtendMode->getSelectedPaperSize() != 0);
        const std::int32_t id = withPreview ? kMessageChangeTabWithPreview : kMessageChangeTab;
        if (!askChangeTab(id, mExtendMode.get(), info->isVer1300Later())) return false;
    }
    if (target == 0) {
        mExtendMode->setPreviewViewHidden(true);
        mStandardMode->setExtendModeData(mExtendMode.get());
        return mExtendMode->willChangeToStandardMode();
    }
    if (target == 2) {
        // With 1 stored here, the did-select step schedules multiCropReset() instead of ending the
        // change at once.
        mBeforeMode = 1;
        const bool allow = mExtendMode->willChangeToMultiScanMode();
        alignInputSource(mExtendMode.get(), mMultiMode.get());
        return allow;
    }
    return true;
}

bool Module::changeFromMultiScanMode(std::int32_t target) {
    bool allow = true;
    if (target == 0) {
        // Data moves only if the target is not the tab that multi-scan was entered from. Standard,
        // multi-scan, extended passes the standard data on; standard, multi-scan, standard finds
        // its data in place and just takes over the input source.
        if (mBeforeMode == 1) {
            mStandardMode->setExtendModeData(mExtendMode.get());
            allow = mExtendMode->willChangeToStandardMode();
        }
        alignInputSource(mMultiMode.get(), mStandardMode.get());
    } else if (target == 1) {
        if (mBeforeMode == 0) {
            mExtendMode->setStandardModeData(mStandardMode.get());
            allow = mStandardMode->willChangeToExtendMode();
        }
        alignInputSource(mMultiMode.get(), mExtendMode.get());
    }
    // hiddenTab() stands first so that it runs even if the change has already been refused; the
    // other order would skip it.
    allow = mMultiMode->hiddenTab() && allow;
    ZEZ1800_MainWindow* window = mMainWindow->getWindow().get();
    const ui::Size content = window->contentView()->frame().size;
    const double tabWidth = mTabView->getTabView()->frame().size.width;
    // The frame and the toolbar are fitted to the room left of the tabs. With content 900 wide and
    // tabs 430 wide, the frame gets 460 from x 10 and the toolbar 465 from x 5, so both end at
    // 470, where the tabs begin.
    mPreviewFrame->setFrameViewRect(10, 10, content.width - (tabWidth + 10), content.height - kMultiScanPreviewInset);
    mToolbar->setToolViewWidth(content.width - (tabWidth + 5));
    // The preview area is recalculated after the frame has its new size, since it lies inside that
    // frame.
    if (target == 0) mStandardMode->updatePreviewArea();
    if (target == 1) mExtendMode->updatePreviewArea();
    return allow;
}

void Module::setPreviewViewHidden(ZEZ1800_BaseScanMode* mode, bool hidden) {
    if (mode) mode->setPreviewViewHidden(hidden);
}

// ---- Window delegate ----

ui::Size Module::windowWillResize(ui::Window* window, const ui::Size& proposed) {
    auto* main = dynamic_cast<ZEZ1800_MainWindow*>(window);
    // Answering with the present size refuses the resize while the window or its title-bar buttons
    // are disabled.
    if (!main || !main->isEnabled() || !main->isEnabledSystemBtn()) return window->frame().size;
    const ui::Size min = window->minSize();
    return ui::Size{std::max(proposed.width, min.width), std::max(proposed.height, min.height)};
}

void Module::windowDidResize(ui::Window* window) {
    if (mMode == 0) {
        if (mStandardMode) mStandardMode->updatePreviewArea();
    } else if (mExtendMode) {
        mExtendMode->updatePreviewArea();
        mExtendMode->setFrameInImageSettings();
    }
    // Holds the last frame from before a zoom. windowShouldZoom() goes back to it on the
    // multi-scan tab, so a zoomed frame must not overwrite it.
    if (!window->isZoomed()) mOldWindowRect = window->frame();
    if (mScannerInfo && mScannerInfo->isVer1700Later()) {
        cf::Dictionary info;
        info.set(kSizeWidth, toInt32(window->frame().size.width));
        info.set(kSizeHeight, toInt32(window->frame().size.height));
        post(kSetALMUserInterfaceData, info);
    }
}

bool Module::windowShouldZoom(ui::Window* window, const ui::Rect& proposed) {
    auto* main = dynamic_cast<ZEZ1800_MainWindow*>(window);
    if (!main || !main->isEnabled()) return false;
    const ui::Size min = window->minSize();
    // Returns false here because the frame is set by hand; letting the standard zoom go on as well
    // would change the width.
    if (mMode == 2) {
        // The multi-scan tab keeps its width: only the height toggles.
        ui::Rect frame = window->frame();
        // A zoomed window goes back to the remembered frame, any other takes the proposed one.
        // Position and height come from the same rectangle, so that they fit together.
        const ui::Rect& from = window->isZoomed() ? mOldWindowRect : proposed;
        frame.origin.y = from.origin.y;
        frame.size.height = from.size.height;
        CUIM_DisplayManagerC1400 display;
        window->setFrame(display.getAdjustmentWindowFrame(min, frame), true);
        return false;
    }
    // A zoom to less than the minimum is replaced by one raised to it. With a minimum of 900 by
    // 700, a proposed 1000 by 600 becomes 1000 by 700, and the standard zoom is then declined.
    if (proposed.size.width < min.width || proposed.size.height < min.height) {
        ui::Rect raised = proposed;
        raised.size.width = std::max(raised.size.width, min.width);
        raised.size.height = std::max(raised.size.height, min.height);
        window->setFrame(raised, true);
        return false;
    }
    return true;
}

bool Module::windowShouldClose(ui::Window*) {
    // The answer is false because the click just announces the wish to close; the window goes away
    // later through closeMainWindowMainThreadMode().
    closeMainWindowFromUser();
    return false;
}

// The title bar's close button and the Close button: the data source closes the window through
// the entry methods.
void Module::closeMainWindowFromUser() {
    // Disabled first, so that the window takes no further input while the close is on its way.
    setEnabledMainWindowOfCurrentMode(false);
    cf::Dictionary info;
    // The basic tab's preferences' close-after-scan setting.
    const auto preferences = mStandardMode ? mStandardMode->getPreferenceInfo() : nullptr;
    // Missing preferences count as the setting being off.
    info.set(kAutoExit, preferences && preferences->getAutoExit() != 0);
    post(kClickCloseButton, info);
}

void Module::closeMainWindowButton(const ns::Notification&) { closeMainWindowFromUser(); }

void Module::windowDidBecomeKey(ui::Window*) {
    // A zoom click makes the window key too; that one activation is swallowed. The change flags
    // below stay set and are handled the next time the window becomes key.
    if (mZooomBtnFlg) {
        mZooomBtnFlg = false;
        return;
    }
    if (mToneBCChgFlg) {
        // Tone and histogram share one refresh: with both flags set only the tone post goes out,
        // since this clears the histogram flag before it is tested.
        mToneBCChgFlg = mHistChgFlg = false;
        post(kToneBCMakeKey);
    }
    if (mHistChgFlg) {
        mHistChgFlg = mToneBCChgFlg = false;
        post(kHistMakeKey);
    }
    if (mThresholdChgFlg) {
        mThresholdChgFlg = false;
        post(kThresholdMakeKey);
    }
    if (mColorBlcChgFlg) {
        mColorBlcChgFlg = false;
        post(kColorMakeKey);
    }
    // Sent on each activation for windows that are visible, independently of the change flags
    // above.
    if (mExtendMode && mExtendMode->histIsVisible()) post(kHistReflesh);
    if (mExtendMode && mExtendMode->finalIsVisible()) post(kFinalReflesh);
}

// Drops an unused zoom mark, which would otherwise swallow the next real activation.
void Module::windowDidResignKey(ui::Window*) { mZooomBtnFlg = false; }

void Module::zoomBtnOn(const ns::Notification&) { mZooomBtnFlg = true; }

// ---- Activation, open panels, select all ----

void Module::applicationNotification(const ns::Notification& n) {
    if (n.name == ui::kApplicationDidBecomeActiveNotification)
        appDidBecomeActive();
    else if (n.name == ui::kApplicationWillResignActiveNotification)
        appWillResignActive();
    else if (n.name == ui::kApplicationDidUpdateNotification)
        appDidUpdate();
}

void Module::appDidBecomeActive() {
    ZEZ1800_MainWindow* window = mMainWindow ? mMainWindow->getWindow().get() : nullptr;
    // While an open panel is up, the window keeps its normal level; raising it here could put it
    // over the panel. The post below goes out in either case.
    if (!mShowOpenPanel && window && window->isVisible()) {
        window->setLevel(window->baseWindowLevel());
        window->orderFront();
    }
    post(kAppBecomeActiveFromMainPost);
}

void Module::appWillResignActive() {
    ZEZ1800_MainWindow* window = mMainWindow ? mMainWindow->getWindow().get() : nullptr;
    if (!mShowOpenPanel && window && window->isVisible()) {
        // Lowered to the normal level so that a raised window does not stay above the application
        // the user has switched to.
        window->setLevel(ui::NormalWindowLevel);
        window->orderFront();
    }
    post(kAppResignActiveFromMainPost);
}

void Module::openPanelShown(const ns::Notification&) { showModalDialogOpenPanel(); }
void Module::openPanelClosed(const ns::Notification&) { closeModalDialogOpenPanel(); }

void Module::showModalDialogOpenPanel() {
    // Set before the level changes and before the post, so that an activation from here on leaves
    // the level alone.
    mShowOpenPanel = true;
    if (mMainWindow) mMainWindow->getWindow()->setLevel(ui::NormalWindowLevel);
    post(kFloatingDialogLevelChangePost);
}

void Module::closeModalDialogOpenPanel() {
    // Cleared first, after which activation may raise the window again; its own level is restored
    // here and the floating dialogs are told to follow.
    mShowOpenPanel = false;
    if (mMainWindow) mMainWindow->getWindow()->setLevel(mMainWindow->getWindow()->baseWindowLevel());
    post(kFloatingDialogLevelChangePost);
}

void Module::appDidUpdate() {
    if (!mMainWindow) return;
    ZEZ1800_MainWindow* window = mMainWindow->getWindow().get();
    // The update notification arrives very often, so the method leaves early unless the window is
    // key, enabled and not closing.
    if (!window->isKeyWindow() || window->getCloseFlg() || !window->isEnabled() || !window->isEnabledSystemBtn())
        return;
    if (mMode != 0 && mMode != 1) return;
    ui::Responder* first = window->firstResponder();
    // A field being edited has the field editor (a text view with the field as delegate).
    if (auto* editor = dynamic_cast<ui::FieldEditor*>(first); editor && editor->delegate()) return;
    // Select-all is meant for the crops, so it is taken only while this view type has the focus;
    // other views keep the key for themselves.
    if (!dynamic_cast<ResponderViewC1400*>(first)) return;
    const ui::Event* event = ui::Application::sharedApplication().currentEvent();
    // Works on the event being handled at this moment: a key press with Command held. Further
    // modifiers are not excluded, which is why a capital A is accepted too.
    if (!event || event->type() != ui::KeyDown || !(event->modifierFlags() & ui::CommandKeyMask)) return;
    if (event->characters() != "a" && event->characters() != "A") return;
    if (mMode == 0)
        mStandardMode->selectAll();
    else
        mExtendMode->selectAll();
}
