// The adapters in the line pump: the fake backlight and the real hue-and-saturation plug-in behind
// the fused built-in tone stages, over a bitmap, through the module's own adapter table.
#include <gtest/gtest.h>

#include "filters/tone_colour/hsl/hsl_filter.h"

#include "scan_module/adapters/geometry_adapters.h"
#include "scan_module/adapters/testing/adapter_test_support.h"
#include "scan_module/adapters/tone_adapters.h"
#include "scan_module/chain/stage_filters.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/testing/sm_fixture.h"

using namespace adapter_testing;

namespace {

constexpr std::int32_t kW = 70, kH = 66;

SmBlock InvertedTone16() {
    SmBlock block = SmAllocate(kTone16BlockBytes);
    auto* t = reinterpret_cast<std::uint16_t*>(block.get());
    for (std::int32_t i = 0; i < 3 * kToneEntries; ++i) t[i] = static_cast<std::uint16_t>(65535 - i % kToneEntries);
    return block;
}

// hsl_filter as the scan module loads it from its parameter list.
PlugInInfoPtr realHSL() {
    cf::Dictionary entry;
    entry.set(kPlugInKeyPlugin, std::string(QL_BUNDLE_DIR) + "/hsl_filter.plugin");
    entry.set(kPlugInKeyFactory, std::string(kHSLFactoryID));
    entry.set(kPlugInKeyType, std::string(kHSLPlugInTypeID));
    entry.set(kPlugInKeyInterface, std::string(kHSLInterfaceID));
    PlugInInfo* info = nullptr;
    EXPECT_EQ(getPluginInfo(entry, &info), 0);
    return PlugInInfoPtr(info);
}

std::shared_ptr<smBITMAP_5> bitmap() {
    auto b = std::make_shared<smBITMAP_5>();
    if (b->CreateSMBitmap(0, 1, kW, kH, 3, 8, 300, 300, "") != 0) return nullptr;
    b->Reset();
    return b;
}

}  // namespace

class AdaptersInThePump : public FakeFilters {};

TEST_F(AdaptersInThePump, BacklightAndHueAfterTheFusedTone) {
    sm_testing::TempFolder tmp;
    ScanInterface_5 m;
    m.Initialize(nullptr);
    m.spam = std::make_unique<SPAM>();
    m.spam->SCANFLOW = 2007;
    m.ActionMode = kSMActionScan;
    auto divur = fake_filters::load("DIVUR");
    auto hsl = realHSL();
    ASSERT_TRUE(hsl && hsl->interface);

    // Degamma 1.0, the inverting 16-bit tone and 16 to 8 fuse into one 8-bit tone (255 - v); the
    // backlight fake inverts back; hue and saturation raise the gains of R, G and B and the
    // saturation.
    ASSERT_EQ(degamma_initialize(m.degamma_work, kW, kH, 3, 1.0), 0);
    ASSERT_EQ(tone_16_initialize(m.tone_16_work, InvertedTone16(), kW, kH, 3, 3), 0);
    ASSERT_EQ(conv16to8_initialize(m.conv16to8_work, kW, kH, 3), 0);
    QLGIP_struct gip = descriptor(kW, kH, 3, 8);
    const std::string file = tmp / "bitmap", base = tmp / "tiff";
    QLGIPBacklightOption backlight{file.c_str(), base.c_str()};
    gip.optionType = kQLGIPBacklight;
    gip.options = &backlight;
    ASSERT_EQ(m.stage_adapters.divur_initialize(&m.divurWork, divur.get(), &gip), 0);
    QLGIPHSLOption hue{10, 20, -30, 40};
    gip.optionType = kQLGIPHSL;
    gip.options = &hue;
    ASSERT_EQ(m.stage_adapters.pHSL_Initialzie(&m.hslWork, hsl.get(), &gip), 0);

    auto from = bitmap(), to = bitmap();
    ASSERT_TRUE(from && to);
    for (std::int64_t i = 0; i < from->GetBitmapSize(); ++i)
        from->GetBitmapPointer()[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_EQ(m.ScanAndGo(kH, from, to, static_cast<std::int32_t>(2 * from->lineBytes), 0, 0, 0), 0);

    // The page that reaches hue and saturation is the source page; each line of the result is that
    // line through the plug-in called directly.
    const auto& table = **static_cast<HSLFunctionTable**>(hsl->interface);
    void* handle = nullptr;
    ASSERT_EQ(table.InitializeColorBalance(&handle), 0);
    std::vector<std::uint8_t> expected(from->GetBitmapPointer(), from->GetBitmapPointer() + from->GetBitmapSize());
    const ColorBalanceSetting s{10, 20, -30, 40, kW, 1, static_cast<std::int32_t>(from->lineBytes), 3};
    for (std::int32_t y = 0; y < kH; ++y)
        ASSERT_EQ(table.ApplyColorBalance(handle, &s, expected.data() + y * from->lineBytes), 0);
    table.TerminateColorBalance(handle);
    ASSERT_EQ(to->GetBitmapSize(), from->GetBitmapSize());
    for (std::int64_t i = 0; i < to->GetBitmapSize(); ++i)
        ASSERT_EQ(to->GetBitmapPointer()[i], expected[static_cast<std::size_t>(i)]) << "byte " << i;
    EXPECT_NE(expected,
              std::vector<std::uint8_t>(from->GetBitmapPointer(), from->GetBitmapPointer() + from->GetBitmapSize()))
        << "the settings change the page";
    EXPECT_EQ(ops("DIVUR"), (std::vector<int>{3, 4, 5, 6})) << "the whole image once";
    EXPECT_EQ(m.divurWork, nullptr) << "the pump ends the chain";
    EXPECT_EQ(m.hslWork, nullptr);
    m.Terminate();
}

// The scaling stage's doubled lines and the rotation after it, through the module's own table: the
// rotated page holds the scaled page turned a quarter.
TEST_F(AdaptersInThePump, ScalingThenRotation) {
    constexpr std::int32_t w = 6, h = 4;
    sm_testing::TempFolder tmp;
    ScanInterface_5 m;
    m.Initialize(nullptr);
    m.spam = std::make_unique<SPAM>();
    m.ActionMode = kSMActionScan;
    auto zoom = fake_filters::load("ZOOM");
    auto rotate = fake_filters::load("ROTATE");
    QLGIP_struct gip = descriptor(w, h, 3, 8);
    QLGIPResizeOption size{2 * w, 2 * h};
    gip.optionType = kQLGIPResize;
    gip.options = &size;
    ASSERT_EQ(m.stage_adapters.resize_initialze2(&m.resizeWork, zoom.get(), &gip), 0);
    QLGIP_struct turned = descriptor(2 * w, 2 * h, 3, 8);
    std::string paths[4];
    QLGIPRotateOption turn;
    turn.rotation = 1;
    for (int i = 0; i < 4; ++i) {
        paths[i] = tmp / ("r" + std::to_string(i));
        turn.path[i] = paths[i].c_str();
    }
    turned.optionType = kQLGIPRotate;
    turned.options = &turn;
    ASSERT_EQ(m.stage_adapters.rotate_initialze(&m.rotateWork, rotate.get(), &turned), 0);

    auto from = std::make_shared<smBITMAP_5>(), to = std::make_shared<smBITMAP_5>();
    ASSERT_EQ(from->CreateSMBitmap(0, 1, w, h, 3, 8, 300, 300, ""), 0);
    ASSERT_EQ(to->CreateSMBitmap(0, 1, 2 * h, 2 * w, 3, 8, 300, 300, ""), 0);
    for (std::int64_t i = 0; i < from->GetBitmapSize(); ++i) from->GetBitmapPointer()[i] = static_cast<std::uint8_t>(i);
    ASSERT_EQ(m.ScanAndGo(h, from, to, static_cast<std::int32_t>(2 * w * 3), 0, 0, 0), 0);
    // Output row r, column c is scaled pixel (2w - 1 - r, c), that is source pixel ((2w - 1 - r) / 2, c / 2).
    for (std::int32_t r = 0; r < 2 * w; ++r)
        for (std::int32_t c = 0; c < 2 * h; ++c)
            for (int s = 0; s < 3; ++s) {
                const std::int32_t sx = (2 * w - 1 - r) / 2, sy = c / 2;
                ASSERT_EQ(to->GetBitmapPointer()[r * to->lineBytes + c * 3 + s],
                          from->GetBitmapPointer()[sy * from->lineBytes + sx * 3 + s])
                    << "row " << r << " column " << c;
            }
    EXPECT_EQ(m.resizeWork, nullptr);
    EXPECT_EQ(m.rotateWork, nullptr);
    m.Terminate();
}

// The photo auto-fix stage's face count reaches the scan module when the pump ends.
TEST_F(AdaptersInThePump, PhotoFixReportsItsFaces) {
    constexpr std::int32_t w = 4, h = 2;
    ScanInterface_5 m;
    m.Initialize(nullptr);
    m.spam = std::make_unique<SPAM>();
    m.spam->SCANFLOW = 2010;  // the photo auto-fix joins the stage table in 2010
    m.ActionMode = kSMActionScan;
    auto fdp = fake_filters::load("FDP");
    ASSERT_TRUE(fdp);
    QLGIP_struct gip = descriptor(w, h, 3, 8);
    QLGIPPhotoFixOption option{"/tmp/photo-fix"};
    gip.optionType = kQLGIPAutoFix;
    gip.options = &option;
    ASSERT_EQ(m.stage_adapters.af_photo_initialize(&m.af_photo_work, fdp.get(), &gip, 0), 0);

    auto from = std::make_shared<smBITMAP_5>(), to = std::make_shared<smBITMAP_5>();
    ASSERT_EQ(from->CreateSMBitmap(0, 1, w, h, 3, 8, 300, 300, ""), 0);
    ASSERT_EQ(to->CreateSMBitmap(0, 1, w, h, 3, 8, 300, 300, ""), 0);
    m.FDP_Detect_Faces = -7;
    ASSERT_EQ(m.ScanAndGo(h, from, to, static_cast<std::int32_t>(2 * w * 3), 0, 0, 0), 0);
    EXPECT_EQ(m.FDP_Detect_Faces, 2) << "the fake finds two faces";
    EXPECT_EQ(m.af_photo_work, nullptr) << "the pump ends the chain";
    m.Terminate();
}
