// The driver bundle as its clients see it: factory, query, the tables it hands out and their
// exported operations. Expected values are the driver's documented identifiers and slot layout.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "devices/lld/driver/lld_function_table.h"
#include "devices/lld/testing/loaded_plugin.h"
#include "platform/cf/plugin.h"
#include "platform/plugin/plugin_object.h"

namespace {

const std::string kBundle = (std::string(QL_BUNDLE_DIR) + "/scanner_lld.plugin");
// Has to name the same file the bundle loads: SetUp asks dlopen for this path without loading it,
// and gets a handle only if the bundle has already brought it in.
const std::string kExecutable = kBundle + "/Contents/Linux/scanner_lld.so";
// The identifiers are spelled out again here instead of being taken from the header's constants,
// so a change made only in the header shows up as a failing test.
const std::string kTypeText = "896147DC-7708-11D8-815F-000A95ACBD68";
const std::string kFactoryText = "90720DAC-FFD4-42BF-93E3-CC4196C7BFBE";
const cf::Uuid kType = *cf::Uuid::parse(kTypeText);
const cf::Uuid kFactory = *cf::Uuid::parse(kFactoryText);
// A well-formed type identifier other than the driver's own, for the case where the factory has to
// refuse.
const cf::Uuid kMLDType = *cf::Uuid::parse("B060A6A3-0DB0-437D-9BE6-869D5B288843");

// One expected answer of the query. It mirrors LLDInterface but holds its own values, so the tests
// compare the driver with this table and not with itself.
struct Row {
    std::string iid;
    std::size_t slots;  // 0: success without an object
    std::string slot3;
};

// Tests pick rows by position: row 0 has to stay a full table and row 8 an identifier answered
// without an object.
const Row kRows[] = {
    {"196243E5-3B25-4E23-920C-D756B245C484", 34, "FindScannerEx"},
    {"EC0BE935-20B2-4E89-869A-9CB4151564B1", 34, "FindScannerEx_Network"},
    {"914BB0A2-5EF8-4CD5-8D20-C87010ABE62E", 31, "FindScannerEx"},
    {"9693E6B8-B41D-4731-95AB-74C8CF31CF32", 31, "FindScannerEx_Network"},
    {"25A9EC3D-DD9C-4F24-A298-CA1CF122B7D8", 31, "FindScannerEx2008"},
    {"E8B3DBA9-46C8-446A-82E5-EAC61CC07940", 31, "FindScannerEx2008_Network"},
    {"078B4B65-37F0-4BC5-BECB-949AF9F96984", 31, "FindScannerEx_ICA"},
    {"781FE09C-28E3-45A4-8446-4805CA3C0E52", 31, "FindScannerEx_ICA_Network"},
    {"F5D2721B-6196-48F9-8B2B-2A294787DC16", 0, ""},
    {"6F62AFA8-5E89-4BEE-866A-78662C3BB1A7", 0, ""},
};
const std::string kFullIID = kRows[0].iid;

CFUUIDBytes bytes(const std::string& text) { return cf::Uuid::parse(text)->cfBytes(); }

// An object's first word points to its table, hence the two dereferences. The cast is unchecked,
// so only a factory object may be passed.
const PlugInFactoryTable& factoryTable(void* object) { return **static_cast<PlugInFactoryTable**>(object); }
// Views the table as a plain array of pointers, so that a slot can be compared by number with an
// address from dlsym.
void* const* slotsOf(void* object) { return *static_cast<void* const* const*>(object); }

void* symbolOf(void* library, const std::string& name) { return dlsym(library, name.c_str()); }

// PlugInRelease takes the address of the caller's pointer and can clear it, which is why the
// pointer comes in by reference. A null object is skipped, as there is no table to call through.
void releaseInterface(void*& object) {
    if (object) LLDTableOf(object).PlugInRelease(&object);
}

// A factory object of the loaded bundle, made as the system's loaders make it. At the end the
// registrations are balanced (one interface release per factory) so that the bundle unloads.
class DriverBundle : public ::testing::Test {
protected:
    // The order matters: creating the instance is what makes the library resident, and only then
    // can the dlopen below find it. Each ASSERT ends SetUp, so later members stay null after a
    // failure, and TearDown tests for that.
    void SetUp() override {
        std::string error;
        plugIn_ = cf::PlugIn::create(kBundle, &error);
        ASSERT_TRUE(plugIn_) << error;
        factory_ = plugIn_->createInstance(kFactory, kType, &error);
        ASSERT_TRUE(factory_) << error;
        // RTLD_NOLOAD never loads anything, but a successful call still adds a reference to the
        // library, which TearDown has to give back with dlclose.
        library_ = dlopen(kExecutable.c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_TRUE(library_);
    }
    void TearDown() override {
        // Each pass makes an interface object only to release it, until the factory's instance
        // count is 0. With a count of 1 that takes a single balanced release; with 0 the loop is
        // skipped.
        while (factory_ && cf::PlugIn::instanceCount(kFactory) > 0) {
            void* object = query(kFullIID);
            // Without an object there is nothing to release and the count would not move, so going
            // on could loop forever.
            if (!object) break;
            releaseInterface(object);
        }
        // Comes after the loop, which still queries through the factory, and before any unloading,
        // because the Release function itself lies in the library.
        if (factory_) factoryTable(factory_).Release(factory_);
        // The test's own handle has to go before the scheduled unload, or it would keep the
        // library mapped.
        if (library_) dlclose(library_);
        plugIn_.reset();
        cf::PlugIn::unloadScheduled();
    }

    // Queries the fixture's factory and returns what the driver stored; the caller owns that
    // reference. The result code is handed over only when asked for.
    void* query(const std::string& iid, std::int32_t* result = nullptr) {
        // Starting from its own address makes the pointer non-null, so a null return proves that
        // the query wrote null and did not just leave the variable alone.
        void* out = &out;  // the query must overwrite it
        const std::int32_t r = factoryTable(factory_).QueryInterface(factory_, bytes(iid), &out);
        if (result) *result = r;
        return out;
    }

    std::shared_ptr<cf::PlugIn> plugIn_;
    void* factory_ = nullptr;
    void* library_ = nullptr;
};

TEST_F(DriverBundle, EachInterfaceIdentifierGivesItsTable) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.iid);
        // Starts at a value other than S_OK, so a result that was never filled in cannot pass.
        std::int32_t result = -1;
        void* object = query(row.iid, &result);
        EXPECT_EQ(result, S_OK);
        // Success with a null object is the expected answer here, so there is no table to look
        // into.
        if (row.slots == 0) {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ASSERT_TRUE(object);
        EXPECT_EQ(plugin_model::interfaceSlotCount(object), row.slots);
        EXPECT_EQ(plugin_model::interfaceRefCount(object), 1u);
        void* const* slots = slotsOf(object);
        // Comparing addresses shows that the slot holds the exported function itself. Rows 0 and 2
        // expect the same FindScannerEx although their tables differ in length.
        EXPECT_EQ(slots[3], symbolOf(library_, row.slot3));
        EXPECT_EQ(slots[17], symbolOf(library_, "GetScannerStatus"));
        // A short table ends at slot 30, so slots 31 to 33 may be read only in the other branch.
        if (row.slots == 31) {
            EXPECT_EQ(slots[30], symbolOf(library_, "GetReadStatus"));
        } else {
            EXPECT_EQ(slots[31], symbolOf(library_, "GetDeviceSettings"));
            EXPECT_EQ(slots[32], symbolOf(library_, "SetDeviceSettings"));
            EXPECT_EQ(slots[33], symbolOf(library_, "SetLineTone"));
        }
        // The nines differ from every expected value, so each of the four checks below fails if
        // its element was not written.
        PlugInVersion version{{9, 9, 9, 9}};
        EXPECT_EQ(LLDTableOf(object).PlugInGetVersion(object, &version), 0u);
        EXPECT_EQ(version.value[0], 1u);
        EXPECT_EQ(version.value[1], 0u);
        EXPECT_EQ(version.value[2], 1u);
        EXPECT_EQ(version.value[3], 0u);
        releaseInterface(object);
    }
}

TEST_F(DriverBundle, EveryOperationIsExportedByName) {
    for (const char* name : {"FactoryFunction",
                             "LLDQueryInterface",
                             "FindScannerEx",
                             "FindScannerEx_Network",
                             "FindScannerEx2008",
                             "FindScannerEx2008_Network",
                             "FindScannerEx2007",
                             "FindScannerEx2007_Network",
                             "FindScannerEx_ICA",
                             "FindScannerEx_ICA_Network",
                             "InitializeScanner",
                             "TerminateScanner",
                             "GetOPUMode",
                             "GetScannerAbilitySize",
                             "GetScannerAbilityXp",
                             "SetLamp",
                             "GetLampStatus",
                             "SetScanParameter",
                             "DoCalibration",
                             "StartScanEx",
                             "ReadScan",
                             "StopScanEx",
                             "GetDataStatus",
                             "GetScannerStatus",
                             "GetCalibrationStatus",
                             "SetAGData",
                             "GetAGData",
                             "TestScanner",
                             "InitialButton",
                             "ReadPushButton",
                             "ReadPushButton2007",
                             "SetGamma",
                             "GetPelvaAPIVersion",
                             "LockScanner",
                             "UnlockScanner",
                             "SetErrorToDevice",
                             "GetCropStatus",
                             "GetReadStatus",
                             "GetDeviceSettings",
                             "SetDeviceSettings",
                             "SetLineTone"})
        EXPECT_TRUE(symbolOf(library_, name)) << name;
    // The shared object model stays inside the bundle.
    EXPECT_FALSE(symbolOf(library_, "PlugInAddRef"));
    // Called through the type of the current button operation, whose signature it shares. Unlike
    // the table's operations it returns 1 even for a null handle.
    auto readPushButton2007 = reinterpret_cast<LLDReadPushButtonFunc>(symbolOf(library_, "ReadPushButton2007"));
    ASSERT_TRUE(readPushButton2007);
    EXPECT_EQ(readPushButton2007(nullptr, 0, nullptr), 1);
}

TEST_F(DriverBundle, QueryAnswersFactoryOrNothingForOtherIdentifiers) {
    // The cast reaches the reference count directly, so the test can watch it without changing it.
    auto* factory = static_cast<PlugInFactoryObject*>(factory_);
    EXPECT_EQ(factoryTable(factory_)._reserved, nullptr);
    EXPECT_EQ(factory->refCount, 1u);

    std::int32_t result = -1;
    // This is the standard IUnknown identifier. The query answers it with the factory itself and
    // one more reference, so the count goes from 1 to 2 and the Release below brings it back to 1.
    EXPECT_EQ(query("00000000-0000-0000-C000-000000000046", &result), factory_);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(factory->refCount, 2u);
    EXPECT_EQ(factoryTable(factory_).Release(factory_), 1u);

    // The plug-in's type identifier is valid for making a factory but names no interface, so it
    // gets an error and a null object.
    EXPECT_EQ(query(kTypeText, &result), nullptr);
    EXPECT_EQ(result, E_NOINTERFACE);
    EXPECT_EQ(query("9B308B0F-7735-11D8-BD34-000A95ACBD68", &result), nullptr);
    EXPECT_EQ(result, E_NOINTERFACE);
    EXPECT_EQ(factory->refCount, 1u) << "an interface query leaves the factory's count";
}

// Objects are not shared between queries: each comes with a count of 1 of its own and needs its
// own release.
TEST_F(DriverBundle, TwoQueriesGiveTwoObjects) {
    void* first = query(kFullIID);
    void* second = query(kFullIID);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(plugin_model::interfaceRefCount(first), 1u);
    EXPECT_EQ(plugin_model::interfaceRefCount(second), 1u);
    EXPECT_EQ(plugin_model::interfaceSlotCount(second), 34u);
    releaseInterface(first);
    releaseInterface(second);
}

TEST_F(DriverBundle, FactoryRefusesAnotherTypeAndRegistersNothing) {
    auto factoryFunction = reinterpret_cast<CFPlugInFactoryFunction>(symbolOf(library_, "FactoryFunction"));
    ASSERT_TRUE(factoryFunction);
    // Taken as a baseline because SetUp has already made a factory; only a change caused by the
    // refused calls matters.
    const std::uint32_t before = cf::PlugIn::instanceCount(kFactory);
    const CFUUIDBytes other = kMLDType.cfBytes();
    EXPECT_EQ(factoryFunction(nullptr, &other), nullptr);
    // A null type is refused in the same way as a wrong one.
    EXPECT_EQ(factoryFunction(nullptr, nullptr), nullptr);
    EXPECT_EQ(cf::PlugIn::instanceCount(kFactory), before);
}

TEST_F(DriverBundle, OperationsWithANullHandleFailAtOnce) {
    void* object = query(kFullIID);
    ASSERT_TRUE(object);
    const LLDFunctionTable& t = LLDTableOf(object);
    std::uint8_t byte = 0;
    std::uint16_t word = 0;
    std::int32_t number = 0;
    // 65536 entries of two bytes; SetGamma below is given the size in bytes, 131072.
    std::uint16_t table[65536] = {};
    OPUPARAMETER unit{};
    SCANPARAMETER request{};
    DIRECTIONCONTROL control{};
    DATASTATUS data{};
    READSTATUS read{};
    AGDATA gain{};
    BUTTONCAPABILITY buttons{};
    READBUTTONINDEX button{};
    DEVICESETTINGS settings{};
    // TerminateScanner takes the address of the handle, so its null handle is a valid pointer to
    // this null one.
    LLDContext* none = nullptr;
    // The calls stand in slot order, from InitializeScanner in slot 4 to SetDeviceSettings in slot
    // 32. Slot 3 opens a device and takes no existing handle, and SetLineTone in slot 33 is not
    // covered here.
    const std::function<std::uint8_t()> calls[] = {
        [&] { return t.InitializeScanner(nullptr); },
        [&] { return t.TerminateScanner(&none); },
        [&] { return t.GetOPUMode(nullptr, &unit); },
        [&] { return t.GetScannerAbilitySize(nullptr, &word); },
        [&] { return t.GetScannerAbilityXp(nullptr, &byte); },
        [&] { return t.SetLamp(nullptr, 1); },
        [&] { return t.GetLampStatus(nullptr, 1); },
        [&] { return t.SetScanParameter(nullptr, &request); },
        [&] { return t.DoCalibration(nullptr, 1, 2, 0); },
        [&] { return t.StartScanEx(nullptr, &control); },
        [&] { return t.ReadScan(nullptr, &byte, &byte, 1); },
        [&] { return t.StopScanEx(nullptr, &control); },
        [&] { return t.GetDataStatus(nullptr, &data); },
        [&] { return t.GetScannerStatus(nullptr, &word); },
        [&] { return t.GetCalibrationStatus(nullptr, &byte); },
        [&] { return t.SetAGData(nullptr, &gain); },
        [&] { return t.GetAGData(nullptr, &gain); },
        [&] { return t.TestScanner(nullptr, 32, 1, 0, 0); },
        [&] { return t.InitialButton(nullptr, &buttons); },
        [&] { return t.ReadPushButton(nullptr, 1, &button); },
        [&] { return t.SetGamma(nullptr, table, 1, sizeof table); },
        [&] { return t.GetPelvaAPIVersion(nullptr, &number); },
        [&] { return t.LockScanner(nullptr, 0); },
        [&] { return t.UnlockScanner(nullptr); },
        [&] { return t.SetErrorToDevice(nullptr, 1); },
        [&] { return t.GetCropStatus(nullptr, &byte); },
        [&] { return t.GetReadStatus(nullptr, &read); },
        [&] { return t.GetDeviceSettings(nullptr, &settings); },
        [&] { return t.SetDeviceSettings(nullptr, &settings); },
    };
    static_assert(std::size(calls) == 29, "slots 4 to 32");
    int slot = 4;
    for (const auto& call : calls) EXPECT_EQ(call(), 0) << "slot " << slot++;
    // The word was passed to both GetScannerAbilitySize and GetScannerStatus, so it stays 0 only
    // if neither wrote to it. The other output records are not compared.
    EXPECT_EQ(word, 0u) << "nothing was written for a null handle";
    releaseInterface(object);
}

// The scan module's loader, as every client of the driver loads it.
TEST(DriverLoading, LoaderGetsTheFullTableAndUnloadsCompletely) {
    {
        // The inner block ends the loader's life before the scheduled unload below, so that
        // nothing of it still holds the bundle when the final checks run.
        LoadedPlugIn driver(kBundle, kFactoryText, kTypeText, kFullIID);
        ASSERT_EQ(driver.result(), 0);
        ASSERT_TRUE(driver.interface());
        EXPECT_EQ(plugin_model::interfaceSlotCount(driver.interface()), 34u);
        EXPECT_TRUE(cf::PlugIn::isLoaded(kBundle));
        EXPECT_EQ(cf::PlugIn::instanceCount(kFactory), 1u);
        driver.unload();
        EXPECT_EQ(driver.interface(), nullptr);
    }
    cf::PlugIn::unloadScheduled();
    EXPECT_EQ(cf::PlugIn::instanceCount(kFactory), 0u);
    EXPECT_FALSE(cf::PlugIn::isLoaded(kBundle));
    // Asks the dynamic loader itself, independently of the plug-in registry: with RTLD_NOLOAD a
    // null handle means the library is no longer resident.
    void* still = dlopen(kExecutable.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still, nullptr) << "the library was closed";
    // If the check has failed, dlopen has added a reference, which is given back here.
    if (still) dlclose(still);
}

// The loader takes success without an object for the failure it is.
TEST(DriverLoading, SuccessWithoutATableIsAFailedLoad) {
    // Row 8 has no slots: the query reports S_OK with a null object, and the loader has to turn
    // that into -1.
    LoadedPlugIn driver(kBundle, kFactoryText, kTypeText, kRows[8].iid);
    EXPECT_EQ(driver.result(), -1);
    EXPECT_FALSE(driver.loaded());
    EXPECT_EQ(driver.interface(), nullptr);
}

// Opened with dlopen alone there is no registry entry to count in; the objects work the same.
TEST(DriverLoading, FactoryWorksInADirectlyOpenedLibrary) {
    void* library = dlopen(kExecutable.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library) << dlerror();
    auto factoryFunction = reinterpret_cast<CFPlugInFactoryFunction>(dlsym(library, "FactoryFunction"));
    ASSERT_TRUE(factoryFunction);
    const CFUUIDBytes type = kType.cfBytes();
    void* factory = factoryFunction(nullptr, &type);
    ASSERT_TRUE(factory);
    void* object = nullptr;
    ASSERT_EQ(factoryTable(factory).QueryInterface(factory, bytes(kFullIID), &object), S_OK);
    // The factory's last reference goes while the interface object is still in use; the steps
    // after this show that the object does not need its factory to stay alive.
    EXPECT_EQ(factoryTable(factory).Release(factory), 0u);
    ASSERT_TRUE(object);
    EXPECT_EQ(plugin_model::interfaceSlotCount(object), 34u);
    std::uint16_t status = 7;
    // The operation is reached through the table after the factory is gone, and the null handle
    // makes it return 0 without a device.
    EXPECT_EQ(LLDTableOf(object).GetScannerStatus(nullptr, &status), 0);
    releaseInterface(object);
    EXPECT_EQ(object, nullptr);
    // No cf::PlugIn was created for the bundle in this test, so the count is 0 even after a
    // factory and an object have been made.
    EXPECT_EQ(cf::PlugIn::instanceCount(kFactory), 0u);
    // Has to come last, since the object's table and its release function lie in the library.
    dlclose(library);
}

// In-process: the driver's own query with the object model's allocation hook.
TEST(DriverQuery, NoMemoryIsAnErrorNotASuccessWithoutObject) {
    const CFUUIDBytes type = kType.cfBytes();
    // Arms exactly one failure: the first FactoryFunction call uses it up and returns null, and
    // the second one succeeds.
    plugin_model::failNextAllocationsForTesting(1);
    EXPECT_EQ(FactoryFunction(nullptr, &type), nullptr);

    void* factory = FactoryFunction(nullptr, &type);
    ASSERT_TRUE(factory);
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.iid);
        plugin_model::failNextAllocationsForTesting(1);
        // Points at itself to begin with, so the null check below proves that the query cleared it
        // even when it failed.
        void* object = &object;
        const std::int32_t result = LLDQueryInterface(factory, bytes(row.iid), &object);
        // Disarms the hook again. A row with 0 slots allocates nothing, so its failure would
        // otherwise stay pending and hit some later allocation.
        plugin_model::failNextAllocationsForTesting(0);
        EXPECT_EQ(object, nullptr);
        if (row.slots == 0)
            EXPECT_EQ(result, S_OK) << "no object was ever asked for";
        else
            EXPECT_EQ(result, plugin_model::kOutOfMemory);
    }
    // Only the factory is left to release, because no query in the loop produced an object.
    PlugInFactoryRelease(factory);
}

}  // namespace
