// Scanning to a compressed file: the device's blocks become the page's file, whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "scan_module/session/error_decode.h"
#include "scan_module/testing/scan_thread_fixture.h"

namespace {

using namespace sm_jobs_testing;
using sm_testing::identityRequest;

// These numbers key the fake device's tables: callbacks[kRead] hooks a read, fail(kCropNumber,
// ...) scripts an answer, and callsOf(kJpeg) lists the recorded calls with their integer
// arguments.
constexpr int kRead = 8, kJpeg = 56, kCropNumber = 57;

class CompressedScan : public JobTest {
protected:
    // A compressed request whose page is `lines` blocks of the device.
    ScanInfo request(std::int32_t lines, std::int32_t kind = 0) {
        ScanInfo r = identityRequest(16, lines, 300);
        // Both crop entries are marked compressed; the page rectangle and resolution go only into
        // entry 0, while a test that needs a document type sets it on entry 1.
        r.CropItem[0]->COMPRESSION = r.CropItem[1]->COMPRESSION = 1;
        r.CropItem[0]->ScanRect = {0, 0, 16, static_cast<double>(lines)};
        r.CropItem[0]->Resolution = 300;
        r.OnePass = kind;
        return r;
    }
    void blocks(std::vector<Bytes> b) {
        std::lock_guard<std::mutex> guard(fake().lock);
        fake().compressedBlocks = std::move(b);
    }
    // A set makes two snapshots comparable, since directory_iterator gives its entries in no fixed
    // order.
    std::set<std::string> files() {
        std::set<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(folder_.path())) out.insert(e.path().string());
        return out;
    }
    // at(0) throws when no SM_DOCUMENT_END was logged, so call this only after waitFor has
    // succeeded.
    std::int64_t status(const EventLog& log) { return Int(log.of("SM_DOCUMENT_END").at(0).info, "STATUS"); }
    // The document type travels only in the module's own form of the request.
    void scan(const ScanInfo& r) { post("StandardMode_Scan", CreateDictionary_ScanInfo(r)); }
};

TEST_F(CompressedScan, BlocksBecomeTheFileOfThePage) {
    struct Case {
        std::int32_t documentType, documentClass;
    };
    // Each pair holds the document type put into the request and the class expected as the ninth
    // integer of the device's JPEG call.
    for (const Case& c : {Case{0x3003, 2}, Case{0x1003, 1}}) {
        SCOPED_TRACE(c.documentType);
        ScanInterface_5& m = start();
        // The blocks differ in length on purpose: the page's file must be their plain
        // concatenation, six bytes with no padding between them.
        blocks({{1, 2, 3}, {4, 5}, {6}});
        EventLog log(&m);
        DataSourceDouble ds(m);
        ScanInfo r = request(3);
        r.CropItem[1]->IMAGEDOCUMENTTYPE = c.documentType;
        scan(r);
        ASSERT_TRUE(log.waitFor("SM_DOCUMENT_END"));
        EXPECT_EQ(status(log), 0);
        const auto pages = ds.pages();
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].how, "file");
        EXPECT_EQ(pages[0].bytes, (Bytes{1, 2, 3, 4, 5, 6}));
        const cf::Dictionary info = log.of("SM_IMAGEINFO").at(0).info;
        EXPECT_EQ(Int(info, "CROPS"), 0);
        EXPECT_EQ(Int(info, "SOURCETYPE"), 1);
        EXPECT_EQ(callsOf(kJpeg).at(0).ints.at(8), c.documentClass);
        ds.settle();
        m.Terminate();
    }
}

TEST_F(CompressedScan, BrokenStreamLeavesNoFile) {
    struct Case {
        const char* name;
        std::vector<Bytes> blocks;
        bool cancel;
        std::int64_t status;
    };
    // Two 600-dpi colour lines across the fake's 8.5-inch glass.
    const std::size_t buffer = 2 * 3 * 600 * 85 / 10;
    // Both cases break the stream after it has begun. The buffer comes to 2 * 3 * 600 * 85 / 10 =
    // 30600 bytes, so the second case sends one good byte and then a block of 30601.
    const Case cases[] = {
        {"cancel mid-stream", std::vector<Bytes>(50, Bytes{7, 7}), true, sm_jobs::kDeviceCancelled},
        {"block larger than the buffer", {Bytes{1}, Bytes(buffer + 1, 9)}, false, kSmErrRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanInterface_5& m = start();
        blocks(c.blocks);
        {
            std::lock_guard<std::mutex> guard(fake().lock);
            fake().compressedCopyLimit = buffer;               // the fake writes no further than the buffer
            if (c.cancel) fake().callbacks[kRead] = {{3, 0}};  // a message during the first read
        }
        EventLog log(&m, kJobEvents);
        ns::NotificationCenter::defaultCenter().addObserver(this, "closeCalibrationProcWindowPost", &m,
                                                            [&m](const ns::Notification&) { m.SetCancelFlag(1); });
        // The snapshot is taken before the scan and compared only after Terminate, so a partial
        // file that outlives the job shows up as an extra path.
        const auto before = files();
        scan(request(50));
        ASSERT_TRUE(log.waitFor("SM_DOCUMENT_END"));
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        EXPECT_EQ(status(log), c.status);
        EXPECT_EQ(log.count("SM_PAGE_START_OBJECT"), 0u);
        m.Terminate();
        EXPECT_EQ(files(), before);
        // Clears the copy limit and the read callback, which would otherwise carry over into the
        // next case.
        fake().reset();
    }
}

TEST_F(CompressedScan, DeviceFoundCropsCountDownInTheImageInformation) {
    ScanInterface_5& m = start();
    blocks({{1}, {2}});
    // Scripts the answer to the crop count call as 3, although the request itself names no such
    // number.
    fake().fail(kCropNumber, {3});
    EventLog log(&m);
    DataSourceDouble ds(m);
    scan(request(2, 2));
    ASSERT_TRUE(log.waitFor("SM_DOCUMENT_END"));
    EXPECT_EQ(status(log), 0);
    std::vector<std::int64_t> crops;
    for (const auto& e : log.of("SM_IMAGEINFO")) crops.push_back(Int(e.info, "CROPS"));
    // CROPS tells how many crops are still to come after this one, so three crops give 2, 1, 0 and
    // the last page is known by its 0.
    EXPECT_EQ(crops, (std::vector<std::int64_t>{2, 1, 0}));
    EXPECT_EQ(ds.pages().size(), 3u);
    // The device is asked for its count once; compression mode 2 lets it find the crops.
    EXPECT_EQ(callsOf(kCropNumber).size(), 1u);
    EXPECT_EQ(callsOf(kJpeg).at(0).ints.at(1), 2);
}

}  // namespace
