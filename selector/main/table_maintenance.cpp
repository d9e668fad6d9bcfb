// Keeps the table of model groups in step with the network device list manager's results.
#include <cstdio>

#include "selector/discovery/PKTCVN2_NetworkDeviceListManager.h"
#include "selector/main/PKTCVN2_SelectorMain.h"

// Merges the list of devices found on the network into mDeviceList and prunes records that are
// neither connected nor chosen. startGetNetworkDeviceList marks the real records off, prunes, and
// then starts the search; each update notification picks one kind of record, runs mergeKind for it
// and prunes again. mergeKind takes one snapshot and makes its passes in order: add, update, then,
// for Bonjour only, follow names that moved to another device. Records already in the table are
// updated in place because they carry the user's PC and Panel choices.
std::vector<PKTCVN2_SelectorMain::Device> PKTCVN2_SelectorMain::getNetworkDeviceList() const {
    std::vector<PKTCVN2_DeviceInfo> records;
    if (mNetworkSource)
        records = mNetworkSource();
    else if (mNWDeviceManager)
        records = mNWDeviceManager->getDevicesList();  // copies, taken under the manager's lock
    std::vector<Device> copies;
    for (const PKTCVN2_DeviceInfo& r : records) {
        auto copy = std::make_shared<PKTCVN2_DeviceInfo>();
        copy->initWithDeviceInfo(r);
        copies.push_back(copy);
    }
    return copies;
}

void PKTCVN2_SelectorMain::startGetNetworkDeviceList() {
    // A second start during a search must not reach the loop below, which would mark devices
    // already found as off again.
    if (mNetworkSearching) return;
    if (!mNetworkSource && !mNWDeviceManager) mNWDeviceManager = std::make_unique<PKTCVN2_NetworkDeviceListManager>();
    // With every real record off, refreshDeviceList keeps only those with PC or Panel set; they
    // stay off until a merge finds them.
    for (const Group& group : mDeviceList)
        for (std::size_t i = 0; i < group->count(); ++i)
            if (const Device d = group->deviceAtIndex(i); !d->isDummy()) d->setConnect(0);
    refreshDeviceList();
    if (mHooks.redisplayList) mHooks.redisplayList();
    if (mNWDeviceManager && !mNetworkSource) {
        // The observer is in place before the thread starts, so the first result cannot be missed.
        ns::NotificationCenter::defaultCenter().addObserver(
            this, kUpdateNetworkDeviceListNotification, mNWDeviceManager.get(),
            [this](const ns::Notification& n) { rcvUpdateNetworkDeviceListNotification(n); });
        mNWDeviceManager->startGetDevicesThread();
    }
    mNetworkSearching = true;
}

void PKTCVN2_SelectorMain::stopGetNetworkDeviceList() {
    if (mNWDeviceManager) {
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        mNWDeviceManager->stopGetDevicesThread();
    }
    mNetworkSearching = false;
}

void PKTCVN2_SelectorMain::rcvUpdateNetworkDeviceListNotification(const ns::Notification& notification) {
    const cf::Value bonjour = notification.userInfo ? notification.userInfo.get(kUpdateBonjourKey) : cf::Value();
    // Only a "Bonjour" value that is present and false selects the ZRNP merge; a missing
    // dictionary or key falls to the Bonjour one.
    if (!bonjour.isNull() && !bonjour.boolValue(true))
        updateNetworkDeviceListByUpdateZRNP();
    else
        updateNetworkDeviceListByUpdateBonjour();
    if (mHooks.refreshPollingThreadAndBonjour) mHooks.refreshPollingThreadAndBonjour();
    refreshDeviceList();
    if (mHooks.redisplayList) mHooks.redisplayList();
}

void PKTCVN2_SelectorMain::updateNetworkDeviceListByUpdateBonjour() { mergeKind(1); }
void PKTCVN2_SelectorMain::updateNetworkDeviceListByUpdateZRNP() { mergeKind(0); }

// kind is compared with isBonjour(): 1 for Bonjour, 0 for ZRNP. One device can have a record of
// each kind, so identity is MAC, kind and name together.
void PKTCVN2_SelectorMain::mergeKind(std::uint8_t kind) {
    std::vector<Device> found = getNetworkDeviceList();
    const auto sameIdentity = [](const PKTCVN2_DeviceInfo& a, const PKTCVN2_DeviceInfo& b) {
        return a.isEqualMACAdress_isBonjour_BonjourName(b.MACAdress(), b.isBonjour(), b.name());
    };

    // Adding.
    for (const Device& r : found) {
        // The model filter bars new records only; a record already in the table is still updated
        // below.
        if (r->isBonjour() != kind || !isTargetDeviceName(r->deviceName())) continue;
        if (const Group group = deviceInfoListAtDeviceName(r->deviceName())) {
            if (!group->isExistDeviceAtMACAdress(r->MACAdress(), r->isBonjour(), r->name())) group->addDevice(r);
            continue;
        }
        const Group group = groupForModel(
            r->deviceName(), mDataSourceNameList.getDSNameInInstalledDriverAtModelName(r->deviceName()), 1);
        group->addDevice(r);
    }

    // Updating.
    for (const Group& group : mDeviceList) {
        for (std::size_t i = 0; i < group->count(); ++i) {
            const Device a = group->deviceAtIndex(i);
            if (a->isDummy() || a->isBonjour() != kind) continue;
            Device c;
            for (const Device& candidate : found)
                if (candidate->isBonjour() == kind && sameIdentity(*a, *candidate)) {
                    // For a record just added above, c can be the very same object as a, and the
                    // copying then changes nothing.
                    c = candidate;
                    break;
                }
            if (c) {
                a->setConnect(c->isConnect());
                a->setIPAdress(c->IPAdress());
                a->setNoPushScan(c->NoPushScan());
                continue;
            }
            // Gone: the last address stays, the driver also finds the device by its MAC.
            a->setConnect(0);
            a->setIPAdress(std::nullopt);
            // A vanished ZRNP entry also turns off the Bonjour record with the same MAC; a
            // vanished Bonjour entry turns off only itself.
            if (kind == 0) group->setDisconnectAtMACAdress(a->MACAdress());
        }
        group->setInstalledDriver(mDataSourceNameList.isInstalledDriverAtModelName(group->deviceName()) ? 1 : 0);
        group->setTWAINDataSourceName(mDataSourceNameList.getDSNameInInstalledDriverAtModelName(group->deviceName()));
    }

    // Moved Bonjour names.
    if (kind == 1) {
        for (const Device& p : found) {
            if (p->isBonjour() != 1) continue;
            // Looping over a copy of the group list keeps the iteration valid if mDeviceList
            // changes meanwhile; the groups themselves are shared.
            for (const Group& group : std::vector<Group>(mDeviceList)) {
                for (std::size_t i = 0; i < group->count(); ++i) {
                    const Device e = group->deviceAtIndex(i);
                    // The adding pass may have put p itself into the table, so it is skipped along
                    // with records that have its MAC.
                    if (e->isBonjour() != 1 || e == p || !e->isEqualName(p->name()) ||
                        e->isEqualMACAdress(p->MACAdress()))
                        continue;
                    std::fprintf(stderr, "selector: the Bonjour name \"%s\" moved from %s to %s\n",
                                 p->name().value_or("").c_str(), e->MACAdress().value_or("-").c_str(),
                                 p->MACAdress().value_or("-").c_str());
                    if (e->isEqualDeviceName(p->deviceName())) {
                        // Same model: the choices move whole, so e with 11 and l with 00 become 00
                        // and 11, and the file is saved after that.
                        if (const Device l = group->deviceAtMACAdress(p->MACAdress(), 1, p->name())) {
                            l->setPC(e->PC());
                            l->setPanel(e->Panel());
                            e->setPC(0);
                            e->setPanel(0);
                        }
                        savePCVSelectorPlist();
                    } else {
                        setPCCheck(0, e);
                    }
                    e->setConnect(0);
                    e->setIPAdress(std::nullopt);
                }
            }
        }
    }
}

void PKTCVN2_SelectorMain::refreshDeviceList() {
    // Both loops run backwards, so an erase shifts only entries already visited.
    for (std::size_t g = mDeviceList.size(); g-- > 0;) {
        const Group group = mDeviceList[g];
        for (std::size_t i = group->count(); i-- > 0;) {
            const Device d = group->deviceAtIndex(i);
            if (!d->isDummy() && d->isConnect() == 0 && d->PC() == 0 && d->Panel() == 0) group->removeDeviceAtIndex(i);
        }
        // The dummy does not keep its group alive, even with its own PC flag set.
        if (group->count() == 1 && group->deviceAtIndex(0)->isDummy()) mDeviceList.erase(mDeviceList.begin() + g);
    }
}
