// The favourite bar and the input-settings box of the advanced tab.
#include <cmath>
#include <tuple>

#include "platform/ui/box.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/controls/notification_names.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/advanced/extend_names.h"
#include "ui/module/advanced/layout/layout_tables.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/views/advanced/adv_buttons.h"
#include "ui/module/views/advanced/adv_fields.h"
#include "ui/module/views/advanced/adv_names.h"
#include "ui/module/views/advanced/adv_popups.h"
#include "ui/module/views/widgets/base_widgets.h"

using namespace uim::adv;
using namespace uim::adv::layout;
using ui::Rect;

namespace {

// The row's origin is provisional: setFrameInInputSettings later gives each visible row its y and
// keeps x, width and height. The height passed here is therefore the space the row takes in the
// finished box.
std::shared_ptr<NoFocusViewC1400> row(double height) {
    return std::make_shared<NoFocusViewC1400>(Rect(0, 0, kRowWidth, height));
}

// A pop-up widget in a standard row: its title, then its control.
template <class Popup>
std::shared_ptr<NoFocusViewC1400> standardPopupRow(Popup& popup) {
    // Both frames are in the row's own coordinates, so they stay right wherever the row is
    // stacked. The template serves the plain pop-up and the advanced ones alike; a type only needs
    // these setters and getters.
    popup.setTitleTxtRect(kStdTitle);
    popup.setPopupBTRect(kStdPopup.minX(), kStdPopup.minY(), kStdPopup.width(), kStdPopup.height());
    auto view = row(kRowHeight);
    view->addSubview(popup.getTitleTxt());
    view->addSubview(popup.getPopupBT());
    return view;
}

}  // namespace

// Needs the main tab to exist already: tabContentWidth gives 0 without it, and the widths computed
// from W would turn negative.
void ZEZ1800_ExtendMode::createExtendItem_FavoriteSettings() {
    const double W = tabContentWidth();
    // 1.
    mTopSeparaor = std::make_shared<ZEZ1800_UI_Separator>();
    // Leaves 5 points free at either end: with W = 324 the line runs from 5 to 319.
    mTopSeparaor->setRect(5, 0, W - 10, 5);
    mTopSeparaor->getSeparator()->setAutoresizingMask(kKeepTop);
    // 2.
    mFavoritePopup = std::make_shared<ZEZ1800_UI_Adv_FavoritePopup>();
    // The text has to be set before the title is measured below, since the width is taken from the
    // field's current string.
    mFavoritePopup->setTitleTxtTitle(uiText(kTxtFavorite));
    // The 4 is a margin of 2 points on each side. With W = 324 each half is 160, so the title
    // spans 2 to 162 and the pop-up 162 to 322.
    const double half = (W - 4) * 0.5;
    mFavoritePopup->setTitleTxtRect(2, 11, half, 17);
    const double t = measureWithin(*mFavoritePopup->getTitleTxt(), W - 4, 17);
    // 3. A long title keeps its width; the pop-up takes the rest.
    if (t > half) {
        // For W = 324 and a title of 200 points, the title spans 2 to 202 and the pop-up gets 320
        // - 200 = 120, again ending at 322. The right edge is the same in both branches.
        mFavoritePopup->setTitleTxtRect(2, 11, t, 17);
        mFavoritePopup->setPopupBTRect(2 + t, 5, (W - 4) - t, 26);
    } else {
        mFavoritePopup->setPopupBTRect(2 + half, 5, half, 26);
    }
    // 4.
    mFavoriteView = std::make_shared<NoFocusViewC1400>(Rect(0, 0, W, 32));
    mFavoriteView->setAutoresizingMask(kKeepTop);
    mFavoriteView->addSubview(mFavoritePopup->getTitleTxt());
    mFavoriteView->addSubview(mFavoritePopup->getPopupBT());
    // The separator fills y 0 to 5 and the pop-up starts at 5 and ends at 31, so the two don't
    // overlap inside the 32 points of the view.
    mFavoriteView->addSubview(mTopSeparaor->getSeparator());
    placeInTab(mFavoriteView, mFavoriteView->frame());
    // The button's address identifies the sender in both registrations below. It is a plain
    // pointer and keeps nothing alive.
    const void* popup = mFavoritePopup->getPopupBT().get();
    wire(popup, zez1800::adv::kAdvFavoriteChangePost, &ZEZ1800_ExtendMode::favoriteSettingChange);
    wireDown(popup, qlcommon::kPopUpDown);
}

// The box and all six rows must be made before the last three steps, which dereference them. The
// film, orientation and size rows read mScannerInfo, so it has to be set by now; a null one is
// laid out as the oldest generation. setFrameInInputSettings checks only the box for null, so it
// must not run between these steps.
void ZEZ1800_ExtendMode::createExtendItem_InputSettings() {
    createInputSettingsBox();
    createImageSourceRow();
    createPaperSizeRow();
    createFilmSizeRow();
    createOrientationRow();
    createColorModeRow();
    createInputSizeRow();
    stackInputSettingsRows();
    placeInputSettingsBox();
    observeInputSettingsControls();
}

void ZEZ1800_ExtendMode::createInputSettingsBox() {
    const double W = tabContentWidth();
    mInputSetBox = std::make_shared<ZEZ1800_UI_Box>();
    mInputSetBox->setTitleTxtTitle(uiText(kTxtInputSettings));
    mInputSetBox->setTitleTxtRect(2, 0, W - 2, 17);
    // The height of 115 is only a start value. closeBox replaces it with the sum of the visible
    // rows plus the margins, and lifts the title to the box's upper edge.
    mInputSetBox->setBoxRect(0, 0, W, 115);
    mInputSetBox->getTitleTxt()->setAutoresizingMask(kKeepTop);
    mInputSetBox->getBox()->setAutoresizingMask(kKeepTop);
}

void ZEZ1800_ExtendMode::createImageSourceRow() {
    mImgSrcPopup = std::make_shared<ZEZ1800_UI_PopupButton>();
    // The plain pop-up class has to be told which notification to post.
    // observeInputSettingsControls listens for this same name, so the two places must change
    // together or imageSourceChange no longer runs.
    mImgSrcPopup->setPupupBTActionPostNtf(kAdvImageSourceChangePost);
    mImgSrcPopup->setTitleTxtTitle(uiText(kLabelSelectImageSource));
    mImageSourceView = standardPopupRow(*mImgSrcPopup);
}

void ZEZ1800_ExtendMode::createPaperSizeRow() {
    mPaperSizePopup = std::make_shared<ZEZ1800_UI_Adv_PaperSizePopup>();
    mPaperSizePopup->setTitleTxtTitle(uiText(kLabelPaperSize));
    // This row and the film-size row share one place: the layout pass gives both the same y and
    // counts only the film row's height. Both must therefore stay kRowHeight high.
    mPaperSizeView = standardPopupRow(*mPaperSizePopup);
}

// From 1600 the title is as wide as the longer of its crop and frame texts; the frame text shows.
void ZEZ1800_ExtendMode::createFilmSizeRow() {
    mFilmSizePopup = std::make_shared<ZEZ1800_UI_Adv_FilmSizePopup>();
    // A missing scanner info counts as Gen::Older and takes the standard row.
    if (atLeast(generationOf(mScannerInfo.get()), Gen::G1600)) {
        mFilmSizePopup->setTitleTxtTitleForCrop(uiText(kScanArea));
        mFilmSizePopup->setTitleTxtTitleForFrame(uiText(kLabelFilmSize));
        // One title field serves both texts, so each text must be switched in before it can be
        // measured.
        mFilmSizePopup->changeCropTitle(true);
        const double c = measureWithin(*mFilmSizePopup->getTitleTxt(), 300, 17);
        double t = kStdTitle.width();
        // floor(c + 1) gives a whole number above the measured width: 130.2 becomes 131, and an
        // exact 130 also becomes 131. The text thus fits without a fractional frame.
        if (c > t) t = std::floor(c + 1);
        // Measuring the frame text second also leaves it as the one shown. Swapping the two
        // measurements would leave the crop text in the row.
        mFilmSizePopup->changeCropTitle(false);
        const double f = measureWithin(*mFilmSizePopup->getTitleTxt(), 300, 17);
        if (f > t) t = std::floor(f + 1);
        mFilmSizePopup->setTitleTxtRect(2, 6, t, 17);
        // The pop-up absorbs what the title gains. With a row width of 310 and t = 141 it starts
        // at 143 and is 167 wide, ending at the row's edge.
        mFilmSizePopup->setPopupBTRect(2 + t, 0, kRowWidth - (2 + t), 26);
        mFilmSizeView = row(kRowHeight);
        mFilmSizeView->addSubview(mFilmSizePopup->getTitleTxt());
        mFilmSizeView->addSubview(mFilmSizePopup->getPopupBT());
    } else {
        // Both texts are the same here, so switching between crop and frame changes nothing on
        // screen and no second measurement is needed.
        mFilmSizePopup->setTitleTxtTitleForCrop(uiText(kLabelFilmSize));
        mFilmSizePopup->setTitleTxtTitleForFrame(uiText(kLabelFilmSize));
        mFilmSizeView = standardPopupRow(*mFilmSizePopup);
    }
}

// The feeder orientation's title, picture and button.
void ZEZ1800_ExtendMode::createOrientationRow() {
    const Gen gen = generationOf(mScannerInfo.get());
    mOrientationBtn = std::make_shared<ZEZ1800_UI_Adv_OrientationButton>();
    if (atLeast(gen, Gen::G1600)) {
        // title (2, 10, t, 17), picture (t + 2, 5, 32, 26), button (t + 34, 0, 310 - (t + 34), 32)
        mOrientationBtn->setTitleTxtTitle(uiText(kLabelOrientation1400));
        const double n = naturalWidth(*mOrientationBtn->getTitleTxt());
        // 112 is the least width, and longer titles are rounded up to a whole point. A title of
        // 120.4 gives t = 121: picture from 123 to 155, button from 155 to 310.
        const double t = n > 112 ? std::floor(n + 1) : 112;
        mOrientationBtn->setTitleTxtRect(2, 10, t, 17);
        mOrientationBtn->setImageRect(t + 2, 5, 32, 26);
        mOrientationBtn->setImage(kFeederUpper, kFeederLeft);
        mOrientationBtn->setPushBTRect(t + 34, 0, kRowWidth - (t + 34), 32);
        mOrientationView = row(32);
    } else {
        // title (2, 6, 115, 17) or as wide as it needs, picture (e, 2, 33, 22), button
        // (e + 30, 0, 310 - (e + 33), 26): 3 points inside the picture, 3 short of the row's end
        mOrientationBtn->setTitleTxtTitle(uiText(atLeast(gen, Gen::G1400) ? kLabelOrientation1400 : kLabelOrientation));
        mOrientationBtn->setTitleTxtRect(2, 6, 115, 17);
        const double n = naturalWidth(*mOrientationBtn->getTitleTxt());
        double e = 117;
        // Unlike the branch above, the width is used unrounded. For n = 130 the title ends at e =
        // 132, the picture spans 132 to 165, and the button starts at 162 and is 145 wide, ending
        // at 307.
        if (n > 115) {
            mOrientationBtn->setTitleTxtRect(2, 6, n, 17);
            e = 2 + n;
        }
        mOrientationBtn->setImageRect(e, 2, 33, 22);
        // Only generations below 1600 get here, so this test singles out 1500: it has the pictures
        // of 1600 in the older frames.
        if (atLeast(gen, Gen::G1500))
            mOrientationBtn->setImage(kFeederUpper, kFeederLeft);
        else
            mOrientationBtn->setImage(kAdfFromTop, kAdfFromLeft);
        mOrientationBtn->setPushBTRect(e + 30, 0, kRowWidth - (e + 33), 26);
        // The height differs from the 32 of the newer layout because the button is 26 high here,
        // not 32. The layout pass reads it from the frame, so nothing else has to know.
        mOrientationView = row(28);
    }
    mOrientationBtn->setPushBTTitle(uiText(kAdfDlgBtn));
    mOrientationView->addSubview(mOrientationBtn->getTitleTxt());
    mOrientationView->addSubview(mOrientationBtn->getImageView());
    mOrientationView->addSubview(mOrientationBtn->getPushBT());
}

void ZEZ1800_ExtendMode::createColorModeRow() {
    mColorModePopup = std::make_shared<ZEZ1800_UI_Adv_ColorModePopup>();
    mColorModePopup->setTitleTxtTitle(uiText(kLabelColorMode));
    mColorModeView = standardPopupRow(*mColorModePopup);
}

// Width, lock, height and unit in one row.
void ZEZ1800_ExtendMode::createInputSizeRow() {
    // The row is filled from left to right: width field 32 to 87, lock 91 to 114, height field 154
    // to 209, unit pop-up 210 to 310. Only the label and field frames come from the table; the
    // lock and unit places are fixed, so a change in the table must leave them room.
    const Gen gen = generationOf(mScannerInfo.get());
    const SizeRowFrames& f = inputSizeFrames(gen);
    mInputWHView = row(kRowHeight);
    mInSizeWTextF = std::make_shared<ZEZ1800_UI_Adv_InputSizeWidth>();
    mInSizeHTextF = std::make_shared<ZEZ1800_UI_Adv_InputSizeHeight>();
    // The first text is used as a picture name and the second as the title if that name is empty.
    // sizeLabel returns the one view to add, so the row never holds both.
    mInputWHView->addSubview(
        sizeLabel(*mInSizeWTextF, uiText(kLabelW), uiText(kLabelWidth), f.widthPicture, f.widthTitle));
    setFieldFrame(*mInSizeWTextF, f.widthField);
    mInputWHView->addSubview(mInSizeWTextF->getNumberTxtF());
    mFixRatioBtn = std::make_shared<ZEZ1800_UI_Adv_FixesRatioButton>();
    mFixRatioBtn->setIconBTRect(91, 1, 23, 23);
    const GroupPictures& pictures = picturesOf(gen);
    // The pictures are passed as enter, normal, disabled. Below generation 1400 the disabled name
    // is empty.
    mFixRatioBtn->setIconBTOnImage(pictures.lockOn.enter, pictures.lockOn.normal, pictures.lockOn.disabled);
    mFixRatioBtn->setIconBTOffImage(pictures.lockOff.enter, pictures.lockOff.normal, pictures.lockOff.disabled);
    mInputWHView->addSubview(mFixRatioBtn->getIconOnOffBT());
    mInputWHView->addSubview(
        sizeLabel(*mInSizeHTextF, uiText(kLabelH), uiText(kLabelHeight), f.heightPicture, f.heightTitle));
    setFieldFrame(*mInSizeHTextF, f.heightField);
    mInputWHView->addSubview(mInSizeHTextF->getNumberTxtF());
    mUnitPopup = std::make_shared<ZEZ1800_UI_PopupButton>();
    // As with the image source, this name must match the one registered in
    // observeInputSettingsControls.
    mUnitPopup->setPupupBTActionPostNtf(kAdvUnitChangePost);
    mUnitPopup->setPopupBTRect(210, 0, 100, 26);
    mInputWHView->addSubview(mUnitPopup->getPopupBT());
    mInSizeWTextF->setDelegate(this);
    mInSizeHTextF->setDelegate(this);
}

// The rows into the box; only the paper-size row of the three source-dependent ones shows.
void ZEZ1800_ExtendMode::stackInputSettingsRows() {
    // The list runs from top to bottom as the rows appear, but it doesn't position them: they all
    // stay at y 0 until setFrameInInputSettings stacks them, beginning with the size row at the
    // bottom.
    for (const auto& view :
         {mImageSourceView, mPaperSizeView, mFilmSizeView, mOrientationView, mColorModeView, mInputWHView})
        mInputSetBox->setItem(view);
    // The layout pass reads these flags: the paper and film pair takes one place if either is
    // visible, and a hidden orientation row takes none. Changing a flag later calls for a new
    // pass.
    mPaperSizeView->setHidden(false);
    mFilmSizeView->setHidden(true);
    mOrientationView->setHidden(true);
}

void ZEZ1800_ExtendMode::placeInputSettingsBox() {
    // The title is placed in the tab beside the box, not inside it, which is why closeBox has to
    // move it whenever the box's height changes.
    placeInTab(mInputSetBox->getTitleTxt(), mInputSetBox->getTitleTxtRect());
    placeInTab(mInputSetBox->getBox(), mInputSetBox->getBoxRect());
}

void ZEZ1800_ExtendMode::observeInputSettingsControls() {
    using namespace zez1800::adv;
    // The braced list compiles only if all tuples have one type, so a handler with another
    // signature can't join it and needs its own wire call.
    for (const auto& [popup, name, handler] :
         {std::tuple{mImgSrcPopup->getPopupBT().get(), kAdvImageSourceChangePost,
                     &ZEZ1800_ExtendMode::imageSourceChange},
          std::tuple{mPaperSizePopup->getPopupBT().get(), kAdvPaperSizeChangePost,
                     &ZEZ1800_ExtendMode::paperSizeChange},
          std::tuple{mFilmSizePopup->getPopupBT().get(), kAdvFilmSizeChangePost, &ZEZ1800_ExtendMode::filmSizeChange},
          std::tuple{mColorModePopup->getPopupBT().get(), kAdvColorModeChangePost,
                     &ZEZ1800_ExtendMode::colorModeChange},
          std::tuple{mUnitPopup->getPopupBT().get(), kAdvUnitChangePost, &ZEZ1800_ExtendMode::unitChange}}) {
        wire(popup, name, handler);
        wireDown(popup, qlcommon::kPopUpDown);
    }
    // Buttons differ from the pop-ups in the press notification, kButtonDown instead of
    // kPopUpDown, and so are registered outside the loop.
    wire(mOrientationBtn->getPushBT().get(), kAdvOrientationButtonPost, &ZEZ1800_ExtendMode::orientationDialogOpen);
    wireDown(mOrientationBtn->getPushBT().get(), qlcommon::kButtonDown);
    wire(mFixRatioBtn->getIconOnOffBT().get(), kAdvFixesRatioChangePost, &ZEZ1800_ExtendMode::fixesRatioChange);
    wireDown(mFixRatioBtn->getIconOnOffBT().get(), qlcommon::kButtonDown);
    wire(mInSizeWTextF->getNumberTxtF().get(), kAdvInputWidthChangePost, &ZEZ1800_ExtendMode::inputWidthChange);
    // The number fields get focus wiring where the other controls get press wiring.
    wireFocus(mInSizeWTextF->getNumberTxtF().get());
    wire(mInSizeHTextF->getNumberTxtF().get(), kAdvInputHeightChangePost, &ZEZ1800_ExtendMode::inputHeightChange);
    wireFocus(mInSizeHTextF->getNumberTxtF().get());
}
