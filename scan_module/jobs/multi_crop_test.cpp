// The crop searches over a preview and a one-pass page, the document type, and the crop-correction
// request's reply slots, over the fake search plug-ins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "scan_module/chain/film_geometry.h"
#include "scan_module/testing/crop_process_test_support.h"

using namespace crop_testing;

namespace {

// Exercises the crop search, the document type, the gray conversion and the crop-correction
// handler by direct calls on a module whose plug-ins are fakes. A test puts a bitmap into
// smBitmapRAW for a preview or smBitmapOnePass for a page, scripts what the fakes will report, and
// runs the method. The outcome is then read from two places: the request, and module members such
// as MC2_Array, msr, csr and SourceType. The module outlives the cases looped over inside one
// test, so state left by one case is still there for the next.
class MultiCrop : public BareModule {
protected:
    void SetUp() override {
        BareModule::SetUp();
        m.spam->MC = fake_filters::load("MC");
        m.spam->MC2P = fake_filters::load("MC2P");
        m.spam->DDT = fake_filters::load("DDT");
        m.mc2_version = 2;
        m.mc2p_version = 2;
        m.MultiCropResolution = 75;
    }
};

// The -1 is the fallback handed to intValue, so a missing number does not read as a plausible
// coordinate of 0.
std::int64_t Int(const cf::Value& v) { return v.intValue(-1); }

}  // namespace

TEST_F(MultiCrop, PreviewSearchOf2008) {
    m.spam->CROPLOGIC = 2008;
    m.smBitmapRAW = Bitmap(60, 40);
    m.ActionMode = kSMActionPreview;
    // Both counts run on one module, so the second pass must also replace the array and the flag
    // of the first. With one photo the array still has two entries, which are equal, and
    // MC2DuplicateAuto is 1.
    for (const int found : {2, 1}) {
        SCOPED_TRACE(found);
        ScriptSearch(Crops(found));
        ScanInfo r = Request();
        ASSERT_EQ(m.MultiCropProcess(r, 0), 0);
        ASSERT_TRUE(m.MC2_Array);
        // This has to be an ASSERT, because the lines below index entries 0 and 1.
        ASSERT_EQ(m.MC2_Array.size(), 2u);
        EXPECT_EQ(m.MC2DuplicateAuto, found == 1 ? 1 : 0);
        EXPECT_EQ(m.MC2_Array.at(0) == m.MC2_Array.at(1), found == 1) << "one photo is shown twice";
        const cf::Dictionary first = m.MC2_Array.at(0).dictionary();
        EXPECT_EQ(Int(first.get("min").dictionary().get("X")), Crops(found)[0].min.x);
        EXPECT_FALSE(m.msr) << "the preview keeps no search result";
    }
}

TEST_F(MultiCrop, CropCountIsBoundByTheListAndTheResult) {
    m.smBitmapOnePass = Bitmap(60, 40);
    struct Case {
        std::int32_t list, found, kept;
    };
    // The smaller number wins: a list limit of 11 cuts 14 finds to 11, a limit of 30 leaves 16
    // finds whole, and a limit of 11 leaves 3 finds whole.
    for (const Case c : {Case{11, 14, 11}, Case{30, 16, 16}, Case{11, 3, 3}}) {
        m.spam->MAXMULTICROPS = c.list;
        ScriptSearch(Crops(c.found));
        ScanInfo r = Request();
        r.OnePass = 2;
        ASSERT_EQ(m.MultiCropProcess(r, 0), 0);
        // Unlike the preview search above, this search leaves its finds in msr, which is where the
        // kept count is read.
        ASSERT_TRUE(m.msr);
        EXPECT_EQ(m.msr->count, c.kept) << c.list << " of " << c.found;
    }
}

TEST_F(MultiCrop, OnePassPageByKind) {
    m.smBitmapOnePass = Bitmap(60, 40);
    struct Case {
        int found;
        std::uint32_t flags;
        std::int32_t result, onePass, sourceType;
    };
    // Finding nothing returns -1 and leaves OnePass at the 6 it came with. One find turns it into
    // 3 and several into 2, whatever the flags. The flags decide only the source type: 0x1 gives
    // 3, 0x4 gives 2 and 0 gives 1.
    const Case cases[] = {
        {0, 0, -1, 6, 0},  {1, 0x0, 0, 3, 1}, {3, 0x1, 0, 2, 3},  // neither document nor photo
        {3, 0x4, 0, 2, 2},                                        // a photo
        {3, 0x0, 0, 2, 1},                                        // a document
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.found * 100 + static_cast<int>(c.flags));
        ScriptSearch(Crops(c.found));
        {
            // The flags are shared with the fake plug-in. The inner scope ends before
            // MultiCropProcess, so the test does not hold the lock while the search runs.
            std::lock_guard<std::mutex> g(ctl().lock);
            ctl().ddtFlags = c.flags;
        }
        // SourceType belongs to the module, so a value from the case before could otherwise
        // satisfy the check below.
        for (auto& t : m.SourceType) t = 0;
        ScanInfo r = Request();
        r.OnePass = 6;
        EXPECT_EQ(m.MultiCropProcess(r, 0), c.result);
        EXPECT_EQ(r.OnePass, c.onePass);
        // Each find has its own entry. With no finds the loop does not run, so the 0 in the first
        // row is not compared.
        for (int i = 0; i < c.found; ++i) EXPECT_EQ(m.SourceType[i], c.sourceType) << i;
    }
}

TEST_F(MultiCrop, DocumentTypeNeedsFiftyLines) {
    m.spam->STAD = fake_filters::load("STAD");
    for (const int lines : {49, 50}) {
        // Emptying the log makes the check below count the calls for this bitmap alone. At 49
        // lines the method answers 0 without calling STAD at all.
        clearCalls();
        ScanInfo r = Request();
        EXPECT_EQ(m.GetDocumentType(r, Bitmap(30, lines)), lines < 50 ? 0 : 0x2000) << lines;
        EXPECT_EQ(calls("STAD").empty(), lines < 50) << lines;
    }
}

TEST_F(MultiCrop, GrayBecomesThreeEqualSamples) {
    std::shared_ptr<smBITMAP_5> b = Bitmap(5, 3, 1, 8, 150);
    const auto gray = Pixels(*b);
    // The pixels and the line length are saved before the conversion, because b describes the
    // three-sample image afterwards.
    const std::uint64_t grayLine = b->lineBytes;
    ASSERT_EQ(m.ConvertGrayToRGB(&b), 0);
    ASSERT_EQ(b->samples, 3);
    EXPECT_EQ(b->resolution_x, 150);
    // Each side steps by its own line length, so padding at the end of a line does not matter. For
    // x = 2, y = 1 the gray byte at grayLine + 2 must appear at lineBytes + 6, + 7 and + 8.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(b->GetBitmapPointer()[y * b->lineBytes + 3 * x + c], gray[y * grayLine + x]);
    // A null bitmap counts as nothing to do and succeeds.
    std::shared_ptr<smBITMAP_5> none;
    EXPECT_EQ(m.ConvertGrayToRGB(&none), 0);
}

TEST_F(MultiCrop, CropCorrectionRefusalsWriteNothing) {
    std::int32_t width = 77, height = 77;
    // These are markers that are compared but not dereferenced. They start non-null, so a handler
    // that writes either a block or a null would be noticed.
    void* pixels = &width;
    void* histogram = &height;
    auto post = [&](ScanInfo r) {
        // The loop starts at 1 like the handler. With crop_num 1 its body does not run, and the
        // check for that request is that CropCorrectting returns to 0.
        for (int i = 1; i < r.crop_num; ++i) {
            r.CropItem[i]->DATA_WIDTH = &width;
            r.CropItem[i]->DATA_HEIGHT = &height;
            r.CropItem[i]->DATA_P = &pixels;
            r.CropItem[i]->DATA_H = &histogram;
        }
        // The flag is raised first so that the check after the call proves a refusal lowers it
        // too.
        m.CropCorrectting = 1;
        m.cropCorrect2(ns::Notification{"crop_Imageset2", nullptr, CreateDictionary_ScanInfo(r)});
        EXPECT_EQ(m.CropCorrectting, 0);
    };
    // One crop slot: slot 0 is not corrected.
    ScanInfo one = Request();
    one.crop_num = 1;
    one.targetCrop = 0;
    post(one);
    // A target crop the request does not hold.
    for (const std::int32_t target : {2, -1, 61}) {
        ScanInfo r = Request();
        r.targetCrop = target;
        post(r);
    }
    EXPECT_EQ(width, 77);
    EXPECT_EQ(height, 77);
    EXPECT_EQ(pixels, &width);
    EXPECT_EQ(histogram, &height);
}

TEST_F(MultiCrop, CropCorrectionHandsBackTheCorrectedCrop) {
    m.smBitmapRAW = Bitmap(40, 30, 3, 16, 75);
    m.PreviewResolutionX = m.PreviewResolutionY = 75;
    m.ActionMode = kSMActionPreview;
    // The direct run takes its request by reference, so the handler gets a freshly built one and
    // both start from equal settings.
    auto request = [] {
        ScanInfo r = Request(2, 2);
        r.crop_num = 2;
        r.CropItem[1]->Resolution = 75;
        r.CropItem[1]->ScanRect = {5, 4, 12, 10};
        return r;
    };
    // What the chain makes of that crop of the preview.
    ScanInfo direct = request();
    m.CropCorrectting = 1;
    std::shared_ptr<smBITMAP_5> expected;
    ASSERT_EQ(m.ImageProcessMemory(direct, expected), 0);
    ASSERT_TRUE(expected);
    m.CropCorrectting = 0;
    // Dropping what the direct run may have left makes the later check on smBitmapHistgram speak
    // for the handler alone.
    m.smBitmapHistgram.reset();

    std::int32_t width = 0, height = 0;
    void* pixels = nullptr;
    void* histogram = nullptr;
    ScanInfo r = request();
    r.CropItem[1]->DATA_WIDTH = &width;
    r.CropItem[1]->DATA_HEIGHT = &height;
    r.CropItem[1]->DATA_P = &pixels;
    r.CropItem[1]->DATA_H = &histogram;
    m.cropCorrect2(ns::Notification{"crop_Imageset2", nullptr, CreateDictionary_ScanInfo(r)});
    EXPECT_EQ(m.CropCorrectting, 0);
    EXPECT_EQ(width, expected->width);
    EXPECT_EQ(height, expected->height);
    ASSERT_NE(pixels, nullptr);
    // The size compared comes from the expected bitmap, which is valid because width and height
    // were matched just before.
    EXPECT_EQ(std::memcmp(pixels, expected->GetBitmapPointer(), expected->GetBitmapSize()), 0);
    EXPECT_NE(histogram, nullptr);
    EXPECT_FALSE(m.smBitmapHistgram);
    // The blocks now belong to the receiver, who releases them with free. The module must not keep
    // the histogram as well, hence the empty smBitmapHistgram above.
    std::free(pixels);
    std::free(histogram);

    // Null pixel slots are not written: their blocks go with their bitmaps.
    width = height = 0;
    r.CropItem[1]->DATA_P = nullptr;
    r.CropItem[1]->DATA_H = nullptr;
    m.cropCorrect2(ns::Notification{"crop_Imageset2", nullptr, CreateDictionary_ScanInfo(r)});
    // Both numbers were zeroed before this call, so they show that the size is reported even when
    // no pixel slot is given.
    EXPECT_EQ(width, expected->width);
    EXPECT_EQ(height, expected->height);
}

TEST_F(MultiCrop, FilmFramesFivePercentLargerWithinTheFilmArea) {
    // A film area 300 x 600 pixels at the preview's 300 dpi.
    MLDAbilityResolution resolutions[] = {{300, 300}};
    // The area counts in units of the optical resolution: 1200 * 300 / 1200 = 300 pixels wide and
    // 2400 * 300 / 1200 = 600 high.
    MLDAbilityArea film{0, 0, 1200, 2400, 0, 0, 0, 0, 48};
    MLDAbilityXp ability{};
    ability.OpticalResolution = 1200;
    ability.ResolutionCount = 1;
    ability.ResolutionList = resolutions;
    ability.TPU_RGB = &film;
    m.ScannerAbilityXp = &ability;
    m.spam->CAPS = fake_filters::load("CAPS");
    m.caps_version = 3;
    m.smBitmapRAW = Bitmap(300, 600, 3, 16, 300);
    m.ActionMode = kSMActionFilmPreview;
    {
        std::lock_guard<std::mutex> g(ctl().lock);
        // After the leading 1 come x, y, width and height, so the first frame starts at x = 100
        // and is 100 wide.
        ctl().capsFrames = {{1, 100, 50, 100, 200, 0, 0, 0, 0, 0}, {1, 5, 300, 290, 100, 0, 0, 0, 0, 0}};
    }
    struct Case {
        std::int32_t area;
        double x0, w0, x1, w1;
    };
    // Area 1 grows a frame by 5 percent about its centre: 100 becomes 105 and x moves to 97.5. The
    // second frame would span -2.25 to 302.25 and is clipped to 0 and 300. Area 0 changes nothing,
    // and -1 shrinks by 5 percent: 290 becomes 275.5, starting at 5 + 7.25 = 12.25.
    for (const Case c : {Case{1, 97.5, 105, 0, 300}, Case{0, 100, 100, 5, 290}, Case{-1, 102.5, 95, 12.25, 275.5}}) {
        SCOPED_TRACE(c.area);
        ScanInfo r = Request();
        r.InputSource = kSMSourceFilmNegative;
        r.FilmDetectArea = c.area;
        ASSERT_EQ(m.MultiCropProcess(r, 2), 0);
        ASSERT_TRUE(m.csr);
        ASSERT_EQ(m.csr->count, 2);
        EXPECT_DOUBLE_EQ(m.csr->cell[0].X, c.x0);
        EXPECT_DOUBLE_EQ(m.csr->cell[0].Width, c.w0);
        EXPECT_DOUBLE_EQ(m.csr->cell[1].X, c.x1);
        EXPECT_DOUBLE_EQ(m.csr->cell[1].Width, c.w1);
        ASSERT_EQ(m.MC2_Array.size(), 2u);
        const cf::Dictionary first = m.MC2_Array.at(0).dictionary();
        EXPECT_DOUBLE_EQ(first.get("min").dictionary().get("X").realValue(-1), c.x0);
        // The max corner is inclusive, hence the - 1: 97.5 + 105 - 1 = 201.5.
        EXPECT_DOUBLE_EQ(first.get("max").dictionary().get("X").realValue(-1), c.x0 + c.w0 - 1);
    }
    // The ability is a local of this test, so the module must let go of its address before the
    // scope ends.
    m.ScannerAbilityXp = nullptr;
}
