// User tone tables on the whole road: the preview model numbers the crops of an advanced scan
// request and posts each distinct table; the data source relays "Set_User_Gamma" to the scan
// module of sim-ccd2's parameter list, which stores what the tone-curve framework computes from
// the same request.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "filters/tone_colour/tonvel/tonvel.h"
#include "platform/cf/plugin.h"
#include "platform/testing/temp_folder.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/session/sm_keys.h"
#include "scan_module/session/sm_param.h"
#include "scan_module/testing/model_layout.h"
#include "twain_source/entry/ql_twain.h"
#include "ui/module/base/preview_names.h"
#include "ui/module/base/setting_to_sm.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/models/final_tone_curve.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/base/testing/sized_mode.h"
#include "ui/module/views/thumbnail_info.h"

namespace {

using namespace sm;

// The defaulted comparison lets whole point lists be checked with one EXPECT_EQ, order included.
struct Point {
    std::int64_t h, v;
    bool operator==(const Point&) const = default;
};

// Keeps the points in the order of the request. A missing coordinate reads as -1, which no
// expected list here contains, and the stated point count is checked against the array on each
// call.
std::vector<Point> pointsOf(const cf::Dictionary& request, const char* channel) {
    std::vector<Point> out;
    const cf::Dictionary c = request.get(kSpline).dictionary().get(channel).dictionary();
    for (const cf::Value& p : c.get(kUserCurvePoint).array())
        out.push_back({p.dictionary().get(kH).intValue(-1), p.dictionary().get(kV).intValue(-1)});
    EXPECT_EQ(c.get(kPointNum).intValue(-1), static_cast<std::int64_t>(out.size()));
    return out;
}

std::uint32_t fourAt(const cf::Dictionary& tone, const char* key, int c) {
    return static_cast<std::uint32_t>(tone.get(key).array().at(static_cast<std::size_t>(c)).intValue());
}

// The framework's tables of one "Set_User_Gamma" request, as the scan module is to make them: the
// user curves through Calc_Tone_Table_Gamma (points in rising order), then MakeToneCurve with the
// monitor gamma divided by the module's divisor.
void expectedTables(const cf::Dictionary& request, double divisor, std::vector<ToneCurveEntry>& output) {
    std::vector<ToneCurveEntry> curves(65536);
    std::vector<std::uint32_t> curve(65536);
    // The order must match the index chain in the loop below: 0 is master, then red, green and
    // blue.
    const char* names[] = {kMaster, scaninfo::kRed, scaninfo::kGreen, scaninfo::kBlue};
    for (int c = 0; c < 4; ++c) {
        std::vector<Point> p = pointsOf(request, names[c]);
        // Requests carry the end points first, so {0,0}, {255,255}, {128,160} has to become {0,0},
        // {128,160}, {255,255} before the table is calculated.
        std::stable_sort(p.begin(), p.end(), [](const Point& a, const Point& b) { return a.h < b.h; });
        std::vector<TonePoint> tp;
        for (const Point& q : p) tp.push_back({static_cast<std::uint32_t>(q.h), static_cast<std::uint32_t>(q.v)});
        // ASSERT_EQ returns from the function on failure, which gtest permits only where the
        // return type is void; the result therefore has to leave through the output parameter.
        ASSERT_EQ(Calc_Tone_Table_Gamma(256, static_cast<std::uint8_t>(tp.size()), tp.data(), 65536, curve.data()), 0);
        for (std::size_t i = 0; i < curve.size(); ++i)
            (c == 0 ? curves[i].master : c == 1 ? curves[i].red : c == 2 ? curves[i].green : curves[i].blue) = curve[i];
    }
    const cf::Dictionary tone = request.get(kToneParam).dictionary();
    ToneCurveParam p{};
    p.size = p.outputRange = 65536;
    for (int c = 0; c < 4; ++c) {
        // The factor 257 spreads 8-bit levels over the full 16-bit range (255 * 257 = 65535). The
        // middle value takes 256 instead, so 128 gives 32768.
        p.black[c] = fourAt(tone, kShadow, c) * 257;
        p.mid[c] = fourAt(tone, kMiddle, c) * 256;
        p.white[c] = fourAt(tone, kHilight, c) * 257;
        p.gray[c] = fourAt(tone, kGrayPoint, c) * 257;
        p.brightness[c] = static_cast<std::uint8_t>(fourAt(tone, kBrightness, c));
        p.contrast[c] = static_cast<std::uint8_t>(fourAt(tone, kContrast, c));
        // Balance is not read from the request: all four channels get the same fixed value.
        p.balance[c] = 128;
        p.gamma[c] = static_cast<float>(tone.get(kGamma).array().at(static_cast<std::size_t>(c)).realValue());
    }
    // Only the master gamma is divided. A monitor gamma of 2.2 with a divisor of 2.2 leaves about
    // 1.0; the colour channels keep the gamma they were sent with.
    p.gamma[0] = static_cast<float>(p.gamma[0] / divisor);
    KunekuneData knee{};
    knee.count = 2;
    const std::uint8_t unused = 0;
    // The output must have its full length before the call, because MakeToneCurve receives only a
    // bare pointer to it.
    output.assign(65536, ToneCurveEntry{});
    MakeToneCurve(&unused, &p, curves.data(), output.data(), &knee);
}

// The neutral starting point for the other crop helpers. At monitor gamma 1.8 it needs no table,
// so a number above 0 at that gamma comes from what a test adds to it.
std::shared_ptr<ZEZ1800_CropInfo> crop() {
    auto c = ZEZ1800_CropInfo::init();
    c->setInputRect_Pixel96({0, 0, 1200, 1200});
    c->setOutputSize_Pixel96({1200, 1200});
    c->setResolution(300);
    c->setMagnification(100);
    return c;
}

// The second argument changes a single gray value, so two crops can differ in nothing but that:
// 129 against the default 128.
std::shared_ptr<ZEZ1800_CropInfo> brighter(std::int32_t brightness, std::int32_t grayBlue = 128) {
    auto c = crop();
    ToneBCValues bc;
    bc.brightness.master = brightness;
    c->setToneBC(bc);
    HistogramPoints h;
    h.gray.blue = grayBlue;
    c->setHistogram(h);
    return c;
}

// The curve points are read, changed and set back, so only the four kinds differ from those of a
// neutral crop.
std::shared_ptr<ZEZ1800_CropInfo> withKinds(std::int32_t master, std::int32_t red, std::int32_t green,
                                            std::int32_t blue) {
    auto c = crop();
    ToneCurvePoints t = c->getToneCurve();
    t.selectToneCurve = {master, red, green, blue};
    c->setToneCurve(t);
    return c;
}

class uim_user_gamma : public ::testing::Test {
protected:
    void SetUp() override {
        // The parameter list is checked while the fixture still holds it; further down it moves
        // into the scan module and spam_ is empty from then on.
        spam_ = GetSMParameters(sm_testing::layOutModel(temp_.path(), "sim-ccd2").c_str());
        ASSERT_TRUE(spam_ && spam_->TONVEL);
        dataSource_.dsAddObserver(1, &module_);
        scanModule_.Initialize(&dataSource_);
        scanModule_.spam = std::move(spam_);
        // Recording starts before any scan and is limited to posts sent for this module, so posts
        // holds the requests in sending order.
        ns::NotificationCenter::defaultCenter().addObserver(
            this, kSet_User_Gamma, &module_, [this](const ns::Notification& n) { posts.push_back(n.userInfo); });
        pref->setMonitorGamma(1.8);
        pref->setTempPath("/tmp/");
        model.setUIMObject(&module_);
        model.setScannerInfo(std::make_shared<ZEZ1800_UIScannerInfo>(cf::Dictionary()));
        model.setPlatenResolution(1200);
        ext.mPreferenceInfo = pref;
        ext.mHasPreview = true;
        ext.mColorMode = 3;
        ext.paperSizes[0] = {10200, 14040};
    }
    void TearDown() override {
        // The callback captures this fixture and the centre is shared by the process, so it must
        // be removed before the fixture is destroyed.
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        dataSource_.dsRemoveObserver(1, &module_);
        scanModule_.Terminate();
        // The parameter list is released only after the scan module has been terminated, and
        // scheduled plug-ins are unloaded after that.
        freeSPAM(scanModule_.spam);
        cf::PlugIn::unloadScheduled();
    }

    // The advanced scan request of the crops: their tone-table numbers, slot by slot from 1.
    std::vector<std::int64_t> scan(const uim::CropList& crops) {
        // Replaces the mode's crop list, then posts a carrier that refers to the mode. The carrier
        // is read straight after the post, so the receiver has to fill it before post returns.
        ext.mCropList = crops;
        auto carrier = std::make_shared<ZEZ1800_SettingToSM>();
        carrier->setScanModeObj(&ext);
        cf::Dictionary info;
        info.set(uim::preview::kSetToSM, cf::Value::object(carrier));
        ns::NotificationCenter::defaultCenter().post(uim::preview::kScanSettingFromExtPost, &module_, info);
        const ScanInfo s = carrier->getScanInfoSM();
        std::vector<std::int64_t> numbers;
        // Slot 0 is skipped and crop_num counts it: three crops give slots 1 to 3. An empty slot
        // yields -99, so it shows up as a wrong number instead of a null access.
        for (int i = 1; i < s.crop_num; ++i) numbers.push_back(s.CropItem[i] ? s.CropItem[i]->UserGamma : -99);
        return numbers;
    }

    // Every posted table is the one the scan module keeps under its number.
    void expectStored() {
        for (const cf::Dictionary& request : posts) {
            const auto number = request.get(scaninfo::kUserGammaNumber).intValue(-1);
            SCOPED_TRACE(number);
            // The number indexes the module's table array, so its range is checked first; 0 means
            // no table and must not be posted.
            ASSERT_TRUE(number >= 1 && number < kScanInfoMaxCrops);
            const UserGamma* stored = scanModule_.ugt[number].get();
            ASSERT_TRUE(stored);
            std::vector<ToneCurveEntry> want;
            expectedTables(request, scanModule_.monitor_gamma_adjust, want);
            for (std::size_t i = 0; i < 65536; ++i) {
                // ASSERT stops at the first differing entry; otherwise one wrong table could
                // report up to 196608 failures.
                ASSERT_EQ(stored->Red[i], static_cast<std::uint16_t>(want[i].red)) << i;
                ASSERT_EQ(stored->Green[i], static_cast<std::uint16_t>(want[i].green)) << i;
                ASSERT_EQ(stored->Blue[i], static_cast<std::uint16_t>(want[i].blue)) << i;
            }
        }
    }

    // Members are destroyed in reverse order, so the folder declared first outlives everything set
    // up from it.
    ql_testing::TempFolder temp_{"uim-user-gamma"};
    std::unique_ptr<SPAM> spam_;
    // Only the address matters: it identifies the module as observer, as sender and as the model's
    // UIM object.
    int module_ = 0;
    QLTWAIN_KV582N_180100 dataSource_;
    ScanInterface_5 scanModule_;
    std::vector<cf::Dictionary> posts;
    // The mode shares this object, so a gamma set in the middle of a test applies to the next
    // scan.
    std::shared_ptr<ZEZ1800_PreferenceInfo> pref = std::make_shared<ZEZ1800_PreferenceInfo>();
    ZEZ1800_PreviewInfo model;
    uim::modes::testing::SizedMode<ZEZ1800_ExtendMode> ext;
};

TEST_F(uim_user_gamma, ANeutralCropNeedsATableOnlyAwayFromGamma18) {
    EXPECT_EQ(scan({crop()}), std::vector<std::int64_t>{0});
    EXPECT_TRUE(posts.empty());
    pref->setMonitorGamma(2.2);
    EXPECT_EQ(scan({crop()}), std::vector<std::int64_t>{1});
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_DOUBLE_EQ(posts[0].get(kToneParam).dictionary().get(kGamma).array().at(0).realValue(), 2.2);
    EXPECT_EQ(scanModule_.monitor_gamma_adjust, 2.2) << "sim-ccd2 runs a flow after 2007";
    expectStored();
}

TEST_F(uim_user_gamma, EqualSettingsShareOneNumberAndOnePost) {
    // The list's first crop takes the last slot.
    const auto numbers = scan({brighter(20), brighter(20), brighter(20, 129)});
    // Numbers are given in list order but read by slot. The first crop gets 1 and sits in slot 3,
    // the second shares 1 in slot 2, and the third gets 2 in slot 1.
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{2, 1, 1}));
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].get(scaninfo::kUserGammaNumber).intValue(), 1);
    EXPECT_EQ(posts[1].get(scaninfo::kUserGammaNumber).intValue(), 2);
    expectStored();
}

TEST_F(uim_user_gamma, CustomCurvesAreNeverShared) {
    const auto custom = [] {
        auto c = withKinds(5, 0, 0, 0);
        ToneCurvePoints t = c->getToneCurve();
        // The count includes the two end points, so the added point is the third, at index 2.
        t.setPointCount[0] = 3;
        t.setPoint[0][2] = {128, 160};
        c->setToneCurve(t);
        return c;
    };
    // Both crops hold identical points, yet each gets its own number and its own post.
    EXPECT_EQ(scan({custom(), custom()}), (std::vector<std::int64_t>{2, 1}));
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(pointsOf(posts[0], kMaster), (std::vector<Point>{{0, 0}, {255, 255}, {128, 160}}));
    expectStored();
}

TEST_F(uim_user_gamma, KindPointsAreSentInTheTablesOrder) {
    scan({withKinds(4, 1, 2, 3)});
    ASSERT_EQ(posts.size(), 1u);
    // Master kind 4 is a falling line: input 0 gives 255 and input 255 gives 0.
    EXPECT_EQ(pointsOf(posts[0], kMaster), (std::vector<Point>{{0, 255}, {255, 0}}));
    EXPECT_EQ(pointsOf(posts[0], scaninfo::kRed), (std::vector<Point>{{0, 0}, {255, 255}, {30, 103}, {100, 195}}));
    EXPECT_EQ(pointsOf(posts[0], scaninfo::kGreen), (std::vector<Point>{{0, 0}, {255, 255}, {155, 131}}));
    EXPECT_EQ(pointsOf(posts[0], scaninfo::kBlue), (std::vector<Point>{{0, 0}, {255, 255}, {75, 40}, {175, 225}}));
    expectStored();
}

TEST_F(uim_user_gamma, AnUncheckedThumbnailGetsMinusOneAndNoNumber) {
    scan({crop()});  // the advanced tab becomes the current mode
    uim::ThumbnailList list;
    for (bool checked : {true, false, true}) {
        auto t = ZEZ1800_ThumbnailInfo::initWithNo(static_cast<std::int32_t>(list.size()));
        t->setChecked(checked);
        // The list size is read before the push, so the brightness values are 5, 40 and 7. The two
        // checked crops differ and cannot share a number.
        t->setCropInfo(checked ? brighter(static_cast<std::int32_t>(list.size()) + 5) : brighter(40));
        list.push_back(t);
    }
    std::vector<std::int32_t> numbers;
    ASSERT_TRUE(model.checkUserGammaTable(uim::toneItems(list), numbers));
    // The unchecked entry keeps its place in the result but uses up no number, so the third one
    // gets 2 and not 3.
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, -1, 2}));
}

// The crop's own final tables: always made at 65536 entries; a caller with shorter tables gets the
// first entries of them.
TEST_F(uim_user_gamma, FinalTablesAreMadeAtFullSize) {
    auto c = withKinds(1, 0, 0, 0);
    // The short tables start filled with 7, so entries that were never written would not match the
    // full table.
    std::vector<std::uint16_t> r(65536), g(65536), b(65536), r256(256, 7), g256(256, 7), b256(256, 7);
    model.makeUserToneCurve(65536, r.data(), g.data(), b.data(), 2.2, *c);
    model.makeUserToneCurve(256, r256.data(), g256.data(), b256.data(), 2.2, *c);
    // The short table equals the first 256 entries of the long one; it is not the whole curve
    // resampled to 256 steps.
    EXPECT_TRUE(std::equal(r256.begin(), r256.end(), r.begin()));
    EXPECT_TRUE(std::equal(b256.begin(), b256.end(), b.begin()));
    EXPECT_GT(r[32768], 32768) << "the over-exposure curve lifts the middle";
}

}  // namespace
