// The qlusb_09 bundle as the driver loads it: factory, query, the 17-slot table and its exported
// names, then one open of the simulated scanner behind the virtual backend.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "devices/usb_io/iom_function_table.h"
#include "platform/cf/plist.h"
#include "platform/cf/plugin.h"

namespace {

// Loads the built plug-in and talks to it only through the pointers it hands out. The fixture
// creates the factory object, query() asks that object for the interface object and keeps its
// function table, and the tests call through the table or compare it with the symbols of the
// shared library. References go back in the order interface, factory, plug-in, and the instance
// count has to be zero before the plug-in is dropped.
const std::string kBundle = (std::string(QL_BUNDLE_DIR) + "/qlusb_09.plugin");
const std::string kExecutable = kBundle + "/Contents/Linux/qlusb_09.so";
const cf::Uuid kType = *cf::Uuid::parse(kIOMPlugInTypeID);
const cf::Uuid kFactory = *cf::Uuid::parse(kIOMUSBFactoryID);
const cf::Uuid kInterface = *cf::Uuid::parse(kIOMUSBInterfaceID);

// The object starts with a pointer to its table, so one dereference gives the table pointer and
// the second the table itself.
const PlugInFactoryTable& factoryTable(void* object) { return **static_cast<PlugInFactoryTable**>(object); }

class UsbBundle : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        plugIn_ = cf::PlugIn::create(kBundle, &error);
        ASSERT_TRUE(plugIn_) << error;
        factory_ = plugIn_->createInstance(kFactory, kType, &error);
        ASSERT_TRUE(factory_) << error;
    }
    void TearDown() override {
        // table_ is set only once a query has succeeded, so a test that stopped earlier skips this
        // release.
        if (table_) table_->Release(&object_);
        if (factory_) factoryTable(factory_).Release(factory_);
        EXPECT_EQ(cf::PlugIn::instanceCount(kFactory), 0u);
        plugIn_.reset();
        cf::PlugIn::unloadScheduled();
        unsetenv("QL_SIM");
    }
    void query() {
        ASSERT_EQ(factoryTable(factory_).QueryInterface(factory_, kInterface.cfBytes(), &object_), S_OK);
        ASSERT_TRUE(object_);
        table_ = &IOMTableOf(object_);
    }

    std::shared_ptr<cf::PlugIn> plugIn_;
    void* factory_ = nullptr;
    void* object_ = nullptr;
    const IOMFunctionTable* table_ = nullptr;
};

TEST_F(UsbBundle, HandsOutTheTableOfItsExportedOperations) {
    // Starts non-null, so that the null check below proves the refused query wrote to it.
    void* other = reinterpret_cast<void*>(1);
    const cf::Uuid unknown = *cf::Uuid::parse("00000000-1111-2222-3333-444444444444");
    EXPECT_EQ(factoryTable(factory_).QueryInterface(factory_, unknown.cfBytes(), &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    query();

    // RTLD_NOLOAD yields a handle only if the library is already mapped, so the names are looked
    // up in the copy the plug-in loader uses.
    void* library = dlopen(kExecutable.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_TRUE(library);
    const char* const names[] = {
        "IOMGetConnectionInfo", "IOMInitialize",  "IOMOpen",           "IOMRead",         "IOMWrite",
        "IOMInterrupt",         "IOMStatus",      "IOMGetAttribute",   "IOMSetAttribute", "IOMClose",
        "IOMTerminate",         "IOMGetDeviceID", "IOMGetDeviceSpeed", "IOMMessageOutput"};
    void* const* slots = *static_cast<void* const* const*>(object_);
    // The first three slots are skipped: names[0] belongs in slot 3 and names[13] in slot 16, the
    // last of the 17.
    for (std::size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(slots[3 + i], dlsym(library, names[i])) << names[i];
    EXPECT_TRUE(dlsym(library, "debug_dump"));
    EXPECT_TRUE(dlsym(library, kIOMFactoryFunctionName));
    // Even with RTLD_NOLOAD dlopen takes a reference, and keeping it would hold the library in
    // memory after the plug-in is unloaded.
    dlclose(library);

    const char* connection = nullptr;
    EXPECT_EQ(table_->IOMGetConnectionInfo(&connection, nullptr), 0);
    EXPECT_STREQ(connection, "USB");
}

TEST_F(UsbBundle, OpensTheSimulatedScannerBehindTheVirtualBackend) {
    setenv("QL_SIM", "model=sim-test", 1);
    query();
    cf::Dictionary address;
    address.set("vendorID", std::to_string(QL_USB_VENDOR_ID));
    address.set("productID", std::to_string(0x0F01));
    address.set("locationID", "0");
    const std::string xml = *cf::writePlist(address);
    // Only points into xml, which therefore has to live until IOMInitialize returns.
    const IOMScannerAddress handed{reinterpret_cast<const std::uint8_t*>(xml.data()),
                                   static_cast<std::uint32_t>(xml.size())};
    IOMContextRef context = nullptr;
    ASSERT_EQ(table_->IOMInitialize(&handed, &context), 0);
    ASSERT_EQ(table_->IOMOpen(context), 0);
    EXPECT_EQ(table_->IOMGetDeviceSpeed(context), 2);

    char id[256] = {};
    // One byte less than the zero-filled buffer is offered, which leaves a terminator for the
    // string below.
    EXPECT_EQ(table_->IOMGetDeviceID(context, id, sizeof id - 1), 0);
    EXPECT_EQ(std::string(id).rfind("MFG:Quillora;", 0), 0u) << id;

    std::uint8_t command[16] = {0xF3, 0x20};
    command[15] = 16;
    std::uint32_t size = sizeof command;
    EXPECT_EQ(table_->IOMWrite(context, command, &size), 0);
    std::uint8_t reply[64];
    size = sizeof reply;
    EXPECT_EQ(table_->IOMRead(context, reply, &size), 0);
    // The size goes in as the 64 bytes of room and comes back as the 24 bytes received.
    EXPECT_EQ(size, 24u);
    EXPECT_EQ(reply[0], 0x06);

    EXPECT_EQ(table_->IOMClose(context), 0);
    EXPECT_EQ(table_->IOMTerminate(&context), 0);
    EXPECT_EQ(context, nullptr);
}

}  // namespace
