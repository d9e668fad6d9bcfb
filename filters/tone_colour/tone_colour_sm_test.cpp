// The scan module with the real tone-curve and hue-and-saturation plug-ins: a model's parameter
// list loads both, the HSL adapter runs hsl_filter, and "Set_User_Gamma" stores through
// tonvel_filter what the framework computes from the same record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "filters/tone_colour/hsl/hsl_filter.h"
#include "filters/tone_colour/tonvel/tonvel.h"
#include "platform/cf/plugin.h"
#include "platform/plugin/plugin_loader.h"
#include "platform/testing/temp_folder.h"
#include "scan_module/adapters/tone_adapters.h"
#include "scan_module/chain/stage_qlgip.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/session/sm_commands.h"
#include "scan_module/session/sm_param.h"
#include "scan_module/testing/model_layout.h"

namespace {

namespace fs = std::filesystem;
using namespace sm;
using namespace scaninfo;

// Counts the factory's live instances, which the fixture expects to be 1 while the parameter list
// is loaded and 0 once it is freed. The text must parse as a UUID, as the result is dereferenced
// unchecked.
std::uint32_t registrations(std::string_view factory) { return cf::PlugIn::instanceCount(*cf::Uuid::parse(factory)); }

// sim-ccd2's parameter list laid out as the data source packs it: the bundles three folders up.
class RealFilters : public ::testing::Test {
protected:
    // A fatal assertion here keeps the test body from running, so the tests may use both
    // interfaces without checking them again.
    void SetUp() override {
        const fs::path list = sm_testing::layOutModel(temp_.path(), "sim-ccd2");
        spam_ = GetSMParameters(list.c_str());
        ASSERT_TRUE(spam_) << "the list or a plug-in it names did not load";
        ASSERT_TRUE(spam_->TONVEL && spam_->TONVEL->interface);
        ASSERT_TRUE(spam_->HSL && spam_->HSL->interface);
    }
    // The parameter set has to be freed before the counts are read, since it holds the instances.
    // Unloading comes last, when no instance should be left. A test that moves spam_ elsewhere
    // must put it back before this runs.
    void TearDown() override {
        freeSPAM(spam_);
        EXPECT_EQ(registrations(kTONVELFactoryID), 0u);
        EXPECT_EQ(registrations(kHSLFactoryID), 0u);
        cf::PlugIn::unloadScheduled();
    }
    // The interface is a pointer to a pointer to the function table, hence the two dereferences.
    // The reference is usable only while spam_ holds the plug-in.
    const HSLFunctionTable& hsl() const { return **static_cast<HSLFunctionTable**>(spam_->HSL->interface); }

    // Declared before spam_ and so destroyed after it: the laid-out files outlast whatever was
    // loaded from them.
    ql_testing::TempFolder temp_{"ql-tone-colour"};
    std::unique_ptr<SPAM> spam_;
};

TEST_F(RealFilters, TheParameterListLoadsBothAndFreeingReleasesThem) {
    EXPECT_EQ(registrations(kTONVELFactoryID), 1u);
    EXPECT_EQ(registrations(kHSLFactoryID), 1u);
    const auto& tonvel = **static_cast<TONVELFunctionTable**>(spam_->TONVEL->interface);
    ASSERT_NE(tonvel.MakeToneCurve, nullptr);
    ASSERT_NE(tonvel.Calc_Tone_Table_Gamma, nullptr);
    // Different addresses show that the table leads into the loaded bundle and not to the function
    // linked into this test. The tone-table test relies on that difference to compare two separate
    // copies.
    EXPECT_NE(reinterpret_cast<void*>(tonvel.MakeToneCurve), reinterpret_cast<void*>(&MakeToneCurve))
        << "the plug-in's own copy";
    EXPECT_NE(hsl().ApplyColorBalance, nullptr);
}

// Every model's list names both plug-ins beside the data source, by the identifiers they answer.
TEST(ModelLists, EveryModelNamesBothPlugIns) {
    // The expected entry under each key. The path climbs three folders from the list, and the
    // identifiers are the constants the plug-in headers declare, so a changed constant or a
    // changed list shows up here.
    struct Entry {
        const char* key;
        const char* plugin;
        std::string_view factory, type, interface;
    } entries[] = {
        {"TONVEL", "../../../tonvel_filter.plugin", kTONVELFactoryID, kTONVELPlugInTypeID, kTONVELInterfaceID},
        {"HSL", "../../../hsl_filter.plugin", kHSLFactoryID, kHSLPlugInTypeID, kHSLInterfaceID}};
    // The lists are read straight from the source tree, with no layout step and no plug-in loaded,
    // so this checks the text of the entries only.
    for (const char* model : {"sim-ccd2", "sim-cis", "sim-ccd4"}) {
        const auto list = LoadSMParam((fs::path(QL_SOURCE_DIR) / "resources/models" / model / "SMPARAM.plist").c_str());
        ASSERT_TRUE(list) << model;
        for (const Entry& e : entries) {
            SCOPED_TRACE(std::string(model) + " " + e.key);
            const cf::Dictionary d = list->dictionary().get(e.key).dictionary();
            // Fatal, because the lookups below would say nothing useful about an absent entry; the
            // trace names the model and key.
            ASSERT_TRUE(d);
            EXPECT_EQ(d.get(kPlugInKeyPlugin).stringValue(), e.plugin);
            EXPECT_EQ(d.get(kPlugInKeyFactory).stringValue(), e.factory);
            EXPECT_EQ(d.get(kPlugInKeyType).stringValue(), e.type);
            EXPECT_EQ(d.get(kPlugInKeyInterface).stringValue(), e.interface);
            EXPECT_TRUE(d.get(kPlugInKeyParameter).isNull()) << "neither takes a parameter file";
        }
    }
}

// Describes a single line at 300 dpi. The option is held by pointer, so it must outlive the
// descriptor.
QLGIP_struct descriptor(std::int64_t width, std::int64_t samples, std::int64_t depth, QLGIPHSLOption* option) {
    QLGIP_struct g;
    g.width = width;
    g.height = 1;
    g.samples = samples;
    g.depth = depth;
    g.resolution_x = g.resolution_y = 300;
    // Computed from the descriptor itself, so width, samples and depth have to be set first.
    g.nextlineOffset = QLGIPLineBytes(g);
    g.optionType = kQLGIPHSL;
    g.options = option;
    return g;
}

// Sends the same line through the adapter and straight through the plug-in's table, then requires
// identical bytes. That pins down how the adapter maps options, format and line length, not
// whether the colours are right.
TEST_F(RealFilters, TheHueAdapterChangesALineAsTheDirectCall) {
    constexpr std::int32_t width = 97;
    // The rows use gains and saturation together and each alone, at both depths, with gains out to
    // 127 and -128.
    struct Row {
        const char* name;
        QLGIPHSLOption option;
        std::int32_t depth;
    } rows[] = {{"gains and saturation, 16-bit", {-30, 45, 12, 60}, 16},
                {"saturation alone, 8-bit", {0, 0, 0, -90}, 8},
                {"gains alone, 16-bit", {127, -128, 5, 0}, 16}};
    // A fixed seed makes the bytes the same on every run, so a failure can be repeated.
    std::mt19937 rng(43);
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        QLGIP_struct gip = descriptor(width, 3, row.depth, &row.option);
        void* work = nullptr;
        ASSERT_EQ(pHSL_Initialzie(&work, spam_->HSL.get(), &gip), 0);
        ASSERT_NE(work, nullptr);
        std::vector<std::uint8_t> line(static_cast<std::size_t>(QLGIPLineBytes(gip)));
        for (auto& b : line) b = static_cast<std::uint8_t>(rng());
        // Both calls work in place, so the copy has to be taken before either of them runs.
        auto expected = line;
        void* handle = nullptr;
        ASSERT_EQ(hsl().InitializeColorBalance(&handle), 0);
        // Built by hand from the same option: one row of 97 pixels, the whole line as its byte
        // length, and the format chosen by depth.
        const ColorBalanceSetting s{row.option.cyanRed,
                                    row.option.magentaGreen,
                                    row.option.yellowBlue,
                                    row.option.saturation,
                                    width,
                                    1,
                                    static_cast<std::int32_t>(line.size()),
                                    row.depth == 16 ? kHSLFormatRGB16 : kHSLFormatRGB8};
        ASSERT_EQ(hsl().ApplyColorBalance(handle, &s, expected.data()), 0);
        hsl().TerminateColorBalance(handle);
        EXPECT_EQ(pHSL_Set_and_Get_line(work, line.data()), 1);
        EXPECT_EQ(line, expected);
        // Equality alone would also hold if both routes zeroed the line; random input makes an
        // all-zero result a sign of that.
        EXPECT_NE(line, std::vector<std::uint8_t>(line.size())) << "the line was not cleared";
        // Takes the address of the handle and is expected to leave it null.
        pHSL_Terminate(&work);
        EXPECT_EQ(work, nullptr);
    }
}

TEST_F(RealFilters, TheHueAdapterSkipsNeutralSettingsAndReportsGreyLines) {
    QLGIPHSLOption neutral{};
    QLGIP_struct gip = descriptor(8, 3, 16, &neutral);
    // Starts as a non-null dummy, so the null expected below can only come from the adapter
    // writing it. The dummy is never dereferenced.
    void* work = reinterpret_cast<void*>(1);
    EXPECT_EQ(pHSL_Initialzie(&work, spam_->HSL.get(), &gip), 0);
    EXPECT_EQ(work, nullptr) << "all four 0: no stage";

    QLGIPHSLOption some{10, 0, 0, 0};
    // One sample per pixel passes initialisation; the refusal appears only when a line is sent.
    QLGIP_struct grey = descriptor(8, 1, 16, &some);
    ASSERT_EQ(pHSL_Initialzie(&work, spam_->HSL.get(), &grey), 0);
    ASSERT_NE(work, nullptr);
    // Eight pixels of one 16-bit sample make 16 bytes. The uniform fill lets the last comparison
    // show that a refused line is left untouched.
    std::vector<std::uint8_t> line(16, 0x42);
    EXPECT_EQ(pHSL_Set_and_Get_line(work, line.data()), 0x0A000010) << "the plug-in's 16 for a grey format";
    EXPECT_EQ(line, std::vector<std::uint8_t>(16, 0x42));
    pHSL_Terminate(&work);
}

// One value per channel, in the order master, red, green, blue that the record's arrays use.
cf::Array four(double a, double b, double c, double d) {
    cf::Array out;
    for (double v : {a, b, c, d}) out.push_back(v);
    return out;
}

// One channel's spline as the record carries it: the point count, then the points as H and V
// pairs. The count is taken from the list, so the two cannot disagree.
cf::Dictionary channel(std::vector<TonePoint> points) {
    cf::Dictionary d;
    d.set(kPointNum, static_cast<std::int64_t>(points.size()));
    cf::Array list;
    for (const TonePoint& p : points) {
        cf::Dictionary point;
        point.set(kH, static_cast<std::int64_t>(p.x));
        point.set(kV, static_cast<std::int64_t>(p.y));
        list.push_back(point);
    }
    d.set(kUserCurvePoint, list);
    return d;
}

// Sends one record through SetUserGamma and repeats the calculation with the framework functions
// linked into this test, then compares all 65536 entries of the red, green and blue tables. The
// channels get different values, so a swapped or dropped setting is likely to show.
TEST_F(RealFilters, UserToneTablesAreTheFrameworksCurves) {
    // The record: per channel spline points (master, red, green, blue) and tone values.
    const std::vector<TonePoint> splines[4] = {{{0, 0}, {255, 255}},
                                               {{0, 10}, {100, 140}, {255, 240}},
                                               {{0, 0}, {128, 110}, {200, 220}, {255, 255}},
                                               {{0, 0}, {255, 230}}};
    const double shadow[4] = {0, 5, 0, 0}, middle[4] = {128, 128, 120, 128}, hilight[4] = {255, 250, 255, 255},
                 gray[4] = {128, 128, 128, 140}, brightness[4] = {160, 128, 100, 128},
                 contrast[4] = {128, 140, 128, 90}, gamma[4] = {1.8, 1.0, 1.2, 1.0};
    cf::Dictionary spline;
    // Index c means the same channel here, in splines and in each tone array; the calculation
    // below depends on that order too.
    const char* names[4] = {kMaster, kRed, kGreen, kBlue};
    for (int c = 0; c < 4; ++c) spline.set(names[c], channel(splines[c]));
    cf::Dictionary tone;
    const auto set = [&](const char* key, const double* v) { tone.set(key, four(v[0], v[1], v[2], v[3])); };
    set(kShadow, shadow);
    set(kMiddle, middle);
    set(kHilight, hilight);
    set(kGrayPoint, gray);
    set(kBrightness, brightness);
    set(kContrast, contrast);
    set(kGamma, gamma);
    cf::Dictionary request;
    request.set(kSize, 65536);
    // Selects the slot: the result is looked for in ugt[5] below.
    request.set(kUserGammaNumber, 5);
    request.set(kSpline, spline);
    request.set(kToneParam, tone);

    ScanInterface_5 m;
    // The plug-ins are lent to the interface for this one call and taken back at once, before any
    // assertion can leave the test, so TearDown still has them to free.
    m.spam = std::move(spam_);
    m.SetUserGamma(ns::Notification{kSet_User_Gamma, nullptr, request});
    spam_ = std::move(m.spam);
    ASSERT_TRUE(m.ugt[5]);
    // Read from the interface and not written as a constant, so the repeated calculation uses the
    // divisor the stored tables were made with.
    const double divisor = m.monitor_gamma_adjust;
    EXPECT_EQ(divisor, 2.2) << "sim-ccd2 runs the flow of 2011";

    // The same record through the framework: the curve per channel, then the tables.
    std::vector<ToneCurveEntry> curves(65536), output(65536);
    // Reused for each channel; its contents are copied into that channel's member of curves before
    // the next pass overwrites them.
    std::vector<std::uint32_t> curve(65536);
    for (int c = 0; c < 4; ++c) {
        // The points are on a 256-level scale and the resulting curve has 65536 entries.
        ASSERT_EQ(Calc_Tone_Table_Gamma(256, static_cast<std::uint8_t>(splines[c].size()), splines[c].data(), 65536,
                                        curve.data()),
                  0);
        for (std::size_t i = 0; i < curve.size(); ++i)
            (c == 0 ? curves[i].master : c == 1 ? curves[i].red : c == 2 ? curves[i].green : curves[i].blue) = curve[i];
    }
    ToneCurveParam p{};
    p.size = p.outputRange = 65536;
    for (int c = 0; c < 4; ++c) {
        // Multiplying by 257 stretches 8 bits over the full 16-bit range: 255 becomes 65535, and
        // the red highlight 250 becomes 64250.
        p.black[c] = static_cast<std::uint32_t>(shadow[c]) * 257;
        // The middle point is scaled by 256 instead, so 128 lands on 32768, half of the 65536
        // range; 257 would give 32896 and different tables.
        p.mid[c] = static_cast<std::uint32_t>(middle[c]) * 256;
        p.white[c] = static_cast<std::uint32_t>(hilight[c]) * 257;
        p.gray[c] = static_cast<std::uint32_t>(gray[c]) * 257;
        p.brightness[c] = static_cast<std::uint8_t>(brightness[c]);
        p.contrast[c] = static_cast<std::uint8_t>(contrast[c]);
        // The record sent above has no balance entry, so the calculation supplies 128 for each
        // channel.
        p.balance[c] = 128;
        p.gamma[c] = static_cast<float>(gamma[c]);
    }
    // Only the master gamma is divided by the monitor adjustment: 1.8 / 2.2 is about 0.82, while
    // red, green and blue keep 1.0, 1.2 and 1.0.
    p.gamma[0] = static_cast<float>(p.gamma[0] / divisor);
    // Two knee points, with the remaining fields left at zero.
    KunekuneData knee{};
    knee.count = 2;
    const std::uint8_t unused = 0;
    MakeToneCurve(&unused, &p, curves.data(), output.data(), &knee);

    const UserGamma& stored = *m.ugt[5];
    // The results are narrowed to 16 bits, the width of the stored tables, before comparing. The
    // first difference ends the test and prints its index.
    for (std::size_t i = 0; i < 65536; ++i) {
        ASSERT_EQ(stored.Red[i], static_cast<std::uint16_t>(output[i].red)) << i;
        ASSERT_EQ(stored.Green[i], static_cast<std::uint16_t>(output[i].green)) << i;
        ASSERT_EQ(stored.Blue[i], static_cast<std::uint16_t>(output[i].blue)) << i;
    }
    // Guards the comparison above: had both sides produced one common curve for all channels, a
    // mix-up between them would go unnoticed.
    EXPECT_NE(stored.Red[30000], stored.Green[30000]) << "the channels differ";
    m.spam.reset();
}

}  // namespace
