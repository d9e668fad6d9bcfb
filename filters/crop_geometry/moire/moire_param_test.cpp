// The sub-block reader through both requests on the writer's malformed containers: the shared
// searches' codes, the frame, counts past the sub-block, the keys and duplicate products.
#include <gtest/gtest.h>

#include "filters/common/ipp_container.h"
#include "filters/crop_geometry/moire/moire_param.h"
#include "filters/crop_geometry/moire/testing/moire_fixture.h"

namespace {

using namespace moire_testing;

// Execute's code for a container, with a fresh image of one line.
std::uint8_t executeOn(std::vector<std::uint8_t>& c, const char* key = kKey) {
    const Image im = image(20, 1, 3, 8);
    std::vector<std::uint8_t> band(4096);
    MoireExecuteRequest e{};
    e.destination.alignment = 4;
    e.destinationBuffer = band.data();
    e.source = describe(im, 600, 1);
    e.sourceBuffer = im.pixels.data();
    e.factorX = e.factorY = 1;
    e.firstLine = e.lastLine = 1;
    e.param = c.data();
    e.paramSize = static_cast<std::uint32_t>(c.size());
    e.deviceName = key;
    return Execute(&e);
}

std::uint32_t calcOn(std::vector<std::uint8_t>& c) {
    const Image im = image(20, 1, 3, 8);
    MoireCalcRequest q{};
    q.destination.alignment = 4;
    q.source = describe(im, 600, 1);
    q.factorX = q.factorY = 1;
    q.param = c.data();
    q.paramSize = static_cast<std::uint32_t>(c.size());
    q.deviceName = kKey;
    return CalcDestImage(&q);
}

TEST(MoireParam, EveryMalformedContainerGetsItsCode) {
    const std::vector<std::uint8_t> sub = subBlock(source());
    const auto variants = ipp::malformedVariants(containerSource(sub), kMoireModuleId);
    ASSERT_GT(variants.size(), 20u);
    for (const ipp::Variant& v : variants) {
        SCOPED_TRACE(v.name);
        std::vector<std::uint8_t> c = v.bytes;
        // A cut payload has no tables: its counts run past the sub-block.
        const std::uint8_t want =
            v.shortPayload ? std::uint8_t{kMoireBadSubBlock} : static_cast<std::uint8_t>(v.expected);
        EXPECT_EQ(executeOn(c), want);
        EXPECT_EQ(calcOn(c) == 0, want != 0);
    }
    // The key is the blank-padded model key.
    std::vector<std::uint8_t> c = container();
    EXPECT_EQ(executeOn(c, "SIM-CCD2"), kIPPNoProduct);
    EXPECT_EQ(executeOn(c), 0);
}

TEST(MoireParam, CountsPastTheSubBlockAreRefused) {
    const std::vector<std::uint8_t> sub = subBlock(source());
    moire::Tables t;
    ASSERT_EQ(moire::MoireParameterBlock(sub.data(), sub.size(), t), 0u);
    EXPECT_EQ(t.resolutions, 3u);
    EXPECT_EQ(t.selections, 8u);
    EXPECT_EQ(t.kernels, 4u);
    const std::uint32_t countAt[] = {moire::kResolutionCountAt, t.selectionsAt - moire::kTableHeaderBytes,
                                     t.kernelsAt - moire::kTableHeaderBytes};
    for (std::uint32_t at : countAt)
        for (std::uint32_t value : {t.kernels + 1, 0x1000000u, 0xFFFFFFFFu}) {
            if (at == countAt[2] && value == t.kernels + 1) continue;
            std::vector<std::uint8_t> b = sub;
            Set32i(b.data() + at, at == countAt[2] ? value : value + 200);
            moire::Tables u;
            EXPECT_EQ(moire::MoireParameterBlock(b.data(), b.size(), u), kMoireBadSubBlock) << at << " " << value;
        }
    // One kernel more than the table holds.
    std::vector<std::uint8_t> b = sub;
    Set32i(b.data() + countAt[2], t.kernels + 1);
    moire::Tables u;
    EXPECT_EQ(moire::MoireParameterBlock(b.data(), b.size(), u), kMoireBadSubBlock);
    EXPECT_EQ(moire::MoireParameterBlock(sub.data(), sub.size() + 1, u), kMoireBadSubBlockSize);
}

}  // namespace
