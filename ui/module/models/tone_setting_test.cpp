// The tone-setting entry: a round trip, the keys read without presence tests, and stored entries
// with short arrays, wrong kinds and counts beyond the slots.
#include "ui/module/models/tone_setting.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cf/plist.h"

namespace {

// Uses EXPECT_TRUE because gtest's ASSERT macros need a function returning void. A file that
// cannot be read marks the test failed and yields an empty dictionary, so the caller's checks
// still run.
cf::Dictionary fixture(const std::string& name) {
    auto v = cf::readPlistFile(std::string(QL_TEST_DIR) + "/testdata/" + name);
    EXPECT_TRUE(v.has_value()) << name;
    return v ? v->dictionary() : cf::Dictionary();
}

TEST(uim_records_tone, RoundTripGivesAnEqualRecord) {
    ZEZ1800_ToneSetting t(4, "Evening", 3);
    t.setColorBalance({1, -2, 3, -4});
    // The channels differ from each other, so two swapped in writing or reading would break the
    // equality below.
    t.setToneBC({{5, 6, 7, 8}, {-1, -2, -3, -4}});
    HistogramPoints h;
    h.gray.blue = 99;
    t.setHistogram(h);
    ToneCurvePoints c;
    c.setPointCount[2] = 3;
    c.setPoint[2][2] = {128, 140};
    // The last slot of the last channel: a loop ending one short in either dimension would lose
    // this point.
    c.squarePoint[3][14] = {1, 2};
    c.selectToneCurve.red = 5;
    t.setToneCurve(c);
    t.setThreshold(100);
    const cf::Dictionary d = t.getDictionary();
    EXPECT_EQ(d.get("UserSetPoint").array().size(), 4u);
    EXPECT_EQ(d.get("UserSetPoint").array().at(0).array().size(), 15u);
    EXPECT_EQ(ZEZ1800_ToneSetting(d), t);
    // Through the file text as well.
    auto text = cf::writePlist(d);
    // ASSERT rather than EXPECT, since the next line dereferences text.
    ASSERT_TRUE(text);
    EXPECT_EQ(ZEZ1800_ToneSetting(cf::readPlist(*text)->dictionary()), t);
}

TEST(uim_records_tone, MissingKeysReadZeroNotTheNeutralValues) {
    const ZEZ1800_ToneSetting fresh;
    EXPECT_EQ(fresh.getThreshold(), 72);
    EXPECT_EQ(fresh.getHistogram().mid.master, 128);
    const ZEZ1800_ToneSetting t(fixture("tone_no_midpoint.plist"));
    EXPECT_EQ(t.getName(), std::optional<std::string>("Warm"));
    EXPECT_EQ(t.getIndex(), 3);
    EXPECT_EQ(t.getThreshold(), 90);
    // The default mid master is 128, as checked above, so zeros here show that reading replaces
    // the defaults instead of merging into them.
    EXPECT_EQ(t.getHistogram().mid, (ChannelValues{0, 0, 0, 0}));
    EXPECT_EQ(t.getHistogram().black.master, 8);
    EXPECT_EQ(t.getToneBC().brightness, (ChannelValues{1, 2, 3, 4}));
    EXPECT_EQ(t.getToneCurve().setPointCount[0], 0);
    // The braces matter: with cf::Dictionary() this line would declare a function.
    const ZEZ1800_ToneSetting empty(cf::Dictionary{});
    EXPECT_EQ(empty.getThreshold(), 0);
    EXPECT_FALSE(empty.getName());
}

TEST(uim_records_tone, SettingMadeForAColourModeIsOtherwiseNeutral) {
    ZEZ1800_ToneSetting made(2, "Gray", 1);
    ZEZ1800_ToneSetting fresh;
    // The two differ in index, name and colour mode alone; setValue then sets those three, and
    // equality shows that nothing else was touched.
    EXPECT_NE(made, fresh);
    fresh.setValue(2, "Gray", 1);
    EXPECT_EQ(made, fresh);
    EXPECT_EQ(made.getColorMode(), 1);
    EXPECT_EQ(made.getToneCurve(), ToneCurvePoints());
}

TEST(uim_records_tone, BadEntriesStayInsideTheSlots) {
    const ZEZ1800_ToneSetting t(fixture("tone_bad_points.plist"));
    EXPECT_FALSE(t.getName());
    EXPECT_EQ(t.getIndex(), 0);
    EXPECT_EQ(t.getToneBC().contrast, (ChannelValues{7, 0, 0, 0}));
    EXPECT_EQ(t.getHistogram().mid, (ChannelValues{0, 0, 0, 0}));  // a string is not an array
    // getToneCurve returns a copy, and binding it to a const reference keeps that copy alive to
    // the end of the test.
    const ToneCurvePoints& c = t.getToneCurve();
    EXPECT_EQ(c.setPointCount[0], kToneCurveSlots);
    EXPECT_EQ(c.setPointCount[1], 0);
    // A count within range passes through the clamp unchanged.
    EXPECT_EQ(c.setPointCount[2], 9);
    EXPECT_EQ(c.setPointCount[3], 0);
    EXPECT_EQ(c.setPoint[0][0], (TagPoint{10, 20}));
    EXPECT_EQ(c.setPoint[0][1], (TagPoint{}));
    // Slot 2 keeps its index although slot 1 before it read as (0, 0).
    EXPECT_EQ(c.setPoint[0][2], (TagPoint{30, 0}));
    EXPECT_EQ(c.squarePoint[0][1], (TagPoint{}));
    ZEZ1800_ToneSetting s;
    ToneCurvePoints wild;
    // Clamping in the setter is checked apart from reading: 40 must come back as 15.
    wild.setPointCount[1] = 40;
    s.setToneCurve(wild);
    EXPECT_EQ(s.getToneCurve().setPointCount[1], kToneCurveSlots);
}

}  // namespace
