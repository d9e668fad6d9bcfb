// Test fixture: a driver context opened by openDevice through the real qlusb_09 bundle, with the
// simulated scanner behind the virtual USB backend (QL_SIM), on a manual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "devices/lld/driver/lld_context.h"
#include "devices/lld/transport/os_depend.h"
#include "platform/ns/clock.h"
#include "sim/ql_sim.h"

inline constexpr std::uint32_t kSimProduct = 0x0F01;
inline constexpr std::uint32_t kSimXmlProduct = 0x0F02;
inline const std::string kUsbBundlePath = (std::string(QL_BUNDLE_DIR) + "/qlusb_09.plugin");

// A module record for the bundle at `path`, as the parameter list names the USB module.
inline PlugInInfo* usbModuleRecord(const std::string& path = kUsbBundlePath) {
    auto* info = static_cast<PlugInInfo*>(std::calloc(1, sizeof(PlugInInfo)));
    info->Plugin = getStringInfo(path);
    info->Factory = getStringInfo(std::string(kIOMUSBFactoryID));
    info->Interface = getStringInfo(std::string(kIOMUSBInterfaceID));
    info->Type = getStringInfo(std::string(kIOMPlugInTypeID));
    return info;
}

struct ContextDeleter {
    void operator()(LLDContext* c) const { freeMemoryLLDC(c); }
};
using ContextPtr = std::unique_ptr<LLDContext, ContextDeleter>;

// A context as the device opening leaves it before openDevice: device information of the
// simulated model (checksum from byte 16, 8-byte reply header), the USB module to load.
inline ContextPtr newSimContext(std::uint32_t product, bool jobDocuments) {
    ContextPtr c(newLLDContext());
    if (!c || !allocMemoryLLDC(c.get()) || !signalInit(c.get())) return nullptr;
    c->deviceInfo->deviceId = product;
    c->deviceInfo->value102 = 16;
    c->deviceInfo->value103 = 8;
    c->deviceInfo->deviceLineKind = 1;
    c->tableOptions->commandOption = jobDocuments ? 1 : 0;
    c->systemRecord->ioModule = usbModuleRecord();
    return c;
}

class SimDevice : public ::testing::Test {
protected:
    void TearDown() override { close(); }

    // Opens the simulated scanner of `setting`; the model's product id goes into the context.
    void open(const std::string& setting, bool jobDocuments = false) {
        close();
        setenv("QL_SIM", setting.c_str(), 1);
        c = newSimContext(jobDocuments ? kSimXmlProduct : kSimProduct, jobDocuments);
        ASSERT_TRUE(c);
        ASSERT_EQ(openDevice(c.get(), 0, nullptr, nullptr, 0), 0);
        sim = ql_sim_current();
        seen_ = 0;
        ASSERT_TRUE(sim);
    }
    void close() {
        if (c) CloseInterface(c.get());
        c.reset();
        sim = nullptr;
        unsetenv("QL_SIM");
    }

    // The commands the scanner received since the last call: opcodes as two hex digits, documents
    // by operation ("StartJob", "EndJob", "ModeShift").
    std::vector<std::string> received() {
        std::string text(ql_sim_log(sim, nullptr, 0) + 1, '\0');
        ql_sim_log(sim, text.data(), static_cast<std::uint32_t>(text.size()));
        std::vector<std::string> out;
        std::istringstream lines(text.substr(0, text.size() - 1));
        std::size_t n = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("> ", 0) != 0) continue;
            if (n++ < seen_) continue;
            std::istringstream words(line.substr(2));
            std::string first, second;
            words >> first >> second;
            out.push_back(first == "xml" ? second : first);
        }
        seen_ = n;
        return out;
    }

    bool bothMutexesFree() {
        const bool io = c->ioMutex.try_lock();
        if (io) c->ioMutex.unlock();
        const bool sequence = c->sequenceMutex.try_lock();
        if (sequence) c->sequenceMutex.unlock();
        return io && sequence;
    }

    ns::ManualClock clock;
    ns::ScopedClock scopedClock{clock};
    ContextPtr c;
    QlSim* sim = nullptr;

private:
    std::size_t seen_ = 0;
};
