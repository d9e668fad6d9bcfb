// The result checks on records built from geometry in mm, over generated previews, and the bundle
// as its loaders see it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "devices/lld/testing/plugin_conformance.h"
#include "filters/crop_geometry/mc2plus/mc2p_core.h"
#include "filters/crop_geometry/mc2plus/testing/mc_records.h"

namespace {

using mc_records::box;
using mc_records::crop;
using mc_records::px;
using mc_records::result;

// A lid-white preview of the platen (216 x 297 mm) on which dark rectangles can be drawn.
struct Preview {
    MC_IMAGE_INFO info{};
    std::vector<std::uint8_t> pixels;

    Preview(int dpi, int bpp) {
        info = {px(216, dpi), px(297, dpi), dpi, dpi, 0, bpp, 0, 0};
        // Rows are packed without padding, so the row stride is width times whole bytes per pixel;
        // max keeps at least one byte for depths under 8 bits.
        info.lineBytes = info.width * std::max(1, bpp / 8);
        pixels.assign(static_cast<std::size_t>(info.lineBytes) * info.height, 250);
    }
    // Corners are in mm, with the right and bottom edges exclusive. Nothing is clipped, so a
    // rectangle must lie inside the 216 x 297 mm platen or the memset runs off the row or the
    // buffer. Each byte of a pixel gets the same level, which makes the patch grey at 24 and 48
    // bits.
    void dark(double x0, double y0, double x1, double y1, std::uint8_t level = 40) {
        const int dpi = info.resolution_x, bytes = info.bitsPerPixel / 8;
        for (int y = px(y0, dpi); y < px(y1, dpi); ++y)
            std::memset(&pixels[static_cast<std::size_t>(y) * info.lineBytes + px(x0, dpi) * bytes], level,
                        static_cast<std::size_t>((px(x1, dpi) - px(x0, dpi)) * bytes));
    }
    // The count the check leaves.
    int check(MC_SEARCH_RESULT r) const {
        // The thresholds must be set before a search. The record was taken by value, so a caller
        // can check the same one repeatedly.
        mc2p::initialize();
        mc2p::searchOnImage(info, pixels.data(), r);
        return r.count;
    }
};

TEST(MC2PlusChecks, CasesDecideOneDocumentOrKeep) {
    const Preview lid(75, 24);
    // box takes its edges while crop takes origin and size: this one is 206 x 286 mm, 6 mm more
    // each way than the 200 x 280 crop laid in it.
    const MCINFO page = box(5, 5, 211, 291, 75);
    struct Case {
        const char* name;
        MC_SEARCH_RESULT r;
        // Entry 0 is the overall box and counts too: two crops left alone give 3, and 1 means they
        // were merged into one document.
        int count;
    } cases[] = {
        {"a single entry",
         [] {
             // One crop would make the count 2; setting it to 1 leaves the overall box as the only
             // counted entry, so there is nothing to merge.
             MC_SEARCH_RESULT r = result({crop(20, 20, 50, 50, 0, 75)});
             r.count = 1;
             return r;
         }(),
         1},
        {"a page at 0.5 degrees, its box 6 mm larger", result({crop(8, 8, 200, 280, 0.5, 75)}, &page), 1},
        {"a page at 3 degrees: the later checks keep it", result({crop(8, 8, 200, 280, 3, 75)}, &page), 2},
        {"a disc with flag 1 beside a long strip",
         result({crop(20, 20, 120, 120, 0, 75, 1), crop(160, 20, 40, 120, 0, 75)}), 3},
        {"the same with flag 0: the strip decides",
         result({crop(20, 20, 120, 120, 0, 75), crop(160, 20, 40, 120, 0, 75)}), 1},
        {"three equal crops 2 degrees apart",
         result({crop(20, 20, 60, 85, 0, 75), crop(110, 20, 60, 85, 2, 75), crop(20, 150, 60, 85, 4, 75)}), 4},
        {"two equal parallel crops 3 mm apart", result({crop(40, 40, 60, 85, 0, 75), crop(103, 40, 60, 85, 0, 75)}), 1},
        {"a strip of 40 x 120 mm", result({crop(50, 50, 40, 120, 0, 75)}), 1},
        {"two different crops 10 mm apart", result({crop(20, 20, 60, 80, 0, 75), crop(90, 20, 70, 100, 0, 75)}), 3},
        {"content beyond the crops",
         [] {
             // The crops end at x = 160 mm and this box at 200. The same two crops without it are
             // kept in the case before.
             const MCINFO wide = box(20, 20, 200, 120, 75);
             return result({crop(20, 20, 60, 80, 0, 75), crop(90, 20, 70, 100, 0, 75)}, &wide);
         }(),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lid.check(c.r), c.count);
    }
    // Nearness is measured on the image's own scale: crops found at 75 dpi on a 300-dpi preview.
    const Preview fine(300, 24);
    EXPECT_EQ(fine.check(result({crop(20, 20, 60, 80, 0, 75), crop(83, 20, 70, 100, 0, 75)})), 1);
    // At 300 dpi the 3 mm between x = 80 and x = 83 is about 35 pixels and joins the crops; the 10
    // mm of the next line, about 118 pixels, keeps them apart.
    EXPECT_EQ(fine.check(result({crop(20, 20, 60, 80, 0, 300), crop(83, 20, 70, 100, 0, 300)})), 1);
    EXPECT_EQ(fine.check(result({crop(20, 20, 60, 80, 0, 300), crop(90, 20, 70, 100, 0, 300)})), 3);
}

TEST(MC2PlusChecks, OneDocumentKeepsTheOverallBoxAndTheCorners) {
    const Preview lid(75, 24);
    // The strip that merges in the table above. Its left edge is at about 148 pixels, so a zero in
    // min.x afterwards was written by the merge.
    const MC_SEARCH_RESULT before = result({crop(50, 50, 40, 120, 0, 75)});
    MC_SEARCH_RESULT r = before;
    mc2p::initialize();
    mc2p::searchOnImage(lid.info, lid.pixels.data(), r);
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(std::memcmp(&r.entry[0], &before.entry[0], sizeof(MCINFO)), 0);
    EXPECT_EQ(r.entry[1].min.x, 0);
    EXPECT_EQ(r.entry[1].max.y, 0);
    // A merge clears box fields of entry 1 but leaves its corner points, so the old crop's corners
    // can still be read although the count no longer covers it.
    EXPECT_EQ(std::memcmp(r.entry[1].p, before.entry[1].p, sizeof r.entry[1].p), 0);
}

TEST(MC2PlusChecks, TheHistogramsFindContentBetweenTheCrops) {
    // Two dark photos of different sizes, apart; the overall box holds them only.
    auto photos = [](Preview& p) {
        // The same areas as the two crops of the record below, given as corners: 20 + 60 = 80 and
        // 20 + 80 = 100 for the first.
        p.dark(20, 20, 80, 100);
        p.dark(120, 150, 190, 250);
    };
    const MCINFO all = box(20, 20, 190, 250, 75);
    const MC_SEARCH_RESULT r = result({crop(20, 20, 60, 80, 0, 75), crop(120, 150, 70, 100, 0, 75)}, &all);
    for (int bpp : {8, 16, 24, 48}) {
        SCOPED_TRACE(bpp);
        // A fresh preview for each depth, because the patch drawn at the end of a pass would
        // otherwise carry over.
        Preview p(75, bpp);
        photos(p);
        // Grey previews fill the first and third channels' bin 0 with the gaps between the crops.
        EXPECT_EQ(p.check(r), bpp >= 24 ? 3 : 1) << "the crops hold all there is";
        // Inside the overall box but in neither crop: the first ends at x = 80 and the second
        // starts at y = 150. At 24 and 48 bits this turns the answer from 3 to 1.
        p.dark(100, 40, 180, 120);  // printed text beside the pictures
        EXPECT_EQ(p.check(r), 1);
    }
    Preview deep(75, 32);
    photos(deep);
    EXPECT_EQ(deep.check(r), 1) << "a depth the histograms do not read";
}

TEST(MC2PlusChecks, UnusableRecordsStayAsTheyAre) {
    const Preview lid(75, 24);
    // Compares the whole record, since a merge also rewrites fields inside the entries.
    auto unchanged = [&](const MC_SEARCH_RESULT& before) {
        MC_SEARCH_RESULT r = before;
        mc2p::initialize();
        mc2p::searchOnImage(lid.info, lid.pixels.data(), r);
        return std::memcmp(&r, &before, sizeof r) == 0;
    };
    MC_SEARCH_RESULT r = result({crop(50, 50, 40, 120, 0, 75)});
    // With its resolution intact this strip merges, so an untouched record here is due to the
    // zero.
    r.entry[1].resolution = 0;
    EXPECT_TRUE(unchanged(r)) << "resolution 0";
    // One zero-sided crop is enough to leave the whole record alone, the good strip included.
    r = result({crop(50, 50, 40, 120, 0, 75), crop(150, 50, 0, 0, 0, 75)});
    EXPECT_TRUE(unchanged(r)) << "a zero-sided crop";
    r = result({crop(50, 50, 40, 120, 0, 75)});
    r.entry[1].max.y = r.entry[1].min.y;
    EXPECT_TRUE(unchanged(r)) << "a box of no height";

    // A count past the record reads 16 entries only (ASan); garbage in them decides nothing unsafe.
    MC_SEARCH_RESULT many = result({crop(20, 20, 60, 80, 0, 75), crop(120, 150, 70, 100, 0, 75)});
    for (int i = 3; i < kMCSearchResultEntries; ++i) many.entry[i] = crop(10.0 * i, 10, 5, 7, i, 75);
    many.count = 200;
    MC_SEARCH_RESULT out = many;
    // initialize() already ran in the lambda above and its thresholds are process-wide. A kept
    // record retains its count of 200; it is not cut down to the entries read.
    mc2p::searchOnImage(lid.info, lid.pixels.data(), out);
    EXPECT_TRUE(out.count == 200 || out.count == 1);

    // An overall box far past the image is clipped for its histogram.
    const MCINFO huge = box(-500, -500, 190, 250, 75);
    // The box starts about 1476 pixels left of and above the image, where unclipped indexing would
    // fall before the pixel buffer. The lid is blank, and both crops are kept.
    out = result({crop(20, 20, 60, 80, 0, 75), crop(120, 150, 70, 100, 0, 75)}, &huge);
    EXPECT_EQ(lid.check(out), 3);
}

TEST(MC2PlusBundle, Conforms) {
    // Checks the built bundle rather than the linked core; the interface and slot count must match
    // the entry the plug-in lists in kEntries.
    plugin_conformance::Check((std::string(QL_BUNDLE_DIR) + "/mc2plus_filter.plugin"),
                              {{std::string(kMC2PInterfaceID), kMC2PFunctionTableSlots}});
}

}  // namespace
