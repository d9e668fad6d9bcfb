// The book-shadow adapter on the real plug-in, loaded as the scan module loads it, and the models'
// parameter lists and containers that name it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "filters/book_shadow/ruze_filter.h"
#include "filters/book_shadow/ruze_parameter.h"
#include "filters/book_shadow/testing/book_checks.h"
#include "filters/common/ipp_container.h"
#include "platform/cf/plugin.h"
#include "platform/cf/uuid.h"
#include "platform/cf/value.h"
#include "scan_module/adapters/ruze_adapter.h"
#include "scan_module/adapters/testing/adapter_test_support.h"
#include "scan_module/session/sm_param.h"

using namespace adapter_testing;

namespace {

const char* const kModels[] = {"sim-ccd2", "sim-ccd4", "sim-cis"};

char* copy(const std::string& s) { return ::strdup(s.c_str()); }

// The plug-in loaded straight through load_plugin_2, as a parameter list's entry would load it.
PlugInInfoPtr loadRuZE() {
    auto* info = static_cast<PlugInInfo*>(std::calloc(1, sizeof(PlugInInfo)));
    info->Plugin = copy(std::string(QL_BUNDLE_DIR) + "/ruze_filter.plugin");
    info->Factory = copy(std::string(kRuZEFactoryID));
    info->Interface = copy(std::string(kRuZEInterfaceID));
    info->Type = copy(std::string(kRuZEPlugInTypeID));
    PlugInInfoPtr p(info);
    EXPECT_EQ(load_plugin_2(info), 0);
    return p;
}

std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> container(const char* model) {
    return fileBytes(std::string(QL_BINARY_DIR) + "/resources/models/" + model + "/" + model + ".ipp");
}

// `bytes` (a container) with sim-ccd2's book block's slantedBook set to `slanted`.
bool setSlantedBook(std::vector<std::uint8_t>& bytes, std::uint32_t slanted) {
    IPPBlockRef whole{bytes.data(), bytes.size()}, module, sub;
    if (SearchModuleBlock(&module, &whole, ipp::kModuleBookShadow) != 0 ||
        SearchProductSubBlock(&sub, &module, "SIM-CCD2        ", 0) != 0)
        return false;
    cf::Dictionary source;
    std::vector<std::uint8_t> block;
    std::string error;
    if (!ruze::decodeParameterBlock(sub.pointer, sub.length, source)) return false;
    source.set("slantedBook", static_cast<std::int64_t>(slanted));
    if (!ruze::encodeParameterBlock(source, block, error) || block.size() != sub.length) return false;
    std::memcpy(sub.pointer, block.data(), block.size());
    return true;
}

std::string paddedKey(std::string name) {
    name.resize(16, ' ');
    return name;
}

class RuZEBundle : public FakeFilters {
protected:
    PlugInInfoPtr ruze = loadRuZE();
    PlugInInfoPtr zoom = fake_filters::load("ZOOM");
    std::vector<std::uint8_t> params = container("sim-ccd2");

    std::int32_t init(void** work, smBITMAP_5* preview, const char* key = "SIM-CCD2        ", PlugInInfo* z = nullptr) {
        return pRuZE_Initialzie(ruze.get(), z ? z : zoom.get(), work, 1, preview, params.data(), 1.8,
                                static_cast<std::int32_t>(params.size()), key);
    }
};

}  // namespace

TEST_F(RuZEBundle, LoadsThroughTheLoader) {
    ASSERT_NE(ruze->interface, nullptr);
    ASSERT_NE(ruze->plugin, nullptr);
    auto* table = *static_cast<RuZEFunctionTable**>(ruze->interface);
    for (void* slot : {reinterpret_cast<void*>(table->RuZE_Initialize), reinterpret_cast<void*>(table->RuZE_Analyze),
                       reinterpret_cast<void*>(table->RuZE_Correction), reinterpret_cast<void*>(table->RuZE_Terminate)})
        EXPECT_NE(slot, nullptr);
}

TEST_F(RuZEBundle, APageGoesThroughUnchanged) {
    ASSERT_FALSE(params.empty());
    // A preview of plain paper: the analysis finds no shading, so the page's bands pass unchanged.
    auto preview = memoryBitmap(60, 40, 3, 8, 75, 75, 3);
    ASSERT_TRUE(preview);
    std::fill(preview->GetBitmapPointer(), preview->GetBitmapPointer() + preview->GetBitmapSize(), std::uint8_t{200});
    void* work = nullptr;
    ASSERT_EQ(init(&work, preview.get()), 0);
    ASSERT_NE(work, nullptr);
    EXPECT_TRUE(calls("ZOOM").empty()) << "a 75-dpi preview is analysed as it is";

    const std::int32_t w = 240, h = 160, lineBytes = w * 3;
    ASSERT_EQ(pRuZE_Update(work, w, h, lineBytes, 300, 300, 1.8, 3, 8, 16), 0);
    std::vector<std::uint8_t> page(static_cast<std::size_t>(lineBytes) * h), out;
    for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<std::uint8_t>(i * 31 + i / 7);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineBytes));
    for (std::int32_t y = 0; y < h; ++y) {
        const std::int32_t r = pRuZE_set_line(work, page.data() + static_cast<std::size_t>(y) * lineBytes);
        ASSERT_GE(r, 0) << y;
        while (pRuZE_get_line(work, line.data()) == 1) out.insert(out.end(), line.begin(), line.end());
    }
    EXPECT_EQ(out, page);
    pRuZE_Terminate(&work);
    EXPECT_EQ(work, nullptr);
}

TEST_F(RuZEBundle, AContainerWithoutTheProduct) {
    auto preview = memoryBitmap(60, 40, 3, 8, 75, 75);
    void* work = reinterpret_cast<void*>(1);
    EXPECT_EQ(init(&work, preview.get(), "SIM-OTHER       "), 0x080000D6);
    EXPECT_EQ(work, nullptr);
    EXPECT_EQ(init(&work, preview.get(), "SIM-CCD2"), 0x080000D6) << "the key must be padded with blanks";
    EXPECT_EQ(work, nullptr);
}

TEST_F(RuZEBundle, LargerPreviewsGoThroughTheZoom) {
    auto preview = memoryBitmap(120, 80, 3, 8, 300, 300);
    void* work = nullptr;
    ASSERT_EQ(init(&work, preview.get()), 0);
    EXPECT_FALSE(calls("ZOOM").empty());
    pRuZE_Terminate(&work);

    PlugInInfo none{};
    work = reinterpret_cast<void*>(1);
    EXPECT_EQ(init(&work, preview.get(), "SIM-CCD2        ", &none), -1) << "no zoom plug-in";
    EXPECT_EQ(work, nullptr);
}

// A generated book through the adapter with each generation's container: the 75-dpi preview is
// analysed, then the 300-dpi page goes through line by line and comes out flat.
TEST_F(RuZEBundle, GeneratedBooksComeOutFlatWithEachGenerationsContainer) {
    struct Case {
        const char* model;
        int way;
    };
    for (const Case c : {Case{"sim-ccd4", 2}, Case{"sim-cis", 3}}) {
        SCOPED_TRACE(c.model);
        params = container(c.model);
        ASSERT_FALSE(params.empty());
        std::string key = c.model;
        std::transform(key.begin(), key.end(), key.begin(), [](char ch) { return char(std::toupper(ch)); });
        key = paddedKey(key);
        sim::scene::BookPageOptions o;
        o.way = c.way;
        o.gamma = 1.8;  // the adapter's tone table
        o.dpi = 75;
        const sim::scene::BookPage small = sim::scene::makeBookPage(o);
        o.dpi = 300;
        const sim::scene::BookPage big = sim::scene::makeBookPage(o);
        auto preview = memoryBitmap(small.width, small.height, 3, 8, 75, 75);
        ASSERT_TRUE(preview);
        ASSERT_EQ(static_cast<std::size_t>(preview->GetBitmapSize()), small.pixels.size());
        std::memcpy(preview->GetBitmapPointer(), small.pixels.data(), small.pixels.size());
        void* work = nullptr;
        ASSERT_EQ(init(&work, preview.get(), key.c_str()), 0);
        const auto lineBytes = static_cast<std::int32_t>(big.lineBytes);
        ASSERT_EQ(pRuZE_Update(work, big.width, big.height, lineBytes, 300, 300, 1.8, 3, 8, 16), 0);
        std::vector<std::uint8_t> pixels = big.pixels, out, line(big.lineBytes);
        for (int y = 0; y < big.height; ++y) {
            ASSERT_GE(pRuZE_set_line(work, pixels.data() + std::size_t(y) * big.lineBytes), 0) << y;
            while (pRuZE_get_line(work, line.data()) == 1) out.insert(out.end(), line.begin(), line.end());
        }
        pRuZE_Terminate(&work);
        ASSERT_EQ(out.size(), big.pixels.size());
        // sim-ccd4's way-2 page comes out within 2.3 %; sim-cis's way-3 page 4.2 % dark at worst, the
        // gain search on the 8-bit linear copy finding the level gutter's deepest gain about 3.5 % low
        // (ruze_book_test holds the figures).
        const ruze_testing::Flatness f = ruze_testing::flatness(big, out, c.way, c.way == 2 ? 0.03 : 0.05);
        EXPECT_EQ(f.off, 0) << "of " << f.checked << " positions at least 20 % below, the worst at " << f.worst;
        EXPECT_GT(f.checked, 10);
    }
}

// sim-ccd2's container on a generated slanted book: the 75-dpi preview is analysed as slanted, and
// the 300-dpi page goes through in bands of 1 and of 64 lines, the gutter corrected along its
// slant. A second update of the same stage corrects the page again to the same bytes.
TEST_F(RuZEBundle, ASlantedBookIsCorrectedAlongItsGutterWithSimCcd2sContainer) {
    ASSERT_FALSE(params.empty());
    sim::scene::BookPageOptions o;
    o.way = 2;
    o.gamma = 1.8;  // the adapter's tone table
    o.dpi = 75;
    const sim::scene::BookPage small = sim::scene::makeSlantedBookPage(o, 5);
    o.dpi = 300;
    const sim::scene::BookPage big = sim::scene::makeSlantedBookPage(o, 5);
    auto preview = memoryBitmap(small.width, small.height, 3, 8, 75, 75);
    ASSERT_TRUE(preview);
    ASSERT_EQ(static_cast<std::size_t>(preview->GetBitmapSize()), small.pixels.size());
    std::memcpy(preview->GetBitmapPointer(), small.pixels.data(), small.pixels.size());
    const auto lineBytes = static_cast<std::int32_t>(big.lineBytes);
    void* work = nullptr;
    auto pass = [&](std::int32_t band) {
        std::vector<std::uint8_t> pixels = big.pixels, out, line(big.lineBytes);
        EXPECT_EQ(pRuZE_Update(work, big.width, big.height, lineBytes, 300, 300, 1.8, 3, 8, band), 0);
        for (int y = 0; y < big.height; ++y) {
            EXPECT_GE(pRuZE_set_line(work, pixels.data() + std::size_t(y) * big.lineBytes), 0) << y;
            while (pRuZE_get_line(work, line.data()) == 1) out.insert(out.end(), line.begin(), line.end());
        }
        return out;
    };
    // The same page with the slanted book turned off, for comparison.
    ASSERT_TRUE(setSlantedBook(params, 0));
    ASSERT_EQ(init(&work, preview.get()), 0);
    const std::vector<std::uint8_t> straight = pass(1);
    pRuZE_Terminate(&work);
    params = container("sim-ccd2");
    ASSERT_EQ(init(&work, preview.get()), 0);
    const std::vector<std::uint8_t> one = pass(1), many = pass(64), again = pass(1);
    pRuZE_Terminate(&work);
    ASSERT_EQ(one.size(), big.pixels.size());
    EXPECT_NE(one, big.pixels);
    EXPECT_EQ(many, one);
    EXPECT_EQ(again, one);
    // Corrected straight, this page's gutter is off by over 30 %. Along the slant it comes to 4.2 %
    // at 300 dpi (the measure takes the gutter's core at 4 positions either side).
    const double deviation = ruze_testing::gutterDeviation(big, one),
                 upright = ruze_testing::gutterDeviation(big, straight);
    EXPECT_LE(deviation, 0.05);
    EXPECT_LE(deviation, upright / 2);
}

TEST(RuZEModels, EachListLoadsTheFilterAndItsContainer) {
    const cf::Uuid factory = *cf::Uuid::parse(std::string(kRuZEFactoryID));
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        const std::string resources =
            std::string(QL_BUNDLE_DIR) + "/twain_source-" + model + ".plugin/Contents/Resources/";
        std::unique_ptr<SPAM> spam = GetSMParameters((resources + "SMPARAM.plist").c_str());
        ASSERT_TRUE(spam);
        ASSERT_TRUE(spam->RUZE);
        EXPECT_NE(spam->RUZE->interface, nullptr);
        EXPECT_GE(cf::PlugIn::instanceCount(factory), 1u);
        EXPECT_EQ(spam->CNC, std::string(model) + ".ipp");

        std::vector<std::uint8_t> bytes = fileBytes(resources + spam->CNC);
        IPPBlockRef whole{bytes.data(), bytes.size()}, module, sub;
        ASSERT_EQ(SearchModuleBlock(&module, &whole, ipp::kModuleBookShadow), 0);
        ASSERT_EQ(SearchProductSubBlock(&sub, &module, paddedKey(spam->DeviceName).c_str(), 0), 0);
        tagRUZE_PARAMETER p;
        EXPECT_EQ(RuZE_GetParameter(&p, &sub), 0);
        EXPECT_EQ(p.resolution, 75u);
        EXPECT_EQ(p.generation, std::string(model) == "sim-cis" ? 0u : 1u);
        EXPECT_EQ(p.slantedBook, std::string(model) == "sim-ccd2" ? 1u : 0u);
        freeSPAM(spam);
        EXPECT_EQ(cf::PlugIn::instanceCount(factory), 0u);
    }
}
