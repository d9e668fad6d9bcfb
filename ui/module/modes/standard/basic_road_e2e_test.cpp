// The basic tab's main road end to end: the installed twain-scan opens sim-ccd2's window headless
// with four photographs on the platen, clicks Preview (the preview shows the platen as the scene
// renders it, with one automatic frame), deletes that frame with the Delete key, draws two frames
// around two photographs, clicks Scan and receives two pages: each the size of its frame at 300
// dpi, around its photograph's centre, showing the platen's window there. Close ends the run with
// no thread and no plug-in instance left.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/installed_copy.h"
#include "platform/ui/image_file.h"
#include "sim/scene/scene.h"
#include "sim/sim_scene_page.h"

namespace {

namespace fs = std::filesystem;

constexpr double kScanDpi = 300;
// The window's whole platen (paper size 0 of the tab's table): 216 x 297 mm, from the platen's
// top-left corner. The preview view shows it.
constexpr double kPlatenW = 216 / 25.4, kPlatenH = 297 / 25.4;

std::shared_ptr<ui::BitmapImageRep> readPicture(const fs::path& path) {
    auto reps = ui::imageRepsWithContentsOfFile(path.string());
    return reps.empty() ? nullptr : reps.front();
}

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Inches on the platen, y from its top.
struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    bool contains(double px, double py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

// The axis-aligned box around a turned print.
Box turnedBounds(const sim::scene::TruthBox& b) {
    const double a = b.angle_deg * M_PI / 180, c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    const double w = b.w * c + b.h * s, h = b.w * s + b.h * c;
    return {b.centreX() - w / 2, b.centreY() - h / 2, w, h};
}

// Shown crop frames of a window dump, in the preview view's points (y up).
std::vector<Box> shownFrames(const std::string& dump) {
    std::vector<Box> frames;
    const std::regex frame(
        R"(\{"class": "CropViewC1400", "frame": \[([-0-9.e]+), ([-0-9.e]+), ([-0-9.e]+), ([-0-9.e]+)\]([^}]*))");
    for (auto it = std::sregex_iterator(dump.begin(), dump.end(), frame); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (m[5].str().find("\"hidden\": true") != std::string::npos) continue;
        frames.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
    }
    return frames;
}

// Normalised cross-correlation of two equal-sized RGB pictures, rows `strideA` and `strideB` apart.
double correlation(const std::uint8_t* a, std::size_t strideA, const std::uint8_t* b, std::size_t strideB, int w, int h,
                   int step = 1) {
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0, n = 0;
    for (int y = 0; y < h; y += step)
        for (int x = 0; x < w; x += step)
            for (int c = 0; c < 3; ++c) {
                const double u = a[std::size_t(y) * strideA + std::size_t(x) * 3 + std::size_t(c)];
                const double v = b[std::size_t(y) * strideB + std::size_t(x) * 3 + std::size_t(c)];
                sa += u, sb += v, saa += u * u, sbb += v * v, sab += u * v, n += 1;
            }
    const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    return va > 0 && vb > 0 ? (sab - sa * sb / n) / std::sqrt(va * vb) : 0.0;
}

// The RGB samples of a picture (alpha dropped), rows packed.
std::vector<std::uint8_t> rgbOf(const ui::BitmapImageRep& rep, int x0, int y0, int w, int h) {
    std::vector<std::uint8_t> out(std::size_t(w) * std::size_t(h) * 3);
    const int channels = rep.bitsPerPixel() / 8;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                out[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3 + std::size_t(c)] =
                    rep.bitmapData()[std::size_t(y0 + y) * rep.bytesPerRow() +
                                     std::size_t(x0 + x) * std::size_t(channels) + std::size_t(c)];
    return out;
}

std::vector<std::uint8_t> render(const sim::scene::Scene& scene, double left, double top, int w, int h, double xdpi,
                                 double ydpi) {
    sim::scene::Window window;
    window.left_in = left, window.top_in = top;
    window.width_px = w, window.height_px = h;
    window.xres_dpi = xdpi, window.yres_dpi = ydpi;
    std::vector<std::uint8_t> out(std::size_t(w) * std::size_t(h) * 3);
    EXPECT_TRUE(sim::scene::renderRows(scene, window, 0, h, sim::scene::Planes::Rgb, out.data(), std::size_t(w) * 3));
    return out;
}

std::string share(double v) {
    std::ostringstream s;
    s.precision(6);
    s << std::fixed << std::clamp(v, 0.0, 1.0);
    return s.str();
}

TEST(uim_basic_road_e2e, PreviewTwoFramesAndTheirPages) {
    const double W = kPlatenW, H = kPlatenH;
    const auto scene = sim::scene::makeScene("photos", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
    ASSERT_TRUE(scene);
    const sim::scene::Truth truth = scene->truth();
    const sim::scene::TruthBox* printA = truth.find("photo.2");
    const sim::scene::TruthBox* printB = truth.find("photo.4");
    ASSERT_TRUE(printA && printB);

    ql_testing::InstalledCopy install(QL_BINARY_DIR, "basic-road-e2e");
    ASSERT_TRUE(install.ok()) << install.error();
    const fs::path prefix = install.path(), work = prefix / "run";
    for (const char* folder : {"home", "tmp", "handover"}) fs::create_directories(work / folder);

    // The script: the frames around the two prints (a little margin), by shares of the preview.
    std::ostringstream script;
    script << "wait window Quillora Scan\nwait idle\nclick title Preview\nwait done\n"
              "snapshot previewed.png\nview-rect ZEZ1800_PreviewView preview-rect.txt\ndump previewed.json\n";
    // A press on the automatic frame gives the preview the keys; Delete removes the frame.
    script << "drag-fraction ZEZ1800_PreviewView 0.5 0.5 0.5 0.5\ntype \x7f\nwait idle\n";
    for (const sim::scene::TruthBox* print : {printA, printB}) {
        const Box b = turnedBounds(*print);
        const double m = 0.05;
        script << "drag-fraction ZEZ1800_PreviewView " << share((b.x - m) / W) << " " << share((b.y - m) / H) << " "
               << share((b.x + b.w + m) / W) << " " << share((b.y + b.h + m) / H) << "\nwait idle\n";
    }
    // The host ends the session once the last page is in: it looks after each wait.
    script << "dump framed.json\nsnapshot framed.png\nclick title Scan\n";
    script << "wait done\nwait seconds 30\n";
    std::ofstream(work / "road.ui") << script.str();

    const std::string command = "cd '" + work.string() +
                                "' && env QL_SIM='model=sim-ccd2;truth=" + (work / "truth.plist").string() +
                                "' HOME='" + (work / "home").string() + "' TMPDIR='" + (work / "tmp").string() +
                                "' QL_RMPS_FOLDER='" + (work / "handover").string() + "' QL_SIM_LIBRARY='" +
                                (prefix / "lib/libql_sim.so").string() + "' '" + (prefix / "bin/twain-scan").string() +
                                "' --ui --trace --sim-scene photos --ui-script road.ui -o page-%d.tiff 2>&1";
    const ql_testing::CommandRun run = ql_testing::runCommand(command);
    const std::string& output = run.output;
    const std::string tail = output.size() > 6000 ? output.substr(output.size() - 6000) : output;
    ASSERT_EQ(run.status, 0) << tail;
    EXPECT_NE(output.find("threads left: 0"), std::string::npos) << tail;
    EXPECT_NE(output.find("plug-in instances left: 0"), std::string::npos) << tail;

    // The preview: the view shows the whole platen as the scene renders it there.
    const auto previewed = readPicture(work / "previewed.png");
    ASSERT_TRUE(previewed) << tail;
    double rx = 0, ry = 0, rw = 0, rh = 0;
    std::istringstream(readText(work / "preview-rect.txt")) >> rx >> ry >> rw >> rh;
    ASSERT_GT(rw, 100);
    ASSERT_GT(rh, 100);
    const int vx = int(std::lround(rx)), vy = int(std::lround(ry)), vw = int(std::lround(rw)),
              vh = int(std::lround(rh));
    ASSERT_LE(vx + vw, previewed->pixelsWide());
    ASSERT_LE(vy + vh, previewed->pixelsHigh());
    const auto shown = rgbOf(*previewed, vx, vy, vw, vh);
    const auto expected = render(*scene, 0, 0, vw, vh, vw / W, vh / H);
    const double previewR =
        correlation(shown.data(), std::size_t(vw) * 3, expected.data(), std::size_t(vw) * 3, vw, vh);
    std::printf("preview correlation %.4f\n", previewR);
    EXPECT_GE(previewR, 0.95);
    EXPECT_EQ(shownFrames(readText(work / "previewed.json")).size(), 1u) << "one automatic frame";

    // The two frames drawn, in platen inches.
    const std::vector<Box> drawn = shownFrames(readText(work / "framed.json"));
    ASSERT_EQ(drawn.size(), 2u) << "the automatic frame deleted, two drawn";
    std::vector<Box> frames;
    for (const Box& f : drawn)
        frames.push_back({f.x / rw * W, (rh - (f.y + f.h)) / rh * H, f.w / rw * W, f.h / rh * H});

    // Two pages, each its frame at 300 dpi (whole pixels, within one) around its print, showing the
    // platen there.
    std::vector<bool> matched(frames.size(), false);
    for (int number = 1; number <= 2; ++number) {
        SCOPED_TRACE(number);
        const auto page = readPicture(work / ("page-" + std::to_string(number) + ".tiff"));
        ASSERT_TRUE(page) << tail;
        ASSERT_EQ(page->bitsPerPixel(), 24);
        const int pw = page->pixelsWide(), ph = page->pixelsHigh();
        std::size_t which = frames.size();
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (!matched[i] && std::abs(std::floor(frames[i].w * kScanDpi) - pw) <= 1 &&
                std::abs(std::floor(frames[i].h * kScanDpi) - ph) <= 1)
                which = i;
        std::ostringstream sizes;
        for (const Box& f : frames) sizes << " " << f.w * kScanDpi << " x " << f.h * kScanDpi;
        ASSERT_LT(which, frames.size()) << "no frame of " << pw << " x " << ph << " pixels at 300 dpi:" << sizes.str();
        matched[which] = true;
        const Box& f = frames[which];
        const bool aroundA = f.contains(printA->centreX(), printA->centreY());
        const bool aroundB = f.contains(printB->centreX(), printB->centreY());
        EXPECT_TRUE(aroundA != aroundB) << "the frame holds one print's centre";
        // The platen's window there, a few pixels larger: the best place of the page in it.
        constexpr int kSlack = 6;
        const auto window = render(*scene, f.x - kSlack / kScanDpi, f.y - kSlack / kScanDpi, pw + 2 * kSlack,
                                   ph + 2 * kSlack, kScanDpi, kScanDpi);
        const auto got = rgbOf(*page, 0, 0, pw, ph);
        const std::size_t stride = std::size_t(pw + 2 * kSlack) * 3;
        double best = -2;
        int bx = 0, by = 0;
        for (int dy = 0; dy <= 2 * kSlack; ++dy)
            for (int dx = 0; dx <= 2 * kSlack; ++dx) {
                const double r =
                    correlation(got.data(), std::size_t(pw) * 3,
                                window.data() + std::size_t(dy) * stride + std::size_t(dx) * 3, stride, pw, ph, 4);
                if (r > best) best = r, bx = dx, by = dy;
            }
        const double pageR =
            correlation(got.data(), std::size_t(pw) * 3, window.data() + std::size_t(by) * stride + std::size_t(bx) * 3,
                        stride, pw, ph);
        std::printf("page %d: %d x %d, frame %.1f x %.1f, correlation %.4f at %d, %d\n", number, pw, ph, f.w * kScanDpi,
                    f.h * kScanDpi, pageR, bx - kSlack, by - kSlack);
        EXPECT_GE(pageR, 0.95) << "at " << bx - kSlack << ", " << by - kSlack;
    }
    EXPECT_FALSE(fs::exists(work / "page-3.tiff"));
}

}  // namespace
