#include "ui/module/base/uim_bundle.h"

#include <dlfcn.h>

#include <filesystem>

namespace uim {

namespace {

constexpr std::string_view kBundleId = QLUIM_10_BUNDLE_ID;
constexpr const char* kBundleFolder = "QLUIM_10.framework";

// The bundle folder lies beside the library this code was loaded from.
std::shared_ptr<cf::Bundle> openBesideLibrary() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&openBesideLibrary), &info) || !info.dli_fname) return nullptr;
    std::error_code ec;
    const auto library = std::filesystem::weakly_canonical(std::filesystem::path(info.dli_fname), ec);
    if (ec) return nullptr;
    auto bundle = cf::Bundle::open((library.parent_path() / kBundleFolder).string());
    if (!bundle || bundle->identifier() != kBundleId) return nullptr;
    return bundle;
}

// Registered once, when the library loads; a second copy of the framework in the process (which
// the registry refuses) finds the first one's bundle.
[[maybe_unused]] const bool kRegistered = [] {
    auto bundle = openBesideLibrary();
    return bundle && cf::Bundle::registerBundle(std::move(bundle));
}();

}  // namespace

std::string_view frameworkBundleIdentifier() { return kBundleId; }

std::shared_ptr<cf::Bundle> frameworkBundle() { return cf::Bundle::bundleWithIdentifier(kBundleId); }

}  // namespace uim
