// The test plug-in's identifiers and interface table, shared by the plug-in and its tests.
#pragma once

#include <cstdint>

#include "platform/cf/plugin_abi.h"
#include "platform/cf/uuid.h"

namespace cf_test_plugin {

// 258B0B98-CC49-40E7-A5B7-7B4C6AC7D692
inline constexpr cf::Uuid kType{
    cf::Uuid::Bytes{0x25, 0x8B, 0x0B, 0x98, 0xCC, 0x49, 0x40, 0xE7, 0xA5, 0xB7, 0x7B, 0x4C, 0x6A, 0xC7, 0xD6, 0x92}};
// 3EB67162-91CD-4A9A-BEFA-A3CF20805615, exported as CfTestFactory
inline constexpr cf::Uuid kFactory{
    cf::Uuid::Bytes{0x3E, 0xB6, 0x71, 0x62, 0x91, 0xCD, 0x4A, 0x9A, 0xBE, 0xFA, 0xA3, 0xCF, 0x20, 0x80, 0x56, 0x15}};
// 10D7115C-1698-4D7C-A0DA-B1E89AEC215F
inline constexpr cf::Uuid kInterface{
    cf::Uuid::Bytes{0x10, 0xD7, 0x11, 0x5C, 0x16, 0x98, 0x4D, 0x7C, 0xA0, 0xDA, 0xB1, 0xE8, 0x9A, 0xEC, 0x21, 0x5F}};

struct InterfaceTable {
    PlugInInterfaceTable base;
    std::int32_t (*Answer)(void* self);  // slot 3: 42
};

}  // namespace cf_test_plugin
