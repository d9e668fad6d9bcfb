// The auto-crop request: the four points sent for the focused crop, the answer read back at the
// auto-crop resolution, the starting rectangle; and the whole exchange through a data source that
// relays the request to the scan module, whose border stage finds a document on a simulated preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "filters/crop_geometry/acrop/acrop_filter.h"
#include "platform/plugin/plugin_loader.h"
#include "scan_module/session/scan_interface.h"
#include "sim/scene/scene.h"
#include "sim/sim_scene_page.h"
#include "ui/module/base/preview_names.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/testing/preview_doubles.h"
#include "ui/module/models/scanner_info.h"

namespace {

using namespace uim::preview;

// Integer pixel position; the defaulted equality lets a whole list of points be compared in one
// EXPECT_EQ.
struct Pt {
    std::int64_t x, y;
    bool operator==(const Pt&) const = default;
};

// A coordinate that is absent reads as -1, so it can't pass for the genuine 0 that some tests
// expect. A value that is no array gives an empty list.
std::vector<Pt> pointsOf(const cf::Value& v) {
    std::vector<Pt> out;
    const cf::Array a = v.array();
    if (!a) return out;
    for (const cf::Value& p : a)
        out.push_back({p.dictionary().get(kX).intValue(-1), p.dictionary().get(kY).intValue(-1)});
    return out;
}

cf::Array pointArray(std::initializer_list<Pt> pts) {
    cf::Array a;
    for (const Pt& p : pts) {
        cf::Dictionary d;
        d.set(kX, p.x);
        d.set(kY, p.y);
        a.push_back(d);
    }
    return a;
}

// The scan module's side, as a double: keeps what it was sent and answers what the test sets.
struct FakeAutoCrop {
    // Observing with the module's address as sender ties the double to the model given the same
    // address. The answer is written into the carrier inside the callback, because the model reads
    // it as soon as its post returns.
    explicit FakeAutoCrop(const void* module) {
        ns::NotificationCenter::defaultCenter().addObserver(
            this, kAuto_Crop2, module, [this](const ns::Notification& n) {
                sent = pointsOf(n.userInfo.get(kPoints));
                const cf::Dictionary carrier = n.userInfo.get(kAutoCropPDic).dictionary();
                if (carrier && answer) carrier.set(kNewPoints, answer);
            });
    }
    // The registered callback captures this, so it must be removed before the object goes.
    ~FakeAutoCrop() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
    std::vector<Pt> sent;
    // Left null, the carrier stays untouched, which the model takes as no answer.
    cf::Array answer = cf::Array::null();
};

// Preview resolution comes first, auto-crop second; both are plain integers, so exchanged
// arguments would still compile.
std::shared_ptr<ZEZ1800_UIScannerInfo> resolutions(std::int32_t preview, std::int32_t autoCrop) {
    cf::Dictionary d;
    d.set("PlatenAutoCropResolution", autoCrop);
    auto info = std::make_shared<ZEZ1800_UIScannerInfo>(d);
    info->setPlatenPreviewResolution(preview);
    return info;
}

// The input rectangle is bottom-up and measured against the visible size; a visible size equal to
// the preview's makes the scale factor 1.
std::shared_ptr<ZEZ1800_CropInfo> focusedCrop(SRectDouble input, SSizeDouble visible) {
    auto crop = ZEZ1800_CropInfo::init();
    crop->setInputRect_Pixel96(input);
    crop->setVisiblePreviewSize_Pixel96(visible);
    crop->setSelect(true);
    crop->setFocus(true);
    return crop;
}

// Drives the model through its notification, as no test calls the handler directly. The rectangle
// can be read once this returns, since posting is synchronous.
void clickAutoCrop(const uim::CropList& crops, std::int32_t mode = 1) {
    cf::Dictionary info;
    info.set(kMode, mode);
    info.set(kCropList, uim::cropListValue(crops));
    ns::NotificationCenter::defaultCenter().post(kRemakeCropAutoCropButtonPost, nullptr, info);
}

void expectRect(const SRectDouble& got, const SRectDouble& want) {
    EXPECT_DOUBLE_EQ(got.x, want.x);
    EXPECT_DOUBLE_EQ(got.y, want.y);
    EXPECT_DOUBLE_EQ(got.width, want.width);
    EXPECT_DOUBLE_EQ(got.height, want.height);
}

// Both resolutions are 75 by default, so answers pass through unconverted unless a test sets
// others.
class uim_geometry_autocrop : public ::testing::Test {
protected:
    void SetUp() override {
        m.setUIMObject(&module);
        m.setScannerInfo(resolutions(75, 75));
        m.setPreviewWidth(400);
        m.setPreviewHeight(300);
    }
    // Only the address matters: it identifies the sender that the model posts with and the double
    // listens for.
    int module = 0;
    ZEZ1800_PreviewInfo m;
    FakeAutoCrop scanModule{&module};
};

TEST_F(uim_geometry_autocrop, PointsOfTheFocusedCropClampedToTheImage) {
    scanModule.answer = pointArray({{10, 20}, {110, 20}, {110, 70}, {10, 70}});
    // A crop reaching the right and bottom edges; the one drawn last with the focus is sent.
    const auto other = focusedCrop({0, 0, 50, 50}, {400, 300});
    // Flipping gives y = 300 - 0 - 100 = 200. The far sides, 300 + 100 = 400 and 200 + 100 = 300,
    // then stop at the last pixels, 399 and 299.
    const auto edge = focusedCrop({300, 0, 100, 100}, {400, 300});
    clickAutoCrop({other, edge, ZEZ1800_CropInfo::init()});
    EXPECT_EQ(scanModule.sent, (std::vector<Pt>{{300, 200}, {399, 200}, {399, 299}, {300, 299}}));
    EXPECT_EQ(m.getMode(), 1);
    // Width and height are differences between answered corners, with no 1 added: 110 - 10 = 100
    // and 70 - 20 = 50.
    expectRect(m.getAutoCropRect(), {10, 20, 100, 50});
}

// Losing the focus doesn't cancel the request: the rectangle keeps its initial zeros and is still
// sent, unlike an empty crop list.
TEST_F(uim_geometry_autocrop, NoFocusedCropSendsZeros) {
    auto crop = focusedCrop({10, 10, 50, 50}, {400, 300});
    crop->setFocus(false);
    clickAutoCrop({crop});
    EXPECT_EQ(scanModule.sent, (std::vector<Pt>{{0, 0}, {0, 0}, {0, 0}, {0, 0}}));
    // No answer: four points at 0.
    expectRect(m.getAutoCropRect(), {0, 0, 0, 0});
}

TEST_F(uim_geometry_autocrop, AnswersAtTheAutoCropResolution) {
    m.setScannerInfo(resolutions(150, 75));
    scanModule.answer = pointArray({{101, 51}, {301, 51}, {301, 203}, {101, 203}});
    clickAutoCrop({focusedCrop({0, 0, 100, 100}, {400, 300})});
    // Each coordinate is halved and truncated before the subtraction: 101 gives 50, 301 gives 150,
    // 51 gives 25 and 203 gives 101, hence 100 by 76.
    expectRect(m.getAutoCropRect(), {50, 25, 100, 76});
    // A preview resolution of 0 converts to nothing rather than to the integer limit.
    m.setScannerInfo(resolutions(0, 75));
    clickAutoCrop({focusedCrop({0, 0, 100, 100}, {400, 300})});
    expectRect(m.getAutoCropRect(), {0, 0, 0, 0});
}

TEST_F(uim_geometry_autocrop, MalformedAnswersReadAsZeros) {
    // Three points, five points, and four whose third is a string. One bad point discards the
    // whole answer, so the valid corners before it don't survive either.
    const cf::Array answers[] = {pointArray({{1, 2}, {3, 4}, {5, 6}}),
                                 pointArray({{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 9}}), [] {
                                     cf::Array a = pointArray({{1, 2}, {3, 4}, {5, 6}, {7, 8}});
                                     a.set(2, cf::Value("point"));
                                     return a;
                                 }()};
    for (const cf::Array& a : answers) {
        scanModule.answer = a;
        clickAutoCrop({focusedCrop({0, 0, 100, 100}, {400, 300})});
        expectRect(m.getAutoCropRect(), {0, 0, 0, 0});
    }
}

TEST_F(uim_geometry_autocrop, StartingRectangle) {
    m.setPreviewWidth(1000);
    m.setPreviewHeight(800);
    m.setAutoCropInitRect(cf::Dictionary::null());
    expectRect(m.getAutoCropRect(), {0, 0, 1000, 800});

    cf::Dictionary r;
    r.set(kMin, pointArray({{12, 34}}).at(0));
    r.set(kMax, pointArray({{511, 433}}).at(0));
    m.setAutoCropInitRect(r);
    // The corners are inclusive, so here 1 is added: 511 - 12 + 1 = 500 and 433 - 34 + 1 = 400.
    expectRect(m.getAutoCropRect(), {12, 34, 500, 400});
    // Without crops the request falls back to it and asks nothing.
    clickAutoCrop({});
    EXPECT_TRUE(scanModule.sent.empty());
    expectRect(m.getAutoCropRect(), {12, 34, 500, 400});

    m.setScannerInfo(resolutions(150, 75));
    m.setAutoCropInitRect(cf::Dictionary::null());
    // The full preview is converted from 150 to 75: 1000 by 800 becomes 500 by 400.
    expectRect(m.getAutoCropRect(), {0, 0, 500, 400});
    // A rectangle without its corners counts as none.
    r.remove(kMax);
    m.setAutoCropInitRect(r);
    expectRect(m.getAutoCropRect(), {0, 0, 500, 400});
}

// The bounds of the document's page in preview pixels, turned as it lies on the platen.
struct Box {
    double left, top, right, bottom;
};

TEST(uim_geometry_autocrop_road, TheBorderStageFindsTheDocument) {
    constexpr int kDpi = 75;
    const auto scene = sim::scene::makeScene("document", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
    ASSERT_TRUE(scene);
    const sim::scene::Truth truth = scene->truth();
    const sim::scene::TruthBox* page = truth.find("page");
    ASSERT_TRUE(page);
    // Bounds of a turned rectangle: half the width is (w·|cos| + h·|sin|) / 2. A page of 8 by 10
    // at 30 degrees gives (6.93 + 5) / 2, about 5.96. The absolute values make either direction of
    // turn widen the box.
    const double a = page->angle_deg * std::numbers::pi / 180, c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    const double hw = (page->w * c + page->h * s) / 2, hh = (page->w * s + page->h * c) / 2;
    const Box want{(page->centreX() - hw) * kDpi, (page->centreY() - hh) * kDpi, (page->centreX() + hw) * kDpi,
                   (page->centreY() + hh) * kDpi};
    const sim::scene::Window window{
        0, 0, int(sim::kPlatenWidthInches * kDpi), int(sim::kPlatenHeightInches * kDpi), kDpi, kDpi};
    sim::scene::WindowRender render;
    ASSERT_TRUE(render.render(*scene, window, sim::scene::Planes::Rgb));

    int module = 0;
    // The relay and the model below must share this address, or the request would not reach the
    // scan module.
    uim::testing::RelayingDataSource dataSource(&module);
    ScanInterface_5 sm;
    sm.Initialize(&dataSource);
    sm.spam = std::make_unique<SPAM>();
    cf::Dictionary entry;
    entry.set("Plugin", (std::string(QL_BUNDLE_DIR) + "/acrop_filter.plugin"));
    entry.set("Factory", kACROPFactoryID);
    entry.set("Type", kACROPPlugInTypeID);
    entry.set("Interface", kACROPInterfaceID);
    PlugInInfo* info = nullptr;
    ASSERT_EQ(getPluginInfo(cf::Value(entry), &info), 0);
    // The raw pointer filled in by the loader is handed to its owner here.
    sm.spam->ACROP.reset(info);
    auto raw = std::make_shared<smBITMAP_5>();
    ASSERT_EQ(raw->CreateSMBitmap(0, 1, window.width_px, window.height_px, 3, 8, kDpi, kDpi, ""), 0);
    raw->Reset();
    // Copied row by row because the bitmap's line stride may be longer than the rendered row.
    for (int y = 0; y < window.height_px; ++y)
        std::copy_n(render.row(y), render.rowBytes(), raw->GetBitmapPointer() + y * raw->lineBytes);
    // The image and the plug-in must be in place before the click, as the answer is produced while
    // the request is being posted.
    sm.smBitmapRAW = raw;

    ZEZ1800_PreviewInfo m;
    m.setUIMObject(&module);
    m.setScannerInfo(resolutions(kDpi, kDpi));
    m.setPreviewWidth(window.width_px);
    m.setPreviewHeight(window.height_px);
    const double W = window.width_px, H = window.height_px;
    // The crop covers the whole preview, so the points sent run from 0, 0 to W - 1, H - 1 and give
    // no hint of where the page lies.
    clickAutoCrop({focusedCrop({0, 0, W, H}, {W, H})});
    EXPECT_EQ(dataSource.relayed, 1);

    const SRectDouble got = m.getAutoCropRect();
    // Two millimetres in preview pixels: 2 / 25.4 · 75, about 5.9. Comparing far edges instead of
    // sizes holds each border to this limit separately.
    const double tolerance = 2.0 / 25.4 * kDpi;
    EXPECT_NEAR(got.x, want.left, tolerance);
    EXPECT_NEAR(got.y, want.top, tolerance);
    EXPECT_NEAR(got.x + got.width, want.right, tolerance);
    EXPECT_NEAR(got.y + got.height, want.bottom, tolerance);
    // Releases the plug-in while the bitmap, the scan module and the data source still exist.
    sm.spam.reset();
}

}  // namespace
