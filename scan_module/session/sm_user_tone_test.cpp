// "Set_User_Gamma": ready tables, tables computed through the fake tone-curve plug-in, the change
// masks, the monitor-gamma divisor and the refusals that leave the slot as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "scan_module/adapters/testing/fake_crop_tone_access.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/session/sm_commands.h"
#include "scan_module/testing/sm_test_job.h"

namespace {

using namespace sm;
using namespace scaninfo;
using fake_crop_tone::control;

// Builds a ready table as a ramp that starts at seed, so Table(1) holds 1, 2, 3 and on. The cast
// wraps modulo 65536, and two different seeds give tables that differ in every entry, so a mix-up
// of channels shows in a memcmp.
cf::Bytes Table(std::uint16_t seed) {
    cf::Bytes b(kUserGammaTableBytes);
    for (std::size_t i = 0; i < kUserGammaEntries; ++i) {
        const auto v = static_cast<std::uint16_t>(seed + i);
        std::memcpy(&b[2 * i], &v, 2);
    }
    return b;
}

// One value for each channel, in the order master, red, green, blue. The handler wants exactly
// four; the three-element row further down is refused.
cf::Array Four(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
    cf::Array out;
    for (std::int64_t v : {a, b, c, d}) out.push_back(v);
    return out;
}

// Describes one channel's curve. By default the stated count is the real number of points; a count
// of zero or more replaces it, so that a request can claim more points than its list holds.
cf::Dictionary Channel(std::vector<std::pair<int, int>> points, std::int64_t count = -1) {
    cf::Dictionary d;
    d.set(kPointNum, count < 0 ? static_cast<std::int64_t>(points.size()) : count);
    cf::Array list;
    for (auto [h, v] : points) {
        cf::Dictionary p;
        p.set(kH, h);
        p.set(kV, v);
        list.push_back(p);
    }
    d.set(kUserCurvePoint, list);
    return d;
}

class UserToneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake's log and settings are shared by the whole process, so they are cleared before
        // the plug-in is looked up, or calls from an earlier test would be counted here.
        control().reset();
        m.spam = std::make_unique<SPAM>();
        PlugInInfo* info = nullptr;
        ASSERT_EQ(getPluginInfo(fake_crop_tone::entryFor(fake_crop_tone::kTONVEL), &info), 0);
        // The slot in spam takes ownership of info. Without this plug-in a tone request is
        // refused, as the last row of the refusal test shows.
        m.spam->TONVEL.reset(info);
    }
    // Calls the handler directly instead of going through the notification centre, so these tests
    // need no started module.
    void post(const cf::Dictionary& d) { m.SetUserGamma(ns::Notification{kSet_User_Gamma, nullptr, d}); }
    // The smallest tone request: a slot number and an empty parameter dictionary, which leaves the
    // handler to use its defaults for every tone value.
    static cf::Dictionary toneRequest(std::int32_t number) {
        cf::Dictionary d;
        d.set(kUserGammaNumber, number);
        d.set(kToneParam, cf::Dictionary());
        return d;
    }
    ScanInterface_5 m;
};

TEST_F(UserToneTest, ReadyTablesAreStoredWithZeroMasks) {
    cf::Dictionary d;
    d.set(kSize, 7);
    d.set(kUserGammaNumber, 3);
    d.set(kRed, Table(1));
    d.set(kGreen, Table(2));
    d.set(kBlue, Table(3));
    post(d);
    ASSERT_TRUE(m.ugt[3]);
    EXPECT_EQ(m.ugt[3]->Size, 7);
    EXPECT_EQ(std::memcmp(m.ugt[3]->Red, Table(1).data(), kUserGammaTableBytes), 0);
    EXPECT_EQ(std::memcmp(m.ugt[3]->Blue, Table(3).data(), kUserGammaTableBytes), 0);
    EXPECT_EQ(m.ugt_masks[3], UserGammaMasks{});
    // Ready tables are copied as they are, so no make call (code 3) may reach the plug-in even
    // though one is loaded.
    EXPECT_TRUE(control().log("TONVEL", 3).empty());
}

TEST_F(UserToneTest, MasksFollowTheRequest) {
    struct Row {
        const char* name;
        std::function<void(cf::Dictionary& request, cf::Dictionary& tone, cf::Dictionary& spline)> edit;
        // The first two masks have one bit per parameter, not per channel: brightness 1 and
        // contrast 2 in the first, shadow 1 and middle 2 in the second. The third has one bit per
        // channel curve: master 1, red 2.
        UserGammaMasks masks;
        std::vector<TonePoint> masterPoints;  // as the plug-in received them
    };
    const Row rows[] = {
        {"straight master",
         [](auto&, auto&, auto& s) {
             s.set(kMaster, Channel({{0, 0}, {255, 255}}));
         },
         {0, 0, 0},
         {{0, 0}, {255, 255}}},
        {"middle 140", [](auto&, auto& t, auto&) { t.set(kMiddle, Four(128, 140, 128, 128)); }, {0, 2, 0}, {}},
        {"brightness and contrast",
         [](auto&, auto& t, auto&) {
             t.set(kBrightness, Four(130, 128, 128, 128));
             t.set(kContrast, Four(128, 128, 100, 128));
         },
         {3, 0, 0},
         {}},
        {"unsorted points",
         [](auto&, auto&, auto& s) {
             // The points reach the plug-in sorted by their horizontal value, and a curve that
             // bends at 128 sets the master bit.
             s.set(kMaster, Channel({{255, 255}, {0, 0}, {128, 100}}));
         },
         {0, 0, 1},
         {{0, 0}, {128, 100}, {255, 255}}},
        {"reversed straight points",
         [](auto&, auto&, auto& s) {
             // Once sorted these points are the straight line, yet the master bit is expected. The
             // test for a straight curve therefore looks at the points in the order they arrived,
             // before sorting.
             s.set(kMaster, Channel({{255, 255}, {0, 0}}));
         },
         {0, 0, 1},
         {{0, 0}, {255, 255}}},
        {"red curve after a straight master",
         [](auto&, auto&, auto& s) {
             // The master stays straight and adds no bit, so the third mask is 2 for red alone.
             // The first curve call is still the master's.
             s.set(kMaster, Channel({{0, 0}, {255, 255}}));
             s.set(kRed, Channel({{0, 10}, {255, 200}}));
         },
         {0, 0, 2},
         {{0, 0}, {255, 255}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        control().reset();
        cf::Dictionary d = toneRequest(5);
        // A dictionary object is a handle to shared contents, so what the row writes into tone is
        // seen through d without setting it again.
        cf::Dictionary tone = d.get(kToneParam).dictionary();
        cf::Dictionary spline;
        row.edit(d, tone, spline);
        // Rows that change only tone values post no spline key at all, which covers requests
        // without curves.
        if (spline.size()) d.set(kSpline, spline);
        post(d);
        ASSERT_TRUE(m.ugt[5]);
        EXPECT_EQ(m.ugt_masks[5], row.masks);
        const auto calcs = control().log("TONVEL", 4);
        // An empty expectation means the row gives no master curve, so the curve calls are not
        // examined.
        if (!row.masterPoints.empty()) {
            ASSERT_FALSE(calcs.empty());
            // Code 4 is the curve calculation. Its numbers are the input range 256, the point
            // count and the output range 65536.
            EXPECT_EQ(calcs[0].ints,
                      (std::vector<std::int64_t>{256, static_cast<std::int64_t>(row.masterPoints.size()), 65536}));
            std::vector<TonePoint> got(row.masterPoints.size());
            // The size is asserted before the copy, because memcpy would otherwise write past got
            // if more points were sent.
            ASSERT_EQ(calcs[0].records[0].size(), got.size() * sizeof(TonePoint));
            std::memcpy(got.data(), calcs[0].records[0].data(), calcs[0].records[0].size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].x, row.masterPoints[i].x);
                EXPECT_EQ(got[i].y, row.masterPoints[i].y);
            }
        }
    }
}

TEST_F(UserToneTest, ToneParametersReachThePlugInAndItsTablesAreStored) {
    cf::Dictionary d = toneRequest(9);
    cf::Dictionary tone = d.get(kToneParam).dictionary();
    tone.set(kBrightness, Four(140, 128, 128, 120));
    tone.set(kShadow, Four(1, 0, 0, 0));
    cf::Array gamma;
    for (double g : {2.2, 1.0, 1.5, 1.0}) gamma.push_back(g);
    tone.set(kGamma, gamma);
    cf::Dictionary spline;
    spline.set(kMaster, Channel({{0, 0}, {255, 255}}));
    spline.set(kRed, Channel({{0, 0}, {255, 127}}));
    d.set(kSpline, spline);
    // With this flow value and colour setting 0 the divisor becomes 2.2. Both must be in place
    // before the post, since the handler reads them then.
    m.spam->SCANFLOW = 2008;
    m.sif.Setting.ColorSetting = 0;
    post(d);
    ASSERT_TRUE(m.ugt[9]);
    EXPECT_DOUBLE_EQ(m.monitor_gamma_adjust, 2.2);
    const auto makes = control().log("TONVEL", 3);
    // One make call serves all channels; the curves are separate calls under code 4.
    ASSERT_EQ(makes.size(), 1u);
    ToneCurveParam p{};
    ASSERT_EQ(makes[0].records[0].size(), sizeof p);
    std::memcpy(&p, makes[0].records[0].data(), sizeof p);
    EXPECT_EQ(p.size, 65536u);
    EXPECT_EQ(p.outputRange, 65536u);
    // Levels of 8 bits are widened by 257, so shadow 1 becomes 257 and the default highlight 255
    // becomes 65535. The middle value is the exception with a factor of 256: 128 gives 32768, not
    // 32896.
    EXPECT_EQ(p.black[0], 257u);
    EXPECT_EQ(p.mid[1], 128u * 256);
    EXPECT_EQ(p.white[2], 255u * 257);
    EXPECT_EQ(p.gray[3], 128u * 257);
    EXPECT_EQ(p.balance[2], 128);
    EXPECT_FLOAT_EQ(p.gamma[0], 1.0f);  // 2.2 divided by the monitor gamma
    EXPECT_FLOAT_EQ(p.gamma[2], 1.5f);
    KunekuneData knee{};
    std::memcpy(&knee, makes[0].records[1].data(), sizeof knee);
    EXPECT_EQ(knee.count, 2);
    // Red from its curve, green and blue from the identity, each moved by the brightness.
    const std::vector<TonePoint> red = {{0, 0}, {255, 127}};
    // Both ends and two inner entries are compared. The curve is applied first and its result goes
    // into the tone step, so swapping the two would change red.
    for (std::uint32_t i : {0u, 1000u, 40000u, 65535u}) {
        EXPECT_EQ(m.ugt[9]->Red[i], fake_crop_tone::toneEntry(fake_crop_tone::curveEntry(red, 256, 65536, i), p, 1));
        EXPECT_EQ(m.ugt[9]->Green[i], fake_crop_tone::toneEntry(i, p, 2));
        EXPECT_EQ(m.ugt[9]->Blue[i], fake_crop_tone::toneEntry(i, p, 3));
    }
    // Brightness gives the first 1, shadow the second 1 and the red curve the 2. The gamma values
    // set no bit, although 1.5 for green is not neutral.
    EXPECT_EQ(m.ugt_masks[9], (UserGammaMasks{1, 1, 2}));
}

TEST_F(UserToneTest, RefusedRequestsLeaveTheSlot) {
    struct Row {
        const char* name;
        std::function<void(cf::Dictionary&)> edit;
    };
    const Row rows[] = {
        {"no number", [](cf::Dictionary& d) { d.remove(kUserGammaNumber); }},
        {"number 61", [](cf::Dictionary& d) { d.set(kUserGammaNumber, 61); }},
        {"number -1", [](cf::Dictionary& d) { d.set(kUserGammaNumber, -1); }},
        {"17 points",
         [](cf::Dictionary& d) {
             // The stated count agrees with the list here, so the refusal comes from the number of
             // points alone.
             std::vector<std::pair<int, int>> pts;
             for (int i = 0; i < 17; ++i) pts.push_back({i, i});
             cf::Dictionary s;
             s.set(kMaster, Channel(pts));
             d.set(kSpline, s);
         }},
        {"more points than given",
         [](cf::Dictionary& d) {
             cf::Dictionary s;
             s.set(kMaster, Channel({{0, 0}, {255, 255}}, 3));
             d.set(kSpline, s);
         }},
        {"three-element array",
         [](cf::Dictionary& d) {
             cf::Array a;
             for (int v : {128, 128, 128}) a.push_back(v);
             d.get(kToneParam).dictionary().set(kBrightness, a);
         }},
        {"short ready tables",
         [](cf::Dictionary& d) {
             // Without tone parameters the request must be judged by its tables. Only green is a
             // byte short; had red been copied before that was noticed, entry 10 would read 11
             // instead of 4242.
             d.remove(kToneParam);
             d.set(kRed, Table(1));
             d.set(kGreen, cf::Bytes(kUserGammaTableBytes - 1));
             d.set(kBlue, Table(3));
         }},
        {"no tone-curve plug-in", [this](cf::Dictionary&) { m.spam->TONVEL.reset(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a marked table and masks, so that a partial write by one row cannot
        // hide behind another.
        m.ugt[4] = std::make_unique<UserGamma>();
        m.ugt[4]->Red[10] = 4242;
        m.ugt_masks[4] = {1, 2, 3};
        m.ugt[60].reset();
        cf::Dictionary d = toneRequest(4);
        row.edit(d);
        post(d);
        ASSERT_TRUE(m.ugt[4]);
        EXPECT_EQ(m.ugt[4]->Red[10], 4242);
        EXPECT_EQ(m.ugt_masks[4], (UserGammaMasks{1, 2, 3}));
        EXPECT_FALSE(m.ugt[60]);
    }
}

TEST_F(UserToneTest, TheDivisorIsSetEvenWhenNothingIsStored) {
    m.spam->SCANFLOW = 2008;
    m.sif.Setting.ColorSetting = 0;
    cf::Dictionary d = toneRequest(2);
    // With no slot number nothing can be stored, but the divisor is worked out before that
    // refusal.
    d.remove(kUserGammaNumber);
    post(d);
    EXPECT_DOUBLE_EQ(m.monitor_gamma_adjust, 2.2);
    for (const auto& slot : m.ugt) EXPECT_FALSE(slot);
    // Setting 2 must bring the divisor back to 1.0, which shows that it is computed anew for every
    // request.
    m.sif.Setting.ColorSetting = 2;
    post(d);
    EXPECT_DOUBLE_EQ(m.monitor_gamma_adjust, 1.0);
}

// The request the data source sends before a window-less scan (brightness and contrast on all four
// channels, straight curves), posted to a started module, and a scan whose crop names the table.
TEST(UserToneScan, WindowLessTableIsStoredAndAppliedToThePage) {
    fake_mld::control().reset();
    control().reset();
    sm_testing::TempFolder folder;
    const std::string list = sm_testing::ParamList()
                                 .set("FIXEDGMM", 1.0)
                                 .set("TONVEL", fake_crop_tone::entryFor(fake_crop_tone::kTONVEL))
                                 .write(folder, "SMPARAM-tone.plist");
    ScanInterface_5 m;
    // Starting the module has to come before the post below, which reaches the handler through the
    // notification centre.
    ASSERT_EQ(m.InitSetting_object(sm_testing::startDictionary(list, folder), nullptr), 0);
    ASSERT_TRUE(m.spam->TONVEL);
    m.FileUtility->SetTemporaryPath(folder.path() + "/");
    m.ActionMode = kSMActionScan;
    m.spam->TWAINFLOW = 2008;
    ScanInfo request = sm_testing::identityRequest(16, 4, 300);
    m.sif.Setting.ColorSetting = request.Setting.ColorSetting;

    const auto four = [](std::int64_t v) { return Four(v, v, v, v); };
    cf::Dictionary spline;
    for (const char* channel : {kMaster, kRed, kGreen, kBlue}) spline.set(channel, Channel({{0, 0}, {255, 255}}));
    cf::Dictionary tone;
    tone.set(kBrightness, four(140));
    tone.set(kContrast, four(120));
    tone.set(kShadow, four(0));
    tone.set(kMiddle, four(128));
    tone.set(kHilight, four(255));
    tone.set(kGrayPoint, four(128));
    cf::Array gamma;
    for (double g : {1.0, 1.0, 1.0, 1.0}) gamma.push_back(g);
    tone.set(kGamma, gamma);
    cf::Dictionary info;
    info.set(kSize, 0);
    info.set(kUserGammaNumber, 1);
    info.set(kSpline, spline);
    info.set(kToneParam, tone);
    ns::NotificationCenter::defaultCenter().post(kSet_User_Gamma, nullptr, info);

    ASSERT_TRUE(m.ugt[1]);
    // Brightness 140 and contrast 120 on all four channels still give 1 + 2 = 3. Shadow 0, middle
    // 128 and highlight 255 are neutral, so the second mask stays 0.
    EXPECT_EQ(m.ugt_masks[1], (UserGammaMasks{3, 0, 0}));
    const auto makes = control().log("TONVEL", 3);
    ASSERT_EQ(makes.size(), 1u);
    ToneCurveParam p{};
    std::memcpy(&p, makes[0].records[0].data(), sizeof p);
    const std::vector<TonePoint> straight = {{0, 0}, {255, 255}};
    // The step of 4099 samples 16 entries, from 0 to 61485.
    for (std::uint32_t i = 0; i < 65536; i += 4099)
        ASSERT_EQ(m.ugt[1]->Green[i],
                  fake_crop_tone::toneEntry(fake_crop_tone::curveEntry(straight, 256, 65536, i), p, 2));

    // The crop names the slot filled above, which is how the scan finds its table.
    request.CropItem[1]->UserGamma = 1;
    ASSERT_EQ(sm_testing::RunTestJob(m, request), 0);
    ASSERT_TRUE(m.smBitmap08);
    smBITMAP_5& page = *m.smBitmap08;
    ASSERT_EQ(page.fp, 0);
    const std::uint16_t* planes[] = {m.ugt[1]->Red, m.ugt[1]->Green, m.ugt[1]->Blue};
    for (std::int32_t y = 0; y < 4; ++y)
        for (std::int32_t x = 0; x < 16; ++x)
            for (int c = 0; c < 3; ++c) {
                const std::uint8_t in =
                    fake_mld::sample8(static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(x), c);
                // Rows are lineBytes apart, which need not equal the 48 bytes of 16 pixels with
                // three samples each.
                const std::uint8_t got = page.GetBitmapPointer()[y * page.lineBytes + 3 * x + c];
                // An 8-bit sample indexes the 16-bit table as in * 257, so 255 reads entry 65535,
                // and the high byte of the entry is the output.
                ASSERT_EQ(got, planes[c][in * 257] >> 8) << x << "," << y << "," << c;
            }
    m.Terminate();
}

}  // namespace
