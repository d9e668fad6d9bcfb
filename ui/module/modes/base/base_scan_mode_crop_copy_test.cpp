// Copies between crops and the automatic tone rules.
#include <gtest/gtest.h>

#include <functional>

#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/mode_names.h"
#include "ui/module/modes/base/testing/base_mode_fixture.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/modes/base/testing/plain_mode.h"

using namespace uim::modes;
using namespace uim::modes::testing;

namespace {

// Differs from the default balance, so a crop that still holds it has not been reset.
constexpr ColorBalanceValues kTinted{5, 6, 7, 8};
constexpr std::int32_t kOwnThreshold = 33;  // the model's is 100

// Gives each test a 600 by 400 frame at resolution 300 whose colour balance and threshold both
// show whether a reset took place.
std::shared_ptr<ZEZ1800_CropInfo> tinted(std::int32_t autoTone) {
    auto crop = frame(600, 400, 300);
    crop->setAutoTone(autoTone);
    crop->setColorBalance(kTinted);
    crop->setThreshold(kOwnThreshold);
    return crop;
}

// Sets up scanner generation, preferences and preview together, since the tone rules depend on all
// three.
struct Mode {
    explicit Mode(const char* generation, bool alwaysAutoTone = true, std::int32_t colorSetting = 0) {
        mode.setScannerInfo(scannerOf(generation));
        pref->setAlwaysAutoTone(alwaysAutoTone);
        // The same setting goes to three colour modes, so a case does not hinge on which of them
        // its frame uses.
        for (std::int32_t colorMode : {0, 1, 3}) pref->setColorSetting(colorMode, colorSetting);
        mode.setPreferenceInfo(pref);
        // Without a preview updateAutoToneByCropViewUpdate returns at once, and the rows about
        // moved crops would test nothing.
        mode.mHasPreview = true;
    }
    // Kept beside the mode so that a test can change a preference after the mode has received it.
    std::shared_ptr<ZEZ1800_PreferenceInfo> pref = std::make_shared<ZEZ1800_PreferenceInfo>();
    uim::modes::testing::PlainScanMode mode;
};

}  // namespace

TEST(uim_crop_copy, CopyTakesTheSettingsAndTheSizesOnlyWhenAsked) {
    uim::modes::testing::PlainScanMode mode;
    // The three cases cover the condition for the output pixels: neither reason to copy, a nonzero
    // number alone, and the input size request alone.
    struct Case {
        std::int32_t outputNumber;
        bool withInput;
        bool outputCopied, inputCopied;
    } cases[] = {{0, false, false, false}, {3, false, true, false}, {0, true, true, true}};
    for (const Case& c : cases) {
        // Source and target are new in each round, so a size copied in one case cannot make the
        // next one pass.
        auto source = tinted(1);
        source->setOutputSize(c.outputNumber);
        source->setOutputSize_Pixel96({1234, 567});
        source->setInputRect_Pixel96({10, 20, 700, 800});
        source->setMagnification(150);
        source->setDestination(1);
        source->setRotation(2);
        source->setExposure(true);
        source->setPreviewStartPoint_Pixel96({3, 4});
        // The target starts with another size, resolution and frame than the source, so each value
        // checked below tells a copy from a value left alone.
        auto target = frame(100, 100, 600);
        target->setInputRect_Pixel96({1, 2, 30, 40});
        mode.copyCrop(*source, *target, c.withInput);
        // Number 0 without the input size must leave 100; both other cases bring 1234.
        EXPECT_EQ(target->getOutputSize_Pixel96().width, c.outputCopied ? 1234 : 100) << c.outputNumber << c.withInput;
        // Output number 3 alone does not bring the input size: the second case still expects 30.
        EXPECT_EQ(target->getInputRect_Pixel96().width, c.inputCopied ? 700 : 30);
        EXPECT_EQ(target->getInputRect_Pixel96().x, 1) << "the frame's position stays";
        EXPECT_EQ(target->getOutputSize(), c.outputNumber);
        EXPECT_EQ(target->getMagnification(), 150);
        EXPECT_EQ(target->getDestination(), 1);
        EXPECT_EQ(target->getResolution(), 300);
        EXPECT_EQ(target->getRotation(), 2);
        EXPECT_TRUE(target->isExposure());
        EXPECT_EQ(target->getColorBalance(), kTinted);
        EXPECT_EQ(target->getThreshold(), kOwnThreshold);
        EXPECT_EQ(target->getPreviewStartPoint_Pixel96().y, 4);
    }
}

TEST(uim_crop_copy, TheTemplateTakesAFrameAsAWholeAreaFrame) {
    uim::modes::testing::PlainScanMode mode;
    auto tmpl = mode.getTemplateCrop();
    // The preview size belongs to the template, and the frame copied later has an input of only
    // 300 by 400, so the source of the area is unmistakable.
    tmpl->setPreviewSize_Pixel96({5000, 7000});
    // These three values differ from the focused frame's or from a frame's usual state, so that
    // taking them over by mistake would show.
    tmpl->setOutputSize(4);
    tmpl->setFixesRatio(true);
    tmpl->setRotation(1);

    // Comes first in the list but has no focus. Picking it would give resolution 300 and tone 0
    // instead of 1200 and 1.
    auto plain = tinted(0);
    auto focused = tinted(1);
    focused->setInputRect_Pixel96({100, 200, 300, 400});
    focused->setMagnification(50);
    focused->setResolution(1200);
    focused->setOutputSize(9);
    focused->setRotation(3);
    focused->setFocus(true);
    mode.mCropList = {plain, focused};
    mode.copyCropFromFocusToTemplate();
    // The frame sat at 100, 200; a whole-area frame starts at the origin.
    EXPECT_EQ(tmpl->getInputRect_Pixel96().x, 0);
    EXPECT_EQ(tmpl->getInputRect_Pixel96().y, 0);
    EXPECT_EQ(tmpl->getInputRect_Pixel96().width, 5000);
    EXPECT_EQ(tmpl->getInputRect_Pixel96().height, 7000);
    EXPECT_EQ(tmpl->getRatio().width, 5000);
    EXPECT_EQ(tmpl->getOutputSize_Pixel96().width, 2500) << "the area at the magnification";
    EXPECT_EQ(tmpl->getOutputSize_Pixel96().height, 3500);
    EXPECT_EQ(tmpl->getResolution(), 1200);
    EXPECT_EQ(tmpl->getAutoTone(), 1);
    EXPECT_EQ(tmpl->getColorBalance(), kTinted);
    EXPECT_EQ(tmpl->getOutputSize(), 4) << "not taken: the number, the ratio flag, the rotation";
    EXPECT_TRUE(tmpl->isFixesRatio());
    EXPECT_EQ(tmpl->getRotation(), 1);

    // At 100 the output equals the area, which shows that the magnification is read anew on each
    // copy.
    focused->setMagnification(100);
    mode.copyCropFromFocusToTemplate();
    EXPECT_EQ(tmpl->getOutputSize_Pixel96().width, 5000);

    // Without a focus nothing changes.
    focused->setFocus(false);
    // A value the template has not seen yet: 75 would appear if the unfocused frame were still
    // copied.
    focused->setResolution(75);
    mode.copyCropFromFocusToTemplate();
    EXPECT_EQ(tmpl->getResolution(), 1200);

    // The multi-crop frame nearest the end of the list.
    auto first = tinted(0), last = tinted(0);
    // Both multi-crop frames carry a resolution as a mark, and the plain one goes behind them. The
    // search from the end must pass over it and stop at 222 before it reaches 111.
    first->setMultiCrop(true);
    first->setResolution(111);
    last->setMultiCrop(true);
    last->setResolution(222);
    mode.mCropList = {first, last, plain};
    mode.copyCropFromMultiToTemplate();
    EXPECT_EQ(tmpl->getResolution(), 222);
    // The remaining frame has resolution 300, so the 222 expected below shows that it was not used
    // as a substitute.
    mode.mCropList = {plain};
    mode.copyCropFromMultiToTemplate();
    EXPECT_EQ(tmpl->getResolution(), 222) << "no multi-crop frame";
}

// One row per rule and case: the resulting tone, whether the colour settings were reset, the
// threshold afterwards and whether the crop holds a base crop.
TEST(uim_crop_copy, AutomaticToneRules) {
    using Op = std::function<void(ZEZ1800_BaseScanMode&, ZEZ1800_CropInfo&)>;
    // The reset flag and the threshold together tell three outcomes apart: nothing reset (false,
    // 33), colours only (true, 33) and colours with threshold (true, 100). Tones are 0 for off, 1
    // for on and 5 for kept.
    struct Case {
        const char* what;
        const char* generation;
        bool alwaysAutoTone;
        std::int32_t colorSetting;
        std::int32_t autoToneBefore;
        bool exposure;
        // Rows differ in the method called and its arguments, so each carries its own call and the
        // loop below stays the same for all of them.
        Op op;
        std::int32_t autoTone;
        bool reset;
        std::int32_t threshold;
        bool base;
    };
    // A named null of the right type, for moves that offer no base crop.
    const ZEZ1800_CropInfo* none = nullptr;
    // The base offered to moved crops. Rows ending in tone off pass it too, and expect that the
    // crop does not take it.
    auto given = tinted(0);
    const Case cases[] = {
        {"moved, 1500: on even when the preferences disable it, nothing reset", "1500", false, 2, 0, false,
         [&](auto& m, auto& c) { m.updateAutoToneByCropViewUpdate(c, none); }, 1, false, kOwnThreshold, false},
        {"moved, older, always on: on and reset without the threshold", "1400", true, 0, 0, false,
         [&](auto& m, auto& c) { m.updateAutoToneByCropViewUpdate(c, none); }, 1, true, kOwnThreshold, false},
        {"moved, older, always off: 1 becomes kept with the given base", "1400", false, 0, 1, false,
         [&](auto& m, auto& c) { m.updateAutoToneByCropViewUpdate(c, given.get()); }, 5, false, kOwnThreshold, true},
        {"moved, older, always off, tone off: off", "1400", false, 0, 0, false,
         [&](auto& m, auto& c) { m.updateAutoToneByCropViewUpdate(c, given.get()); }, 0, false, kOwnThreshold, false},
        {"moved, older, manual exposure: off", "1400", true, 0, 1, true,
         [&](auto& m, auto& c) { m.updateAutoToneByCropViewUpdate(c, given.get()); }, 0, false, kOwnThreshold, false},
        {"moved, generation 1200, matching with profiles counts as enabled", "1200", true, 1, 0, false,
         [&](auto& m, auto& c) { m.updateAutoToneByCropViewUpdate(c, none); }, 1, true, kOwnThreshold, false},
        {"moved, generation 1400, matching with profiles is not enabled", "1400", true, 1, 1, false,
         [&](auto& m, auto& c) { m.updateAutoToneByCropViewUpdate(c, none); }, 0, false, kOwnThreshold, false},
        {"preview: on and reset with the threshold", "1500", true, 0, 0, false,
         [&](auto& m, auto& c) { m.updateAutoToneByPreviewUpdate(c); }, 1, true, 100, false},
        {"preview saving the tone: on, nothing reset", "1500", true, 0, 0, false,
         [&](auto& m, auto& c) { m.updateAutoToneByPreviewUpdate(c, true); }, 1, false, kOwnThreshold, false},
        {"preview, not enabled: off and reset", "1500", true, 2, 1, false,
         [&](auto& m, auto& c) { m.updateAutoToneByPreviewUpdate(c); }, 0, true, 100, false},
        {"preview, not enabled, saving: off, nothing reset", "1500", true, 2, 1, false,
         [&](auto& m, auto& c) { m.updateAutoToneByPreviewUpdate(c, true); }, 0, false, kOwnThreshold, false},
        {"preview, manual exposure: off, nothing reset", "1500", true, 0, 1, true,
         [&](auto& m, auto& c) { m.updateAutoToneByPreviewUpdate(c); }, 0, false, kOwnThreshold, false},
        {"colour mode: always applies", "1500", true, 0, 0, false,
         [&](auto& m, auto& c) { m.updateAutoToneByChangeColorMode(c); }, 1, true, 100, false},
        {"colour mode: does not apply", "1500", false, 0, 1, false,
         [&](auto& m, auto& c) { m.updateAutoToneByChangeColorMode(c); }, 0, true, 100, false},
        {"switch on", "1500", false, 0, 0, false,
         [&](auto& m, auto& c) { m.updateAutoToneByChangeAutoTone(1, c); }, 1, true, 100, false},
        {"switch off", "1500", false, 0, 1, false,
         [&](auto& m, auto& c) { m.updateAutoToneByChangeAutoTone(0, c); }, 0, false, kOwnThreshold, false},
        {"manual exposure on", "1500", true, 0, 1, true,
         [&](auto& m, auto& c) { m.updateAutoToneByChangeManualExposure(c); }, 0, false, kOwnThreshold, false},
        {"manual exposure off: restores the model's threshold", "1500", true, 0, 0, false,
         [&](auto& m, auto& c) { m.updateAutoToneByChangeManualExposure(c); }, 1, true, 100, false},
        {"manual exposure off, always off: unchanged", "1500", false, 0, 5, false,
         [&](auto& m, auto& c) { m.updateAutoToneByChangeManualExposure(c); }, 5, false, kOwnThreshold, false},
        {"all exposure off: keeps the threshold", "1500", true, 0, 0, false,
         [&](auto& m, auto& c) { m.updateAutoToneByChangeAllExposure(c, *tinted(0)); }, 1, true, kOwnThreshold, false},
        {"all exposure on", "1500", true, 0, 1, false,
         [&](auto& m, auto& c) {
             // The exposure flag is set on the source only, while the crop's own stays false, so
             // tone off can come only from the source.
             auto source = tinted(0);
             source->setExposure(true);
             m.updateAutoToneByChangeAllExposure(c, *source);
         },
         0, false, kOwnThreshold, false},
        {"zoom scan, older: kept with itself as base", "1400", false, 0, 1, false,
         [&](auto& m, auto& c) { m.updateAutoToneByZoomScan(c); }, 5, false, kOwnThreshold, true},
        {"zoom scan, 1500: unchanged", "1500", false, 0, 1, false,
         [&](auto& m, auto& c) { m.updateAutoToneByZoomScan(c); }, 1, false, kOwnThreshold, false},
        {"clear preview", "1500", true, 0, 1, false,
         [&](auto& m, auto& c) { m.updateAutoToneByClearPreview(c); }, 0, true, 100, false},
        {"calibration", "1400", true, 0, 5, false,
         [&](auto& m, auto& c) { m.updateAutoToneByCalibrationStart(c); }, 0, true, 100, false},
    };
    for (const Case& c : cases) {
        // Each row gets its own mode, because generation, switch and colour setting all vary
        // between rows.
        Mode m(c.generation, c.alwaysAutoTone, c.colorSetting);
        auto crop = tinted(c.autoToneBefore);
        // Set before the call, since the rules read the exposure flag from the crop when they run.
        crop->setExposure(c.exposure);
        c.op(m.mode, *crop);
        EXPECT_EQ(crop->getAutoTone(), c.autoTone) << c.what;
        // Compares two truth values, so a reset that should not have happened fails as surely as
        // one that is missing.
        EXPECT_EQ(crop->getColorBalance() == ColorBalanceValues{}, c.reset) << c.what;
        EXPECT_EQ(crop->getThreshold(), c.threshold) << c.what;
        // Only the tone 5 rows with a base to take, the move with one given and the older zoom
        // scan, expect true here.
        EXPECT_EQ(crop->getBaseCropOfDataPersistence() != nullptr, c.base) << c.what;
    }
}

TEST(uim_crop_copy, AKeptToneHoldsTheFirstBaseAndLosesItWhenTurnedOff) {
    // Setting 0 with the always switch off is the combination that leads to a kept tone: enabled,
    // but not forced on.
    Mode m("1400", false, 0);
    auto crop = tinted(1);
    auto first = tinted(0), second = tinted(0);
    // The resolutions mark the two bases, because the stored crop cannot be recognised by its
    // pointer.
    first->setResolution(111);
    second->setResolution(222);
    m.mode.updateAutoToneByCropViewUpdate(*crop, first.get());
    // The crop enters this second move with tone 5, which qualifies for keeping just as 1 did. It
    // already has a base, so the second one is ignored.
    m.mode.updateAutoToneByCropViewUpdate(*crop, second.get());
    EXPECT_EQ(crop->getAutoTone(), 5);
    ASSERT_TRUE(crop->getBaseCropOfDataPersistence());
    EXPECT_EQ(crop->getBaseCropOfDataPersistence()->getResolution(), 111);
    // The crop holds its own object rather than the one passed in. This also lets the zoom scan
    // name a crop as its own base without the crop owning itself.
    EXPECT_NE(crop->getBaseCropOfDataPersistence(), first) << "a copy";
    // Any tone other than kept removes the base, here by way of an explicit switch to off.
    m.mode.updateAutoToneByChangeAutoTone(0, *crop);
    EXPECT_EQ(crop->getBaseCropOfDataPersistence(), nullptr);

    // Without a preview a move changes nothing at all.
    m.mode.mHasPreview = false;
    // With a preview this tone and the offered base would lead to 5 and a stored base, so the
    // unchanged 1 shows the early return.
    crop->setAutoTone(1);
    m.mode.updateAutoToneByCropViewUpdate(*crop, first.get());
    EXPECT_EQ(crop->getAutoTone(), 1);
    EXPECT_EQ(crop->getBaseCropOfDataPersistence(), nullptr);
}

// Walks through the exposure flags first, then changes the colour setting and the switch one at a
// time.
TEST(uim_crop_copy, PreferenceToneForAnyValues) {
    Mode m("1500", true, 0);
    // The arguments after the colour mode are the own exposure flag, apply-to-all and the shared
    // flag. The first four checks pair each apply-to-all state with one flag set and the other
    // clear.
    EXPECT_EQ(m.mode.getAutoTone2_colorMode(3, false, false, true), 1) << "apply-to-all off: its flag does not count";
    EXPECT_EQ(m.mode.getAutoTone2_colorMode(3, true, false, false), 0);
    EXPECT_EQ(m.mode.getAutoTone2_colorMode(3, true, true, false), 1) << "apply-to-all on: only its flag counts";
    EXPECT_EQ(m.mode.getAutoTone2_colorMode(3, false, true, true), 0);
    // Both exposure flags are clear in the next check, so the setting of 1 alone must turn the
    // tone off.
    m.pref->setColorSetting(3, 1);
    EXPECT_EQ(m.mode.getAutoTone2_colorMode(3, false, false, false), 0);
    m.pref->setAlwaysAutoTone(false);
    // Puts the setting back to 0, leaving the always switch as the only reason for the last
    // result.
    m.pref->setColorSetting(3, 0);
    EXPECT_EQ(m.mode.getAutoTone2_colorMode(3, false, false, false), 0);
}

TEST(uim_crop_copy, ResetPutsTheColourSettingsBackToNeutral) {
    Mode m("1500");
    auto crop = tinted(1);
    // Each group of settings is moved away from its default first, or the checks after the reset
    // would pass without one.
    crop->setToneBC_Channel(2);
    crop->setToneBC({{1, 2, 3, 4}, {5, 6, 7, 8}});
    crop->setHistogram_Channel(3);
    // Starts from the default points and changes a single one, which is enough to show that the
    // whole group is replaced.
    HistogramPoints h;
    h.black.red = 40;
    crop->setHistogram(h);
    ToneCurvePoints t;
    t.selectToneCurve.green = 3;
    t.setPointCount[1] = 5;
    // Lies beyond the two points that a neutral curve uses; the loop below checks that index 4 is
    // cleared too, not just left uncounted.
    t.setPoint[1][4] = {9, 9};
    crop->setToneCurve_Channel(1);
    crop->setToneCurve(t);
    // The first reset leaves the threshold out, so 33 must survive it; the second one at the end
    // brings the model's 100.
    m.mode.updateCropByResetToneSetting(*crop, false);
    EXPECT_EQ(crop->getColorBalance(), ColorBalanceValues{});
    EXPECT_EQ(crop->getToneBC_Channel(), 0);
    EXPECT_EQ(crop->getToneBC(), ToneBCValues{});
    EXPECT_EQ(crop->getHistogram_Channel(), 0);
    // Neutral is black at 0, gray at 128 and white at 255, with one colour checked for each.
    EXPECT_EQ(crop->getHistogram().black.red, 0);
    EXPECT_EQ(crop->getHistogram().white.blue, 255);
    EXPECT_EQ(crop->getHistogram().gray.green, 128);
    EXPECT_EQ(crop->getToneCurve_Channel(), 0);
    const ToneCurvePoints& curve = crop->getToneCurve();
    // Only channel 1 was changed above, but every channel has to come out as the same neutral
    // curve with two points ending at 255, 255.
    for (int ch = 0; ch < kToneCurveChannels; ++ch) {
        EXPECT_EQ(curve.setPointCount[ch], 2);
        EXPECT_EQ(curve.setPoint[ch][1], (TagPoint{255, 255}));
        EXPECT_EQ(curve.squarePoint[ch][1], (TagPoint{145, 145}));
        EXPECT_EQ(curve.setPoint[ch][4], (TagPoint{0, 0}));
    }
    EXPECT_EQ(curve.selectToneCurve, ChannelValues{});
    EXPECT_EQ(crop->getThreshold(), kOwnThreshold);
    m.mode.updateCropByResetToneSetting(*crop, true);
    EXPECT_EQ(crop->getThreshold(), 100);
}

// Goes through the notification center instead of calling the handler, so the subscription of the
// mode is tested as well.
TEST(uim_crop_copy, OnlyTheSelectionTextOfACorrectionDialogRemakesTheImages) {
    Mode m("1500");
    auto& center = ns::NotificationCenter::defaultCenter();
    // Three posts that must be ignored, each stopping at a different check: a foreign text, a
    // number where text is expected, and no user info at all.
    center.post(kRemakeCropFromCorrectionDlgPost, nullptr, cf::Dictionary::fromEntries({{kModule, "somethingElse"}}));
    center.post(kRemakeCropFromCorrectionDlgPost, nullptr, cf::Dictionary::fromEntries({{kModule, 7}}));
    center.post(kRemakeCropFromCorrectionDlgPost, nullptr);
    EXPECT_TRUE(recordedCalls(m.mode).empty());
    // This post names a sender and the later one does not; the handler looks only at the user
    // info, so both count.
    center.post(kRemakeCropFromCorrectionDlgPost, &m,
                cf::Dictionary::fromEntries({{kModule, kUpdateImageSetSelectByPreview}}));
    // The same text now has to lead to the thumbnail update, since the scan mode is read when the
    // notification arrives.
    m.mode.mScanMode = kScanFilmThumbnail;
    center.post(kRemakeCropFromCorrectionDlgPost, nullptr,
                cf::Dictionary::fromEntries({{kModule, kUpdateImageSetSelectByPreview}}));
    // Exactly two calls in posting order, each with 1 for the true argument. A call caused by one
    // of the ignored posts would lengthen the list.
    EXPECT_EQ(recordedCalls(m.mode), (std::vector<std::string>{"updateImageSetSelectByPreview:1",
                                                               "updateImageSetSelectByThumbnailPreview:1"}));
}
