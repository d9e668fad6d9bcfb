/*
 * Lists the machine's IPv4 interfaces and picks those fit for broadcasting. Callers get the list
 * through one shared provider, which is the system's own unless another has been set, and pass its
 * entries to qualifyInterfaces, which works on plain data and so can be fed any table.
 */
#include "platform/net/interface_list.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <fstream>
#include <mutex>

namespace net {

in_addr InterfaceList::multicastGroup() const {
    in_addr group{};
    group.s_addr = htonl(0xE0000001u);  // 224.0.0.1
    return group;
}

// Interfaces that don't fit are passed over, but one that claims broadcast and has no broadcast
// address fails the whole call with -1. In that case out may already hold earlier interfaces, so
// the result must be checked first.
int qualifyInterfaces(const std::vector<InterfaceEntry>& entries, std::vector<QualifiedInterface>& out) {
    out.clear();
    for (const InterfaceEntry& e : entries) {
        if (!e.hasAddress || e.linkType != kLinkTypeEthernet) continue;
        if (!(e.flags & IFF_UP) || !(e.flags & IFF_RUNNING)) continue;
        if ((e.flags & IFF_BROADCAST) && !e.broadcast) return -1;
        if (!e.broadcast || e.broadcast->s_addr == 0) continue;
        out.push_back({e.name, e.netmask, *e.broadcast});
    }
    return 0;
}

namespace {

// Gives the kernel's hardware type number, or -1 when the name is unfit or the file can't be read.
int linkTypeOf(const std::string& name) {
    // Interface names never hold '/', but a name is outside input all the same.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return -1;
    std::ifstream in("/sys/class/net/" + name + "/type");
    int type = -1;
    if (!(in >> type)) return -1;
    return type;
}

class SystemInterfaceList : public InterfaceList {
public:
    bool entries(std::vector<InterfaceEntry>& out) override {
        out.clear();
        ifaddrs* all = nullptr;
        if (::getifaddrs(&all) != 0) return false;
        for (ifaddrs* a = all; a; a = a->ifa_next) {
            // The system lists an interface once per address and may give an entry no address at
            // all. Interfaces without IPv4 therefore never appear.
            if (!a->ifa_name || !a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
            const std::string name = a->ifa_name;
            // The first address of an interface stands for it; later ones are skipped.
            if (std::any_of(out.begin(), out.end(), [&](const InterfaceEntry& e) { return e.name == name; })) continue;
            InterfaceEntry e;
            e.name = name;
            e.flags = a->ifa_flags;
            e.linkType = linkTypeOf(name);
            e.hasAddress = true;
            e.address = reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr;
            if (a->ifa_netmask && a->ifa_netmask->sa_family == AF_INET)
                e.netmask = reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr;
            // The flag is tested first because on a point-to-point link the same field holds the
            // peer's address.
            if ((a->ifa_flags & IFF_BROADCAST) && a->ifa_broadaddr && a->ifa_broadaddr->sa_family == AF_INET)
                e.broadcast = reinterpret_cast<const sockaddr_in*>(a->ifa_broadaddr)->sin_addr;
            out.push_back(std::move(e));
        }
        ::freeifaddrs(all);
        return true;
    }
};

std::mutex providerLock;
std::shared_ptr<InterfaceList> provider;

}  // namespace

std::unique_ptr<InterfaceList> makeSystemInterfaceList() { return std::make_unique<SystemInterfaceList>(); }

FakeInterfaceList::FakeInterfaceList(std::vector<InterfaceEntry> table, in_addr group)
    : table_(std::move(table)), group_(group) {}

// On failure out keeps its old content, whereas the system list empties it first.
bool FakeInterfaceList::entries(std::vector<InterfaceEntry>& out) {
    if (!readable_) return false;
    out = table_;
    return true;
}

// The returned pointer is shared, so a caller can finish with its list even if another is set
// meanwhile.
std::shared_ptr<InterfaceList> interfaceList() {
    std::lock_guard<std::mutex> hold(providerLock);
    if (!provider) provider = makeSystemInterfaceList();
    return provider;
}

// Setting null brings the system's list back, as the next interfaceList() call then makes a new
// one.
void setInterfaceList(std::shared_ptr<InterfaceList> list) {
    std::lock_guard<std::mutex> hold(providerLock);
    provider = std::move(list);
}

}  // namespace net
