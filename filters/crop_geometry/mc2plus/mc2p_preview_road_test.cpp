// The preview road of the result checks: the scan module started on sim-cis's laid-out list, whose
// "MC2P" and "DDT" entries now load the real plug-ins, previewing a printed page (two pictures and
// lines of print on a sheet) laid on the simulated lid. The search finds the pictures; the checks
// judge them one document, so the preview's end event carries one frame, the sheet's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "filters/crop_geometry/mc2plus/testing/printed_page.h"
#include "scan_module/session/scan_info.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/testing/model_layout.h"
#include "scan_module/testing/sm_test_job.h"
#include "sim/sim_scene_page.h"

namespace {

constexpr int kPreviewDpi = 75;
// 2 mm at the preview's resolution.
constexpr double kTolerance = 2.0 / 25.4 * kPreviewDpi;

struct Box {
    double left, top, right, bottom;  // pixels at the preview's resolution
};

std::optional<Box> boxOf(const cf::Value& crop) {
    const cf::Dictionary d = crop.dictionary();
    if (!d) return std::nullopt;
    const cf::Dictionary min = d.get("min").dictionary(), max = d.get("max").dictionary();
    if (!min || !max || !d.get("points").array() || d.get("points").array().size() != 4) return std::nullopt;
    return Box{double(min.get("X").intValue()), double(min.get("Y").intValue()), double(max.get("X").intValue()),
               double(max.get("Y").intValue())};
}

class CheckedPreviewRoad : public ::testing::Test {
protected:
    void SetUp() override {
        list_ = sm_testing::layOutModel(folder_.path(), "sim-cis").string();
        if (const char* before = std::getenv("QL_SIM")) savedSim_ = before;
        page_ = folder_.path() + "/printed-page.ppm";
        ASSERT_TRUE(printed_page::write(page_));
        setenv("QL_SIM", ("model=sim-cis;document=" + page_ + "," + std::to_string(printed_page::kDpi)).c_str(), 1);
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
        EXPECT_TRUE(m.spam->MC && m.spam->MC2P && m.spam->DDT) << "the list names no MC, MC2P or DDT";
        EXPECT_EQ(m.spam->CROPLOGIC, 2008);
        ScanInfo request = sm_testing::identityRequest(int(sim::kPlatenWidthInches * kPreviewDpi),
                                                       int(sim::kPlatenHeightInches * kPreviewDpi), kPreviewDpi);
        request.Setting.temporaryPath = folder_.path() + "/";
        const std::optional<cf::Dictionary> end = sm_testing::RunPreviewJob(m, request, "MC2PPreviewRoad");
        m.Terminate();
        return end;
    }

    sm_testing::TempFolder folder_;
    std::string list_;
    std::optional<std::string> savedSim_;
    std::string page_;
};

TEST_F(CheckedPreviewRoad, ThePrintedPageIsOneDocument) {
    const std::optional<cf::Dictionary> end = preview();
    ASSERT_TRUE(end) << "no end of the preview";
    EXPECT_EQ(end->get("PreviewErrorFlag").intValue(), 0);
    const cf::Array crops = end->get("AutoMultiRect").array();
    ASSERT_TRUE(crops) << "the preview found nothing";
    std::string found;
    for (std::size_t i = 0; i < crops.size(); ++i)
        if (const std::optional<Box> b = boxOf(crops.at(i)))
            found += " (" + std::to_string(int(b->left)) + ", " + std::to_string(int(b->top)) + ") - (" +
                     std::to_string(int(b->right)) + ", " + std::to_string(int(b->bottom)) + ")";
    // One document: the single frame, shown twice as the user interface takes a single crop.
    EXPECT_EQ(end->get("MC2DuplicateAuto").intValue(), 1) << "the pictures were not judged one document:" << found;
    ASSERT_EQ(crops.size(), 2u) << found;
    const std::optional<Box> frame = boxOf(crops.at(0)), copy = boxOf(crops.at(1));
    ASSERT_TRUE(frame && copy);
    EXPECT_EQ(frame->left, copy->left);
    EXPECT_EQ(frame->bottom, copy->bottom);
    // The frame is the sheet's.
    const Box sheet{printed_page::kSheet.left * kPreviewDpi, printed_page::kSheet.top * kPreviewDpi,
                    printed_page::kSheet.right * kPreviewDpi, printed_page::kSheet.bottom * kPreviewDpi};
    EXPECT_NEAR(frame->left, sheet.left, kTolerance) << found;
    EXPECT_NEAR(frame->top, sheet.top, kTolerance) << found;
    EXPECT_NEAR(frame->right, sheet.right, kTolerance) << found;
    EXPECT_NEAR(frame->bottom, sheet.bottom, kTolerance) << found;
}

}  // namespace
