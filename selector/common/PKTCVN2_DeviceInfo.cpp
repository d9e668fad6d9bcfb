/*
 * Fills, updates and compares the record of one device, built from separate values, another
 * record, a stored dictionary or as a dummy entry. Except for the plain copy, the initialisers go
 * through initDeviceName, which resets the flags, so flags that differ are set after it. The clock
 * and the text lookup are process-wide hooks behind one mutex; they serve the latest-access stamp
 * and the dummy's display name.
 */
#include "selector/common/PKTCVN2_DeviceInfo.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex gSettingsLock;
std::function<std::time_t()> gClock;
std::function<std::string(std::string_view)> gTextLookup;

// The clock runs with the mutex held, so it must not call the two setters below. Without one,
// system time is used.
std::time_t now() {
    std::lock_guard<std::mutex> hold(gSettingsLock);
    return gClock ? gClock() : std::time(nullptr);
}

std::string lookUp(std::string_view key) {
    std::function<std::string(std::string_view)> lookup;
    {
        std::lock_guard<std::mutex> hold(gSettingsLock);
        // Copied under the lock and called after its release, so the lookup may take its time or
        // call the setters itself. Without a lookup the key serves as the text.
        lookup = gTextLookup;
    }
    return lookup ? lookup(key) : std::string(key);
}

// A null dictionary and a value that is not text both give none, so callers need no test of their
// own.
OptionalText dictionaryText(const cf::Dictionary& dictionary, std::string_view key) {
    if (!dictionary) return std::nullopt;
    const cf::Value value = dictionary.get(key);
    if (const std::string* text = value.string()) return *text;
    return std::nullopt;
}

}  // namespace

OptionalText latestAccessText(std::time_t when) {
    std::tm local{};
    if (!localtime_r(&when, &local)) return std::nullopt;
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. 5 March 2024, 07:08:09
    // gives "20240305070809000": 14 digits of local time and three fixed zeros.
    std::snprintf(text, sizeof text, "%d%02d%02d%02d%02d%02d000", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return std::string(text);
}

void setDeviceInfoClock(std::function<std::time_t()> clock) {
    std::lock_guard<std::mutex> hold(gSettingsLock);
    gClock = std::move(clock);
}

void setDeviceInfoTextLookup(std::function<std::string(std::string_view key)> lookup) {
    std::lock_guard<std::mutex> hold(gSettingsLock);
    gTextLookup = std::move(lookup);
}

void PKTCVN2_DeviceInfo::initDeviceName(const OptionalText& deviceName, const OptionalText& name,
                                        const OptionalText& MACAdress, const OptionalText& IPAdress,
                                        std::uint8_t isDummy, std::uint8_t isBonjour, const OptionalText& latest) {
    mDeviceName = deviceName;
    mName = name;
    mMACAdress = MACAdress;
    mIPAdress = IPAdress;
    mLatest = latest;
    mDummy = isDummy;
    mBonjour = isBonjour;
    // Reset so that an object initialised again keeps no flags from its earlier use.
    mConnect = 0;
    mPC = 0;
    mPanel = 0;
    mNoPushScan = 0;
}

void PKTCVN2_DeviceInfo::initWithDeviceName(const OptionalText& deviceName, const OptionalText& name,
                                            const OptionalText& MACAdress, const OptionalText& IPAdress,
                                            std::uint8_t isBonjour, const OptionalText& latest) {
    initDeviceName(deviceName, name, MACAdress, IPAdress, 0, isBonjour, latest);
}

void PKTCVN2_DeviceInfo::initWithDeviceInfo(const PKTCVN2_DeviceInfo& other) { *this = other; }

void PKTCVN2_DeviceInfo::initDummyWithDeviceName(const OptionalText& deviceName) {
    initDeviceName(deviceName, std::nullopt, kDummyAddress, kDummyAddress, 1, 0, std::nullopt);
    // Must follow initDeviceName, which sets the flag to 0.
    mConnect = 1;
}

// An empty Bonjour name counts as no Bonjour device, though the empty text is still stored as the
// name. The IP address is left unset, since none is read from the dictionary. A null dictionary
// gives a record without texts that is still marked connected.
void PKTCVN2_DeviceInfo::initWithDictionary(const cf::Dictionary& dictionary) {
    const OptionalText bonjourName = dictionaryText(dictionary, kDeviceInfoBonjourNameKey);
    const std::uint8_t isBonjour = bonjourName && !bonjourName->empty() ? 1 : 0;
    initDeviceName(dictionaryText(dictionary, kDeviceInfoDeviceNameKey), bonjourName,
                   dictionaryText(dictionary, kDeviceInfoMACAdressKey), std::nullopt, 0, isBonjour,
                   dictionaryText(dictionary, kDeviceInfoLatestAccessKey));
    if (dictionary) {
        mPC = dictionary.get(kDeviceInfoPCKey).boolValue() ? 1 : 0;
        mPanel = dictionary.get(kDeviceInfoPanelKey).boolValue() ? 1 : 0;
    }
    mConnect = 1;
}

// None leaves the known address in place, unlike setLatest, where none clears the value.
void PKTCVN2_DeviceInfo::setIPAdress(const OptionalText& address) {
    if (address) mIPAdress = address;
}

void PKTCVN2_DeviceInfo::setLatest(const OptionalText& latest) { mLatest = latest; }

// While mNoPushScan is set the panel flag is forced to 0, whatever the caller asks for.
void PKTCVN2_DeviceInfo::setPanel(std::uint8_t flag) { mPanel = mNoPushScan ? 0 : flag; }

// If the local time cannot be worked out, the earlier stamp is replaced by none.
void PKTCVN2_DeviceInfo::setNewLatest() { mLatest = latestAccessText(now()); }

bool PKTCVN2_DeviceInfo::isEqualMACAdress_isBonjour_BonjourName(const OptionalText& MACAdress, std::uint8_t isBonjour,
                                                                const OptionalText& BonjourName) const {
    // Only the value 1 counts as Bonjour; any other is compared as 0.
    const std::uint8_t given = isBonjour == 1 ? 1 : 0;
    if (mBonjour != given || !isEqualMACAdress(MACAdress)) return false;
    // The name matters only between Bonjour devices; for others an equal MAC address is enough and
    // BonjourName is ignored.
    return given == 0 || isEqualName(BonjourName);
}

// The dummy test comes first because a dummy has no name and would otherwise show kDummyAddress. A
// missing or empty name falls back to the MAC address, which may itself be none.
OptionalText PKTCVN2_DeviceInfo::displayName() const {
    if (mDummy) return lookUp(kSelectNoneKey);
    if (mName && !mName->empty()) return mName;
    return mMACAdress;
}
