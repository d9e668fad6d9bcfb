// The plug-in C ABI, fixed once for every plug-in of the system and for the hosts that load them.
//
// A plug-in bundle exports one factory function per factory, named in its Info.plist under
// CFPlugInFactories. The host calls it with the type identifier it wants; the function answers a
// factory object of that type, or null for any other type.
//
// Objects: the first word of every factory or interface object points at its table of operations
// (the plug-ins keep the table inline, right after that word, and a 32-bit reference count after
// the table). Tables hold plain C function pointers in a fixed slot order:
//
//   factory object  (PlugInFactoryTable)
//     slot 0  _reserved       always null
//     slot 1  QueryInterface  (self, iid by value, out) -> S_OK or E_NOINTERFACE
//     slot 2  AddRef          (self) -> new count
//     slot 3  Release         (self) -> new count; frees the object at 0
//   interface object (PlugInInterfaceTable, then the plug-in's own operations from slot 3)
//     slot 0  AddRef          (self) -> 0
//     slot 1  Release         (address of the caller's pointer, which it clears) -> 0
//     slot 2  GetVersion      (self, PlugInVersion out or null) -> 0
//
// A query for the IUnknown identifier answers the factory object itself (one more reference); a
// query for the plug-in's interface identifier answers a new interface object; an interface object
// has no query. Nothing in these tables may let a C++ exception escape.
//
// Instance registrations keep a plug-in's code loaded while its objects live: the factory function
// calls CFPlugInAddInstanceForFactory for its factory identifier when it makes a factory object,
// and the last release of the interface object calls CFPlugInRemoveInstanceForFactory (the
// factory object's last release removes IUnknown, which is never registered). In the loaders'
// order (query, release the factory, keep the interface) the counts balance. The host unloads the
// executable only when its plug-in handle is released and no registration remains.
#pragma once

#include <cstdint>

#include "platform/cf/uuid.h"

// Result codes of queries.
inline constexpr std::int32_t S_OK = 0;
inline constexpr std::int32_t E_NOINTERFACE = static_cast<std::int32_t>(0x80000004u);

// What the registration functions answer for a factory that no loaded plug-in declares, or a
// removal when no instance is registered.
inline constexpr std::int32_t CFPLUGIN_NOT_REGISTERED = -1;

// Marks a plug-in's factory function for export (bundles build with hidden visibility).
#define CFPLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {

// allocator: always null (the default allocator); typeId: the type the host asks for.
typedef void* (*CFPlugInFactoryFunction)(void* allocator, const CFUUIDBytes* typeId);

typedef struct PlugInFactoryTable {
    void* _reserved;
    std::int32_t (*QueryInterface)(void* self, CFUUIDBytes iid, void** out);
    std::uint32_t (*AddRef)(void* self);
    std::uint32_t (*Release)(void* self);
} PlugInFactoryTable;

typedef struct PlugInVersion {
    std::uint32_t value[4];  // 1, 0, 1, 0 for every plug-in of the system
} PlugInVersion;

// The first three slots of every interface table; the plug-in's own operations follow.
typedef struct PlugInInterfaceTable {
    std::uint32_t (*AddRef)(void* self);
    std::uint32_t (*Release)(void** selfAddress);
    std::uint32_t (*GetVersion)(void* self, PlugInVersion* out);
} PlugInInterfaceTable;

// Exported by the host side (ql_cfplugin_rt) for the plug-ins to call. Answer S_OK, or
// CFPLUGIN_NOT_REGISTERED when the factory is unknown or, on removal, has no instance left.
std::int32_t CFPlugInAddInstanceForFactory(CFUUIDBytes factoryId) noexcept;
std::int32_t CFPlugInRemoveInstanceForFactory(CFUUIDBytes factoryId) noexcept;

}  // extern "C"

static_assert(sizeof(PlugInFactoryTable) == 4 * sizeof(void*));
static_assert(sizeof(PlugInInterfaceTable) == 3 * sizeof(void*));
static_assert(sizeof(PlugInVersion) == 16);
