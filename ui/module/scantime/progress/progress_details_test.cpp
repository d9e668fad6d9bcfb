// The scanning details: the settings values of the crop being scanned, the rows' layout, the
// remaining time and the crop copies of the request.
#include "ui/module/scantime/progress/testing/progress_fixture.h"

namespace {

using namespace progress_window;
using namespace progress_window::testing;
using R = SettingRow;

// Each test sets the window up with startWithList, sends a request with apply and then reads the
// fields back by row.
class uim_progress_details : public ProgressTest {
protected:
    // The details with the list, the module's texts and every display flag on.
    void startWithList(int layout, std::int32_t scanMode = 0, std::int32_t source = 1) {
        start(layout, true, true);
        // Mode, texts and flags come before apply, because the layout run by the request reads
        // them to choose and size the rows.
        w->setScanMode(scanMode);
        w->setImageSourceString("Platen", source);
        w->setColorModeString("Color", 3);
        std::array<bool, 11> flags;
        flags.fill(true);
        w->setScannerDispInfo(flags);
        w->setScannerDispInfoAutoFineDoc(true);
    }
    // Sends the crops together with the details flag; without details a scanning line would be
    // ignored.
    void apply(const cf::Dictionary& scan) {
        w->setInformationDataMainThreadMode(info(
            {{kMessageID, 1325}, {kProgressBar, true}, {kCancelButton, true}, {kDetailInfo, true}, {kScanInfo, scan}}));
    }
    std::string value(R row) { return w->rowValue(row)->stringValue(); }
};

cf::Dictionary crop(std::initializer_list<std::pair<const char*, cf::Value>> keys) {
    cf::Dictionary d;
    for (const auto& [k, v] : keys) d.set(k, v);
    return d;
}

// The colour setting sits one level down, inside the scan setting, while the copy gamma is on the
// top level of the request.
cf::Dictionary withSetting(cf::Dictionary scan, std::int32_t colorSetting, std::int32_t copyGamma) {
    cf::Dictionary setting;
    setting.set(scaninfo::kColorSetting, colorSetting);
    scan.set(scaninfo::kScanSetting, setting);
    scan.set(scaninfo::kCopyGamma, copyGamma);
    return scan;
}

// The first crop covers the level texts: 4 is high, 3 medium, 2 low, and the unknown 9 falls back
// to none. The second switches the document fix on.
TEST_F(uim_progress_details, TheCropsValuesAndTheDocumentFixHyphens) {
    startWithList(1);
    apply(request({}, {crop({{"Resolution", 300},
                             {"UnsharpMask", 1},
                             {"Descreen", 0},
                             {"ReduceDust", 4},
                             {"FadingCorrect", 3},
                             {"GrainCorrect", 2},
                             {"BacklightCorrect", 9},
                             {"RuZE", 4}}),
                       crop({{"Resolution", 600}, {"UnsharpMask", 1}, {"AUTOFINEDOCUMENT", 1}})}));
    int asked = 0;
    // Stands in for the module that supplies the image adjustment. It answers during the post: 2,
    // the photo text, for crop 0 and 3 for other crops.
    ns::NotificationCenter::defaultCenter().addObserver(
        this, kSetScanningInfoImageAdjustPost, nullptr, [&](const ns::Notification& n) {
            auto* target = static_cast<uim::ScanningImageAdjustTarget*>(const_cast<void*>(n.object));
            ++asked;
            target->setImageAdjustNum(target->getCropNow() == 0 ? 2 : 3);
        });
    // Crop numbers are used as slots directly, so 0 reads the first crop of the request.
    w->setScanningInfoMainThreadMode(0, 2, 1);
    EXPECT_EQ(w->scanningLine()->stringValue(), "Area 0 of 2");
    EXPECT_EQ(value(R::ImageSource), "Platen");
    EXPECT_EQ(value(R::ColorMode), "Color");
    EXPECT_EQ(value(R::Resolution), "300 dpi");
    EXPECT_EQ(value(R::Unsharp), "ON");
    EXPECT_EQ(value(R::Descreen), "OFF");
    EXPECT_EQ(value(R::ReduceDust), "High");
    EXPECT_EQ(value(R::Fading), "Medium");
    EXPECT_EQ(value(R::Grain), "Low");
    EXPECT_EQ(value(R::Backlight), "None");
    EXPECT_EQ(value(R::Gutter), "High");
    EXPECT_EQ(value(R::ImageAdjust), "Photo");
    EXPECT_EQ(value(R::AutoFineDoc), "OFF");
    w->setScanningInfoMainThreadMode(1, 2, 1);
    // The observer is asked for the second crop too, although the hyphen then replaces its answer.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(value(R::Resolution), "600 dpi");
    EXPECT_EQ(value(R::AutoFineDoc), "ON");
    EXPECT_EQ(value(R::ImageAdjust), "-");
    EXPECT_EQ(value(R::Unsharp), "-");
    // No crop there: the line changes, the values stay.
    w->setScanningInfoMainThreadMode(7, 9, 2);
    // The frame wording also shows that both numbers reach the line even when no slot matches.
    EXPECT_EQ(w->scanningLine()->stringValue(), "Frame 7 of 9");
    EXPECT_EQ(value(R::Resolution), "600 dpi");
}

TEST_F(uim_progress_details, WhichCropTheLineTakes) {
    struct Case {
        const char* name;
        std::int32_t scanMode, source;
        std::int16_t now, lineSource;
        std::string line, resolution;  // "" unchanged
    };
    // The two slots hold 100 and 200 dpi, so the resolution tells which one was read. The feeder
    // case passes crop 1, which would give 200, but mode 2 with source 5 turns it to slot 0 and
    // 100.
    const Case cases[] = {
        {"a page takes slot 1", 0, 1, 5, 3, "Page 5", "200 dpi"},
        {"the multi-scan feeder takes slot 0", 2, 5, 1, 1, "Area 1 of 2", "100 dpi"},
        {"outside the slots", 0, 1, 61, 1, "Area 61 of 2", ""},
        {"negative", 0, 1, -1, 2, "Frame -1 of 2", ""},
        {"another source", 0, 1, 1, 4, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh start for each case, so that an empty resolution means the line filled nothing,
        // not that an older value was left.
        startWithList(1, c.scanMode, c.source);
        apply(request({}, {crop({{"Resolution", 100}}), crop({{"Resolution", 200}})}));
        w->setScanningInfoMainThreadMode(c.now, 2, c.lineSource);
        EXPECT_EQ(w->scanningLine()->stringValue(), c.line);
        EXPECT_EQ(value(R::Resolution), c.resolution);
    }
    // A page scan of a single crop fills the line but no values.
    startWithList(1);
    // The only crop is in slot 0, while a page line asks for slot 1.
    apply(request({}, {crop({{"Resolution", 100}})}));
    w->setScanningInfoMainThreadMode(1, 1, 3);
    EXPECT_EQ(w->scanningLine()->stringValue(), "Page 1");
    EXPECT_EQ(value(R::Resolution), "");
}

TEST_F(uim_progress_details, AnEmptyCropListKeepsTheCopiesButTakesTheNewSettings) {
    startWithList(1);
    // Two crops with colour setting 1 and copy gamma 2; the next request differs in both numbers
    // and has no crops, so what is kept and what is replaced can be told apart.
    apply(withSetting(request({}, {crop({{"Resolution", 100}}), crop({{"Resolution", 200}})}), 1, 2));
    EXPECT_EQ(w->colorSettingValue(), 1);
    EXPECT_EQ(w->copyGammaValue(), 2);
    apply(withSetting(request({}, {}), 0, 1));
    EXPECT_EQ(w->crops().count(), 2);
    EXPECT_EQ(w->colorSettingValue(), 0);
    EXPECT_EQ(w->copyGammaValue(), 1);
    // A dictionary without a request resets both too.
    w->setInformationDataMainThreadMode(info({{kMessageID, 1325}}));
    EXPECT_EQ(w->copyGammaValue(), 0);
    EXPECT_EQ(w->crops().count(), 2);
}

TEST_F(uim_progress_details, TheRemainingTime) {
    start(1);
    w->setInformationDataMainThreadMode(info({{kMessageID, 1325}, {kDetailInfo, true}, {kRemainTimeInfo, true}}));
    // Taken before the first time is set, as the reference for the frame that later steps must
    // return to.
    const ui::Rect normal = w->remainingTime()->frame();
    // The processing text comes first and again after 61 minutes, so the way back to the normal
    // frame is checked twice, once into 0 and once into 5 minutes.
    const struct {
        std::int16_t minutes;
        std::string text;
        bool label;
    } steps[] = {
        {-1, tableText(kProcessImage), false}, {0, tableText(kScanOneMinute), true},  {5, "About 5 min.", true},
        {61, "Over an hour (61 min.)", true},  {-1, tableText(kProcessImage), false}, {5, "About 5 min.", true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.minutes);
        w->setEstimatedRemainingTimeMainThreadMode(s.minutes);
        EXPECT_EQ(w->remainingTime()->stringValue(), s.text);
        EXPECT_EQ(!w->remainingTimeLabel()->isHidden(), s.label);
        const ui::Rect f = w->remainingTime()->frame();
        // The processing text's frame is wider to the left; the right edge stays.
        EXPECT_EQ(f.origin.x + f.size.width, normal.origin.x + normal.size.width);
        if (s.label) {
            EXPECT_EQ(f, normal);
        } else {
            // Holds because the processing text is wider than the normal field; with a shorter
            // text both frames would be equal.
            EXPECT_GT(f.size.width, normal.size.width);
        }
    }
}

// The shown rows' tops in the newer layout's list, and how a wide label pushes them down.
TEST_F(uim_progress_details, RowsAreStackedAndAWideLabelTakesTwoLines) {
    startWithList(1, 1, 0);
    apply(request({}, {crop({{"Resolution", 100}})}));
    click(w->disclosureButton());
    // The unfolded height with one-line labels, compared below with the same list after one label
    // has wrapped.
    const double unfolded = frameHeight();
    EXPECT_EQ(w->rowLabel(R::ImageSource)->frame().origin.y, 13);
    EXPECT_EQ(w->rowLabel(R::ColorMode)->frame().origin.y, 37);
    // The value column starts 17 after the label column, which is 175 wide here.
    EXPECT_EQ(w->rowValue(R::Resolution)->frame().origin.x, 175 + 17);
    EXPECT_TRUE(w->rowLabel(R::AutoFineDoc)->isHidden());  // the advanced mode hides the document fix
    const double descreenTop = w->rowLabel(R::Descreen)->frame().origin.y;

    const std::string wide = "wide-labels";
    registerDataSource(wide, {{"\"Color Mode:\"", "\"The colour mode of the scan:\""}});
    // Chosen before the second start, so that the new window builds its labels from the longer
    // text.
    dsId = wide;
    startWithList(1, 1, 0);
    apply(request({}, {crop({{"Resolution", 100}})}));
    click(w->disclosureButton());
    EXPECT_EQ(w->rowLabel(R::ColorMode)->frame().size.height, 32);
    // The value stands beside the label's second line, one line of 16 below the row's top of 37.
    EXPECT_EQ(w->rowValue(R::ColorMode)->frame().origin.y, 37 + 16);
    // One wrapped label adds one line, 16, to every row below it, and the window grows by the same
    // amount.
    EXPECT_EQ(w->rowLabel(R::Descreen)->frame().origin.y, descreenTop + 16);
    EXPECT_EQ(frameHeight(), unfolded + 16);
}

TEST_F(uim_progress_details, AWideImageSourceTextMakesItsRowTaller) {
    startWithList(1, 1, 0);
    // Set again after startWithList but before the request, since the layout measures the text at
    // that moment.
    w->setImageSourceString("Document Feeder (Both Sides), reading the pages from the back", 5);
    apply(request({}, {crop({{"Resolution", 100}})}));
    EXPECT_EQ(w->rowValue(R::ImageSource)->frame().size.height, 32);
    // First top 13, plus 16 for the second line, plus the step of 24, gives 53 instead of 37.
    EXPECT_EQ(w->rowLabel(R::ColorMode)->frame().origin.y, 13 + 16 + 24);
    // Measured, then emptied until the next line fills it.
    EXPECT_EQ(value(R::ImageSource), "");
    EXPECT_EQ(w->imageSourceNumber(), 5);
}

TEST_F(uim_progress_details, TheMultiScanModeKeepsSourceFiveForLaterLines) {
    startWithList(1, 2, 1);
    apply(request({}, {crop({{"Resolution", 100}}), crop({{"Resolution", 200}})}));
    // The test set source 1; laying out the list in mode 2 changed it to 5 and the window kept
    // that.
    EXPECT_EQ(w->imageSourceNumber(), 5);
    w->setScanningInfoMainThreadMode(1, 2, 1);
    // Crop 1 would read 200 dpi from its own slot; the kept source 5 sends the line to slot 0.
    EXPECT_EQ(value(R::Resolution), "100 dpi");
}

}  // namespace
