// The preview road of the multi-crop search: the scan module started on sim-cis's laid-out list
// (its "MC" entry and file, search method 2008) with the real drivers, previewing the simulated
// lid with the `photos` scene. The preview's end event carries the frame of all prints, then one
// crop per print, each within 2 mm of the print's upright bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "scan_module/session/scan_info.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/testing/model_layout.h"
#include "scan_module/testing/sm_test_job.h"
#include "sim/scene/scene.h"
#include "sim/sim_scene_page.h"

namespace {

constexpr int kPreviewDpi = 75;
// 2 mm at the preview's resolution.
constexpr double kTolerance = 2.0 / 25.4 * kPreviewDpi;

struct Box {
    double left, top, right, bottom;  // pixels at the preview's resolution
};

// The upright bounding box of a print turned about its centre.
Box boundsOf(const sim::scene::TruthBox& t) {
    const double a = t.angle_deg * std::numbers::pi / 180, c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    const double hw = (t.w * c + t.h * s) / 2, hh = (t.w * s + t.h * c) / 2;
    return {(t.centreX() - hw) * kPreviewDpi, (t.centreY() - hh) * kPreviewDpi, (t.centreX() + hw) * kPreviewDpi,
            (t.centreY() + hh) * kPreviewDpi};
}

std::optional<Box> boxOf(const cf::Value& crop) {
    const cf::Dictionary d = crop.dictionary();
    if (!d) return std::nullopt;
    const cf::Dictionary min = d.get("min").dictionary(), max = d.get("max").dictionary();
    if (!min || !max || !d.get("points").array() || d.get("points").array().size() != 4) return std::nullopt;
    return Box{double(min.get("X").intValue()), double(min.get("Y").intValue()), double(max.get("X").intValue()),
               double(max.get("Y").intValue())};
}

class MultiCropPreviewRoad : public ::testing::Test {
protected:
    void SetUp() override {
        list_ = sm_testing::layOutModel(folder_.path(), "sim-cis").string();
        if (const char* before = std::getenv("QL_SIM")) savedSim_ = before;
        setenv("QL_SIM", "model=sim-cis;scene=photos", 1);
    }
    void TearDown() override {
        if (savedSim_)
            setenv("QL_SIM", savedSim_->c_str(), 1);
        else
            unsetenv("QL_SIM");
    }

    // The preview of the whole platen as the user interface asks for it; the end event's userInfo.
    std::optional<cf::Dictionary> preview() {
        ScanInterface_5 m;
        const std::int32_t started = m.InitSetting_object(sm_testing::startDictionary(list_, folder_), nullptr);
        EXPECT_EQ(started, 0) << "the module did not start on the real drivers";
        if (started != 0) return std::nullopt;
        EXPECT_TRUE(m.spam->MC) << "the list names no MC";
        EXPECT_EQ(m.spam->CROPLOGIC, 2008);
        ScanInfo request = sm_testing::identityRequest(int(sim::kPlatenWidthInches * kPreviewDpi),
                                                       int(sim::kPlatenHeightInches * kPreviewDpi), kPreviewDpi);
        request.Setting.temporaryPath = folder_.path() + "/";
        const std::optional<cf::Dictionary> end = sm_testing::RunPreviewJob(m, request, "MCPreviewRoad");
        m.Terminate();
        return end;
    }

    sm_testing::TempFolder folder_;
    std::string list_;
    std::optional<std::string> savedSim_;
};

TEST_F(MultiCropPreviewRoad, ThePreviewOfThePhotosGivesOneCropPerPrint) {
    const std::optional<cf::Dictionary> end = preview();
    ASSERT_TRUE(end) << "no end of the preview";
    EXPECT_EQ(end->get("PreviewErrorFlag").intValue(), 0);
    const cf::Array crops = end->get("AutoMultiRect").array();
    ASSERT_TRUE(crops) << "the preview found no crops";

    const auto scene = sim::scene::makeScene("photos", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
    ASSERT_TRUE(scene);
    const sim::scene::Truth truth = scene->truth();
    const std::vector<const sim::scene::TruthBox*> prints = truth.withPrefix("photo.");
    ASSERT_GE(prints.size(), 2u) << "one print would be shown twice";
    EXPECT_EQ(end->get("MC2DuplicateAuto").intValue(), 0);
    // The first crop is the frame of all that was found, then one crop per print.
    ASSERT_EQ(crops.size(), prints.size() + 1);
    const auto distance = [](const Box& a, const Box& b) {
        return std::max({std::abs(a.left - b.left), std::abs(a.top - b.top), std::abs(a.right - b.right),
                         std::abs(a.bottom - b.bottom)});
    };
    Box all = boundsOf(*prints.front());
    for (const sim::scene::TruthBox* t : prints) {
        const Box b = boundsOf(*t);
        all = {std::min(all.left, b.left), std::min(all.top, b.top), std::max(all.right, b.right),
               std::max(all.bottom, b.bottom)};
    }
    const std::optional<Box> frame = boxOf(crops.at(0));
    ASSERT_TRUE(frame) << "crop 0 is not a crop dictionary";
    EXPECT_LE(distance(*frame, all), kTolerance) << "the frame of all prints";
    std::vector<bool> taken(crops.size(), false);
    for (const sim::scene::TruthBox* t : prints) {
        SCOPED_TRACE(t->name);
        const Box want = boundsOf(*t);
        std::optional<std::size_t> match;
        for (std::size_t i = 1; i < crops.size() && !match; ++i) {
            const std::optional<Box> got = boxOf(crops.at(i));
            ASSERT_TRUE(got) << "crop " << i << " is not a crop dictionary";
            if (!taken[i] && distance(*got, want) <= kTolerance) match = i;
        }
        ASSERT_TRUE(match) << "no crop within 2 mm of (" << want.left << ", " << want.top << ") - (" << want.right
                           << ", " << want.bottom << ")";
        taken[*match] = true;
    }
}

}  // namespace
