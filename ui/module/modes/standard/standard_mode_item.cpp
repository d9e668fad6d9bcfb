// The basic tab's items (the StandardModeItem group): the numbered steps built once from the
// model's generation and features, the basic set of tool buttons, the preview, the menus filled
// from the model file, the stacking of the steps and of the image-correction rows, and the tool
// tips.
#include <algorithm>

#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "platform/ui/image_view.h"
#include "platform/ui/tab_view.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/models/output_size.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/models/settings_value.h"
#include "ui/module/modes/base/mode_names.h"
#include "ui/module/modes/standard/standard_mode.h"
#include "ui/module/modes/standard/standard_names.h"
#include "ui/module/modes/toolbar/toolbar.h"
#include "ui/module/views/preview_views.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/step_widgets.h"
#include "ui/module/views/widgets/toolbar_widgets.h"
#include "ui/module/views/widgets/widget_names.h"
#include "ui/module/views/widgets/widget_support.h"
#include "ui/module/views/widgets/window_widgets.h"

using namespace uim::standard;
using zez1800::widgets::kAnchorTop;

namespace {

// "…%d" with the number.
std::string withNumber(const char* format, std::int32_t n) {
    // Only the first "%d" is replaced, and a text without one comes back unchanged: "Item%d" with
    // 12 gives "Item12". The number is pasted in as text, so other percent signs in the key have
    // no effect.
    std::string s(format);
    const auto at = s.find("%d");
    if (at != std::string::npos) s.replace(at, 2, std::to_string(n));
    return s;
}

// The mask holds the row's distance from the top of its parent when the parent is resized. The
// step rows are all made at y 0 here, and setFrameStandardItem gives them their real position
// later.
std::shared_ptr<NoFocusViewC1400> rowView(double y, double width, double height) {
    auto row = std::make_shared<NoFocusViewC1400>(ui::Rect(0, y, width, height));
    row->setAutoresizingMask(kAnchorTop);
    return row;
}

// A row that was never built counts as not shown, so the stacking loops can pass over null
// pointers without a test of their own.
bool shown(const std::shared_ptr<NoFocusViewC1400>& row) { return row && !row->isHidden(); }

// The integer items of a pop-up's "MenuItem" array; a missing array gives none.
std::vector<std::int32_t> menuNumbers(const cf::Dictionary& settings, const char* key) {
    // Each level may be absent: a null dictionary, no entry for the key or no item array all end
    // in an empty list. Entries that are not 32-bit integers are dropped; the others keep the
    // file's order, duplicates included.
    std::vector<std::int32_t> numbers;
    const cf::Dictionary popup = settings ? settings.get(key).dictionary() : cf::Dictionary::null();
    const cf::Array items = popup ? popup.get(kMenuItem).array() : cf::Array::null();
    if (!items) return numbers;
    for (const cf::Value& v : items)
        if (const auto n = uim::int32Value(v)) numbers.push_back(*n);
    return numbers;
}

// Gives 0 when the dictionary, the pop-up's entry or the value is absent. For the destination that
// means the print list, because setMenuItem_OutputSizePopupBT treats 0 that way.
std::int32_t defaultValue(const cf::Dictionary& settings, const char* key) {
    const cf::Dictionary popup = settings ? settings.get(key).dictionary() : cf::Dictionary::null();
    return popup ? uim::int32Value(popup, kDefaultValue).value_or(0) : 0;
}

// An enabled control keeps a tool tip it has; a disabled one loses every tool tip.
template <class Control>
void setToolTipOf(Control* control, const std::string& tip) {
    if (!control) return;
    // A tip already in place is not replaced. A new text therefore reaches the control only after
    // its tips have been removed, as happens on a pass that finds it disabled.
    if (!control->isEnabled())
        control->removeAllToolTips();
    else if (!control->hasToolTip())
        control->setToolTip(tip);
}

ui::Color titleColor(bool v1400) {
    return v1400 ? ui::Color::colorWithCalibratedRed(0.27, 0.27, 0.27, 1)
                 : ui::Color::colorWithCalibratedRed(0.192, 0.388, 0.612, 1);
}

}  // namespace

// ---- the item slots

template <class F>
void ZEZ1800_StandardMode::visitItems(F&& f) {
    // The one list of item slots, shared by initStandardItem, releaseStandardItem and
    // builtItemCount. The slots have different pointer types, so the function passed in must be
    // generic. A slot added here also changes the total that builtItemCount compares with: the
    // list now makes 55 calls, the last two for buttons that are handed in and not built by this
    // class.
    f(mImageSourceView), f(mImageSourceLineImage), f(mImageSourceDotImage), f(mImageSourceNumImage),
        f(mImageSourcePopup);
    f(mPreviewBtnView), f(mPreviewBtnLineImage), f(mPreviewBtnDotImage), f(mPreviewBtnNumImage), f(mPreviewBtn);
    f(mDestinationView), f(mDestinationLineImage), f(mDestinationDotImage), f(mDestinationNumImage),
        f(mDestinationPopup);
    f(mOutputSizeView), f(mOutputSizeLineImage), f(mOutputSizeDotImage), f(mOutputSizeNumImage), f(mOutputSizePopup);
    f(mDirectionBtn);
    f(mAdjustCropView), f(mAdjustCropLineImage), f(mAdjustCropDotImage), f(mAdjustCropNumImage), f(mAdjustCropTxt);
    f(mImageCorrectView), f(mImageCorrectLineImage), f(mImageCorrectDotImage), f(mImageCorrectNumImage);
    f(mImageCorrectTxt);
    f(mRemoveDustView), f(mRemoveDustCbx), f(mReduceDustFAUView), f(mReduceDustFAUCbx);
    f(mFadingCorrectView), f(mFadingCorrectCbx), f(mLightCorrectView), f(mLightCorrectCbx);
    f(mBookCorrectView), f(mBookCorrectCbx), f(mAutoDocCorrectView), f(mAutoDocCorrectCbx);
    f(mAutoPhotoCorrectView), f(mAutoPhotoCorrectCbx);
    f(mColorPatternView), f(mColorPatternBtn);
    f(mScanBtnView), f(mScanBtnLineImage), f(mScanBtnDotImage), f(mScanBtnNumImage), f(mScanBtnNumImage_ADF),
        f(mScanBtn);
    f(mPrefBtn), f(mCloseWindowBtn);
}

void ZEZ1800_StandardMode::initStandardItem() {
    visitItems([](auto& slot) { slot.reset(); });
}

// Resetting gives up only this object's share. A widget that is also held elsewhere lives on until
// its last owner lets go.
void ZEZ1800_StandardMode::releaseStandardItem() {
    visitItems([](auto& slot) {
        if (slot) slot.reset();
    });
}

// Counts the filled slots, but answers 0 if the list itself does not have 55 entries, so 0 means
// either nothing built or a changed list. The full 55 is reached only after the preference and
// close buttons have been set as well.
std::size_t ZEZ1800_StandardMode::builtItemCount() {
    std::size_t n = 0, all = 0;
    visitItems([&](auto& slot) {
        ++all;
        if (slot) ++n;
    });
    return all == 55 ? n : 0;
}

void ZEZ1800_StandardMode::setPreferenceButton(std::shared_ptr<ZEZ1800_UI_PushButton> button) {
    // The base class gets its copy before the move below; after the move the parameter is empty,
    // and the base would be given a null button. The close button's setter has the same order.
    ZEZ1800_BaseScanMode::setPreferenceButton(button);
    mPrefBtn = std::move(button);
}

void ZEZ1800_StandardMode::setCloseMainWindowButton(std::shared_ptr<ZEZ1800_UI_PushButton> button) {
    ZEZ1800_BaseScanMode::setCloseMainWindowButton(button);
    mCloseWindowBtn = std::move(button);
}

// ---- helpers

std::shared_ptr<ui::Image> ZEZ1800_StandardMode::getImageFromFile(const std::string& name) {
    return zez1800::widgets::picture(name);
}

// Names stand once for each use, not once for each picture: the newer Preview button lists
// preview_btn_n.tiff for two of its states, so it is recorded twice. A caller that wants distinct
// names must remove the duplicates.
std::vector<std::string> ZEZ1800_StandardMode::pictureNames() const { return mPictureNames; }

std::string ZEZ1800_StandardMode::toolTip(const char* key) const {
    // The key itself is the fallback, both when there is no string table object and when the table
    // has no entry for it. The key must not be null, since it is turned into a std::string.
    if (!mLSobj) return key;
    return mLSobj->ls_localizedStringForKey(key, zez1800::widgets::kToolTipsTable).value_or(key);
}

void ZEZ1800_StandardMode::on(const void* object, NotificationHandler handler, const char* name) {
    // The callback holds a bare this pointer, so the observer must be gone before this object is
    // destroyed. The observed control is given by its address alone, which does not keep the
    // control alive.
    registObserver(
        object, [this, handler](const ns::Notification& n) { (this->*handler)(n); }, name);
}

double ZEZ1800_StandardMode::tabWidth() const {
    // The width is 0 until mMainTab is set, and the builders size their rows from it, so
    // createStandardItem stores the tab before it calls any of them.
    return mMainTab ? mMainTab->getTabView()->contentRect().size.width : 0;
}

double ZEZ1800_StandardMode::tabHeight() const {
    return mMainTab ? mMainTab->getTabView()->contentRect().size.height : 0;
}

// The name handed to a widget or an image view, recorded for the manifest check.
#define QL_PICTURE(name) (mPictureNames.push_back(name), std::string(name))

// Fills line, dot and mark with new views, replacing whatever the three references held; adding
// them to the row is left to the caller. The dot and the mark share dotY, while dotX moves only
// the dot. The line is centred under the mark, which spans 24 to 56 with its middle at 40: the
// newer line runs from 38 to 42, the older one from 33 to 48.
void ZEZ1800_StandardMode::createStepPictures(double lineY, double lineHeight, double dotX, double dotY, bool dot3,
                                              const char* number, std::shared_ptr<NoFocusImageViewC1400>& line,
                                              std::shared_ptr<NoFocusImageViewC1400>& dot,
                                              std::shared_ptr<NoFocusImageViewC1400>& mark) {
    const bool v1400 = ver(1400);
    auto picture = [this](const ui::Rect& frame, const std::string& name, ui::ImageScaling scaling) {
        auto view = std::make_shared<NoFocusImageViewC1400>(frame);
        view->setImageScaling(scaling);
        // QL_PICTURE expands its argument twice, once for the record and once for the value, so
        // the expression given to it must have no side effects.
        view->setImage(getImageFromFile(QL_PICTURE(name)));
        return view;
    };
    // The line is the one picture scaled on each axis separately, because it has to stretch to
    // whatever height the step asks for; the dot and the mark are drawn unscaled in 32 by 32
    // frames.
    line = picture(ui::Rect(v1400 ? 38 : 33, lineY, v1400 ? 4 : 15, lineHeight),
                   v1400 ? "step_line.tif" : "VerticalLine.tiff", ui::ImageScaleAxesIndependently);
    const char* dotName = dot3 ? (v1400 ? "dot_line_3.icns" : "Dot3.tiff") : (v1400 ? "dot_line_5.icns" : "Dot5.tiff");
    dot = picture(ui::Rect(dotX, dotY, 32, 32), dotName, ui::ImageScaleNone);
    mark = picture(ui::Rect(24, dotY, 32, 32), number, ui::ImageScaleNone);
}

namespace {
// Any number other than 1, 2 or 3 gets the small mark. The steps without a number pass 0 to reach
// it.
const char* stepNumber(bool v1400, int n) {
    switch (n) {
    case 1: return v1400 ? "step_number_1.icns" : "Step1.icns";
    case 2: return v1400 ? "step_number_2.icns" : "Step2.icns";
    case 3: return v1400 ? "step_number_3.icns" : "Step3.icns";
    default: return v1400 ? "step_small.icns" : "Step0.icns";
    }
}
}  // namespace

// ---- building the tab

void ZEZ1800_StandardMode::createStandardItem(const std::shared_ptr<ZEZ1800_UI_TabView>& tabView) {
    log("createStandardItem");
    // 1.
    mMainTab = tabView;
    // With no tab nothing is built, and the slots stay as they were. The observer lines further
    // down use the items without testing them, so they rely on this return and on all seven
    // builders having run.
    if (!mMainTab) return;
    // 2.
    mMainTab->setStandardTabViewLabel(text(ver(1400) ? kCaption1400 : kCaption));
    // 3.
    createImageSourcePopup();
    // The builders run in the order of the steps from top to bottom, but that does not place them:
    // each hands over its row at y 0, and setFrameStandardItem stacks the rows afterwards from
    // their heights.
    createPreviewButton();
    createDestinationPopup();
    createOutputSizePopup();
    createAdjustCrop();
    createImageCorrect();
    createScanButton();
    // 4.
    using M = ZEZ1800_StandardMode;
    namespace w = zez1800::widgets;
    // Observers are registered only after all the builders, because each one is tied to the
    // address of a finished control. The name must be the one the control posts. For the check
    // boxes it is the same constant that createImageCorrect passes to createCheckRow; if the two
    // differ, the handler is never called.
    on(mImageSourcePopup->getPopupBT().get(), &M::imageSourceChangeByPopup, w::kImageSourceChangePost);
    on(mPreviewBtn->getColorPushBT().get(), &M::previewStartByButton, w::kPreviewStartPost);
    on(mDestinationPopup->getPopupBT().get(), &M::destinationChange, w::kDestinationChangePost);
    on(mOutputSizePopup->getPopupBT().get(), &M::outputSizeChange, w::kOutputSizeChangePost);
    on(mDirectionBtn->getIconBT().get(), &M::directionChange, w::kDirectionChangePost);
    on(mRemoveDustCbx->getCheckBox().get(), &M::removeDustCheck, kRemoveDustCheckPost);
    on(mReduceDustFAUCbx->getCheckBox().get(), &M::reduceDustFAUCheck, kReduceDustFAUCheckPost);
    on(mFadingCorrectCbx->getCheckBox().get(), &M::fadingCorrectCheck, kFadingCorrectCheckPost);
    on(mLightCorrectCbx->getCheckBox().get(), &M::backlightCorrectCheck, kLightCorrectCheckPost);
    on(mBookCorrectCbx->getCheckBox().get(), &M::bookCorrectCheck, kBookCorrectCheckPost);
    on(mAutoDocCorrectCbx->getCheckBox().get(), &M::autoDocumentCorrectCheck, kAutoDocumentCorrectCheckPost);
    on(mAutoPhotoCorrectCbx->getCheckBox().get(), &M::autoPhotoCorrectCheck, kAutoPhotoCorrectCheckPost);
    on(mColorPatternBtn->getPushBT().get(), &M::colorPatternOpen, w::kColorPatternOpenPost);
    on(mScanBtn->getColorPushBT().get(), &M::scanStart, w::kScanStartPost);
}

// Inside a row y grows upwards, as the stacking shows by counting down from the tab's height. The
// pop-up therefore takes 0 to 26 and its title sits above it at 26 to 46, in a row 54 high.
void ZEZ1800_StandardMode::createImageSourcePopup() {
    const double W = tabWidth();
    mImageSourcePopup = std::make_shared<ZEZ1800_UI_ImageSourcePopup>();
    mImageSourcePopup->setTitleTxtTitle(text(kSourceTitle));
    mImageSourcePopup->setTitleTxtColor(titleColor(ver(1400)));
    mImageSourcePopup->setTitleTxtRect(90, 26, 230, 20);
    mImageSourcePopup->setPopupBTRect(90, 0, 200, 26);
    // The line covers 0 to 28 and the mark 20 to 52, so the line starts at the row's lower edge
    // and ends behind the mark. As the first step it has nothing above to connect to.
    createStepPictures(0, 28, 56, 20, true, stepNumber(ver(1400), 1), mImageSourceLineImage, mImageSourceDotImage,
                       mImageSourceNumImage);
    mImageSourceView = rowView(0, W, 54);
    // The elements are converted to the common view type by hand because a braced list in a range
    // loop needs one element type. Its order is the order in which the subviews are added, with
    // the line before the mark that overlaps it.
    for (const std::shared_ptr<ui::View>& v :
         {std::shared_ptr<ui::View>(mImageSourceLineImage), std::shared_ptr<ui::View>(mImageSourceDotImage),
          std::shared_ptr<ui::View>(mImageSourceNumImage), std::shared_ptr<ui::View>(mImageSourcePopup->getTitleTxt()),
          std::shared_ptr<ui::View>(mImageSourcePopup->getPopupBT())})
        mImageSourceView->addSubview(v);
    mMainTab->setStandardTabViewItem(mImageSourceView, mImageSourceView->frame());
}

namespace {

// The Preview and Scan buttons' caption, pictures and frame by generation.
void dressColorButton(ZEZ1800_UI_ColorPushButton& button, const std::string& caption, bool v1200, bool v1400,
                      const std::array<std::string, 4>& newNames, const std::array<std::string, 4>& oldNames) {
    // The newest look is tested first and returns, so v1200 only decides between the two older
    // frames.
    if (v1400) {
        button.setColorPushBTTitle(caption, ui::Color::colorWithCalibratedRed(0.157, 0.157, 0.157, 1),
                                   ui::Color::colorWithCalibratedRed(0.521, 0.521, 0.521, 1),
                                   ui::Font::boldSystemFontOfSize(13));
        button.setImage(newNames[0], newNames[1], newNames[2], newNames[3]);
        button.setColorPushBTRect(92, 0, 201, 34);
        return;
    }
    button.setColorPushBTTitle(caption, ui::Color::whiteColor(), ui::Color::whiteColor(),
                               ui::Font::boldSystemFontOfSize(13));
    button.setImage(oldNames[0], oldNames[1], oldNames[2], oldNames[3]);
    // All three frames share the upper edge 34, whatever their height: 0 + 34, 6 + 28 and 11 + 23.
    // The title at y 36 therefore clears the button in every generation.
    if (v1200)
        button.setColorPushBTRect(92, 6, 201, 28);
    else
        button.setColorPushBTRect(92, 11, 201, 23);
}

}  // namespace

void ZEZ1800_StandardMode::createPreviewButton() {
    const double W = tabWidth();
    const bool v1400 = ver(1400);
    mPreviewBtn = std::make_shared<ZEZ1800_UI_PreviewButton>();
    mPreviewBtn->setTitleTxtTitle(text(kPreviewTitle));
    mPreviewBtn->setTitleTxtColor(titleColor(v1400));
    mPreviewBtn->setTitleTxtRect(90, 36, 230, 20);
    const std::array<std::string, 4> newNames{"preview_btn_n.tiff", "preview_btn_n.tiff", "preview_btn_p.tiff",
                                              "preview_btn_d.tiff"};
    const std::array<std::string, 4> oldNames{"PreviewButton_In.tiff", "PreviewButton_Out.tiff",
                                              "PreviewButton_Down.tiff", ""};
    // The names are recorded here because dressColorButton is a free function that receives them
    // as plain strings and has no access to mPictureNames. The older set has no fourth picture;
    // its empty name is passed to the button but kept out of the record, which gets three names
    // instead of four.
    for (const std::string& n : v1400 ? newNames : oldNames)
        if (!n.empty()) mPictureNames.push_back(n);
    dressColorButton(*mPreviewBtn, text(kPreviewCaption), ver(1200), v1400, newNames, oldNames);
    // The line is as high as the row, 65, so it runs through the whole step and joins the lines of
    // the steps above and below.
    createStepPictures(0, 65, 56, 30, true, stepNumber(v1400, 2), mPreviewBtnLineImage, mPreviewBtnDotImage,
                       mPreviewBtnNumImage);
    mPreviewBtnView = rowView(0, W, 65);
    for (const std::shared_ptr<ui::View>& v :
         {std::shared_ptr<ui::View>(mPreviewBtnLineImage), std::shared_ptr<ui::View>(mPreviewBtnDotImage),
          std::shared_ptr<ui::View>(mPreviewBtnNumImage), std::shared_ptr<ui::View>(mPreviewBtn->getTitleTxt()),
          std::shared_ptr<ui::View>(mPreviewBtn->getColorPushBT())})
        mPreviewBtnView->addSubview(v);
    mMainTab->setStandardTabViewItem(mPreviewBtnView, mPreviewBtnView->frame());
}

void ZEZ1800_StandardMode::createDestinationPopup() {
    const double W = tabWidth();
    mDestinationPopup = std::make_shared<ZEZ1800_UI_DestinationPopup>();
    mDestinationPopup->setTitleTxtTitle(text(kDestinationTitle));
    mDestinationPopup->setTitleTxtColor(titleColor(ver(1400)));
    mDestinationPopup->setTitleTxtRect(90, 26, 230, 20);
    mDestinationPopup->setPopupBTRect(90, 0, 200, 26);
    // Number 0 picks the small mark, and false picks the five-dot picture. The destination, output
    // size, crop and correction steps all use this pair, while the numbered steps use three dots.
    createStepPictures(0, 60, 50, 20, false, stepNumber(ver(1400), 0), mDestinationLineImage, mDestinationDotImage,
                       mDestinationNumImage);
    mDestinationView = rowView(0, W, 54);
    for (const std::shared_ptr<ui::View>& v :
         {std::shared_ptr<ui::View>(mDestinationLineImage), std::shared_ptr<ui::View>(mDestinationDotImage),
          std::shared_ptr<ui::View>(mDestinationNumImage), std::shared_ptr<ui::View>(mDestinationPopup->getTitleTxt()),
          std::shared_ptr<ui::View>(mDestinationPopup->getPopupBT())})
        mDestinationView->addSubview(v);
    mMainTab->setStandardTabViewItem(mDestinationView, mDestinationView->frame());
}

// Places the direction icon and its title from the title's measured height h, and returns in lift
// how far the rest of the step must move up. A title of 16 fits the fixed frames, and lift is the
// icon's 23. A title of 34 gets its full height, the icon moves to y 11 so that both end at 34,
// and lift is 34.
ZEZ1800_StandardMode::DirectionLayout ZEZ1800_StandardMode::directionLayout(double h) {
    DirectionLayout l;
    l.icon = ui::Rect(95, 0, 23, 23);
    l.title = ui::Rect(120, 0, 200, 20);
    if (h > 20) {
        l.icon = ui::Rect(95, h - 23, 23, 23);
        l.title = ui::Rect(120, 0, 200, h);
    }
    l.lift = std::max(h, 23.0);
    return l;
}

void ZEZ1800_StandardMode::createOutputSizePopup() {
    const double W = tabWidth();
    const bool v1400 = ver(1400), v1500 = ver(1500);
    // The direction button first: its title's height lifts the rest of the step.
    mDirectionBtn = std::make_shared<ZEZ1800_UI_DirectionButton>();
    mDirectionBtn->setTitleTxtTitle(text(kAspectTitle));
    if (v1500)
        mDirectionBtn->setIconBTImage(QL_PICTURE("BT_TATEYOKO_S.tiff"), QL_PICTURE("BT_TATEYOKO_N.tiff"),
                                      QL_PICTURE("BT_TATEYOKO_G.tiff"));
    else
        mDirectionBtn->setIconBTImage(QL_PICTURE("BtnDirection_on.icns"), QL_PICTURE("BtnDirection_off.icns"),
                                      v1400 ? QL_PICTURE("BtnDirection_d.icns") : std::string());
    mDirectionBtn->setIconBTRect(95, 0, 23, 23);
    mDirectionBtn->setTitleTxtRect(120, 0, 200, 20);
    // Measured against a width of 200, the title's own width, so a translation that wraps to more
    // lines gives a larger h and pushes the pop-up higher.
    const double h = mDirectionBtn->getTitleTxt()->cell()->cellSizeForBounds(ui::Rect(0, 0, 200, 100)).height;
    const DirectionLayout l = directionLayout(h);
    mDirectionBtn->setIconBTRect(l.icon);
    mDirectionBtn->setTitleTxtRect(l.title.minX(), l.title.minY(), l.title.width(), l.title.height());
    // B is added to everything in the step except the direction button. With B at 23 the pop-up
    // stands at 23 to 49, its title at 49 to 69 and the mark starts at 43.
    const double B = l.lift;
    // Then the pop-up.
    mOutputSizePopup = std::make_shared<ZEZ1800_UI_OutputSizePopup>();
    mOutputSizePopup->setTitleTxtTitle(text(kOutputSizeTitle));
    mOutputSizePopup->setTitleTxtColor(titleColor(v1400));
    mOutputSizePopup->setTitleTxtRect(90, 26 + B, 230, 20);
    mOutputSizePopup->setPopupBTRect(90, B, 200, 26);
    createStepPictures(0, 80, 50, B + 20, false, stepNumber(v1400, 0), mOutputSizeLineImage, mOutputSizeDotImage,
                       mOutputSizeNumImage);
    mOutputSizeView = rowView(0, W, 78);
    for (const std::shared_ptr<ui::View>& v :
         {std::shared_ptr<ui::View>(mOutputSizeLineImage), std::shared_ptr<ui::View>(mOutputSizeDotImage),
          std::shared_ptr<ui::View>(mOutputSizeNumImage), std::shared_ptr<ui::View>(mOutputSizePopup->getTitleTxt()),
          std::shared_ptr<ui::View>(mOutputSizePopup->getPopupBT()),
          std::shared_ptr<ui::View>(mDirectionBtn->getIconBT()),
          std::shared_ptr<ui::View>(mDirectionBtn->getTitleTxt())})
        mOutputSizeView->addSubview(v);
    mMainTab->setStandardTabViewItem(mOutputSizeView, mOutputSizeView->frame());
}

// This step has only a picture and a text and no control to operate, which is why
// createStandardItem registers no observer for it.
void ZEZ1800_StandardMode::createAdjustCrop() {
    const double W = tabWidth();
    const bool v1400 = ver(1400);
    mAdjustCropTxt = std::make_shared<ZEZ1800_UI_AdjustCropText>();
    mAdjustCropTxt->setTitleTxtTitle(text(kAdjustCropTitle));
    mAdjustCropTxt->setTitleTxtColor(titleColor(v1400));
    mAdjustCropTxt->setTitleTxtRect(110, 6, 210, 20);
    mAdjustCropTxt->setImage(ver(1500) ? QL_PICTURE("CROPBORDER.tiff") : QL_PICTURE("AdjustCrop.icns"));
    mAdjustCropTxt->setImageViewRect(90, 6, 22, 22);
    createStepPictures(0, 32, 50, 0, false, stepNumber(v1400, 0), mAdjustCropLineImage, mAdjustCropDotImage,
                       mAdjustCropNumImage);
    mAdjustCropView = rowView(0, W, 32);
    for (const std::shared_ptr<ui::View>& v :
         {std::shared_ptr<ui::View>(mAdjustCropLineImage), std::shared_ptr<ui::View>(mAdjustCropDotImage),
          std::shared_ptr<ui::View>(mAdjustCropNumImage), std::shared_ptr<ui::View>(mAdjustCropTxt->getImageView()),
          std::shared_ptr<ui::View>(mAdjustCropTxt->getTitleTxt())})
        mAdjustCropView->addSubview(v);
    mMainTab->setStandardTabViewItem(mAdjustCropView, mAdjustCropView->frame());
}

// Builds one correction row and returns its check box, while the row view comes back through the
// last parameter. The box posts ntf, but the observer for it is added by createStandardItem. The y
// given here is only a starting place, since setFrameInImageCorrectView moves the visible rows on
// every refresh.
std::shared_ptr<ZEZ1800_UI_STD_CheckBox> ZEZ1800_StandardMode::createCheckRow(
    const char* ntf, const std::string& title, const std::array<const char*, 3>& pictures, bool newFrames,
    bool measureTitle, double y, std::shared_ptr<NoFocusViewC1400>& row) {
    const double W = tabWidth();
    auto box = std::make_shared<ZEZ1800_UI_STD_CheckBox>();
    // 1.
    box->setCheckBoxActionPostNtf(ntf);
    box->setCheckBoxTitle(title);
    // 2.
    if (newFrames && box->getImageView()) box->getImageView()->setGrayoutWhenDisable(false);
    // 3.
    const auto name = [this](const char* n) -> std::optional<std::string> {
        if (!n) return std::nullopt;
        return QL_PICTURE(n);
    };
    // Three null names mean a row without a picture, and setImage is then not called at all. If
    // only some are null, those arrive as an empty optional, as with the disabled picture before
    // ver(1400).
    if (pictures[0] || pictures[1] || pictures[2])
        box->setImage(name(pictures[0]), name(pictures[1]), name(pictures[2]));
    if (newFrames) {
        box->setImageViewRect(94, 2, 26, 26);
        box->setCheckBoxRect(124, 2, 196, 26);
    } else {
        box->setImageViewRect(90, 2, 26, 26);
        box->setCheckBoxRect(120, 2, 195, 26);
    }
    // 4. A title higher than the box starts at the row's bottom.
    const ui::Rect r = box->getCheckBoxRect();
    // The title starts 18 to the right of the box's left edge and 6 above its lower edge. For the
    // newer frame at (124, 2) that is x 142 and y 8, and the width left for measuring is W - 142.
    const double x = r.minX() + 18, y0 = r.minY() + 6;
    const ui::Size t = box->getCheckBoxTitleTxt()->cell()->cellSizeForBounds(ui::Rect(x, y0, W - x, 100));
    // The whole || test is the condition of the choice. With a box 26 high, a title of 16 stays at
    // y 8, while a wrapped title of 32 drops to 0 to gain room. With measureTitle false it stays
    // at y 8 whatever its height.
    const double titleY = !measureTitle || r.height() >= t.height ? y0 : 0;
    box->setCheckBoxTitleTxtRect(x, titleY, t.width, t.height);
    // 5.
    row = std::make_shared<NoFocusViewC1400>(ui::Rect(0, y, W, 30));
    row->addSubview(box->getImageView());
    row->addSubview(box->getCheckBoxTitleTxt());
    row->addSubview(box->getCheckBox());
    return box;
}

void ZEZ1800_StandardMode::createImageCorrect() {
    const double W = tabWidth();
    const bool v1400 = ver(1400), v1500 = ver(1500), v1700 = ver(1700);
    // a and p are 1 or 0 so that they can be multiplied into the row positions below: a feature
    // the model lacks takes no height. Its row and check box are still created, because
    // createStandardItem registers an observer on every one of them.
    const double a = mScannerInfo && mScannerInfo->AutoDocCorrect() ? 1 : 0;
    const double p = mScannerInfo && mScannerInfo->AutoPhotoCorrect() ? 1 : 0;
    // 1.
    mColorPatternBtn = std::make_shared<ZEZ1800_UI_ColorPatternButton>(
        v1400 ? ZEZ1800_UI_ColorPatternButton::Init::initWithImageView : ZEZ1800_UI_ColorPatternButton::Init::init);
    // The newer looks use a separate image view beside the button, so the button starts at 124 and
    // the picture has its own frame. The oldest look has no such frame to set, and its button
    // starts at 90 and is wider.
    if (v1500) {
        mColorPatternBtn->setImage_32(QL_PICTURE("VIEWCOLOR_N.tiff"), QL_PICTURE("VIEWCOLOR_G.tiff"));
        mColorPatternBtn->setImageViewRect(94, 7, 26, 26);
        mColorPatternBtn->setPushBTRect(124, 3, 170, 32);
    } else if (v1400) {
        mColorPatternBtn->setImage_32(QL_PICTURE("view_sample_color_e_32x32.icns"),
                                      QL_PICTURE("view_sample_color_d_32x32.icns"));
        mColorPatternBtn->setImageViewRect(93, 7, 26, 26);
        mColorPatternBtn->setPushBTRect(124, 3, 170, 32);
    } else {
        mColorPatternBtn->setImage_16(QL_PICTURE("view_sample_color_e_16x16.icns"),
                                      QL_PICTURE("view_sample_color_g_16x16.icns"));
        mColorPatternBtn->setPushBTRect(90, 2, 200, 32);
    }
    mColorPatternBtn->setPushBTTitle(text(kColorPatternTitle));
    mColorPatternView = std::make_shared<NoFocusViewC1400>(ui::Rect(0, 0, W, 36));
    mColorPatternView->addSubview(mColorPatternBtn->getPushBT());
    // The image view depends on how the button was initialised above, so it is added only if there
    // is one.
    if (mColorPatternBtn->getImageView()) mColorPatternView->addSubview(mColorPatternBtn->getImageView());
    // 2.
    using Pictures = std::array<const char*, 3>;
    // Each set is in the order on, off, disabled. Before ver(1400) the disabled name is null,
    // which createCheckRow passes on as no picture.
    const Pictures book = v1500 ? Pictures{"BOOKSHADOW_ON.tiff", "BOOKSHADOW_N.tiff", "BOOKSHADOW_G.tiff"}
                                : Pictures{"Book_on.icns", "Book_off.icns", v1400 ? "Book_d.icns" : nullptr};
    const Pictures backlight =
        v1500 ? Pictures{"BACKLIGHT_ON.tiff", "BACKLIGHT_N.tiff", "BACKLIGHT_G.tiff"}
              : Pictures{"BackLight_on.icns", "BackLight_off.icns", v1400 ? "BackLight_d.icns" : nullptr};
    const Pictures fading = v1500 ? Pictures{"FADINGCORRECT_ON.tiff", "FADINGCORRECT_N.tiff", "FADINGCORRECT_G.tiff"}
                                  : Pictures{"Fading_on.icns", "Fading_off.icns", v1400 ? "Fading_d.icns" : nullptr};
    const Pictures dust =
        v1500 ? Pictures{"DUSTSCRACH_ON.tiff", "DUSTSCRACH_N.tiff", "DUSTSCRACH_G.tiff"}
              : Pictures{"RemoveDust_on.icns", "RemoveDust_off.icns", v1400 ? "RemoveDust_d.icns" : nullptr};
    // Positions count upwards from the colour pattern row, which is 36 high, in steps of 30. With
    // both optional features y1 to y4 are 66, 96, 126 and 156 and the title starts at 186. With
    // neither, y1 and y2 are both 36, y3 is 66, y4 is 96 and the title starts at 126.
    const double y1 = 36 + 30 * a, y2 = y1 + 30 * p, y3 = y2 + 30, y4 = y3 + 30, yt = y4 + 30;
    mAutoDocCorrectCbx = createCheckRow(kAutoDocumentCorrectCheckPost, text(kDocCorrectTitle),
                                        {"BOOK_HOSEI_ON.tiff", "BOOK_HOSEI_N.tiff", "BOOK_HOSEI_G.tiff"}, true, true,
                                        36, mAutoDocCorrectView);
    mAutoPhotoCorrectCbx = createCheckRow(kAutoPhotoCorrectCheckPost, kAutoPhotoCorrectTitle,
                                          {nullptr, nullptr, nullptr}, true, true, y1, mAutoPhotoCorrectView);
    mBookCorrectCbx = createCheckRow(kBookCorrectCheckPost, text(kBookTitle), book, v1400, true, y2, mBookCorrectView);
    mLightCorrectCbx =
        createCheckRow(kLightCorrectCheckPost, text(kBacklightTitle), backlight, v1400, true, y3, mLightCorrectView);
    mFadingCorrectCbx =
        createCheckRow(kFadingCorrectCheckPost, text(kFadingTitle), fading, v1400, true, y4, mFadingCorrectView);
    // The two dust rows and the fading row are all made at y4, so they cover one another until
    // setFrameInImageCorrectView stacks the visible ones. Both dust rows use the same pictures,
    // and only this one measures its title depending on the generation.
    mRemoveDustCbx =
        createCheckRow(kRemoveDustCheckPost, text(kRemoveDustTitle), dust, v1400, ver(1600), y4, mRemoveDustView);
    mReduceDustFAUCbx =
        createCheckRow(kReduceDustFAUCheckPost, text(kReduceDustTitle), dust, v1400, true, y4, mReduceDustFAUView);
    // 3.
    mImageCorrectTxt = std::make_shared<ZEZ1800_UI_ImageCorrectText>();
    mImageCorrectTxt->setPlaneLabel();
    mImageCorrectTxt->setStringValue(text(kImageCorrectTitle));
    mImageCorrectTxt->setTitleColor(titleColor(v1400));
    double H = 0;
    // Newer models give the block 32 above the rows, exactly the height of the mark placed at yt.
    // That matches setFrameInImageCorrectView, which starts its height from the mark. With yt at
    // 126, H is 158 here and 146 in the other branch.
    if (v1700) {
        mImageCorrectTxt->setTextFRect(90, yt, 230, 24);
        H = yt + 32;
        createStepPictures(0, H, 50, yt, false, stepNumber(v1400, 0), mImageCorrectLineImage, mImageCorrectDotImage,
                           mImageCorrectNumImage);
        // The block is resized whenever rows appear or vanish for ver(1700). This mask makes the
        // heading's parts keep their distance from the top through that change.
        for (const auto& v : {mImageCorrectLineImage, mImageCorrectDotImage, mImageCorrectNumImage})
            v->setAutoresizingMask(kAnchorTop);
        mImageCorrectTxt->getTextF()->setAutoresizingMask(kAnchorTop);
    } else {
        mImageCorrectTxt->setTextFRect(90, yt, 230, 20);
        H = yt + 20;
        createStepPictures(0, H, 50, H - 26, false, stepNumber(v1400, 0), mImageCorrectLineImage, mImageCorrectDotImage,
                           mImageCorrectNumImage);
    }
    // 4.
    mImageCorrectView = rowView(0, W, H);
    for (const std::shared_ptr<ui::View>& v :
         {std::shared_ptr<ui::View>(mImageCorrectLineImage), std::shared_ptr<ui::View>(mImageCorrectDotImage),
          std::shared_ptr<ui::View>(mImageCorrectNumImage), std::shared_ptr<ui::View>(mImageCorrectTxt->getTextF()),
          std::shared_ptr<ui::View>(mRemoveDustView), std::shared_ptr<ui::View>(mReduceDustFAUView),
          std::shared_ptr<ui::View>(mFadingCorrectView), std::shared_ptr<ui::View>(mLightCorrectView),
          std::shared_ptr<ui::View>(mBookCorrectView), std::shared_ptr<ui::View>(mAutoDocCorrectView),
          std::shared_ptr<ui::View>(mAutoPhotoCorrectView), std::shared_ptr<ui::View>(mColorPatternView)})
        mImageCorrectView->addSubview(v);
    mMainTab->setStandardTabViewItem(mImageCorrectView, mImageCorrectView->frame());
}

void ZEZ1800_StandardMode::createScanButton() {
    const double W = tabWidth();
    const bool v1400 = ver(1400);
    mScanBtn = std::make_shared<ZEZ1800_UI_ScanButton>();
    mScanBtn->setTitleTxtTitle(text(kScanTitle));
    mScanBtn->setTitleTxtColor(titleColor(v1400));
    mScanBtn->setTitleTxtRect(90, 36, 230, 20);
    std::array<std::string, 4> newNames{"scan_btn_n.tiff", "scan_btn_n.tiff", "scan_btn_p.tiff", "scan_btn_d.tiff"};
    std::array<std::string, 4> oldNames{"ScanButton_In.tiff", "ScanButton_Out.tiff", "ScanButton_Down.tiff", ""};
    for (const std::string& n : v1400 ? newNames : oldNames)
        if (!n.empty()) mPictureNames.push_back(n);
    dressColorButton(*mScanBtn, text(kScanCaption), ver(1200), v1400, newNames, oldNames);
    // The line starts at 35 or 32 and not at 0, so it only leads up to the step above; nothing
    // follows this last step.
    createStepPictures(v1400 ? 35 : 32, 33, 56, 30, true, stepNumber(v1400, 3), mScanBtnLineImage, mScanBtnDotImage,
                       mScanBtnNumImage);
    // A second mark with the picture of step 2 lies on exactly the same frame as the mark for step
    // 3. Only one of them may be visible, so code that switches must change both. The step starts
    // with number 3 showing.
    mScanBtnNumImage_ADF = std::make_shared<NoFocusImageViewC1400>(ui::Rect(24, 30, 32, 32));
    mScanBtnNumImage_ADF->setImageScaling(ui::ImageScaleNone);
    mScanBtnNumImage_ADF->setImage(getImageFromFile(QL_PICTURE(stepNumber(v1400, 2))));
    mScanBtnView = rowView(0, W, 65);
    for (const std::shared_ptr<ui::View>& v :
         {std::shared_ptr<ui::View>(mScanBtnLineImage), std::shared_ptr<ui::View>(mScanBtnDotImage),
          std::shared_ptr<ui::View>(mScanBtnNumImage), std::shared_ptr<ui::View>(mScanBtnNumImage_ADF),
          std::shared_ptr<ui::View>(mScanBtn->getTitleTxt()), std::shared_ptr<ui::View>(mScanBtn->getColorPushBT())})
        mScanBtnView->addSubview(v);
    mScanBtnNumImage->setHidden(false);
    mScanBtnNumImage_ADF->setHidden(true);
    mMainTab->setStandardTabViewItem(mScanBtnView, mScanBtnView->frame());
}

// ---- the tool buttons

namespace {

// One tool button as a table row: the toolbar setter that receives it, the name it posts, its on,
// off and disabled pictures, and the handler. The first two pictures must not be null, and neither
// may the third when buildTools is called with withDisabled, because each name is turned into a
// std::string.
struct ToolSpec {
    void (ZEZ1800_Toolbar::*setter)(ZEZ1800_Toolbar::ToolButton, std::int32_t);
    const char* ntf;
    std::array<const char*, 3> pictures;
    ZEZ1800_StandardMode::NotificationHandler handler;
};

}  // namespace

// The toolbar is stored before the buttons are made, as both builders use mToolbar without testing
// it. A null toolbar gives no buttons, and the later toolbar updates then do nothing as well.
void ZEZ1800_StandardMode::createToolBarItem(std::shared_ptr<ZEZ1800_Toolbar> toolbar) {
    log("createToolBarItem");
    mToolbar = std::move(toolbar);
    if (!mToolbar) return;
    if (ver(1500))
        createToolBarItem_V15();
    else
        createToolBarItem_V14();
}

namespace {

using M = ZEZ1800_StandardMode;
using T = ZEZ1800_Toolbar;

// Turns each table row into a button, passes it to the toolbar, appends the inner button to made
// and registers its handler. The wrapper is local to the loop, so after each pass it exists only
// as long as the toolbar keeps it. The order of specs becomes the order of made, and so the order
// in which the callers give the buttons to the toolbar view.
void buildTools(M& mode, T& toolbar, const std::vector<ToolSpec>& specs, bool withDisabled,
                std::vector<std::shared_ptr<ZEZ1800_ToolButton>>& made,
                const std::function<void(const void*, M::NotificationHandler, const char*)>& on,
                const std::function<std::string(const char*)>& record) {
    for (const ToolSpec& s : specs) {
        auto button = std::make_shared<ZEZ1800_UI_ToolButton>();
        button->setToolBTRect(ui::Rect(0, 0, 25, 25));
        button->setToolbarBTActionPostNtf(s.ntf);
        // The disabled name is recorded only if it is used, so the picture list of a generation
        // without disabled pictures does not mention them.
        button->setToolBTImage(record(s.pictures[0]), record(s.pictures[1]),
                               withDisabled ? record(s.pictures[2]) : std::string());
        (toolbar.*s.setter)(button, 0);
        made.push_back(button->getToolBT());
        on(button->getToolBT().get(), s.handler, s.ntf);
    }
    (void)mode;
}

}  // namespace

void ZEZ1800_StandardMode::createToolBarItem_V14() {
    const bool v1400 = ver(1400);
    const auto record = [this](const char* n) { return QL_PICTURE(n); };
    std::vector<std::shared_ptr<ZEZ1800_ToolButton>> made;
    // The film thumbnail button first.
    auto film = std::make_shared<ZEZ1800_UI_Tool_ThumbnailButton>();
    film->setToolBTRect(ui::Rect(0, 0, 25, 25));
    film->setThumbnailOnImage(record("ToolThmbOnL_on.icns"), record("ToolThmbOnL_off.icns"),
                              v1400 ? record("ToolThmbOnL_dis.icns") : std::string());
    film->setThumbnailOffImage(record("ToolThmbOffL_on.icns"), record("ToolThmbOffL_off.icns"),
                               v1400 ? record("ToolThmbOffL_dis.icns") : std::string());
    mToolbar->setFilmThumbnailButton(film, 0);
    made.push_back(film->getToolBT());
    on(film->getToolBT().get(), &M::toolFilmThumbnailButtonClick, zez1800::widgets::kToolThumbnailButtonPost);
    // Nine buttons follow the film button in this generation. There is no platen thumbnail button
    // here and none for selecting all crops or all frames; those belong to the set for ver(1500).
    const std::vector<ToolSpec> specs{
        {&T::setMirrorButton,
         kToolMirrorButtonPost,
         {"ToolMirrorL_on.icns", "ToolMirrorL_off.icns", "ToolMirrorL_dis.icns"},
         &M::toolMirrorButtonClick},
        {&T::setLeftRotateButton,
         kToolLeftRotateButtonPost,
         {"ToolLeftRotateL_on.icns", "ToolLeftRotateL_off.icns", "ToolLeftRotateL_dis.icns"},
         &M::toolLeftRotateButtonClick},
        {&T::setRightRotateButton,
         kToolRightRotateButtonPost,
         {"ToolRightRotateL_on.icns", "ToolRightRotateL_off.icns", "ToolRightRotateL_dis.icns"},
         &M::toolRightRotateButtonClick},
        {&T::setAllCheckButton,
         kToolAllCheckButtonPost,
         {"ToolCheckOnL_on.icns", "ToolCheckOnL_off.icns", "ToolCheckOnL_dis.icns"},
         &M::toolAllCheckButtonClick},
        {&T::setAllCheckResetButton,
         kToolAllCheckResetButtonPost,
         {"ToolCheckOffL_on.icns", "ToolCheckOffL_off.icns", "ToolCheckOffL_dis.icns"},
         &M::toolAllCheckResetButtonClick},
        {&T::setScanInfoButton,
         kToolScanInfoButtonPost,
         {"ToolScanInfoL_on.icns", "ToolScanInfoL_off.icns", "ToolScanInfoL_dis.icns"},
         &M::toolScanInfoButtonClick},
        {&T::setHelpButton,
         kToolHelpButtonPost,
         {"ToolHelpL_on.icns", "ToolHelpL_off.icns", "ToolHelpL_dis.icns"},
         &M::toolHelpButtonClick},
        {&T::setAutoCropButton,
         kToolAutoCropButtonPost,
         {"ToolAutoCropL_on.icns", "ToolAutoCropL_off.icns", "ToolAutoCropL_dis.icns"},
         &M::toolAutoCropButtonClick},
        {&T::setDeleteCropButton,
         kToolDeleteCropButtonPost,
         {"ToolDeleteCropL_on.icns", "ToolDeleteCropL_off.icns", "ToolDeleteCropL_dis.icns"},
         &M::toolDeleteCropButtonClick},
    };
    buildTools(
        *this, *mToolbar, specs, v1400, made,
        [this](const void* o, NotificationHandler h, const char* n) { on(o, h, n); }, record);
    // 1. to 3.
    if (const auto& view = mToolbar->getToolbarView())
        for (const auto& b : made) view->setItem(b);
    // The mode is set after both picture sets have been given to the button and it has joined the
    // toolbar view.
    film->setThumbnailMode(true);
}

void ZEZ1800_StandardMode::createToolBarItem_V15() {
    const auto record = [this](const char* n) { return QL_PICTURE(n); };
    std::vector<std::shared_ptr<ZEZ1800_ToolButton>> made;
    std::shared_ptr<ZEZ1800_UI_Tool_ThumbnailButton> platen;
    // The platen button depends on the model. Without scanner information, or without the feature,
    // platen stays null, the film button comes first, and the mode call at the end is skipped.
    if (mScannerInfo && mScannerInfo->platenThumbnail()) {
        platen = std::make_shared<ZEZ1800_UI_Tool_ThumbnailButton>();
        platen->setToolBTRect(ui::Rect(0, 0, 25, 25));
        platen->setThumbnailOnImage(record("TB_PLATEN_S.tiff"), record("TB_PLATEN_N.tiff"), record("TB_PLATEN_G.tiff"));
        platen->setThumbnailOffImage(record("TB_PHOTO_S.tiff"), record("TB_PHOTO_N.tiff"), record("TB_PHOTO_G.tiff"));
        mToolbar->setPlatenThumbnailButton(platen, 0);
        made.push_back(platen->getToolBT());
        // Both thumbnail buttons post the same name. They reach different handlers only because
        // each observer is tied to its own button's address.
        on(platen->getToolBT().get(), &M::toolPlatenThumbnailButtonClick, zez1800::widgets::kToolThumbnailButtonPost);
    }
    auto film = std::make_shared<ZEZ1800_UI_Tool_ThumbnailButton>();
    film->setToolBTRect(ui::Rect(0, 0, 25, 25));
    film->setThumbnailOnImage(record("TB_MOUNT_S.tiff"), record("TB_MOUNT_N.tiff"), record("TB_MOUNT_G.tiff"));
    film->setThumbnailOffImage(record("TB_FILM_S.tiff"), record("TB_FILM_N.tiff"), record("TB_FILM_G.tiff"));
    mToolbar->setFilmThumbnailButton(film, 0);
    made.push_back(film->getToolBT());
    on(film->getToolBT().get(), &M::toolFilmThumbnailButtonClick, zez1800::widgets::kToolThumbnailButtonPost);
    namespace w = zez1800::widgets;
    const std::vector<ToolSpec> specs{
        {&T::setAutoCropButton,
         kToolAutoCropButtonPost,
         {"TB_SEL_FIT_S.tiff", "TB_SEL_FIT_N.tiff", "TB_SEL_FIT_G.tiff"},
         &M::toolAutoCropButtonClick},
        {&T::setDeleteCropButton,
         kToolDeleteCropButtonPost,
         {"TB_SEL_DEL_S.tiff", "TB_SEL_DEL_N.tiff", "TB_SEL_DEL_G.tiff"},
         &M::toolDeleteCropButtonClick},
        {&T::setSelectAllCropButton,
         w::kToolSelectAllCropButtonPost,
         {"TB_SELECT_CLOP_S.tiff", "TB_SELECT_CLOP_N.tiff", "TB_SELECT_CLOP_G.tiff"},
         &M::toolSelectAllCropButtonClick},
        {&T::setMirrorButton,
         kToolMirrorButtonPost,
         {"TB_INVERT_S.tiff", "TB_INVERT_N.tiff", "TB_INVERT_G.tiff"},
         &M::toolMirrorButtonClick},
        {&T::setLeftRotateButton,
         kToolLeftRotateButtonPost,
         {"TB_TURN_LEFT_S.tiff", "TB_TURN_LEFT_N.tiff", "TB_TURN_LEFT_G.tiff"},
         &M::toolLeftRotateButtonClick},
        {&T::setRightRotateButton,
         kToolRightRotateButtonPost,
         {"TB_TURN_RIGHT_S.tiff", "TB_TURN_RIGHT_N.tiff", "TB_TURN_RIGHT_G.tiff"},
         &M::toolRightRotateButtonClick},
        {&T::setAllCheckButton,
         kToolAllCheckButtonPost,
         {"TB_SEL_ALL_S.tiff", "TB_SEL_ALL_N.tiff", "TB_SEL_ALL_G.tiff"},
         &M::toolAllCheckButtonClick},
        {&T::setAllCheckResetButton,
         kToolAllCheckResetButtonPost,
         {"TB_SEL_ALLDEL_S.tiff", "TB_SEL_ALLDEL_N.tiff", "TB_SEL_ALLDEL_G.tiff"},
         &M::toolAllCheckResetButtonClick},
        {&T::setSelectAllFrameButton,
         w::kToolSelectAllFrameButtonPost,
         {"TB_SELECT_KOMA_S.tiff", "TB_SELECT_KOMA_N.tiff", "TB_SELECT_KOMA_G.tiff"},
         &M::toolSelectAllFrameButtonClick},
        {&T::setScanInfoButton,
         kToolScanInfoButtonPost,
         {"TB_INFO_S.tiff", "TB_INFO_N.tiff", "TB_INFO_G.tiff"},
         &M::toolScanInfoButtonClick},
        {&T::setHelpButton,
         kToolHelpButtonPost,
         {"TB_HELP_S.tiff", "TB_HELP_N.tiff", "TB_HELP_G.tiff"},
         &M::toolHelpButtonClick},
    };
    // withDisabled is true for this whole generation, so every row of the table above needs its
    // third picture.
    buildTools(
        *this, *mToolbar, specs, true, made,
        [this](const void* o, NotificationHandler h, const char* n) { on(o, h, n); }, record);
    if (const auto& view = mToolbar->getToolbarView())
        for (const auto& b : made) view->setItem(b);
    // The two buttons start in opposite modes, the platen's off and the film's on.
    if (platen) platen->setThumbnailMode(false);
    film->setThumbnailMode(true);
}

// ---- the preview area

void ZEZ1800_StandardMode::createPreviewAreaItem(std::shared_ptr<ZEZ1800_UI_PreviewFrame> frame) {
    log("createPreviewAreaItem");
    // 1.
    mPreviewFrame = std::move(frame);
    // With no frame the preview and its arrow buttons are not created, and none of their observers
    // are registered.
    if (!mPreviewFrame) return;
    // 2.
    mPreview = std::make_shared<ZEZ1800_UI_Preview>(ZEZ1800_UI_Preview::Init::initForStandardMode);
    mPreview->setScrollViewRect(0, 0, 100, 100);
    mPreview->setImageViewRect(ui::Rect(0, 0, 100, 100));
    mPreview->setPlatenTitle(text(kPreviewGuide));
    mPreview->setADFTitle(text(kPreviewGuideADF));
    mPreview->setTitleRect(0, 0, 300, 100);
    // 3.
    mNextThumbnailBtn = std::make_shared<ZEZ1800_UI_NextThumbnailButton>();
    if (ver(1500)) {
        mNextThumbnailBtn->setBackBTRect(10, 10, 23, 23);
        mNextThumbnailBtn->setBackBTImage(QL_PICTURE("BACK_S.tiff"), QL_PICTURE("BACK_N.tiff"),
                                          QL_PICTURE("BACK_C.tiff"), QL_PICTURE("BACK_G.tiff"));
        mNextThumbnailBtn->setNextBTRect(35, 10, 23, 23);
        mNextThumbnailBtn->setNextBTImage(QL_PICTURE("NEXT_S.tiff"), QL_PICTURE("NEXT_N.tiff"),
                                          QL_PICTURE("NEXT_C.tiff"), QL_PICTURE("NEXT_G.tiff"));
    } else {
        // The older arrow pictures have no disabled version, so an empty name is passed directly
        // and not through QL_PICTURE, which would put it in the record.
        mNextThumbnailBtn->setBackBTRect(10, 10, 19, 19);
        mNextThumbnailBtn->setBackBTImage(QL_PICTURE("BtnBackThumb_On.tiff"), QL_PICTURE("BtnBackThumb_Off.tiff"),
                                          QL_PICTURE("BtnBackThumb_Down.tiff"), "");
        mNextThumbnailBtn->setNextBTRect(35, 10, 19, 19);
        mNextThumbnailBtn->setNextBTImage(QL_PICTURE("BtnNextThumb_On.tiff"), QL_PICTURE("BtnNextThumb_Off.tiff"),
                                          QL_PICTURE("BtnNextThumb_Down.tiff"), "");
    }
    // 4.
    mPreviewFrame->setSimplePreview(mPreview->getShadowView(), mPreview->getShadowViewRect());
    // The shadow view goes into the frame before the scroll view, and the arrow buttons are added
    // after both.
    mPreviewFrame->setSimplePreview(mPreview->getScrollView(), mPreview->getScrollViewRect());
    mPreviewFrame->addView(mNextThumbnailBtn->getNextBT(), mNextThumbnailBtn->getNextBTRect());
    mPreviewFrame->addView(mNextThumbnailBtn->getBackBT(), mNextThumbnailBtn->getBackBTRect());
    // 5.
    mNextThumbnailBtn->setHidden(true);
    // If mPreviewHidden is already set when the preview is built, the preview starts hidden. The
    // flag is only read here.
    if (mPreviewHidden) mPreview->setHidden(true);
    // 6.
    const void* imageView = mPreview->getImageView().get();
    on(imageView, &M::deleteKeyDownOnPreview, kDeleteKeyDownOnPreviewPost);
    on(imageView, &M::mouseEventOnPreview, kMouseEventOnPreviewPost);
    on(imageView, &M::mouseExitedOnPreview, kMouseExitedOnPreviewPost);
    registObserver(
        imageView, [this](const ns::Notification& n) { previewViewUpdateCursorRects(n); },
        kPreviewViewUpdateCursorRectsPost);
    on(mNextThumbnailBtn->getNextBT().get(), &M::nextThumbnail, zez1800::widgets::kNextThumbnailPost);
    on(mNextThumbnailBtn->getBackBT().get(), &M::backThumbnail, zez1800::widgets::kBackThumbnailPost);
}

// ---- the menus

void ZEZ1800_StandardMode::setStandardItem(const cf::Dictionary& modeDictionary, bool filmUnit) {
    log("setStandardItem");
    const cf::Dictionary& D = modeDictionary;
    // 1.
    if (mImageSourcePopup) {
        for (std::int32_t n : menuNumbers(D, kImageSource)) {
            // Sources 4 and 5 are offered only with a film unit. A model list of 0, 1 and 4
            // without one gives the items 0 and 1. The number stays with the item, so the gaps do
            // not shift the meaning of a selection.
            if ((n == 4 || n == 5) && !filmUnit) continue;
            mImageSourcePopup->addPopupItemWithTitle(text(withNumber(kSourceItemKey, n).c_str()), n);
        }
    }
    // 2.
    const std::int32_t d0 = defaultValue(D, kDestination);
    // d0 comes straight from the model's dictionary, with 0 if it names no default. The output
    // size menu below is filled from it and not from mDestination.
    if (mDestinationPopup) {
        const char* key = ver(1400) ? kDestinationItemKey : kDestinationItemKeyOld;
        for (std::int32_t n : menuNumbers(D, kDestination)) {
            const std::string title = text(withNumber(key, n).c_str());
            mDestinationPopup->addPopupItemWithTitle_number_isFilm(title, n, false);
            // Every destination goes into the menu for non-film sources, but number 2 is left out
            // of the film menu. A list of 0, 1 and 2 gives three items in the first and two in the
            // second; the platen menu is then the one put in place.
            if (n != 2) mDestinationPopup->addPopupItemWithTitle_number_isFilm(title, n, true);
        }
        mDestinationPopup->setPlatenModeMenu();
    }
    // 3.
    setMenuItem_OutputSizePopupBT(d0);
    // 4.
    setDefaultSetting(D);
    initModelessDialogs();
}

// Refills the pop-up for one destination. -1 leaves only the flexible item, 0 takes the print
// sizes, 1 the display sizes, and any other number the OCR sizes. Destination 2 ends without the
// item for adding and deleting. The present selection is lost, so a caller that wants to keep it
// must read it first, as setValueOfSelectedCrop does.
void ZEZ1800_StandardMode::setMenuItem_OutputSizePopupBT(std::int32_t destination) {
    if (!mOutputSizePopup) return;
    // 1.
    mOutputSizePopup->removeAllPopupItems();
    // This item is added for every destination, so the menu is never left empty. Its number is 0,
    // and the add and delete item below uses -1, so a size with either index could not be told
    // apart from them by number.
    mOutputSizePopup->addPopupItemWithTitle(text(kFlexibleItem), 0);
    // 2.
    if (destination == -1) return;
    // 3.
    const uim::modes::OutputSizeList* list = destination == 0   ? printArray()
                                             : destination == 1 ? displayArray()
                                                                : ocrArray();
    // A null list adds nothing, null entries are passed over, and an entry without a name still
    // gets an item, with an empty title.
    if (list)
        for (const auto& entry : *list)
            if (entry) mOutputSizePopup->addPopupItemWithTitle(entry->getName().value_or(""), entry->getIndex());
    // 4.
    if (destination == 2) return;
    // 5.
    mOutputSizePopup->addSeparatorItem();
    mOutputSizePopup->addPopupItemWithTitle(text(kAddDeleteItem), -1);
}

// ---- stacking

void ZEZ1800_StandardMode::setFrameStandardItem() {
    if (!mMainTab) return;
    // The stacking runs down from 10 below the tab's upper edge. In a tab 600 high it starts at
    // 590; the source row of 54 goes to 536, the preview row of 65 to 471 and the destination row
    // of 54 to 417.
    double top = tabHeight() - 10;
    // This list sets the order on screen. A hidden row is skipped, so it leaves no gap, and it
    // keeps its old origin until it is shown and stacked again.
    for (const auto& row : {mImageSourceView, mPreviewBtnView, mDestinationView, mOutputSizeView, mAdjustCropView,
                            mImageCorrectView, mScanBtnView}) {
        if (!shown(row)) continue;
        // The height is subtracted before the row is placed because a frame's origin is its lower
        // edge.
        top -= row->frame().size.height;
        row->setFrameOrigin(ui::Point{row->frame().origin.x, top});
    }
    mMainTab->getTabView()->setNeedsDisplay(true);
}

void ZEZ1800_StandardMode::setFrameInImageCorrectView() {
    if (!mImageCorrectView || !mImageCorrectTxt) return;
    // The order from top to bottom, which differs from the order in which createImageCorrect
    // positions the rows. Changing this list is enough to change the order on screen.
    const std::array<std::shared_ptr<NoFocusViewC1400>, 8> rows{
        mAutoDocCorrectView, mRemoveDustView,  mReduceDustFAUView,    mFadingCorrectView,
        mLightCorrectView,   mBookCorrectView, mAutoPhotoCorrectView, mColorPatternView};
    // 1.
    if (ver(1700)) {
        // For these models the block shrinks and grows with its rows. It starts from the mark's
        // height, so with the mark at 32 and only the book row of 30 and the pattern row of 36
        // showing, H is 98. Earlier generations keep the height they were built with and only move
        // the rows inside.
        double H = mImageCorrectNumImage ? mImageCorrectNumImage->frame().size.height : 32;
        for (const auto& row : rows)
            if (shown(row)) H += row->frame().size.height;
        ui::Rect block = mImageCorrectView->frame();
        const double delta = H - block.size.height;
        block.size.height = H;
        // The title, line, dot and mark keep their distance from the top (their mask).
        mImageCorrectView->setFrame(block);
        // Done by hand only when the block does not resize its subviews itself; otherwise the mask
        // has already moved them, and they would be shifted twice. If the block goes from 158 to
        // 98, delta is -60 and a title at 126 moves to 66.
        if (!mImageCorrectView->autoresizesSubviews())
            for (const std::shared_ptr<ui::View>& v :
                 {std::shared_ptr<ui::View>(mImageCorrectLineImage), std::shared_ptr<ui::View>(mImageCorrectDotImage),
                  std::shared_ptr<ui::View>(mImageCorrectNumImage),
                  std::shared_ptr<ui::View>(mImageCorrectTxt->getTextF())})
                v->setFrameOrigin(ui::Point{v->frame().origin.x, v->frame().origin.y + delta});
        // The block's height may have changed, so the steps around it have to be stacked again to
        // close or open the space.
        setFrameStandardItem();
    }
    // 2.
    double y = mImageCorrectTxt->getTextFRect().origin.y;
    // The visible rows hang directly below the title, each placed by its lower edge. From a title
    // at 66, a row of 30 goes to 36 and the next one of 36 goes to 0, the bottom of the block.
    for (const auto& row : rows) {
        if (!shown(row)) continue;
        y -= row->frame().size.height;
        row->setFrameOrigin(ui::Point{row->frame().origin.x, y});
    }
}

// ---- tool tips

void ZEZ1800_StandardMode::setEnabledToolTips() {
    // Each item is tested first because this may run before the tab is built. Every tip follows
    // the rule of setToolTipOf, so repeated calls do not set a tip again on a control that has
    // one.
    if (mImageSourcePopup) setToolTipOf(mImageSourcePopup->getPopupBT().get(), toolTip(kTTSource));
    if (mPreviewBtn) setToolTipOf(mPreviewBtn->getColorPushBT().get(), toolTip(kTTPreview));
    if (mDestinationPopup) setToolTipOf(mDestinationPopup->getPopupBT().get(), toolTip(kTTDestination));
    if (mOutputSizePopup) setToolTipOf(mOutputSizePopup->getPopupBT().get(), toolTip(kTTOutputSize));
    if (mDirectionBtn) {
        // The title follows its icon.
        ZEZ1800_IconBezelButton* icon = mDirectionBtn->getIconBT().get();
        NoFocusTextFieldC1400* title = mDirectionBtn->getTitleTxt().get();
        // Only the icon's enabled state is read, and the title is treated alike whatever its own
        // state, so the two show or lose their tips together.
        if (!icon->isEnabled()) {
            icon->removeAllToolTips();
            title->removeAllToolTips();
        } else {
            const std::string tip = toolTip(kTTDirection);
            if (!icon->hasToolTip()) icon->setToolTip(tip);
            if (!title->hasToolTip()) title->setToolTip(tip);
        }
    }
    if (mAutoDocCorrectCbx) setToolTipOf(mAutoDocCorrectCbx->getCheckBox().get(), toolTip(kTTDocCorrect));
    if (mRemoveDustCbx) setToolTipOf(mRemoveDustCbx->getCheckBox().get(), toolTip(kTTRemoveDust));
    if (mReduceDustFAUCbx) setToolTipOf(mReduceDustFAUCbx->getCheckBox().get(), toolTip(kTTReduceDust));
    if (mFadingCorrectCbx) setToolTipOf(mFadingCorrectCbx->getCheckBox().get(), toolTip(kTTFading));
    if (mLightCorrectCbx) setToolTipOf(mLightCorrectCbx->getCheckBox().get(), toolTip(kTTBacklight));
    if (mBookCorrectCbx) setToolTipOf(mBookCorrectCbx->getCheckBox().get(), toolTip(kTTBook));
    if (mColorPatternBtn) setToolTipOf(mColorPatternBtn->getPushBT().get(), toolTip(kTTColorPattern));
    if (mScanBtn) setToolTipOf(mScanBtn->getColorPushBT().get(), toolTip(kTTScan));
    // These two buttons are handed in through their setters and not built with the tab, so they
    // can be null even when all the others exist.
    if (mPrefBtn) setToolTipOf(mPrefBtn->getPushBT().get(), toolTip(kTTPreferences));
    if (mCloseWindowBtn) setToolTipOf(mCloseWindowBtn->getPushBT().get(), toolTip(kTTClose));
}
