// The loader tests' plug-in: a factory for one type that answers two interface identifiers with an
// interface object, a third with success but no object, and refuses any other.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/cf/plugin_abi.h"
#include "platform/cf/uuid.h"

namespace loader_test_plugin {

inline constexpr std::string_view kTypeText = "1668EB4B-19E7-4B64-B812-D679632E640D";
inline constexpr std::string_view kFactoryText = "5ABE9E43-DAAE-4E1D-9696-4E97EE059344";
inline constexpr std::string_view kInterfaceAText = "61A90E2D-297C-4CA7-8AA4-CEA6951096F9";
inline constexpr std::string_view kInterfaceBText = "DD0B297A-81DD-4697-A7CF-B89017937E31";
inline constexpr std::string_view kNoObjectText = "D03594D6-1206-4839-9E28-667E88D0DAE3";
inline constexpr std::string_view kRefusedText = "E852F6B4-A9E9-4034-912C-D358C4C38655";

inline constexpr cf::Uuid kType{
    cf::Uuid::Bytes{0x16, 0x68, 0xEB, 0x4B, 0x19, 0xE7, 0x4B, 0x64, 0xB8, 0x12, 0xD6, 0x79, 0x63, 0x2E, 0x64, 0x0D}};
inline constexpr cf::Uuid kFactory{
    cf::Uuid::Bytes{0x5A, 0xBE, 0x9E, 0x43, 0xDA, 0xAE, 0x4E, 0x1D, 0x96, 0x96, 0x4E, 0x97, 0xEE, 0x05, 0x93, 0x44}};
inline constexpr cf::Uuid kInterfaceA{
    cf::Uuid::Bytes{0x61, 0xA9, 0x0E, 0x2D, 0x29, 0x7C, 0x4C, 0xA7, 0x8A, 0xA4, 0xCE, 0xA6, 0x95, 0x10, 0x96, 0xF9}};
inline constexpr cf::Uuid kInterfaceB{
    cf::Uuid::Bytes{0xDD, 0x0B, 0x29, 0x7A, 0x81, 0xDD, 0x46, 0x97, 0xA7, 0xCF, 0xB8, 0x90, 0x17, 0x93, 0x7E, 0x31}};
inline constexpr cf::Uuid kNoObject{
    cf::Uuid::Bytes{0xD0, 0x35, 0x94, 0xD6, 0x12, 0x06, 0x48, 0x39, 0x9E, 0x28, 0x66, 0x7E, 0x88, 0xD0, 0xDA, 0xE3}};

struct InterfaceTable {
    PlugInInterfaceTable base;
    std::int32_t (*Which)(void* self);  // slot 3: 1 for interface A, 2 for B
};

}  // namespace loader_test_plugin
