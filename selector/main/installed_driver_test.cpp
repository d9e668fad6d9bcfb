// The installed-driver list over the identities a source manager lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/dsm/dsm.h"
#include "host/testing/fake_sources.h"
#include "platform/testing/temp_folder.h"
#include "selector/main/PKTCVN2_SelectorMain.h"
#include "twain_source/capabilities/twain_handler.h"

namespace {

// Builds a listed identity with only the product name set. The zero fill terminates any shorter
// name, and the copy is capped at the field's size, so a 34-byte name fills the field to its last
// byte.
TW_IDENTITY identity(const std::string& name) {
    TW_IDENTITY id{};
    std::memcpy(id.ProductName, name.data(), std::min(name.size(), sizeof id.ProductName));
    return id;
}

TEST(InstalledDriver, OnlyTheProductLinesNetworkSourcesAreKept) {
    // Two of the eight entries survive, in listed order. The match is case-sensitive and needs
    // both the leading "Pelva " and the trailing " Network", so "pelva ..." and "... Network2"
    // drop out.
    std::vector<TW_IDENTITY> listed = {
        identity("Pelva SIM-NET1 Network"),
        identity("pelva SIM-NET1 Network"),
        identity("Pelva SIM-NET1 Network2"),
        identity("Pelva"),
        identity(""),
        identity(std::string("Pelva ") + std::string(20, 'X') + " Network"),  // 34 bytes, no terminator
        identity("Pelva SIM-\xFF Network"),                                   // not UTF-8
        identity("Pelva SIM-NET2 Network"),
    };
    PKTCVN2_IsInstalledDriver drivers;
    drivers.getDSNameList([&](std::vector<TW_IDENTITY>& out) {
        out = listed;
        return true;
    });
    EXPECT_EQ(drivers.names(), (std::vector<std::string>{"Pelva SIM-NET1 Network", "Pelva SIM-NET2 Network"}));
    // The model is the text between the two fixed parts: "Pelva SIM-NET1 Network" answers to
    // "SIM-NET1".
    EXPECT_TRUE(drivers.isInstalledDriverAtModelName(std::string("SIM-NET1")));
    EXPECT_FALSE(drivers.isInstalledDriverAtModelName(std::string("sim-net1")));
    EXPECT_FALSE(drivers.isInstalledDriverAtModelName(std::nullopt));
    EXPECT_EQ(drivers.getDSNameInInstalledDriverAtModelName(std::string("SIM-NET2")), "Pelva SIM-NET2 Network");
    EXPECT_EQ(drivers.getDSNameInInstalledDriverAtModelName(std::string("SIM-NET3")), std::nullopt);

    // A manager that cannot be opened leaves the list empty.
    drivers.getDSNameList([](std::vector<TW_IDENTITY>&) { return false; });
    // The same object held two names a moment ago, so a failed listing must drop the old result,
    // not keep it.
    EXPECT_TRUE(drivers.names().empty());
}

// The same through the source manager over installed bundles of a fake source.
TEST(InstalledDriver, TheManagerListsTheInstalledBundles) {
    twain_dsm::resetForTesting();
    ql_testing::TempFolder folder("ql-installed-drivers");
    const std::string names[] = {
        "Pelva SIM-NET1 Network",
        "pelva SIM-NET1 Network",
        "Pelva SIM-NET1 Network2",
        "Pelva",
        "",
        std::string("Pelva ") + std::string(20, 'X') + " Network",  // 34 bytes, no terminator
        "Pelva SIM-\xFF Network",                                   // not UTF-8
        "Pelva SIM-NET2 Network",
    };
    // Numbers the bundles S0.ds to S7.ds, so names that are empty or differ only in case still get
    // separate paths.
    int n = 0;
    for (const std::string& name : names)
        ASSERT_FALSE(
            twain_testing::makeFakeSourceBundle(folder.path(), "S" + std::to_string(n++) + ".ds", name).empty());
    ::setenv("QL_TWAIN_SOURCES", folder.path().c_str(), 1);

    PKTCVN2_IsInstalledDriver drivers;
    drivers.getDSNameList();
    EXPECT_EQ(drivers.names(), (std::vector<std::string>{"Pelva SIM-NET1 Network", "Pelva SIM-NET2 Network"}));
    // The last triplet logged must be the close; a manager left open would show another message
    // here.
    EXPECT_EQ(twain_dsm::tripletLog().back().MSG, MSG_CLOSEDSM) << "the list is made with the manager closed again";

    // While another application holds the manager, it refuses to open: the list stays empty and
    // the other application's manager stays open.
    const unsigned char maker[] = "\x05Other", family[] = "\x04Host", product[] = "\x04Host",
                        version[] =
                            "\x03"
                            "1.0";
    // Each string starts with its length byte: 5 for "Other", 4 for "Host", 3 for "1.0". The
    // version literal is split because "\x031" would be read as a single hex escape.
    TWAINHandler other(maker, family, product, version);
    ASSERT_EQ(other.openDSM(), TWRC_SUCCESS);
    drivers.getDSNameList();
    EXPECT_TRUE(drivers.names().empty());
    TW_STATUS status{};
    // The status request succeeds only if the refused listing did not close a manager it never
    // opened.
    EXPECT_EQ(other.messageDSM(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    ::unsetenv("QL_TWAIN_SOURCES");
}

}  // namespace
