// The plug-in entry of multicrop_filter: its factory, its query, slots 3 to 5 and MC_FreeImage. The
// parameter sets are process-wide, so every slot runs under one lock.
#include <cstdlib>
#include <mutex>

#include "filters/crop_geometry/multicrop/mc_core.h"
#include "platform/plugin/plugin_object.h"

namespace {

// Publishes the multi-crop functions as a plug-in: the exported factory makes an object whose
// query hands out a function table, and fillTable puts the three locked wrappers in it. A client
// initialises the parameters, searches an image, cuts out a crop and then returns the pixels
// through MC_FreeImage.
constexpr cf::Uuid kType = plugin_model::uuid(kMCPlugInTypeID);
constexpr cf::Uuid kFactory = plugin_model::uuid(kMCFactoryID);

// A function-local static is built on first use, and C++ makes that construction thread-safe.
std::mutex& lock() {
    static std::mutex m;
    return m;
}

std::uint32_t MC_Initialize(const void* parameter) {
    const std::lock_guard<std::mutex> hold(lock());
    return mc::initialize(parameter);
}

// The lock spans both selectSet and the search, because both work on the shared active set;
// another call in between could switch it. Null info or result is refused before either is read.
std::uint32_t MC_SearchOnImage(const void* info, const void* pixels, MC_SEARCH_RESULT* result) {
    const std::lock_guard<std::mutex> hold(lock());
    if (!info || !result) return mc::kMCNoMemory;
    const auto& image = *static_cast<const MC_IMAGE_INFO*>(info);
    if (!mc::selectSet(image.resolution_x)) return mc::kMCBadResolution;
    return mc::search(image, pixels, result);
}

std::uint32_t MC_AdjustImage(const void* info, const void* pixels, const MCINFO* crop, void* cut, void** cutPixels,
                             std::uint32_t options) {
    const std::lock_guard<std::mutex> hold(lock());
    if (!info || !crop || !cut || !cutPixels) return mc::kMCNoMemory;
    const auto& image = *static_cast<const MC_IMAGE_INFO*>(info);
    // The set is chosen again from this image, so the cut does not depend on which resolution was
    // searched last.
    if (!mc::selectSet(image.resolution_x)) return mc::kMCBadResolution;
    return mc::adjust(image, pixels, *crop, static_cast<MC_IMAGE_INFO*>(cut), cutPixels, options);
}

// Slots are addressed by table member, so a function's place follows the table's declaration and
// not the order of these lines.
void fillTable(void** slots, std::size_t) {
    plugin_model::setTableSlot(slots, &MCFunctionTable::MC_Initialize, &MC_Initialize);
    plugin_model::setTableSlot(slots, &MCFunctionTable::MC_SearchOnImage, &MC_SearchOnImage);
    plugin_model::setTableSlot(slots, &MCFunctionTable::MC_AdjustImage, &MC_AdjustImage);
}

constexpr plugin_model::InterfaceEntry kEntries[] = {
    {plugin_model::uuid(kMCInterfaceID), kMCFunctionTableSlots, fillTable},
};

std::int32_t MC2QueryInterface(void* self, CFUUIDBytes iid, void** out) noexcept {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries);
}

}  // namespace

CFPLUGIN_EXPORT void* PelvaScannerMC2(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, MC2QueryInterface);
}

// Takes no lock because it touches no shared state. The pointer must come from the malloc family;
// null is harmless to free.
extern "C" __attribute__((visibility("default"))) std::uint32_t MC_FreeImage(void* pixels) {
    std::free(pixels);
    return 0;
}
