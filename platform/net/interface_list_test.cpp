// The interface list's rule and the system provider.
#include "platform/net/interface_list.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/net/testing/interface_table.h"

namespace {

using namespace net_testing;

// One row of the table. `used` lists the names expected in the output, in order, and is checked
// even when `result` is -1.
struct QualifyCase {
    const char* what;
    std::vector<net::InterfaceEntry> entries;
    int result;
    std::vector<std::string> used;
};

TEST(InterfaceList, QualifyingRuleTable) {
    const auto eth = [](const char* name, unsigned flags, const char* broadcast) {
        return entry(name, net::kLinkTypeEthernet, flags, "255.255.255.0", broadcast);
    };
    // Flags and broadcast would qualify, so only the cleared hasAddress can keep this entry out.
    net::InterfaceEntry noAddress = eth("e9", kUpRunningBroadcast, "10.0.0.255");
    noAddress.hasAddress = false;
    // e4 and e6 both lack a broadcast address. e4 does not set IFF_BROADCAST, so it is skipped
    // with result 0; e6 sets it and gives -1. In that last row e5 stays in the output, and e7 is
    // left out although it would qualify.
    const std::vector<QualifyCase> cases = {
        {"Ethernet, up, carrier, broadcast", {eth("e0", kUpRunningBroadcast, "10.0.0.255")}, 0, {"e0"}},
        {"not Ethernet", {entry("t0", 772, kUpRunningBroadcast, "255.0.0.0", "10.0.0.255")}, 0, {}},
        {"down", {eth("e1", IFF_RUNNING | IFF_BROADCAST, "10.0.0.255")}, 0, {}},
        {"no carrier", {eth("e2", IFF_UP | IFF_BROADCAST, "10.0.0.255")}, 0, {}},
        {"broadcast 0.0.0.0", {eth("e3", kUpRunningBroadcast, "0.0.0.0")}, 0, {}},
        {"no broadcast, none claimed", {eth("e4", IFF_UP | IFF_RUNNING, nullptr)}, 0, {}},
        {"no address", {noAddress}, 0, {}},
        {"claims broadcast without one: -1 after the earlier ones",
         {eth("e5", kUpRunningBroadcast, "10.0.1.255"), eth("e6", kUpRunningBroadcast, nullptr),
          eth("e7", kUpRunningBroadcast, "10.0.2.255")},
         -1,
         {"e5"}},
    };
    for (const QualifyCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<net::QualifiedInterface> out;
        EXPECT_EQ(net::qualifyInterfaces(c.entries, out), c.result);
        std::vector<std::string> used;
        for (auto& q : out) used.push_back(q.name);
        EXPECT_EQ(used, c.used);
    }
}

TEST(InterfaceList, TheSystemListHasAtMostOneEntryPerInterface) {
    auto list = net::makeSystemInterfaceList();
    std::vector<net::InterfaceEntry> entries;
    // Stops the test here on failure, since an empty list would pass the loop below without
    // checking anything.
    ASSERT_TRUE(list->entries(entries));
    std::set<std::string> names;
    // insert gives second == false for a name already in the set, so a repeated interface fails
    // and is named.
    for (auto& e : entries) EXPECT_TRUE(names.insert(e.name).second) << e.name;
}

}  // namespace
