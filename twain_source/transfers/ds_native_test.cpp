// The native and file transfers and the scan-result copy on a data-source object with its
// open-source locks and the user-interface doubles, the page given as the scan module hands it
// over (page memory or page file). No device.
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/pict/pict_reader.h"
#include "host/testing/host_identities.h"
#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "platform/sys/testing/sys_testing.h"
#include "platform/twain/dib.h"
#include "platform/twain/handles.h"
#include "scan_module/files/tiff.h"
#include "scan_module/testing/file_test_support.h"
#include "twain_source/entry/ds_perform_method.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/entry/ui_controller.h"
#include "twain_source/events/ds_events.h"
#include "twain_source/testing/ui_doubles.h"
#include "twain_source/transfers/ds_bitmap.h"
#include "twain_source/transfers/ds_file_move.h"

// No source manager here: the data source's callbacks find none.
extern "C" TW_UINT16 DSM_Entry(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) {
    // Answers every call with success and writes nothing through the pointers, so a caller finds
    // its own arguments as it left them.
    return TWRC_SUCCESS;
}

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A progress window that reports a cancel once the source has shown `cancelAt` percent.
class CancellingProgress : public ZEZ1800_ProgressWindow {
public:
    explicit CancellingProgress(std::int16_t cancelAt) : cancelAt_(cancelAt) {}
    void setInitSettingMainThreadMode(const cf::Dictionary&) override {}
    void createProgressWindowMainThreadMode() override {}
    void showProgressWindowMainThreadMode() override {}
    void activateProgressWindowMainThreadMode() override {}
    void closeProgressWindowMainThreadMode() override {}
    void releaseProgressWindowMainThreadMode() override {}
    std::int32_t setInformationDataMainThreadMode(const cf::Dictionary&) override { return 0; }
    // The percentages are kept in the order shown; the last one tells how far a transfer got
    // before it ended, which is what the cancel test compares.
    std::int32_t setPercentageMainThreadMode(std::int16_t p) override {
        shown.push_back(p);
        return 0;
    }
    std::int32_t setScanningInfoMainThreadMode(std::int16_t, std::int16_t, std::int16_t) override { return 0; }
    std::int32_t setEstimatedRemainingTimeMainThreadMode(std::int16_t) override { return 0; }
    void setMessageFieldInfoMainThreadMode(std::int32_t, const std::string&, std::int32_t, std::int32_t, std::int32_t,
                                           std::int32_t) override {}
    void displayCalibrationProcWindowMainThreadMode(std::int32_t) override {}
    void closeCalibrationProcWindowMainThreadMode() override {}
    void displayScannerConnectWindowMainThreadMode() override {}
    void closeScannerConnectWindowwMainThreadMode() override {}
    // The cancel is raised when the source asks for the mouse state, not when it shows the
    // percentage. Only the last percentage counts: with cancelAt_ at 88, asking after 83 does
    // nothing and asking after 88 sets the cancel number to 1.
    void attachMousedownEventMainThreadMode(const std::shared_ptr<ZEZ1800_progressCancelStatus>& c) override {
        if (!shown.empty() && shown.back() == cancelAt_) c->setCancelNum(1);
    }
    std::vector<std::int16_t> shown;

private:
    std::int16_t cancelAt_;
};

// Hands the source the same progress window that the test holds, so a test can read what was shown
// after the transfer. The window it starts with waits for -1 and so does not cancel at a real
// percentage; Transfers::cancelAt puts another in its place.
class Provider : public ui_doubles::Doubles {
public:
    std::shared_ptr<ZEZ1800_ProgressWindow> newProgressWindow() override { return progress; }
    std::shared_ptr<CancellingProgress> progress = std::make_shared<CancellingProgress>(-1);
};

// Bytes of one packed row, with no padding to a word boundary. One-bit rows round up to a whole
// byte: 77 pixels take (77 + 7) / 8 = 10. Other depths divide exactly: 61 pixels of 24 bits take
// 183. The second argument is the depth of whatever the first one counts, pixels or single
// samples.
std::size_t rowBytes(std::int32_t width, std::int32_t bits) {
    const auto w = static_cast<std::size_t>(width);
    return bits == 1 ? (w + 7) / 8 : w * static_cast<std::size_t>(bits) / 8;
}

// Builds a data source that is ready to transfer, with its folders under a scratch HOME and its
// windows replaced by doubles. A test describes the page, hands it over in memory or in a file,
// then calls a transfer. A transfer uses up the ready flag, so a test that runs several sets
// mCurrentState and mIsTransferReady again before each one.
class Transfers : public ::testing::Test {
protected:
    void SetUp() override {
        ns::MainThread::markMainThread();
        // Copied into a string at once, because the setenv that follows may invalidate the pointer
        // getenv returned.
        if (const char* home = std::getenv("HOME")) savedHome_ = home;
        ::setenv("HOME", dir_.path().c_str(), 1);
        fs::create_directories(prefs());
        fs::create_directories(temp());
        // The provider is in place before the source and its controller are built, so that they
        // find the doubles from the start.
        provider_ = std::make_shared<Provider>();
        ui_surface::setProvider(provider_);
        ds_ = std::make_unique<QLTWAIN_KV582N_180100>();
        auto& d = *ds_;
        d.createOpenLocks();
        d.myUIController = std::make_unique<UIController_KV582N_180100>();
        d.myPMethod = std::make_unique<DSPerformMethod_KV582N_180100>();
        d.myUIController->initWithUISetting(cf::Dictionary(), &d);
        // Both values are needed for a transfer: another state is a sequence error, and a ready
        // flag of 0 makes the call return success without doing anything.
        d.mCurrentState = ds::kStateXferReady;
        d.mIsTransferReady = 1;
        d.mCalledImageInfo = d.mDoingDSpage;
        // One of the two folders tmpFiles searches; the other is the preferences folder under the
        // scratch HOME.
        d.mTempPathStr = temp();
        setHost("Generic");
    }
    void TearDown() override {
        // The source goes first, while the provider and the scratch HOME are still there for its
        // destructor.
        ds_.reset();
        ui_surface::setProvider(nullptr);
        if (savedHome_) ::setenv("HOME", savedHome_->c_str(), 1);
        sys::testing::resetAll();
    }

    QLTWAIN_KV582N_180100& ds() { return *ds_; }
    std::string prefs() const { return dir_.path() + "Library/Preferences/"; }
    std::string temp() const { return dir_.path() + "tmp/"; }
    void setHost(const char* row) {
        ds_->mQLAppIdentity =
            twain_testing::hostIdentity(twain_testing::hostRow(row), twain_testing::StringForm::Pascal);
    }

    // A progress window that cancels at `percent`.
    std::shared_ptr<CancellingProgress> cancelAt(std::int16_t percent) {
        // The new window must be in the provider before initProgress runs, since that is where the
        // source gets it; the caller receives the same object to read its percentages.
        provider_->progress = std::make_shared<CancellingProgress>(percent);
        ds_->myProgress = ds_->myUIController->initProgress(cf::Dictionary());
        ds_->mCreatedProgressWin = 1;
        ds_->mClosedProgressWin = 1;  // the scan module has closed it: the ending does not wait
        return provider_->progress;
    }

    // The page's description as the image information gives it.
    void describe(std::int32_t samples, std::int32_t bits, std::int32_t width, std::int32_t height,
                  std::int32_t resolution) {
        // The page is described twice, once in the TWAIN record and once in the scan module's, and
        // the two must agree. BitsPerPixel is the product, so 3 samples of 8 bits give 24. The
        // byte size is left to pageInMemory and pageInFile, which know the data.
        TW_IMAGEINFO& info = ds_->mImageInfo;
        info.ImageWidth = width;
        info.ImageLength = height;
        info.SamplesPerPixel = static_cast<TW_INT16>(samples);
        info.BitsPerSample[0] = static_cast<TW_INT16>(bits);
        info.BitsPerPixel = static_cast<TW_INT16>(samples * bits);
        // Whole dots per inch, with a fraction of 0.
        info.XResolution = TW_FIX32{static_cast<TW_INT16>(resolution), 0};
        info.YResolution = TW_FIX32{static_cast<TW_INT16>(resolution), 0};
        ds_->mSmImageInfo.width = width;
        ds_->mSmImageInfo.height = height;
        ds_->mSmImageInfo.samples = samples;
        ds_->mSmImageInfo.pixels = bits;
        ds_->mSmImageInfo.resolution = resolution;
    }
    // The page in the scan module's memory, which becomes the source's (it frees it).
    void pageInMemory(const Bytes& page) {
        // 3 stands for a page in memory and 2, in pageInFile, for a page in a file; the mode has
        // to match the member that is filled.
        ds_->mDataTransMode = 3;
        // Frees the block of an earlier page that no transfer took over; a null pointer is fine
        // for free.
        std::free(ds_->mPointerPath);
        // At least one byte is asked for, because malloc(0) may return null and the check below
        // would then fail on an empty page.
        ds_->mPointerPath = std::malloc(std::max<std::size_t>(page.size(), 1));
        ASSERT_NE(ds_->mPointerPath, nullptr);
        std::memcpy(ds_->mPointerPath, page.data(), page.size());
        ds_->mSmImageInfo.size = page.size();
    }
    // The page in the scan module's page file.
    std::string pageInFile(const Bytes& page) {
        const std::string path = temp() + "page.raw";
        // The name does not begin with TMP_, so tmpFiles does not count the page file as something
        // a transfer left behind.
        smtest::writeFile(path, page);
        ds_->mDataTransMode = 2;
        ds_->mFilePathStr = path;
        ds_->mSmImageInfo.size = page.size();
        return path;
    }
    // Full paths of the files whose names begin with TMP_ in both folders. Tests compare the
    // result with an empty list, so a failure prints the names that stayed.
    std::vector<std::string> tmpFiles() const {
        std::vector<std::string> names;
        for (const std::string& folder : {prefs(), temp()})
            for (const auto& e : fs::directory_iterator(folder))
                if (e.path().filename().string().rfind("TMP_", 0) == 0) names.push_back(e.path().string());
        return names;
    }
    std::int32_t deviceError() { return ds_->mDeviceError; }
    // Ends the page (and frees its memory).
    void endPage() { ds_->dsEndScan(1); }

    // Declared first and so destroyed last: the folder outlives the source that has files in it.
    smtest::ScratchFolder dir_;
    std::optional<std::string> savedHome_;
    std::shared_ptr<Provider> provider_;
    std::unique_ptr<QLTWAIN_KV582N_180100> ds_;
};

// Owns the handle a native transfer gives to the host and disposes it at the end of the scope,
// also when an ASSERT leaves the test early. After a failed or cancelled transfer the handle is
// still null here.
struct HandleGuard {
    Handle h = nullptr;
    ~HandleGuard() { DisposeHandle(h); }
};

// ---- Native transfer ----

TEST_F(Transfers, NativePagesDecodeBackPixelForPixel) {
    struct Case {
        std::int32_t samples, bits, width, height, resolution;
        bool file;
    };
    // Odd widths make the bitmap pad its rows to four bytes: 77 one-bit pixels are 10 bytes stored
    // in 12, and 61 colour pixels are 183 stored in 184. The 300-pixel colour row is 900 bytes and
    // needs no padding. The last two pages hold a little over two million bytes each.
    const std::vector<Case> cases = {
        {1, 1, 77, 40, 300, false},
        {1, 8, 251, 30, 150, false},
        {3, 8, 61, 20, 600, false},
        {3, 8, 300, 12, 300, true},
        {1, 1, 2550, 3, 300, true},
        // Pages whose memory is given back in several steps as the bitmap takes them, rows padded.
        {3, 8, 701, 1000, 300, false},
        {1, 8, 1501, 1400, 150, false},
    };
    // Each page gets its own seed, so data left over from the page before cannot pass the
    // comparison.
    unsigned seed = 1;
    // A bitmap unless the host asked for the picture format.
    for (const TW_UINT16 format : {TWFF_BMP, TWFF_PICT})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.samples * c.bits
                                            << (c.file ? " from a page file" : " from page memory")
                                            << (format == TWFF_PICT ? ", picture" : ", bitmap"));
            ds().mFileFormat = static_cast<std::int16_t>(format);
            // The transfer before left the state at transferring and the flag at 0; without this
            // reset the second case would be refused.
            ds().mCurrentState = ds::kStateXferReady;
            ds().mIsTransferReady = 1;
            describe(c.samples, c.bits, c.width, c.height, c.resolution);
            Bytes page =
                smtest::randomBytes(rowBytes(c.width, c.samples * c.bits) * static_cast<std::size_t>(c.height), seed++);
            if (c.file)
                pageInFile(page);
            else
                pageInMemory(page);
            // Declared inside the loop, so each picture is disposed before the next page begins.
            HandleGuard picture;
            ASSERT_EQ(ds().imageNativeXfer(nullptr, MSG_GET, &picture.h), TWRC_XFERDONE);
            EXPECT_EQ(ds().mCurrentState, ds::kStateTransferring);
            EXPECT_EQ(ds().mIsTransferReady, 0);
            ASSERT_NE(picture.h, nullptr);
            // The source has let go of the picture, which leaves the host as the one owner that
            // disposes it.
            EXPECT_EQ(ds().mPictureHdl, nullptr);
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(*picture.h);
            const auto size = static_cast<std::size_t>(GetHandleSize(picture.h));
            if (format == TWFF_PICT) {
                pict::Page decoded;
                // The decoders return an error text, and an empty one means success; a failure
                // therefore prints its reason.
                ASSERT_EQ(pict::DecodePict(bytes, size, decoded), "");
                EXPECT_EQ(decoded.width, c.width);
                EXPECT_EQ(decoded.height, c.height);
                EXPECT_EQ(decoded.bitsPerPixel, c.samples * c.bits);
                EXPECT_EQ(decoded.resolutionX, c.resolution);
                EXPECT_TRUE(decoded.pixels == page);
            } else {
                twain_dib::Page decoded;
                ASSERT_EQ(twain_dib::decode(bytes, size, decoded), "");
                EXPECT_EQ(size, *twain_dib::imageBytes(decoded.format)) << "the handle holds the bitmap exactly";
                EXPECT_EQ(decoded.format.width, c.width);
                EXPECT_EQ(decoded.format.height, c.height);
                EXPECT_EQ(decoded.format.bitsPerPixel, c.samples * c.bits);
                EXPECT_EQ(decoded.format.xResolution, c.resolution);
                // The decoded rows are packed and run from the top, like the page, so the whole
                // buffer can be compared at once.
                EXPECT_TRUE(decoded.rows == page);
                // The page memory has gone into the bitmap: the source holds the page once.
                if (!c.file) {
                    EXPECT_EQ(ds().mPointerPath, nullptr) << "the page memory goes as the bitmap takes it";
                    EXPECT_EQ(ds().myBitmap, nullptr) << "no copy is left pointing at it";
                }
            }
            // Checked before endPage, which shows that the transfer itself clears its temporary
            // files and does not leave them to the end of the page.
            EXPECT_EQ(tmpFiles(), std::vector<std::string>{});
            endPage();  // releases the copy (and with it the page file)
        }
}

TEST_F(Transfers, NativeFrameIsThePageAtSeventyTwoDpi) {
    ds().mFileFormat = TWFF_PICT;
    describe(1, 1, 5100, 7014, 600);
    // A row of 5100 one-bit pixels takes 638 bytes, since 637.5 is rounded up; 7014 of them make
    // about 4.5 million bytes, far more than the 16-bit size field can express.
    Bytes page(rowBytes(5100, 1) * 7014, 0xA5);
    pageInMemory(page);
    HandleGuard picture;
    ASSERT_EQ(ds().imageNativeXfer(nullptr, MSG_GET, &picture.h), TWRC_XFERDONE);
    // The checks below read the first ten bytes, so a shorter handle must stop the test here.
    ASSERT_GE(GetHandleSize(picture.h), 10);
    const auto* b = reinterpret_cast<const std::uint8_t*>(*picture.h);
    // The picture's numbers are big-endian. The size field has 16 bits and holds just the low part
    // of the real size.
    EXPECT_EQ((b[0] << 8) | b[1], (GetHandleSize(picture.h)) & 0xFFFF);  // picSize
    EXPECT_EQ((b[2] << 8) | b[3], 0);
    EXPECT_EQ((b[4] << 8) | b[5], 0);
    // The frame is stored as top, left, bottom, right, so the height comes first: 7014 / 600 * 72
    // = 841.68, cut down to 841.
    EXPECT_EQ((b[6] << 8) | b[7], 841);
    // The right edge is the width: 5100 / 600 * 72 = 612 exactly.
    EXPECT_EQ((b[8] << 8) | b[9], 612);
}

TEST_F(Transfers, NativePagesNoPictureCanHoldEndWithNothing32100) {
    // Each case is refused for a reason of its own: the depth, the host, or the frame. At 17 dots
    // per inch, 8000 pixels come to 8000 * 72 / 17 = 33882 points, more than the 32767 a signed
    // 16-bit coordinate holds.
    struct Case {
        const char* name;
        std::int32_t samples, bits, width, height, resolution;
        const char* host;
        TW_UINT16 format;
    };
    // A bitmap holds 1, 8 and 24 bits a pixel: its 16-bit pages end as a picture's do.
    const std::vector<Case> cases = {
        {"16-bit gray", 1, 16, 20, 10, 300, "Generic", TWFF_PICT},
        {"48-bit colour", 3, 16, 20, 10, 300, "Generic", TWFF_PICT},
        {"question-9 host", 1, 8, 20, 10, 300, "Microsoft", TWFF_PICT},
        {"frame wider than 16 bits", 1, 8, 8000, 2, 17, "Generic", TWFF_PICT},
        {"16-bit gray bitmap", 1, 16, 20, 10, 300, "Generic", TWFF_BMP},
        {"48-bit colour bitmap", 3, 16, 20, 10, 300, "Generic", TWFF_BMP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ds().mFileFormat = static_cast<std::int16_t>(c.format);
        ds().mCurrentState = ds::kStateXferReady;
        ds().mIsTransferReady = 1;
        // Cleared for each case, so the 32100 checked below must come from this transfer and not
        // from the one before.
        ds().mDeviceError = 0;
        setHost(c.host);
        describe(c.samples, c.bits, c.width, c.height, c.resolution);
        Bytes page(rowBytes(c.width, c.samples * c.bits) * static_cast<std::size_t>(c.height), 1);
        pageInMemory(page);
        Handle h = reinterpret_cast<Handle>(&page);  // must be cleared
        EXPECT_EQ(ds().imageNativeXfer(nullptr, MSG_GET, &h), TWRC_FAILURE);
        // The host gets null and not its old value, so it has nothing to dispose after a failure.
        EXPECT_EQ(h, nullptr);
        EXPECT_EQ(deviceError(), 32100);
        // The state stays at transfer ready while the ready flag drops to 0: the page counts as
        // used, although the host received nothing.
        EXPECT_EQ(ds().mCurrentState, ds::kStateXferReady);
        EXPECT_EQ(ds().mIsTransferReady, 0);
        EXPECT_EQ(tmpFiles(), std::vector<std::string>{});
    }
}

TEST_F(Transfers, NativeWithoutAReadyPageLeavesTheHandleAlone) {
    ds().mIsTransferReady = 0;
    // Its address serves as a recognisable value for the handle. It is only compared, never read
    // as a handle.
    int sentinel = 0;
    Handle h = reinterpret_cast<Handle>(&sentinel);
    EXPECT_EQ(ds().imageNativeXfer(nullptr, MSG_GET, &h), TWRC_SUCCESS);
    EXPECT_EQ(h, reinterpret_cast<Handle>(&sentinel));
    EXPECT_EQ(ds().mCurrentState, ds::kStateXferReady);
    // The state is still right here, so the refusal comes from the message: this transfer knows
    // MSG_GET and not MSG_SET.
    EXPECT_EQ(ds().imageNativeXfer(nullptr, MSG_SET, &h), TWRC_FAILURE);
    EXPECT_EQ(ds().getConditionCode(), TWCC_BADPROTOCOL);
    // Now the message is right and the state wrong, which has to give the other condition code.
    ds().mCurrentState = ds::kStateTransferring;
    EXPECT_EQ(ds().imageNativeXfer(nullptr, MSG_GET, &h), TWRC_FAILURE);
    EXPECT_EQ(ds().getConditionCode(), TWCC_SEQERROR);
}

TEST_F(Transfers, NativeCancelAtEveryStepFreesThePictureAndLeavesNoFile) {
    // The percentages at which the source looks for a cancel. At 100 the picture is already
    // complete, and it must still be freed and the transfer reported as cancelled.
    for (const std::int16_t percent : {83, 88, 93, 98, 100}) {
        for (const std::int16_t mode : {0, 1}) {
            SCOPED_TRACE(testing::Message() << percent << "% " << (mode ? "feeder" : "platen"));
            ds().mCurrentState = ds::kStateXferReady;
            ds().mIsTransferReady = 1;
            ds().mDeviceError = 0;
            // Cleared together with the state and the error, because the case before ended in a
            // cancel that must not carry over into this one.
            ds().mPostCancelScan = 0;
            ds().mScanningMode = mode;
            // A fresh window for each case, so its list of percentages starts empty.
            const auto progress = cancelAt(percent);
            describe(1, 8, 40, 10, 300);
            Bytes page = smtest::randomBytes(400, static_cast<unsigned>(percent));
            pageInMemory(page);
            HandleGuard picture;
            EXPECT_EQ(ds().imageNativeXfer(nullptr, MSG_GET, &picture.h), TWRC_CANCEL);
            EXPECT_EQ(picture.h, nullptr);
            EXPECT_EQ(ds().mPictureHdl, nullptr);
            // The feeder's cancel is reported as the cancelled message.
            EXPECT_EQ(deviceError(), mode ? 1231 : 10002);
            EXPECT_EQ(ds().mCurrentState, ds::kStateXferReady);
            ASSERT_FALSE(progress->shown.empty());
            // Nothing was shown after the cancelling percentage, so the source stopped at that
            // step and did not run on to the end.
            EXPECT_EQ(progress->shown.back(), percent);
            EXPECT_EQ(tmpFiles(), std::vector<std::string>{});
        }
    }
}

// ---- Scan-result copy of a memory transfer ----

class ResultWatch {
public:
    // Listens to the posts of one sender only, so another source's result would not be counted.
    // Each notification is copied and can be read after the transfer has returned.
    ResultWatch(const void* sender) {
        ns::NotificationCenter::defaultCenter().addObserver(this, "addScanResultImagePost", sender,
                                                            [this](const ns::Notification& n) { posts.push_back(n); });
    }
    // The callback holds a pointer to this object, so it must be taken out before the object goes.
    ~ResultWatch() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
    std::vector<ns::Notification> posts;
};

TEST_F(Transfers, MemoryTransferSendsTheResultWindowTheWholePageAndNoRowsWhenInverted) {
    for (const bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "inverted" : "plain");
        ds().mCurrentState = ds::kStateXferReady;
        ds().mIsTransferReady = 1;
        // The second pass runs on the same source, so the row count of the first has to be set
        // back.
        ds().mRowsTransfered = 0;
        ds().mIsFinalLine = 0;  // as the page start sets it
        ds().mNeedResultWindow = 1;
        ds().mPixelFlavor = inverted ? TWPF_VANILLA : TWPF_CHOCOLATE;
        describe(1, 8, 30, 7, 300);
        Bytes page = smtest::randomBytes(210, 8);
        pageInMemory(page);
        ResultWatch watch(&ds());
        // The page has 30 * 7 = 210 bytes and the buffer 100, so at least three calls are needed
        // and the result copy has to be gathered across them.
        Bytes host(100);
        TW_IMAGEMEMXFER xfer{};
        // The memory belongs to the caller and is given as a plain pointer, not as a handle.
        xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        xfer.Memory.Length = static_cast<TW_UINT32>(host.size());
        xfer.Memory.TheMem = host.data();
        TW_UINT16 rc = TWRC_SUCCESS;
        // Stops at the first answer other than success, which is TWRC_XFERDONE with the last
        // strip. The limit of ten keeps a transfer that does not finish from looping forever.
        for (int strip = 0; strip < 10 && rc == TWRC_SUCCESS; ++strip) rc = ds().imageMemXfer(nullptr, MSG_GET, &xfer);
        ASSERT_EQ(rc, TWRC_XFERDONE);
        // One post for the whole page, not one for each strip.
        ASSERT_EQ(watch.posts.size(), 1u);
        const cf::Dictionary& info = watch.posts[0].userInfo;
        ASSERT_TRUE(info);
        EXPECT_EQ(info.get("fileErase").intValue(), 1);
        const std::string path = info.get("filePath").stringValue();
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix: the copy lies in the preferences folder, not in the temporary one.
        EXPECT_EQ(path.rfind(prefs() + "TMP_", 0), 0u) << path;
        std::unique_ptr<smBITMAP_5> copy;
        ASSERT_EQ(LoadTiff(path, copy, ""), 0);
        const Bytes rows = smtest::readRows(*copy);
        ASSERT_TRUE(ds().myBitmap);
        // Counts the rows written into the copy: 7 for the plain page, 0 for the inverted one,
        // which still produces a file of full size.
        EXPECT_EQ(ds().myBitmap->writeLines, inverted ? 0 : 7);
        if (!inverted) {
            EXPECT_TRUE(rows == page);
        } else {
            EXPECT_TRUE(rows == Bytes(page.size(), 0)) << "a copy that received no rows is blank";
        }
        // The file outlives the transfer and its notification, so the test deletes it.
        fs::remove(path);
        endPage();
    }
}

// ---- File transfer ----

int gRenameAnswer = 0;
// Takes the place of the rename inside the file move. With an answer of 0 it really renames and
// returns 0 or errno; another answer is returned as it is and no file is touched. The error comes
// back as the return value, not as -1.
int scriptedRename(const char* from, const char* to) {
    if (gRenameAnswer == 0) return std::rename(from, to) == 0 ? 0 : errno;
    return gRenameAnswer;
}

// Installs scriptedRename with the given answer for as long as the object lives, then puts the
// earlier function back, so that later tests move files normally.
class RenameScript {
public:
    explicit RenameScript(int answer) {
        gRenameAnswer = answer;
        previous_ = DSSetRenameFunction(&scriptedRename);
    }
    ~RenameScript() { DSSetRenameFunction(previous_); }

private:
    DSRenameFunction previous_ = nullptr;
};

TEST_F(Transfers, FileTransferMovesThePageFileToTheHostsName) {
    // EXDEV is what a rename across file systems reports. It sends the move down its other path,
    // where the file is copied, and both paths must end the same way.
    for (const int answer : {0, EXDEV}) {
        SCOPED_TRACE(answer ? "another file system" : "same file system");
        const RenameScript script(answer);
        setHost("DravensholmeYX");
        // With 2 the transfer delivers the file; with 0 it returns success and leaves the page
        // alone, as a test further down shows.
        ds().mIsOrgFileTransfer = 2;
        ds().mCurrentState = ds::kStateXferReady;
        ds().mIsTransferReady = 1;
        const Bytes blocks = smtest::randomBytes(5000, 3);
        const std::string pageFile = pageInFile(blocks);
        fs::create_directories(dir_.path() + "host");
        ds().mFileCurFullPathStr = dir_.path() + "host/page.jpg";
        smtest::writeFile(ds().mFileCurFullPathStr, Bytes(10, 1));  // an old file of the host's
        EXPECT_EQ(ds().imageFileXfer(nullptr, MSG_GET, nullptr), TWRC_XFERDONE);
        EXPECT_EQ(ds().mCurrentState, ds::kStateTransferring);
        EXPECT_EQ(ds().mIsTransferReady, 0);
        EXPECT_TRUE(smtest::readFile(ds().mFileCurFullPathStr) == blocks);
        // The page file is gone on both paths, whether it was renamed or copied.
        EXPECT_FALSE(smtest::exists(pageFile));
        EXPECT_EQ(fs::directory_iterator(dir_.path() + "host") == fs::directory_iterator(), false);
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_.path() + "host")) ++files;
        EXPECT_EQ(files, 1u) << "no temporary file beside the target";
    }
}

TEST_F(Transfers, AFailedMoveIsAFailureAndKeepsTheHostsOldFile) {
    struct Case {
        const char* name;
        // The error the scripted rename gives. EACCES ends the move at once; EXDEV goes on to a
        // copy, which then fails because removeSource has taken the page file away.
        int answer;
        bool removeSource;
    };
    const std::vector<Case> cases = {
        {"rename refused", EACCES, false},
        {"copy across file systems of a page file that is gone", EXDEV, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RenameScript script(c.answer);
        ds().mIsOrgFileTransfer = 2;
        ds().mCurrentState = ds::kStateXferReady;
        ds().mIsTransferReady = 1;
        const std::string pageFile = pageInFile(Bytes(100, 7));
        // Removed after pageInFile has stored the path, so the source still believes in a file
        // that no longer exists.
        if (c.removeSource) fs::remove(pageFile);
        fs::create_directories(dir_.path() + "host");
        ds().mFileCurFullPathStr = dir_.path() + "host/page.jpg";
        const Bytes old(10, 1);
        smtest::writeFile(ds().mFileCurFullPathStr, old);
        EXPECT_EQ(ds().imageFileXfer(nullptr, MSG_GET, nullptr), TWRC_FAILURE);
        EXPECT_EQ(ds().getConditionCode(), TWCC_OPERATIONERROR);
        // No step forward, yet the ready flag is used up, just as after a failed native transfer.
        EXPECT_EQ(ds().mCurrentState, ds::kStateXferReady);
        EXPECT_EQ(ds().mIsTransferReady, 0);
        // The old file survives both failures, so the target may be replaced only once the new
        // content is complete.
        EXPECT_TRUE(smtest::readFile(ds().mFileCurFullPathStr) == old);
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_.path() + "host")) ++files;
        EXPECT_EQ(files, 1u);
    }
}

TEST_F(Transfers, FileTransferOfAnyOtherHostTransfersNothing) {
    ds().mIsOrgFileTransfer = 0;
    const std::string pageFile = pageInFile(Bytes(100, 7));
    ds().mFileCurFullPathStr = dir_.path() + "page.jpg";
    // Success without TWRC_XFERDONE tells the host that no page came; the state does not move and
    // the page file stays where it was.
    EXPECT_EQ(ds().imageFileXfer(nullptr, MSG_GET, nullptr), TWRC_SUCCESS);
    EXPECT_EQ(ds().mCurrentState, ds::kStateXferReady);
    EXPECT_TRUE(smtest::exists(pageFile));
    EXPECT_FALSE(smtest::exists(ds().mFileCurFullPathStr));
}

// ---- File transfer in the host's format ----

struct TiffBack {
    // The widths of these types matter: TIFFGetField writes through untyped pointers and expects
    // 32 bits for the dimensions and 16 bits for samples and depth. The zeros remain when the file
    // cannot be opened, and the caller's comparisons then fail.
    std::uint32_t width = 0, length = 0;
    std::uint16_t samples = 0, bits = 0;
    Bytes pixels;
};

TiffBack readTiff(const std::string& path) {
    TiffBack p;
    TIFF* t = TIFFOpen(path.c_str(), "r");
    if (!t) return p;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &p.width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &p.length);
    TIFFGetField(t, TIFFTAG_SAMPLESPERPIXEL, &p.samples);
    TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &p.bits);
    // A decoded line is packed without padding, 5 bytes for 37 one-bit pixels, so the lines joined
    // together compare directly with the page.
    Bytes line(static_cast<std::size_t>(TIFFScanlineSize(t)));
    for (std::uint32_t y = 0; y < p.length; ++y) {
        // An unreadable row ends the loop and leaves the pixels short, which makes the caller's
        // comparison fail.
        if (TIFFReadScanline(t, line.data(), y, 0) < 0) break;
        p.pixels.insert(p.pixels.end(), line.begin(), line.end());
    }
    TIFFClose(t);
    return p;
}

// Put together byte by byte, so it depends on neither the machine's byte order nor alignment; the
// size field, for one, starts at offset 2. The unsigned operands keep the shift by 24 out of the
// sign bit. The caller must make sure that four bytes are there.
std::uint32_t le32(const Bytes& b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

// Adds to the base fixture a host folder, a host whose file transfers deliver, and one call that
// runs a transfer to a given name and format. The page is handed over separately, because a
// transfer uses up a page file.
class FileFormats : public Transfers {
protected:
    void SetUp() override {
        // The base has to run first, since it creates the source that the next lines set up.
        Transfers::SetUp();
        setHost("DravensholmeYX");
        ds().mIsOrgFileTransfer = 2;
        fs::create_directories(host());
    }
    std::string host() const { return dir_.path() + "host/"; }
    // Sets the state and the ready flag again, so it can be called repeatedly. The name is a full
    // path, and the return code goes to the caller unchecked because some tests expect a failure.
    TW_UINT16 transfer(const std::string& name, TW_UINT16 format) {
        ds().mCurrentState = ds::kStateXferReady;
        ds().mIsTransferReady = 1;
        ds().mFileCurFullPathStr = name;
        ds().mGlobalSetupFile.Format = format;
        return ds().imageFileXfer(nullptr, MSG_GET, nullptr);
    }
    std::size_t hostFiles() const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(host())) ++n;
        return n;
    }
};

// A raw page (in a page file or in memory) asked for as TIFF is a TIFF that libtiff reads with
// the page's rows; asked for as BMP it is a BMP with the same pixels bottom-up.
TEST_F(FileFormats, ARawPageIsWrittenInTheHostsFormat) {
    struct Shape {
        std::int32_t samples, bits;
    };
    for (const Shape shape : {Shape{3, 8}, Shape{1, 8}, Shape{1, 1}}) {
        for (const bool inFile : {true, false}) {
            SCOPED_TRACE(testing::Message() << shape.samples << " x " << shape.bits << (inFile ? " file" : " memory"));
            // A width of 37 forces padding in the BMP at each of the three depths: rows of 111, 37
            // and 5 bytes are stored in 112, 40 and 8.
            const std::int32_t w = 37, h = 11;
            describe(shape.samples, shape.bits, w, h, 150);
            // Counts samples instead of pixels: 37 * 3 samples of 8 bits make 111 bytes.
            const std::size_t row = rowBytes(w * shape.samples, shape.bits);
            Bytes page = smtest::randomBytes(row * h, 9);
            std::string pageFile;
            if (inFile)
                pageFile = pageInFile(page);
            else
                pageInMemory(page);

            ASSERT_EQ(transfer(host() + "x.tiff", TWFF_TIFF), TWRC_XFERDONE) << ds().getConditionCode();
            const TiffBack back = readTiff(host() + "x.tiff");
            EXPECT_EQ(back.width, static_cast<std::uint32_t>(w));
            EXPECT_EQ(back.length, static_cast<std::uint32_t>(h));
            EXPECT_EQ(back.samples, shape.samples);
            EXPECT_EQ(back.bits, shape.bits);
            EXPECT_TRUE(back.pixels == page);
            // Exactly read and write for the owner, with no access for group or others.
            EXPECT_EQ(fs::status(host() + "x.tiff").permissions(), fs::perms::owner_read | fs::perms::owner_write);
            if (inFile) {
                EXPECT_FALSE(smtest::exists(pageFile)) << "the scan module's page file is used up";
                // The first transfer used up the page file, so the second needs a new one. A page
                // given in memory is not handed over again and has to serve both.
                pageFile = pageInFile(page);
            }

            ASSERT_EQ(transfer(host() + "x.bmp", TWFF_BMP), TWRC_XFERDONE) << ds().getConditionCode();
            const Bytes bmp = smtest::readFile(host() + "x.bmp");
            // 14 bytes of file header and 40 of information header, which the fixed offsets below
            // need.
            ASSERT_GE(bmp.size(), 54u);
            EXPECT_EQ(bmp[0], 'B');
            EXPECT_EQ(bmp[1], 'M');
            EXPECT_EQ(le32(bmp, 2), bmp.size());
            EXPECT_EQ(le32(bmp, 18), static_cast<std::uint32_t>(w));
            // A positive height means the rows are stored from the bottom up, which is why page
            // row y is looked up at h - 1 - y.
            EXPECT_EQ(le32(bmp, 22), static_cast<std::uint32_t>(h));
            const std::size_t stride =
                ((static_cast<std::size_t>(w) * (shape.bits == 1 ? 1 : 8 * shape.samples) + 31) / 32) * 4;
            // Read from the header and not assumed to be 54, because a colour table can stand
            // between the headers and the pixels.
            const std::size_t offset = le32(bmp, 10);
            ASSERT_EQ(bmp.size(), offset + stride * h);
            for (std::int32_t y = 0; y < h; ++y) {
                const std::uint8_t* stored = bmp.data() + offset + stride * static_cast<std::size_t>(h - 1 - y);
                const std::uint8_t* given = page.data() + row * static_cast<std::size_t>(y);
                // Goes over the packed bytes only; the padding at the end of a stored row is not
                // compared.
                for (std::size_t i = 0; i < row; ++i) {
                    // Colour pixels are stored blue first, so the first and third byte of each
                    // pixel change places: bytes 0, 1, 2 are found at 2, 1, 0 and byte 3 at 5.
                    // Other depths keep their order.
                    const std::size_t at = shape.samples == 3 ? i - i % 3 + (2 - i % 3) : i;
                    ASSERT_EQ(stored[at], given[i]) << "row " << y << " byte " << i;
                }
            }
            EXPECT_EQ(hostFiles(), 2u) << "no temporary file beside the host's";
            fs::remove(host() + "x.tiff");
            fs::remove(host() + "x.bmp");
            // Clears both places a page can come from, so the next pass starts with nothing. The
            // pointer must become null after the free, because pageInMemory frees it again.
            ds().mFilePathStr.clear();
            std::free(ds().mPointerPath);
            ds().mPointerPath = nullptr;
        }
    }
}

// What the source cannot write, and a folder that refuses the file: a failure with its
// condition code, the host's old file as it was, nothing else left behind; a link planted at
// the name is replaced, not followed.
TEST_F(FileFormats, FailuresSayWhatFailedAndKeepTheHostsFile) {
    describe(3, 8, 20, 5, 150);
    const Bytes page = smtest::randomBytes(300, 4);
    const Bytes old(10, 1);
    smtest::writeFile(host() + "page.jpg", old);
    pageInFile(page);
    // A format the source does not write is refused as a bad value, before the host's file is
    // touched.
    EXPECT_EQ(transfer(host() + "page.jpg", TWFF_SPIFF), TWRC_FAILURE);
    EXPECT_EQ(ds().getConditionCode(), TWCC_BADVALUE);
    EXPECT_TRUE(smtest::readFile(host() + "page.jpg") == old);

    // Root is not held back by permission bits, so the refusal could not be produced there.
    if (::geteuid() != 0) {
        pageInFile(page);
        // Without write permission the folder accepts no new file and no replacement, though the
        // old one can still be read.
        fs::permissions(host(), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(transfer(host() + "page.jpg", TWFF_TIFF), TWRC_FAILURE);
        EXPECT_EQ(ds().getConditionCode(), TWCC_DENIED);
        const auto shown = provider_->calls("MES_ShowMessageAndTextMainThreadMode");
        ASSERT_EQ(shown.size(), 1u) << "the user is told which disk failed";
        EXPECT_EQ(shown[0].args, (std::vector<std::int64_t>{events::kErrorDiskRefused, 0, 0, 0}));
        // The host path ends in a slash, so its parent is the same folder without the slash.
        EXPECT_EQ(shown[0].text, fs::path(host()).parent_path().string()) << "the folder named";
        EXPECT_EQ(ds().mShowErrorDialog, 0) << "the gate stays open";
        // Write access comes back before the next steps, which need it, and so that the scratch
        // folder can be removed.
        fs::permissions(host(), fs::perms::owner_all);
        EXPECT_TRUE(smtest::readFile(host() + "page.jpg") == old);
        EXPECT_EQ(hostFiles(), 1u);
    }

    // A folder that is not there refuses the file for anyone: the message names it.
    provider_->clear();
    pageInFile(page);
    // The detour through the parent shows that the message names the folder in its shortest form,
    // host/gone, and not the path as it was given.
    EXPECT_EQ(transfer(host() + "gone/../gone/page.jpg", TWFF_TIFF), TWRC_FAILURE);
    EXPECT_EQ(ds().getConditionCode(), TWCC_DENIED);
    const auto refused = provider_->calls("MES_ShowMessageAndTextMainThreadMode");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].args, (std::vector<std::int64_t>{events::kErrorDiskRefused, 0, 0, 0}));
    EXPECT_EQ(refused[0].text, host() + "gone");
    EXPECT_TRUE(provider_->calls("MES_ShowMessageAndNumberMainThreadMode").empty()) << "one message";
    EXPECT_EQ(hostFiles(), 1u);

    // Lies outside the host folder, so hostFiles does not count it and a write through the link
    // would show up here.
    const std::string victim = dir_.path() + "victim";
    smtest::writeFile(victim, old);
    fs::create_symlink(victim, host() + "link.tiff");
    pageInFile(page);
    ASSERT_EQ(transfer(host() + "link.tiff", TWFF_TIFF), TWRC_XFERDONE);
    EXPECT_TRUE(smtest::readFile(victim) == old) << "the link's target untouched";
    // The name now belongs to an ordinary file: the new TIFF took the place of the link itself.
    EXPECT_FALSE(fs::is_symlink(host() + "link.tiff"));
    EXPECT_TRUE(readTiff(host() + "link.tiff").pixels == page);
}

}  // namespace
