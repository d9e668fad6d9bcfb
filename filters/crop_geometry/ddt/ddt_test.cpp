// The document-type flags of result entries built from geometry in mm, and the bundle.
#include <gtest/gtest.h>

#include "devices/lld/testing/plugin_conformance.h"
#include "filters/crop_geometry/ddt/ddt_filter.h"
#include "filters/crop_geometry/mc2plus/testing/mc_records.h"

extern "C" void* PelvaScannerDDT(void* allocator, const CFUUIDBytes* typeId) noexcept;

namespace {

using mc_records::crop;
using mc_records::result;

// The interface through the factory, as the scan module reaches it.
struct DDT {
    void* factory = nullptr;
    void* object = nullptr;
    // Stays null when the interface is not found, which a test has to check before calling
    // flags().
    const DDTFunctionTable* table = nullptr;
    DDT() {
        const CFUUIDBytes type = cf::Uuid::parse(kDDTPlugInTypeID)->cfBytes();
        factory = PelvaScannerDDT(nullptr, &type);
        const auto& f = **static_cast<PlugInFactoryTable**>(factory);
        if (f.QueryInterface(factory, cf::Uuid::parse(kDDTInterfaceID)->cfBytes(), &object) == S_OK)
            table = *static_cast<DDTFunctionTable**>(object);
    }
    ~DDT() {
        // An object exists only if the query gave one; it is released before its factory.
        if (object) table->common.Release(&object);
        (**static_cast<PlugInFactoryTable**>(factory)).Release(factory);
    }
    // The scan module's order: init, exec, free. -1 for an error code.
    std::int64_t flags(const MC_SEARCH_RESULT& r, int index) const {
        // A marker value, so that a refused call can be seen to leave the flags alone.
        std::uint32_t f = 0xdead;
        EXPECT_EQ(table->DDTInit(), 0u);
        const std::uint32_t code = table->DDTExec(&r, static_cast<std::uint8_t>(index), 0, &f);
        EXPECT_EQ(table->DDTFree(), 0u);
        if (code != 0) {
            EXPECT_EQ(code, 240u);
            EXPECT_EQ(f, 0xdeadu) << "flags untouched";
            // The 64-bit return type keeps -1 apart from every 32-bit flag word.
            return -1;
        }
        return f;
    }
};

// The scan module's source type from the bits.
int sourceType(std::int64_t f) { return (f & 1) ? 3 : f != 0 ? 2 : 1; }

TEST(DDTFlags, CasesGiveTheirBits) {
    DDT ddt;
    ASSERT_TRUE(ddt.table);
    // Placed at pixel (100, 120) written in mm, well past the 23-pixel margin of 75 dpi.
    const MCINFO photo = crop(100 / 75.0 * 25.4, 120 / 75.0 * 25.4, 89, 127, 0, 75);
    const MCINFO page = crop(0, 0, 210, 297, 0, 75);
    // The helper puts an entry of its own ahead of the crops it is given: the first crop has index
    // 1, and a result of one crop has a count of 2. With no crops only entry 0 is left, and the
    // page takes its place.
    MC_SEARCH_RESULT single = result({});
    single.entry[0] = page;
    struct Case {
        const char* name;
        MC_SEARCH_RESULT r;
        int index;
        // The sum of the expected bits, or -1 for a refusal. The photo among four entries gets 2
        // for the count, 4 because 89 x 127 mm is under both limits, and 8 for its distance from
        // the corner.
        std::int64_t flags;
    } cases[] = {
        {"a single page at the corner", single, 0, 0},
        {"a photo among four entries", result({photo, crop(10, 10, 50, 60, 0, 75), crop(100, 200, 50, 60, 0, 75)}), 1,
         2 + 4 + 8},
        {"an upright box", result({crop(20, 20, 120, 120, 0, 75, 1)}), 1, 1 + 4 + 8},
        {"140 x 180 mm at the corner", result({crop(0, 0, 140, 180, 0, 75)}), 1, 0},
        {"index = count", result({photo}), 2, -1},
        {"an empty result",
         [] {
             MC_SEARCH_RESULT r{};
             return r;
         }(),
         0, -1},
        {"a resolution of 0",
         [&] {
             MC_SEARCH_RESULT r = result({photo});
             // The resolution divides the side lengths, so 0 has to be refused before they are
             // measured.
             r.entry[1].resolution = 0;
             return r;
         }(),
         1, -1},
        {"a count past the record",
         [&] {
             MC_SEARCH_RESULT r = result({photo});
             // Index 16 is below 200, so only limiting the count to the record's entries refuses
             // it; otherwise the read would go past the array.
             r.count = 200;
             return r;
         }(),
         16, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ddt.flags(c.r, c.index), c.flags);
    }
    // Flags 14, 13 and 0 give types 2, 3 and 1: bit 1 decides first, then whether anything else is
    // set.
    EXPECT_EQ(sourceType(ddt.flags(cases[1].r, 1)), 2);
    EXPECT_EQ(sourceType(ddt.flags(cases[2].r, 1)), 3);
    EXPECT_EQ(sourceType(ddt.flags(cases[3].r, 1)), 1);
    std::uint32_t f = 0;
    EXPECT_EQ(ddt.table->DDTExec(nullptr, 0, 0, &f), 240u);
}

TEST(DDTBundle, Conforms) {
    plugin_conformance::Check((std::string(QL_BUNDLE_DIR) + "/ddt_filter.plugin"),
                              {{std::string(kDDTInterfaceID), kDDTFunctionTableSlots}});
}

}  // namespace
