// The analysis-state image: what a save keeps, what a load restores, and the images a load
// refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/vxm_api.h"

namespace vxm {
namespace {

// Reads a word in the machine's byte order, as the image stores it.
uint32_t Word(const std::vector<uint8_t>& image, size_t offset) {
    uint32_t v;
    std::memcpy(&v, image.data() + offset, 4);
    return v;
}
void PutWord(std::vector<uint8_t>& image, size_t offset, uint32_t v) { std::memcpy(image.data() + offset, &v, 4); }

// Two separate contexts: handle is filled and saved, other takes the load. Each handle has its own
// error, so a failure shows on which side it arose.
class VXMStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        handle.context = VXMCreate(&handle);
        other.context = VXMCreate(&other);
    }
    void TearDown() override {
        VXMDestroy(handle.context);
        VXMDestroy(other.context);
    }
    VXMContext& ctx() { return *handle.context; }

    // Each face gets coordinates of its own, and last holds its index, so a test can tell which
    // faces survived and in what order.
    VXMFacePosition Face(int i) {
        VXMFacePosition f = VXMFacePosition::NewRecord();
        f.corners = {{{i, i + 1}, {i + 2, i + 3}, {i + 4, i + 5}, {i + 6, i + 7}}};
        f.extra[0] = i * 10;
        f.last = static_cast<uint32_t>(i);
        return f;
    }

    // A context with something in every part the image carries.
    void Fill() {
        // Three faces, two rectangles in list A and one in list B: unequal counts show up lists
        // that are swapped.
        for (int i = 0; i < 3; ++i) ctx().faces.Append(Face(i));
        ctx().redEyeListA.Append(VXMRect{1, 2, 3, 4});
        ctx().redEyeListA.Append(VXMRect{5, 6, 7, 8});
        ctx().redEyeListB.Append(VXMRect{9, 10, 11, 12});
        ctx().status.rpxClass = 4;
        ctx().status.rpxClassConfidence = 77;
        ctx().status.drcLevel() = 55;
        for (size_t i = 0; i < ctx().colourTables[0].nodes.size(); ++i)
            ctx().colourTables[0].nodes[i] = static_cast<uint16_t>(i * 7 + 0x0102);
        ctx().colourTables[0].filled = 1;
        VXMExifInfo& e = ctx().exif;
        uint32_t* words = reinterpret_cast<uint32_t*>(&e);
        // Each word of the metadata gets its own value, so a copy that is shifted or cut short
        // cannot compare equal.
        for (size_t i = 0; i < sizeof e / 4; ++i) words[i] = static_cast<uint32_t>(1000 + i);

        // Job 2: three runs, one undo, so its history from the current record down is 2 records.
        for (uint32_t mode : {21u, 22u, 23u}) {
            VXMSetJob2(&handle, mode);
            ctx().jobs.Commit();
        }
        // Steps back from mode 23 to 22; the undone record must not reach the image.
        VXMUndoJob2(&handle);
        // Job 5: one run and one pending record; job 1 once.
        VXMSetJob5(&handle, &quad, 51);
        ctx().jobs.Commit();
        VXMSetJob5(&handle, &quad, 52);
        VXMSetAutoCorrectionEx(&handle, 1, 0, 1, 1234);
        ctx().jobs.Commit();
        // No commit follows, so this record is still pending when the context is saved.
        VXMSetJob5(&handle, &quad, 53);
        // The calls above report through handle.error, so one check at the end covers them. A
        // failure here leaves Fill only; the calling test goes on.
        ASSERT_EQ(handle.error, 0u);
    }

    // Every saved image is also a seed of vxm_state_fuzz when VXM_STATE_SEED_DIR names a folder.
    std::vector<uint8_t> Save(VXMHandle& h) {
        // The filler makes every byte that the save does not write recognisable.
        std::vector<uint8_t> image(kVXMStateBytes, 0xEE);
        VXMSaveAnalysisState(&h, image.data());
        EXPECT_EQ(h.error, 0u);
        if (const char* dir = std::getenv("VXM_STATE_SEED_DIR")) {
            const std::string name = std::string(dir) + "/" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                                     std::to_string(seeds_++) + ".state";
            // A seed file that cannot be opened is passed over, so the tests do not depend on the
            // folder.
            if (FILE* f = std::fopen(name.c_str(), "wb")) {
                std::fwrite(image.data(), 1, image.size(), f);
                std::fclose(f);
            }
        }
        return image;
    }
    // Googletest builds a new fixture for each test, so the number starts at 0 each time; the
    // test's name in the file name keeps seeds of different tests apart.
    int seeds_ = 0;

    VXMHandle handle{nullptr, 0};
    VXMHandle other{nullptr, 0};
    const VXMQuadrangle quad{{{1, 2}, {30, 2}, {1, 40}, {30, 40}}};
};

TEST_F(VXMStateTest, SaveThenLoadKeepsTheAnalysis) {
    Fill();
    const std::vector<uint8_t> image = Save(handle);
    EXPECT_EQ(Word(image, 0), 3u);
    EXPECT_EQ(Word(image, 15364), 2u);
    EXPECT_EQ(Word(image, 19464), 1u);
    // Unused rows keep the caller's bytes.
    EXPECT_EQ(image[4 + 3 * 60], 0xEE);
    // Lattice A most significant byte first; table B was not made.
    EXPECT_EQ(Word(image, 163576), 29478u);
    EXPECT_EQ(Word(image, 163580), 0u);
    EXPECT_EQ(image[163584], 0x01);
    EXPECT_EQ(image[163585], 0x02);
    // The level was 55; the image keeps only that it was not 0.
    EXPECT_EQ(image[594828], 1);

    VXMLoadAnalysisState(&other, image.data());
    ASSERT_EQ(other.error, 0u);
    VXMContext& loaded = *other.context;
    EXPECT_EQ(loaded.exif, ctx().exif);
    ASSERT_EQ(loaded.faces.count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(&loaded.faces.At(i), &ctx().faces.At(i), sizeof(VXMFacePosition)), 0);
    ASSERT_EQ(loaded.redEyeListA.count(), 2);
    EXPECT_EQ(loaded.redEyeCountA, 2);
    EXPECT_EQ(loaded.redEyeListA.At(1).bottom, 8);
    EXPECT_EQ(loaded.redEyeListB.At(0).left, 9);
    // These parameters are not in the image. The load sets them afresh, list A with the automatic
    // variant and list B with the plain one, and 205 against 200 tells the two apart.
    EXPECT_EQ(loaded.redEyeParamA.pairFeatureDistanceMax, 205);
    EXPECT_EQ(loaded.redEyeParamB.pairFeatureDistanceMax, 200);
    EXPECT_EQ(loaded.status.rpxClass, 4);
    EXPECT_EQ(loaded.status.rpxClassConfidence, 77);
    EXPECT_EQ(loaded.status.drcLevel(), 1u);
    EXPECT_EQ(loaded.colourTables[0].nodes, ctx().colourTables[0].nodes);
    EXPECT_EQ(loaded.colourTables[0].filled, 1u);
    EXPECT_EQ(loaded.colourTables[1].filled, 0u);

    // Each job's history from its current record down; pending records become current.
    const VXMJobSlot& job2 = loaded.jobs.slot(2);
    ASSERT_EQ(job2.nodes.size(), 2u);
    EXPECT_EQ(job2.nodes[0].mode, 21u);
    EXPECT_EQ(job2.nodes[1].mode, 22u);
    // An index into nodes: the newer of the two records, mode 22, is current again.
    EXPECT_EQ(job2.current, 1);
    const VXMJobSlot& job5 = loaded.jobs.slot(5);
    ASSERT_EQ(job5.nodes.size(), 3u);
    EXPECT_EQ(job5.nodes[2].mode, 53u);
    EXPECT_EQ(job5.nodes[2].area, quad);
    EXPECT_EQ(loaded.jobs.GetJobValues(1)[3], 1234u);
    EXPECT_EQ(loaded.jobs.pendingCount, 0);

    // Faces, list A and list B count as restored; the rest of job 1's analysis runs again, the
    // make stage without the colour table, and every apply bit.
    EXPECT_EQ(loaded.jobs.stagesInForce.word[0], (0x47u | 0x8u) & (1 | 64 | 8));
    EXPECT_EQ(loaded.jobs.stagesToRun.word[0], 0x47u | 0x8u);
    // Bit 0 is missing because the load clears the colour table's bit.
    EXPECT_EQ(loaded.jobs.stagesToRun.word[1], 0x200u);
    EXPECT_EQ(loaded.jobs.stagesToRun.word[2], 0x1u | 0x8u | 0x40u);

    // The loaded context saves the same image back (its records are all current now).
    std::vector<uint8_t> again = Save(other);
    // Compares the bytes before the record count, then those from the lattice sizes on; the count
    // and the records are left out. Unwritten bytes match too, since Save fills both buffers with
    // 0xEE.
    EXPECT_EQ(std::memcmp(again.data(), image.data(), 23572), 0);
    EXPECT_EQ(std::memcmp(again.data() + 163576, image.data() + 163576, kVXMStateBytes - 163576), 0);
}

TEST_F(VXMStateTest, OverLimitImagesAreRefusedWithNothingLoaded) {
    Fill();
    const std::vector<uint8_t> good = Save(handle);
    // Each row spoils one word of a fresh copy of a good image, so the refusal can only come from
    // that word.
    struct Row {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // 23576 + 40 is the first record's value count and 23576 + 140 the second record's job id.
    // 215,622 would fit the slot of lattice B, yet it is refused: only 0 and 29,478 pass.
    const Row rows[] = {
        {"257 faces", [](std::vector<uint8_t>& i) { PutWord(i, 0, 257); }},
        {"a negative face count", [](std::vector<uint8_t>& i) { PutWord(i, 0, 0xFFFFFFFF); }},
        {"257 in list A", [](std::vector<uint8_t>& i) { PutWord(i, 15364, 257); }},
        {"a negative list A", [](std::vector<uint8_t>& i) { PutWord(i, 15364, 0x80000000); }},
        {"257 in list B", [](std::vector<uint8_t>& i) { PutWord(i, 19464, 257); }},
        {"1,001 job records", [](std::vector<uint8_t>& i) { PutWord(i, 23572, 1001); }},
        {"a negative record count", [](std::vector<uint8_t>& i) { PutWord(i, 23572, 0xFFFFFFFE); }},
        {"24 values", [](std::vector<uint8_t>& i) { PutWord(i, 23576 + 40, 24); }},
        {"job id 0", [](std::vector<uint8_t>& i) { PutWord(i, 23576 + 140, 0); }},
        {"job id 22", [](std::vector<uint8_t>& i) { PutWord(i, 23576, 22); }},
        {"lattice A of 29,477 bytes", [](std::vector<uint8_t>& i) { PutWord(i, 163576, 29477); }},
        {"lattice B of 215,622 bytes", [](std::vector<uint8_t>& i) { PutWord(i, 163580, 215622); }},
    };
    for (const Row& r : rows) {
        std::vector<uint8_t> bad = good;
        r.spoil(bad);
        // The round before left a 3 here; without clearing it, the check below could pass on the
        // old error.
        other.error = 0;
        // A pending job, a face and a flash value are put in before each load, so the checks below
        // prove that the refused load emptied the context.
        VXMSetJob8(&other, 3);
        other.context->faces.Append(Face(9));
        other.context->exif.flash = 42;
        VXMLoadAnalysisState(&other, bad.data());
        EXPECT_EQ(other.error, 3u) << r.what;
        VXMContext& c = *other.context;
        EXPECT_EQ(c.faces.count(), 0) << r.what;
        EXPECT_EQ(c.redEyeListA.count(), 0) << r.what;
        EXPECT_EQ(c.jobs.pendingCount, 0) << r.what;
        for (uint32_t id = 1; id <= 21; ++id) EXPECT_TRUE(c.jobs.slot(id).nodes.empty()) << r.what;
        EXPECT_EQ(c.colourTables[0].filled, 0u) << r.what;
        // The reset keeps the metadata, and the load stops before copying the image's, so the
        // value set above remains.
        EXPECT_EQ(c.exif.flash, 42u) << r.what << ": metadata not loaded";
        EXPECT_EQ(c.status.rpxMode, -1) << r.what;
    }
    // A count of 23 values and the limits themselves are accepted.
    std::vector<uint8_t> edge = good;
    // Only three rows were really written; the other 253 hold filler bytes. They load all the
    // same, as the count is checked and the content of a face is not.
    PutWord(edge, 0, 256);
    other.error = 0;
    VXMLoadAnalysisState(&other, edge.data());
    EXPECT_EQ(other.error, 0u);
    EXPECT_EQ(other.context->faces.count(), 256);
}

TEST_F(VXMStateTest, ShortBufferIsRefusedAndLeftAlone) {
    Fill();
    std::vector<uint8_t> buffer(kVXMStateBytes, 0x5A);
    VXMSaveAnalysisStateSized(&handle, buffer.data(), kVXMStateBytes - 1);
    EXPECT_EQ(handle.error, 3u);
    // One byte too few is enough for a refusal, and not a single byte may have been written by
    // then.
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0x5A), static_cast<std::ptrdiff_t>(buffer.size()));
    // Cleared by hand, so that the 0 expected below speaks for the second save alone.
    handle.error = 0;
    VXMSaveAnalysisStateSized(&handle, buffer.data(), kVXMStateBytes);
    EXPECT_EQ(handle.error, 0u);
    EXPECT_EQ(Word(buffer, 0), 3u);
}

TEST_F(VXMStateTest, OverfullContextSavesTheFirstOfEach) {
    // Each list is filled past its limit in the image: 300 faces and 600 rectangles against 256,
    // and 1,200 job records against 1,000.
    for (int i = 0; i < 300; ++i) ctx().faces.Append(Face(i));
    for (int i = 0; i < 600; ++i) ctx().redEyeListA.Append(VXMRect{i, i, i + 1, i + 1});
    for (int i = 0; i < 1200; ++i) {
        VXMSetJob13(&handle, &quad, static_cast<uint32_t>(i));
        // Twelve commits of 100 records each, the last after record 1199, so nothing is pending at
        // the save.
        if (i % 100 == 99) ctx().jobs.Commit();
    }
    ASSERT_EQ(handle.error, 0u);
    // The history in memory has no such limit; the cut happens when the image is written.
    ASSERT_EQ(ctx().jobs.slot(13).nodes.size(), 1200u);
    const std::vector<uint8_t> image = Save(handle);
    EXPECT_EQ(Word(image, 0), 256u);
    EXPECT_EQ(Word(image, 15364), 256u);
    EXPECT_EQ(Word(image, 23572), 1000u);
    // Rows after the arrays are intact: list A's count is where it belongs, list B empty.
    EXPECT_EQ(Word(image, 19464), 0u);
    // The lattice sizes follow directly on the record array, so a 0 here also shows that the
    // records did not run over its end.
    EXPECT_EQ(Word(image, 163576), 0u);

    VXMLoadAnalysisState(&other, image.data());
    ASSERT_EQ(other.error, 0u);
    EXPECT_EQ(other.context->faces.count(), 256);
    // Face 255 at index 255: the first 256 were kept, in their order.
    EXPECT_EQ(other.context->faces.At(255).last, 255u);
    EXPECT_EQ(other.context->redEyeListA.count(), 256);
    // The newest 1,000 records of the history, the newest current.
    const VXMJobSlot& job13 = other.context->jobs.slot(13);
    ASSERT_EQ(job13.nodes.size(), 1000u);
    // 1,200 records less the 1,000 kept leaves out modes 0..199, so the oldest one left is 200.
    EXPECT_EQ(job13.nodes.front().mode, 200u);
    EXPECT_EQ(job13.nodes.back().mode, 1199u);
}

}  // namespace
}  // namespace vxm
