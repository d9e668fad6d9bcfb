/*
 * Builds a floating panel whose scrolling column shows scan settings as title and value rows, and
 * decides which rows are visible. The window, its rows and its notification handlers come from one
 * creation call, which has to run before the column is set or a row's hidden state is asked for.
 * After that, raw settings are turned into localized text and written into rows, while a rule for
 * film or platen scanning picks the visible rows, sums their heights and stacks them from the top.
 * The zoom button is held back while another panel has an unfinished edit, by a flag that the
 * notification handlers and the zoom request share.
 */
#include "ui/module/adjust/scaninfo/info_dialog.h"

#include <algorithm>

#include "platform/ui/text_metrics.h"
#include "ui/module/base/module_names.h"

namespace {

using Dialog = ZEZ1800_InfoDialog;
namespace si = adjust::scaninfo;

// The height a label needs for its text within width × 100.
double neededHeight(NoFocusTextFieldC1400& label, double width) {
    // The cell wraps the text at the given width, so a longer text gives a taller result; the cap
    // holds even if the cell reports more than the bounds it was given.
    const ui::Size s = label.cell()->cellSizeForBounds(ui::Rect(0, 0, width, adjust::kInfoWrapHeight));
    return std::min(s.height, adjust::kInfoWrapHeight);
}

}  // namespace

// ---- creation

ZEZ1800_InfoDialog::ZEZ1800_InfoDialog(const ZEZ1800_UIScannerInfo* scannerInfo)
    : AdjustPanel(adjust::Tag::Info, false, nullptr, nullptr, scannerInfo, nullptr) {}

// The dialog has to be owned by a shared_ptr: registerObservers takes a weak pointer to it and
// windowShouldZoom calls shared_from_this, which throws on an object without such an owner. The
// string lookup is tied to the finished object, hence the second step after construction.
std::shared_ptr<ZEZ1800_InfoDialog> ZEZ1800_InfoDialog::initWithScannerInfo(const ZEZ1800_UIScannerInfo* scannerInfo) {
    auto d = std::make_shared<ZEZ1800_InfoDialog>(scannerInfo);
    d->mLSobj.adopt(d.get());
    return d;
}

ZEZ1800_InfoDialog::~ZEZ1800_InfoDialog() = default;

std::string ZEZ1800_InfoDialog::text(const std::string& key) const {
    return mLSobj(key.c_str(), uim::names::kUserInterfaceTable);
}

// The returned function captures this, so it must not be called after the dialog is gone.
si::Lookup ZEZ1800_InfoDialog::lookup() const {
    return [this](const std::string& key) { return text(key); };
}

// The order matters: buildRows adds its views to mDocumentView, and the observers and adoptWindow
// come last, when the window and its rows are complete.
void ZEZ1800_InfoDialog::createScanInfoDialog() {
    const unsigned mask =
        ui::TitledWindowMask | ui::ClosableWindowMask | ui::ResizableWindowMask | ui::UtilityWindowMask;
    auto panel = std::make_shared<InfoDlgPanelC1400>(ui::Rect(500, 500, adjust::kInfoWidth, adjust::kInfoHeight), mask,
                                                     ui::BackingStoreBuffered, false);
    panel->setEnabled(true);
    panel->setAcceptsMouseMovedEvents(true);
    panel->setFloatingPanel(true);
    // Closing keeps the window object, so showScanInfoDialog can bring the same one up again with
    // its rows.
    panel->setReleasedWhenClosed(false);
    // True from 1600 up to, but not including, 1700: a 1600 model gets a minimum height of 200, a
    // 1700 model 244. Null scanner info also gives 244.
    const bool v1600only = mScannerInfo && mScannerInfo->isVer1600Later() && !mScannerInfo->isVer1700Later();
    mDialogMinSize = ui::Size{adjust::kInfoWidth, v1600only ? 200.0 : 244.0};
    panel->setMinSize(mDialogMinSize);
    panel->setTitle(text(adjust::kInfoDlgCaption));

    mDocumentView = std::make_shared<ui::View>(ui::Rect(0, 0, adjust::kInfoColumnWidth, adjust::kInfoColumnHeight));
    // The flexible bottom margin keeps the column attached to the top when the space around it
    // changes.
    mDocumentView->setAutoresizingMask(ui::ViewMinYMargin);
    mScrollView = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, adjust::kInfoColumnWidth, adjust::kInfoScrollHeight));
    mScrollView->setHasVerticalScroller(true);
    mScrollView->setAutoresizingMask(ui::ViewHeightSizable);
    mScrollView->setDrawsBackground(true);
    mScrollView->setBackgroundColor(panel->backgroundColor());
    mScrollView->setDocumentView(mDocumentView);
    panel->setContentView(mScrollView);
    mWindow = panel;

    buildRows();
    mCloseOKFlg = 1;
    // Zooming starts out allowed; a change notification clears the flag.
    mZoomBtnFlg = 1;
    mFollow = {};
    registerObservers();
    adoptWindow(mWindow);
}

// Fills mRows so that the index equals the Item value. Each entry gets either a separator or a
// text row, and the other methods tell the two apart by which pointer is set.
void ZEZ1800_InfoDialog::buildRows() {
    const ZEZ1800_UIScannerInfo none;
    const ZEZ1800_UIScannerInfo& info = mScannerInfo ? *mScannerInfo : none;
    for (std::size_t i = 0; i < si::kItemCount; ++i) {
        const Item item = static_cast<Item>(i);
        Row& r = mRows[i];
        if (si::isSeparator(item)) {
            r.separator = std::make_unique<ZEZ1800_UI_Separator>();
            // The y of 0 is a placeholder here and for the text rows; sizeToFit gives visible rows
            // their position.
            r.separator->setRect(adjust::kInfoTitleX, 0, 295, 5);
            r.separator->getSeparator()->setAutoresizingMask(ui::ViewMinYMargin);
            mDocumentView->addSubview(r.separator->getSeparator());
            continue;
        }
        r.text = std::make_unique<ZEZ1800_UI_ScanInfoText>();
        ZEZ1800_UI_ScanInfoText& row = *r.text;
        const std::string key = si::titleKey(item, info);
        // An item without a title key keeps an empty title and skips the string lookup. The title
        // must be set before the next call, which measures it to get the row's height.
        row.setTitleTxtTitle(key.empty() ? std::string() : text(key));
        row.setTitleTxtRect(adjust::kInfoTitleX, 0, adjust::kInfoTitleWidth,
                            neededHeight(*row.getTitleTxt(), adjust::kInfoTitleWidth));
        row.setValueTxtRect(adjust::kInfoValueX, 0, adjust::kInfoValueWidth,
                            row.getValueTxt()->cell()->cellSize().height);
        mDocumentView->addSubview(row.getTitleTxt());
        mDocumentView->addSubview(row.getValueTxt());
    }
}

void ZEZ1800_InfoDialog::registerObservers() {
    using namespace adjust;
    auto& center = ns::NotificationCenter::defaultCenter();
    // The notification center may still hold the handlers when the dialog is gone; the weak
    // pointer turns such a call into a no-op, and the lock keeps the dialog alive while a handler
    // runs.
    std::weak_ptr<ui::WindowDelegate> weak = weak_from_this();
    // The zoom button waits as the close box does; the protocol's handlers keep the close flag.
    const auto zoom = [weak](bool on) {
        return [weak, on](const ns::Notification&) {
            if (auto held = weak.lock()) static_cast<Dialog*>(held.get())->zoomFlag(on);
        };
    };
    // For each followed panel, a change notification blocks zooming and a value-fix allows it
    // again, as that value can be applied on request.
    for (Tag x : mFollowed) {
        center.addObserver(this, names(x).chgToDlg, nullptr, zoom(false));
        center.addObserver(this, names(x).valueFix, nullptr, zoom(true));
    }
    center.addObserver(this, kMainChgToDlg, nullptr, zoom(false));
    center.addObserver(this, kControlSetYes, nullptr, zoom(true));
    center.addObserver(this, kControlYes, nullptr, zoom(true));
    registerProtocolObservers();
}

// The parent supplies the level this window floats above. It may be null, in which case
// windowDidUpdate expects the fixed level for a panel without a parent.
void ZEZ1800_InfoDialog::setParentWindow(ui::Window* parent) {
    mParentWindow = parent;
    applyLevel();
}

// Does nothing if the window is already visible, so it neither raises it nor makes it key.
// Otherwise the width goes back to the minimum and the height stays as it was.
void ZEZ1800_InfoDialog::showScanInfoDialog() {
    if (!mWindow || mWindow->isVisible()) return;
    ui::Rect f = mWindow->frame();
    f.size.width = mWindow->minSize().width;
    mWindow->setFrame(f, false);
    mWindow->makeKeyAndOrderFront();
}

void ZEZ1800_InfoDialog::closeScanInfoDialog() {
    if (mWindow) mWindow->close();
}

// ---- the column

bool ZEZ1800_InfoDialog::isRowHidden(Item i) const {
    // A row without text must be a separator, so this relies on buildRows having run.
    const Row& r = mRows[si::at(i)];
    return r.text ? r.text->isHidden() : r.separator->isHidden();
}

void ZEZ1800_InfoDialog::setColumn_UIMode_ScanMode_HasPreview_MultiCrop_ForcusCrop_Preference(
    int uiMode, int scanMode, bool hasPreview, bool multiCrop, const ZEZ1800_CropInfo* focusCrop,
    const ZEZ1800_PreferenceInfo* preference) {
    // Without a focused crop the rules get source 0, colour mode 3, output size 0 and no exposure;
    // without preferences the colour setting is 0.
    const int source = focusCrop ? focusCrop->getImageSource() : 0;
    const int colorMode = focusCrop ? focusCrop->getColorMode() : 3;
    const int outputSize = focusCrop ? focusCrop->getOutputSize() : 0;
    const bool exposure = focusCrop && focusCrop->isExposure();
    const int colorSetting = preference ? preference->getColorSetting(colorMode) : 0;
    // Both film modes, thumbnail included, use the film rule; every other scan mode goes to the
    // platen rule, which takes the UI mode and the multi-crop state but not the image source,
    // preview or exposure.
    if (scanMode == si::kScanFilm || scanMode == si::kScanFilmThumbnail) {
        setColmnForFilmMode(scanMode, source, colorMode, colorSetting, hasPreview, outputSize, exposure);
    } else {
        setColmnForPlatenMode(uiMode, scanMode, colorMode, colorSetting, multiCrop, outputSize);
    }
}

void ZEZ1800_InfoDialog::setColmnForPlatenMode(int uiMode, int scanMode, int colorMode, int colorSync, bool multiCrop,
                                               int outputSize) {
    const ZEZ1800_UIScannerInfo none;
    applyVisible(si::platenRule(mScannerInfo ? *mScannerInfo : none, uiMode, scanMode, colorMode, colorSync, multiCrop,
                                outputSize));
}

void ZEZ1800_InfoDialog::setColmnForFilmMode(int scanMode, int imageSource, int colorMode, int colorSync,
                                             bool hasPreview, int outputSize, bool exposure) {
    const ZEZ1800_UIScannerInfo none;
    applyVisible(si::filmRule(mScannerInfo ? *mScannerInfo : none, scanMode, imageSource, colorMode, colorSync,
                              hasPreview, outputSize, exposure));
}

// Visibility, total height and layout have to be updated in this order. mMaxHeight is computed
// here from the rows' current heights, so a value that made its row taller is laid out correctly
// once the column is set again.
void ZEZ1800_InfoDialog::applyVisible(const si::Visible& visible) {
    for (std::size_t i = 0; i < si::kItemCount; ++i) {
        Row& r = mRows[i];
        if (r.text) r.text->setHidden(!visible[i]);
        if (r.separator) r.separator->setHidden(!visible[i]);
    }
    mMaxHeight = si::columnHeight(visible, [this](Item i) {
        const Row& r = mRows[si::at(i)];
        return r.text ? r.text->getHeight() : r.separator->getRect().height();
    });
    sizeToFit();
}

// Stacks the visible rows downwards from the top edge; hidden rows take no space. With mMaxHeight
// 200 and rows 20 and 30 high, y starts at 190, the first row's origin is 170, the next starts
// from 165 and its origin is 135.
void ZEZ1800_InfoDialog::sizeToFit() {
    if (!mDocumentView) return;
    const ui::Rect doc = mDocumentView->frame();
    mDocumentView->setFrameSize(ui::Size{doc.width(), mMaxHeight});
    double y = mMaxHeight - 10;
    for (Row& r : mRows) {
        if (r.text && !r.text->isHidden()) {
            y -= r.text->getHeight();
            r.text->setOriginY(y);
            y -= 5;
        } else if (r.separator && !r.separator->isHidden()) {
            y -= r.separator->getRect().height();
            r.separator->setOriginY(y);
            y -= 5;
        }
    }
    const double shownHeight = mScrollView->contentSize().height;
    // A taller window keeps the rows at the top: the column grows and its top-anchored rows move
    // up with its top edge.
    if (shownHeight > mMaxHeight) mDocumentView->setFrameSize(ui::Size{doc.width(), shownHeight});
    // Until the panel has been opened once, the window's height follows the column. Later the
    // height is left alone, so a size chosen by the user survives a change of rows.
    if (!mHasOpened && mWindow) {
        const ui::Rect content = mWindow->contentRectForFrameRect(mWindow->frame());
        mWindow->setContentSize(ui::Size{content.width(), mMaxHeight});
    }
    // The first row in sight.
    const double docHeight = mDocumentView->frame().height();
    // y grows upwards, so the top of the column is at the largest offset: a column 500 high in a
    // view of 300 scrolls to 200. A column that fits gives 0.
    mScrollView->contentView()->scrollToPoint(
        ui::Point{0, std::max(0.0, docHeight - mScrollView->contentSize().height)});
    // Scrolling the clip view directly doesn't move the scroller, so it is told here.
    mScrollView->reflectScrolledClipView(mScrollView->contentView());
    mScrollView->setNeedsDisplay(true);
}

// ---- the rows

void ZEZ1800_InfoDialog::setTextFieldRect(ZEZ1800_UI_ScanInfoText& row) {
    // The title is made at least as high as the value: a title needing 17 beside a value needing
    // 34 becomes 34, while the value keeps its own height. The row's y is kept, and the rows below
    // move only at the next layout.
    const double value = neededHeight(*row.getValueTxt(), adjust::kInfoValueWidth);
    const double title = std::max(neededHeight(*row.getTitleTxt(), adjust::kInfoTitleWidth), value);
    const double y = row.getTitleTxtRect().origin.y;
    row.setTitleTxtRect(adjust::kInfoTitleX, y, adjust::kInfoTitleWidth, title);
    row.setValueTxtRect(adjust::kInfoValueX, y, adjust::kInfoValueWidth, value);
}

// An item without a text row is ignored. OneLine cuts the text to the value width with a trailing
// ellipsis and leaves the height alone, Resize measures the row again after the text is set, and
// Keep changes the text only.
void ZEZ1800_InfoDialog::setValue(Item i, const std::string& value, Sizing sizing) {
    ZEZ1800_UI_ScanInfoText* row = textRow(i);
    if (!row) return;
    if (sizing == Sizing::OneLine) {
        NoFocusTextFieldC1400& v = *row->getValueTxt();
        row->setValueTxtTitle(ui::TextMetrics::shared().truncate(value, v.font(), adjust::kInfoValueWidth,
                                                                 ui::LineBreakByTruncatingTail));
        return;
    }
    row->setValueTxtTitle(value);
    if (sizing == Sizing::Resize) setTextFieldRect(*row);
}

void ZEZ1800_InfoDialog::setLevel(Item i, int v) { setValue(i, si::levelText(v, lookup())); }

void ZEZ1800_InfoDialog::setPaperSizeForStandard(int n) {
    const ZEZ1800_UIScannerInfo none;
    setValue(Item::PaperSize, si::paperSizeText(n, mScannerInfo ? *mScannerInfo : none, lookup()));
}

void ZEZ1800_InfoDialog::setFilmSize(int n) {
    const ZEZ1800_UIScannerInfo none;
    setValue(Item::FilmSize, si::paperSizeText(n, mScannerInfo ? *mScannerInfo : none, lookup()));
}

void ZEZ1800_InfoDialog::setInputWidth(int unit, double value) {
    const ZEZ1800_UIScannerInfo none;
    // The length rows keep their height, so a changing crop size does not disturb the layout.
    setValue(Item::InputW, si::lengthText(unit, value, mScannerInfo ? *mScannerInfo : none, lookup()), Sizing::Keep);
}

void ZEZ1800_InfoDialog::setInputHeight(int unit, double value) {
    const ZEZ1800_UIScannerInfo none;
    setValue(Item::InputH, si::lengthText(unit, value, mScannerInfo ? *mScannerInfo : none, lookup()), Sizing::Keep);
}

void ZEZ1800_InfoDialog::setOutputWidth(int unit, double value) {
    const ZEZ1800_UIScannerInfo none;
    setValue(Item::OutputW, si::lengthText(unit, value, mScannerInfo ? *mScannerInfo : none, lookup()), Sizing::Keep);
}

void ZEZ1800_InfoDialog::setOutputHeight(int unit, double value) {
    const ZEZ1800_UIScannerInfo none;
    setValue(Item::OutputH, si::lengthText(unit, value, mScannerInfo ? *mScannerInfo : none, lookup()), Sizing::Keep);
}

void ZEZ1800_InfoDialog::setColorMode(int mode) { setValue(Item::ColorMode, si::colorModeText(mode, lookup())); }
void ZEZ1800_InfoDialog::setResolution(int dpi) { setValue(Item::Resolution, si::resolutionText(dpi, lookup())); }
void ZEZ1800_InfoDialog::setOutputScale(int percent) {
    setValue(Item::OutputScale, si::percentText(percent, lookup()));
}

void ZEZ1800_InfoDialog::setDataSize(std::uint64_t bytes, std::uint64_t pixels) {
    const ZEZ1800_UIScannerInfo none;
    setValue(Item::DataSize, si::dataSizeText(bytes, mScannerInfo ? *mScannerInfo : none, lookup()), Sizing::Keep);
    // The pixel count is shown as plain digits, with no unit and no localized text.
    setValue(Item::PixelSize, std::to_string(pixels), Sizing::Keep);
}

void ZEZ1800_InfoDialog::setAutoTone(int v) { setValue(Item::AutoTone, si::autoToneText(v, lookup())); }
void ZEZ1800_InfoDialog::setAutoDocCorrect(int v) { setValue(Item::AutoDocCorrect, si::onIfOneText(v, lookup())); }
void ZEZ1800_InfoDialog::setColorAdjust(int v) { setValue(Item::ColorAdjust, si::colorAdjustText(v, lookup())); }
void ZEZ1800_InfoDialog::setCopyGamma(int v) { setValue(Item::CopyGamma, si::copyGammaText(v, lookup())); }
void ZEZ1800_InfoDialog::setUnsharp(int v) { setValue(Item::Unsharp, si::unsharpText(v, lookup())); }
void ZEZ1800_InfoDialog::setDescreen(int v) { setValue(Item::Descreen, si::onIfOneText(v, lookup())); }
void ZEZ1800_InfoDialog::setExposure(bool on) { setValue(Item::Exposure, si::onOffText(on, lookup())); }
void ZEZ1800_InfoDialog::setExposureValue(int percent) {
    setValue(Item::ExposureValue, si::percentText(percent, lookup()));
}
void ZEZ1800_InfoDialog::setSaveTone(bool on, bool frameRow) {
    // Only the row chosen by frameRow is written; no other row's value is touched.
    setValue(saveToneRow(frameRow), si::onOffText(on, lookup()));
}
void ZEZ1800_InfoDialog::setHighQualityMode(int v) {
    setValue(Item::HighQualityMode, si::offOnOrEmptyText(v, lookup()));
}
void ZEZ1800_InfoDialog::setCalibrationEveryScan(int v) {
    setValue(Item::CalbEveryScan, si::offOnOrEmptyText(v, lookup()));
}
void ZEZ1800_InfoDialog::setColorSetting(int v) { setValue(Item::ColorSetting, si::colorSettingText(v, lookup())); }
void ZEZ1800_InfoDialog::setSilentMode(bool on) { setValue(Item::SilentMode, si::onOffText(on, lookup())); }
void ZEZ1800_InfoDialog::setNumberCrop(int n) { setValue(Item::NumberCrop, si::numberCropText(n)); }

// ---- the window

void ZEZ1800_InfoDialog::repaintOnBecomeKey() {
    // The histogram refresh goes before the final one, the same sequence the protocol tests expect
    // when the colour balance panel becomes key.
    post(adjust::kHistReflesh);
    post(adjust::kFinalReflesh);
}

bool ZEZ1800_InfoDialog::windowShouldZoom(ui::Window*, const ui::Rect&) {
    // The posts below run observers before they return, and one of them may drop the last outside
    // reference; this keeps the dialog alive until the method ends.
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    // This has to come before the flag is read: a panel that applies its pending value answers
    // with kControlSetYes, which sets mZoomBtnFlg again, and the zoom then goes ahead.
    postValueFixRequests();
    if (mZoomBtnFlg) return true;
    // A zoom is refused once: with the flag back at 1 the next request passes, unless a new change
    // notification arrives in between. The posts that follow hand the key over as a refused close
    // request does, kControlSetYes going out only if postMakeKeyForChg returns true.
    mZoomBtnFlg = 1;
    if (postMakeKeyForChg()) post(adjust::kControlSetYes);
    post(adjust::kMainMakeKeyFromDlg);
    return false;
}

ui::Size ZEZ1800_InfoDialog::windowWillResize(ui::Window* w, const ui::Size& proposed) {
    // Only the height follows the user: whatever width is proposed, the minimum width is returned.
    return ui::Size{w->minSize().width, proposed.height};
}

// Each resize lays the column out again for the new height, which also scrolls back to the first
// row.
void ZEZ1800_InfoDialog::windowDidResize(ui::Window*) { sizeToFit(); }

void ZEZ1800_InfoDialog::windowDidUpdate(ui::Window* w) {
    // The parent's level can change without a call to this dialog, for instance around a folder
    // chooser, so it is compared on every window update. A parent at level 3 puts this window at
    // 4. A hidden window is left until it is visible.
    const int level = mParentWindow ? mParentWindow->level() + 1 : adjust::kLevelWithoutParent;
    if (w->isVisible() && w->level() != level) applyLevel();
}
