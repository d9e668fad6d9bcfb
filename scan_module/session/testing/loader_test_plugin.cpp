// The object model of every plug-in of the system, small enough for the loader tests.
#include "scan_module/session/testing/loader_test_plugin.h"

#include <cstring>
#include <new>

namespace {

using namespace sm_loader_test_plugin;

bool same(const CFUUIDBytes& a, const cf::Uuid& b) { return std::memcmp(&a, b.bytes().data(), 16) == 0; }

// Copies the identifier into the plain struct that the CFPlugIn calls take by value.
CFUUIDBytes bytesOf(const cf::Uuid& id) {
    CFUUIDBytes out;
    std::memcpy(&out, id.bytes().data(), sizeof out);
    return out;
}

// The table pointer must stay the first member, because callers find the functions through the
// first pointer of the object. It points into the object itself, so the object cannot be copied or
// moved.
struct FactoryObject {
    PlugInFactoryTable* table;
    PlugInFactoryTable inlineTable;
    std::uint32_t refCount;
};

struct InterfaceObject {
    InterfaceTable* table;
    InterfaceTable inlineTable;
    std::uint32_t refCount;
    std::int32_t which;
};

// Returns 0 and not the new count, unlike FactoryAddRef, so callers cannot read the count from it.
std::uint32_t InterfaceAddRef(void* self) {
    if (self) ++static_cast<InterfaceObject*>(self)->refCount;
    return 0;
}

// Takes the address of the caller's pointer and clears it before counting down. A second release
// through the same variable therefore does nothing, while other copies of the pointer are left as
// they are.
std::uint32_t InterfaceRelease(void** selfAddress) {
    if (!selfAddress || !*selfAddress) return 0;
    auto* object = static_cast<InterfaceObject*>(*selfAddress);
    *selfAddress = nullptr;
    if (object->refCount == 0) return 0;
    if (--object->refCount == 0) {
        CFPlugInRemoveInstanceForFactory(bytesOf(kFactory));
        delete object;
    }
    return 0;
}

std::uint32_t InterfaceGetVersion(void*, PlugInVersion* out) {
    if (out) *out = PlugInVersion{{1, 0, 1, 0}};
    return 0;
}

std::int32_t Which(void* self) { return static_cast<InterfaceObject*>(self)->which; }

std::uint32_t FactoryAddRef(void* self) {
    if (!self) return 0;
    return ++static_cast<FactoryObject*>(self)->refCount;
}

std::uint32_t FactoryRelease(void* self) {
    auto* object = static_cast<FactoryObject*>(self);
    if (!object || object->refCount == 0) return 0;
    const std::uint32_t left = --object->refCount;
    if (left == 0) {
        CFPlugInRemoveInstanceForFactory(bytesOf(cf::kIUnknownUUID));
        delete object;
    }
    return left;
}

// Clears *out first, so a refused identifier leaves null. IUnknown returns the factory itself with
// one more reference, while kInterfaceA and kInterfaceB return a new object whose Which gives 1 or
// 2.
std::int32_t QueryInterface(void* self, CFUUIDBytes iid, void** out) {
    if (!out) return E_NOINTERFACE;
    *out = nullptr;
    if (same(iid, cf::kIUnknownUUID)) {
        FactoryAddRef(self);
        *out = self;
        return S_OK;
    }
    // Success without an object, so the loader tests can meet S_OK together with a null pointer.
    if (same(iid, kNoObject)) return S_OK;
    const std::int32_t which = same(iid, kInterfaceA) ? 1 : same(iid, kInterfaceB) ? 2 : 0;
    if (which == 0) return E_NOINTERFACE;
    // A failed allocation also ends as S_OK with null.
    auto* object = new (std::nothrow) InterfaceObject;
    if (object) {
        object->table = &object->inlineTable;
        object->inlineTable = InterfaceTable{{InterfaceAddRef, InterfaceRelease, InterfaceGetVersion}, Which};
        object->refCount = 1;
        object->which = which;
    }
    *out = object;
    return S_OK;
}

}  // namespace

// Returns null for a foreign type. The object starts with one reference, which belongs to the
// caller.
CFPLUGIN_EXPORT void* SmLoaderTestFactory(void*, const CFUUIDBytes* typeId) noexcept {
    if (!typeId || !same(*typeId, kType)) return nullptr;
    auto* object = new (std::nothrow) FactoryObject;
    if (!object) return nullptr;
    object->table = &object->inlineTable;
    object->inlineTable = PlugInFactoryTable{nullptr, QueryInterface, FactoryAddRef, FactoryRelease};
    object->refCount = 1;
    CFPlugInAddInstanceForFactory(bytesOf(kFactory));
    return object;
}
