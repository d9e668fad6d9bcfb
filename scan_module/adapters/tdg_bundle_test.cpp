// The document-fix adapter on the real tdg_filter bundle, loaded from sim-ccd2's parameter list as
// the scan module loads it, with the model's own parameter block.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "filters/tone_colour/tdg/tdg_filter.h"
#include "platform/cf/plugin.h"
#include "platform/cf/uuid.h"
#include "platform/plugin/plugin_loader.h"
#include "platform/testing/temp_folder.h"
#include "scan_module/adapters/geometry_adapters.h"
#include "scan_module/adapters/testing/adapter_test_support.h"
#include "scan_module/session/sm_param.h"
#include "sim/scene/scene.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kResources = std::string(QL_BUNDLE_DIR) + "/twain_source-sim-ccd2.plugin/Contents/Resources/";

// `w` x `h` pixels of an office page from its top-left corner at `dpi`, RGB.
Bytes officePage(const char* name, int w, int h, int dpi) {
    sim::scene::Options o;
    o.noise_sigma = 2.0;
    o.seed = 11;
    auto scene = sim::scene::makeScene(name, 8.5, 11.0, o);
    EXPECT_TRUE(scene) << name;
    Bytes px(std::size_t(w) * h * 3);
    if (!scene) return px;
    const sim::scene::Window win{0, 0, w, h, double(dpi), double(dpi)};
    EXPECT_TRUE(sim::scene::renderRows(*scene, win, 0, h, sim::scene::Planes::Rgb, px.data(), std::size_t(w) * 3));
    return px;
}

QLGIP_struct documentFix(std::int64_t w, std::int64_t h, std::int32_t dpi, QLGIPDocumentFixOption* option) {
    QLGIP_struct g = adapter_testing::descriptor(w, h, 3, 8);
    g.resolution_x = g.resolution_y = dpi;
    g.optionType = kQLGIPAutoFix;
    g.options = option;
    return g;
}

Bytes fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DocumentFixBundle, TheModelsListRunsACreamPageThroughTheFilter) {
    const cf::Uuid factory = *cf::Uuid::parse(std::string(kTDGFactoryID));
    std::unique_ptr<SPAM> spam = GetSMParameters((kResources + "SMPARAM.plist").c_str());
    ASSERT_TRUE(spam);
    ASSERT_TRUE(spam->TDG);
    ASSERT_NE(spam->TDG->interface, nullptr);
    EXPECT_GE(cf::PlugIn::instanceCount(factory), 1u);
    ASSERT_EQ(startTDG(spam->TDG.get(), 1), 0);

    // Three by two inches of cream paper with text at 300 dpi, set and drained line by line as the
    // pump does: nothing comes before the last line, then every line.
    constexpr int kW = 900, kH = 600, kDpi = 300;
    const Bytes page = officePage("text-page-cream", kW, kH, kDpi);
    QLGIPDocumentFixOption option{2.2};
    QLGIP_struct g = documentFix(kW, kH, kDpi, &option);
    void* work = nullptr;
    ASSERT_EQ(af_document_initialize(&work, spam->TDG.get(), &g), 0);
    ASSERT_NE(work, nullptr);
    Bytes out, line(kW * 3), buffer(kW * 3);
    int delivered = 0;
    for (int y = 0; y < kH; ++y) {
        std::memcpy(line.data(), page.data() + std::size_t(y) * kW * 3, line.size());
        ASSERT_EQ(af_document_set_line(work, line.data()), 0);
        std::int32_t r = 0;
        while (delivered < kH && (r = af_document_get_line(work, buffer.data())) == 1) {
            out.insert(out.end(), buffer.begin(), buffer.end());
            ++delivered;
        }
        ASSERT_TRUE(r == 0 || r == 1) << "line " << y << ": " << std::hex << r;
        if (y < kH - 1) {
            ASSERT_EQ(delivered, 0) << "a line before the page was whole";
        }
    }
    while (delivered < kH && af_document_get_line(work, buffer.data()) == 1) {
        out.insert(out.end(), buffer.begin(), buffer.end());
        ++delivered;
    }
    EXPECT_EQ(delivered, kH);
    EXPECT_EQ(af_document_get_line(work, buffer.data()), 0x7000FFFF) << "past the last line";
    af_document_terminate(&work);
    EXPECT_EQ(work, nullptr);
    ASSERT_EQ(out.size(), page.size());

    // The paper comes out white and the ink no lighter than it went in.
    double paper[3] = {0, 0, 0}, paperBefore[3] = {0, 0, 0};
    std::int64_t paperCount = 0, inkBefore = 0, inkAfter = 0, inkCount = 0;
    for (std::size_t i = 0; i + 2 < page.size(); i += 3) {
        if (page[i + 1] > 200) {
            for (int c = 0; c < 3; ++c) {
                paper[c] += out[i + c];
                paperBefore[c] += page[i + c];
            }
            ++paperCount;
        } else if (page[i + 1] < 60) {
            inkBefore += page[i + 1];
            inkAfter += out[i + 1];
            ++inkCount;
        }
    }
    ASSERT_GT(paperCount, 10000);
    ASSERT_GT(inkCount, 100);
    for (int c = 0; c < 3; ++c) {
        EXPECT_LT(paperBefore[c] / paperCount, 250.0) << "channel " << c << ": the page goes in cream";
        EXPECT_GE(paper[c] / paperCount, 250.0) << "channel " << c;
    }
    EXPECT_LE(inkAfter, inkBefore) << "ink " << double(inkAfter) / inkCount << " against "
                                   << double(inkBefore) / inkCount;

    // 200 dpi is no resolution the block has a set for: the run gives its 0x80001 with the module
    // byte once the page is whole, and no line.
    const Bytes at200 = officePage("text-page-cream", 200, 200, 200);
    QLGIP_struct g200 = documentFix(200, 200, 200, &option);
    ASSERT_EQ(af_document_initialize(&work, spam->TDG.get(), &g200), 0);
    Bytes line200(200 * 3);
    for (int y = 0; y < 200; ++y) {
        std::memcpy(line200.data(), at200.data() + std::size_t(y) * 600, line200.size());
        ASSERT_EQ(af_document_set_line(work, line200.data()), 0);
        if (y < 199) {
            ASSERT_EQ(af_document_get_line(work, line200.data()), 0) << "line " << y;
        }
    }
    EXPECT_EQ(af_document_get_line(work, line200.data()), 0x70000001);
    EXPECT_EQ(af_document_get_line(work, line200.data()), 0x70000001) << "answered again";
    af_document_terminate(&work);

    freeSPAM(spam);
    EXPECT_EQ(cf::PlugIn::instanceCount(factory), 0u);
}

TEST(DocumentFixBundle, ATruncatedBlockIsRefusedAtStart) {
    const cf::Uuid factory = *cf::Uuid::parse(std::string(kTDGFactoryID));
    std::unique_ptr<SPAM> spam = GetSMParameters((kResources + "SMPARAM.plist").c_str());
    ASSERT_TRUE(spam && spam->TDG && spam->TDG->Parameter);
    const Bytes block = fileBytes(spam->TDG->Parameter);
    ASSERT_GT(block.size(), 16u);

    // The model's block less its last byte, and the header alone, under the model's own entry.
    ql_testing::TempFolder folder("ql-tdg-bundle");
    const struct {
        const char* name;
        std::size_t keep;
    } cases[] = {{"one byte short", block.size() - 1}, {"the header alone", 16}, {"shorter than a header", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "short.tdg";
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(c.keep));
        std::free(spam->TDG->Parameter);
        spam->TDG->Parameter = ::strdup(path.c_str());
        EXPECT_EQ(startTDG(spam->TDG.get(), 1), 0x7000FFFF);
    }
    freeSPAM(spam);
    EXPECT_EQ(cf::PlugIn::instanceCount(factory), 0u);
}

}  // namespace
