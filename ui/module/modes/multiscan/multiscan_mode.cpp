// The multi-scan tab: set-up, default and kept settings, showing and hiding the tab, enabling,
// the controls' handlers, help and the one-button scan request.
#include "ui/module/modes/multiscan/multiscan_mode.h"

#include "platform/cf/plist.h"
#include "ui/controls/display_manager.h"
#include "ui/controls/file_manager_ext.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/base/setting_to_sm.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/models/settings_value.h"
#include "ui/module/modes/multiscan/multiscan_names.h"
#include "ui/module/modes/toolbar/toolbar.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/base_widgets.h"
#include "ui/module/views/widgets/multiscan/ms_widgets.h"

using namespace uim::multiscan;

namespace {

// Width of the shown tab before scaling. showTab multiplies it by mUserSpaceScaleFactor, so at a
// factor of 1.0 the window becomes 350 wide.
constexpr double kTabWidth = 350;
// This number and the destination below apply when neither a settings dictionary nor the default
// file gives a value. They match the initial values of mImageSource and mDestination in the class.
constexpr std::int32_t kDefaultSource = 0;
constexpr std::int32_t kDefaultDestination = 2;
constexpr std::int32_t kHelpModeHelp = 3;
constexpr std::int32_t kHelpModeHowToPut = 4;

void post(const char* name, const void* object, cf::Dictionary info = cf::Dictionary::null()) {
    ns::NotificationCenter::defaultCenter().post(name, object, std::move(info));
}

// The number inside "DefaultValue" of a pop-up's dictionary.
std::optional<std::int32_t> defaultValueOf(const cf::Dictionary& settings, const char* key) {
    // An empty result leaves the fallback to the caller, which uses kDefaultSource or
    // kDefaultDestination.
    if (!settings) return std::nullopt;
    return uim::int32Value(settings.get(key).dictionary(), kDefaultValue);
}

}  // namespace

// ---- life ----

ZEZ1800_MultiScanMode::ZEZ1800_MultiScanMode() {
    initMultiScanModeItem();
    // The null sender means the post is taken from whichever object sends it. The handler holds a
    // bare this, so the registration must not outlive the mode.
    registObserver(
        nullptr, [this](const ns::Notification& n) { setResultShowStatus(n); }, kSetResultShowStatusPost);
    registObserver(
        nullptr, [this](const ns::Notification& n) { setResultCloseStatus(n); }, kSetResultCloseStatusPost);
}

ZEZ1800_MultiScanMode::~ZEZ1800_MultiScanMode() {
    // One call drops both constructor observers and those added later through registObserver,
    // because each is registered with this as its token.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    releaseMultiScanModeItem();
}

void ZEZ1800_MultiScanMode::registObserver(const void* object, Handler handler, const std::string& name) {
    ns::NotificationCenter::defaultCenter().addObserver(this, name, object, std::move(handler));
}

// Without scanner information these tests are all false, so the mode behaves like a model before
// 1400: it reads and writes source and destination numbers and skips the usage log.
bool ZEZ1800_MultiScanMode::ver1200() const { return mScannerInfo && mScannerInfo->isVer1200Later(); }
bool ZEZ1800_MultiScanMode::ver1300() const { return mScannerInfo && mScannerInfo->isVer1300Later(); }
bool ZEZ1800_MultiScanMode::ver1400() const { return mScannerInfo && mScannerInfo->isVer1400Later(); }
bool ZEZ1800_MultiScanMode::ver1500() const { return mScannerInfo && mScannerInfo->isVer1500Later(); }
bool ZEZ1800_MultiScanMode::ver1700() const { return mScannerInfo && mScannerInfo->isVer1700Later(); }
bool ZEZ1800_MultiScanMode::twoSidedFeeder() const {
    return mScannerInfo && mScannerInfo->isADF() && mScannerInfo->isTwoSidedADF();
}
bool ZEZ1800_MultiScanMode::offersRecommended() const { return mScannerInfo && mScannerInfo->recommendedImageProc(); }

std::string ZEZ1800_MultiScanMode::text(const char* key) const {
    // Without a string table, or for a key the table lacks, the key itself is returned, so callers
    // need no error path.
    if (!mLSobj) return key;
    return mLSobj->ls_localizedStringForKey(key, kUserInterfaceTable).value_or(key);
}

std::string ZEZ1800_MultiScanMode::toolTip(const char* key) const {
    if (!mLSobj) return key;
    return mLSobj->ls_localizedStringForKey(key, kToolTipsTable).value_or(key);
}

// ---- settings ----

void ZEZ1800_MultiScanMode::setDefaultSetting(const cf::Dictionary& settings) {
    // A given dictionary wins; the file is read only when it is null and a path is set. A file
    // that cannot be read leaves d null, and the fixed defaults below stand.
    cf::Dictionary d = settings;
    if (!d && mDefaultSettingPath) {
        const auto root = cf::readPlistFile(*mDefaultSettingPath);
        const cf::Dictionary file = root ? root->dictionary() : cf::Dictionary::null();
        d = file ? file.get(kMultiScanMode).dictionary() : cf::Dictionary::null();
    }
    // Everything is reset before reading, so an earlier choice cannot survive a missing key. From
    // 1400 on, source and destination stay at 0 and 2, since that branch reads only the two flags.
    mImageSource = kDefaultSource;
    mDestination = kDefaultDestination;
    mDuplexADF = mRecommendImageSetting = mShowResult = false;
    if (d) {
        if (ver1400()) {
            if (twoSidedFeeder()) mDuplexADF = uim::boolValue(d, kDuplexADF).value_or(false);
            if (offersRecommended()) mRecommendImageSetting = uim::boolValue(d, kRecommendedImageProc).value_or(false);
        } else {
            // Each pop-up has a dictionary of its own in the settings. With 3 inside the source's
            // and 1 inside the destination's, the tab starts at source 3 and destination 1.
            mImageSource = defaultValueOf(d, kImageSource).value_or(kDefaultSource);
            mDestination = defaultValueOf(d, kDestination).value_or(kDefaultDestination);
        }
        // The defaults name this flag with kScanResult while the kept settings use kShowResult, so
        // the two keys are not interchangeable.
        mShowResult = uim::boolValue(d, kScanResult).value_or(false);
    }
    setValueToControl();
}

// Lays the kept values over the present ones without a reset, so setDefaultSetting has to run
// first for the defaults to show through.
void ZEZ1800_MultiScanMode::setLastSetting(const cf::Dictionary& settings) {
    if (ver1400()) {
        // A flag whose feature the scanner lacks is not read and stays as it was.
        if (twoSidedFeeder()) mDuplexADF = uim::boolValue(settings, kDuplexADF).value_or(false);
        if (offersRecommended())
            mRecommendImageSetting = uim::boolValue(settings, kRecommendedImageProc).value_or(false);
    } else {
        // A kept number the menus do not offer (another model's file, an edited one) keeps the
        // default that setDefaultSetting chose: selecting it would leave the pop-up empty.
        const std::int32_t source = uim::int32Value(settings, kImageSource).value_or(0);
        // A missing key reads as 0, which counts as a real choice where the menu offers 0 and then
        // replaces the default. A kept 9 is not offered, so a default of 2 stays.
        const std::int32_t destination = uim::int32Value(settings, kDestiation).value_or(0);
        // Until the pop-ups exist, fixed ranges stand in for their menus: 0 to 6 for the source
        // and 0 to 3 for the destination.
        const bool sourceOffered =
            mImgSrcPopup ? mImgSrcPopup->isExistAtRepresentedNumber(source) : source >= 0 && source <= 6;
        const bool destinationOffered =
            mDstPopup ? mDstPopup->isExistAtRepresentedNumber(destination) : destination >= 0 && destination <= 3;
        if (sourceOffered) mImageSource = source;
        if (destinationOffered) mDestination = destination;
    }
    // Unlike a number that is not offered, a missing flag does not keep the default: it becomes
    // false even when the defaults said true.
    mShowResult = uim::boolValue(settings, kShowResult).value_or(false);
    setValueToControl();
}

// Writes the keys that setLastSetting reads on the same model. The values come from the fields and
// not from the boxes, so a recommended flag whose box is greyed out is still saved.
cf::Dictionary ZEZ1800_MultiScanMode::getLastSetting() const {
    cf::Dictionary d;
    if (ver1400()) {
        if (twoSidedFeeder()) d.set(kDuplexADF, mDuplexADF);
        if (offersRecommended()) d.set(kRecommendedImageProc, mRecommendImageSetting);
    } else {
        d.set(kImageSource, mImageSource);
        // The spelling of this key is part of the stored form. Reading and writing share the
        // constant, and a changed text would make destinations kept earlier read as missing.
        d.set(kDestiation, mDestination);
    }
    d.set(kShowResult, mShowResult);
    return d;
}

// The fields hold the truth and the controls copy them. Which controls exist depends on the rows
// that were built, so each is tested before use.
void ZEZ1800_MultiScanMode::setValueToControl() {
    if (mImgSrcPopup) mImgSrcPopup->selectAtRepresentedNumber(mImageSource);
    if (mDstPopup) mDstPopup->selectAtRepresentedNumber(mDestination);
    changeImage(mImageSource, mDestination);
    if (mDuplexADFCbx) mDuplexADFCbx->setCheck(mDuplexADF);
    if (mRecommendImageSettingCbx) {
        // Only the recommended colour matching lets the recommended processing apply; the flag is
        // kept for when it is chosen again.
        const bool recommendedColor = !mPreferenceInfo || mPreferenceInfo->getColorSetting(3) == 0;
        // Without preference information recommendedColor is true, so the box stays usable and
        // shows the flag.
        mRecommendImageSettingCbx->setCheck(recommendedColor && mRecommendImageSetting);
        mRecommendImageSettingCbx->setEnabled(recommendedColor);
    }
    if (mResultCbx) mResultCbx->setCheck(mShowResult);
    // Runs after the boxes are set, because a control's tool tip depends on whether it is enabled.
    setEnabledToolTips();
}

void ZEZ1800_MultiScanMode::preferenceInfoIsUpdate() {
    setValueToControl();
    // setValueToControl may just have enabled the recommended box in a window that is disabled,
    // for example during a scan, so everything is disabled again. A cover already in place is
    // reused.
    if (mMainWindow && !mMainWindow->getWindow()->isEnabled()) setEnabledAllControl(false);
}

std::int32_t ZEZ1800_MultiScanMode::getInputSourceForPostToSM() const {
    return mImageSource == 5 ? 3 : mImageSource == 6 ? 4 : 0;
}

void ZEZ1800_MultiScanMode::inputSourceChangePostToSM() {
    cf::Dictionary info;
    // The value is worked out from mImageSource, so the new source must be stored before this is
    // called.
    info.set(kInputSource, getInputSourceForPostToSM());
    post(kChangeInputSourcePost, requestObject(), info);
}

// ---- window and tab ----

void ZEZ1800_MultiScanMode::showTab() {
    if (mToolbar) mToolbar->setHiddenToolbar(0, 0);
    if (mPreviewFrame) mPreviewFrame->setHidden(true);
    // Shown already (the window keeps the narrowed width): narrowing again would lose the width
    // that hiding gives back.
    if (mMainWindow && mHiddenWidth == 0) {
        ZEZ1800_MainWindow* window = mMainWindow->getWindow().get();
        const double w = kTabWidth * mUserSpaceScaleFactor;
        ui::Rect frame = window->frame();
        // A window 900 wide with a tab of 350 gives up 550. Moving the origin right by the same
        // 550 keeps the right edge where it was.
        mHiddenWidth = frame.size.width - w;
        frame.origin.x += mHiddenWidth;
        frame.size.width = w;
        mMinSize = window->minSize();
        // Minimum and maximum get the same width, which pins it, while the heights keep their old
        // limits. The old sizes are saved first because hiddenTab puts them back.
        window->setMinSize(ui::Size{w, mMinSize.height});
        mMaxSize = window->maxSize();
        window->setMaxSize(ui::Size{w, mMaxSize.height});
        CUIM_DisplayManagerC1400 display;
        mOldRect = display.getAdjustmentWindowFrame(ui::Size{w, mMinSize.height}, frame);
        window->setFrame(mOldRect, true);
    }
    setFrameMultiScanItem();
    setValueToControl();
}

bool ZEZ1800_MultiScanMode::hiddenTab() {
    // A non-zero mHiddenWidth also marks the window as narrowed, so hiding a tab that is not shown
    // leaves the frame alone.
    if (mHiddenWidth != 0 && mMainWindow) {
        ZEZ1800_MainWindow* window = mMainWindow->getWindow().get();
        ui::Rect frame = window->frame();
        // The width is added to the present frame, 350 + 550 = 900, instead of going back to a
        // saved frame. A window moved while the tab was shown therefore keeps its new place.
        frame.size.width += mHiddenWidth;
        frame.origin.x -= mHiddenWidth;
        window->setMinSize(mMinSize);
        window->setMaxSize(mMaxSize);
        CUIM_DisplayManagerC1400 display;
        frame = display.getAdjustmentWindowFrame(mMinSize, frame);
        if (mPreviewFrame) mPreviewFrame->setHidden(false);
        window->setFrame(frame, true);
    }
    mHiddenWidth = 0;
    return true;
}

void ZEZ1800_MultiScanMode::setEnabledAllControl(bool enabled) {
    ZEZ1800_MainWindow* window = mMainWindow ? mMainWindow->getWindow().get() : nullptr;
    // A closing window is left untouched, controls and cover included.
    if (window && window->getCloseFlg()) return;
    if (enabled)
        closeModalDialog();
    else
        showModalDialog();
    if (window) window->setEnabled(enabled);
    if (mPrefBtn) mPrefBtn->setEnabled(enabled);
    if (mCloseWindowBtn) mCloseWindowBtn->setEnabled(enabled);
    if (mResultCbx) mResultCbx->setEnabled(enabled);
    if (mScanBtn) mScanBtn->setEnabled(enabled);
    if (mHelpBtn) mHelpBtn->setEnabled(enabled);
    if (mImgSrcPopup) mImgSrcPopup->setEnabled(enabled);
    if (mDstPopup) mDstPopup->setEnabled(enabled);
    if (mHowtoPutBtn) mHowtoPutBtn->setEnabled(enabled);
    if (mDuplexADFCbx) mDuplexADFCbx->setEnabled(enabled);
    if (mRecommendImageSettingCbx) mRecommendImageSettingCbx->setEnabled(enabled);
    if (enabled) {
        if (mDisabledView) {
            mDisabledView->removeFromSuperview();
            mDisabledView.reset();
        }
        // The lines above enabled the recommended box regardless of the colour matching; this
        // disables it again where the matching does not allow it.
        setValueToControl();
    } else if (!mDisabledView && window) {
        // The cover is added only when there is none, so disabling twice does not stack two views
        // that a single enabling would not remove.
        mDisabledView = std::make_shared<DisabledViewC1400>(window->contentView()->frame());
        window->contentView()->addSubview(mDisabledView);
    }
    // The disabling path does not pass through setValueToControl, so it needs its own update of
    // the tool tips.
    setEnabledToolTips();
    if (window) window->contentView()->setNeedsDisplay(true);
}

// Works apart from setEnabledAllControl: it has its own mask view, so both covers can be present
// at once, and removing one leaves the other.
void ZEZ1800_MultiScanMode::setEnabledMainWindow(bool enabled) {
    if (!mMainWindow) return;
    ZEZ1800_MainWindow* window = mMainWindow->getWindow().get();
    window->setEnabledSystemBtn(enabled);
    if (enabled) {
        if (!mWindowMaskView) return;
        mWindowMaskView->removeFromSuperview();
        mWindowMaskView.reset();
    } else {
        if (mWindowMaskView) return;
        mWindowMaskView = std::make_shared<DisabledViewC1400>(window->contentView()->bounds());
        // The mask grows and shrinks with the content view, so it still covers everything after a
        // resize.
        mWindowMaskView->setAutoresizingMask(ui::ViewWidthSizable | ui::ViewHeightSizable);
        window->contentView()->addSubview(mWindowMaskView);
    }
    window->contentView()->setNeedsDisplay(true);
}

// ---- handlers ----

void ZEZ1800_MultiScanMode::MsImageSourceChange(const ns::Notification&) {
    if (!mImgSrcPopup) return;
    const std::int32_t chosen = mImgSrcPopup->getRepresentedNumber();
    if (chosen == mImageSource) return;
    const std::int32_t old = mImageSource;
    // Stored before the post below, which derives its value from this field.
    mImageSource = chosen;
    // Only 5 and 6 switch the scanner's input source.
    const bool oldSwitches = old == 5 || old == 6;
    const bool newSwitches = chosen == 5 || chosen == 6;
    // Leaving 5 or 6 always posts, and entering them from 0 to 4 does too. So 6 to 1 posts 0, 3 to
    // 5 posts 3, and 1 to 3 posts nothing.
    if (oldSwitches || (old >= 0 && old <= 4 && newSwitches)) inputSourceChangePostToSM();
    changeImage(mImageSource, mDestination);
}

void ZEZ1800_MultiScanMode::MsDestinationChange(const ns::Notification&) {
    if (!mDstPopup) return;
    const std::int32_t chosen = mDstPopup->getRepresentedNumber();
    if (chosen == mDestination) return;
    mDestination = chosen;
    changeImage(mImageSource, mDestination);
}

void ZEZ1800_MultiScanMode::MsDuplexADFCheck(const ns::Notification&) {
    if (mDuplexADFCbx) mDuplexADF = mDuplexADFCbx->isChecked();
}

void ZEZ1800_MultiScanMode::MsRecommendImageSettingCheck(const ns::Notification&) {
    // The box can show unchecked while the flag is true, because setValueToControl hides the flag
    // under other colour matching. Only the box's own notification copies its state back.
    if (mRecommendImageSettingCbx) mRecommendImageSetting = mRecommendImageSettingCbx->isChecked();
}

void ZEZ1800_MultiScanMode::MsScanResultCheck(const ns::Notification&) {
    if (mResultCbx) mShowResult = mResultCbx->isChecked();
}

void ZEZ1800_MultiScanMode::changeImage(std::int32_t source, std::int32_t destination) {
    if (!mImgSrcView || !mDstView) return;
    mImgSrcView->changeImage(source);
    // Each destination owns a pair of pictures, and the source picks the even or the odd one.
    // Destination 3 with source 4 gives 6 + 1 = 7; destination 0 with source 3 gives 0.
    const std::int32_t base = destination == 1 ? 2 : destination == 2 ? 4 : destination == 3 ? 6 : 0;
    const std::int32_t reflective = source == 1 || source == 2 || source == 4 ? 1 : 0;
    mDstView->changeImage(base + reflective);
}

// One dictionary serves both posts: the usage log's and the help control's.
void ZEZ1800_MultiScanMode::postHelp(std::int32_t helpMode) {
    cf::Dictionary info;
    if (ver1700()) {
        info.set(kHELP, helpMode);
        post(kSetALMUserInterfaceData, requestObject(), info);
    }
    // From 1700 on the help post still carries the kHELP entry, since the dictionary is extended
    // and not rebuilt.
    info.set(kHelpMode, helpMode);
    post(kOpenHelpBookPost, this, info);
}

void ZEZ1800_MultiScanMode::MsShowHelp(const ns::Notification&) { postHelp(kHelpModeHelp); }

void ZEZ1800_MultiScanMode::MsShowHowToPut(const ns::Notification&) { postHelp(kHelpModeHowToPut); }

// Disabling comes first, so the controls are already off while the posts run. Nothing here enables
// them again; that is left to whoever handles the end of the scan.
void ZEZ1800_MultiScanMode::MsScanStart(const ns::Notification&) {
    // 1. and 2.
    setEnabledAllControl(false);
    // The carrier is shared with info, so it stays alive across the posts. It is given the mode
    // before the first post, because observers fill it during those posts.
    auto carrier = std::make_shared<ZEZ1800_SettingToSM>();
    carrier->setScanModeObj(this);
    cf::Dictionary info;
    info.set(kSetToSM, cf::Value::object(carrier));
    // 3. and 4. The preview model fills the carrier before each post returns.
    post(kSetStandardModeIDPost, this, info);
    // From 1400 on the mode is the sender and the carrier travels in info. Before that the carrier
    // itself is the sender and no info goes along, so an observer must take it from the object.
    if (ver1400())
        post(kScanSettingFromAutoPost, this, info);
    else
        post(kScanSettingFromMultiPost, carrier.get());
    // 5.
    const ScanInfo request = carrier->getScanInfoSM();
    // The request is turned into a dictionary only now, after the carrier has been filled; done
    // earlier, it would miss what the observers set.
    const bool documentType = mScannerInfo && mScannerInfo->needsImageDocumentTypeToSM();
    const cf::Dictionary dict = UIM_CreateDictionary_ScanInfoDT(&request, documentType, false);
    // 6. and 7.
    if (mShowResult) post(kNeedScanResultWindowPost, requestObject());
    // A missing path or a file that fails the check only drops the sound post; the scan request
    // still goes out.
    if (mPreferenceInfo && mPreferenceInfo->getSound()) {
        const auto path = mPreferenceInfo->getSoundPath();
        if (path && FileManagerExtC1400().isEnabledFile(*path, true, true)) post(kSetScanSoundTimerPost, this);
    }
    // 8.
    post(kMultiScanModeScan, requestObject(), dict);
}
