/*
 * Supplies the base formatter's defaults: values become text by kind, finished text becomes a
 * string value, and every partial text is accepted.
 */
#include "platform/ui/formatter.h"

#include <cstdio>

namespace ui {

std::string Formatter::stringForObjectValue(const cf::Value& value) const {
    if (const std::string* s = value.string()) return *s;
    if (value.kind() == cf::Kind::Integer || value.kind() == cf::Kind::Boolean) return std::to_string(value.intValue());
    if (value.kind() == cf::Kind::Real) {
        // Six significant digits: 0.5 gives "0.5", 1234567.0 gives "1.23457e+06".
        char text[64];
        std::snprintf(text, sizeof text, "%g", value.realValue());
        return text;
    }
    return {};
}

bool Formatter::getObjectValue(cf::Value* value, const std::string& text, std::string*) const {
    if (value) *value = cf::Value(text);
    return true;
}

bool Formatter::isPartialStringValid(const std::string&, std::optional<std::string>*, std::string*) const {
    return true;
}

}  // namespace ui
