// The request road for the film dust removal: the scan module on a film model's laid-out list, with
// the real drivers against the simulated scanner and the real filter bundles, runs a preview and then
// one scan job per request dictionary. The window-less request of the data source never asks for
// "ReduceDust", so this is the road on which the plug-in meets a scanned strip of film.
//
// The plug-in's mode follows the document type of the scan, and a scan learns one only from its
// preview: with the list's "DOCUMENTTYPE" 0 (what the models ship) only the document analyser of
// the list's "STAD" entry judges it, and no model names one, so the type stays 0. The film
// analyser that would tell a photograph from a text is not part of the suite: in its place the
// shipped containers give the unknown type the photograph's repair (mode 1), so that the user's
// "Reduce Dust" acts on every frame. The road below runs on the list as it ships.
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

#include "platform/cf/plist.h"
#include "scan_module/session/scan_info.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/testing/file_test_support.h"
#include "scan_module/testing/model_layout.h"
#include "scan_module/testing/sm_test_job.h"
#include "sim/scene/scene.h"
#include "sim/sim_scene_page.h"

namespace {

constexpr std::int32_t kUnknownType = 0;
// The simulated film models' film area on the platen, inches.
constexpr struct { double x, y, w, h; } kFilmArea{1.0, 0.5, 1.083, 9.167};

struct Page {
    std::uint32_t width = 0, height = 0;
    std::size_t lineBytes = 0;
    std::vector<std::uint8_t> pixels;
    int at(std::uint32_t x, std::uint32_t y, int c) const { return pixels[y * lineBytes + 3 * std::size_t{x} + c]; }
};

// A film model and a resolution. The module feeds the plug-in at the device's resolution; at
// these no scaling follows it. The dirt is twice as many pixels across at 600 dpi as at 300.
struct RoadCase {
    const char* model;
    int dpi;
    bool negative = false;
};

class TivaRoad : public ::testing::TestWithParam<RoadCase> {
protected:
    void SetUp() override {
        // The model's list as it ships, laid out with its plug-ins.
        list_ = sm_testing::layOutModel(folder_.path(), GetParam().model).string();
        const char* before = std::getenv("QL_SIM");
        if (before) savedSim_ = before;
        const auto scene = sim::scene::makeScene(GetParam().negative ? "film-negative" : "film-positive",
                                                 sim::kPlatenWidthInches, sim::kPlatenHeightInches);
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

    // Frame 2 of the strip (its scratch and a speck) at the resolution, monitor gamma 1.0 without colour
    // matching (the data reach the plug-in at gamma 2.2), a photograph with automatic tone, and the
    // crop's "ReduceDust"; a negative through the film unit.
    cf::Dictionary request(std::int32_t reduceDust) const {
        const int dpi = GetParam().dpi;
        const int w = int(frame_.w * dpi), h = int(frame_.h * dpi);
        ScanInfo info = sm_testing::identityRequest(w, h, dpi);
        const double x = std::round(frame_.x * dpi), y = std::round(frame_.y * dpi);
        info.CropItem[1]->ScanRect = {x, y, double(w), double(h)};
        info.Setting.ScanRect = {x / dpi, y / dpi, double(w) / dpi, double(h) / dpi};
        info.Setting.ColorSetting = 0;
        info.CropItem[0]->Resolution = dpi;
        info.CropItem[1]->AutoTone = 1;
        if (GetParam().negative) info.InputSource = kSMSourceFilmNegative, info.Setting.ImageSource = 1;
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

    // The preview of the whole platen at the module's preview resolution, as the user interface
    // asks for it before a scan; true when it ended without an error.
    bool preview(ScanInterface_5& m) {
        const int dpi = int(m.PreviewResolutionX);
        EXPECT_GT(dpi, 0);
        if (dpi <= 0) return false;
        ScanInfo request =
            sm_testing::identityRequest(int(sim::kPlatenWidthInches * dpi), int(sim::kPlatenHeightInches * dpi), dpi);
        if (GetParam().negative) {
            // The film unit's preview: its whole area, framed where it lies on the platen.
            request = sm_testing::identityRequest(int(kFilmArea.w * dpi), int(kFilmArea.h * dpi), dpi);
            request.CropItem[1]->ScanRect.x = std::round(kFilmArea.x * dpi);
            request.CropItem[1]->ScanRect.y = std::round(kFilmArea.y * dpi);
            request.Setting.ScanRect = {kFilmArea.x, kFilmArea.y, kFilmArea.w, kFilmArea.h};
            request.InputSource = kSMSourceFilmNegative;
            request.Setting.ImageSource = 1;
        }
        request.Setting.ColorSetting = 0;
        request.Setting.temporaryPath = folder_.path() + "/";
        const std::optional<cf::Dictionary> end = sm_testing::RunPreviewJob(m, request, "TivaRoadPreview");
        EXPECT_TRUE(end) << "no end of the preview";
        EXPECT_TRUE(end && end->get("PreviewErrorFlag").intValue() == 0);
        return end && end->get("PreviewErrorFlag").intValue() == 0;
    }

    // A negative strip has no dust-free twin among the scenes. Both strips go onto the platen as
    // documents at the scan's resolution, rendered from the scenes on the scan's own pixel grid: the
    // dusty negative as it is, and the clean one with the dirt's boxes drawn anew from the dust-free
    // positive strip as the scene makes a negative of it (inverted, then times the orange mask).
    // False when the documents cannot be made.
    bool writeNegativeDocuments() {
        const int dpi = GetParam().dpi;
        const sim::scene::Window window{0,
                                        0,
                                        int(std::ceil((kFilmArea.x + kFilmArea.w) * dpi)),
                                        int(std::ceil((kFilmArea.y + kFilmArea.h) * dpi)),
                                        double(dpi),
                                        double(dpi)};
        const auto negative = sim::scene::makeScene("film-negative", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
        const auto positive =
            sim::scene::makeScene("film-positive-clean", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
        if (!negative || !positive) return false;
        const std::size_t stride = 3 * std::size_t(window.width_px);
        std::vector<std::uint8_t> dusty(stride * window.height_px), clean(dusty.size());
        if (!sim::scene::renderRows(*negative, window, 0, window.height_px, sim::scene::Planes::Rgb, dusty.data(),
                                    stride) ||
            !sim::scene::renderRows(*positive, window, 0, window.height_px, sim::scene::Planes::Rgb, clean.data(),
                                    stride))
            return false;
        constexpr int kMask[3] = {235, 160, 105};
        const std::vector<const sim::scene::TruthBox*> dirt = [&] {
            std::vector<const sim::scene::TruthBox*> d = truth_.withPrefix("dust.");
            d.push_back(truth_.find("scratch"));
            return d;
        }();
        const double margin = 3.0 / dpi;
        int checked = 0, off = 0;
        for (int y = 0; y < window.height_px; ++y)
            for (int x = 0; x < window.width_px; ++x) {
                const double px = (x + 0.5) / dpi, py = (y + 0.5) / dpi;
                auto within = [&](const sim::scene::TruthBox& b, double m) {
                    return px >= b.x - m && px <= b.x + b.w + m && py >= b.y - m && py <= b.y + b.h + m;
                };
                bool onDirt = false;
                for (const sim::scene::TruthBox* b : dirt) onDirt = onDirt || (b && within(*b, margin));
                const bool inFrame = within(frame_, -margin);
                std::uint8_t* d = &dusty[y * stride + 3 * std::size_t(x)];
                std::uint8_t* c = &clean[y * stride + 3 * std::size_t(x)];
                for (int ch = 0; ch < 3; ++ch) {
                    const int made = ((255 - c[ch]) * kMask[ch] + 127) / 255;
                    if (inFrame && !onDirt) ++checked, off += std::abs(made - d[ch]) > 1;
                    c[ch] = std::uint8_t(onDirt ? made : d[ch]);
                }
            }
        // The clean strip's negative is the scene's own, away from the dirt.
        EXPECT_GT(checked, 100000);
        EXPECT_EQ(off, 0) << "samples of the frame that the made negative misses";
        for (const auto& [name, pixels] :
             {std::pair{"negative.ppm", &dusty}, std::pair{"negative-clean.ppm", &clean}}) {
            FILE* f = std::fopen((folder_.path() + "/" + name).c_str(), "wb");
            if (!f) return false;
            std::fprintf(f, "P6\n%d %d\n255\n", window.width_px, window.height_px);
            const bool written = std::fwrite(pixels->data(), 1, pixels->size(), f) == pixels->size();
            if (std::fclose(f) != 0 || !written) return false;
        }
        return off == 0;
    }

    // On the negative road `scene` names one of the documents above, "negative" or "negative-clean".
    std::optional<Page> scan(const char* scene, std::int32_t reduceDust) {
        std::string placed = std::string(";scene=") + scene;
        if (GetParam().negative)
            placed = ";document=" + folder_.path() + "/" + scene + ".ppm," + std::to_string(GetParam().dpi);
        setenv("QL_SIM", (std::string("model=") + GetParam().model + placed).c_str(), 1);
        ScanInterface_5 m;
        const std::int32_t started = m.InitSetting_object(sm_testing::startDictionary(list_, folder_), nullptr);
        EXPECT_EQ(started, 0) << "the module did not start on the real drivers";
        if (started != 0) return std::nullopt;
        EXPECT_TRUE(m.spam->TIVA) << "the list names no TIVA";
        EXPECT_EQ(m.spam->DOCUMENTTYPE, 0) << "the list as it ships";
        m.FileUtility->SetTemporaryPath(folder_.path() + "/");
        if (!preview(m)) {
            m.Terminate();
            return std::nullopt;
        }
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
            // What the plug-in was given: no analyser judged the film, and the container maps the
            // unknown type to mode 1, the photograph's repair.
            EXPECT_EQ(m.StadDocumentType, kUnknownType);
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

// "ReduceDust" 3 (level 1) on frame 2 of the strip: every sample that the truth's speck and
// scratch change comes back within 8 levels of the dust-free strip scanned alike, and the rest
// of the frame stays within 2 levels of the scan without dust removal. The road reaches the
// plug-in in mode 1 (the level-1 entries: runs of up to 3 pixels at 300 dpi and 6 at 600,
// 9 levels in all below two sides that agree within 30), where the hills' outlines, the trees'
// tips and trunks and the lake's shore all lie: none of them is dirt.
TEST_P(TivaRoad, TheStripsDustAndScratchAreRemovedAndTheRestIsKept) {
    const int dpi = GetParam().dpi;
    const bool negative = GetParam().negative;
    if (negative) {
        ASSERT_TRUE(writeNegativeDocuments());
    }
    const char* dusty = negative ? "negative" : "film-positive";
    const std::optional<Page> plain = scan(dusty, 0);
    const std::optional<Page> cleaned = scan(dusty, 3);
    const std::optional<Page> clean = scan(negative ? "negative-clean" : "film-positive-clean", 0);
    ASSERT_TRUE(plain && cleaned && clean);
    for (const Page* p : {&*plain, &*cleaned, &*clean}) {
        EXPECT_EQ(p->width, std::uint32_t(frame_.w * dpi));
        EXPECT_EQ(p->height, std::uint32_t(frame_.h * dpi));
    }
    ASSERT_EQ(plain->pixels.size(), cleaned->pixels.size());
    ASSERT_EQ(clean->pixels.size(), cleaned->pixels.size());
    const double x0 = std::round(frame_.x * dpi) / dpi, y0 = std::round(frame_.y * dpi) / dpi;
    // The page's pixels that the dirt covers: where the dusty and the clean strip differ, inside a
    // speck's or the scratch's box; tallied apart, specks first.
    const std::vector<const sim::scene::TruthBox*> specks = truth_.withPrefix("dust.");
    const sim::scene::TruthBox* scratch = truth_.find("scratch");
    ASSERT_TRUE(scratch);
    auto inBox = [&](const sim::scene::TruthBox& b, std::uint32_t x, std::uint32_t y, double margin) {
        const double px = x0 + (x + 0.5) / dpi, py = y0 + (y + 0.5) / dpi;
        return px >= b.x - margin && px <= b.x + b.w + margin && py >= b.y - margin && py <= b.y + b.h + margin;
    };
    // 0 a speck, 1 the scratch, -1 neither.
    auto dirtAt = [&](std::uint32_t x, std::uint32_t y, double margin) {
        for (const sim::scene::TruthBox* b : specks)
            if (inBox(*b, x, y, margin)) return 0;
        return inBox(*scratch, x, y, margin) ? 1 : -1;
    };
    struct Tally {
        int samples = 0, mended = 0, worst = 0;
        double before = 0, after = 0;
    } tally[2];
    int worstElsewhere = 0, moved = 0, elsewhere = 0;
    for (std::uint32_t y = 0; y < plain->height; ++y)
        for (std::uint32_t x = 0; x < plain->width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int damage = std::abs(plain->at(x, y, c) - clean->at(x, y, c));
                const int left = std::abs(cleaned->at(x, y, c) - clean->at(x, y, c));
                const int kind = damage > 2 ? dirtAt(x, y, 0.01) : -1;
                if (kind >= 0) {
                    Tally& t = tally[kind];
                    ++t.samples;
                    t.before += damage;
                    t.after += left;
                    t.mended += left <= 8;
                    t.worst = std::max(t.worst, left);
                } else if (dirtAt(x, y, 0.05) < 0) {
                    const int change = std::abs(cleaned->at(x, y, c) - plain->at(x, y, c));
                    ++elsewhere;
                    worstElsewhere = std::max(worstElsewhere, change);
                    moved += change > 1;
                }
            }
    const char* const names[2] = {"specks", "scratch"};
    for (int k = 0; k < 2; ++k) {
        const Tally& t = tally[k];
        std::printf(
            "%s: %d damaged samples (%d within 8 levels after), mean %.1f -> %.1f levels from the clean strip,"
            " worst %d\n",
            names[k], t.samples, t.mended, t.before / std::max(t.samples, 1), t.after / std::max(t.samples, 1),
            t.worst);
    }
    std::printf("elsewhere: worst %d levels from the plain scan, %d samples moved by more than 1\n", worstElsewhere,
                moved);
    for (int k = 0; k < 2; ++k) {
        const Tally& t = tally[k];
        SCOPED_TRACE(names[k]);
        ASSERT_GT(t.samples, 20);
        EXPECT_GT(t.before / t.samples, 20) << "the dirt shows in the plain scan";
        EXPECT_EQ(t.mended, t.samples) << "every damaged sample within 8 levels of the clean strip";
        EXPECT_LE(t.worst, 8);
    }
    ASSERT_GT(elsewhere, 100000);
    EXPECT_LE(worstElsewhere, 2) << "of " << elsewhere << " samples away from the dirt";
}

std::string caseName(const ::testing::TestParamInfo<RoadCase>& i) {
    std::string n =
        std::string(i.param.model) + "_" + std::to_string(i.param.dpi) + (i.param.negative ? "_negative" : "");
    std::replace(n.begin(), n.end(), '-', '_');
    return n;
}

// Both film models at both resolutions: sim-ccd4's optics spread a 600-dpi scratch into a faint
// fringe that each channel blurs by its own amount.
INSTANTIATE_TEST_SUITE_P(FilmModels, TivaRoad,
                         ::testing::Values(RoadCase{"sim-ccd2", 300}, RoadCase{"sim-ccd2", 600},
                                           RoadCase{"sim-ccd4", 300}, RoadCase{"sim-ccd4", 600}),
                         caseName);

// The negative strip goes through the film unit and reaches the plug-in inverted, its sky near
// white and its dirt bright: the scratch is a line of the dirt's near-white colour, which on the
// yellowish sky lifts blue more than the way to white and lowers the clipped red, and on
// sim-ccd4's sky, clipped in green and blue, lifts red by less than edgeThreshold.
INSTANTIATE_TEST_SUITE_P(NegativeFilm, TivaRoad,
                         ::testing::Values(RoadCase{"sim-ccd2", 300, true}, RoadCase{"sim-ccd2", 600, true},
                                           RoadCase{"sim-ccd4", 300, true}, RoadCase{"sim-ccd4", 600, true}),
                         caseName);

}  // namespace
