/*
 * Finds out which bundle holds the texts by asking through notifications, then looks texts up by
 * key in that bundle's string tables. Each question posts a fresh carrier, and an observer writes
 * the identifier into it before the post returns, so the answer is read straight afterwards. The
 * lookup class resolves its bundle once, in the constructor, and answers from it from then on.
 */
#include "ui/module/base/localized_string.h"

#include "platform/ns/notification_center.h"

namespace uim {

namespace {

// The data source's observers read the carrier from the userInfo under this key and answer it
// only when it is the notification's object.
constexpr const char* kCarrierKey = "object";

std::shared_ptr<ZEZ1800_QLLocalizedBundle> asCarrier(const std::shared_ptr<LocalizedBundle>& c) { return c; }

}  // namespace

std::optional<std::string> askDataSourceBundleIdentifier() {
    auto carrier = std::make_shared<LocalizedBundle>();
    // One base-type pointer serves as both the object and the userInfo entry, because the observer
    // compares the two addresses before it answers.
    const std::shared_ptr<ZEZ1800_QLLocalizedBundle> base = asCarrier(carrier);
    cf::Dictionary info;
    info.set(kCarrierKey, cf::Value::object(base));
    ns::NotificationCenter::defaultCenter().post(kUIDSBundleIDPost, base.get(), info);
    return carrier->getLocalizedBundleStr();
}

std::optional<std::string> askModuleBundleIdentifier(const void* sender) {
    auto carrier = std::make_shared<LocalizedBundle>();
    cf::Dictionary info;
    info.set(kSetToLC, cf::Value::object(asCarrier(carrier)));
    ns::NotificationCenter::defaultCenter().post(kGetDSBundleLocalizePost, sender, info);
    return carrier->getLocalizedBundleStr();
}

}  // namespace uim

ZEZ1800_QLLocalizedString::ZEZ1800_QLLocalizedString(std::string_view bundleIdentifier)
    : FWBundle(cf::Bundle::bundleWithIdentifier(bundleIdentifier)) {}

std::optional<std::string> ZEZ1800_QLLocalizedString::ls_localizedStringForKey(std::string_view key,
                                                                               std::string_view table) const {
    return ls_localizedStringForKey(key, uim::kMissingText, table);
}

std::optional<std::string> ZEZ1800_QLLocalizedString::ls_localizedStringForKey(std::string_view key,
                                                                               std::string_view value,
                                                                               std::string_view table) const {
    // No bundle gives nullopt instead of value, so a caller can tell an unloaded bundle from a
    // missing key. A missing table counts as a missing key.
    if (!FWBundle) return std::nullopt;
    if (auto strings = FWBundle->stringsTable(table)) {
        if (auto it = strings->find(key); it != strings->end()) return it->second;
    }
    return std::string(value);
}
