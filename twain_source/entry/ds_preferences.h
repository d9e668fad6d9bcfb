// The user's "Preference.xml" as the data source reads it.
#pragma once

#include <optional>
#include <string>

#include "platform/cf/value.h"

namespace ds {

// A property list that the source reads again and again while it opens and scans (its device
// information, the user's preferences), as cf::readPlistFile reads it: the file is read each time,
// but parsed again only when its bytes differ from those of the last parse of the same path. The
// tree answered may be the one answered before: its readers only read it.
std::optional<cf::Value> readListFile(const std::string& path, std::string* error = nullptr);

// "Preference.xml" of the preferences folder (a leading "~" is the home folder); a null dictionary
// when it is missing or is not a dictionary. A file that is there but cannot be read (a FIFO or
// another non-file planted at the name, no permission, a damaged list) is said once on the error
// output, with its reason: the defaults then stand.
cf::Dictionary readPreferenceFile(const std::string& prefPath);

}  // namespace ds
