#include "platform/cf/value.h"
#include "platform/plugin/plugin_object.h"

std::int32_t getNumber(const cf::Dictionary& dictionary, std::string_view key, std::int32_t defaultValue) {
    if (!dictionary) return defaultValue;
    const cf::Value value = dictionary.get(key);
    if (value.kind() != cf::Kind::Integer && value.kind() != cf::Kind::Real) return defaultValue;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value.intValue(defaultValue)));
}
