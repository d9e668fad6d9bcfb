/*
 * Runs the self-test window as a modal session driven by notifications. Start disables both
 * buttons and arms a timer; the timer posts the request, and the status and end notifications that
 * answer it update the text, mError and the buttons. mError is the shared result: runModal and
 * each Start clear it, a status other than kMessageTestPassed raises it, and Close hands it out as
 * the modal code. After Start, only the end notification enables Close again, so a test has to
 * finish with one.
 */
#include "ui/module/settings/scanner_test_dialog.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_metrics.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/messages/mes_format.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/views/widgets/widget_support.h"

using namespace uim::settings;

namespace {

// Used both for the message field's frame and for its row count, so that lines are measured
// against the width they are laid out in.
constexpr double kFieldWidth = 335;
constexpr double kRowHeight = 23;

// The dialog owns this delegate, and the delegate points back without owning, so the two form no
// reference cycle. The dialog's destructor unhooks it from the window before the pointer goes
// stale.
class LevelKeeper final : public ui::WindowDelegate {
public:
    explicit LevelKeeper(ZEZ1800_ScannerTestDialog* d) : mDialog(d) {}
    void windowDidBecomeKey(ui::Window*) override { mDialog->keepLevel(); }
    void windowDidUpdate(ui::Window*) override { mDialog->keepLevel(); }

private:
    ZEZ1800_ScannerTestDialog* mDialog;
};

std::shared_ptr<NoFocusButtonC1400> button(const ui::Rect& frame, const std::string& title) {
    auto b = std::make_shared<NoFocusButtonC1400>(frame);
    b->setBezelStyle(ui::RoundedBezelStyle);
    b->setButtonType(ui::MomentaryPushInButton);
    b->setIgnoresMultiClick(true);
    b->setTitle(title);
    return b;
}

// The text's lines, each without its line end; a text ending in a line end has no empty last line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out.push_back(line);
            line.clear();
            // A CR LF pair is one line end: "a\r\nb" gives "a" and "b", while "a\n\rb" gives "a",
            // an empty line and "b".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) out.push_back(line);
    return out;
}

}  // namespace

ZEZ1800_ScannerTestDialog::ZEZ1800_ScannerTestDialog(const std::shared_ptr<ZEZ1800_UIScannerInfo>& info)
    : ui::Window(ui::Rect(400, 200, 360, 150), ui::TitledWindowMask, ui::BackingStoreBuffered, true),
      mLSobj(std::make_unique<ZEZ1800_QLLocalizedString>(uim::askModuleBundleIdentifier(this).value_or(""))) {
    const bool v1500 = info && info->isVer1500Later();
    const bool v1700 = info && info->isVer1700Later();
    const std::string name = info ? info->scannerName() : std::string();
    const auto text = [this](const char* key) {
        return mLSobj->ls_localizedStringForKey(key, "UserInterface").value_or(uim::kMissingText);
    };
    // A shared_ptr owns the window, so the close() in runModal must not release it as well.
    setReleasedWhenClosed(false);
    setLevel(kScannerTestLevel);
    setTitle(text("SELFTESTDLG_CAPTION"));
    ui::View* content = contentView();

    mTitleTxtF = std::make_shared<NoFocusTextFieldC1400>(ui::Rect(5, 110, 350, 30));
    zez1800::widgets::makePlainLabel(*mTitleTxtF);
    // The table's text is data: only its "%s" takes the name.
    mTitleTxtF->setStringValue(mes::format(text("SELFTESTDLG_DEVICENAME_TXT"), mes::Args("%s", {name})));
    mTitleTxtF->setIdentifier("mTitleTxtF");
    content->addSubview(mTitleTxtF);

    mScrollView = std::make_shared<ui::ScrollView>(ui::Rect(5, 40, 350, 80));
    mScrollView->setHasVerticalScroller(true);
    mScrollView->setBorderType(ui::BezelBorder);
    mScrollView->setDrawsBackground(false);
    mScrollView->setRulersVisible(true);
    mMsgTxtF = std::make_shared<NoFocusTextFieldC1400>(ui::Rect(10, 0, kFieldWidth, kMessageFieldMinHeight));
    mMsgTxtF->setEditable(false);
    mMsgTxtF->setIdentifier("mMsgTxtF");
    mScrollView->setDocumentView(mMsgTxtF);
    content->addSubview(mScrollView);

    // Only scanners of at least 1500 but below 1700 get the _1500 titles; a 1700 scanner also
    // reporting 1500 falls back to the plain keys, as does a null info.
    const bool titles1500 = v1500 && !v1700;
    mStartBtn =
        button(ui::Rect(160, 3, 100, 32), text(titles1500 ? "SELFTESTDLG_START_BTN_1500" : "SELFTESTDLG_START_BTN"));
    mStartBtn->setIdentifier("mStartBtn");
    mStartBtn->setTarget(this);
    mStartBtn->setAction({"clickStartBtn", [this](ui::Responder*) { clickStartBtn(); }});
    mCloseBtn =
        button(ui::Rect(260, 3, 100, 32), text(titles1500 ? "SELFTESTDLG_CLOSE_BTN_1500" : "SELFTESTDLG_CLOSE_BTN"));
    mCloseBtn->setIdentifier("mCloseBtn");
    mCloseBtn->setTarget(this);
    mCloseBtn->setAction({"clickCloseBtn", [this](ui::Responder*) { clickCloseBtn(); }});
    content->addSubview(mStartBtn);
    content->addSubview(mCloseBtn);

    mLevelKeeper = std::make_shared<LevelKeeper>(this);
    setDelegate(mLevelKeeper);
    auto& center = ns::NotificationCenter::defaultCenter();
    // The null object accepts these two notifications from any sender, unlike the request, which
    // is posted under a definite identity.
    center.addObserver(this, kDisplayScannerTestStatusPost, nullptr,
                       [this](const ns::Notification& n) { displayScannerTestStatus(n); });
    center.addObserver(this, kEndScannerTestPost, nullptr, [this](const ns::Notification& n) { endScannerTest(n); });
}

ZEZ1800_ScannerTestDialog::~ZEZ1800_ScannerTestDialog() {
    // The observers, the timer and the button actions all hold a bare pointer to this dialog, so
    // each is cut off before the members are destroyed.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    mDeferred.invalidate();
    setDelegate(nullptr);
    mStartBtn->setTarget(nullptr);
    mCloseBtn->setTarget(nullptr);
}

ui::TextField* ZEZ1800_ScannerTestDialog::titleField() const { return mTitleTxtF.get(); }
ui::TextField* ZEZ1800_ScannerTestDialog::messageField() const { return mMsgTxtF.get(); }

void ZEZ1800_ScannerTestDialog::keepLevel() {
    // Comparing first makes repeated calls harmless, which matters because every window update
    // ends up here. A hidden window is left alone.
    if (isVisible() && level() != kScannerTestLevel) setLevel(kScannerTestLevel);
}

std::int32_t ZEZ1800_ScannerTestDialog::runModal() {
    mError = 0;
    // Keeps the dialog alive until runModal returns, even if a handler drops the last outside
    // reference during the session. shared_from_this needs an existing shared_ptr owner, so a
    // dialog on the stack cannot be run.
    std::shared_ptr<ui::Responder> keep = shared_from_this();
    const int code = ui::App().runModalForWindow(this);
    // If the session ended while the Start timer was still pending, the timer would otherwise post
    // a test request for a closed window.
    mDeferred.invalidate();
    close();
    return code;
}

void ZEZ1800_ScannerTestDialog::clickStartBtn() {
    mStartBtn->setEnabled(false);
    mCloseBtn->setEnabled(false);
    setMessageTextField(
        mLSobj->ls_localizedStringForKey("SELFTESTDLG_MSG_TESTING", "UserInterface").value_or(uim::kMissingText));
    mError = 0;
    // Later, so that the disabled buttons and the text reach the screen before the test holds
    // the main thread.
    mDeferred.invalidate();
    // The modal panel mode is needed because runModal keeps the run loop in that mode; with the
    // default mode alone the timer would wait until the session was over.
    mDeferred = ns::performAfterDelay([this] { clickStartBtnPerformSelector(); }, 0.1,
                                      ns::kDefaultRunLoopMode | ns::kModalPanelRunLoopMode);
}

void ZEZ1800_ScannerTestDialog::clickStartBtnPerformSelector() {
    // Without a module object the dialog itself is the sender, and an observer that filters on the
    // module's identity does not get the request.
    ns::NotificationCenter::defaultCenter().post(kExecuteScannerTestPost, mUIMObject ? mUIMObject : this);
}

void ZEZ1800_ScannerTestDialog::clickCloseBtn() { ui::App().stopModalWithCode(mError); }

void ZEZ1800_ScannerTestDialog::displayScannerTestStatus(const ns::Notification& n) {
    if (!n.userInfo) return;
    setMessageTextField(getMessageString(n.userInfo));
    const cf::Value status = n.userInfo.get(kTestStatus);
    // The error is sticky: a later passing status does not reset it within the same test. A
    // dictionary without a status still changes the text but counts as no error.
    if (!status.isNull() && status.intValue() != kMessageTestPassed) mError = 1;
}

void ZEZ1800_ScannerTestDialog::endScannerTest(const ns::Notification& n) {
    if (n.userInfo) {
        setMessageTextField(getMessageString(n.userInfo));
        const cf::Value status = n.userInfo.get(kTestStatus);
        if (mError == 0 && !status.isNull() && status.intValue() != kMessageTestPassed) mError = 1;
    }
    // After a failure Start stays disabled and the user can only close; mError must be final
    // before this line.
    mStartBtn->setEnabled(mError == 0);
    mCloseBtn->setEnabled(true);
    // Clicks and keys made while the test held the main thread must not reach the buttons.
    ui::App().discardEventsMatchingMask(ui::LeftMouseDownMask | ui::KeyDownMask);
}

std::string ZEZ1800_ScannerTestDialog::getMessageString(const cf::Dictionary& userInfo) const {
    const auto number = [&](const char* key) {
        // A null dictionary or a missing entry reads as 0, so the status number and the three
        // detail numbers need no separate checks.
        return userInfo ? static_cast<std::int32_t>(userInfo.get(key).intValue(0)) : 0;
    };
    const std::string text = MES_getMessageStringMainThreadMode(number(kTestStatus));
    const std::int32_t n1 = number("Number1"), n2 = number("Number2"), n3 = number("Number3");
    // One nonzero number is enough to show all three: 1, 0, 0 gives "(1.0.0)" after an empty line,
    // while three zeros add nothing.
    if (n1 == 0 && n2 == 0 && n3 == 0) return text;
    return text + "\r\r(" + std::to_string(n1) + "." + std::to_string(n2) + "." + std::to_string(n3) + ")";
}

void ZEZ1800_ScannerTestDialog::setMessageTextField(const std::string& text) {
    const ui::Rect f = mMsgTxtF->frame();
    if (text.empty()) {
        mMsgTxtF->setFrame(ui::Rect(f.minX(), f.minY(), f.width(), kMessageFieldMinHeight));
        mMsgTxtF->setStringValue("");
        return;
    }
    double rows = 0;
    for (const std::string& line : lines(text)) {
        const double w = ui::TextMetrics::shared().width(line, mMsgTxtF->font());
        // A line counts at least one row, even when empty. Wider lines are rounded down: 500 / 335
        // = 1.49 counts 1 and 700 / 335 = 2.09 counts 2.
        rows += w / kFieldWidth < 1 ? 1 : std::floor(w / kFieldWidth);
    }
    // One spare row is added to the count. Four short lines give (4 + 1) * 23 = 115; two give 69,
    // which the minimum lifts to 78.
    mMsgTxtF->setFrame(
        ui::Rect(f.minX(), f.minY(), f.width(), std::max(kMessageFieldMinHeight, (rows + 1) * kRowHeight)));
    mMsgTxtF->setStringValue(text);
}
