// The IPv4 interfaces a ZRNP pass broadcasts on. A provider lists the kernel's interfaces (one
// entry per interface, its first IPv4 address); qualifyInterfaces applies the search's rule:
// Ethernet, up, carrier, a non-zero broadcast address.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {

inline constexpr int kLinkTypeEthernet = 1;  // ARPHRD_ETHER, /sys/class/net/<if>/type

struct InterfaceEntry {
    std::string name;
    unsigned flags = 0;  // IFF_*; IFF_RUNNING stands for an active medium (carrier)
    int linkType = 0;    // ARPHRD_* of the interface
    bool hasAddress = false;
    in_addr address{};
    in_addr netmask{};
    std::optional<in_addr> broadcast;  // none: the entry has no broadcast address
};

struct QualifiedInterface {
    std::string name;
    in_addr netmask{};
    in_addr broadcast{};
};

class InterfaceList {
public:
    virtual ~InterfaceList() = default;
    // False when the list cannot be read.
    virtual bool entries(std::vector<InterfaceEntry>& out) = 0;
    // Where the pass's extra discover goes (224.0.0.1 on a real network).
    virtual in_addr multicastGroup() const;
};

// The search's rule over a list: 0 with the qualified interfaces in order, or -1 when an
// interface that says it broadcasts has no broadcast address (those before it are in `out`).
int qualifyInterfaces(const std::vector<InterfaceEntry>& entries, std::vector<QualifiedInterface>& out);

// getifaddrs and /sys/class/net.
std::unique_ptr<InterfaceList> makeSystemInterfaceList();

// A fixed table for tests; `readable` false makes entries() fail.
class FakeInterfaceList : public InterfaceList {
public:
    FakeInterfaceList(std::vector<InterfaceEntry> table, in_addr group);
    bool entries(std::vector<InterfaceEntry>& out) override;
    in_addr multicastGroup() const override { return group_; }
    void setReadable(bool readable) { readable_ = readable; }

private:
    std::vector<InterfaceEntry> table_;
    in_addr group_{};
    bool readable_ = true;
};

// The provider the search uses (the system's unless a test set another); shared so that a pass
// under way keeps the one it began with.
std::shared_ptr<InterfaceList> interfaceList();
void setInterfaceList(std::shared_ptr<InterfaceList> list);  // null: the system's again

}  // namespace net
