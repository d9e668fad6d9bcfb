/*
 * Builds the tone curve panel and carries each choice made in it into the crops. The pop-ups and
 * the graph view send notifications to the handlers, which write a preset or custom points through
 * the tc functions and then give the graph the resulting preset table. updateToneCurveDialog runs
 * the other way and refills the pop-ups and the graph from the shown crop. Both directions meet in
 * mToneCurveChannel, which has to follow the channel pop-up. createToneCurveDialog has to run
 * before anything that touches the controls, because most methods dereference them untested.
 */
#include "ui/module/adjust/tonecurve/tone_curve_dialog.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/event.h"
#include "platform/ui/font.h"
#include "platform/ui/text_metrics.h"
#include "ui/controls/notification_names.h"
#include "ui/module/base/module_names.h"
#include "ui/module/views/image_data_process_panel.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/dialogs/dialog_names.h"
#include "ui/module/views/widgets/widget_names.h"

using Dialog = ZEZ1800_ToneCurveDialog;
namespace tc = adjust::tonecurve;

// The places of the controls on the background (from its lower-left corner).
struct ZEZ1800_ToneCurveDialog::Layout {
    // Measured in the content view, which holds the separator directly, while the control, frame
    // and graph rectangles belong to the background.
    double separatorY;
    ui::Rect titleView;
    double titleViewThreshold;  // a caption wider than this is drawn by the title view
    ui::Rect channelTitle, channelPopup;
    ui::Rect presetTitle, presetPopup;
    double presetTitleWidth;  // a wider title takes two lines
    // The graph sits one point inside the frame on each side: a 150-point graph at 37, 211 in a
    // 152-point frame at 36, 210.
    ui::Rect frame, graph, vertical, horizontal;
    const char* vertical1500;
    const char* horizontal1500;
};

namespace {

constexpr const char* kVerticalBar = "GradationverticalBar";
constexpr const char* kHorizonBar = "GradationHorizonBar";

}  // namespace

// Built on the first call and kept for the whole run, so callers may hold the reference. The
// values are matched to the fields of Layout by position, so reordering the fields means
// reordering both tables.
const ZEZ1800_ToneCurveDialog::Layout& ZEZ1800_ToneCurveDialog::layout() const {
    static const Layout main = {
        34,
        ui::Rect(30, 401, 190, 12),
        156,
        ui::Rect(23, 376, 80, 13),
        ui::Rect(102, 371, 96, 22),
        ui::Rect(23, 148, 190, 18),
        ui::Rect(25, 130, 169, 22),
        190,
        ui::Rect(36, 210, 152, 152),
        ui::Rect(37, 211, 150, 150),
        ui::Rect(23, 211, 10, 153),
        ui::Rect(36, 198, 153, 10),
        "ADJ_VERTICAL.tif",
        "ADJ_HORIZONTAL.tif",
    };
    return main;
}

// Most controls sit 48 points lower than in the main layout (the channel title goes from 376 to
// 328), but the frame and the graph move by 47 (210 to 163). The preset title also wraps sooner,
// at 140 instead of 190.
const ZEZ1800_ToneCurveDialog::Layout& UIM360_ToneCurveDialog::layout() const {
    // The last two names just fill their fields: buildGraph takes the plain bars whenever
    // mOlderLayout is set.
    static const Layout older = {
        40,
        ui::Rect(30, 353, 190, 12),
        156,
        ui::Rect(23, 328, 80, 13),
        ui::Rect(102, 323, 96, 22),
        ui::Rect(23, 100, 140, 18),
        ui::Rect(25, 82, 169, 22),
        140,
        ui::Rect(36, 163, 152, 152),
        ui::Rect(37, 164, 150, 150),
        ui::Rect(23, 163, 10, 153),
        ui::Rect(36, 150, 153, 10),
        kVerticalBar,
        kHorizonBar,
    };
    return older;
}

// ---- creation

ZEZ1800_ToneCurveDialog::ZEZ1800_ToneCurveDialog(const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop,
                                                 const ZEZ1800_UIScannerInfo* scannerInfo, ui::Window* parentWindow,
                                                 bool olderLayout)
    : AdjustPanel(adjust::Tag::Curve, olderLayout, cropList, templateCrop, scannerInfo, parentWindow),
      mOlderLayout(olderLayout) {
    // The brightness and contrast panel's flags first, then the histogram's, then the colour balance's.
    mFollowed = olderLayout ? std::vector<adjust::Tag>{adjust::Tag::ToneBC, adjust::Tag::Hist}
                            : std::vector<adjust::Tag>{adjust::Tag::ToneBC, adjust::Tag::Hist, adjust::Tag::Color};
}

// Returns a panel without a window or controls; those come from createToneCurveDialog. The object
// has to be owned by a shared_ptr, since buildButtons and closeBtnClick call shared_from_this,
// which throws when no shared_ptr owns it.
std::shared_ptr<ZEZ1800_ToneCurveDialog> ZEZ1800_ToneCurveDialog::initToneCurveDialog(
    const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop, const ZEZ1800_UIScannerInfo* scannerInfo,
    ui::Window* parentWindow) {
    auto d = std::make_shared<ZEZ1800_ToneCurveDialog>(cropList, templateCrop, scannerInfo, parentWindow);
    // The captions made in createToneCurveDialog are read through this lookup, so it is adopted
    // before the panel is handed out.
    d->adoptTextLookup();
    return d;
}

// The flag travels as an argument because a virtual call such as layout() would still reach the
// base version while the base constructor runs. The first use of layout() is therefore left to
// createToneCurveDialog.
UIM360_ToneCurveDialog::UIM360_ToneCurveDialog(const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop,
                                               const ZEZ1800_UIScannerInfo* scannerInfo, ui::Window* parentWindow)
    : ZEZ1800_ToneCurveDialog(cropList, templateCrop, scannerInfo, parentWindow, true) {}

// Hides the base function of the same name. Calling that one instead would give a panel with the
// main layout.
std::shared_ptr<UIM360_ToneCurveDialog> UIM360_ToneCurveDialog::initToneCurveDialog(
    const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop, const ZEZ1800_UIScannerInfo* scannerInfo,
    ui::Window* parentWindow) {
    auto d = std::make_shared<UIM360_ToneCurveDialog>(cropList, templateCrop, scannerInfo, parentWindow);
    d->adoptTextLookup();
    return d;
}

void ZEZ1800_ToneCurveDialog::adoptTextLookup() { mLSobj.adopt(this); }

std::string ZEZ1800_ToneCurveDialog::text(const char* key, const char* table) const { return mLSobj(key, table); }

// The order of the steps matters: the window supplies the width, the background must exist before
// the pop-ups, graph and buttons are added to it, and setColorMode, the tool tips and the
// observers all reach into those controls.
void ZEZ1800_ToneCurveDialog::createToneCurveDialog(const ui::Size& contentSize) {
    buildWindow(contentSize);
    buildTitle();
    const double width = mWindow->contentView()->bounds().width();
    // Centres the column on a whole point: a width of 260 gives floor(40 / 2) = 20. At 220 or less
    // the column starts at 0, never at a negative place.
    const double x0 =
        width > adjust::kToneCurveColumnWidth ? std::floor((width - adjust::kToneCurveColumnWidth) / 2) : 0;
    // The main layout keeps a fixed 220 x 400 column, so its coordinates hold in a larger window
    // too. The older one takes the whole content size.
    const ui::Rect background = mOlderLayout
                                    ? ui::Rect(0, 0, contentSize.width, contentSize.height)
                                    : ui::Rect(x0, 0, adjust::kToneCurveColumnWidth, adjust::kToneCurveColumnHeight);
    mBackgroundView = std::make_shared<DlgBackViewC1400>(background);
    mSubContentView->addSubview(mBackgroundView);
    mSeparator = std::make_shared<SeparatorC1400>(ui::Rect(10, layout().separatorY, width - 20, 1));
    mSeparator->setBoxType(ui::BoxSeparator);
    mSubContentView->addSubview(mSeparator);
    buildPopups();
    buildGraph();
    buildButtons();
    // When the picture can't be loaded the arrow's image stands in, still with the hot spot at 7,
    // 7.
    auto image = adjust::panelImage(adjust::kCursMove);
    mMoveCursor = std::make_shared<ui::Cursor>(image ? image : ui::Cursor::arrowCursor()->image(),
                                               ui::Point{adjust::kCursMoveHotSpot, adjust::kCursMoveHotSpot});
    // Fills the channel pop-up, which has no items until now. It also redraws the graph, so it
    // can't move above buildGraph.
    setColorMode(3);
    setEnabledToolTips();
    mFollow = {};
    mCloseOKFlg = 1;
    registerObservers();
    adoptWindow(mWindow);
    mToneCurveChannel = 0;
    mChannelPopupBtn->setMenuOnOff(true);
}

void ZEZ1800_ToneCurveDialog::buildWindow(const ui::Size& contentSize) {
    // The main layout is never lower than its column: a request for 352 becomes 400, and 450 stays
    // 450. The older layout takes the height as given.
    const double height = std::max(contentSize.height, mOlderLayout ? 0.0 : adjust::kToneCurveColumnHeight);
    adjust::PanelWindow w = adjust::panelWindow({contentSize.width, height}, is1400() && !mOlderLayout);
    mSubContentView = w.contentView;
    mWindow = w.window;
}

void ZEZ1800_ToneCurveDialog::buildTitle() {
    const std::string caption = text(adjust::kToneCurveCaption, uim::names::kUserInterfaceTable);
    // In this case no title view is made, so windowTitleView() returns null and callers have to
    // allow for that.
    if (is1400() && !mOlderLayout) {
        mWindow->setTitle(caption);
        return;
    }
    mWindowTitleView = std::make_shared<ZEZ1800_WindowTitleView>(layout().titleView, adjust::kToneCurveCaption);
    const auto& title = mWindowTitleView->getTitle();
    // The comparison is strict: a caption exactly 156 points wide still goes into the title bar.
    if (ui::TextMetrics::shared().width(title->stringValue(), title->font()) > layout().titleViewThreshold) {
        // The title bar has no room for the caption: the title view carries it.
        mWindow->setTitle("");
    } else {
        mWindow->setTitle(caption);
    }
}

void ZEZ1800_ToneCurveDialog::buildPopups() {
    const Layout& l = layout();
    // The returned wrapper belongs to the member it is assigned to, while its title and button
    // views are also held by the background as subviews.
    const auto popup = [&](const ui::Rect& titleFrame, const ui::Rect& popupFrame, const std::string& title) {
        auto p = std::make_unique<ZEZ1800_UI_ToneCrvPopup>();
        p->setTitleTxtTitle(title);
        p->setTitleTxtFont(ui::Font::systemFontOfSize(10));
        p->setTitleTxtRect(titleFrame);
        p->setPopupBTRect(popupFrame.origin.x, popupFrame.origin.y, popupFrame.width(), popupFrame.height());
        p->setPopupBTFont(ui::Font::systemFontOfSize(10));
        p->getPopupBT()->cell()->setControlSize(ui::SmallControlSize);
        p->setPopupBTAction();
        mBackgroundView->addSubview(p->getTitleTxt());
        mBackgroundView->addSubview(p->getPopupBT());
        return p;
    };
    mChannelPopupBtn =
        popup(l.channelTitle, l.channelPopup, text(adjust::tone::kChannelPopupTitle, uim::names::kUserInterfaceTable));
    const std::string presetTitle = text(adjust::kToneCurveLabelSpecial, uim::names::kUserInterfaceTable);
    ui::Rect titleFrame = l.presetTitle;
    // Coordinates start at the lower left, so the taller title grows upwards: in the main layout
    // it then spans 148 to 178 and stays below the horizontal bar at 198. In the older one it ends
    // at 130, below the bar at 150.
    if (ui::TextMetrics::shared().width(presetTitle, ui::Font::systemFontOfSize(10)) > l.presetTitleWidth) {
        titleFrame.size.height = 30;
    }
    mToneCrvPopupBtn = popup(titleFrame, l.presetPopup, presetTitle);
    // The items have to be added in preset order. The handlers use selected() directly as the
    // preset number, while updates select by represented number, so position and number must
    // agree.
    for (int i = 0; i < tc::kPresetCount; ++i) {
        const std::int32_t at =
            mToneCrvPopupBtn->addPopupItem(text(adjust::kToneCurveSelect[i], uim::names::kUserInterfaceTable));
        mToneCrvPopupBtn->setRepresentedNumberAtIndex(at, i);
    }
    mToneCrvPopupBtn->selectAtRepresentedNumber(tc::kLine);
}

void ZEZ1800_ToneCurveDialog::buildGraph() {
    const Layout& l = layout();
    // A missing scanner info counts as an earlier model and gives the plain bars.
    const bool is1500 = mScannerInfo && mScannerInfo->isVer1500Later() && !mOlderLayout;
    mFrame = std::make_shared<ZEZ1800_GraphFrame>(l.frame);
    mFrame->setToneCurveFrame(true);
    mBackgroundView->addSubview(mFrame);
    mGraphFrame = std::make_unique<ZEZ1800_UI_ToneCurveGraph>();
    mGraphFrame->setGraphViewRect(l.graph.origin.x, l.graph.origin.y, l.graph.width(), l.graph.height());
    mBackgroundView->addSubview(mGraphFrame->getGraphView());
    mVerticalImageView = adjust::panelPicture(is1500 ? l.vertical1500 : kVerticalBar, l.vertical);
    mHorizonImageView = adjust::panelPicture(is1500 ? l.horizontal1500 : kHorizonBar, l.horizontal);
    mBackgroundView->addSubview(mVerticalImageView);
    mBackgroundView->addSubview(mHorizonImageView);
}

void ZEZ1800_ToneCurveDialog::buildButtons() {
    // The downcast is valid because the object that owns itself here is a ZEZ1800_ToneCurveDialog
    // or derived from it.
    auto row = adjust::addDefaultsAndClose(*mBackgroundView, std::static_pointer_cast<Dialog>(shared_from_this()),
                                           text(adjust::tone::kDefaultsBtn, uim::names::kUserInterfaceTable),
                                           text(adjust::tone::kCloseBtn, uim::names::kUserInterfaceTable));
    mBtnReset = row.defaults;
    mBtnClose = row.close;
}

void ZEZ1800_ToneCurveDialog::registerObservers() {
    using zez1800::dialogs::kToneCrvChangePost;
    // Both pop-ups post the same name, so the sender's address is what tells a channel choice from
    // a preset choice. The addresses are read here, so the controls must exist already and must
    // not be replaced later.
    observe(kToneCrvChangePost, mChannelPopupBtn->getPopupBT().get(), &Dialog::popup1Click);
    observe(kToneCrvChangePost, mToneCrvPopupBtn->getPopupBT().get(), &Dialog::popup2Click);
    const void* graphView = mGraphFrame->getGraphView().get();
    observe(adjust::kSetCustomPoint, graphView, &Dialog::graphMouseDown);
    observe(adjust::kDlgMouseDragged, graphView, &Dialog::graphMouseDragged);
    observe(adjust::kCustumCurveSet, graphView, &Dialog::setCustomCurve);
    observe(uim::kToneCurveDlgMouseMoved, mWindow.get(), &Dialog::mouseMovedOnDlg);
    // The two posts registered without a sender may come from outside this panel; mouseMovedOnDlg
    // itself checks that the pointer is in the graph.
    observe(qlcommon::kFloatingPanelMouseMovedPost, nullptr, &Dialog::mouseMovedOnDlg);
    observe(uim::kMainWindowMouseMovedPost, nullptr, &Dialog::mouseMovedOnDlg);
    registerProtocolObservers();
}

// ---- operations of the advanced mode

void ZEZ1800_ToneCurveDialog::setColorMode(std::int32_t colorMode) {
    popupSelected = colorMode;
    // Without this, each change of mode would append its channels to those of the mode before.
    mChannelPopupBtn->removeAllPopupItems();
    mChannelPopupBtn->setPopupBTFont(ui::Font::systemFontOfSize(10));
    for (const char* key : adjust::tone::channelItemKeys(colorMode, is1400() && !mOlderLayout)) {
        mChannelPopupBtn->addPopupItem(text(key, uim::names::kUserInterfaceTable));
    }
    // In other modes the stored channel survives although the pop-up goes back to its first item.
    // With channel 2 stored, the two differ until updateToneCurveDialog selects 2 again, so that
    // call should follow this one.
    if (adjust::tone::isGrayMode(colorMode)) mToneCurveChannel = 0;
    mChannelPopupBtn->select(0);
    mToneCrvPopupBtn->selectAtRepresentedNumber(tc::kLine);
    mGraphFrame->updateDisplay();
}

void ZEZ1800_ToneCurveDialog::updateToneCurveDialog(const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop) {
    // Plain pointers are kept, not owned: the list and the template crop must outlive the panel or
    // be replaced by another call.
    mCropList = cropList;
    mTemplateCrop = templateCrop;
    mChannelPopupBtn->select(mToneCurveChannel);
    mGraphFrame->setChannel(mToneCurveChannel);
    const ZEZ1800_CropInfo* shown = adjust::shownCrop(mCropList, mTemplateCrop);
    // With no crop to show, the channel is already switched, but the preset, the points and the
    // table stay as they were.
    if (!shown) return;
    const ToneCurvePoints& r = shown->getToneCurve();
    mToneCrvPopupBtn->selectAtRepresentedNumber(tc::presetOf(r, mToneCurveChannel));
    // The points of all channels are loaded, not just the shown one, because writeCustomPoints
    // later receives the graph's whole set back.
    mGraphFrame->setUserCurveCount(r.setPointCount);
    mGraphFrame->setUserCurvePoint(r.setPoint);
    mGraphFrame->setSquarePoint(r.squarePoint);
    const ChannelValues& s = r.selectToneCurve;
    mGraphFrame->setToneSelectTable(s.master, s.red, s.green, s.blue);
    mGraphFrame->updateDisplay();
}

// ---- values

std::vector<ZEZ1800_CropInfo*> ZEZ1800_ToneCurveDialog::targets() const {
    // A null list is treated as an empty one. The conditional makes a temporary copy of the list,
    // but the returned pointers stay valid because the caller's list still owns the crops.
    return adjust::writeTargets(mCropList ? *mCropList : adjust::CropList(), mTemplateCrop);
}

tc::GraphPoints ZEZ1800_ToneCurveDialog::graphPoints() {
    return {mGraphFrame->getUserCurvePointCount(), mGraphFrame->getUserCurvePoint(), mGraphFrame->getSquarePoint()};
}

void ZEZ1800_ToneCurveDialog::remakeCropCorrection() {
    // Raised before the post, so that a receiver running during the post already finds it set.
    mNeedRemakeCropCorrection = 1;
    postRemakeCropFromCorrection();
}

// Writes the chosen preset of the chosen channel and shows the result. Preset choices, presses in
// the graph and drags all pass through here; custom points are written elsewhere.
void ZEZ1800_ToneCurveDialog::setToneCurveSelectedCrop() {
    const std::int32_t c = mChannelPopupBtn->selected();
    const std::int32_t p = mToneCrvPopupBtn->selected();
    const std::vector<ZEZ1800_CropInfo*> t = targets();
    // Has to be asked before writePreset, since afterwards the crops already hold the preset and
    // no difference would be left to find.
    const bool changed = is1700() && tc::wouldChangePreset(t, c, p);
    std::optional<ChannelValues> presets = tc::writePreset(t, c, p);
    if (!presets) {
        // Nothing written: the graph keeps the shown crop's curves.
        const ZEZ1800_CropInfo* shown = adjust::shownCrop(mCropList, mTemplateCrop);
        // If there is no template crop either, presets stays empty and the graph keeps the table
        // it has.
        if (!shown) shown = mTemplateCrop;
        if (shown) presets = shown->getToneCurve().selectToneCurve;
    }
    mGraphFrame->setChannel(c);
    if (presets) mGraphFrame->setToneSelectTable(presets->master, presets->red, presets->green, presets->blue);
    mGraphFrame->updateDisplay();
    // Announces real changes from 1700 on. Earlier generations are announced by popup2Click's call
    // with false, even when the crops already held the preset.
    if (changed) postDialogValueChangePostNotification_IsUpdateCropValue(true);
}

// ---- handlers

void ZEZ1800_ToneCurveDialog::popup1Click(const ns::Notification&) {
    // Stored before the update, because the update selects the pop-up item from this field and
    // would otherwise jump back to the previous channel.
    mToneCurveChannel = mChannelPopupBtn->selected();
    updateToneCurveDialog(mCropList, mTemplateCrop);
}

void ZEZ1800_ToneCurveDialog::popup2Click(const ns::Notification&) {
    if (mToneCrvPopupBtn->selected() == tc::kCustom) {
        // The graph's next drawing keeps its points instead of seeding them from the last preset.
        mGraphFrame->setSelectPopupFIVE(true);
        // The points go in before the preset is switched to custom below, so the crops don't
        // become custom with outdated points. An untouched graph writes its two end points, 0, 0
        // and 255, 255, which make the straight line.
        tc::writeCustomPoints(targets(), graphPoints());
    }
    setToneCurveSelectedCrop();
    post(adjust::kFinalreviewUpdate);
    postDialogValueChangePostNotification_IsUpdateCropValue(false);
}

// A press in the graph turns the channel's preset into the custom one at once. The points aren't
// written yet; that waits for setCustomCurve, and so do the review update and the re-correction.
void ZEZ1800_ToneCurveDialog::graphMouseDown(const ns::Notification&) {
    mToneCrvPopupBtn->selectAtRepresentedNumber(tc::kCustom);
    setToneCurveSelectedCrop();
}

// The press has already made the preset custom, so a drag mainly serves to redraw the graph.
void ZEZ1800_ToneCurveDialog::graphMouseDragged(const ns::Notification&) { setToneCurveSelectedCrop(); }

void ZEZ1800_ToneCurveDialog::setCustomCurve(const ns::Notification&) {
    // The preset number isn't touched here, as graphMouseDown has already set it.
    tc::writeCustomPoints(targets(), graphPoints());
    post(adjust::kFinalreviewUpdate);
    postDialogValueChangePostNotification_IsUpdateCropValue(true);
    remakeCropCorrection();
}

void ZEZ1800_ToneCurveDialog::mouseMovedOnDlg(const ns::Notification&) {
    if (!isVisible() || !mGraphFrame->isEnterdInGraph()) return;
    const std::int32_t c = mToneCurveChannel;
    // The channel indexes the point arrays below, and -1 can be stored when the channel pop-up is
    // empty.
    if (c < 0 || c >= kToneCurveChannels) return;
    const ui::Point screen = ui::Event::mouseLocation();
    const ui::Rect frame = mWindow->frame();
    // Subtracting the window's origin turns the screen position into a window position: 500, 400
    // with the window at 300, 100 gives 200, 300. The null view stands for the window's
    // coordinates.
    const ui::Point at = mGraphFrame->getGraphView()->convertPointFromView(
        {screen.x - frame.origin.x, screen.y - frame.origin.y}, nullptr);
    switch (tc::cursorAt(at.x, at.y, mGraphFrame->getUserCurvePoint()[c], mGraphFrame->getUserCurvePointCount()[c])) {
    case tc::CursorChoice::Move: mMoveCursor->set(); break;
    case tc::CursorChoice::Arrow: ui::Cursor::arrowCursor()->set(); break;
    // Leaves whatever cursor is showing.
    case tc::CursorChoice::None: break;
    }
}

// ---- buttons

void ZEZ1800_ToneCurveDialog::resetBtnClick() {
    mChannelPopupBtn->select(0);
    mToneCrvPopupBtn->selectAtRepresentedNumber(tc::kLine);
    // Sets mImageUpdateDone when a crop really changed, so it has to run before the test of that
    // flag below.
    resetDropDownList();
    mGraphFrame->setChannel(0);
    mGraphFrame->updateDisplay();
    mToneCurveChannel = 0;
    if (mImageUpdateDone) {
        // Cleared so that the next click on crops that are already neutral posts nothing.
        mImageUpdateDone = 0;
        post(adjust::kFinalreviewUpdate);
        postDialogValueChangePostNotification_IsUpdateCropValue(false);
        remakeCropCorrection();
    }
}

void ZEZ1800_ToneCurveDialog::resetDropDownList() {
    const bool changed = tc::reset(targets());
    if (changed) mImageUpdateDone = 1;
    // A default record supplies the neutral curves. The graph gets them even when no crop changed,
    // so the display matches the reset pop-ups.
    const ToneCurvePoints neutral;
    mGraphFrame->setUserCurveCount(neutral.setPointCount);
    mGraphFrame->setUserCurvePoint(neutral.setPoint);
    mGraphFrame->setSquarePoint(neutral.squarePoint);
    mGraphFrame->setToneSelectTable(tc::kLine, tc::kLine, tc::kLine, tc::kLine);
    // From 1700 on the change is announced here, before resetBtnClick posts the review update.
    // Earlier generations are announced by resetBtnClick afterwards.
    if (is1700() && changed) postDialogValueChangePostNotification_IsUpdateCropValue(true);
}

void ZEZ1800_ToneCurveDialog::closeBtnClick() {
    // Keeps this object alive until close() has returned, even if closing drops the last other
    // reference.
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    close();
}

// ---- gates, key and enabling

void ZEZ1800_ToneCurveDialog::setMouseDownOnControl(bool on) {
    // The controls are tested one by one because they are empty until createToneCurveDialog has
    // run.
    if (mChannelPopupBtn) mChannelPopupBtn->setMenuOnOff(on);
    if (mToneCrvPopupBtn) mToneCrvPopupBtn->setMenuOnOff(on);
    if (mBtnReset) mBtnReset->setDownOnOff(on);
    if (mBtnClose) mBtnClose->setDownOnOff(on);
}

void ZEZ1800_ToneCurveDialog::repaintOnBecomeKey() {
    post(adjust::kHistReflesh);
    post(adjust::kFinalReflesh);
}

// Unlike setMouseDownOnControl, this needs all four controls to exist.
void ZEZ1800_ToneCurveDialog::enableControls(bool on) {
    mChannelPopupBtn->setEnabled(on);
    mToneCrvPopupBtn->setEnabled(on);
    mBtnReset->setEnabled(on);
    mBtnClose->setEnabled(on);
}

// The pop-ups' tips depend on their enabled state at the time of the call, so a change of that
// state has to be followed by another call.
void ZEZ1800_ToneCurveDialog::setEnabledToolTips() {
    using adjust::refreshToolTip;
    const char* tips = zez1800::widgets::kToolTipsTable;
    refreshToolTip(*mChannelPopupBtn->getPopupBT(), mChannelPopupBtn->isEnabled(),
                   text(adjust::tone::kTTChannelCB, tips));
    refreshToolTip(*mToneCrvPopupBtn->getPopupBT(), mToneCrvPopupBtn->isEnabled(),
                   text(adjust::kTTPgcrvPresetsCmb, tips));
    refreshToolTip(*mBtnReset, text(adjust::kTTPgcrvResetBtn, tips));
    refreshToolTip(*mBtnClose, text(adjust::kTTPgcrvCloseBtn, tips));
}
