// Scan resolution and area on the fake middle-level driver: the resolution lists, port and film
// unit come from its ability record, the switches from the parameter list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scan_module/chain/mck_resampler.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/testing/sm_fixture.h"

namespace {

using namespace sm_testing;
using Pairs = std::vector<std::pair<double, double>>;

// What a row sets up: the device, the parameter list, and the request with its current crop.
struct Scenario {
    // These offer no 400 or 800, so rows that need those steps show how the choice moves on to the
    // next one.
    Pairs platen = {{75, 75}, {100, 100}, {150, 150}, {200, 200}, {300, 300}, {600, 600}, {1200, 1200}};
    Pairs film;  // a film unit offering these, when not empty
    std::string port = "USB2.0";
    std::string list = "SMPARAM-v7.plist";
    std::function<void(ParamList&)> params;
    std::function<void(fake_mld::Control&)> device;
    // Leads to the scan branch of both methods. Rows set 0 for a preview and 1 for a zoom.
    std::int32_t actionMode = 2;
    ScanInfo request;
    // Follows targetCrop at the time of the call, so a row that changes the target gets another
    // crop from then on.
    CropSetting& crop() { return *request.CropItem[request.targetCrop]; }

    // Two crops are filled because the slanted-crop test needs one for the pass and one for the
    // crop itself. Just the current crop gets a scale of 100, which leaves the asked resolution
    // unscaled.
    Scenario() {
        request.crop_num = 2;
        request.CropItem[0] = std::make_shared<CropSetting>();
        request.CropItem[1] = std::make_shared<CropSetting>();
        request.targetCrop = 1;
        crop().Scale = 100;
    }
};

class ScanGeometryTest : public ::testing::Test {
protected:
    // The fake driver's control is shared by the tests of the process, so settings from an earlier
    // one must not leak in.
    void SetUp() override { fake_mld::control().reset(); }
    void TearDown() override { module_.reset(); }

    // The module started on a device and list as `s` describes.
    ScanInterface_5& start(Scenario& s) {
        // Tests call this once per row, so the former module has to go before the driver state it
        // was started on is reset.
        module_.reset();
        fake_mld::Control& c = fake_mld::control();
        c.reset();
        {
            // Held just for the inner block, so the module starts below without this lock.
            std::lock_guard<std::mutex> guard(c.lock);
            c.ability.resolutions = s.platen;
            // The platen list spans the whole table at this point and its current entry is the
            // first pair, which is the one a preview reads.
            c.ability.flatbed.first = 0;
            c.ability.flatbed.current = 0;
            c.ability.flatbed.last = static_cast<std::int32_t>(s.platen.size()) - 1;
            c.ability.portType = s.port;
            if (!s.film.empty()) {
                // The film list's entries follow the platen's in the table.
                const auto first = static_cast<std::int32_t>(c.ability.resolutions.size());
                // `first` was taken before this insert, so it points at the first film pair. That
                // pair is also the film list's current entry, and so its preview resolution.
                c.ability.resolutions.insert(c.ability.resolutions.end(), s.film.begin(), s.film.end());
                c.ability.tpuRgb = fake_mld::Area{
                    true,  1200, 2400, 3600, 9600, first, first + static_cast<std::int32_t>(s.film.size()) - 1,
                    first, 0,    48};
                c.fau = 1;
            }
            // Runs after the defaults, so a row can override them, for example with a current
            // index outside the table.
            if (s.device) s.device(c);
        }
        ParamList list(s.list);
        // The edits must come before list.write, since the module reads the written list.
        if (s.params) s.params(list);
        module_ = std::make_unique<ScanInterface_5>();
        // ASSERT_EQ cannot be used here, because it returns without a value and this method
        // returns a reference.
        EXPECT_EQ(module_->InitSetting_object(startDictionary(list.write(folder_), folder_), &sender_), 0);
        module_->ActionMode = s.actionMode;
        return *module_;
    }

    TempFolder folder_;
    int sender_ = 0;
    std::unique_ptr<ScanInterface_5> module_;
};

// ---- resolution -------------------------------------------------------------------------------

TEST_F(ScanGeometryTest, ResolutionByModeRequestAndDevice) {
    // `edit` changes a fresh Scenario before the module starts. The expected `scale` is the asked
    // resolution after scaling, which may differ from the resolution that is read.
    struct Row {
        const char* name;
        std::function<void(Scenario&)> edit;
        double x, y, scale;
    };
    // Returns an edit that sets the dpi first and then runs `more`. The inner function holds
    // copies, so it stays valid after the helper has returned.
    auto resolution = [](int dpi, std::function<void(Scenario&)> more = {}) {
        return [dpi, more](Scenario& s) {
            s.crop().Resolution = dpi;
            if (more) more(s);
        };
    };
    // At 1200 the ladder's first choice is missing and its second, 600 × 1200, is taken. The 2400
    // entry shows that the search does not climb on once a rung has matched.
    const Pairs tallOnly = {{600, 1200}, {2400, 2400}};
    const Row rows[] = {
        {"300 offered",
         resolution(300,
                    [](Scenario& s) {
                        s.platen = {{150, 150}, {300, 300}, {600, 600}};
                    }),
         300, 300, 300},
        {"350 takes 400",
         resolution(350,
                    [](Scenario& s) {
                        // 350 is above the rung of 300, so 300 is passed over although it is
                        // closer.
                        s.platen = {{150, 150}, {300, 300}, {400, 400}, {600, 600}};
                    }),
         400, 400, 350},
        {"350 without 400 takes 600",
         resolution(350,
                    [](Scenario& s) {
                        // The rung of 400 has nothing to offer here, and the search moves up, not
                        // back to 300.
                        s.platen = {{150, 150}, {300, 300}, {600, 600}};
                    }),
         600, 600, 350},
        {"1200 on 600x1200", resolution(1200, [&](Scenario& s) { s.platen = tallOnly; }), 600, 1200, 1200},
        {"1200 on 600x1200 with descreen",
         resolution(1200,
                    [&](Scenario& s) {
                        s.platen = tallOnly;
                        // Descreening has no minimum for 1200, so the change comes from the
                        // square-pixel step: min(600, 1200) = 600.
                        s.crop().Descreen = 1;
                    }),
         600, 600, 1200},
        {"1200 on 600x1200 with gutter shadow",
         resolution(1200,
                    [&](Scenario& s) {
                        s.platen = tallOnly;
                        // Reaches the same square-pixel step through the other switch, without
                        // descreening.
                        s.crop().RuZE = 1;
                    }),
         600, 600, 1200},
        {"20000: highest of the fallback list", resolution(20000), 1200, 1200, 20000},
        {"20000 with 9600 offered",
         resolution(20000,
                    [](Scenario& s) {
                        // Without this entry the request ends in the fallback list at 1200. With
                        // it, the last rung, which has no limit, matches first.
                        s.platen.push_back({9600, 9600});
                    }),
         9600, 9600, 20000},
        {"descreen at 150 on USB 1.1",
         resolution(150,
                    [](Scenario& s) {
                        s.port = "USB1.1";
                        s.crop().Descreen = 1;
                        // A moire setting of 1 has a base of 600. As 150 is below it and the port
                        // is not type 2, the full base is used.
                        s.params = [](ParamList& l) { l.set("RESOLUTION/Moire", 1); };
                    }),
         600, 600, 150},
        {"descreen at 150 on the network",
         resolution(150,
                    [](Scenario& s) {
                        // Shows that the network is handled like USB 1.1 and does not get the
                        // halved base.
                        s.port = "LAN";
                        s.crop().Descreen = 1;
                        s.params = [](ParamList& l) { l.set("RESOLUTION/Moire", 1); };
                    }),
         600, 600, 150},
        {"descreen at 150 on USB 2.0",
         resolution(150,
                    [](Scenario& s) {
                        // The port stays at the Scenario's default of USB 2.0, where half the
                        // base, 300, is enough for a request of 150.
                        s.crop().Descreen = 1;
                        s.params = [](ParamList& l) { l.set("RESOLUTION/Moire", 1); };
                    }),
         300, 300, 150},
        {"75 in colour mode 3", resolution(75, [](Scenario& s) { s.request.Setting.ColorMode = 3; }), 150, 150, 75},
        {"infrared film at 9600 limited to 4800",
         resolution(9600,
                    [](Scenario& s) {
                        // The film list offers 9600, so the ladder picks 9600 × 9600. Both the
                        // asked and the chosen value exceed the limit of 4800, and the ceiling
                        // applies.
                        s.film = {{300, 300}, {1200, 1200}, {4800, 4800}, {9600, 9600}};
                        s.request.InputSource = kSMSourceFilmNegative;
                        s.crop().IRScan = 1;
                        s.params = [](ParamList& l) { l.set("D2010/IRLIMITRES", 4800); };
                    }),
         4800, 4800, 9600},
        {"75x100 for a plain scan",
         resolution(75,
                    [](Scenario& s) {
                        // A plain scan keeps the uneven pair, because OnePass stays at its
                        // default.
                        s.platen = {{75, 100}, {300, 300}};
                    }),
         75, 100, 75},
        {"75x100 read square for one pass",
         resolution(75,
                    [](Scenario& s) {
                        // The same device as in the row before, so the scan kind alone accounts
                        // for the square result.
                        s.platen = {{75, 100}, {300, 300}};
                        s.request.OnePass = 1;
                    }),
         75, 75, 75},
        {"scale below 100", resolution(300, [](Scenario& s) { s.crop().Scale = 50; }), 150, 150, 150},
        {"scale above the limit", resolution(300, [](Scenario& s) { s.crop().Scale = 200; }), 600, 600, 600},
        {"scale up to the limit keeps the resolution",
         resolution(300,
                    [](Scenario& s) {
                        s.crop().Scale = 200;
                        // With the limit at 400, a scale of 200 is left to the output size. In the
                        // row before, the same scale doubled the resolution to 600.
                        s.params = [](ParamList& l) { l.set("D2010A/NORESUPLIMIT", 400.0); };
                    }),
         300, 300, 300},
        {"dust reduction", resolution(150, [](Scenario& s) { s.crop().ReduceDust = 1; }), 300, 300, 150},
        {"one-pass minimum",
         resolution(150,
                    [](Scenario& s) {
                        s.request.OnePass = 1;
                        // The ladder finds 150 for the request, and the minimum then lifts it in
                        // both directions.
                        s.params = [](ParamList& l) { l.set("RESOLUTION/MinOnePass", 600.0); };
                    }),
         600, 600, 150},
        {"document auto-fix above 600", resolution(1200, [](Scenario& s) { s.crop().AUTOFINEDOCUMENT = 1; }), 600, 600,
         1200},
        {"preview 75x100 reads square",
         [](Scenario& s) {
             // The driver's current entry is 75 × 100, which a preview turns into 75 × 75.
             s.actionMode = 0;
             s.platen = {{75, 100}, {300, 300}};
         },
         75, 75, 75},
        {"zoom needing 400 without it",
         [](Scenario& s) {
             s.actionMode = 1;
             // The window needs max(800 / 2, 600 / 2) = 400. The default platen has no 400, so 600
             // is taken.
             s.request.Setting.ScanRect = {0, 0, 2, 2};
             s.request.Setting.WindowWidth = 600, s.request.Setting.WindowHeight = 800;
         },
         600, 600, 600},
        {"zoom on film",
         [](Scenario& s) {
             s.actionMode = 1;
             // The need is 500 / 1 = 500, so 300 is too small and 600 is the first sufficient step
             // on film.
             s.film = {{300, 300}, {600, 600}, {1200, 1200}};
             s.request.InputSource = kSMSourceFilmNegative;
             s.request.Setting.ScanRect = {0, 0, 1, 1};
             s.request.Setting.WindowWidth = 500, s.request.Setting.WindowHeight = 500;
         },
         600, 600, 600},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scenario s;
        // The edit must come before start(), which copies the device settings into the fake
        // driver.
        row.edit(s);
        ScanInterface_5& m = start(s);
        ASSERT_EQ(m.SetScanResolution(s.request), 0);
        EXPECT_EQ(m.ResolutionX, row.x);
        EXPECT_EQ(m.ResolutionY, row.y);
        EXPECT_EQ(m.ScaleResolution, row.scale);
    }
}

// ---- area ---------------------------------------------------------------------------------------

TEST_F(ScanGeometryTest, AreaByModeAndFrame) {
    // The expected areas are doubles, since the methods keep fractions. The test derives the
    // integer sizes from them.
    struct Row {
        const char* name;
        std::function<void(Scenario&)> edit;
        double imageX, imageY, offsetX, offsetY;
        std::int32_t live[4];  // width, height, x, y; all -1: not set
    };
    const Row rows[] = {
        {"platen preview: the whole glass, the frame live",
         [](Scenario& s) {
             // The expected image is the platen's 10200 × 14040 base units at 75, with fractions.
             // The frame shows up in the live values alone: 3 × 75 = 225 wide, starting at 1 × 75
             // = 75.
             s.actionMode = 0;
             s.request.Setting.ScanRect = {1, 2, 3, 4};
         },
         10200 * 75 / 1200.0,
         14040 * 75 / 1200.0,
         0,
         0,
         {225, 300, 75, 150}},
        {"feeder preview: the frame",
         [](Scenario& s) {
             s.actionMode = 0;
             // The same frame as in the row before, but the source is not the platen, so the image
             // area is the frame itself.
             s.request.InputSource = kSMSourceFeeder;
             s.request.Setting.ScanRect = {1, 2, 3, 4};
         },
         225,
         300,
         75,
         150,
         {225, 300, 75, 150}},
        {"zoom",
         [](Scenario& s) {
             s.actionMode = 1;
             // The ratios are 600 / 2 = 300 and 600 / 3.001, just under 200, so the zoom reads at
             // 300. The height of 900.3 tells the kept fraction from the live value of 900.
             s.request.Setting.ScanRect = {0.5, 1, 2, 3.001};
             s.request.Setting.WindowWidth = 600, s.request.Setting.WindowHeight = 600;
         },
         600,
         3.001 * 300,
         150,
         300,
         {600, 900, 150, 300}},
        {"crop in preview pixels",
         [](Scenario& s) {
             s.crop().Resolution = 300;
             // The frame is in preview pixels at 75. Reading at 300 multiplies sizes and offsets
             // by 4.
             s.crop().ScanRect = {10, 20, 100, 50};
         },
         400,
         200,
         40,
         80,
         {-1, -1, -1, -1}},
        {"crop in film preview pixels",
         [](Scenario& s) {
             // The first film entry gives the preview resolution of 300, so reading at 1200 gives
             // a factor of 4 again.
             s.film = {{300, 300}, {1200, 1200}};
             s.request.InputSource = kSMSourceFilmNegative;
             s.crop().Resolution = 1200;
             s.crop().ScanRect = {10, 20, 100, 50};
         },
         400,
         200,
         40,
         80,
         {-1, -1, -1, -1}},
        {"crop in pixels at its resolution",
         [](Scenario& s) {
             s.crop().Resolution = 300;
             s.crop().Descreen = 0;
             s.crop().RangeMode = 1;
             // The size is divided by 300 × 200 / 100 = 600 and the position by 300. 300 wide thus
             // becomes 150, while x stays 30.
             s.crop().ScanRect = {30, 60, 300, 150};
             s.crop().Scale = 200;
             s.params = [](ParamList& l) { l.set("D2010A/NORESUPLIMIT", 400.0); };
         },
         150,
         75,
         30,
         60,
         {-1, -1, -1, -1}},
        {"descreen sizes are whole multiples",
         [](Scenario& s) {
             s.crop().Resolution = 150;
             s.crop().Descreen = 1;
             // The expected sizes follow from a read at 600, a factor of 8 from the preview's 75:
             // 1001 × 4004. The output of 150 makes the descreen factor 4, so 1001 is cut to 1000
             // while 4004 already fits.
             s.crop().ScanRect = {0, 0, 125.125, 500.5};
         },
         1000,
         4004,
         0,
         0,
         {-1, -1, -1, -1}},
        {"platen search on an early driver: the multi-crop size",
         [](Scenario& s) {
             s.list = "SMPARAM-v1.plist";
             s.request.OnePass = 2;
             s.crop().Resolution = 150;
             // 9600 × 12000 at 1200 per inch is 8 × 10 inches, which is 1200 × 1500 at 150.
             s.device = [](fake_mld::Control& c) { c.flatbedWidth = 9600, c.flatbedHeight = 12000; };
         },
         1200,
         1500,
         0,
         0,
         {-1, -1, -1, -1}},
        {"platen search: the extended platen list",
         [](Scenario& s) {
             s.request.OnePass = 2;
             s.crop().Resolution = 150;
             // Sets the same size as the row before, yet the result is 10200 / 8 = 1275 by 14040 /
             // 8 = 1755. This proves that the extended list is used.
             s.device = [](fake_mld::Control& c) { c.flatbedWidth = 9600, c.flatbedHeight = 12000; };
         },
         1275,
         1755,
         0,
         0,
         {-1, -1, -1, -1}},
        {"automatic source on the feeder",
         [](Scenario& s) {
             s.request.OnePass = 6;
             s.request.InputSource = kSMSourceFeeder;
             s.crop().Resolution = 300;
             s.device = [](fake_mld::Control& c) {
                 // An x of 120 and a size of 9600 × 16800 in base 1200 become 30 and 2400 × 4200
                 // at 300.
                 c.ability.adf = fake_mld::Area{true, 120, 0, 9600, 16800, 0, 6, 0, 1, 24};
             };
         },
         2400,
         4200,
         30,
         0,
         {-1, -1, -1, -1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scenario s;
        row.edit(s);
        ScanInterface_5& m = start(s);
        // A value that these areas do not produce, so a live window left untouched can be told
        // from one set to 0.
        m.Live_ImageX = m.Live_ImageY = m.Live_OffsetX = m.Live_OffsetY = -1;
        // The area is computed from the resolution members, so the two calls cannot be swapped.
        ASSERT_EQ(m.SetScanResolution(s.request), 0);
        ASSERT_EQ(m.SetScanArea(s.request), 0);
        EXPECT_DOUBLE_EQ(m.ImageX, row.imageX);
        EXPECT_DOUBLE_EQ(m.ImageY, row.imageY);
        EXPECT_DOUBLE_EQ(m.OffsetX, row.offsetX);
        EXPECT_DOUBLE_EQ(m.OffsetY, row.offsetY);
        EXPECT_EQ(m.ImageXint, static_cast<std::int32_t>(row.imageX));
        EXPECT_EQ(m.ImageYint, static_cast<std::int32_t>(row.imageY));
        const std::int32_t live[4] = {m.Live_ImageX, m.Live_ImageY, m.Live_OffsetX, m.Live_OffsetY};
        EXPECT_EQ(std::vector<std::int32_t>(live, live + 4), std::vector<std::int32_t>(row.live, row.live + 4));
        // Mode 1 is the zoom, the one case in which SetScanArea records the start.
        if (s.actionMode == 1) {
            EXPECT_EQ(m.ZoomStartX, m.OffsetX);
            EXPECT_EQ(m.ZoomStartY, m.OffsetY);
        }
    }
}

// ---- the slanted crop's pass --------------------------------------------------------------------

// A crop pass of kind 8: crop 0 is the pass's frame in preview pixels, crop 1 the slanted crop
// with its corner points (preview pixels, given here relative to crop 0) and its trim frame in
// base units.
struct CropPass {
    // Preview pixels at 75. The test multiplies them by 4 to get scan pixels at 300.
    std::int32_t frameX = 100, frameY = 100;
    std::int32_t points[8] = {10, 20, 110, 37, 0, 0, -7, 70};  // P0, P1, (P2), P3
    ScanRect trim;                                             // empty: the whole crop
};

TEST_F(ScanGeometryTest, SlantedCropArea) {
    struct Row {
        const char* name;
        CropPass pass;
        // Tell which edge of the glass cuts the crop. In the rows below at most one of them is
        // set.
        bool cutLeft, cutRight, illegal;
    };
    const Row rows[] = {
        {"inside the glass", {}, false, false, false},
        {"trimmed", {100, 100, {10, 20, 110, 37, 0, 0, -7, 70}, {400, 400, 1200, 800}}, false, false, false},
        {"reaching left of the glass", {0, 100, {2, 20, 102, 37, 0, 0, -15, 70}, {}}, true, false, false},
        {"reaching past the glass's right edge", {560, 100, {10, 20, 110, 37, 0, 0, -7, 70}, {}}, false, true, false},
        {"outside the glass", {900, 100, {10, 20, 110, 37, 0, 0, -7, 70}, {}}, false, false, true},
        {"without direction", {100, 100, {10, 20, 10, 20, 0, 0, 10, 20}, {}}, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scenario s;
        // Makes CalcRealScan pass the origin of crop 0 on, which the direct call further down does
        // with frameX and frameY.
        s.params = [](ParamList& l) { l.set("D2008/MC2USEOFFSET", 1); };
        s.request.OnePass = 8;
        // SetScanArea works on crop 0 for the pass, while CalcRealScan gets crop 1 through
        // MultiCrop2_targetCrop.
        s.request.targetCrop = 0;
        CropSetting& crop0 = *s.request.CropItem[0];
        crop0.Resolution = 300;
        crop0.Scale = 100;
        crop0.ScanRect = {double(row.pass.frameX), double(row.pass.frameY), 200, 200};
        CropSetting& crop1 = *s.request.CropItem[1];
        std::int32_t p[8];
        // Even elements are x and odd ones y, so the frame's origin is added alternately.
        for (int i = 0; i < 8; ++i) p[i] = row.pass.points[i] + (i % 2 ? row.pass.frameY : row.pass.frameX);
        std::memcpy(crop1.CropShape.Shape, p, sizeof p);
        // The lengths of the crop's two edges from corner 0, in pixels at 300. For the first row,
        // the edge of (100, 17) is about 405.7 long. It rounds to 406, and times 4 gives 1624 base
        // units at 1200 per inch.
        const double L1 = 4 * std::hypot(p[2] - p[0], p[3] - p[1]), L3 = 4 * std::hypot(p[6] - p[0], p[7] - p[1]);
        crop1.TRIMRECT = row.pass.trim.width != 0 ? row.pass.trim
                                                  : ScanRect{0, 0, std::trunc(L1 + 0.5) * 4, std::trunc(L3 + 0.5) * 4};
        ScanInterface_5& m = start(s);
        ASSERT_EQ(m.SetScanResolution(s.request), 0);
        ASSERT_EQ(m.SetScanArea(s.request), 0);
        // Confirms the starting offset, on which the expected positions below are built.
        ASSERT_EQ(m.OffsetX, 4.0 * row.pass.frameX);
        m.MultiCrop2_targetCrop = 1;
        ASSERT_EQ(m.CalcRealScan(s.request), 0);

        // The trim frame at 300 dpi, and the source rectangle the resampler will need.
        const ScanRect& t = crop1.TRIMRECT;
        // Right and bottom are inclusive. The trimmed row gives 100, 100, 399 and 299.
        const std::int32_t trim[4] = {static_cast<std::int32_t>(300 * t.x / 1200),
                                      static_cast<std::int32_t>(300 * t.y / 1200),
                                      static_cast<std::int32_t>(300 * t.x / 1200 + 300 * t.width / 1200 - 1),
                                      static_cast<std::int32_t>(300 * t.y / 1200 + 300 * t.height / 1200 - 1)};
        EXPECT_EQ(std::vector<std::int32_t>(m.trim_crop, m.trim_crop + 4), std::vector<std::int32_t>(trim, trim + 4));
        EXPECT_EQ(m.trim_illegal, row.illegal ? 1 : 0);
        // Comes before the direct call, which must succeed for the remaining rows.
        if (row.illegal) {
            EXPECT_EQ(m.ImageX, 1);
            EXPECT_EQ(m.ImageY, 1);
            EXPECT_EQ(m.OffsetX, 0);
            EXPECT_EQ(m.OffsetY, 0);
            continue;
        }
        std::int32_t x0, y0, x1, y1;
        // The expected rectangle comes from the same function that CalcRealScan uses. The test
        // therefore checks the arguments, shifting and clipping around it, not the function's own
        // arithmetic.
        ASSERT_EQ(MCK_CalcSource(p[0], p[1], p[2], p[3], p[6], p[7], 300, row.pass.frameX, row.pass.frameY, trim[0],
                                 trim[2], trim[1], trim[3], &x0, &y0, &x1, &y1, 75),
                  0);
        // Adding 1 turns the inclusive end into a width.
        double left = 4.0 * row.pass.frameX + x0, width = x1 + 1 - x0;
        std::int32_t offX = x0;
        if (row.cutLeft) {
            // Guards the row itself: if its points no longer reached past the edge, the clipping
            // would go untested.
            ASSERT_LT(left, 0);
            // The part left of the glass is negative in `left`, so subtracting it moves the trim
            // offset right and adding it shortens the width. `left` is cleared last for that
            // reason.
            offX -= static_cast<std::int32_t>(left), width += left, left = 0;
        }
        if (row.cutRight) {
            ASSERT_GT(left + width, 2550);  // 8.5 inches at 300 dpi
            width = 2550 - left;
        }
        EXPECT_EQ(m.trim_off_x, offX);
        EXPECT_EQ(m.trim_off_y, y0);
        EXPECT_EQ(m.OffsetX, left);
        // None of the rows is cut at the top, so the vertical start is the plain sum.
        EXPECT_EQ(m.OffsetY, 4.0 * row.pass.frameY + y0);
        EXPECT_EQ(m.ImageX, width);
        EXPECT_EQ(m.ImageY, y1 + 1 - y0);
        EXPECT_EQ(m.ImageXint, static_cast<std::int32_t>(width));
    }
}

// ---- refusals -----------------------------------------------------------------------------------

TEST_F(ScanGeometryTest, ZeroDivisorsRefuseTheSetUp) {
    constexpr std::int32_t A = kSMErrorStartUp;
    struct Row {
        const char* name;
        std::function<void(Scenario&)> edit;
        // A refusal in one step does not stop the next one, so the entries differ within a row.
        std::int32_t want[3];  // resolution, area, slanted-crop area
    };
    const Row rows[] = {
        {"zoom of a frame without height",
         [](Scenario& s) {
             s.actionMode = 1;
             // The height is a divisor when the zoom resolution is chosen, but the area merely
             // multiplies by it and therefore succeeds.
             s.request.Setting.ScanRect = {0, 0, 2, 0};
         },
         {A, 0, 0}},
        {"preview entry outside the resolution table",
         [](Scenario& s) {
             s.actionMode = 0;
             // The default table has seven pairs, so index 40 is refused. The frame list's size
             // does not depend on that index, which is why the area still succeeds.
             s.device = [](fake_mld::Control& c) { c.ability.flatbed.current = 40; };
         },
         {A, 0, 0}},
        {"no multi-crop resolution",
         [](Scenario& s) {
             s.crop().Resolution = 300;
             s.crop().ScanRect = {10, 20, 100, 50};
             // The area divides by this value for a crop in preview pixels, and the slanted-crop
             // step refuses it before computing. The resolution does not depend on it.
             s.params = [](ParamList& l) { l.set("D2011/MC2RESOLUTION", 0); };
         },
         {0, A, A}},
        {"crop in pixels at resolution 0",
         [](Scenario& s) {
             // An asked 0 still finds the ladder's first rung, so the resolution succeeds. The
             // area then has the scale resolution of 0 as its divisor.
             s.crop().Resolution = 0;
             s.crop().RangeMode = 1;
             s.crop().ScanRect = {10, 20, 100, 50};
         },
         {0, A, 0}},
        {"film preview resolution 0",
         [](Scenario& s) {
             // The first film pair is the preview resolution. The second one lets the resolution
             // step succeed at 1200.
             s.film = {{0, 0}, {1200, 1200}};
             s.request.InputSource = kSMSourceFilmNegative;
             s.crop().Resolution = 1200;
             s.crop().ScanRect = {10, 20, 100, 50};
         },
         {0, A, 0}},
        {"platen preview with base resolution 0",
         [](Scenario& s) {
             s.actionMode = 0;
             // Both area steps divide by the optical resolution, while the preview pair is read
             // from the table without it.
             s.device = [](fake_mld::Control& c) { c.ability.opticalResolution = 0; };
         },
         {0, A, A}},
        {"slanted crop with base resolution 0",
         [](Scenario& s) {
             s.request.OnePass = 8;
             s.request.targetCrop = 0;
             s.request.CropItem[0]->Resolution = 300;
             // Just the trim frame is converted with this base, so the first two steps pass.
             s.device = [](fake_mld::Control& c) { c.baseResolution = 0; };
         },
         {0, 0, A}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scenario s;
        row.edit(s);
        ScanInterface_5& m = start(s);
        m.MultiCrop2_targetCrop = 1;
        // Elements of a braced list are evaluated from left to right, so the calls run in the
        // order that the module needs.
        const std::int32_t r[3] = {m.SetScanResolution(s.request), m.SetScanArea(s.request), m.CalcRealScan(s.request)};
        EXPECT_EQ(std::vector<std::int32_t>(r, r + 3), std::vector<std::int32_t>(row.want, row.want + 3));
    }
}

}  // namespace
