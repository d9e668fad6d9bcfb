// The advanced tab's defaults from the model description: the whole tab and the three source
// groups, the built-in values, entries without "DefaultValue", unusable defaults, and a file read
// afresh at each call.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/cf/plist.h"
#include "ui/module/advanced/testing/adv_fixture.h"
#include "ui/module/views/widgets/preview_widgets.h"

namespace {

using uim::adv::testing::AdvTab;
namespace fs = std::filesystem;

// QL_TEST_DIR is supplied by the build, so the fixtures are found whatever the working directory
// is.
const std::string kFixtures = std::string(QL_TEST_DIR) + "/testdata/models/";

// A model description of its own for one test: "ExtendMode" given as a dictionary.
struct ModelFile {
    std::string path;
    explicit ModelFile(const std::string& name) {
        // The process id in the directory name keeps test processes that run at the same time from
        // overwriting each other's files.
        const fs::path dir = fs::path(QL_BINARY_DIR) / ("adv-defaults-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        path = (dir / name).string();
    }
    // Removing a file that is already gone is no error for fs::remove, so a test may delete it
    // itself first.
    ~ModelFile() { fs::remove(path); }
    // Replaces the whole file, so keys from an earlier write don't survive. ASSERT_TRUE needs a
    // function returning void, and on failure it leaves only this function, not the test that
    // called it.
    void write(const cf::Dictionary& extendMode) const {
        cf::Dictionary root;
        root.set("ExtendMode", extendMode);
        ASSERT_TRUE(cf::writePlistFile(path, root));
    }
};

// Builds the shape defaultOf expects: entry(600) is {"DefaultValue": 600}.
cf::Dictionary entry(std::int64_t value) { return cf::Dictionary::fromEntries({{"DefaultValue", value}}); }

// Gives the tab what the defaults draw on: scanner info for the thumbnail flags and the threshold,
// a preview whose visible size can be checked, and the platen's resolution and rectangle. The
// extra entries override or add scanner values for one test.
struct Tab : AdvTab {
    explicit Tab(const std::string& generation = "1400", std::initializer_list<cf::Dictionary::Entry> extra = {})
        : AdvTab(generation) {
        mode->setScannerInfo(uim::modes::testing::scannerOf(generation, extra));
        mode->createPreviewAreaItem(std::make_shared<ZEZ1800_UI_PreviewFrame>());
        mode->setPlatenResolution(1200);
        mode->setPlatenRect_Pixel96({0, 0, 10200, 14040});
    }
    const ImgSrcSetting& platen() const { return mode->mImgSrcSetting[uim::adv::kRecordPlaten]; }
    const ImgSrcSetting& film() const { return mode->mImgSrcSetting[uim::adv::kRecordFilm]; }
    const ImgSrcSetting& feeder() const { return mode->mImgSrcSetting[uim::adv::kRecordFeeder]; }
    // Dereferences the template without a test, so one of the default calls must have created it,
    // or the tab must come with one.
    ZEZ1800_CropInfo& crop() const { return *mode->mTemplateCrop; }
};

TEST(adv_defaults, WithoutAModelDescriptionEveryKeyTakesItsBuiltInValue) {
    Tab t;
    // These flags are put out of their reset state first; otherwise the checks at the end would
    // pass even if setDefaultSetting left them alone.
    t.mode->mHasPreview = t.mode->mMultiCrop = true;
    t.mode->mToolMode = 2;
    t.mode->mLargePicMsg = false;
    // A null dictionary sends the call to the file, and with no description path set that gives
    // null again, so each key falls to its built-in value.
    t.mode->setDefaultSetting(cf::Dictionary::null());
    EXPECT_EQ(t.mode->mImageSource, 0);
    EXPECT_EQ(t.crop().getImageSource(), 0);
    EXPECT_EQ(t.crop().getPaperSize(), 0);
    EXPECT_EQ(t.crop().getColorMode(), 3);
    EXPECT_EQ(t.crop().getResolution(), 300);
    EXPECT_EQ(t.crop().getColorAdjust(), 1);
    EXPECT_EQ(t.crop().getCopyGamma(), 2);
    EXPECT_EQ(t.crop().getUnsharpMask(), 1);
    EXPECT_EQ(t.crop().getDescreen(), 0);
    EXPECT_EQ(t.crop().getMagnification(), 100);
    EXPECT_EQ(t.crop().getThreshold(), t.mode->getScannerInfo()->thresholdValue());
    // The expected size is asked from the tab itself, and the check that it is above 0 guards
    // against two empty sizes agreeing with each other.
    const SSizeDouble platen = t.mode->getPaperSizeWH_Pixel96(0);
    EXPECT_EQ(t.crop().getInputSize_Pixel96().width, platen.width);
    EXPECT_EQ(t.crop().getInputSize_Pixel96().height, platen.height);
    EXPECT_EQ(t.mode->getPreviewView()->getVisiblePreviewSize_Pixel96().width, platen.width);
    EXPECT_GT(platen.width, 0);
    EXPECT_EQ(t.platen().colorAdjust, 1);
    EXPECT_EQ(t.film().colorAdjust, 2);
    EXPECT_EQ(t.feeder().copyGamma, 2);
    // Set against the template's copyGamma of 2 above: the template gets every setting, the platen
    // record only its own.
    EXPECT_EQ(t.platen().copyGamma, 0);
    for (const ImgSrcSetting* r : {&t.platen(), &t.film(), &t.feeder()}) EXPECT_EQ(r->unsharpMask, 1);
    // The fixed fields.
    EXPECT_EQ(t.platen().resolution, 300);
    EXPECT_EQ(t.film().resolution, 1200);
    EXPECT_EQ(t.film().paperSize, 21);
    EXPECT_EQ(t.film().colorMode[1], 1);
    EXPECT_EQ(t.feeder().resolution, 300);
    EXPECT_EQ(t.feeder().paperSize, t.mode->mUserLocaleUnits.paperSize);
    // The working state as just built.
    EXPECT_FALSE(t.mode->mHasPreview || t.mode->mMultiCrop);
    EXPECT_EQ(t.mode->mToolMode, 0);
    EXPECT_EQ(t.mode->mSpoitMode, -1);
    EXPECT_TRUE(t.mode->mLargePicMsg);
}

TEST(adv_defaults, TheWholeTabAndTheGroupsFromOneDescription) {
    struct Row {
        const char* what;
        cf::Dictionary extendMode;
        // The resolutions are listed per target because they differ: only the template follows the
        // description in setDefaultSetting.
        std::int32_t source, paperSize, templateRes, platenRes, filmRes, feederRes, unsharp;
    };
    cf::Dictionary res600 = cf::Dictionary::fromEntries({{"OutputResolution", entry(600)}});
    // An empty dictionary is an entry that exists without a number, so it gives 0 and not the
    // built-in 1 that a missing key would give.
    cf::Dictionary noUnsharp = cf::Dictionary::fromEntries({{"ISUnsharpMask", cf::Dictionary()}});
    // Three ways to be unusable: source 9 has no record, paper 99 has no size, and the resolution
    // entry yields 0, which lies below the minimum of 25.
    cf::Dictionary bad = cf::Dictionary::fromEntries(
        {{"ImageSource", entry(9)}, {"PaperSize", entry(99)}, {"OutputResolution", cf::Dictionary()}});
    // Both values are usable and must come through unchanged; the feeder record's resolution still
    // stays at 300.
    cf::Dictionary feeder = cf::Dictionary::fromEntries({{"ImageSource", entry(5)}, {"PaperSize", entry(10)}});
    const std::vector<Row> rows = {
        {"resolution 600", res600, 0, 0, 600, 300, 1200, 300, 1},
        {"unsharp without DefaultValue", noUnsharp, 0, 0, 300, 300, 1200, 300, 0},
        // Unusable defaults: the built-in values.
        {"source 9, paper 99, no resolution default", bad, 0, 0, 300, 300, 1200, 300, 1},
        {"feeder source", feeder, 5, 10, 300, 300, 1200, 300, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Tab t;
        // The dictionary is handed over directly, so no file is involved in these rows.
        t.mode->setDefaultSetting(row.extendMode);
        EXPECT_EQ(t.mode->mImageSource, row.source);
        EXPECT_EQ(t.crop().getImageSource(), row.source);
        EXPECT_EQ(t.crop().getPaperSize(), row.paperSize);
        EXPECT_EQ(t.crop().getResolution(), row.templateRes);
        EXPECT_EQ(t.platen().resolution, row.platenRes);
        EXPECT_EQ(t.film().resolution, row.filmRes);
        EXPECT_EQ(t.feeder().resolution, row.feederRes);
        for (const ImgSrcSetting* r : {&t.platen(), &t.film(), &t.feeder()}) EXPECT_EQ(r->unsharpMask, row.unsharp);
        EXPECT_EQ(t.crop().getUnsharpMask(), row.unsharp);
        const SSizeDouble size = t.crop().getInputSize_Pixel96();
        // Checked for each row, since an unusable paper size must not leave the template with an
        // empty frame.
        EXPECT_GT(size.width, 0);
        EXPECT_GT(size.height, 0);
        EXPECT_EQ(t.mode->mScanMode, 0);
    }
    // The feeder group from the file: its resolution is the description's.
    ModelFile file("res600.xml");
    file.write(res600);
    Tab t;
    t.mode->setDefaultSettingFilePath(file.path);
    // Null makes the call read the file just set. The feeder record stays at 300 at this point,
    // which makes the change to 600 further down visible.
    t.mode->setDefaultSetting(cf::Dictionary::null());
    EXPECT_EQ(t.feeder().resolution, 300);
    // setDefaultSettingAtADF takes its source from the template, so the feeder code is placed
    // there first.
    t.mode->mTemplateCrop->setImageSource(5);
    // A value other than 0, so that the reset to 0 shows.
    t.mode->mADFDirection = 1;
    t.mode->setDefaultSettingAtADF();
    EXPECT_EQ(t.feeder().resolution, 600);
    EXPECT_EQ(t.crop().getResolution(), 600);
    EXPECT_EQ(t.mode->mImageSource, 5);
    EXPECT_EQ(t.mode->mADFDirection, 0);
    t.mode->setDefaultSettingAtPlaten();
    EXPECT_EQ(t.platen().resolution, 300);
    // The platen record is fixed at 300, yet the template takes 600 from the same file.
    EXPECT_EQ(t.crop().getResolution(), 600);
    EXPECT_EQ(t.mode->mImageSource, 0);
}

TEST(adv_defaults, AFeederDefaultKeepsTheScanModeOfThePlatenThumbnailFlag) {
    for (const bool thumbnail : {false, true}) {
        SCOPED_TRACE(thumbnail);
        // The flag is fed through the scanner info, which is where setDefaultSetting looks for it;
        // the description given below has no say in the scan mode.
        Tab t("1500", {{"PlatenDefaultThumb", thumbnail}});
        const cf::Dictionary d = cf::Dictionary::fromEntries(
            {{"ImageSource", entry(5)},
             {"PaperSize", entry(10)},
             {"OutputResolution", entry(400)},
             {"ISImageAdjustment", cf::Dictionary::fromEntries({{"Platen", entry(3)}, {"Film", entry(4)}})}});
        t.mode->setDefaultSetting(d);
        EXPECT_EQ(t.mode->mImageSource, 5);
        EXPECT_EQ(t.mode->mScanMode, thumbnail ? 1 : 0);
        EXPECT_EQ(t.crop().getPaperSize(), 10);
        EXPECT_EQ(t.crop().getResolution(), 400);
        // The source is the feeder, but setDefaultSetting gives the template the platen's colour
        // adjustment, 3. The film's 4 goes only to the film record, and the feeder record stays at
        // 0.
        EXPECT_EQ(t.crop().getColorAdjust(), 3);
        EXPECT_EQ(t.film().colorAdjust, 4);
        EXPECT_EQ(t.feeder().colorAdjust, 0);
    }
}

TEST(adv_defaults, TheFilmGroupTurnsMonochromeKindsIntoColourOnes) {
    struct Row {
        std::int32_t source;
        bool reset;
        // Expected mode of the template, not of the film record: 1 where a monochrome kind is
        // kept, 3 elsewhere.
        std::int32_t expectedSource, colorMode;
    };
    // The rows cover both monochrome kinds with and without the reset, and a colour kind that the
    // reset must leave alone: 2 stays 2.
    for (const Row& row :
         std::vector<Row>{{3, true, 1, 3}, {4, true, 2, 3}, {4, false, 4, 1}, {3, false, 3, 1}, {2, true, 2, 3}}) {
        SCOPED_TRACE(std::to_string(row.source) + (row.reset ? " reset" : ""));
        Tab t;
        // An empty dictionary is not null, so the built-in values apply without a look at any
        // file.
        t.mode->setDefaultSetting(cf::Dictionary());
        t.mode->mTemplateCrop->setImageSource(row.source);
        // Starts as true because the film call can only clear it; the last argument then decides
        // whether it survives.
        t.mode->mHighQualityMode = true;
        t.mode->mUseCapsFilmSize = false;
        t.mode->setDefaultSettingAtFilmWithResetColorFilm(row.reset, row.reset);
        EXPECT_EQ(t.mode->mImageSource, row.expectedSource);
        EXPECT_EQ(t.crop().getImageSource(), row.expectedSource);
        EXPECT_EQ(t.crop().getColorMode(), row.colorMode);
        EXPECT_EQ(t.crop().getResolution(), 1200);
        // Holds in every row, even where the template is at mode 1, because the record keeps its
        // colour entry apart from the monochrome one.
        EXPECT_EQ(t.film().colorMode[0], 3);
        EXPECT_EQ(t.mode->mHighQualityMode, !row.reset);
        EXPECT_TRUE(t.mode->mUseCapsFilmSize);
    }
}

TEST(adv_defaults, TheGroupsEmptyTheFramesAndReadTheFileAfreshEachTime) {
    ModelFile file("changing.xml");
    file.write(cf::Dictionary::fromEntries({{"ColorMode", entry(1)}}));
    Tab t;
    t.mode->setDefaultSettingFilePath(file.path);
    t.mode->setDefaultSetting(cf::Dictionary::null());
    EXPECT_EQ(t.platen().colorMode[0], 1);
    // One frame is enough to show that the group call empties the list.
    t.mode->mCropList.push_back(std::make_shared<ZEZ1800_CropInfo>());
    // The same path with other contents, and the path is not set again: the new values can only
    // appear if the file is read anew.
    file.write(cf::Dictionary::fromEntries({{"ColorMode", entry(0)}, {"ISDescreen", entry(1)}}));
    t.mode->setDefaultSettingAtPlaten();
    EXPECT_TRUE(t.mode->mCropList.empty());
    EXPECT_EQ(t.platen().colorMode[0], 0);
    EXPECT_EQ(t.crop().getColorMode(), 0);
    EXPECT_EQ(t.crop().getDescreen(), 1);
    // A file gone: the built-in values.
    fs::remove(file.path);
    // The read now yields null, so ColorMode returns to 3 instead of keeping the 0 from the call
    // before.
    t.mode->setDefaultSettingAtPlaten();
    EXPECT_EQ(t.platen().colorMode[0], 3);
}

TEST(adv_defaults, TheFixturesDefaults) {
    struct Row {
        const char* fixture;
        std::int32_t source, paperSize, resolution, unsharp, colorAdjust;
    };
    for (const Row& row : std::vector<Row>{{"bad_values.xml", 0, 0, 300, 1, 1},
                                           {"no_default_value.xml", 0, 0, 300, 0, 1},
                                           {"paper_array.xml", 0, 10, 600, 1, 3},
                                           {"missing_keys.xml", 0, 0, 300, 1, 1}}) {
        SCOPED_TRACE(row.fixture);
        Tab t;
        // Goes through the file path and the null dictionary, so reading the property list is
        // tested together with the choice of defaults.
        t.mode->setDefaultSettingFilePath(kFixtures + row.fixture);
        t.mode->setDefaultSetting(cf::Dictionary::null());
        EXPECT_EQ(t.mode->mImageSource, row.source);
        EXPECT_EQ(t.crop().getPaperSize(), row.paperSize);
        EXPECT_EQ(t.crop().getResolution(), row.resolution);
        EXPECT_EQ(t.crop().getUnsharpMask(), row.unsharp);
        EXPECT_EQ(t.crop().getColorAdjust(), row.colorAdjust);
    }
}

}  // namespace
