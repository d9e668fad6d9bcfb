// A platen thumbnail preview on the whole road: the data source opened on sim-cis's bundle (the
// model that offers platen thumbnails and finds the prints with its multi-crop search), its scan
// module on the real drivers against the simulator's `photos` scene, enabled with its window. The
// basic tab asks for the preview in the platen thumbnail view (the test sets the view and calls the
// tab's preview request, as the tab's own tests do); the data source relays the request and the
// scan module's answers. One thumbnail per print,
// each thumbnail's crop within 2 preview pixels of the print's upright bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "host/testing/host_identities.h"
#include "platform/cf/bundle.h"
#include "platform/cf/plugin.h"
#include "platform/ns/run_loop.h"
#include "platform/testing/temp_folder.h"
#include "platform/twain/twain.h"
#include "platform/ui/testing/driver.h"
#include "sim/scene/scene.h"
#include "sim/sim_scene_page.h"
#include "twain_source/entry/ds_entry.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/entry/ui_controller.h"
#include "twain_source/entry/ui_surface.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/core/uim_provider.h"
#include "ui/module/core/user_interface_module.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/views/thumbnail_info.h"

namespace {

namespace fs = std::filesystem;
using Module = ZEZ1800_UserInterfaceModuleObject;

constexpr char kModel[] = "sim-cis";
constexpr double kTolerance = 2;  // preview pixels

// An environment variable for the test's length.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* before = std::getenv(name)) before_ = before;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (before_)
            setenv(name_, before_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> before_;
};

struct Box {
    double left, top, right, bottom;
};

// The upright bounds of a print turned about its centre, in pixels at `dpi`.
Box boundsOf(const sim::scene::TruthBox& t, double dpi) {
    const double a = t.angle_deg * std::numbers::pi / 180, c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    const double hw = (t.w * c + t.h * s) / 2, hh = (t.w * s + t.h * c) / 2;
    return {(t.centreX() - hw) * dpi, (t.centreY() - hh) * dpi, (t.centreX() + hw) * dpi, (t.centreY() + hh) * dpi};
}

double distance(const Box& a, const Box& b) {
    return std::max({std::abs(a.left - b.left), std::abs(a.top - b.top), std::abs(a.right - b.right),
                     std::abs(a.bottom - b.bottom)});
}

// Turns the main run loop until `done` or the time is up.
bool runUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        ns::RunLoop::main().runOnce(0.05);
    }
    return true;
}

TEST(uim_thumbnails_road, APlatenThumbnailPreviewOfThePhotosGivesOneThumbnailPerPrint) {
    ql_testing::TempFolder folder("uim-thumbnail-road");
    const fs::path home = fs::path(folder.path()) / "home";
    fs::create_directories(home);
    ScopedEnv homeEnv("HOME", home.string());
    ScopedEnv tmpEnv("TMPDIR", folder.path());
    ScopedEnv simEnv("QL_SIM", std::string("model=") + kModel + ";scene=photos");
    ScopedEnv libraryEnv("QL_SIM_LIBRARY", std::string(QL_BINARY_DIR) + "/sim/libql_sim.so");
    ns::MainThread::markMainThread();
    ui::testing::Driver driver;

    // The source's bundle as its host loads it: its resources found by the source's identifier.
    const std::string bundlePath = std::string(QL_BUNDLE_DIR) + "/twain_source-" + kModel + ".plugin";
    auto bundle = cf::Bundle::open(bundlePath);
    ASSERT_TRUE(bundle) << bundlePath;
    cf::Bundle::registerBundle(bundle);
    ASSERT_TRUE(bundle->resourcePath("PelvaDevice", "QL1"));
    ui_surface::setProvider(uim::surfaceProvider());

    // Opened and enabled with its window through its entry, as the source manager does; closed the
    // same way whatever the checks find.
    TW_IDENTITY origin = twain_testing::hostIdentity(twain_testing::hostRow("Generic"));
    TW_IDENTITY identity{};
    struct Close {
        TW_IDENTITY* origin;
        TW_IDENTITY* identity;
        bool enabled = false, opened = false;
        ~Close() {
            TW_USERINTERFACE off{};
            if (enabled) DS_Entry(origin, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
            if (opened) DS_Entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, identity);
            ui_surface::setProvider(nullptr);
            cf::PlugIn::unloadScheduled();
        }
    } close{&origin, &identity};
    ASSERT_EQ(DS_Entry(&origin, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity), TWRC_SUCCESS)
        << "the scan module did not start";
    close.opened = true;
    TW_USERINTERFACE ui{};
    ui.ShowUI = 1;
    ASSERT_EQ(DS_Entry(&origin, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    close.enabled = true;
    const std::shared_ptr<QLTWAIN_KV582N_180100> ds = ds::gDataSource.object;
    ASSERT_TRUE(ds);
    auto module = std::dynamic_pointer_cast<Module>(ds->myUIM);
    ASSERT_TRUE(module);
    ZEZ1800_StandardMode& basic = *module->standardMode();
    ASSERT_TRUE(basic.getScannerInfo() && basic.getScannerInfo()->platenThumbnail())
        << "the model offers platen thumbnails";

    // A preview at start, if the model makes one, ends first.
    runUntil([&] { return module->previewInfo() && !basic.getNeedScan(); }, std::chrono::seconds(60));
    const std::size_t ends =
        std::count(recordedCalls(basic).begin(), recordedCalls(basic).end(), "endPreview_previewInfo");

    basic.mScanMode = uim::modes::kScanPlatenThumbnail;
    basic.previewStart();
    ASSERT_TRUE(runUntil(
        [&] {
            return static_cast<std::size_t>(std::count(recordedCalls(basic).begin(), recordedCalls(basic).end(),
                                                       "endPreview_previewInfo")) > ends;
        },
        std::chrono::seconds(120)))
        << "the preview did not end";
    // The thumbnails' corrected images the tab asked for on the way come back meanwhile.
    runUntil([&] { return false; }, std::chrono::seconds(1));

    const auto scene = sim::scene::makeScene("photos", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
    ASSERT_TRUE(scene);
    const sim::scene::Truth truth = scene->truth();
    const std::vector<const sim::scene::TruthBox*> prints = truth.withPrefix("photo.");
    // The thumbnail preview's image is taken at the model's platen preview resolution; the crops'
    // corners come from the multi-crop search, in pixels of the platen auto-crop resolution (the
    // preview as the search sees it), and the crops themselves are kept at the platen resolution.
    const ZEZ1800_PreviewInfo& model = *module->previewInfo();
    const uim::RGBImage* preview = model.getOriginalPixel24();
    ASSERT_TRUE(preview && preview->width > 0);
    EXPECT_NEAR(preview->width, sim::kPlatenWidthInches * basic.getScannerInfo()->platenPreviewResolution(), 1);
    const double dpi = basic.getScannerInfo()->platenAutoCropResolution();
    ASSERT_GT(dpi, 0);
    const double perPreviewPixel = model.getPlatenResolution() / dpi;
    ASSERT_GT(perPreviewPixel, 0);

    // Each shown thumbnail's crop: the bounds of its corners on the preview, and its size.
    struct Crop {
        Box at;
        double width, height;
    };
    std::vector<Crop> crops;
    for (const auto& t : basic.getThumbnailList()) {
        ASSERT_TRUE(t);
        if (t->isHidden()) continue;
        SPointDouble p[4];
        t->getMultiCropPoints(p);
        Box b{p[0].x, p[0].y, p[0].x, p[0].y};
        for (const SPointDouble& q : p)
            b = {std::min(b.left, q.x), std::min(b.top, q.y), std::max(b.right, q.x), std::max(b.bottom, q.y)};
        const auto crop = t->getThumnailCrop();
        ASSERT_TRUE(crop);
        const SRectDouble r = crop->getInputRect_Pixel96();
        crops.push_back({b, r.width / perPreviewPixel, r.height / perPreviewPixel});
    }
    ASSERT_EQ(crops.size(), prints.size()) << "one thumbnail per print";
    std::vector<bool> taken(crops.size(), false);
    for (const sim::scene::TruthBox* t : prints) {
        SCOPED_TRACE(t->name);
        const Box want = boundsOf(*t, dpi);
        std::optional<std::size_t> match;
        for (std::size_t i = 0; i < crops.size() && !match; ++i)
            if (!taken[i] && distance(crops[i].at, want) <= kTolerance) match = i;
        ASSERT_TRUE(match) << "no thumbnail's crop within 2 preview pixels of (" << want.left << ", " << want.top
                           << ") - (" << want.right << ", " << want.bottom << ")";
        taken[*match] = true;
        // The crop itself is the print straightened: its own size.
        EXPECT_NEAR(crops[*match].width, t->w * dpi, kTolerance);
        EXPECT_NEAR(crops[*match].height, t->h * dpi, kTolerance);
    }
}

}  // namespace
