/*
 * Checks the picture readers and writers from outside: fixtures are built in memory with libtiff,
 * BuildTiffHeader or the ui encoders, decoded again, and compared by layout and bytes. A shared
 * sample formula makes the expected pixels computable by hand, so the tables hold plain numbers.
 * Decoding is run under a stderr capture where silence matters, with the reason for a failure
 * expected in the messages string instead. Later tests put fixtures into a temporary bundle to
 * check picture lookup by name and the icons given for files and types.
 */
#include "platform/ui/image_file.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/cf/bundle.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/write_file.h"
#include "platform/ui/bitmap_drawing.h"
#include "platform/ui/icon_provider.h"
#include "scan_module/files/tiff.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A sample of the test pattern: 8-bit value at (x, y) for sample s.
std::uint8_t pattern(std::uint32_t x, std::uint32_t y, int s) {
    // The sum wraps modulo 256 through the cast. Neighbouring pixels differ by 7, rows by 13 and
    // samples by 50, so a swapped channel or a shifted row changes the bytes: pixel (1, 0) of an
    // RGB picture is 7, 57, 107.
    return static_cast<std::uint8_t>(x * 7 + y * 13 + s * 50);
}

// What makeTiff is to write. The fields are filled by position in the test tables, so their order
// matters; alpha and dpi may be left off the end.
struct TiffLayout {
    const char* name;
    std::uint32_t width, height;
    std::uint16_t bps, spp, photometric, compression;
    bool alpha = false;
    float dpi = 72;
};

Bytes readBytes(const std::string& path) {
    // Binary mode keeps the bytes as they are on platforms that translate line ends. A file that
    // can't be opened gives an empty vector.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
using ql_testing::writeFile;

// A TIFF of the pattern written by libtiff itself, as other programs write them.
Bytes makeTiff(const TiffLayout& layout) {
    ql_testing::TempFolder folder("ui-tiff");
    const std::string path = folder / "fixture.tif";
    TIFF* t = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, layout.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, layout.height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, layout.bps);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, layout.spp);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, layout.photometric);
    TIFFSetField(t, TIFFTAG_COMPRESSION, layout.compression);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Strips of three rows make a taller picture span several, the last one possibly shorter: 4
    // rows are stored as 3 + 1, so the reader has to join strips.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 3u);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, layout.dpi);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, layout.dpi);
    if (layout.alpha) {
        // Declares the fourth sample as alpha that has not been multiplied into the colours, which
        // is why the expected RGB bytes come back unchanged beside it.
        const std::uint16_t kind = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    std::vector<std::uint16_t> map(std::size_t{1} << layout.bps);
    if (layout.photometric == PHOTOMETRIC_PALETTE) {
        std::vector<std::uint16_t> r(map.size()), g(map.size()), b(map.size());
        for (std::size_t i = 0; i < map.size(); ++i) {
            // A ramp over the whole table in 16-bit values. With 16 entries, entry 1 is 65535 / 15
            // = 4369 = 17 * 257, which is 17 in 8 bits; green runs the other way, 238, and blue
            // stays at 128. Those are the second pixel expected of palette4.
            r[i] = static_cast<std::uint16_t>(i * 257 * 255 / (map.size() - 1));
            g[i] = static_cast<std::uint16_t>(65535 - r[i]);
            b[i] = 128 * 257;
        }
        TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    }
    // The scanline size is derived from the width, depth and sample count, so those tags have to
    // be set before this line.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize64(t)));
    for (std::uint32_t y = 0; y < layout.height; ++y) {
        // The low-depth branch ORs its bits into the row, so levels left from the previous row
        // would mix with the new ones.
        std::fill(row.begin(), row.end(), 0);
        for (std::uint32_t x = 0; x < layout.width; ++x) {
            for (int s = 0; s < layout.spp; ++s) {
                const std::uint8_t v = pattern(x, y, s);
                if (layout.bps == 16) {
                    // Multiplying by 257 repeats the byte in both halves and adding 1 makes the
                    // halves differ: 7 becomes 0x0708. A decoder that swapped the bytes would then
                    // be noticed; the expected tables want 7 before 8, the high byte first.
                    const std::uint16_t wide = static_cast<std::uint16_t>(v * 257 + 1);
                    std::memcpy(row.data() + 2 * (x * layout.spp + s), &wide, 2);
                } else if (layout.bps == 8) {
                    row[x * layout.spp + s] = v;
                } else {
                    // Low depths: the level (x + y) mod the number of levels.
                    const unsigned level = (x + y) % (1u << layout.bps);
                    const std::uint64_t bit = std::uint64_t{x} * layout.bps;
                    // Pixels are packed from the high bit down. At 4 bits, x = 0 is shifted by 4
                    // into the high half of byte 0 and x = 1 by 0 into the low half; at 1 bit, x =
                    // 9 lands in byte 1 shifted by 6.
                    row[bit / 8] |= static_cast<std::uint8_t>(level << (8 - layout.bps - bit % 8));
                }
            }
        }
        EXPECT_GE(TIFFWriteScanline(t, row.data(), y, 0), 0);
    }
    // Closing writes the directory and whatever is still buffered, so the file may only be read
    // back after it.
    TIFFClose(t);
    return readBytes(path);
}

// What the decoders may print: nothing, ever.
template <class F>
std::string stderrOf(F&& f) {
    ::testing::internal::CaptureStderr();
    // GoogleTest allows one stderr capture at a time, so f must not call stderrOf itself. Results
    // leave f through the variables its lambda captures.
    f();
    return ::testing::internal::GetCapturedStderr();
}

// The decoded side of a table row. It can differ from the stored layout: 1-bit gray becomes 8-bit
// samples, and a palette index becomes three 8-bit colour samples.
struct Expected {
    int bps, spp;
    bool alpha;
    // Rows are expected without padding: width times samples times bytes per sample, so 3 pixels
    // of 16-bit RGB take 18 bytes.
    int bytesPerRow;
    Bytes firstPixel;  // the rep's bytes of pixel (0, 0)
    Bytes secondPixel;
};

TEST(UiImageFile, TiffLayoutsDecodeWithTheirSizeSamplesAndFirstPixels) {
    // White-is-zero files are expected inverted, so that 0 is black in the decoded picture: a
    // stored 7 becomes 248. For the 1-bit pictures the stored levels alternate 0, 1 along the
    // first row, giving 255, 0 or 0, 255 by photometric.
    const std::pair<TiffLayout, Expected> cases[] = {
        {{"rgb8", 5, 4, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_NONE}, {8, 3, false, 15, {0, 50, 100}, {7, 57, 107}}},
        {{"rgb8-lzw", 5, 4, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW}, {8, 3, false, 15, {0, 50, 100}, {7, 57, 107}}},
        {{"rgba8-deflate", 3, 7, 8, 4, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, true},
         {8, 4, true, 12, {0, 50, 100, 150}, {7, 57, 107, 157}}},
        {{"gray8-packbits", 9, 5, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS}, {8, 1, false, 9, {0}, {7}}},
        {{"gray8-white-is-zero", 9, 5, 8, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_NONE}, {8, 1, false, 9, {255}, {248}}},
        {{"bw1-white-is-zero", 10, 3, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_PACKBITS},
         {8, 1, false, 10, {255}, {0}}},
        {{"bw1-lzw", 10, 3, 1, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW}, {8, 1, false, 10, {0}, {255}}},
        {{"gray16", 3, 2, 16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE}, {16, 1, false, 6, {0, 1}, {7, 8}}},
        {{"rgb16-lzw", 3, 2, 16, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW},
         {16, 3, false, 18, {0, 1, 50, 51, 100, 101}, {7, 8, 57, 58, 107, 108}}},
        {{"palette8", 4, 4, 8, 1, PHOTOMETRIC_PALETTE, COMPRESSION_NONE},
         {8, 3, false, 12, {0, 255, 128}, {7, 248, 128}}},
        {{"palette4-packbits", 6, 2, 4, 1, PHOTOMETRIC_PALETTE, COMPRESSION_PACKBITS},
         {8, 3, false, 18, {0, 255, 128}, {17, 238, 128}}},
    };
    ql_testing::TempFolder folder("ui-image");
    for (const auto& [layout, want] : cases) {
        SCOPED_TRACE(layout.name);
        const Bytes file = makeTiff(layout);
        std::string messages;
        std::vector<std::shared_ptr<ui::BitmapImageRep>> reps;
        EXPECT_EQ(stderrOf([&] { reps = ui::imageRepsWithData(file, &messages); }), "");
        ASSERT_EQ(reps.size(), 1u) << messages;
        const ui::BitmapImageRep& rep = *reps[0];
        EXPECT_EQ(rep.pixelsWide(), static_cast<int>(layout.width));
        EXPECT_EQ(rep.pixelsHigh(), static_cast<int>(layout.height));
        EXPECT_EQ(rep.bitsPerSample(), want.bps);
        EXPECT_EQ(rep.samplesPerPixel(), want.spp);
        EXPECT_EQ(rep.hasAlpha(), want.alpha);
        EXPECT_EQ(rep.bytesPerRow(), want.bytesPerRow);
        EXPECT_EQ(rep.byteCount(), static_cast<std::size_t>(want.bytesPerRow) * layout.height);
        // The length of the expected first pixel is also the distance to the second one, for
        // example 6 bytes in 16-bit RGB.
        const std::size_t n = want.firstPixel.size();
        EXPECT_EQ(Bytes(rep.bitmapData(), rep.bitmapData() + n), want.firstPixel);
        EXPECT_EQ(Bytes(rep.bitmapData() + n, rep.bitmapData() + 2 * n), want.secondPixel);
        EXPECT_EQ(rep.size(), (ui::Size{double(layout.width), double(layout.height)}));
        // Read from the file as libtiff asks, the same samples.
        writeFile(folder / "page.tiff", file);
        // The same bytes go through the path-based reader, whose whole sample block has to equal
        // that of the in-memory one, not just the first two pixels.
        const auto fromFile = ui::imageRepsWithContentsOfFile(folder / "page.tiff", &messages);
        ASSERT_EQ(fromFile.size(), 1u) << messages;
        EXPECT_EQ(Bytes(fromFile[0]->bitmapData(), fromFile[0]->bitmapData() + fromFile[0]->byteCount()),
                  Bytes(rep.bitmapData(), rep.bitmapData() + rep.byteCount()));
    }
}

// At 300 dpi a 30 x 20 picture would measure 7.2 x 4.8 points; the image reports 30 x 20 instead.
// Setting a size changes only the size the image reports, and the representation keeps its 30
// pixels.
TEST(UiImageFile, PointsArePixelsWhateverTheResolutionUntilSizeIsSet) {
    ql_testing::TempFolder folder("ui-image");
    writeFile(folder / "scan.tif", makeTiff({"300dpi", 30, 20, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_NONE, false, 300}));
    auto image = ui::Image::initWithContentsOfFile(folder / "scan.tif", true);
    ASSERT_TRUE(image->isValid());
    EXPECT_EQ(image->size(), (ui::Size{30, 20}));
    image->setSize(ui::Size{16, 16});
    EXPECT_EQ(image->size(), (ui::Size{16, 16}));
    EXPECT_EQ(image->bestRepresentation()->pixelsWide(), 30);
}

TEST(UiImageFile, TheBitmapStoresPageFilesDecode) {
    // The scan module's own form: directory at byte 8, pixels at byte 256, either byte order.
    for (bool big : {false, true}) {
        // 4 x 3 pixels of three 8-bit samples: 12 bytes a row, 36 in all, the count given to the
        // header and added to the file size.
        const TiffHeaderInfo info{4, 3, 3, 8, 300, 300};
        Bytes file(kTiffPixelOffset + 36);
        BuildTiffHeader(file.data(), info, big, 36);
        for (std::size_t i = 0; i < 36; ++i) file[kTiffPixelOffset + i] = static_cast<std::uint8_t>(i * 3);
        auto rep = ui::BitmapImageRep::imageRepWithData(file);
        ASSERT_NE(rep, nullptr);
        EXPECT_EQ(rep->bytesPerRow(), 12);
        // Byte 13 lies in the second row and was written as 13 * 3 = 39, so this also checks that
        // the pixels are read from the right offset and that rows follow each other without a gap.
        EXPECT_EQ(rep->bitmapData()[13], 39);
        EXPECT_EQ(rep->size(), (ui::Size{4, 3}));

        // The same page cut in the middle of its pixels is no picture.
        file.resize(kTiffPixelOffset + 20);
        std::string messages;
        EXPECT_EQ(stderrOf([&] { EXPECT_TRUE(ui::imageRepsWithData(file, &messages).empty()); }), "");
    }
}

// Each entry has to fail the same way through both entrances: no representations and a message
// from the data reader, and from the file reader an image object that exists but is invalid, has
// no size and gives no TIFF.
TEST(UiImageFile, BadFilesGiveEmptyImagesAndPrintNothing) {
    std::vector<std::pair<std::string, Bytes>> bad;
    {
        // A header declaring 70000 × 70000 and a few bytes of "pixels".
        Bytes huge(kTiffPixelOffset + 64);
        // 70000 * 70000 is 4.9 billion samples, more than 32 bits can count, so a size computed in
        // 32 bits would wrap to something smaller. Only 64 bytes are really there.
        BuildTiffHeader(huge.data(), TiffHeaderInfo{70000, 70000, 1, 8, 72, 72}, false, 64);
        bad.emplace_back("70000x70000", huge);
    }
    {
        Bytes cut = makeTiff({"lzw", 64, 64, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW});
        // libtiff writes the directory after the strips, so the half that is cut off takes the
        // directory with it.
        cut.resize(cut.size() / 2);
        bad.emplace_back("truncated libtiff file", cut);
    }
    {
        // An LZW strip broken in its middle: the directory is fine, the data is not.
        Bytes broken = makeTiff({"lzw", 64, 64, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW});
        // Starting at 16 spares the 8-byte TIFF header, and stopping at the middle spares the end
        // of the file, where the directory is.
        for (std::size_t i = 16; i < broken.size() / 2; ++i) broken[i] = static_cast<std::uint8_t>(0xff - i);
        bad.emplace_back("corrupt LZW data", broken);
    }
    {
        auto rep = std::make_shared<ui::BitmapImageRep>(8, 8, 8, 3, false);
        Bytes png = ui::encodePNG(*rep);
        // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, CRC 4), so
        // the CRC occupies bytes 29 to 32 and the file must be longer than 33.
        ASSERT_GT(png.size(), 33u);
        // XOR with a value other than zero is certain to change the byte, whatever the CRC was.
        png[29] ^= 0x5a;  // IHDR's CRC
        bad.emplace_back("PNG with a bad CRC", png);
        Bytes idat = ui::encodePNG(*rep);
        // IEND is 12 bytes long, so the 13th byte from the end is the last CRC byte of the chunk
        // before it.
        idat[idat.size() - 13] ^= 0x5a;  // the last IDAT's CRC, before IEND
        bad.emplace_back("PNG with a bad IDAT CRC", idat);
        Bytes shortPng = ui::encodePNG(*rep);
        // Removes IEND's 12 bytes and 8 more: the CRC and the last 4 data bytes of the chunk
        // before it.
        shortPng.resize(shortPng.size() - 20);
        bad.emplace_back("truncated PNG", shortPng);
    }
    {
        // The standard fixes the output of mt19937 for a given seed, so the noise is the same on
        // each run and a failure can be repeated.
        std::mt19937 random(7);
        Bytes noise(4096);
        for (auto& b : noise) b = static_cast<std::uint8_t>(random());
        bad.emplace_back("random bytes", noise);
        Bytes tiffNoise = noise;
        // A well-formed little-endian header whose directory starts at byte 8, so the reader gets
        // past the signature and takes noise for directory entries. The length is given as 8
        // because the text contains NUL bytes.
        std::memcpy(tiffNoise.data(), "II*\0\x08\0\0\0", 8);
        bad.emplace_back("random bytes after a TIFF signature", tiffNoise);
        Bytes icnsNoise = noise;
        // The big-endian length 0x1000 is 4096, the real size of the data. The header's length
        // therefore agrees and the noise after it is read as entries.
        std::memcpy(icnsNoise.data(), "icns\0\0\x10\0", 8);
        bad.emplace_back("random bytes after an ICNS header", icnsNoise);
    }
    bad.emplace_back("nothing", Bytes{});
    ql_testing::TempFolder folder("ui-image");
    for (const auto& item : bad) {
        const std::string& name = item.first;
        // The lambdas below use these references; structured bindings can't be captured by a
        // lambda before C++20.
        const Bytes& bytes = item.second;
        SCOPED_TRACE(name);
        std::string messages;
        EXPECT_EQ(stderrOf([&] { EXPECT_TRUE(ui::imageRepsWithData(bytes, &messages).empty()); }), "");
        EXPECT_FALSE(messages.empty());
        writeFile(folder / "bad", bytes);
        std::shared_ptr<ui::Image> image;
        // The image pointer is dereferenced without a null check: a failed load is reported by
        // isValid, not by a null pointer.
        EXPECT_EQ(stderrOf([&] { image = ui::Image::initWithContentsOfFile(folder / "bad"); }), "");
        EXPECT_FALSE(image->isValid());
        EXPECT_EQ(image->size(), (ui::Size{}));
        EXPECT_TRUE(image->TIFFRepresentation().empty());
    }
    EXPECT_FALSE(ui::Image::initWithContentsOfFile(folder / "missing.tiff")->isValid());
    EXPECT_FALSE(ui::Image::initWithContentsOfFile(folder.path())->isValid());  // a folder
}

TEST(UiImageFile, PngDecodesColourAndGrayWithAlpha) {
    // The drawn picture comes back with four samples, so a row is 6 * 4 = 24 bytes, and opaque red
    // is 255, 0, 0, 255.
    auto rgb = ui::drawBitmap(6, 4, [](const ui::Rect& b) {
        ui::Color::colorWithCalibratedRed(1, 0, 0, 1).set();
        ui::RectFill(b);
    });
    ui::BitmapImageRep gray(3, 2, 8, 2, true);
    // Gray 90 under alpha 200 has to come back as exactly 90 and 200; multiplying the alpha in
    // would give about 71.
    gray.bitmapData()[0] = 90;
    gray.bitmapData()[1] = 200;
    const std::pair<Bytes, Expected> cases[] = {
        {ui::encodePNG(*rgb), {8, 4, true, 24, {255, 0, 0, 255}, {255, 0, 0, 255}}},
        {ui::encodePNG(gray), {8, 2, true, 6, {90, 200}, {0, 0}}},
    };
    for (const auto& [png, want] : cases) {
        auto rep = ui::BitmapImageRep::imageRepWithData(png);
        ASSERT_NE(rep, nullptr);
        EXPECT_EQ(rep->samplesPerPixel(), want.spp);
        EXPECT_EQ(rep->hasAlpha(), want.alpha);
        EXPECT_EQ(rep->bytesPerRow(), want.bytesPerRow);
        EXPECT_EQ(Bytes(rep->bitmapData(), rep->bitmapData() + want.firstPixel.size()), want.firstPixel);
    }
}

// The sides are handed over as 16, 128, 32, so the order 128, 32, 16 seen below can't come from
// the input order. The image takes its size from the largest picture.
TEST(UiImageFile, IcnsKeepsEveryPngEntryLargestFirst) {
    // drawn owns the pictures and entries only points at them, so drawn has to live until encoding
    // is done. Growth of drawn moves the shared pointers but not the pictures.
    std::vector<std::shared_ptr<ui::BitmapImageRep>> drawn;
    std::vector<const ui::BitmapImageRep*> entries;
    for (int side : {16, 128, 32}) {
        drawn.push_back(ui::drawBitmap(side, side, [](const ui::Rect& b) {
            ui::Color::blueColor().set();
            ui::RectFill(b);
        }));
        entries.push_back(drawn.back().get());
    }
    const Bytes icns = ui::encodeICNS(entries);
    ASSERT_FALSE(icns.empty());
    ql_testing::TempFolder folder("ui-image");
    writeFile(folder / "app.icns", icns);
    auto image = ui::Image::initWithContentsOfFile(folder / "app.icns", true);
    ASSERT_EQ(image->representations().size(), 3u);
    EXPECT_EQ(image->size(), (ui::Size{128, 128}));
    EXPECT_EQ(image->bestRepresentation()->pixelsWide(), 128);
    EXPECT_EQ(image->representations()[2]->pixelsWide(), 16);
    EXPECT_EQ(Bytes(image->bestRepresentation()->bitmapData(), image->bestRepresentation()->bitmapData() + 4),
              (Bytes{0, 0, 255, 255}));

    Bytes wrongLength = icns;
    // Byte 7 is the lowest byte of the big-endian total length. Flipping its last bit makes the
    // length wrong by one, which is enough for the file to be refused.
    wrongLength[7] ^= 1;
    EXPECT_TRUE(ui::imageRepsWithData(wrongLength).empty());
    // Encoding is all or nothing: one null entry beside a good one gives no file. The 20 x 20
    // picture below is refused too, a side ICNS has no picture type for.
    EXPECT_TRUE(ui::encodeICNS({drawn[0].get(), nullptr}).empty());
    ui::BitmapImageRep odd(20, 20, 8, 3, false);
    EXPECT_TRUE(ui::encodeICNS({&odd}).empty());
}

TEST(UiImageFile, TiffRepresentationRoundTripsTheSamplesExactly) {
    std::vector<std::shared_ptr<ui::BitmapImageRep>> reps = {
        std::make_shared<ui::BitmapImageRep>(7, 3, 8, 3, false),
        std::make_shared<ui::BitmapImageRep>(5, 2, 8, 4, true),
        std::make_shared<ui::BitmapImageRep>(4, 3, 16, 1, false),
        std::make_shared<ui::BitmapImageRep>(3, 3, 16, 3, false),
    };
    for (auto& rep : reps) {
        SCOPED_TRACE(std::to_string(rep->bitsPerSample()) + "x" + std::to_string(rep->samplesPerPixel()));
        // 37 is odd, so i * 37 + 11 takes 256 different values before it repeats, and a moved or
        // dropped byte shows up in the comparison.
        for (std::size_t i = 0; i < rep->byteCount(); ++i)
            rep->bitmapData()[i] = static_cast<std::uint8_t>(i * 37 + 11);
        // Unassociated alpha keeps colour under any alpha; an alpha of 0 keeps nothing to compare.
        if (rep->hasAlpha()) {
            // The step of 4 finds the alpha bytes only because the one layout with alpha here has
            // four 8-bit samples and no row padding.
            for (std::size_t i = 3; i < rep->byteCount(); i += 4) rep->bitmapData()[i] = 255;
        }
        const auto image = ui::Image::withRep(rep);
        const Bytes tiff = image->TIFFRepresentation();
        ASSERT_FALSE(tiff.empty());
        auto back = ui::BitmapImageRep::imageRepWithData(tiff);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->bytesPerRow(), rep->bytesPerRow());
        EXPECT_EQ(Bytes(back->bitmapData(), back->bitmapData() + back->byteCount()),
                  Bytes(rep->bitmapData(), rep->bitmapData() + rep->byteCount()));
        // The default encoding was checked through the image; here encodeTIFF is called directly
        // with each compression, and the samples must survive all three.
        for (auto compression :
             {ui::TiffCompression::LZW, ui::TiffCompression::PackBits, ui::TiffCompression::Deflate}) {
            auto packed = ui::BitmapImageRep::imageRepWithData(ui::encodeTIFF(*rep, compression));
            ASSERT_NE(packed, nullptr);
            EXPECT_EQ(0, std::memcmp(packed->bitmapData(), rep->bitmapData(), rep->byteCount()));
        }
    }
    EXPECT_TRUE(ui::Image().TIFFRepresentation().empty());
}

// A minimal bundle on disk: an Info.plist and a Resources folder that add fills. The plist names
// the icon as App, without an extension, and no such file exists until a test adds it.
struct BundleFixture {
    // Declared before path because members are initialised in declaration order and path is built
    // from folder.
    ql_testing::TempFolder folder{"ui-bundle"};
    std::string path = folder / "Pictures.plugin";
    BundleFixture() {
        std::filesystem::create_directories(path + "/Contents/Resources");
        // The stream is a temporary, so it is closed at the end of this statement and the plist is
        // complete on disk when the constructor returns.
        std::ofstream(path + "/Contents/Info.plist")
            << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
               "<string>com.quillora.ui.test-pictures</string><key>CFBundleIconFile</key><string>App</string></dict></"
               "plist>";
    }
    void add(const std::string& name, const Bytes& bytes) const {
        writeFile(path + "/Contents/Resources/" + name, bytes);
    }
};

TEST(UiImageFile, NamedPicturesAreFoundAsGivenThenByType) {
    BundleFixture fixture;
    // The pictures are 2, 3 and 5 pixels wide, so the size of a loaded image tells which file was
    // chosen.
    const Bytes gray = makeTiff({"g", 2, 2, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE});
    const Bytes rgb = makeTiff({"c", 3, 3, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_NONE});
    fixture.add("both.png", ui::encodePNG(ui::BitmapImageRep(5, 5, 8, 3, false)));
    fixture.add("both.tif", rgb);
    fixture.add("both.tiff", gray);
    fixture.add("only.png", ui::encodePNG(ui::BitmapImageRep(5, 5, 8, 3, false)));
    // Six bytes with a TIFF signature, shorter than the 8-byte header: the name is found, but the
    // decoding fails.
    fixture.add("broken.tiff", Bytes{'I', 'I', '*', 0, 1, 2});
    auto bundle = cf::Bundle::open(fixture.path);
    ASSERT_NE(bundle, nullptr);
    // Without an extension, .tiff wins over both .tif and .png. With an extension, as in the next
    // check, the name is taken as given.
    EXPECT_EQ(ui::pathForImageResource(*bundle, "both"), fixture.path + "/Contents/Resources/both.tiff");
    EXPECT_EQ(ui::pathForImageResource(*bundle, "both.tif"), fixture.path + "/Contents/Resources/both.tif");
    EXPECT_EQ(ui::imageNamed(*bundle, "both")->size(), (ui::Size{2, 2}));
    EXPECT_EQ(ui::imageNamed(*bundle, "only")->size(), (ui::Size{5, 5}));
    EXPECT_EQ(ui::pathForImageResource(*bundle, "missing"), std::nullopt);
    // This file does exist one level above Resources, so the empty answer shows that a name can't
    // climb out of the folder.
    EXPECT_EQ(ui::pathForImageResource(*bundle, "../Info.plist"), std::nullopt);
    EXPECT_FALSE(ui::imageNamed(*bundle, "missing")->isValid());
    std::shared_ptr<ui::Image> broken;
    EXPECT_EQ(stderrOf([&] { broken = ui::imageNamed(*bundle, "broken"); }), "");
    EXPECT_FALSE(broken->isValid());
}

TEST(UiImageFile, TheIconProviderDrawsOnceAndFallsBackToTheGenericApplication) {
    // A type is accepted bare or within single quotes.
    for (const char* type : {"caut", "'caut'", "note"}) {
        auto icon = ui::iconForFileType(type);
        ASSERT_TRUE(icon->isValid()) << type;
        EXPECT_EQ(icon->size(), (ui::Size{128, 128}));
        EXPECT_EQ(icon->representations().size(), 3u);
    }
    EXPECT_FALSE(ui::iconForFileType("fold")->isValid());
    // Drawn once: every image shares the same pictures, and sizing one leaves the others alone.
    auto a = ui::iconForFileType("caut"), b = ui::iconForFileType("caut");
    // Compares pointers, not pixels: both images hold the very same representation object.
    EXPECT_EQ(a->bestRepresentation(), b->bestRepresentation());
    a->setSize(ui::Size{64, 64});
    EXPECT_EQ(b->size(), (ui::Size{128, 128}));
    EXPECT_NE(ui::iconForFileType("note")->bestRepresentation(), a->bestRepresentation());
    // The caution sign is yellow in its middle, clear in its top corners.
    const ui::BitmapImageRep& caution = *a->bestRepresentation();
    // Row 90 counted from the top, pixel 30 at four bytes a pixel, so byte 120 of that row. High
    // red and green with low blue make yellow.
    const std::uint8_t* middle = caution.bitmapData() + 90 * caution.bytesPerRow() + 30 * 4;
    EXPECT_GT(middle[0], 200);
    EXPECT_GT(middle[1], 150);
    EXPECT_LT(middle[2], 80);
    EXPECT_EQ(caution.bitmapData()[3], 0);

    BundleFixture fixture;
    auto generic = ui::genericApplicationIcon();
    // A bundle without its icon file, then with it; a plain executable; nothing.
    EXPECT_EQ(ui::iconForFile(fixture.path)->bestRepresentation(), generic->bestRepresentation());
    // Nothing is drawn into this picture; its 32 x 32 size is what sets it apart from the 128 x
    // 128 generic icon. The vector keeps it alive while encodeICNS reads it through a raw pointer.
    std::vector<std::shared_ptr<ui::BitmapImageRep>> keep = {ui::drawBitmap(32, 32, [](const ui::Rect&) {})};
    fixture.add("App.icns", ui::encodeICNS({keep[0].get()}));
    EXPECT_EQ(ui::iconForFile(fixture.path)->size(), (ui::Size{32, 32}));
    const std::string tool = fixture.folder / "tool";
    writeFile(tool, Bytes{'#', '!'});
    // Gives the owner execute permission, which makes this a plain executable rather than a
    // document.
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    EXPECT_EQ(ui::iconForFile(tool)->bestRepresentation(), generic->bestRepresentation());
    // A path that doesn't exist gives an invalid image, not the generic icon.
    EXPECT_FALSE(ui::iconForFile(fixture.folder / "nothing")->isValid());
}

}  // namespace
