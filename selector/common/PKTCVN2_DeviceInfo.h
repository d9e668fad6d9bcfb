// Device records: one network scanner as the suite shows and stores it (PKTCVN2_DeviceInfo), and
// the records of one scanner model (PKTCVN2_DeviceInfoList). Texts are optional: none and empty
// stay apart, as the setters and the equality tests need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/value.h"

using OptionalText = std::optional<std::string>;

inline constexpr char kDummyAddress[] = "Dummy";  // MAC and IP of a group's dummy entry
inline constexpr char kSelectNoneKey[] = "UI_RADIO_SELECT_NONE";

// Keys of initWithDictionary.
inline constexpr char kDeviceInfoDeviceNameKey[] = "DeviceName";
inline constexpr char kDeviceInfoBonjourNameKey[] = "BonjourName";
inline constexpr char kDeviceInfoMACAdressKey[] = "MACAdress";
inline constexpr char kDeviceInfoLatestAccessKey[] = "LatestAccess";
inline constexpr char kDeviceInfoPCKey[] = "PC";
inline constexpr char kDeviceInfoPanelKey[] = "Panel";

// The LatestAccess text of a moment: local year, month, day, hour, minute, second and "000"; none
// when the local time cannot be had.
OptionalText latestAccessText(std::time_t when);
// Test settings: the clock of setNewLatest, and the lookup of the dummy entry's display text (the
// application installs its bundle's default table). An empty function brings the default back:
// the system time, and the key itself.
void setDeviceInfoClock(std::function<std::time_t()> now);
void setDeviceInfoTextLookup(std::function<std::string(std::string_view key)> lookup);

class PKTCVN2_DeviceInfo {
public:
    // The designated setter: copies the texts, sets the dummy and Bonjour flags, and clears
    // Connect, PC, Panel and NoPushScan.
    void initDeviceName(const OptionalText& deviceName, const OptionalText& name, const OptionalText& MACAdress,
                        const OptionalText& IPAdress, std::uint8_t isDummy, std::uint8_t isBonjour,
                        const OptionalText& latest);
    void initWithDeviceName(const OptionalText& deviceName, const OptionalText& name, const OptionalText& MACAdress,
                            const OptionalText& IPAdress, std::uint8_t isBonjour, const OptionalText& latest);
    void initWithDeviceInfo(const PKTCVN2_DeviceInfo& other);
    void initDummyWithDeviceName(const OptionalText& deviceName);
    void initWithDictionary(const cf::Dictionary& dictionary);

    OptionalText deviceName() const { return mDeviceName; }
    OptionalText name() const { return mName; }
    OptionalText MACAdress() const { return mMACAdress; }
    OptionalText IPAdress() const { return mIPAdress; }
    OptionalText isLatest() const { return mLatest; }
    std::uint8_t isBonjour() const { return mBonjour; }
    std::uint8_t isConnect() const { return mConnect; }
    std::uint8_t PC() const { return mPC; }
    std::uint8_t Panel() const { return mPanel; }
    std::uint8_t NoPushScan() const { return mNoPushScan; }
    std::uint8_t isDummy() const { return mDummy; }

    // None changes nothing.
    void setIPAdress(const OptionalText& address);
    // None clears the field.
    void setLatest(const OptionalText& latest);
    void setConnect(std::uint8_t flag) { mConnect = flag; }
    void setPC(std::uint8_t flag) { mPC = flag; }
    void setNoPushScan(std::uint8_t flag) { mNoPushScan = flag; }
    // A record with NoPushScan set keeps Panel 0.
    void setPanel(std::uint8_t flag);
    void setNewLatest();

    // None: true when the field is empty too; a text: true when the field holds an equal string.
    bool isEqualDeviceName(const OptionalText& text) const { return mDeviceName == text; }
    bool isEqualName(const OptionalText& text) const { return mName == text; }
    bool isEqualMACAdress(const OptionalText& text) const { return mMACAdress == text; }
    bool isEqualIPAdress(const OptionalText& text) const { return mIPAdress == text; }
    // The identity of a record: Bonjour flag (given as exactly 1, else 0) and MAC, and for Bonjour
    // entries the service name.
    bool isEqualMACAdress_isBonjour_BonjourName(const OptionalText& MACAdress, std::uint8_t isBonjour,
                                                const OptionalText& BonjourName) const;

    // The dummy entry's localized "none" text; else a non-empty Bonjour name; else the MAC text.
    OptionalText displayName() const;

private:
    OptionalText mDeviceName;
    OptionalText mName;
    OptionalText mMACAdress;
    OptionalText mIPAdress;
    OptionalText mLatest;
    std::uint8_t mConnect = 0;
    std::uint8_t mPC = 0;
    std::uint8_t mPanel = 0;
    std::uint8_t mDummy = 0;
    std::uint8_t mBonjour = 0;
    std::uint8_t mNoPushScan = 0;
};

// The records of one model. Records are shared: addDevice keeps the record itself, and the
// selector and the lists hold the same objects.
class PKTCVN2_DeviceInfoList {
public:
    using Device = std::shared_ptr<PKTCVN2_DeviceInfo>;

    void initWithDeviceName(const OptionalText& deviceName, std::uint8_t installedDriver,
                            const OptionalText& TWAINDataSourceName);

    OptionalText deviceName() const { return mDeviceName; }
    OptionalText TWAINDataSourceName() const { return mTWAINDataSourceName; }
    std::uint8_t isInstalledDriver() const { return mInstalledDriver; }
    std::uint8_t isNoPushScan() const { return mNoPushScan; }
    void setInstalledDriver(std::uint8_t flag) { mInstalledDriver = flag; }
    void setNoPushScan(std::uint8_t flag) { mNoPushScan = flag; }
    void setTWAINDataSourceName(const OptionalText& name) { mTWAINDataSourceName = name; }
    bool isEqualDeviceName(const OptionalText& text) const { return mDeviceName == text; }

    std::size_t count() const { return mDevices.size(); }
    // Null past the end.
    Device deviceAtIndex(std::size_t index) const;
    // Out of range: nothing happens.
    void removeDeviceAtIndex(std::size_t index);
    // Null or past the end (index > count): nothing happens.
    void insertDevice(const Device& device, std::size_t index);
    // Every occurrence of this very record.
    void removeDevice(const Device& device);
    // Dummy entries at the front; others in ascending MAC order, after the first record with the
    // same MAC. Null is ignored.
    void addDevice(const Device& device);

    Device deviceAtMACAdress(const OptionalText& MACAdress, std::uint8_t isBonjour,
                             const OptionalText& BonjourName) const;
    bool isExistDeviceAtMACAdress(const OptionalText& MACAdress, std::uint8_t isBonjour,
                                  const OptionalText& BonjourName) const;
    bool isExistBonjourDeviceAtMACAdress(const OptionalText& MACAdress) const;
    bool isExistConnectedBonjourDeviceAtMACAdress(const OptionalText& MACAdress) const;
    bool isExistSelectedPC() const;
    bool isExistConnected() const;
    void setDisconnectAtMACAdress(const OptionalText& MACAdress);

    // The group's entry of the selection file: type 1 gives none without a data-source name, type 2
    // writes it empty; panel 1 takes the panel-enabled records that support push scan, panel 0 the
    // PC choice, any other value every real record. Null when no record is taken.
    cf::Dictionary dictionaryForScanSelectPlist(int type, int panel) const;

    std::size_t displayCountForPC() const;
    Device displayDeviceForPCAtIndex(std::size_t index) const;
    std::size_t displayCountForPanel() const;
    Device displayDeviceForPanelAtIndex(std::size_t index) const;

private:
    bool shownForPC(const PKTCVN2_DeviceInfo& device) const;
    bool shownForPanel(const PKTCVN2_DeviceInfo& device) const;

    OptionalText mDeviceName;
    std::uint8_t mInstalledDriver = 0;
    OptionalText mTWAINDataSourceName;
    std::vector<Device> mDevices;
    std::uint8_t mNoPushScan = 0;
};
