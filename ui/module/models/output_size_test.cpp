// The output-size entry in its three units and its stored form, and the busy-flag carrier.
#include "ui/module/models/output_size.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cf/plist.h"
#include "platform/ns/notification_center.h"

namespace {

cf::Dictionary fixture(const std::string& name) {
    auto v = cf::readPlistFile(std::string(QL_TEST_DIR) + "/testdata/" + name);
    EXPECT_TRUE(v.has_value()) << name;
    return v ? v->dictionary() : cf::Dictionary();
}

TEST(uim_records_outputsize, SetSizeKeepsInchAndCmTogether) {
    ZEZ1800_OutputSize s;
    s.setSize(2, 640, 480);
    s.setSize(1, 2.54, 5.08);
    EXPECT_DOUBLE_EQ(s.getOutputWidth().inch, 1.0);
    EXPECT_DOUBLE_EQ(s.getOutputHeight().inch, 2.0);
    EXPECT_EQ(s.getOutputWidth().pixel, 640);
    s.setSize(0, 1.0, 2.0);
    EXPECT_DOUBLE_EQ(s.getOutputWidth().cm, 2.54);
    EXPECT_DOUBLE_EQ(s.getOutputHeight().cm, 5.08);
    s.setSize(2, 100, 200);
    EXPECT_EQ(s.getOutputWidth(), (OutputSizeTriple{1.0, 100, 2.54}));
    EXPECT_EQ(s.getOutputHeight().pixel, 200);
    EXPECT_DOUBLE_EQ(s.getOutputHeight().cm, 5.08);
}

TEST(uim_records_outputsize, CustomFlagRoundTripsAndCreationSetsIt) {
    EXPECT_TRUE(ZEZ1800_OutputSize().isCustom());
    ZEZ1800_OutputSize builtIn(3, 1, "A4", 1);
    EXPECT_FALSE(builtIn.isCustom());
    builtIn.setSize(1, 21.0, 29.7);
    for (bool custom : {true, false}) {
        builtIn.setCustom(custom);
        const ZEZ1800_OutputSize back(builtIn.getDictionary());
        EXPECT_EQ(back.isCustom(), custom);
        EXPECT_EQ(back, builtIn);
    }
    const ZEZ1800_OutputSize copy(builtIn);
    EXPECT_EQ(copy, builtIn);
    EXPECT_FALSE(ZEZ1800_OutputSize(cf::Dictionary{}).isCustom());
}

TEST(uim_records_outputsize, StoredEntries) {
    const ZEZ1800_OutputSize custom(fixture("output_size_custom.plist"));
    EXPECT_TRUE(custom.isCustom());
    EXPECT_EQ(custom.getName(), std::optional<std::string>("Postcard"));
    EXPECT_EQ(custom.getIndex(), 5);
    EXPECT_DOUBLE_EQ(custom.getOutputHeight().cm, 14.8);
    EXPECT_EQ(custom.getOutputHeight().inch, 0.0);  // a word is no length
    const ZEZ1800_OutputSize nameless(fixture("output_size_no_name.plist"));
    EXPECT_FALSE(nameless.getName());
    EXPECT_FALSE(nameless.isCustom());
    EXPECT_EQ(nameless.getDestination(), 1);
    EXPECT_EQ(nameless.getOutputWidth(), (OutputSizeTriple{0, 800, 0}));
    EXPECT_EQ(nameless.getDictionary().get("Name").stringValue("?"), "");
}

TEST(uim_records_outputsize, ActionFlagCarrier) {
    ZEZ1800_PerformActionCheck check;
    EXPECT_FALSE(check.postGetDoingPerformAction());

    // The base scan mode's side, as it answers during the post.
    bool busy = true;
    int observer = 0;
    auto& centre = ns::NotificationCenter::defaultCenter();
    centre.addObserver(&observer, "GetDoingPerformActionPost", nullptr, [&](const ns::Notification& n) {
        if (n.object)
            static_cast<ZEZ1800_PerformActionCheck*>(const_cast<void*>(n.object))->setDoingPerformAction(busy);
    });
    centre.addObserver(&observer, "SetDoingPerformActionPost", nullptr, [&](const ns::Notification& n) {
        if (n.object) busy = static_cast<const ZEZ1800_PerformActionCheck*>(n.object)->doingPerformAction();
    });
    EXPECT_TRUE(check.postGetDoingPerformAction());
    check.postSetDoingPerformAction(false);
    EXPECT_FALSE(busy);
    EXPECT_FALSE(check.postGetDoingPerformAction());
    centre.removeObserver(&observer);
}

}  // namespace
