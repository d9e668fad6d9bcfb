/*
 * Runs the tone and colour adapters against fake plug-ins and checks both what the adapter answers
 * and what reached the plug-in. A test loads a fake entry by its kind, optionally scripts the
 * result of one numbered operation, then initialises the adapter, passes lines and terminates it.
 * The fake records its calls, so calls() and ops() give the operation numbers, integer arguments
 * and record bytes to compare. Stages that may hold lines back are driven through pumpFedPair; the
 * others convert a line in place. Scripted results and recorded calls are shared state, so tests
 * clear the calls before they count again.
 */
#include "scan_module/adapters/tone_adapters.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "filters/outside/ag_filter.h"
#include "filters/outside/ausm_filter.h"
#include "filters/outside/gercc_filter.h"
#include "filters/outside/gercg_filter.h"
#include "filters/outside/smac_filter.h"
#include "filters/tone_colour/divur/divur_filter.h"
#include "filters/tone_colour/hsl/hsl_filter.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/adapters/testing/adapter_test_support.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/testing/sm_fixture.h"

using namespace adapter_testing;

namespace {

using Lines = std::vector<std::vector<std::uint8_t>>;

Lines countingLines(int n, std::size_t bytes) {
    Lines lines(static_cast<std::size_t>(n), std::vector<std::uint8_t>(bytes));
    for (int y = 0; y < n; ++y)
        for (std::size_t i = 0; i < bytes; ++i) lines[y][i] = static_cast<std::uint8_t>(y * 16 + i);
    return lines;
}

// The pump's use of a fed pair: each line is set, then the stage is drained; at the end the stage is
// asked until it has given `lines.size()` lines or answers something else, which is returned.
std::int32_t pumpFedPair(void* work, SMAdapterLine set, SMAdapterLine get, const Lines& lines, Lines* out) {
    // An empty list has no lines[0] to take the size from; both loops are then skipped and the
    // result is 0.
    std::vector<std::uint8_t> buffer(lines.empty() ? 1 : lines[0].size());
    std::int32_t r = 0;
    for (const auto& line : lines) {
        // The stage gets a copy, so the caller's lines stay intact for the comparison. The result
        // of set is dropped because adapters differ in it: AUSM answers 1 for a line taken, SMAC
        // 0. An error in set shows up in the next get.
        std::vector<std::uint8_t> copy = line;
        set(work, copy.data());
        // Like the pump, no line is asked for once the image's last one is out.
        while (out->size() < lines.size() && (r = get(work, buffer.data())) == 1) out->push_back(buffer);
        // 0 means the stage wants more input, and 1 is left over when the inner loop stopped
        // because all lines are out. Anything else is an error and ends the pump.
        if (r != 0 && r != 1) return r;
    }
    // Past the last input line a 0 ends the pump as well, so a stage that stalls returns 0 with
    // too few lines. Callers therefore compare out->size() besides the result.
    while (out->size() < lines.size()) {
        if ((r = get(work, buffer.data())) != 1) return r;
        out->push_back(buffer);
    }
    return 0;
}

}  // namespace

TEST(AdapterRules, ErrorCompositionAndOperations) {
    struct Row {
        std::int32_t got, want;
    };
    // The module number fills the top byte, a category the next one, and the plug-in's code keeps
    // only its low 16 bits: 0x70005 from SMAC becomes 0x06000005 and -1 from AG becomes
    // 0x0C00FFFF. A code of 0 stays 0 without the module byte, so success can still be tested
    // against 0.
    const Row rows[] = {
        {SMPlugInError(kSMModuleAUSM, 26), 0x0500001A},
        {SMPlugInError(kSMModuleDIVUR, 0x1234), 0x0E001234},
        {SMPlugInError(kSMModuleAG, -1), 0x0C00FFFF},
        {SMPlugInError(kSMModuleHSL, 0), 0},
        {SMPlugInError(kSMModuleSMAC, 0x70005), 0x06000005},
        {SMMemoryError(kSMModuleSTAD), 0x30010000},
        {SMAdapterError(kSMModuleAUSM, kSMCatNoLine, 0), 0x05030000},
        {SMAdapterError(kSMModuleKTFSHLIB, kSMCatNoTableId, 0), 0x500A0000},
    };
    for (const Row& r : rows) EXPECT_EQ(r.got, r.want) << std::hex << r.want;

    // Operations 0 to 2 are never reached through the rule, whatever the table holds.
    void* slots[4] = {reinterpret_cast<void*>(1), reinterpret_cast<void*>(2), reinterpret_cast<void*>(3),
                      reinterpret_cast<void*>(4)};
    // Builds the layout that SMOperation walks: the interface points to an object whose first word
    // points to the table of operations. The slot values are made-up addresses, which is fine as
    // long as they are compared and not called.
    void* object = slots;
    void* iface = &object;
    using Fn = void (*)();
    for (int n = 0; n < 3; ++n) EXPECT_EQ(SMOperation<Fn>(iface, n), nullptr) << n;
    EXPECT_NE(SMOperation<Fn>(iface, 3), nullptr);
    EXPECT_EQ(SMOperation<Fn>(static_cast<const void*>(nullptr), 3), nullptr);
}

class ToneAdapters : public FakeFilters {};

TEST_F(ToneAdapters, WrongOptionKindFailsBeforeReadingOptions) {
    struct Row {
        const char* kind;
        SMAdapterDescriptorInit init;
        std::int32_t code;
    };
    const Row rows[] = {{"DIVUR", divur_initialize, -1}, {"RSTCOL", GercC_Init, -1}, {"HSL", pHSL_Initialzie, -1}};
    for (const Row& row : rows) {
        auto entry = fake_filters::load(row.kind);
        ASSERT_TRUE(entry) << row.kind;
        QLGIP_struct gip = descriptor(4, 2, 3, 8);
        gip.optionType = kQLGIPResize;  // a record of another kind
        // A resize record has another layout, so an initialiser that read it before checking
        // optionType would take these two numbers for its own fields.
        QLGIPResizeOption other{1, 1};
        gip.options = &other;
        // A non-null start value makes the later null check meaningful: the initialiser must have
        // cleared the slot on its failure path.
        void* work = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(row.init(&work, entry.get(), &gip), row.code) << row.kind;
        EXPECT_EQ(work, nullptr) << row.kind;
        EXPECT_TRUE(calls(row.kind).empty()) << row.kind;
    }
}

// ---- held-back stages ----

struct FedPair {
    const char* kind;
    std::function<std::int32_t(void**, PlugInInfo*, const QLGIP_struct&)> init;
    SMAdapterLine set, get;
    SMAdapterTerminate term;
    // GoogleTest finds this through argument lookup and prints the kind instead of the raw bytes
    // of the struct.
    friend void PrintTo(const FedPair& p, std::ostream* os) { *os << p.kind; }
};

class HeldBack : public ToneAdapters, public ::testing::WithParamInterface<FedPair> {};

TEST_P(HeldBack, GivesEveryLineInOrderAndEndsOnce) {
    const FedPair& p = GetParam();
    // Two lines lag behind the input, so the last two can only come from the calls that
    // pumpFedPair makes after the final set or from a flush inside get.
    ctl().holdBack = 2;
    auto entry = fake_filters::load(p.kind);
    ASSERT_TRUE(entry);
    // Width 5, height 6, 3 samples, 8 bits and source 3. A line is thus 5 * 3 = 15 bytes, the
    // length given to countingLines below.
    const QLGIP_struct gip = descriptor(5, 6, 3, 8, 3);
    void* work = nullptr;
    ASSERT_EQ(p.init(&work, entry.get(), gip), 0);
    ASSERT_NE(work, nullptr);
    const Lines in = countingLines(6, 15);
    Lines out;
    EXPECT_EQ(pumpFedPair(work, p.set, p.get, in, &out), 0);
    ASSERT_EQ(out.size(), in.size());
    for (std::size_t y = 0; y < in.size(); ++y) EXPECT_EQ(out[y], inverted(in[y])) << y;
    p.term(&work);
    EXPECT_EQ(work, nullptr);
    // Counted after the first terminate, so any plug-in call made by the second one raises the
    // number.
    const std::size_t n = calls(p.kind).size();
    p.term(&work);
    EXPECT_EQ(calls(p.kind).size(), n) << "a second terminate calls nothing";
}

// The descriptor lambdas take their struct by value because the initialisers want a non-const
// pointer. That copy is gone once the lambda returns, so a stage must have taken over what it
// needs by the end of its initialiser.
INSTANTIATE_TEST_SUITE_P(
    Stages, HeldBack,
    ::testing::Values(FedPair{"AUSM", [](void** w, PlugInInfo* e, QLGIP_struct g) { return ausm_initialize(w, e, &g); },
                              ausm_set_line, ausm_get_line, ausm_terminate},
                      FedPair{"SMAC",
                              [](void** w, PlugInInfo* e, const QLGIP_struct&) {
                                  // SMAC takes loose values instead of a descriptor. They repeat
                                  // the image of the test body, 5 x 6 pixels with 3 samples of 8
                                  // bits in 15-byte lines, and must be changed together with it.
                                  return smSMAC_Initialize(w, e, 0, 0x1000, 5, 6, 3, 8, 300, 300, 15, nullptr, 0,
                                                           "ABCDE");
                              },
                              SMAC_set_line, SMAC_get_line, smSMAC_Terminate},
                      FedPair{"GERCG", [](void** w, PlugInInfo* e, QLGIP_struct g) { return GercG_Init(w, e, &g); },
                              GercG_set_line, GercG_get_line, GercG_Terminate},
                      FedPair{"FILTER",
                              [](void** w, PlugInInfo* e, const QLGIP_struct&) {
                                  // Static, so the kernel outlives the stage that was given its
                                  // address. The pointer starts at CountX, not at the head of the
                                  // record, as the plug-in's record does.
                                  static const SMFilterKernel k{};
                                  return Filter_Initialize(w, e, &k.CountX, 5, 6, 3, 8, 64);
                              },
                              Filter_set_line, Filter_get_line, Filter_Terminate}),
    [](const auto& info) { return std::string(info.param.kind); });

TEST_F(ToneAdapters, AUSMRecordsAndOperations) {
    auto entry = fake_filters::load("AUSM");
    // 4 pixels of 3 samples at 16 bits make the 24-byte line expected below; the last argument is
    // the source, 5.
    QLGIP_struct gip = descriptor(4, 3, 3, 16, 5);
    gip.resolution_y = 150;  // the smaller resolution goes to both fields
    gip.DocumentType = 0x2105;
    gip.level = 2;
    gip.ActionMode = kSMActionFilmPreview;
    gip.param_deviceName = "ABCDE";
    void* work = nullptr;
    ASSERT_EQ(ausm_initialize(&work, entry.get(), &gip), 0);
    const auto c = calls("AUSM");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].op, 3);
    // Record 1 holds the options, record 2 the input image and record 3 the output image. Source 5
    // sets both feederOrFilm and source35, and level 2 arrives as a plain flag of 1, whereas GercG
    // passes the level itself.
    const auto options = as<AUSMOptions>(c[0].records[1]);
    EXPECT_EQ(options.feederOrFilm, 1);
    EXPECT_EQ(options.action, 2);
    EXPECT_EQ(options.source35, 1);
    EXPECT_EQ(options.documentType, 0x2105);
    EXPECT_EQ(options.levelFlag, 1);
    EXPECT_EQ(options.one, 1);
    const auto in = as<SMPlugInImageInfo>(c[0].records[2]);
    EXPECT_EQ(in.width, 4u);
    EXPECT_EQ(in.lineBytes, 24u);
    EXPECT_EQ(in.lines, 3u);
    EXPECT_EQ(in.resolution_x, 150u);
    EXPECT_EQ(in.resolution_y, 150u);
    EXPECT_EQ(in.samples, 3);
    EXPECT_EQ(in.depth, 16);
    EXPECT_EQ(as<SMPlugInImageInfo>(c[0].records[3]).lines, 3u) << "the output block starts as a copy";
    std::vector<std::uint8_t> line(24, 7);
    EXPECT_EQ(ausm_set_line(work, line.data()), 1) << "the line the plug-in took";
    const auto exec = calls("AUSM").back();
    EXPECT_EQ(exec.op, 5);
    // The band of 48 bytes is twice the 24-byte line, although a single line is handed over.
    EXPECT_EQ(exec.ints, (std::vector<std::int64_t>{48, 48, 1})) << "band size, band size, one line";
    ausm_terminate(&work);
    EXPECT_EQ(calls("AUSM").back().op, 4);
}

TEST_F(ToneAdapters, SensorAndGrainCorrectionRecords) {
    auto smac = fake_filters::load("SMAC");
    char name[] = "ABCDE";
    std::uint8_t param[4] = {};
    void* work = nullptr;
    // The 30 in this call is 5 pixels * 3 samples * 2 bytes. Unlike AUSM, this adapter keeps the
    // two resolutions apart, so 1200 must arrive unchanged as resolution_y.
    ASSERT_EQ(smSMAC_Initialize(&work, smac.get(), 1, 0x2100, 5, 8, 3, 16, 600, 1200, 30, param, 4, name), 0);
    auto c = calls("SMAC");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].ints, (std::vector<std::int64_t>{4, 1}));
    EXPECT_EQ(str(c[0].records[0]), "ABCDE");
    const auto options = as<SMACOptions>(c[0].records[1]);
    EXPECT_EQ(options.stageMode, 1);
    EXPECT_EQ(options.documentType, 0x2100);
    const auto in = as<SMPlugInImageInfo>(c[0].records[2]);
    EXPECT_EQ(in.lineBytes, 32u) << "rounded up to 4";
    EXPECT_EQ(in.lines, 8u);
    EXPECT_EQ(in.resolution_y, 1200u);
    EXPECT_EQ(in.depth, 16);
    std::vector<std::uint8_t> line(30);
    EXPECT_EQ(SMAC_set_line(work, line.data()), 0);
    c = calls("SMAC");
    // Two line lengths are in play: the caller's line is 30 bytes, while the band counts padded
    // lines, 100 * 32 = 3200. Using 30 for both would make the band too small for the padded
    // layout.
    EXPECT_EQ(c[1].ints, (std::vector<std::int64_t>{30, 3200, 1})) << "line length, band of 100 lines, one line";
    EXPECT_EQ(as<SMPlugInImageInfo>(c[1].records[1]).lines, 1u) << "the output block's count starts at 1";
    smSMAC_Terminate(&work);
    EXPECT_EQ(ops("SMAC").back(), 4);

    auto gercg = fake_filters::load("GERCG");
    QLGIP_struct gip = descriptor(4, 2, 3, 8, 5);
    gip.DocumentType = 0x1100;
    gip.level = 2;
    gip.resolution_y = 600;
    // The slot is reused because the SMAC terminate above set it back to null.
    ASSERT_EQ(GercG_Init(&work, gercg.get(), &gip), 0);
    c = calls("GERCG");
    EXPECT_EQ(c[0].ints[1], 2) << "level";
    const auto o = as<GercGOptions>(c[0].records[1]);
    EXPECT_EQ(o.feederOrFilm, 1);
    EXPECT_EQ(o.source35, 1);
    EXPECT_EQ(o.documentType, 0x1100);
    const auto image = as<GercGImage>(c[0].records[2]);
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.resolution_y, 600);
    EXPECT_EQ(image.samples, 3);
    GercG_Terminate(&work);
}

TEST_F(ToneAdapters, FlushesGiveTheFirstLineAtOnceOrNoLineCodes) {
    struct Row {
        const char* kind;
        int flushLines;
        std::int32_t want;
    };
    // A flushLines of 0 makes the plug-in's flush yield nothing, which the adapter reports as its
    // module number with the no-line category 3. With -1 the flush gives up the lines it held and
    // get returns 1 as usual.
    const Row rows[] = {{"AUSM", 0, 0x05030000}, {"SMAC", 0, 0x06030000}, {"AUSM", -1, 1}, {"SMAC", -1, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.kind) + " flush " + std::to_string(row.flushLines));
        // More than the two lines of the image, so nothing can come out before the end and the
        // first line must come from the flush.
        ctl().holdBack = 5;
        ctl().flushLines = row.flushLines;
        auto entry = fake_filters::load(row.kind);
        const bool ausm = std::string(row.kind) == "AUSM";
        void* work = nullptr;
        QLGIP_struct gip = descriptor(2, 2, 1, 8);
        ASSERT_EQ(ausm ? ausm_initialize(&work, entry.get(), &gip)
                       : smSMAC_Initialize(&work, entry.get(), 1, 0, 2, 2, 1, 8, 300, 300, 2, nullptr, 0, "X"),
                  0);
        auto set = ausm ? ausm_set_line : SMAC_set_line;
        auto get = ausm ? ausm_get_line : SMAC_get_line;
        std::uint8_t a[2] = {1, 2}, b[2] = {3, 4}, out[4] = {};
        set(work, a);
        EXPECT_EQ(get(work, out), 0) << "held back while lines remain";
        set(work, b);
        EXPECT_EQ(get(work, out), row.want);
        if (row.want == 1) {
            // The cast matters: ~1 is an int with the value -2, while the byte in the buffer is
            // 0xFE.
            EXPECT_EQ(out[0], static_cast<std::uint8_t>(~1));
            EXPECT_EQ(get(work, out), 1);
            EXPECT_EQ(out[0], static_cast<std::uint8_t>(~3));
            // Checked for SMAC alone: a further get answers 0 and does not flush again or report
            // the no-line code.
            if (!ausm) {
                EXPECT_EQ(get(work, out), 0) << "the flush ran once";
            }
        }
        (ausm ? ausm_terminate : smSMAC_Terminate)(&work);
        clearCalls();
    }
}

TEST_F(ToneAdapters, PlugInErrorsWhileLinesFlow) {
    auto ausm = fake_filters::load("AUSM");
    QLGIP_struct gip = descriptor(2, 4, 1, 8);
    void* work = nullptr;
    ASSERT_EQ(ausm_initialize(&work, ausm.get(), &gip), 0);
    // A scripted result serves one call. Operation 5 is the one that takes a line, so the failure
    // happens inside the next ausm_set_line.
    script("AUSM", 5, 26);
    std::uint8_t line[2] = {}, out[2] = {};
    ausm_set_line(work, line);
    EXPECT_EQ(ausm_get_line(work, out), 0x0500001A);
    const std::size_t n = calls("AUSM").size();
    // The two line functions report the same stored failure differently: get gives the composed
    // 0x0500001A, set the plug-in's bare 26. Code that checks set must not expect the module byte.
    EXPECT_EQ(ausm_set_line(work, line), 26) << "the stored error, unchanged";
    EXPECT_EQ(calls("AUSM").size(), n) << "and nothing is called";
    ausm_terminate(&work);

    auto gercg = fake_filters::load("GERCG");
    ASSERT_EQ(GercG_Init(&work, gercg.get(), &gip), 0);
    script("GERCG", 5, 9);
    GercG_set_line(work, line);
    // GercG reports its module alone; the plug-in's 9 does not appear in the low 16 bits, in
    // contrast to AUSM above.
    EXPECT_EQ(GercG_get_line(work, out), 0x09000000);
    GercG_Terminate(&work);

    // Initialise failures: composed code, null pointer, nothing left open (the fixture checks).
    script("SMAC", 3, 0x10021);
    auto smac = fake_filters::load("SMAC");
    work = reinterpret_cast<void*>(1);
    // Of the scripted 0x10021 the low 16 bits survive, 0x0021, joined with module 0x06.
    EXPECT_EQ(smSMAC_Initialize(&work, smac.get(), 0, 0, 2, 2, 1, 8, 300, 300, 2, nullptr, 0, "X"), 0x06000021);
    EXPECT_EQ(work, nullptr);
    // Here the plug-in's own initialise does not fail, but it supplies no line to write into. The
    // adapter has to treat that as a failure too and leave the slot null.
    ctl().noInputLine = true;
    EXPECT_NE(GercG_Init(&work, gercg.get(), &gip), 0) << "a plug-in that gives no input line";
    EXPECT_EQ(work, nullptr);
}

TEST_F(ToneAdapters, MatrixFilterKernelListAndInitialise) {
    const std::string dir = SM_ADAPTER_TESTDATA;
    SmBlock records;
    std::int32_t count = -1;
    ASSERT_EQ(GetFilterParameters((dir + "/filter-7x7.plist").c_str(), &records, &count), 0);
    ASSERT_EQ(count, 3);
    const auto* k = reinterpret_cast<const SMFilterKernel*>(records.get());
    EXPECT_EQ(k[0].ID, 0);
    EXPECT_EQ(k[0].ResolutionX, 300);
    EXPECT_EQ(k[0].CountX, 7);
    EXPECT_EQ(k[0].Table[0], 1);
    // Index 48 is the last cell of the table, row 6 * 7 + column 6. Values are stored as bytes, so
    // 257 = 0x101 becomes 1.
    EXPECT_EQ(k[0].Table[48], 1) << "257 keeps its low 8 bits";
    EXPECT_EQ(k[1].ID, 2);
    EXPECT_EQ(k[1].Table[0], 0xFF);
    // Rows lie 7 cells apart whatever the kernel's own width, so the second row begins at index 7
    // and its second value is at 8.
    EXPECT_EQ(k[1].Table[7], 0) << "row 2 starts at its first value";
    EXPECT_EQ(k[1].Table[8], 0x2C);
    EXPECT_EQ(k[2].CountX, 0) << "missing keys give 0";

    // The block and count still hold the list loaded above. A refused list must empty both, or the
    // caller would go on with kernels of the earlier file.
    EXPECT_EQ(GetFilterParameters((dir + "/filter-8x8.plist").c_str(), &records, &count), kFilterListRefused);
    EXPECT_FALSE(records);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(GetFilterParameters((dir + "/absent.plist").c_str(), &records, &count), 0x40000);

    // The plug-in's failure plus 0x40000000, the work freed.
    ASSERT_EQ(GetFilterParameters((dir + "/filter-7x7.plist").c_str(), &records, &count), 0);
    // The earlier k pointed into a block that the failed loads released, so it has to be taken
    // again from the new one.
    k = reinterpret_cast<const SMFilterKernel*>(records.get());
    auto entry = fake_filters::load("FILTER");
    script("FILTER", 3, 5);
    void* work = reinterpret_cast<void*>(1);
    EXPECT_EQ(Filter_Initialize(&work, entry.get(), &k[0].CountX, 10, 20, 3, 16, 100), 0x40000005);
    EXPECT_EQ(work, nullptr);
    const auto c = calls("FILTER");
    ASSERT_EQ(c.size(), 1u);
    // 100 is the line buffer size, 10 and 20 are the image, and 6 is the bytes of a pixel, 3
    // samples * 2 bytes.
    EXPECT_EQ(c[0].ints, (std::vector<std::int64_t>{100, 10, 20, 6, 1}));
    EXPECT_EQ(c[0].records[0][0], 7) << "the record from CountX on";
    EXPECT_EQ(c[0].records[0][2], 1);
}

TEST_F(ToneAdapters, HueAndSaturation) {
    auto entry = fake_filters::load("HSL");
    QLGIP_struct gip = descriptor(2, 1, 3, 16);
    QLGIPHSLOption o{};
    // The record is linked by address, so the later assignment to o changes what the next
    // initialise reads without touching gip.
    gip.optionType = kQLGIPHSL;
    gip.options = &o;
    void* work = reinterpret_cast<void*>(1);
    EXPECT_EQ(pHSL_Initialzie(&work, entry.get(), &gip), 0);
    EXPECT_EQ(work, nullptr) << "all four 0: no stage";
    EXPECT_TRUE(calls("HSL").empty());

    o = {100, -50, 0, 0};
    // 48 is 0x30, hence 0x0A000030 from the first initialise. The script is used up by that call,
    // so the same initialise succeeds right after it.
    script("HSL", 3, 48);
    EXPECT_EQ(pHSL_Initialzie(&work, entry.get(), &gip), 0x0A000030);
    EXPECT_EQ(work, nullptr);
    ASSERT_EQ(pHSL_Initialzie(&work, entry.get(), &gip), 0);
    // With +100 on red and -50 on green, 1000 becomes 1100 and 950. The second pixel checks the
    // limits: 65500 + 100 stops at 65535 and 10 - 50 stops at 0 instead of wrapping round.
    std::uint16_t px[6] = {1000, 1000, 1000, 65500, 10, 7};
    EXPECT_EQ(pHSL_Set_and_Get_line(work, reinterpret_cast<std::uint8_t*>(px)), 1);
    EXPECT_EQ(px[0], 1100);
    EXPECT_EQ(px[1], 950);
    EXPECT_EQ(px[3], 65535);
    EXPECT_EQ(px[4], 0);
    const auto s = as<ColorBalanceSetting>(calls("HSL").back().records[0]);
    EXPECT_EQ(s.cyanRed, 100);
    EXPECT_EQ(s.magentaGreen, -50);
    EXPECT_EQ(s.pixelsPerLine, 2);
    EXPECT_EQ(s.lineCount, 1);
    EXPECT_EQ(s.bytesPerLine, 12);
    EXPECT_EQ(s.pixelFormat, 4);
    script("HSL", 5, 16);
    EXPECT_EQ(pHSL_Set_and_Get_line(work, reinterpret_cast<std::uint8_t*>(px)), 0x0A000010);
    pHSL_Terminate(&work);
    EXPECT_EQ(work, nullptr);
    pHSL_Terminate(&work);
    // Two initialises, one of them failed, two lines, one of them failed, and a single terminate.
    // So neither the failed initialise nor the second pHSL_Terminate calls operation 4, and the
    // all-zero settings left no trace.
    EXPECT_EQ(ops("HSL"), (std::vector<int>{3, 3, 5, 5, 4}));
}

TEST_F(ToneAdapters, FadingCorrectionDocumentTypeAndOrder) {
    struct Row {
        std::int32_t source, type, reaches;
        std::uint16_t film, source35;
    };
    // For the sources with film set to 1, a document type whose leading hex digit is 1 or 2 is
    // raised to 3, as 0x1200 to 0x3200; 0x3105 and 0x4105 pass unchanged. For sources 0 and 2 the
    // type is left alone. Only sources 3 and 5 set source35.
    const Row rows[] = {{3, 0x2105, 0x3105, 1, 1}, {0, 0x2105, 0x2105, 0, 0}, {7, 0x1200, 0x3200, 1, 0},
                        {4, 0x3105, 0x3105, 1, 0}, {5, 0x4105, 0x4105, 1, 1}, {2, 0x1200, 0x1200, 0, 0}};
    auto entry = fake_filters::load("RSTCOL");
    std::vector<std::uint8_t> ref(8 * 3);
    for (const Row& row : rows) {
        clearCalls();
        QLGIP_struct gip = descriptor(4, 3, 3, 8, row.source);
        gip.DocumentType = row.type;
        gip.level = 1;
        // The reference picture is 8 pixels wide and 1 high at 75 by 75, with lines of 8 * 3 = 24
        // bytes, which is the size of ref.
        QLGIPFadingOption o{8, 1, 75, 75, 24, ref.data()};
        gip.optionType = kQLGIPFading;
        gip.options = &o;
        void* work = nullptr;
        ASSERT_EQ(GercC_Init(&work, entry.get(), &gip), 0);
        const auto c = calls("RSTCOL");
        // Order matters here: operation 5 comes before the initialise, operation 3. Lines go
        // through operation 4 in this plug-in, so the numbers do not mean the same as for AUSM.
        ASSERT_EQ(ops("RSTCOL"), (std::vector<int>{5, 3}));
        // The record of the first call is six 32-bit values of 1, low byte first.
        EXPECT_EQ(c[0].records[0],
                  std::vector<std::uint8_t>({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
        const auto options = as<GercCOptions>(c[1].records[1]);
        EXPECT_EQ(options.documentType, row.reaches) << std::hex << row.type << " from " << row.source;
        EXPECT_EQ(options.film, row.film);
        EXPECT_EQ(options.source35, row.source35);
        const auto r = as<GercCReference>(c[1].records[2]);
        EXPECT_EQ(r.width, 8);
        EXPECT_EQ(r.lineBytes, 24);
        EXPECT_EQ(c[1].ints[1], 1) << "level";
        GercC_Terminate(&work);
    }
    QLGIP_struct gip = descriptor(4, 3, 3, 8);
    QLGIPFadingOption o{8, 1, 75, 75, 24, ref.data()};
    gip.optionType = kQLGIPFading;
    gip.options = &o;
    void* work = nullptr;
    script("RSTCOL", 3, 7);
    EXPECT_EQ(GercC_Init(&work, entry.get(), &gip), 0x07000007);
    EXPECT_EQ(work, nullptr);
    ASSERT_EQ(GercC_Init(&work, entry.get(), &gip), 0);
    // 4 pixels of 3 samples, converted in place: 0x0F comes back as 0xF0 in the same buffer.
    std::vector<std::uint8_t> line(12, 0x0F);
    EXPECT_EQ(GercC_Set_and_Get_line(work, line.data()), 1);
    EXPECT_EQ(line[11], 0xF0);
    script("RSTCOL", 4, 3);
    EXPECT_EQ(GercC_Set_and_Get_line(work, line.data()), 0x07000003);
    GercC_Terminate(&work);
}

class Backlight : public ToneAdapters {
protected:
    sm_testing::TempFolder tmp;
    std::string bitmapFile = tmp / "divur-bitmap";
    std::string tiffBase = tmp / "divur";
    // Holds bare pointers into bitmapFile and tiffBase, so it must be declared after them, since
    // members are initialised in that order, and neither string may change while a test runs.
    QLGIPBacklightOption option{bitmapFile.c_str(), tiffBase.c_str()};

    // The descriptor is returned by value but its options pointer refers to the fixture's own
    // record, which stays valid for the whole test. The image is 3 x 2 pixels of 3 bytes, so lines
    // are 9 bytes.
    QLGIP_struct gip(std::int32_t actionMode) {
        QLGIP_struct g = descriptor(3, 2, 3, 8, 4);
        g.ActionMode = actionMode;
        g.level = 1;
        g.optionType = kQLGIPBacklight;
        g.options = &option;
        return g;
    }
    std::int32_t run(std::int32_t actionMode, const Lines& in, Lines* out) {
        auto entry = fake_filters::load("DIVUR");
        QLGIP_struct g = gip(actionMode);
        void* work = nullptr;
        // A failed initialise leaves no stage, so returning without a terminate leaks nothing.
        // After a success the terminate runs whatever the pump answered.
        if (const std::int32_t r = divur_initialize(&work, entry.get(), &g); r != 0) return r;
        const std::int32_t r = pumpFedPair(work, divur_set_line, divur_get_line, in, out);
        divur_terminate(&work);
        return r;
    }
};

TEST_F(Backlight, InMemoryAndThroughTheTiff) {
    const Lines in = countingLines(2, 9);
    // Action mode 0 keeps the image in memory; mode 2 sends it through a TIFF file.
    for (std::int32_t mode : {0, 2}) {
        SCOPED_TRACE(mode);
        clearCalls();
        // DIVUR takes 26 for success, though the same number is an error for AUSM. The script has
        // to be renewed for each pass because one call uses it up.
        script("DIVUR", 5, 26);  // also success
        Lines out;
        ASSERT_EQ(run(mode, in, &out), 0);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0], inverted(in[0]));
        EXPECT_EQ(out[1], inverted(in[1]));
        EXPECT_EQ(ops("DIVUR"), (std::vector<int>{3, 4, 5, 6}));
        const auto c = calls("DIVUR");
        EXPECT_EQ(c[1].ints[0], 0) << "source kind of source 4";
        EXPECT_EQ(c[1].ints[1], 1) << "level";
        const auto d = as<DIVURImageDescription>(c[1].records[1]);
        EXPECT_EQ(d.width, 3);
        EXPECT_EQ(d.height, 2);
        // The storage value and the source offset change together: 0 and 0 in memory, 101 and 256
        // for the file, where the pixels begin 256 bytes in.
        EXPECT_EQ(d.storage, mode == 2 ? 101 : 0);
        EXPECT_EQ(d.colour, 0);
        EXPECT_EQ(d.bits, 8);
        EXPECT_EQ(c[2].ints[3], 500) << "progress interval";
        EXPECT_EQ(c[2].ints[5], 1) << "source and destination records";
        const auto s = as<DIVURSource>(c[2].records[1]);
        EXPECT_EQ(s.offset, mode == 2 ? 256u : 0u);
        if (mode == 2) {
            EXPECT_EQ(str(c[2].records[3]), tiffBase + ".tif");
        }
        EXPECT_FALSE(std::ifstream(tiffBase + ".tif").good()) << "the TIFF is removed";
    }
}

TEST_F(Backlight, FailureComposesAndRemovesTheTiff) {
    script("DIVUR", 5, 5);
    Lines out;
    // Mode 2 is used because it writes a file, so the test can see that a failing correction still
    // removes it.
    EXPECT_EQ(run(2, countingLines(2, 9), &out), 0x0E000005);
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(std::ifstream(tiffBase + ".tif").good());
    EXPECT_EQ(ops("DIVUR").back(), 6) << "the plug-in's terminate always follows";
}

// ---- KTFSHLIB ----

class ColourTable : public ToneAdapters {
protected:
    sm_testing::TempFolder tmp;

    // A table file: `entries` (id, grid, offset) in a directory that claims `count` entries, cut to
    // `size` bytes (0: the whole file). Every lattice starts with the value 0x1234.
    std::string file(std::int32_t count, std::vector<std::array<std::uint32_t, 3>> entries, std::size_t size = 0) {
        // Layout: a 24-byte header with the entry count at byte 20, then 24 bytes an entry with
        // the id at 0, the grid at 2 and the lattice offset at 20. The count is written as given,
        // so it may claim more entries than exist.
        std::vector<std::uint8_t> bytes(24 + 24 * entries.size());
        std::memcpy(&bytes[20], &count, 4);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto id = static_cast<std::uint16_t>(entries[i][0]), grid = static_cast<std::uint16_t>(entries[i][1]);
            std::memcpy(&bytes[24 + 24 * i], &id, 2);
            std::memcpy(&bytes[24 + 24 * i + 2], &grid, 2);
            std::memcpy(&bytes[24 + 24 * i + 20], &entries[i][2], 4);
            // A lattice has grid * grid * grid points of three 16-bit values: 48 bytes for grid 2
            // and 162 for grid 3.
            const std::size_t end = entries[i][2] + std::size_t{grid} * grid * grid * 6;
            // The limit of 1000 keeps an out-of-range offset from growing the file: 0xFFFFFFF0
            // would otherwise ask for about 4 GB.
            if (end > bytes.size() && entries[i][2] < 1000) bytes.resize(end);
            if (entries[i][2] + 2 <= bytes.size()) {
                const std::uint16_t mark = 0x1234;
                std::memcpy(&bytes[entries[i][2]], &mark, 2);
            }
        }
        // Cutting comes last, so the header and entries still describe the full layout that the
        // shortened file no longer holds.
        if (size) bytes.resize(size);
        // The serial number gives each file its own name; one test builds several before it reads
        // the first.
        const std::string path = tmp / ("ktf" + std::to_string(serial++));
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    int serial = 0;
};

TEST_F(ColourTable, DirectoryLookUpAndConversion) {
    // Two entries end the directory at 24 + 48 = 72, where the first lattice starts. Its 48 bytes
    // put the second one at 120.
    auto entry = fake_filters::load("KTFSHLIB", file(2, {{0x8001, 2, 72}, {0x2001, 3, 120}}));
    ASSERT_EQ(startKTFSHLIB(entry.get()), 0);
    void* work = reinterpret_cast<void*>(1);
    EXPECT_EQ(ktfshlib_initialize(&work, entry.get(), 0, 0x4001, 2, 1, 16, 3, 3), 0x500A0000);
    EXPECT_EQ(work, nullptr);
    EXPECT_TRUE(calls("KTFSHLIB").empty()) << "refused before the plug-in is called";

    ASSERT_EQ(ktfshlib_initialize(&work, entry.get(), 0, 0x2001, 2, 1, 16, 3, 3), 0);
    auto c = calls("KTFSHLIB");
    ASSERT_EQ(c.size(), 1u);
    // Six 16-bit values, low byte first: the type 0xF101, 16 bits, 3 channels and then the grid of
    // 3 for each axis, taken from the entry of table 0x2001.
    EXPECT_EQ(c[0].records[0], std::vector<std::uint8_t>({0x01, 0xF1, 16, 0, 3, 0, 3, 0, 3, 0, 3, 0}));
    std::uint16_t px[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(ktfshlib_set_and_get_line(work, reinterpret_cast<std::uint8_t*>(px)), 1);
    // The fake swaps the first and third value of a pixel, which proves that the line went through
    // it.
    EXPECT_EQ(std::vector<std::uint16_t>(px, px + 6), (std::vector<std::uint16_t>{3, 2, 1, 6, 5, 4}));
    c = calls("KTFSHLIB");
    EXPECT_EQ(c[1].ints, (std::vector<std::int64_t>{2, 3, 3, 0x1234, 1})) << "in place, strides 3, the lattice";
    script("KTFSHLIB", 5, -1);
    // This adapter passes the plug-in's result through as it is, without adding the module number.
    EXPECT_EQ(ktfshlib_set_and_get_line(work, reinterpret_cast<std::uint8_t*>(px)), -1);
    ktfshlib_terminate(&work);
    EXPECT_EQ(work, nullptr);

    // Gray: spread to RGB, converted, the first channel packed back.
    ASSERT_EQ(ktfshlib_initialize(&work, entry.get(), 0, 0x8001, 3, 1, 8, 1, 1), 0);
    std::uint8_t gray[3] = {10, 20, 30};
    EXPECT_EQ(ktfshlib_set_and_get_line(work, gray), 1);
    // Swapping channels changes nothing when all three carry the same gray value, so the numbers
    // show only that spreading and packing lose nothing. The check on the recorded call shows
    // where the conversion took place.
    EXPECT_EQ(gray[0], 10);
    EXPECT_EQ(gray[2], 30);
    EXPECT_EQ(calls("KTFSHLIB").back().ints[4], 1) << "converted in the RGB buffer, not in the gray line";
    script("KTFSHLIB", 3, -2);
    // A second slot, so that the failed initialise does not overwrite the stage still open in
    // work.
    void* other = nullptr;
    EXPECT_EQ(ktfshlib_initialize(&other, entry.get(), 0, 0x8001, 3, 1, 8, 1, 1), -2);
    EXPECT_EQ(other, nullptr);
    ktfshlib_terminate(&work);
}

TEST_F(ColourTable, EightBitLinesConvertToBytes) {
    // Three bytes a pixel leave no room for 16-bit output: 8-bit lines ask for the 8-bit type.
    auto entry = fake_filters::load("KTFSHLIB", file(1, {{0x8001, 2, 48}}));
    ASSERT_EQ(startKTFSHLIB(entry.get()), 0);
    void* work = nullptr;
    ASSERT_EQ(ktfshlib_initialize(&work, entry.get(), 0, 0x8001, 2, 1, 8, 3, 3), 0);
    const auto c = calls("KTFSHLIB");
    ASSERT_EQ(c.size(), 1u);
    // Compared with the 16-bit case the type ends in 00, the depth is 8 and the grid is 2.
    EXPECT_EQ(c[0].records[0], std::vector<std::uint8_t>({0x00, 0xF1, 8, 0, 3, 0, 2, 0, 2, 0, 2, 0}));
    ktfshlib_terminate(&work);
}

TEST_F(ColourTable, DamagedDirectoriesAndStart) {
    struct Row {
        const char* what;
        std::string path;
    };
    // Table 0x2001 is unusable in each row. The first file ends at 58 bytes, 10 into the second
    // entry; the next has 100 of the 162 bytes of a grid of 3; the last stops 6 bytes into its
    // only entry. With the offset 0xFFFFFFF0, adding 48 in 32 bits would wrap to 32 and look in
    // range.
    const Row rows[] = {
        {"a directory cut inside its entries", file(2, {{0x8001, 2, 500}, {0x2001, 2, 600}}, 24 + 24 + 10)},
        {"a table cut short", file(1, {{0x2001, 3, 48}}, 48 + 100)},
        {"an offset out of range", file(1, {{0x2001, 2, 0xFFFFFFF0u}})},
        {"a file shorter than its directory", file(1, {{0x2001, 2, 48}}, 30)},
    };
    for (const Row& row : rows) {
        auto entry = fake_filters::load("KTFSHLIB", row.path);
        // Start only loads the file and accepts damaged content. The damage is found when
        // initialise looks up the table, and it gives the same code as an unknown id.
        ASSERT_EQ(startKTFSHLIB(entry.get()), 0) << row.what;
        void* work = nullptr;
        EXPECT_EQ(ktfshlib_initialize(&work, entry.get(), 0, 0x2001, 2, 1, 16, 3, 3), 0x500A0000) << row.what;
        EXPECT_EQ(work, nullptr);
    }
    EXPECT_TRUE(calls("KTFSHLIB").empty());
    auto missing = fake_filters::load("KTFSHLIB", tmp / "absent");
    EXPECT_EQ(startKTFSHLIB(missing.get()), 0x0400FFFF);
    // A failed start must not replace the parameter, so the path is still there to read.
    EXPECT_EQ(std::string(missing->Parameter), tmp / "absent") << "the entry keeps its path";
}

// ---- AG ----

TEST_F(ToneAdapters, AutomaticGamma) {
    sm_testing::TempFolder tmp;
    const std::string param = tmp / "ag.dat";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // anything loads it.
    std::ofstream(param) << "AGPARAMS";
    auto bitmap = memoryBitmap(4, 4, 3, 16, 300, 300);
    std::vector<std::uint8_t> info(64, 0x44);

    // Version 2: the path text; version 3: the loaded bytes; version 1: nothing.
    for (std::size_t v : {1u, 0u, 2u}) {
        clearCalls();
        auto entry = fake_filters::load("AG", param, v);
        // v goes to load as its third argument, paired with the version: 1 with version 2, 0 with
        // version 3 and 2 with version 1.
        const std::int32_t version = v == 0 ? 3 : v == 1 ? 2 : 1;
        ASSERT_EQ(startAG(entry.get(), version), 0) << version;
        if (version == 1) {
            EXPECT_TRUE(calls("AG").empty());
        } else {
            ASSERT_EQ(calls("AG").size(), 1u);
            // The record holds 8 characters, so version 2 is compared with the first 8 of the
            // path, and the file's content is 8 letters long to match.
            EXPECT_EQ(str(calls("AG")[0].records[0]), version == 2 ? param.substr(0, 8) : "AGPARAMS");
        }
    }
    auto entry = fake_filters::load("AG", param, 1);
    script("AG", 4, 0x20007);
    EXPECT_EQ(startAG(entry.get(), 2), 0x0C000007);

    // Mode 7 (versions 2 and 3): operation 6, then 7 with the half that `keep` picks.
    clearCalls();
    void* work = nullptr;
    ASSERT_EQ(aggammma_initialize(&work, entry.get(), 4, 4, 3, 2), 0);
    SmBlock planes;
    EXPECT_EQ(agGetGammaLLD(work, &planes), 0x0C080000) << "no table yet";
    // The size is checked before the plug-in is called, so 43 bytes leave no recorded call and no
    // table.
    EXPECT_EQ(agCreateGamma(work, 1, bitmap.get(), 1, 1, 2, 2, 9, 1, 1, info.data(), 43), 0x0C060000)
        << "automatic-gamma data shorter than 44 bytes";
    EXPECT_TRUE(calls("AG").empty());
    ASSERT_EQ(agCreateGamma(work, 1, bitmap.get(), 1, 2, 3, 2, 9, 1, 0, info.data(), 44), 0);
    EXPECT_EQ(ops("AG"), (std::vector<int>{6, 7}));
    auto c = calls("AG");
    const auto region = as<AGRegion16>(c[0].records[0]);
    EXPECT_EQ(region.width, 3);
    EXPECT_EQ(region.bitsPerPixel, 48);
    // The line length belongs to the whole bitmap, 4 pixels * 6 bytes = 24, and not to the region,
    // which would be 18. The region is reached by stepping over full bitmap lines.
    EXPECT_EQ(region.lineBytes, 24);
    EXPECT_EQ(region.x, 1);
    EXPECT_EQ(region.y, 2);
    EXPECT_EQ(c[0].ints, (std::vector<std::int64_t>{1, 0, 9, 128}));
    EXPECT_EQ(c[1].ints, (std::vector<std::int64_t>{0xB2, 1})) << "keep 1: the second half";
    EXPECT_EQ(std::vector<std::uint8_t>(agGetAGInfo(work), agGetAGInfo(work) + 44),
              std::vector<std::uint8_t>(44, 0x44));
    std::uint16_t px[12] = {0, 10, 65535};  // a line of the stage's 4 pixels
    EXPECT_EQ(aggamma_set_and_get_line(work, reinterpret_cast<std::uint8_t*>(px)), 1);
    // The fake's table has a different curve for each channel: red is inverted, green halved and
    // blue left as it is. So 0, 10, 65535 gives 65535, 5, 65535, and a mix-up of the planes would
    // show.
    EXPECT_EQ(px[0], 65535);
    EXPECT_EQ(px[1], 5);
    EXPECT_EQ(px[2], 65535);
    ASSERT_EQ(agGetGammaLLD(work, &planes), 0);
    // The planes follow one another with 65536 entries each, so green value 10 is at 65536 + 10.
    const auto* p = reinterpret_cast<const std::uint16_t*>(planes.get());
    EXPECT_EQ(p[1], 65534);
    EXPECT_EQ(p[65536 + 10], 5);
    EXPECT_EQ(p[2 * 65536 + 7], 7);
    script("AG", 6, 0x10003);
    EXPECT_EQ(agCreateGamma(work, 0, bitmap.get(), 0, 0, 4, 4, 9, 0, 0, info.data(), 44), 0x0C000003);
    aggamma_terminate(&work);
    EXPECT_EQ(work, nullptr);

    // Mode 6 (version 1): operation 3; keep 1 discards the new table.
    clearCalls();
    ASSERT_EQ(aggammma_initialize(&work, entry.get(), 4, 4, 1, 1), 0);
    ASSERT_EQ(agCreateGamma(work, 1, bitmap.get(), 0, 0, 4, 4, 9, 1, 1, info.data(), 44), 0);
    c = calls("AG");
    ASSERT_EQ(ops("AG"), (std::vector<int>{3}));
    const auto r36 = as<AGRegion36>(c[0].records[0]);
    EXPECT_EQ(r36.one, 1);
    EXPECT_EQ(r36.film, 1);
    EXPECT_EQ(r36.lineBytes, 24u);
    EXPECT_EQ(c[0].ints, (std::vector<std::int64_t>{0, 1, 9}));
    std::uint16_t g[4] = {100};
    aggamma_set_and_get_line(work, reinterpret_cast<std::uint8_t*>(g));
    // In this mode keep 1 still calls the plug-in but leaves the lines as they were. With keep 0
    // the new table is used, and 100 becomes 65535 - 100 = 65435.
    EXPECT_EQ(g[0], 100) << "kept the former table";
    ASSERT_EQ(agCreateGamma(work, 0, bitmap.get(), 0, 0, 4, 4, 9, 1, 1, info.data(), 44), 0);
    aggamma_set_and_get_line(work, reinterpret_cast<std::uint8_t*>(g));
    EXPECT_EQ(g[0], 65435);
    aggamma_terminate(&work);
}

// Without the plug-in a negative still gets its stage: each channel of the measured frame is
// turned over between its own clearest and densest samples (the orange mask goes with it), and
// the rest of the store around the frame does not count.
TEST_F(ToneAdapters, ANegativeIsTurnedOverOnItsOwnFrame) {
    // A 3 x 1 frame at (1, 1) of an 8-bit store; around it the holder, black and white.
    auto bitmap = memoryBitmap(5, 3, 3, 8, 300, 300);
    std::uint8_t* b = bitmap->GetBitmapPointer();
    // The surround holds both extremes, 0 and 255, in all channels. If one of these pixels were
    // measured, the ranges would widen and the limits below would fail.
    for (std::int32_t y = 0; y < 3; ++y)
        for (std::int32_t x = 0; x < 5; ++x)
            for (int c = 0; c < 3; ++c)
                b[y * bitmap->lineBytes + std::size_t(x) * 3 + std::size_t(c)] = (x + y) % 2 ? 255 : 0;
    // Mask-coloured film: dense (dark) and clear (bright) parts with red above blue.
    const std::uint8_t frame[3][3] = {{220, 150, 100}, {120, 90, 60}, {20, 30, 10}};
    // Puts the three frame pixels in row 1, columns 1 to 3, the region passed to
    // agNegativeInitialize.
    for (int x = 0; x < 3; ++x) std::memcpy(b + bitmap->lineBytes + std::size_t(x + 1) * 3, frame[x], 3);
    void* work = nullptr;
    ASSERT_EQ(agNegativeInitialize(&work, 3, 3, bitmap.get(), 1, 1, 3, 1), 0);
    ASSERT_NE(work, nullptr);
    std::uint16_t line[9];
    // The stage works on 16-bit lines although the bitmap has 8 bits; times 257 maps 255 to 65535
    // exactly.
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 3; ++c) line[3 * x + c] = static_cast<std::uint16_t>(frame[x][c] * 257);
    EXPECT_EQ(aggamma_set_and_get_line(work, reinterpret_cast<std::uint8_t*>(line)), 1);
    // Pixel 0 has the highest sample of each channel and pixel 2 the lowest. Blue runs only from
    // 10 to 100, so reaching both ends there needs a range of its own; one shared range of 10 to
    // 220 would leave it far from black.
    for (int c = 0; c < 3; ++c) {
        EXPECT_LT(line[c], 1000) << "the clearest film is the darkest print, channel " << c;
        EXPECT_GT(line[6 + c], 64535) << "the densest film is the brightest print, channel " << c;
        EXPECT_GT(line[3 + c], line[c]);
        EXPECT_LT(line[3 + c], line[6 + c]);
    }
    aggamma_terminate(&work);
    // Nothing to measure: no stage.
    EXPECT_EQ(agNegativeInitialize(&work, 3, 3, nullptr, 0, 0, 3, 1), 0);
    // The result is 0 here as well, so the null slot is the only sign that there is no stage.
    EXPECT_EQ(work, nullptr);
}

// ---- the start steps of ScanInterface_5 ----

TEST_F(ToneAdapters, StartStepsLoadTheirFilesAndFailWithoutThem) {
    sm_testing::TempFolder tmp;
    const std::string present = tmp / "racs.dat";
    // startRACS takes a container whose size field (byte 12) gives its length.
    const char racs[16] = {'R', 'A', 'C', 'S', 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0};
    // Writes exactly the 16 bytes that the size field states, zeros included.
    std::ofstream(present, std::ios::binary).write(racs, 16);
    ScanInterface_5 m;
    m.spam = std::make_unique<SPAM>();
    m.spam->RACS = fake_filters::load("RACS", present);
    m.spam->KTFSHLIB = fake_filters::load("KTFSHLIB", tmp / "absent.dat");
    m.spam->FILTER = fake_filters::load("FILTER", std::string(SM_ADAPTER_TESTDATA) + "/filter-7x7.plist");
    m.spam->AG = fake_filters::load("AG", tmp / "absent.dat", 0);
    EXPECT_EQ(m.startRACS(), 0);
    EXPECT_EQ(std::memcmp(m.spam->RACS->Parameter, "RACS", 4), 0) << "the buffer replaces the path";
    EXPECT_NE(m.startKTFSHLIB(), 0);
    EXPECT_EQ(m.GetFilterParameters(m.spam->FILTER.get()), 0);
    EXPECT_EQ(m.FilterNum, 3);
    // Version 3 is the one that loads the parameter file first, so a missing file makes it fail
    // before the plug-in gets anything.
    EXPECT_NE(m.startAG(3), 0);
    m.spam->RACS = fake_filters::load("RACS", tmp / "absent.dat");
    EXPECT_NE(m.startRACS(), 0);
    m.spam.reset();
}
