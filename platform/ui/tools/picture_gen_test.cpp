/*
 * Follows the picture generator from manifest text to pixels: the first test only parses, the
 * second writes into a temporary folder and compares file times, and the third reads pictures back
 * from a bundle that must already be built when it runs. The first two share testdata/pictures.txt
 * and refer to its entries by position, so the order of its lines matters to them.
 */
#include "platform/ui/tools/picture_manifest.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/cf/bundle.h"
#include "platform/testing/temp_folder.h"
#include "platform/ui/icon_provider.h"
#include "platform/ui/image_file.h"

namespace {

// A file that cannot be opened gives an empty string, which parses to an empty list; the check for
// eight pictures then fails.
std::string manifestText() {
    std::ifstream in((std::string(QL_TEST_DIR) + "/testdata/pictures.txt"));
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Points at the first of a pixel's samples, with rows counted from the top. Rows are stepped by
// bytesPerRow because they may be longer than their pixels: with 40-byte rows and 4 samples, x 5
// and y 4 give 4 × 40 + 5 × 4 = 180.
const std::uint8_t* pixelAt(const ui::BitmapImageRep& rep, int x, int yDown) {
    return rep.bitmapData() + static_cast<std::size_t>(yDown) * rep.bytesPerRow() + x * rep.samplesPerPixel();
}

TEST(UiPictureGen, BadManifestLinesAreNamedByNumber) {
    // Each reason starts with the line number. In the second case the comment and the blank line
    // count too, so the bad line is 3.
    const std::pair<const char*, const char*> cases[] = {
        {"a.tiff 16x16 glyph nothing", "1: unknown glyph \"nothing\""},
        {"# fine\n\na.tiff 16 glyph plus", "3: size \"16\" is not <width>x<height> of 1 to 1024 pixels"},
        {"a.tiff 0x4 glyph plus", "1: size \"0x4\" is not <width>x<height> of 1 to 1024 pixels"},
        {"a.gif 4x4 glyph plus", "1: \"a.gif\" is not a plain .tiff, .tif, .png or .icns name"},
        {"../a.tiff 4x4 glyph plus", "1: \"../a.tiff\" is not a plain .tiff, .tif, .png or .icns name"},
        {"a.tiff 4x4 glyph plus\na.tiff 4x4 glyph minus", "2: \"a.tiff\" is given twice"},
        {"a.icns 32x32 glyph plus", "1: an .icns is 128x128 (entries 16, 32, 128)"},
        {"a.tiff 4x4 swatch #12345", "1: unknown colour \"#12345\""},
        {"a.tiff 4x4 label \"open", "1: unclosed quote"},
        {"a.tiff 4x4 label \"x\" 900", "1: label size \"900\" is not 4 to 200 points"},
        {"a.tiff 4x4 gradient red", "1: gradient takes two colours and an optional \"vertical\""},
        {"a.tiff 4x4 pressed", "1: no recipe"},
        {"a.tiff 4x4", "1: a picture needs a file name, a size and a recipe"},
        {"a.tiff 4x4 sparkle", "1: unknown recipe \"sparkle\""},
    };
    // Whole messages are compared, so rewording a reason in the parser means changing it here too.
    for (const auto& [text, reason] : cases) {
        std::string error;
        EXPECT_FALSE(ui::pictures::parseManifest(text, &error)) << text;
        EXPECT_EQ(error, reason) << text;
    }
    std::string error;
    const auto pictures = ui::pictures::parseManifest(manifestText(), &error);
    ASSERT_TRUE(pictures) << error;
    ASSERT_EQ(pictures->size(), 8u);
    // The parser keeps the manifest's order, so a line inserted earlier in pictures.txt would
    // shift these positions.
    EXPECT_EQ((*pictures)[2].file, "zoom_button_pressed.tif");
    EXPECT_TRUE((*pictures)[2].pressed);
    EXPECT_EQ((*pictures)[6].text, "OK");
    EXPECT_EQ((*pictures)[6].points, 12);
}

TEST(UiPictureGen, AnUnchangedManifestRewritesNothing) {
    // A null error pointer is allowed; the reason is then dropped.
    const auto pictures = ui::pictures::parseManifest(manifestText(), nullptr);
    ASSERT_TRUE(pictures);
    ql_testing::TempFolder folder("ui-pictures");
    const auto first = ui::pictures::writePictures(*pictures, folder.path());
    ASSERT_EQ(first.error, "");
    EXPECT_EQ(first.written, 8);
    std::map<std::string, std::filesystem::file_time_type> times;
    for (const auto& p : *pictures) {
        // Stamped in the past, so that a rewrite could not hide within the clock's resolution.
        const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        std::filesystem::last_write_time(folder / p.file, old);
        times[p.file] = old;
    }
    const auto second = ui::pictures::writePictures(*pictures, folder.path());
    // Holds only while drawing and encoding give the same bytes for the same recipe, since
    // writePictures compares whole files.
    EXPECT_EQ(second.written, 0);
    EXPECT_EQ(second.unchanged, 8);
    // Catches a file that was written again although the counts say otherwise.
    for (const auto& [file, time] : times) EXPECT_EQ(std::filesystem::last_write_time(folder / file), time) << file;

    // A changed recipe rewrites its own file only.
    auto changed = *pictures;
    // Entry 4 is red_swatch.tiff; its new colour changes its bytes and nobody else's.
    changed[4].colour = ui::Color::greenColor();
    const auto third = ui::pictures::writePictures(changed, folder.path());
    EXPECT_EQ(third.written, 1);
    EXPECT_NE(std::filesystem::last_write_time(folder / "red_swatch.tiff"), times["red_swatch.tiff"]);
}

TEST(UiPictureGen, TheBuiltBundleHoldsPicturesFoundWithoutExtension) {
    auto bundle = cf::Bundle::open(QL_PICTURE_FIXTURE);
    ASSERT_NE(bundle, nullptr);
    const std::pair<const char*, ui::Size> sizes[] = {
        {"arrow_right", {16, 16}}, {"zoom_button", {24, 24}}, {"plus", {12, 12}},           {"red_swatch", {10, 8}},
        {"tone_bar", {64, 6}},     {"ok_label", {60, 20}},    {"fixture_icon", {128, 128}},
    };
    for (const auto& [name, size] : sizes) {
        auto image = ui::imageNamed(*bundle, name);
        ASSERT_TRUE(image->isValid()) << name;
        EXPECT_EQ(image->size(), size) << name;
        EXPECT_EQ(image->bestRepresentation()->samplesPerPixel(), 4) << name;
    }
    // A name without a picture is expected to give an image that is not valid, not a null pointer.
    EXPECT_FALSE(ui::imageNamed(*bundle, "not_in_the_manifest")->isValid());

    // The .tiff and .tif pictures are RGBA with LZW.
    const auto path = ui::pathForImageResource(*bundle, "zoom_button");
    // A name ending in ".tiff" would not pass, so this also shows that the short extension is
    // found.
    ASSERT_TRUE(path && path->ends_with(".tif"));
    // Silences libtiff's warnings for the whole process, not just for this file.
    TIFFSetWarningHandler(nullptr);
    TIFF* t = TIFFOpen(path->c_str(), "r");
    ASSERT_NE(t, nullptr);
    std::uint16_t compression = 0, spp = 0;
    TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFClose(t);
    EXPECT_EQ(compression, COMPRESSION_LZW);
    EXPECT_EQ(spp, 4);

    // The recipes drew what they say.
    auto picture = [&](const char* name) { return ui::imageNamed(*bundle, name)->representations().front(); };
    auto swatch = picture("red_swatch");
    // The pixel at 5, 4 of the 10 × 8 picture lies well inside the one-pixel frame, so it shows
    // the bare colour.
    EXPECT_EQ(std::vector<std::uint8_t>(pixelAt(*swatch, 5, 4), pixelAt(*swatch, 5, 4) + 4),
              (std::vector<std::uint8_t>{255, 0, 0, 255}));
    auto bar = picture("tone_bar");
    // The ends are exact because the gradient divides by n - 1: pixel 0 has the first colour and
    // pixel 63 the second.
    EXPECT_EQ(pixelAt(*bar, 0, 3)[0], 0);
    EXPECT_EQ(pixelAt(*bar, 63, 3)[0], 255);
    // Pixel 32 of 64 is 32 / 63 of the way, about 129.5 of 255.
    EXPECT_NEAR(pixelAt(*bar, 32, 3)[0], 130, 3);
    auto zoom = picture("zoom_button");
    auto pressed = picture("zoom_button_pressed");
    int inked = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            if (pixelAt(*zoom, x, y)[3] == 0) continue;
            ++inked;
            // The same integer arithmetic as in applyTints, so the match is exact: 200 gives 140
            // and 255 gives 178.
            EXPECT_EQ(pixelAt(*pressed, x, y)[2], pixelAt(*zoom, x, y)[2] * 7 / 10);
        }
    }
    // With a blank picture the loop would compare nothing and still pass; this makes sure there
    // was ink.
    EXPECT_GT(inked, 40);
    auto plus = picture("plus");
    // The pixel lies where the two bars cross; integer halving turns an opaque 255 into 127.
    EXPECT_EQ(pixelAt(*plus, 6, 6)[3], 127);  // disabled: half the ink
    auto label = picture("ok_label");
    int dark = 0;
    // Starts two pixels in on every side, so that the dark frame is not counted as text.
    for (int y = 2; y < 18; ++y) {
        for (int x = 2; x < 58; ++x) dark += pixelAt(*label, x, y)[0] < 100;
    }
    EXPECT_GT(dark, 10);  // the text

    // The .icns has its three entries, and is the bundle's icon.
    auto icon = ui::imageNamed(*bundle, "fixture_icon");
    ASSERT_EQ(icon->representations().size(), 3u);
    EXPECT_EQ(icon->representations()[1]->pixelsWide(), 32);
    EXPECT_EQ(ui::iconForFile(QL_PICTURE_FIXTURE)->size(), (ui::Size{128, 128}));
    // The size alone does not tell where the icon came from, so its picture must also differ from
    // the generic one.
    EXPECT_NE(ui::iconForFile(QL_PICTURE_FIXTURE)->bestRepresentation(),
              ui::genericApplicationIcon()->bestRepresentation());
}

}  // namespace
