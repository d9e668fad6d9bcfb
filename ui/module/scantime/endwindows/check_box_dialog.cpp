/*
 * Builds the notices and runs them modally. A builder creates the window with a provisional
 * height, places its controls from the bottom up, measures the message and only then fixes the
 * final content height. Running a notice goes through runNotice, which centres it, blocks in the
 * modal loop until a button stops that loop with its code, and then sets mCloseFlg and closes the
 * window. That flag is shared by the event entry and the click handlers, which ignore input once
 * it is set, so an instance serves one run. The check box is copied into mChecked on its clicks,
 * so the answer can be read after the window has closed.
 */
#include "ui/module/scantime/endwindows/check_box_dialog.h"

#include <cmath>
#include <functional>

#include "platform/ui/application.h"
#include "platform/ui/box.h"
#include "platform/ui/button.h"
#include "platform/ui/icon_provider.h"
#include "platform/ui/image_file.h"
#include "platform/ui/text_metrics.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/uim_bundle.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/endwindows/end_window_names.h"
#include "ui/module/scantime/endwindows/end_window_support.h"
#include "ui/module/scantime/messages/mes_format.h"

namespace endwin {

namespace {

constexpr const char* kReturn = "\r";
// Used with kRowsMargin by the table form only: a message of three rows gets 3 * 23 + 10 = 79
// points.
constexpr double kRowHeight = 23;
constexpr double kRowsMargin = 10;
// Lower edge of the message; the check box below ends at 50 + 25 = 75, which leaves a gap of 10.
constexpr double kTextY = 85;

// Puts the notice back on its level whenever it becomes key or updates.
class NoticeDelegate final : public ui::WindowDelegate {
public:
    // The question passes true and is left alone while hidden; the book notice passes false and is
    // put back on its level even then.
    explicit NoticeDelegate(bool onlyWhileVisible) : mOnlyWhileVisible(onlyWhileVisible) {}
    void windowDidBecomeKey(ui::Window* w) override { keep(w); }
    void windowDidUpdate(ui::Window* w) override { keep(w); }

private:
    void keep(ui::Window* w) const {
        if (!w || (mOnlyWhileVisible && !w->isVisible())) return;
        // The level is written only when it differs, so the frequent update calls normally change
        // nothing.
        if (w->level() != kNoticeLevel) w->setLevel(kNoticeLevel);
    }
    bool mOnlyWhileVisible;
};

// The cast shares ownership with the pointer keepAlive returns, so the weak pointer expires with
// that owner. The cast is unchecked: T must really be the object's type or a base of it.
template <class T>
std::weak_ptr<T> weakOf(T* self) {
    return std::static_pointer_cast<T>(self->keepAlive());
}

std::shared_ptr<ui::Button> makeNoticeButton(bool noFocus, const ui::Rect& frame) {
    if (noFocus) return std::make_shared<NoFocusButtonC1400>(frame);
    return std::make_shared<ui::Button>(frame);
}

// The check box, the separator and the buttons' common parts.
void addCheckBox(ui::Window& w, std::shared_ptr<ui::Button>& box, bool noFocus, const ui::Rect& frame,
                 const std::string& title, std::function<void()> clicked) {
    // Stored in the caller's member first, so the box is reachable through the window before its
    // action can fire.
    box = makeNoticeButton(noFocus, frame);
    box->setButtonType(ui::SwitchButton);
    box->setTitle(title);
    box->setState(0);
    // The window owns the box and the box owns this closure, so callers hand in a callable that
    // holds the window weakly; a strong pointer would form a cycle and keep both alive.
    box->setAction({"clickCheckBox", [clicked = std::move(clicked)](ui::Responder*) { clicked(); }});
    w.contentView()->addSubview(box);
}

std::shared_ptr<ui::Box> addSeparator(ui::View* content, const ui::Rect& frame) {
    auto s = std::make_shared<ui::Box>(frame);
    s->setBoxType(ui::BoxSeparator);
    content->addSubview(s);
    return s;
}

}  // namespace

// Walks the text line by line and measures each line unwrapped. "a\r\nb\n" gives 3 rows: "a", "b"
// and the empty line after the last line end.
int tableTextRows(std::string_view text, const ui::Font& font, double fieldWidth) {
    if (text.empty() || fieldWidth <= 0) return 0;
    ui::TextMetrics& metrics = ui::TextMetrics::shared();
    int rows = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find_first_of("\r\n", start);
        const std::string_view line =
            text.substr(start, end == std::string_view::npos ? text.size() - start : end - start);
        const double w = metrics.width(std::string(line), font);
        rows += std::max(1, static_cast<int>(std::floor(w / fieldWidth)));
        if (end == std::string_view::npos) break;
        // "\r\n" is one line end.
        if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return rows;
}

NoticeWindow::NoticeWindow(const ui::Rect& content)
    : ui::Window(content, ui::TitledWindowMask, ui::BackingStoreBuffered, true) {}

NoticeWindow::~NoticeWindow() = default;

// After the run, queued or late input must not change the answer the caller is about to read, so
// events stop here before they reach a control.
void NoticeWindow::sendEvent(const ui::Event& e) {
    if (mCloseFlg) return;
    ui::Window::sendEvent(e);
}

void NoticeWindow::setUp(const void* textSender, bool levelOnlyWhileVisible) {
    const Texts text(textSender);
    // The window is owned by shared pointers and is still read after close(), so closing must not
    // release it.
    setReleasedWhenClosed(false);
    setTitle(text(kWindowCaption));
    setLevel(kNoticeLevel);
    // The member keeps the delegate alive for as long as the window has it.
    mDelegate = std::make_shared<NoticeDelegate>(levelOnlyWhileVisible);
    setDelegate(mDelegate);
}

// The code is both the result of the run and the choice of action name: 1 is OK, any other value
// is Cancel. mNoFocusControls has to be set before this call, since it picks the button's class.
std::shared_ptr<ui::Button> NoticeWindow::makeButton(const ui::Rect& frame, const std::string& title, int code) {
    auto b = makeNoticeButton(mNoFocusControls, frame);
    b->setButtonType(ui::MomentaryPushInButton);
    b->setBezelStyle(ui::RoundedBezelStyle);
    b->setTitle(title);
    // Captured weakly because the window holds the button; a click after the window is gone then
    // does nothing.
    std::weak_ptr<NoticeWindow> weak = weakOf(this);
    b->setAction({code == 1 ? "clickOkBtn" : "clickCancelBtn", [weak, code](ui::Responder*) {
                      if (auto self = weak.lock()) {
                          if (!self->mCloseFlg) ui::App().stopModalWithCode(code);
                      }
                  }});
    contentView()->addSubview(b);
    return b;
}

int NoticeWindow::runNotice() {
    // Built at the origin; a question belongs where the eye is, not in the screen's corner.
    center();
    const int code = ui::App().runModalForWindow(this);
    // Set before close(), so that events arriving while the window closes are already ignored.
    mCloseFlg = true;
    close();
    return code;
}

// The switch has already toggled when its action runs, so the first click stores true and the
// second false.
void NoticeWindow::clickCheckBox() {
    if (mCheckBox) mChecked = mCheckBox->state() == 1;
}

}  // namespace endwin

using namespace endwin;

// ---- ZEZ1800_BookCorrectDialog ----

std::shared_ptr<ZEZ1800_BookCorrectDialog> ZEZ1800_BookCorrectDialog::initWithSetting(
    const ZEZ1800_UIScannerInfo* info) {
    // The height of 200 is a placeholder; setContentSize replaces it once the message has been
    // measured.
    auto w = std::make_shared<ZEZ1800_BookCorrectDialog>(ui::Rect(0, 0, 360, 200));
    // Must come before makeButton, which reads the flag.
    w->mNoFocusControls = true;
    w->setUp(w.get(), false);
    const Texts text(w.get());
    ui::View* content = w->contentView();
    w->mOkBtn = w->makeButton(ui::Rect(130, 5, 100, 32), text(kOkTitle), 1);
    w->mSeparator = addSeparator(content, ui::Rect(10, 40, 340, ui::Box::kSeparatorThickness));
    std::weak_ptr<ZEZ1800_BookCorrectDialog> weak = w;
    addCheckBox(*w, w->mCheckBox, true, ui::Rect(30, 50, 300, 25), text(kCheckAgain), [weak] {
        if (auto self = weak.lock()) self->clickCheckBox();
    });
    std::string message;
    // The newest generation is asked first, because a scanner can carry the older flags too: with
    // both 1300 and 1400 set it must get the joined text. Without info the plain text is used.
    if (info && info->isVer1400Later())
        message = mes::format(kBookCorrectJoin, {text(kBookCorrect1400), text(kBookCorrectCont)});
    else if (info && info->isVer1300Later())
        message = text(kBookCorrect1300);
    else
        message = text(kBookCorrect);
    w->mMsgTextF = label<NoFocusTextFieldC1400>(ui::Rect(20, kTextY, 330, 0), message);
    // The field is created with height 0 because its font is needed to measure the message; the
    // frame is set again with the result.
    const double h = wrappedHeight(message, w->mMsgTextF->font(), 330);
    w->mMsgTextF->setFrame(ui::Rect(20, kTextY, 330, h));
    content->addSubview(w->mMsgTextF);
    w->mImageView = std::make_shared<NoFocusImageViewC1400>(ui::Rect(0, kTextY + h + 10, 360, 200));
    w->mImageView->setImageScaling(ui::ImageScaleNone);
    // Without the bundle the view stays without a picture, but the layout keeps its place.
    if (const auto bundle = uim::frameworkBundle())
        w->mImageView->setImage(
            ui::imageNamed(*bundle, info && info->isVer1500Later() ? kBookPicture1500 : kBookPicture));
    content->addSubview(w->mImageView);
    // For a message 40 points high the picture spans 135 to 335 and the window is 352 high, which
    // leaves 17 points at the top.
    w->setContentSize(ui::Size{360, h + 312});
    return w;
}

std::int32_t ZEZ1800_BookCorrectDialog::runModal() {
    mOkBtn->setKeyEquivalent(kReturn);
    // The code is dropped: OK is the only button, so there is no answer to tell apart.
    runNotice();
    return 1;
}

void ZEZ1800_BookCorrectDialog::clickOkBtn() {
    if (!mCloseFlg) ui::App().stopModalWithCode(1);
}

// ---- ZEZ1800_CheckBoxDialog ----

std::shared_ptr<ZEZ1800_CheckBoxDialog> ZEZ1800_CheckBoxDialog::build(const std::string& key, const std::string& table,
                                                                      bool rowsForm, std::int32_t focusBtn) {
    auto w = std::make_shared<ZEZ1800_CheckBoxDialog>(ui::Rect(0, 0, 400, 200));
    w->setUp(w.get(), true);
    const Texts text(w.get());
    ui::View* content = w->contentView();
    w->mCancelBtn = w->makeButton(ui::Rect(180, 4, 100, 32), text(kCancelTitle), 0);
    w->mOkBtn = w->makeButton(ui::Rect(280, 4, 100, 32), text(kOkTitle), 1);
    w->mSeparator = addSeparator(content, ui::Rect(10, 40, 380, ui::Box::kSeparatorThickness));
    std::weak_ptr<ZEZ1800_CheckBoxDialog> weak = w;
    addCheckBox(*w, w->mCheckBox, false, ui::Rect(70, 50, 310, 25), text(kCheckAgain), [weak] {
        if (auto self = weak.lock()) self->clickCheckBox();
    });
    const std::string message = text(key.c_str(), table.c_str());
    w->mMsgTextF = label<NoFocusTextFieldC1400>(ui::Rect(70, kTextY, 310, 0), message);
    const ui::Font font = w->mMsgTextF->font();
    // The form decides how the height is found: counted rows for a text from a given table, the
    // wrapped height for the standard table.
    const double h =
        rowsForm ? tableTextRows(message, font, 310) * kRowHeight + kRowsMargin : wrappedHeight(message, font, 310);
    w->mMsgTextF->setFrame(ui::Rect(70, kTextY, 310, h));
    content->addSubview(w->mMsgTextF);
    // The icon's top edge lines up with the message's: with h = 33 both end at 118, and the icon
    // starts at 73.
    w->mImageView = std::make_shared<NoFocusImageViewC1400>(ui::Rect(10, kTextY + h - 45, 45, 45));
    w->mImageView->setImageScaling(ui::ImageScaleProportionallyUpOrDown);
    w->mImageView->setImage(ui::iconForFileType(kCautionFileType));
    content->addSubview(w->mImageView);
    w->setContentSize(ui::Size{400, h + 102});
    w->mFocusBtn = focusBtn;
    return w;
}

std::shared_ptr<ZEZ1800_CheckBoxDialog> ZEZ1800_CheckBoxDialog::initWithMessageID(const std::string& messageId,
                                                                                  std::int32_t focusBtn) {
    return build(messageId, kUserInterfaceTable, false, focusBtn);
}

std::shared_ptr<ZEZ1800_CheckBoxDialog> ZEZ1800_CheckBoxDialog::initWithMessageID(const std::string& messageId,
                                                                                  const std::string& table,
                                                                                  std::int32_t focusBtn) {
    return build(messageId, table, true, focusBtn);
}

std::int32_t ZEZ1800_CheckBoxDialog::runModal() {
    // Return is assigned just before the run from the focus value kept by build, and to at most
    // one of the buttons.
    mOkBtn->setKeyEquivalent(mFocusBtn == 1 ? kReturn : "");
    mCancelBtn->setKeyEquivalent(mFocusBtn == 0 ? kReturn : "");
    // A run that ends with any code other than 1 counts as Cancel.
    return runNotice() == 1 ? 1 : 0;
}

// Has the same effect as the button's own action, for callers that hold the dialog; it does
// nothing once the run is over.
void ZEZ1800_CheckBoxDialog::clickOkBtn() {
    if (!mCloseFlg) ui::App().stopModalWithCode(1);
}

void ZEZ1800_CheckBoxDialog::clickCancelBtn() {
    if (!mCloseFlg) ui::App().stopModalWithCode(0);
}
