// The image-settings box of the advanced tab: a titled scroll view holding one row per image
// correction and, below them, the exposure, scan-setting and calibration sections; its menus from
// the model's description and the layout pass that stacks the visible rows and sections.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>

#include "platform/ui/cell.h"
#include "platform/ui/scroll_view.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/controls/notification_names.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/advanced/extend_names.h"
#include "ui/module/advanced/image/image_names.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/views/advanced/adv_names.h"
#include "ui/module/views/advanced/adv_popups.h"
#include "ui/module/views/advanced/sections.h"
#include "ui/module/views/advanced/value_fields.h"
#include "ui/module/views/view_names.h"
#include "ui/module/views/widgets/base_widgets.h"

using namespace uim::adv;
using namespace uim::adv::image;
using ui::Rect;

namespace {

// The size a text's cell needs laid out within w × h.
ui::Size sizeWithin(const ui::TextField& text, double w, double h) {
    // The given width makes the text wrap, so the height that comes back tells whether the title
    // needs more than one line.
    return text.cell()->cellSizeForBounds(Rect(0, 0, w, h));
}
// The width depends on the button's current title, so the title has to be set before this is
// called.
double buttonCellWidth(const ui::Button& button) { return button.cell()->cellSize().width; }

// One correction row: its title measured, its height following a tall title.
std::shared_ptr<NoFocusViewC1400> makeRow(ZEZ1800_UI_PopupButton& popup, const std::string& title, double titleWidth,
                                          double threshold) {
    // The title goes in before the measuring below; measured earlier, the height would belong to
    // another text.
    popup.setTitleTxtTitle(title);
    popup.setTitleTxtRect(2, 6, titleWidth, 17);
    popup.setPopupBTRect(152, 0, 145, 26);
    const double h = sizeWithin(*popup.getTitleTxt(), titleWidth, 100).height;
    if (h > threshold) {
        popup.setTitleTxtRect(2, 6, titleWidth, h);
        popup.setPopupBTRect(152, 0, 145, 26);
    }
    // The 6 added is the title's own y offset. A title 34 high gives a row of 40, so it spans 6 to
    // 40 and ends at the row's top edge; a one-line title of 17 keeps the row at 26, the pop-up's
    // height.
    const double rowHeight = h > 26 ? h + 6 : 26;
    // The row starts at y 0 like the others; setFrameInImageSettings gives it its real position
    // later and keeps the height found here.
    auto row = std::make_shared<NoFocusViewC1400>(Rect(0, 0, 300, rowHeight));
    row->addSubview(popup.getTitleTxt());
    row->addSubview(popup.getPopupBT());
    return row;
}

// The upper edge of a rectangle, as y grows upwards in this box: sections are built from their
// lowest control up to the head.
double top(const ui::Rect& r) { return r.maxY(); }

// The head of a section: the open button's title and button, and the separator above them; the
// section's full height.
double makeHead(ZEZ1800_UI_Adv_OpenButton& open, ZEZ1800_UI_Separator& separator, const std::string& title, double o,
                bool v1500) {
    // The argument o is the head's lower edge. With o = 118 the title spans 120 to 137, the button
    // 118 to 138 and the separator 138 to 143, and 143 is returned as the section's full height.
    open.setTitleTxtTitle(title);
    open.setTitleTxtRect(2, o + 2, 268, 17);
    open.setPushBTRect(270, o, 20, 20);
    open.setPushBTImage(v1500 ? kFold : kUpArrow, v1500 ? kSpread : kDownArrow);
    const double y3 = std::max({o, top(open.getTitleTxtRect()), top(open.getPushBTRect())});
    separator.setRect(2, y3, 296, 5);
    // The mask keeps the separator at the section's top edge when folding changes the height of
    // the view.
    separator.getSeparator()->setAutoresizingMask(kKeepTop);
    return std::max(y3, top(separator.getRect()));
}

void addHead(ZEZ1800_UI_Adv_PopupView& section, ZEZ1800_UI_Adv_OpenButton& open, ZEZ1800_UI_Separator& separator) {
    // The rectangles are read back from the widgets, so makeHead must have run for this section
    // first.
    section.setItem(separator.getSeparator(), separator.getRect());
    section.setItem(open.getTitleTxt(), open.getTitleTxtRect());
    section.setItem(open.getPushBT(), open.getPushBTRect());
}

// The remove-dust label before its first " :"; a label without one is used whole.
// The label before its " :"; a label whose colon follows the word ("Dust Removal:") loses that
// colon too, or the reshaped title would carry two of them and wrap.
std::string removeDustPrefix(const std::string& label) {
    // "Dust Removal :" and "Dust Removal:" both come out as "Dust Removal", the first by this
    // search and the second by the trimming below. An empty label stays empty.
    const std::size_t at = label.find(" :");
    if (at != std::string::npos) return label.substr(0, at);
    std::string prefix = label;
    if (!prefix.empty() && prefix.back() == ':') prefix.pop_back();
    while (!prefix.empty() && prefix.back() == ' ') prefix.pop_back();
    return prefix;
}

}  // namespace

void ZEZ1800_ExtendMode::createExtendItem_ImageSettings() {
    // Without scanner information both flags are false, so the box gets the layout of the older
    // generations.
    const bool v1500 = mScannerInfo && mScannerInfo->isVer1500Later();
    const bool v1600 = mScannerInfo && mScannerInfo->isVer1600Later();
    createImageSettingsScrollBox();
    createCorrectionRows(v1600);
    stackCorrectionRows();
    // The exposure section has to exist before the scan-setting one, which from 1500 puts its
    // high-quality row into it. Placing and observing come last because they dereference the
    // widgets made by the steps above.
    createExposureSection(v1500);
    createScanSettingSection(v1500);
    createCalibrationSection(v1500);
    placeImageSettingsBox();
    observeImageSettingsControls();
}

// The titled scroll box; its real frames come from the tab's layout later.
void ZEZ1800_ExtendMode::createImageSettingsScrollBox() {
    // Width comes from the tab, while the rows and sections inside are built for a fixed 300; the
    // box and its title keep a margin of 2 on either side.
    const double W = tabContentWidth();
    mScrollView = std::make_shared<ZEZ1800_UI_Adv_ScrollView>(2, 0, W - 4, 300);
    mScrollView->setTitleTxtTitle(uiText(kTxtImageSettings));
    mScrollView->setTitleTxtRect(2, 317, W - 4, 17);
    mScrollView->setViewRect(0, 0, 295, 360);
    mScrollView->endScrollView();
}

// The twelve correction rows, top to bottom, each sized after its title.
void ZEZ1800_ExtendMode::createCorrectionRows(bool v1600) {
    // This pop-up, like the colour-adjust, show-through and remove-dust ones, is a class of its
    // own and gets no notification name here; the other eight are plain pop-ups named through
    // plainRow.
    mAutoTonePopup = std::make_shared<ZEZ1800_UI_Adv_AutoTonePopup>();
    mAutoToneView = makeRow(*mAutoTonePopup, uiText(kLabelAutoTone), 150, 16);
    mColorAdjustPopup = std::make_shared<ZEZ1800_UI_Adv_ColorAdjustmentPopup>();
    mColorAdjustView = makeRow(*mColorAdjustPopup, uiText(kLabelImageAdjust), 150, 16);
    mCopyGammaPopup = std::make_shared<ZEZ1800_UI_Adv_ShowThroughPopup>();
    mCopyGammaView = makeRow(*mCopyGammaPopup, uiText(kLabelCopyGamma), 140, 17);
    // Fills the member passed by reference and returns the row view, so one call sets both halves
    // of a row. The name given here must match the one used in observeImageSettingsControls.
    const auto plainRow = [this](std::shared_ptr<ZEZ1800_UI_PopupButton>& popup, const char* post, const char* key) {
        popup = std::make_shared<ZEZ1800_UI_PopupButton>();
        popup->setPupupBTActionPostNtf(post);
        return makeRow(*popup, uiText(key), 150, 17);
    };
    mUnsharpView = plainRow(mUnsharpPopup, kAdvUnsharpMaskChangePost, kLabelUnsharpMask);
    mDescreenView = plainRow(mDescreenPopup, kAdvDescreenChangePost, kLabelDescreen);
    mRdcDustView = plainRow(mRdcDustPopup, kAdvReduceDustChangePost, kLabelReduceDust);
    // Built apart because its label depends on the generation, yet at its place in the
    // top-to-bottom order.
    createRemoveDustRow(v1600);
    mReduceDustFAUView = plainRow(mReduceDustFAUPopup, kAdvReduceDustFAUChangePost, kLabelReduceDust);
    mFdCorctView = plainRow(mFdCorctPopup, kAdvFadingCorrectChangePost, kLabelFadingCorrection);
    mGrCorctView = plainRow(mGrCorctPopup, kAdvGrainCorrectChangePost, kLabelGrainCorrect);
    mBlCorctView = plainRow(mBlCorctPopup, kAdvLightCorrectChangePost, kLabelBacklightCorrection);
    mBookCorctView = plainRow(mBookCorctPopup, kAdvBookCorrectChangePost, kLabelBookShadowCorrect);
}

// Before 1600 the remove-dust label gets the room of the feature mark.
void ZEZ1800_ExtendMode::createRemoveDustRow(bool v1600) {
    mRemoveDustPopup = std::make_shared<ZEZ1800_UI_Adv_RemoveDustPopup>();
    // From 1600 the label is taken unchanged and no picture is looked up.
    std::string removeDustTitle = uiText(v1600 ? kLabelRemoveDust1600 : kLabelRemoveDust);
    const std::string lune = v1600 ? std::string() : uiText(kIconLune);
    // The blanks between the brackets reserve the space over which the picture is laid. "Dust
    // Removal :" becomes "Dust Removal (            ) :", with one colon at the end.
    if (!lune.empty()) removeDustTitle = removeDustPrefix(removeDustTitle) + " (            ) :";
    mRemoveDustView = makeRow(*mRemoveDustPopup, removeDustTitle, 150, 17);
    if (!lune.empty()) {
        mRemoveDustPopup->setLuneImage(lune);
        // The picture's position is fixed and not measured from the text, so a label with a much
        // longer or shorter first part shifts the bracket gap away from it.
        mRemoveDustPopup->setLuneImageViewRect(74, 3, 55, 25);
        // Added after the row's title and button, so the picture lies above the title's blanks.
        if (const auto& picture = mRemoveDustPopup->getLuneImageView()) mRemoveDustView->addSubview(picture);
    }
}

// The pop-up view holding the rows at their frames, made visible from the bottom row up.
void ZEZ1800_ExtendMode::stackCorrectionRows() {
    mPopupView = std::make_shared<ZEZ1800_UI_Adv_PopupView>();
    // A provisional size: the layout pass replaces the height with the sum of the visible rows
    // plus 5.
    mPopupView->setViewRect(0, 0, 300, 300);
    const std::initializer_list<NoFocusViewC1400*> rows = {
        mAutoToneView.get(), mColorAdjustView.get(), mCopyGammaView.get(),  mUnsharpView.get(),
        mDescreenView.get(), mRdcDustView.get(),     mRemoveDustView.get(), mReduceDustFAUView.get(),
        mFdCorctView.get(),  mGrCorctView.get(),     mBlCorctView.get(),    mBookCorctView.get()};
    // All frames still begin at y 0 here, so the rows overlap until setFrameInImageSettings has
    // stacked them.
    for (const auto* row :
         {&mAutoToneView, &mColorAdjustView, &mCopyGammaView, &mUnsharpView, &mDescreenView, &mRdcDustView,
          &mRemoveDustView, &mReduceDustFAUView, &mFdCorctView, &mGrCorctView, &mBlCorctView, &mBookCorctView})
        mPopupView->setItem(*row, (*row)->frame());
    for (auto it = std::rbegin(rows); it != std::rend(rows); ++it) (*it)->setHidden(false);
}

void ZEZ1800_ExtendMode::createExposureSection(bool v1500) {
    // The section is built from its bottom up, each step returning the y where the next begins.
    // From 1500 with one-line texts r is 87, Ce 114 and Fe 143.
    const double r = createExposureButtons(v1500);
    const double Ce = createManualExposureControls(r);
    mExposureOpenBtn = std::make_shared<ZEZ1800_UI_Adv_ExposureOpenButton>();
    mExposureSeparator = std::make_shared<ZEZ1800_UI_Separator>();
    const double Fe = makeHead(*mExposureOpenBtn, *mExposureSeparator, uiText(kTxtExposure), Ce + 4, v1500);
    mExposureView = std::make_shared<ZEZ1800_UI_Adv_ExposureView>();
    mExposureView->setViewRect(0, 65, 300, Fe);
    // The close height is the part that folding takes away, not the height left over. With Ce =
    // 114 and Fe = 143 the folded section is 29 high: a gap of 4, the head's 20 and the
    // separator's 5.
    mExposureView->setCloseHeight(Ce);
    mExposureView->setFullHeight(Fe);
    // Head and controls are added at the positions of the unfolded section; folding later changes
    // the view's height and hides the controls.
    addHead(*mExposureView, *mExposureOpenBtn, *mExposureSeparator);
    mExposureView->setItem(mExposureCbx->getCheckBoxTitleTxt(), mExposureCbx->getCheckBoxTitleTxtRect());
    mExposureView->setItem(mExposureCbx->getCheckBox(), mExposureCbx->getCheckBoxRect());
    mExposureView->setItem(mExposureField->getNumberTxtF(), mExposureField->getNumberTxtFRect());
    mExposureView->setItem(mExposureField->getStepper(), mExposureField->getStepperRect());
    mExposureView->setItem(mExposureField->getUnitTxt(), mExposureField->getUnitTxtRect());
    mExposureView->setItem(mExposureBtns->getTitleTxt(), mExposureBtns->getTitleTxtRect());
    mExposureView->setItem(mExposureBtns->getApplyBT(), mExposureBtns->getApplyBTRect());
    mExposureView->setItem(mExposureBtns->getResetBT(), mExposureBtns->getResetBTRect());
}

// The apply and reset buttons (one shared place from 1500, side by side before) and their title,
// which shows the frame text; answers the y of the check-box row above them.
double ZEZ1800_ExtendMode::createExposureButtons(bool v1500) {
    // From 1500 the lowest 30 stay free for the high-quality row, which createScanSettingSection
    // places there and whose pop-up reaches up to 28.
    const double B = v1500 ? 30 : 0;
    mExposureBtns = std::make_shared<ZEZ1800_UI_Adv_ExposureButtons>();
    mExposureBtns->setApplyBTTitle(uiText(kBtnExposureApply));
    mExposureBtns->setResetBTTitle(uiText(kResetBtn));
    // Both buttons get the width of the wider one, so that either title fits. The titles are
    // already set at this point, as the measuring needs them.
    const double w =
        std::max(buttonCellWidth(*mExposureBtns->getApplyBT()), buttonCellWidth(*mExposureBtns->getResetBT()));
    if (v1500) {
        // Apply and reset share one rectangle here, so they cannot both be on view at once.
        mExposureBtns->setTwoButtons(false);
        // The right edge stays at 300 and a wide title grows to the left: w = 170 gives x 130,
        // while anything up to 150 keeps x 150.
        const Rect both = w > 150 ? Rect(300 - w, 30, w, 32) : Rect(150, 30, 150, 32);
        mExposureBtns->setApplyBTRect(both.minX(), both.minY(), both.width(), both.height());
        mExposureBtns->setResetBTRect(both.minX(), both.minY(), both.width(), both.height());
    } else {
        mExposureBtns->setTwoButtons(true);
        if (w > 110) {
            // Two wide buttons stand side by side and end at 300: w = 120 puts apply at 60 and
            // reset at 180.
            mExposureBtns->setApplyBTRect(300 - 2 * w, 0, w, 32);
            mExposureBtns->setResetBTRect(300 - w, 0, w, 32);
        } else {
            mExposureBtns->setApplyBTRect(85, 0, 110, 32);
            mExposureBtns->setResetBTRect(190, 0, 110, 32);
        }
    }
    // From 1500 the buttons end at 62, so the title starts at 66; before that they end at 32 and
    // it starts at 36.
    const double y1 = std::max({B, top(mExposureBtns->getApplyBTRect()), top(mExposureBtns->getResetBTRect())});
    const double t = y1 + 4;
    mExposureBtns->setTitleTxtTitleForCrop(uiText(kLabelExposureCrop));
    mExposureBtns->setTitleTxtTitleForFrame(uiText(kLabelExposureFrame));
    mExposureBtns->setTitleTxtRect(2, t, 298, 17);
    // Both texts are put into the field in turn and measured, because the title can switch between
    // them later without a new layout. The field is left showing the frame text.
    mExposureBtns->changeCropTitle(true);
    const ui::Size s1 = sizeWithin(*mExposureBtns->getTitleTxt(), 298, 50);
    mExposureBtns->changeCropTitle(false);
    const ui::Size s2 = sizeWithin(*mExposureBtns->getTitleTxt(), 298, 50);
    // If either text wraps, the field takes the larger width and the larger height of the two, so
    // the section's height does not depend on which one is showing.
    if (s1.height > 17 || s2.height > 17)
        mExposureBtns->setTitleTxtRect(2, t, std::max(s1.width, s2.width), std::max(s1.height, s2.height));
    return std::max(t, top(mExposureBtns->getTitleTxtRect())) + 4;
}

// The manual-exposure check box and value at row r; answers the section's close height.
double ZEZ1800_ExtendMode::createManualExposureControls(double r) {
    mExposureCbx = std::make_shared<ZEZ1800_UI_CheckBox>(ZEZ1800_UI_CheckBox::Init::initWithADV);
    mExposureCbx->setCheckBoxActionPostNtf(kAdvExposureCheckPost);
    mExposureCbx->setCheckBoxTitle(uiText(kLabelManualExposure));
    // A title wider than 173 would run into the check box at x 175. It then moves to a line of its
    // own above the controls, at r + 33, clear of the stepper that ends at r + 27.
    const ui::Size tt = sizeWithin(*mExposureCbx->getCheckBoxTitleTxt(), 298, 100);
    if (tt.width > 173)
        mExposureCbx->setCheckBoxTitleTxtRect(2, r + 33, tt.width, tt.height);
    else
        mExposureCbx->setCheckBoxTitleTxtRect(2, r + 6, 173, 17);
    mExposureCbx->setCheckBoxRect(175, r + 5, 25, 18);
    mExposureField = std::make_shared<ZEZ1800_UI_Adv_ExposureField>();
    mExposureField->setUnitTxtTitle(uiText(kPercent));
    mExposureField->setNumberTxtFRect(200, r + 3, 50, 22);
    mExposureField->setStepperRect(250, r, 25, 27);
    mExposureField->setUnitTxtRect(272, r + 6, 25, 17);
    mExposureField->getNumberTxtF()->setDelegate(this);
    // With a short title the stepper is the highest part, so r = 87 gives 114. A long title 17
    // high ends at r + 50 and gives 137.
    return std::max({r, top(mExposureCbx->getCheckBoxTitleTxtRect()), top(mExposureCbx->getCheckBoxRect()),
                     top(mExposureField->getNumberTxtFRect()), top(mExposureField->getStepperRect()),
                     top(mExposureField->getUnitTxtRect())});
}

// The high-quality row goes into the exposure section from 1500, into this one before.
void ZEZ1800_ExtendMode::createScanSettingSection(bool v1500) {
    // The row is laid out at the same low position whichever section receives it: at y 2 to 28 it
    // fits the space left free in the exposure section as well as the bottom of this one.
    mHighQualityPopup = std::make_shared<ZEZ1800_UI_PopupButton>();
    mHighQualityPopup->setPupupBTActionPostNtf(kAdvHighQualityChangePost);
    mHighQualityPopup->setTitleTxtTitle(uiText(kLabelHighMode));
    mHighQualityPopup->setTitleTxtRect(2, 8, 150, 17);
    mHighQualityPopup->setPopupBTRect(152, 2, 145, 26);
    const double Cs =
        std::max({2.0, top(mHighQualityPopup->getTitleTxtRect()), top(mHighQualityPopup->getPopupBTRect())});
    mScanSettingOpenBtn = std::make_shared<ZEZ1800_UI_Adv_ScanSettingOpenButton>();
    mScanSettingSeparator = std::make_shared<ZEZ1800_UI_Separator>();
    // The heights follow from the row even when it goes elsewhere: Cs is 28 and Fs 57, which
    // leaves 29 when folded, the same as the other two sections.
    const double Fs = makeHead(*mScanSettingOpenBtn, *mScanSettingSeparator, uiText(kTxtScanSettings), Cs + 4, v1500);
    mScanSettingView = std::make_shared<ZEZ1800_UI_Adv_ScanSettingView>();
    mScanSettingView->setViewRect(0, 65, 300, Fs);
    mScanSettingView->setCloseHeight(Cs);
    mScanSettingView->setFullHeight(Fs);
    addHead(*mScanSettingView, *mScanSettingOpenBtn, *mScanSettingSeparator);
    // The cast gives both branches the common base type, so one reference can stand for either
    // section.
    ZEZ1800_UI_Adv_PopupView& holder =
        v1500 ? static_cast<ZEZ1800_UI_Adv_PopupView&>(*mExposureView) : *mScanSettingView;
    holder.setItem(mHighQualityPopup->getTitleTxt(), mHighQualityPopup->getTitleTxtRect());
    holder.setItem(mHighQualityPopup->getPopupBT(), mHighQualityPopup->getPopupBTRect());
    // Exactly one of the two flags is true. setExtendItem_ImageSettings reads them to hide the row
    // together with the section that holds it.
    mExposureView->setHasHighQualityPopup(v1500);
    mScanSettingView->setHasHighQualityPopup(!v1500);
}

void ZEZ1800_ExtendMode::createCalibrationSection(bool v1500) {
    mCalibrationPopup = std::make_shared<ZEZ1800_UI_PopupButton>();
    mCalibrationPopup->setPupupBTActionPostNtf(kAdvCalibrationChangePost);
    mCalibrationPopup->setTitleTxtTitle(uiText(kLabelCalibBeforeScan));
    mCalibrationPopup->setTitleTxtRect(2, 8, 150, 17);
    mCalibrationPopup->setPopupBTRect(152, 2, 145, 26);
    // A label that wraps within 150 grows upwards from y 8, and everything above it moves along
    // through b. At one line b is 32 and the section 93 high; at a height of 34 they become 46 and
    // 107.
    const double hc = sizeWithin(*mCalibrationPopup->getTitleTxt(), 150, 100).height;
    if (hc > 17) {
        mCalibrationPopup->setTitleTxtRect(2, 8, 150, hc);
        mCalibrationPopup->setPopupBTRect(152, 2, 145, 26);
    }
    // The lower bound of 2 is the row's own base, and the 4 is the gap to the button row above.
    const double b =
        std::max({2.0, top(mCalibrationPopup->getTitleTxtRect()), top(mCalibrationPopup->getPopupBTRect())}) + 4;
    mCalibrationBtn = std::make_shared<ZEZ1800_UI_PushButton>();
    mCalibrationBtn->setPushBTActionPostNtf(kAdvCalibrationStartPost);
    mCalibrationBtn->setTitleTxtTitle(uiText(kLabelCalib));
    mCalibrationBtn->setTitleTxtRect(2, b + 10, 148, 17);
    mCalibrationBtn->setPushBTRect(150, b, 150, 32);
    mCalibrationBtn->setPushBTTitle(uiText(kBtnCalib));
    // The button is the higher part: with b = 32 it ends at 64, the title at 59, so Cc is 64.
    const double Cc = std::max({b, top(mCalibrationBtn->getTitleTxtRect()), top(mCalibrationBtn->getPushBTRect())});
    mCalibrationOpenBtn = std::make_shared<ZEZ1800_UI_Adv_CalibrationOpenButton>();
    mCalibrationSeparator = std::make_shared<ZEZ1800_UI_Separator>();
    const double Fc = makeHead(*mCalibrationOpenBtn, *mCalibrationSeparator, uiText(kTxtCalibSettings), Cc + 4, v1500);
    mCalibrationView = std::make_shared<ZEZ1800_UI_Adv_CalibrationView>();
    mCalibrationView->setViewRect(0, 65, 300, Fc);
    mCalibrationView->setCloseHeight(Cc);
    mCalibrationView->setFullHeight(Fc);
    addHead(*mCalibrationView, *mCalibrationOpenBtn, *mCalibrationSeparator);
    mCalibrationView->setItem(mCalibrationBtn->getTitleTxt(), mCalibrationBtn->getTitleTxtRect());
    mCalibrationView->setItem(mCalibrationBtn->getPushBT(), mCalibrationBtn->getPushBTRect());
    mCalibrationView->setItem(mCalibrationPopup->getTitleTxt(), mCalibrationPopup->getTitleTxtRect());
    mCalibrationView->setItem(mCalibrationPopup->getPopupBT(), mCalibrationPopup->getPopupBTRect());
}

// The rows and the three sections into the document view, the box onto the tab.
void ZEZ1800_ExtendMode::placeImageSettingsBox() {
    // The four views go in with provisional frames, three of them at the same y 65; the layout
    // pass moves them to their final places.
    mScrollView->setItem(mPopupView->getView(), mPopupView->getViewRect());
    mScrollView->setItem(mExposureView->getView(), mExposureView->getViewRect());
    mScrollView->setItem(mScanSettingView->getView(), mScanSettingView->getViewRect());
    mScrollView->setItem(mCalibrationView->getView(), mCalibrationView->getViewRect());
    // The layout pass skips hidden sections and counts them as height 0, so each is made visible
    // here to take part in it.
    mExposureView->setHidden(false);
    mScanSettingView->setHidden(false);
    mCalibrationView->setHidden(false);
    placeInTab(mScrollView->getTitleTxt(), mScrollView->getTitleTxtRect());
    placeInTab(mScrollView->getScrollView(), mScrollView->getScrollViewRect());
}

// The observers, rows from the top, then the sections' controls.
void ZEZ1800_ExtendMode::observeImageSettingsControls() {
    // Registers two observers on the pop-up's button: the row's own handler for the given name,
    // and the shared button-down one. The button's address identifies the sender, so the widgets
    // must be built by now.
    const auto row = [this](const ZEZ1800_UI_PopupButton& popup, const char* name, NotificationHandler handler) {
        wire(popup.getPopupBT().get(), name, handler);
        wireDown(popup.getPopupBT().get(), qlcommon::kPopUpDown);
    };
    using namespace zez1800::adv;
    // The names for auto tone, colour adjust, show-through and remove dust are not among those in
    // image_names.h, matching the builder, which sets no name on these four.
    row(*mAutoTonePopup, kAdvAutoToneChangePost, &ZEZ1800_ExtendMode::autoToneChange);
    row(*mColorAdjustPopup, kAdvColorAdjustmentChangePost, &ZEZ1800_ExtendMode::colorAdjustmentChange);
    row(*mCopyGammaPopup, kAdvShowThroughChangePost, &ZEZ1800_ExtendMode::copyGammaChange);
    row(*mUnsharpPopup, kAdvUnsharpMaskChangePost, &ZEZ1800_ExtendMode::unsharpMaskChange);
    row(*mDescreenPopup, kAdvDescreenChangePost, &ZEZ1800_ExtendMode::descreenChange);
    row(*mRdcDustPopup, kAdvReduceDustChangePost, &ZEZ1800_ExtendMode::reduceDustChange);
    row(*mRemoveDustPopup, kAdvRemoveDustChangePost, &ZEZ1800_ExtendMode::removeDustChange);
    row(*mReduceDustFAUPopup, kAdvReduceDustFAUChangePost, &ZEZ1800_ExtendMode::reduceDustFAUChange);
    row(*mFdCorctPopup, kAdvFadingCorrectChangePost, &ZEZ1800_ExtendMode::fadingCorrectChange);
    row(*mGrCorctPopup, kAdvGrainCorrectChangePost, &ZEZ1800_ExtendMode::grainCorrectChange);
    row(*mBlCorctPopup, kAdvLightCorrectChangePost, &ZEZ1800_ExtendMode::backlightCorrectChange);
    row(*mBookCorctPopup, kAdvBookCorrectChangePost, &ZEZ1800_ExtendMode::bookCorrectChange);
    const void* button = mExposureOpenBtn->getPushBT().get();
    wire(button, kAdvExposureOpenPost, &ZEZ1800_ExtendMode::exposureOpen);
    wireDown(button, qlcommon::kButtonDown);
    button = mExposureCbx->getCheckBox().get();
    wire(button, kAdvExposureCheckPost, &ZEZ1800_ExtendMode::exposureCheck);
    wireDown(button, qlcommon::kButtonDown);
    const void* field = mExposureField->getNumberTxtF().get();
    wire(field, kAdvExposureChangePost, &ZEZ1800_ExtendMode::exposureChange);
    // The number field is the one control here with a focus observer, and it takes no button-down
    // one.
    wireFocus(field);
    // Value changes are observed on the stepper's cell but the press on the stepper itself, so the
    // two calls need different senders.
    wire(mExposureField->getStepperCell().get(), zez1800::kAdvExposureStepperPost,
         &ZEZ1800_ExtendMode::exposureChangeByStepper);
    wireDown(mExposureField->getStepper().get(), qlcommon::kStepperDown);
    button = mExposureBtns->getApplyBT().get();
    wire(button, kAdvExposureApplyPost, &ZEZ1800_ExtendMode::exposureApply);
    wireDown(button, qlcommon::kButtonDown);
    button = mExposureBtns->getResetBT().get();
    wire(button, kAdvExposureResetPost, &ZEZ1800_ExtendMode::exposureReset);
    wireDown(button, qlcommon::kButtonDown);
    button = mScanSettingOpenBtn->getPushBT().get();
    wire(button, kAdvScanSettingOpenPost, &ZEZ1800_ExtendMode::scanSettingOpen);
    wireDown(button, qlcommon::kButtonDown);
    row(*mHighQualityPopup, kAdvHighQualityChangePost, &ZEZ1800_ExtendMode::highQualityChange);
    button = mCalibrationOpenBtn->getPushBT().get();
    wire(button, kAdvCalibrationOpenPost, &ZEZ1800_ExtendMode::calibrationOpen);
    wireDown(button, qlcommon::kButtonDown);
    button = mCalibrationBtn->getPushBT().get();
    wire(button, kAdvCalibrationStartPost, &ZEZ1800_ExtendMode::calibrationStart);
    wireDown(button, qlcommon::kButtonDown);
    row(*mCalibrationPopup, kAdvCalibrationChangePost, &ZEZ1800_ExtendMode::calibrationChange);
}

// ---- menus

namespace {

// Ties a number in the model's menu description to the key of the text shown for it.
struct MenuText {
    int number;
    const char* key;
};
// The numbers a row accepts, with the text key of each.
constexpr MenuText kOnOff[] = {{1, kOn}, {0, kOff}};
// The table decides what is accepted, not the order: the menu follows the model's array. A 1 in a
// level row's list is dropped, as no entry here has it.
constexpr MenuText kLevels[] = {{4, kHigh}, {3, kMedium}, {2, kLow}, {0, kNone}};
constexpr MenuText kShowThrough[] = {{4, kCopy2}, {2, kLow}, {0, kNone}};
constexpr MenuText kAutoTone[] = {{5, kDataPersistence}, {1, kOn}, {0, kOff}};
// The one table without a default list behind it; its numbers come from the model alone.
constexpr MenuText kAdjustments[] = {{0, kNone},           {1, kAdjustAuto},     {2, kAdjustPhoto},
                                     {3, kAdjustDocument}, {4, kAdjustMagazine}, {5, kAdjustNewspaper}};
constexpr int kAutoToneDataPersistence = 5;

template <std::size_t N>
const char* keyOf(const MenuText (&texts)[N], int number) {
    // The null result also serves menuNumbers as its test for numbers outside the table.
    for (const MenuText& t : texts)
        if (t.number == number) return t.key;
    return nullptr;
}

// The numbers of the entry's "MenuItem" that the row accepts, in array order; the default list
// when the entry or its "MenuItem" is missing or not an array. An entry that is not a number (a
// flag or a text) or lies beyond an int is skipped like a number outside the row's set.
template <std::size_t N>
std::vector<int> menuNumbers(const cf::Dictionary& entry, const MenuText (&texts)[N], std::vector<int> defaults) {
    const cf::Array items = entry ? entry.get(kMenuItem).array() : cf::Array::null();
    // The defaults are returned without being checked against the table, so callers must pass
    // numbers it contains; otherwise keyOf yields null for the text lookup.
    if (!items) return defaults;
    std::vector<int> numbers;
    for (const cf::Value& v : items) {
        if (v.kind() != cf::Kind::Integer && v.kind() != cf::Kind::Real) continue;
        const std::int64_t n = v.intValue();
        // The range check has to come before the cast below, which could turn a large number into
        // one that happens to be in the table.
        if (n < INT32_MIN || n > INT32_MAX) continue;
        if (keyOf(texts, static_cast<int>(n))) numbers.push_back(static_cast<int>(n));
    }
    // For a level row, the array 4, 1, "x", 0 gives 4 and 0. Repeated numbers are kept, and an
    // array with nothing acceptable gives an empty menu, not the defaults.
    return numbers;
}

cf::Dictionary entryOf(const cf::Dictionary& d, const char* key) {
    // A null dictionary passes through as null, so nested lookups can be chained without a check
    // at each level.
    return d ? d.get(key).dictionary() : cf::Dictionary::null();
}

}  // namespace

void ZEZ1800_ExtendMode::setExtendItem_ImageSettings(const cf::Dictionary& modeDictionary) {
    // The menus can be filled only after createExtendItem_ImageSettings has built the pop-ups;
    // before that the call does nothing. A null mode dictionary is accepted and leads to the
    // default lists.
    if (!mAutoTonePopup) return;
    const auto fill = [&](ZEZ1800_UI_PopupButton& popup, const char* key, const auto& texts,
                          std::vector<int> defaults) {
        // The range expression is evaluated once, so moving the defaults out inside it is fine,
        // and the returned vector lives until the loop ends.
        for (int n : menuNumbers(entryOf(modeDictionary, key), texts, std::move(defaults)))
            popup.addPopupItemWithTitle(uiText(keyOf(texts, n)), n);
    };
    // Auto tone: 5 only in the data-persistence list, the others in both.
    for (int n : menuNumbers(entryOf(modeDictionary, kISAutoTone), kAutoTone, {5, 1, 0})) {
        const std::string title = uiText(keyOf(kAutoTone, n));
        if (n != kAutoToneDataPersistence)
            mAutoTonePopup->addPopupItemWithTitle_number_isDataPersistence(title, n, false);
        mAutoTonePopup->addPopupItemWithTitle_number_isDataPersistence(title, n, true);
    }
    // Called once both lists are complete, as the items are added to the two of them in one loop
    // above.
    mAutoTonePopup->setNormalMenu();
    // The entry is split by source, so it takes two lookups: "ISImageAdjustment" first, then
    // "Platen" or "Film" inside it.
    const cf::Dictionary adjustment = entryOf(modeDictionary, kISImageAdjustment);
    for (bool film : {false, true}) {
        // The default list is empty: a model that does not describe a source gets no items for it.
        for (int n : menuNumbers(entryOf(adjustment, film ? kFilm : kPlaten), kAdjustments, {}))
            mColorAdjustPopup->addPopupItemWithTitle_number_isFilm(uiText(keyOf(kAdjustments, n)), n, film);
    }
    mColorAdjustPopup->setPlatenModeMenu();
    fill(*mCopyGammaPopup, kISCopyGamma, kShowThrough, {4, 2, 0});
    fill(*mUnsharpPopup, kISUnsharpMask, kOnOff, {1, 0});
    fill(*mDescreenPopup, kISDescreen, kOnOff, {1, 0});
    fill(*mRdcDustPopup, kISReduceDust, kLevels, {4, 3, 2, 0});
    fill(*mRemoveDustPopup, kISRemoveDust, kLevels, {4, 3, 2, 0});
    fill(*mReduceDustFAUPopup, kISReduceDustForFAU, kLevels, {4, 3, 2, 0});
    fill(*mFdCorctPopup, kISFadingCorrect, kLevels, {4, 3, 2, 0});
    fill(*mGrCorctPopup, kISGrainCorrect, kLevels, {4, 3, 2, 0});
    fill(*mBlCorctPopup, kISLightCorrect, kLevels, {4, 3, 2, 0});
    fill(*mBookCorctPopup, kISBookCorrect, kLevels, {4, 3, 2, 0});
    if (mHighQualityPopup) fill(*mHighQualityPopup, kISHighQuality, kOnOff, {1, 0});
    if (mCalibrationPopup) fill(*mCalibrationPopup, kISCalbEveryTime, kOnOff, {1, 0});
    // Runs after all menus are filled. The value -1 is none of the numbers 0 to 5 in the tables,
    // so no entry is preselected. The casts give the list one element type, which its deduction
    // requires.
    for (ZEZ1800_UI_PopupButton* popup :
         {static_cast<ZEZ1800_UI_PopupButton*>(mAutoTonePopup.get()),
          static_cast<ZEZ1800_UI_PopupButton*>(mColorAdjustPopup.get()),
          static_cast<ZEZ1800_UI_PopupButton*>(mCopyGammaPopup.get()), mUnsharpPopup.get(), mDescreenPopup.get(),
          mRdcDustPopup.get(), static_cast<ZEZ1800_UI_PopupButton*>(mRemoveDustPopup.get()), mReduceDustFAUPopup.get(),
          mFdCorctPopup.get(), mGrCorctPopup.get(), mBlCorctPopup.get(), mBookCorctPopup.get(), mHighQualityPopup.get(),
          mCalibrationPopup.get()})
        if (popup) popup->select(-1);

    // Folded start state 1: exposure.
    if (mExposureView) {
        mExposureOpenBtn->setOnState(false);
        // The field follows the check box even while hidden, so it has the right state when the
        // section is opened.
        mExposureField->setEnabled(mExposureCbx->isChecked());
        mExposureBtns->setOnState(false);
        // The controls are hidden as well as folded away, since shrinking the view alone changes
        // just its height.
        mExposureCbx->setHidden(true);
        mExposureField->setHidden(true);
        mExposureBtns->setHidden(true);
        // Hidden here if the row lives in this section, otherwise in the scan-setting step below,
        // so it goes away with its holder in either generation.
        if (mExposureView->hasHighQualityPopup()) mHighQualityPopup->setHidden(true);
    }
    // 2. Scan setting.
    if (mScanSettingView) {
        mScanSettingOpenBtn->setOnState(false);
        if (mScanSettingView->hasHighQualityPopup()) mHighQualityPopup->setHidden(true);
    }
    // 3. A model that calibrates before every scan by itself: the pop-up takes the button row's place.
    if (mScannerInfo && mScannerInfo->calibration() && !mScannerInfo->manualCalibration() &&
        mScannerInfo->alwaysCalibration()) {
        // With a button 32 high and a title of 17 the shift is 36: the pop-up moves from y 2 to 38
        // and ends at 64, where the button ended, and its title moves from 8 to 44.
        const double dy =
            std::max(mCalibrationBtn->getPushBTRect().height(), mCalibrationBtn->getTitleTxtRect().height()) + 4;
        const Rect p = mCalibrationPopup->getPopupBTRect(), tr = mCalibrationPopup->getTitleTxtRect();
        mCalibrationPopup->setPopupBTRect(p.minX(), p.minY() + dy, p.width(), p.height());
        mCalibrationPopup->setTitleTxtRect(tr.minX(), tr.minY() + dy, tr.width(), tr.height());
    }
    // 4. Calibration.
    if (mCalibrationView) {
        mCalibrationOpenBtn->setOnState(false);
        // The button row and the pop-up start hidden, in step with the open button's off state
        // above.
        mCalibrationBtn->setHidden(true);
        mCalibrationPopup->setHidden(true);
    }
}

// ---- layout pass

void ZEZ1800_ExtendMode::setFrameInImageSettings() {
    // The pass works from the inside out: stack the visible rows, fit the three sections to their
    // open state, size the document view, then place everything downwards from its top. Before the
    // box is built it does nothing.
    if (!mPopupView || !mScrollView) return;
    // 1 and 2.
    double total = 0;
    for (NoFocusViewC1400* row :
         {mBookCorctView.get(), mBlCorctView.get(), mGrCorctView.get(), mFdCorctView.get(), mReduceDustFAUView.get(),
          mRemoveDustView.get(), mRdcDustView.get(), mDescreenView.get(), mUnsharpView.get(), mCopyGammaView.get(),
          mColorAdjustView.get(), mAutoToneView.get()}) {
        // A hidden row takes no space, so the rows above it move down and close the gap.
        if (!row || row->isHidden()) continue;
        const Rect f = row->frame();
        // Rows are visited from the bottom one up, because y grows upwards and the first gets y 0.
        // The height set when the row was built is kept.
        row->setFrame(Rect(f.minX(), total, f.width(), f.height()));
        total += f.height();
    }
    const Rect pv = mPopupView->getViewRect();
    // The extra 5 is a margin above the top row. Twelve visible rows of 26 make 312, so the view
    // becomes 317 high.
    mPopupView->setViewRect(pv.minX(), pv.minY(), pv.width(), total + 5);
    // 3.
    const auto fit = [](ZEZ1800_UI_Adv_FoldingView* section, const ZEZ1800_UI_Adv_OpenButton* open) -> double {
        // Returning 0 lets the sums and positions below treat a hidden section as absent.
        if (!section || section->isHidden()) return 0;
        const Rect f = section->getViewRect();
        double h = f.height();
        // For an exposure section of 143 with a close height of 114 this leaves 29, just the head.
        const double full = section->getFullHeight(), folded = full - section->getCloseHeight();
        // An open section can only grow to its full height and a folded one only shrink to the
        // head, so running the pass again without a change of state leaves the heights as they
        // are.
        if (open && open->isOnState()) {
            if (full > h) h = full;
        } else if (h > folded) {
            h = folded;
        }
        section->setViewRect(f.minX(), f.minY(), f.width(), h);
        return h;
    };
    const double E = fit(mExposureView.get(), mExposureOpenBtn.get());
    const double S = fit(mScanSettingView.get(), mScanSettingOpenBtn.get());
    const double K = fit(mCalibrationView.get(), mCalibrationOpenBtn.get());
    // 4.
    const double P = mPopupView->getViewRect().height();
    const double L = mScrollView->getScrollViewRect().height();
    const double sum = P + E + S + K;
    // When everything fits, the document takes nearly the whole visible height, so the content
    // hangs from the top instead of sitting at the bottom: L = 500 and sum = 404 give 498.
    // Otherwise it is as high as its content and can be scrolled.
    const double D = L > sum ? L - 2 : sum;
    ui::View* document = mScrollView->getDocumentView();
    const Rect df = document->frame();
    // The document gets its new height first, because the positions below are counted down from D.
    document->setFrame(Rect(df.minX(), df.minY(), df.width(), D));
    // 5.
    const auto place = [](ZEZ1800_UI_Adv_PopupView* view, double y) {
        // Changes y alone; the heights fitted above must be set already, since they are read back
        // here.
        const Rect f = view->getViewRect();
        view->setViewRect(f.minX(), y, f.width(), f.height());
    };
    // With P = 317, three folded sections of 29 and L = 300, D is 404: the rows go to y 87,
    // exposure to 58, scan setting to 29 and calibration to 0.
    place(mPopupView.get(), D - P);
    if (mExposureView && !mExposureView->isHidden()) place(mExposureView.get(), D - P - E);
    // The position subtracts E even when the exposure section is hidden; E is 0 then, so this
    // section moves up directly below the rows.
    if (mScanSettingView && !mScanSettingView->isHidden()) place(mScanSettingView.get(), D - P - E - S);
    if (mCalibrationView && !mCalibrationView->isHidden()) place(mCalibrationView.get(), D - P - E - S - K);
    // 6.
    if (ui::ClipView* clip = mScrollView->getScrollView()->contentView()) clip->setNeedsDisplay(true);
}
