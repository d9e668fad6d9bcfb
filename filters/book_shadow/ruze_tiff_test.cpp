/*
 * Checks the TIFF and BMP routines by writing small files to a temporary folder and looking at
 * both their raw bytes and what the reader makes of them. The fixture supplies the folder, a
 * writer of pages with known pixels and a little-endian reader for header fields. The refusal test
 * damages a good file one way at a time and expects a particular error code for each. Two more
 * tests build their input by hand: a directory larger than the reader takes, and a mask whose bits
 * can be worked out on paper.
 */
#include "filters/book_shadow/ruze_tiff.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/write_file.h"

namespace {

class DebugFiles : public ::testing::Test {
protected:
    // The process id in the name keeps test processes running side by side out of each other's
    // files. Tests in one process share the name one after another, since TearDown removes the
    // folder.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ruze_tiff_" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }

    std::vector<std::uint8_t> bytesOf(const std::string& p) const {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void writeFile(const std::string& p, const std::vector<std::uint8_t>& b) const { ql_testing::writeFile(p, b); }
    std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) const {
        // Byte 3 is widened to unsigned before its shift because a value of 0x80 or more moved up
        // by 24 does not fit an int.
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
    }
    // Writes and closes a file of `bits` per pixel; the pixels are a running count.
    std::vector<std::uint8_t> write(const std::string& p, std::uint32_t bits, std::uint32_t w = 100,
                                    std::uint32_t h = 50) {
        TIFF t{nullptr, w, h, 300, 300, bits, 0};
        // Rows carry no padding: 100 x 50 pixels of 24 bits give 15000 bytes. The product is
        // formed in size_t and divided by 8 last.
        std::vector<std::uint8_t> pixels(std::size_t{w} * h * bits / 8);
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i);
        // EXPECT rather than ASSERT, because a gtest ASSERT needs a function returning void and
        // this one returns the pixels.
        EXPECT_EQ(TiffOpenWrite(p.c_str(), &t), 0);
        StoreTIFFImage(&t, pixels.data());
        TiffClose(&t);
        return pixels;
    }
};

}  // namespace

TEST_F(DebugFiles, TiffLayoutsReadBack) {
    struct Row {
        // File offsets of the two resolutions and of the first pixel. The directory ends at 8 + 2
        // + 13 * 12 + 4 = 170. At 24 and 48 bits three 16-bit sample depths, 6 bytes, follow it
        // and push the resolutions to 176; at 8 and 16 bits they start at 170 itself.
        std::uint32_t bits, xAt, yAt, dataAt;
    };
    for (const Row& r :
         {Row{24, 176, 184, 192}, Row{8, 170, 178, 186}, Row{48, 176, 184, 192}, Row{16, 170, 178, 186}}) {
        SCOPED_TRACE(r.bits);
        const std::string p = path("a.tif");
        const std::vector<std::uint8_t> pixels = write(p, r.bits);
        const std::vector<std::uint8_t> file = bytesOf(p);
        ASSERT_EQ(file.size(), r.dataAt + pixels.size());
        EXPECT_EQ(u32(file, r.xAt), 300u);
        // Each resolution is a rational of two 32-bit numbers, so 300 dpi is stored as 300 over 1.
        EXPECT_EQ(u32(file, r.xAt + 4), 1u);
        EXPECT_EQ(u32(file, r.yAt), 300u);
        if (r.bits == 24) {
            EXPECT_EQ(file[170], 8);
            EXPECT_EQ(file[174], 8);
            // 10 skips the file header and the entry count, 12 * 8 the first eight entries, and
            // the last 8 the tag, type and count of the ninth, which leaves its value.
            EXPECT_EQ(u32(file, 10 + 12 * 8 + 8), 15000u) << "StripByteCounts";
        }
        TIFF t{};
        ASSERT_EQ(TiffOpenRead(p.c_str(), &t), 0);
        EXPECT_EQ(t.width, 100u);
        EXPECT_EQ(t.height, 50u);
        EXPECT_EQ(t.bits, r.bits);
        EXPECT_EQ(t.resolution_x, 300u);
        EXPECT_EQ(t.resolution_y, 300u);
        EXPECT_EQ(t.dataOffset, r.dataAt);
        void* back = LoadTIFFImage(&t);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(std::memcmp(back, pixels.data(), pixels.size()), 0);
        void* copy = ImageCopy(&t, back);
        EXPECT_EQ(std::memcmp(copy, pixels.data(), pixels.size()), 0);
        // Both the loaded image and its copy belong to the caller and are released with free.
        std::free(copy);
        std::free(back);
        EXPECT_EQ(TiffClose(&t), 0);
    }
}

TEST_F(DebugFiles, TiffRefusals) {
    const std::string p = path("b.tif");
    write(p, 8, 4, 2);
    const std::vector<std::uint8_t> good = bytesOf(p);
    struct Row {
        const char* name;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*change)(std::vector<std::uint8_t>&);
        std::int32_t expected;
    };
    const Row rows[] = {
        {"big-endian", [](std::vector<std::uint8_t>& b) { b[0] = b[1] = 'M'; }, 2},
        {"not 42", [](std::vector<std::uint8_t>& b) { b[2] = 43; }, 3},
        {"a second directory", [](std::vector<std::uint8_t>& b) { b[166] = 8; }, 4},
        {"cut in the directory", [](std::vector<std::uint8_t>& b) { b.resize(60); }, 4},
        {"directory past the end",
         [](std::vector<std::uint8_t>& b) {
             // Makes the directory offset 0xFFF0, or 65520, in a file of only 194 bytes.
             b[4] = 0xF0;
             b[5] = 0xFF;
         },
         4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Every row starts from the good bytes again, so the damage of one row does not reach the
        // next.
        std::vector<std::uint8_t> b = good;
        r.change(b);
        writeFile(p, b);
        TIFF t{};
        EXPECT_EQ(TiffOpenRead(p.c_str(), &t), r.expected);
        EXPECT_EQ(t.file, nullptr);
    }
    TIFF t{};
    EXPECT_EQ(TiffOpenRead(path("missing.tif").c_str(), &t), 1);
}

TEST_F(DebugFiles, TiffReaderKeepsToItsRoom) {
    // A directory of 200 entries and a field of 5000 bytes: the reader takes its first 32 entries
    // and reads no field longer than its room.
    std::vector<std::uint8_t> b = {'I', 'I', 42, 0, 8, 0, 0, 0, 200, 0};
    auto put16 = [&](std::uint32_t v) {
        b.push_back(v & 0xFF);
        b.push_back(v >> 8 & 0xFF);
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    for (int i = 0; i < 200; ++i) {
        // Entry 0 is the width (tag 256) and entry 1 the bits per sample (tag 258). The others use
        // tag 999 and only fill the directory.
        put16(i == 0 ? 256 : i == 1 ? 258 : 999);
        put16(3);
        // Entry 1 claims 2500 values of type 3, two bytes each, which makes the field of 5000
        // bytes.
        put32(i == 1 ? 2500 : 1);
        put32(i == 0 ? 77 : 2418);
    }
    put32(0);
    // The filler is 1 and not 0, so that bits taken from it could not pass for the 0 expected
    // below.
    b.resize(b.size() + 5000, 1);
    const std::string p = path("c.tif");
    writeFile(p, b);
    TIFF t{};
    ASSERT_EQ(TiffOpenRead(p.c_str(), &t), 0);
    EXPECT_EQ(t.width, 77u);
    EXPECT_EQ(t.bits, 0u) << "a field longer than the room is not read";
    TiffClose(&t);
}

TEST_F(DebugFiles, BmpMask) {
    const std::uint32_t w = 10, h = 3;
    // The outer channels stay at 9 in white and black pixels alike; only the middle one tells them
    // apart.
    std::vector<Pixel24> pixels(w * h, Pixel24{{9, 255, 9}});
    pixels[8].c[1] = 0;  // line 0, pixels 8 and 9 black
    pixels[9].c[1] = 0;
    pixels[2 * w].c[1] = 0;  // line 2, pixel 0
    TIFF t{nullptr, w, h, 300, 300, 24, 0};
    const std::string p = path("m.bmp");
    ASSERT_EQ(TIFF2BMPSave(&t, pixels.data(), p.c_str()), 0);
    const std::vector<std::uint8_t> f = bytesOf(p);
    // 62 is 14 bytes of file header, 40 of info header and two palette entries of 4. A row of 10
    // one-bit pixels needs 2 bytes and is padded to 4.
    ASSERT_EQ(f.size(), 62u + 4 * h);
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(u32(f, 2), f.size());
    EXPECT_EQ(u32(f, 10), 62u);
    EXPECT_EQ(u32(f, 38), 11808u) << "pixels per metre at 300 dpi";
    EXPECT_EQ(u32(f, 42), 11808u);
    // Palette entry 0 is white and entry 1 black, so a set bit in the rows below means a black
    // pixel.
    EXPECT_EQ(f[54], 255);
    EXPECT_EQ(f[58], 0);
    // Rows run from the last line up: the first row is line 2, the last line 0.
    EXPECT_EQ(f[62], 0x80);
    EXPECT_EQ(f[62 + 8], 0x00);
    EXPECT_EQ(f[62 + 9], 0xC0) << "pixels 8 and 9 in the two high bits of the second byte";
    EXPECT_EQ(f[62 + 10], 0) << "padding";
}
