// The preference record: a new user's defaults against a file that says nothing, the round trip,
// the temporary folder's rule, the groups and source types, the comparisons and the stored files
// of other kinds.
#include "ui/module/models/preference_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>

#include "platform/cf/plist.h"

namespace {

// An unreadable file fails the calling test but hands back a default dictionary, so the remaining
// checks still run and their failures are reported too.
cf::Dictionary fixture(const std::string& name) {
    auto v = cf::readPlistFile(std::string(QL_TEST_DIR) + "/testdata/" + name);
    EXPECT_TRUE(v.has_value()) << name;
    return v ? v->dictionary() : cf::Dictionary();
}

// Fields whose value in a new record is not zero, so a default can be told from a value read out
// of an absent key.
struct Snapshot {
    std::int32_t prevStart, platen, film, autoExit, adfSize1, adfSize2, lamp;
    bool adfOutput, monitor, autoTone;
    double gamma;
};

Snapshot snap(const ZEZ1800_PreferenceInfo& p) {
    // Filled by position in the order the struct declares its fields. Swapping two of the integers
    // would still compile, so a new field must be added in the same place in both.
    return {p.getPrevStart(),        p.getPlatenThumbnailSize(),      p.getFilmThumbnailSize(), p.getAutoExit(),
            p.getAutoMode_ADFSize(), p.getAutoMode_ADFSize_TwoSide(), p.getLampTime(),          p.getADFOutput(),
            p.getMonitor(),          p.getAlwaysAutoTone(),           p.getMonitorGamma()};
}

void expectProfilesEmpty(const ZEZ1800_PreferenceInfo& p) {
    // Types 0, 1 and 2 reach the reflective, negative and positive profiles; any other number
    // would only reach the positive one again.
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(p.getInputPf_Name(t), "");
        EXPECT_EQ(p.getInputPf_FilePath(t), "");
    }
    EXPECT_EQ(p.getOutputPf_Name(), "");
    EXPECT_EQ(p.getOutputPf_FilePath(), "");
}

TEST(uim_records_preference, EmptyFileReadsZerosWhereNewRecordHasDefaults) {
    const ZEZ1800_PreferenceInfo fresh;
    const Snapshot f = snap(fresh);
    EXPECT_EQ(f.prevStart, 1);
    EXPECT_EQ(f.platen, 1);
    EXPECT_EQ(f.film, 1);
    EXPECT_EQ(f.autoExit, 2);
    EXPECT_EQ(f.adfSize1, 33);
    EXPECT_EQ(f.adfSize2, 33);
    EXPECT_EQ(f.lamp, 12);
    EXPECT_TRUE(f.adfOutput && f.monitor && f.autoTone);
    EXPECT_DOUBLE_EQ(f.gamma, 1.8);
    EXPECT_FALSE(fresh.getTempPath());
    expectProfilesEmpty(fresh);

    // An empty file and a null dictionary must read alike. None of the defaults checked above may
    // show through, or a key missing from a file would go unnoticed.
    for (const cf::Dictionary& d : {fixture("preference_empty.plist"), cf::Dictionary::null()}) {
        const ZEZ1800_PreferenceInfo read(d);
        const Snapshot r = snap(read);
        EXPECT_EQ(r.prevStart, 0);
        EXPECT_EQ(r.platen, 0);
        EXPECT_EQ(r.film, 0);
        EXPECT_EQ(r.autoExit, 0);
        EXPECT_EQ(r.adfSize1, 0);
        EXPECT_EQ(r.adfSize2, 0);
        EXPECT_EQ(r.lamp, 0);
        EXPECT_FALSE(r.adfOutput || r.monitor || r.autoTone);
        EXPECT_EQ(r.gamma, 0.0);
        expectProfilesEmpty(read);
        // The optional is compared whole, so "" is told from none: absent sound paths read as "",
        // while an absent temporary folder stays none.
        EXPECT_EQ(read.getMusicPath(), std::optional<std::string>(""));
        EXPECT_EQ(read.getSoundPath(), std::optional<std::string>(""));
        EXPECT_FALSE(read.getTempPath());
    }
}

TEST(uim_records_preference, NewRecordRoundTripsExceptTheUnsetPaths) {
    const ZEZ1800_PreferenceInfo fresh;
    const cf::Dictionary d = fresh.getDictionary();
    // The file name is written even when there is no output profile, as an empty string.
    EXPECT_EQ(d.get("Color").dictionary().get("OutProfileFileName").stringValue(), "");
    EXPECT_TRUE(d.get("Monochrome").dictionary());
    const ZEZ1800_PreferenceInfo back(d);
    const Snapshot a = snap(fresh), b = snap(back);
    EXPECT_EQ(std::tie(a.prevStart, a.platen, a.film, a.autoExit, a.adfSize1, a.adfSize2, a.lamp, a.adfOutput,
                       a.monitor, a.autoTone, a.gamma),
              std::tie(b.prevStart, b.platen, b.film, b.autoExit, b.adfSize1, b.adfSize2, b.lamp, b.adfOutput,
                       b.monitor, b.autoTone, b.gamma));
    // An unset folder does not survive the trip: it is written in a form that reads back as "/".
    // The path rule adds the slash to an empty string.
    EXPECT_EQ(back.getTempPath(), std::optional<std::string>("/"));
    EXPECT_EQ(back.getMusicPath(), std::optional<std::string>(""));
    EXPECT_EQ(back.getSoundPath(), std::optional<std::string>(""));
    // The records differ here only through the three paths, as the block below shows by setting
    // them and comparing again.
    EXPECT_FALSE(fresh.compare(back));

    // Once the paths are set the two agree, and a second trip changes nothing.
    ZEZ1800_PreferenceInfo set;
    set.setTempPath("/");
    set.setMusicPath("");
    set.setSoundPath("");
    EXPECT_TRUE(set.compare(back));
    // "/" already ends in a slash and "" stays "" for the sounds, so writing and reading once more
    // gives an equal record.
    EXPECT_TRUE(ZEZ1800_PreferenceInfo(back.getDictionary()).compare(back));
}

TEST(uim_records_preference, CurrentFileReadsEveryValue) {
    const ZEZ1800_PreferenceInfo p(fixture("preference_current.plist"));
    EXPECT_EQ(p.getPlatenThumbnailSize(), 2);
    EXPECT_TRUE(p.getColorModeWhenUIOff());
    EXPECT_EQ(p.getAutoExit(), 1);
    EXPECT_EQ(p.getADF_OrderRejection(), 1);
    // The colour and gray groups hold different values in the file, 1 and 2, so reading one group
    // into the other would be caught.
    EXPECT_EQ(p.getColorSetting(3), 1);
    EXPECT_EQ(p.getColorSetting(1), 2);
    EXPECT_EQ(p.getInputPf_FilePath(1), "/profiles/nega.icc");
    EXPECT_EQ(p.getInputPf_Name(2), "Posi");
    EXPECT_EQ(p.getOutputPf_FilePath(), "/profiles/display.icc");
    EXPECT_DOUBLE_EQ(p.getMonitorGamma(), 2.2);
    EXPECT_EQ(p.getLampTime(), 20);
    EXPECT_EQ(p.getTempPath(), std::optional<std::string>("/tmp/scans/"));
    EXPECT_EQ(p.getSoundPath(), std::optional<std::string>("/sounds/done.aiff"));
    EXPECT_EQ(p.getCalibrationEveryScan(), 1);
    EXPECT_TRUE(ZEZ1800_PreferenceInfo(p.getDictionary()).compare(p));
}

TEST(uim_records_preference, TempPathRule) {
    struct Row {
        std::optional<std::string> given, stored;
    } rows[] = {{"/tmp", "/tmp/"}, {"/tmp/", "/tmp/"}, {"", "/"}, {std::nullopt, std::nullopt}};
    for (const Row& r : rows) {
        ZEZ1800_PreferenceInfo p;
        // A folder is set first so that the last row proves something: none has to clear "/old/",
        // not merely leave a new record unset.
        p.setTempPath("/old/");
        p.setTempPath(r.given);
        EXPECT_EQ(p.getTempPath(), r.stored) << r.given.value_or("(none)");
    }
    // An empty string under the key goes through the same rule as the setter and becomes "/"; only
    // a missing key leaves the folder unset.
    EXPECT_EQ(ZEZ1800_PreferenceInfo(fixture("preference_temp_empty.plist")).getTempPath(),
              std::optional<std::string>("/"));
    EXPECT_FALSE(ZEZ1800_PreferenceInfo(fixture("preference_temp_missing.plist")).getTempPath());
}

TEST(uim_records_preference, ColourGroupsAndSourceTypes) {
    struct Row {
        std::int32_t mode;
        int group;  // 0 colour, 1 gray, 2 black and white
    } rows[] = {{4, 0}, {3, 0}, {5, 0}, {2, 1}, {1, 1}, {0, 2}, {6, 2}, {-1, 2}};
    for (const Row& r : rows) {
        ZEZ1800_PreferenceInfo p;
        p.setColorSetting(r.mode, 2);
        // One mode stands for each group: 3 for colour, 1 for gray, 0 for black and white. Setting
        // mode 2 to the value 2 must therefore give 0, 2, 0, which also shows that the other
        // groups were not touched.
        const std::int32_t got[3] = {p.getColorSetting(3), p.getColorSetting(1), p.getColorSetting(0)};
        for (int g = 0; g < 3; ++g) EXPECT_EQ(got[g], g == r.group ? 2 : 0) << "mode " << r.mode << " group " << g;
    }
    ZEZ1800_PreferenceInfo p;
    p.setInputPf_Name(0, "R");
    p.setInputPf_Name(1, "N");
    p.setInputPf_Name(2, "P");
    EXPECT_EQ(p.getInputPf_Name(7), "P");
    EXPECT_EQ(p.getInputPf_Name(-3), "P");
    // Clearing through type 7 empties what type 2 reads, since both name the same profile; none is
    // stored as "".
    p.setInputPf_Name(7, std::nullopt);
    EXPECT_EQ(p.getInputPf_Name(2), "");
}

TEST(uim_records_preference, ProfilesCountOnlyWithMatchingInTheColourGroup) {
    ZEZ1800_PreferenceInfo a, b;
    b.setOutputPf_FilePath("/profiles/other.icc");
    // The output paths differ, but the colour group's setting is 0 in both records, so the
    // profiles are left out of the comparison.
    EXPECT_TRUE(a.compare(b));
    EXPECT_FALSE(a.needPreview(b, true));
    b.setColorSetting(3, 1);
    EXPECT_FALSE(a.compare(b));  // the choice itself differs
    a.setColorSetting(3, 1);
    EXPECT_FALSE(a.compare(b));
    // Thumbnails are not checked in this call, so the answer can only come from the differing
    // output profile.
    EXPECT_TRUE(a.needPreview(b, false));
    b.setOutputPf_FilePath("");
    EXPECT_TRUE(a.compare(b));
    // Files are compared, never the locations.
    CMProfileLocation loc;
    loc.locType = 5;
    b.setOutputPf_Location(loc);
    EXPECT_TRUE(a.compare(b));
    // Shows that the location was stored, so the equality above is not due to a lost setter call.
    EXPECT_EQ(b.getOutputPf_Location().locType, 5);
}

TEST(uim_records_preference, NeedPreviewAndToneSettingComparison) {
    ZEZ1800_PreferenceInfo a, b;
    b.setPlatenThumbnailSize(2);
    // A thumbnail size asks for a new preview only when the caller has thumbnails checked; the
    // tone comparison counts it without being asked.
    EXPECT_FALSE(a.needPreview(b, false));
    EXPECT_TRUE(a.needPreview(b, true));
    EXPECT_FALSE(a.compareForToneSetting(b));
    ZEZ1800_PreferenceInfo c;
    c.setLampTime(40);
    // The lamp time matters to neither tone nor preview, yet the full comparison still sees it.
    EXPECT_TRUE(a.compareForToneSetting(c));
    EXPECT_FALSE(a.needPreview(c, true));
    EXPECT_FALSE(a.compare(c));
    // A gamma that is not a number must count as a change. A test such as "difference greater than
    // a tolerance" would be false for it and miss the change.
    c.setMonitorGamma(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(a.needPreview(c, false));
    ZEZ1800_PreferenceInfo d;
    d.setTempPath("/x");
    EXPECT_FALSE(a.compareForToneSetting(d));

    ZEZ1800_PreferenceInfo copied;
    copied.copy(c);
    EXPECT_EQ(copied.getLampTime(), 40);
    // Checked with isnan because such a value does not equal itself, so an equality check would
    // fail even on a perfect copy.
    EXPECT_TRUE(std::isnan(copied.getMonitorGamma()));
}

TEST(uim_records_preference, OutputFileNameIsWrittenButNeverRead) {
    const ZEZ1800_PreferenceInfo stored(fixture("preference_current.plist"));
    const ZEZ1800_PreferenceInfo edited(fixture("preference_edited_filename.plist"));
    // The fixtures may differ in the stored file name without the records differing, because the
    // name is worked out from the profile path on writing: "/profiles/display.icc" gives
    // "display.icc".
    EXPECT_TRUE(stored.compare(edited));
    EXPECT_EQ(edited.getOutputPf_FilePath(), "/profiles/display.icc");
    EXPECT_EQ(stored.getDictionary().get("Color").dictionary().get("OutProfileFileName").stringValue(), "display.icc");
    ZEZ1800_PreferenceInfo bare;
    // A path without a slash is its own file name.
    bare.setOutputPf_FilePath("display.icc");
    EXPECT_EQ(bare.getDictionary().get("Color").dictionary().get("OutProfileFileName").stringValue(), "display.icc");
}

TEST(uim_records_preference, WrongKindsReadAsAbsent) {
    const ZEZ1800_PreferenceInfo p(fixture("preference_wrong_kinds.plist"));
    EXPECT_EQ(p.getPrevStart(), 3);  // a string that holds a whole number is that number
    // A value of the wrong kind gives 0, as a missing key does, and not the new record's 2.
    EXPECT_EQ(p.getAutoExit(), 0);
    EXPECT_EQ(p.getLampTime(), 0);
    EXPECT_EQ(p.getMonitorGamma(), 0.0);
    EXPECT_EQ(p.getColorSetting(1), 0);
    EXPECT_FALSE(p.getTempPath());
    EXPECT_EQ(p.getColorSetting(3), 1);  // the rest of the file still reads
}

TEST(uim_records_preference, ProfileLocationNeverHoldsACutPath) {
    // With its terminator, a path of 1023 bytes fills the location's 1024 exactly; one of 1024
    // bytes would need 1025.
    const std::string fits(1023, 'a'), tooLong(1024, 'a');
    auto loc = ZEZ1800_PreferenceInfo::pathLocation("/p/x.icc");
    ASSERT_TRUE(loc);
    EXPECT_EQ(loc->locType, 5);
    EXPECT_STREQ(loc->u.path, "/p/x.icc");
    auto full = ZEZ1800_PreferenceInfo::pathLocation(fits);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->u.path[1023], '\0');
    EXPECT_FALSE(ZEZ1800_PreferenceInfo::pathLocation(tooLong));
}

}  // namespace
