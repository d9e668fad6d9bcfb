// The favourite: what a new one writes, what a sparse entry gives (zeros for plain keys, the
// defaults for optional ones), the temporary folder handed to the preferences, the kept crops
// and stored entries with wrong kinds and counts beyond the slots.
#include "ui/module/models/favorite_setting.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cf/plist.h"
#include "ui/module/models/preference_info.h"

namespace {

// EXPECT is used because ASSERT returns from the function without a value and so needs a void one.
// An unreadable fixture is therefore reported here, and the test runs on with an empty dictionary
// instead of dereferencing nothing.
cf::Dictionary fixture(const std::string& name) {
    auto v = cf::readPlistFile(std::string(QL_TEST_DIR) + "/testdata/" + name);
    EXPECT_TRUE(v.has_value()) << name;
    return v ? v->dictionary() : cf::Dictionary();
}

// For the tone keys that hold an array with one number per channel; i is the channel.
std::int64_t at(const cf::Dictionary& d, const char* key, std::size_t i) { return d.get(key).array().at(i).intValue(); }

TEST(uim_records_favorite, NewFavoriteWritesItsDefaults) {
    const cf::Dictionary d = ZEZ1800_FavoriteSetting().getDictionary();
    // The fallback "?" tells an absent key from an empty one: only a key that is present and empty
    // gives "".
    EXPECT_EQ(d.get("Name").stringValue("?"), "");
    // Unset optional parts must be left out altogether, not written as empty values.
    for (const char* key : {"OutputSizeName", "ReferenceCrop", "AllExposureBaseCrop", "DialogState"})
        EXPECT_FALSE(d.contains(key)) << key;
    EXPECT_EQ(d.get("ExposureValue").intValue(), 100);
    EXPECT_EQ(d.get("Threshold").intValue(), 72);
    EXPECT_EQ(d.get("LampTime").intValue(), 12);
    EXPECT_EQ(d.get("AutoMode_ADFSize1").intValue(), 33);
    EXPECT_EQ(d.get("AutoMode_ADFSize2").intValue(), 33);
    for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_EQ(at(d, "MidPoint", c), 128);
        EXPECT_EQ(at(d, "SetPointCount", c), 2);
        const cf::Array slots = d.get("UserSetPoint").array().at(c).array();
        // All 15 slots are written although the count is 2. ASSERT stops the test here, because
        // the lines below index up to slot 14.
        ASSERT_EQ(slots.size(), 15u);
        EXPECT_EQ(slots.at(1).dictionary().get("pointH").intValue(), 255);
        EXPECT_EQ(slots.at(1).dictionary().get("pointV").intValue(), 255);
        // Slots from 2 on are beyond the count and must be zero, so that no stale points reach the
        // file.
        for (std::size_t s = 2; s < 15; ++s) EXPECT_EQ(slots.at(s).dictionary().get("pointH").intValue(), 0);
        EXPECT_EQ(d.get("SquarePoint").array().at(c).array().at(1).dictionary().get("pointV").intValue(), 145);
    }
    EXPECT_TRUE(d.get("MessageChangeTab").boolValue());
}

TEST(uim_records_favorite, IndexAndNameOnlyMixZerosAndKeptDefaults) {
    const ZEZ1800_FavoriteSetting f(fixture("favorite_index_name.plist"));
    EXPECT_EQ(f.getIndex(), 2);
    EXPECT_EQ(f.getName(), std::optional<std::string>("Slides"));
    // These keys are read plainly, so their absence gives 0 or false even where a new favourite
    // has 100, 72, 12 or true.
    EXPECT_EQ(f.getExposureValue(), 0);
    EXPECT_EQ(f.getThreshold(), 0);
    EXPECT_EQ(f.getLampTime(), 0);
    EXPECT_EQ(f.getFilmThumbnailSize(), 0);
    EXPECT_EQ(f.getUnit(), 0);
    EXPECT_FALSE(f.getToneBC_OpenState());
    EXPECT_FALSE(f.getADFOutput());
    EXPECT_EQ(f.getHistogram().mid, (ChannelValues{0, 0, 0, 0}));
    EXPECT_EQ(f.getToneCurve().setPointCount[0], 0);
    // These keys are optional, so the defaults survive. The platen size stays 1 while the film
    // size above fell to 0.
    EXPECT_EQ(f.getAutoMode_ADFSize(), 33);
    EXPECT_EQ(f.getAutoMode_ADFSize_TwoSide(), 33);
    EXPECT_EQ(f.getPlatenThumbnailSize(), 1);
    const bool flags[] = {f.getShowBookCorrectMessage(),   f.getShowClearThumbnailMessage(),
                          f.getShow100MBOverScanMessage(), f.getShow48or16BitScanMessage(),
                          f.getShowSaveFavoriteMessage(),  f.getShowSaveToneSettingMessage(),
                          f.getShowChangeTabMessage()};
    for (bool b : flags) EXPECT_TRUE(b);
    // The three texts come back as empty strings, not as none, whereas the crop below has no
    // object at all.
    EXPECT_EQ(f.getTempPath(), std::optional<std::string>(""));
    EXPECT_EQ(f.getSoundPath(), std::optional<std::string>(""));
    EXPECT_EQ(f.getToneSettingName(), std::optional<std::string>(""));
    EXPECT_FALSE(f.getBaseCropOfDataPersistence());
}

TEST(uim_records_favorite, TemporaryFolderGoesToThePreferences) {
    ZEZ1800_FavoriteSetting f(1, "x");
    f.setTempPath("/x");
    EXPECT_EQ(f.getTempPath(), std::optional<std::string>("/x"));
    ZEZ1800_PreferenceInfo p;
    p.setTempPath("/current/");
    // The folder replaces the current one, and the closing "/" is added by the preferences, not by
    // the favourite.
    p.setDataFromFavorite(f);
    EXPECT_EQ(p.getTempPath(), std::optional<std::string>("/x/"));

    // A favourite that never had a folder, whether made here or read from its entry, keeps the
    // preferences' folder instead of naming "/".
    ZEZ1800_PreferenceInfo q;
    q.setTempPath("/current/");
    q.setDataFromFavorite(ZEZ1800_FavoriteSetting());
    EXPECT_EQ(q.getTempPath(), std::optional<std::string>("/current/"));
    q.setDataFromFavorite(ZEZ1800_FavoriteSetting(fixture("favorite_index_name.plist")));
    EXPECT_EQ(q.getTempPath(), std::optional<std::string>("/current/"));
}

TEST(uim_records_favorite, PreferencePartGoesToTheGroupOfItsColourMode) {
    const ZEZ1800_FavoriteSetting f(fixture("favorite_no_name.plist"));
    ZEZ1800_PreferenceInfo p;
    // Sets up values that the import must leave alone, so that the checks below can tell a
    // targeted update from a full overwrite.
    p.setColorSetting(3, 1);
    p.setMusicPath("/music.aiff");
    p.setDataFromFavorite(f);
    EXPECT_EQ(p.getColorSetting(1), 2);
    EXPECT_EQ(p.getColorSetting(3), 1);
    EXPECT_EQ(p.getLampTime(), 8);
    EXPECT_EQ(p.getTempPath(), std::optional<std::string>("/x/"));
    EXPECT_EQ(p.getMusicPath(), std::optional<std::string>("/music.aiff"));
    EXPECT_EQ(p.getPrevStart(), 0);
}

TEST(uim_records_favorite, ReferenceCropRoundTripsUnderTheCropForm) {
    const ZEZ1800_FavoriteSetting f(fixture("favorite_reference_crop.plist"));
    ASSERT_TRUE(f.getBaseCropOfDataPersistence());
    EXPECT_FALSE(f.getBaseCropOfApplyToneValueToAll());
    const cf::Dictionary d = f.getDictionary();
    ASSERT_TRUE(d.contains("ReferenceCrop"));
    const ZEZ1800_FavoriteSetting back(d);
    ASSERT_TRUE(back.getBaseCropOfDataPersistence());
    // Compares the handles: the second favourite must own a crop of its own. The next line then
    // compares the contents.
    EXPECT_NE(back.getBaseCropOfDataPersistence(), f.getBaseCropOfDataPersistence());
    EXPECT_EQ(back.getBaseCropOfDataPersistence()->getDictionary(), f.getBaseCropOfDataPersistence()->getDictionary());
    // Covers the whole entry, so a key that is written but not read back fails here too.
    EXPECT_EQ(back.getDictionary(), d);

    ZEZ1800_FavoriteSetting g;
    ZEZ1800_CropInfo crop;
    crop.setThreshold(99);
    g.setBaseCropOfApplyToneValueToAll(&crop);
    // A null crop after a real one must not drop it; the threshold of 99 is still there
    // afterwards.
    g.setBaseCropOfApplyToneValueToAll(nullptr);
    ASSERT_TRUE(g.getBaseCropOfApplyToneValueToAll());
    EXPECT_EQ(g.getBaseCropOfApplyToneValueToAll()->getThreshold(), 99);
    // The temporary favourite lives until the end of the full expression, which keeps its crop
    // alive for the comparison.
    EXPECT_EQ(ZEZ1800_FavoriteSetting(g.getDictionary()).getBaseCropOfApplyToneValueToAll()->getDictionary(),
              g.getBaseCropOfApplyToneValueToAll()->getDictionary());
}

TEST(uim_records_favorite, StoredEntryWithoutNameAndWithWildCounts) {
    const ZEZ1800_FavoriteSetting f(fixture("favorite_no_name.plist"));
    EXPECT_FALSE(f.getName());
    EXPECT_EQ(f.getIndex(), 4);
    EXPECT_EQ(f.getDictionary().get("Name").stringValue("?"), "");
    const ToneCurvePoints& c = f.getToneCurve();
    // Counts end at the slot limit or at 0, so a loop over the points stays inside the array. A
    // full count does not promise stored points: channel 1 has it and still holds a default point
    // in slot 0.
    EXPECT_EQ(c.setPointCount[0], kToneCurveSlots);
    EXPECT_EQ(c.setPointCount[1], kToneCurveSlots);
    EXPECT_EQ(c.setPointCount[2], 0);
    EXPECT_EQ(c.setPointCount[3], 0);
    EXPECT_EQ(c.setPoint[0][0], (TagPoint{9, 9}));
    EXPECT_EQ(c.setPoint[1][0], (TagPoint{}));
    EXPECT_FALSE(f.getShowChangeTabMessage());
    EXPECT_TRUE(f.getShowSaveFavoriteMessage());
    EXPECT_EQ(f.getOutputSizeWidth(), (OutputSizeTriple{0.0, 0.0, 2.54}));
    EXPECT_EQ(f.getDialogState().get("Fold").intValue(), 1);
    EXPECT_FALSE(f.getBaseCropOfDataPersistence());  // a string is no crop
    // What reading has put right stays put: writing, reading and writing again changes nothing
    // more.
    EXPECT_EQ(ZEZ1800_FavoriteSetting(f.getDictionary()).getDictionary(), f.getDictionary());
}

}  // namespace
