#include "platform/plugin/plugin_object.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Kept in front of every interface object: the generic operations need the slot count to find
// the reference count after the table, and the factory whose registration the last release ends.
struct InterfaceHeader {
    std::size_t slotCount;
    cf::Uuid factoryId;
};
constexpr std::size_t kHeaderSize =
    (sizeof(InterfaceHeader) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

std::atomic<int> gFailingAllocations{0};

void* allocate(std::size_t size) noexcept {
    for (int left = gFailingAllocations.load(); left > 0;)
        if (gFailingAllocations.compare_exchange_weak(left, left - 1)) return nullptr;
    return std::malloc(size);
}

CFUUIDBytes bytesOf(const cf::Uuid& id) { return id.cfBytes(); }

InterfaceHeader* headerOf(const void* object) {
    return reinterpret_cast<InterfaceHeader*>(const_cast<char*>(static_cast<const char*>(object)) - kHeaderSize);
}

std::uint32_t* countOf(const void* object) {
    void** words = static_cast<void**>(const_cast<void*>(object));
    return reinterpret_cast<std::uint32_t*>(words + 1 + headerOf(object)->slotCount);
}

}  // namespace

extern "C" {

std::uint32_t PlugInFactoryAddRef(void* self) noexcept {
    if (!self) return 0;
    return ++static_cast<PlugInFactoryObject*>(self)->refCount;
}

std::uint32_t PlugInFactoryRelease(void* self) noexcept {
    auto* object = static_cast<PlugInFactoryObject*>(self);
    if (!object || object->refCount == 0) return 0;
    const std::uint32_t left = --object->refCount;
    if (left == 0) {
        // IUnknown is never registered, so this changes nothing; the interface object's last
        // release balances the registration the factory function made.
        CFPlugInRemoveInstanceForFactory(bytesOf(cf::kIUnknownUUID));
        object->~PlugInFactoryObject();
        std::free(object);
    }
    return left;
}

std::uint32_t PlugInAddRef(void* self) noexcept {
    if (self) ++*countOf(self);
    return 0;
}

std::uint32_t PlugInRelease(void** selfAddress) noexcept {
    if (!selfAddress || !*selfAddress) return 0;
    void* object = *selfAddress;
    *selfAddress = nullptr;
    std::uint32_t* count = countOf(object);
    if (*count == 0) return 0;
    if (--*count == 0) {
        InterfaceHeader* header = headerOf(object);
        CFPlugInRemoveInstanceForFactory(bytesOf(header->factoryId));
        header->~InterfaceHeader();
        std::free(header);
    }
    return 0;
}

std::uint32_t PlugInGetVersion(void*, PlugInVersion* out) noexcept {
    if (out) *out = PlugInVersion{{1, 0, 1, 0}};
    return 0;
}

}  // extern "C"

namespace plugin_model {

PlugInFactoryObject* makeFactoryObject(const CFUUIDBytes* requestedType, const cf::Uuid& pluginType,
                                       const cf::Uuid& factoryId, PlugInQueryFunction query) noexcept {
    if (!requestedType || cf::Uuid(*requestedType) != pluginType) return nullptr;
    void* block = allocate(sizeof(PlugInFactoryObject));
    if (!block) return nullptr;
    auto* object = new (block) PlugInFactoryObject{};
    object->table = &object->inlineTable;
    object->inlineTable = PlugInFactoryTable{nullptr, query, PlugInFactoryAddRef, PlugInFactoryRelease};
    object->refCount = 1;
    CFPlugInAddInstanceForFactory(bytesOf(factoryId));
    return object;
}

PlugInInterfaceObject* makeInterfaceObject(const cf::Uuid& factoryId, std::size_t slotCount) noexcept {
    if (slotCount < 3) return nullptr;
    // header | table pointer | slotCount slots | count (padded to a word)
    const std::size_t size = kHeaderSize + (1 + slotCount + 1) * sizeof(void*);
    auto* block = static_cast<char*>(allocate(size));
    if (!block) return nullptr;
    new (block) InterfaceHeader{slotCount, factoryId};
    void** words = reinterpret_cast<void**>(block + kHeaderSize);
    words[0] = &words[1];
    for (std::size_t i = 0; i < slotCount; ++i) words[1 + i] = nullptr;
    new (&words[1 + slotCount]) std::uint32_t(1);

    auto* object = reinterpret_cast<PlugInInterfaceObject*>(words);
    setSlot(object->table, 0, PlugInAddRef);
    setSlot(object->table, 1, PlugInRelease);
    setSlot(object->table, 2, PlugInGetVersion);
    return object;
}

std::int32_t queryInterface(void* factory, CFUUIDBytes iid, void** out, const cf::Uuid& factoryId,
                            std::span<const InterfaceEntry> entries, std::int32_t outOfMemory) noexcept {
    if (!out) return E_NOINTERFACE;
    const cf::Uuid requested(iid);
    if (requested == cf::kIUnknownUUID) {
        PlugInFactoryAddRef(factory);
        *out = factory;
        return S_OK;
    }
    for (const InterfaceEntry& entry : entries) {
        if (entry.iid != requested) continue;
        if (entry.slotCount == 0) {
            *out = nullptr;
            return S_OK;
        }
        PlugInInterfaceObject* object = makeInterfaceObject(factoryId, entry.slotCount);
        if (!object) {
            // No object is no success for most callers, who would call through a null table.
            *out = nullptr;
            return outOfMemory;
        }
        if (entry.fill) entry.fill(object->table, entry.slotCount);
        *out = object;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

std::size_t interfaceSlotCount(const void* interfaceObject) noexcept {
    return interfaceObject ? headerOf(interfaceObject)->slotCount : 0;
}

std::uint32_t interfaceRefCount(const void* interfaceObject) noexcept {
    return interfaceObject ? *countOf(interfaceObject) : 0;
}

void failNextAllocationsForTesting(int count) noexcept { gFailingAllocations.store(count > 0 ? count : 0); }

}  // namespace plugin_model
