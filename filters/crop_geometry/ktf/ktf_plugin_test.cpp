// The built bundle as the scan module loads it: the object model, and the table's operations
// answering as the conversion does.
#include <gtest/gtest.h>

#include <vector>

#include "devices/lld/testing/loaded_plugin.h"
#include "devices/lld/testing/plugin_conformance.h"
#include "filters/crop_geometry/ktf/ktf_filter.h"

namespace {

const std::string kBundle = (std::string(QL_BUNDLE_DIR) + "/ktf_filter.plugin");

TEST(KTFBundle, Conforms) {
    plugin_conformance::Check(kBundle, {{std::string(kKTFInterfaceID), kKTFFunctionTableSlots}});
}

TEST(KTFBundle, TableConvertsThroughTheLattice) {
    LoadedPlugIn p(kBundle, std::string(kKTFFactoryID), std::string(kKTFPlugInTypeID), std::string(kKTFInterfaceID));
    ASSERT_EQ(p.result(), 0);
    const auto& t = **static_cast<KTFFunctionTable* const*>(p.interface());
    // Two points per axis, the output the inverse of the input.
    const std::uint8_t lattice[8 * 3] = {255, 255, 255, 255, 255, 0, 255, 0, 255, 255, 0, 0,
                                         0,   255, 255, 0,   255, 0, 0,   0, 255, 0,   0, 0};
    const FSHParam param{0xF100, 8, 3, 2, 2, 2, nullptr, nullptr, nullptr};
    void* handle = nullptr;
    ASSERT_EQ(t.FSHAlloc(&handle, &param), 0);
    const std::uint8_t in[6] = {0, 255, 0, 255, 255, 255};
    std::uint8_t out[6] = {};
    ASSERT_EQ(t.FSHExec(&handle, in, out, lattice, 2, 3, 3), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 6), (std::vector<std::uint8_t>{255, 0, 255, 0, 0, 0}));
    EXPECT_EQ(t.FSHFree(&handle), 0);
    EXPECT_EQ(t.FSHFree(&handle), -1);
}

}  // namespace
