// Which tone table a crop gets, the kept tables, and the automatic gamma of an overview area, over
// the fake tone plug-ins.
#include <gtest/gtest.h>

#include <cstring>

#include "scan_module/adapters/gamma_adapters.h"
#include "scan_module/testing/crop_process_test_support.h"

using namespace crop_testing;

namespace {

// The three channel tables lie one after another, so entry i of channel c is at c *
// kSMToneTableEntries + i.
const std::uint16_t* Entries(const SmBlock& b) { return reinterpret_cast<const std::uint16_t*>(b.get()); }

// The RACS modes asked for, in order.
std::vector<std::int64_t> RacsModes(const std::vector<fake_filters::Call>& calls) {
    std::vector<std::int64_t> modes;
    // Calls with another op are skipped, so an empty result means that no copy gamma or analysis
    // was asked for, though the plug-in may still have been called.
    for (const auto& c : calls)
        if (c.op == 3) modes.push_back(c.ints.at(0));
    return modes;
}

class AutoTone : public BareModule {};
class DeviceTone : public DeviceModule {};

}  // namespace

// No plug-in is loaded here, so getAutoToneTable leaves through CopyGammaWithoutAnalysis before it
// looks at the colour mode.
TEST_F(AutoTone, CopyGammaWithoutToneEntries) {
    // The loaded copy gamma is the identity: the block holds it three times, and the tone stage
    // built from it drops out.
    m.param_cg_buffer = SmAllocate(2 * kSMToneTableEntries);
    auto* cg = reinterpret_cast<std::uint16_t*>(m.param_cg_buffer.get());
    for (std::size_t i = 0; i < kSMToneTableEntries; ++i) cg[i] = static_cast<std::uint16_t>(i);
    // The size counts bytes, two for each entry. This is the smallest size accepted: one byte less
    // and the call returns 0 without a table.
    m.param_cg_size = 2 * kSMToneTableEntries;
    ScanInfo r = Request(2, 0);
    r.CopyGamma = 1;
    SmBlock table;
    ASSERT_EQ(m.getAutoToneTable(r, table, nullptr), 0);
    ASSERT_TRUE(table);
    for (std::size_t i = 0; i < 3 * kSMToneTableEntries; ++i)
        ASSERT_EQ(Entries(table)[i], i % kSMToneTableEntries) << "entry " << i;
    ASSERT_EQ(m.Process2Init(r, 4, 4, 3, 0, nullptr), 0);
    EXPECT_FALSE(m.tone_16_work);
    m.Process2Term();

    // The block of the first call is still in `table`. It must come back empty, because
    // getAutoToneTable resets it before any decision.
    r.CopyGamma = 0;
    ASSERT_EQ(m.getAutoToneTable(r, table, nullptr), 0);
    EXPECT_FALSE(table);
}

TEST_F(AutoTone, BlackAndWhiteGetsNoTable) {
    // The plug-in has to be loaded for this test: without one, the choice ends before the
    // black-and-white check is reached. Automatic tone, copy gamma and a bitmap are all supplied,
    // so only the colour mode can keep the table away.
    m.spam->RACS = fake_filters::load("RACS");
    ScanInfo r = Request(0, 0);
    r.CropItem[1]->AutoTone = 1;
    r.CopyGamma = 1;
    SmBlock table;
    EXPECT_EQ(m.getAutoToneTable(r, table, Bitmap(8, 8, 3, 16)), 0);
    EXPECT_FALSE(table);
    EXPECT_TRUE(calls("RACS").empty());
}

TEST_F(AutoTone, CopyGammaKindFromTheDocumentType) {
    // Generation 2010, a window-less platen scan, "UILESSCOPYGAMMA" clear.
    m.spam->RACS = fake_filters::load("RACS");
    struct Case {
        std::int32_t document, uiDocument, preview, copyGamma;
        std::vector<std::int64_t> modes;  // 16 copy gamma 1, 32 copy gamma 2; none: the base gamma
    };
    // The type is masked with 0xf00f first. 0x2002 stays 0x2002 and gives kind 2, which the second
    // row lowers to 1; 0x0045 becomes 0x0005, which matches no case, so the 1 set below survives.
    const Case cases[] = {
        {0x2002, 0, 1, 2, {32}}, {0x2002, 2, 0, 1, {16}},  // a document setting without a preview takes kind 1
        {0x1001, 0, 1, 1, {16}}, {0x3003, 0, 1, 0, {}},
        {0x0045, 0, 1, 1, {16}},  // a type that names no kind keeps the request's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        clearCalls();
        m.PreviewExist = c.preview;
        m.ActionMode = kSMActionScan;
        ScanInfo r = Request(2, 0);
        r.Setting.UiLessScan = 1;
        // This must not be 0: baseOrCopyGamma would then return the base gamma without looking at
        // the document type.
        r.CopyGamma = 1;
        r.CropItem[1]->IMAGEDOCUMENTTYPE = c.document;
        r.CropItem[1]->UISettingDocument = c.uiDocument;
        SmBlock table;
        ASSERT_EQ(m.getAutoToneTable(r, table, nullptr), 0);
        // The kind chosen is written back into the caller's request, so a request used twice would
        // start from the changed value.
        EXPECT_EQ(r.CopyGamma, c.copyGamma);
        EXPECT_EQ(RacsModes(calls("RACS")), c.modes);
        EXPECT_EQ(static_cast<bool>(table), !c.modes.empty());
        if (table) {
            // Entry 7 of the third channel shows that the table is filled beyond its first
            // channel.
            EXPECT_EQ(Entries(table)[2 * kSMToneTableEntries + 7], fake_filters::racsEntry(7));
        }
    }
}

TEST_F(AutoTone, KeptTables) {
    m.spam->RACS = fake_filters::load("RACS");
    // Automatic tone needs a bitmap. With a null one the choice would fall to baseOrCopyGamma, and
    // no slot would be read or written.
    const auto preview = Bitmap(8, 8, 3, 16);
    // The log is cleared on each run, so the checks after it see the plug-in calls of that run
    // alone.
    auto analyse = [&](std::int32_t set, std::int32_t use, SmBlock& table) {
        ScanInfo r = Request(2, 0);
        r.CropItem[1]->AutoTone = 1;
        r.CropItem[1]->SetDataRetain = set;
        r.CropItem[1]->UseDataRetain = use;
        clearCalls();
        return m.getAutoToneTable(r, table, preview);
    };
    SmBlock stored, reused;
    ASSERT_EQ(analyse(4, 0, stored), 0);
    ASSERT_TRUE(stored);
    EXPECT_EQ(RacsModes(calls("RACS")), (std::vector<std::int64_t>{0x80000001}));
    ASSERT_TRUE(m.stad_tbl[4]);

    ASSERT_EQ(analyse(0, 4, reused), 0);
    ASSERT_TRUE(reused);
    // A kept table is handed out as a copy in a new block, so a caller may change or free it
    // without touching the slot.
    EXPECT_NE(reused.get(), stored.get());
    EXPECT_EQ(std::memcmp(reused.get(), stored.get(), kSMToneTableBytes), 0);
    EXPECT_TRUE(calls("RACS").empty()) << "no second analysis";

    // Numbers outside 1 to 60 name no slot: nothing is stored, and a reuse analyses anew.
    for (std::int32_t bad : {61, -1, 1000}) {
        SmBlock t;
        ASSERT_EQ(analyse(bad, 0, t), 0);
        ASSERT_EQ(analyse(0, bad, t), 0);
        EXPECT_EQ(RacsModes(calls("RACS")), (std::vector<std::int64_t>{0x80000001}));
    }
    // Slot 0 is included because RetainSlot turns every bad number into 0, and keepTable must take
    // that as "do not keep" and not as an index.
    for (int i = 0; i < kScanInfoMaxCrops; ++i) EXPECT_EQ(static_cast<bool>(m.stad_tbl[i]), i == 4) << i;
}

TEST_F(AutoTone, ShortAutomaticGammaAreaIsRefused) {
    // The area is four 32-bit integers, 16 bytes, so 15 is the longest length still refused. The
    // refusal comes before a request is built.
    for (std::size_t bytes : {0u, 8u, 15u}) {
        cf::Dictionary d;
        d.set("AG_AREA", cf::Bytes(bytes, 0x7f));
        EXPECT_EQ(m.DoAGFunc(d), 0x0C060000) << bytes;
    }
    EXPECT_EQ(m.DoAGFunc(cf::Dictionary()), 0x0C060000) << "no area at all";
}

TEST_F(DeviceTone, GammaApplyingDeviceGetsTheAutomaticGammaTable) {
    constexpr int kSetScanGamma = 14, kSetScanGammaDirect = 15;
    ScanInterface_5& m = *module_;
    m.spam->AG = fake_filters::load("AG");
    m.ag_version = 2;
    for (const std::int32_t sfs : {1, 0}) {
        SCOPED_TRACE(sfs);
        m.spam->SFS = sfs;
        // AGSetup passes on a private copy of this data, and only when both the pointer and a size
        // above 0 are set.
        m.AgDataPtr = SmAllocate(44);
        std::memset(m.AgDataPtr.get(), 3, 44);
        m.AgDataSize = 44;
        m.smBitmapRAW = Bitmap(64, 64, 3, 16, 75);
        ScanInfo r = Request(2, 2);
        r.BitDepth = 8;
        r.CropItem[1]->Resolution = 300;
        r.CropItem[1]->ScanRect = {0, 0, 10, 6};
        r.CropItem[1]->AGRect = {0, 0, 8, 8};
        r.Setting.ScanRect = {0, 0, 1, 1};
        {
            // The inner block releases the lock before Scan_Initialize runs, and clearing the log
            // keeps calls of the set-up and of the previous pass out of the counts.
            std::lock_guard<std::mutex> guard(fake().lock);
            fake().calls.clear();
        }
        ASSERT_EQ(m.Scan_Initialize(r), 0);
        std::size_t direct = 0, gamma = 0;
        for (const auto& c : fake().log()) {
            direct += c.slot == kSetScanGammaDirect;
            gamma += c.slot == kSetScanGamma;
        }
        EXPECT_EQ(direct, sfs == 1 ? 1u : 0u);
        EXPECT_EQ(gamma, sfs == 1 ? 0u : 1u) << "the table replaces the scan gamma";
        // Checked in both directions: with SFS 1 the stage must be absent, with SFS 0 it must
        // exist, so the gamma is applied exactly once.
        EXPECT_EQ(m.aggamma_work_scan == nullptr, sfs == 1) << "the device applies it instead of the stage";
        m.Scan_Terminate(r);
    }
}
