// Localised strings over a fixture bundle with a small "UserInterface" table, and the carrier of
// the bundle identifier with the questions that fill it.
#include "ui/module/base/localized_string.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/ns/notification_center.h"

namespace {

constexpr const char* kFixtureId = "com.pelva.quillora.test.localized-fixture";

struct uim_units_localized : ::testing::Test {
    void SetUp() override {
        // The lookup class finds its bundle by identifier, so the fixture has to be registered
        // before a test constructs its strings. If opening fails, ASSERT_NE leaves SetUp before a
        // null bundle can be registered.
        auto bundle = cf::Bundle::open(std::string(QL_TEST_DIR) + "/testdata/LocalizedFixture.plugin");
        ASSERT_NE(bundle, nullptr);
        cf::Bundle::registerBundle(bundle);
    }
    // The notification centre is shared by the whole process. An observer left behind would
    // outlive the fixture it was registered for and could answer a later test that expects
    // nullopt.
    void TearDown() override { ns::NotificationCenter::defaultCenter().removeObserver(this); }
};

TEST_F(uim_units_localized, PresentAndMissingKeys) {
    const ZEZ1800_QLLocalizedString strings(kFixtureId);
    ASSERT_NE(strings.bundle(), nullptr);
    EXPECT_EQ(strings.ls_localizedStringForKey("Preview", "UserInterface"), "Preview");
    // The fallback is used only when the key is missing, so a present key gives the same text
    // through both overloads.
    EXPECT_EQ(strings.ls_localizedStringForKey("Preview", "fallback", "UserInterface"), "Preview");
    EXPECT_EQ(strings.ls_localizedStringForKey("NoSuchKey", "UserInterface"), "none");
    EXPECT_EQ(strings.ls_localizedStringForKey("NoSuchKey", "fallback", "UserInterface"), "fallback");
    // A table the bundle lacks: every key is missing.
    EXPECT_EQ(strings.ls_localizedStringForKey("Scan", "ToolTips"), "none");
    EXPECT_EQ(strings.ls_localizedStringForKey("Scan", "fallback", "ToolTips"), "fallback");
}

TEST_F(uim_units_localized, WithoutALoadedBundleEveryLookupIsNil) {
    // This identifier is not the one SetUp registers, so the constructor finds no bundle and even
    // the fallback overload has to answer nullopt.
    const ZEZ1800_QLLocalizedString strings("com.pelva.quillora.test.not-loaded");
    EXPECT_EQ(strings.bundle(), nullptr);
    EXPECT_EQ(strings.ls_localizedStringForKey("Scan", "UserInterface"), std::nullopt);
    EXPECT_EQ(strings.ls_localizedStringForKey("Scan", "fallback", "UserInterface"), std::nullopt);
}

TEST_F(uim_units_localized, TheCarrierKeepsTheLastStringAndNoneClearsIt) {
    uim::LocalizedBundle carrier;
    EXPECT_EQ(carrier.getLocalizedBundleStr(), std::nullopt);
    // Writing through the base reference takes the path the observers take, so this checks that
    // the virtual setter stores into the carrier and that a second answer replaces the first.
    ZEZ1800_QLLocalizedBundle& asSeenByTheDataSource = carrier;
    asSeenByTheDataSource.setLocalizedBundleStr("com.example.first");
    asSeenByTheDataSource.setLocalizedBundleStr(std::string(kFixtureId));
    EXPECT_EQ(carrier.getLocalizedBundleStr(), kFixtureId);
    carrier.setLocalizedBundleStr(std::nullopt);
    EXPECT_EQ(carrier.getLocalizedBundleStr(), std::nullopt);
}

TEST_F(uim_units_localized, TheQuestionsAreAnsweredInPlaceOrLeaveNil) {
    // These two have to run before the observers below are added: with nobody listening, the post
    // returns with the carrier untouched.
    EXPECT_EQ(uim::askDataSourceBundleIdentifier(), std::nullopt);
    EXPECT_EQ(uim::askModuleBundleIdentifier(this), std::nullopt);

    auto& center = ns::NotificationCenter::defaultCenter();
    // As the data source answers: the carrier of the userInfo, when it is the object.
    center.addObserver(this, uim::kUIDSBundleIDPost, nullptr, [](const ns::Notification& n) {
        auto carrier = n.userInfo.get("object").objectAs<ZEZ1800_QLLocalizedBundle>();
        // The addresses are equal because the question posts one base pointer in both places. A
        // carrier that differs from the object is left unanswered.
        if (carrier && carrier.get() == n.object) carrier->setLocalizedBundleStr(std::string(kFixtureId));
    });
    // As the module answers: the carrier under "SetToLC".
    center.addObserver(this, uim::kGetDSBundleLocalizePost, this, [](const ns::Notification& n) {
        if (auto carrier = n.userInfo.get(uim::kSetToLC).objectAs<ZEZ1800_QLLocalizedBundle>()) {
            carrier->setLocalizedBundleStr(std::string("com.example.module"));
        }
    });
    const auto fromDataSource = uim::askDataSourceBundleIdentifier();
    EXPECT_EQ(fromDataSource, kFixtureId);
    // The module's observer was registered for this sender only, so the question has to be posted
    // from the same address to reach it.
    EXPECT_EQ(uim::askModuleBundleIdentifier(this), "com.example.module");

    // The whole road: ask, bind, look up.
    const ZEZ1800_QLLocalizedString strings(fromDataSource.value_or(""));
    // The same key gives "none" for "ToolTips" in the first test, so finding it here depends on
    // the table as well as on the bundle.
    EXPECT_EQ(strings.ls_localizedStringForKey("Scan", "UserInterface"), "Scan");
}

}  // namespace
