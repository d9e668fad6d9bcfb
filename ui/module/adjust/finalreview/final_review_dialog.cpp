/*
 * Shows the final tone curves and histogram of the chosen crops, with a readout of pixel values
 * before and after adjustment. A factory makes the object and binds its strings;
 * createFinalReviewDialog then builds the window, and only after that can the panel be fed. Tone
 * settings reach the graph through updateToneCurve, image pixels through drawHistgram and single
 * pixel values through pixelValueSet. The crop list, template and preview flag are remembered, so
 * that notification handlers can repeat the first two. One flag selects the older layout, which
 * has other readouts and no zoom view, hence the many null tests on the latter.
 */
#include "ui/module/adjust/finalreview/final_review_dialog.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/image.h"
#include "platform/ui/image_file.h"
#include "ui/controls/notification_names.h"
#include "ui/module/adjust/histogram/histogram_dialog.h"
#include "ui/module/adjust/histogram/pixel_values.h"
#include "ui/module/adjust/histogram/point_rules.h"
#include "ui/module/adjust/protocol/panel_controls.h"
#include "ui/module/base/module_names.h"
#include "ui/module/base/uim_bundle.h"
#include "ui/module/views/image_data_process_panel.h"
#include "ui/module/views/widgets/dialogs/dialog_names.h"
#include "ui/module/views/widgets/widget_names.h"

namespace {

using Dialog = ZEZ1800_FinalReviewDialog;

constexpr const char* kUI = uim::names::kUserInterfaceTable;
constexpr const char* kTT = zez1800::widgets::kToolTipsTable;

// The order master, red, green, blue is also that of the colour entries in the channel popup.
void fourValues(const ChannelValues& v, std::int32_t out[4]) {
    out[0] = v.master;
    out[1] = v.red;
    out[2] = v.green;
    out[3] = v.blue;
}

}  // namespace

// ---- creation

ZEZ1800_FinalReviewDialog::ZEZ1800_FinalReviewDialog(const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop,
                                                     const ZEZ1800_PreferenceInfo* preferenceInfo,
                                                     const ZEZ1800_UIScannerInfo* scannerInfo, ui::Window* parentWindow,
                                                     bool olderLayout)
    : AdjustPanel(adjust::Tag::Final, olderLayout, cropList, templateCrop, scannerInfo, parentWindow),
      mOlder(olderLayout), mPreferenceInfo(preferenceInfo) {}

// Has to run before createFinalReviewDialog, because every title and tool tip there is looked up
// through mLSobj.
void ZEZ1800_FinalReviewDialog::bindStrings() { mLSobj.adopt(this); }

std::shared_ptr<ZEZ1800_FinalReviewDialog> ZEZ1800_FinalReviewDialog::initFinalReviewDialog(
    const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop, const ZEZ1800_PreferenceInfo* preferenceInfo,
    const ZEZ1800_UIScannerInfo* scannerInfo, ui::Window* parentWindow) {
    // The dialog must be owned by a shared_ptr from the start, since buildControls takes
    // weak_from_this for the close button.
    auto d =
        std::make_shared<ZEZ1800_FinalReviewDialog>(cropList, templateCrop, preferenceInfo, scannerInfo, parentWindow);
    d->bindStrings();
    return d;
}

std::shared_ptr<UIM360_FinalReviewDialog> UIM360_FinalReviewDialog::initFinalReviewDialog(
    const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop, const ZEZ1800_PreferenceInfo* preferenceInfo,
    const ZEZ1800_UIScannerInfo* scannerInfo, ui::Window* parentWindow) {
    auto d =
        std::make_shared<UIM360_FinalReviewDialog>(cropList, templateCrop, preferenceInfo, scannerInfo, parentWindow);
    d->bindStrings();
    return d;
}

std::string ZEZ1800_FinalReviewDialog::text(const char* key, const char* table) const { return mLSobj(key, table); }

// The older layout never counts as 1500, whatever the scanner is, and missing scanner information
// counts as no. The answer selects the gray label and the pictures in buildControls.
bool ZEZ1800_FinalReviewDialog::is1500() const { return !mOlder && mScannerInfo && mScannerInfo->isVer1500Later(); }

// The order matters: the controls are placed in the view that buildWindow makes, setColorMode
// fills the popup, graph and readouts that buildControls makes, and the observers are registered
// with the addresses of those finished views.
void ZEZ1800_FinalReviewDialog::createFinalReviewDialog(const ui::Size& contentSize) {
    buildWindow(contentSize);
    buildControls();
    mFinalRevChannel = 0;
    setColorMode(3);
    setToolTipsFinalReview();
    registerObservers();
    adoptWindow(mWindow);
}

void ZEZ1800_FinalReviewDialog::buildWindow(const ui::Size& contentSize) {
    // Only the newer layout can be resized, and only when is1400() holds. Otherwise the zoom and
    // miniaturize buttons are taken away below.
    const bool resizable = !mOlder && is1400();
    const unsigned mask =
        resizable ? (ui::TitledWindowMask | ui::ClosableWindowMask | ui::ResizableWindowMask | ui::UtilityWindowMask)
                  : (ui::TitledWindowMask | ui::ClosableWindowMask | ui::UtilityWindowMask);
    auto panel = std::make_shared<ZEZ1800_ImageDataProcessPanel>(ui::Rect(0, 0, contentSize.width, contentSize.height),
                                                                 mask, ui::BackingStoreBuffered, false);
    panel->setTitle(text(finalreview::kFinalCaption, kUI));
    panel->setEnabled(true);
    panel->setAcceptsMouseMovedEvents(true);
    panel->setFloatingPanel(true);
    if (!mOlder) panel->setShowsResizeIndicator(false);
    // Closing must not release the panel: mWindow goes on owning it, and showWindow can bring it
    // back.
    panel->setReleasedWhenClosed(false);
    if (!resizable) {
        // The zoom button's frame is recorded before the loop below shrinks that button to an
        // empty rectangle; afterwards the position would be lost.
        if (ui::View* zoom = panel->standardWindowButton(ui::WindowZoomButton)) panel->setFinalZoomRect(zoom->frame());
        for (ui::WindowButton b : {ui::WindowZoomButton, ui::WindowMiniaturizeButton}) {
            if (ui::View* v = panel->standardWindowButton(b)) v->setFrame(ui::Rect());
        }
    }
    mSubContentView = std::make_shared<DlgBackViewC1400>(ui::Rect(0, 0, contentSize.width, contentSize.height));
    panel->setContentView(mSubContentView);
    mWindow = panel;
}

void ZEZ1800_FinalReviewDialog::buildControls() {
    const double width = mSubContentView->bounds().width();
    if (mOlder) {
        mBackgroundView = std::make_shared<DlgBackViewC1400>(mSubContentView->bounds());
    } else {
        // The block has a fixed size and is centred in a wider window, rounded down to a whole
        // point: with 21 points to spare it starts at 10. In a narrower window it starts at 0.
        const double x0 = width > hist::kPanelWidth ? std::floor((width - hist::kPanelWidth) / 2) : 0;
        mBackgroundView = std::make_shared<DlgBackViewC1400>(ui::Rect(x0, 0, hist::kPanelWidth, hist::kPanelHeight));
    }
    mSubContentView->addSubview(mBackgroundView);
    DlgBackViewC1400& back = *mBackgroundView;
    const double dy = mOlder ? -48 : 0;  // the older layout's graph block lies 48 points lower

    // The frame surrounds the graph by one point on each side: 152 against 150, starting one point
    // further left and lower. Both rectangles have to be moved together.
    mFrame = std::make_shared<ZEZ1800_GraphFrame>(ui::Rect(36, 211 + dy, 152, 152));
    back.addSubview(mFrame);
    mGraphFrame = std::make_unique<ZEZ1800_UI_FinalReviewGraph>();
    mGraphFrame->setGraphViewRect(37, 212 + dy, 150, 150);
    back.addSubview(mGraphFrame->getGraphView());

    const std::string org = text(finalreview::kFinalLabelOrg, kUI), cur = text(finalreview::kFinalLabelCur, kUI);
    const std::string r = text(hist::kHistRLabel, kUI), g = text(hist::kHistGLabel, kUI),
                      b = text(hist::kHistBLabel, kUI);
    const std::string k = text(is1500() ? hist::kHistKLabel1500 : hist::kHistKLabel, kUI);
    // Each readout starts hidden; setColorMode, which runs after the build, reveals the one that
    // fits the mode.
    const auto titles = [&](zez1800::dialogs::PixelValueFields& v, bool colour) {
        v.setOriginTitle(org);
        v.setCurrentTitle(cur);
        if (colour) {
            v.setRedTitle(r);
            v.setGreenTitle(g);
            v.setBlueTitle(b);
        } else {
            v.setGrayTitle(k);
        }
        v.setHidden(true);
    };
    if (mOlder) {
        // The colour and gray readouts share their place and are never meant to show together.
        // Their top edges agree, 48 + 80 and 88 + 40 both being 128, so the first line stays put
        // when the mode changes.
        mColorRGB = std::make_shared<UIM360_FRPixelValueView>(ui::Rect(60, 48, 122, 80), 0);
        mGrayK = std::make_shared<UIM360_FRPixelValueView>(ui::Rect(60, 88, 122, 40), 1);
        titles(*mColorRGB, true);
        titles(*mGrayK, false);
        back.addSubview(mColorRGB);
        back.addSubview(mGrayK);
    } else {
        mZoomView = std::make_unique<ZEZ1800_UI_FinalReviewZoomView>();
        mZoomView->setZoomViewRect(23, 98, 63, 63);
        // Stays hidden until pixelValueSet receives a pixel block to show.
        mZoomView->setHidden(true);
        back.addSubview(mZoomView->getZoomView());
        // As in the older layout the top edges agree: 96 + 80 and 136 + 40 are both 176.
        mColorPixelValueView = std::make_shared<ZEZ1800_FRPixelValueView>(ui::Rect(100, 96, 122, 80), 1, 0);
        mGrayPixelValueView = std::make_shared<ZEZ1800_FRPixelValueView>(ui::Rect(100, 136, 122, 40), 1, 1);
        titles(*mColorPixelValueView, true);
        titles(*mGrayPixelValueView, false);
        back.addSubview(mColorPixelValueView);
        back.addSubview(mGrayPixelValueView);
    }

    const bool newPictures = is1500();
    mHorizonImageView = adjust::panelPicture(newPictures ? "ADJ_HORIZONTAL.tif" : "GradationHorizonBar",
                                             ui::Rect(36, 198 + dy, 153, 10));
    mVerticalImageView = adjust::panelPicture(newPictures ? "ADJ_VERTICAL.tif" : "GradationverticalBar",
                                              ui::Rect(24, 211 + dy, 10, 153));
    mToneTotalSetImageView = mOlder        ? adjust::panelPicture("ToneTotalSetting", ui::Rect(36, 107, 20, 20))
                             : newPictures ? adjust::panelPicture("PICK.tiff", ui::Rect(22, 162, 16, 16))
                                           : adjust::panelPicture("ToneTotalSetting", ui::Rect(20, 160, 20, 20));
    back.addSubview(mHorizonImageView);
    back.addSubview(mVerticalImageView);
    back.addSubview(mToneTotalSetImageView);

    mChannelPopupBtn.setTitleTxtTitle(text(hist::kChannelPopupTitle, kUI));
    mChannelPopupBtn.setTitleTxtRect(23, mOlder ? 328 : 377, 80, 13);
    mChannelPopupBtn.setPopupBTRect(103, mOlder ? 323 : 371, 96, 22);
    mChannelPopupBtn.getPopupBT()->cell()->setControlSize(ui::SmallControlSize);
    mChannelPopupBtn.setPopupBTFont(ui::Font::systemFontOfSize(10));
    mChannelPopupBtn.setPopupBTAction();
    mChannelPopupBtn.setMenuOnOff(true);
    back.addSubview(mChannelPopupBtn.getTitleTxt());
    back.addSubview(mChannelPopupBtn.getPopupBT());

    // The line belongs to the outer content view and follows the window's width, with 10 points
    // left free at each end, while the other controls sit in the fixed-size block.
    mSeparator = std::make_shared<SeparatorC1400>(ui::Rect(10, mOlder ? 40 : 34, width - 20, 1));
    mSeparator->setBoxType(ui::BoxSeparator);
    mSubContentView->addSubview(mSeparator);

    auto close = std::make_shared<NoFocusButtonC1400>(ui::Rect(95, 4, 96, 28));
    close->cell()->setControlSize(ui::SmallControlSize);
    close->setButtonType(ui::MomentaryLightButton);
    close->setBezelStyle(ui::RoundedBezelStyle);
    close->setFont(ui::Font::systemFontOfSize(10));
    close->setTitle(text(hist::kCloseBtn, kUI));
    // The dialog owns the button and the button owns this action, so a strong reference here would
    // form a cycle that keeps the dialog alive for good. The cast back is valid because the
    // pointer was taken from this very dialog.
    std::weak_ptr<ui::WindowDelegate> weak = weak_from_this();
    close->setAction({"closeBtnClick", [weak](ui::Responder*) {
                          if (auto held = weak.lock()) static_cast<Dialog*>(held.get())->closeBtnClick();
                      }});
    // A title that needs more than 96 points widens the button to the right; a shorter one does
    // not shrink it.
    const double w = close->cell()->cellSize().width;
    if (w > 96) close->setFrame(ui::Rect(95, 4, w, 28));
    back.addSubview(close);
    mBtnClose = close;
}

void ZEZ1800_FinalReviewDialog::registerObservers() {
    using namespace adjust;
    // The popup's address serves as the sender, so channel changes posted by other panels' popups
    // do not arrive here.
    observe(zez1800::dialogs::kChannelChangePost, mChannelPopupBtn.getPopupBT().get(), &Dialog::popupClick);
    std::vector<const void*> views = {
        mSubContentView.get(),   mBackgroundView.get(),    mGraphFrame->getGraphView().get(),
        mHorizonImageView.get(), mVerticalImageView.get(), mToneTotalSetImageView.get()};
    if (mZoomView) views.push_back(mZoomView->getZoomView().get());
    // The views are watched one by one, so that a press in another panel does not redraw this
    // graph.
    for (const void* v : views) observe(kDlgMouseDown, v, &Dialog::dlgMouseDown);
    observe(kFinalreviewUpdate, nullptr, &Dialog::dialogUpdate);
    observe(kDrawHistgram, nullptr, &Dialog::setHistgram);
    observe(kFinalReflesh, nullptr, &Dialog::displayReflesh);
    registerProtocolObservers();
}

// ---- operations of the advanced mode

void ZEZ1800_FinalReviewDialog::showWindow() {
    if (mWindow) mWindow->makeKeyAndOrderFront();
}

void ZEZ1800_FinalReviewDialog::close() {
    if (mWindow) mWindow->close();
}

// Rebuilds the popup for the mode, switches the readouts and hands the mode to the graph. A mode
// that is neither gray nor colour leaves the popup empty and both readouts as they were.
void ZEZ1800_FinalReviewDialog::setColorMode(std::int32_t mode) {
    // Despite its name this holds the colour mode, not the popup's entry; the chosen entry is kept
    // in mFinalRevChannel. The readout code decides between gray and colour by it.
    popupSelected = mode;
    mChannelPopupBtn.removeAllPopupItems();
    mChannelPopupBtn.setPopupBTFont(ui::Font::systemFontOfSize(10));
    zez1800::dialogs::PixelValueFields* colour = colorReadout();
    zez1800::dialogs::PixelValueFields* gray = grayReadout();
    if (hist::isGrayMode(mode)) {
        mChannelPopupBtn.addPopupItem(text(hist::kGray, kUI));
        colour->setHidden(true);
        gray->setHidden(false);
        // The gray popup has a single entry. A channel left over from a colour mode, say 2, would
        // otherwise be selected by the next updateToneCurve although no such entry exists.
        mFinalRevChannel = 0;
    } else if (hist::isColourMode(mode)) {
        const bool keys1400 = !mOlder && is1400();
        mChannelPopupBtn.addPopupItem(text(hist::kMaster, kUI));
        mChannelPopupBtn.addPopupItem(text(keys1400 ? hist::kRed1400 : hist::kRed, kUI));
        mChannelPopupBtn.addPopupItem(text(keys1400 ? hist::kGreen1400 : hist::kGreen, kUI));
        mChannelPopupBtn.addPopupItem(text(keys1400 ? hist::kBlue1400 : hist::kBlue, kUI));
        colour->setHidden(false);
        gray->setHidden(true);
    }
    mChannelPopupBtn.select(0);
    mGraphFrame->setColor(mode);
    setNeedsDisplayInGraph();
    if (mOlder) mGraphFrame->updateDisplay();
}

void ZEZ1800_FinalReviewDialog::updateToneCurve(const adjust::CropList* cropList, bool hasPreview,
                                                ZEZ1800_CropInfo* templateCrop,
                                                const ZEZ1800_PreferenceInfo* preferenceInfo) {
    // The remembered channel is put back into the popup first, because setColorMode leaves its
    // first entry selected.
    mChannelPopupBtn.select(mFinalRevChannel);
    mGraphFrame->setChannel(mFinalRevChannel);
    mHasPreview = hasPreview;
    // The pointers are kept, not the crops themselves. The popup and update handlers use them
    // again later, so the caller has to keep what they point to alive or call again with new ones.
    mCropList = cropList;
    mTemplateCrop = templateCrop;
    mPreferenceInfo = preferenceInfo;
    std::vector<ZEZ1800_CropInfo*> sources;
    // The template crop stands in only for a missing or empty list. A list with crops of which
    // none has the focus gives no source, and the graph is then redrawn with the values it already
    // had.
    if (!mCropList || mCropList->empty()) {
        if (mTemplateCrop) sources.push_back(mTemplateCrop);
    } else {
        // All focused crops are fed to the one graph in turn, from the back of the list, so the
        // one nearest the front is fed last.
        for (auto it = mCropList->rbegin(); it != mCropList->rend(); ++it) {
            if (*it && (*it)->isFocus()) sources.push_back(it->get());
        }
    }
    for (ZEZ1800_CropInfo* c : sources) {
        const ToneBCValues bc = c->getToneBC();
        // Points that break the rule would make the final curves divide by a span of zero.
        const HistogramPoints h = hist::normaliseRecord(c->getHistogram());
        const ToneCurvePoints& curve = c->getToneCurve();
        ZEZ1800_UI_FinalReviewGraph& g = *mGraphFrame;
        g.getPreviewInfo(mHasPreview);
        g.setBrightness(bc.brightness.master, bc.brightness.red, bc.brightness.green, bc.brightness.blue);
        g.setContrast(bc.contrast.master, bc.contrast.red, bc.contrast.green, bc.contrast.blue);
        g.setGrayPoint(h.gray.master, h.gray.red, h.gray.green, h.gray.blue);
        g.setBlackPoint(h.black.master, h.black.red, h.black.green, h.black.blue);
        g.setMidPoint(h.mid.master, h.mid.red, h.mid.green, h.mid.blue);
        g.setWhitePoint(h.white.master, h.white.red, h.white.green, h.white.blue);
        g.setUserCurveCount(curve.setPointCount);
        g.setUserCurvePoint(curve.setPoint);
        std::int32_t select[4];
        fourValues(curve.selectToneCurve, select);
        g.setToneSelectTable(select[0], select[1], select[2], select[3]);
        g.setMonitorGamma(1.0f);
    }
    setNeedsDisplayInGraph();
}

// Without a preview no pixels are handed over and the graph is merely redrawn. The same happens
// when the chosen crop has no corrected image.
void ZEZ1800_FinalReviewDialog::drawHistgram(const adjust::CropList* cropList, bool hasPreview,
                                             ZEZ1800_CropInfo* crop) {
    if (hasPreview) {
        const ZEZ1800_CropInfo* taken = nullptr;
        if (!cropList || cropList->empty()) {
            taken = crop;
        } else {
            // The loop does not stop at the first hit: going from back to front, the selected crop
            // nearest the front is the one that remains.
            for (auto it = cropList->rbegin(); it != cropList->rend(); ++it) {
                if (*it && (*it)->isSelected()) taken = it->get();
            }
            // A focused crop in the panel's own list takes precedence over the selected one found
            // in the list passed in. setHistgram passes the panel's own list, so there both
            // searches look at the same crops.
            if (mCropList) {
                if (ZEZ1800_CropInfo* focused = adjust::lastFocused(*mCropList)) taken = focused;
            }
        }
        // The image carries its size: the graph counts what it holds and keeps nothing of it.
        if (const uim::RGBImage* pixels = taken ? taken->getcropCorData() : nullptr) {
            mGraphFrame->setImgData(pixels->width, pixels->height, pixels->bytes.data(), pixels->bytes.size());
        }
    }
    setNeedsDisplayInGraph();
}

// Gives the readout that the current layout built, without passing on ownership. Before
// buildControls has run there is none and the result is null, which callers do not test for.
zez1800::dialogs::PixelValueFields* ZEZ1800_FinalReviewDialog::colorReadout() const {
    return mOlder ? static_cast<zez1800::dialogs::PixelValueFields*>(mColorRGB.get()) : mColorPixelValueView.get();
}

zez1800::dialogs::PixelValueFields* ZEZ1800_FinalReviewDialog::grayReadout() const {
    return mOlder ? static_cast<zez1800::dialogs::PixelValueFields*>(mGrayK.get()) : mGrayPixelValueView.get();
}

void ZEZ1800_FinalReviewDialog::clearReadout() {
    if (hist::isGrayMode(popupSelected)) {
        grayReadout()->grayValueClean();
    } else if (hist::isColourMode(popupSelected)) {
        colorReadout()->colorValueClean();
    }
}

// Values that arrive while the panel is not visible are ignored. Without a preview or without
// values the old numbers are cleared and the zoom view hidden, so nothing outdated stays on show.
void ZEZ1800_FinalReviewDialog::pixelValueSet(const cf::Dictionary& values) {
    if (!isVisible()) return;
    if (!mHasPreview || !values) {
        if (mZoomView) mZoomView->setHidden(true);
        clearReadout();
        return;
    }
    const hist::PixelReadout r = hist::readPixelReadout(values);
    if (mZoomView) {
        // A block shorter than 21 × 21 pixels is no block: the view is hidden rather than fed.
        mZoomView->setHidden(!r.zoom);
        if (r.zoom) mZoomView->getZoomViewData(r.zoom);
    }
    if (hist::isGrayMode(popupSelected)) {
        // Entry 3 is the gray value, entries 0 to 2 are red, green and blue. A missing value is
        // passed to readoutText as missing, whereas the zoom view takes plain numbers and gets 0
        // instead.
        grayReadout()->grayValueSet(hist::readoutText(r.before[3]));
        grayReadout()->afterGrayValueSet(hist::readoutText(r.after[3]));
        if (mZoomView) mZoomView->setGray(r.after[3].value_or(0));
    } else if (hist::isColourMode(popupSelected)) {
        zez1800::dialogs::PixelValueFields& c = *colorReadout();
        c.redValueSet(hist::readoutText(r.before[0]));
        c.greenValueSet(hist::readoutText(r.before[1]));
        c.blueValueSet(hist::readoutText(r.before[2]));
        c.afterRedValueSet(hist::readoutText(r.after[0]));
        c.afterGreenValueSet(hist::readoutText(r.after[1]));
        c.afterBlueValueSet(hist::readoutText(r.after[2]));
        if (mZoomView) mZoomView->setRGB(r.after[0].value_or(0), r.after[1].value_or(0), r.after[2].value_or(0));
    } else {
        // No values were set for such a mode, so the zoom view is not repainted here, although its
        // visibility has already been switched above.
        return;
    }
    if (mZoomView) mZoomView->updateDisplay();
}

void ZEZ1800_FinalReviewDialog::setRotation(std::int32_t quarterTurns) {
    if (mZoomView) mZoomView->setRotation(quarterTurns);
}

void ZEZ1800_FinalReviewDialog::setMirror(bool on) {
    if (mZoomView) mZoomView->setMirror(on);
}

// The older layout has no zoom view and returns at once, so its readout keeps the last values.
void ZEZ1800_FinalReviewDialog::zoomViewHidden() {
    if (!mZoomView || !isVisible()) return;
    clearReadout();
    mZoomView->setHidden(true);
}

void ZEZ1800_FinalReviewDialog::setNeedsDisplayInGraph() {
    // Marks the graph's area in the view behind it as well, so that the background is repainted
    // along with the graph. Without a superview only the graph itself is updated.
    if (ui::View* s = mGraphFrame->superview()) s->setNeedsDisplayInRect(mGraphFrame->getGraphView()->frame());
    mGraphFrame->updateDisplay();
}

void ZEZ1800_FinalReviewDialog::closeBtnClick() { close(); }

// ---- handlers

void ZEZ1800_FinalReviewDialog::popupClick(const ns::Notification&) {
    // A negative selection counts as channel 0. The call below then passes the channel to the
    // graph and feeds the crops again with the remembered arguments.
    mFinalRevChannel = std::max(0, mChannelPopupBtn.selected());
    updateToneCurve(mCropList, mHasPreview, mTemplateCrop, mPreferenceInfo);
}

void ZEZ1800_FinalReviewDialog::dlgMouseDown(const ns::Notification&) { setNeedsDisplayInGraph(); }

void ZEZ1800_FinalReviewDialog::dialogUpdate(const ns::Notification&) {
    // A notification that comes while the panel is hidden is dropped, not stored for later.
    if (isVisible()) updateToneCurve(mCropList, mHasPreview, mTemplateCrop, mPreferenceInfo);
}

void ZEZ1800_FinalReviewDialog::setHistgram(const ns::Notification&) {
    // The template crop is handed over as the fallback for an empty list.
    if (isVisible()) drawHistgram(mCropList, mHasPreview, mTemplateCrop);
}

void ZEZ1800_FinalReviewDialog::displayReflesh(const ns::Notification&) {
    if (isVisible()) setNeedsDisplayInGraph();
}

// ---- key, closing, gates and enabling

bool ZEZ1800_FinalReviewDialog::windowShouldClose(ui::Window* w) {
    const bool closes = AdjustPanel::windowShouldClose(w);
    // The base class decides first; if it refuses to close, the zoom view stays as it is.
    if (closes && mZoomView) mZoomView->setHidden(true);
    return closes;
}

void ZEZ1800_FinalReviewDialog::repaintOnBecomeKey() {
    setNeedsDisplayInGraph();
    if (mOlder) mGraphFrame->updateDisplay();
    // The panel's own redraw handler is registered under kFinalReflesh, so this post does not lead
    // back into it.
    post(adjust::kHistReflesh);
}

void ZEZ1800_FinalReviewDialog::setMouseDownOnControl(bool on) {
    mChannelPopupBtn.setMenuOnOff(on);
    // The popup is a direct member and exists from the start, but the button only after
    // buildControls, hence the test.
    if (mBtnClose) mBtnClose->setDownOnOff(on);
}

// Needs the controls to have been built, as the button is used without a test.
void ZEZ1800_FinalReviewDialog::enableControls(bool on) {
    mBtnClose->setEnabled(on);
    mChannelPopupBtn.setEnabled(on);
}

void ZEZ1800_FinalReviewDialog::setToolTipsFinalReview() {
    // The texts are kept because setEnabledToolTips removes them from disabled controls and has to
    // put them back: entry 0 belongs to the popup, entry 1 to the close button.
    mToolTips[0] = text(hist::kTTChannel, kTT);
    mToolTips[1] = text(finalreview::kTTCloseFinal, kTT);
    mChannelPopupBtn.setToolTip(mToolTips[0]);
    mBtnClose->setToolTip(mToolTips[1]);
}

void ZEZ1800_FinalReviewDialog::setEnabledToolTips() {
    // A disabled control loses its tip and an enabled one gets it back. A control already in the
    // right state is not touched, so this can be called repeatedly without setting tips anew.
    const auto tip = [](ui::Control& c, const std::string& text) {
        if (c.isEnabled() && !c.hasToolTip()) c.setToolTip(text);
        if (!c.isEnabled() && c.hasToolTip()) c.setToolTip("");
    };
    tip(*mChannelPopupBtn.getPopupBT(), mToolTips[0]);
    tip(*mBtnClose, mToolTips[1]);
}
