/*
 * Checks the module choice and the building of scanner addresses on bare contexts, with no device
 * and no plug-in loaded. The module tests set the process-wide resource folder so that relative
 * paths have known results, and reset it afterwards. The address tests place selection files in a
 * temporary home where needed, then decode the address bytes back into a property list and compare
 * the text in it.
 */
#include "devices/lld/opening/module_choice.h"

#include <gtest/gtest.h>

#include <memory>

#include "devices/lld/driver/lld_context.h"
#include "devices/lld/opening/network_address.h"
#include "devices/lld/testing/temp_home.h"
#include "devices/lld/transport/os_depend.h"
#include "devices/lld/transport/scanner_address.h"
#include "platform/cf/plist.h"

namespace {

// Deep enough for three steps up to end in /opt/ql/bundles, where the built-in modules are
// expected.
constexpr char kResources[] = "/opt/ql/bundles/scanner_lld.plugin/Contents/Resources";

// Lets a context be freed on every way out of a test, including the early return of a failed
// ASSERT.
struct ContextDeleter {
    void operator()(LLDContext* c) const { freeMemoryLLDC(c); }
};
using ContextPtr = std::unique_ptr<LLDContext, ContextDeleter>;

// The two flags select the module key, and the name is what the address tests look up in the
// selection files. Null comes back when an allocation fails.
ContextPtr context(const char* name, bool network = false, bool ica = false) {
    ContextPtr c(newLLDContext());
    if (!c || !allocMemoryLLDC(c.get())) return nullptr;
    std::snprintf(c->abilities->name, sizeof c->abilities->name, "%s", name);
    c->modeFlags->network = network ? 1 : 0;
    c->systemRecord->imageCaptureFlag = ica ? 1 : 0;
    return c;
}

// Only the path varies. The USB identifiers serve for network entries too, since no test here
// loads the module.
cf::Dictionary module(const char* plugin) {
    cf::Dictionary d;
    d.set(kPlugInKeyPlugin, plugin);
    d.set(kPlugInKeyFactory, std::string(kIOMUSBFactoryID));
    d.set(kPlugInKeyInterface, std::string(kIOMUSBInterfaceID));
    d.set(kPlugInKeyType, std::string(kIOMPlugInTypeID));
    return d;
}

// The address's root dictionary.
cf::Dictionary decoded(const cf::Bytes& address) {
    // An address is a serialised property list. Bytes that do not parse give a null dictionary.
    const auto v = cf::readPlist(std::string(address.begin(), address.end()));
    return v ? v->dictionary() : cf::Dictionary::null();
}

class ModuleChoice : public ::testing::Test {
protected:
    // The folder is shared by the whole process, so it is set for each test and given back after
    // it; an empty text restores the lookup from the executable.
    void SetUp() override { setDriverResourcesFolder(kResources); }
    void TearDown() override { setDriverResourcesFolder({}); }
};

TEST_F(ModuleChoice, ParameterListTakeOver) {
    cf::Dictionary list;
    // The list mixes relative and absolute paths: this one and the LNR file must gain the resource
    // folder, while the absolute WLED path must stay as written.
    list.set(kParamFennowKey, "sim-ccd2.tv");
    list.set(kParamWledKey, "/abs/wled.dat");
    list.set(kParamLnrKey, "lnr/sim.lnr");
    // Three steps up from Contents/Resources leave the driver's bundle, which gives
    // /opt/ql/bundles/qlusb_09.plugin.
    list.set(kParamUSBTwainKey, module("../../../qlusb_09.plugin"));
    list.set(kParamSelectorTypeKey, 1);
    const ContextPtr c = context("SIM-CCD2");
    // The path is null, so the list must come from the dictionary.
    const LLDParameterObject p{nullptr, &list};
    ASSERT_EQ(GetPropertyListInfoMain(c.get(), &p), 1);
    EXPECT_EQ(c->tablePath, std::string(kResources) + "/sim-ccd2.tv");
    EXPECT_STREQ(c->deviceInfo->colourConversionPath, "/abs/wled.dat");
    EXPECT_EQ(std::string(c->deviceInfo->linearityPath), std::string(kResources) + "/lnr/sim.lnr");
    ASSERT_TRUE(c->systemRecord->ioModule);
    EXPECT_STREQ(c->systemRecord->ioModule->Plugin, "/opt/ql/bundles/qlusb_09.plugin");
    EXPECT_EQ(std::string(c->systemRecord->ioModule->Factory), kIOMUSBFactoryID);
    EXPECT_EQ(c->systemRecord->ioModule->Parameter, nullptr);
    EXPECT_EQ(c->systemRecord->ioModule->plugin, nullptr);  // not loaded here
    EXPECT_EQ(c->systemRecord->selectorGeneration, 1);
}

TEST_F(ModuleChoice, ModuleKeyByConnectionAndHostWithBuiltInFallback) {
    cf::Dictionary list;
    // Only two of the four keys are present. The other two pairs of connection and host must
    // therefore take the built-in row.
    list.set(kParamUSBTwainKey, module("/given/usb_twain.plugin"));
    list.set(kParamNetworkICAKey, module("/given/zrnp_ica.plugin"));
    struct Case {
        bool network, ica;
        const char* plugin;
        const char* interfaceID;
    } cases[] = {
        {false, false, "/given/usb_twain.plugin", "779B618C-7708-11D8-B2E6-000A95ACBD68"},
        {false, true, "/opt/ql/bundles/qlusb_09.plugin", "779B618C-7708-11D8-B2E6-000A95ACBD68"},
        {true, true, "/given/zrnp_ica.plugin", "779B618C-7708-11D8-B2E6-000A95ACBD68"},
        {true, false, "/opt/ql/bundles/zrnp_08_4.plugin", "8138DB6F-6554-4630-9E01-1DBCFBC4887B"},
    };
    for (const Case& k : cases) {
        // A new context for each case keeps a module stored by one case from satisfying the next.
        const ContextPtr c = context("SIM-CCD2", k.network, k.ica);
        const LLDParameterObject p{nullptr, &list};
        ASSERT_EQ(GetPropertyListInfoMain(c.get(), &p), 1);
        ASSERT_TRUE(c->systemRecord->ioModule);
        EXPECT_STREQ(c->systemRecord->ioModule->Plugin, k.plugin);
        EXPECT_STREQ(c->systemRecord->ioModule->Interface, k.interfaceID);
        // The list has no selector key, so the generation must keep its initial 0.
        EXPECT_EQ(c->systemRecord->selectorGeneration, 0);
    }
    const ContextPtr c = context("SIM-CCD2");
    list.set(kParamUSBTwainKey, cf::Dictionary());  // every key missing still makes a record
    const LLDParameterObject p{nullptr, &list};
    ASSERT_EQ(GetPropertyListInfoMain(c.get(), &p), 1);
    // A null path, not a built-in one, shows that an empty entry does not cause the fallback.
    EXPECT_EQ(c->systemRecord->ioModule->Plugin, nullptr);
}

TEST_F(ModuleChoice, MissingListIs252_231AndNothingElse) {
    const ContextPtr c = context("SIM-CCD2");
    for (const LLDParameterObject& p :
         {LLDParameterObject{"/no/such/list.plist", nullptr}, LLDParameterObject{nullptr, nullptr}}) {
        // Both forms fail alike: a path that cannot be read, and neither path nor dictionary. The
        // module and the table path must still be unset afterwards.
        EXPECT_EQ(GetPropertyListInfoMain(c.get(), &p), 0);
        EXPECT_EQ(lastStatusCode(c.get()), CreateDetailErrorCode(252, 231));
        EXPECT_EQ(c->systemRecord->ioModule, nullptr);
        EXPECT_TRUE(c->tablePath.empty());
    }
}

TEST(ModuleChoiceScanInfo, ModuleFromTheDriversOwnScanInfo) {
    TempHome scratch;  // a private folder standing for the driver's resources
    setDriverResourcesFolder(scratch.root());
    cf::Dictionary info;
    info.set("USB", module("/given/usb.plugin"));
    ASSERT_TRUE(cf::writePlistFile(scratch.root() + "/" + kScanInfoFile, info));
    const ContextPtr c = context("SIM-CCD2");
    // The failing kinds come first, while the context has no module, so the check below proves
    // that they store nothing.
    EXPECT_EQ(getPluginInfo_FromScanInfo(c.get(), 1), -1);  // no "ZRNP"
    EXPECT_EQ(c->systemRecord->ioModule, nullptr);
    // 2 is outside the two known kinds and is refused before the file is read.
    EXPECT_EQ(getPluginInfo_FromScanInfo(c.get(), 2), -1);
    ASSERT_EQ(getPluginInfo_FromScanInfo(c.get(), 0), 0);
    EXPECT_STREQ(c->systemRecord->ioModule->Plugin, "/given/usb.plugin");
    // This test does not use the fixture, so it resets the shared folder itself.
    setDriverResourcesFolder({});
}

TEST(ScannerAddress, UsbAndPushForms) {
    cf::Bytes address;
    ASSERT_EQ(CreateScannerAddress(&address, "14972", "3841", "0"), 0);
    const cf::Dictionary usb = decoded(address);
    // The order of the keys is checked as well as their names.
    EXPECT_EQ(usb.keys(), (std::vector<std::string>{"vendorID", "productID", "locationID"}));
    // The location must remain the text "0", not become a number.
    EXPECT_EQ(usb.get(kAddressLocationKey), cf::Value("0"));

    ASSERT_EQ(CreateScannerAddress_Network_Push(&address, "1", "2", "3", "00112233AABB", "SIM-CCD2"), 0);
    EXPECT_EQ(decoded(address).get(kAddressNetworkKey).stringValue(), "0.0.0.0;00.11.22.33.AA.BB;SIM-CCD2");
    // The MACs are too short, too long, or twelve characters with one that is no hex digit. The
    // names hold the separator, hold a line break, or are empty.
    struct Refused {
        const char* mac;
        const char* name;
    } refused[] = {{"0011", "SIM-CCD2"},         {"00112233AABBC", "SIM-CCD2"}, {"00112233AAB;", "SIM-CCD2"},
                   {"00112233AABB", "SIM;CCD2"}, {"00112233AABB", "SIM\nCCD2"}, {"00112233AABB", ""}};
    for (const Refused& k : refused) {
        EXPECT_EQ(CreateScannerAddress_Network_Push(&address, "1", "2", "3", k.mac, k.name), -2) << k.mac << k.name;
        // On the first round the buffer still holds the address built above, so an empty one shows
        // that a refusal clears it.
        EXPECT_TRUE(address.empty());
    }
}

TEST(ScannerAddress, PartChecks) {
    // An empty text is accepted along with four numbers from 0 to 255.
    for (const char* ip : {"", "0.0.0.0", "192.168.1.20", "255.255.255.255"}) EXPECT_TRUE(validAddressIP(ip)) << ip;
    // These have too few or too many parts, a number above 255, an empty part, letters, or extra
    // characters after or before the address.
    for (const char* ip : {"1.2.3", "1.2.3.4.5", "256.1.1.1", "1..2.3", "a.b.c.d", "1.2.3.4;x", " 1.2.3.4"})
        EXPECT_FALSE(validAddressIP(ip)) << ip;
    // A stored MAC may be dotted or plain and in either letter case, but it needs all six pairs,
    // and colons are refused.
    EXPECT_TRUE(validStoredMAC("00.11.22.33.aa.BB"));
    EXPECT_TRUE(validStoredMAC("001122334455"));
    EXPECT_FALSE(validStoredMAC("00.11.22.33.AA"));
    EXPECT_FALSE(validStoredMAC("00:11:22:33:AA:BB"));
}

TEST(ScannerAddress, PullFormFromTheSelectionFiles) {
    TempHome home({{"PCVSelector.plist", "PCVSelector.plist"}});
    struct Case {
        const char* name;
        const char* mac;
        std::int32_t result;
        const char* value;
        const char* bonjour;
    } cases[] = {
        {"SIM-CCD2", "", 1, "0.0.0.0;00.11.22.33.AA.BB;SIM-CCD2 series", "Pelva SIM-CCD2 on desk"},
        {"SIM-CIS", "", 0, "192.168.1.20;00.11.22.33.CC.DD;SIM-CIS", ""},
        {"SIM-CIS", "00112233CCDD", -2, nullptr, ""},  // this form takes the MAC from the file only
        {"SIM;CCD4", "", -2, nullptr, ""},
        {"SIM-CCD4", "", -2, nullptr, ""},  // its MAC is short
        {"ABSENT", "", -2, nullptr, ""},
    };
    for (const Case& k : cases) {
        const ContextPtr c = context(k.name, true);
        // Generation 1 makes the lookup use the PCVSelector.plist placed above.
        c->systemRecord->selectorGeneration = 1;
        // 7 is neither 0 nor 1, so the check after a successful call proves that the flag was
        // written.
        c->systemRecord->addressTextFlag = 7;
        char bonjour[kBonjourNameSize] = {};
        cf::Bytes address;
        EXPECT_EQ(CreateScannerAddress_Network_Pull(c.get(), &address, "1", "2", "3", k.mac, bonjour), k.result)
            << k.name;
        EXPECT_STREQ(bonjour, k.bonjour);
        if (k.value) {
            EXPECT_EQ(decoded(address).get(kAddressNetworkKey).stringValue(), k.value);
            EXPECT_EQ(c->systemRecord->addressTextFlag, k.result);
        } else {
            EXPECT_TRUE(address.empty());
        }
    }
    // The older generation reads "ScanSelect2.plist", which is not there.
    const ContextPtr c = context("SIM-CCD2", true);
    cf::Bytes address;
    char bonjour[kBonjourNameSize] = {};
    // A missing file gives -1, distinct from the -2 for an entry that cannot be used.
    EXPECT_EQ(CreateScannerAddress_Network_Pull(c.get(), &address, "1", "2", "3", "", bonjour), -1);
    // Only the file is added; the same call on the same context must now succeed.
    home.put("ScanSelect2.plist", "ScanSelect2.plist");
    EXPECT_EQ(CreateScannerAddress_Network_Pull(c.get(), &address, "1", "2", "3", "", bonjour), 0);
    EXPECT_EQ(decoded(address).get(kAddressNetworkKey).stringValue(), "10.1.1.1;00.11.22.33.44.01;SIM-CCD2");
}

TEST(ScannerAddress, OlderFormFromScanSelect) {
    // A MAC passed by the caller replaces the one from the file while the IP address stays:
    // AABBCCDDEEFF becomes AA.BB.CC.DD.EE.FF beside 10.2.2.1. A short one is refused with 248, as
    // are a missing and a malformed file.
    struct Case {
        const char* fixture;
        const char* name;
        const char* mac;
        std::int32_t result;
        const char* value;  // null: no "ZR_ZRNP"
    } cases[] = {
        {nullptr, "SIM-CCD2", "", 248, nullptr},
        {"ScanSelect.plist", "SIM-CCD2", "", 0, "10.2.2.1;00.11.22.33.55.01;SIM-CCD2"},
        {"ScanSelect.plist", "SIM-CCD2", "AABBCCDDEEFF", 0, "10.2.2.1;AA.BB.CC.DD.EE.FF;SIM-CCD2"},
        {"ScanSelect.plist", "SIM-CIS", "", 0, "0.0.0.0;00.11.22.33.55.03;SIM-CIS"},
        {"ScanSelect.plist", "SIM-CIS", "0011", 248, nullptr},
        {"ScanSelect-malformed.plist", "SIM-CCD2", "", 248, nullptr},
    };
    for (const Case& k : cases) {
        // Each case gets its own empty home, so a case without a fixture really runs without the
        // file.
        TempHome home;
        // The malformed fixture is stored under the regular name, because that is the name the
        // lookup opens.
        if (k.fixture) home.put(k.fixture, "ScanSelect.plist");
        const ContextPtr c = context(k.name, true);
        cf::Bytes address;
        EXPECT_EQ(CreateScannerAddress_Network(c.get(), &address, "1", "2", "3", k.mac), k.result)
            << k.fixture << " " << k.name;
        if (k.value) {
            EXPECT_EQ(decoded(address).get(kAddressNetworkKey).stringValue(), k.value);
        }
    }
}

}  // namespace
