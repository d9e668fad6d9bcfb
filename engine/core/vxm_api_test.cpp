// The engine interface's failure rule and its configuration calls.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/vxm_api.h"

namespace {

using vxm::VXMContext;

// Pairs an interface call with its name, which the loops stream into a failed expectation so the
// report tells which call broke the rule.
struct Call {
    const char* name;
    std::function<void(VXMHandle*)> run;
};

// The lambdas capture nothing, so their arguments live at namespace scope. No test reads the
// results back, which is why one u32 can stand in for several result pointers of the same call.
uint32_t u32 = 0;
VXMJobState js{};
uint32_t g[6][4];
// Exactly kVXMStateBytes long, so VXMSaveAnalysisStateSized accepts it; a 16-byte buffer is
// refused in FirstFailureSurvivesLaterSuccess.
std::vector<uint8_t> stateImage(vxm::kVXMStateBytes);
VXMFaceArray faceOut;
// Six entries cover the longest list, the chromaticities; the white point reads the first 2 and
// the coefficients the first 3.
const VXMRational rationals[6] = {};
const VXMRect rect{1, 2, 3, 4};
const VXMQuadrangle quad = VXMQuadrangle::NewRecord();
const int32_t circle[3] = {1, 2, 3};

// Every interface function that takes a handle, with arguments that would be accepted.
std::vector<Call> EveryCall() {
    std::vector<Call> calls = {
        {"VXMResetExif", [](VXMHandle* h) { VXMResetExif(h); }},
        {"VXMSetExifVersion", [](VXMHandle* h) { VXMSetExifVersion(h, 221); }},
        {"VXMSetSceneRational",
         [](VXMHandle* h) {
             VXMSetSceneRational(h, {1, 2});
         }},
        {"VXMSetFlash", [](VXMHandle* h) { VXMSetFlash(h, 1); }},
        {"VXMSetExposureMode", [](VXMHandle* h) { VXMSetExposureMode(h, 1); }},
        {"VXMSetWhiteBalance", [](VXMHandle* h) { VXMSetWhiteBalance(h, 1); }},
        {"VXMSetSceneCaptureType", [](VXMHandle* h) { VXMSetSceneCaptureType(h, 1); }},
        {"VXMSetSkipMark", [](VXMHandle* h) { VXMSetSkipMark(h, 1); }},
        {"VXMSetExtraValue1", [](VXMHandle* h) { VXMSetExtraValue1(h, 1); }},
        {"VXMSetExtraValue2", [](VXMHandle* h) { VXMSetExtraValue2(h, 1); }},
        {"VXMSetColorSpace", [](VXMHandle* h) { VXMSetColorSpace(h, 1); }},
        {"VXMSetWhitePoint", [](VXMHandle* h) { VXMSetWhitePoint(h, rationals, 2); }},
        {"VXMSetPrimaryChromaticities", [](VXMHandle* h) { VXMSetPrimaryChromaticities(h, rationals, 6); }},
        {"VXMSetGamma",
         [](VXMHandle* h) {
             VXMSetGamma(h, {22, 10});
         }},
        {"VXMSetYCbCrCoefficients", [](VXMHandle* h) { VXMSetYCbCrCoefficients(h, rationals, 3); }},
        {"VXMGetFaceImageSize", [](VXMHandle* h) { VXMGetFaceImageSize(h, &u32, &u32); }},
        {"VXMGetFaces", [](VXMHandle* h) { VXMGetFaces(h, &faceOut); }},
        {"VXMResetJobs", [](VXMHandle* h) { VXMResetJobs(h); }},
        {"VXMSaveAnalysisState", [](VXMHandle* h) { VXMSaveAnalysisState(h, stateImage.data()); }},
        {"VXMSaveAnalysisStateSized",
         [](VXMHandle* h) { VXMSaveAnalysisStateSized(h, stateImage.data(), stateImage.size()); }},
        {"VXMCheckHandle", [](VXMHandle* h) { VXMCheckHandle(h); }},
        {"VXMCheckHandle2", [](VXMHandle* h) { VXMCheckHandle2(h); }},
        {"VXMGetAutoCorrectionState", [](VXMHandle* h) { VXMGetAutoCorrectionState(h, &js); }},
        {"VXMGetJob11State", [](VXMHandle* h) { VXMGetJob11State(h, &js); }},
        {"VXMGetJob17Param", [](VXMHandle* h) { VXMGetJob17Param(h, &u32, &u32, &u32, &u32, &js); }},
        {"VXMGetJob19Param", [](VXMHandle* h) { VXMGetJob19Param(h, g[0], g[1], g[2], g[3], g[4], g[5], &js); }},
        {"VXMDisableFaceDetection", [](VXMHandle* h) { VXMDisableFaceDetection(h); }},
        {"VXMEnableFaceDetection", [](VXMHandle* h) { VXMEnableFaceDetection(h); }},
        {"VXMSetAutoCorrection", [](VXMHandle* h) { VXMSetAutoCorrection(h, 1, 1); }},
        {"VXMSetAutoCorrectionEx", [](VXMHandle* h) { VXMSetAutoCorrectionEx(h, 1, 1, 1, 9); }},
        {"VXMSetJob3", [](VXMHandle* h) { VXMSetJob3(h, &rect, 1); }},
        {"VXMSetJob5", [](VXMHandle* h) { VXMSetJob5(h, &quad, 1); }},
        {"VXMSetJob11", [](VXMHandle* h) { VXMSetJob11(h, circle); }},
        {"VXMSetJob13", [](VXMHandle* h) { VXMSetJob13(h, &quad, 1); }},
        {"VXMSetJob15", [](VXMHandle* h) { VXMSetJob15(h, &quad, 1); }},
        {"VXMSetJob17", [](VXMHandle* h) { VXMSetJob17(h, 1, 2, 3, 4); }},
        {"VXMSetJob19", [](VXMHandle* h) { VXMSetJob19(h, g[0], g[1], g[2], g[3], g[4], g[5]); }},
    };
    // clang-format off
#define FAMILY(Name)                                                                    \
    calls.push_back({"VXMEnable" #Name, [](VXMHandle* h) { VXMEnable##Name(h); }});     \
    calls.push_back({"VXMDisable" #Name, [](VXMHandle* h) { VXMDisable##Name(h); }});   \
    calls.push_back({"VXMUndo" #Name, [](VXMHandle* h) { VXMUndo##Name(h); }});         \
    calls.push_back({"VXMRedo" #Name, [](VXMHandle* h) { VXMRedo##Name(h); }});
    // Expands to Enable, Disable, Undo and Redo for 20 names, so 80 entries. The names are pasted
    // into function names, so a family lacking one of the four does not compile. A new job needs
    // its name added here, plus a state getter and a setter below or, where their arguments
    // differ, in the list above.
    FAMILY(AutoCorrection) FAMILY(Job2) FAMILY(Job3) FAMILY(Job4) FAMILY(Job5) FAMILY(Job6) FAMILY(Job7)
    FAMILY(Job8) FAMILY(Job9) FAMILY(Job10) FAMILY(Job11) FAMILY(Job12) FAMILY(Job13) FAMILY(Job14)
    FAMILY(Job15) FAMILY(Job17) FAMILY(Job18) FAMILY(Job19) FAMILY(Job20) FAMILY(Job21)
#undef FAMILY
#define MODE_STATE(N) calls.push_back({"VXMGetJob" #N "State", [](VXMHandle* h) { VXMGetJob##N##State(h, &u32, &js); }});
    MODE_STATE(2) MODE_STATE(3) MODE_STATE(4) MODE_STATE(5) MODE_STATE(6) MODE_STATE(7) MODE_STATE(8)
    MODE_STATE(9) MODE_STATE(10) MODE_STATE(12) MODE_STATE(13) MODE_STATE(14) MODE_STATE(15) MODE_STATE(18)
    MODE_STATE(20) MODE_STATE(21)
#undef MODE_STATE
#define MODE_SET(N) calls.push_back({"VXMSetJob" #N, [](VXMHandle* h) { VXMSetJob##N(h, 1); }});
    MODE_SET(2) MODE_SET(4) MODE_SET(6) MODE_SET(7) MODE_SET(8) MODE_SET(9) MODE_SET(10) MODE_SET(12)
    MODE_SET(14) MODE_SET(18) MODE_SET(20) MODE_SET(21)
#undef MODE_SET
        // clang-format on
        return calls;
}

// Walks the whole list with a null context and expects error 3 from each call.
TEST(VXMHandleTest, EveryCallWithoutContextGivesThree) {
    for (const Call& call : EveryCall()) {
        // A new handle for each call is essential: the error field keeps its first failure, so
        // with a shared handle a call that reported nothing would still show the 3 left by the one
        // before.
        VXMHandle handle{nullptr, 0};
        call.run(&handle);
        EXPECT_EQ(handle.error, 3u) << call.name;
    }
    // The calls with a result answer their null result.
    VXMHandle handle{nullptr, 0};
    // These return a value, so they cannot sit in the list of void calls. False and null are their
    // answers without a context.
    EXPECT_FALSE(VXMIsAdobeRGB(&handle));
    EXPECT_EQ(VXMGetDebug(&handle), nullptr);
    EXPECT_FALSE(VXMHasFaceDetection(&handle));
    VXMLoadAnalysisState(&handle, stateImage.data());
    EXPECT_EQ(handle.error, 3u);
}

// Runs the same list on a live context. The calls share that context and run in list order, so
// later ones see the settings left by earlier ones.
TEST(VXMHandleTest, EveryCallWithContextSucceeds) {
    VXMHandle handle{nullptr, 0};
    handle.context = VXMCreate(&handle);
    ASSERT_NE(handle.context, nullptr);
    for (const Call& call : EveryCall()) {
        call.run(&handle);
        // Errors stick, so once one call fails the names after it are reported too; the first name
        // printed is the culprit.
        EXPECT_EQ(handle.error, 0u) << call.name;
    }
    VXMDestroy(handle.context);
    // Destroying null must do nothing, so cleanup code needs no check of its own.
    VXMDestroy(nullptr);
}

TEST(VXMHandleTest, FirstFailureSurvivesLaterSuccess) {
    VXMHandle handle{nullptr, 0};
    handle.context = VXMCreate(&handle);
    uint8_t small[16];
    // The size passed is 16, less than a state image needs, so the call is refused with 3 and that
    // becomes the handle's first failure.
    VXMSaveAnalysisStateSized(&handle, small, sizeof small);
    EXPECT_EQ(handle.error, 3u);
    // An earlier error does not block later calls: the flash value is still stored, while the
    // error stays at 3 and is not cleared by the success.
    VXMSetFlash(&handle, 1);
    VXMCheckHandle(&handle);
    EXPECT_EQ(handle.error, 3u);
    EXPECT_EQ(handle.context->exif.flash, 1u);
    // A call that cannot act reports nothing.
    VXMUndoJob4(&handle);
    EXPECT_EQ(handle.error, 3u);
    VXMDestroy(handle.context);

    // Missing result pointers are bad arguments, not crashes.
    VXMHandle other{VXMCreate(nullptr), 0};
    VXMGetJob2State(&other, nullptr, &js);
    EXPECT_EQ(other.error, 3u);
    VXMDestroy(other.context);
}

// Gives each test a context of its own, so Exif values and faces set by one test cannot reach the
// next.
class VXMExifTest : public ::testing::Test {
protected:
    void SetUp() override { handle.context = VXMCreate(&handle); }
    void TearDown() override { VXMDestroy(handle.context); }

    // Sets the whole combination that VXMIsAdobeRGB accepts. It writes all five properties, so
    // calling it again also repairs whatever a table row changed or reset.
    void SetAdobeRgb() {
        VXMSetExifVersion(&handle, 221);
        VXMSetColorSpace(&handle, 65535);
        const VXMRational white[2] = {{313, 1000}, {329, 1000}};
        VXMSetWhitePoint(&handle, white, 2);
        // Pairs of x and y for red, green and blue in that order; the last pair is blue, 0.15 and
        // 0.06.
        const VXMRational primaries[6] = {{64, 100}, {33, 100}, {21, 100}, {71, 100}, {15, 100}, {6, 100}};
        VXMSetPrimaryChromaticities(&handle, primaries, 6);
        VXMSetGamma(&handle, {22, 10});
    }

    VXMHandle handle{nullptr, 0};
};

TEST_F(VXMExifTest, AdobeRgbNeedsTheExactFractions) {
    EXPECT_FALSE(VXMIsAdobeRGB(&handle));
    SetAdobeRgb();
    EXPECT_TRUE(VXMIsAdobeRGB(&handle));

    struct Row {
        const char* what;
        std::function<void(VXMHandle*)> change;
    };
    // Each row spoils the accepted combination in one way. 3/50 equals 6/100 in value and is still
    // refused, so the fractions are compared by numerator and denominator, not by quotient.
    const Row rows[] = {
        {"white point in ten-thousandths",
         [](VXMHandle* h) {
             const VXMRational w[2] = {{3127, 10000}, {3290, 10000}};
             VXMSetWhitePoint(h, w, 2);
         }},
        {"version 220", [](VXMHandle* h) { VXMSetExifVersion(h, 220); }},
        {"version 300", [](VXMHandle* h) { VXMSetExifVersion(h, 300); }},
        {"blue y as 3/50",
         [](VXMHandle* h) {
             const VXMRational p[6] = {{64, 100}, {33, 100}, {21, 100}, {71, 100}, {15, 100}, {3, 50}};
             VXMSetPrimaryChromaticities(h, p, 6);
         }},
        {"sRGB colour space", [](VXMHandle* h) { VXMSetColorSpace(h, 1); }},
        {"reset", [](VXMHandle* h) { VXMResetExif(h); }},
    };
    for (const Row& r : rows) {
        // Restoring the full set first makes the row's own change the sole reason for the answer
        // to turn false.
        SetAdobeRgb();
        r.change(&handle);
        EXPECT_FALSE(VXMIsAdobeRGB(&handle)) << r.what;
    }
    SetAdobeRgb();
    // Version 299 still passes while 220 and 300 do not, which pins both ends of the accepted
    // range: 221 to 299.
    VXMSetExifVersion(&handle, 299);
    EXPECT_TRUE(VXMIsAdobeRGB(&handle));
    EXPECT_EQ(handle.error, 0u);
}

TEST_F(VXMExifTest, ListSettersTakeOnlyTheirCount) {
    const VXMRational values[6] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}};
    // Each count is one off from what the setter takes (2, 6 and 3). Such a call is ignored as a
    // whole: no part of the list is stored and no error is set.
    VXMSetWhitePoint(&handle, values, 3);
    VXMSetPrimaryChromaticities(&handle, values, 5);
    VXMSetYCbCrCoefficients(&handle, values, 2);
    EXPECT_EQ(handle.context->exif, VXMExifInfo::Unset());
    EXPECT_EQ(handle.error, 0u);
    VXMSetYCbCrCoefficients(&handle, values, 3);
    EXPECT_EQ(handle.context->exif.yCbCrCoefficients[2], (VXMRational{5, 6}));
}

TEST_F(VXMExifTest, FacesAreCopiedDeep) {
    VXMFaceArray faces;
    // Two entries are put in beforehand so that a count of 0 afterwards proves the call replaces
    // the list instead of adding to it.
    faces.Append(vxm::VXMFacePosition::NewRecord());
    faces.Append(vxm::VXMFacePosition::NewRecord());
    VXMGetFaces(&handle, &faces);
    EXPECT_EQ(faces.count(), 0);
    handle.context->faces.Reserve(2);
    handle.context->faces.At(1).corners.p[0] = {5, 6};
    VXMGetFaces(&handle, &faces);
    ASSERT_EQ(faces.count(), 2);
    EXPECT_EQ(faces.At(1).corners.p[0].x, 5);
    // Changing the context's own face after the call must leave the caller's copy at 5; a shared
    // buffer would show 9.
    handle.context->faces.At(1).corners.p[0].x = 9;
    EXPECT_EQ(faces.At(1).corners.p[0].x, 5);
    EXPECT_NE(VXMGetDebug(&handle), nullptr);
    EXPECT_STREQ(VXMGetDebug(&handle)->fileName, "lmdp_debug_param.csv");
}

}  // namespace
