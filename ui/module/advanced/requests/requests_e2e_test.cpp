// The advanced tab's main road end to end: the installed twain-scan on sim-ccd2, headless, runs a
// script that chooses Letter, previews, types the resolution with Return, makes its choices in the
// image-settings box and scans; the page is measured against the scene's truth and against the
// same road with other choices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cf/plist.h"
#include "platform/testing/installed_copy.h"
#include "platform/testing/view_dump.h"
#include "platform/ui/image_file.h"

namespace {

namespace fs = std::filesystem;

struct Box {
    double x = 0, y = 0, width = 0, height = 0;
};

struct RoadRun {
    int status = -1;
    std::string output;
    std::shared_ptr<ui::BitmapImageRep> page;
    std::map<std::string, Box> truth;
    std::string before;  // the tab's view tree just before Scan
    // Each crop of the scan request: its keys as the host's trace printed them.
    std::vector<std::map<std::string, long long>> request;
};

std::map<std::string, Box> readTruth(const fs::path& folder) {
    std::map<std::string, Box> boxes;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().filename().string().rfind("truth", 0) != 0) continue;
        const auto root = cf::readPlistFile(e.path().string());
        if (!root) continue;
        for (const cf::Value& b : root->dictionary().get("boxes").array()) {
            const cf::Dictionary d = b.dictionary();
            boxes[d.get("name").stringValue()] = {d.get("x").realValue(), d.get("y").realValue(),
                                                  d.get("width").realValue(), d.get("height").realValue()};
        }
        if (!boxes.empty()) break;
    }
    return boxes;
}

// The module posts the request and the data source relays it: each crop is printed twice, the
// same; a crop is kept once by its slot.
std::vector<std::map<std::string, long long>> requestOf(const std::string& output) {
    std::map<int, std::map<std::string, long long>> slots;
    const std::regex line(R"(post AdvancedMode_Scan crop (\d+) (.*))");
    const std::regex pair(R"((\w+)=(-?\d+))");
    std::istringstream in(output);
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (!std::regex_search(l, m, line)) continue;
        std::map<std::string, long long> crop;
        const std::string rest = m[2];
        for (std::sregex_iterator it(rest.begin(), rest.end(), pair), end; it != end; ++it)
            crop[(*it)[1]] = std::stoll((*it)[2]);
        // Slot 0 is the request's template: a crop has a resolution.
        if (crop["Resolution"] != 0) slots[std::stoi(m[1])] = crop;
    }
    std::vector<std::map<std::string, long long>> crops;
    for (const auto& [slot, crop] : slots) crops.push_back(crop);
    return crops;
}

RoadRun runRoad(const std::string& name, const std::string& script, const std::string& scene) {
    RoadRun run;
    ql_testing::InstalledCopy install(QL_BINARY_DIR, "adv-road-" + name);
    EXPECT_TRUE(install.ok()) << install.error();
    if (!install.ok()) return run;
    const fs::path prefix = install.path(), work = prefix / "run";
    for (const char* folder : {"home", "tmp"}) fs::create_directories(work / folder);
    const std::string command =
        "cd '" + work.string() + "' && env QL_SIM='model=sim-ccd2;truth=" + (work / "truth.plist").string() +
        "' HOME='" + (work / "home").string() + "' TMPDIR='" + (work / "tmp").string() + "' QL_SIM_LIBRARY='" +
        (prefix / "lib/libql_sim.so").string() + "' '" + (prefix / "bin/twain-scan").string() +
        "' --ui --trace --sim-scene " + scene + " --ui-script '" + std::string(QL_TEST_DIR) + "/testdata/" + script +
        "' -o page.tiff 2>&1";
    // The simulator's exchange log is long: only the host's and the driver's lines are kept.
    const ql_testing::CommandRun r = ql_testing::runCommand(command, [](std::string_view l) {
        return !l.starts_with("> ") && !l.starts_with("< ") && !l.starts_with("  data");
    });
    run.output = r.output;
    run.status = r.status;
    const auto reps = ui::imageRepsWithContentsOfFile((work / "page.tiff").string());
    if (!reps.empty()) run.page = reps.front();
    run.truth = readTruth(work);
    run.before = ql_testing::readTextFile(work / "before.json");
    run.request = requestOf(run.output);
    return run;
}

// Mean luminance of the page inside a platen box, the page's top-left corner at origin (inches),
// the box shrunk by margin of its size on each side.
double meanIn(const ui::BitmapImageRep& page, const Box& box, const Box& origin, double dpi, double margin) {
    const int spp = page.samplesPerPixel();
    const int x0 = int(std::lround((box.x - origin.x + margin * box.width) * dpi));
    const int y0 = int(std::lround((box.y - origin.y + margin * box.height) * dpi));
    const int x1 = int(std::lround((box.x - origin.x + (1 - margin) * box.width) * dpi));
    const int y1 = int(std::lround((box.y - origin.y + (1 - margin) * box.height) * dpi));
    double sum = 0;
    long n = 0;
    for (int y = std::max(0, y0); y < std::min(page.pixelsHigh(), y1); ++y) {
        const unsigned char* row = page.bitmapData() + std::size_t(y) * page.bytesPerRow();
        for (int x = std::max(0, x0); x < std::min(page.pixelsWide(), x1); ++x) {
            const unsigned char* px = row + std::size_t(x) * spp;
            sum += spp >= 3 ? 0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2] : px[0];
            ++n;
        }
    }
    return n ? sum / n : -1;
}

// The mean change from before to after over the pixels of the box that are bright in before (its
// bright parts: a window's panes, not its bars).
double brightChange(const ui::BitmapImageRep& before, const ui::BitmapImageRep& after, const Box& box,
                    const Box& origin, double dpi, double margin, double bright) {
    const int spp = before.samplesPerPixel();
    const auto lum = [spp](const unsigned char* px) {
        return spp >= 3 ? 0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2] : double(px[0]);
    };
    const int x0 = int(std::lround((box.x - origin.x + margin * box.width) * dpi));
    const int y0 = int(std::lround((box.y - origin.y + margin * box.height) * dpi));
    const int x1 = int(std::lround((box.x - origin.x + (1 - margin) * box.width) * dpi));
    const int y1 = int(std::lround((box.y - origin.y + (1 - margin) * box.height) * dpi));
    const int w = std::min(before.pixelsWide(), after.pixelsWide()),
              h = std::min(before.pixelsHigh(), after.pixelsHigh());
    double sum = 0;
    long n = 0;
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
            const double b = lum(before.bitmapData() + std::size_t(y) * before.bytesPerRow() + std::size_t(x) * spp);
            if (b < bright) continue;
            sum += lum(after.bitmapData() + std::size_t(y) * after.bytesPerRow() + std::size_t(x) * spp) - b;
            ++n;
        }
    return n ? sum / double(n) : 1e9;
}

bool samePixels(const ui::BitmapImageRep& a, const ui::BitmapImageRep& b) {
    return a.pixelsWide() == b.pixelsWide() && a.pixelsHigh() == b.pixelsHigh() && a.byteCount() == b.byteCount() &&
           std::equal(a.bitmapData(), a.bitmapData() + a.byteCount(), b.bitmapData());
}

// The number a field of the dump shows, found by its action name.
std::optional<double> fieldValue(const std::string& tree, const std::string& action) {
    const std::regex field("\"action\": \"" + action + "\"[^\\n]*\"text\": \"([0-9.]+)\"");
    std::smatch m;
    if (!std::regex_search(tree, m, field)) return std::nullopt;
    return std::stod(m[1]);
}

// ---- the 256 x 256 power spectrum of a luminance patch

void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2 * std::numbers::pi / double(len);
        const std::complex<double> w(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> t(1);
            for (std::size_t k = 0; k < len / 2; ++k, t *= w) {
                const auto u = a[i + k], v = a[i + k + len / 2] * t;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

constexpr int kPatch = 256;

std::vector<double> luminancePatch(const ui::BitmapImageRep& page, int x0, int y0) {
    std::vector<double> v(std::size_t(kPatch) * kPatch);
    const int spp = page.samplesPerPixel();
    for (int y = 0; y < kPatch; ++y)
        for (int x = 0; x < kPatch; ++x) {
            const unsigned char* px =
                page.bitmapData() + std::size_t(y0 + y) * page.bytesPerRow() + std::size_t(x0 + x) * spp;
            v[std::size_t(y) * kPatch + x] = spp >= 3 ? 0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2] : px[0];
        }
    return v;
}

// The power at the screen's frequency (radius r ± 6 bins around it, the mean taken off).
double screenPower(const std::vector<double>& patch, double radius) {
    double mean = 0;
    for (double v : patch) mean += v;
    mean /= double(patch.size());
    std::vector<std::vector<std::complex<double>>> rows(kPatch, std::vector<std::complex<double>>(kPatch));
    for (int y = 0; y < kPatch; ++y) {
        for (int x = 0; x < kPatch; ++x) rows[y][x] = patch[std::size_t(y) * kPatch + x] - mean;
        fft(rows[y]);
    }
    double power = 0;
    std::vector<std::complex<double>> column(kPatch);
    for (int x = 0; x < kPatch; ++x) {
        for (int y = 0; y < kPatch; ++y) column[y] = rows[y][x];
        fft(column);
        const int fx = x <= kPatch / 2 ? x : x - kPatch;
        for (int y = 0; y < kPatch; ++y) {
            const int fy = y <= kPatch / 2 ? y : y - kPatch;
            const double r = std::hypot(fx, fy);
            if (std::abs(r - radius) <= 6) power += std::norm(column[y]);
        }
    }
    return power;
}

// The flattest 256 x 256 window of the photograph in a page (the least spread of 16 x 16 block
// means): a flat tint of the print, its screen the only pattern left.
std::pair<int, int> flattestPatch(const ui::BitmapImageRep& page, const Box& photo, const Box& origin, double dpi) {
    const int px0 = int((photo.x - origin.x) * dpi) + 32, py0 = int((photo.y - origin.y) * dpi) + 32;
    const int px1 = std::min(page.pixelsWide(), int((photo.x - origin.x + photo.width) * dpi) - 32) - kPatch;
    const int py1 = std::min(page.pixelsHigh(), int((photo.y - origin.y + photo.height) * dpi) - 32) - kPatch;
    std::pair<int, int> best{std::max(0, px0), std::max(0, py0)};
    double bestSpread = 1e300;
    for (int y = std::max(0, py0); y <= py1; y += 64)
        for (int x = std::max(0, px0); x <= px1; x += 64) {
            const auto v = luminancePatch(page, x, y);
            std::vector<double> blocks;
            for (int by = 0; by < kPatch; by += 16)
                for (int bx = 0; bx < kPatch; bx += 16) {
                    double s = 0;
                    for (int j = 0; j < 16; ++j)
                        for (int i = 0; i < 16; ++i) s += v[std::size_t(by + j) * kPatch + bx + i];
                    blocks.push_back(s / 256);
                }
            double m = 0, q = 0;
            for (double b : blocks) m += b;
            m /= double(blocks.size());
            for (double b : blocks) q += (b - m) * (b - m);
            if (q < bestSpread) bestSpread = q, best = {x, y};
        }
    return best;
}

double patchMean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s / double(v.size());
}

void expectRoadRan(const RoadRun& r) {
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("script line"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("threads left: 0"), std::string::npos) << r.output;
    ASSERT_TRUE(r.page) << r.output;
    ASSERT_EQ(r.request.size(), 1u) << r.output;
}

// The page lies where the preview's frame found the print: its origin is the print's corner.
Box pageOrigin(const RoadRun& r, const char* document) {
    const auto it = r.truth.find(document);
    return it == r.truth.end() ? Box{} : it->second;
}

// ---- portrait: backlight correction

TEST(adv_requests_e2e, BacklightCorrectionBrightensTheSubjectAndLeavesTheWindow) {
    const RoadRun medium = runRoad("portrait-medium", "portrait_medium.ui", "portrait");
    const RoadRun none = runRoad("portrait-none", "portrait_none.ui", "portrait");
    expectRoadRan(medium);
    expectRoadRan(none);
    if (HasFatalFailure()) return;
    EXPECT_EQ(medium.request[0].at("BacklightCorrect"), 3);
    EXPECT_EQ(none.request[0].at("BacklightCorrect"), 0);
    EXPECT_EQ(medium.request[0].at("Resolution"), 300);
    ASSERT_TRUE(medium.truth.count("photo") && medium.truth.count("window") && medium.truth.count("face.1"));
    const Box origin = pageOrigin(medium, "photo");
    // The page lies on the print found by the preview (the measures below take its corner).
    EXPECT_LE(medium.page->pixelsWide(), origin.width * 300 + 8) << "the page lies on the print";
    EXPECT_LE(medium.page->pixelsHigh(), origin.height * 300 + 8);
    EXPECT_GE(medium.page->pixelsWide(), origin.width * 300 * 0.9);
    EXPECT_GE(medium.page->pixelsHigh(), origin.height * 300 * 0.9);
    EXPECT_EQ(medium.page->pixelsWide(), none.page->pixelsWide());
    EXPECT_EQ(medium.page->pixelsHigh(), none.page->pixelsHigh());
    // The subject: the faces of the truth.
    double gain = 0;
    int faces = 0;
    for (const char* face : {"face.1", "face.2"}) {
        if (!medium.truth.count(face)) continue;
        const Box& b = medium.truth.at(face);
        gain += meanIn(*medium.page, b, origin, 300, 0.2) - meanIn(*none.page, b, origin, 300, 0.2);
        ++faces;
    }
    ASSERT_GT(faces, 0);
    EXPECT_GE(gain / faces, 20) << "the subject is at least 20 levels brighter";
    const Box& window = medium.truth.at("window");
    EXPECT_LE(std::abs(brightChange(*none.page, *medium.page, window, origin, 300, 0.1, 200)), 3)
        << "the bright window moves by 3 at most";
}

// ---- portrait: unsharp mask goes out, but no plug-in applies it

TEST(adv_requests_e2e, UnsharpMaskIsAskedForAndTheDeliveryHasNoFilterForIt) {
    const RoadRun on = runRoad("portrait-unsharp", "portrait_unsharp.ui", "portrait");
    const RoadRun off = runRoad("portrait-plain", "portrait_none.ui", "portrait");
    expectRoadRan(on);
    expectRoadRan(off);
    if (HasFatalFailure()) return;
    EXPECT_EQ(on.request[0].at("UnsharpMask"), 1);
    EXPECT_EQ(off.request[0].at("UnsharpMask"), 0);
    EXPECT_TRUE(samePixels(*on.page, *off.page)) << "the page equals the one without";
}

// ---- halftone: descreening

// Both runs set the monitor gamma to 2.2 in the preferences first: the user tone after the
// descreening is then flat, where the default 1.8 bends the smoothed tint by several levels.
TEST(adv_requests_e2e, DescreeningTakesTheScreenOutOfAFlatTint) {
    const RoadRun on = runRoad("halftone-on", "halftone_descreen_on.ui", "halftone");
    const RoadRun off = runRoad("halftone-off", "halftone_descreen_off.ui", "halftone");
    expectRoadRan(on);
    expectRoadRan(off);
    if (HasFatalFailure()) return;
    EXPECT_EQ(on.request[0].at("Descreen"), 1);
    EXPECT_EQ(off.request[0].at("Descreen"), 0);
    EXPECT_EQ(on.request[0].at("Resolution"), 600);
    ASSERT_TRUE(off.truth.count("page") && off.truth.count("photo"));
    const Box origin = pageOrigin(off, "page");
    const auto [x, y] = flattestPatch(*off.page, off.truth.at("photo"), origin, 600);
    ASSERT_LE(x + kPatch, std::min(on.page->pixelsWide(), off.page->pixelsWide()));
    ASSERT_LE(y + kPatch, std::min(on.page->pixelsHigh(), off.page->pixelsHigh()));
    const auto patchOff = luminancePatch(*off.page, x, y), patchOn = luminancePatch(*on.page, x, y);
    // 150 lines per inch at 600 dpi: a period of 4 pixels, 64 bins out in 256.
    const double radius = 256.0 * 150 / 600;
    const double drop = 10 * std::log10(screenPower(patchOff, radius) / std::max(1e-9, screenPower(patchOn, radius)));
    EXPECT_GE(drop, 20) << "at " << x << ", " << y;
    EXPECT_LE(std::abs(patchMean(patchOn) - patchMean(patchOff)), 2) << "the tint keeps its level";
}

// ---- sizes shown by the tab (the output size in pixels and a typed magnification)

TEST(adv_requests_e2e, ThePageHasTheOutputSizeTheTabShowedInPixels) {
    const RoadRun r = runRoad("portrait-size", "portrait_size.ui", "portrait");
    expectRoadRan(r);
    if (HasFatalFailure()) return;
    const auto width = fieldValue(r.before, "AdvOutputWidthChangePost");
    const auto height = fieldValue(r.before, "AdvOutputHeightChangePost");
    ASSERT_TRUE(width && height) << r.before;
    EXPECT_NEAR(r.page->pixelsWide(), *width, 1);
    EXPECT_NEAR(r.page->pixelsHigh(), *height, 1);
}

// The road types the resolution and 50 into the magnification field.
TEST(adv_requests_e2e, FiftyPercentGivesHalfThePageInEachDirection) {
    const RoadRun full = runRoad("portrait-full", "portrait_medium.ui", "portrait");
    const RoadRun half = runRoad("portrait-half", "portrait_half.ui", "portrait");
    expectRoadRan(full);
    expectRoadRan(half);
    if (HasFatalFailure()) return;
    EXPECT_NEAR(half.page->pixelsWide(), full.page->pixelsWide() / 2.0, 1);
    EXPECT_NEAR(half.page->pixelsHigh(), full.page->pixelsHigh() / 2.0, 1);
}

}  // namespace

namespace {

// ---- calibration

// The jobs of a simulator log, each from its StartJob to the next.
std::vector<std::string> jobsOf(const fs::path& log) {
    std::ifstream in(log);
    std::vector<std::string> jobs;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("> xml StartJob", 0) == 0) jobs.emplace_back();
        if (!jobs.empty()) jobs.back() += line + "\n";
    }
    return jobs;
}

}  // namespace

// sim-ccd2 marked as a model before generation 1400 with calibration: the advanced tab shows the
// calibration section, Calibrate runs a job on the scanner (the lamp set, no image read), the tab
// comes back enabled, and a Scan after it delivers the page.
TEST(adv_requests_e2e, CalibrateRunsOnTheScannerAndTheTabIsEnabledAgain) {
    ql_testing::InstalledCopy install(QL_BINARY_DIR, "adv-calibrate");
    ASSERT_TRUE(install.ok()) << install.error();
    const fs::path prefix = install.path(), work = prefix / "run";
    for (const char* folder : {"home", "tmp"}) fs::create_directories(work / folder);
    int marked = 0;
    for (const auto& e : fs::recursive_directory_iterator(prefix / "bundles")) {
        if (e.path().filename() != "QLSIM-CCD2.xml") continue;
        const auto root = cf::readPlistFile(e.path().string());
        ASSERT_TRUE(root) << e.path();
        cf::Dictionary model = root->dictionary();
        cf::Dictionary info = model.get("ScannerInfo").dictionary();
        ASSERT_TRUE(info);
        info.set("Ver1400Later", false);
        info.set("Calibration", true);
        model.set("ScannerInfo", info);
        ASSERT_TRUE(cf::writePlistFile(e.path().string(), cf::Value(model)));
        ++marked;
    }
    ASSERT_GT(marked, 0);
    const fs::path log = work / "sim.log";
    const std::string command = "cd '" + work.string() + "' && env QL_SIM='model=sim-ccd2;log=" + log.string() +
                                "' HOME='" + (work / "home").string() + "' TMPDIR='" + (work / "tmp").string() +
                                "' QL_SIM_LIBRARY='" + (prefix / "lib/libql_sim.so").string() + "' '" +
                                (prefix / "bin/twain-scan").string() + "' --ui --trace --ui-script '" +
                                std::string(QL_TEST_DIR) + "/testdata/calibrate.ui' -o page.tiff 2>&1";
    const ql_testing::CommandRun r = ql_testing::runCommand(command);
    ASSERT_EQ(r.status, 0) << r.output.substr(r.output.size() > 4000 ? r.output.size() - 4000 : 0);
    EXPECT_NE(r.output.find("plug-in instances left: 0"), std::string::npos);
    EXPECT_FALSE(ui::imageRepsWithContentsOfFile((work / "page.tiff").string()).empty());

    const std::vector<std::string> jobs = jobsOf(log);
    ASSERT_GE(jobs.size(), 2u) << "a calibration job, then the scan's";
    EXPECT_NE(jobs.front().find("> EF "), std::string::npos) << jobs.front();
    EXPECT_EQ(jobs.front().find("< data"), std::string::npos) << "the calibration reads no image";
    EXPECT_NE(jobs.back().find("< data"), std::string::npos);

    const std::string tree = ql_testing::readTextFile(work / "after.json");
    for (const char* toolTip : {"Calibrates the scanner now.", "Scans a preview of the document.",
                                "Scans the document with the current settings."}) {
        const std::string view = ql_testing::dumpedView(tree, toolTip);
        ASSERT_FALSE(view.empty()) << toolTip;
        EXPECT_EQ(view.find("\"enabled\": false"), std::string::npos) << view;
        EXPECT_EQ(view.find("\"hidden\": true"), std::string::npos) << view;
    }
}
