// The output-settings box, the colour-settings box and the two button rows of the advanced tab.
#include <tuple>

#include "platform/ui/box.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/controls/notification_names.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/advanced/extend_names.h"
#include "ui/module/advanced/layout/layout_tables.h"
#include "ui/module/views/advanced/adv_buttons.h"
#include "ui/module/views/advanced/adv_fields.h"
#include "ui/module/views/advanced/adv_names.h"
#include "ui/module/views/advanced/res_combo_box.h"
#include "ui/module/views/advanced/value_fields.h"
#include "ui/module/views/widgets/base_widgets.h"

using namespace uim::adv;
using namespace uim::adv::layout;
using ui::Rect;

// Builds the box first, then its rows, then puts both into the tab and wires the controls last.
// The order matters: setItem needs the box, the dimensions row sets a delegate on the resolution
// field made before it, and the wiring takes the addresses of the finished controls. The frames
// set here are starting values; setFrameInOutputSettings stacks the rows and fits the box.
void ZEZ1800_ExtendMode::createExtendItem_OutputSettings() {
    createOutputSettingsBox();
    createOutputResolutionRow();
    createOutputSizeRow();
    createOutputDimensionsRow();
    createDataSizeRow();
    // The rows are all built at y 0 and would lie on top of each other; the layout pass gives them
    // their heights in the box, data size lowest.
    for (const auto& view : {mResolutionView, mOutputSizeView, mOutputWHView, mDataSizeView})
        mOutputSetBox->setItem(view);
    // Title and box go into the tab as two separate views, so whoever moves or hides the group has
    // to treat both.
    placeInTab(mOutputSetBox->getTitleTxt(), mOutputSetBox->getTitleTxtRect());
    placeInTab(mOutputSetBox->getBox(), mOutputSetBox->getBoxRect());
    observeOutputSettingsControls();
}

void ZEZ1800_ExtendMode::createOutputSettingsBox() {
    const double W = tabContentWidth();
    mOutputSetBox = std::make_shared<ZEZ1800_UI_Box>();
    mOutputSetBox->setTitleTxtTitle(uiText(kTxtOutputSettings));
    // Starts 2 points in and ends at the right edge: 2 + (W - 2) = W.
    mOutputSetBox->setTitleTxtRect(2, 0, W - 2, 17);
    // The height is a first value. The four rows take 26 + 26 + 27 + 22 = 101 points, and the
    // layout pass sets the box to that sum plus its two margins.
    mOutputSetBox->setBoxRect(0, 0, W, 113);
    // Title and box need the same mask, otherwise a change of the tab's height would pull them
    // apart until the next layout pass.
    mOutputSetBox->getTitleTxt()->setAutoresizingMask(kKeepTop);
    mOutputSetBox->getBox()->setAutoresizingMask(kKeepTop);
}

// A long title narrows the field from its left edge; arrow and unit stay.
void ZEZ1800_ExtendMode::createOutputResolutionRow() {
    mResComboBox = std::make_shared<ZEZ1800_UI_Adv_ResComboBox>();
    mResComboBox->setTitleTxtTitle(uiText(kLabelOutputResolution));
    mResComboBox->setUnitTxtTitle(uiText(kDpi));
    // The title's text has to be set before this, since the measure is taken from the text field
    // as it stands.
    const double t = measureWithin(*mResComboBox->getTitleTxt(), 300, 17);
    if (t > kStdTitle.width()) {
        // The excess is added to the field's x and taken from its width, which keeps the right
        // edge at 234 and the gap to the title at 4. For t = 151.5, d is 3.5: the title ends at
        // 153.5 and the field is (157.5, 2, 76.5, 22).
        const double d = t - kStdTitle.width();
        mResComboBox->setTitleTxtRect(2, 6, t, 17);
        mResComboBox->setNumberTxtFRect(154 + d, 2, 80 - d, 22);
    } else {
        mResComboBox->setTitleTxtRect(2, 6, 148, 17);
        mResComboBox->setNumberTxtFRect(154, 2, 80, 22);
    }
    mResComboBox->setPopupBTRect(239, 0, 20, 26);
    mResComboBox->setUnitTxtRect(264, 6, 56, 17);
    mResolutionView = std::make_shared<NoFocusViewC1400>(Rect(0, 0, kRowWidth, kRowHeight));
    mResolutionView->addSubview(mResComboBox->getTitleTxt());
    mResolutionView->addSubview(mResComboBox->getNumberTxtF());
    mResolutionView->addSubview(mResComboBox->getPopupBT());
    mResolutionView->addSubview(mResComboBox->getUnitTxt());
}

// The pop-up class is a general one, so this row has to tell it which notification to post. The
// name must be the one observeOutputSettingsControls listens for; with another, a choice in the
// pop-up would go unnoticed.
void ZEZ1800_ExtendMode::createOutputSizeRow() {
    mOutSizePopup = std::make_shared<ZEZ1800_UI_PopupButton>();
    mOutSizePopup->setPupupBTActionPostNtf(kAdvOutputSizeChangePost);
    mOutSizePopup->setTitleTxtTitle(uiText(kLabelOutputSize));
    mOutSizePopup->setTitleTxtRect(kStdTitle);
    mOutSizePopup->setPopupBTRect(kStdPopup.minX(), kStdPopup.minY(), kStdPopup.width(), kStdPopup.height());
    mOutputSizeView = std::make_shared<NoFocusViewC1400>(Rect(0, 0, kRowWidth, kRowHeight));
    mOutputSizeView->addSubview(mOutSizePopup->getTitleTxt());
    mOutputSizeView->addSubview(mOutSizePopup->getPopupBT());
}

// Width, link picture, height, magnification and direction in one row; the mode is the delegate
// of its number fields and of the resolution's.
void ZEZ1800_ExtendMode::createOutputDimensionsRow() {
    // The generation decides three things in this row: the label frames, the link picture and the
    // set of direction pictures. The field positions are the same for all.
    const Gen gen = generationOf(mScannerInfo.get());
    const SizeRowFrames& f = outputSizeFrames(gen);
    // One point higher than the standard row: the stepper needs the full 27, and the output frames
    // lie one point above those of the input row to match.
    mOutputWHView = std::make_shared<NoFocusViewC1400>(Rect(0, 0, kRowWidth, 27));
    mOutSizeWTextF = std::make_shared<ZEZ1800_UI_Adv_OutputSizeWidth>();
    mOutSizeHTextF = std::make_shared<ZEZ1800_UI_Adv_OutputSizeHeight>();
    // sizeLabel answers the one view the row is to show, picture or title, so the row does not
    // need to know which it was. Adding the picture view and the title view directly would put
    // both on the same spot.
    mOutputWHView->addSubview(
        sizeLabel(*mOutSizeWTextF, uiText(kLabelW), uiText(kLabelWidth), f.widthPicture, f.widthTitle));
    setFieldFrame(*mOutSizeWTextF, f.widthField);
    mOutputWHView->addSubview(mOutSizeWTextF->getNumberTxtF());
    mOutSizeIcon = std::make_shared<ZEZ1800_UI_Adv_ImageView>();
    // The picture spans 94 to 109, between the width field, which ends at 87, and the height
    // label, which starts at 115 or later.
    mOutSizeIcon->setImage(atLeast(gen, Gen::G1500) ? kChain : kOutputWH, 94, 7, 15, 15);
    mOutputWHView->addSubview(mOutSizeIcon->getImageView());
    mOutputWHView->addSubview(
        sizeLabel(*mOutSizeHTextF, uiText(kLabelH), uiText(kLabelHeight), f.heightPicture, f.heightTitle));
    setFieldFrame(*mOutSizeHTextF, f.heightField);
    mOutputWHView->addSubview(mOutSizeHTextF->getNumberTxtF());
    mMagnification = std::make_shared<ZEZ1800_UI_Adv_Magnifications>();
    mMagnification->setUnitTxtTitle(uiText(kPercent));
    // The height field ends at 154 + 55 = 209, so the magnification starts right after it. Field,
    // stepper, unit and direction button share the points from 210 to 305; widening one of them
    // means moving those to its right.
    mMagnification->setNumberTxtFRect(210, 3, 40, 22);
    mMagnification->setStepperRect(249, 0, 25, 27);
    mMagnification->setUnitTxtRect(269, 7, 25, 17);
    mOutputWHView->addSubview(mMagnification->getNumberTxtF());
    mOutputWHView->addSubview(mMagnification->getStepper());
    mOutputWHView->addSubview(mMagnification->getUnitTxt());
    mDirectionBtn = std::make_shared<ZEZ1800_UI_Adv_DirectionButton>();
    mDirectionBtn->setIconBTRect(282, 2, 23, 23);
    const PictureSet& direction = picturesOf(gen).direction;
    mDirectionBtn->setIconBTImage(direction.enter, direction.normal, direction.disabled);
    mOutputWHView->addSubview(mDirectionBtn->getIconBT());
    // The delegate is passed as a plain pointer to the mode, so the mode has to stay alive for as
    // long as these fields may call it.
    mOutSizeWTextF->setDelegate(this);
    mOutSizeHTextF->setDelegate(this);
    mMagnification->getNumberTxtF()->setDelegate(this);
    // This field belongs to another row and is set up here with the rest, so
    // createOutputResolutionRow must have run before; otherwise mResComboBox is still null.
    mResComboBox->getNumberTxtF()->setDelegate(this);
}

// The lowest row, 22 points high. Its value has a plain text field instead of a number field, with
// no delegate and no wiring: the row displays a value and starts no action.
void ZEZ1800_ExtendMode::createDataSizeRow() {
    mDataSizeTextF = std::make_shared<ZEZ1800_UI_Adv_DateSizeTextField>();
    mDataSizeTextF->setTitleTxtTitle(uiText(kLabelDataSize));
    mDataSizeTextF->setTitleTxtRect(2, 2, 148, 17);
    mDataSizeTextF->setTxtFRect(154, 0, 151, 22);
    mDataSizeView = std::make_shared<NoFocusViewC1400>(Rect(0, 0, kRowWidth, 22));
    mDataSizeView->addSubview(mDataSizeTextF->getTitleTxt());
    mDataSizeView->addSubview(mDataSizeTextF->getTxtF());
}

// Each control is wired twice: its action to a handler, and its press or focus to the common
// handling of a value still being typed. The sender given is the inner control, not the wrapper
// object, because notifications are matched by the address of the view that posts them.
void ZEZ1800_ExtendMode::observeOutputSettingsControls() {
    using namespace zez1800::adv;
    wire(mResComboBox->getNumberTxtF().get(), kAdvResolusionChangePost, &ZEZ1800_ExtendMode::resolusionChange);
    // Number fields take wireFocus where the other controls take wireDown: they are the place of
    // typing themselves, and a press on them is no reason to enter their own text.
    wireFocus(mResComboBox->getNumberTxtF().get());
    // A resolution can be typed or picked, and the two ways have separate names and handlers. The
    // magnification below is split in the same way between its field and its stepper.
    wire(mResComboBox->getPopupBT().get(), kAdvResolusionPopupPost, &ZEZ1800_ExtendMode::resolusionChangeByPopUp);
    wireDown(mResComboBox->getPopupBT().get(), qlcommon::kPopUpDown);
    wire(mOutSizePopup->getPopupBT().get(), kAdvOutputSizeChangePost, &ZEZ1800_ExtendMode::outputSizeChange);
    wireDown(mOutSizePopup->getPopupBT().get(), qlcommon::kPopUpDown);
    wire(mOutSizeWTextF->getNumberTxtF().get(), kAdvOutputWidthChangePost, &ZEZ1800_ExtendMode::outputWidthChange);
    wireFocus(mOutSizeWTextF->getNumberTxtF().get());
    wire(mOutSizeHTextF->getNumberTxtF().get(), kAdvOutputHeightChangePost, &ZEZ1800_ExtendMode::outputHeightChange);
    wireFocus(mOutSizeHTextF->getNumberTxtF().get());
    wire(mMagnification->getNumberTxtF().get(), kAdvMagnificationChangePost, &ZEZ1800_ExtendMode::magnificationChange);
    wireFocus(mMagnification->getNumberTxtF().get());
    wire(mMagnification->getStepper().get(), kAdvMagnificationStepperPost,
         &ZEZ1800_ExtendMode::magnificationChangeByStepper);
    // The down notification depends on the kind of control: pop-up, stepper or button. With the
    // wrong one the action still works, but a half-typed value is not entered first.
    wireDown(mMagnification->getStepper().get(), qlcommon::kStepperDown);
    wire(mDirectionBtn->getIconBT().get(), kAdvDirectionChangePost, &ZEZ1800_ExtendMode::directionChange);
    wireDown(mDirectionBtn->getIconBT().get(), qlcommon::kButtonDown);
}

// The five colour buttons are made in one loop over parallel arrays. Places, pictures,
// notification names, handlers and members are matched by index alone, so a button that is added
// or moved has to change at the same index in each of them.
void ZEZ1800_ExtendMode::createExtendItem_ColorSettings() {
    const Gen gen = generationOf(mScannerInfo.get());
    const GroupPictures& pictures = picturesOf(gen);
    // 1.
    mToneCurveSetBox = std::make_shared<ZEZ1800_UI_Box>();
    mToneCurveSetBox->setBoxRect(0, 0, 320, 65);
    mToneCurveSetBox->getBox()->setAutoresizingMask(kKeepBottom);
    // 2. Colour balance, contrast, histogram and tone curve on the upper line, final review below.
    const std::array<std::shared_ptr<ZEZ1800_UI_IconBezelCGButton>*, 5> buttons = {
        &mColorBalanceBtn, &mContrastBtn, &mHistogramBtn, &mToneCurveBtn, &mFinalReviewBtn};
    // Each name is used twice, once given to the button as what it posts and once in the wiring
    // below. Taking both from this array keeps the two ends in step.
    const std::array<const char*, 5> names = {kAdvColorBalanceOpenPost, kAdvContrastOpenPost, kAdvHistogramOpenPost,
                                              kAdvToneCurveOpenPost, kAdvFinalReviewOpenPost};
    // The array above holds the addresses of the members, not their values, since the members are
    // still empty here; the last statement of the loop fills them.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto button = std::make_shared<ZEZ1800_UI_IconBezelCGButton>();
        button->setIconBezelCGBTActionPostNtf(names[i]);
        // Index 3, the tone curve, gets (114, 28), the end of the upper line, and index 4, final
        // review, gets (0, 1), the start of the lower one.
        const ui::Point at = kColourPlaces[i];
        button->setIconCGBTRect(at.x, at.y, kColourButtonWidth, kColourButtonHeight);
        // Both picture sets are handed over at once, so the button can change between coloured and
        // grey later without asking for the tables again.
        button->setIconCGBTColorImage(pictures.colour[i].enter, pictures.colour[i].normal, pictures.colour[i].disabled);
        button->setIconCGBTGrayImage(pictures.grey[i].enter, pictures.grey[i].normal, pictures.grey[i].disabled);
        *buttons[i] = std::move(button);
    }
    // 3. In the colour-balance button's place, hidden.
    mThresholdBtn = std::make_shared<ZEZ1800_UI_Adv_ThresholdButton>();
    // This place is already taken by colour balance, so the button must stay hidden until the
    // layout pass has given it a free one.
    mThresholdBtn->setIconBTRect(kColourPlaces[0].x, kColourPlaces[0].y, kColourButtonWidth, kColourButtonHeight);
    mThresholdBtn->setIconBTImage(pictures.threshold.enter, pictures.threshold.normal, pictures.threshold.disabled);
    mThresholdBtn->setHidden(true);
    // 4.
    mToneCurvePopup = std::make_shared<ZEZ1800_UI_PopupButton>();
    mToneCurvePopup->setPupupBTActionPostNtf(kAdvToneCurveChangePost);
    // This pop-up gets no title, unlike the output-size one. It takes the right half of the box,
    // clear of the colour buttons, which end at 114 + 33 = 147.
    mToneCurvePopup->setPopupBTRect(150, 25, 160, 25);
    // 5.
    mToneResetBtn = std::make_shared<ZEZ1800_UI_PushButton>();
    mToneResetBtn->setPushBTActionPostNtf(kAdvToneResetPost);
    mToneResetBtn->setPushBTRect(147, -5, 165, 32);
    mToneResetBtn->setPushBTTitle(uiText(kDefaultsBtn));
    // 6.
    for (const auto* button : buttons) mToneCurveSetBox->setItem((*button)->getIconCGBT());
    // Hidden or not, the button is added to the box now, so showing it later takes no more than
    // setHidden and a layout pass.
    mToneCurveSetBox->setItem(mThresholdBtn->getIconBT());
    mToneCurveSetBox->setItem(mToneCurvePopup->getPopupBT());
    mToneCurveSetBox->setItem(mToneResetBtn->getPushBT());
    // 7.
    placeInTab(mToneCurveSetBox->getBox(), mToneCurveSetBox->getBoxRect());
    const std::array<NotificationHandler, 5> handlers = {
        &ZEZ1800_ExtendMode::colorBalanceOpen, &ZEZ1800_ExtendMode::contrastOpen, &ZEZ1800_ExtendMode::histogramOpen,
        &ZEZ1800_ExtendMode::toneCurveOpen, &ZEZ1800_ExtendMode::finalReviewOpen};
    // The wiring runs in a loop of its own after the buttons have been made, because it needs the
    // address of each inner control.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        wire((*buttons[i])->getIconCGBT().get(), names[i], handlers[i]);
        wireDown((*buttons[i])->getIconCGBT().get(), qlcommon::kButtonDown);
    }
    // The name is qualified because this method does not open that namespace. No name is set on
    // the button here, unlike on the five above.
    wire(mThresholdBtn->getIconBT().get(), zez1800::adv::kAdvThresholdOpenPost, &ZEZ1800_ExtendMode::thresholdOpen);
    wireDown(mThresholdBtn->getIconBT().get(), qlcommon::kButtonDown);
    wire(mToneCurvePopup->getPopupBT().get(), kAdvToneCurveChangePost, &ZEZ1800_ExtendMode::toneSettingChange);
    wireDown(mToneCurvePopup->getPopupBT().get(), qlcommon::kPopUpDown);
    wire(mToneResetBtn->getPushBT().get(), kAdvToneResetPost, &ZEZ1800_ExtendMode::toneSettingReset);
    wireDown(mToneResetBtn->getPushBT().get(), qlcommon::kButtonDown);
}

void ZEZ1800_ExtendMode::createExtendItem_Buttons() {
    const double W = tabContentWidth();
    const Gen gen = generationOf(mScannerInfo.get());
    // The limit at 1400 decides where the preferences button lives, the colour of the button
    // titles and whether the preference row is shown.
    const bool v1400 = atLeast(gen, Gen::G1400);
    // 1.
    mBottomSeparator = std::make_shared<ZEZ1800_UI_Separator>();
    mBottomSeparator->setRect(2, 0, W - 4, 5);
    // 2. From generation 1400 the module shows the preferences button under the tabs.
    mPreferenceButtonView = std::make_shared<NoFocusViewC1400>(Rect(0, 0, W, 39));
    // The button is shared with the module, and adding it to this row takes it out of the view it
    // was in. From 1400 on it must therefore not be touched, and without a button the row is
    // simply built with the separator alone.
    if (!v1400 && mPrefBtn) {
        mPrefBtn->setPushBTRect(157, 5, 163, 32);
        mPreferenceButtonView->addSubview(mPrefBtn->getPushBT());
    }
    // The separator is part of the preference row, so it disappears together with it in the later
    // generations.
    mPreferenceButtonView->addSubview(mBottomSeparator->getSeparator());
    // 3.
    const double h = scanButtonHeight(gen);
    // 4. and 5.
    const ui::Font font = ui::Font::boldSystemFontOfSize(13);
    // Dark grey and lighter grey from 1400 on. Before that both states are white, so the title's
    // colour does not tell a disabled button; the picture has to.
    const ui::Color enabled =
        v1400 ? ui::Color::colorWithCalibratedRed(0.157, 0.157, 0.157, 1) : ui::Color::whiteColor();
    const ui::Color disabled =
        v1400 ? ui::Color::colorWithCalibratedRed(0.521, 0.521, 0.521, 1) : ui::Color::whiteColor();
    const GroupPictures& pictures = picturesOf(gen);
    mPrevBtn = std::make_shared<ZEZ1800_UI_Adv_PreviewButton>();
    mPrevBtn->setColorPushBTTitle(uiText(kPreview), enabled, disabled, font);
    mPrevBtn->setImage(pictures.preview.enter, pictures.preview.normal, pictures.preview.down,
                       pictures.preview.disabled);
    // Preview ends at 5 + 153 = 158 and scan starts at 164, a gap of 6. Both use h, so the pair
    // stays level in every generation.
    mPrevBtn->setColorPushBTRect(5, 3, 153, h);
    mScanBtn = std::make_shared<ZEZ1800_UI_Adv_ScanButton>();
    mScanBtn->setColorPushBTTitle(uiText(kScan), enabled, disabled, font);
    mScanBtn->setImage(pictures.scan.enter, pictures.scan.normal, pictures.scan.down, pictures.scan.disabled);
    mScanBtn->setColorPushBTRect(164, 3, 153, h);
    // 6.
    mZoomBtn = std::make_shared<ZEZ1800_UI_Adv_ZoomButton>();
    // The zoom button sits directly on top of the preview button, which ends at 3 + h. For h = 34
    // it runs from 37 to 69, within a row of 34 + 38 = 72 points.
    mZoomBtn->setPushBTRect(0, h + 3, 163, 32);
    mZoomBtn->setPushBTTitle(uiText(kBtnZoomReset), uiText(kBtnZoom));
    mZoomBtn->setState(mZoomScan);  // the off-state title until a zoomed preview
    // 7.
    mScanButtonView = std::make_shared<NoFocusViewC1400>();
    mScanButtonView->setFrame(Rect(0, 0, W, h + 38));
    mScanButtonView->setAutoresizingMask(kKeepBottom);
    mScanButtonView->addSubview(mZoomBtn->getPushBT());
    mScanButtonView->addSubview(mPrevBtn->getColorPushBT());
    mScanButtonView->addSubview(mScanBtn->getColorPushBT());
    // 8.
    placeInTab(mPreferenceButtonView, mPreferenceButtonView->frame());
    placeInTab(mScanButtonView, mScanButtonView->frame());
    // The row is hidden and not left out, so the layout pass finds a view in every generation and
    // passes over it.
    if (v1400) mPreferenceButtonView->setHidden(true);
    using namespace zez1800::adv;
    wire(mZoomBtn->getPushBT().get(), kAdvZoomStartPost, &ZEZ1800_ExtendMode::zoomScanStart);
    wireDown(mZoomBtn->getPushBT().get(), qlcommon::kButtonDown);
    // The wired method is previewStartByButton, while the wiring test expects previewStart as the
    // first recorded call. The preferences button is left out of this list on purpose: its presses
    // are handled by the module.
    wire(mPrevBtn->getColorPushBT().get(), kAdvPreviewStartPost, &ZEZ1800_ExtendMode::previewStartByButton);
    wireDown(mPrevBtn->getColorPushBT().get(), qlcommon::kButtonDown);
    wire(mScanBtn->getColorPushBT().get(), kAdvScanStartPost, &ZEZ1800_ExtendMode::scanStart);
    wireDown(mScanBtn->getColorPushBT().get(), qlcommon::kButtonDown);
}
