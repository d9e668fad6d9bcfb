// The multi-scan tab's rows: built once from the model's generation and features, the pop-ups
// filled from the model file, the rows stacked from the top of the tab, and their tool tips.
#include <algorithm>
#include <cstdio>

#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/models/settings_value.h"
#include "ui/module/modes/multiscan/multiscan_mode.h"
#include "ui/module/modes/multiscan/multiscan_names.h"
#include "ui/module/views/widgets/base_widgets.h"
#include "ui/module/views/widgets/multiscan/ms_widgets.h"
#include "ui/module/views/widgets/widget_support.h"

using namespace uim::multiscan;
using zez1800::widgets::kAnchorTop;

namespace {

// Bounds both the menu numbers accepted from the model file and the pictures loaded, each 0 to 6.
constexpr std::int32_t kSourceCount = 7;
// Menu numbers 0 to 3 are accepted for the destination, while its view is given the pictures 0 to
// 7.
constexpr std::int32_t kDestinationCount = 4;
constexpr std::int32_t kDestinationPictures = 8;

// "…%d" with the number.
std::string withNumber(const char* format, std::int32_t n) {
    std::string s(format);
    const auto at = s.find("%d");
    // Only the first "%d" is replaced, and a text without one comes back unchanged: "Item%d" with
    // 3 gives "Item3".
    if (at != std::string::npos) s.replace(at, 2, std::to_string(n));
    return s;
}

// The row starts at y 0. Its height is what counts here, since setFrameMultiScanItem gives it its
// place later.
std::shared_ptr<NoFocusViewC1400> rowView(double width, double height) {
    auto row = std::make_shared<NoFocusViewC1400>(ui::Rect(0, 0, width, height));
    row->setAutoresizingMask(kAnchorTop);
    return row;
}

// The gap above the recommended row (and below it on 1400 and later) shrinks as the three check
// rows grow, so that they fit beside the pictures.
double checkRowsLift(double s) { return (s > 69 ? 1 : 0) + (s > 81 ? 6 : 0) + (s > 93 ? 6 : 0); }

// A row that was never built counts as not shown, so the stacking code can ask about any row
// whatever the generation.
bool shown(const std::shared_ptr<NoFocusViewC1400>& row) { return row && !row->isHidden(); }

// Sets y = top − height and makes it the new top.
void stack(ui::View& view, double& top) {
    // The y axis points up, so going down the tab lowers top. With top at 400, a row 35 high lands
    // at y 365 and 365 is the next top; x is kept.
    const ui::Rect f = view.frame();
    top -= f.size.height;
    view.setFrameOrigin(ui::Point{f.origin.x, top});
}

// The menu numbers of one pop-up: integers only, within the numbers the tab has pictures for.
std::vector<std::int32_t> menuNumbers(const cf::Dictionary& settings, const char* key, std::int32_t count) {
    // Missing settings, a missing pop-up entry or a missing item list each end in an empty result,
    // not an error.
    std::vector<std::int32_t> numbers;
    const cf::Dictionary popup = settings ? settings.get(key).dictionary() : cf::Dictionary::null();
    const cf::Array items = popup ? popup.get(kMenuItem).array() : cf::Array::null();
    if (!items) return numbers;
    for (const cf::Value& v : items) {
        const auto n = uim::int32Value(v);
        // The file's order is kept and duplicates are not removed. With a count of 7, the number 6
        // is taken while 7, -1 and a text are reported and left out; the items after them are
        // still read.
        if (n && *n >= 0 && *n < count)
            numbers.push_back(*n);
        else
            std::fprintf(stderr, "QLUIM_10: \"%s\" menu item skipped: not a number from 0 to %d\n", key, count - 1);
    }
    return numbers;
}

// An enabled control keeps a tool tip it has; a disabled one loses it. (The picture buttons keep
// an enabled flag of their own.)
template <class Control>
void setToolTipOf(Control* control, const std::string& tip) {
    if (!control) return;
    // Calling this again with the enabled state unchanged changes nothing. A different text for an
    // enabled control that already has a tip is ignored until the old tip has been removed.
    if (!control->isEnabled()) {
        control->removeAllToolTips();
    } else if (!control->hasToolTip()) {
        control->setToolTip(tip);
    }
}

}  // namespace

// Lets go of the window, the tab and the toolbar's parts as well as the rows, whereas
// releaseMultiScanModeItem alone keeps the former.
void ZEZ1800_MultiScanMode::initMultiScanModeItem() {
    mMainWindow.reset();
    mMainTab.reset();
    mToolbar.reset();
    mPreviewFrame.reset();
    mPrefBtn.reset();
    mCloseWindowBtn.reset();
    releaseMultiScanModeItem();
}

// Drops the mode's own references to everything createMultiScanItem builds. It makes no call to
// take the rows out of the tab, and mMainTab stays set.
void ZEZ1800_MultiScanMode::releaseMultiScanModeItem() {
    mExplainTxtView.reset();
    mExplainTxtF.reset();
    mHowtoPutBtnView.reset();
    mHowtoPutBtn.reset();
    // addPicture only appends to this list and setFrameMultiScanItem walks the whole of it, so
    // pictures left here would take up room in a rebuilt tab.
    mImageViewList.clear();
    mScanSettingView.reset();
    mSeparator1.reset();
    mScanSetTitle.reset();
    mImageSourceView.reset();
    mImgSrcView.reset();
    mImgSrcPopup.reset();
    mDestinationView.reset();
    mDstView.reset();
    mDstPopup.reset();
    mDuplexADFView.reset();
    mDuplexADFCbx.reset();
    mRecommendImageSettingView.reset();
    mRecommendImageSettingCbx.reset();
    mScanResultView.reset();
    mResultCbx.reset();
    mSeparatorView.reset();
    mSeparator2.reset();
    mScanBtnView.reset();
    mScanBtn.reset();
    mHelpBtnView.reset();
    mHelpBtn.reset();
}

std::shared_ptr<ui::Image> ZEZ1800_MultiScanMode::getImageFromFile(const std::string& name) {
    return zez1800::widgets::picture(name);
}

// Builds one check box row: the box and its title are measured separately, set side by side from x
// 30, and the row's height follows from the taller one. The widget is the return value and the row
// comes back through the last parameter. mMainTab must be set, as its content width limits the
// title.
std::shared_ptr<ZEZ1800_UI_CheckBox> ZEZ1800_MultiScanMode::createCheckRow(const char* titleKey, const char* ntf,
                                                                           bool packable,
                                                                           std::shared_ptr<NoFocusViewC1400>& row) {
    const double W = mMainTab->getTabView()->contentRect().size.width;
    auto box = std::make_shared<ZEZ1800_UI_CheckBox>(ZEZ1800_UI_CheckBox::Init::initWithMS);
    box->setCheckBoxActionPostNtf(ntf);
    // 1. and 2.
    const ui::Size s1 = box->getCheckBox()->cell()->cellSizeForBounds(ui::Rect(0, 0, W - 30, 100));
    // The title has to be set before it is measured on the next line, since its height decides
    // whether the row is packed.
    box->setCheckBoxTitle(text(titleKey));
    // The title wraps in what the box leaves free: in a tab 350 wide, a box 18 wide leaves 350 -
    // 30 - 18 = 302 points.
    const ui::Size s2 = box->getCheckBoxTitleTxt()->cell()->cellSizeForBounds(ui::Rect(0, 0, W - 30 - s1.width, 100));
    // 3. to 5.
    const bool packed = packable && s2.height > 17;
    // Packing takes the margin out of a row whose title needs more than one line of 17 points.
    // With a title 34 high and a lower box, the packed row is max(35, 34) = 35 high, against 34 +
    // 5 = 39 unpacked.
    const double boxY = packed ? 0 : 5, titleY = packed ? 1 : 6;
    const double H = std::max(s1.height, s2.height);
    // The check box's rectangle spans the box and the title together, and the title's own
    // rectangle covers the part to the right of the box. A change to one of the two needs the same
    // change in the other.
    box->setCheckBoxRect(30, boxY, s1.width + s2.width, H);
    box->setCheckBoxTitleTxtRect(30 + s1.width, titleY, s2.width, s2.height);
    row = rowView(W, packed ? std::max(s2.height + 1, H) : H + 5);
    row->addSubview(box->getCheckBoxTitleTxt());
    row->addSubview(box->getCheckBox());
    return box;
}

// Builds a row with a help icon at x 280 and a title set right-aligned before it. The button type
// is the caller's choice, and the row comes back through the last parameter.
template <class Button>
std::shared_ptr<Button> ZEZ1800_MultiScanMode::createIconRow(const std::string& title, double iconY, double titleY,
                                                             double rowHeight, std::shared_ptr<NoFocusViewC1400>& row) {
    const double W = mMainTab->getTabView()->contentRect().size.width;
    auto button = std::make_shared<Button>();
    button->setTitleTxtTitle(title);
    button->setIconBTRect(280, iconY, 23, 23);
    button->setTitleTxtRect(0, titleY, 140, 17);
    // The title is measured first and then placed so that it ends at x 270, 10 points before the
    // icon, however long its translation is. A title 100 wide starts at 170.
    const double t = button->getTitleTxt()->cell()->cellSizeForBounds(ui::Rect(0, 0, W, 17)).width;
    button->setTitleTxtRect(270 - t, titleY, t, 17);
    // The 1500 test comes first, so a model that also passes ver1400 gets the newer icons.
    if (ver1500())
        button->setIconBTImage(kHelpS, kHelpN, kHelpG);
    else
        button->setIconBTImage(kToolHelpOn, kToolHelpOff, ver1400() ? kToolHelpDis : "");
    row = rowView(W, rowHeight);
    row->addSubview(button->getTitleTxt());
    row->addSubview(button->getIconBT());
    return button;
}

// Builds the whole tab for the model's generation and features. The rows are created first, then
// added to the tab, and the controls are observed last. Positions are not final until
// setFrameMultiScanItem has run.
void ZEZ1800_MultiScanMode::createMultiScanItem(std::shared_ptr<ZEZ1800_UI_TabView> tabView) {
    mMainTab = std::move(tabView);
    // With no tab nothing is built, and the row builders below may rely on mMainTab without
    // checking it.
    if (!mMainTab) return;
    const bool v1400 = ver1400(), v1500 = ver1500();
    mMainTab->setMultiScanTabViewLabel(text(v1400 ? kAutoCaption : kMsCaption));
    createExplanationRow();
    if (v1400)
        mHowtoPutBtn = createIconRow<ZEZ1800_UI_Ms_HowToPutButton>(text(kHowToPutTitle), 10, 13, 35, mHowtoPutBtnView);
    createPlacementPictures();
    // The third argument allows packing. It is true only when the model has both a two-sided
    // feeder and the recommended setting, because that is when the check rows compete for height.
    if (v1400 && twoSidedFeeder())
        mDuplexADFCbx = createCheckRow(kDuplexTitle, kMsDuplexADFCheckPost, offersRecommended(), mDuplexADFView);
    if (offersRecommended())
        mRecommendImageSettingCbx = createCheckRow(kRecommendedTitle, kMsRecommendImageSettingCheckPost,
                                                   twoSidedFeeder(), mRecommendImageSettingView);
    if (!v1400) createScanSettingRows();
    mResultCbx = createCheckRow(kConfirmScanTitle, kMsScanResultCheckPost, twoSidedFeeder() && offersRecommended(),
                                mScanResultView);
    if (!v1400) createSeparatorRow();
    createScanButtonRow();
    // The tests run from the newest generation down, so a 1500 model does not stop at the 1300
    // title and an 1100 model falls through to the plain help title.
    const char* helpTitle = v1500 ? kHelp1500Title : ver1300() ? kInstructionsTitle : kHelpTitle;
    mHelpBtn = createIconRow<ZEZ1800_UI_Ms_HelpButton>(text(helpTitle), 5, 8, 35, mHelpBtnView);
    // Both calls need the finished rows: the first reads their frames, the second the controls
    // inside them.
    addRowsToTab();
    observeMultiScanControls();
}

void ZEZ1800_MultiScanMode::createExplanationRow() {
    const double W = mMainTab->getTabView()->contentRect().size.width;
    mExplainTxtF = zez1800::widgets::plainLabel(ui::Font::systemFontOfSize(13));
    mExplainTxtF->setStringValue(text(ver1400() ? kAutoExplanation : kMsExplanation));
    // The text wraps within 10 points of each side and may grow to 500 points high. The measured
    // height plus 10 above and 10 below makes the row, so 48 points of text give a row of 68.
    const ui::Size explain = mExplainTxtF->cell()->cellSizeForBounds(ui::Rect(10, 10, W - 20, 500));
    mExplainTxtF->setFrame(ui::Rect(10, 10, explain.width, explain.height));
    mExplainTxtView = rowView(W, 10 + explain.height + 10);
    mExplainTxtView->addSubview(mExplainTxtF);
}

// From 1400 one picture per way of placing the originals the model offers, else one picture.
void ZEZ1800_MultiScanMode::createPlacementPictures() {
    const double W = mMainTab->getTabView()->contentRect().size.width;
    // Without scanner info the model counts as having neither feeder nor film adapter, and only
    // the pictures common to the generation are added.
    const bool feeder = mScannerInfo && mScannerInfo->isADF();
    auto addPicture = [&](const char* name, double height, bool scaled) {
        auto view = std::make_shared<NoFocusImageViewC1400>(ui::Rect(0, 0, W, height));
        view->setAutoresizingMask(kAnchorTop);
        view->setImageAlignment(ui::ImageAlignCenter);
        if (!scaled) view->setImageScaling(ui::ImageScaleNone);
        view->setImage(getImageFromFile(name));
        // The order of the addPicture calls is the order on the tab from the top down, because
        // setFrameMultiScanItem stacks this list from its start.
        mImageViewList.push_back(view);
    };
    if (ver1400()) {
        addPicture(ver1700() ? kOmaDoc2 : kOmaDoc, 90, false);
        addPicture(kOmaLet, 79, false);
        if (mScannerInfo && mScannerInfo->isFAU()) addPicture(kOmaFilm, 78, true);
        if (feeder) addPicture(kOmaAdf, 78, true);
    } else {
        addPicture(kTifMultiScan, 128, true);
    }
}

// Before 1400: the scan-setting title and the image-source and destination pickers.
void ZEZ1800_MultiScanMode::createScanSettingRows() {
    const double W = mMainTab->getTabView()->contentRect().size.width;
    // The 160 points are filled from the bottom: the destination picker at 0 to 60, the source
    // picker at 60 to 120, the title at 120 to 137 and the separator at 147 to 152.
    mScanSettingView = rowView(W, 160);
    mSeparator1 = std::make_shared<ZEZ1800_UI_Separator>();
    mSeparator1->setRect(5, 147, W - 10, 5);
    mScanSetTitle = std::make_shared<ZEZ1800_UI_Ms_ScanSettingTitle>();
    mScanSetTitle->setPlaneLabel();
    mScanSetTitle->setStringValue(text(kScanSettingTitle));
    mScanSetTitle->setTextFRect(10, 120, W - 20, 17);
    mScanSettingView->addSubview(mSeparator1->getSeparator());
    mScanSettingView->addSubview(mScanSetTitle->getTextF());
    // Builds one picker, with a picture on the left and a titled pop-up on the right, and puts it
    // into the settings block. The pop-up is created here and stored in the member passed in, but
    // the picture view must already exist.
    auto pickerRow = [&](auto& pictures, std::shared_ptr<ZEZ1800_UI_PopupButton>& popup, const char* titleKey,
                         const char* ntf, const char* pictureName, std::int32_t count, double y) {
        auto row = std::make_shared<NoFocusViewC1400>(ui::Rect(0, y, W, 60));
        row->setAutoresizingMask(kAnchorTop);
        pictures->setImageViewRect(20, 0, 60, 60);
        // Picture i is stored under the number i, the same numbering the pop-up's items carry, so
        // the two must stay in step.
        for (std::int32_t i = 0; i < count; ++i) pictures->addImage(i, withNumber(pictureName, i));
        popup = std::make_shared<ZEZ1800_UI_PopupButton>(ZEZ1800_UI_PopupButton::Init::initWithMS);
        popup->setTitleTxtTitle(text(titleKey));
        popup->setTitleTxtRect(90, 36, 220, 17);
        popup->setPopupBTRect(90, 10, 220, 26);
        popup->setPupupBTActionPostNtf(ntf);
        row->addSubview(pictures->getImageView());
        row->addSubview(popup->getTitleTxt());
        row->addSubview(popup->getPopupBT());
        mScanSettingView->addSubview(row);
        return row;
    };
    // The view is created before pickerRow runs because the lambda uses it at once.
    mImgSrcView = std::make_shared<ZEZ1800_UI_Ms_ImageSourceView>();
    mImageSourceView = pickerRow(mImgSrcView, mImgSrcPopup, kSourceTitle, kMsImageSourceChangePost,
                                 kMsImageSourcePicture, kSourceCount, 60);
    mDstView = std::make_shared<ZEZ1800_UI_Ms_DestinationView>();
    mDestinationView = pickerRow(mDstView, mDstPopup, kDestinationTitle, kMsDestinationChangePost,
                                 kMsDestinationPicture, kDestinationPictures, 0);
}

void ZEZ1800_MultiScanMode::createSeparatorRow() {
    const double W = mMainTab->getTabView()->contentRect().size.width;
    mSeparatorView = rowView(W, 15);
    mSeparator2 = std::make_shared<ZEZ1800_UI_Separator>();
    // A separator 5 high at y 5 leaves 5 points free on either side in the row of 15.
    mSeparator2->setRect(5, 5, W - 10, 5);
    mSeparatorView->addSubview(mSeparator2->getSeparator());
}

void ZEZ1800_MultiScanMode::createScanButtonRow() {
    const double W = mMainTab->getTabView()->contentRect().size.width;
    mScanBtnView = rowView(W, 55);
    mScanBtn = std::make_shared<ZEZ1800_UI_Ms_ScanButton>();
    if (ver1400()) {
        mScanBtn->setColorPushBTTitle(text(kScanCaption), ui::Color::colorWithCalibratedRed(0.157, 0.157, 0.157, 1),
                                      ui::Color::colorWithCalibratedRed(0.521, 0.521, 0.521, 1),
                                      ui::Font::boldSystemFontOfSize(13));
        // The normal picture fills the first two places, where the older button has separate in
        // and out pictures.
        mScanBtn->setImage(kOmaScanBtnN, kOmaScanBtnN, kOmaScanBtnP, kOmaScanBtnD);
        mScanBtn->setColorPushBTRect(25, 10, 271, 34);
    } else {
        mScanBtn->setColorPushBTTitle(text(kScanCaption), ui::Color::whiteColor(), ui::Color::whiteColor(),
                                      ui::Font::boldSystemFontOfSize(13));
        mScanBtn->setImage(kScanButtonIn, kScanButtonOut, kScanButtonDown, "");
        // Both sizes end at the same upper edge: 10 + 28 and 15 + 23 are each 38. Only the lower
        // edge differs between the generations.
        if (ver1200())
            mScanBtn->setColorPushBTRect(92, 10, 216, 28);
        else
            mScanBtn->setColorPushBTRect(92, 15, 216, 23);
    }
    mScanBtnView->addSubview(mScanBtn->getColorPushBT());
}

// The rows that exist, from the top; the pictures in the reverse of their making.
void ZEZ1800_MultiScanMode::addRowsToTab() {
    // Rows this model does not have are null and are skipped. The frame passed still has y 0, so
    // the rows lie over each other until setFrameMultiScanItem stacks them.
    auto add = [this](const std::shared_ptr<ui::View>& row) {
        if (row) mMainTab->setMultiScanTabViewItem(row, row->frame());
    };
    add(mExplainTxtView);
    add(mHowtoPutBtnView);
    for (auto it = mImageViewList.rbegin(); it != mImageViewList.rend(); ++it) add(*it);
    add(mDuplexADFView);
    add(mRecommendImageSettingView);
    add(mScanSettingView);
    add(mScanResultView);
    add(mSeparatorView);
    add(mScanBtnView);
    add(mHelpBtnView);
}

void ZEZ1800_MultiScanMode::observeMultiScanControls() {
    // Registers a handler for one post name coming from one particular control, identified by its
    // address. A post of the same name from another object does not arrive, and a control that is
    // rebuilt has to be observed anew.
    auto on = [this](const void* control, void (ZEZ1800_MultiScanMode::*handler)(const ns::Notification&),
                     const char* name) {
        registObserver(
            control, [this, handler](const ns::Notification& n) { (this->*handler)(n); }, name);
    };
    if (mHowtoPutBtn)
        on(mHowtoPutBtn->getIconBT().get(), &ZEZ1800_MultiScanMode::MsShowHowToPut,
           zez1800::widgets::kMsShowHowToPutPost);
    if (mImgSrcPopup)
        on(mImgSrcPopup->getPopupBT().get(), &ZEZ1800_MultiScanMode::MsImageSourceChange, kMsImageSourceChangePost);
    if (mDstPopup)
        on(mDstPopup->getPopupBT().get(), &ZEZ1800_MultiScanMode::MsDestinationChange, kMsDestinationChangePost);
    if (mDuplexADFCbx)
        on(mDuplexADFCbx->getCheckBox().get(), &ZEZ1800_MultiScanMode::MsDuplexADFCheck, kMsDuplexADFCheckPost);
    if (mRecommendImageSettingCbx)
        on(mRecommendImageSettingCbx->getCheckBox().get(), &ZEZ1800_MultiScanMode::MsRecommendImageSettingCheck,
           kMsRecommendImageSettingCheckPost);
    // These three need no check, as createMultiScanItem makes them for every generation, unlike
    // the optional ones above.
    on(mResultCbx->getCheckBox().get(), &ZEZ1800_MultiScanMode::MsScanResultCheck, kMsScanResultCheckPost);
    on(mScanBtn->getColorPushBT().get(), &ZEZ1800_MultiScanMode::MsScanStart, zez1800::widgets::kMsScanStartPost);
    on(mHelpBtn->getIconBT().get(), &ZEZ1800_MultiScanMode::MsShowHelp, zez1800::widgets::kMsShowHelpPost);
}

// Fills the pop-ups from the mode's part of the model file. Before 1400 both exist; from 1400 on
// neither does, and only the default settings and the tool tips are left to do.
void ZEZ1800_MultiScanMode::setMultiScanItem(const cf::Dictionary& modeDictionary, bool filmUnit) {
    if (mImgSrcPopup) {
        for (std::int32_t n : menuNumbers(modeDictionary, kImageSource, kSourceCount)) {
            // Sources 5 and 6 need the film adapter. For a menu of 0 to 6 without it, 0 to 4
            // remain.
            if ((n == 5 || n == 6) && !filmUnit) continue;
            // Each item carries its menu number, so leaving one out does not renumber the others:
            // in a menu of 1 and 3, the item at index 1 still stands for 3.
            mImgSrcPopup->addPopupItemWithTitle(text(withNumber(kSourceItemKey, n).c_str()), n);
        }
    }
    if (mDstPopup) {
        for (std::int32_t n : menuNumbers(modeDictionary, kDestination, kDestinationCount))
            mDstPopup->addPopupItemWithTitle(text(withNumber(kDestinationItemKey, n).c_str()), n);
    }
    setDefaultSetting(modeDictionary);
    // The tips depend on which controls are enabled at this moment, so they come after the
    // defaults.
    setEnabledToolTips();
}

// Stacks the visible rows from the top of the tab downwards. Everything is computed afresh from
// the current heights, so it can be called again after a row was resized or hidden; a hidden row
// takes no room.
void ZEZ1800_MultiScanMode::setFrameMultiScanItem() {
    if (!mMainTab) return;
    double top = mMainTab->getTabView()->contentRect().size.height;
    const bool threeRows = twoSidedFeeder() && offersRecommended();
    // Stays 0 unless the model has both features, which makes the later lift 0 too. The sum takes
    // in each of the three rows that exists, hidden or not.
    double s = 0;
    if (threeRows) {
        for (const auto& row : {mDuplexADFView, mRecommendImageSettingView, mScanResultView})
            if (row) s += row->frame().size.height;
    }
    // 2.
    for (const auto& row : {mExplainTxtView, mHowtoPutBtnView})
        if (shown(row)) stack(*row, top);
    for (const auto& picture : mImageViewList) stack(*picture, top);
    if (shown(mDuplexADFView)) stack(*mDuplexADFView, top);
    // 3.
    if (shown(mRecommendImageSettingView)) {
        top -= 15;
        // The lift makes the 15 point gap smaller. Rows of 30, 35 and 30 give s = 95, past all
        // three limits, so the lift is 1 + 6 + 6 = 13 and a gap of 2 remains; s = 80 gives a lift
        // of 1 and a gap of 14.
        if (threeRows) top += checkRowsLift(s);
        stack(*mRecommendImageSettingView, top);
    }
    // 4. and 5.
    if (shown(mScanSettingView)) stack(*mScanSettingView, top);
    if (ver1400()) {
        // The test is whether the recommended row exists, not whether it is shown, so a hidden one
        // still leaves the smaller gap. At s = 95 the gap here is 2 as well, which keeps the
        // spacing equal above and below the row.
        if (mRecommendImageSettingView)
            top += -15 + checkRowsLift(s);
        else
            top -= 30;
    }
    // 6.
    for (const auto& row : {mScanResultView, mSeparatorView, mScanBtnView})
        if (shown(row)) stack(*row, top);
    if (shown(mHelpBtnView)) {
        double y = top;
        stack(*mHelpBtnView, y);
    }
    mMainTab->getTabView()->setNeedsDisplay(true);
}

// Brings the tool tips into line with the enabled state of the controls, so it has to run again
// whenever that state changes. Each widget is checked first, since which of them exist depends on
// the generation.
void ZEZ1800_MultiScanMode::setEnabledToolTips() {
    if (mHowtoPutBtn) setToolTipOf(mHowtoPutBtn->getIconBT().get(), toolTip(kTTHowToPut));
    if (mImgSrcPopup) setToolTipOf(mImgSrcPopup->getPopupBT().get(), toolTip(kTTSource));
    if (mDstPopup) setToolTipOf(mDstPopup->getPopupBT().get(), toolTip(kTTDestination));
    if (mDuplexADFCbx) setToolTipOf(mDuplexADFCbx->getCheckBox().get(), toolTip(kTTDuplex));
    if (mRecommendImageSettingCbx) {
        // The other text needs both the film adapter and LUNE; without scanner info the ordinary
        // one is used.
        const bool lune = mScannerInfo && mScannerInfo->isFAU() && mScannerInfo->LUNE();
        setToolTipOf(mRecommendImageSettingCbx->getCheckBox().get(),
                     toolTip(lune ? kTTRecommendedLune : kTTRecommended));
    }
    if (mResultCbx) setToolTipOf(mResultCbx->getCheckBox().get(), toolTip(kTTResult));
    if (mScanBtn) setToolTipOf(mScanBtn->getColorPushBT().get(), toolTip(kTTScan));
    if (mHelpBtn) setToolTipOf(mHelpBtn->getIconBT().get(), toolTip(ver1500() ? kTTHelp1500 : kTTHelp));
    // These two are not made in createMultiScanItem and may be unset while the rows already exist.
    if (mPrefBtn) setToolTipOf(mPrefBtn->getPushBT().get(), toolTip(kTTPreferences));
    if (mCloseWindowBtn) setToolTipOf(mCloseWindowBtn->getPushBT().get(), toolTip(kTTClose));
}
