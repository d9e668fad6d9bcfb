// The colour-balance plug-in: the container search, the parameter check, the result codes and the
// call order over the correction library, on generated pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "correction/front/testing/lm2_fixtures.h"
#include "filters/common/ipp_source.h"
#include "filters/tone_colour/divur/divur.h"
#include "filters/tone_colour/divur/divur_param.h"
#include "platform/cf/value.h"

namespace {

using lm2_testing::Image;

// The name is padded with spaces to the 16 bytes the container stores and the search compares.
constexpr char kKey[] = "SIM-TEST        ";

// The defaults form a row that FUNC_ChekParam accepts: percentages up to 100, both gammas 1 and a
// threshold quotient of 0.5. Tests change just the fields they are about.
struct Row {
    uint8_t hl = 60, strength = 50, sd = 60;
    uint16_t g1n = 1000, g1d = 1000, g2n = 1000, g2d = 1000, t1 = 1, t2 = 2;
};

// Lays out a sub-block by hand, independently of encodeParameterBlock, so the codec test has
// something to compare with. Rows that are not given stay zero, and their zero gamma denominators
// make the parameter check refuse them.
std::vector<uint8_t> subBlock(const std::vector<Row>& rows) {
    std::vector<uint8_t> b(kDivurRowsAt + kDivurRowCount * kDivurRowBytes, 0);
    std::memcpy(b.data(), divur::kParameterTag, 8);
    b[8] = uint8_t(divur::kParameterVersion);
    // The size is 1776, or 0x6F0, so bytes 12 and 13 hold F0 and 06 and the two above them stay
    // zero.
    b[12] = uint8_t(b.size());
    b[13] = uint8_t(b.size() >> 8);
    for (size_t i = 0; i < rows.size() && i < kDivurRowCount; ++i) {
        uint8_t* p = b.data() + kDivurRowsAt + i * kDivurRowBytes;
        const Row& r = rows[i];
        p[0] = r.hl;
        p[1] = r.strength;
        p[2] = r.sd;
        const uint16_t v[6] = {r.g1n, r.g1d, r.g2n, r.g2d, r.t1, r.t2};
        // The six numbers fill bytes 4 to 15 of the row, low byte first: k = 0 is gamma 1's
        // numerator at 4, k = 5 the second threshold at 14.
        for (int k = 0; k < 6; ++k) {
            p[4 + 2 * k] = uint8_t(v[k]);
            p[5 + 2 * k] = uint8_t(v[k] >> 8);
        }
    }
    return b;
}

ipp::Source source(const std::vector<Row>& rows) {
    ipp::Product p;
    std::memcpy(p.key.data(), kKey, 16);
    p.subBlock = subBlock(rows);
    ipp::Module m;
    m.id = kDivurModuleId;
    m.products.push_back(p);
    ipp::Module other;
    other.id = 0x11000;
    other.products.push_back(p);
    ipp::Source s;
    // The other module comes first and carries the same product, so the search has to select by
    // module id and cannot simply take the first entry.
    s.modules = {other, m};
    return s;
}

std::vector<uint8_t> container(const std::vector<Row>& rows) { return ipp::build(source(rows)); }

// Nine usable rows; row i has strength i so that the chosen row can be told.
std::vector<Row> numberedRows() {
    // The strengths run from 0 to 26, all within the limit of 100, so each row passes the check
    // and can be recognised.
    std::vector<Row> rows(kDivurRowCount);
    for (size_t i = 0; i < rows.size(); ++i) rows[i].strength = uint8_t(i);
    return rows;
}

// The zeroed bytes let the first call see an uninitialised record, and the alignment suits the
// pointer inside it. The destructor releases the handle even when an ASSERT leaves the test early.
struct Work {
    alignas(8) uint8_t bytes[kDivurWorkBytes] = {};
    ~Work() { DIVUR_Terminate(bytes); }
};

// Corrects in place, with the same record as source and destination, so im changes and callers
// copy it first if they need the original. The default selectors 2 and 1 choose row 21.
int32_t correct(Work& w, std::vector<uint8_t>& c, const Image& im, const LmIDS& src, int32_t a = 2, int32_t b = 1,
                void* callback = nullptr, void* value = nullptr, const char* key = kKey) {
    return DIVUR_Correction(w.bytes, a, b, 0, key, &src, &src, &im.desc, callback, value, 1, int32_t(c.size()),
                            c.data());
}

TEST(Search, SelectorsAndRows) {
    std::vector<uint8_t> c = container(numberedRows());
    const LmIMGDESC d{96, 96, 0, 0, 0, 0, 0, 0, 8};
    struct Case {
        int32_t a, b, c, want, row;
    } cases[] = {{1, 2, 0, 0, 15}, {0, 0, 0, 0, 0},  {2, 2, 0, 0, 24},
                 {0, 0, 1, 17, 0}, {3, 0, 0, 17, 0}, {0, -1, 0, 17, 0}};
    // The strength read back equals the row number, which proves the index formula: selectors 1,
    // 2, 0 give 9 + 6 = 15, and 2, 2, 0 give 18 + 6 = 24.
    for (const Case& k : cases) {
        const uint8_t* row = nullptr;
        EXPECT_EQ(FUNC_ChekParam(k.a, k.b, k.c, kKey, &d, int64_t(c.size()), c.data(), &row), k.want)
            << k.a << k.b << k.c;
        if (k.want == 0) {
            EXPECT_EQ(row[kRowStrength], k.row);
        }
    }
    const uint8_t* row = nullptr;
    // One byte less than the header states is refused as a wrong total size, before modules or
    // keys are looked at.
    EXPECT_EQ(FUNC_ChekParam(1, 2, 0, kKey, &d, int64_t(c.size()) - 1, c.data(), &row), 210);
    EXPECT_EQ(FUNC_ChekParam(1, 2, 0, "SIM-OTHER       ", &d, int64_t(c.size()), c.data(), &row), 214);
    // The key is compared over 16 bytes: the unpadded name is another key.
    EXPECT_EQ(FUNC_ChekParam(1, 2, 0, "SIM-TEST", &d, int64_t(c.size()), c.data(), &row), 214);
    EXPECT_EQ(FUNC_ChekParam(1, 2, 0, "", &d, int64_t(c.size()), c.data(), &row), 0);
    LmIMGDESC bad = d;
    // Twelve bits is neither 8 nor 16, so the description is refused before the container is
    // searched.
    bad.bits = 12;
    EXPECT_EQ(FUNC_ChekParam(1, 2, 0, kKey, &bad, int64_t(c.size()), c.data(), &row), 17);
    std::vector<uint8_t> wrong = c;
    wrong[0] = 'X';
    EXPECT_EQ(FUNC_ChekParam(1, 2, 0, kKey, &d, int64_t(c.size()), wrong.data(), &row), 209);
    EXPECT_EQ(FUNC_ChekParam(1, 2, 0, kKey, &d, 0, nullptr, &row), 209);
}

TEST(Search, RowChecks) {
    const LmIMGDESC d{96, 96, 0, 0, 0, 0, 0, 0, 8};
    struct Case {
        const char* name;
        // Fields left out of the braces keep their defaults, so each case departs from a good row
        // only in the values it lists.
        Row row;
        int32_t want;
    } cases[] = {
        {"plain", Row{}, 0},
        {"strength 101", Row{60, 101, 60}, 17},
        {"gamma 1 denominator 0", Row{60, 50, 60, 1000, 0}, 17},
        {"gamma 2 denominator 0", Row{60, 50, 60, 1000, 1000, 1000, 0}, 17},
        {"gamma 1 of 10", Row{60, 50, 60, 10000, 1000}, 0},
        {"gamma 1 above 10", Row{60, 50, 60, 10001, 1000}, 17},
        {"gamma 2 of 10", Row{60, 50, 60, 1000, 1000, 10000, 1000}, 17},
        {"gamma 2 of 0", Row{60, 50, 60, 1000, 1000, 0, 1000}, 17},
        {"threshold 2 of 0", Row{60, 50, 60, 1000, 1000, 1000, 1000, 1, 0}, 17},
        {"threshold 1 of 0", Row{60, 50, 60, 1000, 1000, 1000, 1000, 0, 4}, 17},
        {"thresholds 257/1", Row{60, 50, 60, 1000, 1000, 1000, 1000, 257, 1}, 17},
    };
    for (const Case& k : cases) {
        // The container has only row 0 filled, which selectors 0, 0, 0 address. The null row
        // argument asks for the verdict alone.
        std::vector<uint8_t> c = container({k.row});
        EXPECT_EQ(FUNC_ChekParam(0, 0, 0, kKey, &d, int64_t(c.size()), c.data(), nullptr), k.want) << k.name;
    }
}

TEST(Search, MalformedContainersAreRefusedWithoutReadingOutside) {
    const ipp::Source s = source(numberedRows());
    const LmIMGDESC d{96, 96, 0, 0, 0, 0, 0, 0, 8};
    for (const ipp::Variant& v : ipp::malformedVariants(s, kDivurModuleId)) {
        std::vector<uint8_t> bytes = v.bytes;
        const int32_t r = FUNC_ChekParam(0, 0, 0, kKey, &d, int64_t(bytes.size()), bytes.data(), nullptr);
        // The search reads what it needs only; faults in parts it does not read pass.
        EXPECT_TRUE(r == 0 || r == 17 || (r >= 209 && r <= 216)) << v.name << ": " << r;
    }
    // Every cut of a good container, the length field following the cut.
    const std::vector<uint8_t> good = ipp::build(s);
    // Steps of 7 bytes let the cuts fall at uneven places inside headers, tables and rows.
    for (size_t n = 0; n < good.size(); n += 7) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + n);
        // From 16 bytes on the length field exists and is set to the cut's size; otherwise these
        // cuts would stop at the total-size check with 210 and never reach the offset checks. Two
        // bytes are enough for sizes below 65536.
        if (n >= 16) {
            cut[12] = uint8_t(n);
            cut[13] = uint8_t(n >> 8);
            cut[14] = cut[15] = 0;
        }
        // Row 24 ends at byte 1648 of the 1776 in the sub-block. A cut behind the row must fail
        // all the same, because the search wants the complete sub-block inside the container.
        EXPECT_NE(FUNC_ChekParam(2, 2, 0, kKey, &d, int64_t(n), cut.data(), nullptr), 0) << n;
    }
}

TEST(Codes, LibraryCodesMapToThePlugInsCodes) {
    // The last three inputs have no case of their own and fall to the default, 255.
    const int32_t in[] = {0, 1, 100, -1, -2, -3, -4, -5, -6, -7, -10, -20, -100, -1000, 5};
    const int32_t out[] = {0, 1, 2, 17, 18, 19, 20, 21, 22, 23, 26, 36, 255, 255, 255};
    for (size_t i = 0; i < std::size(in); ++i) EXPECT_EQ(ChangeReturnCode(in[i]), out[i]) << in[i];
    EXPECT_EQ(DIVUR_WORK_SIZE(), 104);
}

TEST(Correction, GammaOnlyAndBacklightRows) {
    std::vector<Row> rows(kDivurRowCount);
    rows[21].g2n = 1800;  // (2, 1): backlight
    std::vector<uint8_t> c = container(rows);
    // b = 0 uses row 18 with the default gammas, b = 1 uses row 21 with gamma 2 at 1800/1000. Both
    // must bring the channels closer together.
    for (int32_t b : {0, 1}) {
        Image im = lm2_testing::castPatches(160, 120, 8);
        const double before = lm2_testing::channelSpread(im);
        Work w;
        const LmIDS src = im.memory();
        EXPECT_EQ(correct(w, c, im, src, 2, b), 0) << b;
        EXPECT_LT(lm2_testing::channelSpread(im), before) << b;
        // The handle outlives DIVUR_Correction and stays in the record until it is terminated, so
        // the gammas the run set can still be read from it.
        const auto& work = *reinterpret_cast<const DivurWork*>(w.bytes);
        uint32_t g1 = 0, g2 = 0;
        ASSERT_EQ(LM2GetGammaValue(work.handle, &g1, &g2), 0);
        EXPECT_EQ(g1, 1000u);
        EXPECT_EQ(g2, b == 0 ? 1000u : 1800u);
    }
}

TEST(Correction, ReversedThresholdsStopBeforeCorrecting) {
    std::vector<Row> rows(kDivurRowCount);
    // The quotient 4/2 is 2, which FUNC_ChekParam accepts, so the refusal has to come from the
    // library. Its code 1 ends the run with the picture untouched.
    rows[21] = Row{60, 50, 60, 1000, 1000, 1500, 1000, 4, 2};
    std::vector<uint8_t> c = container(rows);
    Image im = lm2_testing::castPatches(160, 120, 8);
    const Image before = im;
    Work w;
    const LmIDS src = im.memory();
    EXPECT_EQ(correct(w, c, im, src), 1);
    EXPECT_EQ(im.bytes, before.bytes);
}

TEST(Correction, FewLevelsAndCancel) {
    std::vector<uint8_t> c = container(std::vector<Row>(kDivurRowCount));
    Image im = lm2_testing::fewLevels(120, 100, 8, 79);
    const Image before = im;
    Work w;
    const LmIDS src = im.memory();
    // The library's -10 arrives here as 26. The run ends before the correction step, so the bytes
    // stay as they were.
    EXPECT_EQ(correct(w, c, im, src), 26);
    EXPECT_EQ(im.bytes, before.bytes);

    Image other = lm2_testing::castPatches(120, 100, 8);
    const LmIDS os = other.memory();
    Work w2;
    int calls = 0;
    // The lambda captures nothing, so the unary plus can turn it into a plain function pointer
    // that fits the void* parameter. It asks to stop on its first call; the library's 100 then
    // becomes 2, and the count of 1 shows that no call followed.
    auto stop = [](void* user, LmProgress*) -> int32_t { return ++*static_cast<int*>(user) >= 1 ? 1 : 0; };
    EXPECT_EQ(correct(w2, c, other, os, 2, 1, reinterpret_cast<void*>(+stop), &calls), 2);
    EXPECT_EQ(calls, 1);
}

// A second image through the same work record is corrected from its own statistics.
TEST(Correction, ASecondImageEqualsAFreshRun) {
    std::vector<Row> rows(kDivurRowCount);
    rows[21].g2n = 1600;
    std::vector<uint8_t> c = container(rows);
    Image first = lm2_testing::castPatches(160, 120, 8, 1, 1.0);
    Image second = lm2_testing::castPatches(160, 120, 8, 2, -1.0);
    // Copied before any run, because the correction overwrites second in place.
    Image fresh = second;
    Work shared, alone;
    const LmIDS a = first.memory(), b = second.memory(), f = fresh.memory();
    ASSERT_EQ(correct(shared, c, first, a), 0);
    // This run finds analysed set and builds a new handle. With the old one, the first picture's
    // histograms would add to the second's and the result would differ from the fresh run.
    ASSERT_EQ(correct(shared, c, second, b), 0);
    ASSERT_EQ(correct(alone, c, fresh, f), 0);
    EXPECT_EQ(second.bytes, fresh.bytes);
}

TEST(Correction, MemoryAndOneRawFileAgree) {
    std::vector<Row> rows(kDivurRowCount);
    rows[21].g2n = 1600;
    std::vector<uint8_t> c = container(rows);
    for (uint8_t bits : {8, 16}) {
        Image im = lm2_testing::castPatches(160, 120, bits);
        Image f = im;
        f.desc.storage = kLmStorageFile;
        f.offset = 256;
        // The file version starts with 256 filler bytes, so the offset in the source record has to
        // be honoured for the results to agree. The comparison below skips the same 256 bytes.
        f.bytes.insert(f.bytes.begin(), 256, 0);
        lm2_testing::RawFile file(f, "divur");
        Work wm, wf;
        const LmIDS m = im.memory(), fs = file.source(256);
        ASSERT_EQ(correct(wm, c, im, m), 0);
        ASSERT_EQ(correct(wf, c, f, fs), 0);
        const std::vector<uint8_t> out = file.read();
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + 256, out.end()), im.bytes) << int(bits);
    }
}

TEST(Lifecycle, InitialiseTerminateAndReinitialise) {
    std::vector<uint8_t> c = container(std::vector<Row>(kDivurRowCount));
    Image im = lm2_testing::castPatches(100, 80, 8);
    Work w;
    const auto& work = *reinterpret_cast<const DivurWork*>(w.bytes);
    // Terminating a record that was never initialised succeeds and does nothing.
    EXPECT_EQ(DIVUR_Terminate(w.bytes), 0);
    ASSERT_EQ(DIVUR_Initialize(w.bytes, 2, 1, 0, kKey, &im.desc, int32_t(c.size()), c.data()), 0);
    EXPECT_EQ(work.initialised, 1);
    LmInfo* first = work.handle;
    EXPECT_NE(first, nullptr);
    // c = 1 is refused, yet the handle from the call before is already gone: the record must read
    // as uninitialised and first must not be used any more.
    EXPECT_EQ(DIVUR_Initialize(w.bytes, 2, 1, 1, kKey, &im.desc, int32_t(c.size()), c.data()), 17);
    EXPECT_EQ(work.initialised, 0);
    ASSERT_EQ(DIVUR_Initialize(w.bytes, 2, 1, 0, kKey, &im.desc, int32_t(c.size()), c.data()), 0);
    // The destructor of w terminates the record once more, which an emptied record allows.
    EXPECT_EQ(DIVUR_Terminate(w.bytes), 0);
    EXPECT_EQ(work.initialised, 0);
    EXPECT_EQ(work.handle, nullptr);
}

TEST(Codec, SourceFormRoundTrip) {
    const std::vector<uint8_t> b = subBlock(numberedRows());
    cf::Dictionary d;
    // Each numbered row has nonzero bytes, so all 27 appear in the dictionary and the encoder has
    // to put every one back in its place.
    ASSERT_TRUE(divur::decodeParameterBlock(b.data(), b.size(), d));
    std::vector<uint8_t> again;
    std::string error;
    ASSERT_TRUE(divur::encodeParameterBlock(d, again, error)) << error;
    EXPECT_EQ(again, b);
    cf::Dictionary bad;
    bad.set("Rows", cf::Value(cf::Array()));
    // The added entry has no Row number and fails the encoder's first field check. An empty Rows
    // array would be accepted and give a table of zero rows.
    bad.get("Rows").array().push_back(cf::Value(cf::Dictionary()));
    EXPECT_FALSE(divur::encodeParameterBlock(bad, again, error));
}

}  // namespace
