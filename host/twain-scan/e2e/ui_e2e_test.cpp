// The source's windows as a user meets them on an X desktop: the installed twain-scan runs with
// the x11 backend on a private Xvfb, and every input is a real XTest press, motion or key that the
// X server delivers. Each case reads what the windows show (their pixels from the server) and
// what was written (the pages). Where a control sits comes from a view-tree dump of the same
// window that a headless run of the same build writes first: the layout is the toolkit's own and
// does not depend on the backend.
//
// Pictures of the windows walked go to $QL_UI_SHOTS when it is set (docs/ui.md shows them),
// else beside each run.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "host/twain-scan/e2e/x_desk.h"
#include "platform/testing/installed_copy.h"
#include "sim/scene/scene.h"
#include "sim/sim_scene_page.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScreenW = 1440, kScreenH = 877;  // the headless screen below its menu bar: windows of the same size
constexpr double kPatience = 120;               // seconds: generous bounds, each wait ends at its success
constexpr const char* kMainTitle = "Quillora Scan";

struct Session {
    fs::path work;
    std::string command;
};

struct TiffSize {
    int width = 0, height = 0;
};

std::optional<TiffSize> tiffSize(const fs::path& file) {
    TIFF* t = TIFFOpen(file.c_str(), "r");
    if (!t) return std::nullopt;
    TiffSize s;
    std::uint32_t w = 0, h = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    TIFFClose(t);
    s.width = static_cast<int>(w);
    s.height = static_cast<int>(h);
    return s;
}

// A page's pixels as libtiff's packed RGBA, top row first; none when it cannot be read.
struct Rgba {
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint32_t> pixels;
};
std::optional<Rgba> readRgba(const fs::path& file) {
    TIFF* t = TIFFOpen(file.c_str(), "r");
    if (!t) return std::nullopt;
    Rgba page;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &page.w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &page.h);
    page.pixels.resize(std::size_t{page.w} * page.h);
    const bool read = page.w > 0 && page.h > 0 &&
                      TIFFReadRGBAImageOriented(t, page.w, page.h, page.pixels.data(), ORIENTATION_TOPLEFT, 0) == 1;
    TIFFClose(t);
    if (!read) return std::nullopt;
    return page;
}

// The mean red, green and blue of a page; none when it cannot be read.
std::optional<std::array<double, 3>> meanColour(const fs::path& file) {
    const auto page = readRgba(file);
    if (!page) return std::nullopt;
    const std::vector<std::uint32_t>& pixels = page->pixels;
    std::array<double, 3> sum{};
    for (const std::uint32_t p : pixels) {
        sum[0] += TIFFGetR(p);
        sum[1] += TIFFGetG(p);
        sum[2] += TIFFGetB(p);
    }
    for (double& c : sum) c /= double(pixels.size());
    return sum;
}

// A page's mean brightness (R + G + B) over its top and its bottom quarter, and its size: a
// film frame's landscape stands upright when it is wider than tall with its sky (bright on a
// positive print) above its hills.
struct Halves {
    int width = 0, height = 0;
    double top = 0, bottom = 0;
};
std::optional<Halves> quarters(const fs::path& file) {
    const auto page = readRgba(file);
    if (!page) return std::nullopt;
    const std::uint32_t w = page->w, h = page->h;
    const std::vector<std::uint32_t>& pixels = page->pixels;
    Halves q{int(w), int(h)};
    const std::uint32_t band = std::max<std::uint32_t>(1, h / 4);
    for (std::uint32_t y = 0; y < band; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t a = pixels[std::size_t{y} * w + x], b = pixels[std::size_t{h - 1 - y} * w + x];
            q.top += TIFFGetR(a) + TIFFGetG(a) + TIFFGetB(a);
            q.bottom += TIFFGetR(b) + TIFFGetG(b) + TIFFGetB(b);
        }
    q.top /= double(band) * w;
    q.bottom /= double(band) * w;
    return q;
}

// A 35 mm frame's picture on a page: 36 by 24 mm lying wide, the sky above the hills.
void expectUprightFrame(const fs::path& file) {
    const auto q = quarters(file);
    ASSERT_TRUE(q) << file;
    EXPECT_GT(q->width, q->height) << "the frame lies wide";
    EXPECT_NEAR(double(q->width) / q->height, 1.5, 0.05) << q->width << " x " << q->height;
    EXPECT_GT(q->top, q->bottom + 150) << "the sky above the hills: top " << q->top << ", bottom " << q->bottom;
}

// The names of a folder's files, for a failure's message.
std::string namesIn(const fs::path& folder) {
    std::string names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        names += it->path().filename().string() + " ";
    return names;
}

// The page files (begun or whole) of that stem; the pictures of the windows, which may lie beside
// them, are none.
int pagesIn(const fs::path& folder, const std::string& stem) {
    int n = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->path().filename().string().starts_with(stem) && it->path().extension() != ".png") ++n;
    return n;
}

bool idleAt(const e2e::Box& button, xcb_window_t window, e2e::Desk& desk);

class UiE2E : public ::testing::Test {
protected:
    static inline e2e::Stage stage;
    static inline e2e::Desk* desk = nullptr;
    static inline ql_testing::InstalledCopy* install = nullptr;
    static inline int runs = 0;
    static inline int screenW = kScreenW, screenH = kScreenH;

    static void openStage(int width, int height, const std::string& name) {
        screenW = width;
        screenH = height;
        stage.open(width, height, name);
        desk = stage.desk();
        install = stage.install();
    }
    static void SetUpTestSuite() { openStage(kScreenW, kScreenH, "ui-e2e"); }
    static void TearDownTestSuite() {
        stage.close();
        desk = nullptr;
        install = nullptr;
    }

    void SetUp() override { stage.enter(); }

    // A run's private folder with a home, a temporary folder and a hand-over folder, and the
    // command line of twain-scan there (the scene on sim-ccd2, the given options).
    // A home to start from (the settings an earlier session left) is copied in.
    static Session prepare(const std::string& tag, const std::string& options, bool display,
                           const fs::path& home = {}) {
        Session r;
        r.work = fs::path(install->path()) / ("run-" + tag + "-" + std::to_string(++runs));
        for (const char* folder : {"home", "tmp", "handover"}) fs::create_directories(r.work / folder);
        if (!home.empty())
            fs::copy(home, r.work / "home", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        const fs::path prefix(install->path());
        std::string env = std::string(display ? "env" : "env -u DISPLAY -u QL_UI_BACKEND") +
                          " QL_SIM='model=sim-ccd2' HOME='" + (r.work / "home").string() + "' TMPDIR='" +
                          (r.work / "tmp").string() + "' QL_RMPS_FOLDER='" + (r.work / "handover").string() +
                          "' QL_SIM_LIBRARY='" + (prefix / "lib/libql_sim.so").string() + "'";
        if (display) env += " DISPLAY='" + desk->display() + "' QL_UI_BACKEND=x11";
        r.command = env + " '" + (prefix / "bin/twain-scan").string() + "' " + options;
        return r;
    }

    // A headless run whose script dumps the windows the case will use; the dumps by name.
    static std::map<std::string, e2e::WindowDump> layout(const std::string& tag, const std::string& options,
                                                         const std::string& script, const fs::path& home = {}) {
        Session r = prepare(tag + "-layout", options, false, home);
        const ql_testing::CommandRun run = scripted(r, script);
        std::map<std::string, e2e::WindowDump> dumps;
        std::error_code ec;
        for (auto it = fs::directory_iterator(r.work, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            if (it->path().extension() != ".json") continue;
            std::string why;
            if (auto d = e2e::readWindowDump(it->path().string(), &why)) dumps[it->path().stem().string()] = *d;
        }
        if (dumps.empty()) ADD_FAILURE() << "the layout run wrote no dump:\n" << run.output;
        return dumps;
    }

    // The session's headless run with that script.
    static ql_testing::CommandRun scripted(const Session& r, const std::string& script) {
        std::ofstream(r.work / "layout.ui") << script;
        return ql_testing::runCommand("cd '" + r.work.string() + "' && " + r.command + " --ui-script layout.ui 2>&1");
    }

    // After a scan: the source's question ("Ask after each scan", a second window of the
    // source's title in front) answered with its default, then the main window closed by its
    // own button. The host's exit code, none when it did not end.
    static std::optional<int> endAfterScan(e2e::Program& host, xcb_window_t window, const e2e::WindowDump& main,
                                           const Session& r) {
        const auto asks = [&] {
            const auto front = desk->waitWindow(kMainTitle, 0);
            return front && *front != window ? front : std::nullopt;
        };
        if (!orScreen(e2e::Desk::waitFor([&] { return !host.running() || asks().has_value(); }, kPatience), r, "scan"))
            return std::nullopt;
        if (const auto ask = asks()) {
            const auto askFrame = desk->frame(*ask);
            if (askFrame) waitPicture(*ask, e2e::Box{0, 0, askFrame->w, askFrame->h}, 5);
            desk->key(XK_Return);
            e2e::Desk::waitFor([&] { return !host.running() || !asks(); }, kPatience);
        }
        if (host.running()) {
            const auto previewButton = main.byTitle("Preview");
            const auto close = main.byTitle("Close");
            if (!previewButton || !close || !idleAt(*previewButton, window, *desk)) return std::nullopt;
            desk->click(window, close->midX(), close->midY());
        }
        const auto code = host.wait(kPatience);
        orScreen(code.has_value(), r, "close");
        return code;
    }

    // Starts the session on the display and waits until its main window is up and drawn.
    static void startDrawn(const Session& r, e2e::Program& host, std::optional<xcb_window_t>& window) {
        ASSERT_TRUE(host.start(r.command, r.work.string(), (r.work / "host.log").string()));
        window = desk->waitWindow(kMainTitle, kPatience);
        ASSERT_TRUE(window) << host.output();
        const auto frame = desk->frame(*window);
        ASSERT_TRUE(frame && waitPicture(*window, e2e::Box{0, 0, frame->w, frame->h}, 5)) << host.output();
    }

    // The advanced tab as an earlier session left it, previewed through the window: a headless
    // run with `seedSteps` leaves the tab (and what those steps chose) in the home, a second one
    // dumps the tab, then the session on the display clicks Preview and waits until the view of
    // `previewClass` shows more than it did and the window is idle again.
    struct AdvancedPreview {
        Session r;
        e2e::WindowDump advanced;
        e2e::Box preview, previewButton;
        xcb_window_t window = 0;
    };
    static void previewInAdvancedTab(const std::string& tag, const std::string& options, const std::string& seedSteps,
                                     const std::string& previewClass, e2e::Program& host, AdvancedPreview& out) {
        const Session seed = prepare(tag + "-seed", options, false);
        const ql_testing::CommandRun seeded =
            scripted(seed, "wait window Quillora Scan\nclick tab Advanced Mode\nclick title OK\nwait done\n" +
                               seedSteps + "click title Close\n");
        ASSERT_EQ(seeded.status, 0) << seeded.output;
        auto dumps =
            layout(tag, options, "wait window Quillora Scan\nwait idle\ndump advanced.json\nclick title Close\n",
                   seed.work / "home");
        ASSERT_TRUE(dumps.count("advanced"));
        out.advanced = dumps["advanced"];
        const auto preview = out.advanced.byClass(previewClass);
        const auto previewButton = out.advanced.byTitle("Preview");
        ASSERT_TRUE(preview && previewButton);
        out.preview = *preview;
        out.previewButton = *previewButton;

        out.r = prepare(tag, options, true, seed.work / "home");
        std::optional<xcb_window_t> window;
        ASSERT_NO_FATAL_FAILURE(startDrawn(out.r, host, window));
        out.window = *window;
        const double before = desk->capture(out.window)->spread(out.preview);
        clickBox(out.window, out.previewButton, "Preview button");
        ASSERT_TRUE(orScreen(
            e2e::Desk::waitFor([&] { return desk->capture(out.window)->spread(out.preview) > before + 10; }, kPatience),
            out.r, tag + "-preview"))
            << "the preview never came\n"
            << host.output();
        ASSERT_TRUE(idleAt(out.previewButton, out.window, *desk)) << host.output();
    }

    // Auto Mode with "Check the scan results": the Scanned Pages window comes up whole on the
    // screen with the pages.
    // The pictures are made on the default screen (an empty `suffix`); a failure's picture is
    // named with the suffix.
    static void scannedPagesWholeOnTheScreen(const std::string& suffix) {
        const std::string options = "--ui --sim-scene photos -o auto-%d.tiff";
        // The window opens on the Auto Mode tab, where an earlier session left it.
        const Session seed = prepare("auto-seed", options, false);
        const ql_testing::CommandRun seeded =
            scripted(seed, "wait window Quillora Scan\nwait idle\nclick tab Auto Mode\nwait idle\nclick title Close\n");
        ASSERT_EQ(seeded.status, 0) << seeded.output;
        auto dumps =
            layout("auto", options, "wait window Quillora Scan\nwait idle\ndump auto.json\nclick title Close\n",
                   seed.work / "home");
        ASSERT_TRUE(dumps.count("auto"));
        const e2e::WindowDump& tab = dumps["auto"];

        Session r = prepare("auto", options, true, seed.work / "home");
        e2e::Program host;
        std::optional<xcb_window_t> window;
        ASSERT_NO_FATAL_FAILURE(startDrawn(r, host, window));
        if (suffix.empty()) shot(*window, r, "auto-mode");
        clickBox(*window, tab.byTitle("Check the scan results"), "the results check box");
        clickBox(*window, tab.byTitle("Scan"), "Scan button");
        std::optional<xcb_window_t> pages;
        ASSERT_TRUE(orScreen(
            e2e::Desk::waitFor([&] { return (pages = desk->waitWindow("Scanned Pages", 0)).has_value(); }, kPatience),
            r, "scanned-pages" + suffix))
            << "no Scanned Pages window\n"
            << host.output();
        const auto pagesFrame = desk->frame(*pages);
        ASSERT_TRUE(pagesFrame);
        ASSERT_TRUE(waitPicture(*pages, e2e::Box{0, 0, pagesFrame->w, pagesFrame->h}, 5)) << host.output();
        if (suffix.empty()) shot(*pages, r, "scanned-pages");
        EXPECT_GE(pagesFrame->x, 0);
        const auto frame = desk->frame(*window);
        ASSERT_TRUE(frame);
        EXPECT_LE(frame->x + frame->w, screenW) << "the main window";
        EXPECT_GE(pagesFrame->y, 0);
        EXPECT_LE(pagesFrame->x + pagesFrame->w, screenW);
        EXPECT_LE(pagesFrame->y + pagesFrame->h, screenH);
    }

    static void shot(xcb_window_t window, const Session& r, const std::string& name) {
        const auto picture = desk->capture(window);
        ASSERT_TRUE(picture) << name;
        const char* shots = std::getenv("QL_UI_SHOTS");
        const fs::path folder = shots && *shots ? fs::path(shots) : r.work;
        fs::create_directories(folder);
        EXPECT_TRUE(picture->writePNG((folder / (name + ".png")).string())) << name;
    }

    // ok, and when it is not, a picture of the whole screen as the failure left it.
    static bool orScreen(bool ok, const Session& r, const std::string& name) {
        if (ok) return true;
        const char* shots = std::getenv("QL_UI_SHOTS");
        const fs::path folder = shots && *shots ? fs::path(shots) : r.work;
        fs::create_directories(folder);
        if (const auto p = desk->captureScreen()) p->writePNG((folder / (name + "-failed.png")).string());
        return false;
    }

    static void clickBox(xcb_window_t window, const std::optional<e2e::Box>& box, const std::string& what) {
        ASSERT_TRUE(box) << "the layout has no " << what;
        desk->click(window, box->midX(), box->midY());
    }

    static bool waitPicture(xcb_window_t window, const e2e::Box& box, double spread) {
        return e2e::waitPicture(*desk, window, box, spread, kPatience);
    }
};

bool idleAt(const e2e::Box& button, xcb_window_t window, e2e::Desk& desk) {
    return e2e::idleAt(button, window, desk, kPatience);
}

// Open, Preview, a crop drawn with the mouse, Scan; the window stays for more until Close.
TEST_F(UiE2E, PreviewACropAndScanThroughTheWindow) {
    const std::string options = "--ui --sim-scene photos --resolution 150 -o page-%d.tiff";
    auto dumps = layout("main", options, "wait window Quillora Scan\nwait idle\ndump main.json\nclick title Close\n");
    ASSERT_TRUE(dumps.count("main"));
    const e2e::WindowDump& main = dumps["main"];
    const auto preview = main.byClass("ZEZ1800_PreviewView");
    ASSERT_TRUE(preview);

    Session r = prepare("main", options, true);
    e2e::Program host;
    ASSERT_TRUE(host.start(r.command, r.work.string(), (r.work / "host.log").string()));
    const auto window = desk->waitWindow(kMainTitle, kPatience);
    ASSERT_TRUE(window) << host.output();
    const auto frame = desk->frame(*window);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->w, main.width);
    EXPECT_EQ(frame->h, main.height);
    ASSERT_TRUE(waitPicture(*window, e2e::Box{0, 0, frame->w, frame->h}, 5)) << host.output();
    shot(*window, r, "main-window");
    const double before = desk->capture(*window)->spread(*preview);

    const auto previewButton = main.byTitle("Preview");
    ASSERT_TRUE(previewButton);
    clickBox(*window, previewButton, "Preview button");
    ASSERT_TRUE(e2e::Desk::waitFor([&] { return desk->capture(*window)->spread(*preview) > before + 10; }, kPatience))
        << "the preview never came: the click was not taken\n"
        << host.output();
    ASSERT_TRUE(idleAt(*previewButton, *window, *desk)) << host.output();
    shot(*window, r, "main-window-preview");
    const auto previewed = desk->capture(*window);

    // The automatic frame goes (a press on it, then Delete) and one is drawn by hand.
    const auto share = [&](double fx, double fy) {
        return std::make_pair(preview->x + fx * preview->w, preview->y + fy * preview->h);
    };
    const auto centre = share(0.5, 0.5);
    desk->click(*window, centre.first, centre.second);
    desk->key(XK_BackSpace);
    ASSERT_TRUE(e2e::Desk::waitFor([&] { return desk->capture(*window)->rgb != previewed->rgb; }, kPatience))
        << "the press and Delete changed nothing";
    ASSERT_TRUE(idleAt(*previewButton, *window, *desk)) << host.output();
    const auto cleared = desk->capture(*window);
    const auto [x1, y1] = share(0.08, 0.08);
    const auto [x2, y2] = share(0.48, 0.38);
    desk->drag(*window, x1, y1, x2, y2);
    ASSERT_TRUE(e2e::Desk::waitFor([&] { return desk->capture(*window)->rgb != cleared->rgb; }, kPatience))
        << "the drag changed nothing";
    ASSERT_TRUE(idleAt(*previewButton, *window, *desk)) << host.output();
    // The new frame's outline comes back once its picture is corrected again: its black dashes
    // along the top edge.
    const e2e::Box topEdge{x1 + 4, y1 - 2, x2 - x1 - 8, 5};
    EXPECT_TRUE(e2e::Desk::waitFor([&] { return desk->capture(*window)->darkest(topEdge) < 25; }, kPatience))
        << "the frame drawn has no outline";
    shot(*window, r, "main-window-crop");

    clickBox(*window, main.byTitle("Scan"), "Scan button");
    // The session stays for the source's question after the scan ("Ask after each scan"): a
    // second window of the source's title, in front. Return takes its default.
    const auto asks = [&] {
        const auto front = desk->waitWindow(kMainTitle, 0);
        return front && *front != *window ? front : std::nullopt;
    };
    ASSERT_TRUE(orScreen(e2e::Desk::waitFor([&] { return asks().has_value(); }, kPatience), r, "scan"))
        << host.output();
    const auto ask = asks();
    ASSERT_TRUE(ask);
    const auto askFrame = desk->frame(*ask);
    ASSERT_TRUE(waitPicture(*ask, e2e::Box{0, 0, askFrame->w, askFrame->h}, 5));
    shot(*ask, r, "ask-after-scan");
    EXPECT_TRUE(host.running()) << host.output();
    desk->key(XK_Return);
    // The answer closes the question; the main window is then closed by its own button.
    ASSERT_TRUE(e2e::Desk::waitFor([&] { return !host.running() || !asks(); }, kPatience)) << host.output();
    if (host.running()) {
        ASSERT_TRUE(idleAt(*previewButton, *window, *desk)) << host.output();
        clickBox(*window, main.byTitle("Close"), "Close button");
    }
    const auto code = host.wait(kPatience);
    ASSERT_TRUE(orScreen(code.has_value(), r, "close")) << "Close did not end the session\n" << host.output();
    EXPECT_EQ(*code, 0) << host.output();

    // One page, of the frame drawn: its sides in the ratio of the drag's.
    EXPECT_EQ(pagesIn(r.work, "page-"), 1);
    const auto page = tiffSize(r.work / "page-1.tiff");
    ASSERT_TRUE(page) << host.output();
    const double want = (x2 - x1) / (y2 - y1), got = double(page->width) / page->height;
    EXPECT_NEAR(got / want, 1.0, 0.12) << page->width << " x " << page->height;
    // The session's temporary files went with it.
    EXPECT_TRUE(fs::is_empty(r.work / "tmp"));
}

// A photo set on the platen: the advanced tab's multi-crop frames each print at the preview's
// scale, and Scan writes a page of each print's own shape.
TEST_F(UiE2E, APhotoSetCroppedOneByOneWithMultiCrop) {
    const std::string options = "--ui --sim-scene photos -o photo-%d.tiff";
    e2e::Program host;
    AdvancedPreview run;
    ASSERT_NO_FATAL_FAILURE(previewInAdvancedTab("photos", options, "", "ZEZ1800_PreviewView", host, run));
    const Session& r = run.r;
    const e2e::WindowDump& advanced = run.advanced;
    const xcb_window_t window = run.window;
    const auto previewed = desk->capture(window);

    clickBox(window, advanced.byTitle("Apply Multi-Crop"), "Apply Multi-Crop button");
    ASSERT_TRUE(e2e::Desk::waitFor([&] { return desk->capture(window)->rgb != previewed->rgb; }, kPatience))
        << "Apply Multi-Crop changed nothing\n"
        << host.output();
    ASSERT_TRUE(idleAt(run.previewButton, window, *desk)) << host.output();
    shot(window, r, "advanced-multi-crop");
    clickBox(window, advanced.byTitle("Scan"), "Scan button");
    const auto code = endAfterScan(host, window, advanced, r);
    ASSERT_TRUE(code) << host.output();
    EXPECT_EQ(*code, 0) << host.output();

    // A page a print, each of a print's shape (the sides' ratios, in order).
    const auto scene = sim::scene::makeScene("photos", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
    ASSERT_TRUE(scene);
    std::vector<double> want, got;
    const sim::scene::Truth truth = scene->truth();
    for (const auto* print : truth.withPrefix("photo.")) want.push_back(print->w / print->h);
    ASSERT_EQ(pagesIn(r.work, "photo-"), int(want.size())) << host.output();
    for (std::size_t i = 1; i <= want.size(); ++i) {
        const auto page = tiffSize(r.work / ("photo-" + std::to_string(i) + ".tiff"));
        ASSERT_TRUE(page) << i;
        got.push_back(double(page->width) / page->height);
    }
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i] / want[i], 1.0, 0.04) << i;
}

// A negative film strip in the advanced tab: its preview shows a thumbnail a frame, and Scan
// writes the frame checked, inverted (the orange mask gone) and of a frame's size.
TEST_F(UiE2E, ANegativeStripPreviewedAndScannedInTheAdvancedTab) {
    const std::string options = "--ui --sim-scene film-negative -o film-%d.tiff";
    // Colour negative film chosen in the earlier session.
    e2e::Program host;
    AdvancedPreview run;
    ASSERT_NO_FATAL_FAILURE(
        previewInAdvancedTab("film", options, "choose Platen 1\nwait idle\n", "ZEZ1800_PreviewFrameView", host, run));
    const Session& r = run.r;
    const e2e::WindowDump& advanced = run.advanced;
    const xcb_window_t window = run.window;
    shot(window, r, "advanced-film-preview");
    clickBox(window, advanced.byTitle("Scan"), "Scan button");
    const auto code = endAfterScan(host, window, advanced, r);
    ASSERT_TRUE(code) << host.output();
    EXPECT_EQ(*code, 0) << host.output();

    ASSERT_EQ(pagesIn(r.work, "film-"), 1) << host.output();
    expectUprightFrame(r.work / "film-1.tiff");
    const auto colour = meanColour(r.work / "film-1.tiff");
    ASSERT_TRUE(colour);
    // The strip's orange mask makes an uninverted frame red above blue; the picture is blue sky
    // and water over dark hills.
    EXPECT_GT((*colour)[2], (*colour)[0]) << (*colour)[0] << " " << (*colour)[1] << " " << (*colour)[2];
}

// The advanced tab's dialogs, each opened by its button over a preview and closed by its title
// bar's close button: each comes up whole on the screen, in front, and shows its controls.
TEST_F(UiE2E, TheAdvancedTabsDialogsOpenWholeOnTheScreen) {
    const std::string options = "--ui --sim-scene photos -o dialog-%d.tiff";
    e2e::Program host;
    AdvancedPreview run;
    ASSERT_NO_FATAL_FAILURE(previewInAdvancedTab("dialogs", options, "", "ZEZ1800_PreviewView", host, run));
    const struct {
        const char* toolTip;
        const char* shot;
    } dialogs[] = {
        {"Adjusts the color balance and saturation.", "colour-balance"},
        {"Adjusts the brightness and contrast.", "brightness-contrast"},
        {"Adjusts the image with the histogram.", "histogram"},
        {"Adjusts the image with the tone curve.", "tone-curve"},
        {"Shows the final tone of the image for review.", "final-review"},
        {"Shows information about the current scan settings.", "scan-information"},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.shot);
        clickBox(run.window, run.advanced.byToolTip(d.toolTip), d.toolTip);
        std::optional<xcb_window_t> dialog;
        ASSERT_TRUE(orScreen(e2e::Desk::waitFor(
                                 [&] {
                                     dialog = desk->frontWindow();
                                     return dialog && *dialog != run.window;
                                 },
                                 kPatience),
                             run.r, d.shot))
            << "the dialog never came\n"
            << host.output();
        const auto frame = desk->frame(*dialog);
        ASSERT_TRUE(frame);
        ASSERT_TRUE(waitPicture(*dialog, e2e::Box{0, 0, frame->w, frame->h}, 5)) << host.output();
        shot(*dialog, run.r, d.shot);
        EXPECT_GE(frame->x, 0);
        EXPECT_GE(frame->y, 0);
        EXPECT_LE(frame->x + frame->w, kScreenW);
        EXPECT_LE(frame->y + frame->h, kScreenH);
        // The title bar's close button, at its left end.
        desk->click(*dialog, 15, 10);
        ASSERT_TRUE(orScreen(e2e::Desk::waitFor([&] { return desk->frontWindow() == run.window; }, kPatience), run.r,
                             std::string(d.shot) + "-close"))
            << "the dialog did not close\n"
            << host.output();
    }
    clickBox(run.window, run.advanced.byTitle("Close"), "Close button");
    const auto code = host.wait(kPatience);
    ASSERT_TRUE(orScreen(code.has_value(), run.r, "dialogs-close")) << host.output();
    EXPECT_EQ(*code, 0) << host.output();
}

TEST_F(UiE2E, AutoModeShowsTheScannedPagesWholeOnTheScreen) { scannedPagesWholeOnTheScreen(""); }

// The same on a small screen, narrower than the main window.
class UiE2ESmallScreen : public UiE2E {
protected:
    static void SetUpTestSuite() { openStage(1024, 768, "ui-e2e-small"); }
};

TEST_F(UiE2ESmallScreen, AutoModeShowsTheScannedPagesWholeOnTheScreen) {
    scannedPagesWholeOnTheScreen("-small-screen");
}

// The basic tab's film sources: a negative strip and a slide strip previewed and the checked
// frame scanned, each upright, the negative inverted (its orange mask gone).
TEST_F(UiE2E, FilmStripsScannedUprightInTheBasicTab) {
    struct Case {
        const char* source;
        int item;  // of the source pop-up
        const char* scene;
    };
    for (const Case& c : {Case{"Film", 4, "film-negative"}, Case{"Color Positive Film", 5, "film-positive"}}) {
        SCOPED_TRACE(c.source);
        const std::string options = std::string("--ui --sim-scene ") + c.scene + " -o basic-film-%d.tiff";
        // The window opens with the film source, where an earlier session left it.
        const Session seed = prepare("basic-film-seed", options, false);
        const ql_testing::CommandRun seeded =
            scripted(seed, "wait window Quillora Scan\nwait idle\nchoose Platen " + std::to_string(c.item) +
                               "\nwait done\nwait idle\nclick title Close\n");
        ASSERT_EQ(seeded.status, 0) << seeded.output;
        auto dumps =
            layout("basic-film", options, "wait window Quillora Scan\nwait idle\ndump basic.json\nclick title Close\n",
                   seed.work / "home");
        ASSERT_TRUE(dumps.count("basic"));
        const e2e::WindowDump& basic = dumps["basic"];
        ASSERT_TRUE(basic.byTitle(c.source)) << "the source pop-up shows the film source";
        const auto preview = basic.byClass("ZEZ1800_PreviewFrameView");
        const auto previewButton = basic.byTitle("Preview");
        ASSERT_TRUE(preview && previewButton);

        Session r = prepare("basic-film", options, true, seed.work / "home");
        e2e::Program host;
        std::optional<xcb_window_t> window;
        ASSERT_NO_FATAL_FAILURE(startDrawn(r, host, window));
        const double before = desk->capture(*window)->spread(*preview);
        clickBox(*window, previewButton, "Preview button");
        ASSERT_TRUE(orScreen(
            e2e::Desk::waitFor([&] { return desk->capture(*window)->spread(*preview) > before + 10; }, kPatience), r,
            "basic-film-preview"))
            << "no thumbnails\n"
            << host.output();
        ASSERT_TRUE(idleAt(*previewButton, *window, *desk)) << host.output();
        shot(*window, r, std::string("basic-") + c.scene + "-preview");
        clickBox(*window, basic.byTitle("Scan"), "Scan button");
        const auto code = endAfterScan(host, *window, basic, r);
        ASSERT_TRUE(code) << host.output();
        EXPECT_EQ(*code, 0) << host.output();

        ASSERT_EQ(pagesIn(r.work, "basic-film-"), 1) << namesIn(r.work) << "\n" << host.output();
        expectUprightFrame(r.work / "basic-film-1.tiff");
        const auto colour = meanColour(r.work / "basic-film-1.tiff");
        ASSERT_TRUE(colour);
        EXPECT_GT((*colour)[2], (*colour)[0])
            << "blue sky and water, no orange mask: " << (*colour)[0] << " " << (*colour)[2];
    }
}

// A device error during a preview: the source shows its message and, once it is answered, closes
// its window; the session then ends as failed, with the message, not as a user's Close.
TEST_F(UiE2E, ADeviceErrorThatClosesTheWindowFailsTheSession) {
    const std::string options = "--ui --sim-scene chart --sim-fault error:3:0x3a:0@0xD9 -o page.tiff";
    auto dumps = layout("device-error", options,
                        "wait window Quillora Scan\nwait idle\ndump main.json\nclick title Preview\nwait done\n"
                        "dump message.json\nclick title OK\nwait seconds 2\n");
    ASSERT_TRUE(dumps.count("main") && dumps.count("message"));
    const e2e::WindowDump& main = dumps["main"];
    const e2e::WindowDump& shown = dumps["message"];
    Session r = prepare("device-error", options, true);
    e2e::Program host;
    std::optional<xcb_window_t> window;
    ASSERT_NO_FATAL_FAILURE(startDrawn(r, host, window));
    clickBox(*window, main.byTitle("Preview"), "Preview button");
    // The message: the window of the message's size in front (the preview's progress window
    // goes first); Return takes its OK.
    std::optional<xcb_window_t> message;
    ASSERT_TRUE(orScreen(e2e::Desk::waitFor(
                             [&] {
                                 if (!host.running()) return true;
                                 message = desk->frontWindow();
                                 const auto f = message && *message != *window ? desk->frame(*message) : std::nullopt;
                                 return f && std::abs(f->w - shown.width) < 1 && std::abs(f->h - shown.height) < 1;
                             },
                             kPatience),
                         r, "device-error"))
        << "no window of " << shown.width << " x " << shown.height << "\n"
        << host.output();
    ASSERT_TRUE(host.running()) << "the session ended before the message was answered\n" << host.output();
    const auto messageFrame = desk->frame(*message);
    ASSERT_TRUE(messageFrame && waitPicture(*message, e2e::Box{0, 0, messageFrame->w, messageFrame->h}, 5));
    shot(*message, r, "device-error");
    desk->key(XK_Return);
    const auto code = host.wait(kPatience);
    ASSERT_TRUE(orScreen(code.has_value(), r, "device-error-close")) << "the window stayed\n" << host.output();
    EXPECT_EQ(*code, 1) << host.output();
    EXPECT_NE(host.output().find("the source closed its window after an error: "), std::string::npos) << host.output();
    EXPECT_NE(host.output().find("105.0.0"), std::string::npos) << "the message's detail numbers\n" << host.output();
    EXPECT_EQ(pagesIn(r.work, "page"), 0);
}

// A dialog opened and closed with the mouse; the first click after it reaches the window.
TEST_F(UiE2E, ADialogAndTheFirstClickAfterIt) {
    const std::string options = "--ui --sim-scene chart -o page.tiff";
    auto dumps =
        layout("dialog", options,
               "wait window Quillora Scan\nwait idle\ndump main.json\nclick title Preferences...\n"
               "wait window Preferences\nwait idle\ndump preferences.json\nclick title OK\nclick title Close\n");
    ASSERT_TRUE(dumps.count("main") && dumps.count("preferences"));
    Session r = prepare("dialog", options, true);
    e2e::Program host;
    ASSERT_TRUE(host.start(r.command, r.work.string(), (r.work / "host.log").string()));
    const auto window = desk->waitWindow(kMainTitle, kPatience);
    ASSERT_TRUE(window) << host.output();
    const auto frame = desk->frame(*window);
    ASSERT_TRUE(waitPicture(*window, e2e::Box{0, 0, frame->w, frame->h}, 5));

    clickBox(*window, dumps["main"].byTitle("Preferences..."), "Preferences button");
    const auto dialog = desk->waitWindow("Preferences", kPatience);
    ASSERT_TRUE(dialog) << "the dialog never opened\n" << host.output();
    const auto dialogFrame = desk->frame(*dialog);
    ASSERT_TRUE(waitPicture(*dialog, e2e::Box{0, 0, dialogFrame->w, dialogFrame->h}, 5));
    shot(*dialog, r, "preferences");
    // On the screen, whole.
    EXPECT_GE(dialogFrame->x, 0);
    EXPECT_GE(dialogFrame->y, 0);
    EXPECT_LE(dialogFrame->x + dialogFrame->w, kScreenW);
    EXPECT_LE(dialogFrame->y + dialogFrame->h, kScreenH);

    clickBox(*dialog, dumps["preferences"].byTitle("OK"), "OK button");
    ASSERT_TRUE(e2e::Desk::waitFor([&] { return !desk->hasWindow("Preferences"); }, kPatience)) << host.output();
    clickBox(*window, dumps["main"].byTitle("Close"), "Close button");
    const auto code = host.wait(kPatience);
    ASSERT_TRUE(code) << "the first click after the dialog was lost\n" << host.output();
    EXPECT_EQ(*code, 0) << host.output();
}

// A feeder of 999 sheets, cancelled from the progress window after a few pages: it stops within
// a page.
TEST_F(UiE2E, CancelStopsAFeederScanWithinAPage) {
    const std::string options = "--no-ui --sim-feeder 999 --pages -1 --mode gray --resolution 75 -o sheet-%d.tiff";
    auto dumps = layout("feeder", options, "wait-value tag 106 >= 1\ndump progress.json\nclick title Cancel\n");
    ASSERT_TRUE(dumps.count("progress"));
    const e2e::WindowDump& progress = dumps["progress"];
    Session r = prepare("feeder", options, true);
    e2e::Program host;
    ASSERT_TRUE(host.start(r.command, r.work.string(), (r.work / "host.log").string()));
    const auto window = desk->waitWindow(progress.title, kPatience);
    ASSERT_TRUE(window) << host.output();
    // The files of the pages begun (the one coming is written as it comes).
    const auto sheets = [&] { return pagesIn(r.work, "sheet-"); };
    ASSERT_TRUE(orScreen(e2e::Desk::waitFor([&] { return sheets() >= 3; }, kPatience), r, "feeder")) << host.output();
    shot(*window, r, "progress");
    // The click reaches the window some time after it is sent, longer on a loaded machine, and
    // pages go on meanwhile: the bound counts from the message that says the cancel was taken.
    int atCancel = sheets();
    clickBox(*window, progress.byTitle("Cancel"), "Cancel button");
    // The feeder's cancel is told in a message; its default button (the blue one) ends it.
    std::optional<xcb_window_t> message;
    std::optional<e2e::Box> ok;
    ASSERT_TRUE(orScreen(
        e2e::Desk::waitFor(
            [&] {
                if (!host.running()) return true;
                message = desk->frontWindow();
                if (!message || *message == *window) return false;
                const auto p = desk->capture(*message);
                atCancel = sheets();
                return p && (ok = p->boxOf(0x3b, 0x82, 0xdb, 24, p->height * 2 / 3)).has_value();  // the buttons' row
            },
            kPatience),
        r, "feeder-cancel"))
        << "Cancel did not stop the feeder\n"
        << host.output();
    if (host.running()) {
        shot(*message, r, "feeder-cancelled");
        desk->click(*message, ok->midX(), ok->midY());
    }
    const auto code = host.wait(kPatience);
    ASSERT_TRUE(orScreen(code.has_value(), r, "feeder-cancel")) << "Cancel did not stop the feeder\n" << host.output();
    EXPECT_LE(sheets(), atCancel + 1) << host.output();
    EXPECT_LT(sheets(), 999) << host.output();
}

// The film frame picker of a window-less film scan: the frames checked by hand are scanned, and
// its Cancel ends the session without a page. The user takes their time: the host waits on.
TEST_F(UiE2E, TheFramePickerScansTheCheckedFrameAndCancels) {
    const std::string options = "--no-ui --film negative --sim-scene film-negative --resolution 300 -o frame-%d.tiff";
    auto dumps = layout("picker", options,
                        "wait window Quillora Scan\nexpect-text 6\ndump picker.json\nclick title Cancel\n"
                        "dump give-up.json\nclick title OK\n");
    ASSERT_TRUE(dumps.count("picker") && dumps.count("give-up"));
    const e2e::WindowDump& picker = dumps["picker"];
    const auto thumbnails = picker.byClass("ZEZ1800_PreviewFrameView");
    ASSERT_TRUE(thumbnails);

    for (const bool scan : {true, false}) {
        SCOPED_TRACE(scan ? "scan" : "cancel");
        Session r = prepare("picker", options, true);
        e2e::Program host;
        ASSERT_TRUE(host.start(r.command, r.work.string(), (r.work / "host.log").string()));
        // The preview's progress window goes first under the same title: the picker is the one of
        // the picker's size.
        std::optional<xcb_window_t> window;
        ASSERT_TRUE(orScreen(e2e::Desk::waitFor(
                                 [&] {
                                     window = desk->waitWindow(kMainTitle, 0);
                                     const auto f = window ? desk->frame(*window) : std::nullopt;
                                     return f && std::abs(f->w - picker.width) < 1 &&
                                            std::abs(f->h - picker.height) < 1;
                                 },
                                 kPatience),
                             r, "picker"))
            << "no window of " << picker.width << " x " << picker.height << "\n"
            << host.output();
        ASSERT_TRUE(orScreen(waitPicture(*window, *thumbnails, 10), r, "picker")) << "no thumbnails\n" << host.output();
        if (!scan) {
            // Given up, once the question is answered.
            clickBox(*window, picker.byTitle("Cancel"), "Cancel button");
            std::optional<xcb_window_t> question;
            ASSERT_TRUE(orScreen(e2e::Desk::waitFor(
                                     [&] {
                                         question = desk->frontWindow();
                                         return question && *question != *window;
                                     },
                                     kPatience),
                                 r, "give-up"))
                << host.output();
            const auto questionFrame = desk->frame(*question);
            ASSERT_TRUE(waitPicture(*question, e2e::Box{0, 0, questionFrame->w, questionFrame->h}, 5));
            clickBox(*question, dumps["give-up"].byTitle("OK"), "OK button");
            const auto code = host.wait(kPatience);
            ASSERT_TRUE(code) << "Cancel did not end the picker\n" << host.output();
            EXPECT_EQ(pagesIn(r.work, "frame-"), 0);
            continue;
        }
        shot(*window, r, "frame-picker");
        // Every frame unticked (the box ticked and unticked, the second press a little aside: not
        // a double click), then frame 3 ticked and Scan.
        const auto all = picker.byTitle("Check all frames");
        ASSERT_TRUE(all);
        desk->click(*window, all->midX() - 8, all->midY());
        desk->click(*window, all->midX() + 8, all->midY());
        clickBox(*window, picker.byTitle("3"), "frame 3's box");
        clickBox(*window, picker.byToolTip("Scans the checked frames."), "Scan button");
        const auto code = host.wait(kPatience);
        ASSERT_TRUE(code) << "Scan did not end the picker\n" << host.output();
        EXPECT_EQ(*code, 0) << host.output();
        EXPECT_EQ(pagesIn(r.work, "frame-"), 1) << namesIn(r.work) << "\n" << host.output();
        expectUprightFrame(r.work / "frame-1.tiff");
        const auto colour = meanColour(r.work / "frame-1.tiff");
        ASSERT_TRUE(colour);
        EXPECT_GT((*colour)[2], (*colour)[0]) << "inverted: the orange mask gone";
    }
}

// The mean red, green and blue of a box of the picture.
std::array<double, 3> meanRgb(const e2e::Picture& p, const e2e::Box& b) {
    std::array<double, 3> sum{};
    int n = 0;
    for (int y = std::max(0, int(b.y)); y < std::min(p.height, int(b.y + b.h)); ++y)
        for (int x = std::max(0, int(b.x)); x < std::min(p.width, int(b.x + b.w)); ++x, ++n)
            for (int c = 0; c < 3; ++c)
                sum[c] += p.rgb[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 3 + std::size_t(c)];
    for (double& s : sum) s /= std::max(n, 1);
    return sum;
}

// The histogram dialog's gray-balance eyedropper over the chart's preview in the advanced tab: a
// click on a neutral step of the grey ramp leaves its grey as it was shown; a click on a tinted
// patch takes the tint out of it.
TEST_F(UiE2E, TheGrayBalanceEyedropperOnTheChart) {
    const std::string options = "--ui --sim-scene chart -o grey-%d.tiff";
    const std::string histogram = "Adjusts the image with the histogram.";
    const std::string grayBalance = "Picks a point that should be neutral gray to correct the colors.";
    e2e::Program host;
    AdvancedPreview run;
    ASSERT_NO_FATAL_FAILURE(previewInAdvancedTab("grey", options, "", "ZEZ1800_PreviewView", host, run));
    const Session& r = run.r;
    const xcb_window_t window = run.window;
    auto dumps = layout("grey-dialog", options,
                        "wait window Quillora Scan\nwait idle\nclick title Preview\nwait done\nclick tooltip " +
                            histogram + "\nwait idle\ndump histogram.json\n",
                        r.work / "home");
    ASSERT_TRUE(dumps.count("histogram"));
    const e2e::WindowDump& panel = dumps["histogram"];
    const auto eyedropper = panel.byToolTip(grayBalance);
    ASSERT_TRUE(eyedropper) << "the layout has no gray-balance eyedropper";

    // Where the scene's boxes lie in the main window: the preview shows the whole platen.
    const auto scene = sim::scene::makeScene("chart", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
    ASSERT_TRUE(scene);
    const sim::scene::Truth truth = scene->truth();
    constexpr double kPlatenW = 216 / 25.4, kPlatenH = 297 / 25.4;
    const auto inWindow = [&](const char* name) {
        const sim::scene::TruthBox* b = truth.find(name);
        EXPECT_TRUE(b) << name;
        if (!b) return e2e::Box{};
        const double cx = run.preview.x + b->centreX() / kPlatenW * run.preview.w;
        const double cy = run.preview.y + b->centreY() / kPlatenH * run.preview.h;
        return e2e::Box{cx - 3, cy - 3, 7, 7};
    };

    clickBox(window, run.advanced.byToolTip(histogram), "histogram button");
    std::optional<xcb_window_t> dialog;
    ASSERT_TRUE(orScreen(e2e::Desk::waitFor(
                             [&] {
                                 dialog = desk->frontWindow();
                                 return dialog && *dialog != window;
                             },
                             kPatience),
                         r, "grey-histogram"))
        << host.output();
    const auto dialogFrame = desk->frame(*dialog);
    ASSERT_TRUE(dialogFrame && waitPicture(*dialog, e2e::Box{0, 0, dialogFrame->w, dialogFrame->h}, 5));
    const auto offLook = desk->capture(*dialog)->mean(*eyedropper);

    // One pick: the eyedropper on by a click (its bezel shows it), then a click on the box of the
    // main window; the eyedropper goes off again once the pick is taken. The box's mean colour
    // before and after, once the window is idle.
    struct Pick {
        std::array<double, 3> before, after;
    };
    const auto pick = [&](const e2e::Box& at, const std::string& name) -> std::optional<Pick> {
        // The panel's buttons take no first click: a click on its label makes it key first.
        clickBox(*dialog, panel.byTitle("Gray balance"), "gray-balance label");
        clickBox(*dialog, eyedropper, "gray-balance eyedropper");
        const bool on = e2e::Desk::waitFor(
            [&] { return std::abs(desk->capture(*dialog)->mean(*eyedropper) - offLook) > 3; }, kPatience);
        EXPECT_TRUE(orScreen(on, r, name + "-on")) << "the eyedropper does not show that it is on\n" << host.output();
        if (!on) return std::nullopt;
        const auto shown = desk->capture(window);
        Pick p{meanRgb(*shown, at), {}};
        desk->click(window, at.midX(), at.midY());
        const bool off = e2e::Desk::waitFor(
            [&] { return std::abs(desk->capture(*dialog)->mean(*eyedropper) - offLook) < 1; }, kPatience);
        EXPECT_TRUE(orScreen(off, r, name + "-taken")) << "the pick was not taken\n" << host.output();
        if (!off || !idleAt(run.previewButton, window, *desk)) return std::nullopt;
        p.after = meanRgb(*desk->capture(window), at);
        return p;
    };
    const auto spread = [](const std::array<double, 3>& c) {
        return *std::max_element(c.begin(), c.end()) - *std::min_element(c.begin(), c.end());
    };

    // A neutral step keeps its grey within a level or two.
    const auto neutral = pick(inWindow("ramp.11"), "grey-neutral");
    ASSERT_TRUE(neutral);
    EXPECT_LT(spread(neutral->before), 2) << "the step is shown neutral";
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(neutral->after[c], neutral->before[c], 2) << c;

    // A brown patch comes out grey: its tint is gone.
    const auto tinted = pick(inWindow("patch.14"), "grey-tinted");
    ASSERT_TRUE(tinted);
    EXPECT_GT(spread(tinted->before), 40) << tinted->before[0] << " " << tinted->before[1] << " " << tinted->before[2];
    EXPECT_LT(spread(tinted->after), 8) << tinted->after[0] << " " << tinted->after[1] << " " << tinted->after[2];

    clickBox(window, run.advanced.byTitle("Close"), "Close button");
    const auto code = host.wait(kPatience);
    ASSERT_TRUE(orScreen(code.has_value(), r, "grey-close")) << host.output();
    EXPECT_EQ(*code, 0) << host.output();
}

}  // namespace
