// The multi-crop steps on generated previews: a white lid with photos, discs, rings and pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>

#include "filters/common/tag_records.h"
#include "filters/crop_geometry/multicrop/mc_core.h"
#include "filters/crop_geometry/multicrop/tools/mc_param_source.h"
#include "platform/cf/plist.h"
#include "platform/plugin/plugin_object.h"
#include "sim/scene/scene.h"

namespace {

using tag_records::TagRecord;

// Type 1 record, an integer with denominator 1; R below makes type 3, a fraction, so R(771, 12,
// 10) is read as 1.2.
TagRecord I(std::uint16_t tag, std::uint32_t v) { return {tag, 1, v, 1}; }
TagRecord R(std::uint16_t tag, std::uint32_t num, std::uint32_t den) { return {tag, 3, num, den}; }

// A set that finds photos on the white lid at a working resolution of 75.
std::vector<TagRecord> goodSet() {
    // The order matters to the parameter tests, which remove a record by its position. Tag 770 is
    // given as 30 under type 5 and is read back as 88: 30 mm at 75 dpi is 88.58 pixels, cut to
    // whole pixels.
    return {I(65535, 1), I(1, 75),       I(2, 0),        I(257, 3000),    I(258, 1000),   I(259, 50000), I(260, 8000),
            I(263, 2),   I(264, 2),      I(265, 2),      I(266, 2),       I(262, 3),      I(514, 2),     I(515, 20),
            I(516, 100), I(513, 3),      I(769, 90),     {770, 5, 30, 1}, R(771, 12, 10), R(772, 5, 10), I(773, 0),
            I(774, 0),   I(775, 0),      I(776, 0),      I(777, 0),       I(778, 0),      I(779, 0),     I(780, 0),
            I(1025, 2),  I(1026, 99999), I(1027, 99999), I(1028, 99999),  I(1029, 99999), I(1030, 0),    I(1031, 0),
            I(1032, 0),  I(1033, 0),     R(1040, 10, 1)};
}

// Writes the same set four times, so each of the four resolutions gets equal parameters; the count
// passed on is that of one set, not of the whole list.
std::vector<std::uint8_t> fileOf(const std::vector<TagRecord>& set) {
    std::vector<TagRecord> all;
    for (int k = 0; k < 4; ++k) all.insert(all.end(), set.begin(), set.end());
    return tag_records::write(all, static_cast<std::uint32_t>(set.size()));
}

// The parameter store is global and outlives a test, so tests load a known set first instead of
// relying on what ran before.
void loadGood() { mc::initialize(fileOf(goodSet()).data()); }

// An image in memory with its description.
struct Preview {
    // Only the description is handed over with the pixels, so a test can falsify it without
    // touching the bytes.
    MC_IMAGE_INFO info{};
    std::vector<std::uint8_t> bytes;
};

// Builds a white image. A ydpi of 0 means the same resolution on both axes.
Preview lid(int dpi, double wIn, double hIn, int bpp, int ydpi = 0) {
    Preview p;
    p.info.width = int(wIn * dpi);
    p.info.height = int(hIn * (ydpi ? ydpi : dpi));
    p.info.resolution_x = dpi;
    p.info.resolution_y = ydpi ? ydpi : dpi;
    p.info.bitsPerPixel = bpp;
    // Four spare bytes per row make lineBytes differ from width times pixel size, so code that
    // ignores lineBytes would read shifted rows. The max keeps a buffer even for an unsupported
    // depth.
    p.info.lineBytes = p.info.width * std::max(1, mc::pixelBytes(bpp)) + 4;
    p.bytes.assign(std::size_t(p.info.lineBytes) * p.info.height, 0xFF);
    return p;
}

// Writes one grey level from 0 to 255 into each channel of a pixel; x and y must lie inside the
// image, as nothing is checked here.
void put(Preview& p, int x, int y, int level) {
    const int pb = mc::pixelBytes(p.info.bitsPerPixel);
    std::uint8_t* q = p.bytes.data() + std::size_t(y) * p.info.lineBytes + std::size_t(x) * pb;
    for (int i = 0; i < pb; i += (pb == 2 || pb == 6) ? 2 : 1) {
        if (pb == 2 || pb == 6) {
            // Multiplying by 257 spreads 8 bits over 16: 255 becomes 65535 and 0 stays 0.
            const std::uint16_t v = static_cast<std::uint16_t>(level * 257);
            std::memcpy(q + i, &v, 2);
        } else {
            q[i] = static_cast<std::uint8_t>(level);
        }
    }
}

// The photo's drawn level at a point of its own (upright) frame.
int photoLevel(double u, double v) { return 60 + int(u * 0.05 + v * 0.03); }

// A photo of w x h inches with its top-left corner at (x, y) inches, turned by deg clockwise.
void photo(Preview& p, double x, double y, double w, double h, double deg = 0) {
    // Horizontal and vertical resolution are kept apart, so a photo has the right size in inches
    // on a preview whose axes differ.
    const double sx = p.info.resolution_x, sy = p.info.resolution_y, a = deg * std::numbers::pi / 180;
    const double c = std::cos(a), s = std::sin(a);
    for (int py = 0; py < p.info.height; ++py)
        for (int px = 0; px < p.info.width; ++px) {
            const double dx = px + 0.5 - x * sx, dy = py + 0.5 - y * sy;
            // Turns the pixel's centre back into the photo's upright frame: u runs along the top
            // edge and v down the left edge. Testing each image pixel this way leaves no holes, as
            // drawing the turned photo forwards could.
            const double u = dx * c + dy * s, v = -dx * s + dy * c;
            if (u >= 0 && v >= 0 && u < w * sx && v < h * sy) put(p, px, py, photoLevel(u, v));
        }
}

// An inner radius above 0 makes a ring. Both axes use resolution_x, so the shape is round only on
// previews with equal resolutions.
void disc(Preview& p, double cx, double cy, double r, double inner = 0) {
    const double d = p.info.resolution_x;
    for (int py = 0; py < p.info.height; ++py)
        for (int px = 0; px < p.info.width; ++px) {
            const double e = std::hypot(px - cx * d, py - cy * d);
            if (e < r * d && e >= inner * d) put(p, px, py, 70);
        }
}

// When no set fits the resolution, search isn't called at all, so the result record keeps what the
// caller put there.
std::uint32_t searchOn(const Preview& p, MC_SEARCH_RESULT* r) {
    if (!mc::selectSet(p.info.resolution_x)) return 2;
    return mc::search(p.info, p.bytes.data(), r);
}

// ---- parameters ----

TEST(MultiCropParameters, RecordsConvertByTypeAndFirstDuplicateCounts) {
    std::vector<TagRecord> set = goodSet();
    set.insert(set.begin(), I(257, 1234));  // the first of two counts
    set.push_back({259, 3, 7, 2});          // type 3 under an integer tag: refused
    // After the insertion at the front, position 6 holds the good record for tag 259, leaving the
    // refused one as the only record with that tag.
    set.erase(set.begin() + 6);             // (the good 259 record)
    // The good file goes in first so that a refused record shows up as the earlier value: t259
    // must still read 50000 after the second load.
    mc::initialize(fileOf(goodSet()).data());
    mc::initialize(fileOf(set).data());
    const mc::MC_PARAMETER& p = mc::store().sets[0];
    // 30 mm * 75 / 25.4 = 88.58, cut to 88.
    EXPECT_EQ(p.t770, 88);
    EXPECT_EQ(p.t257, 1234);
    EXPECT_EQ(p.t259, 50000);
    EXPECT_DOUBLE_EQ(p.t771, 1.2);
    EXPECT_EQ(mc::store().sets[3].t1, 75);
}

TEST(MultiCropParameters, BadFilesLeaveEverySetUnchanged) {
    loadGood();
    const mc::ParameterStore before = mc::store();
    std::vector<std::uint8_t> good = fileOf(goodSet());
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
    };
    std::vector<Case> cases;
    {
        std::vector<TagRecord> changed = goodSet();
        // Each value is shifted by one, so even a partly applied bad file would make the
        // comparison below fail.
        for (TagRecord& r : changed) r.value = r.value + 1;
        cases.push_back({"count 0", tag_records::write(changed, 0)});
        std::vector<std::uint8_t> f = fileOf(changed);
        tag_records::writeU32(f.data() + 12, 1000);  // N beyond the size field
        cases.push_back({"oversized N", f});
        f = fileOf(changed);
        // Drops the last 12 bytes and corrects the size field, so the record count is the only
        // thing that still promises more data than there is.
        f.resize(f.size() - 12);
        tag_records::writeU32(f.data() + 8, std::uint32_t(f.size()));  // truncated, size field honest
        cases.push_back({"truncated", f});
    }
    for (const Case& c : cases) {
        // A copy exactly as long as the file, so a read past it shows under ASan.
        auto* exact = static_cast<std::uint8_t*>(std::malloc(c.file.size()));
        std::memcpy(exact, c.file.data(), c.file.size());
        // initialize answers 0 for a refused file too, so the return value can't reveal the
        // refusal; only the comparison of the sets does.
        EXPECT_EQ(mc::initialize(exact), 0u) << c.name;
        std::free(exact);
        EXPECT_EQ(std::memcmp(&before.sets, &mc::store().sets, sizeof before.sets), 0) << c.name;
    }
}

// The two changed tags cover a converted length and a plain fraction. Both keep the values from
// the good file loaded before.
TEST(MultiCropParameters, DenominatorZeroIsRefused) {
    loadGood();
    std::vector<TagRecord> set = goodSet();
    for (TagRecord& r : set)
        if (r.tag == 770 || r.tag == 771) r.denominator = 0;
    mc::initialize(fileOf(set).data());
    EXPECT_EQ(mc::store().sets[0].t770, 88);
    EXPECT_DOUBLE_EQ(mc::store().sets[0].t771, 1.2);
}

TEST(MultiCropParameters, OtherResolutionAnswers2WithResultUntouched) {
    loadGood();
    Preview p = lid(200, 2, 2, 24);
    MC_SEARCH_RESULT r;
    // A pattern that a search would overwrite: a count of 0xABAB proves that nothing was written.
    std::memset(&r, 0xAB, sizeof r);
    EXPECT_EQ(searchOn(p, &r), 2u);
    EXPECT_EQ(r.count, 0xABAB);
}

// ---- working image and mask ----

TEST(MultiCropWorkImage, LuminanceChromaAndBlocks) {
    loadGood();
    mc::selectSet(75);
    Preview p = lid(75, 1, 1, 24);
    // One red pixel on white. Its luminance is 3 * 65535 / 10 = 19660 and its chroma the full
    // 65535, while its white neighbour has full luminance and no chroma.
    p.bytes[0] = 255, p.bytes[1] = 0, p.bytes[2] = 0;  // red at (0, 0)
    mc::WorkImage w;
    ASSERT_TRUE(mc::makeWorkImage(mc::store().active, p.info, p.bytes.data(), &w));
    EXPECT_EQ(w.at(0, 0).c[1], 19660);
    EXPECT_EQ(w.at(0, 0).c[2], 65535);
    EXPECT_EQ(w.at(1, 0).c[1], 65535);
    EXPECT_EQ(w.at(1, 0).c[2], 0);

    // 600 dpi 8-bit: 8 x 8 blocks averaged before the table.
    Preview g = lid(600, 1, 1, 8);
    // A checkerboard of 0 and 200 averages to 100, which the table turns into about 8,360.
    // Converting before averaging would give about 19,200, so the expected value fixes the order
    // of the two steps.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) put(g, x, y, (x + y) % 2 ? 200 : 0);
    mc::selectSet(600);
    ASSERT_TRUE(mc::makeWorkImage(mc::store().active, g.info, g.bytes.data(), &w));
    EXPECT_EQ(w.width, 75);
    EXPECT_EQ(w.at(0, 0).c[1], static_cast<std::uint16_t>(std::trunc(65535 * std::pow(100 / 255.0, 2.2))));
}

TEST(MultiCropWorkImage, RefusesWhatWouldReadOutside) {
    loadGood();
    mc::selectSet(75);
    // A copy of the active set, so the margin changed further down doesn't reach the store.
    mc::MC_PARAMETER p = mc::store().active;
    mc::WorkImage w, m;
    Preview img = lid(75, 1, 1, 24);
    Preview low = img;
    // 50 / 75 is 0 in whole numbers, which makes the block height 0.
    low.info.resolution_y = 50;  // factor 0
    EXPECT_FALSE(mc::makeWorkImage(p, low.info, low.bytes.data(), &w));
    Preview shortRows = img;
    // One byte short of a full row is enough for a refusal.
    shortRows.info.lineBytes = shortRows.info.width * 3 - 1;
    EXPECT_FALSE(mc::makeWorkImage(p, shortRows.info, shortRows.bytes.data(), &w));
    Preview deep = img;
    deep.info.bitsPerPixel = 32;
    EXPECT_FALSE(mc::makeWorkImage(p, deep.info, deep.bytes.data(), &w));
    ASSERT_TRUE(mc::makeWorkImage(p, img.info, img.bytes.data(), &w));
    // The work image is valid by now, so the zero top margin alone must make makeMask refuse.
    p.t263 = 0;
    EXPECT_FALSE(mc::makeMask(p, w, &m));
}

// ---- labels ----

mc::Labels labelled(const std::vector<std::string>& rows) {
    // A dot is background and any other character foreground. The rows must be equally long, since
    // the width is taken from the first.
    std::vector<std::uint8_t> fg;
    for (const std::string& r : rows)
        for (char ch : r) fg.push_back(ch != '.');
    mc::Labels l;
    mc::Labeling(fg, int(rows[0].size()), int(rows.size()), &l);
    return l;
}

// The lone pixel at the top left is the first outline met and gets no label of its own. The square
// is therefore label 1, and count is 2 because it includes the background.
TEST(MultiCropLabels, FirstOutlineStaysBackground) {
    const mc::Labels l = labelled({"#.....", "......", "..##..", "..##..", "......"});
    EXPECT_EQ(l.at(0, 0), 0);
    EXPECT_EQ(l.at(2, 2), 1);
    EXPECT_EQ(l.at(3, 3), 1);
    EXPECT_EQ(l.count, 2);
}

// Two 10 by 10 squares side by side with gap free columns between them: a gap of 3 puts the second
// at columns 23 to 32. The width must hold 30 + gap columns.
std::vector<std::uint8_t> squares(int w, int h, int gap) {
    std::vector<std::uint8_t> fg(std::size_t(w) * h, 0);
    fg[0] = 1;  // the first outline, which stays background
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x) {
            fg[std::size_t(y) * w + x] = 1;
            fg[std::size_t(y) * w + x + 10 + gap] = 1;
        }
    return fg;
}

TEST(MultiCropLabels, ClosenessMergeByReach) {
    // With a reach of 2 from each side, 3 free columns are bridged and 6 are not, so the count
    // falls from 3 to 2 only for the first gap.
    for (const auto& [gap, expected] : {std::pair{3, 2}, std::pair{6, 3}}) {
        mc::Labels l;
        mc::Labeling(squares(50, 30, gap), 50, 30, &l);
        ASSERT_EQ(l.count, 3);
        mc::MaxFilter(&l, 2);
        EXPECT_EQ(l.count, expected) << "gap " << gap;
    }
}

TEST(MultiCropLabels, InclusionRingFillAndBorder) {
    // A page with a printed picture inside: one label.
    std::vector<std::string> page(30, std::string(40, '.'));
    // Uses up the first outline, so the frame and the block inside it both receive labels; with
    // the background that makes a count of 3.
    page[0][0] = '#';
    for (int y = 3; y < 27; ++y)
        for (int x = 3; x < 37; ++x)
            if (y == 3 || y == 26 || x == 3 || x == 36) page[y][x] = '#';
    for (int y = 10; y < 15; ++y)
        for (int x = 10; x < 20; ++x) page[y][x] = '#';
    mc::Labels l = labelled(page);
    ASSERT_EQ(l.count, 3);
    mc::LabelInclusion(&l, 2);
    EXPECT_EQ(l.count, 2);
    // The frame is a ring: the fills make its inside part of it.
    mc::LabelFill(&l);
    // The first two points lie in the frame's empty inside and must take its label; the third lies
    // outside the frame and must stay background.
    EXPECT_EQ(l.at(25, 20), 1);
    EXPECT_EQ(l.at(5, 5), 1);
    EXPECT_EQ(l.at(1, 1), 0);

    // Touching the border with a reach of 3: the outer three rows and columns go.
    std::vector<std::string> edge(20, std::string(20, '.'));
    edge[19][19] = '.';
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) edge[y][x] = '#';
    edge[15][15] = '#';  // the first outline would be at (0, 0); this keeps the block labelled
    mc::Labels b = labelled(edge);
    mc::MaxFilter(&b, 3);
    EXPECT_EQ(b.at(2, 5), 0);
    EXPECT_EQ(b.at(5, 2), 0);
}

// ---- search ----

struct Truth {
    // x and y place the top-left corner and w and h give the size, all in inches. The turn by deg
    // is clockwise about that corner.
    double x, y, w, h, deg;
};

// Compares in pixels at 75 dpi, the working resolution, whatever the preview's own resolution was.
// A photo at (1, 1) of 3 by 2 inches must give (75, 75), (300, 75), (300, 225) and (75, 225),
// within 2 pixels.
void expectCorners(const MCINFO& e, const Truth& t) {
    const double a = t.deg * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    const double W = t.w * 75, H = t.h * 75, X = t.x * 75, Y = t.y * 75;
    // Each corner is the first one plus the width along (c, s) and the height along (-s, c), in
    // the order top-left, top-right, bottom-right, bottom-left.
    const double px[4] = {X, X + W * c, X + W * c - H * s, X - H * s};
    const double py[4] = {Y, Y + W * s, Y + W * s + H * c, Y + H * c};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(e.p[i].x, px[i], 2.0) << "corner " << i;
        EXPECT_NEAR(e.p[i].y, py[i], 2.0) << "corner " << i;
    }
}

TEST(MultiCropSearch, PhotosOnTheLid) {
    loadGood();
    // Listed from top to bottom, because the checks below match entry i + 1 with photo i and crops
    // come out in the order of their top edges.
    const Truth photos[] = {{0.6, 0.5, 3.0, 2.0, 0}, {4.6, 1.0, 2.5, 1.8, 10}, {1.0, 3.6, 3.5, 2.4, 0}};
    for (int dpi : {75, 150, 300, 600}) {
        for (int bpp : {8, 16, 24, 48}) {
            if (dpi == 600 && bpp != 24) continue;  // the reduction pass is the same for each depth
            SCOPED_TRACE(testing::Message() << dpi << " dpi " << bpp << " bpp");
            Preview p = lid(dpi, 8, 7, bpp);
            for (const Truth& t : photos) photo(p, t.x, t.y, t.w, t.h, t.deg);
            MC_SEARCH_RESULT r{};
            ASSERT_EQ(searchOn(p, &r), 0u);
            // Three photos give a count of 4, since entry 0 holds the overall box and the crops
            // start at entry 1.
            ASSERT_EQ(r.count, 4);
            for (int i = 0; i < 3; ++i) expectCorners(r.entry[i + 1], photos[i]);
            EXPECT_EQ(r.entry[2].flag, 0u);
            EXPECT_EQ(r.entry[1].resolution, 75u);
        }
    }
}

TEST(MultiCropSearch, CaseTable) {
    loadGood();
    struct Case {
        const char* name;
        // Draws on a white preview of 7 by 7 inches; count again includes entry 0, so a platen
        // with nothing on it expects 1.
        std::function<void(Preview&)> draw;
        int dpi, ydpi, bpp;
        std::uint32_t code;
        int count;
    };
    const Case cases[] = {
        {"blank platen", [](Preview&) {}, 300, 0, 24, 0, 1},
        {"one photo, X 150 Y 300", [](Preview& p) { photo(p, 1, 1, 3, 2); }, 150, 300, 24, 0, 2},
        {"32 bpp", [](Preview&) {}, 75, 0, 32, 224, 0},
        {"a disc", [](Preview& p) { disc(p, 3, 3, 1.5); }, 75, 0, 24, 0, 2},
        {"a ring", [](Preview& p) { disc(p, 3, 3, 1.5, 1.2); }, 75, 0, 24, 0, 2},
        {"a page with a printed picture",
         [](Preview& p) {
             photo(p, 0.5, 0.5, 5, 6);
             for (int y = 150; y < 250; ++y)
                 for (int x = 150; x < 250; ++x) put(p, x, y, 255);
         },
         75, 0, 24, 0, 2},
    };
    for (const Case& c : cases) {
        // The 32-bit case gets a real 24-bit buffer and only its description is changed, so the
        // refusal with 224 rests on the stated depth alone.
        Preview p = lid(c.dpi, 7, 7, c.bpp == 32 ? 24 : c.bpp, c.ydpi);
        if (c.bpp == 32) p.info.bitsPerPixel = 32;
        c.draw(p);
        MC_SEARCH_RESULT r{};
        EXPECT_EQ(searchOn(p, &r), c.code) << c.name;
        EXPECT_EQ(r.count, c.count) << c.name;
        if (std::string(c.name) == "a disc") {
            // The flag is 1 for the round original, whereas the turned photo in the test above
            // gets 0.
            EXPECT_EQ(r.entry[1].flag, 1u);
        }
        // The reduction is 2 across and 4 down, yet the corners must come out on one 75 dpi grid.
        if (std::string(c.name) == "one photo, X 150 Y 300") expectCorners(r.entry[1], {1, 1, 3, 2, 0});
    }
}

// The set normally has 0.5 under tag 772 and the disc is then kept, as the case table shows.
// Raised to 2.0, the limit drops the disc and leaves entry 0 alone.
TEST(MultiCropSearch, DiscDroppedBelowTheLowerRatio) {
    std::vector<TagRecord> set = goodSet();
    for (TagRecord& r : set)
        if (r.tag == 772) r.value = 20, r.denominator = 10;  // 2.0: the disc's 1.41 is rejected
    mc::initialize(fileOf(set).data());
    Preview p = lid(75, 7, 7, 24);
    disc(p, 3, 3, 1.5);
    MC_SEARCH_RESULT r{};
    ASSERT_EQ(searchOn(p, &r), 0u);
    EXPECT_EQ(r.count, 1);
}

TEST(MultiCropSearch, DegenerateTagsRejectEveryCandidate) {
    std::vector<TagRecord> set = goodSet();
    for (TagRecord& r : set)
        if (r.tag == 769) r.value = 1;
    mc::initialize(fileOf(set).data());
    Preview p = lid(75, 7, 7, 24);
    photo(p, 1, 1, 3, 2);
    MC_SEARCH_RESULT r{};
    ASSERT_EQ(searchOn(p, &r), 0u);
    EXPECT_EQ(r.count, 1);
}

TEST(MultiCropSearch, NoLabelGivesTheWholeImage) {
    loadGood();
    Preview p = lid(75, 6, 5, 24);
    MC_SEARCH_RESULT r{};
    ASSERT_EQ(searchOn(p, &r), 0u);
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(r.entry[0].p[0].x, 0);
    EXPECT_EQ(r.entry[0].p[0].y, 0);
    // The far corner is the last pixel and not one past it: 6 * 75 - 1 = 449 and 5 * 75 - 1 = 374.
    EXPECT_EQ(r.entry[0].p[2].x, 449);
    EXPECT_EQ(r.entry[0].p[2].y, 374);
}

TEST(MultiCropSearch, OverlapRemovesTheLaterOfEqualFills) {
    MCINFO a{}, b{};
    // The first pair shares the area from x 50 to 100 and y 20 to 50; the third rectangle begins
    // 100 pixels to the right of the first one's edge. Which of two overlapping crops goes is
    // checked in the selection tests.
    const MC_POINT pa[4] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    const MC_POINT pb[4] = {{50, 20}, {150, 20}, {150, 70}, {50, 70}};
    std::copy(pa, pa + 4, a.p);
    std::copy(pb, pb + 4, b.p);
    EXPECT_TRUE(mc::collision(a, b));
    const MC_POINT pc[4] = {{200, 0}, {300, 0}, {300, 50}, {200, 50}};
    std::copy(pc, pc + 4, b.p);
    EXPECT_FALSE(mc::collision(a, b));
}

// Selection straight on a label image: rectangles of labels drawn in order.
struct Blob {
    std::uint16_t label;
    int x0, y0, x1, y1;  // inclusive
};

// Bypasses Labeling, so no pixel is lost to the first outline. count must be the highest label
// plus one, and a later blob overwrites an earlier one where they meet.
mc::Labels labelImage(int w, int h, std::uint16_t count, const std::vector<Blob>& blobs) {
    mc::Labels l;
    l.width = w;
    l.height = h;
    l.count = count;
    l.label.assign(std::size_t(w) * h, 0);
    for (const Blob& b : blobs)
        for (int y = b.y0; y <= b.y1; ++y)
            for (int x = b.x0; x <= b.x1; ++x) l.at(x, y) = b.label;
    return l;
}

// Lowers t770 from 88 to 30 in a copy, so that shapes of 40 pixels can become crops on small label
// images.
mc::MC_PARAMETER selectionSet() {
    loadGood();
    mc::selectSet(75);
    mc::MC_PARAMETER p = mc::store().active;
    p.t770 = 30;
    return p;
}

mc::WorkImage blankWork(int w, int h) {
    mc::WorkImage work;
    work.width = w;
    work.height = h;
    // White paper: full luminance, no chroma.
    work.px.assign(std::size_t(w) * h, mc::Pixel48{{0, 65535, 0}});
    return work;
}

TEST(MultiCropSelection, SixteenLabelsGiveOnlyTheOverallBox) {
    const mc::MC_PARAMETER p = selectionSet();
    std::vector<Blob> blobs;
    // The blobs are 16 columns wide with 4 free between them. The last one starts at 20 + 20 * 15
    // = 320 and ends at 335, which is the right edge expected of the overall box.
    for (int i = 0; i < 16; ++i) blobs.push_back({std::uint16_t(i + 1), 20 + 20 * i, 40, 35 + 20 * i, 80});
    const mc::Labels l = labelImage(400, 200, 17, blobs);
    MC_SEARCH_RESULT r{};
    mc::Selection(p, blankWork(400, 200), l, &r);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.entry[0].p[0].x, 20);
    EXPECT_EQ(r.entry[0].p[0].y, 40);
    EXPECT_EQ(r.entry[0].p[2].x, 335);
    EXPECT_EQ(r.entry[0].p[2].y, 80);
}

TEST(MultiCropSelection, EqualFillRatiosRemoveTheLaterCrop) {
    const mc::MC_PARAMETER p = selectionSet();
    // Two congruent L shapes whose boxes overlap in a corner that neither fills.
    mc::Labels l = labelImage(120, 120, 3, {{1, 10, 10, 49, 49}, {2, 30, 30, 69, 69}});
    // Clears the 20 by 20 corner that the two boxes share. Each label then fills 1200 of the 1600
    // pixels in its box, so the ratios are equal and only the order can decide.
    for (int y = 30; y <= 49; ++y)
        for (int x = 30; x <= 49; ++x) l.at(x, y) = 0;
    for (int y = 30; y <= 49; ++y)
        for (int x = 50; x <= 69; ++x) l.at(x, y) = 2;
    for (int y = 50; y <= 69; ++y)
        for (int x = 30; x <= 49; ++x) l.at(x, y) = 2;
    MC_SEARCH_RESULT r{};
    mc::Selection(p, blankWork(120, 120), l, &r);
    ASSERT_EQ(r.count, 2);
    // The remaining crop starts at (10, 10), which is label 1's box; label 2's would start at (30,
    // 30).
    EXPECT_EQ(r.entry[1].min.x, 10);
    EXPECT_EQ(r.entry[1].min.y, 10);
}

TEST(MultiCropSelection, TrimsComeOnlyFromTheLabelsOwnCrop) {
    mc::MC_PARAMETER p = selectionSet();
    // A trimmed top moves down by these 5 rows, from 20 to 25, so the two expectations below tell
    // a trim from none.
    p.t1030 = 5;
    // Label 1 is too short for a crop and sets the top; label 2's crop takes entry 1.
    const mc::Labels l = labelImage(200, 200, 3, {{1, 20, 20, 31, 31}, {2, 60, 60, 159, 139}});
    MC_SEARCH_RESULT r{};
    mc::Selection(p, blankWork(200, 200), l, &r);
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.entry[1].flag, 0u);
    EXPECT_EQ(r.entry[0].p[0].y, 20);  // not trimmed by entry 1, which is label 2's
    // The same top from a label with its own upright crop is trimmed.
    const mc::Labels own = labelImage(200, 200, 2, {{1, 60, 20, 159, 139}});
    mc::Selection(p, blankWork(200, 200), own, &r);
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.entry[0].p[0].y, 25);
}

TEST(MultiCropSelection, NearUprightCropInTheTopMarginMovesToRowZero) {
    // The dilation clears the outer 3 rows, so a top margin of 4 holds the photo's first row.
    std::vector<TagRecord> set = goodSet();
    for (TagRecord& r : set)
        if (r.tag == 263) r.value = 4;
    mc::initialize(fileOf(set).data());
    Preview p = lid(75, 7, 6, 24);
    // 0.02 inch is 1.5 pixels, so the photo's first drawn row is row 1, well inside the margin of
    // 4. Both upper corners must still land on row 0.
    photo(p, 1, 0.02, 3, 2);
    MC_SEARCH_RESULT r{};
    ASSERT_EQ(searchOn(p, &r), 0u);
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.entry[1].p[0].y, 0);
    EXPECT_EQ(r.entry[1].p[1].y, 0);
}

// Declared ahead because the scene test needs it before the section on the models' files defines
// it.
std::vector<std::uint8_t> modelFile(const char* model);

TEST(MultiCropSearch, ThePhotosSceneGivesOneCropPerPrintWithin2mm) {
    std::string error;
    const std::vector<std::uint8_t> file = modelFile("sim-ccd2");
    ASSERT_FALSE(file.empty());
    mc::initialize(file.data());
    const auto scene = sim::scene::makeScene("photos", 8.5, 11.7);
    ASSERT_TRUE(scene);
    const sim::scene::Truth truth = scene->truth();
    // A window over the whole scene at 75 dpi: 637 by 877 pixels, the fractions cut off. Preview
    // and working image then have the same scale.
    sim::scene::Window window{0, 0, int(8.5 * 75), int(11.7 * 75), 75, 75};
    Preview p;
    p.info = MC_IMAGE_INFO{window.width_px, window.height_px, 75, 75, window.width_px * 3, 24, 0, 0};
    p.bytes.resize(std::size_t(p.info.lineBytes) * p.info.height);
    ASSERT_TRUE(sim::scene::renderRows(*scene, window, 0, window.height_px, sim::scene::Planes::Rgb, p.bytes.data(),
                                       std::size_t(p.info.lineBytes)));
    MC_SEARCH_RESULT r{};
    ASSERT_EQ(searchOn(p, &r), 0u);
    const auto prints = truth.withPrefix("photo.");
    ASSERT_EQ(r.count, prints.size() + 1);
    // 2 mm at 75 dpi, about 5.9 pixels.
    const double mm2 = 2 / 25.4 * 75;
    int lastTop = -1;
    for (std::size_t i = 0; i < prints.size(); ++i) {
        const MCINFO& e = r.entry[i + 1];
        // The print whose centre lies nearest the crop's.
        const double cx = (e.p[0].x + e.p[2].x) / 2.0 / 75, cy = (e.p[0].y + e.p[2].y) / 2.0 / 75;
        const sim::scene::TruthBox* t = prints[0];
        for (const auto* b : prints)
            if (std::hypot(b->centreX() - cx, b->centreY() - cy) < std::hypot(t->centreX() - cx, t->centreY() - cy))
                t = b;
        const double a = t->angle_deg * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
        // Corners relative to the centre, in the same order as a crop's points. They are turned
        // about the centre here, whereas the photos drawn by this file's own helper turn about
        // their top-left corner.
        const double dx[4] = {-t->w / 2, t->w / 2, t->w / 2, -t->w / 2},
                     dy[4] = {-t->h / 2, -t->h / 2, t->h / 2, t->h / 2};
        for (int k = 0; k < 4; ++k) {
            const double x = (t->centreX() + dx[k] * c - dy[k] * s) * 75,
                         y = (t->centreY() + dx[k] * s + dy[k] * c) * 75;
            // A print may reach past the left or top edge of the scene; the crop can't, so the
            // expected corner is held at 0.
            EXPECT_NEAR(e.p[k].x, std::max(0.0, x), mm2) << t->name << " corner " << k;
            EXPECT_NEAR(e.p[k].y, std::max(0.0, y), mm2) << t->name << " corner " << k;
        }
        // Starting from -1, each crop's top must be no higher than the one before it.
        EXPECT_GE(e.min.y, lastTop) << "top-edge order";
        lastTop = e.min.y;
    }
}

// ---- cut-out ----

struct Cut {
    std::uint32_t code;
    MC_IMAGE_INFO info{};
    void* px = nullptr;
    // Frees the buffer that the cut-out handed over; free accepts the null of a failed one.
    // Copying a Cut would free the same buffer twice, so it is passed by pointer.
    ~Cut() { std::free(px); }
};

// As in a search, 2 stands for a resolution without a set, and then info and px stay as they were.
void cutOut(const Preview& p, const MCINFO& crop, std::uint32_t options, Cut* c) {
    c->code =
        mc::selectSet(p.info.resolution_x) ? mc::adjust(p.info, p.bytes.data(), crop, &c->info, &c->px, options) : 2;
}

// The corners lie w and h apart, so a width of 100 gives a cut 100 pixels wide at 75 dpi; they
// aren't the inclusive last pixels.
MCINFO upright(int x, int y, int w, int h) {
    MCINFO e{};
    e.p[0] = {x, y};
    e.p[1] = {x + w, y};
    e.p[2] = {x + w, y + h};
    e.p[3] = {x, y + h};
    return e;
}

TEST(MultiCropCutOut, UprightCopiesAndScales) {
    loadGood();
    Preview p = lid(75, 2, 1.2, 24);
    // The level changes by 7 per column and 3 per row, so a copy shifted by one pixel in either
    // direction shows up.
    for (int y = 0; y < p.info.height; ++y)
        for (int x = 0; x < p.info.width; ++x) put(p, x, y, (x * 7 + y * 3) % 256);
    Cut c;
    cutOut(p, upright(10, 20, 100, 50), 0, &c);
    ASSERT_EQ(c.code, 0u);
    EXPECT_EQ(c.info.width, 100);
    EXPECT_EQ(c.info.height, 50);
    // The cut's rows are packed at 100 * 3 bytes, although the preview's rows have padding.
    EXPECT_EQ(c.info.lineBytes, 300);
    const auto* o = static_cast<const std::uint8_t*>(c.px);
    for (int y = 0; y < 50; y += 7)
        for (int x = 0; x < 100; x += 9) ASSERT_EQ(o[(y * 100 + x) * 3], ((10 + x) * 7 + (20 + y) * 3) % 256);

    Preview big = lid(300, 2, 1.2, 24);
    Cut d;
    // Crops are given at 75 dpi and the cut comes out at the preview's own resolution: 300 / 75 =
    // 4, so 100 by 50 becomes 400 by 200.
    cutOut(big, upright(10, 20, 100, 50), 0, &d);
    ASSERT_EQ(d.code, 0u);
    EXPECT_EQ(d.info.width, 400);
    EXPECT_EQ(d.info.height, 200);
}

TEST(MultiCropCutOut, EdgesFormatsAndDegenerateCrops) {
    loadGood();
    Preview p = lid(75, 2, 2, 24);
    Cut past;
    cutOut(p, upright(100, 10, 100, 20), 0, &past);  // the image is 150 wide
    ASSERT_EQ(past.code, 0u);
    const auto* o = static_cast<const std::uint8_t*>(past.px);
    // Output column 10 is image column 110 and thus white. Column 49 is image column 149, the last
    // one, and column 80 lies beyond the image; both give the filler level 128.
    EXPECT_EQ(o[(5 * 100 + 10) * 3], 255);
    EXPECT_EQ(o[(5 * 100 + 49) * 3], 128);  // the last column: its right neighbour is missing
    EXPECT_EQ(o[(5 * 100 + 80) * 3], 128);

    Preview g = lid(75, 2, 2, 16);
    Cut half;
    // Option 2 halves the cut: 40 pixels become 20, and the stated resolution of 75 becomes 37 in
    // whole numbers.
    cutOut(g, upright(0, 0, 40, 40), 2, &half);
    ASSERT_EQ(half.code, 0u);
    EXPECT_EQ(half.info.width, 20);
    EXPECT_EQ(half.info.resolution_x, 37);
    EXPECT_EQ(static_cast<const std::uint16_t*>(half.px)[21], 65535);

    Preview deep = p;
    deep.info.bitsPerPixel = 32;
    MC_IMAGE_INFO untouched;
    // The fill pattern proves that a refused cut-out leaves the description alone. Note the code:
    // an unsupported depth gives 3 here but 224 from a search.
    std::memset(&untouched, 0x5A, sizeof untouched);
    Cut d;
    d.info = untouched;
    cutOut(deep, upright(0, 0, 10, 10), 0, &d);
    EXPECT_EQ(d.code, 3u);
    EXPECT_EQ(d.px, nullptr);
    EXPECT_EQ(std::memcmp(&d.info, &untouched, sizeof untouched), 0);

    // A width or a height of 0 is enough for a refusal, and no buffer may be handed out.
    for (const MCINFO& crop : {upright(5, 5, 0, 10), upright(5, 5, 10, 0)}) {
        Cut z;
        cutOut(p, crop, 0, &z);
        EXPECT_EQ(z.code, 224u);
        EXPECT_EQ(z.px, nullptr);
    }
    Preview lowY = p;
    lowY.info.resolution_y = 50;  // k = 0
    Cut z;
    cutOut(lowY, upright(0, 0, 10, 10), 0, &z);
    EXPECT_EQ(z.code, 224u);
    // 60000 by 60000 pixels of 3 bytes are 10.8 billion bytes, more than 32 bits can count.
    MCINFO huge = upright(0, 0, 60000, 60000);
    cutOut(p, huge, 0, &z);
    EXPECT_EQ(z.code, 224u);
}

TEST(MultiCropCutOut, TurnedPhotoComesOutUpright) {
    loadGood();
    Preview p = lid(300, 6, 5, 24);
    // 3 by 2 inches at 300 dpi should come out as 900 by 600. The 12 pixels allowed equal 3 at the
    // working resolution, where the corners were found.
    const Truth t{1.5, 1.0, 3.0, 2.0, 10};
    photo(p, t.x, t.y, t.w, t.h, t.deg);
    MC_SEARCH_RESULT r{};
    ASSERT_EQ(searchOn(p, &r), 0u);
    ASSERT_EQ(r.count, 2);
    Cut c;
    cutOut(p, r.entry[1], 0, &c);
    ASSERT_EQ(c.code, 0u);
    EXPECT_NEAR(c.info.width, 900, 12);
    EXPECT_NEAR(c.info.height, 600, 12);
    const auto* o = static_cast<const std::uint8_t*>(c.px);
    // Inner pixels against the drawn photo at the same place of its own frame.
    int bad = 0, n = 0;
    // Stays 40 pixels away from the edges, where a slightly misplaced corner would bring in the
    // lid's white.
    for (int y = 40; y < c.info.height - 40; y += 13)
        for (int x = 40; x < c.info.width - 40; x += 17, ++n) {
            const int want = photoLevel(x + 0.5, y + 0.5);
            // The drawn level rises by only 0.05 per column and 0.03 per row, so even a shift of
            // 12 pixels both ways changes it by less than 1, and 2 levels of tolerance suffice.
            bad += std::abs(o[(std::size_t(y) * c.info.width + x) * 3] - want) > 2;
        }
    EXPECT_EQ(bad, 0) << "of " << n;
}

// ---- the models' files and the tool ----

const char* const kModels[] = {"sim-ccd2", "sim-cis", "sim-ccd4"};

// Returns an empty file on failure after recording it, because a fatal assertion can't be used in
// a function that returns a value; callers therefore assert that the file isn't empty.
std::vector<std::uint8_t> modelFile(const char* model) {
    std::string error;
    const auto file =
        mc_source::buildFile((std::string(QL_MODELS_DIR) + "/") + model + "/mc/" + model + ".mc.plist", &error);
    EXPECT_TRUE(file) << model << ": " << error;
    return file.value_or(std::vector<std::uint8_t>{});
}

TEST(MultiCropSource, ModelFilesBuildDumpBackAndHoldTheAgreedSets) {
    for (const char* model : kModels) {
        const std::vector<std::uint8_t> file = modelFile(model);
        ASSERT_FALSE(file.empty());
        std::string error;
        const auto source = mc_source::toSource(file, &error);
        ASSERT_TRUE(source) << error;
        // Building the dumped source again must give the same bytes, so the dump loses nothing
        // that the file holds.
        EXPECT_EQ(mc_source::build(*source, &error), file) << error;
        mc::initialize(file.data());
        for (const mc::MC_PARAMETER& p : mc::store().sets) {
            EXPECT_EQ(p.t1, 75);
            EXPECT_EQ(p.t769, 90);
            EXPECT_EQ(p.t770, 88);  // 30 mm at 75 dpi
            // makeMask refuses a margin below 1, so a model file with one could not be used for a
            // search.
            EXPECT_GE(std::min({p.t263, p.t264, p.t265, p.t266}), 1);
        }
    }
}

TEST(MultiCropSource, BuildRefusesWhatTheReaderWouldNotTake) {
    std::string error;
    const auto good = mc_source::toSource(modelFile("sim-ccd2"), &error);
    ASSERT_TRUE(good);
    struct Case {
        const char* name;
        std::function<void(cf::Dictionary&)> change;
        const char* reason;
    };
    // Returns the dictionary by value, yet setting a key on it must reach root: the cases below
    // count on both sharing the same contents.
    auto record = [](cf::Dictionary& root, const char* set, std::size_t i) {
        return root.get(set).array().at(i).dictionary();
    };
    const Case cases[] = {
        {"a missing set", [](cf::Dictionary& r) { r.remove("600"); }, "missing set 600"},
        {"sets of different sizes", [](cf::Dictionary& r) { r.get("150").array().remove(3); }, "records"},
        {"a duplicate tag", [&](cf::Dictionary& r) { record(r, "75", 4).set("tag", 257); }, "twice"},
        {"denominator 0", [&](cf::Dictionary& r) { record(r, "300", 17).set("denominator", 0); }, "denominator 0"},
        {"a real tag as an integer", [&](cf::Dictionary& r) { record(r, "75", 18).set("type", 1); }, "needs type 3"},
        {"a margin of 0", [&](cf::Dictionary& r) { record(r, "75", 7).set("value", 0); }, "margins"},
        {"an unknown tag", [&](cf::Dictionary& r) { record(r, "75", 0).set("tag", 999); }, "not read"},
    };
    for (const Case& c : cases) {
        // A deep copy for each case, since changes to shared contents would otherwise carry over
        // into good and the cases after it.
        cf::Dictionary root = good->deepCopy().dictionary();
        c.change(root);
        // Cleared so that a message from the case before can't satisfy the check of the reason.
        error.clear();
        EXPECT_FALSE(mc_source::build(cf::Value(root), &error)) << c.name;
        // The reason is checked too, because a change could be refused for something other than
        // what the case is about.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(MultiCropSource, MalformedVariantsLeaveTheSetsAsTheyWere) {
    const std::vector<std::uint8_t> good = modelFile("sim-ccd2");
    const auto variants = tag_records::malformedVariants(good);
    ASSERT_EQ(variants.size(), 5u);
    for (const auto& [name, bytes] : variants) {
        // Reloaded for each variant, so a change let through by one can't become the baseline of
        // the next.
        mc::initialize(good.data());
        const mc::ParameterStore before = mc::store();
        // Handed over as the scan module does: refused when short of the header or its size field.
        const bool handed = bytes.size() >= 16 && tag_records::readU32(bytes.data() + 8) <= bytes.size();
        if (handed) {
            auto* exact = static_cast<std::uint8_t*>(std::malloc(bytes.size()));
            std::memcpy(exact, bytes.data(), bytes.size());
            mc::initialize(exact);
            std::free(exact);
        }
        // The duplicate's second record differs: the first counts, so nothing changes either.
        EXPECT_EQ(std::memcmp(&before.sets, &mc::store().sets, sizeof before.sets), 0) << name;
    }
}

}  // namespace
