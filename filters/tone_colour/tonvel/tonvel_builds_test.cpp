// The two builds of the tone-curve functions in one process: the framework linked, the plug-in
// loaded through the plug-in host. They give the same bytes, and neither disturbs the other when
// two threads call them in turn.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "filters/tone_colour/tonvel/testing/tone_records.h"
#include "filters/tone_colour/tonvel/tonvel.h"
#include "platform/cf/plugin.h"

namespace {

// Runs the same inputs through the framework's functions and the plug-in's, then compares the raw
// results. For each test the fixture loads the bundle, asks its factory for the interface and
// keeps the function table found there. The two static helpers take a function pointer, so one
// body serves either build, and they build fresh inputs and outputs on each call, which lets the
// threaded test share them.
class BothBuilds : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        plugin_ = cf::PlugIn::create(std::string(QL_BUNDLE_DIR) + "/tonvel_filter.plugin", &error);
        ASSERT_TRUE(plugin_) << error;
        const cf::Uuid type = *cf::Uuid::parse(kTONVELPlugInTypeID);
        const cf::Uuid factory = *cf::Uuid::parse(kTONVELFactoryID);
        void* f = plugin_->createInstance(factory, type, &error);
        ASSERT_TRUE(f) << error;
        auto* factoryTable = *static_cast<PlugInFactoryTable**>(f);
        ASSERT_EQ(factoryTable->QueryInterface(f, cf::Uuid::parse(kTONVELInterfaceID)->cfBytes(), &interface_), S_OK);
        // QueryInterface hands out a counted reference of its own, so the factory's can go before
        // interface_ is used.
        factoryTable->Release(f);
        ASSERT_TRUE(interface_);
        table_ = *static_cast<TONVELFunctionTable**>(interface_);
        // Were both names bound to one function, the tests would compare it with itself and pass
        // whatever it did.
        ASSERT_NE(reinterpret_cast<void*>(table_->MakeToneCurve), reinterpret_cast<void*>(&MakeToneCurve))
            << "the plug-in's own copy, not the framework's";
    }
    // gtest runs this even after an ASSERT ended SetUp early, so interface_ may still be null and
    // table_ unset.
    void TearDown() override {
        if (interface_) table_->common.Release(&interface_);
        plugin_.reset();
        cf::PlugIn::unloadScheduled();
    }

    // One record through one build.
    static std::vector<ToneCurveEntry> make(TONVELMakeToneCurveFn fn, const ToneCurveParam& p,
                                            const std::vector<ToneCurveEntry>& curves) {
        // Zero-filled because MakeToneCurve leaves the master column alone, while the callers
        // compare whole entries with memcmp.
        std::vector<ToneCurveEntry> out(p.size);
        const std::uint8_t unused = 0;
        // With x[0] at 0 the knee spline stays out of MakeGammaCurve, so gammas here take the
        // plain power law and its per-thread memo.
        KunekuneData knee = tonvel_testing::standardKnee();
        fn(&unused, &p, curves.data(), out.data(), &knee);
        return out;
    }
    static std::vector<std::uint32_t> spline(TONVELCalcToneTableGammaFn fn, std::mt19937& rng) {
        std::vector<TonePoint> points;
        std::uint32_t x = 0;
        // Steps of 1 to 64 keep x rising and below 256. Even the longest steps give 0, 64, 128 and
        // 192, so there are 4 to 16 points and the cubic spline is used, not the straight line.
        while (x < 256 && points.size() < 16) {
            points.push_back({x, std::uniform_int_distribution<std::uint32_t>(0, 255)(rng)});
            x += std::uniform_int_distribution<std::uint32_t>(1, 64)(rng);
        }
        std::vector<std::uint32_t> out(65536);
        const auto count = static_cast<std::uint8_t>(points.size());
        // A refusal becomes an empty vector, so one comparison covers status and table.
        if (fn(256, count, points.data(), 65536, out.data()) != 0) out.clear();
        return out;
    }

    std::shared_ptr<cf::PlugIn> plugin_;
    void* interface_ = nullptr;
    const TONVELFunctionTable* table_ = nullptr;
};

TEST_F(BothBuilds, GiveByteIdenticalTables) {
    std::mt19937 rng(50);
    for (int k = 0; k < 50; ++k) {
        SCOPED_TRACE(k);
        std::vector<ToneCurveEntry> curves;
        const ToneCurveParam p = tonvel_testing::randomRecord(rng, k % 2 ? 65536 : 256, curves);
        const auto framework = make(MakeToneCurve, p, curves), plugin = make(table_->MakeToneCurve, p, curves);
        ASSERT_EQ(std::memcmp(framework.data(), plugin.data(), framework.size() * sizeof(ToneCurveEntry)), 0);
        // spline advances its generator, so each build needs its own, equally seeded, to draw the
        // same points.
        std::mt19937 a(k), b(k);
        ASSERT_EQ(spline(Calc_Tone_Table_Gamma, a), spline(table_->Calc_Tone_Table_Gamma, b));
    }
}

// Each thread calls the framework and the plug-in in turn, the other thread doing the same at the
// same time; every result equals the one computed alone.
TEST_F(BothBuilds, TwoThreadsCallingInTurnGetTheirOwnResults) {
    std::mt19937 rng(2);
    std::vector<ToneCurveParam> records;
    std::vector<std::vector<ToneCurveEntry>> curves(8), expected;
    std::vector<std::vector<std::uint32_t>> splines;
    for (int k = 0; k < 8; ++k) {
        records.push_back(tonvel_testing::randomRecord(rng, 65536, curves[k]));
        // Worked out by the framework before the threads start; plug-in results are held to it
        // too.
        expected.push_back(make(MakeToneCurve, records[k], curves[k]));
        std::mt19937 s(100 + k);
        splines.push_back(spline(Calc_Tone_Table_Gamma, s));
    }
    int mismatches[2] = {0, 0};
    // Worker 0 takes the even records and worker 1 the odd ones, each writing only its own
    // counter, so no lock is needed.
    auto worker = [&](int id) {
        for (int round = 0; round < 6; ++round)
            for (int k = id; k < 8; k += 2) {
                // k keeps its parity within a worker, so the build changes by round: in round 0
                // worker 0 uses the plug-in and worker 1 the framework, in round 1 the reverse.
                const bool viaPlugIn = (round + k) % 2 == 0;
                const auto out = make(viaPlugIn ? table_->MakeToneCurve : MakeToneCurve, records[k], curves[k]);
                if (std::memcmp(out.data(), expected[k].data(), out.size() * sizeof(ToneCurveEntry)) != 0)
                    ++mismatches[id];
                std::mt19937 s(100 + k);
                if (spline(viaPlugIn ? table_->Calc_Tone_Table_Gamma : Calc_Tone_Table_Gamma, s) != splines[k])
                    ++mismatches[id];
            }
    };
    std::thread one(worker, 0), two(worker, 1);
    one.join();
    two.join();
    // Read only after both joins, which make the workers' counts visible here.
    EXPECT_EQ(mismatches[0], 0);
    EXPECT_EQ(mismatches[1], 0);
}

}  // namespace
