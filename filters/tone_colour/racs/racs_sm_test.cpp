// The scan module's RACS adapter with the real plug-in, loaded from sim-ccd2's parameter list:
// start-up with the model's container, copy gamma by kind, the document type of a preview, and
// the registrations after freeSPAM.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "filters/tone_colour/racs/racs_filter.h"
#include "filters/tone_colour/racs/testing/racs_testing.h"
#include "platform/cf/plist.h"
#include "platform/cf/plugin.h"
#include "platform/plugin/plugin_loader.h"
#include "platform/testing/temp_folder.h"
#include "scan_module/adapters/gamma_adapters.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/session/sm_param.h"
#include "scan_module/testing/model_layout.h"

namespace {

namespace fs = std::filesystem;
using namespace racs_testing;

// Counts the live instances registered for the plug-in's factory. The fixture uses it to show that
// start-up adds exactly one and that freeSPAM takes it away.
std::uint32_t registrations() { return cf::PlugIn::instanceCount(*cf::Uuid::parse(kRACSFactoryID)); }

// The model's copy-gamma table of `letter` and `variant` as its source computes it.
std::vector<std::uint32_t> sourceTable(const char* model, const char* letter, int variant) {
    // Reads the model's property list from the source tree rather than the built container, so the
    // test can compare what the plug-in delivers with what the source asks for. Any failure gives
    // an empty vector, which callers catch by checking the size.
    std::string error;
    const auto root = cf::readPlistFile(
        (fs::path(QL_SOURCE_DIR) / "resources/models" / model / (std::string(model) + ".ipp.plist")).string(), &error);
    if (!root) return {};
    for (const cf::Value& m : root->dictionary().get("Modules").array()) {
        // The id is compared as text, so the model must spell it exactly this way. Only the first
        // product of the module is searched.
        if (m.dictionary().get("Id").stringValue() != "0x10E00") continue;
        const cf::Dictionary sub =
            m.dictionary().get("Products").array().at(0).dictionary().get("SubBlock").dictionary();
        for (const cf::Value& t : sub.get("Tables").array())
            if (t.dictionary().get("Letter").stringValue() == letter &&
                t.dictionary().get("Variant").intValue() == variant)
                return racs::gammaTableFromSource(t.dictionary(), 65536, 65535);
    }
    return {};
}

// Lays a whole model out in a temporary folder and loads it through its parameter list, so each
// test starts with a loaded plug-in but has to call startRACS itself.
class RealRACS : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path list = sm_testing::layOutModel(temp_.path(), "sim-ccd2");
        spam_ = GetSMParameters(list.c_str());
        // A fatal failure here keeps the test body from running, so the tests can use entry()
        // without checking it.
        ASSERT_TRUE(spam_ && spam_->RACS && spam_->RACS->interface) << "the list or racs_filter did not load";
        EXPECT_EQ(registrations(), 1u);
    }
    // The instance has to be gone before the scheduled unload; the zero count between the two
    // steps checks that freeSPAM released it.
    void TearDown() override {
        freeSPAM(spam_);
        EXPECT_EQ(registrations(), 0u);
        cf::PlugIn::unloadScheduled();
    }
    PlugInInfo* entry() { return spam_->RACS.get(); }

    // The text page as a 75-dpi, 16-bit RGB preview bitmap.
    std::unique_ptr<smBITMAP_5> preview(const char* scene) {
        const Page page = scenePage(scene, 8, 10.5, 75, Form::Bits16L);
        auto b = std::make_unique<smBITMAP_5>();
        // A bitmap that cannot be created gives null, which the tests check before use.
        if (b->CreateSMBitmap(0, 1, page.width, page.height, 3, 16, 75, 75, "") != 0) return nullptr;
        b->Reset();
        // Copied row by row because the bitmap's line length and the page's may differ.
        for (int y = 0; y < page.height; ++y)
            std::memcpy(b->GetBitmapPointer() + std::size_t(y) * b->lineBytes,
                        page.pixels.data() + std::size_t(y) * page.bytesPerLine, page.bytesPerLine);
        return b;
    }

    // Declared before spam_ so that it is destroyed after it: the model's files outlast the
    // parameters that refer to them.
    ql_testing::TempFolder temp_{"ql-racs-sm"};
    std::unique_ptr<SPAM> spam_;
};

// Kind 1 takes variant 0 and kind 2 takes variant 1; kind 3 is refused and leaves the block empty.
TEST_F(RealRACS, CopyGammaKindsTakeTheContainersVariants) {
    ASSERT_EQ(startRACS(entry()), 0);
    for (auto [kind, variant] : {std::pair{1, 0}, std::pair{2, 1}}) {
        SCOPED_TRACE(kind);
        SmBlock table;
        ASSERT_EQ(RACS_CopyGamma_Initialize(&table, entry(), 0, 0, kind), 0);
        ASSERT_TRUE(table);
        const std::vector<std::uint32_t> red = sourceTable("sim-ccd2", "R", variant);
        ASSERT_EQ(red.size(), 65536u);
        const auto* t = reinterpret_cast<const std::uint16_t*>(table.get());
        // All three planes are compared with the red table, which holds only while the model gives
        // R, G and B equal curves. Steps of 97 end at entry 65475, so the last entry is checked
        // separately below.
        for (int plane = 0; plane < 3; ++plane)
            for (std::uint32_t i = 0; i < 65536; i += 97) ASSERT_EQ(t[plane * 65536 + i], red[i]) << plane << " " << i;
        EXPECT_EQ(t[65535], red[65535]);
    }
    SmBlock table;
    EXPECT_EQ(RACS_CopyGamma_Initialize(&table, entry(), 0, 0, 3), kSMRACSBadCopyType);
    EXPECT_FALSE(table);
}

// Dropping the last byte makes the file one byte shorter than its own size field says, and
// start-up must fail with -1.
TEST_F(RealRACS, AContainerShorterThanItsSizeFieldFailsStartUp) {
    const fs::path shortFile = fs::path(temp_.path()) / "short.ipp";
    {
        Bytes c = readFile((fs::path(temp_.path()) / "Contents/Resources/sim-ccd2/sim-ccd2.ipp").string());
        ASSERT_GT(c.size(), 100u);
        c.pop_back();
        std::ofstream(shortFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.data()), std::streamsize(c.size()));
    }
    // The path is a malloc'd string owned by the entry, so it is freed here and replaced with
    // strdup, which keeps the later release valid.
    std::free(entry()->Parameter);
    entry()->Parameter = strdup(shortFile.c_str());
    EXPECT_EQ(startRACS(entry()), -1);
}

TEST_F(RealRACS, DocumentTypeOfAPreview) {
    ASSERT_EQ(startRACS(entry()), 0);
    auto text = preview("text-page");
    auto photo = preview("photos");
    ASSERT_TRUE(text && photo);
    std::int32_t type = 0;  // none known: the plug-in recognises it
    ASSERT_EQ(RACS_GetDocumentType(entry(), 0, text.get(), 0, 0, text->width, text->height, &type, 0), 0);
    // Only the top four bits of the type are compared; the lower bits may carry a finer result
    // that this test leaves open.
    EXPECT_EQ(type & 0xF000, 0x1000);
    type = 0;
    ASSERT_EQ(RACS_GetDocumentType(entry(), 0, photo.get(), 0, 0, photo->width, photo->height, &type, 0), 0);
    EXPECT_EQ(type & 0xF000, 0x3000);
    // A region reaching past the bitmap fails and leaves the caller's value.
    type = 0x4321;
    // Starting at x = 10 with the full width reaches ten pixels past the right edge.
    EXPECT_NE(RACS_GetDocumentType(entry(), 0, text.get(), 10, 0, text->width, text->height, &type, 0), 0);
    EXPECT_EQ(type, 0x4321);
}

// Views a table block as 16-bit entries: three planes of 65536, one after another.
const std::uint16_t* planes(const SmBlock& t) { return reinterpret_cast<const std::uint16_t*>(t.get()); }

// For a text page the table must rise without a dip, be the same in all planes and push the paper
// close to white. For a photo it must change nothing.
TEST_F(RealRACS, AdaptiveGammaOfAPreview) {
    ASSERT_EQ(startRACS(entry()), 0);
    auto text = preview("text");
    auto photo = preview("photos");
    ASSERT_TRUE(text && photo);
    SmBlock table;
    std::int32_t type = 0;
    ASSERT_EQ(RACS_smSTAD_Init(&table, entry(), 0, text.get(), &type), 0);
    EXPECT_EQ(type & 0xF000, 0x1000);
    ASSERT_TRUE(table);
    const std::uint16_t* t = planes(table);
    for (std::size_t i = 1; i < 65536; ++i) ASSERT_GE(t[i], t[i - 1]) << i;
    // 131072 bytes is one plane of 65536 two-byte entries.
    EXPECT_EQ(std::memcmp(t, t + 65536, 131072), 0);
    EXPECT_EQ(std::memcmp(t, t + 2 * 65536, 131072), 0);
    // Multiplying by 257 widens an 8-bit level to 16 bits: 200 becomes 51400, and its output must
    // be above about 62258.
    EXPECT_GT(t[200 * 257], 0.95 * 65535) << "paper";

    type = 0;
    ASSERT_EQ(RACS_smSTAD_Init(&table, entry(), 0, photo.get(), &type), 0);
    EXPECT_EQ(type & 0xF000, 0x3000);
    ASSERT_TRUE(table);
    for (std::size_t i = 0; i < 3 * 65536; ++i) ASSERT_EQ(planes(table)[i], i % 65536) << i;
}

// The scan module's choice of tone table for a crop with automatic tone, from generation 2008 on:
// the adaptive gamma of the preview; without a container the plug-in's error and no table.
TEST_F(RealRACS, AutomaticToneOfACropTakesTheAdaptiveGamma) {
    ASSERT_EQ(startRACS(entry()), 0);
    std::shared_ptr<smBITMAP_5> text = preview("text");
    ASSERT_TRUE(text);
    SmBlock direct;
    std::int32_t type = 0;
    ASSERT_EQ(RACS_smSTAD_Init(&direct, entry(), 0, text.get(), &type), 0);

    ScanInterface_5 m;
    m.Initialize(nullptr);
    // From here until it is moved back spam_ is empty, so entry() must not be called.
    m.spam = std::move(spam_);
    ASSERT_GE(m.spam->SCANFLOW, 2008);
    ScanInfo r;
    r.crop_num = 2;
    r.CropItem[0] = std::make_shared<CropSetting>();
    r.CropItem[1] = std::make_shared<CropSetting>();
    // Selects the second crop, the one on which automatic tone is switched on below.
    r.targetCrop = 1;
    r.Setting.ColorMode = 2;
    r.Setting.ColorSetting = 0;
    r.CropItem[1]->AutoTone = 1;
    SmBlock table;
    EXPECT_EQ(m.getAutoToneTable(r, table, text), 0);
    ASSERT_TRUE(table);
    EXPECT_EQ(std::memcmp(table.get(), direct.get(), kSMToneTableBytes), 0);

    // The pointer is kept and put back, since the entry still owns the string.
    auto* container = m.spam->RACS->Parameter;
    m.spam->RACS->Parameter = nullptr;
    EXPECT_EQ(m.getAutoToneTable(r, table, text), 0x3000FFFF) << "the plug-in's -1 in the tone module";
    // The block still held the table of the successful call, so a failure has to clear it as well.
    EXPECT_FALSE(table);
    m.spam->RACS->Parameter = container;
    // Handed back so that TearDown can free it and find no registration left.
    spam_ = std::move(m.spam);
    m.Terminate();
}

}  // namespace
