/*
 * Sets up a desk for testing adjustment panels: a data source bundle with strings, sample crops
 * and scanner models, doubles for the main window and for follower panels, and a spy on the posts
 * between them. SetUp registers the spy's and the bundle observers first, build then creates the
 * panels and starts the main double in the order the test parameter asks for, and TearDown removes
 * the fixture's observers. The doubles and the fixture share the default notification center, so
 * the order of registration matters.
 */
#include "ui/module/adjust/testing/desk.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "platform/cf/bundle.h"
#include "platform/ns/application.h"
#include "platform/testing/temp_folder.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/golden.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/base/uim_bundle.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/views/image_data_process_panel.h"

namespace adjust::testing {

namespace fs = std::filesystem;

namespace {}  // namespace

// Writes a minimal plug-in bundle to disk and registers it under id. A second call with the same
// id returns at once, so extraUserInterface takes effect only in the call that creates the bundle.
std::string registerDataSource(const std::string& id, const std::string& extraUserInterface) {
    if (cf::Bundle::bundleWithIdentifier(id)) return id;
    // Being static, the folder outlives the single test and goes away at the end of the process,
    // so a bundle registered by one test can still be read in the next.
    static ql_testing::TempFolder folder("uim-adjust-desk");
    const fs::path root = fs::path(folder.path()) / (id + ".plugin");
    fs::create_directories(root / "Contents/Resources");
    // The stream is a temporary and closes at the end of the statement, so the file is complete on
    // disk before the bundle is opened below.
    std::ofstream(root / "Contents/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
           "<string>"
        << id << "</string><key>CFBundleName</key><string>Desk Source</string></dict></plist>\n";
    for (const char* table : {"UserInterface", "ToolTips", "Message"}) {
        const fs::path to = root / "Contents/Resources" / (std::string(table) + ".strings");
        fs::copy_file(fs::path(QL_DESK_STRINGS_DIR) / (std::string(table) + ".strings"), to,
                      fs::copy_options::overwrite_existing);
        if (std::string(table) == "UserInterface" && !extraUserInterface.empty()) {
            std::ofstream(to, std::ios::app) << "\n" << extraUserInterface << "\n";
        }
    }
    cf::Bundle::registerBundle(cf::Bundle::open(root.string()));
    return id;
}

namespace {

// The message window's text (the first label that is not empty).
std::string shownText(ui::Window* w) {
    std::string text;
    // Goes depth first through the subviews; it is a std::function because the lambda has to call
    // itself by name. Once text is set, every further call returns at once, so the first match
    // wins.
    std::function<void(ui::View*)> walk = [&](ui::View* v) {
        if (!v || !text.empty()) return;
        // Asks for a length above 12, so short labels are passed over; if nothing longer is found,
        // the result stays empty.
        if (auto* f = dynamic_cast<ui::TextField*>(v); f && !f->isEditable() && f->stringValue().size() > 12) {
            text = f->stringValue();
        }
        for (const auto& s : v->subviews()) walk(s.get());
    };
    walk(w->contentView());
    return text;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const Post& p) { return os << p.name << " @" << p.object; }

std::string messageEntry(int id) { return "message " + std::to_string(id); }

// ---- the spy

PostSpy::PostSpy() {
    // The tap captures this, so the spy must stay where it was built, and the destructor puts an
    // empty tap in its place before records_ is gone.
    setPostTap([this](const PostRecord& r) { records_.push_back(r); });
}
PostSpy::~PostSpy() { setPostTap({}); }

std::vector<Post> PostSpy::posts() const {
    std::vector<Post> out;
    for (const PostRecord& r : records_) {
        if (!r.dropped) out.push_back({r.name, r.object});
    }
    return out;
}

std::vector<Post> PostSpy::posts(const std::vector<std::string>& keep) const {
    std::vector<Post> out;
    for (const Post& p : posts()) {
        if (std::find(keep.begin(), keep.end(), p.name) != keep.end()) out.push_back(p);
    }
    return out;
}

int PostSpy::count(const std::string& name) const {
    int n = 0;
    for (const PostRecord& r : records_) n += !r.dropped && r.name == name;
    return n;
}

int PostSpy::dropped() const {
    int n = 0;
    for (const PostRecord& r : records_) n += r.dropped;
    return n;
}

int PostSpy::maxDepth() const {
    int d = 0;
    for (const PostRecord& r : records_) d = std::max(d, r.depth);
    return d;
}

// ---- crops

std::vector<ColorBalanceValues> CropDesk::colorBalances() const {
    // The template crop's value comes last, after one entry for each listed crop, so an empty list
    // still gives one entry.
    std::vector<ColorBalanceValues> out;
    for (const auto& c : list) out.push_back(c->getColorBalance());
    out.push_back(templateCrop->getColorBalance());
    return out;
}

std::shared_ptr<ZEZ1800_CropInfo> crop(bool selected, bool focus, const ColorBalanceValues& v) {
    auto c = ZEZ1800_CropInfo::init();
    c->setSelect(selected);
    c->setFocus(focus);
    c->setColorBalance(v);
    return c;
}

// All three crops are selected and the focus is on the second: code that reads the first crop
// would get 1, 2, 3, 4 instead of 10, 20, 30, 40.
CropDesk focusedNotFirst() {
    CropDesk d;
    d.list = {crop(true, false, {1, 2, 3, 4}), crop(true, true, {10, 20, 30, 40}), crop(true, false, {-5, -6, -7, -8})};
    return d;
}

// The first and third crops have the focus, and each crop repeats a number of its own, so 11 or 33
// tells which one was read.
CropDesk severalFocused() {
    CropDesk d;
    d.list = {crop(true, true, {11, 11, 11, 11}), crop(true, false, {22, 22, 22, 22}),
              crop(true, true, {33, 33, 33, 33})};
    return d;
}

CropDesk noneFocused() {
    CropDesk d;
    d.list = {crop(true, false, {7, 7, 7, 7}), crop(true, false, {9, 9, 9, 9})};
    return d;
}

CropDesk emptyList() {
    CropDesk d;
    d.templateCrop->setColorBalance({5, 5, 5, 5});
    return d;
}

std::shared_ptr<ZEZ1800_UIScannerInfo> modelOfGeneration(int gen) {
    cf::Dictionary d;
    for (int g = 1200; g <= 1800; g += 100) {
        d.set("Ver" + std::to_string(g) + "Later", cf::Value(g <= gen));
    }
    return std::make_shared<ZEZ1800_UIScannerInfo>(d);
}

std::unique_ptr<uim::RGBImage> gradient(int w, int h) {
    auto img = std::make_unique<uim::RGBImage>(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &img->bytes[(static_cast<std::size_t>(y) * w + x) * 3];
            // Every channel fits a byte: red runs from 40 to below 200, green from 20 to below
            // 220, blue from 60 to 99 and over again. With w = 16 the last column's red is 40 + 15
            // * 160 / 16 = 190.
            p[0] = static_cast<std::uint8_t>(40 + x * 160 / w);
            p[1] = static_cast<std::uint8_t>(20 + y * 200 / h);
            p[2] = static_cast<std::uint8_t>(60 + (x + y) % 40);
        }
    }
    return img;
}

// ---- the main side

MainSideDouble::MainSideDouble() : mWindow(std::make_shared<ZEZ1800_MainWindow>(ui::Rect(40, 120, 700, 500))) {
    mWindow->setBaseWindowLevel(kBaseLevel);
    mWindow->setLevel(kBaseLevel);
}

MainSideDouble::~MainSideDouble() {
    // The observers capture this and the window calls back its delegate, so both links are cut
    // before the window is ordered out.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    mWindow->setDelegate(nullptr);
    mWindow->orderOut();
}

void MainSideDouble::observeFlag(const char* name, Tag x, bool on) {
    // The flag in mChg belongs to one tag, but the gate and the title bar are shared by all: a fix
    // post for one tag opens them even while another tag's flag is still set.
    ns::NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [this, x, on](const ns::Notification&) {
        mChg[index(x)] = on;
        mGatesOpen = !on;
        mWindow->setTitleDownOnOff(!on);
        mTitleBarFree = !on;
    });
}

// The double must already be owned by a shared_ptr, as shared_from_this is called near the end;
// that rules out doing this work in the constructor.
void MainSideDouble::start() {
    auto& center = ns::NotificationCenter::defaultCenter();
    for (Tag x : {Tag::Color, Tag::ToneBC, Tag::Hist, Tag::Threshold}) {
        observeFlag(names(x).chgToMain, x, true);
        observeFlag(names(x).fixToMain, x, false);
        center.addObserver(this, names(x).titleDownOk, nullptr, [this](const ns::Notification&) {
            mWindow->setTitleDownOnOff(true);
            mTitleBarFree = true;
        });
    }
    center.addObserver(this, kShowErrorFromDlg, nullptr, [this](const ns::Notification&) {
        mWindow->setCanBecomeKeyWindow(false);
        mCanBecomeKey = false;
    });
    center.addObserver(this, kCloseErrorFromDlg, nullptr, [this](const ns::Notification&) {
        mWindow->setCanBecomeKeyWindow(true);
        mCanBecomeKey = true;
    });
    // The advanced mode.
    center.addObserver(this, kMainMakeKeyFromDlg, nullptr, [this](const ns::Notification&) {
        ++mEnterText;
        if (mStorm) mWindow->makeKeyAndOrderFront();
    });
    center.addObserver(this, kDialogValueChangePost, nullptr,
                       [this](const ns::Notification&) { ++mDialogValueChange; });
    center.addObserver(this, kControlYes, nullptr, [this](const ns::Notification&) { mGatesOpen = true; });
    // The delegate goes in before the window is made key, so that windowDidBecomeKey hears of this
    // first time as well.
    mWindow->setDelegate(shared_from_this());
    mWindow->makeKeyAndOrderFront();
}

void MainSideDouble::windowDidBecomeKey(ui::Window*) {
    for (Tag x : {Tag::ToneBC, Tag::Hist, Tag::Threshold, Tag::Color}) {
        if (!mChg[index(x)]) continue;
        // Cleared before the post, so a handler that makes the main window key again does not find
        // the flag still pending. With mStorm a Color or Threshold flag stays, and the next
        // activation posts once more.
        if (!mStorm) mChg[index(x)] = 0;
        // ToneBC and Hist count as one: with both flags set, ToneBC posts and clears both, and the
        // loop then passes over Hist. This holds with mStorm too.
        if (x == Tag::ToneBC || x == Tag::Hist) mChg[index(Tag::ToneBC)] = mChg[index(Tag::Hist)] = 0;
        post(names(x).makeKeyFromMain, this);
    }
    if (histIsVisible()) post(kHistReflesh, this);
    if (finalIsVisible()) post(kFinalReflesh, this);
}

// The place in this list sets the window's step in the cascade, so a window already listed keeps
// its place.
void MainSideDouble::addDialog(ui::Window* w) {
    if (std::find(mFloatingWindows.begin(), mFloatingWindows.end(), w) == mFloatingWindows.end()) {
        mFloatingWindows.push_back(w);
    }
}

void MainSideDouble::setCascadeRect(ui::Window* w) {
    const auto it = std::find(mFloatingWindows.begin(), mFloatingWindows.end(), w);
    const double n = it == mFloatingWindows.end() ? 0 : static_cast<double>(it - mFloatingWindows.begin());
    const double bar = ui::Window::titleBarHeight(w->styleMask());
    const ui::Rect main = mWindow->frame();
    const ui::Rect f = w->frame();
    // Lines up the top right corners, then shifts by one title bar per place. With main's maxX 740
    // and maxY 620, a 300 by 200 panel at place 2 and a bar of 16 goes to 740 - 300 - 32 = 408 and
    // 620 - 200 - 32 = 388. An unlisted window counts as place 0.
    w->setFrameOrigin({main.maxX() - f.width() - n * bar, main.maxY() - f.height() - n * bar});
}

void MainSideDouble::openPanel(AdjustPanel& panel, const std::function<void()>& showAndUpdate) {
    if (panel.isVisible()) {
        panel.window()->close();
        return;
    }
    // Only the first opening places the panel, so a later one leaves its position alone; the
    // question must come before setHasOpened.
    if (!panel.hasOpened()) setCascadeRect(panel.window());
    panel.setHidden(false);
    panel.setHasOpened(true);
    panel.mainBtnOpenSet();
    showAndUpdate();
}

void MainSideDouble::showMainMessage(int id) {
    post(kDlgNotKeyFromMain, this);
    MES_ShowMessageMainThreadMode(id);
    post(kDlgBecomeKeyFromMain, this);
}

void MainSideDouble::setEnabledMouseDownOnControl(bool on) {
    // The gate changes in any case, but the panels are told only while the main window is key.
    mGatesOpen = on;
    if (mWindow->isKeyWindow()) post(on ? kMainFixToDlg : kMainChgToDlg, this);
}

void MainSideDouble::folderChooser(bool open) {
    mWindow->setLevel(open ? ui::NormalWindowLevel : mWindow->baseWindowLevel());
    post(kFloatingDialogLevelChangePost, this);
}

// ---- followers

FollowerDouble::FollowerDouble(Tag tag, const CropList* list, ZEZ1800_CropInfo* templateCrop,
                               const ZEZ1800_UIScannerInfo* info, ui::Window* parent)
    : AdjustPanel(tag, false, list, templateCrop, info, parent) {}

std::shared_ptr<FollowerDouble> FollowerDouble::make(Tag tag, const CropList* list, ZEZ1800_CropInfo* templateCrop,
                                                     const ZEZ1800_UIScannerInfo* info, ui::Window* parent,
                                                     const ui::Rect& frame) {
    auto d = std::make_shared<FollowerDouble>(tag, list, templateCrop, info, parent);
    const unsigned mask =
        ui::TitledWindowMask | ui::ClosableWindowMask | ui::ResizableWindowMask | ui::UtilityWindowMask;
    auto w = std::make_shared<ZEZ1800_ImageDataProcessPanel>(frame, mask, ui::BackingStoreBuffered, false);
    w->setFloatingPanel(true);
    w->setContentView(std::make_shared<DlgBackViewC1400>(ui::Rect(0, 0, frame.width(), frame.height())));
    d->adoptWindow(w);
    d->registerProtocolObservers();
    return d;
}

// ---- the desk

std::string orderName(const ::testing::TestParamInfo<Order>& info) {
    return info.param == Order::Forward ? "MainFirst" : "MainLast";
}

void Desk::SetUp() {
    // A failed ASSERT leaves SetUp here with main not yet created; googletest then skips the test
    // body but still runs TearDown, which does not touch main.
    ASSERT_TRUE(uim::frameworkBundle()) << "the framework's bundle is not beside its library";
    registerDataSource(kDeskDataSource);
    // The controls post these themselves; the spy sees them first, as it registers first.
    for (const char* name : {kControlYes, kDlgMouseDown}) {
        ns::NotificationCenter::defaultCenter().addObserver(
            this, name, nullptr, [this](const ns::Notification& n) { spy.note(n.name, n.object); });
    }
    // The module answers the panels' bundle question.
    ns::NotificationCenter::defaultCenter().addObserver(
        this, uim::kGetDSBundleLocalizePost, nullptr, [this](const ns::Notification& n) {
            if (!n.userInfo) return;
            if (auto carrier = n.userInfo.get(uim::kSetToLC).objectAs<ZEZ1800_QLLocalizedBundle>()) {
                carrier->setLocalizedBundleStr(dataSource);
            }
        });
    // And the data source answers the message windows'.
    ns::NotificationCenter::defaultCenter().addObserver(
        this, uim::kUIDSBundleIDPost, nullptr, [this](const ns::Notification& n) {
            if (!n.userInfo) return;
            auto carrier = n.userInfo.get("object").objectAs<ZEZ1800_QLLocalizedBundle>();
            // Answers only when the carrier in userInfo is also the object of the post; the
            // handler above has no such condition.
            if (carrier && carrier.get() == n.object) carrier->setLocalizedBundleStr(dataSource);
        });
    setGuardStops(false);
    // Guard messages are gathered for the test to look at. TearDown must take the callback out, as
    // it writes into this fixture.
    setGuardLog([this](const std::string& line) { guardLines.push_back(line); });
    const ZEZ1800_QLLocalizedString strings(kDeskDataSource);
    const std::string text1458 =
        strings.ls_localizedStringForKey(std::to_string(kMessageValueOutOfRange), "Message").value_or("");
    driver.onModal([](ui::Window* w) { return w != nullptr; },
                   [this, text1458](ui::testing::Driver& d) {
                       ui::Window* w = ui::App().modalWindow();
                       ++messages;
                       const std::string text = shownText(w);
                       // Noted through the spy like the posts. The out-of-range message gets a
                       // fixed entry that does not depend on its wording; another message is
                       // entered with its text.
                       spy.note(text == text1458 ? messageEntry(kMessageValueOutOfRange) : "message: " + text, nullptr);
                       d.clock().advance(ns::toDuration(1.0));
                       if (ui::View* ok = ui::testing::Finder::byTitle(w, "OK"))
                           d.click(w, ui::testing::Finder::centre(ok));
                       if (afterMessage) afterMessage(d);
                   });
    // Created but not started, so that build can place its registration before or after the
    // panels.
    main = std::make_shared<MainSideDouble>();
}

// For panels A, B, C the forward order is main, A, B, C and the reverse order C, B, A, main, an
// exact mirror, so behaviour that depends on who hears a post first can show up as a difference
// between the two runs.
void Desk::build(std::vector<std::function<void()>> panels) {
    if (GetParam() == Order::Reverse) std::reverse(panels.begin(), panels.end());
    if (GetParam() == Order::Forward) main->start();
    for (auto& make : panels) make();
    if (GetParam() == Order::Reverse) main->start();
    driver.runUntilIdle();
    // Posts from the opening are forgotten once all is idle, so a test sees only what follows.
    spy.clear();
}

void Desk::TearDown() {
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    setGuardLog({});
#ifndef NDEBUG
    setGuardStops(true);
#endif
}

void Desk::clickView(ui::View* v) { driver.click(v->window(), ui::testing::Finder::centre(v)); }

void Desk::releaseLater(ui::Window* w, const ui::Point& p) {
    ns::Event e;
    e.type = ns::Event::LeftMouseUp;
    e.windowNumber = w->windowNumber();
    e.x = p.x;
    e.y = p.y;
    const ui::Point s = w->convertBaseToScreen(p);
    e.screenX = s.x;
    e.screenY = s.y;
    e.clickCount = 1;
    ns::Application::shared().postEvent(e);
}

void Desk::clickBackground(ui::Window* w) { driver.click(w, {3, 3}); }

void Desk::typeInto(ui::TextField* field, const std::string& text) {
    // The click comes first to start editing; if the field still has no editor, the text is typed
    // without a selection.
    clickView(field);
    // The user selects the whole text first, so that the typing replaces it.
    if (ui::FieldEditor* editor = field->currentEditor()) editor->selectAll();
    driver.type(text);
}

::testing::AssertionResult Desk::matchesGolden(ui::Window& w, const std::string& testDir, const std::string& name) {
    w.display();
    return ui::testing::matchesGolden(driver.backend(), w, testDir + "/testdata/goldens/" + name + ".png");
}

}  // namespace adjust::testing
