// The line pump's program editing (for each stage table) and the pump over bitmaps in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "scan_module/chain/stage_filters.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"

namespace {

// Values for SCANFLOW, each of which selects a stage table. The program-editing tests loop over
// the four and expect the same list from each, so a change made in just one table shows up, with
// SCOPED_TRACE naming the flow.
constexpr std::int32_t kFlows[] = {2007, 2008, 2010, 2011};
// Line size handed to the stage initialisers. The editing tests never move a line, so the size has
// no influence on the codes they compare.
constexpr std::int32_t kW = 8, kH = 4;

// Any non-null record for a plug-in slot: the adapters' table is empty, so nothing ends it.
int gPluginRecord = 0;
void* const kPlugin = &gPluginRecord;

// Three tables stand one after another in the block, and the remainder restarts the count for
// each: entry v of a table holds 65535 - v, so entry 0 is 65535 and entry 200 is 65335. Inverting
// makes a lost or doubled tone step visible, which an identity table would hide.
SmBlock InvertedTone16() {
    SmBlock block = SmAllocate(kTone16BlockBytes);
    auto* t = reinterpret_cast<std::uint16_t*>(block.get());
    for (std::int32_t i = 0; i < 3 * kToneEntries; ++i) t[i] = static_cast<std::uint16_t>(65535 - i % kToneEntries);
    return block;
}

// Holds a module with no device behind it. A test switches on stages by filling their work
// pointers, then either inspects the edited program through edit() or runs the pump with ScanAndGo
// over bitmaps.
class PumpProgram : public ::testing::Test {
public:
    void SetUp() override { fresh(2007); }
    void TearDown() override { module->Terminate(); }
    // Replaces the module, ending the old one first, because editing and pumping both change the
    // stage works (fusing ends some, the pump ends the chain). A case that reused a module would
    // start from what the previous one left. The emptied adapter table means a test must set the
    // entry points of each plug-in stage it wants to run.
    void fresh(std::int32_t flow) {
        if (module) module->Terminate();
        module = std::make_unique<ScanInterface_5>();
        module->Initialize(nullptr);
        module->spam = std::make_unique<SPAM>();
        module->spam->SCANFLOW = flow;
        module->stage_adapters = SMStageAdapters{};
        module->ActionMode = kSMActionScan;
    }
    // What is left of an edited program: codes[i] and pulls[i] belong to the same stage. A pull of
    // 0 marks an entry that fetches nothing from further back; otherwise it is a distance of 4 per
    // entry, so 8 leads two entries back.
    struct Edited {
        std::int32_t result;
        std::vector<std::int32_t> codes, pulls;
    };
    // Edits a program on the stack without running it. fromBitmap picks the bitmap source over the
    // device, progress the kind of progress entries, and mode 1 the ring as sink in place of the
    // bitmap.
    Edited edit(bool fromBitmap = false, bool onePass = false, std::int32_t progress = 1, std::int32_t mode = 0) {
        SMStageEntry program[kSMStageListEntries];
        Edited e;
        e.result = module->EditScanAndGoProgram(program, fromBitmap, onePass, progress, mode);
        for (const SMStageEntry& s : program) {
            // Empty entries are dropped wherever they stand, so the tests compare the order of the
            // stages and not their slots in the list.
            if (s.code == 0) continue;
            e.codes.push_back(s.code);
            e.pulls.push_back(s.pull);
        }
        return e;
    }
    // These helpers use ASSERT_EQ, which leaves just the helper on failure; the calling test goes
    // on and reports the wrong codes as well.
    void tone16() { ASSERT_EQ(tone_16_initialize(module->tone_16_work, InvertedTone16(), kW, kH, 3, 3), 0); }
    void userTone() { ASSERT_EQ(user_gamma_initialize(module->user_gamma_work, InvertedTone16(), kW, kH, 3, 3), 0); }
    void degamma(double g) { ASSERT_EQ(degamma_initialize(module->degamma_work, kW, kH, 3, g), 0); }
    void conv16to8() { ASSERT_EQ(conv16to8_initialize(module->conv16to8_work, kW, kH, 3), 0); }
    std::unique_ptr<ScanInterface_5> module;
};

using Codes = std::vector<std::int32_t>;

// The smallest programs. From the device, the sink's pull is 8, since it must reach over the
// progress entry to the source. From a bitmap with no progress entry the source is its direct
// neighbour, and the pull is 4.
TEST_F(PumpProgram, WithoutStagesOnlySourceProgressAndSinkRemain) {
    for (std::int32_t flow : kFlows) {
        SCOPED_TRACE(flow);
        fresh(flow);
        Edited e = edit();
        EXPECT_EQ(e.result, 0);
        EXPECT_EQ(e.codes, (Codes{kStageDeviceRead, kStageLineProgress, kStageWriteBitmap}));
        EXPECT_EQ(e.pulls, (Codes{4, 0, 8}));
        e = edit(true, false, 0, 1);
        EXPECT_EQ(e.codes, (Codes{kStageBitmapRead, kStageWriteRing}));
        EXPECT_EQ(e.pulls, (Codes{4, 4}));
    }
}

// The index in this list is the progress kind. Kind 0 adds nothing, 2 puts film progress before
// line progress, 3 puts the live preview after it, and 1, 4 and 5 give the same program.
TEST_F(PumpProgram, ProgressEntriesByKind) {
    const Codes expected[] = {
        {kStageDeviceRead, kStageWriteBitmap},
        {kStageDeviceRead, kStageLineProgress, kStageWriteBitmap},
        {kStageDeviceRead, kStageFilmProgress, kStageLineProgress, kStageWriteBitmap},
        {kStageDeviceRead, kStageLineProgress, kStageLivePreview, kStageWriteBitmap},
        {kStageDeviceRead, kStageLineProgress, kStageWriteBitmap},
        {kStageDeviceRead, kStageLineProgress, kStageWriteBitmap},
    };
    for (std::int32_t flow : kFlows) {
        fresh(flow);
        for (std::int32_t kind = 0; kind <= 5; ++kind) {
            SCOPED_TRACE(testing::Message() << flow << " kind " << kind);
            EXPECT_EQ(edit(false, false, kind).codes, expected[kind]);
        }
    }
}

// Checks both the fused code and the content of the fused table, since a program with the right
// codes could still carry a wrongly composed tone.
TEST_F(PumpProgram, DegammaToneAnd16To8BecomeOneEightBitTone) {
    for (std::int32_t flow : kFlows) {
        SCOPED_TRACE(flow);
        fresh(flow);
        degamma(2.2);
        tone16();
        conv16to8();
        // The expected value has to be worked out before edit(), which ends the works that own
        // these tables; afterwards the pointer would be dangling.
        const std::uint16_t* inverted = module->tone_16_work->red;
        const std::uint16_t wide = reinterpret_cast<const std::uint16_t*>(module->degamma_work->table.get())[200];
        // The three steps by hand for input 200: degamma widens it to 16 bits, the tone inverts
        // it, and the high byte is kept. Had degamma given 40000, the tone would give 25535 and
        // the result would be 99.
        const std::uint8_t expected = static_cast<std::uint8_t>(inverted[wide] >> 8);
        Edited e = edit(false, false, 0);
        EXPECT_EQ(e.codes, (Codes{kStageDeviceRead, kStageTone8, kStageWriteBitmap}));
        EXPECT_EQ(e.pulls, (Codes{4, 0, 8}));
        EXPECT_FALSE(module->tone_16_work || module->degamma_work || module->conv16to8_work)
            << "the fused stages are ended";
        ASSERT_TRUE(module->tone_8_work);
        EXPECT_EQ(module->tone_8_work->red[200], expected);

        // A 16-bit gamma between degamma and tone keeps them apart; tone and 16-to-8 still fuse.
        fresh(flow);
        degamma(2.2);
        ASSERT_EQ(gamma_16_initialize(module->gamma_16_work, kW, kH, 3, 1.8), 0);
        tone16();
        conv16to8();
        e = edit(false, false, 0);
        EXPECT_EQ(e.codes, (Codes{kStageDeviceRead, kStageDegamma, kStageGamma16, kStageTone16To8, kStageWriteBitmap}));
        EXPECT_FALSE(module->tone_8_work);
        EXPECT_TRUE(module->degamma_work);
    }
}

// Each case runs its stage set-up on a freshly made module, which is why it is stored as a
// function and not as ready works: the works belong to the module and are gone with it.
TEST_F(PumpProgram, OtherFusions) {
    struct Case {
        const char* name;
        std::function<void(PumpProgram&)> stages;
        Codes codes;
    };
    const Case cases[] = {
        {"tone and user tone, then 16-to-8",
         [](PumpProgram& t) { t.tone16(), t.userTone(), t.conv16to8(); },
         {kStageDeviceRead, kStageTone16To8, kStageWriteBitmap}},
        {"user tone and 16-to-8",
         [](PumpProgram& t) { t.userTone(), t.conv16to8(); },
         {kStageDeviceRead, kStageUserTone16To8, kStageWriteBitmap}},
        {"gray: degamma without table, colour to gray, tone, 16-to-8",
         [](PumpProgram& t) {
             // With this gamma the degamma step does not stop the rest from fusing: degamma, gray
             // conversion, tone and 16-to-8 end up as the single gray tone entry.
             t.degamma(1.0);
             ASSERT_EQ(rgbToGray_initialize(t.module->rgbToGray_work, 0, kW, kH, 16, 1), 0);
             t.tone16();
             t.conv16to8();
         },
         {kStageDeviceRead, kStageTone8Gray, kStageWriteBitmap}},
        {"degamma, 16-to-8, black and white",
         [](PumpProgram& t) {
             // Here no combined tone appears at all. Both earlier stages vanish and black and
             // white follows the source directly.
             t.degamma(2.2);
             t.conv16to8();
             ASSERT_EQ(blackwhite_initialize(t.module->blackWhite_work, kW, kH, 1, 128, 1, 16), 0);
         },
         {kStageDeviceRead, kStageBlackWhite, kStageWriteBitmap}},
    };
    for (std::int32_t flow : kFlows) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << flow << " " << c.name);
            fresh(flow);
            c.stages(*this);
            EXPECT_EQ(edit(false, false, 0).codes, c.codes);
        }
    }
}

// One-pass scanning sets many works, but the program takes up only some of them. Without the
// feeder just the sensor stage stays between source and sink; with it the gamma, table, tone and
// unsharp stages stay too. The hue-and-saturation and Tiva works are set in both cases and appear
// in neither list.
TEST_F(PumpProgram, OnePassKeepsRawLinesAndTheFeederStages) {
    for (std::int32_t flow : kFlows) {
        for (std::int32_t feeder : {0, 1}) {
            SCOPED_TRACE(testing::Message() << flow << " feeder " << feeder);
            fresh(flow);
            module->FA_ADF_MODE = feeder;
            ASSERT_EQ(gamma_16_initialize(module->gamma_16_work, kW, kH, 3, 1.8), 0);
            tone16();
            conv16to8();
            module->ktfshlib_work = kPlugin;
            module->ausmWork = kPlugin;
            module->hslWork = kPlugin;
            module->TivaWork = kPlugin;
            module->smac_work = kPlugin;
            const Edited e = edit(false, true, 4);
            if (feeder) {
                EXPECT_EQ(e.codes, (Codes{kStageDeviceRead, kStageLineProgress, kStageSensorSetGet, kStageSensorGet,
                                          kStageGamma16, kStage3DTable, kStageTone16To8, kStageUnsharpSetGet,
                                          kStageUnsharpGet, kStageWriteBitmap}));
                // The 20 belongs to the unsharp get: it leads five entries back, over its own set,
                // the tone, the table and the gamma, to the sensor get. The entries in between
                // work on the line in place and hand out none of their own. The sensor get's 12
                // leads over its set and the progress entry to the source.
                EXPECT_EQ(e.pulls, (Codes{4, 0, 0, 12, 0, 0, 0, 0, 20, 4}));
            } else {
                EXPECT_EQ(e.codes, (Codes{kStageDeviceRead, kStageLineProgress, kStageSensorSetGet, kStageSensorGet,
                                          kStageWriteBitmap}));
                EXPECT_EQ(e.pulls, (Codes{4, 0, 0, 12, 4}));
            }
        }
    }
}

// The two work pointers decide the outcome together with the mode. A moved work must leave its old
// slot null, so that it has one holder; the cases that do not move are checked by their codes.
TEST_F(PumpProgram, AutomaticGammaByMode) {
    struct Case {
        const char* name;
        std::int32_t mode;
        bool fromBitmap, work, scanWork;
        Codes codes;
        bool movedIn;
    };
    const Case cases[] = {
        {"scan: the scan's work moves in",
         2,
         false,
         false,
         true,
         {kStageDeviceRead, kStageAutoGamma, kStageWriteBitmap},
         true},
        {"scan from a bitmap: the scan's work stays",
         2,
         true,
         false,
         true,
         {kStageBitmapRead, kStageWriteBitmap},
         false},
        {"scan with its own work", 2, true, true, false, {kStageBitmapRead, kStageAutoGamma, kStageWriteBitmap}, false},
        {"zoom: before the raw copy",
         1,
         false,
         false,
         true,
         {kStageDeviceRead, kStageAutoGammaZoom, kStageWriteBitmap},
         true},
        {"zoom with a work already in place", 1, false, true, true, {kStageDeviceRead, kStageWriteBitmap}, false},
    };
    for (std::int32_t flow : kFlows) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << flow << " " << c.name);
            fresh(flow);
            module->ActionMode = c.mode;
            // Just the addresses of these two matter, to tell which work ended up in the slot.
            int own = 0, scan = 0;
            module->aggamma_work = c.work ? &own : nullptr;
            module->aggamma_work_scan = c.scanWork ? &scan : nullptr;
            EXPECT_EQ(edit(c.fromBitmap, false, 0).codes, c.codes);
            if (c.movedIn) {
                EXPECT_EQ(module->aggamma_work, &scan);
                EXPECT_EQ(module->aggamma_work_scan, nullptr);
            }
            // The addresses of the locals must be out of the module before the loop body ends, or
            // the next fresh() would call Terminate with pointers to variables that no longer
            // exist.
            module->aggamma_work = module->aggamma_work_scan = nullptr;
        }
    }
}

// A set-and-get pair takes a line in at its first entry and gives one out at its second, so the
// next fetching stage must lead back to that second entry.
TEST_F(PumpProgram, BackDistancesLeadToThePreviousStageThatGivesLines) {
    for (std::int32_t flow : kFlows) {
        SCOPED_TRACE(flow);
        fresh(flow);
        module->TivaWork = kPlugin;
        module->resizeWork = kPlugin;
        module->hslWork = kPlugin;
        module->rotateWork = kPlugin;
        const Edited e = edit(true, false, 0, 1);
        EXPECT_EQ(e.codes, (Codes{kStageBitmapRead, kStageTivaSetGet, kStageTivaGet, kStageResizeSetGet,
                                  kStageResizeGet, kStageHSL, kStageRotateSetGet, kStageRotateGet, kStageWriteRing}));
        // Read by entry: Tiva's get (2) goes back 8 to the source (0), the resize get (4) back 8
        // to Tiva's get, and the rotate get (7) back 12 to the resize get, passing over hue and
        // saturation, which changes the line in place. The ring sink (8) goes back 4 to the rotate
        // get.
        EXPECT_EQ(e.pulls, (Codes{4, 0, 8, 0, 8, 0, 0, 12, 4}));
    }
}

// ---- the pump over bitmaps ----

std::shared_ptr<smBITMAP_5> Bitmap(std::int32_t w, std::int32_t h, std::int32_t samples, std::int32_t depth) {
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    auto b = std::make_shared<smBITMAP_5>();
    EXPECT_EQ(b->CreateSMBitmap(0, 1, w, h, samples, depth, 300, 300, ""), 0);
    return b;
}
void Pattern(smBITMAP_5& b) {
    // The byte is i * 7 + 3 modulo 256: byte 0 is 3, byte 36 is 255, byte 37 is 6. As 7 is odd,
    // 256 neighbouring bytes all differ, so a shifted or swapped line is noticed unless it moved
    // by a multiple of 256 bytes.
    for (std::int64_t i = 0; i < b.GetBitmapSize(); ++i) b.GetBitmapPointer()[i] = static_cast<std::uint8_t>(i * 7 + 3);
}

// A plug-in stage of the tests: a one-call stage that runs `onLine` on each line.
struct Hook {
    // The return value is the stage's answer to the pump: 1 lets the line go on, and an error code
    // ends the pump. The lambdas capture locals by reference, so the hook must outlive the
    // ScanAndGo call.
    std::function<std::int32_t(std::uint8_t*)> onLine;
    static std::int32_t line(void* work, std::uint8_t* l) { return static_cast<Hook*>(work)->onLine(l); }
};

// The two error results keep apart two shortages: a line count too small for the nine lines the
// sink needs (0x10080000), and a source bitmap with fewer rows than the count promises
// (0x10060000).
TEST_F(PumpProgram, BitmapCopyIsExactAndCountsItsLines) {
    for (std::int32_t flow : kFlows) {
        SCOPED_TRACE(flow);
        fresh(flow);
        auto from = Bitmap(37, 9, 3, 16);
        auto to = Bitmap(37, 9, 3, 16);
        Pattern(*from);
        EXPECT_EQ(module->ScanAndGo(9, from, to, static_cast<std::int32_t>(from->lineBytes), 0, 0, 0), 0);
        EXPECT_EQ(std::memcmp(from->GetBitmapPointer(), to->GetBitmapPointer(), from->GetBitmapSize()), 0);
        EXPECT_FALSE(module->ScanAndGo_program) << "the program is freed";

        // With the percentage entry and a page height of 0: no step is worked out, nothing fails.
        module->ImageYint = 0;
        EXPECT_EQ(module->ScanAndGo(9, from, Bitmap(37, 9, 3, 16), 0, 1, 0, 0), 0);

        // A chain asking for more lines than the source gives.
        EXPECT_EQ(module->ScanAndGo(4, from, Bitmap(37, 9, 3, 16), 0, 0, 0, 0), 0x10080000);
        // A source shorter than the lines asked for is a store error, not a read past its end.
        EXPECT_EQ(module->ScanAndGo(9, Bitmap(37, 5, 3, 16), Bitmap(37, 9, 3, 16), 0, 0, 0, 0), 0x10060000);
    }
}

// Checks when the preview is sent, not just how often. Forty lines give chunks of two and ten
// lines give chunks of one, the smallest there is.
TEST_F(PumpProgram, LivePreviewIntervals) {
    struct Case {
        std::int32_t lines;
        std::vector<std::int32_t> sentAt;  // livepreview_line as each line passes the stage
    };
    std::vector<std::int32_t> every2, every1;
    for (std::int32_t k = 0; k < 40; ++k) every2.push_back(k >= 3 ? (k - 1) / 2 * 2 : 0);
    for (std::int32_t k = 0; k < 10; ++k) every1.push_back(k >= 2 ? k - 1 : 0);
    const Case cases[] = {{40, every2}, {10, every1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        fresh(2011);
        module->ActionMode = kSMActionPreview;
        module->Live_ImageY = module->ImageYint = c.lines;
        module->livepreview_line = 0;
        std::vector<std::int32_t> seen;
        Hook hook{[&](std::uint8_t*) {
            seen.push_back(module->livepreview_line);
            return 1;
        }};
        // The second hue-and-saturation stage stands just before the live preview.
        module->hslWork2 = &hook;
        module->stage_adapters.pHSL_Set_and_Get_line = Hook::line;
        EXPECT_EQ(module->ScanAndGo(c.lines, Bitmap(4, c.lines, 3, 8), Bitmap(4, c.lines, 3, 8), 48, 3, 0, 0), 0);
        EXPECT_EQ(seen, c.sentAt);
        EXPECT_EQ(module->hslWork2, nullptr) << "the pump ends the chain";
    }
}

TEST_F(PumpProgram, StageAnswersAndAStageHoldingLinesBack) {
    // A two-entry stage that gives each line only after it took the next one, and the rest at the end.
    struct Delay {
        std::vector<std::vector<std::uint8_t>> held;
        std::size_t bytes = 0;
        static std::int32_t set(void* w, std::uint8_t* line) {
            auto* d = static_cast<Delay*>(w);
            d->held.emplace_back(line, line + d->bytes);
            return 1;
        }
        static std::int32_t get(void* w, std::uint8_t* line) {
            auto* d = static_cast<Delay*>(w);
            // One line always stays behind, so the first call gives nothing and the pump has to
            // fetch another line from the source before the sink gets one.
            if (d->held.size() < 2) return 0;
            std::memcpy(line, d->held.front().data(), d->bytes);
            d->held.erase(d->held.begin());
            return 1;
        }
    };
    fresh(2008);
    auto from = Bitmap(5, 6, 3, 8);
    // One row fewer than the source: six lines go in, five come out, and the sixth stays in the
    // stage. A sink of six rows would wait for a line that never comes.
    auto to = Bitmap(5, 5, 3, 8);
    Pattern(*from);
    Delay delay;
    // Both entries copy this many bytes, so it must be set before the pump starts.
    delay.bytes = from->lineBytes;
    module->moireWork = &delay;
    module->stage_adapters.moire_set_line = Delay::set;
    module->stage_adapters.moire_get_line = Delay::get;
    EXPECT_EQ(module->ScanAndGo(6, from, to, 64, 0, 0, 0), 0);
    EXPECT_EQ(std::memcmp(from->GetBitmapPointer(), to->GetBitmapPointer(), to->GetBitmapSize()), 0)
        << "every line arrives once, in order, through the back distances";

    // Any answer but 0 and 1 ends the pump with it.
    fresh(2008);
    Hook failing{[](std::uint8_t*) { return 0x12340000; }};
    module->hslWork = &failing;
    module->stage_adapters.pHSL_Set_and_Get_line = Hook::line;
    EXPECT_EQ(module->ScanAndGo(6, from, Bitmap(5, 6, 3, 8), 64, 0, 0, 0), 0x12340000);
}

// A set's small positive answer and its error code travel the same way, so the pump has to tell 3
// from 0x08010000. The two runs cover one each.
TEST_F(PumpProgram, ABandStageAnswersItsReadyLinesFromTheSet) {
    // A two-entry stage that gathers bands of three lines: its set answers how many lines it made
    // ready (three when a band is full), which is no error; an error code from the set still ends
    // the pump.
    struct Band {
        std::vector<std::vector<std::uint8_t>> gathered, ready;
        std::size_t bytes = 0, total = 0, taken = 0;
        std::int32_t failWith = 0;
        static std::int32_t set(void* w, std::uint8_t* line) {
            auto* b = static_cast<Band*>(w);
            if (b->failWith != 0) return b->failWith;
            b->gathered.emplace_back(line, line + b->bytes);
            ++b->taken;
            // A band closes at three lines or with the last line of the page. Of seven lines the
            // sets answer 0, 0, 3, 0, 0, 3 and 1; without the comparison with total the seventh
            // line would stay gathered and never reach the sink.
            if (b->gathered.size() < 3 && b->taken < b->total) return 0;
            // This replaces what was ready, so the pump must have fetched the whole earlier band
            // by now. Lines left there would be lost, and the comparison of the images would fail.
            b->ready = std::move(b->gathered);
            // A moved-from vector has an unspecified content, so it is emptied before the next
            // band is gathered.
            b->gathered.clear();
            return static_cast<std::int32_t>(b->ready.size());
        }
        static std::int32_t get(void* w, std::uint8_t* line) {
            auto* b = static_cast<Band*>(w);
            if (b->ready.empty()) return 0;
            std::memcpy(line, b->ready.front().data(), b->bytes);
            b->ready.erase(b->ready.begin());
            return 1;
        }
    };
    fresh(2008);
    auto from = Bitmap(5, 7, 3, 8);
    auto to = Bitmap(5, 7, 3, 8);
    Pattern(*from);
    Band band;
    band.bytes = from->lineBytes;
    band.total = 7;
    module->moireWork = &band;
    module->stage_adapters.moire_set_line = Band::set;
    module->stage_adapters.moire_get_line = Band::get;
    EXPECT_EQ(module->ScanAndGo(7, from, to, 64, 0, 0, 0), 0);
    EXPECT_EQ(std::memcmp(from->GetBitmapPointer(), to->GetBitmapPointer(), to->GetBitmapSize()), 0);

    fresh(2008);
    Band failing;
    failing.bytes = from->lineBytes;
    failing.total = 7;
    failing.failWith = 0x08010000;
    module->moireWork = &failing;
    module->stage_adapters.moire_set_line = Band::set;
    module->stage_adapters.moire_get_line = Band::get;
    EXPECT_EQ(module->ScanAndGo(7, from, Bitmap(5, 7, 3, 8), 64, 0, 0, 0), 0x08010000);
}

// Slot sizes are settled before the first line moves, so a line that cannot fit must fail there,
// with no stage called and no buffer left behind.
TEST_F(PumpProgram, ALineLongerThanTheLargestSlotFailsTheSetUp) {
    // 16-bit RGB lines of 60,000 pixels (360,000 bytes), doubled by a scaling stage: past 606,208.
    constexpr std::int32_t kWide = 60000;
    for (std::int32_t flow : kFlows) {
        SCOPED_TRACE(flow);
        fresh(flow);
        auto from = Bitmap(kWide, 2, 3, 16);
        bool called = false;
        Hook resize{[&](std::uint8_t*) {
            called = true;
            return 1;
        }};
        module->resizeWork = &resize;
        module->stage_adapters.resize_set_line = Hook::line;
        module->stage_adapters.resize_get_line = Hook::line;
        module->gip_raw.width = kWide, module->gip_raw.samples = 3, module->gip_raw.depth = 16;
        module->gip_resize = module->gip_raw;
        // The length of the longest line follows from these descriptions of the image before and
        // after scaling: 120,000 pixels of 6 bytes are 720,000 bytes, while the source's own
        // 360,000 would fit.
        module->gip_resize.width = 2 * kWide;
        EXPECT_EQ(module->ScanAndGo(2, from, Bitmap(2 * kWide, 2, 3, 16), 24 * kWide, 0, 0, 0), kSMErrorNoMemory);
        EXPECT_FALSE(called) << "no line moved";
        EXPECT_FALSE(module->rw_line_buffer[0]);

        // Within the largest slot, the slots grow to the longest line even for a small line size.
        fresh(flow);
        auto small = Bitmap(100, 2, 3, 16);
        auto out = Bitmap(100, 2, 3, 16);
        // The line size is passed as 0 although a line has 600 bytes of pixels. The slots must
        // follow the bitmaps and not this argument, or the first line would be written past its
        // slot.
        EXPECT_EQ(module->ScanAndGo(2, small, out, 0, 0, 0, 0), 0);
        EXPECT_GE(module->rw_slot_bytes, small->lineBytes);
    }
}

TEST_F(PumpProgram, ImageProcessMainPumpsTheCropIntoTheResultAndReleasesTheCrop) {
    module->smCropBuffer16 = Bitmap(21, 7, 3, 8);
    Pattern(*module->smCropBuffer16);
    // A second reference keeps the crop's pixels alive for the comparison below, after the module
    // has let go of its own.
    const std::shared_ptr<smBITMAP_5> crop = module->smCropBuffer16;
    // Both members share one bitmap, so what the pump writes as the 8-bit crop is the result image
    // as well.
    module->smResultImage = module->smCropBuffer08 = Bitmap(21, 7, 3, 8);
    EXPECT_EQ(module->ImageProcess_Main(), 0);
    EXPECT_FALSE(module->smCropBuffer16);
    EXPECT_EQ(std::memcmp(crop->GetBitmapPointer(), module->smResultImage->GetBitmapPointer(), crop->GetBitmapSize()),
              0);
    EXPECT_EQ(module->ImageProcess_Main(), kSMErrorStartUp) << "no crop to process";
}

// Just the low byte counts: 0x100 has a low byte of 0 and gives false although the number is not
// zero, while 0x1ff has 0xff and gives true.
TEST(PumpHelpers, BoolObjectFromTheLowByte) {
    for (auto [value, expected] : {std::pair{1, true}, {0x100, false}, {0x1ff, true}, {0, false}}) {
        const cf::Value v = getNSNumberBoolObject(value);
        EXPECT_EQ(v.kind(), cf::Kind::Boolean);
        // The argument is the opposite of the expected answer, so a value that merely handed it
        // back would fail the check.
        EXPECT_EQ(v.boolValue(!expected), expected) << value;
    }
}

}  // namespace
