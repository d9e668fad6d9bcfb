// The film dust removal as the scan module runs it: each film model's parameter list loads the
// bundle, its container holds the model's sub-block, and the adapter's stage gives the lines the
// plug-in gives when driven directly, for both interface versions and both gamma flags.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "devices/lld/testing/plugin_conformance.h"
#include "filters/crop_geometry/tiva/testing/tiva_fixture.h"
#include "platform/cf/plugin.h"
#include "platform/plugin/plugin_loader.h"
#include "platform/testing/temp_folder.h"
#include "scan_module/adapters/geometry_adapters.h"
#include "scan_module/chain/stage_qlgip.h"
#include "scan_module/session/sm_param.h"
#include "scan_module/testing/model_layout.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using tiva_testing::Strip;

// Needs no model folder or parameter list: the bundle built into QL_BUNDLE_DIR is checked by
// itself, for one interface ID and the number of slots its table must have.
TEST(TivaBundle, Conforms) {
    plugin_conformance::Check((std::string(QL_BUNDLE_DIR) + "/tiva_filter.plugin"),
                              {{std::string(kTivaInterfaceID), kTivaFunctionTableSlots}});
}

// The parameter is the model name. Every case lays out that model in its own temporary folder and
// loads it from there, so no state passes from one case to the next.
class RealTiva : public ::testing::TestWithParam<const char*> {
protected:
    // A failed ASSERT here makes gtest skip the test body but still run TearDown, so the helpers
    // below can rely on a loaded list, a non-null interface and a filled container.
    void SetUp() override {
        const fs::path list = sm_testing::layOutModel(temp_.path(), GetParam());
        spam_ = GetSMParameters(list.c_str());
        ASSERT_TRUE(spam_) << "the list or a plug-in it names did not load";
        ASSERT_TRUE(spam_->TIVA && spam_->TIVA->interface);
        // The container's name is taken relative to the folder of the list. A file that does not
        // open reads as empty and is caught by the size check.
        std::ifstream in(list.parent_path() / spam_->CNC, std::ios::binary);
        container_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_GT(container_.size(), 32u);
        key_ = spam_->DeviceName;
        // The key is made exactly 16 characters: an 8-character name gains eight spaces and a
        // longer one is cut. Both ways of driving the filter pass this same string.
        key_.resize(16, ' ');
    }
    void TearDown() override {
        // The list is released before the scheduled unload, because table() reaches the plug-in's
        // functions through it.
        freeSPAM(spam_);
        cf::PlugIn::unloadScheduled();
    }
    // The interface is a pointer to a pointer to the table, hence the two dereferences. The
    // reference is good only until TearDown.
    const TivaFunctionTable& table() const { return **static_cast<TivaFunctionTable**>(spam_->TIVA->interface); }

    // The plug-in driven directly through its table, a line per call.
    Bytes direct(const Strip& s, std::uint16_t type, std::uint16_t gammaFlag, int slot) {
        Bytes out;
        std::int32_t height = 0;
        EXPECT_EQ(table().Lune2BandHeight(&height, kDpi, kDpi, 1, type, key_.c_str(), container_.data(),
                                          std::int32_t(container_.size())),
                  0);
        // The buffer has one line more than the reported height, so it is never empty even when
        // the height is 0.
        Bytes band(s.lineBytes * std::size_t(height + 1));
        for (int y = 0; y < s.height; ++y) {
            // The last field marks position: 1 on the first line, 2 on the last, 0 between, and 3
            // when the strip has a single line.
            LuneImageInfo in{s.width,
                             std::int32_t(s.lineBytes),
                             1,
                             0,
                             kLuneNoLine,
                             kDpi,
                             kDpi,
                             std::uint16_t(s.bitsPerPixel),
                             std::uint16_t((y == 0 ? 1 : 0) | (y == s.height - 1 ? 2 : 0))};
            LuneImageInfo o{};
            const std::uint8_t* line = s.damaged.data() + std::size_t(y) * s.lineBytes;
            // Only the V2 call takes gammaFlag; with any other slot the V1 call is made and the
            // flag is dropped.
            const std::uint8_t r =
                slot == kTivaOpExecuteV2
                    ? table().Lune2ExecuteV2(&o, band.data(), &in, line, 1, type, gammaFlag, key_.c_str(),
                                             container_.data(), std::int32_t(container_.size()))
                    : table().Lune2ExecuteV1(&o, band.data(), &in, line, 1, type, key_.c_str(), container_.data(),
                                             std::int32_t(container_.size()));
            EXPECT_EQ(r, 0);
            if (r != 0) return {};
            // The output count comes from the call, not from the one line put in, so a call may
            // add no line or several.
            out.insert(out.end(), band.begin(), band.begin() + std::ptrdiff_t(o.lines) * std::ptrdiff_t(s.lineBytes));
        }
        return out;
    }

    // The adapter's stage over the strip's lines, at `gamma` with interface `version`.
    Bytes stage(const Strip& s, std::uint16_t type, double gamma, std::int32_t version) {
        QLGIP_struct g;
        g.width = s.width;
        g.height = s.height;
        g.samples = s.channels();
        g.depth = s.sixteen() ? 16 : 8;
        g.resolution_x = g.resolution_y = kDpi;
        g.nextlineOffset = std::int64_t(s.lineBytes);
        g.DocumentType = type;
        g.param_buffer = container_.data();
        g.param_size = std::int32_t(container_.size());
        g.param_deviceName = key_.c_str();
        g.level = 1;  // "ReduceDust" 3
        // The stage gets a pointer to this local, which stays alive until after Tiva_teminate.
        QLGIPTivaOption option{gamma, version};
        g.optionType = kQLGIPTiva;
        g.options = &option;
        void* work = nullptr;
        EXPECT_EQ(Tiva_initialze(&work, spam_->TIVA.get(), &g), 0);
        Bytes out, line(s.lineBytes);
        for (int y = 0; y < s.height && work; ++y) {
            // The line goes in as a writable copy, so the strip stays unchanged for the later runs
            // and comparisons.
            Bytes in(s.damaged.begin() + std::ptrdiff_t(y * s.lineBytes),
                     s.damaged.begin() + std::ptrdiff_t((y + 1) * s.lineBytes));
            // Either result is accepted, since the loop below collects whatever lines are ready.
            // Nothing is drained after the last input line, so its call must release the remaining
            // ones.
            const std::int32_t set = Tiva_set_line(work, in.data());
            EXPECT_TRUE(set == 0 || set == 1) << set;
            while (Tiva_get_line(work, line.data()) == 1) out.insert(out.end(), line.begin(), line.end());
        }
        Tiva_teminate(&work);
        return out;
    }

    static constexpr std::int32_t kDpi = 1200;
    // Members are destroyed in reverse order, so the folder outlives the list and the container
    // read from it.
    ql_testing::TempFolder temp_{"ql-tiva"};
    std::unique_ptr<SPAM> spam_;
    Bytes container_;
    std::string key_;
};

TEST_P(RealTiva, TheStageEqualsThePlugInDrivenDirectly) {
    for (int bits : {24, 48})
        for (std::uint16_t type : {std::uint16_t{0x1000}, std::uint16_t{0x2000}}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, document type " << type);
            const Strip s = tiva_testing::filmStrip(bits);
            const Bytes gamma22 = direct(s, type, 1, kTivaOpExecuteV2);
            const Bytes linear = direct(s, type, 0, kTivaOpExecuteV2);
            // This stops the case on an empty result from direct(), which would otherwise satisfy
            // the inequality below.
            ASSERT_EQ(gamma22.size(), s.damaged.size());
            EXPECT_NE(gamma22, s.damaged) << "the strip's damage is repaired";
            // Without this difference the comparisons below could not show which gamma flag the
            // stage passed.
            EXPECT_NE(linear, gamma22);
            EXPECT_EQ(direct(s, type, 0, kTivaOpExecuteV1), gamma22) << "slot 4 is slot 7 at gamma 2.2";
            // With version 2 the stage must turn gamma 2.2 into flag 1 and gamma 1.0 into flag 0;
            // with version 1 the gamma must have no effect.
            EXPECT_EQ(stage(s, type, 2.2, 2), gamma22);
            EXPECT_EQ(stage(s, type, 1.0, 2), linear);
            EXPECT_EQ(stage(s, type, 1.0, 1), gamma22) << "version 1 passes no gamma flag";
        }
}

// Two models, two depths and two document types give eight combinations, each with three direct
// runs and three stage runs.
INSTANTIATE_TEST_SUITE_P(FilmModels, RealTiva, ::testing::Values("sim-ccd2", "sim-ccd4"));

}  // namespace
