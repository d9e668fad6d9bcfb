// The user's "Preference.xml" as the data source reads it.
#pragma once

#include <string>

#include "platform/cf/value.h"

namespace ds {

// "Preference.xml" of the preferences folder (a leading "~" is the home folder); a null dictionary
// when it is missing or is not a dictionary. A file that is there but cannot be read (a FIFO or
// another non-file planted at the name, no permission, a damaged list) is said once on the error
// output, with its reason: the defaults then stand.
cf::Dictionary readPreferenceFile(const std::string& prefPath);

}  // namespace ds
