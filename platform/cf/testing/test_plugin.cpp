// A plug-in with the system's object model (factory object, interface object, instance
// registrations), for the tests of cf::PlugIn.
#include "platform/cf/testing/test_plugin.h"

#include <cstring>
#include <new>

namespace {

using namespace cf_test_plugin;

bool same(const CFUUIDBytes& a, const cf::Uuid& b) { return std::memcmp(&a, b.bytes().data(), 16) == 0; }

CFUUIDBytes bytesOf(const cf::Uuid& id) {
    CFUUIDBytes out;
    std::memcpy(&out, id.bytes().data(), sizeof out);
    return out;
}

// `table` has to stay the first member, because callers reach the functions through the object's
// first pointer. It points at the object's own inlineTable, so a copied object would still use the
// table of the one it was copied from.
struct FactoryObject {
    PlugInFactoryTable* table;
    PlugInFactoryTable inlineTable;
    std::uint32_t refCount;
};

struct InterfaceObject {
    InterfaceTable* table;
    InterfaceTable inlineTable;
    std::uint32_t refCount;
};

// Answers 0 rather than the new count, unlike FactoryAddRef, so callers can't learn the count from
// it.
std::uint32_t InterfaceAddRef(void* self) {
    if (self) ++static_cast<InterfaceObject*>(self)->refCount;
    return 0;
}

std::uint32_t InterfaceRelease(void** selfAddress) {
    if (!selfAddress || !*selfAddress) return 0;
    auto* object = static_cast<InterfaceObject*>(*selfAddress);
    *selfAddress = nullptr;
    if (object->refCount == 0) return 0;
    if (--object->refCount == 0) {
        // May take away the last registration while this function is still running, which is why
        // the registry only schedules the unload here; the delete and the return below still need
        // the code.
        CFPlugInRemoveInstanceForFactory(bytesOf(kFactory));
        delete object;
    }
    return 0;
}

std::uint32_t InterfaceGetVersion(void*, PlugInVersion* out) {
    if (out) *out = PlugInVersion{{1, 0, 1, 0}};
    return 0;
}

std::int32_t Answer(void*) { return 42; }

std::uint32_t FactoryAddRef(void* self) {
    if (!self) return 0;
    return ++static_cast<FactoryObject*>(self)->refCount;
}

std::uint32_t FactoryRelease(void* self) {
    auto* object = static_cast<FactoryObject*>(self);
    if (!object || object->refCount == 0) return 0;
    const std::uint32_t left = --object->refCount;
    if (left == 0) {
        // As every plug-in of the system does: IUnknown is never registered, so this changes
        // nothing; the interface object's last release balances the factory's registration.
        CFPlugInRemoveInstanceForFactory(bytesOf(cf::kIUnknownUUID));
        delete object;
    }
    return left;
}

// A query for IUnknown answers the same object with one more reference. A query for kInterface
// makes a separate object with a count of its own, which stays usable after the factory object is
// gone.
std::int32_t QueryInterface(void* self, CFUUIDBytes iid, void** out) {
    if (!out) return E_NOINTERFACE;
    if (same(iid, cf::kIUnknownUUID)) {
        FactoryAddRef(self);
        *out = self;
        return S_OK;
    }
    if (same(iid, kInterface)) {
        auto* object = new (std::nothrow) InterfaceObject;
        if (object) {
            object->table = &object->inlineTable;
            object->inlineTable = InterfaceTable{{InterfaceAddRef, InterfaceRelease, InterfaceGetVersion}, Answer};
            object->refCount = 1;
        }
        *out = object;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

}  // namespace

CFPLUGIN_EXPORT void* CfTestFactory(void*, const CFUUIDBytes* typeId) noexcept {
    if (!typeId || !same(*typeId, kType)) return nullptr;
    auto* object = new (std::nothrow) FactoryObject;
    if (!object) return nullptr;
    object->table = &object->inlineTable;
    object->inlineTable = PlugInFactoryTable{nullptr, QueryInterface, FactoryAddRef, FactoryRelease};
    object->refCount = 1;
    // Balanced by the interface object's last release, not the factory object's: the count goes to
    // 1 here, stays 1 when the factory is released and returns to 0 with the interface. That works
    // out for one interface object per factory object.
    CFPlugInAddInstanceForFactory(bytesOf(kFactory));
    return object;
}
