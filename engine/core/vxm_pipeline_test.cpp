// The pipeline: which stage work a run reaches (the analysis and make steps by their log entries,
// the colour table's apply by its effect), the run words it leaves in force and what a failed run drops.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/vxm_modules.h"
#include "engine/core/vxm_pipeline.h"

namespace vxm {
namespace {

class VXMPipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        handle.context = VXMCreate(&handle);
        ASSERT_TRUE(handle.context);
        image.Create(64, 48);
        Paint();
    }
    void TearDown() override { VXMDestroy(handle.context); }
    // The modules one run reaches; the built analysis steps (all ahead of the absent modules) by
    // their log entries.
    std::vector<std::string> Run() {
        const int32_t logged = handle.context->debug.timeLog.count();
        ProcessImage(&handle, &host, &image);
        std::vector<std::string> built;
        for (int32_t i = logged; i < handle.context->debug.timeLog.count(); ++i) {
            const std::string label = handle.context->debug.timeLog.At(i).label;
            if (label == "FaceDetect - befor")
                built.emplace_back("FaceDetect");
            else if (label == "Scene Analysis - befor")
                built.emplace_back("AnalyseScene");
            else if (label == "RPX make param - befor")
                built.insert(built.end(), {"MakeRpxParamPart1", "MakeRpxParamPart2"});
            else if (label == "Make 3DLUT A - befor")
                built.emplace_back("Make3DLut");
            else if (label == "Make DRC Mask - befor")
                built.emplace_back("MakeDrcMask");
        }
        // The apply step has no log entry: a filled table A that maps every colour to black shows
        // it ran (a construction that makes nothing leaves the table as it is).
        if (BlackenedByTableA()) built.emplace_back("Apply3DLut");
        return built;
    }
    bool BlackenedByTableA() {
        bool black = true;
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width * 3; ++x) black = black && image.Row(y)[x] == 0;
        Paint();
        return black;
    }
    void Paint() {
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64 * 3; ++x) image.Row(y)[x] = static_cast<uint16_t>((((x + y) & 0xFF) | 1) << 8);
        VXM3DsRGB& a = handle.context->colourTables[0];
        std::fill(a.nodes.begin(), a.nodes.end(), uint16_t{0});
        a.filled = 1;
    }
    VXMJobManager& jobs() { return handle.context->jobs; }

    VXMHandle handle{nullptr, 0};
    VXM host;
    VXMImagesRAW8_8 image;
};

using Names = std::vector<std::string>;

TEST_F(VXMPipelineTest, FirstAndSecondRunOfTheProgramsJobs) {
    handle.context->status.drcLevel() = 1;
    VXMEnableFaceDetection(&handle);
    VXMSetAutoCorrectionEx(&handle, 0, 0, 0, 0);
    // Parameter making runs first and, without the data file's tables, ends soft with level 0:
    // no dynamic-range mask.
    EXPECT_EQ(Run(), (Names{"FaceDetect", "AnalyseScene", "MakeRpxParamPart1", "MakeRpxParamPart2", "Make3DLut",
                            "Apply3DLut"}));
    EXPECT_EQ(handle.context->status.drcLevel(), 0u);
    EXPECT_EQ(handle.context->rpx.valid, 0);
    EXPECT_EQ(handle.error, 0u);
    EXPECT_EQ(jobs().slot(1).nodes.size(), 1u);
    EXPECT_EQ(jobs().slot(16).nodes.size(), 1u);
    EXPECT_EQ(jobs().stagesInForce.word[0], 0x47u);
    EXPECT_EQ(jobs().stagesInForce.word[1], 0x201u);
    EXPECT_EQ(jobs().stagesInForce.word[2], 0x1u);
    EXPECT_EQ(handle.context->status.rpxMode, 0);
    EXPECT_EQ(host.outputShortSide, 48);
    EXPECT_EQ(handle.context->sizeMap.srcWidth, 64);

    EXPECT_EQ(Run(), Names{"Apply3DLut"}) << "nothing new asked: only the apply runs again";
    EXPECT_EQ(jobs().stagesInForce.word[0], 0u);
}

TEST_F(VXMPipelineTest, RunWords) {
    VXMJobManager& j = jobs();
    j.stagesToRun.word = {0x67, 0x1, 0x2, 0x4, 0x8};
    j.stagesInForce.word = {0x27, 0x0, 0x80, 0x1, 0x1};
    ComputeRunWords(j);
    // Bits 0 and 1 are in force already; 2, 5 and 6 run whenever asked.
    EXPECT_EQ(j.stagesInForce.word[0], 0x64u);
    EXPECT_EQ(j.stagesInForce.word[1], 0x9u) << "job 12's make again while its apply is in force";
    EXPECT_EQ(j.stagesInForce.word[2], 0x82u);
    EXPECT_EQ(j.stagesInForce.word[3], 0x5u);
    EXPECT_EQ(j.stagesInForce.word[4], 0x9u);
}

TEST_F(VXMPipelineTest, RedEyeListsAndKeepTest) {
    // A detection empties its list and sets its count (the ramp holds nothing red); stand-ins
    // show which list a run detected into.
    VXMContext& c = *handle.context;
    const auto standIns = [&] {
        for (VXMRectArray* list : {&c.redEyeListA, &c.redEyeListB}) {
            list->Clear();
            list->Append(VXMRect{1, 1, 4, 4});
        }
        c.redEyeCountA = c.redEyeCountB = 7;
    };
    VXMSetFlash(&handle, 1);
    VXMSetAutoCorrection(&handle, 1, 0);
    // As made already, parameter making is skipped: without the data file it would end soft and
    // forget the metadata, the flash with it.
    c.status.rpxMode = 0;
    standIns();
    Run();
    EXPECT_EQ(c.redEyeListA.count(), 0);
    EXPECT_EQ(c.redEyeCountA, 0);
    EXPECT_EQ(c.redEyeListB.count(), 1);

    // Job 2 takes the place of job 1's red-eye work: list B's detection alone.
    VXMSetAutoCorrection(&handle, 1, 0);
    VXMSetJob2(&handle, 1);
    standIns();
    Run();
    EXPECT_EQ(c.redEyeListA.count(), 1);
    EXPECT_EQ(c.redEyeCountA, 7);
    EXPECT_EQ(c.redEyeListB.count(), 0);
    EXPECT_EQ(c.redEyeCountB, 0);
    EXPECT_EQ(handle.error, 0u);

    // A marked photo with keepMarked set is left alone by job 1.
    VXMSetSkipMark(&handle, 1);
    VXMSetAutoCorrectionEx(&handle, 0, 1, 1, 0);
    Names third = Run();
    EXPECT_EQ(std::count(third.begin(), third.end(), "Apply3DLut"), 0);
    EXPECT_EQ(std::count(third.begin(), third.end(), "MakeRpxParamPart1"), 0);
}

TEST_F(VXMPipelineTest, BadJob15AreaFailsAndIsDropped) {
    const VXMQuadrangle outside{{{-5, 0}, {10, 0}, {0, 10}, {10, 10}}};
    VXMSetJob15(&handle, &outside, 1);
    ASSERT_EQ(handle.error, 0u);
    uint32_t code = 0;
    try {
        ProcessImage(&handle, &host, &image);
    } catch (const VXMException& e) {
        code = e.code();
    }
    EXPECT_EQ(code, 3u);
    EXPECT_EQ(jobs().pendingCount, 0);
    EXPECT_TRUE(jobs().slot(15).nodes.empty());

    VXMHandle noContext{nullptr, 0};
    code = 0;
    try {
        ProcessImage(&noContext, &host, &image);
    } catch (const VXMException& e) {
        code = e.code();
    }
    EXPECT_EQ(code, 3u);
}

TEST_F(VXMPipelineTest, EveryStageBitRunsWithoutTheProgramsJobs) {
    // Each job's own tests check what it does; here all of them together run through one pass
    // without an error, and job 1's table is not applied because nobody asked for it.
    for (auto set : {VXMSetJob6, VXMSetJob7, VXMSetJob8, VXMSetJob9, VXMSetJob10, VXMSetJob12, VXMSetJob14, VXMSetJob18,
                     VXMSetJob20, VXMSetJob21})
        set(&handle, 1);
    VXMSetJob17(&handle, 1, 2, 3, 4);
    ASSERT_EQ(handle.error, 0u);
    const Names names = Run();
    ASSERT_EQ(handle.error, 0u);
    EXPECT_NE(std::find(names.begin(), names.end(), "FaceDetect"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "Apply3DLut"), names.end()) << "job 1 was not asked";
}

}  // namespace
}  // namespace vxm
