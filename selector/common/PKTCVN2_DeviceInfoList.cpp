#include "selector/common/PKTCVN2_DeviceInfo.h"

#include <algorithm>

#include "selector/common/PCVSelector_keys.h"

void PKTCVN2_DeviceInfoList::initWithDeviceName(const OptionalText& deviceName, std::uint8_t installedDriver,
                                                const OptionalText& TWAINDataSourceName) {
    mDeviceName = deviceName;
    mInstalledDriver = installedDriver;
    mTWAINDataSourceName = TWAINDataSourceName;
    mDevices.clear();
    mNoPushScan = 0;
}

PKTCVN2_DeviceInfoList::Device PKTCVN2_DeviceInfoList::deviceAtIndex(std::size_t index) const {
    return index < mDevices.size() ? mDevices[index] : nullptr;
}

void PKTCVN2_DeviceInfoList::removeDeviceAtIndex(std::size_t index) {
    if (index < mDevices.size()) mDevices.erase(mDevices.begin() + static_cast<std::ptrdiff_t>(index));
}

void PKTCVN2_DeviceInfoList::insertDevice(const Device& device, std::size_t index) {
    if (device && index <= mDevices.size())
        mDevices.insert(mDevices.begin() + static_cast<std::ptrdiff_t>(index), device);
}

void PKTCVN2_DeviceInfoList::removeDevice(const Device& device) { std::erase(mDevices, device); }

void PKTCVN2_DeviceInfoList::addDevice(const Device& device) {
    if (!device) return;
    if (device->isDummy()) {
        mDevices.insert(mDevices.begin(), device);
        return;
    }
    const OptionalText mac = device->MACAdress();
    for (auto it = mDevices.begin(); it != mDevices.end(); ++it) {
        if ((*it)->isDummy()) continue;
        const OptionalText present = (*it)->MACAdress();
        if (present == mac) {
            mDevices.insert(it + 1, device);
            return;
        }
        if (mac < present) {
            mDevices.insert(it, device);
            return;
        }
    }
    mDevices.push_back(device);
}

PKTCVN2_DeviceInfoList::Device PKTCVN2_DeviceInfoList::deviceAtMACAdress(const OptionalText& MACAdress,
                                                                         std::uint8_t isBonjour,
                                                                         const OptionalText& BonjourName) const {
    for (const Device& device : mDevices)
        if (!device->isDummy() && device->isEqualMACAdress_isBonjour_BonjourName(MACAdress, isBonjour, BonjourName))
            return device;
    return nullptr;
}

bool PKTCVN2_DeviceInfoList::isExistDeviceAtMACAdress(const OptionalText& MACAdress, std::uint8_t isBonjour,
                                                      const OptionalText& BonjourName) const {
    return deviceAtMACAdress(MACAdress, isBonjour, BonjourName) != nullptr;
}

bool PKTCVN2_DeviceInfoList::isExistBonjourDeviceAtMACAdress(const OptionalText& MACAdress) const {
    return std::any_of(mDevices.begin(), mDevices.end(), [&](const Device& device) {
        return !device->isDummy() && device->isBonjour() && device->isEqualMACAdress(MACAdress);
    });
}

bool PKTCVN2_DeviceInfoList::isExistConnectedBonjourDeviceAtMACAdress(const OptionalText& MACAdress) const {
    return std::any_of(mDevices.begin(), mDevices.end(), [&](const Device& device) {
        return !device->isDummy() && device->isBonjour() && device->isConnect() && device->isEqualMACAdress(MACAdress);
    });
}

bool PKTCVN2_DeviceInfoList::isExistSelectedPC() const {
    return std::any_of(mDevices.begin(), mDevices.end(),
                       [](const Device& device) { return !device->isDummy() && device->PC(); });
}

bool PKTCVN2_DeviceInfoList::isExistConnected() const {
    return std::any_of(mDevices.begin(), mDevices.end(),
                       [](const Device& device) { return !device->isDummy() && device->isConnect(); });
}

void PKTCVN2_DeviceInfoList::setDisconnectAtMACAdress(const OptionalText& MACAdress) {
    for (const Device& device : mDevices)
        if (!device->isDummy() && device->isEqualMACAdress(MACAdress)) device->setConnect(0);
}

// A ZRNP entry that is neither chosen nor enabled gives way to a connected Bonjour twin.
bool PKTCVN2_DeviceInfoList::shownForPC(const PKTCVN2_DeviceInfo& device) const {
    if (device.isDummy() || device.isBonjour() || device.PC() || device.Panel()) return true;
    return !isExistConnectedBonjourDeviceAtMACAdress(device.MACAdress());
}

bool PKTCVN2_DeviceInfoList::shownForPanel(const PKTCVN2_DeviceInfo& device) const {
    return !device.isDummy() && !device.NoPushScan() && shownForPC(device);
}

std::size_t PKTCVN2_DeviceInfoList::displayCountForPC() const {
    return static_cast<std::size_t>(
        std::count_if(mDevices.begin(), mDevices.end(), [&](const Device& device) { return shownForPC(*device); }));
}

PKTCVN2_DeviceInfoList::Device PKTCVN2_DeviceInfoList::displayDeviceForPCAtIndex(std::size_t index) const {
    for (const Device& device : mDevices)
        if (shownForPC(*device) && index-- == 0) return device;
    return nullptr;
}

std::size_t PKTCVN2_DeviceInfoList::displayCountForPanel() const {
    return static_cast<std::size_t>(
        std::count_if(mDevices.begin(), mDevices.end(), [&](const Device& device) { return shownForPanel(*device); }));
}

PKTCVN2_DeviceInfoList::Device PKTCVN2_DeviceInfoList::displayDeviceForPanelAtIndex(std::size_t index) const {
    for (const Device& device : mDevices)
        if (shownForPanel(*device) && index-- == 0) return device;
    return nullptr;
}

cf::Dictionary PKTCVN2_DeviceInfoList::dictionaryForScanSelectPlist(int type, int panel) const {
    cf::Array list;
    for (const Device& d : mDevices) {
        if (d->isDummy()) continue;
        if (panel == 1 && (d->NoPushScan() == 1 || d->Panel() != 1)) continue;
        if (panel == 0 && d->PC() != 1) continue;
        cf::Dictionary entry;
        entry.set(kSelIPKey, d->IPAdress().value_or(kSelNoIP));
        entry.set(kSelMACKey, d->MACAdress().value_or(kSelNoMAC));
        if (panel == 1) {
            entry.set(kSelLatestAccessKey, d->isLatest().value_or(kSelNoLatestAccess));
            entry.set(kSelEnableKey, d->Panel() == 1 ? "1" : "0");
        }
        if (d->name() && !d->name()->empty()) entry.set(kSelBonjourNameKey, *d->name());
        if (panel == 0) entry.set(kSelNoPushScanKey, d->NoPushScan() == 1 ? "1" : "0");
        list.push_back(entry);
    }
    if (list.empty()) return cf::Dictionary::null();
    if (type == 1 && !mTWAINDataSourceName) return cf::Dictionary::null();
    cf::Dictionary entry;
    entry.set(kSelDataSourceKey, mTWAINDataSourceName.value_or(""));
    entry.set(kSelDeviceKey, mDeviceName.value_or(""));
    entry.set(kSelListKey, list);
    return entry;
}
