// The window's decisions without views: the bar and Cancel rule table, the message-id reader, the
// settings rows' visibility table and the crop copies.
#include <gtest/gtest.h>

#include <limits>

#include "ui/module/scantime/progress/progress_rules.h"

namespace {

using namespace progress_window;

// Each row holds the six request keys and the expected outcome, covering both matching conditions
// and near misses that differ in one key.
TEST(uim_progress_rules, BarAndCancelByRequest) {
    struct Row {
        int baf, mfp, net, pp, raw, pdf;
        bool forced, cancel;
    };
    // Source 1 platen / 2 feeder / 3 film; 1 multifunction / 2 scanner only; 1 USB / 2 network.
    const Row rows[] = {
        {1, 1, 1, 1, 2, 2, true, false},  // platen, MFP, USB: bar shown, Cancel hidden
        {1, 1, 1, 1, 1, 2, true, false},  {1, 1, 1, 1, 2, 1, true, true},
        {1, 1, 1, 2, 2, 2, true, true},   {1, 1, 1, 2, 1, 1, true, true},
        {1, 1, 1, 3, 1, 1, false, false},                                   // no such pull-push
        {1, 1, 1, 1, 0, 1, false, false}, {1, 1, 2, 1, 2, 2, true, false},  // the same over the network
        {1, 1, 2, 2, 1, 2, true, true},   {2, 1, 1, 1, 2, 2, true, true},   // the feeder shows both
        {2, 1, 1, 1, 2, 1, false, false}, {2, 1, 2, 2, 1, 2, true, true},
        {2, 2, 1, 1, 1, 2, true, true},   {2, 2, 1, 1, 2, 2, false, false},
        {1, 2, 1, 1, 1, 2, true, true},                                    // scanner only on USB
        {1, 2, 1, 1, 2, 1, false, false}, {3, 1, 1, 2, 1, 0, true, true},  // film ignores the multi-page key
        {3, 2, 1, 1, 2, 0, false, false}, {3, 1, 2, 1, 1, 2, true, true},
        {1, 2, 2, 1, 1, 1, false, false},                                    // scanner only on the network: nothing
        {2, 2, 2, 1, 1, 2, false, false}, {0, 0, 0, 1, 1, 1, false, false},  // keys missing
    };
    for (const Row& r : rows) {
        // Names the failing row by its keys: the first one prints as "111 122".
        SCOPED_TRACE(::testing::Message() << r.baf << r.mfp << r.net << " " << r.pp << r.raw << r.pdf);
        // OnePass and InputSource stay 0, since the layout table does not read them.
        RequestKeys k;
        k.BAF = r.baf, k.MfpSfs = r.mfp, k.UsbNetwork = r.net, k.PULLPUSH = r.pp, k.RawJpeg = r.raw, k.MultiPDF = r.pdf;
        const ForcedBarAndCancel f = forcedBarAndCancel(k);
        EXPECT_EQ(f.forced, r.forced);
        // Without a forced bar, cancelShown only holds its default and carries no decision, so it
        // is compared just for forced rows.
        if (f.forced) {
            EXPECT_EQ(f.cancelShown, r.cancel);
        }
    }
}

// Mixes the value kinds on purpose: integers, texts, reals, a boolean and null. The text " 5"
// fails because std::from_chars does not skip leading blanks, and 2147483648 is one above the
// largest 32-bit value.
TEST(uim_progress_rules, MessageIdIsReadStrictly) {
    const std::pair<cf::Value, std::int32_t> cases[] = {
        {cf::Value(1325), 1325},
        {cf::Value(-1), -1},
        {cf::Value("1313"), 1313},
        {cf::Value("+12"), 12},
        {cf::Value("-7"), -7},
        {cf::Value("12abc"), 0},
        {cf::Value(""), 0},
        {cf::Value(" 5"), 0},
        {cf::Value("2147483648"), 0},
        {cf::Value(std::int64_t{1} << 40), 0},
        {cf::Value(106.9), 106},
        {cf::Value(1e300), 0},
        {cf::Value(std::numeric_limits<double>::quiet_NaN()), 0},
        {cf::Value(true), 0},
        {cf::Value(), 0},
    };
    // A refused value and a genuine id 0 look alike to the caller, so 0 is the expected result for
    // all refusals.
    for (const auto& [value, id] : cases) EXPECT_EQ(strictMessageId(value), id);
}

TEST(uim_progress_rules, SettingsRowsByModeSourceAndColour) {
    using R = SettingRow;
    // With every display flag on, a row missing from the result was hidden by the rule table and
    // not by its flag.
    DisplayFlags all;
    all.unsharp = all.descreen = all.reduceDust = all.lune = all.fading = all.grain = all.backlight = all.book =
        all.softLune = all.copyGamma = all.imageAdjust = all.autoFineDoc = true;
    // Adds the three rows that no rule hides, so an expectation lists only the optional ones and
    // mask({}) stands for exactly those three.
    const auto mask = [](std::initializer_list<R> list) {
        RowMask m = rowBit(R::ImageSource) | rowBit(R::ColorMode) | rowBit(R::Resolution);
        for (R r : list) m |= rowBit(r);
        return m;
    };
    struct Row {
        const char* name;
        std::int32_t scanMode, source, colorSetting, colorMode;
        bool v16, v17;
        RowMask shown;
    };
    // Colour mode 3 is the neutral choice here, as no rule tests for it. Tracing "black and white"
    // (mode 0, source 1): the colour rule hides eight rows, the basic platen rule both dust rows,
    // and "no feeder" copy gamma again, which leaves AutoFineDoc and Gutter.
    const Row rows[] = {
        {"basic platen colour", 0, 1, 0, 3, true, true,
         mask({R::AutoFineDoc, R::ImageAdjust, R::Unsharp, R::Descreen, R::ReduceDust, R::Fading, R::Grain,
               R::Backlight, R::Gutter})},
        {"basic film", 0, 4, 0, 3, true, true,
         mask({R::ImageAdjust, R::Unsharp, R::SoftDust, R::Dust, R::Fading, R::Grain, R::Backlight})},
        {"basic feeder", 0, 6, 0, 3, true, true,
         mask({R::AutoFineDoc, R::ImageAdjust, R::CopyGamma, R::Unsharp, R::Descreen, R::ReduceDust, R::Grain})},
        {"basic source 12", 0, 12, 0, 3, true, true,
         mask({R::AutoFineDoc, R::ImageAdjust, R::Unsharp, R::Descreen, R::ReduceDust, R::Fading, R::Grain,
               R::Backlight, R::Gutter})},
        {"advanced platen", 1, 0, 0, 3, true, true,
         mask({R::ImageAdjust, R::Unsharp, R::Descreen, R::ReduceDust, R::Fading, R::Grain, R::Backlight, R::Gutter})},
        {"advanced positive film", 1, 2, 0, 3, true, true,
         mask({R::ImageAdjust, R::Unsharp, R::SoftDust, R::Dust, R::Fading, R::Grain, R::Backlight})},
        {"advanced negative film", 1, 3, 0, 3, true, true,
         mask({R::ImageAdjust, R::Unsharp, R::SoftDust, R::Fading, R::Grain, R::Backlight})},
        {"advanced feeder", 1, 5, 0, 3, true, true,
         mask({R::ImageAdjust, R::CopyGamma, R::Unsharp, R::Descreen, R::ReduceDust, R::Grain})},
        {"multi-scan", 2, 1, 0, 3, true, true,
         mask({R::ImageAdjust, R::CopyGamma, R::Unsharp, R::Fading, R::Grain, R::Backlight})},
        {"colour matching", 0, 1, 1, 3, true, true,
         mask({R::Unsharp, R::Descreen, R::ReduceDust, R::Grain, R::Gutter})},
        {"no colour setting", 1, 5, 2, 3, true, true, mask({R::Unsharp, R::Descreen, R::ReduceDust, R::Grain})},
        {"automatic grey", 0, 1, 0, 1, true, true,
         mask({R::AutoFineDoc, R::ImageAdjust, R::Unsharp, R::Descreen, R::ReduceDust, R::Grain, R::Backlight,
               R::Gutter})},
        {"black and white", 0, 1, 0, 0, true, true, mask({R::AutoFineDoc, R::Gutter})},
        {"before 1700", 0, 1, 0, 3, true, false,
         mask({R::ImageAdjust, R::Unsharp, R::Descreen, R::ReduceDust, R::Fading, R::Grain, R::Backlight, R::Gutter})},
        {"before 1600", 0, 1, 0, 3, false, false,
         mask({R::Unsharp, R::Descreen, R::ReduceDust, R::Fading, R::Grain, R::Backlight, R::Gutter})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // RowInputs wants the colour setting and colour mode first, then scan mode and source, an
        // order unlike that of Row. All four are 32-bit integers, so a swap would compile without
        // complaint.
        RowInputs in{r.colorSetting, r.colorMode, r.scanMode, r.source, r.v16, r.v17, all};
        EXPECT_EQ(visibleSettingRows(in), r.shown);
    }
    // The multi-scan mode keeps number 5 for later lines; the display flags hide last.
    RowInputs multi{0, 3, 2, 1, true, true, all};
    // The mask is dropped here, because this call is only about the number written back into the
    // inputs.
    visibleSettingRows(multi);
    EXPECT_EQ(multi.imageSourceNum, 5);
    RowInputs off{0, 3, 0, 1, true, true, DisplayFlags{}};
    // With all flags off, only the three fixed rows are left, whatever the rules decide.
    EXPECT_EQ(visibleSettingRows(off), mask({}));
}

// Builds a request as the reader expects it: the colour setting sits in the nested scan setting,
// copy gamma directly in the request.
cf::Dictionary requestWithCrops(int crops, std::int32_t colorSetting, std::int32_t copyGamma) {
    cf::Dictionary d;
    cf::Dictionary setting;
    setting.set(scaninfo::kColorSetting, colorSetting);
    d.set(scaninfo::kScanSetting, setting);
    d.set(scaninfo::kCopyGamma, copyGamma);
    cf::Array items;
    for (int i = 0; i < crops; ++i) {
        cf::Dictionary crop;
        // Gives each crop its own resolution, 100 plus its position, so a test can tell which crop
        // ended up in which slot.
        crop.set(scaninfo::kResolution, 100 + i);
        items.push_back(crop);
    }
    // Set even for 0 crops, so that case is an empty list rather than a missing key.
    d.set(scaninfo::kCropItem, items);
    return d;
}

// One object goes through four requests, and each step relies on the copies the previous one left,
// so the calls cannot be reordered.
TEST(uim_progress_rules, CropCopiesKeepAtMost61AndSurviveAnEmptyList) {
    CropCopies copies;
    // Starts at -1, a value none of the requests carries, so an output that take failed to write
    // would show.
    std::int32_t colorSetting = -1, copyGamma = -1;
    copies.take(requestWithCrops(70, 1, 2), &colorSetting, &copyGamma);
    EXPECT_EQ(copies.count(), 61);
    // Stops the test if the slot is empty, before the next line dereferences it.
    ASSERT_TRUE(copies.at(60));
    // 100 + 60 = 160: the crops are taken from the front, and the last 9 of the 70 are dropped.
    EXPECT_EQ(copies.at(60)->Resolution, 160);
    EXPECT_EQ(copies.at(61), nullptr);
    EXPECT_EQ(copies.at(-1), nullptr);
    EXPECT_EQ(colorSetting, 1);
    EXPECT_EQ(copyGamma, 2);
    // No crops: the copies stay, the request's colour setting and copy gamma are taken.
    copies.take(requestWithCrops(0, 2, 1), &colorSetting, &copyGamma);
    EXPECT_EQ(copies.count(), 61);
    EXPECT_EQ(colorSetting, 2);
    EXPECT_EQ(copyGamma, 1);
    // Fewer crops replace every slot.
    copies.take(requestWithCrops(2, 0, 0), &colorSetting, &copyGamma);
    // Shows that slots 2 to 60 were emptied and not just the first two overwritten.
    EXPECT_EQ(copies.count(), 2);
    EXPECT_EQ(copies.at(1)->Resolution, 101);
    // No request at all reads as zeros.
    copies.take(cf::Dictionary::null(), &colorSetting, &copyGamma);
    EXPECT_EQ(colorSetting, 0);
    // A null request zeroes the outputs but leaves the two copies in place.
    EXPECT_EQ(copies.count(), 2);
}

TEST(uim_progress_rules, InformationKeysAndRequestKeys) {
    cf::Dictionary scan;
    scan.set(scaninfo::kBAF, 2);
    // Given as text to check that the request keys accept a number in a string, as the message id
    // does.
    scan.set(scaninfo::kPULLPUSH, "1");
    // The dictionary is built in a lambda called on the spot, which lets the result be const. Its
    // keys are written out, so a changed message-id constant makes this test fail.
    const Information in = readInformation([&] {
        cf::Dictionary d;
        d.set("MessageID", "1325");
        d.set("ProgressBar", true);
        d.set("ProgressTitle", "");
        d.set("PercentText", -1);
        d.set("ScanInfo", scan);
        return d;
    }());
    EXPECT_EQ(in.messageId, 1325);
    EXPECT_EQ(in.progressBar, true);
    // Tests presence, not value: the key was not given, so the optional must be empty rather than
    // hold false.
    EXPECT_FALSE(in.cancelButton);
    EXPECT_FALSE(in.progressTitle);  // empty: no title
    // A negative number is passed on unchanged; the reader applies no range of its own.
    EXPECT_EQ(in.percentText, -1);
    EXPECT_EQ(in.request.BAF, 2);
    EXPECT_EQ(in.request.PULLPUSH, 1);
    EXPECT_EQ(in.request.MfpSfs, 0);
    // A null dictionary leaves the id absent, whereas an unreadable id would be 0.
    EXPECT_FALSE(readInformation(cf::Dictionary::null()).messageId);
}

}  // namespace
