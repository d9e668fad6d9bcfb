// The installed-driver list over the identities a source manager lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "selector/main/PKTCVN2_SelectorMain.h"

namespace {

TW_IDENTITY identity(const std::string& name) {
    TW_IDENTITY id{};
    std::memcpy(id.ProductName, name.data(), std::min(name.size(), sizeof id.ProductName));
    return id;
}

TEST(InstalledDriver, OnlyTheProductLinesNetworkSourcesAreKept) {
    std::vector<TW_IDENTITY> listed = {
        identity("Pelva SIM-NET1 Network"),
        identity("pelva SIM-NET1 Network"),
        identity("Pelva SIM-NET1 Network2"),
        identity("Pelva"),
        identity(""),
        identity(std::string("Pelva ") + std::string(20, 'X') + " Network"),  // 34 bytes, no terminator
        identity("Pelva SIM-\xFF Network"),                                     // not UTF-8
        identity("Pelva SIM-NET2 Network"),
    };
    PKTCVN2_IsInstalledDriver drivers;
    drivers.getDSNameList([&](std::vector<TW_IDENTITY>& out) {
        out = listed;
        return true;
    });
    EXPECT_EQ(drivers.names(), (std::vector<std::string>{"Pelva SIM-NET1 Network", "Pelva SIM-NET2 Network"}));
    EXPECT_TRUE(drivers.isInstalledDriverAtModelName(std::string("SIM-NET1")));
    EXPECT_FALSE(drivers.isInstalledDriverAtModelName(std::string("sim-net1")));
    EXPECT_FALSE(drivers.isInstalledDriverAtModelName(std::nullopt));
    EXPECT_EQ(drivers.getDSNameInInstalledDriverAtModelName(std::string("SIM-NET2")), "Pelva SIM-NET2 Network");
    EXPECT_EQ(drivers.getDSNameInInstalledDriverAtModelName(std::string("SIM-NET3")), std::nullopt);

    // A manager that cannot be opened leaves the list empty.
    drivers.getDSNameList([](std::vector<TW_IDENTITY>&) { return false; });
    EXPECT_TRUE(drivers.names().empty());
}

}  // namespace
