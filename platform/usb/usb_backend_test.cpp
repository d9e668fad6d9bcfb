// The USB stand-in: location ids, backend choice, the virtual backend in front of the simulated
// scanner, and libusb on this machine (a hardware probe only with QL_USB_HW=1).
#include "platform/usb/usb_backend.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

namespace {

// Sets QL_SIM for the length of a scope, or removes it when given null. The destructor always
// removes the variable and does not bring back an earlier value, so two of these must not overlap
// in one test.
class Environment {
public:
    explicit Environment(const char* sim) {
        if (sim)
            setenv("QL_SIM", sim, 1);
        else
            unsetenv("QL_SIM");
    }
    ~Environment() { unsetenv("QL_SIM"); }
};

TEST(UsbLocation, BusInTheTopByteThenANibblePerPort) {
    struct Case {
        std::uint8_t bus;
        std::vector<std::uint8_t> ports;
        std::uint32_t id;
    };
    // For {0x14, {2, 3}} the bus gives 0x14000000, port 2 shifted by 20 adds 0x200000 and port 3
    // shifted by 16 adds 0x30000, which makes 0x14230000. A sixth port lands at shift 0, so a
    // seventh has no nibble left.
    const Case cases[] = {
        {0x14, {}, 0x14000000},
        {0x14, {1}, 0x14100000},
        {0x14, {2, 3}, 0x14230000},
        {0xFD, {1, 2, 3, 4, 5, 6}, 0xFD123456},
        {0x01, {1, 2, 3, 4, 5, 6, 7}, 0x01123456},  // deeper than six levels: dropped
        {0x02, {0x1A}, 0x02A00000},                 // a port above 15 keeps its low nibble
    };
    for (const Case& c : cases) EXPECT_EQ(usb::locationIDFromPorts(c.bus, c.ports), c.id);
}

TEST(UsbVirtualBackend, ListsTheSimulatedScannerAsOneInterface) {
    // Must come before currentBackend(), which reads QL_SIM at each call and would otherwise hand
    // out the libusb backend.
    Environment env("model=sim-test");
    EXPECT_TRUE(usb::simulatorSelected());
    usb::Backend& backend = usb::currentBackend();
    const auto list = backend.interfaces();
    ASSERT_EQ(list.size(), 1u);
    const usb::InterfaceDescription& d = list[0];
    EXPECT_EQ(d.idVendor, QL_USB_VENDOR_ID);
    EXPECT_EQ(d.idProduct, 0x0F01);
    EXPECT_EQ(d.bInterfaceClass, 255);
    EXPECT_EQ(d.bInterfaceProtocol, 255);
    EXPECT_EQ(d.bInterfaceNumber, 0);
    EXPECT_EQ(d.bNumEndpoints, 3);
    EXPECT_EQ(d.locationID, usb::kVirtualLocationID);

    // Starts at a value that is not success, so the check below proves that open() wrote the
    // result.
    usb::Result error = -1;
    auto iface = backend.open(d, error);
    ASSERT_TRUE(iface);
    EXPECT_EQ(error, 0);
    // A second step after backend.open(): that one made the simulator handle, this one claims the
    // interface.
    EXPECT_EQ(iface->open(), 0);
    usb::PipeProperties p;
    ASSERT_EQ(iface->getPipeProperties(1, p), 0);
    EXPECT_TRUE(p.transferType == usb::TransferType::Bulk && p.direction == usb::Direction::In);
    ASSERT_EQ(iface->getPipeProperties(3, p), 0);
    EXPECT_TRUE(p.transferType == usb::TransferType::Interrupt && p.direction == usb::Direction::In);
    // Three endpoints give references 1 to 3, so 4 is the first one past the end.
    EXPECT_EQ(iface->getPipeProperties(4, p), usb::kIOReturnBadArgument);
    std::uint8_t speed = 0;
    EXPECT_EQ(iface->getDeviceSpeed(speed), 0);
    EXPECT_EQ(speed, usb::kUSBDeviceSpeedHigh);

    // One unit-status command through the pipes.
    std::uint8_t command[16] = {0xF3, 0x20};
    // The last byte repeats the length of the command buffer; bytes 2 to 14 are zero from the
    // initialiser.
    command[15] = 16;
    EXPECT_EQ(iface->writePipe(2, command, sizeof command, nullptr), 0);
    std::uint8_t reply[64];
    // Goes in as the capacity, 64, and comes back as the number of bytes received, 24 here.
    std::uint32_t size = sizeof reply;
    const usb::PipeTimeouts t{1000, 1000};
    EXPECT_EQ(iface->readPipe(1, reply, size, &t), 0);
    EXPECT_EQ(size, 24u);
    EXPECT_EQ(reply[0], 0x06);
}

TEST(UsbVirtualBackend, TranslatesTheSimulatorsAnswers) {
    struct Case {
        const char* setting;
        usb::Result claim;
        std::uint8_t speed;
    };
    const Case cases[] = {
        {"model=sim-test-xml;speed=full", 0, usb::kUSBDeviceSpeedFull},
        {"model=sim-test;fault=claimed", usb::kIOReturnExclusiveAccess, usb::kUSBDeviceSpeedHigh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // Made anew for each case. The virtual backend object is kept for the whole process but
        // reads QL_SIM at every call, so the new setting takes effect without a new backend.
        Environment env(c.setting);
        usb::Backend& backend = usb::currentBackend();
        const auto list = backend.interfaces();
        ASSERT_EQ(list.size(), 1u);
        usb::Result error = -1;
        auto iface = backend.open(list[0], error);
        ASSERT_TRUE(iface);
        // A claim held elsewhere shows only here: backend.open() still succeeds for that setting.
        EXPECT_EQ(iface->open(), c.claim);
        // 9 is none of the speed constants, so a call that leaves the variable alone fails the
        // check. The speed is answered even when the claim was refused.
        std::uint8_t speed = 9;
        iface->getDeviceSpeed(speed);
        EXPECT_EQ(speed, c.speed);
    }
    // The library is already loaded by the cases above, so the empty list comes from its refusal
    // to describe this model.
    Environment bad("model=no-such-model");
    EXPECT_TRUE(usb::currentBackend().interfaces().empty());
}

TEST(UsbVirtualBackend, ASecondSimulatedScannerSitsOnTheNextPort) {
    struct Case {
        const char* setting;
        std::vector<std::uint32_t> locations;
    };
    const Case cases[] = {
        {"model=sim-test", {0xFA100000u}},
        {"model=sim-test;devices=2", {0xFA100000u, 0xFA200000u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        Environment env(c.setting);
        usb::Backend& backend = usb::currentBackend();
        const auto list = backend.interfaces();
        // Stops the test on a mismatch, as the loop indexes c.locations by the list's positions.
        ASSERT_EQ(list.size(), c.locations.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].locationID, c.locations[i]);
            EXPECT_EQ(list[i].idProduct, list[0].idProduct);
            usb::Result error = -1;
            auto iface = backend.open(list[i], error);
            ASSERT_TRUE(iface);
            EXPECT_EQ(iface->open(), 0);
        }
        // A location with no simulated scanner behind it opens nothing.
        usb::InterfaceDescription elsewhere = list[0];
        // With one scanner this is the second known location, currently unused; with two it is an
        // address outside the table. Both must be refused.
        elsewhere.locationID = c.locations.size() == 1 ? 0xFA200000u : 0xFA300000u;
        usb::Result error = 0;
        EXPECT_FALSE(backend.open(elsewhere, error));
        EXPECT_EQ(error, usb::kIOReturnNoDevice);
    }
}

// libusb is mapped on the first look for a device, not when the backend is made: a process that
// drives only the simulated scanner never maps it.
TEST(UsbLibusbBackend, OpensLibusbOnTheFirstLook) {
    // RTLD_NOLOAD yields a handle only if the library is already mapped. That handle counts as a
    // reference, so it is closed again to keep the probe from holding the library in memory.
    const auto mapped = [] {
        void* library = dlopen("libusb-1.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
        if (library) dlclose(library);
        return library != nullptr;
    };
    // No earlier case of this file looks for a real device (ctest runs each case on its own).
    ASSERT_FALSE(mapped()) << "libusb is mapped before anything looked for a device";
    // Built directly rather than through currentBackend(), so the test gets a fresh libusb backend
    // whatever QL_SIM says.
    const auto backend = usb::makeLibusbBackend();
    EXPECT_FALSE(mapped());
    backend->interfaces();
    EXPECT_TRUE(mapped());
}

TEST(UsbLibusbBackend, FindsNoScannerOnAMachineWithoutOne) {
    Environment env(nullptr);
    EXPECT_FALSE(usb::simulatorSelected());
    const auto list = usb::currentBackend().interfaces();  // no bus at all is an empty list
    const char* hardware = std::getenv("QL_USB_HW");
    // Skips only after the listing above, so that call is exercised on machines with hardware too.
    if (hardware && std::strcmp(hardware, "1") == 0) GTEST_SKIP() << "QL_USB_HW=1: a scanner may be attached";
    for (const auto& d : list) EXPECT_NE(d.idVendor, QL_USB_VENDOR_ID) << "a scanner is attached; set QL_USB_HW=1";
}

TEST(UsbLibusbBackend, HardwareProbe) {
    const char* hardware = std::getenv("QL_USB_HW");
    if (!hardware || std::strcmp(hardware, "1") != 0) GTEST_SKIP() << "needs QL_USB_HW=1 and a scanner";
    Environment env(nullptr);
    usb::Backend& backend = usb::currentBackend();
    bool found = false;
    for (const auto& d : backend.interfaces()) {
        // Vendor, class 255 and three endpoints together pick the scanner's interface; other
        // interfaces on the bus are passed over.
        if (d.idVendor != QL_USB_VENDOR_ID || d.bInterfaceClass != 255 || d.bNumEndpoints != 3) continue;
        found = true;
        usb::Result error = 0;
        auto iface = backend.open(d, error);
        ASSERT_TRUE(iface) << "open: 0x" << std::hex << error;
        ASSERT_EQ(iface->open(), 0);
        std::uint8_t speed = 0;
        EXPECT_EQ(iface->getDeviceSpeed(speed), 0);
        // The cast makes the speed print as a number, since a std::uint8_t would go out as a
        // character.
        std::cout << "scanner " << std::hex << d.idProduct << " at 0x" << d.locationID << ", speed " << int(speed)
                  << "\n";
        EXPECT_EQ(iface->close(), 0);
    }
    EXPECT_TRUE(found) << "no scanner of vendor " << QL_USB_VENDOR_ID;
}

}  // namespace
