// The memory transfer on a data-source object with an idle scan module: pages from page memory, a
// page file and the line ring, strip sizes, progress, cancel, disk space and the faults mended.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <thread>

#include "twain_source/testing/ds_test_fixture.h"
#include "twain_source/transfers/ds_transfer_rows.h"

namespace {

using ds_test::OpenSource;
using ds_test::PageEvents;

// Byte i of a page: a pattern that shows any row taken from the wrong place.
std::vector<std::uint8_t> pattern(std::size_t bytes) {
    std::vector<std::uint8_t> v(bytes);
    // i * 7 alone repeats every 256 bytes. The added i / 251 breaks that: byte 0 is 0 and byte 256
    // is 1, so rows of 256 bytes differ as well.
    for (std::size_t i = 0; i < bytes; ++i) v[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
    return v;
}

// Rows of `rowBytes` taken every `stride` bytes.
std::vector<std::uint8_t> rowsOf(const std::vector<std::uint8_t>& page, std::size_t rows, std::size_t rowBytes,
                                 std::size_t stride) {
    // Builds the page the host should end up with. With a stride of 1001 and rows of 1000, row 1
    // is bytes 1001 to 2000, and byte 1000 is dropped.
    std::vector<std::uint8_t> out;
    for (std::size_t r = 0; r < rows; ++r)
        out.insert(out.end(), page.begin() + static_cast<std::ptrdiff_t>(r * stride),
                   page.begin() + static_cast<std::ptrdiff_t>(r * stride + rowBytes));
    return out;
}

// Puts the source where a host may ask for its first strip, but without a page: each test
// announces its own or lets the source request one. The base class has to be set up first, since
// the fields belong to its source.
class MemXfer : public OpenSource {
protected:
    void SetUp() override {
        OpenSource::SetUp();
        // The scan module decides the page (as with read-ahead): the description comes from it.
        ds().mReadAhead = 1;
        ds().mCurrentState = ds::kStateXferReady;
        ds().mIsTransferReady = 1;
        ds().mDoingDSpage = 1;
    }
    void TearDown() override {
        // Tests that loop over cases call this by hand, so it can run again for a file that is
        // already gone; the result of remove is ignored.
        if (!file_.empty()) std::remove(file_.c_str());
        OpenSource::TearDown();
    }
    std::string pageFile(const std::vector<std::uint8_t>& bytes) {
        // The process id keeps test runs in the same directory apart.
        file_ = std::string(QL_BINARY_DIR) + "/memxfer-page-" + std::to_string(::getpid()) + ".raw";
        // The stream is a temporary that closes at the end of the statement, so the bytes are
        // written out before the name is handed on.
        std::ofstream(file_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file_;
    }
    std::string file_;
};

TEST_F(MemXfer, PagesFromMemoryAndFileArriveWholeInStripsOfWholeRows) {
    struct Case {
        const char* what;
        const char* host;
        std::int64_t samples, bits, width, height;
        bool fromFile;
        std::size_t buffer;
        std::int32_t toldWidth;        // what the host is told
        std::size_t rowBytes, stride;  // the host's rows, and their distance in the page
        // Rows in each strip, in the order the host receives them.
        std::vector<std::uint32_t> strips;
    };
    // The strips follow from the buffer. 10,000 bytes hold three rows of 3000, so 7 rows come as
    // 3, 3 and 1. A 16-bit RGB row of 10 pixels takes 60 bytes, two to a buffer of 120. The
    // one-bit page has 3 bytes a row, of which the host gets 2, and 64 bytes take all 5 rows at
    // once.
    const Case cases[] = {
        {"gray 1001 for question 4, memory", "Microsoft", 1, 8, 1001, 4, false, 2000, 1000, 1000, 1001, {2, 2}},
        {"gray 1001 for question 4, file", "Microsoft", 1, 8, 1001, 4, true, 2000, 1000, 1000, 1001, {2, 2}},
        {"gray 1001 elsewhere", "Generic", 1, 8, 1001, 3, false, 1001, 1001, 1001, 1001, {1, 1, 1}},
        {"R = 3000 in 10,000 bytes", "Generic", 3, 8, 1000, 7, false, 10000, 1000, 3000, 3000, {3, 3, 1}},
        {"1 bit, 20 wide, question 4", "Microsoft", 1, 1, 20, 5, false, 64, 16, 2, 3, {5}},
        {"16-bit RGB", "Generic", 3, 16, 10, 4, true, 120, 10, 60, 60, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        setHost(c.host);
        // Row length in the page itself, before any alignment. The source data has to include the
        // byte that the host never sees.
        const std::size_t smRow = c.samples * c.bits == 1 ? static_cast<std::size_t>((c.width + 7) / 8)
                                                          : static_cast<std::size_t>(c.samples * c.bits / 8 * c.width);
        std::vector<std::uint8_t> source = pattern(smRow * static_cast<std::size_t>(c.height));
        PageEvents p = ds_test::pageOf(c.samples, c.bits, c.width, c.height);
        if (c.fromFile)
            p.file = pageFile(source);
        else
            p.memory = &source;
        announce(p);

        std::vector<std::uint8_t> page;
        TW_UINT16 rc = 0;
        EXPECT_EQ(transfer(c.buffer, page, rc), c.strips);
        EXPECT_EQ(rc, TWRC_XFERDONE);
        EXPECT_EQ(ds().mImageInfo.ImageWidth, c.toldWidth);
        EXPECT_EQ(page, rowsOf(source, static_cast<std::size_t>(c.height), c.rowBytes, c.stride));
        EXPECT_EQ(ds().mCurrentState, ds::kStateTransferring);
        EXPECT_EQ(ds().mXferDone, 1);
        // The count goes back to 0 with the last strip, while the state stays at transferring.
        EXPECT_EQ(ds().mRowsTransfered, 0);
        EXPECT_EQ(deviceError(), 0);
    }
}

TEST_F(MemXfer, ProgressRunsFrom82To100) {
    progressWindow();
    std::vector<std::uint8_t> source = pattern(1000 * 10);
    announce(ds_test::pageOf(1, 8, 10, 1000, &source));
    std::vector<std::uint8_t> page;
    TW_UINT16 rc = 0;
    EXPECT_EQ(transfer(10 * 100, page, rc), std::vector<std::uint32_t>(10, 100));
    EXPECT_EQ(rc, TWRC_XFERDONE);
    // Each strip reports the rows done before it: 0 gives 82, 100 give 82 + 1 = 83, 500 give 91
    // and 900 give 98. The 100 follows once the last strip is filled, so ten strips make eleven
    // values.
    EXPECT_EQ(percentages(), (std::vector<std::int64_t>{82, 83, 85, 87, 89, 91, 92, 94, 96, 98, 100}));
}

TEST_F(MemXfer, InvertedRowsForAVanillaHost) {
    // With this flavor an 8-bit page has to be inverted. A row of 33 bytes is four words and one
    // odd byte, so both loops of invertRow take part.
    ds().mPixelFlavor = TWPF_VANILLA;
    std::vector<std::uint8_t> source = pattern(33 * 3);
    announce(ds_test::pageOf(1, 8, 33, 3, &source));
    std::vector<std::uint8_t> page;
    TW_UINT16 rc = 0;
    transfer(33 * 3, page, rc);
    ASSERT_EQ(rc, TWRC_XFERDONE);
    ASSERT_EQ(page.size(), source.size());
    for (std::size_t i = 0; i < page.size(); ++i) ASSERT_EQ(page[i], static_cast<std::uint8_t>(~source[i])) << i;
}

// A cancel in the progress window: the carrier the source hands the window says "cancel".
class CancellingProgress : public ui_doubles::Doubles {
public:
    // Wraps the window of the base class. Settings and percentages are passed on to it, while the
    // other calls do nothing, apart from the one that receives the carrier.
    std::shared_ptr<ZEZ1800_ProgressWindow> newProgressWindow() override {
        struct Window : ZEZ1800_ProgressWindow {
            std::shared_ptr<ZEZ1800_ProgressWindow> inner;
            void setInitSettingMainThreadMode(const cf::Dictionary& s) override {
                inner->setInitSettingMainThreadMode(s);
            }
            void createProgressWindowMainThreadMode() override {}
            void showProgressWindowMainThreadMode() override {}
            void activateProgressWindowMainThreadMode() override {}
            void closeProgressWindowMainThreadMode() override {}
            void releaseProgressWindowMainThreadMode() override {}
            std::int32_t setInformationDataMainThreadMode(const cf::Dictionary&) override { return 0; }
            std::int32_t setPercentageMainThreadMode(std::int16_t p) override {
                return inner->setPercentageMainThreadMode(p);
            }
            std::int32_t setScanningInfoMainThreadMode(std::int16_t, std::int16_t, std::int16_t) override { return 0; }
            std::int32_t setEstimatedRemainingTimeMainThreadMode(std::int16_t) override { return 0; }
            void setMessageFieldInfoMainThreadMode(std::int32_t, const std::string&, std::int32_t, std::int32_t,
                                                   std::int32_t, std::int32_t) override {}
            void displayCalibrationProcWindowMainThreadMode(std::int32_t) override {}
            void closeCalibrationProcWindowMainThreadMode() override {}
            void displayScannerConnectWindowMainThreadMode() override {}
            void closeScannerConnectWindowwMainThreadMode() override {}
            void attachMousedownEventMainThreadMode(const std::shared_ptr<ZEZ1800_progressCancelStatus>& c) override {
                // Answers as if the user had clicked at once, so the first poll already finds the
                // cancel.
                if (c) c->setCancelNum(1);
            }
        };
        auto w = std::make_shared<Window>();
        // The qualified call reaches the base version; an unqualified one would call this override
        // again without end.
        w->inner = Doubles::newProgressWindow();
        return w;
    }
};

TEST_F(MemXfer, CancelInTheProgressWindow) {
    struct Case {
        std::int16_t scanningMode;
        std::vector<std::int64_t> message;  // shown, or empty
    };
    // Input 1 shows one message for the cancel, and input 0 ends without any.
    const Case cases[] = {{1, {1231, 2, 111, 0}}, {0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scanningMode);
        auto cancelling = std::make_shared<CancellingProgress>();
        TearDown();
        SetUp();
        // The provider has to be in place before progressWindow() is called, or the source would
        // get a window that does not cancel.
        ui_surface::setProvider(cancelling);
        progressWindow();
        closeProgressOnCancel();
        ds_test::Watch cancel("Cancel_Scan", &ds());
        std::vector<std::uint8_t> source = pattern(100 * 10);
        PageEvents p = ds_test::pageOf(1, 8, 10, 100, &source);
        p.inputSource = c.scanningMode;  // the page description names the input
        announce(p);
        ASSERT_EQ(ds().mScanningMode, c.scanningMode);
        std::vector<std::uint8_t> buffer(100);
        TW_IMAGEMEMXFER x;
        // The buffer holds 10 of the 100 rows. The percentage is sent before the first row is
        // copied, so the cancel ends this very strip.
        EXPECT_EQ(strip(buffer, x), TWRC_CANCEL);
        EXPECT_EQ(cancel.count(), 1u);
        EXPECT_EQ(ds().mCurrentState, ds::kStateXferReady);
        std::vector<std::vector<std::int64_t>> shown;
        for (const auto& call : cancelling->calls("MES_ShowMessageAndNumberMainThreadMode")) shown.push_back(call.args);
        if (c.message.empty())
            EXPECT_TRUE(shown.empty());
        else
            EXPECT_EQ(shown, std::vector<std::vector<std::int64_t>>{c.message});
    }
}

TEST_F(MemXfer, FailuresEndTheTransferWithTheirError) {
    struct Case {
        const char* what;
        bool describe;
        std::int64_t freeBytes;
        std::int64_t width, height;
        std::size_t buffer;
        TW_UINT16 rc, cc;
        std::int32_t error;
    };
    // The first two rows fail inside the transfer and leave an error behind. The other three are
    // refused for the buffer or the description: 49 bytes cannot hold a row of 50, and a page
    // without width or length has no row to give. They leave no device error.
    const Case cases[] = {
        // The stand-in description (1024 x 1024 x 24) must never be copied from the real page.
        {"no page description", false, std::int64_t{1} << 50, 50, 50, 1 << 20, TWRC_FAILURE, TWCC_OPERATIONERROR, 1216},
        {"too little disk", true, 1000, 50, 50, 2500, TWRC_FAILURE, TWCC_OPERATIONERROR, 1216},
        {"buffer shorter than a row", true, std::int64_t{1} << 50, 50, 50, 49, TWRC_FAILURE, TWCC_BADVALUE, 0},
        {"width 0", true, std::int64_t{1} << 50, 0, 50, 100, TWRC_FAILURE, TWCC_BADVALUE, 0},
        {"length 0", true, std::int64_t{1} << 50, 50, 0, 100, TWRC_FAILURE, TWCC_BADVALUE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // Plenty of room while the page is announced. The amount for the case is set just before
        // the strip, so that the disk check of the transfer is what meets it.
        ds_test::gFreeBytes = std::int64_t{1} << 50;
        std::vector<std::uint8_t> source = pattern(static_cast<std::size_t>(c.width * c.height));
        PageEvents p = ds_test::pageOf(1, 8, c.width, c.height, &source);
        p.describe = c.describe;
        announce(p);
        // A module that went away before describing the page: the wait for the description fails.
        if (!c.describe) {
            ds().mySMInterface->Terminate();
            ds().mySMInterface.reset();
        }
        ds_test::gFreeBytes = c.freeBytes;
        std::vector<std::uint8_t> buffer(c.buffer);
        TW_IMAGEMEMXFER x;
        EXPECT_EQ(strip(buffer, x), c.rc);
        EXPECT_EQ(ds().mConditionCode, c.cc);
        EXPECT_EQ(deviceError(), c.error);
        if (c.error) {
            EXPECT_EQ(ds().mErrNum, (std::array<std::int32_t, 3>{0, 30, 0}));
            EXPECT_EQ(ds().mCurrentState, ds::kStateXferReady);
        }
        EXPECT_FALSE(ds().mXferDone);
    }
}

TEST_F(MemXfer, LinesFromTheRingUpToTheLineLengthTheRingReports) {
    ScanInterface_5& module = *ds().mySMInterface;
    constexpr std::int32_t kWidth = 40, kRows = 30;
    // 16 slots for 30 lines, so the ring has to be used more than once round while the strips are
    // being read.
    ASSERT_EQ(module.AllocateLineSlots(16, 64), 0);
    module.LineRingReset();
    announce(ds_test::pageOf(1, 8, kWidth, kRows));
    // The announced page names neither memory nor a file, which leaves the line ring as its
    // source.
    ASSERT_EQ(ds().mDataTransMode, 1);
    // Every fifth line comes short: its row keeps only what the line holds.
    std::thread writer([&] {
        std::uint8_t* slot = module.rw_line_buffer[0].get();
        for (std::int32_t n = 0; n < kRows; ++n) {
            std::memset(slot, n + 1, 64);
            // Finishes the slot with the length given and returns the next one to fill. Full lines
            // report 41 bytes, one more than the row, and have to be cut to 40.
            slot = module.LineRingWrite(n % 5 == 4 ? 10 : kWidth + 1);
        }
    });
    std::vector<std::uint8_t> page;
    TW_UINT16 rc = 0;
    // 320 bytes hold 8 rows of 40, so 30 rows come as three strips of 8 and one of 6.
    EXPECT_EQ(transfer(kWidth * 8, page, rc), (std::vector<std::uint32_t>{8, 8, 8, 6}));
    // Joined before the first ASSERT that could return from the test, since a thread destroyed
    // while joinable ends the process.
    writer.join();
    EXPECT_EQ(rc, TWRC_XFERDONE);
    ASSERT_EQ(page.size(), static_cast<std::size_t>(kWidth * kRows));
    for (std::int32_t n = 0; n < kRows; ++n) {
        // The writer fills whole slots with n + 1, which is never 0. In a short line, bytes from
        // index 10 on must therefore be the blank that the transfer put there, not leftovers from
        // the slot.
        const std::int32_t filled = n % 5 == 4 ? 10 : kWidth;
        for (std::int32_t i = 0; i < kWidth; ++i)
            ASSERT_EQ(page[static_cast<std::size_t>(n * kWidth + i)], i < filled ? n + 1 : 0) << n << "," << i;
    }
}

TEST_F(MemXfer, AWindowLessPageIsRequestedByTheFirstStrip) {
    // A plain platen scan: the source builds the request itself when the host asks for the image.
    ds().mReadAhead = 0;
    // Window-less, with read-ahead off: under these conditions dsStartPage itself sends the
    // request for a platen page.
    ds().mIsUILessMode = 1;
    ds().mXResCurrentValue = ds().mYResCurrentValue = 300;
    ds().mImageWidth = 60;
    ds().mImageLength = 90;
    ds().mCurPixelType = TWPT_GRAY;
    ds().mSamplesPerPixel = 1;
    std::vector<std::uint8_t> source = pattern(60 * 90);
    // The page is not announced here. It has to come as the answer to the source's own request.
    standIn(ds_test::pageOf(1, 8, 60, 90, &source));
    std::vector<std::uint8_t> page;
    TW_UINT16 rc = 0;
    // 3000 bytes hold 50 rows of 60, which leaves 40 of the 90 for the second strip.
    EXPECT_EQ(transfer(60 * 50, page, rc), (std::vector<std::uint32_t>{50, 40}));
    EXPECT_EQ(rc, TWRC_XFERDONE);
    EXPECT_EQ(page, source);
    // One request for two strips: the second finds the page already started.
    ASSERT_EQ(requests_.size(), 1u);
    const cf::Array crops = requests_[0].get("CropItem").array();
    ASSERT_EQ(crops.size(), 2u);
    EXPECT_EQ(crops.at(1).dictionary().get("Resolution").intValue(), 300);
    EXPECT_EQ(requests_[0].get("ScanSetting").dictionary().get("ColorMode").intValue(), 1);
    // The mode that imageMemXfer passes to dsStartPage.
    EXPECT_EQ(ds().mySMInterface->TwainTransferMode, 3);
}

TEST_F(MemXfer, AWindowLessPageThatOnlyTheScanSizesIsRequestedByItsDescription) {
    // One pass over the platen (CCAP_AUTOSCAN 1 turns read-ahead on): the host asks for the
    // description first, as TWAIN hosts do, and gets the scanned page's, not the frame's.
    ds().mIsUILessMode = 1;
    ds().mAutoScan = 1;
    ds().mXResCurrentValue = ds().mYResCurrentValue = 300;
    // The frame is far from the scanned 60 x 90, so a description taken from the frame would be
    // noticed.
    ds().mImageWidth = ds().mImageLength = 2000;
    std::vector<std::uint8_t> source = pattern(60 * 90);
    standIn(ds_test::pageOf(1, 8, 60, 90, &source));
    TW_IMAGEINFO info{};
    ASSERT_EQ(ds().image(nullptr, DAT_IMAGEINFO, MSG_GET, &info, ""), TWRC_SUCCESS);
    EXPECT_EQ(info.ImageWidth, 60);
    EXPECT_EQ(info.ImageLength, 90);
    EXPECT_EQ(ds().mImageInfoFallback, 0);
    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(ds().controlSetupMemXfer(nullptr, MSG_GET, &setup), TWRC_SUCCESS);
    // One row of the scanned page, 60 gray pixels of a byte each.
    EXPECT_EQ(setup.MinBufSize, 60u);
    std::vector<std::uint8_t> page;
    TW_UINT16 rc = 0;
    transfer(60 * 90, page, rc);
    EXPECT_EQ(rc, TWRC_XFERDONE);
    EXPECT_EQ(page, source);
    // One request, by the description; the memory set-up and the first strip ask for no other.
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].get("OnePass").intValue(), 2);
}

TEST(TransferRows, InversionMatchesTheBytewiseReference) {
    std::vector<std::uint8_t> src = pattern(1037);
    // The lengths cover each path: nothing at all, a tail alone (1 and 7), one word, a word with a
    // tail, and 1037, which is 129 words and 5 bytes.
    for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 1037u}) {
        std::vector<std::uint8_t> fast(n), reference(n);
        ds::rows::invertRow(fast.data(), src.data(), n);
        for (std::size_t i = 0; i < n; ++i) reference[i] = static_cast<std::uint8_t>(~src[i]);
        EXPECT_EQ(fast, reference) << n;
    }
}

}  // namespace
