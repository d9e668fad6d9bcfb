// The object model that every plug-in of the system presents (plugin_abi.h): one factory object per
// factory-function call and interface objects whose tables begin with the three common operations.
// The reference-count and version operations are the same for every plug-in; what differs is the
// factory function's name, the identifiers, the query and the operations after slot 2, which each
// plug-in hands to makeFactoryObject and queryInterface.
//
// Reference counts are plain counters: a client creates and releases each object on one thread at
// a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

#include "platform/cf/plugin_abi.h"
#include "platform/cf/uuid.h"

namespace cf {
class Dictionary;
}

extern "C" {

typedef std::int32_t (*PlugInQueryFunction)(void* self, CFUUIDBytes iid, void** out);

// What a factory function answers. The table pointer points at the table inside the object.
typedef struct PlugInFactoryObject {
    PlugInFactoryTable* table;
    PlugInFactoryTable inlineTable;  // reserved (null), QueryInterface, AddRef, Release
    std::uint32_t refCount;          // starts at 1
} PlugInFactoryObject;

// An interface object: the table pointer, then its N slots inline, then a 32-bit reference count
// (starting at 1). Slots 0 to 2 are PlugInAddRef, PlugInRelease and PlugInGetVersion. Objects are
// made by makeInterfaceObject, which keeps the slot count and the factory in a header in front of
// the object for the common operations; they take no object made otherwise.
typedef struct PlugInInterfaceObject {
    void** table;
} PlugInInterfaceObject;

// Factory table entries 2 and 3. AddRef answers the new count (0 for null); Release answers the
// new count, and at 0 removes one registration for IUnknown and frees the object.
std::uint32_t PlugInFactoryAddRef(void* self) noexcept;
std::uint32_t PlugInFactoryRelease(void* self) noexcept;

// Interface slots 0 to 2; each answers 0. PlugInRelease takes the address of the caller's pointer
// and clears it; the last release removes one registration for the plug-in's factory and frees
// the object. PlugInGetVersion writes 1, 0, 1, 0 when the record is not null.
std::uint32_t PlugInAddRef(void* self) noexcept;
std::uint32_t PlugInRelease(void** selfAddress) noexcept;
std::uint32_t PlugInGetVersion(void* self, PlugInVersion* out) noexcept;

}  // extern "C"

namespace plugin_model {

// A query's answer when the interface object cannot be allocated.
inline constexpr std::int32_t kOutOfMemory = static_cast<std::int32_t>(0x80000002u);

// cf::Uuid from its 8-4-4-4-12 text at compile time (upper or lower case); a malformed text does
// not compile when used in a constant expression.
consteval cf::Uuid uuid(std::string_view text) {
    auto nibble = [](char ch) -> std::uint8_t {
        if (ch >= '0' && ch <= '9') return static_cast<std::uint8_t>(ch - '0');
        if (ch >= 'A' && ch <= 'F') return static_cast<std::uint8_t>(ch - 'A' + 10);
        if (ch >= 'a' && ch <= 'f') return static_cast<std::uint8_t>(ch - 'a' + 10);
        throw "not a hexadecimal digit";
    };
    if (text.size() != 36) throw "not a UUID text";
    cf::Uuid::Bytes bytes{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') throw "not a UUID text";
            continue;
        }
        const std::uint8_t v = nibble(text[i]);
        bytes[n / 2] = static_cast<std::uint8_t>(n % 2 ? bytes[n / 2] | v : v << 4);
        ++n;
    }
    return cf::Uuid(bytes);
}

// One interface a plug-in's query answers. slotCount 0: answered with success and no object;
// otherwise a new object whose slots 3 and up `fill` writes (slots 0 to 2 are already set).
struct InterfaceEntry {
    cf::Uuid iid;
    std::size_t slotCount;
    void (*fill)(void** slots, std::size_t slotCount);
};

// The body of a factory function: null when the requested type is not `pluginType` (nothing is
// registered then) or memory is short; else a new factory object of count 1 whose query is
// `query`, with one instance registered for `factoryId`. Registration may fail (the plug-in was
// opened without the host's registry); the object is made all the same.
PlugInFactoryObject* makeFactoryObject(const CFUUIDBytes* requestedType, const cf::Uuid& pluginType,
                                       const cf::Uuid& factoryId, PlugInQueryFunction query) noexcept;

// The body of a query. IUnknown: the factory itself with one more reference, S_OK. An entry with
// slots: a new object, S_OK, or null with `outOfMemory` (the filter plug-ins whose query answers
// success there pass S_OK). An entry without slots: null, S_OK. Anything else: null,
// E_NOINTERFACE. A null `out` answers E_NOINTERFACE.
std::int32_t queryInterface(void* factory, CFUUIDBytes iid, void** out, const cf::Uuid& factoryId,
                            std::span<const InterfaceEntry> entries, std::int32_t outOfMemory = kOutOfMemory) noexcept;

// A new interface object of `slotCount` slots (at least 3), count 1, slots 0 to 2 set and the rest
// null; its last release removes one registration for `factoryId`. Null when memory is short.
PlugInInterfaceObject* makeInterfaceObject(const cf::Uuid& factoryId, std::size_t slotCount) noexcept;

// Stores a function pointer in slot `index` of an interface table.
template <class Function>
void setSlot(void** slots, std::size_t index, Function* function) noexcept {
    static_assert(sizeof(Function*) == sizeof(void*));
    std::memcpy(&slots[index], &function, sizeof(void*));
}

// Stores `function` in the slot of an interface table layout (a plug-in's <Name>FunctionTable) that
// `member` names; the function must have the member's type exactly.
template <class Table, class Function>
void setTableSlot(void** slots, Function Table::*member, Function function) noexcept {
    static_assert(std::is_standard_layout_v<Table> && sizeof(Function) == sizeof(void*));
    const Table probe{};
    const auto offset =
        reinterpret_cast<const unsigned char*>(&(probe.*member)) - reinterpret_cast<const unsigned char*>(&probe);
    std::memcpy(&slots[static_cast<std::size_t>(offset) / sizeof(void*)], &function, sizeof(void*));
}

// Inspection of objects made here (tests and diagnostics).
std::size_t interfaceSlotCount(const void* interfaceObject) noexcept;
std::uint32_t interfaceRefCount(const void* interfaceObject) noexcept;

// Tests: the next `count` object allocations in this image fail.
void failNextAllocationsForTesting(int count) noexcept;

}  // namespace plugin_model

// The key's value as a signed 32-bit number (wider values are cut to their low 32 bits), or
// `defaultValue` when the dictionary (or a null dictionary) has no such key or its value is not a
// number.
std::int32_t getNumber(const cf::Dictionary& dictionary, std::string_view key, std::int32_t defaultValue);

// Releases a plug-in record with the loader's freePluginInfo (unloading it when loaded) and clears the
// caller's pointer. Null address or pointer: nothing.
struct PlugInInfo;
void freePluginInfo(PlugInInfo** info);
