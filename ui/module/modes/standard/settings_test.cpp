// The basic tab's default and last settings: the round trip through the window-state file, the
// missing keys, the model file's defaults for the whole tab and each source kind, the neutral
// tone curve of the full reset, and a window-state file written to hurt.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/cf/plist.h"
#include "ui/module/modes/standard/testing/standard_fixture.h"
#include "ui/module/views/thumbnail_info.h"

namespace {

using namespace uim::standard::testing;
namespace fs = std::filesystem;

// A model description file whose "StandardMode" dictionary is d.
std::string writeModel(const std::string& name, const cf::Dictionary& d) {
    // The name is part of the path, so models written under different names do not overwrite each
    // other.
    const std::string path = ::testing::TempDir() + "basic_settings_" + name + ".xml";
    cf::Dictionary root;
    root.set("StandardMode", d);
    EXPECT_TRUE(cf::writePlistFile(path, cf::Value(root)));
    return path;
}

cf::Dictionary switchOn() {
    cf::Dictionary d;
    d.set("DefaultValue", true);
    return d;
}

// The window-state file's way: written as a property list and read back.
cf::Dictionary throughTheFile(const cf::Dictionary& d) {
    // One fixed name serves every call. Each call overwrites the file and reads it back before
    // returning, so nothing may rely on its content afterwards.
    const std::string path = ::testing::TempDir() + "basic_settings_state.xml";
    std::string error;
    EXPECT_TRUE(cf::writePlistFile(path, cf::Value(d), &error)) << error;
    const auto back = cf::readPlistFile(path);
    // A failed read gives a null dictionary, because the EXPECT above reports a failed write but
    // does not stop the helper. The caller's comparison then fails instead of an empty result
    // being dereferenced.
    return back ? back->dictionary() : cf::Dictionary::null();
}

TEST(uim_basic_settings, TheStateComesBackEqualThroughTheWindowStateFile) {
    Tab first(scannerOf("1500"), allMenus(0, 0));
    ZEZ1800_StandardMode& m = *first.mode;
    first.show();
    // These values differ from the 0 defaults passed to allMenus, so a key lost on the way would
    // show up as a difference in the second tab.
    m.mImageSource = 3;
    m.mDestination = 1;
    m.mRotation = 2;
    m.mMirror = true;
    m.mZoomScan = true;
    m.mHasPreview = m.mHasNonThumPreview = true;
    // The size has to be non-zero: a zero preview data size makes HasPreview load as false, and
    // the two states would no longer match.
    m.mPreviewDataSize = {1275, 1755};
    m.mBookCorrectMsg = false;
    m.mToneSettingMsg = false;
    m.mUseCapsFilmSize = false;
    m.getTemplateCrop()->setColorMode(1);
    auto a = m.createCropWithView({10, 10, 100, 100});
    a->setInputRect_Pixel96({1000, 1000, 20000, 15000});
    a->setResolution(600);
    auto b = m.createCropWithView({150, 150, 100, 100});
    b->setInputRect_Pixel96({30000, 30000, 10000, 10000});
    b->setSelect(true);
    // The focus goes to the second crop, so the x of 30000 expected below shows that the focused
    // index was restored and not just the first crop picked.
    m.setFocus(b.get());
    b->setLineStyle(1);
    m.updatePreview();
    const cf::Dictionary saved = m.getLastSetting();
    ASSERT_TRUE(saved.contains("CropList"));
    EXPECT_FALSE(saved.contains("ThumbnailList")) << "no thumbnail view";
    // The member is set with true, yet the file holds a number. The next test loads ZoomScan 1 for
    // the same reason.
    EXPECT_EQ(saved.get("ZoomScan").kind(), cf::Kind::Integer);

    Tab second(scannerOf("1500"), allMenus(0, 0));
    second.mode->setLastSetting(throughTheFile(saved));
    // Comparing whole dictionaries covers every saved key, including those without an expectation
    // of their own below.
    EXPECT_EQ(second.mode->getLastSetting(), saved);

    EXPECT_EQ(second.mode->getCropList().size(), 2u);
    EXPECT_EQ(second.mode->getFocusCrop()->getInputRect_Pixel96().x, 30000);
    EXPECT_TRUE(second.mode->getCropList()[0]->isHidden()) << "hidden until the window shows them";
    EXPECT_EQ(second.mode->getTemplateCrop()->getColorMode(), 1);
}

TEST(uim_basic_settings, MissingKeysTakeTheirDefaults) {
    // The menu's default source is 1, so the 0 expected below comes from the missing ImageSource
    // key and not from the menu. A key that is present but out of range behaves differently and
    // keeps the 1, as the last test shows.
    Tab t(scannerOf("1500"), allMenus(1, 0));
    ZEZ1800_StandardMode& m = *t.mode;
    // Rotation and film size start away from their defaults, so the load has to write them even
    // though their keys are absent.
    m.mRotation = 3;
    m.mUseCapsFilmSize = false;
    cf::Dictionary d;
    d.set("Unknown", 1);
    m.setLastSetting(d);
    EXPECT_EQ(m.mImageSource, 0);
    EXPECT_EQ(m.mDestination, 0);
    EXPECT_EQ(m.getScanMode(), uim::modes::kScanPlaten);
    EXPECT_EQ(m.getRotation(), 0);
    EXPECT_TRUE(m.mUseCapsFilmSize) << "no FilmSizeAuto: 1";
    EXPECT_FALSE(m.getPlatenThumbnail()) << "no PlatenThumbnail: 0";
    EXPECT_FALSE(m.showBookCorrectMsg() || m.showLargePixelMsg() || m.showToneSettingDlgMsg());
    EXPECT_FALSE(m.getHasPreview() || m.getEnableThumbnailBtn());
    // FilmMode and ThumbnailMode stand for a missing FilmThumbnail; ZoomScan 1 is YES.
    cf::Dictionary film;
    film.set("FilmMode", true);
    film.set("ThumbnailMode", true);
    film.set("ZoomScan", 1);
    m.setLastSetting(film);
    EXPECT_EQ(m.getScanMode(), uim::modes::kScanFilmThumbnail);
    EXPECT_TRUE(m.getZoomScan());
    // ThumbnailMode is still true in this dictionary. An explicit FilmThumbnail wins over it, so
    // the mode drops from film thumbnails to plain film.
    film.set("FilmThumbnail", false);
    m.setLastSetting(film);
    EXPECT_EQ(m.getScanMode(), uim::modes::kScanFilm);
}

TEST(uim_basic_settings, TheDisplayDestinationTakesPixelsAnd150DpiInEveryReset) {
    Tab t(scannerOf("1500", {{"FAU", true}, {"ADF", true}}));
    ZEZ1800_StandardMode& m = *t.mode;
    cf::Dictionary d = allMenus(0, 1);
    m.setDefaultSettingFilePath(writeModel("display", d));
    // A null dictionary sends the reset to the model file set above, and destination 1 comes from
    // there. Other tests hand the dictionary over directly.
    m.setDefaultSetting(cf::Dictionary::null());
    EXPECT_EQ(m.mDestination, 1);
    EXPECT_EQ(m.getTemplateCrop()->getUnit(), 2);
    EXPECT_EQ(m.getTemplateCrop()->getResolution(), 150);
    m.setDefaultSettingAtPlaten();
    EXPECT_EQ(m.getTemplateCrop()->getUnit(), 2);
    EXPECT_EQ(m.getTemplateCrop()->getResolution(), 150);
    m.setDefaultSettingAtADF();
    EXPECT_EQ(m.getTemplateCrop()->getResolution(), 150);
    m.setDefaultSettingAtFilm();
    EXPECT_EQ(m.getTemplateCrop()->getUnit(), 2);
    // Film takes the pixel unit but not 150 dpi. 1200 and paper size 21 are the values
    // updateCropByImageSource writes for a film source on this generation.
    EXPECT_EQ(m.getTemplateCrop()->getResolution(), 1200);
    EXPECT_EQ(m.getTemplateCrop()->getPaperSize(), 21);
}

TEST(uim_basic_settings, TheCorrectionSwitchesLandInTheirRecords) {
    Tab t(scannerOf("1500"));
    ZEZ1800_StandardMode& m = *t.mode;
    cf::Dictionary d = allMenus(0, 0);
    d.set("ISBookCorrect", switchOn());
    d.set("ISRemoveDust", switchOn());
    d.set("ISAutoDocCorrect", switchOn());
    m.setDefaultSetting(d);
    // The fields run dust removal, FAU dust, fading, backlight, book, document. The platen record
    // therefore holds book 3 and document 1, and the film record below holds dust removal 3.
    EXPECT_EQ(m.mImgSrcSetting[0], (StdImgSrcSetting{0, 0, 0, 0, 3, 1}));
    EXPECT_EQ(m.mImgSrcSetting[1], (StdImgSrcSetting{3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(m.getTemplateCrop()->getBookCorrect(), 3);
    // The template stands on platen source 0 and takes record 0, so the dust removal kept in the
    // film record must not show up here.
    EXPECT_EQ(m.getTemplateCrop()->getRemoveDust(), 0);
    EXPECT_EQ(m.getTemplateCrop()->getAutoDocCorrect(), 1);
}

TEST(uim_basic_settings, TheFullResetWritesTheNeutralCurveAndNoDescreen) {
    Tab t(scannerOf("1500"));
    ZEZ1800_StandardMode& m = *t.mode;
    ZEZ1800_CropInfo& tpl = *m.getTemplateCrop();
    // The selections, one point count and the channel are all moved off their defaults, so the
    // reset has to restore each of them.
    ToneCurvePoints bent;
    bent.selectToneCurve = {2, 2, 2, 2};
    bent.setPointCount[1] = 0;
    tpl.setToneCurve(bent);
    tpl.setToneCurve_Channel(3);
    m.setDefaultSetting(allMenus(1, 0));
    EXPECT_EQ(tpl.getToneCurve(), ToneCurvePoints{});
    EXPECT_EQ(tpl.getToneCurve().setPointCount[0], 2);
    EXPECT_EQ(tpl.getToneCurve_Channel(), 0);
    EXPECT_EQ(tpl.getImageSourceForStandard(), 1);
    EXPECT_EQ(tpl.getDescreen(), 0) << "the full reset, kept so";
    EXPECT_EQ(tpl.getColorAdjust(), 4);
    // The platen reset reads the model file and descreens source 1.
    m.setDefaultSettingFilePath(writeModel("descreen", allMenus(1, 0)));
    // Same source, other path: the full reset above left descreen at 0 for source 1, while this
    // one sets it to 1. Code that merges the two resets would break one of these expectations.
    m.setDefaultSettingAtPlaten();
    EXPECT_EQ(tpl.getDescreen(), 1);
    EXPECT_EQ(tpl.getColorMode(), 3);
}

TEST(uim_basic_settings, WithoutAModelFileTheBuiltInDefaults) {
    Tab t(scannerOf("1500"));
    ZEZ1800_StandardMode& m = *t.mode;
    m.setDefaultUserLocaleUnits({0, 17, 3});
    // No test writes a model under this name, so the values expected below are those used when
    // there is nothing to read.
    m.setDefaultSettingFilePath(::testing::TempDir() + "no_such_model.xml");
    m.setDefaultSetting(cf::Dictionary::null());
    EXPECT_EQ(m.mImageSource, 0);
    EXPECT_EQ(m.mDestination, 0);
    EXPECT_EQ(m.getTemplateCrop()->getResolution(), 300);
    EXPECT_EQ(m.getTemplateCrop()->getUnit(), 0) << "the locale unit";
    EXPECT_EQ(m.mImgSrcSetting[0], StdImgSrcSetting{});
    // Colour mode 1 is planted so that the platen reset has to write it back to 3, the mode in the
    // table row of source 0.
    m.getTemplateCrop()->setColorMode(1);
    m.setDefaultSettingAtPlaten();
    EXPECT_EQ(m.getTemplateCrop()->getColorMode(), 3);
    EXPECT_EQ(m.getTemplateCrop()->getColorAdjust(), 2);
}

TEST(uim_basic_settings, TheFeederResetTakesTheColourItemOfTheGroup) {
    // Each triple is a gray feeder source, its colour partner one number below, and the crop
    // source code both share. Gray 11 gives colour 10 and code 6.
    for (const auto& [gray, colour, code] : {std::tuple{7, 6, 5}, std::tuple{9, 8, 5}, std::tuple{11, 10, 6}}) {
        SCOPED_TRACE(gray);
        Tab t(scannerOf("1500", {{"ADF", true}}));
        ZEZ1800_StandardMode& m = *t.mode;
        // This changes the crop and leaves mImageSource alone. The three different results can
        // therefore only come from the source held by the template.
        m.updateCropByImageSource(gray, *m.getTemplateCrop(), true, true);
        m.mADFDirection = 1;
        m.setDefaultSettingAtADF();
        EXPECT_EQ(m.mImageSource, colour);
        EXPECT_EQ(m.getTemplateCrop()->getImageSourceForStandard(), colour);
        EXPECT_EQ(m.getTemplateCrop()->getImageSource(), code);
        EXPECT_EQ(m.getTemplateCrop()->getColorMode(), 3);
        EXPECT_EQ(m.getADFDirection(), 0);
    }
}

// The dictionary of a crop with a part changed.
cf::Dictionary cropWith(const char* key, const cf::Value& value) {
    // The base is a complete, fresh crop, so the changed key is the only odd thing in the entry.
    cf::Dictionary d = ZEZ1800_CropInfo::init()->getDictionary();
    d.set(key, value);
    return d;
}

TEST(uim_basic_settings, AHostileWindowStateFileLoadsWithinItsLimits) {
    Tab t(scannerOf("1500"), allMenus(1, 0));
    ZEZ1800_StandardMode& m = *t.mode;
    t.show();
    cf::Dictionary d;
    d.set("Rotation", 7);
    d.set("ImageSource", 40);
    d.set("HasPreview", true);
    cf::Dictionary zero;
    zero.set("width", 0.0);
    zero.set("height", 0.0);
    d.set("PreviewDataSize", zero);
    cf::Dictionary bad;
    bad.set("width", -5.0);
    // NaN answers false to every ordered comparison, so a check written as "less than zero" would
    // let it through. It needs its own handling next to the negative width.
    bad.set("height", std::nan(""));
    d.set("VisiblePreviewSize", bad);
    cf::Array crops;
    cf::Dictionary ratio;
    ratio.set("width", 0.0);
    ratio.set("height", 0.0);
    // 500 rounds give 2000 entries, 500 of them not dictionaries. The expected count is exactly
    // the limit, so the loader stops there and does not throw the whole list away.
    for (int i = 0; i < 500; ++i) {
        crops.push_back(cropWith("Ratio", ratio));
        crops.push_back(cropWith("Resolution", 0));
        crops.push_back(cropWith("PaperSize", 40));
        crops.push_back(cf::Value("not a crop"));
    }
    d.set("CropList", crops);
    m.setLastSetting(d);
    EXPECT_EQ(m.getRotation(), 0);
    EXPECT_EQ(m.mImageSource, 1) << "the default's source stays";
    EXPECT_EQ(m.getCropList().size(), std::size_t(m.maxCropCount()));
    EXPECT_FALSE(m.getHasPreview()) << "a zero preview data size is no preview";
    EXPECT_EQ(m.getPreviewDataSize().width, 0);
    EXPECT_EQ(m.getPreviewView()->getVisiblePreviewSize_Pixel96().width, 0);
    // These two calls have no expectation. They run saving and refreshing over the crops that were
    // loaded from zero ratios, zero resolutions and unknown paper sizes.
    m.getLastSetting();
    m.setValueOfSelectedCrop(0);

    // Twenty thumbnails with one number between them.
    Tab u(scannerOf("1500", {{"PlatenThumbnail", true}}), allMenus(0, 0));
    ZEZ1800_StandardMode& n = *u.mode;
    u.show();
    n.mScanMode = uim::modes::kScanPlatenThumbnail;
    // A real thumbnail supplies a well-formed dictionary. It is removed again before the load, so
    // the list starts empty.
    const auto one = n.createEmptyThumbnailWithIndex(0);
    ASSERT_TRUE(one);
    cf::Dictionary entry = one->getDictionary();
    n.removeThumbnails();
    cf::Array thumbnails;
    // All twenty entries carry the same number. After the load the numbers must equal the
    // positions, so the loader has to count for itself and not trust the entries.
    for (int i = 0; i < 20; ++i) thumbnails.push_back(entry);
    cf::Dictionary e;
    e.set("PlatenThumbnail", true);
    e.set("ThumbnailList", thumbnails);
    n.setLastSetting(e);
    EXPECT_TRUE(n.isThumbnailMode());
    EXPECT_EQ(n.getThumbnailList().size(), std::size_t(ZEZ1800_BaseScanMode::kMaxThumbnails));
    EXPECT_EQ(n.mThumbnailCount, ZEZ1800_BaseScanMode::kMaxThumbnails) << "the thumbnails made, not the count given";
    for (std::size_t i = 0; i < n.getThumbnailList().size(); ++i)
        EXPECT_EQ(n.getThumbnailList()[i]->getNo(), std::int32_t(i));
}

}  // namespace
