// The preview job on the fake driver: its events, the live chunks, cancelling and re-processing.
#include <gtest/gtest.h>

#include <cstring>

#include "scan_module/session/error_decode.h"
#include "scan_module/testing/scan_thread_fixture.h"

namespace {

using namespace sm_jobs_testing;
using sm_testing::identityRequest;

class PreviewThread : public JobTest {
protected:
    // A glass of one square inch, previewed at 150 dpi.
    ScanInterface_5& startSmall() {
        {
            std::lock_guard<std::mutex> guard(fake().lock);
            fake().flatbedWidth = fake().flatbedHeight = 1200;
            fake().ability.flatbed.width = fake().ability.flatbed.height = 1200;
        }
        return start();
    }
    ScanInfo previewRequest(std::int32_t colour) {
        ScanInfo r = identityRequest(150, 150, 150);
        r.Setting.ColorMode = colour;
        return r;
    }
};

struct Chunks {
    std::mutex lock;
    std::int64_t bytes = 0;
    bool triplesEqual = true;
    bool scanningDuringChunk = true;
};

TEST_F(PreviewThread, LiveChunksAddUpToThePreview) {
    struct Case {
        const char* name;
        std::int32_t colour;
    };
    for (const Case& c : {Case{"colour", 2}, Case{"gray, widened to three samples", 1}}) {
        SCOPED_TRACE(c.name);
        ScanInterface_5& m = startSmall();
        Chunks chunks;
        EventLog log(&m, kJobEvents, [&](const ns::Notification& n) {
            if (n.name != "setPreviewDataPost") return;
            const std::int64_t size = Int(n.userInfo, "PreviewSendSize");
            const cf::Value value = n.userInfo.get("PreviewSendData");
            const cf::PointerRef* data = value.pointer();
            std::lock_guard<std::mutex> guard(chunks.lock);
            chunks.bytes += size;
            // The preview thread holds the job while the pump posts the chunks.
            chunks.scanningDuringChunk = chunks.scanningDuringChunk && m.NowScanning() == 1;
            if (!data || static_cast<std::int64_t>(data->size) != size) {
                chunks.triplesEqual = false;
                return;
            }
            const auto* b = static_cast<const std::uint8_t*>(data->address);
            if (c.colour == 1)
                for (std::int64_t i = 0; i + 2 < size; i += 3)
                    chunks.triplesEqual = chunks.triplesEqual && b[i] == b[i + 1] && b[i] == b[i + 2];
        });
        post("Preview_Scan", CreateDictionary_ScanInfo(previewRequest(c.colour)));
        ASSERT_TRUE(log.waitFor("endPreviewPost"));

        const auto names =
            log.names({"setPreviewMakeSizePost", "setPreviewDataPost", "drawPreviewAreaPost", "endPreviewPost"});
        ASSERT_GE(names.size(), 4u);
        EXPECT_EQ(names.front(), "setPreviewMakeSizePost");
        EXPECT_EQ(names[1], "setPreviewDataPost");
        EXPECT_EQ(names[names.size() - 2], "drawPreviewAreaPost");
        EXPECT_EQ(names.back(), "endPreviewPost");
        const cf::Dictionary size = log.of("setPreviewMakeSizePost").at(0).info;
        EXPECT_EQ(chunks.bytes, Int(size, "PreviewHeight") * m.ImageXint * 3);
        EXPECT_GT(chunks.bytes, 0);
        EXPECT_TRUE(chunks.triplesEqual);
        EXPECT_TRUE(chunks.scanningDuringChunk);
        const cf::Dictionary end = log.of("endPreviewPost").at(0).info;
        EXPECT_EQ(Int(end, "PreviewErrorFlag"), 0);
        EXPECT_EQ(Int(end, "PreviewCancelFlag"), 0);
        EXPECT_EQ(m.PreviewExist, 1);
        m.threads.joinAll();  // the end event comes just before the job lets go
        EXPECT_EQ(m.NowScanning(), 0);
        m.Terminate();
    }
}

TEST_F(PreviewThread, CancelBeforeTheFirstChunkReadsAsACancel) {
    ScanInterface_5& m = startSmall();
    EventLog log(&m, kJobEvents, [&](const ns::Notification& n) {
        if (n.name == "setPreviewMakeSizePost") post("Cancel_Scan");
    });
    post("Preview_Scan", CreateDictionary_ScanInfo(previewRequest(2)));
    ASSERT_TRUE(log.waitFor("endPreviewPost"));
    const cf::Dictionary end = log.of("endPreviewPost").at(0).info;
    EXPECT_EQ(Int(end, "PreviewCancelFlag"), 1);
    EXPECT_EQ(Int(end, "PreviewErrorFlag"), 0);
    EXPECT_FALSE(end.get("AutoMultiRect").array());
    EXPECT_EQ(m.CancelFlag(), 0);
}

TEST_F(PreviewThread, QuietAndReprocessingPreviews) {
    // A search pass of a scan job posts none of the preview events.
    {
        ScanInterface_5& m = startSmall();
        EventLog log(&m);
        m.NoPreviewInfo = 1;
        post("Preview_Scan", CreateDictionary_ScanInfo(previewRequest(2)));
        m.threads.joinAll();
        EXPECT_TRUE(log.names({"setPreviewMakeSizePost", "setPreviewDataPost", "drawPreviewAreaPost", "endPreviewPost"})
                        .empty());
        EXPECT_EQ(m.PreviewExist, 1);
        m.Terminate();
    }
    // Re-processing the last preview without a raw image is nothing to do, not an error.
    {
        ScanInterface_5& m = startSmall();
        EventLog log(&m);
        ScanInfo request = previewRequest(2);
        request.Setting.NeedScan = 0;
        post("Preview_Scan", CreateDictionary_ScanInfo(request));
        ASSERT_TRUE(log.waitFor("endPreviewPost"));
        EXPECT_EQ(Int(log.of("endPreviewPost").at(0).info, "PreviewErrorFlag"), 0);
        EXPECT_EQ(log.count("ERROR_WILL_BE_NORTIFIED"), 0u);
    }
}

// The preview done again from the held raw image in another colour mode comes in that mode: a
// colour preview redone in grey sends grey triples, and one redone in colour does not.
TEST_F(PreviewThread, AHeldPreviewRedoneInAnotherColourMode) {
    struct Case {
        const char* name;
        std::int32_t first, again;
        bool grey;
    };
    for (const Case& c : {Case{"colour, then grey", 2, 1, true}, Case{"grey, then colour", 1, 2, false},
                          Case{"colour, then black and white", 2, 0, true}}) {
        SCOPED_TRACE(c.name);
        ScanInterface_5& m = startSmall();
        post("Preview_Scan", CreateDictionary_ScanInfo(previewRequest(c.first)));
        m.threads.joinAll();
        ASSERT_EQ(m.PreviewExist, 1);
        ASSERT_TRUE(m.smBitmapRAW);
        Chunks chunks;
        bool coloured = false;
        EventLog log(&m, kJobEvents, [&](const ns::Notification& n) {
            if (n.name != "setPreviewDataPost") return;
            const cf::Value value = n.userInfo.get("PreviewSendData");
            const cf::PointerRef* data = value.pointer();
            std::lock_guard<std::mutex> guard(chunks.lock);
            if (!data) return;
            chunks.bytes += static_cast<std::int64_t>(data->size);
            const auto* b = static_cast<const std::uint8_t*>(data->address);
            for (std::size_t i = 0; i + 2 < data->size; i += 3)
                if (b[i] != b[i + 1] || b[i] != b[i + 2]) coloured = true;
        });
        ScanInfo again = previewRequest(c.again);
        again.Setting.NeedScan = 0;
        post("Preview_Scan", CreateDictionary_ScanInfo(again));
        ASSERT_TRUE(log.waitFor("endPreviewPost"));
        EXPECT_EQ(Int(log.of("endPreviewPost").at(0).info, "PreviewErrorFlag"), 0);
        std::lock_guard<std::mutex> guard(chunks.lock);
        EXPECT_GT(chunks.bytes, 0);
        EXPECT_EQ(coloured, !c.grey);
        m.threads.joinAll();
        m.Terminate();
    }
}

TEST_F(PreviewThread, ChunkStaysInsideBothImages) {
    ScanInterface_5& m = startSmall();
    m.smBitmap08 = std::make_shared<smBITMAP_5>();
    m.smBitmap08Live = std::make_shared<smBITMAP_5>();
    ASSERT_EQ(m.smBitmap08->CreateSMBitmap(0, 1, 4, 3, 1, 8, 150, 150, ""), 0);
    ASSERT_EQ(m.smBitmap08Live->CreateSMBitmap(0, 1, 4, 3, 3, 8, 150, 150, ""), 0);
    m.smBitmap08->Reset();
    m.smBitmap08Live->Reset();
    for (int i = 0; i < 12; ++i) m.smBitmap08->GetBitmapPointer()[i] = static_cast<std::uint8_t>(10 + i);
    EventLog log(&m);
    // Asked for more lines than the image holds: only its three lines go out.
    EXPECT_EQ(m.SendLivePreviewData(5), 0);
    ASSERT_EQ(log.count("setPreviewDataPost"), 1u);
    EXPECT_EQ(Int(log.of("setPreviewDataPost").at(0).info, "PreviewSendSize"), 3 * 4 * 3);
    const std::uint8_t* live = m.smBitmap08Live->GetBitmapPointer();
    for (int i = 0; i < 12; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(live[3 * i + c], 10 + i);
    // Nothing is left to send, and a count below 1 sends nothing.
    EXPECT_EQ(m.SendLivePreviewData(1), 0);
    EXPECT_EQ(m.SendLivePreviewData(-4), 0);
    EXPECT_EQ(log.count("setPreviewDataPost"), 1u);
    EXPECT_EQ(m.PreviewDone, 1);
}

}  // namespace
