// The loader tests' plug-in, on the object model every plug-in of the system uses.
#include "platform/plugin/testing/loader_test_plugin.h"

#include "platform/plugin/plugin_object.h"

namespace {

using namespace loader_test_plugin;

std::int32_t WhichA(void*) { return 1; }
std::int32_t WhichB(void*) { return 2; }

template <std::int32_t (*Which)(void*)>
void fill(void** slots, std::size_t) {
    plugin_model::setSlot(slots, 3, Which);
}

constexpr plugin_model::InterfaceEntry kEntries[] = {
    {kInterfaceA, 4, fill<WhichA>},
    {kInterfaceB, 4, fill<WhichB>},
    {kNoObject, 0, nullptr},
};

std::int32_t QueryInterface(void* self, CFUUIDBytes iid, void** out) noexcept {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries);
}

}  // namespace

CFPLUGIN_EXPORT void* LoaderTestFactory(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, QueryInterface);
}
