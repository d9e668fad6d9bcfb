// The plug-in entry of qlusb_09: its factory function, its query and the 17-slot table.
#include "devices/usb_io/qlusb.h"
#include "platform/plugin/plugin_object.h"

namespace {

// Presents the module's exported operations as a plug-in interface. IOPluginFactory makes a
// factory object tied to IOMQueryInterface, and a query is answered from kEntries, whose fill
// function writes the operations into the slots of the table.
constexpr cf::Uuid kType = plugin_model::uuid(kIOMPlugInTypeID);
constexpr cf::Uuid kFactory = plugin_model::uuid(kIOMUSBFactoryID);

void fillTable(void** slots, std::size_t) {
    // Callers reach an operation by its position, so these numbers must agree with the member
    // order of IOMFunctionTable; a swapped pair would call the wrong function. Slots 0 to 2 are
    // not written here.
    plugin_model::setSlot(slots, 3, IOMGetConnectionInfo);
    plugin_model::setSlot(slots, 4, IOMInitialize);
    plugin_model::setSlot(slots, 5, IOMOpen);
    plugin_model::setSlot(slots, 6, IOMRead);
    plugin_model::setSlot(slots, 7, IOMWrite);
    plugin_model::setSlot(slots, 8, IOMInterrupt);
    plugin_model::setSlot(slots, 9, IOMStatus);
    plugin_model::setSlot(slots, 10, IOMGetAttribute);
    plugin_model::setSlot(slots, 11, IOMSetAttribute);
    plugin_model::setSlot(slots, 12, IOMClose);
    plugin_model::setSlot(slots, 13, IOMTerminate);
    plugin_model::setSlot(slots, 14, IOMGetDeviceID);
    plugin_model::setSlot(slots, 15, IOMGetDeviceSpeed);
    plugin_model::setSlot(slots, 16, IOMMessageOutput);
}

constexpr plugin_model::InterfaceEntry kEntries[] = {
    {plugin_model::uuid(kIOMUSBInterfaceID), kIOMTableSlots, fillTable},
};

std::int32_t IOMQueryInterface(void* self, CFUUIDBytes iid, void** out) noexcept {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries);
}

}  // namespace

extern "C" void* IOPluginFactory(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, IOMQueryInterface);
}
