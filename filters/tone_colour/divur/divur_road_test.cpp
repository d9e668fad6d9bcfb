// The request road for the colour-balance plug-in: the scan module on sim-ccd2's installed
// parameter list, with the real drivers against the simulated scanner and the real filter bundles,
// runs one scan job per request dictionary. The window-less request of the data source never asks
// for "BacklightCorrect", so this is the road on which the plug-in meets a scanned page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "scan_module/session/scan_info.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/testing/model_layout.h"
#include "scan_module/testing/sm_test_job.h"
#include "sim/scene/scene.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDpi = 300;
// The print of the backlit scene lies at (0.5, 0.5) inches, 7 x 5 inches; the page covers it.
constexpr double kPageW = 7.5, kPageH = 5.5;

struct Page {
    std::uint32_t width = 0, height = 0;
    std::size_t lineBytes = 0;
    std::vector<std::uint8_t> pixels;
    double luminance(std::uint32_t x, std::uint32_t y) const {
        const std::uint8_t* p = pixels.data() + y * lineBytes + 3 * std::size_t{x};
        return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    }
    // The mean luminance over a box given in inches of the page.
    double mean(double x0, double y0, double x1, double y1) const {
        double sum = 0, n = 0;
        for (auto y = std::uint32_t(y0 * kDpi); y < std::uint32_t(y1 * kDpi) && y < height; ++y)
            for (auto x = std::uint32_t(x0 * kDpi); x < std::uint32_t(x1 * kDpi) && x < width; ++x) {
                sum += luminance(x, y);
                ++n;
            }
        return n ? sum / n : -1;
    }
};

class DivurRoad : public ::testing::Test {
protected:
    void SetUp() override {
        list_ = sm_testing::layOutModel(folder_.path(), "sim-ccd2").string();
        const char* before = std::getenv("QL_SIM");
        if (before) savedSim_ = before;
        setenv("QL_SIM", "model=sim-ccd2;scene=portrait", 1);
    }
    void TearDown() override {
        if (savedSim_)
            setenv("QL_SIM", savedSim_->c_str(), 1);
        else
            unsetenv("QL_SIM");
    }

    // The request as a dictionary: a colour page at kDpi from the platen's corner, monitor gamma
    // 1.0, and the crop's "BacklightCorrect".
    static cf::Dictionary request(std::int32_t backlight) {
        ScanInfo info = sm_testing::identityRequest(int(kPageW * kDpi), int(kPageH * kDpi), kDpi);
        info.CropItem[0]->Resolution = kDpi;  // as the data source sets its first crop
        cf::Dictionary d = CreateDictionary_ScanInfo(info);
        const cf::Array crops = d.get("CropItem").array();
        EXPECT_TRUE(crops && crops.size() == 2);
        if (crops && crops.size() == 2) crops.at(1).dictionary().set(scaninfo::kBacklightCorrect, backlight);
        return d;
    }

    // The scan thread's order for one platen page (the test job runner's scan with the crop's
    // chain set up in between): the device set-up, the chain, the line pump into the result
    // image, the chain's and the device's end. The page, or nothing when a step failed.
    static std::optional<Page> runPage(ScanInterface_5& m, ScanInfo& info) {
        std::optional<Page> page;
        std::lock_guard<std::mutex> job(*m.SCAN_THREAD_LOCK);
        m.error_for_stop = 0;
        std::int32_t r = m.Scan_Initialize(info);
        EXPECT_EQ(r, 0) << "Scan_Initialize";
        if (r == 0) {
            r = m.ImageProcess_Initialize(info);
            EXPECT_EQ(r, 0) << "ImageProcess_Initialize";
        }
        if (r == 0 && m.smResultImage) {
            std::uint64_t L = m.smResultImage->lineBytes;
            if (m.smCropBuffer08) L = std::max<std::uint64_t>(L, m.smCropBuffer08->lineBytes);
            r = m.ScanAndGo(m.ImageYint, nullptr, m.smResultImage,
                            static_cast<std::int32_t>(std::min<std::uint64_t>(10 * L, INT32_MAX)), 0, m.RemainCrops, 0);
            EXPECT_EQ(r, 0) << "ScanAndGo";
            const smBITMAP_5& b = *m.smResultImage;
            if (r == 0 && b.fp == 0 && b.depth == 8) {
                Page p;
                p.width = std::uint32_t(b.width);
                p.height = std::uint32_t(b.height);
                p.lineBytes = std::size_t(b.lineBytes);
                EXPECT_EQ(b.samples, 3);
                p.pixels.assign(b.GetBitmapPointer(), b.GetBitmapPointer() + p.lineBytes * p.height);
                page = std::move(p);
            }
        }
        m.smCropBuffer08.reset();
        m.smResultImage.reset();
        m.ImageProcess_Terminate(info);
        if (m.error_for_stop == 0) m.error_for_stop = r;
        EXPECT_EQ(m.Scan_Terminate(info), 0) << "Scan_Terminate";
        return page;
    }

    // One page of a module started on the laid-out list, on one of the module's own threads.
    std::optional<Page> scan(const cf::Dictionary& requestDictionary) {
        ScanInterface_5 m;
        const std::int32_t started = m.InitSetting_object(sm_testing::startDictionary(list_, folder_), nullptr);
        EXPECT_EQ(started, 0) << "the module did not start on the real drivers";
        if (started != 0) return std::nullopt;
        EXPECT_TRUE(m.spam->DIVUR) << "the list names no DIVUR";
        m.FileUtility->SetTemporaryPath(folder_.path() + "/");
        m.ActionMode = kSMActionScan;
        std::unique_ptr<ScanInfo> info;
        EXPECT_EQ(m.GetScanInfo(info, requestDictionary), 0);
        std::optional<Page> page;
        if (info) {
            m.sif.Setting.ColorSetting = info->Setting.ColorSetting;
            std::promise<std::optional<Page>> done;
            std::future<std::optional<Page>> result = done.get_future();
            if (m.startThread("DivurRoad", [&] { done.set_value(runPage(m, *info)); })) page = result.get();
            m.cancel_cond->signal();
        }
        m.Terminate();
        return page;
    }

    sm_testing::TempFolder folder_;
    std::string list_;
    std::optional<std::string> savedSim_;
};

// "BacklightCorrect" 3 (the platen's row for backlight level 1) on the backlit portrait: the faces
// brighten by at least 20 levels against the same request with 0, the bright window stays, and
// nothing is left in the temporary folder.
TEST_F(DivurRoad, ThePortraitScannedWithBacklightCorrectionBrightensTheFacesAndKeepsTheWindow) {
    const std::optional<Page> plain = scan(request(0));
    ASSERT_TRUE(plain);
    const std::optional<Page> corrected = scan(request(3));
    ASSERT_TRUE(corrected);
    for (const Page* p : {&*plain, &*corrected}) {
        EXPECT_EQ(p->width, std::uint32_t(kPageW * kDpi));
        EXPECT_EQ(p->height, std::uint32_t(kPageH * kDpi));
    }
    ASSERT_EQ(plain->pixels.size(), corrected->pixels.size());

    const auto scene = sim::scene::makeScene("portrait", 8.5, 11.7);
    ASSERT_TRUE(scene);
    const sim::scene::Truth truth = scene->truth();
    const sim::scene::TruthBox* w = truth.find("window");
    const sim::scene::TruthBox* f1 = truth.find("face.1");
    const sim::scene::TruthBox* f2 = truth.find("face.2");
    ASSERT_TRUE(w && f1 && f2);
    // The faces' middles (the truth's subject), and the window above the faces.
    auto faces = [&](const Page& p) {
        double s = 0;
        for (const sim::scene::TruthBox* f : {f1, f2})
            s += p.mean(f->x + f->w / 4, f->y + f->h / 4, f->x + 3 * f->w / 4, f->y + 3 * f->h / 4);
        return s / 2;
    };
    auto sky = [&](const Page& p) { return p.mean(w->x + 0.1, w->y + 0.1, w->x + w->w - 0.1, f1->y - 0.05); };
    std::printf("faces %.1f -> %.1f, window %.1f -> %.1f\n", faces(*plain), faces(*corrected), sky(*plain),
                sky(*corrected));
    EXPECT_GE(faces(*corrected) - faces(*plain), 20.0) << faces(*plain) << " -> " << faces(*corrected);
    EXPECT_LE(std::abs(sky(*corrected) - sky(*plain)), 3.0) << sky(*plain) << " -> " << sky(*corrected);

    std::vector<std::string> left;
    for (const fs::directory_entry& e : fs::directory_iterator(folder_.path()))
        if (e.is_regular_file()) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{}) << "temporary files stay behind";
}

}  // namespace
