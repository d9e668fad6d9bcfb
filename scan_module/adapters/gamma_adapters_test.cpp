/*
 * Runs the tone-table, document-type and colour-masking adapters against fake STAD and RACS
 * plug-ins that record their calls. A test sets what the fake will find through ctl() or a failing
 * answer through script(), calls an adapter, then checks the returned code, the caller's table and
 * type, and the recorded operation numbers and structures. The call log grows through a test, so
 * later steps clear it or look at its last entry. The masking kernel is compared with a separate,
 * plain calculation of the same formula.
 */
#include "scan_module/adapters/gamma_adapters.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "filters/outside/stad_filter.h"
#include "filters/tone_colour/racs/racs_filter.h"
#include "scan_module/adapters/testing/adapter_test_support.h"
#include "scan_module/testing/sm_fixture.h"

using namespace adapter_testing;

namespace {

// The cast comes before the offset, so c counts whole planes of 16-bit entries: plane 2 starts at
// entry 131072, which is byte 262144 of the block.
const std::uint16_t* plane(const SmBlock& t, int c) {
    return reinterpret_cast<const std::uint16_t*>(t.get()) + c * kSMToneTableEntries;
}

// The colour-masking arithmetic written out from its definition, for one output channel.
std::uint16_t maskReference(const std::int32_t m[9], std::uint32_t r, std::uint32_t g, std::uint32_t b, bool linear) {
    // The sum is kept in 64 bits so that nothing is lost before the deliberate wrap below.
    std::int64_t d = std::int64_t{r} * m[0] + std::int64_t{g} * m[1] + std::int64_t{b} * m[2];
    if (!linear) {
        // The products are unsigned 32-bit: the largest, 65535 × 65535 = 4294836225, still fits.
        // Dividing by 65535 brings each back to 0..65535, in the order of matrix columns 3 to 8.
        const std::int64_t q[6] = {r * r / 65535, g * g / 65535, b * b / 65535,
                                   r * g / 65535, g * b / 65535, r * b / 65535};
        for (int k = 0; k < 6; ++k) d += q[k] * m[3 + k];
    }
    // The kernel's sum is 32 bits wide, so the reference drops the high bits before it clamps.
    // Clamping the 64-bit sum first would give 65535 where a wrapped sum is negative and gives 0.
    const auto wrapped = static_cast<std::int32_t>(static_cast<std::uint32_t>(d & 0xFFFFFFFF));
    if (wrapped < 0) return 0;
    // 0x1FFFFFFF >> 13 is 65535, so anything larger would not fit an output sample. A coefficient
    // of 8192 stands for 1.0: 65535 × 8192 >> 13 gives 65535 again.
    if (wrapped > 0x1FFFFFFF) return 0xFFFF;
    return static_cast<std::uint16_t>(wrapped >> 13);
}

}  // namespace

class GammaAdapters : public FakeFilters {
protected:
    // Six pixels of three 16-bit samples make lines of 36 bytes. Width and height differ, so a
    // swap of the two would show in the recorded structures.
    std::unique_ptr<smBITMAP_5> bitmap = memoryBitmap(6, 4, 3, 16, 75, 75);
    // Sixteen characters and the terminating null.
    char deviceName[17] = "ABCDEFGHIJKLMNOP";
    std::uint8_t container[8] = {'Q', 'L', 'I', 'P', 0, 0, 0, 8};
};

TEST_F(GammaAdapters, ImageSourceCodes) {
    const std::pair<std::int32_t, std::int32_t> rows[] = {{0, 0x1080}, {1, 0x1080}, {2, 0x1080}, {3, 0x3200},
                                                          {5, 0x3200}, {4, 0x3100}, {6, 0x3100}, {7, 0},
                                                          {-1, 0},     {99, 0}};
    for (auto [source, code] : rows) EXPECT_EQ(GetImageSourceType(source), code) << source;
}

TEST_F(GammaAdapters, AdaptiveGammaRecordsAndFallBack) {
    auto entry = fake_filters::load("STAD");
    SmBlock table;
    std::int32_t type = 0x1000;
    // Differs from the caller's 0x1000, so the test can tell the type found from the type passed
    // in.
    ctl().documentType = 0x2100;
    ASSERT_EQ(smSTAD_Init(&table, entry.get(), 3, bitmap.get(), 12, container, 8, deviceName, &type), 0);
    EXPECT_EQ(type, 0x2100) << "the type found replaces the caller's";
    ASSERT_TRUE(table);
    EXPECT_EQ(plane(table, 2)[5], fake_filters::stadEntry(3, 2, 5));
    auto c = calls("STAD");
    ASSERT_EQ(ops("STAD"), (std::vector<int>{3}));
    EXPECT_EQ(c[0].ints, (std::vector<std::int64_t>{12, 8, 1, 1})) << "extra byte, size, image, container";
    EXPECT_EQ(str(c[0].records[0]), "ABCDEFGHIJKLMNOP");
    const auto image = as<STADImage>(c[0].records[1]);
    EXPECT_EQ(image.sourceCode, 0x3200);
    EXPECT_EQ(image.samples, 3);
    EXPECT_EQ(image.depth, 16);
    EXPECT_EQ(image.one, 1);
    EXPECT_EQ(image.one32, 1u);
    EXPECT_EQ(image.width, 6);
    EXPECT_EQ(image.lineBytes, 36);
    EXPECT_EQ(image.height, 4);
    EXPECT_EQ(image.resolution_x, 75);
    EXPECT_EQ(image.x, 0);
    EXPECT_EQ(image.regionWidth, 6);
    EXPECT_EQ(image.regionHeight, 4);
    EXPECT_EQ(image.depth2, 16);
    const auto param = as<STADParamTone>(c[0].records[2]);
    EXPECT_EQ(param.eight, 8);
    EXPECT_EQ(param.sourceCode, 0x3200);
    // The plug-in gets the type as it was before the call, although the variable already holds
    // 0x2100 by now.
    EXPECT_EQ(param.documentType, 0x1000);
    EXPECT_EQ(param.v777, 777);
    EXPECT_EQ(param.v216, 216u);
    const auto range = as<STADGammaRange>(c[0].records[3]);
    EXPECT_EQ(range.in, 256);
    EXPECT_EQ(range.gamma, 1.0);

    // A failed adaptive gamma gives the second base gamma of the type found, with the samples.
    clearCalls();
    // Makes the next call of operation 3 answer 4. The adapter then turns to operation 5, and
    // since that one succeeds the caller sees 0 and not the first failure.
    script("STAD", 3, 4);
    ctl().documentType = 0x3000;
    ASSERT_EQ(smSTAD_Init(&table, entry.get(), 7, bitmap.get(), 0, container, 8, deviceName, &type), 0);
    EXPECT_EQ(ops("STAD"), (std::vector<int>{3, 5}));
    c = calls("STAD");
    EXPECT_EQ(as<STADImage>(c[0].records[1]).sourceCode, 0) << "input source 7";
    const auto second = as<STADParamTable>(c[1].records[1]);
    // The variable held 0x2100 from the first run, so 0x3000 here shows that the type found is
    // taken over even when the adaptive gamma itself fails.
    EXPECT_EQ(second.documentType, 0x3000);
    EXPECT_EQ(second.channels, 3);
    EXPECT_EQ(second.sixteen, 16);
    EXPECT_EQ(second.tableBytes, 0x60000u);
    EXPECT_EQ(plane(table, 0)[9], fake_filters::stadEntry(5, 0, 9));

    script("STAD", 3, 4);
    script("STAD", 5, 0x1F2);
    // With both operations failing, the second one's answer is reported. Its low byte is joined to
    // the module code: 0x1F2 keeps 0xF2 and becomes 0x300000F2. The table of the previous run is
    // gone as well.
    EXPECT_EQ(smSTAD_Init(&table, entry.get(), 0, bitmap.get(), 0, container, 8, deviceName, &type), 0x300000F2);
    EXPECT_FALSE(table);
}

TEST_F(GammaAdapters, CopyGammaOfOneChannelHasThreeEqualPlanes) {
    auto entry = fake_filters::load("STAD");
    for (std::uint32_t channels : {1u, 3u}) {
        // The channel count set in the fake decides whether the planes are equal. The adapter's
        // own channels argument stays 1 in both rounds.
        ctl().channels = channels;
        SmBlock table;
        ASSERT_EQ(CopyGamma_Initialize(&table, entry.get(), container, 8, deviceName, 4, 0x1000, 1), 0);
        EXPECT_EQ(ops("STAD").back(), 6);
        // The first, an inner and the last entry, so that a plane copied short would be noticed.
        for (std::size_t i : {0u, 1000u, 65535u}) {
            const std::uint16_t first = plane(table, 0)[i];
            EXPECT_EQ(first, fake_filters::stadEntry(6, 0, static_cast<std::uint32_t>(i)));
            // One condition for both rounds: with one channel the planes must agree, with three
            // they must differ at each of these entries.
            EXPECT_EQ(plane(table, 1)[i] == first && plane(table, 2)[i] == first, channels == 1) << i;
        }
    }
}

TEST_F(GammaAdapters, STADDocumentType) {
    auto entry = fake_filters::load("STAD");
    std::int32_t type = 0x1000;
    ctl().documentType = 0x2200;
    // The region starts at column 1 and row 2 and is 3 wide and 2 high, so it ends on the last row
    // of the bitmap. Four different roles with distinct neighbours reveal swapped arguments.
    EXPECT_EQ(GetDocumentType(entry.get(), 1, bitmap.get(), 1, 2, 3, 2, container, 8, deviceName, &type, 12), 0);
    EXPECT_EQ(type, 0x2200);
    const auto c = calls("STAD").back();
    EXPECT_EQ(c.ints[0], 12);
    EXPECT_EQ(c.ints[1], 0x1000) << "the caller's type goes in";
    const auto image = as<STADImage>(c.records[1]);
    EXPECT_EQ(image.x, 1);
    EXPECT_EQ(image.y, 2);
    EXPECT_EQ(image.regionWidth, 3);
    EXPECT_EQ(image.regionHeight, 2);
    // The plug-in's 3 comes back as it is, without the module code that smSTAD_Init adds to a
    // failure.
    script("STAD", 4, 3);
    // Set back first, because the successful call left 0x2200 here and the check below must show
    // an untouched value.
    type = 0x1000;
    EXPECT_EQ(GetDocumentType(entry.get(), 1, bitmap.get(), 0, 0, 6, 4, container, 8, deviceName, &type, 0), 3);
    EXPECT_EQ(type, 0x1000);
}

TEST_F(GammaAdapters, ColourMaskingMatrixFormsAndKernel) {
    auto entry = fake_filters::load("STAD");
    // Only the first three coefficients of each row: the linear form.
    ctl().matrix = {1.0, 0.25, -0.125, 0, 0,   0,   0,   0, 0, -0.5, 1.5, 0, 0, 0,
                    0,   0,    0,      0, 0.1, 0.2, 0.7, 0, 0, 0,    0,   0, 0};
    void* work = nullptr;
    // The 64 is the pixel count of each later line. The line call takes no length, so its buffer
    // must hold 64 × 3 samples.
    ASSERT_EQ(rgbmask_initialize(&work, entry.get(), 3, container, 8, deviceName, 64), 0);
    auto* w = static_cast<SMRgbMaskWork*>(work);
    EXPECT_EQ(w->linear, 1);
    EXPECT_EQ(w->matrix[0][0], 8192);
    EXPECT_EQ(w->matrix[0][2], -1024);
    // 0.1 × 8192 is 819.2, of which 819 is kept.
    EXPECT_EQ(w->matrix[2][0], 819) << "truncated";
    const auto param = as<STADParamTone>(calls("STAD").back().records[1]);
    EXPECT_EQ(param.documentType, 0) << "colour masking asks with type 0";
    EXPECT_EQ(param.sourceCode, 0x3200);

    std::mt19937 rng(5);
    for (int form = 0; form < 2; ++form) {
        if (form == 1) {
            // The second round writes random coefficients from -20000 to 19999 straight into the
            // work record, with 8192 added on the diagonal. Since initialisation is bypassed, the
            // linear flag has to be cleared by hand below, or the second-order columns would be
            // ignored.
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 9; ++k)
                    w->matrix[j][k] = static_cast<std::int32_t>(rng() % 40000) - 20000 + (k == j ? 8192 : 0);
            w->matrix[1][4] = 0x7FFFFFFF;  // sums that wrap
            w->linear = 0;
        }
        std::vector<std::uint16_t> line(64 * 3);
        for (auto& v : line) v = static_cast<std::uint16_t>(rng());
        // A white pixel reaches the upper clamp in the linear form: the first row adds up to 8192
        // + 2048 - 1024 = 9216, and 65535 × 9216 = 603970560 is above 0x1FFFFFFF, so red stays
        // 65535.
        line[0] = line[1] = line[2] = 65535;
        // The kernel overwrites the line, so the reference needs its own copy of the input.
        const std::vector<std::uint16_t> in = line;
        EXPECT_EQ(rgbmask_set_and_get_line(work, reinterpret_cast<std::uint8_t*>(line.data())), 1);
        for (int i = 0; i < 64; ++i)
            for (int j = 0; j < 3; ++j)
                ASSERT_EQ(line[3 * i + j],
                          maskReference(w->matrix[j], in[3 * i], in[3 * i + 1], in[3 * i + 2], form == 0))
                    << "form " << form << " pixel " << i << " channel " << j;
    }
    rgbmask_terminate(&work);
    EXPECT_EQ(work, nullptr);
    // The pointer is already null here; a second terminate must do nothing.
    rgbmask_terminate(&work);

    // Index 5 is the B² column of the first row. A single second-order coefficient other than 0 is
    // enough to leave the linear form.
    ctl().matrix[5] = 0.5;  // one second-order coefficient
    ASSERT_EQ(rgbmask_initialize(&work, entry.get(), 0, container, 8, deviceName, 1), 0);
    EXPECT_EQ(static_cast<SMRgbMaskWork*>(work)->linear, 0);
    rgbmask_terminate(&work);
    script("STAD", 7, 0x105);
    EXPECT_EQ(rgbmask_initialize(&work, entry.get(), 0, container, 8, deviceName, 1), 0x30000005);
    EXPECT_EQ(work, nullptr);
}

TEST_F(GammaAdapters, RACSAdaptiveGammaAndCopyGamma) {
    sm_testing::TempFolder tmp;
    // startRACS takes a file whose size field (byte 12) gives its length.
    std::ofstream(tmp / "racs.dat", std::ios::binary).write("QLIP-RACS\0\0\0\x14\0\0\0\0\0\0\0", 20);
    auto entry = fake_filters::load("RACS", tmp / "racs.dat");
    // Byte 12 holds 0x14, which is 20, the number of bytes written, so the file is accepted.
    ASSERT_EQ(startRACS(entry.get()), 0);
    SmBlock table;
    std::int32_t type = 0x1000;
    ctl().documentType = 0x3000;
    ASSERT_EQ(RACS_smSTAD_Init(&table, entry.get(), 7, bitmap.get(), &type), 0);
    EXPECT_EQ(type, 0x3000);
    // Operation 3 opens the work, 4 calculates and 6 frees it.
    EXPECT_EQ(ops("RACS"), (std::vector<int>{3, 4, 6}));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(plane(table, c)[77], fake_filters::racsEntry(77)) << c;
    auto c = calls("RACS");
    EXPECT_EQ(c[0].ints, (std::vector<std::int64_t>{0x80000001, 0, 1}));
    EXPECT_EQ(str(c[0].records[0]), "QLIP") << "the loaded bytes";
    const auto image = as<RACSImageInfo>(c[1].records[0]);
    EXPECT_EQ(image.infoSize, 68u);
    EXPECT_EQ(image.width, 6);
    EXPECT_EQ(image.bytesPerLine, 36);
    EXPECT_EQ(image.channels, 3);
    EXPECT_EQ(image.bits, 16);
    // Corners are inclusive: a width of 6 from column 0 ends at column 5, and a height of 4 at row
    // 3.
    EXPECT_EQ(image.topRightX, 5);
    EXPECT_EQ(image.bottomLeftY, 3);
    EXPECT_EQ(image.bottomRightX, 5);
    EXPECT_EQ(image.analysis, 1);
    EXPECT_EQ(image.sourceCode, 0x4000) << "input source 7";
    EXPECT_EQ(image.documentType, 0x1000);

    // Copy type, mode the plug-in must receive, and expected answer. The -1 is a filler for the
    // refused types, where no call is made.
    const std::tuple<std::int32_t, std::int64_t, std::int32_t> rows[] = {
        {1, 16, 0}, {2, 32, 0}, {0, -1, 0x30000000}, {3, -1, 0x30000000}};
    for (auto [copyType, mode, want] : rows) {
        clearCalls();
        EXPECT_EQ(RACS_CopyGamma_Initialize(&table, entry.get(), 1, 0, copyType), want) << copyType;
        if (want == 0) {
            EXPECT_EQ(ops("RACS"), (std::vector<int>{3, 6})) << "no calculation for copy gamma";
            EXPECT_EQ(calls("RACS")[0].ints[0], mode);
            EXPECT_EQ(plane(table, 1)[3], fake_filters::racsEntry(3));
        } else {
            EXPECT_TRUE(calls("RACS").empty());
            // The row before left a table here, so a refused type must also empty the caller's
            // block.
            EXPECT_FALSE(table);
        }
    }
    // Any block will do; it must be non-null beforehand to show that the call clears it.
    table = SmAllocate(4);
    EXPECT_EQ(RACS_sm2ndBaseGamma_Initialize(&table), 0);
    EXPECT_FALSE(table);
    script("RACS", 3, -2);
    // RACS failures keep their low 16 bits: -2 becomes 0xFFFE under the module code, where STAD
    // keeps a single byte.
    EXPECT_EQ(RACS_CopyGamma_Initialize(&table, entry.get(), 1, 0, 1), 0x3000FFFE);
}

TEST_F(GammaAdapters, RACSDocumentTypeWritesOnlyOnSuccess) {
    auto entry = fake_filters::load("RACS");
    const std::pair<std::int32_t, std::uint16_t> sources[] = {{4, 0x2000}, {6, 0x2000}, {3, 0x1000}, {5, 0x1000},
                                                              {1, 0x8000}, {2, 0x8000}, {0, 0x4000}, {8, 0x4000}};
    ctl().documentType = 0x2000;
    for (auto [source, code] : sources) {
        clearCalls();
        std::int32_t type = 0x1000;
        EXPECT_EQ(RACS_GetDocumentType(entry.get(), source, bitmap.get(), 1, 1, 4, 2, &type, 1), 0);
        EXPECT_EQ(type, 0x2000);
        const auto c = calls("RACS");
        EXPECT_EQ(c[0].ints[0], 0x80000000);
        const auto image = as<RACSImageInfo>(c[1].records[0]);
        EXPECT_EQ(image.sourceCode, code) << source;
        EXPECT_EQ(image.topLeftX, 1);
        // Left 1 plus width 4 less 1 gives 4; in the same way top 1 and height 2 give a bottom row
        // of 2.
        EXPECT_EQ(image.topRightX, 4);
        EXPECT_EQ(image.bottomLeftY, 2);
        EXPECT_EQ(image.analysis, 0) << "flag 1";
    }
    // Operation 4 is the calculation, so the work is already open when the failure comes.
    script("RACS", 4, -1);
    std::int32_t type = 0x1000;
    EXPECT_EQ(RACS_GetDocumentType(entry.get(), 0, bitmap.get(), 0, 0, 6, 4, &type, 0), 0x3000FFFF);
    EXPECT_EQ(type, 0x1000) << "left as it was";
    EXPECT_EQ(ops("RACS").back(), 6) << "the work is freed after a failed calculation";
}
