/*
 * Asks, in a window that does not block, which of two exit choices to take, and reports the answer
 * by notification instead of a return value. createDialog builds the window once, showDialog
 * places it over its parent, and a click on OK posts the selected choice. The click and the
 * incoming poll notifications meet in mHandshake, which decides whether a click counts. The
 * observers capture the dialog by raw pointer, so closeDialog and the destructor remove them. A
 * shared pointer must own the dialog before createDialog, which hands it out as the window's
 * delegate.
 */
#include "ui/module/scantime/endwindows/close_select_dialog.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/application.h"
#include "platform/ui/box.h"
#include "platform/ui/button.h"
#include "platform/ui/cell.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/window_controller.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/scantime/endwindows/end_window_names.h"
#include "ui/module/scantime/messages/mes_format.h"

using namespace endwin;

namespace {

constexpr double kMinWidth = 450;
constexpr double kLineHeight = 17;
constexpr double kMarkInset = 2;

}  // namespace

// The poll observers exist from construction on, before there is a window; their handlers touch
// only mHandshake, so a poll may come that early.
ZEZ1800_CloseSelectDialog::ZEZ1800_CloseSelectDialog() {
    auto& center = ns::NotificationCenter::defaultCenter();
    center.addObserver(this, kCloseSelectMousedownEventPost, nullptr,
                       [this](const ns::Notification& n) { closeSelectMousedownEvent(n); });
    center.addObserver(this, kCloseSelectMousedownEventPost2, nullptr,
                       [this](const ns::Notification& n) { closeSelectMousedownEvent2(n); });
}

ZEZ1800_CloseSelectDialog::~ZEZ1800_CloseSelectDialog() {
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    // The window may be held elsewhere and outlive the dialog, so it must not keep the dialog as
    // its delegate.
    if (mWindow) mWindow->setDelegate(nullptr);
}

// The first call fixes the layout, and later calls return at once. Layout 1 is the newer form, any
// other value the older one. The radio part is built before the stacking because its size decides
// the width of the window.
void ZEZ1800_CloseSelectDialog::createDialog(std::int32_t layout) {
    if (mWindow) return;
    mWindow = std::make_shared<ZEZ1800_CloseSelectWindow>(ui::Rect(0, 0, kMinWidth, 400), ui::TitledWindowMask,
                                                          ui::BackingStoreBuffered, true);
    const Texts text(this);
    const std::string caption = text(kWindowCaption);
    setUpCloseSelectWindow(caption);
    createExitChoice(layout == 1, caption, text);
    stackControlsFromBottom(text);
    auto& center = ns::NotificationCenter::defaultCenter();
    // Registered last, when the window these handlers work on is complete.
    center.addObserver(this, kAppBecomeActiveFromMainPost, nullptr,
                       [this](const ns::Notification& n) { appBecomeActiveFromMain(n); });
    center.addObserver(this, kAppResignActiveFromMainPost, nullptr,
                       [this](const ns::Notification& n) { appResignActiveFromMain(n); });
}

// A notice-level window with the dialog as its delegate, and its controller.
void ZEZ1800_CloseSelectDialog::setUpCloseSelectWindow(const std::string& caption) {
    // The dialog still uses the window after it has been closed, so closing must not release it.
    mWindow->setReleasedWhenClosed(false);
    mWindow->setTitle(caption);
    mWindow->setLevel(kNoticeLevel);
    // Needs an owning shared pointer, so this cannot be done in the constructor.
    mWindow->setDelegate(std::static_pointer_cast<ui::WindowDelegate>(shared_from_this()));
    mWindowCtrl = std::make_shared<ui::WindowController>(mWindow);
}

// The radio part: the matrix and, in the newer layout, a line beside each row.
void ZEZ1800_CloseSelectDialog::createExitChoice(bool newer, const std::string& caption, const Texts& text) {
    // Created with an empty frame: the cells must exist and carry their titles before they can be
    // measured.
    mRadioBtn = std::make_shared<NoFocusRadioC1400>(
        ui::Rect(), ui::RadioModeMatrix,
        [] {
            auto cell = std::make_shared<ui::ButtonCell>();
            cell->setButtonType(ui::RadioButton);
            return cell;
        },
        2, 1);
    // Row 0 is closing, row 1 is not closing. selectAutoExit and selectedAutoExit depend on this
    // order.
    const char* titles[2] = {newer ? kRadioClose1400 : kRadioClose, newer ? kRadioNotClose1400 : kRadioNotClose};
    double widest = 0, heights[2] = {0, 0};
    for (int row = 0; row < 2; ++row) {
        ui::Cell* cell = mRadioBtn->cellAtRow(row, 0);
        cell->setTitle(text(titles[row]));
        const ui::Size s = cell->cellSize();
        // The toolkit draws the mark a point and a half inside the cell's edge.
        widest = std::max(widest, std::ceil(s.width) + kMarkInset);
        heights[row] = s.height;
    }
    // Each row has 10 points of spacing: two cells 18 high give 56, which matches two rows of 28.
    const double matrixHeight = heights[0] + 10 + heights[1] + 10;
    mRadioBtn->setCellSize(ui::Size{widest, std::max(heights[0], heights[1]) + 10});
    mRadioBtn->setFrame(ui::Rect(20, 0, widest, matrixHeight));
    double radioWidth = 20 + widest + 10;
    if (newer) {
        // The lines are table texts: the caption goes in through the formatter, never as a format.
        const std::vector<mes::Arg> args{caption};
        double longest = 0;
        // Both lines start at the same x because radioWidth is read here by reference and grows
        // only after the second line has been made.
        const auto line = [&](const char* key, double y) {
            const std::string s = mes::format(text(key), args);
            auto f = label<NoFocusTextFieldC1400>(ui::Rect(), s);
            // The natural width of the field: the text and the field's own insets.
            f->sizeToFit();
            const double w = std::ceil(f->frame().size.width);
            f->setFrame(ui::Rect(radioWidth, y, w, kLineHeight));
            longest = std::max(longest, w);
            return f;
        };
        // The first row is the upper one, so its text has the larger y: 25 for a cell 18 high,
        // against 6 for the second row.
        mRBSubStr1 = line(kRadioCloseTxt, heights[0] + 7);
        mRBSubStr2 = line(kRadioNotCloseTxt, 6);
        // With a widest cell of 80 the texts start at 20 + 80 + 10 = 110; a longest text of 200
        // makes the part 330 wide.
        radioWidth = std::floor(radioWidth + longest + 20);
    }
    mRadioBtnView = std::make_shared<NoFocusViewC1400>(ui::Rect(0, 0, radioWidth, matrixHeight));
    mRadioBtnView->addSubview(mRadioBtn);
    // Both fields are null in the older layout, which has the radio buttons alone.
    if (mRBSubStr1) mRadioBtnView->addSubview(mRBSubStr1);
    if (mRBSubStr2) mRadioBtnView->addSubview(mRBSubStr2);
}

// From the bottom up: OK, separator, explanation, check box, the radio part and the question; the
// window as wide as the radio part needs, at least the minimum.
void ZEZ1800_CloseSelectDialog::stackControlsFromBottom(const Texts& text) {
    const ui::Size radio = mRadioBtnView->frame().size;
    // A radio part 330 wide leaves the window at 450, with OK at x = 175; a wider part widens the
    // window and all that is stacked in it.
    const double W = std::max(radio.width, kMinWidth);
    mOkBtn = std::make_shared<NoFocusButtonC1400>(ui::Rect(std::floor((W - 100) / 2), 5, 100, 32));
    mOkBtn->setButtonType(ui::MomentaryPushInButton);
    mOkBtn->setBezelStyle(ui::RoundedBezelStyle);
    mOkBtn->setTitle(text(kOkTitle));
    // The dialog owns the button, so a strong pointer in its action would keep the dialog alive
    // for good.
    std::weak_ptr<ui::WindowDelegate> weak = weak_from_this();
    mOkBtn->setAction({"clickOkBtn", [weak](ui::Responder*) {
                           if (auto self = weak.lock())
                               static_cast<ZEZ1800_CloseSelectDialog*>(self.get())->clickOkBtn();
                       }});
    // From here y is the lower edge of the next control; each block adds its own height and gap,
    // so moving or resizing one shifts all those above it.
    double y = 5 + 32 + 5;
    mSeparator = std::make_shared<ui::Box>(ui::Rect(10, y, W - 20, ui::Box::kSeparatorThickness));
    mSeparator->setBoxType(ui::BoxSeparator);
    y += ui::Box::kSeparatorThickness + 5;
    const std::string explain = text(kScanEndExplain);
    mExplainTextF = label<NoFocusTextFieldC1400>(ui::Rect(), explain);
    // The 37 points are the left inset of 27 and a right margin of 10. The height must be measured
    // at the width the field really gets, or lines would be cut off.
    const double explainHeight = wrappedHeight(explain, mExplainTextF->font(), W - 37);
    mExplainTextF->setFrame(ui::Rect(27, y, W - 37, explainHeight));
    y += explainHeight;
    mCheckBox = std::make_shared<NoFocusButtonC1400>(ui::Rect(10, y, W - 20, 25));
    // The box has no action of its own: isChecked reads its state when asked.
    mCheckBox->setButtonType(ui::SwitchButton);
    mCheckBox->setTitle(text(kScanEndCheckAgain));
    mCheckBox->setState(0);
    y += 25 + 15;
    mRadioBtnView->setFrameOrigin(ui::Point{0, y});
    y += radio.height + 5;
    const std::string question = text(kScanEndQuestion);
    mTitleTextF = label<NoFocusTextFieldC1400>(ui::Rect(), question);
    const double questionHeight = wrappedHeight(question, mTitleTextF->font(), W - 20);
    mTitleTextF->setFrame(ui::Rect(10, y, W - 20, questionHeight));
    y += questionHeight + 10;
    ui::View* content = mWindow->contentView();
    for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
             mTitleTextF, mRadioBtnView, mCheckBox, mExplainTextF, mSeparator, mOkBtn})
        content->addSubview(v);
    // y now includes the question and 10 points above it, so it is the height of the content.
    mWindow->setContentSize(ui::Size{W, y});
}

// Any value other than 0 selects closing. Before createDialog there is no matrix and the call has
// no effect.
void ZEZ1800_CloseSelectDialog::selectAutoExit(std::int32_t exit) {
    if (mRadioBtn) mRadioBtn->selectCellAtRow(exit != 0 ? 0 : 1, 0);
}

// Gives 0 as well when there is no matrix or no row is selected.
std::int32_t ZEZ1800_CloseSelectDialog::selectedAutoExit() const {
    return mRadioBtn && mRadioBtn->selectedRow() == 0 ? 1 : 0;
}

bool ZEZ1800_CloseSelectDialog::isChecked() const { return mCheckBox && mCheckBox->state() == 1; }

void ZEZ1800_CloseSelectDialog::showDialog(const std::shared_ptr<ui::Window>& parent) {
    // Stored before the early return, so a call for a visible window still changes the parent it
    // is kept above, without moving it.
    mParentWindow = parent;
    if (!mWindow || mWindow->isVisible()) return;
    const ui::Rect parentFrame = parent ? parent->frame() : ui::Rect();
    // Centred on the parent, or without one on what centredOn picks for null, and then fitted to
    // the screen.
    const ui::Rect frame = onScreen(centredOn(mWindow->frame(), parent ? &parentFrame : nullptr), mWindow->minSize());
    mWindow->setFrame(frame, false);
    mOkBtn->setKeyEquivalent("\r");
    mWindowCtrl->showWindow(nullptr);
    // The window becomes key only if the application is already active; otherwise it is shown and
    // the request below calls for the user.
    if (ui::App().isActive()) mWindow->makeKeyAndOrderFront();
    ui::App().requestUserAttention(ui::CriticalRequest);
}

void ZEZ1800_CloseSelectDialog::clickOkBtn() {
    // A click the handshake refuses has no effect: nothing is posted and the window goes on taking
    // events.
    if (!mHandshake.click()) return;
    // Set before posting, because observers can run inside the post and the window should take no
    // further input by then.
    if (mWindow) mWindow->setStopEvent(true);
    cf::Dictionary info;
    info.set(kExit, selectedAutoExit());
    // The sender is mUIMObject when it is set, otherwise the dialog itself; observers that filter
    // by sender depend on this.
    ns::NotificationCenter::defaultCenter().post(kCloseSelectClickButtonPost, mUIMObject ? mUIMObject : this, info);
}

// Differs from the second handler only in the flag given to statusOfPoll; both feed the same
// handshake.
void ZEZ1800_CloseSelectDialog::closeSelectMousedownEvent(const ns::Notification& n) {
    mHandshake.poll(statusOfPoll(n, true));
}

void ZEZ1800_CloseSelectDialog::closeSelectMousedownEvent2(const ns::Notification& n) {
    mHandshake.poll(statusOfPoll(n, false));
}

void ZEZ1800_CloseSelectDialog::closeDialog() {
    if (mWindow) {
        mWindow->setStopEvent(true);
        if (mWindow->isVisible()) {
            // Input still queued is dropped before the window closes, so that it cannot be
            // delivered afterwards. A hidden window skips both steps.
            ui::App().discardEventsMatchingMask(ui::AnyEventMask);
            mWindowCtrl->close();
        }
    }
    // Removes the poll observers of the constructor too, so the dialog hears nothing more after
    // this.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void ZEZ1800_CloseSelectDialog::appBecomeActiveFromMain(const ns::Notification&) {
    // The parent is held weakly; if it is gone, null is passed on.
    if (mWindow) applicationBecameActive(*mWindow, mParentWindow.lock().get(), kCloseSelectAboveParent);
}

void ZEZ1800_CloseSelectDialog::appResignActiveFromMain(const ns::Notification&) {
    if (mWindow) applicationResigned(*mWindow);
}

// Restores the order above the parent on each update, since other windows may have changed it in
// between.
void ZEZ1800_CloseSelectDialog::windowDidUpdate(ui::Window* w) {
    if (w) keepAboveParent(*w, mParentWindow.lock().get(), kCloseSelectAboveParent);
}

void ZEZ1800_CloseSelectDialog::windowDidBecomeKey(ui::Window* w) { windowDidUpdate(w); }
