// The models' parameter lists name the four crop plug-ins by the identifiers they answer, and the
// built data source bundles find them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "filters/crop_geometry/acrop/acrop_filter.h"
#include "filters/crop_geometry/ddt/ddt_filter.h"
#include "filters/crop_geometry/jlb/jlb_filter.h"
#include "filters/crop_geometry/mc2plus/mc2plus_filter.h"
#include "platform/plugin/plugin_loader.h"

namespace {

// Reads each model's parameter list from the source tree, compares it with the identifiers
// compiled into the plug-in headers, then loads each listed plug-in through the built bundle. A
// changed identifier therefore has to change in the header and in all three lists together.
TEST(CropPlugInResources, EveryModelListNamesTheFourBundles) {
    struct Entry {
        const char* key;
        const char* bundle;
        std::string_view factory, type, iid;
    } entries[] = {
        {"MC2P", "mc2plus_filter.plugin", kMC2PFactoryID, kMC2PPlugInTypeID, kMC2PInterfaceID},
        {"DDT", "ddt_filter.plugin", kDDTFactoryID, kDDTPlugInTypeID, kDDTInterfaceID},
        {"JLB", "jlb_filter.plugin", kJLBFactoryID, kJLBPlugInTypeID, kJLBInterfaceID},
        {"ACROP", "acrop_filter.plugin", kACROPFactoryID, kACROPPlugInTypeID, kACROPInterfaceID},
    };
    for (const char* model : {"sim-ccd2", "sim-cis", "sim-ccd4"}) {
        SCOPED_TRACE(model);
        const auto list =
            LoadSMParam((std::string(QL_SOURCE_DIR) + "/resources/models/" + model + "/SMPARAM.plist").c_str());
        ASSERT_TRUE(list.has_value());
        // The lists give plug-in paths relative to this directory. From Contents/Resources,
        // "../../../" climbs out of the data source bundle to QL_BUNDLE_DIR, so the filter bundles
        // must be built beside the data source.
        const std::string resources =
            std::string(QL_BUNDLE_DIR) + "/twain_source-" + model + ".plugin/Contents/Resources/";
        for (const Entry& e : entries) {
            SCOPED_TRACE(e.key);
            const cf::Dictionary d = list->dictionary().get(e.key).dictionary();
            ASSERT_TRUE(d);
            EXPECT_EQ(d.get("Plugin").stringValue(), std::string("../../../") + e.bundle);
            EXPECT_EQ(d.get("Factory").stringValue(), e.factory);
            EXPECT_EQ(d.get("Type").stringValue(), e.type);
            EXPECT_EQ(d.get("Interface").stringValue(), e.iid);
            EXPECT_TRUE(std::filesystem::is_directory(resources + d.get("Plugin").stringValue()));
            PlugInInfo* info = nullptr;
            // Goes beyond comparing text: the plug-in is loaded by the list's own entry, so a
            // wrong factory or interface identifier shows up here as well.
            EXPECT_EQ(getPluginInfo(cf::Value(d), &info, resources), 0);
            // An assert rather than an expectation, because the next lines dereference the
            // pointer. Each entry's info is freed before the next one loads.
            ASSERT_TRUE(info);
            EXPECT_TRUE(info->interface);
            freePluginInfo(info);
        }
        // The checks' start loads a file: the multi-crop plug-in's.
        const cf::Dictionary mc2p = list->dictionary().get("MC2P").dictionary();
        EXPECT_EQ(mc2p.get("Parameter").stringValue(),
                  list->dictionary().get("MC").dictionary().get("Parameter").stringValue());
    }
}

}  // namespace
