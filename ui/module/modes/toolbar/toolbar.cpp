// The preview toolbar: its sets, the UI mode and the five layouts.
#include "ui/module/modes/toolbar/toolbar.h"

#include <initializer_list>

using Toolbar = ZEZ1800_Toolbar;

namespace {

// One entry of a layout row: a button, a separator, or nothing (an empty slot).
struct Item {
    // At most one of the two pointers is set. Neither owns its object: the toolbar's slots keep
    // the buttons and separators alive while a row is placed.
    ZEZ1800_UI_ToolButtonBase* button = nullptr;
    ZEZ1800_UI_Separator* separator = nullptr;
    Item(const std::shared_ptr<ZEZ1800_UI_ToolButton>& b) : button(b.get()) {}
    Item(const std::shared_ptr<ZEZ1800_UI_Tool_ThumbnailButton>& b) : button(b.get()) {}
    Item(const std::shared_ptr<ZEZ1800_UI_Separator>& s) : separator(s.get()) {}
};

// A row placed left to right from x 5; an empty slot is skipped and does not advance x.
struct Row {
    // The steps are the advance from one left edge to the next, so they include the gap: a button
    // of 40 with a step of 42 leaves 2 points free.
    double y, buttonSize, buttonStep, separatorStep;
    double x = 5;

    // The position stays in x between calls, so a row can be built in several parts. Placing an
    // item also unhides it; an item that no call names keeps the hidden state it had.
    void place(std::initializer_list<Item> items) {
        for (const Item& item : items) {
            if (item.button) {
                item.button->setToolBTRect(ui::Rect(x, y, buttonSize, buttonSize));
                item.button->setHidden(false);
                x += buttonStep;
            } else if (item.separator) {
                item.separator->setRect(ui::Rect(x, y, 5, buttonSize));
                item.separator->setHidden(false);
                x += separatorStep;
            }
        }
    }
};

// These are starting values. Each layout copies one into a local Row, because placing moves x.
constexpr Row kBasicRow{0, 40, 42, 7};
// Here the steps equal the widths, 40 for a button and 5 for a separator, so the items touch.
constexpr Row kAdvanced15Row{0, 40, 40, 5};
constexpr Row kAdvanced14TopRow{30, 25, 27, 7};

// A slot that was never filled is passed over, so callers can hand in whole sets without checking
// them.
template <class T>
void hide(const std::shared_ptr<T>& item) {
    if (item) item->setHidden(true);
}

}  // namespace

Toolbar::ZEZ1800_Toolbar(std::shared_ptr<ZEZ1800_UIScannerInfo> info) : mScannerInfo(std::move(info)) {
    mLSobj.adopt(this);
}

Toolbar::~ZEZ1800_Toolbar() {
    // The dialog exists only if getScanInfoDialog was called. It is closed while the toolbar still
    // holds it; the move then empties the member before release gets the pointer under its base
    // type.
    if (mInfoDialog) {
        mInfoDialog->closeScanInfoDialog();
        std::shared_ptr<adjust::AdjustPanel> panel = std::move(mInfoDialog);
        adjust::AdjustPanel::release(panel);
    }
}

// ---- The sets ----

void Toolbar::setPlatenThumbnailButton(ThumbnailButton button, std::int32_t uiMode) {
    // Slots ending in S form the basic set and those without it the advanced set, as basicSet and
    // advancedSet show. The setters below all follow this pattern, so the module fills both sets
    // through the same calls.
    keep(slotFor(uiMode, mPlatenThumbnailTBtnS, mPlatenThumbnailTBtn), std::move(button));
}
void Toolbar::setFilmThumbnailButton(ThumbnailButton button, std::int32_t uiMode) {
    keep(slotFor(uiMode, mFilmThumbnailTBtnS, mFilmThumbnailTBtn), std::move(button));
}
void Toolbar::setAutoCropButton(ToolButton button, std::int32_t uiMode) {
    keep(slotFor(uiMode, mAutoCropTBtnS, mAutoCropTBtn), std::move(button));
}
void Toolbar::setDeleteCropButton(ToolButton button, std::int32_t uiMode) {
    keep(slotFor(uiMode, mDeleteCropTBtnS, mDeleteCropTBtn), std::move(button));
}
void Toolbar::setMirrorButton(ToolButton button, std::int32_t uiMode) {
    keep(slotFor(uiMode, mMirrorTBtnS, mMirrorTBtn), std::move(button));
}
void Toolbar::setLeftRotateButton(ToolButton button, std::int32_t uiMode) {
    keep(slotFor(uiMode, mLeftTBtnS, mLeftTBtn), std::move(button));
}
void Toolbar::setRightRotateButton(ToolButton button, std::int32_t uiMode) {
    keep(slotFor(uiMode, mRightTBtnS, mRightTBtn), std::move(button));
}
void Toolbar::setAllCheckButton(ToolButton button, std::int32_t uiMode) {
    keep(slotFor(uiMode, mCheckOnAllFrameTBtnS, mCheckOnAllFrameTBtn), std::move(button));
}
void Toolbar::setAllCheckResetButton(ToolButton button, std::int32_t uiMode) {
    keep(slotFor(uiMode, mCheckOffAllFrameTBtnS, mCheckOffAllFrameTBtn), std::move(button));
}
void Toolbar::setScanInfoButton(ToolButton button, std::int32_t uiMode) {
    keep(slotFor(uiMode, mInfoTBtnS, mInfoTBtn), std::move(button));
}
void Toolbar::setHelpButton(ToolButton button, std::int32_t uiMode) {
    keep(slotFor(uiMode, mHelpTBtnS, mHelpTBtn), std::move(button));
}
void Toolbar::setSelectAllCropButton(ToolButton button, std::int32_t uiMode) {
    keep(slotFor(uiMode, mSelectAllCropTBtnS, mSelectAllCropTBtn), std::move(button));
}
void Toolbar::setSelectAllFrameButton(ToolButton button, std::int32_t uiMode) {
    keep(slotFor(uiMode, mSelectAllFrameTBtnS, mSelectAllFrameTBtn), std::move(button));
}

// An index outside 0 to 4 is ignored and the separator passed in is dropped.
void Toolbar::setHorizontalSeparator(int index, Separator separator) {
    if (index >= 0 && index < 5) mHorizontalSep[index] = std::move(separator);
}

// The result is a reference, so an index out of range needs an object that outlives the call: the
// static empty pointer serves for that.
const Toolbar::Separator& Toolbar::horizontalSeparator(int index) const {
    static const Separator none;
    return index >= 0 && index < 5 ? mHorizontalSep[index] : none;
}

// The fields are filled by position. All but the first two have the same type, so two swapped
// entries would still compile and make the wrong button be hidden or enabled.
Toolbar::BasicSet Toolbar::basicSet() const {
    return {
        mPlatenThumbnailTBtnS, mFilmThumbnailTBtnS, mRightTBtnS,         mMirrorTBtnS,          mLeftTBtnS,
        mDeleteCropTBtnS,      mAutoCropTBtnS,      mSelectAllCropTBtnS, mCheckOnAllFrameTBtnS, mCheckOffAllFrameTBtnS,
        mSelectAllFrameTBtnS,  mHelpTBtnS,          mInfoTBtnS};
}

// The shared part is assigned through the base class, again by position and in the same order as
// in basicSet; the buttons that only the advanced set has follow by name.
Toolbar::AdvancedSet Toolbar::advancedSet() const {
    AdvancedSet s;
    static_cast<BasicSet&>(s) = {
        mPlatenThumbnailTBtn, mFilmThumbnailTBtn, mRightTBtn,         mMirrorTBtn,          mLeftTBtn,
        mDeleteCropTBtn,      mAutoCropTBtn,      mSelectAllCropTBtn, mCheckOnAllFrameTBtn, mCheckOffAllFrameTBtn,
        mSelectAllFrameTBtn,  mHelpTBtn,          mInfoTBtn};
    s.showAllCrop = mShowAllCropTBtn;
    s.zoom = mZoomTBtn;
    s.hand = mHandTBtn;
    s.crop = mCropTBtn;
    s.clearPrev = mClearPrevTBtn;
    s.selectAllCropPush = mSelectAllCropPBtn;
    s.selectAllFramePush = mSelectAllFramePBtn;
    s.multiCropPush = mMultiCropPBtn;
    return s;
}

// The dialog is built on the first call and the same one is returned afterwards, until the toolbar
// is destroyed.
const std::shared_ptr<ZEZ1800_InfoDialog>& Toolbar::getScanInfoDialog() {
    if (!mInfoDialog) {
        mInfoDialog = ZEZ1800_InfoDialog::initWithScannerInfo(mScannerInfo.get());
        mInfoDialog->createScanInfoDialog();
    }
    return mInfoDialog;
}

// ---- UI mode ----

namespace {

// The thumbnail buttons need a loop of their own because a braced list must hold a single type.
void hideBasic(const Toolbar::BasicSet& s) {
    for (const auto& b : {s.platenThumbnail, s.filmThumbnail}) hide(b);
    for (const auto& b : {s.right, s.mirror, s.left, s.deleteCrop, s.autoCrop, s.selectAllCrop, s.checkOnAllFrame,
                          s.checkOffAllFrame, s.selectAllFrame, s.help, s.info})
        hide(b);
}

// The advanced tool buttons; the two select-all tool buttons only when asked.
void hideAdvancedTools(const Toolbar::AdvancedSet& s, bool selectAllTools) {
    for (const auto& b : {s.platenThumbnail, s.filmThumbnail}) hide(b);
    for (const auto& b : {s.showAllCrop, s.zoom, s.right, s.mirror, s.left, s.hand, s.crop, s.clearPrev,
                          s.checkOnAllFrame, s.checkOffAllFrame, s.autoCrop, s.deleteCrop, s.help, s.info})
        hide(b);
    // Only setHiddenForAdvanced_V14 passes false, which leaves these two buttons in the state they
    // had.
    if (selectAllTools) {
        hide(s.selectAllCrop);
        hide(s.selectAllFrame);
    }
}

void hidePushButtons(const Toolbar::AdvancedSet& s) {
    hide(s.selectAllCropPush);
    hide(s.selectAllFramePush);
    hide(s.multiCropPush);
}

}  // namespace

// Hides the set of the other tab but shows no button of its own; that is left to setHiddenToolbar,
// which reads the mode stored here. A value other than 0, 1 or 2 is stored and changes nothing on
// screen.
void Toolbar::setUIMode(std::int32_t uiMode) {
    mUIMode = uiMode;
    switch (uiMode) {
    case 0:
        if (mToolbarView) mToolbarView->setHidden(false);
        hideAdvancedTools(advancedSet(), true);
        hidePushButtons(advancedSet());
        break;
    case 1:
        if (mToolbarView) mToolbarView->setHidden(false);
        hideBasic(basicSet());
        break;
    // Hiding the view is enough here; the buttons themselves are hidden by setHiddenForMultiScan
    // at the next layout.
    case 2:
        if (mToolbarView) mToolbarView->setHidden(true);
        break;
    default: break;
    }
}

// ---- Layouts ----

void Toolbar::setHiddenToolbar(std::int32_t scanMode, std::int32_t count) {
    // Despite the name this lays the toolbar out: the chosen layout hides its items and then
    // places those of the scan mode. setUIMode has to come first, since the set is picked by
    // mUIMode. The count matters only to the layouts before generation 1500.
    switch (mUIMode) {
    case 0:
        if (isVer1500Later())
            setHiddenForStandard_V15(scanMode);
        else
            setHiddenForStandard_V14(scanMode, count);
        break;
    case 1:
        if (isVer1500Later())
            setHiddenForAdvanced_V15(scanMode);
        else
            setHiddenForAdvanced_V14(scanMode, count);
        break;
    case 2: setHiddenForMultiScan(); break;
    default: break;
    }
    if (mToolbarView)
        if (ui::View* above = mToolbarView->getToolView()->superview()) above->setNeedsDisplay(true);
}

namespace {

// The array is taken by reference with its size, so changing the number of separators in the class
// stops this from compiling instead of leaving one visible.
void hideSeparators(const Toolbar::Separator (&horizontal)[5], const Toolbar::Separator& vertical) {
    for (const auto& s : horizontal) hide(s);
    hide(vertical);
}

// Whether the film-thumbnail rows keep their check buttons: not for a single frame unless the
// model keeps them then.
bool keepsFrameChecks(const ZEZ1800_UIScannerInfo* info, std::int32_t count) {
    // With a count of 1 the model decides, and without scanner info the answer is false. A count
    // of 0 counts as not single and gives true, as 2 does.
    return count != 1 || (info && info->enabledAllFrameCheckIfOneFrame());
}

}  // namespace

void Toolbar::setHiddenForStandard_V15(std::int32_t scanMode) {
    // Everything is hidden first and the row then shows what it names. This order lets a button of
    // the previous scan mode disappear without being listed here.
    hideBasic(basicSet());
    hideSeparators(mHorizontalSep, mVerticalSep1);
    const auto& sep = mHorizontalSep;
    Row row = kBasicRow;
    switch (scanMode) {
    case 0:
        // The thumbnail button and its separator come or go together. With them the button is at
        // 5, the separator at 47 and rotate left at 54; without them rotate left starts the row at
        // 5.
        if (mScannerInfo && mScannerInfo->platenThumbnail()) row.place({mPlatenThumbnailTBtnS, sep[0]});
        row.place({mLeftTBtnS, mRightTBtnS, sep[1], mAutoCropTBtnS, mSelectAllCropTBtnS, mDeleteCropTBtnS, sep[2],
                   mInfoTBtnS, mHelpTBtnS});
        break;
    case 1:
        row.place({mPlatenThumbnailTBtnS, sep[0], mLeftTBtnS, mRightTBtnS, sep[1], mCheckOnAllFrameTBtnS,
                   mCheckOffAllFrameTBtnS, mSelectAllFrameTBtnS, sep[2], mInfoTBtnS, mHelpTBtnS});
        break;
    case 2:
        row.place({mFilmThumbnailTBtnS, sep[0], mMirrorTBtnS, mLeftTBtnS, mRightTBtnS, sep[1], mSelectAllCropTBtnS,
                   mDeleteCropTBtnS, sep[2], mInfoTBtnS, mHelpTBtnS});
        break;
    case 3:
        row.place({mFilmThumbnailTBtnS, sep[0], mMirrorTBtnS, mLeftTBtnS, mRightTBtnS, sep[1], mCheckOnAllFrameTBtnS,
                   mCheckOffAllFrameTBtnS, mSelectAllFrameTBtnS, sep[2], mInfoTBtnS, mHelpTBtnS});
        break;
    case 4: row.place({mInfoTBtnS, mHelpTBtnS}); break;
    // A scan mode without a case ends with the whole set hidden.
    default: break;
    }
}

// Scan mode 1 has no case in this layout, so it leaves all buttons of the set and all separators
// hidden.
void Toolbar::setHiddenForStandard_V14(std::int32_t scanMode, std::int32_t count) {
    hideBasic(basicSet());
    hideSeparators(mHorizontalSep, mVerticalSep1);
    const auto& sep = mHorizontalSep;
    Row row = kBasicRow;
    switch (scanMode) {
    case 0:
        row.place({mAutoCropTBtnS, mDeleteCropTBtnS, sep[0], mLeftTBtnS, mRightTBtnS, sep[1], mInfoTBtnS, mHelpTBtnS});
        break;
    case 2:
        row.place({mFilmThumbnailTBtnS, sep[0], mDeleteCropTBtnS, sep[1], mMirrorTBtnS, mLeftTBtnS, mRightTBtnS, sep[2],
                   mInfoTBtnS, mHelpTBtnS});
        break;
    case 3:
        row.place({mFilmThumbnailTBtnS, sep[0], mMirrorTBtnS, mLeftTBtnS, mRightTBtnS, sep[1]});
        // The third separator belongs to the check buttons and goes with them. The items before
        // end at 187, so the information button lands at 278 when the checks are kept and at 187
        // when they are not.
        if (keepsFrameChecks(mScannerInfo.get(), count))
            row.place({mCheckOnAllFrameTBtnS, mCheckOffAllFrameTBtnS, sep[2]});
        row.place({mInfoTBtnS, mHelpTBtnS});
        break;
    case 4: row.place({mInfoTBtnS, mHelpTBtnS}); break;
    default: break;
    }
}

void Toolbar::setHiddenForAdvanced_V15(std::int32_t scanMode) {
    if (mToolbarView) {
        ui::Rect frame = mToolbarView->getToolViewRect();
        // Height is changed from the bottom so that the top edge stays. A view at y 100 with
        // height 55 goes to y 115 with height 40, and its top is 155 both times. Once it is 40
        // high, nothing moves.
        if (frame.size.height != 40) {
            frame.origin.y += frame.size.height - 40;
            frame.size.height = 40;
            mToolbarView->setToolViewRect(frame);
        }
    }
    hideAdvancedTools(advancedSet(), true);
    hideSeparators(mHorizontalSep, mVerticalSep1);
    const auto& sep = mHorizontalSep;
    Row row = kAdvanced15Row;
    // The separators are numbered by their place in the row, not by meaning, so sep[2] stands
    // between different groups in different scan modes. Those a mode does not use stay hidden from
    // the call above.
    switch (scanMode) {
    case 0:
        if (mScannerInfo && mScannerInfo->platenThumbnail()) row.place({mPlatenThumbnailTBtn, sep[0]});
        row.place({mClearPrevTBtn, sep[1], mCropTBtn, mHandTBtn, mZoomTBtn, sep[2], mLeftTBtn, mRightTBtn, sep[3],
                   mAutoCropTBtn, mSelectAllCropTBtn, mDeleteCropTBtn, sep[4], mInfoTBtn, mHelpTBtn});
        break;
    case 1:
        row.place({mPlatenThumbnailTBtn, sep[0], mClearPrevTBtn, sep[1], mLeftTBtn, mRightTBtn, sep[2],
                   mCheckOnAllFrameTBtn, mCheckOffAllFrameTBtn, mSelectAllFrameTBtn, sep[3], mInfoTBtn, mHelpTBtn});
        break;
    // This is the longest row: with every slot filled, 13 buttons and 5 separators run from 5 to
    // 550.
    case 2:
        row.place({mFilmThumbnailTBtn, sep[0], mClearPrevTBtn, sep[1], mCropTBtn, mHandTBtn, mZoomTBtn, sep[2],
                   mMirrorTBtn, mLeftTBtn, mRightTBtn, sep[3], mShowAllCropTBtn, mSelectAllCropTBtn, mDeleteCropTBtn,
                   sep[4], mInfoTBtn, mHelpTBtn});
        break;
    case 3:
        row.place({mFilmThumbnailTBtn, sep[0], mClearPrevTBtn, sep[1], mMirrorTBtn, mLeftTBtn, mRightTBtn, sep[2],
                   mCheckOnAllFrameTBtn, mCheckOffAllFrameTBtn, mSelectAllFrameTBtn, sep[3], mInfoTBtn, mHelpTBtn});
        break;
    case 4: row.place({mInfoTBtn, mHelpTBtn}); break;
    default: break;
    }
}

void Toolbar::setHiddenForAdvanced_V14(std::int32_t scanMode, std::int32_t count) {
    // 1. One row for the feeder, two otherwise. The two-row view is made 55 high with its top edge
    // kept: from the one-row view that is the 30 points more the row needs, and laying out again
    // never grows it further.
    if (mToolbarView) {
        ui::Rect frame = mToolbarView->getToolViewRect();
        if (scanMode == 4) {
            // Only a view of exactly 55 is shrunk, so repeating the feeder layout does not raise
            // it again. The top edge stays: y 70 and height 55 become y 100 and height 25, with
            // the top at 125.
            if (frame.size.height == 55) {
                frame.origin.y += 30;
                frame.size.height = 25;
                mToolbarView->setToolViewRect(frame);
            }
        } else if (frame.size.height != 55) {
            // From a one-row view at y 100 and height 25 this gives y 70 and height 55, so the top
            // remains at 125. The origin must be moved before the height is overwritten, as the
            // difference is taken from the old height.
            frame.origin.y -= 55 - frame.size.height;
            frame.size.height = 55;
            mToolbarView->setToolViewRect(frame);
        }
    }
    hideAdvancedTools(advancedSet(), false);
    hidePushButtons(advancedSet());
    hideSeparators(mHorizontalSep, mVerticalSep1);
    const auto& sep = mHorizontalSep;
    // 2. The top row.
    Row top = kAdvanced14TopRow;
    // The top row takes y 30 to 55 and the bottom row 0 to 25, which together with the line at 25
    // fills the height of 55. The feeder has no case here because its only row is placed further
    // down.
    switch (scanMode) {
    case 0:
        top.place({mClearPrevTBtn, sep[0], mCropTBtn, mHandTBtn, mZoomTBtn, sep[1], mLeftTBtn, mRightTBtn, sep[2],
                   mInfoTBtn, mHelpTBtn});
        break;
    case 2:
        top.place({mFilmThumbnailTBtn, mClearPrevTBtn, sep[0], mCropTBtn, mHandTBtn, mZoomTBtn, sep[1], mMirrorTBtn,
                   mLeftTBtn, mRightTBtn, sep[2], mInfoTBtn, mHelpTBtn});
        break;
    case 3:
        top.place({mFilmThumbnailTBtn, mClearPrevTBtn, sep[0], mMirrorTBtn, mLeftTBtn, mRightTBtn, sep[1]});
        // As in the basic layout, the separator follows the check buttons. The information button
        // is at 215 with them and moves up to 154 without them.
        if (keepsFrameChecks(mScannerInfo.get(), count))
            top.place({mCheckOnAllFrameTBtn, mCheckOffAllFrameTBtn, sep[2]});
        top.place({mInfoTBtn, mHelpTBtn});
        break;
    default: break;
    }
    // 3. The line between the rows.
    if ((scanMode == 0 || scanMode == 2 || scanMode == 3) && mVerticalSep1) {
        // For the feeder the line stays hidden, since hideSeparators has already run.
        mVerticalSep1->setHidden(false);
        mVerticalSep1->setOriginY(25);
    }
    // 4. The bottom row: tool buttons at fixed places, push buttons keep their y.
    const auto tool = [](const ToolButton& b, double x) {
        // Unlike in a Row, the place is fixed, so an empty slot leaves a gap and its neighbours do
        // not move up.
        if (!b) return;
        b->setToolBTRect(ui::Rect(x, 0, 25, 25));
        b->setHidden(false);
    };
    // The parameter is a plain base-class pointer so that push buttons of different classes can be
    // passed. Only x is set.
    const auto push = [](ZEZ1800_UI_Tool_PushButton* b, double x) {
        if (!b) return;
        b->setPushBTOriginX(x);
        b->setHidden(false);
    };
    switch (scanMode) {
    case 0:
        tool(mAutoCropTBtn, 5);
        tool(mDeleteCropTBtn, 32);
        push(mSelectAllCropPBtn.get(), 59);
        // The multi-crop button stands right after the select-all button, whose width is read at
        // layout time. A width of 80 puts it at 139, and with that button absent it takes the
        // place at 59.
        push(mMultiCropPBtn.get(), 59 + (mSelectAllCropPBtn ? mSelectAllCropPBtn->getPushBTRect().size.width : 0));
        break;
    case 2:
        tool(mDeleteCropTBtn, 5);
        tool(mShowAllCropTBtn, 32);
        push(mSelectAllCropPBtn.get(), 59);
        break;
    case 3: push(mSelectAllFramePBtn.get(), 5); break;
    // The feeder's buttons use the places of the bottom row, y 0 to 25, because the view has been
    // cut to 25 and a row at y 30 would lie outside it.
    case 4:
        // 5.
        tool(mInfoTBtn, 5);
        tool(mHelpTBtn, 32);
        break;
    default: break;
    }
}

// Both sets are hidden, since setUIMode hides only the view for this mode and leaves the buttons
// as the last tab had them.
void Toolbar::setHiddenForMultiScan() {
    hideBasic(basicSet());
    hideAdvancedTools(advancedSet(), true);
    hidePushButtons(advancedSet());
    hideSeparators(mHorizontalSep, mVerticalSep1);
}

// ---- Width, thumbnail state, tool states ----

void Toolbar::setToolViewWidth(double width) {
    // Without a view nothing happens, not even to the line. Otherwise only widths change, and the
    // line gets the same width so that it still spans the view.
    if (!mToolbarView) return;
    ui::Rect frame = mToolbarView->getToolViewRect();
    frame.size.width = width;
    mToolbarView->setToolViewRect(frame);
    if (mVerticalSep1) {
        ui::Rect line = mVerticalSep1->getRect();
        line.size.width = width;
        mVerticalSep1->setRect(line);
    }
}

// The width is read from the view, not stored, so it is 0 as long as there is no view.
double Toolbar::getToolViewWidth() const { return mToolbarView ? mToolbarView->getToolViewRect().size.width : 0; }

// The button is updated in both sets, so the two tabs agree whichever one is showing. The list
// holds pointers to the slots, and an empty slot is skipped.
void Toolbar::setThumbnailMode(bool thumbnail, bool filmMode) {
    for (const ThumbnailButton* b : {filmMode ? &mFilmThumbnailTBtnS : &mPlatenThumbnailTBtnS,
                                     filmMode ? &mFilmThumbnailTBtn : &mPlatenThumbnailTBtn})
        if (*b) (*b)->setThumbnailMode(thumbnail);
}

// Only one set is touched here, unlike in setThumbnailMode, and any uiMode other than 0 means the
// advanced one. The next setEnabledToolbar_scanMode can overwrite the state from its tables.
void Toolbar::setEnabledThumbnailButton(bool enabled, std::int32_t uiMode, bool filmMode) {
    const ThumbnailButton& b = uiMode == 0 ? (filmMode ? mFilmThumbnailTBtnS : mPlatenThumbnailTBtnS)
                                           : (filmMode ? mFilmThumbnailTBtn : mPlatenThumbnailTBtn);
    if (b) b->setEnabled(enabled);
}

// Crop, hand and zoom exist only in the advanced set, so no uiMode is needed. Each call sets one
// button; turning the other two off is up to the caller.
void Toolbar::setCropMode(bool on) {
    if (mCropTBtn) mCropTBtn->setOnState(on);
}

void Toolbar::setHandMode(bool on) {
    if (mHandTBtn) mHandTBtn->setOnState(on);
}

void Toolbar::setZoomMode(bool on) {
    if (mZoomTBtn) mZoomTBtn->setOnState(on);
}

void Toolbar::setMultiCropMode(bool on) {
    if (mMultiCropPBtn) mMultiCropPBtn->setState(on);
}
