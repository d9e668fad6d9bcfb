#include "devices/lld/opening/scanner_opening.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "devices/lld/opening/module_choice.h"
#include "devices/lld/opening/push_scan_files.h"
#include "devices/lld/testing/sim_device.h"
#include "devices/lld/testing/temp_home.h"
#include "platform/cf/plist.h"
#include "platform/cf/plugin.h"
#include "platform/cf/uuid.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/thread_count.h"

namespace fs = std::filesystem;

namespace {

const std::string kLLDResources = (std::string(QL_BUNDLE_DIR) + "/scanner_lld.plugin/Contents/Resources");
const cf::Uuid kUsbFactory = *cf::Uuid::parse(kIOMUSBFactoryID);

std::string listPath(const std::string& model) {
    return (std::string(QL_SOURCE_DIR) + "/resources/models/") + model + "/LLDParam.plist";
}

std::string statusText(LLDContext* c) {
    const std::uint16_t s = lastStatusCode(c);
    return std::to_string(GetHighByte(s)) + "/" + std::to_string(GetLowByte(s));
}

// The models' parameter lists and the driver's resources as the bundle holds them; an empty
// hand-over folder and a home without selection files, so nothing outside the test steers it.
class Opening : public ::testing::Test {
protected:
    void SetUp() override {
        setDriverResourcesFolder(kLLDResources);
        ASSERT_FALSE(temp_.path().empty());
        rmps_ = temp_.path() + "/";
        setRMPSFolder(rmps_);
    }
    void TearDown() override {
        if (handle) TerminateScanner(&handle);
        setDriverResourcesFolder({});
        setRMPSFolder({});
        unsetenv("QL_SIM");
    }

    // A fresh copy of the model's list (dictionaries are shared handles).
    cf::Dictionary listOf(const std::string& model) {
        auto v = cf::readPlistFile(listPath(model));
        return v ? v->dictionary() : cf::Dictionary::null();
    }

    TempHome home;
    LLDContext* handle = nullptr;

private:
    ql_testing::TempFolder temp_{"ql-open"};
    std::string rmps_;
};

TEST_F(Opening, EachModelOpensThroughTheUsbModuleAndEndsWithNothingLeft) {
    struct Case {
        const char* model;
        bool parameterFiles;
        bool channelTables;  // byte 20 bit 3 of the platen or second film block
    } cases[] = {{"sim-ccd2", false, true}, {"sim-cis", false, false}, {"sim-ccd4", true, true}};
    for (const Case& k : cases)
        for (const bool asDictionary : {false, true}) {
            SCOPED_TRACE(std::string(k.model) + (asDictionary ? " as dictionary" : " as path"));
            setenv("QL_SIM", (std::string("model=") + k.model).c_str(), 1);
            const std::size_t threadsBefore = ql_testing::threadCount();
            const std::string path = listPath(k.model);
            const cf::Dictionary list = listOf(k.model);
            const LLDParameterObject p =
                asDictionary ? LLDParameterObject{nullptr, &list} : LLDParameterObject{path.c_str(), nullptr};

            ASSERT_EQ(FindScannerEx(&handle, &p, 0), 1) << statusText(handle);
            ASSERT_TRUE(handle);
            EXPECT_EQ(cf::PlugIn::instanceCount(kUsbFactory), 1u);
            EXPECT_EQ(handle->abilities->connectionKind, kConnectionUSB20);
            EXPECT_NE(handle->abilities->name[0], '\0');
            EXPECT_TRUE(handle->expansionTable);
            for (const auto& table : handle->channelTables) EXPECT_EQ(table != nullptr, k.channelTables);
            EXPECT_EQ(handle->systemRecord->parameterList, &p);
            EXPECT_EQ(handle->parameterText, asDictionary ? "" : path);
            const DeviceInfo_struct& d = *handle->deviceInfo;
            EXPECT_EQ(d.colourConversionFile && d.colourConversionFile->contents, k.parameterFiles);
            EXPECT_EQ(d.linearityTable && d.linearityTable->contents, k.parameterFiles);

            EXPECT_EQ(InitializeScanner(handle), 1);
            EXPECT_EQ(TerminateScanner(&handle), 1);
            EXPECT_EQ(handle, nullptr);
            EXPECT_EQ(cf::PlugIn::instanceCount(kUsbFactory), 0u);
            EXPECT_EQ(ql_testing::threadCount(), threadsBefore);
        }
}

TEST_F(Opening, EveryVariantReachesTheSameOpening) {
    setenv("QL_SIM", "model=sim-cis", 1);
    const cf::Dictionary list = listOf("sim-cis");
    const LLDParameterObject p{nullptr, &list};
    struct Case {
        const char* name;
        std::uint8_t (*open)(LLDContext**, const LLDParameterObject*);
        bool imageCapture, portObject;
    } cases[] = {
        {"FindScannerEx", [](LLDContext** h, const LLDParameterObject* q) { return FindScannerEx(h, q, 1); }, false,
         true},
        {"FindScannerEx2008", [](LLDContext** h, const LLDParameterObject* q) { return FindScannerEx2008(h, q, 1); },
         false, false},
        {"FindScannerEx2007", FindScannerEx2007, false, false},
        {"FindScannerEx_ICA", [](LLDContext** h, const LLDParameterObject* q) { return FindScannerEx_ICA(h, q, 1); },
         true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(k.open(&handle, &p), 1) << statusText(handle);
        EXPECT_EQ(handle->modeFlags->network.load(), 0);
        EXPECT_EQ(handle->systemRecord->imageCaptureFlag, k.imageCapture ? 1 : 0);
        EXPECT_EQ(handle->systemRecord->parameterListFlag, k.portObject ? 1 : 0);
        EXPECT_EQ(TerminateScanner(&handle), 1);
    }
    EXPECT_EQ(TerminateScanner(&handle), 0);
    EXPECT_EQ(TerminateScanner(nullptr), 0);
    EXPECT_EQ(InitializeScanner(nullptr), 0);
}

TEST_F(Opening, ModuleRowsAndAMissingList) {
    setenv("QL_SIM", "model=sim-ccd2", 1);

    // An Image Capture host without "USB_ICA" takes the built-in row, which is the delivered module.
    const cf::Dictionary noICA = listOf("sim-ccd2");
    noICA.remove(kParamUSBICAKey);
    const LLDParameterObject ica{nullptr, &noICA};
    ASSERT_EQ(FindScannerEx_ICA(&handle, &ica, 0), 1) << statusText(handle);
    EXPECT_TRUE(
        fs::equivalent(handle->systemRecord->ioModule->Plugin, (std::string(QL_BUNDLE_DIR) + "/qlusb_09.plugin")));
    EXPECT_EQ(TerminateScanner(&handle), 1);

    // A TWAIN host without "USB_TWAIN" gets the older module, which is not delivered.
    const cf::Dictionary noTWAIN = listOf("sim-ccd2");
    noTWAIN.remove(kParamUSBTwainKey);
    const LLDParameterObject twain{nullptr, &noTWAIN};
    EXPECT_EQ(FindScannerEx(&handle, &twain, 0), 0);
    ASSERT_TRUE(handle);
    EXPECT_EQ(lastStatusCode(handle), CreateDetailErrorCode(252, 230));
    EXPECT_EQ(TerminateScanner(&handle), 1);

    const LLDParameterObject missing{"/nonexistent/LLDParam.plist", nullptr};
    EXPECT_EQ(FindScannerEx(&handle, &missing, 0), 0);
    ASSERT_TRUE(handle);
    EXPECT_EQ(lastStatusCode(handle), CreateDetailErrorCode(252, 231));
    EXPECT_EQ(TerminateScanner(&handle), 1);
    EXPECT_EQ(cf::PlugIn::instanceCount(kUsbFactory), 0u);
}

TEST_F(Opening, PseudoDevicesOpenWithoutIO) {
    // No simulated scanner: any I/O would fail the open.
    for (const char* name : {kPseudoDeviceVSLLD, kPseudoDeviceNoDevice}) {
        SCOPED_TRACE(name);
        const cf::Dictionary list = listOf("sim-ccd4");
        const LLDParameterObject p{name, &list};
        ASSERT_EQ(FindScannerEx(&handle, &p, 0), 1) << statusText(handle);
        EXPECT_EQ(handle->systemRecord->moduleContext, nullptr);
        EXPECT_EQ(handle->systemRecord->ioModule->plugin, nullptr);
        EXPECT_EQ(cf::PlugIn::instanceCount(kUsbFactory), 0u);
        EXPECT_STREQ(handle->deviceName, name);
        EXPECT_NE(handle->abilities->name[0], '\0');
        EXPECT_EQ(handle->deviceInfo->colourConversionFile->contents, nullptr);  // not loaded for a pseudo device
        EXPECT_EQ(TerminateScanner(&handle), 1);
    }
}

TEST_F(Opening, ALongParameterPathIsKeptWhole) {
    setenv("QL_SIM", "model=sim-ccd2", 1);
    std::string path = (std::string(QL_SOURCE_DIR) + "/");
    while (path.size() < 400) path += "./";
    path += "resources/models/sim-ccd2/LLDParam.plist";
    const LLDParameterObject p{path.c_str(), nullptr};
    ASSERT_EQ(FindScannerEx(&handle, &p, 0), 1) << statusText(handle);
    EXPECT_EQ(handle->parameterText, path);
    EXPECT_STREQ(handle->deviceName, "");
    EXPECT_EQ(TerminateScanner(&handle), 1);
}

// The commands the simulated scanner received, one per entry: "xml <operation>" for documents,
// the block's bytes in hex otherwise.
std::vector<std::string> simCommands() {
    QlSim* sim = ql_sim_current();
    if (!sim) return {};
    std::string text(ql_sim_log(sim, nullptr, 0) + 1, '\0');
    ql_sim_log(sim, text.data(), static_cast<std::uint32_t>(text.size()));
    std::vector<std::string> out;
    std::istringstream lines(text.c_str());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("> xml ", 0) == 0)
            out.push_back(line.substr(2, line.find(' ', 6) - 2));
        else if (line.rfind("> ", 0) == 0)
            out.push_back(line.substr(2));
    }
    return out;
}

TEST_F(Opening, JobsOnAnOpenedScannerFollowItsTables) {
    // sim-ccd2's tables ask for job documents, sim-cis's do not.
    setenv("QL_SIM", "model=sim-ccd2", 1);
    const cf::Dictionary ccd2 = listOf("sim-ccd2");
    const LLDParameterObject p2{nullptr, &ccd2};
    ASSERT_EQ(FindScannerEx(&handle, &p2, 0), 1) << statusText(handle);
    const std::size_t opened = simCommands().size();
    ASSERT_EQ(LockScanner(handle, 1), 1) << statusText(handle);
    std::vector<std::string> sent = simCommands();
    ASSERT_GE(sent.size(), opened + 2) << ::testing::PrintToString(sent);
    EXPECT_EQ(sent[opened], "xml StartJob");
    EXPECT_EQ(sent.back().substr(0, 2), "DB");
    EXPECT_EQ(sent.back().substr(9, 2), "02");  // byte 3: mode 1 travels as 2
    ASSERT_EQ(UnlockScanner(handle), 1) << statusText(handle);
    EXPECT_EQ(simCommands().back(), "xml EndJob");
    ASSERT_EQ(TerminateScanner(&handle), 1);

    setenv("QL_SIM", "model=sim-cis", 1);
    const cf::Dictionary cis = listOf("sim-cis");
    const LLDParameterObject pc{nullptr, &cis};
    ASSERT_EQ(FindScannerEx(&handle, &pc, 0), 1) << statusText(handle);
    ASSERT_EQ(LockScanner(handle, 2), 1) << statusText(handle);
    EXPECT_EQ(simCommands().back().substr(0, 2), "DB");
    EXPECT_EQ(simCommands().back().substr(9, 2), "01");  // mode 2 travels as 1
    ASSERT_EQ(UnlockScanner(handle), 1) << statusText(handle);
    sent = simCommands();
    EXPECT_EQ(sent.back().substr(0, 2), "F3");
    for (const std::string& s : sent) EXPECT_EQ(s.rfind("xml", 0), std::string::npos) << s;
}

class RecordingStopper final : public ButtonStopperClient {
public:
    std::int32_t SendOpenTWAINDSEvent(const cf::Dictionary&) override { return ++opened; }
    std::int32_t SendCloseTWAINDSEvent(const cf::Dictionary&) override { return ++closed; }
    int opened = 0, closed = 0;
};

TEST_F(Opening, ADirectOpenTellsTheButtonStopperBothWays) {
    setenv("QL_SIM", "model=sim-ccd2", 1);
    RecordingStopper stopper;
    ButtonStopperClient* previous = setButtonStopperClient(&stopper);
    for (const bool direct : {false, true}) {
        const cf::Dictionary list = listOf("sim-ccd2");
        list.set("DirectOpen", direct);
        const LLDParameterObject p{nullptr, &list};
        ASSERT_EQ(FindScannerEx(&handle, &p, 0), 1) << statusText(handle);
        EXPECT_EQ(stopper.opened, direct ? 1 : 0);
        EXPECT_EQ(handle->modeFlags->directOpen.load(), direct ? 1 : 0);
        EXPECT_EQ(TerminateScanner(&handle), 1);
        EXPECT_EQ(stopper.closed, direct ? 1 : 0);
    }
    setButtonStopperClient(previous);
}

// The older selector still lists the model of a network open: the open is refused with 248/1,
// also when the scanner cannot be reserved to be told so.
class OlderSelectorConflict : public SimDevice {};

TEST_F(OlderSelectorConflict, RefusesTheOpenWhateverTheLockAnswers) {
    TempHome home({{"ScanSelect2.plist", "ScanSelect2.plist"}});
    struct Case {
        const char* label;
        std::uint8_t pushFlag;
        const char* sim;
    } cases[] = {
        {"pull: refused before the module opens", 0, "model=sim-ccd2"},
        {"push: the open and then the lock fail", 1, "model=sim-ccd2;fault=claimed"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        setenv("QL_SIM", k.sim, 1);
        ContextPtr n = newSimContext(0x0F11, true);
        ASSERT_TRUE(n);
        std::snprintf(n->abilities->name, sizeof n->abilities->name, "%s", "SIM-CCD2");
        n->modeFlags->network = 1;
        _OS_Struct& os = *n->systemRecord;
        os.selectorGeneration = 1;
        os.pushFlag = k.pushFlag;
        std::snprintf(reinterpret_cast<char*>(os.pushData), sizeof os.pushData, "%s", "SIM-CCD2");
        EXPECT_EQ(openDevice(n.get(), 0, "00112233AABB", nullptr, 0), CreateDetailErrorCode(248, 1));
        EXPECT_EQ(n->modeFlags->jobStarted.load(), 0);
        CloseInterface(n.get());
    }
}

}  // namespace
