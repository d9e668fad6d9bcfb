/*
 * Feeds small images line by line through the rotation, scaling, dust, moire and
 * automatic-correction stages, with fake plug-ins behind them. Each stage goes through the same
 * cycle: initialise with a descriptor and its option, set lines and read lines back through
 * pump(), then terminate. The fakes log operation numbers and arguments, so tests check both the
 * pixels and the order of calls. Most fakes invert the bytes, which makes a line that skipped its
 * plug-in visible. Failures are scripted per operation and must come back with the stage's module
 * code in the top byte.
 */
#include "scan_module/adapters/geometry_adapters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/temp_folder.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/adapters/testing/adapter_test_support.h"
#include "scan_module/chain/stage_adapters.h"

using namespace adapter_testing;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<Bytes>;

Lines patternLines(int n, std::size_t bytes, int seed = 0) {
    Lines lines(static_cast<std::size_t>(n), Bytes(bytes));
    for (int y = 0; y < n; ++y)
        for (std::size_t i = 0; i < bytes; ++i) lines[y][i] = static_cast<std::uint8_t>(seed + y * 37 + i * 3);
    return lines;
}

// The pump's use of a stage: every line set and the stage drained after each, then asked for the
// rest until `want` lines are out. The first answer other than 0 and 1 is returned.
std::int32_t pump(void* work, SMAdapterLine set, SMAdapterLine get, const Lines& in, std::size_t want,
                  std::size_t outBytes, Lines* out) {
    Bytes buffer(outBytes);
    for (const Bytes& line : in) {
        // The stage gets a writable pointer, so it is handed a copy and the caller's input stays
        // usable for the comparison afterwards.
        Bytes copy = line;
        const std::int32_t s = set(work, copy.data());
        // Both 0 and 1 mean carry on. An answer of 2 or more also ends the pump, which matters for
        // a stage that answers with a count of lines.
        if (s != 0 && s != 1) return s;
        // Starts at 0 because the loop below may not run once all wanted lines are out. It can
        // also leave r at 1, after the last wanted line, so both values pass the check.
        std::int32_t r = 0;
        while (out->size() < want && (r = get(work, buffer.data())) == 1) out->push_back(buffer);
        if (r != 0 && r != 1) return r;
    }
    // No input is left, so an answer of 0 now ends the pump with success but fewer lines than
    // wanted. Callers therefore compare the output or its size as well as the answer.
    while (out->size() < want) {
        const std::int32_t r = get(work, buffer.data());
        if (r != 1) return r;
        out->push_back(buffer);
    }
    return 0;
}

// Fixture for the rotation stage. The descriptor points to the option, and the option to the path
// strings and the folder, so all of them are members and stay valid after init() returns, for as
// long as a test uses its stage.
class RotateAdapter : public FakeFilters {
protected:
    void TearDown() override {
        // The limit belongs to no single stage, so it would carry over into the next test if it
        // were not put back.
        SMSetRotateMemoryLimit(-1);
        FakeFilters::TearDown();
    }
    // A stage over an 8-bit RGB w × h image; `how` is 0 memory, 1 file (plug-in version 1), 2 banded.
    std::int32_t init(void** work, std::int32_t w, std::int32_t h, std::int32_t rotation, std::int32_t mirror, int how,
                      std::int32_t samples = 3, std::int32_t depth = 8) {
        gip = descriptor(w, h, samples, depth);
        option = QLGIPRotateOption{};
        option.rotation = rotation;
        option.mirror = mirror;
        for (int i = 0; i < 4; ++i) {
            // The string is stored in the member first because the option keeps a bare character
            // pointer. A later init() assigns these strings again, so a stage from an earlier one
            // should be terminated by then.
            paths[i] = folder / ("rotate" + std::to_string(i + 1));
            option.path[i] = paths[i].c_str();
        }
        option.temporaryFolder = &folder.path();
        option.version = how == 2 ? 2 : 1;
        gip.optionType = kQLGIPRotate;
        gip.options = &option;
        // With a limit of 0 any image counts as too large for memory and goes through files or
        // bands. With -1 the bitmap store decides, which keeps these small images in memory.
        SMSetRotateMemoryLimit(how == 0 ? -1 : 0);
        return rotate_initialze(work, entry.get(), &gip);
    }
    PlugInInfoPtr entry = fake_filters::load("ROTATE");
    ql_testing::TempFolder folder{"ql-rotate"};
    QLGIP_struct gip;
    QLGIPRotateOption option;
    std::string paths[4];
};

TEST_F(RotateAdapter, EveryTurnWithAndWithoutMirrorEqualsTheReference) {
    ASSERT_TRUE(entry);
    // Width and height differ, so an output with the two swapped cannot match; f is the bytes of
    // one pixel.
    constexpr std::int32_t w = 5, h = 3, f = 3;
    const Lines in = patternLines(h, w * f);
    for (int how = 0; how < 3; ++how)
        for (std::int32_t rotation = 1; rotation <= 3; ++rotation)
            for (std::int32_t mirror = 0; mirror <= 1; ++mirror) {
                SCOPED_TRACE(testing::Message() << "how " << how << " rotation " << rotation << " mirror " << mirror);
                clearCalls();
                void* work = nullptr;
                ASSERT_EQ(init(&work, w, h, rotation, mirror, how), 0);
                // Combined with the mirror, a quarter turn goes the other way in the reference:
                // rotation 1 becomes 3 turns and 3 becomes 1, while a half turn stays 2.
                const std::int32_t turns = mirror && rotation != 2 ? 4 - rotation : rotation;
                const Lines want = referenceRotate(in, w, f, turns, mirror);
                Lines out;
                EXPECT_EQ(pump(work, rotate_set_line, rotate_get_line, in, want.size(), want[0].size(), &out), 0);
                EXPECT_EQ(out, want);
                rotate_terminate(&work);
                EXPECT_EQ(work, nullptr);
                // The pixels are the same on each route, so the call list is what proves which one
                // ran: none in memory, a single operation 3 for the file form, and 10, a 13 per
                // band, then 11 for the banded form.
                const std::vector<int> used = ops("ROTATE");
                // Bands of 3 lines: two for the 5 lines of a quarter turn, one for a half turn.
                const std::vector<int> expected = how == 0        ? std::vector<int>{}
                                                  : how == 1      ? std::vector<int>{3}
                                                  : rotation == 2 ? std::vector<int>{10, 13, 11}
                                                                  : std::vector<int>{10, 13, 13, 11};
                EXPECT_EQ(used, expected);
                // The temporary files of a file rotation are gone at the end.
                EXPECT_FALSE(std::filesystem::exists(paths[2]));
                EXPECT_FALSE(std::filesystem::exists(paths[3]));
            }
}

// Pages of several bands and tiles with short last ones, in every pixel size: the turn in bands
// gives the page of the plain pixel-at-a-time turn.
TEST_F(RotateAdapter, BandedTurnsInMemoryEqualTheReferenceAcrossBandsAndTiles) {
    struct Form {
        std::int32_t samples, depth;
    };
    for (const Form form : {Form{1, 8}, Form{1, 16}, Form{3, 8}, Form{3, 16}})
        for (const auto& [w, h] : {std::pair{150, 71}, std::pair{64, 32}, std::pair{1, 40}, std::pair{70, 1}})
            for (std::int32_t rotation = 1; rotation <= 3; ++rotation)
                for (std::int32_t mirror = 0; mirror <= 1; ++mirror) {
                    SCOPED_TRACE(testing::Message() << form.samples << "x" << form.depth << " " << w << "x" << h
                                                    << " rotation " << rotation << " mirror " << mirror);
                    // Bytes per pixel, from 1 for grey 8-bit to 6 for 16-bit RGB.
                    const std::int32_t f = form.samples * form.depth / 8;
                    // The seed depends on the size, so pages of different sizes do not start with
                    // the same bytes.
                    const Lines in = patternLines(h, static_cast<std::size_t>(w * f), w + h);
                    void* work = nullptr;
                    ASSERT_EQ(init(&work, w, h, rotation, mirror, 0, form.samples, form.depth), 0);
                    const std::int32_t turns = mirror && rotation != 2 ? 4 - rotation : rotation;
                    const Lines want = referenceRotate(in, w, f, turns, mirror);
                    Lines out;
                    EXPECT_EQ(pump(work, rotate_set_line, rotate_get_line, in, want.size(), want[0].size(), &out), 0);
                    EXPECT_EQ(out, want);
                    rotate_terminate(&work);
                }
}

TEST_F(RotateAdapter, SixBytePixelsScatterInMemory) {
    constexpr std::int32_t w = 4, h = 3, f = 6;
    const Lines in = patternLines(h, w * f, 9);
    void* work = nullptr;
    ASSERT_EQ(init(&work, w, h, 1, 0, 0, 3, 16), 0);
    Lines out;
    // A quarter turn of a 4 × 3 image gives w = 4 lines of h × f = 18 bytes.
    EXPECT_EQ(pump(work, rotate_set_line, rotate_get_line, in, w, h * f, &out), 0);
    EXPECT_EQ(out, referenceRotate(in, w, f, 1, false));
    rotate_terminate(&work);
}

TEST_F(RotateAdapter, MirrorOnlyReversesEachLineAsItComes) {
    void* work = nullptr;
    // Rotation 0 with the file setting: the limit of 0 alone would call for files, so the checks
    // below show that a plain mirror takes neither files nor plug-in.
    ASSERT_EQ(init(&work, 3, 2, 0, 1, 1), 0);
    Bytes line = {1, 2, 3, 4, 5, 6, 7, 8, 9}, out(9);
    EXPECT_EQ(rotate_set_line(work, line.data()), 0);
    EXPECT_EQ(rotate_get_line(work, out.data()), 1);
    // Whole pixels change places while the three bytes inside each keep their order.
    EXPECT_EQ(out, (Bytes{7, 8, 9, 4, 5, 6, 1, 2, 3}));
    EXPECT_EQ(rotate_get_line(work, out.data()), 0);
    // No bitmap and no plug-in: no file is made.
    EXPECT_FALSE(std::filesystem::exists(paths[0]));
    EXPECT_FALSE(std::filesystem::exists(paths[1]));
    // The second line of the image was not set; terminate has to cope with an unfinished page.
    rotate_terminate(&work);
    EXPECT_TRUE(calls("ROTATE").empty());
}

TEST_F(RotateAdapter, HalfTurnMovesTheFirstPixelToTheLast) {
    void* work = nullptr;
    ASSERT_EQ(init(&work, 3, 2, 2, 0, 0, 1, 8), 0);
    Bytes a = {1, 2, 3}, b = {4, 5, 6}, out(3);
    rotate_set_line(work, a.data());
    rotate_set_line(work, b.data());
    // Nothing can come out before the last input line is in, because the first output line is that
    // line reversed.
    ASSERT_EQ(rotate_get_line(work, out.data()), 1);
    EXPECT_EQ(out, (Bytes{6, 5, 4}));
    ASSERT_EQ(rotate_get_line(work, out.data()), 1);
    EXPECT_EQ(out, (Bytes{3, 2, 1}));
    EXPECT_EQ(rotate_get_line(work, out.data()), 0);
    rotate_terminate(&work);
}

TEST_F(RotateAdapter, CancelStopsABandedRotation) {
    {
        std::lock_guard<std::mutex> g(ctl().lock);
        // One line per band, so there are still bands to do when the cancel arrives after the
        // first output line.
        ctl().rotateBand = 1;
    }
    void* work = nullptr;
    ASSERT_EQ(init(&work, 4, 4, 1, 0, 2), 0);
    const Lines in = patternLines(4, 12);
    for (Bytes line : in) rotate_set_line(work, line.data());
    Bytes out(12);
    ASSERT_EQ(rotate_get_line(work, out.data()), 1);
    rotate_cancel(work);
    // The first line was delivered normally; the cancel shows on the next read, as an error and
    // not as an early end of the image.
    EXPECT_EQ(rotate_get_line(work, out.data()), 0x02020000);
    rotate_terminate(&work);
    // The 12 is the cancel. The band call after it is the one that stops, and terminate still
    // closes the plug-in with 11.
    EXPECT_EQ(ops("ROTATE"), (std::vector<int>{10, 13, 12, 13, 11}));
}

TEST_F(RotateAdapter, RefusalsAndFailures) {
    // Starts as a non-null value to show that a refused initialisation clears the pointer. The
    // same trick is used in other tests below.
    void* work = &work;
    QLGIP_struct g = descriptor(4, 4, 3, 8);
    // This descriptor carries no rotation option, and the refusal is a plain -1 without a module
    // code.
    EXPECT_EQ(rotate_initialze(&work, entry.get(), &g), -1);
    EXPECT_EQ(work, nullptr);
    rotate_terminate(&work);  // a null pointer does nothing

    // Initialisation still succeeds below, since operation 3 runs once the page is complete. Its
    // 0x70000 then reaches the pump as 0x02070000, with module 0x02 in the top byte.
    script("ROTATE", 3, 0x70000);
    ASSERT_EQ(init(&work, 4, 2, 3, 0, 1), 0);
    const Lines in = patternLines(2, 12);
    Lines out;
    EXPECT_EQ(pump(work, rotate_set_line, rotate_get_line, in, 4, 6, &out), 0x02070000);
    rotate_terminate(&work);
    EXPECT_FALSE(std::filesystem::exists(paths[2]));
    EXPECT_FALSE(std::filesystem::exists(paths[3]));
}

// ---- scaling ----

TEST_F(FakeFilters, ScalingWorksAsAnOutputSizeStage) {
    auto zoom = fake_filters::load("ZOOM");
    ASSERT_TRUE(zoom);
    QLGIP_struct g = descriptor(4, 2, 3, 8);
    // Target width and height: the 4 × 2 image is doubled both ways, so two input lines give four
    // of 8 × 3 = 24 bytes.
    QLGIPResizeOption o{8, 4};
    g.optionType = kQLGIPResize;
    g.options = &o;
    void* work = nullptr;
    ASSERT_EQ(resize_initialze2(&work, zoom.get(), &g), 0);
    // The target size goes to the plug-in before the source size.
    ASSERT_EQ(calls("ZOOM").at(0).ints, (std::vector<std::int64_t>{8, 4, 4, 2, 24}));
    const Lines in = patternLines(2, 12);
    Lines out;
    EXPECT_EQ(pump(work, resize_set_line, resize_get_line, in, 4, 24, &out), 0);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], out[1]);
    EXPECT_EQ(Bytes(out[0].begin(), out[0].begin() + 3), Bytes(in[0].begin(), in[0].begin() + 3));
    // The last output pixel, bytes 21 to 23, must be the last input pixel, bytes 9 to 11, so the
    // scaling covers the full width.
    EXPECT_EQ(Bytes(out[3].begin() + 21, out[3].end()), Bytes(in[1].begin() + 9, in[1].end()));
    resize_teminate(&work);
    EXPECT_EQ(work, nullptr);

    // Wrong option kind; a refused open; a failing read.
    g.optionType = kQLGIPHSL;
    EXPECT_EQ(resize_initialze2(&work, zoom.get(), &g), -1);
    EXPECT_EQ(resize_initialze(&work, zoom.get(), 4, 4, 4, 4, 3, 12), 0x0F0006F0);  // 1776
    EXPECT_EQ(work, nullptr);
    ASSERT_EQ(resize_initialze(&work, zoom.get(), 4, 1, 4, 1, 1, 8), 0);
    // 769 is 0x301, hence 0x0F000301 below. The failure shows when a line is read; setting the
    // line still answers 0.
    script("ZOOM", 5, 769);
    Bytes line(4), o2(4);
    EXPECT_EQ(resize_set_line(work, line.data()), 0);
    EXPECT_EQ(resize_get_line(work, o2.data()), 0x0F000301);
    resize_teminate(&work);
}

// ---- Tiva ----

struct TivaStage {
    // A descriptor with its Tiva option. The constructor stores the address of this object's own
    // option, so a copy would still point to the original's; each test makes its stage in place.
    QLGIP_struct gip = descriptor(4, 6, 3, 8);
    QLGIPTivaOption option{2.2, 2};
    TivaStage(double gamma, std::int32_t version) {
        option = QLGIPTivaOption{gamma, version};
        gip.optionType = kQLGIPTiva;
        gip.options = &option;
        gip.resolution_x = gip.resolution_y = 2400;
        gip.DocumentType = 0x1000;
    }
};

TEST_F(FakeFilters, TivaPassesTheGammaFlagOnlyToVersionTwo) {
    auto tiva = fake_filters::load("TIVA");
    ASSERT_TRUE(tiva);
    // The operation expected for each line and the flag the fake should record, where -1 stands
    // for a call that carries no flag.
    struct Row {
        double gamma;
        std::int32_t version;
        int op;
        std::int64_t flag;
    };
    // Version 2 uses operation 7 with a flag of 1 for gamma 2.2 and 0 for gamma 1.0. Versions 1
    // and 0 use operation 4, which has no place for the flag, even with gamma 2.2.
    for (const Row& row : {Row{2.2, 2, 7, 1}, Row{1.0, 2, 7, 0}, Row{2.2, 1, 4, -1}, Row{2.2, 0, 4, -1}}) {
        clearCalls();
        TivaStage s(row.gamma, row.version);
        void* work = nullptr;
        ASSERT_EQ(Tiva_initialze(&work, tiva.get(), &s.gip), 0);
        const Lines in = patternLines(6, 12);
        Lines out;
        EXPECT_EQ(pump(work, Tiva_set_line, Tiva_get_line, in, 6, 12, &out), 0);
        ASSERT_EQ(out.size(), 6u);
        for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(out[i], inverted(in[i]));
        const auto c = calls("TIVA");
        // One call to open the plug-in and one for each of the six lines, so c[1] is the first
        // line and c[6] the last.
        ASSERT_EQ(c.size(), 7u);
        EXPECT_EQ(c[0].ints, (std::vector<std::int64_t>{2400, 2400, 0, 0x1000, 0}));
        EXPECT_EQ(c[1].op, row.op);
        EXPECT_EQ(c[1].ints, (std::vector<std::int64_t>{1, row.flag, 1, -1}));  // first line
        EXPECT_EQ(c[6].ints[0], 2);                                             // last line
        // The third line: 0 marks one that is neither first nor last.
        EXPECT_EQ(c[3].ints[0], 0);
        Tiva_teminate(&work);
    }
}

TEST_F(FakeFilters, TivaRefusalsAndAHostileLineCount) {
    auto tiva = fake_filters::load("TIVA");
    TivaStage s(2.2, 2);
    void* work = &work;
    s.gip.optionType = kQLGIPHSL;
    EXPECT_EQ(Tiva_initialze(&work, tiva.get(), &s.gip), 0x0B0000FF);
    EXPECT_EQ(work, nullptr);
    s.gip.optionType = kQLGIPTiva;
    // 23 is 0x17, the low part of the code expected next.
    script("TIVA", 6, 23);
    EXPECT_EQ(Tiva_initialze(&work, tiva.get(), &s.gip), 0x0B000017);

    // A plug-in that claims 1000 lines in a band of 5 gives at most the 5 the buffer holds.
    {
        std::lock_guard<std::mutex> g(ctl().lock);
        ctl().tivaReport = 1000;
    }
    ASSERT_EQ(Tiva_initialze(&work, tiva.get(), &s.gip), 0);
    Bytes line(12, 7), out(12);
    EXPECT_EQ(Tiva_set_line(work, line.data()), 1);
    // Counts what can really be read, since trusting the claimed 1000 would run past the band
    // buffer.
    int given = 0;
    while (Tiva_get_line(work, out.data()) == 1) ++given;
    EXPECT_EQ(given, 5);
    // A failing line stops the stage with the composed code.
    script("TIVA", 7, 32);
    EXPECT_EQ(Tiva_set_line(work, line.data()), 0x0B000020);
    // The error sticks: reading after the failed line gives the same code instead of leftover
    // lines.
    EXPECT_EQ(Tiva_get_line(work, out.data()), 0x0B000020);
    Tiva_teminate(&work);
}

// ---- moire ----

TEST_F(FakeFilters, MoireShorterThanABandFlushesOnTheLastLine) {
    auto moire = fake_filters::load("MOIRE");
    ASSERT_TRUE(moire);
    QLGIP_struct g = descriptor(4, 3, 3, 8);
    // The image has three lines, fewer than the plug-in's band, so output depends on the flush
    // that the last line brings.
    g.level = 1;
    void* work = nullptr;
    ASSERT_EQ(moire_initialize(&work, moire.get(), &g), 0);
    const Lines in = patternLines(3, 12);
    Lines out;
    EXPECT_EQ(pump(work, moire_set_line, moire_get_line, in, 3, 12, &out), 0);
    ASSERT_EQ(out.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(out[i], inverted(in[i]));
    const auto c = calls("MOIRE");
    ASSERT_EQ(c.size(), 4u);
    // The first value marks the first line and the second the last, as the swapped pair in c[3]
    // shows.
    EXPECT_EQ(c[1].ints, (std::vector<std::int64_t>{1, 0, 1}));
    EXPECT_EQ(c[3].ints, (std::vector<std::int64_t>{0, 1, 1}));
    moire_terminate(&work);
    EXPECT_EQ(ops("MOIRE"), (std::vector<int>{3, 4, 4, 4}));  // no Cancel after a finished image

    // An abandoned image is cancelled.
    ASSERT_EQ(moire_initialize(&work, moire.get(), &g), 0);
    Bytes line = in[0];
    // One line of three, so the image is unfinished when the stage is terminated.
    moire_set_line(work, line.data());
    moire_terminate(&work);
    EXPECT_EQ(ops("MOIRE").back(), 5);
}

TEST_F(FakeFilters, MoireWithoutASizeFailsBeforeAnythingIsAllocated) {
    auto moire = fake_filters::load("MOIRE");
    QLGIP_struct g = descriptor(4, 3, 3, 8);
    g.level = 1;
    // Operation 3 is the one made during initialisation. Its failure is reported as 0x0D030000
    // whatever the plug-in answered, while a failing line below keeps its own 0x30.
    script("MOIRE", 3, 1);
    void* work = &work;
    EXPECT_EQ(moire_initialize(&work, moire.get(), &g), 0x0D030000);
    EXPECT_EQ(work, nullptr);
    // The scripted answer was used up by the first attempt, so the same call now succeeds.
    ASSERT_EQ(moire_initialize(&work, moire.get(), &g), 0);
    script("MOIRE", 4, 0x30);
    Bytes line(12), out(12);
    EXPECT_EQ(moire_set_line(work, line.data()), 0x0D000030);
    EXPECT_EQ(moire_get_line(work, out.data()), 0x0D000030);
    moire_terminate(&work);
}

// The tone that follows the stage: each line reaches the plug-in through the tone and comes back
// through its inverse, so the later tone gives what the plug-in made of the toned samples. The fake
// inverts every byte (v -> 65535 - v on 16-bit samples). A table that falls has no inverse, and a
// depth of 8 cannot go round a 16-bit table: both leave the samples as they come.
TEST_F(FakeFilters, MoireWorksInTheDomainOfTheToneThatFollows) {
    auto moire = fake_filters::load("MOIRE");
    ASSERT_TRUE(moire);
    std::vector<std::uint16_t> rising(65536), falling(65536), flat(65536, 40000);
    for (std::size_t i = 0; i < rising.size(); ++i) {
        // A square root rises steeply at the dark end and slowly at the bright end: entry 1 is
        // already 256, and entry 16384 is 32768.
        rising[i] = static_cast<std::uint16_t>(std::lround(65535 * std::sqrt(i / 65535.0)));
        falling[i] = static_cast<std::uint16_t>(65535 - i);
    }
    // Per channel: a square root twice, then a table that holds one value (an output value up to it
    // comes back as entry 0, any above as the last entry).
    QLGIPMoireToneOption tone;
    tone.table[0] = rising.data();
    tone.table[1] = rising.data();
    tone.table[2] = flat.data();
    tone.count = 3;
    const auto samples16 = [](const Bytes& b) {
        // The bytes are copied into 16-bit storage instead of being read through a cast pointer,
        // which would break the aliasing rules.
        std::vector<std::uint16_t> v(b.size() / 2);
        std::memcpy(v.data(), b.data(), b.size());
        return v;
    };
    const Lines in = patternLines(3, 4 * 3 * 2, 11);
    // The ASSERT inside returns from the lambda alone, not from the test, so each caller checks
    // the line count before it indexes the output.
    const auto run = [&](std::int64_t depth, std::int32_t kind, void* option, Lines* out) {
        QLGIP_struct g = descriptor(4, 3, 3, depth);
        g.level = 1;
        g.optionType = kind;
        g.options = option;
        void* work = nullptr;
        ASSERT_EQ(moire_initialize(&work, moire.get(), &g), 0);
        const Lines lines = depth == 16 ? in : patternLines(3, 12, 11);
        EXPECT_EQ(pump(work, moire_set_line, moire_get_line, lines, 3, lines[0].size(), out), 0);
        moire_terminate(&work);
    };
    Lines out;
    run(16, kQLGIPMoireTone, &tone, &out);
    ASSERT_EQ(out.size(), 3u);
    for (std::size_t y = 0; y < 3; ++y) {
        const auto a = samples16(in[y]), b = samples16(out[y]);
        for (std::size_t i = 0; i < a.size(); ++i) {
            const std::uint16_t* t = tone.table[i % 3];
            // The input goes through the tone and the fake then inverts it. The stage should
            // return a sample that the same tone maps back to about this value.
            const int seen = 65535 - t[a[i]];  // what the plug-in gave in the tone's domain
            // The flat table gives 40000 for any input, so seen is 65535 - 40000 = 25535. That is
            // not above 40000, so these samples come back as 0.
            if (i % 3 == 2) {
                EXPECT_EQ(b[i], seen <= 40000 ? 0 : 65535) << i;
            } else {
                // The later tone brings the sample back within the table's step there.
                const int step = b[i] + 1 < 65536 ? t[b[i] + 1] - t[b[i]] : 0;
                // The inverse can be no finer than the table: at entry 0 the square root jumps
                // from 0 to 256, so an error up to that step is allowed. Where the table is flat
                // or ends, a difference of 1 still passes.
                EXPECT_LE(std::abs(t[b[i]] - seen), std::max(step, 1)) << y << " " << i;
            }
        }
    }
    // Without a usable tone the stage is what it was.
    tone.table[1] = falling.data();
    // Tables 0 and 2 are still usable, yet the output is plainly inverted on all channels: one
    // falling table turns the tone off for the whole stage.
    for (int depth : {16, 8}) {
        Lines plain;
        run(depth, kQLGIPMoireTone, &tone, &plain);
        ASSERT_EQ(plain.size(), 3u);
        for (std::size_t y = 0; y < 3; ++y)
            EXPECT_EQ(plain[y], inverted(depth == 16 ? in[y] : patternLines(3, 12, 11)[y])) << depth;
    }
}

// ---- automatic corrections ----

TEST_F(FakeFilters, DocumentFixCallsInOrderAndPassesLines) {
    ql_testing::TempFolder folder{"ql-tdg"};
    const std::string param = folder / "tdg.param";
    // A block of the header alone: the plug-in reads as far as its size field (bytes 8 to 11) says.
    const auto writeBlock = [](const std::string& path, std::uint32_t declared) {
        std::uint8_t header[16] = {'T', 'D', 'G', 'P', 'A', 'R', 'A', 'M'};
        // The size is stored with its low byte first, so 17 becomes the bytes 17, 0, 0, 0.
        for (int i = 0; i < 4; ++i) header[8 + i] = static_cast<std::uint8_t>(declared >> (8 * i));
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(header, 1, sizeof header, f);
        std::fclose(f);
    };
    writeBlock(param, 16);
    {
        // A file shorter than it declares is refused at start.
        const std::string truncated = folder / "truncated.param";
        // Declares 17 bytes while the file holds 16, one too few.
        writeBlock(truncated, 17);
        auto shortBlock = fake_filters::load("TDG", truncated);
        ASSERT_TRUE(shortBlock);
        EXPECT_EQ(startTDG(shortBlock.get(), 1), 0x7000FFFF);
    }
    auto tdg = fake_filters::load("TDG", param);
    ASSERT_TRUE(tdg);
    // Another version fails before the file is touched.
    EXPECT_EQ(startTDG(tdg.get(), 2), 0x70000001);
    // The refused version leaves the parameter field as the path. After the successful start
    // below, the same field points to the bytes read from the file.
    EXPECT_EQ(std::string(tdg->Parameter), param);
    ASSERT_EQ(startTDG(tdg.get(), 1), 0);
    EXPECT_EQ(std::memcmp(tdg->Parameter, "TDGP", 4), 0);

    QLGIP_struct g = descriptor(4, 2, 3, 8);
    QLGIPDocumentFixOption o{1.8};
    void* work = &work;
    EXPECT_EQ(af_document_initialize(&work, tdg.get(), &g), 0x70000000);
    EXPECT_EQ(work, nullptr);
    g.optionType = kQLGIPAutoFix;
    g.options = &o;
    ASSERT_EQ(af_document_initialize(&work, tdg.get(), &g), 0);
    // Operation 3 opens the plug-in, 6 hands over the parameter block, and 5 comes last, once the
    // values before it have been set.
    EXPECT_EQ(ops("TDG"), (std::vector<int>{3, 6, 9, 10, 11, 12, 13, 14, 5}));
    EXPECT_EQ(str(calls("TDG")[1].records[0]), "TDGP");
    const Lines in = patternLines(2, 12);
    Lines out;
    EXPECT_EQ(pump(work, af_document_set_line, af_document_get_line, in, 2, 12, &out), 0);
    EXPECT_EQ(out, (Lines{inverted(in[0]), inverted(in[1])}));
    Bytes extra(12);
    // Reading past the last line is an error here and not a 0. The pump avoids it because it
    // compares its line count before it asks again.
    EXPECT_EQ(af_document_get_line(work, extra.data()), 0x7000FFFF);
    af_document_terminate(&work);

    // A failed update closes the handle.
    script("TDG", 5, -1);
    EXPECT_EQ(af_document_initialize(&work, tdg.get(), &g), 0x7000FFFF);
    // Operation 4 closes the handle. The caller gets no stage to terminate, so initialisation must
    // do this itself.
    EXPECT_EQ(ops("TDG").back(), 4);
}

TEST_F(FakeFilters, PhotoFixUsesFdpWithoutDepthAndReportsFaces) {
    auto fdp = fake_filters::load("FDP");
    auto vxm = fake_filters::load("VXM");
    ASSERT_TRUE(fdp && vxm);
    QLGIP_struct g = descriptor(4, 2, 3, 8);
    QLGIPPhotoFixOption o{"/tmp/photo-fix"};
    g.optionType = kQLGIPAutoFix;
    g.options = &o;
    // The plug-in, the flag passed for it, the name its calls are logged under and the operations
    // expected during initialisation. The VXM list has one more, 12, for the depth.
    struct Row {
        PlugInInfo* entry;
        std::int32_t vxm;
        const char* kind;
        std::vector<int> init;
    };
    for (const Row& row :
         {Row{fdp.get(), 0, "FDP", {3, 8, 9, 11, 5}}, Row{vxm.get(), 1, "VXM", {3, 8, 9, 11, 12, 5}}}) {
        clearCalls();
        void* work = nullptr;
        ASSERT_EQ(af_photo_initialize(&work, row.entry, &g, row.vxm), 0);
        EXPECT_EQ(ops(row.kind), row.init);
        // The fourth call, operation 11, receives the folder from the option.
        EXPECT_EQ(str(calls(row.kind)[3].records[0]), "/tmp/photo-fix");
        // Faces are known once the correction has run on the whole image. Asking earlier is an
        // error, which keeps it apart from a count of 0.
        EXPECT_EQ(af_photo_get_faces(work), 0x6000FFFF);  // before it ran
        const Lines in = patternLines(2, 12);
        Lines out;
        EXPECT_EQ(pump(work, af_photo_set_line, af_photo_get_line, in, 2, 12, &out), 0);
        EXPECT_EQ(out, (Lines{inverted(in[0]), inverted(in[1])}));
        EXPECT_EQ(af_photo_get_faces(work), 2);
        af_photo_terminate(&work);
    }
    {
        std::lock_guard<std::mutex> lock(ctl().lock);
        // The count is set before the stage runs, so that an image without faces goes through the
        // same steps as the two above.
        ctl().faces = 0;
    }
    void* work = nullptr;
    ASSERT_EQ(af_photo_initialize(&work, vxm.get(), &g, 1), 0);
    Lines out;
    EXPECT_EQ(pump(work, af_photo_set_line, af_photo_get_line, patternLines(2, 12), 2, 12, &out), 0);
    EXPECT_EQ(af_photo_get_faces(work), 0);  // no face is a success
    af_photo_terminate(&work);

    g.optionType = kQLGIPRotate;
    // A wrong option kind is refused with the bare module code, while the plug-in's own -1 below
    // is added as 0xFFFF.
    EXPECT_EQ(af_photo_initialize(&work, vxm.get(), &g, 1), 0x60000000);
    g.optionType = kQLGIPAutoFix;
    script("VXM", 5, -1);
    EXPECT_EQ(af_photo_initialize(&work, vxm.get(), &g, 1), 0x6000FFFF);
    EXPECT_EQ(work, nullptr);
}

}  // namespace
