// What the refresh shows in the input- and output-settings boxes for the displayed crop: the four
// size fields, the data size, the paper or film size, the fix-ratio button, the unit, the
// resolution, the output size, the magnification and the direction button.
#include <cstdint>
#include <string>

#include "platform/ui/color.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/advanced/sizes/size_lengths.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/views/advanced/adv_buttons.h"
#include "ui/module/views/advanced/adv_fields.h"
#include "ui/module/views/advanced/adv_popups.h"
#include "ui/module/views/advanced/res_combo_box.h"
#include "ui/module/views/advanced/value_fields.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/base_widgets.h"

using namespace uim::adv::sizes;

namespace {

// Writes the displayed crop's values into the settings widgets and decides which of them can be
// edited. The four size setters share one helper; the others test much the same state themselves:
// window enabled, feeder mode, multi-crop, and film or thumbnail mode without a preview. That
// state is only read here, so a blanked or switched-off widget says nothing about what the crop
// holds. A missing widget is skipped, which lets a refresh run while only part of the view exists.
constexpr std::int32_t kDetectedFrames = 34;
constexpr int kInputLength = 6;
constexpr int kOutputLength = 8;
constexpr double kDataLimitMB = 100.0;

// Steps 33.1 to 33.5 of one size field.
void showSizeField(ZEZ1800_ExtendMode& m, ZEZ1800_UI_NumberTextField* field, bool input, std::int32_t s, std::int32_t u,
                   std::int32_t res, std::int32_t k, double v) {
    if (!field) return;
    // 1.
    field->setStringValue("");
    // The field has just been emptied, so this return leaves it blank and disabled instead of
    // showing the previous crop's size.
    if (m.mMultiCrop || (m.isFilmMode() && !m.mHasPreview)) {
        field->setEnabled(false);
        return;
    }
    // 2.
    const int length = input ? kInputLength : kOutputLength;
    // The number format follows the unit: whole numbers for pixels, decimals for the others, with
    // a length of 6 for input fields and 8 for output fields.
    if (u == kUnitPixel)
        field->setNumberFormatForInt(length);
    else
        field->setNumberFormatForFloat(length);
    const bool windowEnabled = m.mMainWindow && m.mMainWindow->getWindow() && m.mMainWindow->getWindow()->isEnabled();
    const bool thumbnailsWithoutPreview = m.mScanMode == uim::modes::kScanPlatenThumbnail && !m.mHasPreview;
    const bool mm = m.mScannerInfo && m.mScannerInfo->isVer1300Later();
    const std::string text = shownText(v, u, res, m.mPlatenResolution, mm);
    // 3.
    if (!input) {
        // An output field shows its text even when it cannot be edited. With s at 0 and k at 2,
        // for example, the size is visible but disabled.
        field->setEnabled(windowEnabled && !m.isADFMode() && !thumbnailsWithoutPreview && s == 0 && k <= 1);
        field->setStringValue(text);
        return;
    }
    // 4.
    if (!windowEnabled || m.isADFMode() || thumbnailsWithoutPreview) {
        field->setEnabled(false);
        // With a nonzero s the input field stays blank here too, as in the branch below.
        if (s == 0) field->setStringValue(text);
        return;
    }
    if (s != 0) {
        field->setEnabled(false);
        return;
    }
    // A k of 0 or 1 leaves the field editable; from 2 up the size is shown for reading only.
    field->setEnabled(k <= 1);
    field->setStringValue(text);
}

// Also false when there is no main window or it has no window yet, so callers need no null test of
// their own.
bool windowEnabled(const ZEZ1800_ExtendMode& m) {
    return m.mMainWindow && m.mMainWindow->getWindow() && m.mMainWindow->getWindow()->isEnabled();
}

}  // namespace

void ZEZ1800_ExtendMode::setValueInputWidthTextF(std::int32_t s, std::int32_t unit, std::int32_t res, std::int32_t k,
                                                 double v) {
    showSizeField(*this, mInSizeWTextF.get(), true, s, unit, res, k, v);
}

void ZEZ1800_ExtendMode::setValueInputHeightTextF(std::int32_t s, std::int32_t unit, std::int32_t res, std::int32_t k,
                                                  double v) {
    showSizeField(*this, mInSizeHTextF.get(), true, s, unit, res, k, v);
}

void ZEZ1800_ExtendMode::setValueOutputWidthTextF(std::int32_t s, std::int32_t unit, std::int32_t res, std::int32_t k,
                                                  double v) {
    showSizeField(*this, mOutSizeWTextF.get(), false, s, unit, res, k, v);
}

void ZEZ1800_ExtendMode::setValueOutputHeightTextF(std::int32_t s, std::int32_t unit, std::int32_t res, std::int32_t k,
                                                   double v) {
    showSizeField(*this, mOutSizeHTextF.get(), false, s, unit, res, k, v);
}

void ZEZ1800_ExtendMode::setValueMagnificationTextFS(std::int32_t s, std::int32_t m, std::int32_t res) {
    if (!mMagnification) return;
    const bool enabled = windowEnabled(*this) && !isADFMode() && s == 0;
    if (mMultiCrop || (isFilmMode() && !mHasPreview)) {
        // The widget shows a fixed 100 here, whatever m is.
        mMagnification->setStringValue(std::string("100"));
        mMagnification->setEnabled(false);
        return;
    }
    if (mScanMode == uim::modes::kScanPlatenThumbnail && !mHasPreview) {
        mMagnification->setIntValue(m);
        mMagnification->setEnabled(false);
        return;
    }
    if (s < 0 || m < 0 || s != 0) {
        // A nonzero s blanks and disables the field. A negative m with s at 0 blanks it too but
        // leaves it editable, because enabled does not look at m.
        mMagnification->setStringValue(std::string());
    } else {
        // The maximum depends on the resolution, so it is set first; the value then goes in under
        // this crop's limit and not that of the crop shown before.
        mMagnification->setMaxValue(getMaxMagnification(res));
        mMagnification->setIntValue(m);
    }
    mMagnification->setEnabled(enabled);
}

void ZEZ1800_ExtendMode::setValueFixesRatioBT(std::int32_t s, bool fixed, std::int32_t k) {
    if (!mFixRatioBtn) return;
    if ((isFilmMode() && !mHasPreview) || mMultiCrop || isADFMode() ||
        (mScanMode == uim::modes::kScanPlatenThumbnail && !mHasPreview) || s != 0) {
        // The button is shown as off even if fixed is true; only the widget changes, not the
        // crop's setting.
        mFixRatioBtn->setOnState(false);
        mFixRatioBtn->setEnabled(false);
        return;
    }
    mFixRatioBtn->setOnState(fixed);
    mFixRatioBtn->setEnabled(k <= 1 && windowEnabled(*this));
}

void ZEZ1800_ExtendMode::setValueUnitPopupBT(std::int32_t u) {
    if (!mUnitPopup) return;
    mUnitPopup->selectAtRepresentedNumber(u);
    // Feeder mode and a chosen output size do not lock the unit, unlike the size fields.
    mUnitPopup->setEnabled(!mMultiCrop && windowEnabled(*this));
}

void ZEZ1800_ExtendMode::setValueOutputSizePopupBT(std::int32_t s) {
    if (!mOutSizePopup) return;
    if (mMultiCrop) {
        mOutSizePopup->select(-1);
        mOutSizePopup->setEnabled(false);
        return;
    }
    mOutSizePopup->selectAtRepresentedNumber(s);
    // Platen mode allows a choice with or without a preview, feeder mode never does, and the
    // remaining modes need a preview.
    const bool byMode = mScanMode == uim::modes::kScanPlaten || (mScanMode != uim::modes::kScanADF && mHasPreview);
    mOutSizePopup->setEnabled(windowEnabled(*this) && byMode);
}

void ZEZ1800_ExtendMode::setValueDirectionBT(std::int32_t s) {
    if (!mDirectionBtn) return;
    // Needs a nonzero s, the reverse of the size fields, since directionChange skips crops whose
    // output size is 0.
    mDirectionBtn->setEnabled(windowEnabled(*this) && !isADFMode() && !mMultiCrop && s != 0);
}

void ZEZ1800_ExtendMode::setValuePaperSizePopupBT(std::int32_t p) {
    // Generic so that both row views can be passed whatever their types; a null view is skipped.
    const auto hide = [](const auto& view, bool hidden) {
        if (view) view->setHidden(hidden);
    };
    // 1. Film: the film-size row takes the paper-size row's place.
    if (isFilmMode()) {
        // The rows are swapped before the popup is tested, so the right row is visible even
        // without its popup.
        hide(mPaperSizeView, true);
        hide(mFilmSizeView, false);
        if (!mFilmSizePopup) return;
        if (isThumbnailMode()) {
            mFilmSizePopup->setEnabled(false);
            mFilmSizePopup->changeCropTitle(false);
        } else {
            mFilmSizePopup->setEnabled(windowEnabled(*this) && !mZoomScan);
            mFilmSizePopup->changeCropTitle(true);
            // Only the popup's selection is replaced by 34; p is a copy, so the caller's value is
            // untouched.
            if (mScannerInfo && mScannerInfo->isVer1600Later() && mUseCapsFilmSize) p = kDetectedFrames;
        }
        mFilmSizePopup->selectAtRepresentedNumber(p);
        return;
    }
    // 2.
    hide(mFilmSizeView, true);
    hide(mPaperSizeView, false);
    if (!mPaperSizePopup) return;
    // The menu has to match the source before an entry is selected from it below. It is replaced
    // only when the wrong kind is in place, and an image source other than 5 or 6 in feeder mode
    // keeps the current one.
    if (!isADFMode()) {
        if (mPaperSizePopup->isADFMenu()) mPaperSizePopup->setPlatenMenu();
    } else if (mImageSource == 6) {
        if (!mPaperSizePopup->isBothSideADFMenu()) mPaperSizePopup->setADFMenu(true);
    } else if (mImageSource == 5) {
        // A menu for both sides can also answer true to isADFMenu, so the one-sided case tests
        // both.
        if (!mPaperSizePopup->isADFMenu() || mPaperSizePopup->isBothSideADFMenu()) mPaperSizePopup->setADFMenu(false);
    }
    // 3.
    mPaperSizePopup->selectAtRepresentedNumber(p);
    mPaperSizePopup->setEnabled(!isThumbnailMode() && windowEnabled(*this));
}

void ZEZ1800_ExtendMode::setValueResolutionComboBox(std::int32_t r) {
    if (!mResComboBox) return;
    mResComboBox->setEnabled(windowEnabled(*this));
    // The first match wins: film comes before feeder, and feeder before multi-crop.
    if (isFilmMode()) {
        if (!mResComboBox->isFilmModeMenu()) mResComboBox->setFilmModeMenu();
    } else if (isADFMode()) {
        if (!mResComboBox->isADFModeMenu()) mResComboBox->setADFModeMenu();
    } else if (mMultiCrop) {
        if (!mResComboBox->isMultiCropMenu()) mResComboBox->setMultiCropMenu();
    } else if (!mResComboBox->isPlatenModeMenu()) {
        mResComboBox->setPlatenModeMenu();
    }
    // A typed resolution need not be a menu entry, so the number is written as text as well as
    // selected in the menu.
    mResComboBox->setIntValue(r);
    mResComboBox->selectAtRepresentedNumber(r);
}

void ZEZ1800_ExtendMode::setValueDataSizeTextF_DataSize(std::uint64_t bytes, std::int32_t colorMode) {
    if (!mDataSizeTextF) return;
    // 1.
    if (mMultiCrop || (isFilmMode() && !mHasPreview)) {
        // Black is passed with the empty text so that the red of an earlier size over the limit
        // does not stay.
        mDataSizeTextF->setTxtFValue(std::string(), ui::Color::blackColor());
        return;
    }
    // 2.
    double limit = kDataLimitMB;
    // A model limit of 0 means that there is none for this colour mode, and 100 MB stays in force.
    if (mScanMode == uim::modes::kScanPlatenThumbnail && mScannerInfo) {
        const double model = mScannerInfo->maxThumbnailDataSizeAtColorMode(colorMode);
        if (model != 0) limit = model;
    }
    // 3. and 4.
    const DataSizeText t = dataSizeText(bytes, mScannerInfo && mScannerInfo->isVer1600Later());
    // The limit is tested on the byte count and not on the formatted text, so rounding for display
    // cannot change the colour.
    const ui::Color colour = dataSizeOverLimit(bytes, limit) ? ui::Color::redColor() : ui::Color::blackColor();
    mDataSizeTextF->setTxtFValue(t.value + " " + uiText(t.unitKey), colour);
    // 5.
    mDataSizeTextF->setEnabled(windowEnabled(*this));
}
