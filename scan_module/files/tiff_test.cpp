/*
 * Tests the TIFF writer and reader against each other, against a simple model of the file, against
 * golden files and against libtiff, and then feeds the reader damaged headers. The usual path is
 * to fill a store with known rows, save it into a scratch folder, and compare the file's bytes or
 * the rows loaded back. Many checks use fixed positions: the first directory entry at 10, twelve
 * bytes per entry, values from 232 and pixels at 256. A change to the writer's layout therefore
 * has to be made here and in the golden files as well.
 */
#include "scan_module/files/tiff.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstdarg>
#include <cstring>
#include <functional>

#include "scan_module/testing/file_test_support.h"

namespace {

using smtest::FakeFreeSpace;
using smtest::ScratchFolder;

// QL_TEST_DIR has to be defined by the build; the golden files are looked up beneath it.
const std::string kTestData = std::string(QL_TEST_DIR) + "/testdata/";

// A memory store with its rows written through the cursor.
std::unique_ptr<smBITMAP_5> makeStore(std::int32_t w, std::int32_t h, std::int32_t s, std::int32_t d,
                                      const std::vector<std::uint8_t>& rows, std::int32_t boundary = 1) {
    // Gives null when the store cannot be created. The resolution is 300 both ways, the value the
    // golden files carry, so changing it would break the byte comparison.
    auto b = std::make_unique<smBITMAP_5>();
    if (b->CreateSMBitmap(0, boundary, w, h, s, d, 300, 300, {}) != 0) return nullptr;
    smtest::writeRows(*b, rows);
    return b;
}

// The pattern of the golden RGB files.
std::vector<std::uint8_t> goldenRgb() {
    // Yields 100 * 50 * 3 = 15000 bytes, each sum cut to 8 bits: x = 99, y = 49, c = 2 gives 297 +
    // 343 + 170 = 810, stored as 42. The formula and the golden files must change together.
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            for (int c = 0; c < 3; ++c) rows.push_back(static_cast<std::uint8_t>(x * 3 + y * 7 + c * 85));
    return rows;
}

// The rows of the golden 1-bit file: ten pixels take two bytes, and the mask 0xC0 leaves the six
// unused bits zero. The four rows are A5 00, B4 40, 87 80 and 96 C0.
std::vector<std::uint8_t> goldenBw() {
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < 4; ++y) {
        rows.push_back(static_cast<std::uint8_t>(0xA5 ^ (y * 0x11)));
        rows.push_back(static_cast<std::uint8_t>((y * 0x40) & 0xC0));
    }
    return rows;
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The top byte is made unsigned before the shift, since a byte of 0x80 or more moved up by 24
    // would not fit a signed int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

TEST(SmTiff, WriteThenReadIsIdentityInBothByteOrders) {
    ScratchFolder dir;
    FakeFreeSpace plenty;
    for (const std::int32_t depth : {1, 8, 16})
        for (const std::int32_t samples : {1, 3})
            for (const std::int32_t order : {0, 1}) {
                SCOPED_TRACE(::testing::Message() << "depth " << depth << " samples " << samples << " order " << order);
                // The probe only supplies the row size without padding, from which the amount of
                // test data follows.
                smBITMAP_5 probe;
                ASSERT_EQ(probe.CreateSMBitmap(-1, 4, 37, 5, samples, depth, 300, 300, {}), 0);
                const auto rows = smtest::randomBytes(probe.lineBytesNB * 5, static_cast<unsigned>(depth + samples));
                // Width 37 gives rows of 5, 15, 37, 111, 74 or 222 bytes over the six
                // combinations, none a multiple of 4, so boundary 4 matters in each of them.
                auto src = makeStore(37, 5, samples, depth, rows, 4);  // padded rows are written unpadded
                ASSERT_TRUE(src);
                // Makes the two resolutions differ, so that a mix-up of x and y in the writer or
                // reader would show.
                src->resolution_x = 600;
                const std::string path = dir.file("rt.tif");
                ASSERT_EQ(SaveTiff(path, *src, order, 0), 0);
                // Any padding that slipped into the file would make it longer than this.
                EXPECT_EQ(smtest::readFile(path).size(), 256 + rows.size());

                std::unique_ptr<smBITMAP_5> back;
                ASSERT_EQ(LoadTiff(path, back, {}), 0);
                ASSERT_TRUE(back);
                EXPECT_EQ(back->width, 37);
                EXPECT_EQ(back->height, 5);
                EXPECT_EQ(back->samples, samples);
                EXPECT_EQ(back->depth, depth);
                EXPECT_EQ(back->resolution_x, 600);
                EXPECT_EQ(back->resolution_y, 300);
                EXPECT_EQ(smtest::readRows(*back), rows);
            }
}

// The file as a row-at-a-time writer lays it out: the header, then each row (inverted or byte-swapped
// as asked) in turn.
std::vector<std::uint8_t> rowByRowFile(smBITMAP_5& b, std::int32_t order, bool invert) {
    // Only the header comes from the code under test, through BuildTiffHeader, so a comparison
    // with this model checks how the pixels are written. The header's own bytes are checked by the
    // golden files.
    std::vector<std::uint8_t> file(kTiffPixelOffset);
    const std::uint64_t strip = b.lineBytesNB * static_cast<std::uint64_t>(b.height);
    const TiffHeaderInfo info{static_cast<std::uint32_t>(b.width),       static_cast<std::uint32_t>(b.height),
                              static_cast<std::uint32_t>(b.samples),     static_cast<std::uint32_t>(b.depth),
                              static_cast<std::int32_t>(b.resolution_x), static_cast<std::int32_t>(b.resolution_y)};
    BuildTiffHeader(file.data(), info, order != 0, static_cast<std::uint32_t>(strip));
    std::vector<std::uint8_t> rows = smtest::readRows(b);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (invert) rows[i] = static_cast<std::uint8_t>(~rows[i]);
        if (b.depth == 16 && order != 0 && i % 2 == 0 && i + 1 < rows.size()) std::swap(rows[i], rows[i + 1]);
    }
    file.insert(file.end(), rows.begin(), rows.end());
    return file;
}

TEST(SmTiff, PagesOfManyWriteRunsAreTheRowByRowFile) {
    ScratchFolder dir;
    FakeFreeSpace plenty;
    // store is the mode given to CreateSMBitmap: 0 keeps the rows in memory, 1 in a file, which
    // then needs a path.
    struct Case {
        std::int32_t store, boundary, width, height, samples, depth, order, invert;
    };
    // Pages of several write runs and a short last run; rows that are padded in memory, longer than
    // a run, swapped, inverted, or read back through a file store.
    const Case cases[] = {
        {0, 1, 301, 97, 3, 8, 0, 0},    {0, 4, 301, 97, 3, 8, 0, 0},    {0, 1, 301, 97, 3, 16, 1, 0},
        {0, 1, 301, 97, 3, 16, 0, 0},   {0, 1, 1001, 400, 3, 16, 1, 0}, {1, 1, 1001, 400, 3, 8, 0, 0},
        {0, 1, 3001, 1000, 3, 8, 0, 0}, {0, 1, 517, 130, 1, 8, 0, 1},   {0, 1, 999, 70, 1, 1, 0, 1},
        {0, 1, 23000, 3, 3, 8, 0, 0},   {1, 1, 301, 97, 3, 8, 0, 0},    {1, 1, 301, 97, 3, 16, 1, 0},
        {0, 1, 5, 1, 1, 8, 0, 0},
    };
    // Two examples of the runs: the swapped 1001 x 400 page has 6006-byte rows, copied 43 at a
    // time into nine full runs and one of 13. The 3001 x 1000 page has 9003-byte rows and goes
    // straight from memory, 931 rows and then 69.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "store " << c.store << " boundary " << c.boundary << " " << c.width << "x" << c.height << "x"
                     << c.samples << " depth " << c.depth << " order " << c.order << " invert " << c.invert);
        smBITMAP_5 probe;
        ASSERT_EQ(probe.CreateSMBitmap(-1, c.boundary, c.width, c.height, c.samples, c.depth, 300, 300, {}), 0);
        const auto rows = smtest::randomBytes(probe.lineBytesNB * static_cast<std::uint64_t>(c.height),
                                              static_cast<unsigned>(c.width + c.depth));
        smBITMAP_5 src;
        ASSERT_EQ(src.CreateSMBitmap(c.store, c.boundary, c.width, c.height, c.samples, c.depth, 300, 300,
                                     c.store ? dir.file("src") : std::string{}),
                  0);
        smtest::writeRows(src, rows);
        // The writer ignores the invert flag for several samples, so the model must do the same.
        // Reading the store here does not disturb the save, which resets the cursor first.
        const auto expected = rowByRowFile(src, c.order, c.invert != 0 && c.samples == 1);
        ASSERT_EQ(SaveTiff(dir.file("run.tif"), src, c.order, c.invert), 0);
        EXPECT_EQ(smtest::readFile(dir.file("run.tif")), expected);
    }
}

// libtiff's complaints while a file is read: warnings and errors counted apart.
struct LibtiffComplaints {
    // Static because libtiff's handlers are plain functions that receive no pointer to an object;
    // the counts therefore last from one case to the next.
    static inline int warnings = 0;
    static inline int errors = 0;
    static void warn(const char*, const char*, va_list) { ++warnings; }
    static void error(const char*, const char*, va_list) { ++errors; }
};

TEST(SmTiff, LibtiffReadsEveryWrittenFormWithoutAWarning) {
    ScratchFolder dir;
    FakeFreeSpace plenty;
    // The handlers apply to the whole process, so the old ones are kept and put back after the
    // loop.
    const TIFFErrorHandler oldWarning = TIFFSetWarningHandler(&LibtiffComplaints::warn);
    const TIFFErrorHandler oldError = TIFFSetErrorHandler(&LibtiffComplaints::error);
    for (const std::int32_t depth : {1, 8, 16})
        for (const std::int32_t samples : {1, 3})
            for (const std::int32_t order : {0, 1}) {
                // In this case a store row is 3 * 3 = 9 bytes, each sample rounded up by itself,
                // whereas libtiff would expect 63 bits packed into 8 bytes. The rows could not be
                // compared.
                if (depth == 1 && samples == 3) continue;
                SCOPED_TRACE(::testing::Message() << "depth " << depth << " samples " << samples << " order " << order);
                smBITMAP_5 probe;
                ASSERT_EQ(probe.CreateSMBitmap(-1, 1, 21, 3, samples, depth, 300, 300, {}), 0);
                const auto rows = smtest::randomBytes(probe.lineBytesNB * 3, static_cast<unsigned>(depth * samples));
                auto src = makeStore(21, 3, samples, depth, rows);
                ASSERT_TRUE(src);
                const std::string path = dir.file("lt.tif");
                ASSERT_EQ(SaveTiff(path, *src, order, 0), 0);

                const auto bytes = smtest::readFile(path);
                // Starting from 0 and asking for strictly greater tags finds both a wrong order
                // and a tag that occurs twice.
                std::uint16_t last = 0;
                for (std::uint16_t i = 0; i < 13; ++i) {
                    // Entries start after the two-byte count at 8, so entry 0 is at 10 and entry
                    // 12 at 154.
                    const std::size_t at = 10 + 12 * i;
                    const auto tag = static_cast<std::uint16_t>(order ? (bytes[at] << 8) | bytes[at + 1]
                                                                      : bytes[at] | (bytes[at + 1] << 8));
                    EXPECT_GT(tag, last) << "entry " << i;
                    last = tag;
                }

                // Cleared before TIFFOpen, because libtiff reads the directory, and may complain
                // about it, while opening.
                LibtiffComplaints::warnings = LibtiffComplaints::errors = 0;
                TIFF* t = TIFFOpen(path.c_str(), "r");
                ASSERT_NE(t, nullptr);
                std::uint32_t width = 0, height = 0;
                std::uint16_t bitsPerSample = 0, samplesPerPixel = 0;
                TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
                TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
                TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
                TIFFGetField(t, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
                EXPECT_EQ(width, 21u);
                EXPECT_EQ(height, 3u);
                EXPECT_EQ(bitsPerSample, depth);
                EXPECT_EQ(samplesPerPixel, samples);
                std::vector<std::uint8_t> read;
                // libtiff works out the row size from the tags alone, so a wrong width, depth or
                // sample count would also show in the rows.
                std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(t)));
                for (std::uint32_t y = 0; y < height; ++y) {
                    ASSERT_EQ(TIFFReadScanline(t, row.data(), y), 1);
                    read.insert(read.end(), row.begin(), row.end());
                }
                TIFFClose(t);
                EXPECT_EQ(LibtiffComplaints::warnings, 0);
                EXPECT_EQ(LibtiffComplaints::errors, 0);
                // libtiff hands 16-bit samples over in the machine's order, whatever the file's.
                EXPECT_EQ(read, rows);
            }
    TIFFSetWarningHandler(oldWarning);
    TIFFSetErrorHandler(oldError);
}

TEST(SmTiff, FileBackedStoresAreWrittenAndReadThroughTheirFiles) {
    ScratchFolder dir;
    FakeFreeSpace plenty;
    // 30 pixels of 3 samples of 2 bytes, 4 rows: 720 bytes.
    const auto rows = smtest::randomBytes(30 * 3 * 2 * 4, 4);
    smBITMAP_5 src;
    ASSERT_EQ(src.CreateSMBitmap(1, 1, 30, 4, 3, 16, 300, 300, dir.file("src")), 0);
    smtest::writeRows(src, rows);
    // Order 1 at depth 16 makes a little-endian machine swap each row that it takes from the file
    // store.
    ASSERT_EQ(SaveTiff(dir.file("f.tif"), src, 1, 0), 0);

    // The fallback path is used only when memory cannot hold the image.
    std::unique_ptr<smBITMAP_5> back;
    ASSERT_EQ(LoadTiff(dir.file("f.tif"), back, dir.file("fallback")), 0);
    // fp is 0 for a store held in memory, so this shows that the fallback was not taken.
    EXPECT_EQ(back->fp, 0);
    EXPECT_EQ(smtest::readRows(*back), rows);

    // A store whose file lacks its lines cannot be saved as if it were whole.
    smBITMAP_5 empty;
    // The store is created but gets no rows. The save still runs to its end, and the failure comes
    // from the store's error, which is returned last.
    ASSERT_EQ(empty.CreateSMBitmap(1, 1, 30, 4, 3, 16, 300, 300, dir.file("empty")), 0);
    EXPECT_EQ(SaveTiff(dir.file("e.tif"), empty, 0, 0), kSmErrRead);
}

TEST(SmTiff, GoldenFilesMatchByteForByte) {
    ScratchFolder dir;
    FakeFreeSpace plenty;
    struct Row {
        const char* golden;
        std::int32_t width, height, samples, depth, order;
        std::vector<std::uint8_t> rows;
    };
    const Row rows[] = {
        {"rgb8_100x50_ii.tif", 100, 50, 3, 8, 0, goldenRgb()},
        {"rgb8_100x50_mm.tif", 100, 50, 3, 8, 1, goldenRgb()},
        {"bw1_10x4_ii.tif", 10, 4, 1, 1, 0, goldenBw()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.golden);
        const auto golden = smtest::readFile(kTestData + r.golden);
        // Compared first, so that a golden file of the wrong size stops the case before its
        // contents are compared.
        ASSERT_EQ(golden.size(), 256 + r.rows.size());
        auto store = makeStore(r.width, r.height, r.samples, r.depth, r.rows);
        ASSERT_TRUE(store);
        ASSERT_EQ(SaveTiff(dir.file("g.tif"), *store, r.order, 0), 0);
        EXPECT_EQ(smtest::readFile(dir.file("g.tif")), golden);

        std::unique_ptr<smBITMAP_5> back;
        // Loads the golden file itself, not the copy just saved, so an error shared by writer and
        // reader cannot hide.
        ASSERT_EQ(LoadTiff(kTestData + r.golden, back, {}), 0);
        EXPECT_EQ(smtest::readRows(*back), r.rows);
    }

    // The header fields that other writers must reproduce.
    const auto ii = smtest::readFile(kTestData + "rgb8_100x50_ii.tif");
    // The value field starts 8 bytes into an entry, and 100 * 50 * 3 = 15000.
    EXPECT_EQ(le32(ii, smtest::tiffEntry(ii, 279) + 8), 15000u);  // StripByteCounts
    // Cuts out the whole 12-byte entry for tag 258: tag, type, count, then value or offset.
    const auto bits = [](const std::vector<std::uint8_t>& b) {
        const auto at = static_cast<std::ptrdiff_t>(smtest::tiffEntry(b, 258));
        return std::vector<std::uint8_t>(b.begin() + at, b.begin() + at + 12);
    };
    // Tag 258 is 0x0102, so 2, 1 in "II"; then type 3, count 3 and the offset 232.
    EXPECT_EQ(bits(ii), (std::vector<std::uint8_t>{2, 1, 3, 0, 3, 0, 0, 0, 232, 0, 0, 0}));  // BitsPerSample: 3 at 232
    // Four depths of 8 are present although the entry counts three. After them comes the x
    // resolution as 300 over 1, 300 being 0x012C and thus 2C 01 in the file.
    EXPECT_EQ(std::vector<std::uint8_t>(ii.begin() + 232, ii.begin() + 248),
              (std::vector<std::uint8_t>{8, 0, 8, 0, 8, 0, 8, 0, 0x2C, 1, 0, 0, 1, 0, 0, 0}));
    // In "MM" the offset of BitsPerSample is a 32-bit number like every offset.
    const auto mm = smtest::readFile(kTestData + "rgb8_100x50_mm.tif");
    EXPECT_EQ(bits(mm), (std::vector<std::uint8_t>{1, 2, 0, 3, 0, 0, 0, 3, 0, 0, 0, 232}));
    const auto bw = smtest::readFile(kTestData + "bw1_10x4_ii.tif");
    // With one sample the depth stands in the entry itself, in the place where the others have
    // 232.
    EXPECT_EQ(bits(bw), (std::vector<std::uint8_t>{2, 1, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0}));  // BitsPerSample inline 1
}

TEST(SmTiff, BigEndianSixteenBitSamplesAreHighByteFirst) {
    ScratchFolder dir;
    FakeFreeSpace plenty;
    const std::uint16_t words[] = {0x1234, 0xABCD};
    std::vector<std::uint8_t> rows(4);
    // Copies the words in the machine's own order, as a store holds them, so the expected file
    // bytes are the same on any machine.
    std::memcpy(rows.data(), words, 4);
    auto store = makeStore(2, 1, 1, 16, rows);
    ASSERT_EQ(SaveTiff(dir.file("mm.tif"), *store, 1, 0), 0);
    const auto bytes = smtest::readFile(dir.file("mm.tif"));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 256, bytes.end()),
              (std::vector<std::uint8_t>{0x12, 0x34, 0xAB, 0xCD}));
}

TEST(SmTiff, WhiteIsZeroAndTheInvertFlagInvertTheRows) {
    ScratchFolder dir;
    FakeFreeSpace plenty;
    const std::vector<std::uint8_t> rows = {0x00, 0x0F, 0xF0, 0xFF, 0x12, 0x34};
    const std::vector<std::uint8_t> inverted = {0xFF, 0xF0, 0x0F, 0x00, 0xED, 0xCB};
    auto store = makeStore(3, 2, 1, 8, rows);
    // The flag changes the rows alone; the photometric value stays 1, so without the patch below a
    // reader would see a negative.
    ASSERT_EQ(SaveTiff(dir.file("inv.tif"), *store, 0, 1), 0);
    auto bytes = smtest::readFile(dir.file("inv.tif"));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 256, bytes.end()), inverted);

    const std::size_t photometric = smtest::tiffEntry(bytes, 262);
    // Tag 262 is 0x0106, so its low byte comes first in an "II" file. This guards the patch
    // against hitting another entry.
    ASSERT_EQ(bytes[photometric], 0x06);  // PhotometricInterpretation entry
    bytes[photometric + 8] = 0;           // WhiteIsZero
    smtest::writeFile(dir.file("wz.tif"), bytes);
    std::unique_ptr<smBITMAP_5> back;
    ASSERT_EQ(LoadTiff(dir.file("wz.tif"), back, {}), 0);
    EXPECT_EQ(back->samples, 1);
    // Inverted once on saving and once more on loading, 0x12 goes to 0xED and back.
    EXPECT_EQ(smtest::readRows(*back), rows);
}

TEST(SmTiff, HostileFilesAreRefused) {
    ScratchFolder dir;
    FakeFreeSpace plenty;
    // 20 * 10 * 3 = 600 pixel bytes, which makes a file of 856.
    auto store = makeStore(20, 10, 3, 8, smtest::randomBytes(600, 1));
    ASSERT_EQ(SaveTiff(dir.file("base.tif"), *store, 0, 0), 0);
    const auto base = smtest::readFile(dir.file("base.tif"));
    // Looks the entry up in the intact file, so the position does not depend on what a patch has
    // already changed.
    const auto entry = [&](std::uint16_t tag) { return smtest::tiffEntry(base, tag); };
    // Low byte first, to match the base file saved with order 0.
    const auto put16 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        b[at] = static_cast<std::uint8_t>(v);
        b[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    const auto put32 = [&](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        put16(b, at, v & 0xFFFF);
        put16(b, at + 2, v >> 16);
    };
    struct Row {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> patch;
        std::int32_t result;
    };
    // Each patch spoils one property. With 21 entries the directory would end at 8 + 2 + 12 * 21 =
    // 262; byte 244 is the denominator of the x resolution; offset 250 leaves too little room for
    // 8 bytes; byte 234 is the second of the sample depths.
    const Row rows[] = {
        {"byte order", [&](auto& b) { b[0] = b[1] = 'X'; }, kSmErrFormat},
        {"version", [&](auto& b) { put16(b, 2, 43); }, kSmErrFormat},
        {"directory runs past 256 bytes", [&](auto& b) { put16(b, 8, 21); }, kSmErrFormat},
        {"zero RATIONAL denominator", [&](auto& b) { put32(b, 244, 0); }, kSmErrFormat},
        {"rational outside the header", [&](auto& b) { put32(b, entry(282) + 8, 250); }, kSmErrFormat},
        {"Compression 5", [&](auto& b) { put16(b, entry(259) + 8, 5); }, kSmErrFormat},
        {"BitsPerSample count 2", [&](auto& b) { put32(b, entry(258) + 4, 2); }, kSmErrFormat},
        {"BitsPerSample values differ", [&](auto& b) { put16(b, 234, 16); }, kSmErrFormat},
        {"size overflows",
         [&](auto& b) {
             // Each side alone is still allowed, being the largest signed 32-bit number, but the
             // product with 3 samples of 8 bits exceeds 64 bits. The type becomes LONG (4), as a
             // SHORT would use only two of the bytes.
             for (std::uint16_t i : {256, 257}) {
                 put16(b, entry(i) + 2, 4);
                 put32(b, entry(i) + 8, 0x7FFFFFFF);
             }
         },
         kSmErrFormat},
        {"width beyond 32-bit fields",
         [&](auto& b) {
             // One more than the largest signed 32-bit number.
             put16(b, entry(256) + 2, 4);
             put32(b, entry(256) + 8, 0x80000000u);
         },
         kSmErrFormat},
        {"width missing", [&](auto& b) { put16(b, entry(256), 999); }, kSmErrFormat},
        {"photometric 3", [&](auto& b) { put16(b, entry(262) + 8, 3); }, kSmErrFormat},
        {"header cut short", [&](auto& b) { b.resize(200); }, kSmErrFormat},
        {"pixel data cut short", [&](auto& b) { b.resize(b.size() - 1); }, kSmErrRead},
        // 640 TB claimed by a 900-byte file: refused before anything is allocated for it.
        {"a page larger than the file",
         [&](auto& b) {
             // About 3.4e15 bits, which is within the header's own limits, so parseHeader accepts
             // it. The comparison with the file size then refuses it, hence kSmErrRead and not
             // kSmErrFormat.
             for (auto [i, v] : {std::pair{std::uint16_t{256}, 0x7FFFFFFFu}, std::pair{std::uint16_t{257}, 0x10000u}}) {
                 put16(b, entry(i) + 2, 4);
                 put32(b, entry(i) + 8, v);
             }
         },
         kSmErrRead},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A fresh copy for each case, so that patches do not add up.
        auto bytes = base;
        r.patch(bytes);
        smtest::writeFile(dir.file("bad.tif"), bytes);
        // Starts with a bitmap in place, to show that a failed load clears what the caller passed
        // in.
        std::unique_ptr<smBITMAP_5> back = std::make_unique<smBITMAP_5>();
        EXPECT_EQ(LoadTiff(dir.file("bad.tif"), back, {}), r.result);
        EXPECT_FALSE(back);
    }
    std::unique_ptr<smBITMAP_5> none;
    EXPECT_EQ(LoadTiff(dir.file("missing.tif"), none, {}), kSmErrOpen);
}

TEST(SmTiff, WideImagesUseLongSizesAndHugeStripsAreRefused) {
    ScratchFolder dir;
    FakeFreeSpace plenty;
    const auto rows = smtest::randomBytes(70000 * 2, 2);
    // 70000 is above 65535, the most a SHORT can hold, while the height of 2 is not.
    auto wide = makeStore(70000, 2, 1, 8, rows);
    ASSERT_EQ(SaveTiff(dir.file("wide.tif"), *wide, 0, 0), 0);
    const auto bytes = smtest::readFile(dir.file("wide.tif"));
    // Entry 1, the width, starts at 10 + 12 = 22, with its type at +2 and its value at +8. Looking
    // at one byte of the type is enough, as the low byte comes first.
    EXPECT_EQ(bytes[10 + 12 + 2], 4);  // ImageWidth LONG
    EXPECT_EQ(le32(bytes, 10 + 12 + 8), 70000u);
    EXPECT_EQ(bytes[10 + 24 + 2], 3);  // ImageLength stays SHORT
    std::unique_ptr<smBITMAP_5> back;
    ASSERT_EQ(LoadTiff(dir.file("wide.tif"), back, {}), 0);
    EXPECT_EQ(back->width, 70000);
    EXPECT_EQ(smtest::readRows(*back), rows);

    // 70,000 x 70,000 16-bit gray needs a strip count past 32 bits: nothing is written.
    smBITMAP_5 huge;
    // The strip would be 70000 * 70000 * 2 = 9,800,000,000 bytes against a limit of 4,294,967,295.
    // The refusal comes before the file is opened, which is why none may exist afterwards.
    ASSERT_EQ(huge.CreateSMBitmap(-1, 1, 70000, 70000, 1, 16, 300, 300, {}), 0);
    EXPECT_EQ(SaveTiff(dir.file("huge.tif"), huge, 0, 0), kSmErrMemory);
    EXPECT_FALSE(smtest::exists(dir.file("huge.tif")));
}

TEST(SmTiff, AShortFileReplacesALongOneWhole) {
    ScratchFolder dir;
    FakeFreeSpace plenty;
    auto big = makeStore(100, 50, 3, 8, goldenRgb());
    auto small = makeStore(10, 10, 1, 8, smtest::randomBytes(100, 8));
    const std::string path = dir.file("over.tif");
    ASSERT_EQ(SaveTiff(path, *big, 0, 0), 0);
    ASSERT_EQ(SaveTiff(path, *small, 0, 0), 0);
    // 256 + 100 bytes. The first save left 15256, and without truncation the file would keep that
    // length.
    EXPECT_EQ(smtest::readFile(path).size(), 356u);
    // open can create a file but not the folders leading to it.
    EXPECT_EQ(SaveTiff(dir.file("no/such/folder.tif"), *small, 0, 0), kSmErrOpen);
}

}  // namespace

// Both writers of the form take the strip count and the sample swap from here: a wrong count would
// make every reader cut or pad the page.
TEST(SmTiff, StripBytesAndSampleSwapFollowTheDepth) {
    struct Case {
        std::int32_t width, height, samples, depth;
        std::uint64_t strip;
    };
    // 37 pixels at one bit take 5 bytes, so 5 rows make 25, while 8 pixels fill a byte exactly.
    // Depth 4 is not supported and gives 0, and the last case needs 64-bit arithmetic.
    for (const Case& c : {Case{37, 5, 3, 8, 555}, Case{37, 5, 3, 16, 1110}, Case{37, 5, 1, 1, 25}, Case{8, 2, 1, 1, 2},
                          Case{37, 5, 3, 4, 0}, Case{70000, 70000, 1, 16, 9800000000ULL}})
        EXPECT_EQ(TiffStripBytes(c.width, c.height, c.samples, c.depth), c.strip) << c.width << "x" << c.depth;
    // Works out the machine's byte order separately from the code under test, so the expectations
    // hold on either kind of machine.
    const std::uint16_t one = 1;
    const bool bigMachine = *reinterpret_cast<const std::uint8_t*>(&one) == 0;
    EXPECT_EQ(TiffSwapsSamples(16, true), !bigMachine);
    EXPECT_EQ(TiffSwapsSamples(16, false), bigMachine);
    // Passes the byte order that differs from the machine's, the one that would swap 16-bit
    // samples, so only the depth can make the answer false.
    EXPECT_FALSE(TiffSwapsSamples(8, !bigMachine));
    EXPECT_FALSE(TiffSwapsSamples(1, !bigMachine));
}
