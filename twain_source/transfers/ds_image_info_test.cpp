// DAT_IMAGEINFO and DAT_IMAGELAYOUT: the description of the next page, the frame in the host's unit,
// and the image group's sequence rule.
#include <gtest/gtest.h>

#include "twain_source/capabilities/ds_convert.h"
#include "twain_source/testing/ds_test_fixture.h"

namespace {

using ds_test::OpenSource;

// Both helpers go through image(), so a test meets the sequence checks as well as the operation.
// They return the TWRC code; the reason for a failure has to be read from mConditionCode
// afterwards.
class ImageInfo : public OpenSource {
protected:
    TW_UINT16 info(TW_IMAGEINFO& out, TW_UINT16 msg = MSG_GET) {
        return ds().image(nullptr, DAT_IMAGEINFO, msg, &out, "");
    }
    TW_UINT16 layout(TW_UINT16 msg, TW_IMAGELAYOUT& l) { return ds().image(nullptr, DAT_IMAGELAYOUT, msg, &l, ""); }
    // The four edges are in whatever unit mCurMeasureUnit holds when the layout is set. They
    // become 16.16 fixed point, so 1.15 is stored as Whole 1 with a Frac of about 9830.
    static TW_IMAGELAYOUT frame(float left, float top, float right, float bottom) {
        TW_IMAGELAYOUT l{};
        l.Frame = TW_FRAME{DSConvert::FloatToFix32(left), DSConvert::FloatToFix32(top), DSConvert::FloatToFix32(right),
                           DSConvert::FloatToFix32(bottom)};
        return l;
    }
};

// Only the automatic rotation row announces a page. For the others the description has to be
// worked out from the frame, the resolution, the orientation and the scaling.
TEST_F(ImageInfo, WindowLessDescriptionFromTheCapabilities) {
    struct Case {
        const char* what;
        std::int16_t orientation;
        std::uint16_t autoRotate;
        float scaling;
        std::int32_t width, length;  // told to the host
    };
    // The frame is 2 x 3 inches at 300 dpi: 600 x 900 pixels.
    const Case cases[] = {
        {"upright", TWOR_ROT0, 0, 1.0f, 600, 900},
        {"quarter turn swaps", TWOR_ROT90, 0, 1.0f, 900, 600},
        {"three quarters swaps", TWOR_ROT270, 0, 1.0f, 900, 600},
        {"half turn keeps", TWOR_ROT180, 0, 1.0f, 600, 900},
        {"automatic rotation does not swap", TWOR_ROT90, 1, 1.0f, 600, 900},
        {"scaling 0.5", TWOR_ROT0, 0, 0.5f, 300, 450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Tearing down and setting up by hand keeps the orientation, the scaling and the
        // description of one row out of the next.
        TearDown();
        SetUp();
        ds().mIsUILessMode = 1;
        ds().mXResCurrentValue = ds().mYResCurrentValue = 300;
        TW_IMAGELAYOUT l = frame(0, 0, 2, 3);
        // The frame has to be set before the state moves on: once the source is enabled, the same
        // MSG_SET ends in TWCC_SEQERROR.
        ASSERT_EQ(layout(MSG_SET, l), TWRC_SUCCESS);
        ds().mCurOrientation = c.orientation;
        ds().mXScaling = c.scaling;
        ds().mCurrentState = ds::kStateXferReady;
        if (c.autoRotate) {
            // The scan module describes the page when it rotates it.
            ds().mAutoRotateImage = c.autoRotate;
            announce(ds_test::pageOf(3, 8, 600, 900));
        }
        TW_IMAGEINFO i{};
        ASSERT_EQ(info(i), TWRC_SUCCESS);
        // Asked twice for the same page: the scaling is applied once.
        ASSERT_EQ(info(i), TWRC_SUCCESS);
        // With scaling 0.5 the 600 x 900 pixels become 300 x 450. A factor applied again by the
        // second call would show here as 150 x 225.
        EXPECT_EQ(i.ImageWidth, c.width);
        EXPECT_EQ(i.ImageLength, c.length);
        EXPECT_EQ(i.XResolution.Whole, 300);
        EXPECT_EQ(i.PixelType, TWPT_RGB);
        EXPECT_EQ(i.SamplesPerPixel, 3);
        // BitsPerPixel counts the whole pixel, 3 samples of 8 bits, while BitsPerSample has an
        // entry for each sample; index 2 is the third.
        EXPECT_EQ(i.BitsPerPixel, 24);
        EXPECT_EQ(i.BitsPerSample[2], 8);
        EXPECT_EQ(i.Compression, TWCP_NONE);
    }
}

// For the Microsoft host some widths are told smaller than the page's. 1001 gray pixels are told
// as 1000, and 20 one-bit pixels, which take 3 bytes, as 16, which take 2. Eight one-bit pixels, a
// single byte, stay as they are, and so does a 16-bit row.
TEST_F(ImageInfo, RowAlignmentForQuestion4) {
    struct Case {
        const char* host;
        std::int64_t bits, width;
        std::int32_t told;
        // Expected mNeedAlignWidth: 1 when a row of the page is one byte longer than the row the
        // host is told about. The strip copy uses it to step over that byte.
        std::int16_t align;
        TW_INT16 pixelType;
    };
    const Case cases[] = {
        {"Microsoft", 8, 1001, 1000, 1, TWPT_GRAY},  {"Microsoft", 8, 1000, 1000, 0, TWPT_GRAY},
        {"Microsoft", 1, 20, 16, 1, TWPT_BW},        {"Microsoft", 1, 8, 8, 0, TWPT_BW},
        {"Microsoft", 16, 1001, 1001, 0, TWPT_GRAY}, {"Generic", 8, 1001, 1001, 0, TWPT_GRAY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " " + std::to_string(c.bits) + " " + std::to_string(c.width));
        TearDown();
        SetUp();
        setHost(c.host);
        // With read-ahead on, the description comes from the announced page and not from the
        // frame, so the width of the row is what gets aligned.
        ds().mReadAhead = 1;
        ds().mCurrentState = ds::kStateXferReady;
        announce(ds_test::pageOf(1, c.bits, c.width, 10));
        TW_IMAGEINFO i{};
        ASSERT_EQ(info(i), TWRC_SUCCESS);
        EXPECT_EQ(i.ImageWidth, c.told);
        EXPECT_EQ(ds().mNeedAlignWidth, c.align);
        EXPECT_EQ(i.PixelType, c.pixelType);
    }
}

TEST_F(ImageInfo, LayoutTriplets) {
    struct Case {
        const char* what;
        std::int16_t state;
        TW_UINT16 msg;
        TW_IMAGELAYOUT layout;
        TW_UINT16 rc, cc;
    };
    // The platen is 20400 / 2400 = 8.5 inches wide, so a 9 inch frame is refused. The two small
    // frames measure 0.15 inch across and 0.1 inch down, both under 0.16. They come after the
    // fitting frame on purpose: the read-back below the loop shows that they left it in place.
    const Case cases[] = {
        {"get current is not offered", ds::kStateOpen, MSG_GETCURRENT, {}, TWRC_FAILURE, TWCC_BADPROTOCOL},
        {"set when enabled", ds::kStateEnabled, MSG_SET, frame(0, 0, 1, 1), TWRC_FAILURE, TWCC_SEQERROR},
        {"reset when enabled", ds::kStateEnabled, MSG_RESET, {}, TWRC_FAILURE, TWCC_SEQERROR},
        {"get when transferring", ds::kStateTransferring, MSG_GET, {}, TWRC_FAILURE, TWCC_SEQERROR},
        {"wider than the platen", ds::kStateOpen, MSG_SET, frame(0, 0, 9, 1), TWRC_FAILURE, TWCC_BADVALUE},
        {"a fitting frame", ds::kStateOpen, MSG_SET, frame(1, 1, 2, 3), TWRC_SUCCESS, TWCC_SUCCESS},
        // The scan request takes no area under 0.16 inch a side; the frame before stays.
        {"too narrow to scan", ds::kStateOpen, MSG_SET, frame(1, 1, 1.15f, 3), TWRC_FAILURE, TWCC_BADVALUE},
        {"too short to scan", ds::kStateOpen, MSG_SET, frame(1, 1, 2, 1.1f), TWRC_FAILURE, TWCC_BADVALUE},
    };
    // At the optical resolution, where the platen is 20400 pixels wide.
    ds().mXResCurrentValue = ds().mYResCurrentValue = 2400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ds().mCurrentState = c.state;
        // Cleared for each row, so that the code of the failure before cannot pass for this row's
        // result.
        ds().mConditionCode = 0;
        TW_IMAGELAYOUT l = c.layout;
        EXPECT_EQ(layout(c.msg, l), c.rc);
        EXPECT_EQ(ds().mConditionCode, c.cc);
    }
    // The frame set is read back in inches at the current resolution.
    ds().mCurrentState = ds::kStateOpen;
    TW_IMAGELAYOUT l{};
    ASSERT_EQ(layout(MSG_GET, l), TWRC_SUCCESS);
    // Whole is just the integer part of the fixed-point value, so a right edge from 1 up to just
    // under 2 inches passes.
    EXPECT_EQ(l.Frame.Right.Whole, 1);
    EXPECT_EQ(l.Frame.Bottom.Whole, 2);
    EXPECT_EQ(l.PageNumber, 1u);
}

// The smallest frame that a scan takes is 0.16 inch a side at the crop's resolution, in any unit;
// a frame that is no scan area (an automatic job finds its own) is not held to it.
TEST_F(ImageInfo, AFrameTooSmallToScanIsRefusedWhenItIsTheScanArea) {
    struct Case {
        const char* what;
        std::int16_t unit;
        // Width and height of a square frame, counted in the row's unit.
        float side;
        std::uint16_t autoScan;
        TW_UINT16 rc;
    };
    // At 300 dpi the limit of 0.16 inch is 48 pixels. 0.17 inch gives 51 and 0.1 inch 30; 0.5 cm
    // is about 59 pixels and 0.3 cm about 35.
    const Case cases[] = {
        {"0.17 inch", TWUN_INCHES, 0.17f, 0, TWRC_SUCCESS},
        {"0.1 inch", TWUN_INCHES, 0.1f, 0, TWRC_FAILURE},
        {"0.5 cm", TWUN_CENTIMETERS, 0.5f, 0, TWRC_SUCCESS},
        {"0.3 cm", TWUN_CENTIMETERS, 0.3f, 0, TWRC_FAILURE},
        {"48 pixels at 300 dpi", TWUN_PIXELS, 48, 0, TWRC_SUCCESS},
        {"47 pixels at 300 dpi", TWUN_PIXELS, 47, 0, TWRC_FAILURE},
        {"0.1 inch for an automatic job", TWUN_INCHES, 0.1f, 1, TWRC_SUCCESS},
    };
    ds().mXResCurrentValue = ds().mYResCurrentValue = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ds().mCurMeasureUnit = c.unit;
        ds().mAutoScan = c.autoScan;
        ds().mConditionCode = 0;
        TW_IMAGELAYOUT l = frame(1, 1, 1 + c.side, 1 + c.side);
        EXPECT_EQ(layout(MSG_SET, l), c.rc);
        EXPECT_EQ(ds().mConditionCode, c.rc == TWRC_SUCCESS ? TWCC_SUCCESS : TWCC_BADVALUE);
        // mImageWidth is compared in pixels whatever the unit of the row. The automatic job is
        // left out, because its 0.1 inch frame is accepted although it is only about 30 pixels
        // wide.
        if (c.rc == TWRC_SUCCESS && c.autoScan == 0) {
            EXPECT_GE(ds().mImageWidth, 48);
        }
    }
}

TEST_F(ImageInfo, AFrameStartingBeyondTheScanAreaKeepsNoLength) {
    // 8.5 x 11.69 inches of platen at 2400 dpi optical.
    ds().mCurMeasureUnit = TWUN_PIXELS;
    TW_IMAGELAYOUT l = frame(100, 20000, 200, 20100);
    ASSERT_EQ(layout(MSG_SET, l), TWRC_SUCCESS);
    // The top is kept as given, but none of the 100 rows fits below it. The length then has to
    // stop at 0 instead of turning negative, in the integer field and in the double alike, while
    // the width is still 200 - 100.
    EXPECT_EQ(ds().mImageTop, 20000);
    EXPECT_EQ(ds().mImageLength, 0);
    EXPECT_EQ(ds().mImageLengthDouble, 0.0);
    EXPECT_EQ(ds().mImageWidth, 100);
}

TEST_F(ImageInfo, ATripletWhileAnotherRunsIsASequenceError) {
    // The flag marks a triplet in progress. MSG_GET would otherwise be allowed here, so the
    // sequence error can only come from the flag.
    ds().mQLTWAINProcessing = 1;
    TW_IMAGELAYOUT l{};
    EXPECT_EQ(layout(MSG_GET, l), TWRC_FAILURE);
    EXPECT_EQ(ds().mConditionCode, TWCC_SEQERROR);
    ds().mQLTWAINProcessing = 0;
    // The flag is cleared first, or it would decide this result too. What is left is a data type
    // that the image group does not take.
    EXPECT_EQ(ds().image(nullptr, 0x0199, MSG_GET, &l, ""), TWRC_FAILURE);
    EXPECT_EQ(ds().mConditionCode, TWCC_BADPROTOCOL);
    TW_IMAGEINFO i{};
    // For DAT_IMAGEINFO the state and the message are tried apart: MSG_GET in a state that is too
    // early, then MSG_SET in a state where MSG_GET would pass.
    ds().mCurrentState = ds::kStateEnabled;
    EXPECT_EQ(info(i), TWRC_FAILURE);
    EXPECT_EQ(ds().mConditionCode, TWCC_SEQERROR);
    ds().mCurrentState = ds::kStateXferReady;
    EXPECT_EQ(info(i, MSG_SET), TWRC_FAILURE);
    EXPECT_EQ(ds().mConditionCode, TWCC_BADPROTOCOL);
}

}  // namespace
