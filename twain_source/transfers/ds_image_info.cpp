// The image group's dispatch and its two describing triplets: what the next image will be
// (DAT_IMAGEINFO) and the scan frame in the host's unit (DAT_IMAGELAYOUT).
#include <algorithm>
#include <cstring>

#include "twain_source/capabilities/ds_convert.h"
#include "twain_source/entry/ql_twain.h"

namespace {

// The stand-in of a page whose description never came.
constexpr std::int16_t kFallbackSamples = 3;
// Together with three samples this depth makes getImageInfo announce the fallback page as TWPT_RGB
// with 24 bits per pixel.
constexpr std::int16_t kFallbackDepth = 8;
constexpr std::int32_t kFallbackSize = 1024;
constexpr std::int32_t kFallbackResolution = 300;

// The description comes from the scan module when it decides the image itself.
bool moduleDecides(const QLTWAIN_KV582N_180100& ds) {
    // Any one of these is enough. When none holds, getImageInfo waits for nothing and describes
    // the page from the size, depth and resolution members as they stand.
    return ds.myUIM || ds.mMCropSlant == 1 || ds.mReadAhead == 1 || ds.mAutoRotateImage != 0;
}

// Shortens `length` (and its unrounded twin) so that the area ends at `maximum`; never below 0.
void clip(std::int32_t start, std::int32_t& length, double& lengthDouble, std::int32_t maximum) {
    // The sum is taken in 64 bits because two large 32-bit values could overflow. With start 2400,
    // length 300 and maximum 2550 the area would end at 2700, so the length becomes 150; with
    // start 2600 it becomes 0.
    if (std::int64_t{start} + length <= maximum) return;
    const std::int64_t room = std::max<std::int64_t>(0, std::int64_t{maximum} - start);
    length = static_cast<std::int32_t>(room);
    lengthDouble = static_cast<double>(room);
}

}  // namespace

// Sends an image-group call to the handler of its data type and lets one call run at a time. A
// call that arrives while a handler is still at work, perhaps waiting for an event, gets
// TWCC_SEQERROR.
TW_UINT16 QLTWAIN_KV582N_180100::image(pTW_IDENTITY pOrigin, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData,
                                       const std::string&) {
    if (processing() == 1) return fail(TWCC_SEQERROR);
    setProcessing(1);
    TW_UINT16 rc;
    // Each case stores its result instead of returning it, so that the flag is cleared below. A
    // return from inside the switch would leave the flag set, and the next image call would be
    // refused.
    switch (DAT) {
    case DAT_IMAGEINFO: rc = imageInfo_message_imageInfoData(pOrigin, MSG, static_cast<pTW_IMAGEINFO>(pData)); break;
    case DAT_IMAGELAYOUT: rc = imageLayout(pOrigin, MSG, static_cast<pTW_IMAGELAYOUT>(pData)); break;
    case DAT_IMAGEMEMXFER: rc = imageMemXfer(pOrigin, MSG, static_cast<pTW_IMAGEMEMXFER>(pData)); break;
    case DAT_IMAGENATIVEXFER: rc = imageNativeXfer(pOrigin, MSG, pData); break;
    case DAT_IMAGEFILEXFER: rc = imageFileXfer(pOrigin, MSG, pData); break;
    default: rc = fail(TWCC_BADPROTOCOL); break;
    }
    setProcessing(0);
    return rc;
}

// Answers from two states. Before the transfer the description is normally made afresh; after a
// finished one the stored description is handed out again. Any other state is a sequence error.
TW_UINT16 QLTWAIN_KV582N_180100::imageInfo_message_imageInfoData(pTW_IDENTITY, TW_UINT16 MSG,
                                                                 pTW_IMAGEINFO imageInfoData) {
    if (MSG != MSG_GET) return fail(TWCC_BADPROTOCOL);
    if (mCurrentState == ds::kStateXferReady) {
        if (!imageInfoData) return fail(TWCC_BADVALUE);
        // A nonzero answer to question 21 skips the error check, and the page is described
        // whatever dsGetErrorInfo would have said.
        if (!appManipulation(21)) {
            const TW_UINT16 code = dsGetErrorInfo();
            if (code != TWRC_SUCCESS) {
                // The scan is ended before the code is looked at, so this happens for a cancel as
                // well as for an error.
                if (mDoneNextPage == 1) dsEndScan(1);
                // A cancel, or an mImageInfoDummy of 20, does not fail the call: the host still
                // gets a description and TWRC_SUCCESS. Other codes go back as they are.
                if (code != TWRC_CANCEL && mImageInfoDummy != 20) return code;
                // mCalledImageInfo holds the number of the last page described. If it has reached
                // the current page, the stored description is used and no new wait begins.
                if (mCalledImageInfo < mDoingDSpage) getImageInfo();
                *imageInfoData = mImageInfo;
                return TWRC_SUCCESS;
            }
        }
        getImageInfo();
        // The transferring state below answers only while mXferDone is set, so the flag starts
        // again at 0 for the page just described.
        mXferDone = 0;
        *imageInfoData = mImageInfo;
        return TWRC_SUCCESS;
    }
    // Here the stored description is copied without calling getImageInfo, which could wait for a
    // further event after the page has been delivered.
    if (mCurrentState == ds::kStateTransferring && mXferDone) {
        if (!imageInfoData) return fail(TWCC_BADVALUE);
        *imageInfoData = mImageInfo;
        return TWRC_SUCCESS;
    }
    return fail(TWCC_SEQERROR);
}

// Fills mImageInfo for the current page in steps that build on each other: take the size from the
// scan module if it decides, align the rows, scale, then turn and write out. The result is 0 even
// when the fallback was used; mImageInfoFallback tells the two apart.
std::int32_t QLTWAIN_KV582N_180100::getImageInfo() {
    // 1.
    const bool fromModule = moduleDecides(*this);
    mImageInfoFallback = 0;
    if (fromModule) {
        // Without the window only the scanned image gives the size, and a host asks for it before
        // any transfer set-up: the page it waits for must first be asked for (the memory set-up
        // asks too, for hosts that come to it first), else the wait would never end.
        if (!myUIM && mDoingDSpage == 1 && !mStartedScan && !mCalledSMStartScan) startScanForUILess();
        // The values in mSmImageInfo are taken only after the wait has succeeded. A nonzero result
        // puts the fixed fallback values in their place, so the host still gets a complete
        // description.
        if (dsWaitForNextEvent(1) == 0) {
            mSamplesPerPixel = static_cast<std::int16_t>(mSmImageInfo.samples);
            mCurBitDepth = static_cast<std::int16_t>(mSmImageInfo.pixels);
            mImageWidth = mSmImageInfo.width;
            mImageLength = mSmImageInfo.height;
            mXResCurrentValue = mYResCurrentValue = mSmImageInfo.resolution;
        } else {
            mSamplesPerPixel = kFallbackSamples;
            mCurBitDepth = kFallbackDepth;
            mImageWidth = mImageLength = kFallbackSize;
            mXResCurrentValue = mYResCurrentValue = kFallbackResolution;
            // convertImageFileXfers reads this mark: with it set, no bitmap is made from the
            // invented size and the page file is moved as it is.
            mImageInfoFallback = 1;
        }
        // 2. Row alignment for the host of question 4: rows of an even byte count.
        mNeedAlignWidth = 0;
        // Only pages with one sample per pixel are aligned, and always by narrowing.
        // mNeedAlignWidth records that the announced width is smaller than the scanned one.
        if (appManipulation(4) && mSamplesPerPixel == 1) {
            if (mCurBitDepth == 8) {
                // At 8 bits a pixel is a byte, so dropping one column is enough: a width of 101
                // becomes 100.
                if (mImageWidth % 2 != 0) {
                    mImageWidth -= 1;
                    mNeedAlignWidth = 1;
                }
            } else if (mCurBitDepth == 1) {
                // At 1 bit the row is counted in whole bytes. A width of 1000 needs 125 bytes,
                // which is odd, so it becomes 124 * 8 = 992. A row of a single byte is left alone,
                // as narrowing it would leave no width.
                const std::int32_t bytes = (mImageWidth + 7) / 8;
                if (bytes > 1 && bytes % 2 != 0) {
                    mImageWidth = (bytes - 1) * 8;
                    mNeedAlignWidth = 1;
                }
            }
        }
    }
    // 3.
    mImageInfo.XResolution = TW_FIX32{static_cast<TW_INT16>(mXResCurrentValue), 0};
    mImageInfo.YResolution = TW_FIX32{static_cast<TW_INT16>(mYResCurrentValue), 0};
    // 4. Window-less scaling, once per page.
    if (mIsUILessMode && !mDoneScaling) {
        // mXScaling applies to both sides. The members themselves are overwritten, so for a size
        // not fetched anew from the scan module a repeat at 0.5 would turn 1000 into 500 and then
        // 250; mDoneScaling prevents that.
        mImageLength = truncateToInt32(static_cast<double>(mImageLength) * mXScaling);
        mImageWidth = truncateToInt32(static_cast<double>(mImageWidth) * mXScaling);
        mDoneScaling = 1;
    }
    // 5.
    const bool quarterTurn = mCurOrientation == TWOR_ROT90 || mCurOrientation == TWOR_ROT270;
    const bool features = mMCropSlant == 1 || mReadAhead == 1 || mAutoRotateImage != 0;
    // The sides are exchanged only in what the host is told: 1000 by 1500 is announced as 1500 by
    // 1000, while mImageWidth and mImageLength keep their values. With one of the features on, the
    // size goes out unturned.
    if (quarterTurn && !features) {
        mImageInfo.ImageWidth = mImageLength;
        mImageInfo.ImageLength = mImageWidth;
    } else {
        mImageInfo.ImageWidth = mImageWidth;
        mImageInfo.ImageLength = mImageLength;
    }
    // 6.
    if (mSamplesPerPixel == 1) {
        // A single sample of 8 or 16 bits is gray, and any other depth is announced as black and
        // white.
        mImageInfo.PixelType = mCurBitDepth == 8 || mCurBitDepth == 16 ? TWPT_GRAY : TWPT_BW;
        mImageInfo.SamplesPerPixel = 1;
        mImageInfo.BitsPerPixel = mCurBitDepth;
        mImageInfo.BitsPerSample[0] = mCurBitDepth;
    } else if (mSamplesPerPixel == 3) {
        mImageInfo.PixelType = TWPT_RGB;
        mImageInfo.SamplesPerPixel = 3;
        // BitsPerPixel counts all three samples, so a depth of 8 gives 24, while each
        // BitsPerSample entry stays 8.
        mImageInfo.BitsPerPixel = static_cast<TW_INT16>(3 * mCurBitDepth);
        for (int i = 0; i < 3; ++i) mImageInfo.BitsPerSample[i] = mCurBitDepth;
    }
    // 7.
    mImageInfo.Planar = 0;
    mImageInfo.Compression = TWCP_NONE;
    // 8.
    mCalledImageInfo = mDoingDSpage;
    return 0;
}

namespace {

// The frame's right and bottom edges in the host's unit at the given resolutions; other units
// leave them unwritten.
void frameEdges(TW_IMAGELAYOUT* layout, std::int16_t unit, std::int32_t width, std::int32_t length, std::int32_t xRes,
                std::int32_t yRes) {
    // Negative values are raised to 0 before the change to unsigned, where -1 would otherwise
    // become 4294967295.
    const auto w = static_cast<std::uint32_t>(std::max(width, 0));
    const auto h = static_cast<std::uint32_t>(std::max(length, 0));
    const auto rx = static_cast<std::uint32_t>(std::max(xRes, 0));
    const auto ry = static_cast<std::uint32_t>(std::max(yRes, 0));
    switch (unit) {
    case TWUN_INCHES:
        layout->Frame.Right = DSConvert::PixelToInch(w, rx);
        layout->Frame.Bottom = DSConvert::PixelToInch(h, ry);
        break;
    case TWUN_CENTIMETERS:
        layout->Frame.Right = DSConvert::PixelToCm(w, rx);
        layout->Frame.Bottom = DSConvert::PixelToCm(h, ry);
        break;
    case TWUN_PIXELS:
        layout->Frame.Right = DSConvert::FloatToFix32(static_cast<float>(width));
        layout->Frame.Bottom = DSConvert::FloatToFix32(static_cast<float>(length));
        break;
    default: break;
    }
}

// The reported frame starts at the origin, so its right and bottom edges are also its width and
// height. mImageLeft and mImageTop play no part in it.
void layoutBase(TW_IMAGELAYOUT* layout) {
    layout->Frame.Left = TW_FIX32{0, 0};
    layout->Frame.Top = TW_FIX32{0, 0};
    layout->DocumentNumber = 1;
    layout->PageNumber = 1;
    layout->FrameNumber = 1;
}

}  // namespace

std::int32_t QLTWAIN_KV582N_180100::getCurrentImageLayout(TW_IMAGELAYOUT* layout) {
    if (!layout) return 0;
    layoutBase(layout);
    frameEdges(layout, mCurMeasureUnit, mImageWidth, mImageLength, mXResCurrentValue, mYResCurrentValue);
    return 0;
}

// Differs from getCurrentImageLayout only in using the default resolutions. The pixel size is the
// current one in both.
std::int32_t QLTWAIN_KV582N_180100::getDefaultImageLayout(TW_IMAGELAYOUT* layout) {
    if (!layout) return 0;
    layoutBase(layout);
    frameEdges(layout, mCurMeasureUnit, mImageWidth, mImageLength, mXResDefaultValue, mYResDefaultValue);
    return 0;
}

// Reading is allowed in more states than changing, which needs kStateOpen. The state is checked
// before the pointer, so a null pointer in the wrong state gives TWCC_SEQERROR, not TWCC_BADVALUE.
TW_UINT16 QLTWAIN_KV582N_180100::imageLayout(pTW_IDENTITY, TW_UINT16 MSG, pTW_IMAGELAYOUT imageLayoutData) {
    const bool readable = ds::isOpenBeforeTransfer(mCurrentState);
    const bool settable = mCurrentState == ds::kStateOpen;
    switch (MSG) {
    case MSG_GET:
        if (!readable) return fail(TWCC_SEQERROR);
        if (!imageLayoutData) return fail(TWCC_BADVALUE);
        // The stored layout is rebuilt from the current size, unit and resolution before it is
        // copied out, so it follows changes made since the last MSG_SET.
        getCurrentImageLayout(&mImageLayout);
        *imageLayoutData = mImageLayout;
        return TWRC_SUCCESS;
    case MSG_GETDEFAULT:
        if (!readable) return fail(TWCC_SEQERROR);
        if (!imageLayoutData) return fail(TWCC_BADVALUE);
        getDefaultImageLayout(imageLayoutData);
        return TWRC_SUCCESS;
    case MSG_RESET:
        if (!settable) return fail(TWCC_SEQERROR);
        if (!imageLayoutData) return fail(TWCC_BADVALUE);
        getDefaultImageLayout(imageLayoutData);
        // Unlike MSG_GETDEFAULT, a reset also keeps the default layout as the stored one.
        mImageLayout = *imageLayoutData;
        return TWRC_SUCCESS;
    case MSG_SET: break;
    default: return fail(TWCC_BADPROTOCOL);
    }
    if (!settable) return fail(TWCC_SEQERROR);
    if (!imageLayoutData) return fail(TWCC_BADVALUE);
    return setImageLayout(*imageLayoutData);
}

TW_UINT16 QLTWAIN_KV582N_180100::setImageLayout(const TW_IMAGELAYOUT& layout) {
    // A frame refused for its smallness leaves the one before it in place.
    const TW_IMAGELAYOUT previousLayout = mImageLayout;
    // These must be saved before setImageAreaFromFrame runs, because it overwrites them.
    const std::int32_t previous[4] = {mImageWidth, mImageLength, mImageLeft, mImageTop};
    const double previousDouble[2] = {mImageWidthDouble, mImageLengthDouble};
    // 1.
    mImageLayout = layout;
    checkFrameMinusValue(&mImageLayout.Frame);
    // 2. and 3.
    setImageAreaFromFrame(mImageLayout.Frame);
    const double xRes = mXResCurrentValue;
    const double yRes = mYResCurrentValue;
    // 4.
    const bool feeder = mScanningMode == ds::kScanningFeeder;
    // The feeder has its own largest page; every other scanning mode is held to the general
    // limits.
    const float maxHeight = feeder ? mMaxPixelADFHeight : mMaxPixelHeight;
    const float maxWidth = feeder ? mMaxPixelADFWidth : mMaxPixelWidth;
    if (static_cast<double>(mImageWidth) * mXScaling > maxWidth ||
        static_cast<double>(mImageLength) * mXScaling > maxHeight)
        return fail(TWCC_BADVALUE);
    // The scan request refuses an area under 0.16 inch a side at the resolution of the crop, so a
    // frame that becomes the scan area (no automatic job, no film) is refused here, where the host
    // can still choose another, and not at the transfer as a want of memory.
    const bool areaJob =
        mAutoScan == 0 && mScanningMode != ds::kScanningFilm && mMCropSlant != 1 && mFilmMode != 4 && mFilmScan != 1;
    // At 300 dpi this is 48 pixels, so a side of 47 is refused and one of 60 passes.
    const double least = xRes * 0.16;
    if (areaJob && (mImageWidth < least || mImageLength < least)) {
        mImageLayout = previousLayout;
        mImageWidth = previous[0];
        mImageLength = previous[1];
        mImageLeft = previous[2];
        mImageTop = previous[3];
        mImageWidthDouble = previousDouble[0];
        mImageLengthDouble = previousDouble[1];
        return fail(TWCC_BADVALUE);
    }
    // 5. A frame that starts beyond the scan area keeps no length rather than a negative one.
    const std::int32_t maxLength = truncateToInt32(yRes * pixelToInch(maxHeight, mOpticalYRes));
    // The limit is held in pixels at the optical resolution and goes through inches to the current
    // one: 5100 pixels at 600 dpi are 8.5 inches, which make 2550 pixels at 300 dpi.
    const std::int32_t maxWidthHere = truncateToInt32(xRes * pixelToInch(maxWidth, mOpticalXRes));
    clip(mImageTop, mImageLength, mImageLengthDouble, maxLength);
    clip(mImageLeft, mImageWidth, mImageWidthDouble, maxWidthHere);
    return TWRC_SUCCESS;
}

// Turns the frame's edges into a start and a size in pixels at the current resolutions. In inches
// at 300 dpi, a left edge of 1 and a right edge of 5 give mImageLeft 300 and mImageWidth 1200. The
// unit and both resolutions must therefore be set before the call.
void QLTWAIN_KV582N_180100::setImageAreaFromFrame(const TW_FRAME& frame) {
    // 2.
    const float left = DSConvert::Fix32ToFloat(frame.Left);
    const float top = DSConvert::Fix32ToFloat(frame.Top);
    const float w = DSConvert::Fix32ToFloat(frame.Right) - left;
    const float h = DSConvert::Fix32ToFloat(frame.Bottom) - top;
    const double xRes = mXResCurrentValue;
    const double yRes = mYResCurrentValue;
    // 3.
    switch (mCurMeasureUnit) {
    case TWUN_INCHES:
        mImageLength = truncateToInt32(inchToPixel(h, yRes));
        mImageWidth = truncateToInt32(inchToPixel(w, xRes));
        // The double twins keep the fraction that the whole-pixel size drops.
        mImageLengthDouble = inchToPixelByDouble(h, yRes);
        mImageWidthDouble = inchToPixelByDouble(w, xRes);
        mImageTop = truncateToInt32(inchToPixel(top, yRes));
        mImageLeft = truncateToInt32(inchToPixel(left, xRes));
        break;
    case TWUN_CENTIMETERS:
        mImageLength = truncateToInt32(cmToPixel(h, yRes));
        mImageWidth = truncateToInt32(cmToPixel(w, xRes));
        mImageLengthDouble = cmToPixelByDouble(h, yRes);
        mImageWidthDouble = cmToPixelByDouble(w, xRes);
        mImageTop = truncateToInt32(cmToPixel(top, yRes));
        mImageLeft = truncateToInt32(cmToPixel(left, xRes));
        break;
    case TWUN_PIXELS:
        mImageLength = truncateToInt32(h);
        mImageWidth = truncateToInt32(w);
        mImageTop = truncateToInt32(top);
        mImageLeft = truncateToInt32(left);
        break;
    // A unit other than these three leaves the previous area as it was.
    default: break;
    }
}
