// The colour-balance plug-in as the scan module runs it: sim-ccd2's parameter list loads the
// bundle, its container holds the rows, and the adapter's stage gives the image the plug-in gives
// when called directly, in memory and through the TIFF file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "correction/front/testing/lm2_fixtures.h"
#include "filters/tone_colour/divur/divur_filter.h"
#include "platform/cf/plugin.h"
#include "platform/plugin/plugin_loader.h"
#include "platform/testing/temp_folder.h"
#include "scan_module/adapters/tone_adapters.h"
#include "scan_module/chain/stage_qlgip.h"
#include "scan_module/session/sm_param.h"
#include "scan_module/testing/model_layout.h"
#include "sim/scene/scene.h"

namespace {

namespace fs = std::filesystem;
using lm2_testing::Image;
using Bytes = std::vector<std::uint8_t>;

// Lays out the sim-ccd2 model in a temporary folder, loads its parameter list, and runs the
// plug-in named there in two ways on the same image: through its function table, and through the
// scan module's line-by-line stage. Both ways read the container bytes that the fixture loaded
// from beside the list. The tests compare the two results, then measure the effect on a rendered
// scene. Each test ends by freeing the list and checking that no plug-in instance stays
// registered.
constexpr char kKey[] = "SIM-CCD2        ";
// Passed to the stage as its ActionMode. The tests run it beside mode 0 and expect the same pixels
// from both.
constexpr std::int32_t kScan = 2;

// Counts the live instances made under the plug-in's factory identifier: 1 while the list is held,
// 0 once it is freed.
std::uint32_t registrations() { return cf::PlugIn::instanceCount(*cf::Uuid::parse(kDIVURFactoryID)); }

class RealDivur : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path list = sm_testing::layOutModel(temp_.path(), "sim-ccd2");
        spam_ = GetSMParameters(list.c_str());
        ASSERT_TRUE(spam_) << "the list or a plug-in it names did not load";
        ASSERT_TRUE(spam_->DIVUR && spam_->DIVUR->interface);
        // The CNC name is resolved against the list's own folder. A file that cannot be opened
        // reads as no bytes, which the size check below turns into a failed set-up.
        std::ifstream in(list.parent_path() / spam_->CNC, std::ios::binary);
        container_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_GT(container_.size(), 32u);
    }
    void TearDown() override {
        // The order matters: the list holds the plug-in instance, so it is freed before the count
        // is taken, and unloading comes last.
        freeSPAM(spam_);
        EXPECT_EQ(registrations(), 0u);
        cf::PlugIn::unloadScheduled();
    }
    // The interface pointer leads to an object whose first word points to the function table,
    // hence the two dereferences.
    const DIVURFunctionTable& table() const { return **static_cast<DIVURFunctionTable**>(spam_->DIVUR->interface); }

    // The plug-in on the image in memory, as a caller of its table would run it.
    std::int32_t direct(Image& im, std::int32_t a, std::int32_t b) {
        // The plug-in states the size of its own work area; the caller allocates it zeroed and
        // keeps it until terminate.
        std::vector<std::uint8_t> work(std::size_t(table().DIVUR_WORK_SIZE()), 0);
        // The same source serves as input and output, so the correction overwrites the caller's
        // image. Tests that need the original pass in a copy.
        const DIVURSource s = im.memory();
        std::int32_t r = table().DIVUR_Initialize(work.data(), a, b, 0, kKey, &im.desc, std::int32_t(container_.size()),
                                                  container_.data());
        if (r == 0)
            r = table().DIVUR_Correction(work.data(), a, b, 0, kKey, &s, &s, &im.desc, nullptr, nullptr, 500,
                                         std::int32_t(container_.size()), container_.data());
        // Runs whether or not the earlier calls succeeded; the first non-zero result is still what
        // the caller gets.
        table().DIVUR_Terminate(work.data());
        return r;
    }

    // The adapter's stage over the image's lines.
    std::int32_t stage(const Image& im, std::int32_t actionMode, std::int32_t level, std::vector<Bytes>* out) {
        QLGIP_struct g;
        g.width = im.desc.width;
        g.height = im.desc.height;
        g.samples = im.channels();
        g.depth = im.desc.bits;
        g.resolution_x = g.resolution_y = 300;
        // Computed from the geometry in g, so it comes after the fields above are set.
        g.nextlineOffset = QLGIPLineBytes(g);
        g.InputSource = 0;
        g.param_buffer = container_.data();
        g.param_size = std::int32_t(container_.size());
        g.param_deviceName = kKey;
        g.level = level;
        g.ActionMode = actionMode;
        // The option keeps bare pointers into these strings, so they are named locals that live
        // until the stage has been terminated.
        const std::string bitmapFile = temp_ / "divur-bitmap", tiffBase = temp_ / "divur";
        QLGIPBacklightOption option{bitmapFile.c_str(), tiffBase.c_str()};
        g.optionType = kQLGIPBacklight;
        g.options = &option;
        void* work = nullptr;
        std::int32_t r = divur_initialize(&work, spam_->DIVUR.get(), &g);
        if (r != 0) return r;
        const std::size_t bytes = im.lineBytes();
        Bytes line(bytes);
        for (std::uint32_t y = 0; y < im.desc.height && r == 0; ++y) {
            // A copy, so that nothing the stage does to its input line can reach im, which the
            // tests compare against afterwards.
            Bytes in(im.bytes.begin() + im.offset + y * bytes, im.bytes.begin() + im.offset + (y + 1) * bytes);
            divur_set_line(work, in.data());
            // An input line may yield no output line or several, so lines are taken for as long as
            // the result is 1. A 0 asks for the next input line; another value becomes the result
            // and ends the outer loop.
            std::int32_t got;
            while ((got = divur_get_line(work, line.data())) == 1) out->push_back(line);
            if (got != 0) r = got;
        }
        // Comes before the file check, and also after a line that failed, so the check covers both
        // endings.
        divur_terminate(&work);
        EXPECT_FALSE(fs::exists(tiffBase + ".tif")) << "the TIFF is removed";
        return r;
    }

    // Replaces only the bytes. A comparison with a whole image therefore works only where that
    // image has no bytes outside its lines.
    static Image joined(const Image& like, const std::vector<Bytes>& lines) {
        Image im = like;
        im.bytes.clear();
        for (const Bytes& l : lines) im.bytes.insert(im.bytes.end(), l.begin(), l.end());
        return im;
    }

    // Declared first and so destroyed last, after the list that was loaded from it.
    ql_testing::TempFolder temp_{"ql-divur"};
    std::unique_ptr<SPAM> spam_;
    Bytes container_;
};

TEST_F(RealDivur, TheListLoadsTheBundle) {
    EXPECT_EQ(registrations(), 1u);
    // Pins the size of the work area that callers allocate.
    EXPECT_EQ(table().DIVUR_WORK_SIZE(), 104);
}

TEST_F(RealDivur, TheStageEqualsTheDirectCallInMemoryAndThroughTheTiff) {
    for (std::uint8_t bits : {8, 16})
        for (std::int32_t level : {0, 1}) {
            SCOPED_TRACE(testing::Message() << int(bits) << " bits, level " << level);
            const Image im = lm2_testing::castPatches(200, 150, bits);
            Image want = im;
            // Selectors 2, level, 0 match input source 0 in the stage. Counted as the fuzz target
            // counts its entries, level 1 is 2 × 9 + 1 × 3 + 0 = 21.
            ASSERT_EQ(direct(want, 2, level), 0);
            // Without a visible change here, a stage that merely passed its lines through would
            // also pass the comparison below.
            ASSERT_NE(want.bytes, im.bytes);
            for (std::int32_t mode : {0, kScan}) {
                std::vector<Bytes> lines;
                ASSERT_EQ(stage(im, mode, level, &lines), 0) << mode;
                ASSERT_EQ(lines.size(), im.desc.height) << mode;
                EXPECT_EQ(joined(im, lines).bytes, want.bytes) << mode;
            }
        }
}

TEST_F(RealDivur, TooFewLevelsPassUnchanged) {
    const Image im = lm2_testing::fewLevels(120, 100, 8, 79);
    Image direct79 = im;
    // Called directly, the plug-in refuses this image with 26. The stage must turn that into
    // success and hand back the input lines.
    EXPECT_EQ(direct(direct79, 2, 1), 26);
    for (std::int32_t mode : {0, kScan}) {
        std::vector<Bytes> lines;
        ASSERT_EQ(stage(im, mode, 1, &lines), 0) << mode;
        EXPECT_EQ(joined(im, lines).bytes, im.bytes) << mode;
    }
}

// sim-ccd2's row for the platen at backlight level 1 (the request's "BacklightCorrect" 3) on the
// backlit portrait: the faces brighten, the window stays.
TEST_F(RealDivur, ThePortraitsFacesBrightenAndItsWindowStays) {
    constexpr double dpi = 75, left = 0.5, top = 0.5;
    auto scene = sim::scene::makeScene("portrait", 8.5, 11.7);
    ASSERT_TRUE(scene);
    // At 75 dpi this is 525 by 375 pixels, its corner half an inch in from both edges of the
    // scene.
    const sim::scene::Window window{left, top, int(7.0 * dpi), int(5.0 * dpi), dpi, dpi};
    Image im = lm2_testing::blank(std::uint16_t(window.width_px), std::uint16_t(window.height_px), 8);
    ASSERT_TRUE(sim::scene::renderRows(*scene, window, 0, window.height_px, sim::scene::Planes::Rgb, im.bytes.data(),
                                       im.lineBytes()));
    const sim::scene::Truth truth = scene->truth();
    // Boxes come in scene inches: x = 1.5 becomes pixel column (1.5 - 0.5) × 75 = 75. Nothing is
    // clipped, so a box must lie inside the window. An empty box gives 0 / 0, a NaN that fails
    // both expectations below.
    auto mean = [&](const Image& m, double x0, double y0, double x1, double y1) {
        double sum = 0, n = 0;
        for (int y = int((y0 - top) * dpi); y < int((y1 - top) * dpi); ++y)
            for (int x = int((x0 - left) * dpi); x < int((x1 - left) * dpi); ++x) {
                sum += 0.299 * m.at(x, y, 0) + 0.587 * m.at(x, y, 1) + 0.114 * m.at(x, y, 2);
                ++n;
            }
        return sum / n;
    };
    // The faces' middles, and the window above the faces.
    auto faces = [&](const Image& m) {
        double s = 0;
        for (const char* name : {"face.1", "face.2"}) {
            const sim::scene::TruthBox* f = truth.find(name);
            // From a quarter to three quarters of the box each way, which leaves out the face's
            // border.
            s += mean(m, f->x + f->w / 4, f->y + f->h / 4, f->x + 3 * f->w / 4, f->y + 3 * f->h / 4);
        }
        return s / 2;
    };
    const sim::scene::TruthBox* w = truth.find("window");
    // The lambdas use these boxes unchecked, so this must hold before the first call to either.
    ASSERT_TRUE(w && truth.find("face.1") && truth.find("face.2"));
    auto sky = [&](const Image& m) {
        return mean(m, w->x + 0.1, w->y + 0.1, w->x + w->w - 0.1, truth.find("face.1")->y - 0.05);
    };
    Image corrected = im;
    ASSERT_EQ(direct(corrected, 2, 1), 0);
    std::printf("faces %.1f -> %.1f, window %.1f -> %.1f\n", faces(im), faces(corrected), sky(im), sky(corrected));
    EXPECT_GE(faces(corrected) - faces(im), 20.0) << faces(im) << " -> " << faces(corrected);
    EXPECT_LE(std::abs(sky(corrected) - sky(im)), 3.0) << sky(im) << " -> " << sky(corrected);
}

}  // namespace
