/*
 * Exercises the TIFF writer for page copies and the two save operations built on it. The scan
 * module's own SaveTiff and LoadTiff serve as the reference, so agreement is checked on file
 * bytes, pixels and resolution. Failures are provoked with raw page files that end too early,
 * missing folders, links and FIFOs, and the tests then look at what is left on disk.
 */
#include "twain_source/transfers/ds_save_tiff.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "scan_module/files/ds_create_file.h"
#include "scan_module/files/tiff.h"
#include "scan_module/testing/file_test_support.h"
#include "twain_source/transfers/ds_bitmap.h"

namespace {

using smtest::FakeFreeSpace;
using smtest::ScratchFolder;

// Width, height, samples per pixel and bits per sample, in the order CreateSMBitmap takes them.
struct Shape {
    std::int32_t w, h, s, d;
};

// Fills a copy's rows (lineBytesNB each) through the write-line step and resets it.
void fill(DSBITMAP_KV582N_180100& b, const std::vector<std::uint8_t>& rows) {
    // The first Reset starts the writing at the top row, the last one lets the next reader start
    // there again.
    b.Reset();
    for (std::int32_t y = 0; y < b.height; ++y)
        std::memcpy(DSBitmapNextWriteLine(b), rows.data() + y * b.lineBytesNB, static_cast<std::size_t>(b.lineBytesNB));
    b.Reset();
}

// Lists the files with the temporary-name prefix, so that a test can tell a leftover partial file
// from the other files it put in the folder.
std::vector<std::string> tmpFiles(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind("TMP_", 0) == 0) names.push_back(e.path().string());
    return names;
}

TEST(DSSaveTiff, WritesTheScanModulesBytesFromMemoryAndFromAFile) {
    const ScratchFolder dir;
    const FakeFreeSpace space;
    struct Case {
        Shape shape;
        std::int32_t order, invert;
    };
    // The shapes cover one and three samples at 1, 8 and 16 bits. The two 16-bit cases use
    // different byte orders, because only samples wider than a byte can need swapping, and the
    // last case inverts, which the writer does for one-sample copies only.
    const std::vector<Case> cases = {
        {{100, 50, 3, 8}, 0, 0}, {{37, 5, 1, 16}, 1, 0}, {{37, 5, 3, 16}, 0, 0},
        {{10, 7, 1, 1}, 0, 0},   {{13, 4, 1, 8}, 0, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        const Shape& s = c.shape;
        smBITMAP_5 reference;
        ASSERT_EQ(reference.CreateSMBitmap(0, 1, s.w, s.h, s.s, s.d, 300, 150, ""), 0);
        // The reference has boundary 1, so its rows are packed and the same bytes can fill both
        // kinds of copy. The seed changes with n, so each case has its own pixels.
        const auto rows = smtest::randomBytes(reference.lineBytesNB * static_cast<std::uint64_t>(s.h), 40 + n);
        smtest::writeRows(reference, rows);
        const std::string expectedPath = dir.file("expected" + std::to_string(n));
        ASSERT_EQ(SaveTiff(expectedPath, reference, c.order, c.invert), 0);
        const auto expected = smtest::readFile(expectedPath);

        // In memory (boundary 4, so that rows are stored padded) and in a file (mode 2 over a
        // page file, as a native transfer's copy).
        DSBITMAP_KV582N_180100 memory;
        // A 13-byte row, for instance, takes 16 bytes in memory; the 3 padding bytes must not
        // reach the file, as the writer copies lineBytesNB bytes per row.
        ASSERT_EQ(memory.CreateSMBitmap(0, 4, s.w, s.h, s.s, s.d, 300, 150, ""), 0);
        fill(memory, rows);
        const std::string memoryPath = dir.file("memory" + std::to_string(n));
        ASSERT_EQ(DSSaveTiff(memoryPath, memory, c.order, c.invert), 0);
        EXPECT_EQ(smtest::readFile(memoryPath), expected) << n;

        smtest::writeFile(dir.file("page" + std::to_string(n)), rows);
        DSBITMAP_KV582N_180100 file;
        ASSERT_EQ(file.CreateSMBitmap(2, 1, s.w, s.h, s.s, s.d, 300, 150, dir.file("unused")), 0);
        // The copy is pointed at the prepared file of bare rows, without any header, in place of
        // the name it was created with.
        file.filename = dir.file("page" + std::to_string(n));
        file.fp = std::fopen(file.filename.c_str(), "rb");
        const std::string filePath = dir.file("file" + std::to_string(n));
        ASSERT_EQ(DSSaveTiff(filePath, file, c.order, c.invert), 0);
        EXPECT_EQ(smtest::readFile(filePath), expected) << n;
        ++n;
    }
}

TEST(DSSaveTiff, AnUnreadableCopyIsAFailure) {
    const ScratchFolder dir;
    const FakeFreeSpace space;
    DSBITMAP_KV582N_180100 nothing;
    ASSERT_EQ(nothing.CreateSMBitmap(1, 1, 4, 4, 1, 8, 300, 300, ""), 0);
    // Refused before the path is opened, as there is neither a file nor an image to read from.
    EXPECT_EQ(DSSaveTiff(dir.file("a"), nothing, 0, 0), -1);  // attached memory never set

    // The copy needs 4 rows of 10 bytes, 40 in all; with 30 the fourth row cannot be read. The
    // writer notices this through the copy's error field after its row loop.
    smtest::writeFile(dir.file("short"), std::vector<std::uint8_t>(30, 1));
    DSBITMAP_KV582N_180100 cut;
    ASSERT_EQ(cut.CreateSMBitmap(2, 1, 10, 4, 1, 8, 300, 300, dir.file("x")), 0);
    cut.filename = dir.file("short");
    cut.fp = std::fopen(cut.filename.c_str(), "rb");
    EXPECT_EQ(DSSaveTiff(dir.file("b"), cut, 0, 0), -1);
    DSBITMAP_KV582N_180100 page;
    ASSERT_EQ(page.CreateSMBitmap(0, 1, 4, 4, 1, 8, 300, 300, ""), 0);
    // This copy is readable, so the failure comes from opening a file in a folder that does not
    // exist.
    EXPECT_EQ(DSSaveTiff(dir.file("missing/c"), page, 0, 0), -1);
}

TEST(DSCreateFileSave, SaveBitmapTemporaryNamesAReadableTiffOrNothing) {
    const ScratchFolder dir;
    const FakeFreeSpace space;
    DSCreateFile_KV582N_180100 files;
    files.SetTemporaryPath(dir.path());
    EXPECT_EQ(SaveBitmapTemporary(files, nullptr), "");

    DSBITMAP_KV582N_180100 page;
    ASSERT_EQ(page.CreateSMBitmap(0, 1, 20, 10, 3, 8, 200, 100, ""), 0);
    // 20 pixels of 3 bytes in 10 rows make 600 bytes.
    const auto rows = smtest::randomBytes(600, 3);
    fill(page, rows);
    const std::string name = SaveBitmapTemporary(files, &page);
    ASSERT_EQ(name.rfind(dir.path() + "TMP_", 0), 0u) << name;
    std::unique_ptr<smBITMAP_5> back;
    ASSERT_EQ(LoadTiff(name, back, ""), 0);
    // The two resolutions differ, so that exchanging them would show.
    EXPECT_EQ(back->resolution_x, 200);
    EXPECT_EQ(back->resolution_y, 100);
    EXPECT_EQ(smtest::readRows(*back), rows);

    // A copy whose page file ends early: no name, and no partial file left.
    std::filesystem::remove(name);
    // A row is 60 bytes, so the data ends inside the second of 10 rows, after the output file has
    // been created. That makes the removal of the partial file observable.
    smtest::writeFile(dir.file("short"), std::vector<std::uint8_t>(100, 1));
    DSBITMAP_KV582N_180100 cut;
    ASSERT_EQ(cut.CreateSMBitmap(2, 1, 20, 10, 3, 8, 200, 100, dir.file("x")), 0);
    cut.filename = dir.file("short");
    cut.fp = std::fopen(cut.filename.c_str(), "rb");
    EXPECT_EQ(SaveBitmapTemporary(files, &cut), "");
    EXPECT_TRUE(tmpFiles(dir.path()).empty());

    DSCreateFile_KV582N_180100 nowhere;
    nowhere.SetTemporaryPath(dir.file("missing/"));
    // The page itself is good, but no file can be created there. Only a name already taken is
    // tried again, so the save gives up at once and returns an empty name.
    EXPECT_EQ(SaveBitmapTemporary(nowhere, &page), "");
}

TEST(DSCreateFileSave, SaveTiffSpecifiedPathReportsAndCleansUpFailures) {
    const ScratchFolder dir;
    const FakeFreeSpace space;
    DSCreateFile_KV582N_180100 files;
    DSBITMAP_KV582N_180100 page;
    ASSERT_EQ(page.CreateSMBitmap(0, 1, 8, 2, 1, 8, 300, 300, ""), 0);
    fill(page, smtest::randomBytes(16, 5));
    EXPECT_EQ(SaveTiffSpecifiedPath(files, nullptr, dir.file("a.tif")), -1);
    EXPECT_FALSE(smtest::exists(dir.file("a.tif")));
    EXPECT_EQ(SaveTiffSpecifiedPath(files, &page, dir.file("a.tif")), 0);
    // The pixels start at byte 256, and 8 x 2 one-byte samples add 16.
    EXPECT_EQ(smtest::readFile(dir.file("a.tif")).size(), 256u + 16u);
    EXPECT_EQ(SaveTiffSpecifiedPath(files, &page, dir.file("missing/a.tif")), -1);

    // Nine of the 16 bytes needed: one full row and a single byte of the second.
    smtest::writeFile(dir.file("short"), std::vector<std::uint8_t>(9, 1));
    DSBITMAP_KV582N_180100 cut;
    ASSERT_EQ(cut.CreateSMBitmap(2, 1, 8, 2, 1, 8, 300, 300, dir.file("x")), 0);
    cut.filename = dir.file("short");
    cut.fp = std::fopen(cut.filename.c_str(), "rb");
    EXPECT_EQ(SaveTiffSpecifiedPath(files, &cut, dir.file("a.tif")), -1);
    // The good a.tif saved above is gone as well: opening it truncated it, and the failed save
    // then removed it. Unlike ds::writePageFile, this operation does not keep the old file after a
    // failure.
    EXPECT_FALSE(smtest::exists(dir.file("a.tif")));
}

// Page copies are the user's alone whatever the folder and the umask; a planted link or FIFO at
// the named path is neither followed nor waited on.
TEST(DSCreateFileSave, PagesArePrivateAndPlantedNamesAreRefused) {
    const ScratchFolder dir;
    const FakeFreeSpace space;
    ::chmod(dir.path().c_str(), 0755);
    // A umask of 022 alone would let others read new files, so the 0600 found below must come from
    // the writer. The umask belongs to the whole process, hence the saved value.
    const mode_t was = ::umask(022);
    DSCreateFile_KV582N_180100 files;
    files.SetTemporaryPath(dir.path());
    DSBITMAP_KV582N_180100 page;
    ASSERT_EQ(page.CreateSMBitmap(0, 1, 8, 2, 1, 8, 300, 300, ""), 0);
    fill(page, smtest::randomBytes(16, 5));
    const std::string name = SaveBitmapTemporary(files, &page);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(std::filesystem::status(name).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_EQ(SaveTiffSpecifiedPath(files, &page, dir.file("b.tif")), 0);
    EXPECT_EQ(std::filesystem::status(dir.file("b.tif")).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ::umask(was);

    smtest::writeFile(dir.file("victim"), std::vector<std::uint8_t>(5, 7));
    std::filesystem::create_symlink(dir.file("victim"), dir.file("link.tif"));
    // The open itself refuses the link, so the writer never marks the file as opened and the
    // clean-up does not unlink it; that is why the link is still there below.
    EXPECT_EQ(SaveTiffSpecifiedPath(files, &page, dir.file("link.tif")), -1);
    EXPECT_EQ(smtest::readFile(dir.file("victim")), std::vector<std::uint8_t>(5, 7)) << "the link's target untouched";
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.tif")));

    ASSERT_EQ(::mkfifo(dir.file("fifo.tif").c_str(), 0600), 0);
    // Nobody reads this FIFO, so a blocking open for writing would hang the test; the non-blocking
    // one fails at once. The FIFO is not removed, which leaves it in place for the direct
    // DSSaveTiff call.
    EXPECT_EQ(SaveTiffSpecifiedPath(files, &page, dir.file("fifo.tif")), -1);
    EXPECT_EQ(DSSaveTiff(dir.file("fifo.tif"), page, 0, 0), -1);
}

}  // namespace
