// Test support for the selector's controller: a table of model groups written as a list of
// tagged records, a fixed clock, and the controller's messages.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "selector/common/PKTCVN2_DeviceInfo.h"
#include "selector/main/PKTCVN2_SelectorMain.h"

namespace selector_testing {

struct Rec {
    std::string tag, model;
    OptionalText mac, bonjourName, latest, ip;
    std::string flags = "00";  // PC, Panel
    bool isDummy = false, isBonjour = false, noPushScan = false, connected = false;
};

inline Rec dummy(const std::string& tag, const std::string& model, const char* flags) {
    Rec r;
    r.tag = tag;
    r.model = model;
    r.flags = flags;
    r.isDummy = true;
    return r;
}
inline Rec zrnp(const std::string& tag, const std::string& model, const std::string& mac, const char* flags,
                const char* latest) {
    Rec r;
    r.tag = tag;
    r.model = model;
    r.mac = mac;
    r.flags = flags;
    if (latest) r.latest = latest;
    return r;
}
inline Rec bonjour(const std::string& tag, const std::string& model, const std::string& mac, const std::string& name,
                   const char* flags, const char* latest) {
    Rec r = zrnp(tag, model, mac, flags, latest);
    r.bonjourName = name;
    r.isBonjour = true;
    return r;
}
inline Rec noPush(Rec r) {
    r.noPushScan = true;
    return r;
}
inline Rec connected(Rec r, const std::string& ip) {
    r.connected = true;
    r.ip = ip;
    return r;
}

inline std::shared_ptr<PKTCVN2_DeviceInfo> makeRecord(const Rec& r) {
    auto d = std::make_shared<PKTCVN2_DeviceInfo>();
    if (r.isDummy) {
        d->initDummyWithDeviceName(r.model);
    } else {
        d->initWithDeviceName(r.model, r.bonjourName, r.mac, r.ip, r.isBonjour ? 1 : 0, r.latest);
    }
    d->setNoPushScan(r.noPushScan ? 1 : 0);
    d->setPC(r.flags[0] == '1' ? 1 : 0);
    d->setPanel(r.flags[1] == '1' ? 1 : 0);
    d->setConnect(r.connected ? 1 : 0);
    return d;
}

// The controller with its table built from the records: a group per model in order of first
// appearance.
class SelectorTable {
public:
    explicit SelectorTable(const std::vector<Rec>& recs, const std::string& home = "/nonexistent-home") : main(home) {
        for (const Rec& r : recs) {
            auto group = main.deviceInfoListAtDeviceName(r.model);
            if (!group) {
                group = std::make_shared<PKTCVN2_DeviceInfoList>();
                group->initWithDeviceName(r.model, 1, "Pelva " + r.model + " Network");
                main.mDeviceList.push_back(group);
            }
            auto record = makeRecord(r);
            group->addDevice(record);
            tags_.push_back(r.tag);
            records_[r.tag] = record;
        }
    }
    std::shared_ptr<PKTCVN2_DeviceInfo> at(const std::string& tag) { return records_.at(tag); }
    // Every record's PC and Panel, in the order the records were given.
    std::string flags() const {
        std::string out;
        for (const std::string& tag : tags_) {
            const auto& d = records_.at(tag);
            if (!out.empty()) out += ' ';
            out += std::string(1, d->PC() ? '1' : '0') + (d->Panel() ? '1' : '0');
        }
        return out;
    }

    PKTCVN2_SelectorMain main;

private:
    std::vector<std::string> tags_;
    std::map<std::string, std::shared_ptr<PKTCVN2_DeviceInfo>> records_;
};

// The table as text, one line per record: "model MAC|dummy ["name"] PC Panel" and, for real
// records, either the stored fields ("IP LatestAccess [no-push]", "none" for a missing one) or
// the connection ("on|off IP").
enum class Columns { Stored, Connection };
inline std::vector<std::string> describeTable(const PKTCVN2_SelectorMain& main, Columns columns) {
    std::vector<std::string> out;
    for (const auto& g : main.mDeviceList)
        for (std::size_t i = 0; i < g->count(); ++i) {
            const auto d = g->deviceAtIndex(i);
            std::string line = g->deviceName().value_or("?") + " ";
            line += d->isDummy() ? std::string("dummy") : d->MACAdress().value_or("-");
            if (d->isBonjour()) line += " \"" + d->name().value_or("") + "\"";
            line += std::string(" ") + (d->PC() ? '1' : '0') + (d->Panel() ? '1' : '0');
            if (!d->isDummy() && columns == Columns::Stored) {
                line += " " + d->IPAdress().value_or("none") + " " + d->isLatest().value_or("none");
                if (d->NoPushScan()) line += " no-push";
            } else if (!d->isDummy()) {
                line += std::string(d->isConnect() ? " on " : " off ") + d->IPAdress().value_or("none");
            }
            out.push_back(line);
        }
    return out;
}

// setNewLatest stamps this fixed moment while the object lives.
class ScopedClock {
public:
    static constexpr std::time_t kTime = 1781000000;
    ScopedClock() {
        setDeviceInfoClock([] { return kTime; });
    }
    ~ScopedClock() { setDeviceInfoClock({}); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
    static OptionalText text() { return latestAccessText(kTime); }
};

}  // namespace selector_testing
