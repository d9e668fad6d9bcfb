// The moire reduction as the scan module runs it: each model's parameter list loads the bundle, its
// container holds the model's sub-block, and the adapter's stage on a 300-dpi halftone page gives
// the lines of the plug-in driven directly; its terminate cancels only an abandoned image.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "devices/lld/testing/plugin_conformance.h"
#include "filters/crop_geometry/moire/moire_filter.h"
#include "platform/cf/plugin.h"
#include "platform/plugin/plugin_loader.h"
#include "platform/testing/temp_folder.h"
#include "scan_module/adapters/geometry_adapters.h"
#include "scan_module/chain/stage_qlgip.h"
#include "scan_module/session/sm_param.h"
#include "scan_module/testing/model_layout.h"
#include "sim/scene/scene.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

TEST(MoireBundle, Conforms) {
    plugin_conformance::Check((std::string(QL_BUNDLE_DIR) + "/moire_filter.plugin"),
                              {{std::string(kMoireInterfaceID), kMoireFunctionTableSlots}});
}

constexpr int kDpi = 300;

// The parameter is a model name. SetUp lays out that model's files, loads its list and renders one
// page; direct() and stage() then reduce the same page with the same container and key, so their
// bytes can be compared.
class RealMoire : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const fs::path list = sm_testing::layOutModel(temp_.path(), GetParam());
        spam_ = GetSMParameters(list.c_str());
        ASSERT_TRUE(spam_) << "the list or a plug-in it names did not load";
        ASSERT_TRUE(spam_->MOIRE && spam_->MOIRE->interface);
        // The container is the file the list names in CNC, found beside the list and read whole.
        std::ifstream in(list.parent_path() / spam_->CNC, std::ios::binary);
        container_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        key_ = spam_->DeviceName;
        // The product search matches the blank-padded key, so a name of 8 letters gains 8 blanks
        // here.
        key_.resize(16, ' ');
        // A piece of the halftone photograph at 300 dpi.
        auto scene = sim::scene::makeScene("halftone", 8.5, 11.7);
        ASSERT_TRUE(scene);
        // The odd height is of use at factor 2: 161 / 2 = 80 lines, with the last source line left
        // over.
        const sim::scene::Window w{2.0, 2.5, 240, 161, kDpi, kDpi};
        page_.assign(std::size_t(w.width_px) * w.height_px * 3, 0);
        ASSERT_TRUE(sim::scene::renderRows(*scene, w, 0, w.height_px, sim::scene::Planes::Rgb, page_.data(),
                                           std::size_t(w.width_px) * 3));
        width_ = w.width_px, height_ = w.height_px;
    }
    void TearDown() override {
        // The parameter set goes first, since its MOIRE interface points at functions inside the
        // bundle that the next call may unload.
        freeSPAM(spam_);
        cf::PlugIn::unloadScheduled();
    }
    // The interface is a pointer to a pointer to the table, as COM lays it out, hence the two
    // dereferences.
    const MoireFunctionTable& table() const { return **static_cast<MoireFunctionTable**>(spam_->MOIRE->interface); }
    std::size_t lineBytes() const { return std::size_t(width_) * 3; }
    MoireImageInfo line() const { return MoireImageInfo{3, 8, width_, std::int32_t(lineBytes()), 1, kDpi, kDpi, 1, 0}; }

    // Feeds one line a call and appends the lines that the call reports in destination.lines. That
    // count can be zero: at factor 2 the 161 calls give 80 lines between them.
    Bytes direct(std::uint16_t factor) {
        Bytes out, band(lineBytes() * 40);
        MoireExecuteRequest e{};
        // Alignment 1 leaves no padding after a line, so the collected bytes can be compared with
        // the stage's tightly packed lines.
        e.destination.alignment = 1;
        e.destinationBuffer = band.data();
        e.factorX = e.factorY = factor;
        e.param = container_.data();
        e.paramSize = std::uint32_t(container_.size());
        e.deviceName = key_.c_str();
        for (int y = 0; y < height_; ++y) {
            e.source = line();
            e.sourceBuffer = page_.data() + std::size_t(y) * lineBytes();
            e.firstLine = y == 0;
            e.lastLine = y == height_ - 1;
            EXPECT_EQ(table().Execute(&e), 0);
            out.insert(out.end(), band.begin(),
                       band.begin() + std::ptrdiff_t(e.destination.lines) * e.destination.lineBytes);
        }
        return out;
    }

    // The adapter's stage; `lines` of the page go through before the terminate.
    Bytes stage(std::int32_t factor, int lines) {
        QLGIP_struct g;
        g.width = width_;
        g.height = height_;
        g.samples = 3;
        g.depth = 8;
        g.resolution_x = g.resolution_y = kDpi;
        g.nextlineOffset = std::int64_t(lineBytes());
        g.param_buffer = container_.data();
        g.param_size = std::int32_t(container_.size());
        g.param_deviceName = key_.c_str();
        g.level = factor;
        void* work = nullptr;
        EXPECT_EQ(moire_initialize(&work, spam_->MOIRE.get(), &g), 0);
        Bytes out, l(lineBytes());
        for (int y = 0; y < lines && work; ++y) {
            Bytes in(page_.begin() + std::ptrdiff_t(y * lineBytes()),
                     page_.begin() + std::ptrdiff_t((y + 1) * lineBytes()));
            // Both 0 and 1 are accepted here; how many lines are ready is settled by the loop
            // below, not by this code.
            const std::int32_t set = moire_set_line(work, in.data());
            EXPECT_TRUE(set == 0 || set == 1) << set;
            // One set may leave no line or several, so the stage is drained before the next set.
            // At factor 2 a line is 720 / 2 = 360 bytes, and only that part of the full-width
            // buffer is kept.
            while (moire_get_line(work, l.data()) == 1)
                out.insert(out.end(), l.begin(), l.begin() + std::ptrdiff_t(lineBytes() / std::size_t(factor)));
        }
        moire_terminate(&work);
        return out;
    }

    // A later band of the image: accepted while the plug-in still holds the image.
    std::uint8_t laterBand() {
        Bytes band(lineBytes() * 40);
        // firstLine stays 0 from the braces, so the call can pass only as the continuation of an
        // open image.
        MoireExecuteRequest e{};
        e.destination.alignment = 1;
        e.destinationBuffer = band.data();
        e.source = line();
        e.sourceBuffer = page_.data();
        e.factorX = e.factorY = 1;
        e.param = container_.data();
        e.paramSize = std::uint32_t(container_.size());
        e.deviceName = key_.c_str();
        return table().Execute(&e);
    }

    // Declared first and therefore destroyed last, after the parameter set that was loaded from
    // this folder.
    ql_testing::TempFolder temp_{"ql-moire"};
    std::unique_ptr<SPAM> spam_;
    Bytes container_;
    std::string key_;
    Bytes page_;
    int width_ = 0, height_ = 0;
};

TEST_P(RealMoire, TheStageEqualsThePlugInDrivenDirectly) {
    for (std::uint16_t factor : {1, 2}) {
        SCOPED_TRACE(factor);
        const Bytes want = direct(factor);
        // At factor 2 this is 360 bytes times 80 lines, 28800 in all.
        ASSERT_EQ(want.size(), lineBytes() / factor * std::size_t(height_ / factor));
        // At factor 1 the sizes agree, so this is what shows that the kernel really changed the
        // halftone.
        EXPECT_NE(want, page_);
        EXPECT_EQ(stage(factor, height_), want);
    }
}

TEST_P(RealMoire, TheTerminateCancelsOnlyAnAbandonedImage) {
    // Only 80 of the 161 lines go in, so the terminate comes before the page's last line.
    stage(1, height_ / 2);
    EXPECT_EQ(laterBand(), kMoireBadFirstFlag) << "the abandoned image was cancelled";
}

INSTANTIATE_TEST_SUITE_P(Models, RealMoire, ::testing::Values("sim-ccd2", "sim-ccd4", "sim-cis"));

}  // namespace
