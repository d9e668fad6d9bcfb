// ExtendModeItem: the references to the advanced tab's controls, building the tab in the main tab
// view and filling it from the model's description, and the wiring of the controls.
#include "ui/controls/no_focus_controls.h"
#include "ui/controls/notification_names.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/advanced/extend_names.h"
#include "ui/module/views/advanced/adv_buttons.h"
#include "ui/module/views/advanced/adv_fields.h"
#include "ui/module/views/advanced/adv_popups.h"
#include "ui/module/views/advanced/res_combo_box.h"
#include "ui/module/views/advanced/sections.h"
#include "ui/module/views/advanced/value_fields.h"
#include "ui/module/views/widgets/base_widgets.h"

using namespace uim::adv;

// Calls f once on every control reference in the list, left to right. The init, release and count
// methods all reach the controls through this list, so a control added to the class but not here
// is neither cleared, released nor counted. f receives the member itself rather than a copy, which
// lets a callback reset it, and it has to accept each pointer type in the list, hence the generic
// lambdas below.
template <class F>
void ZEZ1800_ExtendMode::visitControls(F&& f) {
    f(mFavoriteView), f(mFavoritePopup), f(mTopSeparaor);
    f(mInputSetBox), f(mImageSourceView), f(mImgSrcPopup), f(mPaperSizeView), f(mPaperSizePopup);
    f(mFilmSizeView), f(mFilmSizePopup), f(mOrientationView), f(mOrientationBtn), f(mColorModeView);
    f(mColorModePopup), f(mInputWHView), f(mInSizeWTextF), f(mFixRatioBtn), f(mInSizeHTextF), f(mUnitPopup);
    f(mOutputSetBox), f(mResolutionView), f(mResComboBox), f(mOutputSizeView), f(mOutSizePopup);
    f(mOutputWHView), f(mOutSizeWTextF), f(mOutSizeIcon), f(mOutSizeHTextF), f(mMagnification), f(mDirectionBtn);
    f(mDataSizeView), f(mDataSizeTextF);
    f(mScrollView), f(mPopupView), f(mAutoToneView), f(mAutoTonePopup), f(mColorAdjustView), f(mColorAdjustPopup);
    f(mCopyGammaView), f(mCopyGammaPopup), f(mUnsharpView), f(mUnsharpPopup), f(mDescreenView), f(mDescreenPopup);
    f(mRdcDustView), f(mRdcDustPopup), f(mRemoveDustView), f(mRemoveDustPopup), f(mReduceDustFAUView);
    f(mReduceDustFAUPopup), f(mFdCorctView), f(mFdCorctPopup), f(mGrCorctView), f(mGrCorctPopup);
    f(mBlCorctView), f(mBlCorctPopup), f(mBookCorctView), f(mBookCorctPopup);
    f(mExposureView), f(mExposureSeparator), f(mExposureOpenBtn), f(mExposureCbx), f(mExposureField), f(mExposureBtns);
    f(mScanSettingView), f(mScanSettingSeparator), f(mScanSettingOpenBtn), f(mHighQualityPopup);
    f(mCalibrationView), f(mCalibrationSeparator), f(mCalibrationOpenBtn), f(mCalibrationBtn), f(mCalibrationPopup);
    f(mToneCurveSetBox), f(mColorBalanceBtn), f(mContrastBtn), f(mHistogramBtn), f(mToneCurveBtn);
    f(mFinalReviewBtn), f(mThresholdBtn), f(mToneCurvePopup), f(mToneResetBtn);
    f(mScanButtonView), f(mZoomBtn), f(mPrevBtn), f(mScanBtn);
    f(mPreferenceButtonView), f(mBottomSeparator), f(mPrefBtn), f(mCloseWindowBtn);
}

void ZEZ1800_ExtendMode::initExtendModeItem() {
    visitControls([](auto& control) { control = nullptr; });
}

// Gives up only this object's references, so a view that has another owner lives on. mMainTab is
// not in the visited list and keeps its value.
void ZEZ1800_ExtendMode::releaseExtendModeItem() {
    visitControls([](auto& control) {
        if (control) control.reset();
    });
}

// Counts non-null references, container views and separators included. Straight after
// initExtendModeItem the result is 0.
std::size_t ZEZ1800_ExtendMode::builtControlCount() {
    std::size_t count = 0;
    visitControls([&count](auto& control) { count += control ? 1 : 0; });
    return count;
}

// Does nothing while there is no main tab or when the view is null, so createExtendItem has to
// store mMainTab before its sections place their views.
void ZEZ1800_ExtendMode::placeInTab(const std::shared_ptr<ui::View>& view, const ui::Rect& frame) {
    if (mMainTab && view) mMainTab->setExtendTabViewItem(view, frame);
}

// The lambda holds a bare this and a copy of the member pointer, so the registration must not fire
// once this object is gone. The object is passed as a plain address and is not kept alive by it.
void ZEZ1800_ExtendMode::wire(const void* object, const char* name, NotificationHandler handler) {
    registObserver(
        object, [this, handler](const ns::Notification& n) { (this->*handler)(n); }, name);
}

// Every control wired here shares one handler; only the sender and the name of its down
// notification differ.
void ZEZ1800_ExtendMode::wireDown(const void* object, const char* downName) {
    registObserver(
        object, [this](const ns::Notification& n) { enterTextFByOtherControls(n); }, downName);
}

void ZEZ1800_ExtendMode::wireFocus(const void* numberField) {
    registObserver(
        numberField, [this](const ns::Notification& n) { showTextFValueError(n); }, qlcommon::kSetFocus);
}

// A null tab still replaces the stored one, and the method then returns before any label, observer
// or section is made.
void ZEZ1800_ExtendMode::createExtendItem(const std::shared_ptr<ZEZ1800_UI_TabView>& tab) {
    log("createExtendItem");
    mMainTab = tab;
    if (!mMainTab) return;
    mMainTab->setExtendTabViewLabel(uiText(kAdvCaption));
    wireDown(mMainTab->getTabView().get(), qlcommon::kTabDown);
    createExtendItem_FavoriteSettings();
    createExtendItem_InputSettings();
    createExtendItem_OutputSettings();
    createExtendItem_ImageSettings();
    createExtendItem_ColorSettings();
    createExtendItem_Buttons();
}

// Fills the menus first and applies the defaults from the same dictionary afterwards, so that
// setDefaultSetting finds the entries in place. filmUnit affects only the input settings call.
void ZEZ1800_ExtendMode::setExtendItem(const cf::Dictionary& modeDictionary, bool filmUnit) {
    log("setExtendItem");
    setMenuItem_FavoritePopupBT();
    setExtendItem_InputSettings(modeDictionary, filmUnit);
    setExtendItem_OutputSettings(modeDictionary);
    setExtendItem_ImageSettings(modeDictionary);
    setMenuItem_ToneCurvePopupBT(3);
    setDefaultSetting(modeDictionary);
    initModelessDialogs();
}
