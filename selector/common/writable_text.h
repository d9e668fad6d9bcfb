// Texts as the property-list writer can store them. What comes from the network or from a file
// another program wrote may hold control characters or bytes that are no UTF-8; the writer refuses
// both, so that one such text would stop every later save of a file that holds it.
#pragma once

#include <string>
#include <string_view>

#include "platform/cf/value.h"

namespace selector_text {

// Control characters other than tab, line feed and carriage return are dropped; a byte that starts
// no valid UTF-8 sequence becomes U+FFFD.
std::string writable(std::string_view text);

// A copy of `value` whose strings and dictionary keys are all writable (a key that becomes equal
// to an earlier one gives one entry, the earlier one's).
cf::Value writableCopy(const cf::Value& value);

}  // namespace selector_text
