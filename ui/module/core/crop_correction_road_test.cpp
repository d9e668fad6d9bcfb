// Crop corrections on the whole road: a preview of the simulated scanner's photo scene, two crops
// corrected through "crop_Imageset2" that the data source relays to the scan module of sim-ccd2's
// parameter list, and the composite the basic tab is given: the scan module's images pasted at the
// crops' rectangles over the raw preview.
#include <gtest/gtest.h>

#include "platform/cf/plugin.h"
#include "platform/testing/temp_folder.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/session/sm_param.h"
#include "scan_module/testing/model_layout.h"
#include "sim/scene/scene.h"
#include "sim/sim_scene_page.h"
#include "twain_source/entry/ql_twain.h"
#include "ui/module/core/testing/correction_fixture.h"

namespace {

using namespace uim::testing;

constexpr int kDpi = 75;

class uim_correction_road : public ::testing::Test {
protected:
    void SetUp() override {
        spam_ = GetSMParameters(sm_testing::layOutModel(temp_.path(), "sim-ccd2").c_str());
        ASSERT_TRUE(spam_);
        dataSource_.dsAddObserver(1, &module_);
        scanModule_.Initialize(&dataSource_);
        scanModule_.spam = std::move(spam_);
        cf::Dictionary d;
        d.set("ThresholdValue", 140);
        info_ = std::make_shared<ZEZ1800_UIScannerInfo>(d);
        info_->setPlatenPreviewResolution(kDpi);
        pref_->setMonitorGamma(1.8);
        pref_->setTempPath("/tmp/");
        basic_.mPreferenceInfo = pref_;
        basic_.setScannerInfo(info_);
        model_.setScannerInfo(info_);
        model_.setPlatenResolution(kDpi);
        model_.setUIMObject(&module_);
        model_.setPrevModeandId(uim::kRequestBasic, &basic_, nullptr);
    }
    void TearDown() override {
        dataSource_.dsRemoveObserver(1, &module_);
        scanModule_.Terminate();
        freeSPAM(scanModule_.spam);
        cf::PlugIn::unloadScheduled();
    }

    // The photo scene as the scan module's last preview (48-bit, as a colour preview is kept) and
    // as the 24-bit preview that the model received from it.
    void takePreview() {
        const auto scene = sim::scene::makeScene("photos", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
        ASSERT_TRUE(scene);
        const sim::scene::Window window{
            0, 0, int(sim::kPlatenWidthInches * kDpi), int(sim::kPlatenHeightInches * kDpi), kDpi, kDpi};
        sim::scene::WindowRender render;
        ASSERT_TRUE(render.render(*scene, window, sim::scene::Planes::Rgb));
        W = window.width_px;
        H = window.height_px;
        auto raw = std::make_shared<smBITMAP_5>();
        ASSERT_EQ(raw->CreateSMBitmap(0, 1, W, H, 3, 16, kDpi, kDpi, ""), 0);
        raw->Reset();
        auto preview = std::make_unique<uim::RGBImage>(W, H);
        for (int y = 0; y < H; ++y) {
            const std::uint8_t* in = render.row(y);
            auto* out = reinterpret_cast<std::uint16_t*>(raw->GetBitmapPointer() + y * raw->lineBytes);
            for (int i = 0; i < W * 3; ++i) out[i] = static_cast<std::uint16_t>(in[i] * 257);
            std::copy_n(in, W * 3, preview->bytes.begin() + std::size_t(y) * W * 3);
        }
        scanModule_.smBitmapRAW = raw;
        scanModule_.PreviewResolutionX = scanModule_.PreviewResolutionY = kDpi;
        scanModule_.ActionMode = kSMActionPreview;
        model_.setPreviewWidth(W);
        model_.setPreviewHeight(H);
        model_.setOriginalPixel24(std::move(preview));
        model_.setBeforeAdjustPixel24(std::make_unique<uim::RGBImage>(W, H));
    }

    std::shared_ptr<ZEZ1800_CropInfo> crop(double x, double y, double w, double h) {
        auto c = ZEZ1800_CropInfo::init();
        c->setInputRect_Pixel96({x, H - y - h, w, h});
        c->setVisiblePreviewSize_Pixel96({double(W), double(H)});
        c->setPreviewSize_Pixel96({double(W), double(H)});
        c->setResolution(kDpi);
        c->setThreshold(128);
        c->setSelect(true);
        return c;
    }

    ql_testing::TempFolder temp_{"uim-correction-road"};
    std::unique_ptr<SPAM> spam_;
    int module_ = 0;
    QLTWAIN_KV582N_180100 dataSource_;
    ScanInterface_5 scanModule_;
    std::shared_ptr<ZEZ1800_UIScannerInfo> info_;
    std::shared_ptr<ZEZ1800_PreferenceInfo> pref_ = std::make_shared<ZEZ1800_PreferenceInfo>();
    ZEZ1800_StandardMode basic_;
    ZEZ1800_PreviewInfo model_;
    int W = 0, H = 0;
};

TEST_F(uim_correction_road, TheCompositeHoldsTheScanModulesImagesAtTheCropsPlaces) {
    takePreview();
    ASSERT_GT(W, 300);
    const auto a = crop(40, 60, 180, 120), b = crop(150, 140, 200, 160);
    b->setFocus(true);
    cf::Dictionary d;
    d.set(uim::preview::kMode, uim::kRequestBasic);
    d.set(uim::preview::kCropList, uim::cropListValue({a, b}));
    ns::NotificationCenter::defaultCenter().post(uim::preview::kUpdateImageSetSelectedPost, nullptr, d);
    ASSERT_FALSE(model_.getUIResetImageError());
    ASSERT_TRUE(a->getcropCorData() && b->getcropCorData());
    ASSERT_TRUE(lastPreviewRep(basic_));

    // Expected: the raw preview with a, then the focused b on top, at their answered rectangles.
    uim::RGBImage want = *model_.getOriginalPixel24();
    for (const auto& c : {a, b}) {
        const uim::RGBImage& image = *c->getcropCorData();
        const SRectDouble r = c->cropCorRect();
        EXPECT_EQ(r.width, image.width);
        EXPECT_EQ(r.height, image.height);
        EXPECT_NEAR(r.width, c == a ? 180 : 200, 1);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const int px = int(r.x) + x, py = int(r.y) + y;
                if (px < 0 || py < 0 || px >= W || py >= H) continue;
                std::copy_n(image.bytes.begin() + (std::size_t(y) * image.width + x) * 3, 3,
                            want.bytes.begin() + (std::size_t(py) * W + px) * 3);
            }
    }
    const auto rep = lastPreviewRep(basic_);
    ASSERT_EQ(rep->pixelsWide(), W);
    ASSERT_EQ(rep->pixelsHigh(), H);
    EXPECT_TRUE(std::equal(want.bytes.begin(), want.bytes.end(), rep->bitmapData()));
    // The corrected crops are the scene's photos, not a blank answer.
    const uim::RGBImage& image = *a->getcropCorData();
    EXPECT_NE(std::count(image.bytes.begin(), image.bytes.end(), image.bytes.front()),
              static_cast<std::ptrdiff_t>(image.bytes.size()));
}

// A grey balance whose three values are equal balances nothing: a pick on a neutral step gives
// the crop exactly the picture it had, at any grey.
TEST_F(uim_correction_road, AGreyBalanceOfEqualValuesLeavesTheCropsPicture) {
    takePreview();
    const auto correct = [&](const ChannelValues& gray) {
        const auto c = crop(40, 60, 180, 120);
        c->setFocus(true);
        HistogramPoints h;
        h.gray = gray;
        c->setHistogram(h);
        cf::Dictionary d;
        d.set(uim::preview::kMode, uim::kRequestBasic);
        d.set(uim::preview::kCropList, uim::cropListValue({c}));
        ns::NotificationCenter::defaultCenter().post(uim::preview::kUpdateImageSetSelectedPost, nullptr, d);
        EXPECT_FALSE(model_.getUIResetImageError());
        return c->getcropCorData() ? c->getcropCorData()->bytes : std::vector<std::uint8_t>{};
    };
    const std::vector<std::uint8_t> neutral = correct(HistogramPoints{}.gray);
    ASSERT_FALSE(neutral.empty());
    for (const std::int32_t v : {89, 200}) {
        SCOPED_TRACE(v);
        EXPECT_TRUE(correct({128, v, v, v}) == neutral);
    }
}

}  // namespace
