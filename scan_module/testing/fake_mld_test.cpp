// The fake middle-level driver itself: the slot sets of its six tables, and the scripted device
// answers later tests rely on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "devices/mld/mld_interface.h"
#include "platform/plugin/plugin_loader.h"
#include "scan_module/testing/mld_fake/fake_mld_access.h"

namespace {

using fake_mld::deviceStatus;

// The zeroed record leaves the fields not set here null. A failed load is only noted, since a
// function returning a value cannot use ASSERT, so callers see it in info->interface.
PlugInInfoPtr load(const char* interfaceID) {
    PlugInInfoPtr info(static_cast<PlugInInfo*>(std::calloc(1, sizeof(PlugInInfo))));
    info->Plugin = getStringInfo(fake_mld::mldBundle());
    info->Factory = getStringInfo(kMLDFactoryID);
    info->Type = getStringInfo(kMLDPlugInTypeID);
    info->Interface = getStringInfo(interfaceID);
    EXPECT_EQ(load_plugin_2(info.get()), 0);
    return info;
}

TEST(FakeMLD, EachIdentifierGivesTheSlotsOfItsVersion) {
    for (const auto& v : kMLDInterfaceVersions) {
        SCOPED_TRACE(v.interfaceID);
        const std::string id(v.interfaceID);
        PlugInInfoPtr info = load(id.c_str());
        ASSERT_TRUE(info->interface);
        // Views the table as an array of pointers, which holds only while each of its slots is one
        // function pointer.
        auto* const* slots = reinterpret_cast<void* const*>(MLDTableOf(info->interface));
        // Checks both directions: a slot belonging to the version must be filled, and one outside
        // it must be null.
        for (int slot = 0; slot < static_cast<int>(kMLDFunctionTableSlots); ++slot)
            EXPECT_EQ(slots[slot] != nullptr, MLDSlotInVersion(slot, v.tableVersion)) << "slot " << slot;
    }
}

// One long session on a single work object. The order counts, because later checks read what
// earlier steps left behind, such as the last failure and the call log.
TEST(FakeMLD, ScriptedAnswers) {
    fake_mld::Control& c = fake_mld::control();
    // The control is shared by the tests of this process, so it is reset before the first driver
    // call.
    c.reset();
    PlugInInfoPtr info = load("5154BC4B-1296-4F1A-94D3-8C92870C8B7C");
    MLDFunctionTable* t = MLDTableOf(info->interface);
    MLDWork* work = nullptr;
    ASSERT_EQ(t->Initialize(&work, nullptr, nullptr), 0u);
    EXPECT_EQ(c.works(), 1);

    // Per-slot results in order, then the slot's own answer.
    c.fail(36, {deviceStatus(150), deviceStatus(249, 3)});
    EXPECT_EQ(t->device_initialize(work), deviceStatus(150));
    EXPECT_EQ(t->device_initialize(work), deviceStatus(249, 3));
    EXPECT_EQ(t->device_initialize(work), 0u);

    // Lines: 8-bit, 16-bit, and 16-bit widened from 8 bits.
    struct Row {
        std::int32_t bits, expand;
    } rows[] = {{8, 0}, {16, 0}, {16, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.bits << " bits, expansion " << row.expand);
        t->set_LLDExpand16bit(work, row.expand);
        // Describes a page of 4 pixels with 3 samples and 2 lines; only the depth changes between
        // rows.
        t->smif_scan_SetScanParameter(work, 0, 2, 3, row.bits, 0, 0, 0, 4, 2, 300, 300, 0, 0, 0, 0);
        ASSERT_EQ(t->smif_scan_StartScan(work, 0), 0u);
        // Sized for 16-bit samples, 24 bytes; an 8-bit line fills just the first 12.
        std::vector<std::uint8_t> line(4 * 3 * 2);
        for (std::uint32_t l = 0; l < 2; ++l) {
            ASSERT_EQ(t->smif_scan_ReadScan(work, line.data()), 0u);
            for (std::uint32_t p = 0; p < 4; ++p)
                for (std::uint32_t s = 0; s < 3; ++s) {
                    if (row.bits == 8) {
                        EXPECT_EQ(line[p * 3 + s], fake_mld::sample8(l, p, s));
                    } else {
                        std::uint16_t v;
                        // Samples are packed pixel by pixel, two bytes each: pixel 2, sample 1 is
                        // sample 7 at byte 14. The copy avoids reading a 16-bit value through a
                        // byte pointer.
                        std::memcpy(&v, &line[(p * 3 + s) * 2], 2);
                        EXPECT_EQ(v, row.expand ? fake_mld::widened(fake_mld::sample8(l, p, s))
                                                : fake_mld::sample16(l, p, s));
                    }
                }
        }
        EXPECT_EQ(t->get_line_count(work), 2u) << "the page's lines, once all were read";
    }

    // A cancel answers 0x20000 until the next page starts; stopping the cancelled page does not.
    t->smif_scan_Cancel(work);
    std::vector<std::uint8_t> line(64);
    EXPECT_EQ(t->smif_scan_ReadScan(work, line.data()), kMLDStatusCancelled);
    EXPECT_EQ(t->smif_scan_StopScan(work, 0), 0u);
    // No new parameters are set, so this page still has those of the last row, whose 24-byte line
    // fits the 64-byte buffer.
    EXPECT_EQ(t->smif_scan_StartScan(work, 0), 0u);
    EXPECT_EQ(t->smif_scan_ReadScan(work, line.data()), 0u);

    // The feeder: sheets, and a failing paper check with its status.
    {
        // The block ends before the next driver call, so the lock is not held if that call needs
        // it.
        std::lock_guard<std::mutex> guard(c.lock);
        c.sheets = {3};
    }
    std::int32_t status = 0;
    EXPECT_EQ(t->smif_scan_ADF_Paper_Check(work, &status), 1);
    // The result is -1 and the reason arrives through the out parameter.
    c.fail(22, {deviceStatus(146)});
    EXPECT_EQ(t->smif_scan_ADF_Paper_Check(work, &status), -1);
    EXPECT_EQ(static_cast<std::uint32_t>(status), deviceStatus(146));

    // Quiet time and power-off values are kept.
    EXPECT_EQ(t->v7_setSilentMode(work, 1, 21, 30, 6, 15), 0u);
    std::int32_t v[5] = {};
    EXPECT_EQ(t->v7_getSilentMode(work, &v[0], &v[1], &v[2], &v[3], &v[4]), 0u);
    EXPECT_EQ(std::vector<std::int32_t>(v, v + 5), (std::vector<std::int32_t>{1, 21, 30, 6, 15}));
    EXPECT_EQ(t->smif_scan_GetAGDataSize(work), 44);

    // The last failure's status, read once.
    EXPECT_EQ(t->smif_scan_GetScannerStatus(work), deviceStatus(249, 3));
    EXPECT_EQ(t->smif_scan_GetScannerStatus(work), 0u);
    // Takes the address of the pointer, clears it and lowers the count of live works back to 0.
    t->smif_scan_terminate(&work);
    EXPECT_EQ(work, nullptr);
    EXPECT_EQ(c.works(), 0);
    // The log holds every call with its thread.
    const auto log = c.log();
    ASSERT_FALSE(log.empty());
    // Slot 34 is the Initialize call made first after the reset, and slot 4 is the terminate call
    // just above.
    EXPECT_EQ(log.front().slot, 34);
    EXPECT_EQ(log.back().slot, 4);
    EXPECT_EQ(log.back().thread, std::this_thread::get_id());
}

}  // namespace
