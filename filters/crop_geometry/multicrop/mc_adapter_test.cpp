// The real plug-in behind the scan module's multi-crop adapters: the model's SMPARAM entry and file
// through the loader, startMC, MC2_search and DoAdjustImage against the plug-in's steps called
// directly in this process on the same file and pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>

#include "filters/crop_geometry/multicrop/mc_core.h"
#include "platform/cf/plist.h"
#include "platform/plugin/plugin_loader.h"
#include "scan_module/adapters/crop_adapters.h"
#include "scan_module/files/sm_bitmap.h"

namespace {

// Checks that the loaded plug-in and the same steps called directly give identical bytes. A
// synthetic preview is searched both ways, the result entries are compared, and then crops from
// the direct search are cut both ways and compared row by row. The direct side needs its own
// preparation in order: initialize with the parameter file, select the 300-dpi set, then search
// and adjust.
const std::string kResources = (std::string(QL_BUNDLE_DIR) + "/twain_source-sim-ccd2.plugin/Contents/Resources");

std::vector<std::uint8_t> readFile(const std::string& path) {
    // A file that cannot be opened gives an empty vector, not an error; the size assertion in the
    // test catches it.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 300-dpi preview of a white lid with a photo at 10 degrees and an upright one.
std::unique_ptr<smBITMAP_5> preview() {
    auto b = std::make_unique<smBITMAP_5>();
    const int w = 6 * 300, h = 5 * 300;
    if (b->CreateSMBitmap(0, 1, w, h, 3, 8, 300, 300, "") != 0) return nullptr;
    b->Reset();
    std::uint8_t* px = b->GetBitmapPointer();
    const double a = 10 * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* q = px + std::size_t(y) * b->lineBytes + std::size_t(x) * 3;
            // Pixel centres are turned into the photo's own axes, with its corner at (450, 200): u
            // runs along the 900-pixel side and v along the 600-pixel side. The lowest corner
            // lands near y = 947, which leaves about 50 rows of white before the upright picture
            // at 1000.
            const double dx = x + 0.5 - 450, dy = y + 0.5 - 200, u = dx * c + dy * s, v = -dx * s + dy * c;
            const bool turned = u >= 0 && v >= 0 && u < 900 && v < 600;
            const bool upright = x >= 300 && x < 1200 && y >= 1000 && y < 1400;
            // The turned photo is a ramp from 60 to 122, so a shifted or wrongly turned cut
            // changes its bytes. The upright picture is a flat 90 and the lid 255.
            const std::uint8_t level = turned ? std::uint8_t(60 + int(u * 0.05 + v * 0.03)) : upright ? 90 : 255;
            std::memset(q, level, 3);
        }
    return b;
}

TEST(MultiCropThroughTheAdapters, TheRealFileAndPlugInAnswerAsTheStepsDo) {
    const auto smparam = cf::readPlistFile(kResources + "/SMPARAM.plist");
    ASSERT_TRUE(smparam);
    PlugInInfo* raw = nullptr;
    ASSERT_EQ(getPluginInfo(smparam->dictionary().get("MC"), &raw, kResources), 0);
    // Ownership passes to the smart pointer straight away, so a later failed assertion still
    // releases the entry.
    PlugInInfoPtr entry(raw);
    ASSERT_TRUE(entry->interface);
    ASSERT_EQ(startMC(entry.get(), 3), 0);

    const std::vector<std::uint8_t> file = readFile(kResources + "/mc/sim-ccd2.mc");
    // initialize receives a bare pointer without a length, so a missing or tiny file has to be
    // stopped here.
    ASSERT_GE(file.size(), 16u);
    mc::initialize(file.data());
    auto bitmap = preview();
    ASSERT_TRUE(bitmap);
    MCSearchResultPtr viaAdapter;
    ASSERT_EQ(MC2_search(entry.get(), bitmap.get(), &viaAdapter, 3), 0);
    const MC_IMAGE_INFO info{bitmap->width, bitmap->height, 300, 300, std::int32_t(bitmap->lineBytes), 24, 0, 0};
    // initialize clears the active set, so the selection must come after it and before search,
    // which reads that set.
    ASSERT_TRUE(mc::selectSet(300));
    MC_SEARCH_RESULT direct{};
    ASSERT_EQ(mc::search(info, bitmap->GetBitmapPointer(), &direct), 0u);
    ASSERT_EQ(viaAdapter->count, 3);
    ASSERT_EQ(direct.count, viaAdapter->count);
    EXPECT_EQ(std::memcmp(direct.entry, viaAdapter->entry, sizeof(MCINFO) * direct.count), 0);

    // Entry 0 is compared above but not cut; the loop covers entries 1 and 2.
    for (int i = 1; i < direct.count; ++i) {
        std::unique_ptr<smBITMAP_5> cut;
        ASSERT_EQ(
            DoAdjustImage(entry.get(), bitmap.get(), &direct.entry[i], &cut, 3, 0, 0, bitmap->width, bitmap->height),
            0);
        MC_IMAGE_INFO out{};
        void* pixels = nullptr;
        ASSERT_EQ(mc::adjust(info, bitmap->GetBitmapPointer(), direct.entry[i], &out, &pixels, 0), 0u);
        ASSERT_EQ(cut->width, out.width);
        ASSERT_EQ(cut->height, out.height);
        bool same = true;
        // Each side is walked with its own line size, since the two buffers may pad rows
        // differently; only the packed bytes of the direct cut are compared.
        for (int y = 0; y < out.height && same; ++y)
            same = std::memcmp(cut->GetBitmapPointer() + std::size_t(y) * cut->lineBytes,
                               static_cast<const std::uint8_t*>(pixels) + std::size_t(y) * out.lineBytes,
                               std::size_t(out.lineBytes)) == 0;
        EXPECT_TRUE(same) << "crop " << i;
        // adjust allocates the pixels with malloc and leaves them to the caller.
        std::free(pixels);
    }
}

}  // namespace
