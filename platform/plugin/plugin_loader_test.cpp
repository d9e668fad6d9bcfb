#include "platform/plugin/plugin_loader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cf/plugin.h"
#include "platform/plugin/testing/loader_test_plugin.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace loader_test_plugin;

const std::string kBundle = LOADER_TEST_PLUGIN;

cf::Dictionary entry(std::string_view interfaceID, std::string plugin = kBundle) {
    cf::Dictionary d;
    d.set(kPlugInKeyPlugin, plugin);
    d.set(kPlugInKeyFactory, kFactoryText);
    d.set(kPlugInKeyType, kTypeText);
    d.set(kPlugInKeyInterface, interfaceID);
    return d;
}

std::int32_t which(const PlugInInfo* info) {
    auto* table = *static_cast<InterfaceTable**>(info->interface);
    return table->Which(info->interface);
}

std::uint32_t instances() { return cf::PlugIn::instanceCount(kFactory); }

// The shared scratch folder, seen as a path.
class TempFolder {
public:
    fs::path path() const { return folder_.path(); }

private:
    ql_testing::TempFolder folder_{"sm_loader"};
};

TEST(PlugInLoader, IdentifiersOfTheTestPlugInAgree) {
    EXPECT_EQ(cf::Uuid::parse(kTypeText), kType);
    EXPECT_EQ(cf::Uuid::parse(kFactoryText), kFactory);
    EXPECT_EQ(cf::Uuid::parse(kInterfaceAText), kInterfaceA);
    EXPECT_EQ(cf::Uuid::parse(kInterfaceBText), kInterfaceB);
    EXPECT_EQ(cf::Uuid::parse(kNoObjectText), kNoObject);
}

TEST(PlugInLoader, LoadsEachAnsweredInterfaceAndUnloadsCompletely) {
    for (const auto& [iid, expected] : {std::pair{kInterfaceAText, 1}, std::pair{kInterfaceBText, 2}}) {
        SCOPED_TRACE(std::string(iid));
        PlugInInfo* info = nullptr;
        ASSERT_EQ(getPluginInfo(entry(iid), &info), 0);
        ASSERT_NE(info, nullptr);
        ASSERT_NE(info->plugin, nullptr);
        ASSERT_NE(info->interface, nullptr);
        EXPECT_STREQ(info->Interface, std::string(iid).c_str());
        EXPECT_EQ(info->Parameter, nullptr);
        EXPECT_EQ(which(info), expected);
        EXPECT_EQ(instances(), 1u);  // the factory instance went; the interface's registration stays
        EXPECT_TRUE(cf::PlugIn::isLoaded(kBundle));

        // Loading a loaded record again replaces the handle instead of stacking a second one.
        ASSERT_EQ(load_plugin_2(info), 0);
        EXPECT_EQ(instances(), 1u);

        unload_plugin_2(info);
        EXPECT_EQ(info->plugin, nullptr);
        EXPECT_EQ(info->interface, nullptr);
        EXPECT_EQ(instances(), 0u);
        EXPECT_FALSE(cf::PlugIn::isLoaded(kBundle));
        unload_plugin_2(info);  // not loaded: nothing
        freePluginInfo(info);
    }
    freePluginInfo(nullptr);
}

TEST(PlugInLoader, EntriesThatCannotBeLoadedLeaveNothingLoaded) {
    struct Case {
        const char* name;
        cf::Dictionary entry;
    };
    auto without = [](const char* key) {
        cf::Dictionary d = entry(kInterfaceAText);
        d.remove(key);
        return d;
    };
    auto with = [](const char* key, cf::Value v) {
        cf::Dictionary d = entry(kInterfaceAText);
        d.set(key, v);
        return d;
    };
    const Case cases[] = {
        {"no Factory", without(kPlugInKeyFactory)},
        {"no Type", without(kPlugInKeyType)},
        {"no Interface", without(kPlugInKeyInterface)},
        {"no Plugin", without(kPlugInKeyPlugin)},
        {"Factory of another kind", with(kPlugInKeyFactory, 5)},
        {"malformed identifier", with(kPlugInKeyInterface, "61A90E2D-297C")},
        {"type the factory does not make", with(kPlugInKeyType, kInterfaceAText)},
        {"missing bundle", with(kPlugInKeyPlugin, kBundle + ".missing")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlugInInfo* info = reinterpret_cast<PlugInInfo*>(1);
        EXPECT_EQ(getPluginInfo(c.entry, &info), kPlugInLoadFailed);
        EXPECT_EQ(info, nullptr);
        EXPECT_EQ(instances(), 0u);
        EXPECT_FALSE(cf::PlugIn::isLoaded(kBundle));
    }
}

// A query that yields no interface object fails the load. (The factory's instance registration
// goes only with an interface object's last release, so the object model leaves that one behind.)
TEST(PlugInLoader, QueriesWithoutAnInterfaceFail) {
    for (const auto& [iid, result] :
         {std::pair{kRefusedText, E_NOINTERFACE}, std::pair{kNoObjectText, kPlugInLoadFailed}}) {
        SCOPED_TRACE(std::string(iid));
        PlugInInfo* info = reinterpret_cast<PlugInInfo*>(1);
        EXPECT_EQ(getPluginInfo(entry(iid), &info), result);
        EXPECT_EQ(info, nullptr);
    }
}

TEST(PlugInLoader, MissingEntryAndTheUserInterfaceReader) {
    PlugInInfo* info = nullptr;
    EXPECT_EQ(getPluginInfo(cf::Value(), &info), 0);
    EXPECT_EQ(info, nullptr);
    EXPECT_EQ(getPluginInfo(cf::Value("not a dictionary"), &info), 0);
    EXPECT_EQ(info, nullptr);
    EXPECT_EQ(load_plugin_2(nullptr), kPlugInLoadFailed);

    // The user interface's reader: -1 for a missing entry, and the record even when loading failed.
    EXPECT_EQ(getPluginInfo(cf::Value(), &info, {}, PlugInEntryReader::UserInterface), kPlugInLoadFailed);
    EXPECT_EQ(info, nullptr);
    cf::Dictionary missing = entry(kInterfaceAText, kBundle + ".missing");
    EXPECT_EQ(getPluginInfo(missing, &info, {}, PlugInEntryReader::UserInterface), kPlugInLoadFailed);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->plugin, nullptr);
    EXPECT_EQ(info->interface, nullptr);
    EXPECT_STREQ(info->Factory, std::string(kFactoryText).c_str());
    freePluginInfo(info);
}

TEST(PlugInLoader, RelativePathsResolveAgainstTheListFolder) {
    const fs::path bundle(kBundle);
    const fs::path folder = bundle.parent_path() / "lists";
    cf::Dictionary e = entry(kInterfaceBText, "../" + bundle.filename().string());
    e.set(kPlugInKeyParameter, "params/filter.dat");
    PlugInInfo* info = nullptr;
    ASSERT_EQ(getPluginInfo(e, &info, folder.string()), 0);
    EXPECT_EQ(fs::path(info->Plugin), bundle.lexically_normal());
    EXPECT_EQ(fs::path(info->Parameter), folder / "params/filter.dat");
    EXPECT_EQ(which(info), 2);
    freePluginInfo(info);

    // Absolute paths are kept.
    e.set(kPlugInKeyParameter, "/etc/filter.dat");
    e.set(kPlugInKeyPlugin, kBundle);
    ASSERT_EQ(getPluginInfo(e, &info, folder.string()), 0);
    EXPECT_STREQ(info->Plugin, kBundle.c_str());
    EXPECT_STREQ(info->Parameter, "/etc/filter.dat");
    freePluginInfo(info);
    EXPECT_EQ(instances(), 0u);
}

TEST(PlugInLoader, StringCopiesAndListFiles) {
    char* copy = getStringInfo(cf::Value("MLD"));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "MLD");
    std::free(copy);
    EXPECT_EQ(getStringInfo(cf::Value(3)), nullptr);
    EXPECT_EQ(getStringInfo(cf::Value()), nullptr);

    TempFolder tmp;
    const fs::path good = tmp.path() / "SMPARAM.plist";
    std::ofstream(good) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>DeviceName</key><string>SIM</string></dict></plist>)";
    std::ofstream(tmp.path() / "bad.plist") << "<plist><dict><key>";
    const auto list = LoadSMParam(good.c_str());
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->dictionary().get("DeviceName").stringValue(), "SIM");
    EXPECT_FALSE(LoadSMParam((tmp.path() / "bad.plist").c_str()).has_value());
    EXPECT_FALSE(LoadSMParam((tmp.path() / "missing.plist").c_str()).has_value());
    EXPECT_FALSE(LoadSMParam(tmp.path().c_str()).has_value());
    EXPECT_FALSE(LoadSMParam(nullptr).has_value());
}

}  // namespace
