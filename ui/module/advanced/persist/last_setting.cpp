// The advanced tab's part of the window-state file ("ExtendMode" of "InitSetting.xml") and the
// colour dialogs' states that also travel in a favourite. The file is the user's: every value is
// checked before it indexes a table, sizes a frame or counts a list.
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/ui/window.h"
#include "ui/controls/display_manager.h"
#include "ui/module/adjust/color_balance_dialog.h"
#include "ui/module/adjust/finalreview/final_review_dialog.h"
#include "ui/module/adjust/histogram/histogram_dialog.h"
#include "ui/module/adjust/scaninfo/info_dialog.h"
#include "ui/module/adjust/threshold/threshold_dialog.h"
#include "ui/module/adjust/tonebc/tone_bc_dialog.h"
#include "ui/module/adjust/tonecurve/tone_curve_dialog.h"
#include "ui/module/advanced/colour/colour_names.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/base/unit_helpers.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/models/settings_value.h"
#include "ui/module/views/advanced/sections.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/widgets/base_widgets.h"
#include "ui/module/views/widgets/preview_widgets.h"

using namespace uim::adv::colour;

namespace {

// ---- keys of the "ExtendMode" dictionary
constexpr const char* kFavorite = "Favorite";
constexpr const char* kToneCurveKey = "ToneCurve";
constexpr const char* kImageSource = "ImageSource";
constexpr const char* kFilmMode = "FilmMode";
constexpr const char* kThumbnailMode = "ThumbnailMode";
constexpr const char* kPlatenThumbnail = "PlatenThumbnail";
constexpr const char* kFilmThumbnail = "FilmThumbnail";
constexpr const char* kHasPreview = "HasPreview";
constexpr const char* kHasNonThumPreview = "HasNonThumPreview";
constexpr const char* kHasThumPreview = "HasThumPreview";
constexpr const char* kRotation = "Rotation";
constexpr const char* kMirror = "Mirror";
constexpr const char* kZoomScan = "ZoomScan";
constexpr const char* kADF = "ADF";
constexpr const char* kADFDirection = "ADFDirection";
constexpr const char* kADFBinding = "ADFBinding";
constexpr const char* kHighQuality = "HighQuality";
constexpr const char* kPreviewDataSize = "PreviewDataSize";
constexpr const char* kFilmSizeAuto = "FilmSizeAuto";
constexpr const char* kFilmSizeManual = "FilmSizeManual";
// The order is shared with the flag arrays in getLastSetting and setLastSetting_CheckBoxDialogs,
// which pair with these keys by index. A key inserted or moved here must be inserted or moved in
// both arrays, or one message's flag is stored under another's name.
constexpr const char* kMessageKeys[6] = {"ShowBookCorrectMsg", "ShowClearThumbnailMsg", "ShowLargePicMsg",
                                         "ShowColorBitMsg",    "ShowSaveFavoriteMsg",   "ShowSaveToneSettingMsg"};
constexpr const char* kVisiblePreviewSize = "VisiblePreviewSize";
constexpr const char* kPreviewSize = "PreviewSize";
constexpr const char* kPrevVisibleRect = "PrevVisibleRect";
constexpr const char* kImgSrcSettings = "ImgSrcSettings";
constexpr const char* kTemplate = "Template";
constexpr const char* kThumbnailList = "ThumbnailList";
constexpr const char* kCropList = "CropList";
constexpr const char* kOpenExposure = "OpenExposure";
constexpr const char* kOpenScanSetting = "OpenScanSetting";
constexpr const char* kOpenCalibration = "OpenCalibration";
constexpr const char* kWidth = "width";
constexpr const char* kHeight = "height";
constexpr const char* kX = "x";
constexpr const char* kY = "y";
constexpr const char* kCropInfo = "CropInfo";

// ---- keys of a dialog-state dictionary
constexpr const char* kHasOpend = "HasOpend";
constexpr const char* kIsOpend = "IsOpend";
constexpr const char* kContentViewState = "ContentViewState";
constexpr const char* kIsVisible = "IsVisible";
constexpr const char* kIsHidden = "IsHidden";
constexpr const char* kChanel = "Chanel";
constexpr const char* kFrame = "Frame";

// The three limits here are inclusive: colour modes run 0 to 6, channels 0 to 3 and content states
// 0 to 2. The checks below therefore reject with > and not with >=.
constexpr std::int32_t kMaxColorMode = 6;
constexpr std::int32_t kMaxChannel = 3;
constexpr std::int32_t kMaxContentState = 2;

// The fields of one ImgSrcSetting record under their keys.
struct RecordField {
    const char* key;
    // A pointer to member lets one loop read or write the field of whichever record it is applied
    // to, as in record.*(f.field).
    std::int32_t ImgSrcSetting::*field;
    // Set on the four channel rows despite its name; it makes the restore drop a value outside 0
    // to kMaxChannel. The two colour modes of a record have no row here and are checked apart.
    bool colorMode;
};
// Both getLastSetting and setLastSetting_ImgSrcSetting walk this table, so a new row is saved and
// restored without further code. A changed key makes the restore miss the values saved under the
// former one.
const RecordField kRecordFields[] = {
    {"PaperSize", &ImgSrcSetting::paperSize, false},
    {"Resolution", &ImgSrcSetting::resolution, false},
    {"ImageAdjustment", &ImgSrcSetting::colorAdjust, false},
    {"CopyGamma", &ImgSrcSetting::copyGamma, false},
    {"UnsharpMask", &ImgSrcSetting::unsharpMask, false},
    {"Descreen", &ImgSrcSetting::descreen, false},
    {"ReduceDust", &ImgSrcSetting::reduceDust, false},
    {"RemoveDust", &ImgSrcSetting::removeDust, false},
    {"ReduceDustForFAU", &ImgSrcSetting::reduceDustFAU, false},
    {"Fading", &ImgSrcSetting::fading, false},
    {"Grain", &ImgSrcSetting::grain, false},
    {"Backlight", &ImgSrcSetting::backlight, false},
    {"Book", &ImgSrcSetting::book, false},
    {"ToneBcCh", &ImgSrcSetting::toneBcCh, true},
    {"ToneCurveCh", &ImgSrcSetting::toneCurveCh, true},
    {"HistgramCh", &ImgSrcSetting::histgramCh, true},
    {"ReviewCh", &ImgSrcSetting::reviewCh, true},
};
// The two entries of ImgSrcSetting::colorMode, index 0 under this key and index 1 under the next.
// They stay out of the table above because they are array elements and have their own range.
constexpr const char* kColorModeC = "ColorModeC";
constexpr const char* kColorModeM = "ColorModeM";

cf::Dictionary sizeDictionary(const SSizeDouble& s) {
    cf::Dictionary d;
    d.set(kWidth, s.width);
    d.set(kHeight, s.height);
    return d;
}

// A size of two finite, positive numbers, else none (counted as missing).
std::optional<SSizeDouble> usableSize(const cf::Dictionary& d) {
    const auto w = uim::numberValue(d, kWidth), h = uim::numberValue(d, kHeight);
    // The finiteness tests are needed beside the sign tests, because NaN compares false with 0 and
    // would pass as positive. A size of 0 by 7020 gives none, as does one with a single number
    // missing.
    if (!w || !h || !std::isfinite(*w) || !std::isfinite(*h) || *w <= 0 || *h <= 0) return std::nullopt;
    return SSizeDouble{*w, *h};
}

// Tests only that the numbers are finite; a negative or zero width passes, unlike in usableSize.
bool finiteRect(const SRectDouble& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

// Steps the two deep modes down, 4 to 3 and 2 to 1, and returns any other mode as it came. A
// result is never 4 or 2, so applying it twice does no more than applying it once.
std::int32_t lowered(std::int32_t colorMode) { return colorMode == 4 ? 3 : colorMode == 2 ? 1 : colorMode; }

template <class T>
void ifPresent(const std::optional<T>& v, T& field) {
    // Without a value the field keeps what it had, so a dictionary holding few keys changes only
    // the fields it names.
    if (v) field = *v;
}

}  // namespace

// ---- dialog states

namespace {

// The pointer is borrowed, since the tab keeps the dialog. It is null both for a dialog that has
// not been made and for a number outside the list, and callers test it before they go on.
adjust::AdjustPanel* panelOf(const ZEZ1800_ExtendMode& m, int which) {
    switch (which) {
    case kToneBC: return m.mToneBCDialog.get();
    case kHistogram: return m.mHistogramDialog.get();
    case kToneCurve: return m.mToneCurveDialog.get();
    case kFinalReview: return m.mFinalReviewDialog.get();
    case kThreshold: return m.mThresholdDialog.get();
    case kColorBalance: return m.mColorBalanceDialog.get();
    case kInfo: return m.mInfoDialog.get();
    default: return nullptr;
    }
}

// The dialog is dereferenced without a test, so call this only after panelOf has returned a panel
// for the same number. The dialogs without a channel give no value, and dialogState then leaves
// the key out.
std::optional<std::int32_t> channelOf(const ZEZ1800_ExtendMode& m, int which) {
    switch (which) {
    case kToneBC: return m.mToneBCDialog->getSelectChanel();
    case kHistogram: return m.mHistogramDialog->getSelectChanel();
    case kToneCurve: return m.mToneCurveDialog->getSelectChanel();
    case kFinalReview: return m.mFinalReviewDialog->getSelectChanel();
    default: return std::nullopt;
    }
}

// It has the same precondition as channelOf, and the channel must already be within 0 to 3,
// because it is handed on unchecked. Numbers of dialogs without a channel are ignored.
void setChannel(ZEZ1800_ExtendMode& m, int which, std::int32_t channel) {
    switch (which) {
    case kToneBC: m.mToneBCDialog->setSelectChanel(channel); break;
    case kHistogram: m.mHistogramDialog->setSelectChanel(channel); break;
    case kToneCurve: m.mToneCurveDialog->setSelectChanel(channel); break;
    case kFinalReview: m.mFinalReviewDialog->setSelectChanel(channel); break;
    default: break;
    }
}

// The windows' y grows upwards while the file's y counts down from the top of the display; this
// height converts between the two.
double displayHeight() { return CUIM_DisplayManagerC1400().getDisplayFrame().size.height; }

}  // namespace

cf::Dictionary ZEZ1800_ExtendMode::dialogState(int which) {
    cf::Dictionary d;
    adjust::AdjustPanel* panel = panelOf(*this, which);
    // A dialog that has not been made gives an empty dictionary; the two savers test panelOf
    // first, so that no empty entry is stored.
    if (!panel) return d;
    d.set(kHasOpend, panel->hasOpened());
    // Only this dialog stores the flag; on restore it also decides which content state stands in
    // for a missing one.
    if (which == kToneBC) d.set(kIsOpend, mToneBCDialog->isOpened());
    if (which != kInfo) d.set(kContentViewState, panel->getContentState());
    d.set(kIsVisible, panel->isVisible());
    if (which != kInfo) d.set(kIsHidden, panel->isHidden());
    if (const auto channel = channelOf(*this, which)) d.set(kChanel, *channel);
    if (ui::Window* window = dialogWindow(which)) {
        const ui::Rect f = window->frame();
        cf::Dictionary frame;
        frame.set(kX, f.origin.x);
        // Stores the distance from the display's top to the window's top edge. On a display 1000
        // high, a window at y 700 with height 260 is stored as 1000 - (700 + 260) = 40.
        // restoreDialogState reverses this.
        frame.set(kY, displayHeight() - (f.origin.y + f.size.height));
        frame.set(kWidth, f.size.width);
        frame.set(kHeight, f.size.height);
        d.set(kFrame, frame);
    }
    return d;
}

cf::Dictionary ZEZ1800_ExtendMode::getImageDialogStates() {
    cf::Dictionary states;
    // The bounds rely on the six colour dialogs being numbered in one run from kToneBC to
    // kColorBalance, with the info dialog outside it. A favourite thus carries no info state.
    for (int which = kToneBC; which <= kColorBalance; ++which)
        if (panelOf(*this, which)) states.set(kDialogKeys[which], dialogState(which));
    return states;
}

// Applies one stored state in stages: the opened mark and the channel first, then the content and
// hidden flags, then the window's frame. The last two are reached only if the dialog had been
// opened. The favourite flag matters just for a missing frame: the window then goes to the
// display's top left corner, where otherwise it keeps its place.
void ZEZ1800_ExtendMode::restoreDialogState(int which, const cf::Dictionary& state, bool favourite) {
    adjust::AdjustPanel* panel = panelOf(*this, which);
    if (!panel) return;
    // 1.
    const bool hasOpened = uim::boolValue(state, kHasOpend).value_or(false);
    panel->setHasOpened(hasOpened);
    // Relies on the dialogs that have a channel being numbered no higher than kFinalReview. A
    // missing channel and one out of range both become 0, so a stored 7 selects channel 0.
    if (which <= kFinalReview) {
        const std::int32_t channel = uim::int32Value(state, kChanel).value_or(0);
        setChannel(*this, which, channel >= 0 && channel <= kMaxChannel ? channel : 0);
    }
    // A dialog that was never opened keeps its window where it is, which is why a favourite
    // without states moves nothing.
    if (!hasOpened) return;
    // 2.
    if (which != kInfo) {
        const bool opened = uim::boolValue(state, kIsOpend).value_or(false);
        if (which == kToneBC) mToneBCDialog->setOpend(opened);
        const std::int32_t fallback = which == kToneBC && !opened ? 1 : 0;
        const std::int32_t content = uim::int32Value(state, kContentViewState).value_or(fallback);
        panel->setContentState(content >= 0 && content <= kMaxContentState ? content : fallback);
        // A dialog stored as visible is marked hidden here and not shown, so restoring puts no
        // window on screen by itself. The mark is what later lets the tab bring the dialog back.
        panel->setHidden(uim::boolValue(state, kIsVisible).value_or(false) ||
                         uim::boolValue(state, kIsHidden).value_or(false));
    }
    ui::Window* window = dialogWindow(which);
    if (!window) return;
    const ui::Rect display = CUIM_DisplayManagerC1400().getDisplayFrame();
    const double dw = display.size.width, dh = display.size.height;
    ui::Rect f = window->frame();
    // A frame that is not finite or has a negative size is taken for missing; a kept one is held
    // near the display, so that the pull-back below sees a sane rectangle.
    std::optional<ui::Rect> saved;
    const cf::Dictionary frame = state ? state.get(kFrame).dictionary() : cf::Dictionary::null();
    if (frame) {
        // A missing coordinate or extent counts as 0, so a frame holding only x and y is still
        // accepted.
        const double x = uim::numberValue(frame, kX).value_or(0), y = uim::numberValue(frame, kY).value_or(0);
        const double w = uim::numberValue(frame, kWidth).value_or(0), h = uim::numberValue(frame, kHeight).value_or(0);
        // Finiteness is tested before clamping because NaN would pass through std::clamp
        // unchanged. On a display 1920 wide, an x of 5000 is held to 3840, which is still off the
        // display and so triggers the pull-back.
        if (std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h) && w >= 0 && h >= 0)
            saved = ui::Rect(std::clamp(x, -dw, 2 * dw), std::clamp(y, -dh, 2 * dh), std::min(w, dw), std::min(h, dh));
    }
    if (!saved && favourite) saved = ui::Rect(0, 0, f.size.width, f.size.height);
    if (saved) {
        // The info dialog alone takes over the stored size. The others keep their window's present
        // size, and their stored width and height only help decide whether the frame is usable.
        if (which == kInfo && frame) f.size = saved->size;
        f.origin.x = saved->origin.x;
        // Turns the stored top distance back into an upward y, using the window's present height.
        // The top edge thus lands where it was saved even if the height has changed: 1000 - 40 -
        // 260 = 700.
        f.origin.y = dh - saved->origin.y - f.size.height;
    }
    const ui::Rect d = mMainWindow ? mMainWindow->getDefaultRect() : ui::Rect();
    // A window past the right edge is right-aligned with the main window's default rectangle. With
    // that rectangle at x 100 and 800 wide, a window 300 wide goes to 100 + 800 - 300 = 600. The
    // left edge is tested afterwards, so if aligning pushes a wide window below 0, it is
    // left-aligned instead.
    if (f.origin.x + f.size.width > dw) f.origin.x = d.origin.x + d.size.width - f.size.width;
    if (f.origin.x < 0) f.origin.x = d.origin.x;
    if (f.origin.y < 0) f.origin.y = d.origin.y;
    // Tested after the lower edge, so a window that fits neither way ends with its top edge on the
    // default rectangle's top.
    if (f.origin.y + f.size.height > dh) f.origin.y = d.origin.y + d.size.height - f.size.height;
    window->setFrame(f, false);
}

void ZEZ1800_ExtendMode::setImageDialogStates(const cf::Dictionary& states) {
    for (int which = kToneBC; which <= kColorBalance; ++which) {
        const cf::Dictionary state = states ? states.get(kDialogKeys[which]).dictionary() : cf::Dictionary::null();
        // A dialog without a state is restored from an empty dictionary, which marks it never
        // opened and resets its channel to 0. Skipping it would leave the marks of the previous
        // settings standing.
        restoreDialogState(which, state ? state : cf::Dictionary(), true);
    }
}

void ZEZ1800_ExtendMode::setLastSetting_FloatingDialogs(const cf::Dictionary& settings) {
    // Unlike a favourite, a window state without an entry for a dialog leaves that dialog
    // untouched. The loop also runs over the info dialog.
    for (int which = kToneBC; which < kDialogCount; ++which)
        if (const cf::Dictionary state = settings.get(kDialogKeys[which]).dictionary())
            restoreDialogState(which, state, false);
}

// ---- saving

cf::Dictionary ZEZ1800_ExtendMode::getLastSetting() {
    cf::Dictionary d;
    // This number and the next are written, but setLastSetting sets both to 0 whatever the file
    // holds.
    d.set(kFavorite, mFavorite);
    d.set(kToneCurveKey, mToneCurve);
    d.set(kImageSource, mImageSource);
    // The scan mode itself is not stored. The restore works it out again from this flag, the
    // thumbnail flags and the feeder flag, so these must stay together.
    d.set(kFilmMode, isFilmMode());
    d.set(kThumbnailMode, isThumbnailMode());
    d.set(kPlatenThumbnail, mPlatenThumbnail);
    d.set(kFilmThumbnail, mFilmThumbnail);
    d.set(kHasPreview, mHasPreview);
    d.set(kHasNonThumPreview, mHasNonThumPreview);
    d.set(kHasThumPreview, mEnableThumbnailBtn);
    d.set(kRotation, mRotation);
    d.set(kMirror, mMirror);
    d.set(kZoomScan, mZoomScan);
    d.set(kADF, isADFMode());
    d.set(kADFDirection, mADFDirection);
    d.set(kADFBinding, mADFBinding);
    d.set(kHighQuality, mHighQualityMode);
    d.set(kPreviewDataSize, sizeDictionary(mPreviewDataSize));
    d.set(kFilmSizeAuto, mUseCapsFilmSize);
    // For other scanners, or without scanner information, the key is left out and the restore
    // falls back to kFilmSizeWithoutCaps.
    if (mScannerInfo && mScannerInfo->isVer1600Later()) d.set(kFilmSizeManual, mFilmSizeWithoutCaps);
    const bool flags[6] = {mBookCorrectMsg, mClearThumbnailMsg, mLargePicMsg,
                           mColorBitMsg,    mFavoriteMsg,       mToneSettingMsg};
    for (int i = 0; i < 6; ++i) d.set(kMessageKeys[i], flags[i]);
    // Without a preview the size is written as 0 by 0, which usableSize later counts as missing.
    const SSizeDouble visible = mPreview ? mPreview->getVisiblePreviewSize_Pixel96() : SSizeDouble{0, 0};
    d.set(kVisiblePreviewSize, sizeDictionary(visible));
    d.set(kPreviewSize, sizeDictionary(visible));
    cf::Dictionary rect;
    rect.set(kX, 0.0);
    rect.set(kY, 0.0);
    // The detour through float rounds the value to single precision; a whole number of pixels such
    // as 5100 comes through exactly.
    rect.set(kWidth, static_cast<double>(static_cast<float>(visible.width)));
    rect.set(kHeight, static_cast<double>(static_cast<float>(visible.height)));
    d.set(kPrevVisibleRect, rect);
    cf::Array records;
    // The records carry no name of their source: position alone ties them to mImgSrcSetting, so
    // the order must not change between saving and restoring.
    for (const ImgSrcSetting& record : mImgSrcSetting) {
        cf::Dictionary r;
        r.set(kColorModeC, record.colorMode[0]);
        r.set(kColorModeM, record.colorMode[1]);
        for (const RecordField& f : kRecordFields) r.set(f.key, record.*(f.field));
        records.push_back(r);
    }
    d.set(kImgSrcSettings, records);
    if (mTemplateCrop) d.set(kTemplate, mTemplateCrop->getDictionary());
    // Thumbnails are written only in thumbnail mode, the one in which the restore reads them. An
    // empty list writes no key.
    if (isThumbnailMode() && !mThumbnailList.empty()) {
        cf::Array list;
        for (const auto& t : mThumbnailList) list.push_back(t->getDictionary());
        d.set(kThumbnailList, list);
    }
    if (!mCropList.empty()) {
        cf::Array list;
        for (const auto& c : mCropList) list.push_back(c->getDictionary());
        d.set(kCropList, list);
    }
    for (int which = kToneBC; which <= kColorBalance; ++which)
        if (panelOf(*this, which)) d.set(kDialogKeys[which], dialogState(which));
    // The info dialog keeps just its opened mark, visibility and frame. The frame can be absent,
    // when the dialog has no window, hence the test before each copy.
    if (mInfoDialog) {
        const cf::Dictionary full = dialogState(kInfo);
        cf::Dictionary info;
        for (const char* key : {kHasOpend, kIsVisible, kFrame})
            if (full.contains(key)) info.set(key, full.get(key));
        d.set(kDialogKeys[kInfo], info);
    }
    // A button that has not been made counts as a closed section, here and in the next two lines.
    d.set(kOpenExposure, mExposureOpenBtn && mExposureOpenBtn->isOnState());
    d.set(kOpenScanSetting, mScanSettingOpenBtn && mScanSettingOpenBtn->isOnState());
    d.set(kOpenCalibration, mCalibrationOpenBtn && mCalibrationOpenBtn->isOnState());
    return d;
}

// ---- restoring

void ZEZ1800_ExtendMode::lowerDeepColorMode(ZEZ1800_CropInfo& crop) const {
    const auto prefs = getPreferenceInfo();
    // Deep modes survive only if preferences exist and enable them; without a preferences object
    // the crop is lowered too.
    if (prefs && prefs->getBitEnabled()) return;
    crop.setColorMode(lowered(crop.getColorMode()));
}

void ZEZ1800_ExtendMode::setLastSetting_ImgSrcSetting(const cf::Dictionary& settings) {
    const cf::Array records = settings.get(kImgSrcSettings).array();
    // It is all or nothing: with three records in the tab, a file with two changes none of them,
    // because position is all that tells them apart. Surplus records are ignored.
    if (!records || records.size() < mImgSrcSetting.size()) return;
    for (std::size_t i = 0; i < mImgSrcSetting.size(); ++i) {
        const cf::Dictionary r = records.at(i).dictionary();
        if (!r) continue;
        ImgSrcSetting& record = mImgSrcSetting[i];
        const auto colorMode = [&r](const char* key, std::int32_t& field) {
            const auto v = uim::int32Value(r, key);
            // A mode outside 0 to 6 is dropped and the record keeps its present one.
            if (v && *v >= 0 && *v <= kMaxColorMode) field = *v;
        };
        colorMode(kColorModeC, record.colorMode[0]);
        colorMode(kColorModeM, record.colorMode[1]);
        for (const RecordField& f : kRecordFields) {
            const auto v = uim::int32Value(r, f.key);
            if (!v) continue;
            // The dialogs' channels index their tables.
            if (f.colorMode && (*v < 0 || *v > kMaxChannel)) continue;
            record.*(f.field) = *v;
        }
    }
    // Lowering comes after the loop and covers all records, so one whose entry was skipped, or
    // whose mode was not in the file, is lowered as well.
    const auto prefs = getPreferenceInfo();
    if (prefs && prefs->getBitEnabled()) return;
    for (ImgSrcSetting& record : mImgSrcSetting)
        for (std::int32_t& mode : record.colorMode) mode = lowered(mode);
}

void ZEZ1800_ExtendMode::setLastSetting_CheckBoxDialogs(const cf::Dictionary& settings) {
    bool* flags[6] = {&mBookCorrectMsg, &mClearThumbnailMsg, &mLargePicMsg,
                      &mColorBitMsg,    &mFavoriteMsg,       &mToneSettingMsg};
    for (int i = 0; i < 6; ++i) ifPresent(uim::boolValue(settings, kMessageKeys[i]), *flags[i]);
}

namespace {

// The crop of a stored entry has a finite frame.
bool usableCrop(const ZEZ1800_CropInfo& crop) { return finiteRect(crop.getInputRect_Pixel96()); }

// A colour mode outside the table becomes the template's.
void keepColorModeInTable(ZEZ1800_CropInfo& crop, const ZEZ1800_CropInfo* templ) {
    if (crop.getColorMode() >= 0 && crop.getColorMode() <= kMaxColorMode) return;
    crop.setColorMode(templ ? templ->getColorMode() : 3);
}

}  // namespace

void ZEZ1800_ExtendMode::setLastSetting_Thumbnails(const cf::Dictionary& settings) {
    const cf::Array list = settings.get(kThumbnailList).array();
    // Without a list the present thumbnails and their count stay as they are.
    if (!list) return;
    // Only the thumbnails made count, and each lowers its own crop.
    std::int32_t made = 0;
    for (const cf::Value& v : list) {
        if (made >= kMaxThumbnails) break;
        const cf::Dictionary entry = v.dictionary();
        // The frame is tried on a temporary crop first, so an entry with an infinite or NaN
        // coordinate is passed over before a thumbnail is made from it.
        if (!entry || !usableCrop(ZEZ1800_CropInfo(entry.get(kCropInfo).dictionary()))) continue;
        const std::shared_ptr<ZEZ1800_ThumbnailInfo> thumbnail = createThumbnailFromDictionary(entry);
        if (!thumbnail) continue;
        ++made;
        // Either crop may be null. Should both be the same object, the second pass changes
        // nothing, since a lowered mode stays as it is.
        for (const auto& crop : {thumbnail->getCropInfo(), thumbnail->getThumnailCrop()}) {
            if (!crop) continue;
            keepColorModeInTable(*crop, mTemplateCrop.get());
            lowerDeepColorMode(*crop);
        }
    }
    // Skipped entries do not use up places: of 15 entries with two unusable, the first 12 usable
    // ones are made and the count is 12.
    mThumbnailCount = made;
}

void ZEZ1800_ExtendMode::setLastSetting_Crops(const cf::Dictionary& settings) {
    const cf::Array list = settings.get(kCropList).array();
    if (!list) return;
    for (const cf::Value& v : list) {
        // The limit is compared with the live list, so crops already in the tab take up places
        // too.
        if (static_cast<std::int32_t>(mCropList.size()) >= maxCropCount()) break;
        const cf::Dictionary entry = v.dictionary();
        if (!entry || !usableCrop(ZEZ1800_CropInfo(entry))) continue;
        // The crop is made with an empty rectangle and then filled from the entry. The checks on
        // its size and colour mode must follow setDictionary, which supplies the values they test.
        const std::shared_ptr<ZEZ1800_CropInfo> crop = createCropWithView({0, 0, 0, 0});
        crop->setDictionary(entry);
        // Focus is taken only from a crop that is also selected; a stored focus on an unselected
        // one is ignored. If several qualify, setFocus is called for each in turn, in list order.
        if (crop->isSelected()) {
            crop->setLineStyle(1);
            if (crop->isFocus()) setFocus(crop.get());
        }
        updateCropRectFromCrop(*crop, false);
        // A size whose entry is gone becomes a free size.
        if (crop->getOutputSize() != 0 && !getOutputSizeObject(crop->getOutputSize())) crop->setOutputSize(0);
        keepColorModeInTable(*crop, mTemplateCrop.get());
        lowerDeepColorMode(*crop);
        crop->setHidden(true);
    }
}

void ZEZ1800_ExtendMode::setLastSetting_OpenCloseViews(const cf::Dictionary& settings) {
    static constexpr const char* kKeys[] = {kOpenExposure, kOpenScanSetting, kOpenCalibration};
    // The index is the section number handed to setSectionOpenState, so the order of the keys
    // matters. Sections are only ever opened here: a stored false leaves the section as it is.
    for (int i = 0; i < 3; ++i)
        if (uim::boolValue(settings, kKeys[i]).value_or(false)) setSectionOpenState(i, true);
}

// Restores the whole tab in a fixed order. The scan mode is settled before the choice between
// thumbnails and crops, and the template before both, because their colour modes fall back on it.
// Most values missing from the dictionary keep the tab's present one; a few named below take a
// default instead.
void ZEZ1800_ExtendMode::setLastSetting(const cf::Dictionary& given) {
    log("setLastSetting");
    // A null dictionary is replaced by an empty one, so that the steps still run and the defaults
    // and resets still apply.
    const cf::Dictionary d = given ? given : cf::Dictionary();
    // 1.
    setLastSetting_ImgSrcSetting(d);
    // 2. A source outside the table keeps the current one.
    mFavorite = mToneCurve = 0;
    if (const auto source = uim::int32Value(d, kImageSource);
        source && *source >= 0 && *source < uim::adv::kSourceCount)
        mImageSource = *source;
    // 3.
    const bool film = uim::boolValue(d, kFilmMode).value_or(false);
    const bool thumbnails = uim::boolValue(d, kThumbnailMode).value_or(false);
    const bool filmThumbnail = uim::boolValue(d, kFilmThumbnail).value_or(thumbnails);
    const bool platenThumbnail = uim::boolValue(d, kPlatenThumbnail).value_or(false);
    const bool feeder = uim::boolValue(d, kADF).value_or(false);
    // If several flags are set, film wins over the feeder, and the feeder over the platen
    // thumbnails. A file with both FilmMode and ADF set gives plain film, unless film thumbnails
    // are on.
    mScanMode = film              ? (filmThumbnail ? uim::modes::kScanFilmThumbnail : uim::modes::kScanFilm)
                : feeder          ? uim::modes::kScanADF
                : platenThumbnail ? uim::modes::kScanPlatenThumbnail
                                  : uim::modes::kScanPlaten;
    // Both thumbnail flags are kept even when another mode has won, so the choice for the platen
    // is not lost while film is active.
    mPlatenThumbnail = platenThumbnail;
    mFilmThumbnail = filmThumbnail;
    // 4. Rotation in quarter turns (never negative), the direction 0 or 1.
    ifPresent(uim::boolValue(d, kHasPreview), mHasPreview);
    ifPresent(uim::boolValue(d, kHasNonThumPreview), mHasNonThumPreview);
    ifPresent(uim::boolValue(d, kHasThumPreview), mEnableThumbnailBtn);
    // The remainder of a negative number is negative in C++, hence the added 4: -7 % 4 is -3, plus
    // 4 is 1. A stored 5 also gives 1.
    if (const auto r = uim::int32Value(d, kRotation)) mRotation = ((*r % 4) + 4) % 4;
    ifPresent(uim::boolValue(d, kMirror), mMirror);
    ifPresent(uim::boolValue(d, kZoomScan), mZoomScan);
    if (const auto dir = uim::int32Value(d, kADFDirection); dir && (*dir == 0 || *dir == 1)) mADFDirection = *dir;
    ifPresent(uim::int32Value(d, kADFBinding), mADFBinding);
    ifPresent(uim::boolValue(d, kHighQuality), mHighQualityMode);
    if (const cf::Dictionary size = d.get(kPreviewDataSize).dictionary()) {
        ifPresent(uim::numberValue(size, kWidth), mPreviewDataSize.width);
        ifPresent(uim::numberValue(size, kHeight), mPreviewDataSize.height);
    }
    // This value and the next take a default when missing, where the neighbours above keep the
    // present one.
    mUseCapsFilmSize = uim::boolValue(d, kFilmSizeAuto).value_or(true);
    mFilmSizeWithoutCaps = uim::int32Value(d, kFilmSizeManual).value_or(uim::adv::kFilmSizeWithoutCaps);
    // 5.
    setLastSetting_CheckBoxDialogs(d);
    // 6.
    mZoomRate = 0;
    mToolMode = 0;
    mMultiCrop = false;
    // 7. A colour mode outside the table keeps the one the template had.
    if (const cf::Dictionary t = d.get(kTemplate).dictionary()) {
        if (!mTemplateCrop) mTemplateCrop = ZEZ1800_CropInfo::initWithDictionary(cf::Dictionary());
        // The mode and the frame are read before setDictionary overwrites them, so that each can
        // be put back by itself if the stored one is unusable.
        const std::int32_t before = mTemplateCrop->getColorMode();
        const SRectDouble frame = mTemplateCrop->getInputRect_Pixel96();
        mTemplateCrop->setDictionary(t);
        if (mTemplateCrop->getColorMode() < 0 || mTemplateCrop->getColorMode() > kMaxColorMode)
            mTemplateCrop->setColorMode(before);
        if (!finiteRect(mTemplateCrop->getInputRect_Pixel96())) mTemplateCrop->setInputRect_Pixel96(frame);
    }
    // It stands outside the block above, so a template the file did not mention is lowered too.
    if (mTemplateCrop) lowerDeepColorMode(*mTemplateCrop);
    // 8.
    if (isThumbnailMode())
        setLastSetting_Thumbnails(d);
    else
        setLastSetting_Crops(d);
    // 9. A size of 0 (the base divides by it) or not finite counts as missing.
    std::optional<SSizeDouble> visible = usableSize(d.get(kVisiblePreviewSize).dictionary());
    if (!visible) {
        if (const auto cm = usableSize(d.get(kPrevVisibleRect).dictionary())) {
            // The fallback rectangle is read as centimetres: at 600 dots per inch a width of 21.59
            // becomes 21.59 / 2.54 * 600, or 5100 pixels. The result is tested again, because
            // converting can overflow or come to 0 even for a usable length.
            const SSizeDouble px{cmToPixel(cm->width, mPlatenResolution), cmToPixel(cm->height, mPlatenResolution)};
            if (std::isfinite(px.width) && std::isfinite(px.height) && px.width > 0 && px.height > 0) visible = px;
        }
    }
    // With no usable size from either key the preview keeps the one it has.
    if (visible && mPreview) {
        mPreview->setVisiblePreviewSize_Pixel96(*visible);
        updatePreview();
    }
    // 10. and 11.
    setLastSetting_FloatingDialogs(d);
    setLastSetting_OpenCloseViews(d);
}
