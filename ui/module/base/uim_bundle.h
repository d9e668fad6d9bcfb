// The framework's own bundle (QLUIM_10.framework beside the library), registered with cf::Bundle
// when the library loads, so that lookups by the framework's identifier find its pictures and
// "PluginInfo.plist".
#pragma once

#include <memory>
#include <string_view>

#include "platform/cf/bundle.h"

namespace uim {

// CFBundleIdentifier of the framework's bundle.
std::string_view frameworkBundleIdentifier();

// The registered bundle; nullptr when the library was loaded from a place without its bundle
// folder beside it.
std::shared_ptr<cf::Bundle> frameworkBundle();

}  // namespace uim
