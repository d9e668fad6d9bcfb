// The built bundle as its loaders see it, and a query whose interface object cannot be made.
#include <gtest/gtest.h>

#include "devices/lld/testing/plugin_conformance.h"
#include "filters/crop_geometry/rotate/rotate_filter.h"

// Declared by hand so that the test can call the entry directly. C linkage carries no parameter
// types, so this line must be kept in step with the definition.
extern "C" void* PelvaScannerRotate(void* allocator, const CFUUIDBytes* typeId) noexcept;

namespace {

TEST(RotateBundle, ConformsWithBothTables) {
    plugin_conformance::Check((std::string(QL_BUNDLE_DIR) + "/rotate_filter.plugin"),
                              {{std::string(kRotateInterfaceIDVersion1), kRotateFunctionTableSlotsVersion1},
                               {std::string(kRotateInterfaceIDVersion2), kRotateFunctionTableSlots}});
}

TEST(RotateBundle, AFailedCreationAnswersNoObject) {
    const CFUUIDBytes type = cf::Uuid::parse(kRotatePlugInTypeID)->cfBytes();
    void* factory = PelvaScannerRotate(nullptr, &type);
    ASSERT_TRUE(factory);
    const PlugInFactoryTable& t = **static_cast<PlugInFactoryTable**>(factory);
    for (std::string_view iid : {kRotateInterfaceIDVersion1, kRotateInterfaceIDVersion2}) {
        // Set after the factory exists and again for each id, so that the allocation that fails is
        // the one for the interface object.
        plugin_model::failNextAllocationsForTesting(1);
        // Starts as a non-null pointer, so the null check below proves that the query wrote to it.
        void* out = &out;
        EXPECT_EQ(t.QueryInterface(factory, cf::Uuid::parse(iid)->cfBytes(), &out), kRotateCreateFailed);
        EXPECT_EQ(out, nullptr);
    }
    // Ends the forced failures; the same factory must still hand out a working table afterwards.
    plugin_model::failNextAllocationsForTesting(0);
    void* v2 = nullptr;
    ASSERT_EQ(t.QueryInterface(factory, cf::Uuid::parse(kRotateInterfaceIDVersion2)->cfBytes(), &v2), S_OK);
    const auto& table = **static_cast<RotateFunctionTable**>(v2);
    // Samples entries that both versions set and ones that version 2 adds, up to rotate_ff3, the
    // last one filled.
    EXPECT_TRUE(table.rotate_ff3 && table.rotateBitmap_F2F && table.rotateBitmapMemory);
    table.common.Release(&v2);
    t.Release(factory);
}

}  // namespace
