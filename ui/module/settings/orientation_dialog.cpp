/*
 * Builds the dialog for the scanner's generation, then fits it to the current codes when it is
 * shown. createOrientationDialog picks a layout and build creates the window, both radio groups
 * and four binding pictures, two for each direction; showOrientationDialog selects the cells,
 * greys or hides the binding group and places the window. Radio clicks write straight to
 * mDirection and mBinding, while the OK and Cancel handlers differ only in the mOkClose value they
 * leave before posting. The scanner info has to be set before creation, because the layout,
 * captions and picture names are fixed there.
 */
#include "ui/module/settings/orientation_dialog.h"

#include "platform/ns/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/color.h"
#include "platform/ui/image_file.h"
#include "ui/controls/display_manager.h"
#include "ui/module/base/uim_bundle.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/views/widgets/widget_support.h"

namespace {

// Used twice: build sets it on the new window and the delegate below restores it if something
// changes it.
constexpr int kLevel = 11;
// Height taken out of the window when the binding group is hidden. It equals the height of the
// binding view in the 1400 and 1500 layouts; the 1600 view is taller, yet the same drop applies.
constexpr double kBindingDrop = 150;

// Holds the window at its level through its own callbacks; it has no state, so it needs no link
// back to the dialog.
class LevelWhileVisible final : public ui::WindowDelegate {
public:
    void windowDidBecomeKey(ui::Window* w) override { keep(w); }
    void windowDidUpdate(ui::Window* w) override { keep(w); }

private:
    static void keep(ui::Window* w) {
        // A hidden window is left alone, and comparing first avoids setting the level again on
        // each update when it is already right.
        if (w && w->isVisible() && w->level() != kLevel) w->setLevel(kLevel);
    }
};

std::shared_ptr<ui::TextField> heading(const ui::Rect& frame, const std::string& text) {
    auto f = std::make_shared<ui::TextField>(frame);
    zez1800::widgets::makePlainLabel(*f);
    f->setStringValue(text);
    return f;
}

std::shared_ptr<ui::Box> separator(const ui::Rect& frame) {
    auto s = std::make_shared<ui::Box>(frame);
    s->setBoxType(ui::BoxSeparator);
    return s;
}

// A radio group of rows x columns radio cells.
std::shared_ptr<NoFocusRadioC1400> radioGroup(const ui::Rect& frame, int rows, int columns) {
    // The factory makes a new cell on each call, so every cell can have its own title, state and
    // tool tip.
    auto m = std::make_shared<NoFocusRadioC1400>(
        frame, ui::RadioModeMatrix,
        [] {
            auto cell = std::make_shared<ui::ButtonCell>();
            cell->setButtonType(ui::RadioButton);
            return cell;
        },
        rows, columns);
    // Cells divide the frame evenly: 120 x 100 with two rows and one column gives cells of 120 x
    // 50, and 300 x 40 with one row and two columns gives 150 x 40.
    m->setCellSize(ui::Size{frame.size.width / columns, frame.size.height / rows});
    return m;
}

// The grey variant of a binding picture: "_G" before the type.
std::string greyed(const std::string& name) {
    // Searching from the end finds the type even if the name holds other dots: "FEEDER_LR.tiff"
    // becomes "FEEDER_LR_G.tiff". A name without a dot just gets "_G" at its end.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name + "_G" : name.substr(0, dot) + "_G" + name.substr(dot);
}

}  // namespace

// Only stores the codes and flags and prepares the texts; no window exists until
// createOrientationDialog runs.
ZEZ1800_OrientationDialog::ZEZ1800_OrientationDialog(std::int32_t direction, std::int32_t binding, bool visibleBinding,
                                                     bool enabledBinding)
    : mVisibleBinding(visibleBinding), mEnabledBinding(enabledBinding), mDirection(direction), mBinding(binding),
      mTexts(std::make_unique<endwin::Texts>(this)) {}

ZEZ1800_OrientationDialog::~ZEZ1800_OrientationDialog() {
    if (mWindow) {
        // The delegate is detached before the window is ordered out, so hiding it during
        // destruction does not call back into a delegate that is about to go.
        mWindow->setDelegate(nullptr);
        mWindow->setCloseFlg(true);
        if (mWindow->isVisible()) mWindow->orderOut();
    }
}

// Without scanner info both checks answer false, so a dialog that was given none takes the 1400
// layout with the older caption, heading and tool tips.
bool ZEZ1800_OrientationDialog::ver1400() const { return mScannerInfo && mScannerInfo->isVer1400Later(); }
bool ZEZ1800_OrientationDialog::ver1500() const { return mScannerInfo && mScannerInfo->isVer1500Later(); }

// Makes a picture view, adds it to the parent and returns it with its name. The name is kept even
// when no image could be loaded, so it tells what was asked for, not what is on view.
ZEZ1800_OrientationDialog::Picture ZEZ1800_OrientationDialog::picture(ui::View* parent, const ui::Rect& frame,
                                                                      const std::string& name, bool scaled) {
    Picture p{std::make_shared<NoFocusImageViewC1400>(frame), name};
    p.view->setImageAlignment(ui::ImageAlignCenter);
    p.view->setImageScaling(scaled ? ui::ImageScaleProportionallyUpOrDown : ui::ImageScaleNone);
    // A missing picture leaves the view empty.
    if (const auto bundle = uim::frameworkBundle()) p.view->setImage(ui::imageNamed(*bundle, name));
    parent->addSubview(p.view);
    return p;
}

// The newest generation is tested first because the flags mean "this version or later": a 1600
// scanner can also answer yes for 1500, and the reverse order would give it the 1500 layout.
void ZEZ1800_OrientationDialog::createOrientationDialog() {
    if (mScannerInfo && mScannerInfo->isVer1600Later())
        createOrientationDialog_V1600();
    else if (ver1500())
        createOrientationDialog_V1500();
    else
        createOrientationDialog_V1400();
    // Tool tips are attached to cells, so the radio groups must already be built.
    setToolTips();
}

// Creates all views for one layout but selects nothing and does not show the window; that is left
// to showOrientationDialog, which relies on every binding picture made here.
void ZEZ1800_OrientationDialog::build(Layout layout) {
    const endwin::Texts& text = *mTexts;
    mWindow = std::make_shared<ZEZ1800_OrientationDlgWindow>(ui::Rect(400, 200, 400, 370), ui::TitledWindowMask,
                                                             ui::BackingStoreBuffered, true);
    // The window is held by shared pointers, so closing it must not release it as well; the
    // destructor still uses it.
    mWindow->setReleasedWhenClosed(false);
    // The older caption needs both the 1400 layout and an unset 1400 flag. The 1500 and 1600
    // layouts take the newer caption whatever that flag says.
    mWindow->setTitle(text(layout == Layout::V1400 && !ver1400() ? "ADFDLG_CAPTION" : "ADFDLG_CAPTION_1400"));
    mWindow->setLevel(kLevel);
    // The member keeps a reference of its own, so the delegate lives until the dialog goes.
    mWindowDelegate = std::make_shared<LevelWhileVisible>();
    mWindow->setDelegate(mWindowDelegate);
    mController = std::make_shared<ui::WindowController>(mWindow);
    ui::View* content = mWindow->contentView();

    // The orientation group.
    mDirectionView = std::make_shared<NoFocusViewC1400>(ui::Rect(0, 205, 400, 190));
    // The heading follows a different rule from the caption: only the 1600 layout forces the newer
    // text, so a 1500 layout without the 1400 flag has the newer caption over the older heading.
    const bool headingFor1400 = layout == Layout::V1600 || ver1400();
    mDirectionTitle = heading(ui::Rect(20, 120, 300, 25), text(headingFor1400 ? "ADFDLG_TXT_1400" : "ADFDLG_TXT"));
    mDirectionView->addSubview(mDirectionTitle);
    // Only this layout has the large picture that changes with the direction. In the others
    // mDirectionImage.view stays null and both names stay empty, which setDirectionImage checks
    // for.
    if (layout == Layout::V1400) {
        mTopName = "AdfOperationTop.tif";
        mLeftName = "AdfOperationLeft.tif";
        mDirectionImage = picture(mDirectionView.get(), ui::Rect(50, 30, 90, 70), mTopName, true);
        mTopTitleImage = picture(mDirectionView.get(), ui::Rect(220, 85, 30, 20), "AdfFromTop.tif", true);
        mLeftTitleImage = picture(mDirectionView.get(), ui::Rect(220, 35, 30, 20), "AdfFromLeft.tif", true);
    } else {
        mTopTitleImage = picture(mDirectionView.get(), ui::Rect(75, 80, 60, 40), "FEEDER_L_UPPER.tiff", true);
        mLeftTitleImage = picture(mDirectionView.get(), ui::Rect(75, 30, 60, 40), "FEEDER_L_LEFT.tiff", true);
    }
    const ui::Rect radioFrame = layout == Layout::V1400   ? ui::Rect(265, 20, 120, 100)
                                : layout == Layout::V1500 ? ui::Rect(160, 23, 120, 100)
                                                          : ui::Rect(160, 23, 220, 100);
    // The row number is the direction code: row 0 is top and row 1 is left. Reordering the rows
    // would change what getDirection returns.
    mDirectionRadioBtn = radioGroup(radioFrame, 2, 1);
    mDirectionRadioBtn->cellAtRow(0, 0)->setTitle(text("ADFDLG_RADIO_TOP"));
    mDirectionRadioBtn->cellAtRow(1, 0)->setTitle(text("ADFDLG_RADIO_LEFT"));
    // The action holds a bare pointer to the dialog, so the dialog must outlive any click on the
    // group.
    mDirectionRadioBtn->setAction({"directionRadioClick", [this](ui::Responder*) { directionRadioClick(); }});
    mDirectionView->addSubview(mDirectionRadioBtn);
    mSeparator = separator(ui::Rect(10, 0, 380, 5));
    mDirectionView->addSubview(mSeparator);
    content->addSubview(mDirectionView);

    // The binding group.
    mBindView = std::make_shared<NoFocusViewC1400>(layout == Layout::V1600 ? ui::Rect(0, 45, 400, 190)
                                                                           : ui::Rect(0, 45, 400, 150));
    mBindTitle = heading(ui::Rect(20, 115, 300, 25), text("ADFDLG_TXT_BIND"));
    mBindView->addSubview(mBindTitle);
    // The 1600 layout stacks the two binding choices, the others set them side by side. Code that
    // later reads or selects a cell works out which from the row and column counts.
    const bool oneColumn = layout == Layout::V1600;
    const ui::Rect bindFrame = oneColumn ? ui::Rect(160, 20, 220, 100) : ui::Rect(80, 20, 300, 40);
    mBindRadioBtn = radioGroup(bindFrame, oneColumn ? 2 : 1, oneColumn ? 1 : 2);
    mBindRadioBtn->cellAtRow(0, 0)->setTitle(text("ADFDLG_RADIO_LONG"));
    (oneColumn ? mBindRadioBtn->cellAtRow(1, 0) : mBindRadioBtn->cellAtRow(0, 1))->setTitle(text("ADFDLG_RADIO_SHORT"));
    mBindRadioBtn->setAction({"bindingRadioClick", [this](ui::Responder*) { bindingRadioClick(); }});
    mBindView->addSubview(mBindRadioBtn);

    const bool revised = mScannerInfo && mScannerInfo->isRevisedADFOrientation();
    // Greying by picture name is decided here, once, from the constructor's flags. The 1400 layout
    // keeps its plain names and has its picture views disabled in showOrientationDialog instead.
    const bool grey = layout != Layout::V1400 && !(mVisibleBinding && mEnabledBinding);
    auto bind = [&](const ui::Rect& frame, const std::string& name) {
        return picture(mBindView.get(), frame, grey ? greyed(name) : name, false);
    };
    if (layout == Layout::V1400) {
        mTopLong = bind(ui::Rect(100, 70, 34, 25), "AdfBindLong.tif");
        // Without the revised set, the left pictures are the top ones exchanged:
        // "AdfBindShort.tif" stands for the long edge with direction left and for the short edge
        // with direction top. Each position keeps the frame that suits its picture, since these
        // are drawn unscaled.
        mLeftLong = revised ? bind(ui::Rect(100, 65, 34, 35), "FEEDER_UL_R.tif")
                            : bind(ui::Rect(100, 60, 19, 44), "AdfBindShort.tif");
        mTopShort = bind(ui::Rect(250, 60, 19, 44), "AdfBindShort.tif");
        mLeftShort = revised ? bind(ui::Rect(240, 65, 45, 25), "FEEDER_LR_R.tif")
                             : bind(ui::Rect(240, 70, 34, 25), "AdfBindLong.tif");
    } else if (layout == Layout::V1500) {
        mTopLong = bind(ui::Rect(100, 70, 34, 25), "FEEDER_LR.tiff");
        mLeftLong = revised ? bind(ui::Rect(100, 65, 34, 35), "FEEDER_UL_R.tiff")
                            : bind(ui::Rect(100, 60, 19, 44), "FEEDER_UL.tiff");
        mTopShort = bind(ui::Rect(250, 60, 19, 44), "FEEDER_UL.tiff");
        mLeftShort = revised ? bind(ui::Rect(240, 65, 45, 25), "FEEDER_LR_R.tiff")
                             : bind(ui::Rect(240, 70, 34, 25), "FEEDER_LR.tiff");
    } else {
        // This layout uses the "_R" pictures for direction left whether or not the scanner reports
        // the revised orientation.
        mTopLong = bind(ui::Rect(89, 85, 34, 25), "FEEDER_LR.tiff");
        mLeftLong = bind(ui::Rect(89, 80, 34, 35), "FEEDER_UL_R.tiff");
        mTopShort = bind(ui::Rect(96, 25, 19, 44), "FEEDER_UL.tiff");
        mLeftShort = bind(ui::Rect(85, 35, 45, 25), "FEEDER_LR_R.tiff");
    }
    mSeparator2 = separator(ui::Rect(10, 0, 380, 5));
    mBindView->addSubview(mSeparator2);
    content->addSubview(mBindView);

    // Runs only inside build, so it may capture locals by reference. The action it stores runs
    // later and therefore copies the dialog pointer and the member function.
    auto button = [&](const ui::Rect& frame, const char* key, const char* action,
                      void (ZEZ1800_OrientationDialog::*fn)()) {
        auto b = std::make_shared<NoFocusButtonC1400>(frame);
        b->setButtonType(ui::MomentaryPushInButton);
        b->setBezelStyle(ui::RoundedBezelStyle);
        b->setTitle(text(key));
        b->setAction({action, [this, fn](ui::Responder*) { (this->*fn)(); }});
        content->addSubview(b);
        return b;
    };
    mOkBtn =
        button(ui::Rect(280, 7, 120, 32), "PREF_BTN_OK", "okButtonClick", &ZEZ1800_OrientationDialog::okButtonClick);
    mCancelBtn = button(ui::Rect(160, 7, 120, 32), "CANCEL_BTN", "cancelButtonClick",
                        &ZEZ1800_OrientationDialog::cancelButtonClick);
}

void ZEZ1800_OrientationDialog::setToolTips() {
    const endwin::Texts& text = *mTexts;
    const char* table = namedlist::kToolTipsTable;
    // Direction tips follow the 1400 flag alone, not the layout, so a 1600 layout without that
    // flag gets the older tips.
    mDirectionRadioBtn->setToolTipForCell(text(ver1400() ? "TT_ADFDLG_RADIO_TOP_1400" : "TT_ADFDLG_RADIO_TOP", table),
                                          mDirectionRadioBtn->cellAtRow(0, 0));
    mDirectionRadioBtn->setToolTipForCell(text(ver1400() ? "TT_ADFDLG_RADIO_LEFT_1400" : "TT_ADFDLG_RADIO_LEFT", table),
                                          mDirectionRadioBtn->cellAtRow(1, 0));
    mBindRadioBtn->setToolTipForCell(text("TT_ADFDLG_RADIO_LONG", table), mBindRadioBtn->cellAtRow(0, 0));
    // The second choice is at column 1 in a one-row group and at row 1 in a stacked one.
    ui::Cell* second =
        mBindRadioBtn->numberOfRows() == 1 ? mBindRadioBtn->cellAtRow(0, 1) : mBindRadioBtn->cellAtRow(1, 0);
    mBindRadioBtn->setToolTipForCell(text("TT_ADFDLG_RADIO_SHORT", table), second);
}

// Brings the controls in line with the stored codes, then places and shows the window. Does
// nothing before createOrientationDialog.
void ZEZ1800_OrientationDialog::showOrientationDialog(const ui::Window* parent) {
    if (!mWindow) return;
    // Cleared on each show, so that an OK from an earlier showing is not read as the answer to
    // this one.
    mOkClose = false;
    mWindow->setDefaultButtonCell(mOkBtn->buttonCell());
    // Code 0 selects the top row and any other value the left row; the stored code itself changes
    // only on a click.
    mDirectionRadioBtn->selectCellAtRow(mDirection == 0 ? 0 : 1, 0);
    setDirectionImage(mDirection);
    const bool oneRow = mBindRadioBtn->numberOfRows() == 1 && mBindRadioBtn->numberOfColumns() == 2;
    const int cell = mBinding == 0 ? 0 : 1;
    if (oneRow)
        mBindRadioBtn->selectCellAtRow(0, cell);
    else
        mBindRadioBtn->selectCellAtRow(cell, 0);
    if (mVisibleBinding && !mEnabledBinding) {
        mBindTitle->setTextColor(ui::Color::disabledControlTextColor());
        // From 1500 on the pictures already have their grey variants from build, so their views
        // stay enabled and are not dimmed a second time.
        if (!ver1500())
            for (const Picture* p : {&mTopLong, &mLeftLong, &mTopShort, &mLeftShort}) p->view->setEnabled(false);
        mBindRadioBtn->setEnabled(false);
        // The cells draw themselves: each one greys with the group.
        for (int r = 0; r < mBindRadioBtn->numberOfRows(); ++r)
            for (int c = 0; c < mBindRadioBtn->numberOfColumns(); ++c)
                if (ui::Cell* cell = mBindRadioBtn->cellAtRow(r, c)) cell->setEnabled(false);
    }
    if (!mVisibleBinding) {
        mBindView->setHidden(true);
        ui::Rect f = mDirectionView->frame();
        // The origin is at the bottom, so moving down means subtracting: the direction view goes
        // from 205 to 55 while the content height goes from 370 to 220. The buttons at the bottom
        // keep their place.
        f.origin.y -= kBindingDrop;
        mDirectionView->setFrame(f);
        const ui::Rect c = mWindow->contentView()->frame();
        mWindow->setContentSize(ui::Size{c.size.width, c.size.height - kBindingDrop});
    }
    // Read after the possible shrink, so that centring uses the final height.
    ui::Rect frame = mWindow->frame();
    if (parent) {
        const ui::Rect p = parent->frame();
        // A parent at x 200 with width 800 puts a window 400 wide at 200 + (800 - 400) / 2 = 400.
        // Without a parent the window's present frame goes on to the adjustment.
        frame.origin.x = p.origin.x + (p.size.width - frame.size.width) / 2;
        frame.origin.y = p.origin.y + (p.size.height - frame.size.height) / 2;
    }
    frame = CUIM_DisplayManagerC1400().getAdjustmentWindowFrame(frame.size, frame);
    mWindow->setFrame(frame, false);
    mController->showWindow(nullptr);
    mWindow->display();
}

void ZEZ1800_OrientationDialog::closeOrientationDialog() {
    if (!mWindow) return;
    mWindow->setCloseFlg(true);
    mController->close();
}

// Shows the pair of binding pictures for this direction and hides the other, without touching
// mDirection. Needs the views from build, since the four binding views are used unchecked.
void ZEZ1800_OrientationDialog::setDirectionImage(std::int32_t direction) {
    const bool top = direction == 0;
    if (mDirectionImage.view) {
        mDirectionImage.name = top ? mTopName : mLeftName;
        if (const auto bundle = uim::frameworkBundle())
            mDirectionImage.view->setImage(ui::imageNamed(*bundle, mDirectionImage.name));
    }
    mTopLong.view->setHidden(!top);
    mTopShort.view->setHidden(!top);
    mLeftLong.view->setHidden(top);
    mLeftShort.view->setHidden(top);
}

// The code is overwritten at once and no earlier value is kept, which is why Cancel cannot bring
// it back.
void ZEZ1800_OrientationDialog::directionRadioClick() {
    mDirection = mDirectionRadioBtn->selectedRow();
    setDirectionImage(mDirection);
}

void ZEZ1800_OrientationDialog::bindingRadioClick() {
    const int rows = mBindRadioBtn->numberOfRows(), columns = mBindRadioBtn->numberOfColumns();
    // Only the two shapes that build makes are read; with any other shape mBinding would keep its
    // value.
    if (rows == 1 && columns == 2)
        mBinding = mBindRadioBtn->selectedColumn();
    else if (rows == 2 && columns == 1)
        mBinding = mBindRadioBtn->selectedRow();
}

void ZEZ1800_OrientationDialog::okButtonClick() {
    // Set before the post, so that an observer called during it already reads the right answer.
    // The window stays open here; closeOrientationDialog is a separate step.
    mOkClose = true;
    ns::NotificationCenter::defaultCenter().post(kOrientationDialogClosePost, this);
}

void ZEZ1800_OrientationDialog::cancelButtonClick() {
    mOkClose = false;
    ns::NotificationCenter::defaultCenter().post(kOrientationDialogClosePost, this);
}
