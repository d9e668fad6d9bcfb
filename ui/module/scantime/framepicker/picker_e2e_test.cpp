// The frame picker end to end: the installed twain-scan asks the simulated sim-ccd2 for a
// window-less scan of a negative strip through the film unit. The source runs the film preview,
// the module shows the picker with one thumbnail per frame of the scene, a script checks frame 3
// alone and presses Scan, and the page written is frame 3. Given up instead (Cancel, confirmed),
// the source asks to be closed and no page is written.
//
// The frames of the film preview come from the frame search that sim-ccd2's list names under
// "CAPS": the simulator's own (sim/caps), which finds them on the preview image as a real search
// would.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/cf/plist.h"
#include "platform/testing/installed_copy.h"
#include "platform/ui/image.h"
#include "platform/ui/image_file.h"
#include "platform/ui/testing/golden.h"
#include "sim/scene/scene.h"
#include "sim/sim_scene_page.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDpi = 300;
constexpr int kSmallW = 24, kSmallH = 32;  // portrait: the strip's frames stand upright

struct FilmRun {
    int exitCode = -1;
    std::string output;
    fs::path work;
};

// Without a script nobody can answer the picker: no display, no test driver.
FilmRun scanFilm(const ql_testing::InstalledCopy& install, const std::string& script, const std::string& tag) {
    FilmRun r;
    const fs::path prefix = install.path();
    r.work = prefix / ("run-" + tag);
    for (const char* folder : {"home", "tmp", "handover"}) fs::create_directories(r.work / folder);
    const std::string command =
        "cd '" + r.work.string() +
        "' && env -u DISPLAY -u QL_UI_BACKEND QL_SIM='model=sim-ccd2;truth=" + (r.work / "truth.plist").string() +
        "' HOME='" + (r.work / "home").string() + "' TMPDIR='" + (r.work / "tmp").string() + "' QL_RMPS_FOLDER='" +
        (r.work / "handover").string() + "' QL_SIM_LIBRARY='" + (prefix / "lib/libql_sim.so").string() + "' '" +
        (prefix / "bin/twain-scan").string() +
        "' --no-ui --trace --film negative --sim-scene film-negative --resolution " + std::to_string(kDpi) +
        (script.empty() ? "" : " --ui-script '" + std::string(QL_TEST_DIR) + "/testdata/" + script + "'") +
        " -o f3.tiff 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, p)) r.output += buffer;
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Gray samples of a w x h box of an RGB or gray rep, each the mean of its footprint.
std::vector<double> reduced(const ui::BitmapImageRep& rep, int w, int h) {
    std::vector<double> out(static_cast<std::size_t>(w) * h, 0);
    std::vector<int> counts(out.size(), 0);
    const int spp = rep.samplesPerPixel();
    for (int y = 0; y < rep.pixelsHigh(); ++y)
        for (int x = 0; x < rep.pixelsWide(); ++x) {
            const std::uint8_t* p = rep.bitmapData() + static_cast<std::size_t>(y) * rep.bytesPerRow() + x * spp;
            const double g = spp >= 3 ? (p[0] + p[1] + p[2]) / 3.0 : p[0];
            const std::size_t i = static_cast<std::size_t>(y * h / rep.pixelsHigh()) * w + x * w / rep.pixelsWide();
            out[i] += g;
            ++counts[i];
        }
    for (std::size_t i = 0; i < out.size(); ++i) out[i] /= std::max(1, counts[i]);
    return out;
}

// The scene's own rendering of a truth box, reduced like the page.
std::vector<double> rendering(const sim::scene::Scene& scene, const sim::scene::TruthBox& box) {
    sim::scene::Window window{box.x, box.y, static_cast<int>(box.w * 100), static_cast<int>(box.h * 100), 100, 100};
    sim::scene::WindowRender render;
    if (!render.render(scene, window, sim::scene::Planes::Rgb)) return {};
    auto rep = std::make_shared<ui::BitmapImageRep>(window.width_px, window.height_px, 8, 3, false);
    for (int y = 0; y < window.height_px; ++y)
        std::copy(render.row(y), render.row(y) + window.width_px * 3, rep->bitmapData() + y * rep->bytesPerRow());
    return reduced(*rep, kSmallW, kSmallH);
}

// Pearson's correlation, by size: a negative scan is the rendering inverted.
double correlation(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) ma += a[i], mb += b[i];
    ma /= a.size(), mb /= b.size();
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0 && bb > 0 ? std::fabs(ab / std::sqrt(aa * bb)) : 0;
}

// The page turned back upright when the picker gave the frame a quarter turn.
std::shared_ptr<ui::BitmapImageRep> upright(const std::shared_ptr<ui::BitmapImageRep>& rep) {
    if (rep->pixelsHigh() >= rep->pixelsWide()) return rep;
    const int spp = rep->samplesPerPixel();
    auto turned = std::make_shared<ui::BitmapImageRep>(rep->pixelsHigh(), rep->pixelsWide(), 8, spp, false);
    for (int y = 0; y < rep->pixelsHigh(); ++y)
        for (int x = 0; x < rep->pixelsWide(); ++x)
            std::copy_n(rep->bitmapData() + y * rep->bytesPerRow() + x * spp, spp,
                        turned->bitmapData() + x * turned->bytesPerRow() + (rep->pixelsHigh() - 1 - y) * spp);
    return turned;
}

TEST(uim_framepicker_e2e, FrameThreeOfANegativeStrip) {
    ql_testing::InstalledCopy install(QL_BINARY_DIR, "framepicker-film");
    ASSERT_TRUE(install.ok()) << install.error();
    const FilmRun r = scanFilm(install, "pick3.txt", "pick");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("script line"), std::string::npos) << r.output;
    const std::string golden = std::string(QL_TEST_DIR) + "/testdata/goldens/picker_film_negative.png";
    if (ui::testing::updatingGoldens())
        fs::copy_file(r.work / "picker.png", golden, fs::copy_options::overwrite_existing);
    EXPECT_TRUE(ui::testing::matchesGoldenFile((r.work / "picker.png").string(), golden));
    // One crop reached the source.
    EXPECT_NE(r.output.find("UILessMode_Scan crops=1\n"), std::string::npos) << r.output;

    const auto scene = sim::scene::makeScene("film-negative", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
    ASSERT_TRUE(scene);
    const sim::scene::Truth truth = scene->truth();
    const auto frames = truth.withPrefix("frame.");
    ASSERT_EQ(frames.size(), 6u);
    std::ifstream in(r.work / "f3.tiff", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto reps = ui::imageRepsWithData(bytes);
    ASSERT_FALSE(reps.empty()) << "no page";
    const auto page = upright(reps.front());
    const sim::scene::TruthBox& third = *frames[2];
    EXPECT_NEAR(page->pixelsWide(), third.w * kDpi, third.w * kDpi * 0.02);
    EXPECT_NEAR(page->pixelsHigh(), third.h * kDpi, third.h * kDpi * 0.02);
    const std::vector<double> scanned = reduced(*page, kSmallW, kSmallH);
    std::vector<double> scores;
    for (const auto* f : frames) scores.push_back(correlation(scanned, rendering(*scene, *f)));
    EXPECT_EQ(std::max_element(scores.begin(), scores.end()) - scores.begin(), 2);
}

TEST(uim_framepicker_e2e, GivingUpWritesNoPage) {
    ql_testing::InstalledCopy install(QL_BINARY_DIR, "framepicker-cancel");
    ASSERT_TRUE(install.ok()) << install.error();
    const FilmRun r = scanFilm(install, "cancel.txt", "cancel");
    EXPECT_EQ(r.output.find("script line"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("MSG_CLOSEDSREQ"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(r.work / "f3.tiff"));
}

// With nobody to pick the frames (no display, no script) the scan is given up at once with the
// reason, not left waiting for a click.
TEST(uim_framepicker_e2e, NobodyToPickTheFramesEndsTheScanAtOnce) {
    ql_testing::InstalledCopy install(QL_BINARY_DIR, "framepicker-nobody");
    ASSERT_TRUE(install.ok()) << install.error();
    const FilmRun r = scanFilm(install, "", "nobody");
    EXPECT_NE(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("no display to pick the film frames on"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("MSG_CLOSEDSREQ"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(r.work / "f3.tiff"));
}

}  // namespace
