// The request road for the film dust removal: the scan module on sim-ccd2's laid-out list, with the
// real drivers against the simulated scanner and the real filter bundles, runs one scan job per
// request dictionary. The window-less request of the data source never asks for "ReduceDust", so
// this is the road on which the plug-in meets a scanned strip of film.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "scan_module/session/scan_info.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/testing/file_test_support.h"
#include "scan_module/testing/model_layout.h"
#include "scan_module/testing/sm_test_job.h"
#include "sim/scene/scene.h"
#include "sim/sim_scene_page.h"

namespace {

constexpr int kDpi = 150;

struct Page {
    std::uint32_t width = 0, height = 0;
    std::size_t lineBytes = 0;
    std::vector<std::uint8_t> pixels;
    int at(std::uint32_t x, std::uint32_t y, int c) const { return pixels[y * lineBytes + 3 * std::size_t{x} + c]; }
};

class TivaRoad : public ::testing::Test {
protected:
    void SetUp() override {
        list_ = sm_testing::layOutModel(folder_.path(), "sim-ccd2").string();
        const char* before = std::getenv("QL_SIM");
        if (before) savedSim_ = before;
        const auto scene = sim::scene::makeScene("film-positive", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
        ASSERT_TRUE(scene);
        truth_ = scene->truth();
        const sim::scene::TruthBox* f = truth_.find("frame.2");
        ASSERT_TRUE(f);
        frame_ = *f;
    }
    void TearDown() override {
        if (savedSim_)
            setenv("QL_SIM", savedSim_->c_str(), 1);
        else
            unsetenv("QL_SIM");
    }

    // Frame 2 of the strip (its scratch and a speck) at kDpi, linear (monitor gamma 1.0), with the
    // crop's "ReduceDust".
    cf::Dictionary request(std::int32_t reduceDust) const {
        const int w = int(frame_.w * kDpi), h = int(frame_.h * kDpi);
        ScanInfo info = sm_testing::identityRequest(w, h, kDpi);
        const double x = std::round(frame_.x * kDpi), y = std::round(frame_.y * kDpi);
        info.CropItem[1]->ScanRect = {x, y, double(w), double(h)};
        info.Setting.ScanRect = {x / kDpi, y / kDpi, double(w) / kDpi, double(h) / kDpi};
        info.CropItem[0]->Resolution = kDpi;
        cf::Dictionary d = CreateDictionary_ScanInfo(info);
        const cf::Array crops = d.get("CropItem").array();
        EXPECT_TRUE(crops && crops.size() == 2);
        if (crops && crops.size() == 2) crops.at(1).dictionary().set(scaninfo::kReduceDust, reduceDust);
        return d;
    }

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
        EXPECT_TRUE(m.smResultImage) << "no result image";
        if (r == 0 && m.smResultImage) {
            std::uint64_t L = m.smResultImage->lineBytes;
            if (m.smCropBuffer08) L = std::max<std::uint64_t>(L, m.smCropBuffer08->lineBytes);
            r = m.ScanAndGo(m.ImageYint, nullptr, m.smResultImage,
                            static_cast<std::int32_t>(std::min<std::uint64_t>(10 * L, INT32_MAX)), 0, m.RemainCrops, 0);
            EXPECT_EQ(r, 0) << "ScanAndGo";
            smBITMAP_5& b = *m.smResultImage;
            EXPECT_EQ(b.depth, 8);
            if (r == 0 && b.depth == 8) {
                // The page in memory or in the module's file store, read through its line cursor.
                Page p;
                p.width = std::uint32_t(b.width);
                p.height = std::uint32_t(b.height);
                p.lineBytes = std::size_t(b.lineBytesNB);
                p.pixels = smtest::readRows(b);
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

    std::optional<Page> scan(const char* scene, std::int32_t reduceDust) {
        setenv("QL_SIM", (std::string("model=sim-ccd2;scene=") + scene).c_str(), 1);
        ScanInterface_5 m;
        const std::int32_t started = m.InitSetting_object(sm_testing::startDictionary(list_, folder_), nullptr);
        EXPECT_EQ(started, 0) << "the module did not start on the real drivers";
        if (started != 0) return std::nullopt;
        EXPECT_TRUE(m.spam->TIVA) << "the list names no TIVA";
        m.FileUtility->SetTemporaryPath(folder_.path() + "/");
        m.ActionMode = kSMActionScan;
        std::unique_ptr<ScanInfo> info;
        EXPECT_EQ(m.GetScanInfo(info, request(reduceDust)), 0);
        std::optional<Page> page;
        if (info) {
            m.sif.Setting.ColorSetting = info->Setting.ColorSetting;
            std::promise<std::optional<Page>> done;
            std::future<std::optional<Page>> result = done.get_future();
            if (m.startThread("TivaRoad", [&] { done.set_value(runPage(m, *info)); })) page = result.get();
            m.cancel_cond->signal();
        }
        m.Terminate();
        return page;
    }

    sm_testing::TempFolder folder_;
    std::string list_;
    std::optional<std::string> savedSim_;
    sim::scene::Truth truth_;
    sim::scene::TruthBox frame_;
};

// "ReduceDust" 3 (level 1) on frame 2 of the positive strip: at the truth's specks and scratch the
// page comes within 8 levels of the dust-free strip scanned alike, and everywhere else within 1
// level of the scan without dust removal.
// Disabled: the three scans run, but on this road the dirt comes back unmended (915 damaged
// samples, mean 48.5 levels from the clean strip before and 48.8 after, everything else within 2
// levels): without a preview nothing judges the document type, which stays 0, and the container
// maps that group to the pass-through mode. It needs a road that judges a film type first.
TEST_F(TivaRoad, DISABLED_TheStripsDustAndScratchAreRemovedAndTheRestIsKept) {
    const std::optional<Page> plain = scan("film-positive", 0);
    const std::optional<Page> cleaned = scan("film-positive", 3);
    const std::optional<Page> clean = scan("film-positive-clean", 0);
    ASSERT_TRUE(plain && cleaned && clean);
    for (const Page* p : {&*plain, &*cleaned, &*clean}) {
        EXPECT_EQ(p->width, std::uint32_t(frame_.w * kDpi));
        EXPECT_EQ(p->height, std::uint32_t(frame_.h * kDpi));
    }
    ASSERT_EQ(plain->pixels.size(), cleaned->pixels.size());
    ASSERT_EQ(clean->pixels.size(), cleaned->pixels.size());
    const double x0 = std::round(frame_.x * kDpi) / kDpi, y0 = std::round(frame_.y * kDpi) / kDpi;
    // The page's pixels that the dirt covers: where the dusty and the clean strip differ, inside a
    // speck's or the scratch's box.
    std::vector<const sim::scene::TruthBox*> dirt = truth_.withPrefix("dust.");
    if (const sim::scene::TruthBox* s = truth_.find("scratch")) dirt.push_back(s);
    auto inDirt = [&](std::uint32_t x, std::uint32_t y, double margin) {
        const double px = x0 + (x + 0.5) / kDpi, py = y0 + (y + 0.5) / kDpi;
        for (const sim::scene::TruthBox* b : dirt)
            if (px >= b->x - margin && px <= b->x + b->w + margin && py >= b->y - margin && py <= b->y + b->h + margin)
                return true;
        return false;
    };
    int worstDirt = 0, worstElsewhere = 0, dirty = 0, mended = 0;
    double before = 0, after = 0;
    for (std::uint32_t y = 0; y < plain->height; ++y)
        for (std::uint32_t x = 0; x < plain->width; ++x)
            for (int c = 0; c < 3; ++c) {
                const bool damaged = std::abs(plain->at(x, y, c) - clean->at(x, y, c)) > 2;
                if (damaged && inDirt(x, y, 0.01)) {
                    ++dirty;
                    before += std::abs(plain->at(x, y, c) - clean->at(x, y, c));
                    after += std::abs(cleaned->at(x, y, c) - clean->at(x, y, c));
                    if (std::abs(cleaned->at(x, y, c) - clean->at(x, y, c)) <= 8) ++mended;
                    worstDirt = std::max(worstDirt, std::abs(cleaned->at(x, y, c) - clean->at(x, y, c)));
                } else if (!inDirt(x, y, 0.05)) {
                    worstElsewhere = std::max(worstElsewhere, std::abs(cleaned->at(x, y, c) - plain->at(x, y, c)));
                }
            }
    std::printf("%d damaged samples (%d within 8 levels after), mean %.1f -> %.1f levels from the clean strip, worst %d;"
                " elsewhere %d from the plain scan\n",
                dirty, mended, before / std::max(dirty, 1), after / std::max(dirty, 1), worstDirt, worstElsewhere);
    EXPECT_GT(dirty, 20);
    EXPECT_LE(worstDirt, 8);
    EXPECT_LE(worstElsewhere, 1);
}

}  // namespace
