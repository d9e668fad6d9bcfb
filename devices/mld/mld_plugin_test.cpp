// The plug-in entry: factory, query and which slots each interface version fills; and the bundle
// loaded as the scan module loads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "devices/mld/mld_interface.h"
#include "devices/mld/mld_operations.h"
#include "platform/plugin/plugin_loader.h"
#include "platform/plugin/plugin_object.h"

// Checks the plug-in entry in two ways: linked in directly, through the exported factory function
// declared here, and loaded as a bundle through getPluginInfo(). The Factory helper owns one
// factory object for a test and sends queries through its function table, as a client would.
// slot() then reads the returned interface's table by index, so the tests can compare filled and
// null slots with the version rules.
extern "C" void* PelvaScannerMLD(void* allocator, const CFUUIDBytes* typeId) noexcept;

namespace {

// The parse result is dereferenced without a check, so the text must be a well-formed UUID.
CFUUIDBytes bytes(std::string_view text) { return cf::Uuid::parse(text)->cfBytes(); }

struct Factory {
    Factory() {
        const CFUUIDBytes type = bytes(kMLDPlugInTypeID);
        object = PelvaScannerMLD(nullptr, &type);
    }
    ~Factory() {
        if (object) PlugInFactoryRelease(object);
    }
    // Calls through the object's own table rather than the query function in mld_plugin.cpp, so
    // the wiring made by the factory is tested too.
    std::int32_t query(std::string_view iid, void** out) {
        auto* f = static_cast<PlugInFactoryObject*>(object);
        return f->table->QueryInterface(object, bytes(iid), out);
    }
    void* object = nullptr;
};

// Copies the pointer out bytewise, since the table's fields have many function types. The index is
// not checked and must be below kMLDFunctionTableSlots.
void* slot(void* interfaceObject, int index) {
    void* s;
    std::memcpy(&s, reinterpret_cast<char*>(MLDTableOf(interfaceObject)) + index * sizeof(void*), sizeof s);
    return s;
}

TEST(MLDPlugIn, FactoryAnswersOnlyItsType) {
    // A well-formed identifier of another type, so the null below comes from the comparison and
    // not from a parse failure.
    const CFUUIDBytes other = bytes("896147DC-7708-11D8-815F-000A95ACBD68");
    EXPECT_EQ(PelvaScannerMLD(nullptr, &other), nullptr);
    Factory f;
    ASSERT_NE(f.object, nullptr);
}

TEST(MLDPlugIn, EachVersionFillsExactlyItsSlots) {
    Factory f;
    for (const auto& v : kMLDInterfaceVersions) {
        SCOPED_TRACE(v.interfaceID);
        void* object = nullptr;
        ASSERT_EQ(f.query(v.interfaceID, &object), 0);
        ASSERT_NE(object, nullptr);
        // Comparing for equality catches both a missing function and one that the version should
        // not show.
        for (int i = 0; i < static_cast<int>(kMLDFunctionTableSlots); ++i)
            EXPECT_EQ(slot(object, i) != nullptr, MLDSlotInVersion(i, v.tableVersion)) << "slot " << i;
        PlugInRelease(&object);
    }
}

TEST(MLDPlugIn, VersionsAsTheTableLists) {
    Factory f;
    void* v2 = nullptr;
    ASSERT_EQ(f.query("6D403F95-47CE-4C3C-9A9C-1EE642AADA32", &v2), 0);
    // These ranges are written out as numbers instead of taken from MLDSlotInVersion(), so an
    // error in that rule is caught as well; the test above would follow the rule and still pass.
    for (int i = 46; i <= 55; ++i) EXPECT_NE(slot(v2, i), nullptr) << i;
    for (int i = 58; i <= 68; ++i) EXPECT_EQ(slot(v2, i), nullptr) << i;
    PlugInRelease(&v2);

    void* v0 = nullptr;
    ASSERT_EQ(f.query("5F74FD69-8927-4005-9674-F23FE2398FC6", &v0), 0);
    for (int i = 0; i < 69; ++i) EXPECT_EQ(slot(v0, i) != nullptr, i <= 33 || i == 56 || i == 57) << i;
    EXPECT_EQ(MLDTableOf(v0)->smif_scan_StartScan, &mld::smif_scan_StartScan);
    PlugInRelease(&v0);
}

TEST(MLDPlugIn, UnknownIdentifierGivesNullAndNoInterface) {
    Factory f;
    // Starts non-null so that the check below proves the failed query cleared it.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(f.query("196243E5-3B25-4E23-920C-D756B245C484", &object), static_cast<std::int32_t>(0x80000004u));
    EXPECT_EQ(object, nullptr);
}

// The bundle as the scan module reaches it: an entry naming it, loaded by the loader; the table
// version follows the entry's interface identifier.
TEST(MLDPlugIn, LoaderLoadsTheBundleByInterface) {
    for (const char* iid : {"5154BC4B-1296-4F1A-94D3-8C92870C8B7C", "5A5B5661-D6A1-48DA-8BD4-AA0C919C9FA4"}) {
        cf::Dictionary entry;
        entry.set(kPlugInKeyPlugin, cf::Value(std::string(QL_BUNDLE_DIR) + "/mld_plugin.plugin"));
        entry.set(kPlugInKeyFactory, cf::Value(kMLDFactoryID));
        entry.set(kPlugInKeyType, cf::Value(kMLDPlugInTypeID));
        entry.set(kPlugInKeyInterface, cf::Value(iid));
        PlugInInfo* info = nullptr;
        ASSERT_EQ(getPluginInfo(cf::Value(entry), &info), 0) << iid;
        ASSERT_NE(info, nullptr);
        const int version = MLDTableVersionForInterface(iid);
        MLDFunctionTable* table = MLDTableOf(info->interface);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->v7_setAutoPowerOff != nullptr, version == 7);
        EXPECT_NE(table->Terminate, nullptr);
        // A work record made through the loaded table, freed through it.
        MLDWork* work = nullptr;
        // No lower driver and no callback are given: making and freeing a record must work without
        // a device.
        EXPECT_EQ(table->Initialize(&work, nullptr, nullptr), 0u);
        EXPECT_NE(work, nullptr);
        EXPECT_EQ(table->smif_scan_GetAGDataSize(work), 44);
        EXPECT_EQ(table->Terminate(&work), 0u);
        EXPECT_EQ(work, nullptr);
        // Comes after Terminate(), because the table used for that call is reached through info.
        freePluginInfo(info);
    }
}

}  // namespace
