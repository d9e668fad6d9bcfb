// tonvel_filter's object model: its factory, its query (success without an object when memory is
// short) and its five slots.
#include <gtest/gtest.h>

#include <cstring>

#include "filters/tone_colour/tonvel/tonvel.h"
#include "platform/plugin/plugin_object.h"

// Drives the plug-in through its C factory as a host would: each test builds a Factory, queries it
// through the object's own table and inspects what comes back. The Factory holds the first
// reference and gives it back in its destructor, so its object must outlive the queries made on
// it.
extern "C" void* PelvaScannerTonvel(void*, const CFUUIDBytes* typeId) noexcept;

namespace {

CFUUIDBytes bytes(std::string_view text) { return cf::Uuid::parse(text)->cfBytes(); }

struct Factory {
    Factory() {
        const CFUUIDBytes type = bytes(kTONVELPlugInTypeID);
        object = static_cast<PlugInFactoryObject*>(PelvaScannerTonvel(nullptr, &type));
    }
    ~Factory() {
        if (object) object->table->Release(object);
    }
    std::int32_t query(const CFUUIDBytes& iid, void** out) const {
        return object->table->QueryInterface(object, iid, out);
    }
    std::int32_t query(std::string_view iid, void** out) const { return query(bytes(iid), out); }
    PlugInFactoryObject* object = nullptr;
};

// An interface object starts with a pointer to its table, so one dereference gives the slots; n =
// 3 then reads the fourth pointer. The bytes are copied out with memcpy because the slot holds a
// function pointer.
void* slot(void* interfaceObject, int n) {
    void* p;
    std::memcpy(&p, *static_cast<void***>(interfaceObject) + n, sizeof p);
    return p;
}

TEST(TonvelPlugIn, TheFactoryAnswersItsTypeOnly) {
    const CFUUIDBytes other = bytes(kTONVELInterfaceID);
    EXPECT_EQ(PelvaScannerTonvel(nullptr, &other), nullptr);
    EXPECT_EQ(PelvaScannerTonvel(nullptr, nullptr), nullptr);
    Factory f;
    ASSERT_NE(f.object, nullptr);
    EXPECT_EQ(f.object->refCount, 1u);
    EXPECT_EQ(f.object->table->_reserved, nullptr);
}

TEST(TonvelPlugIn, TheQueryAnswersIUnknownItsInterfaceAndNothingElse) {
    Factory f;
    ASSERT_NE(f.object, nullptr);
    // Starts out non-null, so a query that leaves it alone cannot pass for one that sets it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(f.query(cf::kIUnknownUUID.cfBytes(), &out), S_OK);
    EXPECT_EQ(out, f.object);
    EXPECT_EQ(f.object->refCount, 2u);
    // Gives back the reference the query added, leaving the one that the destructor releases.
    f.object->table->Release(f.object);

    ASSERT_EQ(f.query(kTONVELInterfaceID, &out), S_OK);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(plugin_model::interfaceSlotCount(out), kTONVELFunctionTableSlots);
    EXPECT_EQ(plugin_model::interfaceRefCount(out), 1u);
    EXPECT_EQ(slot(out, kTONVELOpMakeToneCurve), reinterpret_cast<void*>(&MakeToneCurve));
    EXPECT_EQ(slot(out, kTONVELOpCalcToneTableGamma), reinterpret_cast<void*>(&Calc_Tone_Table_Gamma));
    const auto* table = *static_cast<TONVELFunctionTable**>(out);
    PlugInVersion v{};
    EXPECT_EQ(table->common.GetVersion(out, &v), 0u);
    EXPECT_EQ(v.value[0], 1u);
    EXPECT_EQ(v.value[2], 1u);
    // Takes the address of the interface pointer and clears it, unlike the factory's Release,
    // which takes the object itself.
    table->common.Release(&out);
    EXPECT_EQ(out, nullptr);

    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(f.query(kTONVELPlugInTypeID, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST(TonvelPlugIn, AnInterfaceThatCannotBeAllocatedIsSuccessWithoutAnObject) {
    Factory f;
    ASSERT_NE(f.object, nullptr);
    void* out = reinterpret_cast<void*>(1);
    // Armed only after the factory object exists, so that the failure falls on the interface
    // object.
    plugin_model::failNextAllocationsForTesting(1);
    EXPECT_EQ(f.query(kTONVELInterfaceID, &out), S_OK);
    EXPECT_EQ(out, nullptr);
    plugin_model::failNextAllocationsForTesting(0);
}

}  // namespace
