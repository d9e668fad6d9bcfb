// The scan-result window's strip and its page files: widths and scrolling by page count, numbers,
// the erase rules, missing and unreadable files, and the reductions that are all it keeps.
#include "ui/module/scantime/endwindows/scan_result_dialog.h"

#include <unistd.h>

#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/scantime/endwindows/scan_result_thumbnail.h"
#include "ui/module/scantime/endwindows/testing/end_window_fixture.h"
#include "ui/module/scantime/endwindows/testing/page_file.h"

namespace {

using namespace endwin::testing;

// Adds to the fixture a way to open the dialog and to make page files. A test holds the dialog in
// a local pointer, so its own reference goes before the fixture stops observing the posts.
class uim_scanresult : public EndWindowTest {
protected:
    // Takes the dialog through the order every test here relies on: module object first, then
    // create, then show on a parent window. Showing it is what the first test counts as one status
    // post.
    std::shared_ptr<ZEZ1800_ScanResultDialog> shown() {
        auto d = std::make_shared<ZEZ1800_ScanResultDialog>();
        d->setUIMObject(&module);
        d->createDialog();
        d->showDialog(parentWindow());
        return d;
    }
    // The scratch folder is shared by all tests of the process, so a name used twice overwrites
    // the earlier file. The default 40 x 60 fits within 100 x 100 and is kept at its own size.
    std::string page(const std::string& name, int w = 40, int h = 60) {
        const std::string path = (scratch() / name).string();
        writePageFile(path, w, h);
        return path;
    }
    // Only its address matters: it serves as the module object handed to the dialog, and its value
    // is never read here.
    int module = 0;
};

TEST_F(uim_scanresult, TheStripGrowsByPageAndKeepsTheNewestInView) {
    auto d = shown();
    EXPECT_EQ(count(endwin::kSetResultShowStatusPost), 1);
    struct Row {
        int pages;
        // Each page takes 120 points, less 6 in total up to four pages and less 3 from five on: 4
        // * 120 - 6 = 474, but 5 * 120 - 3 = 597.
        double width;
        bool atEnd;
    } rows[] = {{1, 114, false}, {2, 234, false}, {3, 354, false}, {4, 474, false}, {5, 597, true}, {6, 717, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.pages) + " pages");
        // The same path is written and added again each time, so a repeated path must still give a
        // new thumbnail.
        d->addImage(page("strip.tif"), 0);
        ASSERT_EQ(d->thumbnails().size(), static_cast<std::size_t>(r.pages));
        EXPECT_EQ(d->documentView()->frame().size.width, r.width);
        const ui::Rect visible = d->scrollView()->documentVisibleRect();
        if (r.atEnd) {
            EXPECT_EQ(visible.maxX(), r.width) << "scrolled to the right end";
        } else {
            EXPECT_EQ(visible.minX(), 0) << "the start in view";
        }
        const auto& newest = *d->thumbnails().back();
        // The frames step by 120 from x = 4, so page 5 starts at 484. The picture sits 5 points in
        // and is 100 wide, so that of page 1 spans 9 to 109, inside the 114 wide strip.
        EXPECT_EQ(newest.frame(), ui::Rect(120.0 * r.pages - 116, 25, 120, 130));
        EXPECT_EQ(newest.textField()->stringValue(), std::to_string(r.pages));
        EXPECT_EQ(newest.imageView()->frame(), ui::Rect(5, 25, 100, 100));
    }
    EXPECT_EQ(d->thumbnails().front()->textField()->stringValue(), "1");
    d->closeDialog();
    EXPECT_EQ(count(endwin::kSetResultCloseStatusPost), 1);
    d->closeDialog();
    EXPECT_EQ(count(endwin::kSetResultCloseStatusPost), 1) << "only a visible window reports its close";
}

// Runs each kind of path through addImage and checks three separate results: whether a thumbnail
// came, whether it has a picture, and whether the path is still there.
TEST_F(uim_scanresult, PageFilesAreErasedOnlyWhenAskedAndRegular) {
    auto d = shown();
    const std::string target = page("target.tif");
    const std::string link = (scratch() / "link.tif").string();
    // create_symlink throws when the name exists, which it does if the test is repeated in one
    // process; create_directories accepts an existing folder.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(target, link);
    std::filesystem::create_directories(scratch() / "folder.tif");
    const std::string garbage = (scratch() / "garbage.tif").string();
    // Starts like a little-endian TIFF but holds no page, so it passes as a regular file and then
    // gives no picture.
    writeFile(garbage, "II*\0 this is no picture");
    struct Row {
        const char* what;
        std::string path;
        // Only the value 1 erases; the row with 2 shows that other nonzero values leave the file
        // alone.
        std::int32_t erase;
        std::size_t added;  // thumbnails added
        bool withPicture;
        bool kept;  // the path still names something afterwards
    } rows[] = {
        {"a page, erase 1", page("a.tif"), 1, 1, true, false},
        {"a page, erase 0", page("b.tif"), 0, 1, true, true},
        {"a page, erase 2", page("c.tif"), 2, 1, true, true},
        {"a link to a page, erase 1", link, 1, 1, true, true},
        {"a folder, erase 1", (scratch() / "folder.tif").string(), 1, 0, false, true},
        {"nothing there", (scratch() / "missing.tif").string(), 1, 0, false, false},
        {"no picture, erase 1", garbage, 1, 1, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::size_t before = d->thumbnails().size();
        d->addImage(r.path, r.erase);
        // Has to stop the test on a mismatch, since back() below is valid only if the thumbnail
        // was added.
        ASSERT_EQ(d->thumbnails().size(), before + r.added);
        // Where nothing was added, the last thumbnail belongs to an earlier row and says nothing
        // about this one.
        if (r.added) {
            const auto& picture = d->thumbnails().back()->imageView()->image();
            EXPECT_EQ(picture && picture->isValid(), r.withPicture);
        }
        std::error_code ec;
        // symlink_status looks at the link itself, so a link counts as kept whatever became of its
        // target.
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(r.path, ec)), r.kept);
    }
    EXPECT_TRUE(std::filesystem::exists(target)) << "the link's target stays";
}

// Checks reducedRep by itself first, then the same reduction through a page file and the dialog.
TEST_F(uim_scanresult, OnlyTheReductionsAreKept) {
    struct Row {
        // 1000 x 5 scales by 0.1 to a height of 0.5, which rounds to 1; 101 x 100 scales to 99.01,
        // so 99. 50 x 80 fits already and keeps its size.
        int w, h, rw, rh;
    } rows[] = {{400, 300, 100, 75}, {50, 80, 50, 80},     {1000, 5, 100, 1},
                {5, 1000, 1, 100},   {100, 100, 100, 100}, {101, 100, 100, 99}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.w) + " x " + std::to_string(r.h));
        auto rep = std::make_shared<ui::BitmapImageRep>(r.w, r.h, 8, 3, false);
        const auto small = endwin::reducedRep(rep);
        ASSERT_TRUE(small);
        EXPECT_EQ(small->pixelsWide(), r.rw);
        EXPECT_EQ(small->pixelsHigh(), r.rh);
    }
    // A page's thumbnail holds only its reduction, averaged: left half black, right half white.
    auto d = shown();
    ui::BitmapImageRep halves(400, 300, 8, 3, false);
    // The index takes the rows as packed, 1200 bytes each. Every thumbnail pixel averages 4 x 4
    // page pixels, so the edge at column 200 falls between cells 49 and 50 and no cell mixes black
    // and white.
    for (int y = 0; y < 300; ++y)
        for (int x = 200; x < 400; ++x)
            for (int c = 0; c < 3; ++c) halves.bitmapData()[(y * 400 + x) * 3 + c] = 255;
    const auto bytes = ui::encodeTIFF(halves);
    writeFile(scratch() / "halves.tif", std::string(bytes.begin(), bytes.end()));
    d->addImage((scratch() / "halves.tif").string(), 0);
    const auto& picture = d->thumbnails().back()->imageView()->image();
    ASSERT_TRUE(picture && picture->isValid());
    // A second representation would mean that the full-size page is still held.
    ASSERT_EQ(picture->representations().size(), 1u);
    const ui::BitmapImageRep& kept = *picture->bestRepresentation();
    EXPECT_EQ(kept.pixelsWide(), 100);
    EXPECT_EQ(kept.pixelsHigh(), 75);
    // Thumbnail row 30 covers page rows 120 to 123; its pixel 10 covers columns 40 to 43, and
    // pixel 90 columns 360 to 363.
    const std::uint8_t* row = static_cast<const ui::BitmapImageRep&>(kept).bitmapData() + 30 * kept.bytesPerRow();
    EXPECT_EQ(row[10 * 3], 0);
    EXPECT_EQ(row[90 * 3], 255);
    // 16-bit gray and alpha pages keep their kind in 8 bits.
    auto gray16 = std::make_shared<ui::BitmapImageRep>(300, 200, 16, 2, true);
    // Every sample becomes 0x8080, so the average of the high bytes must be exactly 0x80.
    std::fill(gray16->bitmapData(), gray16->bitmapData() + gray16->byteCount(), 0x80);
    const auto g = endwin::reducedRep(gray16);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->bitsPerSample(), 8);
    EXPECT_EQ(g->samplesPerPixel(), 2);
    EXPECT_TRUE(g->hasAlpha());
    EXPECT_EQ(static_cast<const ui::BitmapImageRep&>(*g).bitmapData()[0], 0x80);
    EXPECT_FALSE(endwin::reducedRep(nullptr));
}

TEST_F(uim_scanresult, GoldenOfFivePages) {
    auto d = shown();
    d->setEnableCloseButton(true);
    // The shapes run from 60 x 160 to 220 x 80, all with a side over 100, so each is reduced, to
    // 38 x 100 for the first and 100 x 36 for the last. Five pages is also the first count that
    // scrolls the strip.
    for (int i = 0; i < 5; ++i) d->addImage(page("golden" + std::to_string(i) + ".tif", 60 + 40 * i, 160 - 20 * i), 0);
    EXPECT_TRUE(matches(d->window(), "scan_result_five_pages"));
}

}  // namespace
