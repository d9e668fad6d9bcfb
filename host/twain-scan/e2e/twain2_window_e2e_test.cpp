// The source's windows under a TWAIN 2 application on Linux that turns no run loop of ours: this
// test process is that application. It loads the installed source manager library itself, opens
// the installed sim-ccd2 source from a thread of its own and only waits on a condition variable
// for the manager's callbacks (twain2_application.h). A user's real XTest clicks on a private Xvfb
// drive the windows: the main window's Scan (the page comes by memory transfer, the window's Close
// ends the session); without the main window, a feeder scan's progress window, whose Cancel stops
// the scan, and the film frame picker, whose checked frame is the page. Where the controls sit
// comes from a view-tree dump that a headless twain-scan run of the same build writes first.
// Beside them, without a window: the install as a user makes it, listed from the manager's folder.
#include <X11/keysym.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "host/testing/fake_sources.h"
#include "host/testing/twain2_application.h"
#include "host/twain-scan/e2e/x_desk.h"
#include "platform/testing/installed_copy.h"
#include "sim/scene/scene.h"
#include "sim/sim_scene_page.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScreenW = 1440, kScreenH = 877;  // the headless screen below its menu bar
constexpr double kPatience = 120;               // seconds: generous bounds, each wait ends at its success
constexpr const char* kMainTitle = "Quillora Scan";
constexpr const char* kSim = "model=sim-ccd2;scene=chart";

// What the application saw, step by step, for the test's thread to check once it is done.
struct Session {
    std::vector<std::string> failures;  // steps that went wrong, with their codes
    TW_IMAGEINFO info{};
    std::vector<unsigned char> page;
    TW_UINT16 pending = 0xFFFF;
    std::vector<twain2::Message> messages;
    std::thread::id application;
    bool cancelled = false;  // a transfer answered TWRC_CANCEL
};

void step(Session& s, bool ok, const std::string& what, TW_UINT16 code = 0) {
    if (!ok) s.failures.push_back(what + " (cc " + std::to_string(code) + ")");
}

// Lists the one source, opens it and asks for memory transfers; none, with the failure, when any
// of it did not go.
std::optional<TW_IDENTITY> openForMemory(twain2::Application& app, Session& s) {
    s.application = std::this_thread::get_id();
    twain2::clearMessages();
    if (!app.loaded()) {
        s.failures.push_back("the manager library did not load");
        return std::nullopt;
    }
    app.openManager();
    const std::vector<TW_IDENTITY> listed = app.list();
    if (listed.size() != 1) {
        s.failures.push_back("sources listed: " + std::to_string(listed.size()));
        return std::nullopt;
    }
    TW_IDENTITY source = listed[0];
    app.openSource(source);
    step(s, app.setOneValue(ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY) == TWRC_SUCCESS, "memory transfer");
    return source;
}

void closeAll(twain2::Application& app, Session& s, TW_IDENTITY& source) {
    step(s, app.manager(DAT_IDENTITY, MSG_CLOSEDS, &source) == TWRC_SUCCESS, "close", app.managerCode());
    step(s, app.manager(DAT_PARENT, MSG_CLOSEDSM, nullptr) == TWRC_SUCCESS, "manager close", app.managerCode());
    s.messages = twain2::messages();
}

// The application: enable with the window, then nothing but waits for the callback. The user's
// scan comes as MSG_XFERREADY, the page goes by memory transfer; the window's close comes as
// MSG_CLOSEDSREQ and the application disables and closes.
Session runApplication(const std::string& managerLibrary) {
    Session s;
    twain2::Application app(managerLibrary);
    std::optional<TW_IDENTITY> opened = openForMemory(app, s);
    if (!opened) return s;
    TW_IDENTITY source = *opened;
    TW_USERINTERFACE ui{};
    ui.ShowUI = 1;
    const TW_UINT16 enabled = app.source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    step(s, enabled == TWRC_SUCCESS, "enable with the window", app.sourceCode());
    if (enabled == TWRC_SUCCESS) {
        const bool ready = twain2::awaitMessages(1, kPatience) && twain2::messages()[0].message == MSG_XFERREADY;
        step(s, ready, "MSG_XFERREADY");
        if (ready) {
            step(s, app.source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &s.info) == TWRC_SUCCESS, "image info",
                 app.sourceCode());
            TW_UINT16 rc = 0;
            s.page = app.memoryPage(s.info, rc);
            step(s, rc == TWRC_XFERDONE, "memory transfer", app.sourceCode());
            TW_PENDINGXFERS pending{};
            step(s, app.endTransfer(pending) == TWRC_SUCCESS, "end of transfer", app.sourceCode());
            s.pending = pending.Count;
        }
        const bool closeAsked = twain2::awaitMessages(2, kPatience) && twain2::messages()[1].message == MSG_CLOSEDSREQ;
        step(s, closeAsked, "MSG_CLOSEDSREQ");
        step(s, app.source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui) == TWRC_SUCCESS, "disable",
             app.sourceCode());
    }
    closeAll(app, s, source);
    return s;
}

// A window-less feeder scan with the indicators on, page after page until the document ends: the
// user's Cancel in the progress window ends it. `pages` counts the whole pages taken so far.
Session runFeederApplication(const std::string& managerLibrary, std::atomic<int>& pages) {
    Session s;
    twain2::Application app(managerLibrary);
    std::optional<TW_IDENTITY> opened = openForMemory(app, s);
    if (!opened) return s;
    TW_IDENTITY source = *opened;
    step(s, app.setOneValue(CAP_INDICATORS, TWTY_BOOL, 1) == TWRC_SUCCESS, "indicators", app.sourceCode());
    step(s, app.setOneValue(CAP_FEEDERENABLED, TWTY_BOOL, 1) == TWRC_SUCCESS, "feeder", app.sourceCode());
    step(s, app.setOneValue(CAP_XFERCOUNT, TWTY_INT16, 0xFFFF) == TWRC_SUCCESS, "every sheet", app.sourceCode());
    step(s, app.setOneValue(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY) == TWRC_SUCCESS, "grey", app.sourceCode());
    TW_USERINTERFACE ui{};
    const TW_UINT16 enabled = app.source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    step(s, enabled == TWRC_SUCCESS, "enable without the window", app.sourceCode());
    if (enabled == TWRC_SUCCESS) {
        step(s, twain2::awaitMessages(1, kPatience) && twain2::messages()[0].message == MSG_XFERREADY, "MSG_XFERREADY");
        TW_PENDINGXFERS pending{};
        for (bool more = true; more;) {
            TW_IMAGEINFO info{};
            TW_UINT16 rc = app.source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
            if (rc == TWRC_SUCCESS) app.memoryPage(info, rc);
            if (rc == TWRC_XFERDONE) ++pages;
            s.cancelled = s.cancelled || rc == TWRC_CANCEL;
            // Whatever ended the page, the transfer ends; a cancel or a failure ends the document.
            step(s, app.endTransfer(pending) == TWRC_SUCCESS, "end of transfer", app.sourceCode());
            more = rc == TWRC_XFERDONE && pending.Count != 0 && pages < 999;
        }
        if (pending.Count != 0)
            step(s, app.source(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending) == TWRC_SUCCESS, "reset",
                 app.sourceCode());
        s.pending = pending.Count;
        step(s, app.source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui) == TWRC_SUCCESS, "disable",
             app.sourceCode());
    }
    closeAll(app, s, source);
    return s;
}

// A window-less scan through the film unit: the source shows its frame picker, and the frames
// the user checks come as pages once the transfer is ready.
Session runFilmApplication(const std::string& managerLibrary, int dpi, std::vector<TW_IMAGEINFO>& pages) {
    Session s;
    twain2::Application app(managerLibrary);
    std::optional<TW_IDENTITY> opened = openForMemory(app, s);
    if (!opened) return s;
    TW_IDENTITY source = *opened;
    step(s, app.setOneValue(ICAP_LIGHTPATH, TWTY_UINT16, TWLP_TRANSMISSIVE) == TWRC_SUCCESS, "film unit",
         app.sourceCode());
    step(s, app.setOneValue(CCAP_FILMSCAN, TWTY_UINT16, 1) == TWRC_SUCCESS, "film scan", app.sourceCode());
    step(s, app.setOneValue(CCAP_FILMTYPE, TWTY_UINT16, 0) == TWRC_SUCCESS, "negative", app.sourceCode());
    const TW_UINT32 resolution = static_cast<TW_UINT32>(dpi);  // a whole TW_FIX32
    step(s, app.setOneValue(ICAP_XRESOLUTION, TWTY_FIX32, resolution) == TWRC_SUCCESS, "resolution", app.sourceCode());
    step(s, app.setOneValue(ICAP_YRESOLUTION, TWTY_FIX32, resolution) == TWRC_SUCCESS, "resolution", app.sourceCode());
    TW_USERINTERFACE ui{};
    const TW_UINT16 enabled = app.source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    step(s, enabled == TWRC_SUCCESS, "enable without the window", app.sourceCode());
    if (enabled == TWRC_SUCCESS) {
        const bool ready = twain2::awaitMessages(1, kPatience) && twain2::messages()[0].message == MSG_XFERREADY;
        step(s, ready, "MSG_XFERREADY after the frames were picked");
        TW_PENDINGXFERS pending{};
        for (bool more = ready; more;) {
            TW_IMAGEINFO info{};
            TW_UINT16 rc = app.source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
            step(s, rc == TWRC_SUCCESS, "image info", app.sourceCode());
            if (rc == TWRC_SUCCESS) s.page = app.memoryPage(info, rc);
            step(s, rc == TWRC_XFERDONE, "memory transfer", app.sourceCode());
            if (rc == TWRC_XFERDONE) pages.push_back(info);
            step(s, app.endTransfer(pending) == TWRC_SUCCESS, "end of transfer", app.sourceCode());
            more = rc == TWRC_XFERDONE && pending.Count != 0 && pages.size() < 6;
        }
        s.pending = pending.Count;
        step(s, app.source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui) == TWRC_SUCCESS, "disable",
             app.sourceCode());
    }
    closeAll(app, s, source);
    return s;
}

class Twain2WindowE2E : public ::testing::Test {
protected:
    static inline e2e::Stage stage;
    static inline e2e::Desk* desk = nullptr;
    static inline ql_testing::InstalledCopy* install = nullptr;

    static void SetUpTestSuite() {
        stage.open(kScreenW, kScreenH, "twain2-window");
        desk = stage.desk();
        install = stage.install();
    }
    static void TearDownTestSuite() {
        stage.close();
        desk = nullptr;
        install = nullptr;
    }
    void SetUp() override {
        stage.enter();
        if (IsSkipped() || HasFatalFailure()) return;
        work_ = fs::path(install->path()) / "run";
        for (const char* folder : {"home", "tmp", "handover"}) fs::create_directories(work_ / folder);
    }

    std::string environment(const std::string& sim = kSim) const {
        const fs::path prefix(install->path());
        return "QL_SIM='" + sim + "' HOME='" + (work_ / "home").string() + "' TMPDIR='" + (work_ / "tmp").string() +
               "' QL_RMPS_FOLDER='" + (work_ / "handover").string() + "' QL_SIM_LIBRARY='" +
               (prefix / "lib/libql_sim.so").string() + "'";
    }

    // The main window's layout, from a headless twain-scan run of the same build.
    std::optional<e2e::WindowDump> mainLayout() const {
        return layout("main", "--ui", "wait window Quillora Scan\nwait idle\ndump main.json\nclick title Close\n");
    }

    // The window that a headless twain-scan run of the same build with `options` dumps as
    // <name>.json in its script.
    std::optional<e2e::WindowDump> layout(const std::string& name, const std::string& options,
                                          const std::string& script, const std::string& sim = kSim) const {
        const fs::path folder = work_ / ("layout-" + name);
        fs::create_directories(folder);
        std::ofstream(folder / "layout.ui") << script;
        const ql_testing::CommandRun run =
            ql_testing::runCommand("cd '" + folder.string() + "' && env -u DISPLAY -u QL_UI_BACKEND " +
                                   environment(sim) + " '" + (fs::path(install->path()) / "bin/twain-scan").string() +
                                   "' " + options + " --ui-script layout.ui -o page.tiff 2>&1");
        std::string why;
        auto dump = e2e::readWindowDump((folder / (name + ".json")).string(), &why);
        if (!dump) ADD_FAILURE() << "the layout run wrote no dump (" << why << "):\n" << run.output;
        return dump;
    }

    // This process as the application sees it: the installed source alone in the manager's
    // folder, the simulated scanner, the display.
    void becomeTheApplication(const std::string& sim = kSim) const {
        const fs::path prefix(install->path());
        ::setenv("QL_TWAIN_SOURCES", (prefix / "bundles/twain_source-sim-ccd2.plugin").c_str(), 1);
        ::setenv("QL_SIM", sim.c_str(), 1);
        ::setenv("QL_SIM_LIBRARY", (prefix / "lib/libql_sim.so").c_str(), 1);
        ::setenv("HOME", (work_ / "home").c_str(), 1);
        ::setenv("TMPDIR", (work_ / "tmp").c_str(), 1);
        ::setenv("QL_RMPS_FOLDER", (work_ / "handover").c_str(), 1);
        ::setenv("DISPLAY", desk->display().c_str(), 1);
        ::setenv("QL_UI_BACKEND", "x11", 1);
    }

    // The application's session on a thread of its own, as the test's thread plays the user. A
    // session that hangs must not hang the suite, also when a case ends early: the failure is then
    // the process's end.
    struct Running {
        std::future<Session> session;
        ~Running() {
            if (session.valid() && !finished(*this, kPatience)) {
                std::fprintf(stderr, "the application never finished its session\n");
                std::abort();
            }
        }
    };
    template <class F>
    static Running session(F run) {
        return Running{std::async(std::launch::async, std::move(run))};
    }
    static bool finished(Running& application, double seconds) {
        return application.session.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
    }
    static Session endOf(Running& application) {
        if (!finished(application, kPatience)) {
            std::fprintf(stderr, "the application never finished its session\n");
            std::abort();
        }
        return application.session.get();
    }

    fs::path work_;
};

TEST_F(Twain2WindowE2E, AScanFromTheWindowReachesAnApplicationThatTurnsNoLoopOfOurs) {
    const auto layout = mainLayout();
    ASSERT_TRUE(layout);
    const auto scan = layout->byTitle("Scan");
    const auto close = layout->byTitle("Close");
    ASSERT_TRUE(scan && close) << "the layout has no Scan or Close button";

    becomeTheApplication();
    const std::string manager = (fs::path(install->path()) / "lib/libtwain_dsm.so").string();
    Running application = session([manager] { return runApplication(manager); });

    const auto window = desk->waitWindow(kMainTitle, kPatience);
    ASSERT_TRUE(window) << "the source's window never opened";
    const auto frame = desk->frame(*window);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(e2e::waitPicture(*desk, *window, e2e::Box{0, 0, frame->w, frame->h}, 5, kPatience))
        << "the window was never drawn: nothing turns its loop";
    desk->click(*window, scan->midX(), scan->midY());

    // After the page the source asks what next ("Ask after each scan"), in a window of its own
    // title in front; Return takes its default. The main window's Close then ends the session.
    const auto asks = [&]() -> std::optional<xcb_window_t> {
        const auto front = desk->waitWindow(kMainTitle, 0);
        return front && *front != *window ? front : std::nullopt;
    };
    ASSERT_TRUE(e2e::Desk::waitFor([&] { return asks().has_value() || finished(application, 0); }, kPatience))
        << "nothing came of the Scan click";
    if (asks()) {
        desk->key(XK_Return);
        ASSERT_TRUE(e2e::Desk::waitFor([&] { return !asks() || finished(application, 0); }, kPatience));
    }
    if (!finished(application, 0)) {
        ASSERT_TRUE(e2e::idleAt(*scan, *window, *desk, kPatience));
        desk->click(*window, close->midX(), close->midY());
    }
    const Session s = endOf(application);
    EXPECT_TRUE(s.failures.empty()) << ::testing::PrintToString(s.failures);

    // The page the window scanned, whole.
    EXPECT_GT(s.info.ImageWidth, 0);
    EXPECT_GT(s.info.ImageLength, 0);
    ASSERT_FALSE(s.page.empty());
    EXPECT_NE(*std::min_element(s.page.begin(), s.page.end()), *std::max_element(s.page.begin(), s.page.end()))
        << "the chart, not a blank page";
    EXPECT_EQ(s.pending, 0);
    // Both messages came through the manager's callback, from the source's window thread.
    ASSERT_EQ(s.messages.size(), 2u);
    EXPECT_EQ(s.messages[0].message, MSG_XFERREADY);
    EXPECT_EQ(s.messages[1].message, MSG_CLOSEDSREQ);
    EXPECT_NE(s.messages[0].thread, s.application);
    EXPECT_FALSE(desk->hasWindow(kMainTitle)) << "the window went with the disable";
}

// Window-less with the indicators on, under the application that turns no loop of ours: the
// progress window of a feeder scan is drawn, and a real click on its Cancel stops the scan within
// a page. The feeder's cancel is told in a message, whose default button ends it.
TEST_F(Twain2WindowE2E, TheProgressWindowsCancelStopsAWindowLessFeederScanWithinAPage) {
    const std::string sim = std::string(kSim) + ";feeder=999";
    const auto progress = layout("progress", "--no-ui --pages -1 --mode gray --resolution 75",
                                 "wait-value tag 106 >= 1\ndump progress.json\nclick title Cancel\n", sim);
    ASSERT_TRUE(progress);
    const auto cancel = progress->byTitle("Cancel");
    ASSERT_TRUE(cancel) << "the progress window has no Cancel";

    becomeTheApplication(sim);
    const std::string manager = (fs::path(install->path()) / "lib/libtwain_dsm.so").string();
    std::atomic<int> pages{0};
    Running application = session([manager, &pages] { return runFeederApplication(manager, pages); });
    const auto window = desk->waitWindow(progress->title, kPatience);
    ASSERT_TRUE(window) << "the progress window never opened";
    ASSERT_TRUE(e2e::Desk::waitFor([&] { return pages >= 3 || finished(application, 0); }, kPatience));
    ASSERT_TRUE(e2e::waitPicture(*desk, *window, e2e::Box{0, 0, progress->width, progress->height}, 5, kPatience))
        << "the progress window was never drawn: nothing turns its loop";
    // The click reaches the window some time after it is sent, longer on a loaded machine, and
    // pages go on meanwhile: the bound counts from the message that says the cancel was taken.
    int atCancel = pages;
    desk->click(*window, cancel->midX(), cancel->midY());
    std::optional<xcb_window_t> message;
    std::optional<e2e::Box> ok;
    ASSERT_TRUE(e2e::Desk::waitFor(
        [&] {
            if (finished(application, 0)) return true;
            message = desk->frontWindow();
            if (!message || *message == *window) return false;
            const auto p = desk->capture(*message);
            atCancel = pages;
            return p && (ok = p->boxOf(0x3b, 0x82, 0xdb, 24, p->height * 2 / 3)).has_value();  // the buttons' row
        },
        kPatience))
        << "Cancel did not stop the feeder";
    if (!finished(application, 0)) desk->click(*message, ok->midX(), ok->midY());
    const Session s = endOf(application);
    EXPECT_TRUE(s.failures.empty()) << ::testing::PrintToString(s.failures);
    EXPECT_TRUE(s.cancelled) << "the page under way ends with TWRC_CANCEL";
    EXPECT_LE(pages, atCancel + 1);
    EXPECT_LT(pages, 999);
    EXPECT_EQ(s.pending, 0);
    EXPECT_FALSE(desk->hasWindow(progress->title)) << "the progress window went with the scan";
}

// A window-less scan through the film unit under the same application: the frame picker opens on
// the source's window thread, takes real clicks, and the one frame checked is the page.
TEST_F(Twain2WindowE2E, TheFramePickerOfAWindowLessFilmScanScansTheCheckedFrame) {
    constexpr int kDpi = 300;
    const std::string sim = "model=sim-ccd2;scene=film-negative";
    const auto picker =
        layout("picker", "--no-ui --film negative --resolution " + std::to_string(kDpi),
               "wait window Quillora Scan\nexpect-text 6\ndump picker.json\nclick title Cancel\nclick title OK\n", sim);
    ASSERT_TRUE(picker);
    const auto thumbnails = picker->byClass("ZEZ1800_PreviewFrameView");
    const auto all = picker->byTitle("Check all frames");
    const auto third = picker->byTitle("3");
    const auto scan = picker->byToolTip("Scans the checked frames.");
    ASSERT_TRUE(thumbnails && all && third && scan) << "the picker's layout lacks a control";

    becomeTheApplication(sim);
    const std::string manager = (fs::path(install->path()) / "lib/libtwain_dsm.so").string();
    std::vector<TW_IMAGEINFO> pages;
    Running application = session([manager, &pages, kDpi] { return runFilmApplication(manager, kDpi, pages); });
    // The preview's progress window goes first under the same title: the picker is the one of the
    // picker's size.
    std::optional<xcb_window_t> window;
    ASSERT_TRUE(e2e::Desk::waitFor(
        [&] {
            window = desk->waitWindow(kMainTitle, 0);
            const auto f = window ? desk->frame(*window) : std::nullopt;
            return f && std::abs(f->w - picker->width) < 1 && std::abs(f->h - picker->height) < 1;
        },
        kPatience))
        << "no picker of " << picker->width << " x " << picker->height;
    ASSERT_TRUE(e2e::waitPicture(*desk, *window, *thumbnails, 10, kPatience)) << "no thumbnails";
    // Every frame unticked (ticked and unticked, the second press a little aside: not a double
    // click), then frame 3 ticked, and Scan.
    desk->click(*window, all->midX() - 8, all->midY());
    desk->click(*window, all->midX() + 8, all->midY());
    desk->click(*window, third->midX(), third->midY());
    desk->click(*window, scan->midX(), scan->midY());
    const Session s = endOf(application);
    EXPECT_TRUE(s.failures.empty()) << ::testing::PrintToString(s.failures);
    ASSERT_EQ(pages.size(), 1u) << "one frame checked, one page";

    // The page is the scene's third frame, upright or turned a quarter.
    const auto scene = sim::scene::makeScene("film-negative", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
    ASSERT_TRUE(scene);
    const sim::scene::Truth truth = scene->truth();
    const auto frames = truth.withPrefix("frame.");
    ASSERT_EQ(frames.size(), 6u);
    const double w = frames[2]->w * kDpi;
    const double h = frames[2]->h * kDpi;
    const double longSide = std::max(pages[0].ImageWidth, pages[0].ImageLength);
    const double shortSide = std::min(pages[0].ImageWidth, pages[0].ImageLength);
    EXPECT_NEAR(longSide, std::max(w, h), std::max(w, h) * 0.02);
    EXPECT_NEAR(shortSide, std::min(w, h), std::min(w, h) * 0.02);
    EXPECT_FALSE(desk->hasWindow(kMainTitle)) << "the picker went with the scan";
}

// The install as a user makes it (cmake --install, here below a system root of the test's own):
// the data sources lie in real folders below <prefix>/lib/twain, where another maker's source
// already there is kept, and a TWAIN 2 application on our manager, which walks that folder as the
// standard one does and skips links, lists them all and scans from one. No window is needed.
TEST(Twain2Install, TheManagerListsTheInstalledSourcesFromItsFolderAndOneScans) {
    const fs::path root = fs::path(QL_BINARY_DIR) / ("test-install-copies/twain-folder-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // The install goes with the case, however it ends.
    struct Removed {
        fs::path folder;
        ~Removed() {
            std::error_code ec;
            fs::remove_all(folder, ec);
            ::unsetenv("QL_SYSTEM_ROOT");
        }
    } removed{root};
    const fs::path prefix = root / "usr/local", twain = prefix / "lib/twain";
    const std::string other =
        twain_testing::makeFakeSourceBundle((twain / "Other Maker").string(), "Other.plugin", "Other Scanner");
    ASSERT_FALSE(other.empty());
    {
        // The tree's installs write its manifest: one at a time.
        const std::string lockPath = std::string(QL_BINARY_DIR) + "/test-install.lock";
        const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        const ql_testing::CommandRun run =
            ql_testing::runCommand("DESTDIR='" + root.string() + "' cmake --install '" + std::string(QL_BINARY_DIR) +
                                   "' --prefix /usr/local 2>&1");
        ::close(lock);
        ASSERT_EQ(run.status, 0) << run.output;
    }
    EXPECT_TRUE(fs::exists(fs::path(other) / "Contents/Linux/fake_data_source.ds"))
        << "the other maker's source is kept";

    // Every source file is reached through real folders only.
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(twain); it != fs::recursive_directory_iterator(); ++it)
        if (it->path().extension() == ".ds" && it->is_regular_file()) files.push_back(it->path());
    EXPECT_EQ(files.size(), 5u);
    for (const fs::path& file : files)
        for (fs::path at = file; at != twain; at = at.parent_path())
            EXPECT_FALSE(fs::is_symlink(fs::symlink_status(at))) << at;

    const fs::path work = root / "run";
    for (const char* folder : {"home", "tmp", "handover"}) fs::create_directories(work / folder);
    ::unsetenv("QL_TWAIN_SOURCES");  // the manager's own folder below the system root
    ::setenv("QL_SYSTEM_ROOT", root.c_str(), 1);
    ::setenv("QL_SIM", "model=sim-ccd2;scene=chart", 1);
    ::setenv("QL_SIM_LIBRARY", (prefix / "lib/libql_sim.so").c_str(), 1);
    ::setenv("HOME", (work / "home").c_str(), 1);
    ::setenv("TMPDIR", (work / "tmp").c_str(), 1);
    ::setenv("QL_RMPS_FOLDER", (work / "handover").c_str(), 1);
    twain2::clearMessages();
    twain2::Application app((prefix / "lib/libtwain_dsm.so").string());
    ASSERT_TRUE(app.loaded());
    app.openManager();
    std::vector<std::string> names;
    std::optional<TW_IDENTITY> sim;
    for (const TW_IDENTITY& id : app.list()) {
        names.push_back(std::string(id.ProductName, strnlen(id.ProductName, sizeof id.ProductName)));
        if (names.back() == "Quillora SIM-CCD2" && !sim) sim = id;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Other Scanner", "Quillora SIM-CCD2", "Quillora SIM-CCD2",
                                               "Quillora SIM-CCD4", "Quillora SIM-CIS"}));
    ASSERT_TRUE(sim);

    // Opened from there, the source finds what it loads beside it: a small page, window-less.
    app.openSource(*sim);
    EXPECT_EQ(app.setOneValue(ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY), TWRC_SUCCESS) << app.sourceCode();
    TW_IMAGELAYOUT layout{};
    layout.Frame.Right = TW_FIX32{1, 0};
    layout.Frame.Bottom = TW_FIX32{1, 0};
    EXPECT_EQ(app.source(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS) << app.sourceCode();
    TW_USERINTERFACE ui{};
    ASSERT_EQ(app.source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << app.sourceCode();
    EXPECT_TRUE(twain2::awaitMessages(1, kPatience));
    TW_IMAGEINFO info{};
    EXPECT_EQ(app.source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << app.sourceCode();
    TW_UINT16 rc = 0;
    const std::vector<unsigned char> page = app.memoryPage(info, rc);
    EXPECT_EQ(rc, TWRC_XFERDONE) << app.sourceCode();
    EXPECT_FALSE(page.empty());
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(app.endTransfer(pending), TWRC_SUCCESS);
    EXPECT_EQ(app.source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(app.manager(DAT_IDENTITY, MSG_CLOSEDS, &*sim), TWRC_SUCCESS);
    EXPECT_EQ(app.manager(DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_SUCCESS);
}

}  // namespace
