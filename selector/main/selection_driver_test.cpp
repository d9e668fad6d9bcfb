// What the selector writes is what the driver reads: after a PC choice the driver's own reader
// finds the chosen device of the model.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "devices/lld/driver/lld_context.h"
#include "devices/lld/opening/network_address.h"
#include "devices/lld/opening/selection_files.h"
#include "devices/lld/transport/scanner_address.h"
#include "platform/cf/plist.h"
#include "platform/testing/temp_folder.h"
#include "selector/common/PKTCVN2_DisablePushScan.h"
#include "selector/main/testing/selector_table.h"

namespace {

using namespace selector_testing;

// Points HOME at a test's own folder and puts the earlier state back at the end. The driver calls
// below are given no folder, so this is how they come to look in the home the selector wrote to.
class ScopedHome {
public:
    explicit ScopedHome(const std::string& home) {
        // setenv may invalidate the pointer getenv returned, so the value is copied before HOME
        // changes.
        if (const char* old = std::getenv("HOME")) old_ = old;
        ::setenv("HOME", home.c_str(), 1);
    }
    ~ScopedHome() {
        // An unset HOME is kept apart from an empty one: without a value in old_ the variable is
        // removed, not set to "".
        if (old_)
            ::setenv("HOME", old_->c_str(), 1);
        else
            ::unsetenv("HOME");
    }
    // A copy would restore HOME a second time, perhaps while another scope is using it.
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    std::optional<std::string> old_;
};

TEST(SelectionAndTheDriver, TheDriverFindsThePCChoice) {
    struct Case {
        const char* what;
        const char* chosen;
        const char* mac;
        const char* ip;
        const char* bonjourName;  // null: none in the entry
    };
    const Case cases[] = {
        {"a ZRNP record", "z", "00.80.92.5a.00.01", "10.0.0.2", nullptr},
        {"a Bonjour record", "b", "00.80.92.5a.00.02", "10.0.0.3", "Desk Scanner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so the file saved for the first choice cannot answer for the
        // second. scopedHome is declared later and therefore ends first, before the folder object
        // does.
        ql_testing::TempFolder home("ql-selection-driver");
        ScopedHome scopedHome(home.path());
        SelectorTable t(
            {dummy("d", "SIM-NET1", "10"),
             connected(zrnp("z", "SIM-NET1", "00.80.92.5a.00.01", "00", nullptr), "10.0.0.2"),
             connected(bonjour("b", "SIM-NET1", "00.80.92.5a.00.02", "Desk Scanner", "00", nullptr), "10.0.0.3"),
             dummy("d2", "SIM-NET2", "10")},
            home.path());
        // This clears the PC flag of the other SIM-NET1 records, the dummy included. SIM-NET2 is
        // not touched, which the last check of the loop relies on.
        t.main.setPCCheck(1, t.at(c.chosen));
        ASSERT_TRUE(t.main.savePCVSelectorPlist());

        cf::Value list;
        ASSERT_EQ(LoadPropertyList(&list, 2), 1);
        cf::Dictionary entry;
        // The search gives 0 for a model that has an entry; for SIM-NET2 below it gives -2.
        ASSERT_EQ(findPCScanEntry(list.dictionary().get(kSelPCScanKey).array(), "SIM-NET1", &entry), 0);
        const cf::Dictionary device = entry.get(kSelListKey).array().at(0).dictionary();
        EXPECT_EQ(device.get(kSelMACKey).stringValue(), c.mac);
        EXPECT_EQ(device.get(kSelIPKey).stringValue(), c.ip);
        // For the ZRNP record the key must be missing altogether; an empty name under it would
        // fail the test.
        if (c.bonjourName) {
            EXPECT_EQ(device.get(kSelBonjourKey).stringValue(), c.bonjourName);
        } else {
            EXPECT_FALSE(device.contains(kSelBonjourKey));
        }
        cf::Dictionary none;
        EXPECT_EQ(findPCScanEntry(list.dictionary().get(kSelPCScanKey).array(), "SIM-NET2", &none), -2)
            << "a model whose choice is no device has no entry";
    }
}

// After the takeover the driver no longer takes the model's choice from the older files.
TEST(SelectionAndTheDriver, AfterTheTakeoverTheDriverNoLongerNamesTheModelInTheOlderFiles) {
    ql_testing::TempFolder home("ql-takeover-driver"), root("ql-takeover-root");
    ScopedHome scopedHome(home.path());
    ::setenv("QL_SYSTEM_ROOT", root.path().c_str(), 1);  // no older application installed or running
    SelectorTable t({dummy("d", "SIM-NET1", "10"), zrnp("a", "SIM-NET1", "00.80.92.5a.00.01", "00", nullptr)},
                    home.path());
    t.main.mkQuilloraDir();
    cf::Dictionary entry;
    entry.set(kSelDataSourceKey, "Pelva SIM-NET1 Network");
    entry.set(kSelDeviceKey, "SIM-NET1");
    cf::Array list, pc;
    list.push_back(entry);
    // The deep copy gives the second list a dictionary of its own, so the contents of the two
    // older files share nothing.
    pc.push_back(entry.deepCopy());
    cf::Dictionary older;
    older.set(kSelPCScanKey, pc);
    PKTCVN2_DisablePushScan paths(home.path());
    ASSERT_TRUE(cf::writePlistFile(paths.scanSelectPath(), list));
    ASSERT_TRUE(cf::writePlistFile(paths.scanSelect2Path(), older));

    // Releasing through a deleter frees the context also when an ASSERT leaves the test early.
    struct Deleter {
        void operator()(LLDContext* c) const { freeMemoryLLDC(c); }
    };
    std::unique_ptr<LLDContext, Deleter> context(newLLDContext());
    ASSERT_TRUE(context && allocMemoryLLDC(context.get()));
    std::snprintf(context->abilities->name, sizeof context->abilities->name, "%s", "SIM-NET1");
    // The check before the takeover shows that the older files do name the model; without it the 0
    // at the end could come from files that were never found.
    EXPECT_EQ(confirmPreviousSelect(context.get()), 1);
    std::vector<std::string> messages;
    t.main.hooks().showMessage = [&](const std::string& key) { messages.push_back(key); };
    EXPECT_TRUE(t.main.disableOldApplicationSettingAtDeviceData(t.at("a"))) << ::testing::PrintToString(messages);
    EXPECT_EQ(confirmPreviousSelect(context.get()), 0);
    ::unsetenv("QL_SYSTEM_ROOT");
}

// The selector drops at load what the driver refuses when it joins an address: one table for both.
TEST(SelectionAndTheDriver, FieldChecksAgreeWithTheDriversAddressChecks) {
    const struct {
        const char* text;
        bool ip;
        bool device;
    } cases[] = {
        {"10.0.0.2", true, true},    {"255.255.255.255", true, true}, {"0.0.0.0", true, true},
        {"10.0.0.256", false, true}, {"10.0.0", false, true},         {"10.0.0.2.5", false, true},
        {"10..0.2", false, true},    {"10.0.0.2 ", false, true},      {"1000.0.0.2", false, true},
        {"a.b.c.d", false, true},    {"SIM-NET1", false, true},       {"SIM;NET1", false, false},
        {"SIM\tNET1", false, false}, {"SIM\x7fNET1", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(selection_fields::validIP(c.text), c.ip);
        EXPECT_EQ(validAddressIP(c.text), c.ip);
        EXPECT_EQ(selection_fields::validDevice(c.text), c.device);
        EXPECT_EQ(validAddressName(c.text), c.device);
    }
    // The two sides of the length limit: 255 characters pass both checks and 256 fail both.
    const std::string longest(255, 'M'), tooLong(256, 'M');
    EXPECT_TRUE(selection_fields::validDevice(longest) && validAddressName(longest));
    EXPECT_FALSE(selection_fields::validDevice(tooLong) || validAddressName(tooLong));
    // An empty text: the driver takes it for "no address" and the selector's reader for none.
    EXPECT_TRUE(validAddressIP(""));
    EXPECT_FALSE(selection_fields::validIP(""));
    EXPECT_FALSE(selection_fields::validDevice("") || validAddressName(""));
}

}  // namespace
