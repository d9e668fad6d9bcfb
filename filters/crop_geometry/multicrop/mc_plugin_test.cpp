// The plug-in object as the scan module meets it: the bundle's factory and query, the three slots
// in their places, MC_FreeImage beside them, and a search through the table.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "filters/common/tag_records.h"
#include "filters/crop_geometry/multicrop/mc_core.h"
#include "platform/cf/plugin.h"
#include "platform/plugin/plugin_object.h"

// Checks the plug-in from two sides. The first test calls the linked factory directly, goes
// through refused and failed queries, then drives initialise, search, cut and free through the
// table. The second loads the built bundle, looks up its exported symbols and checks that
// releasing the objects brings the instance count back to zero.
extern "C" void* PelvaScannerMC2(void* allocator, const CFUUIDBytes* typeId) noexcept;

namespace {

const std::string kBundle = (std::string(QL_BUNDLE_DIR) + "/multicrop_filter.plugin");
const std::string kExecutable = kBundle + "/Contents/Linux/multicrop_filter.so";
const cf::Uuid kType = *cf::Uuid::parse(kMCPlugInTypeID);
const cf::Uuid kFactory = *cf::Uuid::parse(kMCFactoryID);
const cf::Uuid kInterface = *cf::Uuid::parse(kMCInterfaceID);

// An object's first word points to its function table, hence the double dereference.
const PlugInFactoryTable& factoryTable(void* object) { return **static_cast<PlugInFactoryTable**>(object); }

TEST(MultiCropPlugIn, QueryAnswersTheInterfaceOnlyAndReportsShortMemory) {
    const CFUUIDBytes type = kType.cfBytes();
    void* factory = PelvaScannerMC2(nullptr, &type);
    ASSERT_TRUE(factory);
    // An interface id passed as the type id must yield no factory.
    const CFUUIDBytes other = kInterface.cfBytes();
    EXPECT_EQ(PelvaScannerMC2(nullptr, &other), nullptr);

    // Starts non-null, so the null check after the refused query proves that the query wrote to
    // it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(factoryTable(factory).QueryInterface(factory, cf::Uuid::parse(kMCInterfaceIDVersion2)->cfBytes(), &out),
              E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // One forced allocation failure must surface as kOutOfMemory with a null result; the later
    // call with 0 lifts it so the next query can succeed.
    plugin_model::failNextAllocationsForTesting(1);
    EXPECT_EQ(factoryTable(factory).QueryInterface(factory, kInterface.cfBytes(), &out), plugin_model::kOutOfMemory);
    EXPECT_EQ(out, nullptr);
    plugin_model::failNextAllocationsForTesting(0);

    ASSERT_EQ(factoryTable(factory).QueryInterface(factory, kInterface.cfBytes(), &out), S_OK);
    ASSERT_TRUE(out);
    EXPECT_EQ(plugin_model::interfaceSlotCount(out), kMCFunctionTableSlots);
    const MCFunctionTable& table = **static_cast<MCFunctionTable**>(out);
    ASSERT_TRUE(table.MC_Initialize && table.MC_SearchOnImage && table.MC_AdjustImage);

    // A blank 75-dpi lid through the table: count 1.
    std::vector<tag_records::TagRecord> set = {{1, 1, 75, 1},     {263, 1, 2, 1},    {264, 1, 2, 1},
                                               {265, 1, 2, 1},    {266, 1, 2, 1},    {259, 1, 50000, 1},
                                               {260, 1, 8000, 1}, {257, 1, 3000, 1}, {769, 1, 90, 1}};
    std::vector<tag_records::TagRecord> all;
    for (int k = 0; k < 4; ++k) all.insert(all.end(), set.begin(), set.end());
    // The second argument is the record count of one set, 9 here, not the 36 records in the file.
    // The same nine serve all four resolutions.
    const std::vector<std::uint8_t> file = tag_records::write(all, std::uint32_t(set.size()));
    EXPECT_EQ(table.MC_Initialize(file.data()), 0u);
    MCImageInfo info{300, 300, 75, 75, 900, 24, 0, 0};
    std::vector<std::uint8_t> lid(900 * 300, 0xFF);
    MC_SEARCH_RESULT r{};
    EXPECT_EQ(table.MC_SearchOnImage(&info, lid.data(), &r), 0u);
    // Entry 0, the whole area, is counted too, so an empty lid gives 1 and not 0.
    EXPECT_EQ(r.count, 1);
    // A refused depth must reset the count, yet the cut below still uses entry 0 from the earlier
    // search.
    info.bitsPerPixel = 32;
    EXPECT_EQ(table.MC_SearchOnImage(&info, lid.data(), &r), 224u);
    EXPECT_EQ(r.count, 0);
    info.bitsPerPixel = 24;
    MCImageInfo cut{};
    void* pixels = nullptr;
    EXPECT_EQ(table.MC_AdjustImage(&info, lid.data(), &r.entry[0], &cut, &pixels, 0), 0u);
    EXPECT_EQ(cut.width, 299);  // entry 0 runs from 0 to 299 inclusive
    EXPECT_EQ(MC_FreeImage(pixels), 0u);

    // Release takes the address of the pointer and clears it.
    table.common.Release(&out);
    EXPECT_EQ(out, nullptr);
    factoryTable(factory).Release(factory);
}

TEST(MultiCropPlugIn, TheBundleExportsTheFactoryAndFreeImage) {
    std::string error;
    auto plugIn = cf::PlugIn::create(kBundle, &error);
    ASSERT_TRUE(plugIn) << error;
    void* factory = plugIn->createInstance(kFactory, kType, &error);
    ASSERT_TRUE(factory) << error;
    void* out = nullptr;
    ASSERT_EQ(factoryTable(factory).QueryInterface(factory, kInterface.cfBytes(), &out), S_OK);
    // RTLD_NOLOAD returns a handle only if the library is already in the process, which proves
    // that the bundle loaded this very file. dlclose gives back just this extra reference.
    void* library = dlopen(kExecutable.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_TRUE(library);
    EXPECT_TRUE(dlsym(library, kMCFactoryFunctionName));
    EXPECT_TRUE(dlsym(library, "MC_FreeImage"));
    dlclose(library);
    (*static_cast<PlugInInterfaceTable**>(out))->Release(&out);
    factoryTable(factory).Release(factory);
    // Meaningful only after both the interface and the factory have been released.
    EXPECT_EQ(cf::PlugIn::instanceCount(kFactory), 0u);
    plugIn.reset();
    cf::PlugIn::unloadScheduled();
}

}  // namespace
