// Crop copies out of the preview and the one-pass page, the parameter bitmaps, and re-running a
// processing group over a stored bitmap without disturbing the chain around it.
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

#include "scan_module/chain/stage_filters.h"
#include "scan_module/jobs/crop_process_state.h"
#include "scan_module/testing/crop_process_test_support.h"

using namespace crop_testing;

namespace {

// Calls the crop copy, the parameter bitmaps and both group re-runs on a module whose fields are
// set by hand, with no scan running. The crop tests check sizes or pixels of the copy. The re-run
// test takes a snapshot through Slots once before the calls and again after each, and expects
// equal values.
class CropProcess : public BareModule {};

// What every stage slot holds, in the order of the saved record.
std::vector<std::uintptr_t> Slots(ScanInterface_5& m) {
    // Walks the same slot list as save and restore, so a slot added there is compared here too.
    // The scratch record only fills the second argument.
    std::vector<std::uintptr_t> out;
    SMStageState scratch;
    SMStageState::forEachSlot(m, scratch, [&](auto& slot, auto&, SMAdapterTerminate) {
        using T = std::decay_t<decltype(slot)>;
        // Handles and owned stages go in as addresses, the live-preview switch as its number. A
        // stage rebuilt at another address counts as a change even with equal contents.
        if constexpr (std::is_same_v<T, void*>)
            out.push_back(reinterpret_cast<std::uintptr_t>(slot));
        else if constexpr (std::is_same_v<T, std::int32_t>)
            out.push_back(static_cast<std::uintptr_t>(slot));
        else
            out.push_back(reinterpret_cast<std::uintptr_t>(slot.get()));
    });
    return out;
}

}  // namespace

TEST_F(CropProcess, CropLeftOfThePreviewKeepsItsWidth) {
    m.smBitmapRAW = Bitmap(20, 10);
    m.ActionMode = kSMActionPreview;
    ScanInfo r = Request();
    // The crop starts 5 pixels left of the preview and is 10 wide: its columns 0 to 4 have no
    // source pixel, and column 5 is preview column 0.
    r.CropItem[1]->ScanRect = {-5, 2, 10, 4};
    const auto copy = m.GetCropImageCopy2(r);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->width, 10);
    EXPECT_EQ(copy->height, 4);
    const smBITMAP_5& raw = *m.smBitmapRAW;
    for (int y = 0; y < 4; ++y)
        for (int x = 5; x < 10; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(copy->GetBitmapPointer()[y * copy->lineBytes + 3 * x + c],
                          raw.GetBitmapPointer()[(y + 2) * raw.lineBytes + 3 * (x - 5) + c])
                    << x << "," << y;
}

TEST_F(CropProcess, FilmCropAtPreviewResolution) {
    // A film area of 1 x 2 inches at 1200 base units, previewed at 300 dpi.
    MLDAbilityResolution resolutions[] = {{300, 300}};
    MLDAbilityArea film{0, 0, 1200, 2400, 0, 0, 0, 0, 48};
    MLDAbilityXp ability{};
    ability.OpticalResolution = 1200;
    ability.ResolutionCount = 1;
    ability.ResolutionList = resolutions;
    ability.TPU_RGB = &film;
    m.ScannerAbilityXp = &ability;
    m.smBitmapRAW = Bitmap(300, 600, 3, 16, 300);
    m.ActionMode = kSMActionScan;
    struct Case {
        double scale;
        std::int32_t w, h;
    };
    // The crop is 50 x 60 at 300 dpi. Scale 300 keeps that size; scale 600 halves it, as 50 * 300
    // / 600 = 25.
    for (const Case c : {Case{300, 50, 60}, Case{600, 25, 30}}) {
        m.ScaleResolution = c.scale;
        ScanInfo r = Request();
        r.InputSource = kSMSourceFilmNegative;
        r.CropItem[1]->Resolution = 300;
        r.CropItem[1]->RangeMode = 1;
        r.CropItem[1]->ScanRect = {30, 40, 50, 60};
        const auto copy = m.GetCropImageCopy2(r);
        ASSERT_TRUE(copy) << c.scale;
        EXPECT_EQ(copy->width, c.w) << c.scale;
        EXPECT_EQ(copy->height, c.h) << c.scale;
    }
    // The ability record and its lists are locals, so the module must not keep their address after
    // the test.
    m.ScannerAbilityXp = nullptr;
}

TEST_F(CropProcess, OnePassPageSurvivesItsParameterBitmaps) {
    const auto page = Bitmap(12, 9);
    const auto before = Pixels(*page);
    m.smBitmapOnePass = page;
    m.ActionMode = kSMActionScan;
    ScanInfo r = Request(2, 2);
    r.OnePass = 5;
    // The second pass works from the page the first one left, so a change made in place would show
    // in the pixels.
    for (int crop = 0; crop < 2; ++crop) {
        ASSERT_EQ(m.CreateParameterBitmaps(r), 0) << crop;
        ASSERT_TRUE(m.previewForSTAD);
        EXPECT_NE(m.previewForSTAD, page) << "worked on a duplicate";
        EXPECT_EQ(m.previewForSTAD->depth, 16);
        EXPECT_EQ(m.previewForSTAD->width, 12);
        EXPECT_EQ(m.smBitmapOnePass, page);
        EXPECT_EQ(Pixels(*page), before);
    }
}

TEST_F(CropProcess, SecondGroupRerunLeavesEveryStageSlot) {
    // A chain in the middle of its set-up: built-in stages and plug-in slots of every kind.
    ASSERT_EQ(gamma_16_initialize(m.gamma_16_work, 4, 3, 3, 2.2), 0);
    ASSERT_EQ(degamma_initialize(m.degamma_work, 4, 3, 3, 1.8), 0);
    ASSERT_TRUE(m.gamma_16_work && m.degamma_work);
    SmBlock tone = CreateGamma(kToneEntries, 65536, 0, 3, 1.5);
    ASSERT_EQ(tone_16_initialize(m.tone_16_work, std::move(tone), 4, 3, 3, 3), 0);
    ASSERT_EQ(histgram_initialize(m.histgram_work, Bitmap(4, 3), 1.0), 0);
    // The plug-in slots need only four different non-null addresses. The integers hold no stage,
    // so a re-run must set these handles aside without using them.
    int plugIns[4];
    m.TivaWork = &plugIns[0];
    m.ruzeWork = &plugIns[1];
    m.aggamma_work_scan = &plugIns[2];
    m.SIRWork = &plugIns[3];
    m.LivePreviewSwitch = 1;
    m.ScanGamma = 1.7;
    m.OutputBitDepth = 8;
    const auto slots = Slots(m);
    // Matches the length of the list in forEachSlot; a slot added there needs this number raised.
    ASSERT_EQ(slots.size(), 36u);

    std::shared_ptr<smBITMAP_5> image = Bitmap(4, 3, 3, 16);
    // Kept for its address only, because image lets go of this bitmap when the result replaces it.
    const smBITMAP_5* original = image.get();
    ScanInfo r = Request(2, 2);
    ASSERT_EQ(m.DoProcess2(&image, r, image), 0);
    EXPECT_NE(image.get(), original) << "the reference holds the processed bitmap";
    EXPECT_EQ(image->depth, 16);
    EXPECT_EQ(Slots(m), slots);
    EXPECT_EQ(m.ScanGamma, 1.7);
    EXPECT_EQ(m.OutputBitDepth, 8);

    // The first group's re-run puts its slots and depths back as well.
    m.InputBitDepth = 16;
    ASSERT_EQ(m.DoProcess1(&image, r), 0);
    EXPECT_EQ(Slots(m), slots);
    EXPECT_EQ(m.InputBitDepth, 16);
    // These slots still point at local integers; cleared so that nothing later takes them for live
    // stages.
    m.TivaWork = m.ruzeWork = m.aggamma_work_scan = m.SIRWork = nullptr;
    // Ended by the code that made them.
    gamma_16_terminate(m.gamma_16_work);
    degamma_terminate(m.degamma_work);
    tone_16_terminate(m.tone_16_work);
    histgram_terminate(m.histgram_work);
}
