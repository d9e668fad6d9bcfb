// The preview-data commands: backup, release and resume of the preview state under a temporary
// preference folder (and the broken backups made from a good one), pixel and histogram requests,
// the automatic crop frame over the fake auto-crop plug-in, and scaling and colour balance of the
// poster's pictures over the fake zoom and HSL plug-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/cf/plist.h"
#include "scan_module/adapters/testing/adapter_test_support.h"
#include "scan_module/adapters/testing/fake_crop_tone_access.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/session/sm_commands.h"
#include "scan_module/testing/sm_fixture.h"

namespace {

using namespace sm;
using adapter_testing::memoryBitmap;

// Drives one ScanInterface_5 directly: the tests write its fields, call a command handler with a
// hand-built notification and read the fields again. The preference path points into a temporary
// folder owned by the fixture.
class PreviewDataTest : public adapter_testing::FakeFilters {
protected:
    void SetUp() override {
        FakeFilters::SetUp();
        // The fake's control block is reached through a global accessor and outlives a fixture, so
        // scripted results and logged calls of an earlier test have to be dropped here.
        fake_crop_tone::control().reset();
        m.spam = std::make_unique<SPAM>();
        m.FileUtility = std::make_unique<smif_files_5>();
        m.FileUtility->SetPreferencePath(folder.path() + "/");
    }
    void TearDown() override {
        // m is destroyed only after TearDown has run, so the plug-ins held by spam are let go
        // here, before the base fixture takes down what it set up.
        m.spam.reset();
        FakeFilters::TearDown();
    }
    std::string file(const char* name) const { return folder / name; }
    std::int32_t command(void (ScanInterface_5::*h)(const ns::Notification&)) {
        // 12345 is neither of the answers the tests expect, 0 and -1, so a handler that never
        // writes its result cannot pass.
        std::int32_t result = 12345;
        cf::Dictionary d;
        d.set(kSMResult, cf::Value::pointer(&result, sizeof result));
        (m.*h)(ns::Notification{"command", nullptr, d});
        return result;
    }
    std::int32_t backup() { return command(&ScanInterface_5::ScanModuleBackup2); }
    std::int32_t resume() { return command(&ScanInterface_5::ScanModuleResume2); }
    void clear() { m.ClearPreview(ns::Notification{kClear_Preview, nullptr, cf::Dictionary()}); }

    // A preview state worth keeping.
    void fillPreview() {
        m.smBitmapRAW = memoryBitmap(20, 10, 3, 8, 75, 75, 7);
        m.smBitmapRAWinZoom = memoryBitmap(8, 6, 3, 16, 150, 150, 99);
        m.MC2_Array = cf::Array();
        cf::Dictionary crop;
        crop.set("X", 4);
        m.MC2_Array.push_back(crop);
        m.MC2DuplicateAuto = 1;
        // The first, an inner and the last of the 61 slots are filled. The start value depends on
        // the slot: table 7 begins at 217 and table 60 at 1860, so swapped tables would show.
        for (int slot : {0, 7, 60}) {
            m.stad_tbl[slot].reset(static_cast<std::uint16_t*>(std::malloc(kStadTableBytes)));
            for (std::size_t i = 0; i < kStadTableBytes / 2; ++i)
                m.stad_tbl[slot].get()[i] = static_cast<std::uint16_t>(slot * 31 + i);
        }
        m.AgDataPtr = SmAllocate(44);
        // Byte i holds 3i, at most 129, so no value wraps; the broken-backup rows count on byte 9
        // being 27.
        for (int i = 0; i < 44; ++i) m.AgDataPtr.get()[i] = static_cast<std::uint8_t>(i * 3);
        m.AgDataSize = 44;
        m.ZoomStartX = 1.5;
        m.ZoomStartY = 2.25;
        m.filmTypeBefore = 3;
        m.filmKindBefore = 4;
    }
    void forgetState() {
        m.smBitmapRAWinZoom.reset();
        m.AgDataPtr.reset();
        m.AgDataSize = 0;
        m.ZoomStartX = m.ZoomStartY = 0;
        m.filmTypeBefore = m.filmKindBefore = 0;
        m.MC2DuplicateAuto = 0;
    }
    // Returns a copy that stays valid after the bitmap is released; a missing bitmap or pixel
    // block gives an empty vector.
    static std::vector<std::uint8_t> pixels(const std::shared_ptr<smBITMAP_5>& b) {
        if (!b || !b->GetBitmapPointer()) return {};
        return {b->GetBitmapPointer(), b->GetBitmapPointer() + b->GetBitmapSize()};
    }

    // Declared before m, so it is destroyed after it: members go in reverse order, and the folder
    // still exists while the interface is torn down.
    sm_testing::TempFolder folder;
    ScanInterface_5 m;
};

// ---- backup and resume ----------------------------------------------------------------------

TEST_F(PreviewDataTest, BackupClearAndResumeRestoreThePreviewState) {
    fillPreview();
    const auto raw = pixels(m.smBitmapRAW);
    const auto zoom = pixels(m.smBitmapRAWinZoom);
    const cf::Array mc2 = m.MC2_Array.deepCopy();
    std::vector<std::uint16_t> stad7(m.stad_tbl[7].get(), m.stad_tbl[7].get() + kStadTableBytes / 2);
    const std::vector<std::uint8_t> ag(m.AgDataPtr.get(), m.AgDataPtr.get() + 44);
    ASSERT_EQ(backup(), 0);

    m.PreviewExist = 1;
    m.smBitmapHistgram = memoryBitmap(2, 2, 3, 8, 75, 75);
    clear();
    EXPECT_FALSE(m.smBitmapRAW);
    EXPECT_FALSE(m.smBitmapHistgram);
    EXPECT_FALSE(m.MC2_Array);
    EXPECT_FALSE(m.stad_tbl[7]);
    EXPECT_EQ(m.PreviewExist, 0);
    forgetState();

    ASSERT_EQ(resume(), 0);
    ASSERT_TRUE(m.smBitmapRAW);
    EXPECT_EQ(m.smBitmapRAW->width, 20);
    EXPECT_EQ(m.smBitmapRAW->height, 10);
    EXPECT_EQ(pixels(m.smBitmapRAW), raw);
    EXPECT_EQ(pixels(m.smBitmapRAWinZoom), zoom);
    EXPECT_EQ(m.MC2_Array, mc2);
    EXPECT_EQ(m.MC2DuplicateAuto, 1);
    ASSERT_TRUE(m.stad_tbl[7]);
    EXPECT_TRUE(std::equal(stad7.begin(), stad7.end(), m.stad_tbl[7].get()));
    EXPECT_TRUE(m.stad_tbl[0] && m.stad_tbl[60]);
    EXPECT_FALSE(m.stad_tbl[1]);
    ASSERT_EQ(m.AgDataSize, 44);
    EXPECT_TRUE(std::equal(ag.begin(), ag.end(), m.AgDataPtr.get()));
    EXPECT_DOUBLE_EQ(m.ZoomStartX, 1.5);
    EXPECT_DOUBLE_EQ(m.ZoomStartY, 2.25);
    EXPECT_EQ(m.filmTypeBefore, 3);
    EXPECT_EQ(m.filmKindBefore, 4);
}

// An empty state is still a valid backup: the state file is written with -1 for the raw picture
// and for each of the 61 tables, no picture file appears, and the resume succeeds while leaving
// the bitmap null.
TEST_F(PreviewDataTest, ABackupWithoutPreviewResumesToNone) {
    ASSERT_EQ(backup(), 0);
    const cf::Dictionary state = cf::readPlistFile(file(kBackupStateFile)).value_or(cf::Value()).dictionary();
    ASSERT_TRUE(state);
    EXPECT_EQ(state.get(kFILE_RAW).intValue(), -1);
    const cf::Array stad = state.get(kStadInfo).array();
    ASSERT_TRUE(stad);
    ASSERT_EQ(stad.size(), 61u);
    for (const cf::Value& v : stad) EXPECT_EQ(v.intValue(), -1);
    EXPECT_FALSE(std::filesystem::exists(file(kBackupRawFile)));
    EXPECT_EQ(resume(), 0);
    EXPECT_FALSE(m.smBitmapRAW);
}

TEST_F(PreviewDataTest, BackupRules) {
    // The answer is -1 in scan mode, yet the state file is written all the same, so the existence
    // of the file alone does not tell that a backup succeeded.
    m.ActionMode = kSMActionScan;
    EXPECT_EQ(backup(), -1);
    EXPECT_TRUE(std::filesystem::exists(file(kBackupStateFile)));
    m.ActionMode = kSMActionZoomPreview;
    EXPECT_EQ(backup(), -1);  // multi-crop mode without results
    m.MC2_Array = cf::Array();
    EXPECT_EQ(backup(), 0);
    EXPECT_EQ(resume(), 0);
    EXPECT_EQ(m.ActionMode, 1);
    std::filesystem::remove(file(kBackupStateFile));
    EXPECT_EQ(resume(), -1);
}

// Each row spoils one thing in a good backup. The resume must report the fault with -1, but it
// does not roll back: check() looks at fields that were filled in spite of it.
TEST_F(PreviewDataTest, BrokenBackupsAnswerMinusOneAndKeepWhatWasRestored) {
    struct Row {
        const char* name;
        std::function<void(const cf::Dictionary& state, const std::string& folder)> breakIt;
        std::function<void(ScanInterface_5& m)> check;  // what was restored before the fault
    };
    const Row rows[] = {
        {"AG size above its data", [](const cf::Dictionary& s, const std::string&) { s.set(kAG_SIZE, 100); },
         [](ScanInterface_5& m) {
             // The size in the state file wins over the 44 bytes stored: the block has 100 bytes,
             // the first 44 from the backup and the rest zero.
             ASSERT_EQ(m.AgDataSize, 100);
             for (int i = 0; i < 44; ++i) EXPECT_EQ(m.AgDataPtr.get()[i], static_cast<std::uint8_t>(i * 3));
             for (int i = 44; i < 100; ++i) EXPECT_EQ(m.AgDataPtr.get()[i], 0);
         }},
        {"AG size below its data", [](const cf::Dictionary& s, const std::string&) { s.set(kAG_SIZE, 10); },
         [](ScanInterface_5& m) {
             ASSERT_EQ(m.AgDataSize, 10);
             EXPECT_EQ(m.AgDataPtr.get()[9], 27);
         }},
        {"60 STAD entries", [](const cf::Dictionary& s, const std::string&) { s.get(kStadInfo).array().remove(60); },
         [](ScanInterface_5& m) {
             EXPECT_TRUE(m.smBitmapRAW);
             EXPECT_TRUE(m.MC2_Array);
             EXPECT_EQ(m.MC2DuplicateAuto, 1);
         }},
        {"missing raw preview",
         [](const cf::Dictionary&, const std::string& f) { std::filesystem::remove(f + "/" + kBackupRawFile); },
         [](ScanInterface_5& m) {
             EXPECT_FALSE(m.smBitmapRAW);
             EXPECT_TRUE(m.stad_tbl[7]);
         }},
        {"raw flag of the wrong kind", [](const cf::Dictionary& s, const std::string&) { s.set(kFILE_RAW, "1"); },
         [](ScanInterface_5& m) { EXPECT_DOUBLE_EQ(m.ZoomStartX, 1.5); }},
    };
    fillPreview();
    ASSERT_EQ(backup(), 0);
    const cf::Dictionary good = cf::readPlistFile(file(kBackupStateFile)).value_or(cf::Value()).dictionary();
    const std::string raw = file(kBackupRawFile);
    // One row deletes the raw picture, so each round starts by copying it back from this second
    // file.
    const std::string rawCopy = file("raw-copy");
    std::filesystem::copy_file(raw, rawCopy);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::copy_file(rawCopy, raw, std::filesystem::copy_options::overwrite_existing);
        // A deep copy is needed because a row may edit a nested array in place, as remove(60)
        // does; with a shared array the rows after it would inherit the damage.
        const cf::Dictionary state = good.deepCopy();
        row.breakIt(state, folder.path());
        ASSERT_TRUE(cf::writePlistFile(file(kBackupStateFile), state));
        clear();
        forgetState();
        EXPECT_EQ(resume(), -1);
        row.check(m);
    }
}

// ---- pixel and histogram --------------------------------------------------------------------

struct Focus {
    // Corners run clockwise from the top left, each as {x, y}. The right and bottom edges belong
    // to the rectangle, so {1, 1, 2, 2} covers four pixels.
    std::int32_t tl[2], tr[2], br[2], bl[2];
    // These point into the object's own arrays, and value() in turn hands out the address of refs.
    // A Focus must therefore stay alive and in place until the command returns; a copy would still
    // point at the original's corners.
    std::array<cf::PointerRef, 4> refs;
    Focus(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
        : tl{l, t}, tr{r, t}, br{r, b}, bl{l, b}, refs{cf::PointerRef{tl, sizeof tl},
                                                       {tr, sizeof tr},
                                                       {br, sizeof br},
                                                       {bl, sizeof bl}} {}
    cf::Value value() { return cf::Value::pointer(refs.data(), sizeof refs); }
};

TEST_F(PreviewDataTest, PixelAndHistogramRequests) {
    // 4 x 3 pixels; pixel (x, y) holds (10x + y, 100 + x, 200 + y).
    m.smBitmapHistgram = memoryBitmap(4, 3, 3, 8, 75, 75);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* p = m.smBitmapHistgram->GetBitmapPointer() + y * m.smBitmapHistgram->lineBytesNL + 3 * x;
            p[0] = static_cast<std::uint8_t>(10 * x + y);
            p[1] = static_cast<std::uint8_t>(100 + x);
            p[2] = static_cast<std::uint8_t>(200 + y);
        }
    struct Row {
        const char* name;
        std::array<std::int32_t, 4> rect;  // left, top, right, bottom
        // 0 counts all three channels together, 1 to 3 one channel each, and 6 counts nothing; the
        // pixel answer ignores the plane.
        std::int32_t plane;
        // Pixels inside the picture times channels counted: a 2 x 2 frame gives 4 * 3 = 12 for
        // plane 0 and 4 for plane 1. {2, 1, 9, 9} is cut to columns 2 to 3 and rows 1 to 2, again
        // 4.
        std::int32_t total;   // histogram counts
        // The mean of each channel, rounded down, with the first byte on top. For {1, 1, 2, 2} the
        // first bytes 11, 21, 12 and 22 add up to 66, and 66 / 4 gives 16; the other means, 101.5
        // and 201.5, are cut to 101 and 201. A frame wholly outside gives 0.
        std::int32_t packed;  // pixel answer
    };
    const Row rows[] = {
        {"2 x 2, plane 0", {1, 1, 2, 2}, 0, 12, ((16 << 16) | (101 << 8) | 201)},
        {"2 x 2, plane 1", {1, 1, 2, 2}, 1, 4, ((16 << 16) | (101 << 8) | 201)},
        {"one pixel", {3, 2, 3, 2}, 2, 1, ((32 << 16) | (103 << 8) | 202)},
        {"partly outside", {2, 1, 9, 9}, 3, 4, ((26 << 16) | (102 << 8) | 201)},
        {"left of the picture", {-5, 0, -1, 2}, 0, 0, 0},
        {"below the picture", {0, 3, 3, 8}, 1, 0, 0},
        {"plane 6", {0, 0, 3, 2}, 6, 0, ((16 << 16) | (101 << 8) | 201)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Focus focus(row.rect[0], row.rect[1], row.rect[2], row.rect[3]);
        cf::Dictionary d;
        d.set(kFocusCropItem, focus.value());
        d.set(kPlane, row.plane);
        std::int32_t packed = -1;
        cf::PointerRef pixelSlot{&packed, sizeof packed};
        m.RequestPixelInfo(ns::Notification{kRequest_Pixel_Info, &pixelSlot, d});
        EXPECT_EQ(packed, row.packed);
        // Starting from -1 gives a total of 0 a meaning: the counters must have been cleared, as
        // untouched ones would add up to -256.
        std::vector<std::int32_t> counts(256, -1);
        cf::PointerRef histogramSlot{counts.data(), counts.size() * sizeof(std::int32_t)};
        m.RequestHistgram(ns::Notification{kRequest_Histgram, &histogramSlot, d});
        std::int64_t total = 0;
        for (std::int32_t c : counts) total += c;
        EXPECT_EQ(total, row.total);
    }
    // Plane 1 counts the first bytes: (1,1) 11, (2,1) 21, (1,2) 12, (2,2) 22.
    Focus focus(1, 1, 2, 2);
    cf::Dictionary d;
    d.set(kFocusCropItem, focus.value());
    d.set(kPlane, 1);
    std::vector<std::int32_t> counts(256, -1);
    cf::PointerRef slot{counts.data(), counts.size() * sizeof(std::int32_t)};
    m.RequestHistgram(ns::Notification{kRequest_Histgram, &slot, d});
    for (int v : {11, 21, 12, 22}) EXPECT_EQ(counts[v], 1) << v;

    // Nothing is written without the bitmap, into a slot too small, or for a bound module.
    std::vector<std::int32_t> small(255, -1);
    cf::PointerRef smallSlot{small.data(), small.size() * sizeof(std::int32_t)};
    m.RequestHistgram(ns::Notification{kRequest_Histgram, &smallSlot, d});
    EXPECT_EQ(small[11], -1);
    std::int32_t packed = -1;
    cf::PointerRef pixelSlot{&packed, sizeof packed};
    // Any non-null address will do to make the module count as bound. It is a local of this test,
    // so it must be cleared again before m is used further.
    m.sender = &slot;
    m.RequestPixelInfo(ns::Notification{kRequest_Pixel_Info, &pixelSlot, d});
    EXPECT_EQ(packed, -1);
    m.sender = nullptr;
    m.smBitmapHistgram.reset();
    m.RequestPixelInfo(ns::Notification{kRequest_Pixel_Info, &pixelSlot, d});
    std::fill(counts.begin(), counts.end(), -1);
    m.RequestHistgram(ns::Notification{kRequest_Histgram, &slot, d});
    EXPECT_EQ(packed, -1);
    EXPECT_EQ(counts[11], -1);
}

// ---- automatic crop -------------------------------------------------------------------------

cf::Array Points(std::initializer_list<std::pair<int, int>> pts) {
    cf::Array a;
    for (auto [x, y] : pts) {
        cf::Dictionary p;
        p.set(kX, x);
        p.set(kY, y);
        a.push_back(p);
    }
    return a;
}

// Adds the fake auto-crop plug-in and a 200 x 300 preview. The fake is set to answer a fixed
// frame, so the tests check how corners are passed in and how the answer is turned back into four
// points.
class AutoCropTest : public PreviewDataTest {
protected:
    void SetUp() override {
        PreviewDataTest::SetUp();
        PlugInInfo* info = nullptr;
        ASSERT_EQ(getPluginInfo(fake_crop_tone::entryFor(fake_crop_tone::kACROP), &info), 0);
        m.spam->ACROP.reset(info);
        m.smBitmapRAW = memoryBitmap(200, 300, 3, 8, 75, 75);
        std::lock_guard<std::mutex> g(fake_crop_tone::control().lock);
        fake_crop_tone::control().narrow = true;
        fake_crop_tone::control().frame = {12, 25, 100, 200};
    }
    cf::Dictionary request(std::initializer_list<std::pair<int, int>> pts) {
        cf::Dictionary d;
        d.set(kPoints, Points(pts));
        return d;
    }
};

TEST_F(AutoCropTest, BothFormsAnswerTheNarrowedFrame) {
    const cf::Array expected = Points({{12, 25}, {100, 25}, {100, 200}, {12, 200}});
    cf::Dictionary target;
    // The first form leaves its answer in the dictionary passed as the notification's object, the
    // second in the one the request carries under kAutoCropPDic.
    m.AutoCrop(ns::Notification{kAuto_Crop, &target, request({{10, 20}, {110, 20}, {110, 220}, {10, 220}})});
    EXPECT_EQ(target.get(kNewPoints).array(), expected);

    cf::Dictionary d = request({{10, 20}, {110, 20}, {110, 220}, {10, 220}});
    const cf::Dictionary carrier;
    d.set(kAutoCropPDic, carrier);
    m.AutoCrop2(ns::Notification{kAuto_Crop2, nullptr, d});
    EXPECT_EQ(carrier.get(kNewPoints).array(), expected);

    const auto calls = fake_crop_tone::control().log("ACROP", 3);
    ASSERT_EQ(calls.size(), 2u);
    // Line length 200 * 3 = 600, width and height, then left, top, right and bottom of the
    // requested frame.
    EXPECT_EQ(calls[0].ints, (std::vector<std::int64_t>{600, 200, 300, 10, 20, 110, 220}));
}

TEST_F(AutoCropTest, FramesAndPreviews) {
    struct Row {
        const char* name;
        std::function<void(ScanInterface_5&)> setUp;
        // Just the first and third corners, top left and bottom right, shape the call; the rows
        // set the others to zero to show it.
        std::initializer_list<std::pair<int, int>> points;
        std::vector<std::int64_t> call;  // what the plug-in received; empty: not called
        bool answered;
    };
    // Clamping goes to the last pixel, not to the size: {900, 400} in a 200 x 300 picture becomes
    // {199, 299}. The 16-bit row has a line length of 4 * 3 = 12, one byte a sample, because the
    // picture is reduced before the call.
    const Row rows[] = {
        {"points outside are clamped",
         nullptr,
         {{-5, -9}, {0, 0}, {900, 400}, {0, 0}},
         {600, 200, 300, 0, 0, 199, 299},
         true},
        {"16-bit preview",
         [](ScanInterface_5& m) { m.smBitmapRAW = memoryBitmap(4, 2, 3, 16, 75, 75, 1); },
         {{0, 0}, {0, 0}, {3, 1}, {0, 0}},
         {12, 4, 2, 0, 0, 3, 1},
         true},
        {"plug-in fails",
         [](ScanInterface_5&) {
             // The loop already holds the control lock while it runs setUp, so this must not lock
             // again: std::mutex is not recursive.
             fake_crop_tone::control().results[{"ACROP", 3}].push_back(-1);
         },
         {{10, 20}, {0, 0}, {110, 220}, {0, 0}},
         {600, 200, 300, 10, 20, 110, 220},
         false},
        {"no preview",
         [](ScanInterface_5& m) { m.smBitmapRAW.reset(); },
         {{10, 20}, {0, 0}, {110, 220}, {0, 0}},
         {},
         false},
        {"gray preview",
         [](ScanInterface_5& m) { m.smBitmapRAW = memoryBitmap(4, 2, 1, 8, 75, 75); },
         {{0, 0}, {0, 0}, {3, 1}, {0, 0}},
         {},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            std::lock_guard<std::mutex> g(fake_crop_tone::control().lock);
            fake_crop_tone::control().calls.clear();
            m.smBitmapRAW = memoryBitmap(200, 300, 3, 8, 75, 75);
            if (row.setUp) row.setUp(m);
        }
        cf::Dictionary target;
        m.AutoCrop(ns::Notification{kAuto_Crop, &target, request(row.points)});
        EXPECT_EQ(target.contains(kNewPoints), row.answered);
        const auto calls = fake_crop_tone::control().log("ACROP", 3);
        if (row.call.empty()) {
            EXPECT_TRUE(calls.empty());
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].ints, row.call);
        }
    }
    // The 16-bit preview reached the plug-in as its high bytes.
    m.smBitmapRAW = memoryBitmap(4, 2, 3, 16, 75, 75, 1);
    fake_crop_tone::control().reset();
    cf::Dictionary target;
    m.AutoCrop(ns::Notification{kAuto_Crop, &target, request({{0, 0}, {0, 0}, {3, 1}, {0, 0}})});
    const auto calls = fake_crop_tone::control().log("ACROP", 3);
    ASSERT_EQ(calls.size(), 1u);
    const auto& image = calls[0].records[0];
    // 4 * 2 pixels of three one-byte samples. The flat index below works for both pictures only as
    // long as their lines have no padding; a sample of 0x1234 must arrive as 0x12.
    ASSERT_EQ(image.size(), 24u);
    const auto* wide = reinterpret_cast<const std::uint16_t*>(m.smBitmapRAW->GetBitmapPointer());
    for (int i = 0; i < 24; ++i) EXPECT_EQ(image[i], wide[i] >> 8) << i;
}

// ---- scaling and colour balance -------------------------------------------------------------

class PictureTest : public PreviewDataTest {
protected:
    void SetUp() override {
        PreviewDataTest::SetUp();
        m.spam->ZOOM = fake_filters::load("ZOOM");
        m.spam->HSL = fake_filters::load("HSL");
        ASSERT_TRUE(m.spam->ZOOM && m.spam->HSL);
        // 36 bytes in steps of 7 end at 245, so all differ without wrapping and a misplaced byte
        // shows.
        for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(i * 7);
    }
    // The request holds the addresses of src and dst, so the handler writes straight into dst. The
    // byte counts are passed separately, which lets a test state less memory than there is.
    cf::Dictionary pictures(std::int32_t sw, std::int32_t sh, std::int32_t dw, std::int32_t dh, std::size_t srcBytes,
                            std::size_t dstBytes) {
        cf::Dictionary d;
        d.set(kSrcWidth, sw);
        d.set(kSrcHeight, sh);
        d.set(kDstWidth, dw);
        d.set(kDstHeight, dh);
        d.set(kSrcBitmap, cf::Value::pointer(src.data(), srcBytes));
        d.set(kDstBitmap, cf::Value::pointer(dst.data(), dstBytes));
        return d;
    }
    std::vector<std::uint8_t> src = std::vector<std::uint8_t>(4 * 3 * 3);
    std::vector<std::uint8_t> dst = std::vector<std::uint8_t>(8 * 6 * 3, 0xEE);
};

TEST_F(PictureTest, ResizeGivesTheZoomResult) {
    m.ResizeBitmap(ns::Notification{kResizeBitmap, nullptr, pictures(4, 3, 8, 6, src.size(), dst.size())});
    // Nearest neighbour: destination (x, y) from source (x / 2, y / 2).
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(dst[(y * 8 + x) * 3 + c], src[((y / 2) * 4 + x / 2) * 3 + c]) << x << "," << y;
    EXPECT_EQ(calls("ZOOM").front().ints, (std::vector<std::int64_t>{8, 6, 4, 3, 24}));
}

TEST_F(PictureTest, ColourBalanceGivesTheHSLResult) {
    // The destination size stays 0 because colour balance works at the source size; only the
    // destination's byte count has to reach 36.
    cf::Dictionary d = pictures(4, 3, 0, 0, src.size(), src.size());
    d.set(kCyanRed, 5);
    d.set(kMagentaGreen, -3);
    d.set(kYellowBlue, 250);
    m.ExecuteHSL(ns::Notification{kExecuteHSL, nullptr, d});
    // The three adjustments go to the bytes of a pixel in turn. Byte 2 is 14, and 14 + 250 = 264
    // stops at 255, while byte 1 goes from 7 to 4.
    const int add[3] = {5, -3, 250};
    for (std::size_t i = 0; i < src.size(); ++i) ASSERT_EQ(dst[i], std::clamp(src[i] + add[i % 3], 0, 255)) << i;
    EXPECT_EQ(dst[src.size()], 0xEE);
}

TEST_F(PictureTest, PicturesThatDoNotFitAreRefusedUntouched) {
    struct Row {
        const char* name;
        bool hsl;
        cf::Dictionary request;
    };
    // Three bytes a pixel decide the fit: 8 x 7 needs 168 bytes where dst has 144, and the
    // shortened counts lack just the last byte.
    const Row rows[] = {
        {"destination one byte short", false, pictures(4, 3, 8, 6, src.size(), dst.size() - 1)},
        {"source one byte short", false, pictures(4, 3, 8, 6, src.size() - 1, dst.size())},
        {"destination taller than its memory", false, pictures(4, 3, 8, 7, src.size(), dst.size())},
        {"zero width", false, pictures(0, 3, 8, 6, src.size(), dst.size())},
        {"colour balance into a short destination", true, pictures(4, 3, 0, 0, src.size(), src.size() - 1)},
        {"colour balance of a negative height", true, pictures(4, -3, 0, 0, src.size(), src.size())},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clearCalls();
        std::fill(dst.begin(), dst.end(), 0xEE);
        if (row.hsl) {
            row.request.set(kCyanRed, 9);
            m.ExecuteHSL(ns::Notification{kExecuteHSL, nullptr, row.request});
        } else {
            m.ResizeBitmap(ns::Notification{kResizeBitmap, nullptr, row.request});
        }
        // A refusal comes before the plug-in is called, so not even the part that would fit is
        // written.
        EXPECT_TRUE(std::all_of(dst.begin(), dst.end(), [](std::uint8_t b) { return b == 0xEE; }));
        EXPECT_TRUE(calls(row.hsl ? "HSL" : "ZOOM").empty());
    }
}

}  // namespace
