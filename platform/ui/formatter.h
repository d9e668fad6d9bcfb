// Formatters: turn a cell's object value into text and back, and judge text while it is typed.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/cf/value.h"

namespace ui {

class Formatter : public std::enable_shared_from_this<Formatter> {
public:
    virtual ~Formatter() = default;
    // The text shown for an object value (strings as they are, numbers in their shortest form).
    virtual std::string stringForObjectValue(const cf::Value& value) const;
    virtual std::string editingStringForObjectValue(const cf::Value& value) const {
        return stringForObjectValue(value);
    }
    // The object value of a finished text; false (with a reason) when the text is not one.
    virtual bool getObjectValue(cf::Value* value, const std::string& text, std::string* error) const;
    // Judges the whole proposed text of a keystroke, paste or deletion: true takes it; false
    // refuses it, unless a replacement is set, which is taken instead.
    virtual bool isPartialStringValid(const std::string& partial, std::optional<std::string>* replacement,
                                      std::string* error) const;
};

}  // namespace ui
