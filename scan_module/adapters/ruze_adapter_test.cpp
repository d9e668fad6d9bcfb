/*
 * Runs the adapter against fake RUZE and ZOOM plug-ins that record their calls and can be scripted
 * to fail. The tests compare the recorded operations and records with what each preview, band size
 * or error should cause. Operations appear as numbers: for RUZE 3 initialises, 4 analyses, 5
 * corrects and 6 terminates.
 */
#include "scan_module/adapters/ruze_adapter.h"

#include <gtest/gtest.h>

#include "filters/book_shadow/ruze_filter.h"
#include "scan_module/adapters/testing/adapter_test_support.h"

using namespace adapter_testing;

// Loads fresh fakes for each test, since gtest builds a new fixture every time.
class GutterShadow : public FakeFilters {
protected:
    PlugInInfoPtr ruze = fake_filters::load("RUZE");
    PlugInInfoPtr zoom = fake_filters::load("ZOOM");
    std::uint8_t container[4] = {1, 2, 3, 4};

    std::int32_t init(void** work, smBITMAP_5* preview, std::int32_t level = 3) {
        return pRuZE_Initialzie(ruze.get(), zoom.get(), work, level, preview, container, 1.8, 4, "ABCDE");
    }
    // Index 0 is the image record. In a correction index 1 is the band and 2 the gamma record; in
    // an analysis the gamma record is at 1.
    static tagRUZE_IMAGE_INFO record(const Call& c, std::size_t i) { return as<tagRUZE_IMAGE_INFO>(c.records[i]); }
};

// Checks which bitmap the analysis sees at each resolution, and that the stage afterwards works at
// the preview's own size.
TEST_F(GutterShadow, PreviewResolutions) {
    struct Row {
        std::int32_t rx, ry, w, h;
        bool zoomed;
        std::uint32_t analysedW, analysedH, analysedRx, analysedRy;
    };
    const Row rows[] = {
        {75, 75, 40, 30, false, 40, 30, 75, 75},   // analysed as it is
        {300, 300, 40, 30, true, 10, 7, 75, 75},   // reduced by 4, sizes by integer division
        {100, 67, 40, 30, true, 40, 30, 100, 67},  // a factor of 0 or 1 keeps the size
        {67, 67, 40, 30, true, 40, 30, 67, 67},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rx);
        // Each row must start with an empty list, as the analysis is looked up as the second RUZE
        // call.
        clearCalls();
        auto preview = memoryBitmap(row.w, row.h, 3, 8, row.rx, row.ry);
        void* work = nullptr;
        ASSERT_EQ(init(&work, preview.get()), 0);
        ASSERT_NE(work, nullptr);
        EXPECT_EQ(ops("RUZE"), (std::vector<int>{3, 4}));
        const auto analyse = calls("RUZE")[1];
        const tagRUZE_IMAGE_INFO info = record(analyse, 0);
        EXPECT_EQ(info.width, row.analysedW);
        EXPECT_EQ(info.height, row.analysedH);
        EXPECT_EQ(info.resolution_x, row.analysedRx);
        EXPECT_EQ(info.resolution_y, row.analysedRy);
        EXPECT_EQ(info.samples, 3);
        EXPECT_EQ(analyse.ints[0], 3) << "level";
        const auto gamma = as<tagRUZE_GAMMA_INFO>(analyse.records[1]);
        EXPECT_EQ(gamma.kind, 1u);
        EXPECT_EQ(gamma.size, 256u);
        EXPECT_EQ(gamma.channels, 3u);
        if (row.zoomed) {
            const auto z = calls("ZOOM");
            ASSERT_FALSE(z.empty());
            // The zoom is opened with the output size first, then the source size, then 3 samples
            // of 8 bits as 24.
            EXPECT_EQ(z.front().ints, (std::vector<std::int64_t>{row.analysedW, row.analysedH, row.w, row.h, 24}));
            // The zoom's last call is its close.
            EXPECT_EQ(z.back().op, 7);
        } else {
            EXPECT_TRUE(calls("ZOOM").empty()) << "no copy at 75 dpi";
        }

        // After a reduced analysis the stage works on the preview itself, as one band.
        std::vector<std::uint8_t> line(static_cast<std::size_t>(preview->lineBytes));
        for (std::int32_t y = 0; y < row.h; ++y) {
            const std::int32_t r = pRuZE_set_line(work, line.data());
            // The whole preview is one band: each line answers 0 until the last, which returns the
            // full height.
            EXPECT_EQ(r, y + 1 == row.h ? row.h : 0);
        }
        const auto correct = calls("RUZE").back();
        EXPECT_EQ(record(correct, 0).width, static_cast<std::uint32_t>(row.w));
        EXPECT_EQ(record(correct, 0).resolution_x, static_cast<std::uint32_t>(row.rx));
        EXPECT_EQ(record(correct, 1).height, static_cast<std::uint32_t>(row.h));
        pRuZE_Terminate(&work);
        EXPECT_EQ(work, nullptr);
    }
}

TEST_F(GutterShadow, BandsEndWithTheShorterLastOne) {
    auto preview = memoryBitmap(8, 8, 1, 8, 75, 75);
    void* work = nullptr;
    ASSERT_EQ(init(&work, preview.get()), 0);
    // Ten lines of 4 one-sample 16-bit pixels, 8 bytes each, in bands of 4.
    ASSERT_EQ(pRuZE_Update(work, 4, 10, 8, 300, 300, 2.2, 1, 16, 4), 0);
    clearCalls();
    std::vector<std::vector<std::uint8_t>> out;
    std::vector<std::uint8_t> line(8), buffer(8);
    for (int y = 0; y < 10; ++y) {
        for (auto& b : line) b = static_cast<std::uint8_t>(y);
        pRuZE_set_line(work, line.data());
        while (pRuZE_get_line(work, buffer.data()) == 1) out.push_back(buffer);
    }
    ASSERT_EQ(out.size(), 10u);
    // The fake inverts the bytes, so ~y shows that line y was corrected exactly once and came out
    // in its place.
    for (int y = 0; y < 10; ++y) EXPECT_EQ(out[y][0], static_cast<std::uint8_t>(~y)) << y;
    const auto c = calls("RUZE");
    ASSERT_EQ(c.size(), 3u);
    const std::uint32_t heights[] = {4, 4, 2}, firsts[] = {0, 4, 8};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(record(c[i], 1).height, heights[i]);
        EXPECT_EQ(record(c[i], 1).firstLine, firsts[i]);
        EXPECT_EQ(record(c[i], 0).height, 10u) << "the whole image's record";
        EXPECT_EQ(as<tagRUZE_GAMMA_INFO>(c[i].records[2]).kind, 2u) << "16-bit after the update";
    }
    EXPECT_EQ(c[0].ints[0], 1) << "source and destination are the band";

    // The one-line form counts its lines itself.
    clearCalls();
    EXPECT_EQ(pRuZE_Set_and_Get_line(work, line.data()), 1);
    EXPECT_EQ(pRuZE_Set_and_Get_line(work, line.data()), 1);
    // The second single line has index 1 although ten banded lines went before: the two forms
    // count apart.
    EXPECT_EQ(record(calls("RUZE")[1], 1).firstLine, 1u);
    script("RUZE", 5, 17);
    EXPECT_EQ(pRuZE_Set_and_Get_line(work, line.data()), 0x08000011);
    pRuZE_Terminate(&work);
    // The slot is already null, so this call must do nothing.
    pRuZE_Terminate(&work);
}

TEST_F(GutterShadow, AFailedBandStaysFailed) {
    auto preview = memoryBitmap(8, 8, 1, 8, 75, 75);
    void* work = nullptr;
    ASSERT_EQ(init(&work, preview.get()), 0);
    // With bands of 2, the first line only fills and the second one triggers the scripted failure.
    ASSERT_EQ(pRuZE_Update(work, 8, 6, 8, 75, 75, 1.0, 1, 8, 2), 0);
    std::vector<std::uint8_t> line(8), out(8);
    pRuZE_set_line(work, line.data());
    script("RUZE", 5, 0x10011);
    // Only the low 16 bits of 0x10011 survive in the module's code.
    EXPECT_EQ(pRuZE_set_line(work, line.data()), 0x08000011);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pRuZE_get_line(work, out.data()), 0x08000011);
    // The stored error is returned before the line is looked at, though the image still has lines
    // to come.
    EXPECT_EQ(pRuZE_set_line(work, line.data()), 0x08000011);
    pRuZE_Terminate(&work);
}

TEST_F(GutterShadow, InitialiseFailures) {
    auto preview = memoryBitmap(8, 8, 3, 16, 75, 75);
    // Starts non-null, so the checks below prove that a failed initialise empties the slot.
    void* work = reinterpret_cast<void*>(1);
    script("RUZE", 3, 224);
    // 224 is 0xE0, placed in the low bits of the module's code.
    EXPECT_EQ(init(&work, preview.get()), 0x080000E0);
    EXPECT_EQ(work, nullptr);
    script("RUZE", 4, 17);
    EXPECT_EQ(init(&work, preview.get()), 0x08000011);
    EXPECT_EQ(work, nullptr);
    // The first 3 is the failed initialise, with no 6 after it; the second attempt got as far as
    // the analysis and had to terminate.
    EXPECT_EQ(ops("RUZE"), (std::vector<int>{3, 3, 4, 6})) << "a failed analysis closes the handle";

    // At 150 dpi the preview needs a reduction by 2, so the zoom is opened before RUZE is called.
    auto large = memoryBitmap(40, 40, 3, 16, 150, 150);
    script("ZOOM", 3, 1777);
    EXPECT_EQ(init(&work, large.get()), 1777) << "the zoom's code unchanged";
    EXPECT_EQ(work, nullptr);
    EXPECT_EQ(calls("ZOOM")[0].ints.back(), 48) << "bits per pixel of 16-bit RGB";
}
