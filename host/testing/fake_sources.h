// Installed data sources for listing tests: bundles of the identity-only fake source.
#pragma once

#include <string>

namespace twain_testing {

// Makes `<folder>/<name>` as a data source bundle whose identity carries `productBytes` as its
// product name (the bytes as given, cut to the field's 34). Answers the bundle's path, "" on failure.
std::string makeFakeSourceBundle(const std::string& folder, const std::string& name, const std::string& productBytes);

}  // namespace twain_testing
