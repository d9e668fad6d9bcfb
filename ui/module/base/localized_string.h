// Localised texts: every visible text of the user interface is looked up by key in the string
// tables of the data source's bundle ("UserInterface", "ToolTips", "Message", ...), found by its
// identifier; the framework carries no texts of its own.
//
// The identifier is asked for with a carrier: the data source's, or the user-interface module's
// once the module has it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cf/bundle.h"
#include "ui/module/base/uim_surface.h"

namespace uim {

inline constexpr const char* kUIDSBundleIDPost = "UIDSBundleIDPost";
inline constexpr const char* kGetDSBundleLocalizePost = "getDSBundleLocalizePost";
inline constexpr const char* kSetToLC = "SetToLC";
// The text a missing key gives through the two-argument lookup.
inline constexpr const char* kMissingText = "none";

// The carrier of the identifier, the data source's ZEZ1800_QLLocalizedBundle with the reader the
// user interface uses. It holds nothing until answered.
class LocalizedBundle final : public ZEZ1800_QLLocalizedBundle {
public:
    // nullopt clears the identifier; an identifier is kept as a copy.
    void setLocalizedBundleStr(const std::optional<std::string>& identifier) override { bundleStr = identifier; }
    const std::optional<std::string>& getLocalizedBundleStr() const { return bundleStr; }

private:
    std::optional<std::string> bundleStr;
};

// Asks the data source: posts "UIDSBundleIDPost" with a new carrier as object (and, as the data
// source's observer reads it, under "object" of the userInfo). nullopt when nobody answered.
std::optional<std::string> askDataSourceBundleIdentifier();
// Asks the user-interface module: posts "getDSBundleLocalizePost" from sender with a new carrier
// under "SetToLC". nullopt when nobody answered.
std::optional<std::string> askModuleBundleIdentifier(const void* sender);

}  // namespace uim

class ZEZ1800_QLLocalizedString {
public:
    // Bound to the loaded bundle of that identifier; without one every lookup answers nullopt.
    explicit ZEZ1800_QLLocalizedString(std::string_view bundleIdentifier);

    // The key's text in the table; "none" for a missing key.
    std::optional<std::string> ls_localizedStringForKey(std::string_view key, std::string_view table) const;
    // The key's text in the table; value for a missing key.
    std::optional<std::string> ls_localizedStringForKey(std::string_view key, std::string_view value,
                                                        std::string_view table) const;

    const std::shared_ptr<cf::Bundle>& bundle() const { return FWBundle; }

private:
    std::shared_ptr<cf::Bundle> FWBundle;
};
