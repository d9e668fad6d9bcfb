// The engine data file: sources, the writer, vxmdata and the loader's checks of each section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>

#include "engine/core/vxm_exception.h"
#include "engine/data/vxm_data.h"
#include "engine/data/vxm_data_writer.h"

namespace vxm::data {
namespace {

// Reads the whole file as raw bytes; stream buffer iterators skip no whitespace, so bytes such as
// 0x0A or 0x20 survive. A file that can't be opened gives an empty vector, not an error, so a
// caller comparing two files must first make sure that one of them holds something.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Turns source text into the bytes of a data file: ParseSource makes the sections and
// WriteDataFile lays them out. The checks are EXPECT rather than ASSERT because ASSERT needs a
// void function; after a failure the test goes on with whatever bytes there are.
std::vector<uint8_t> Build(const std::string& text) {
    std::vector<SourceSection> sections;
    std::string error;
    EXPECT_TRUE(ParseSource(text, "test", sections, error)) << error;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(WriteDataFile(sections, bytes, error)) << error;
    return bytes;
}

// Runs an accessor and gives the code it raised, or 0 when it returned normally, so a test can
// expect 0 for "accepted" and 10 for "refused". An exception of another type is not caught here
// and fails the test.
template <class F>
uint32_t RaisedCode(F f) {
    try {
        f();
    } catch (const VXMException& e) {
        return e.code();
    }
    return 0;
}

// Which of the two tables an accessor refuses.
std::pair<bool, bool> Refused(const std::vector<uint8_t>& bytes) {
    // A fresh loader for each call, so no table cached from other bytes can hide a refusal. A code
    // other than 10 counts as not refused.
    VXMDataFile file(bytes);
    return {RaisedCode([&] { file.SkinHueBounds(); }) == 10, RaisedCode([&] { file.Job18Offsets(); }) == 10};
}

// A directory of its own for each test that runs the tool, removed with its contents when the
// object goes out of scope, also when an ASSERT leaves the test early.
class TempDir {
public:
    TempDir() {
        // This must be a writable array, not a pointer to a literal: mkdtemp replaces the six X
        // characters in place and returns the same buffer, which is then copied into path_.
        char pattern[] = "/tmp/vxmdata_test_XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Runs the command through the system shell, so redirections in the string work. The result is a
// status to compare with 0, not the tool's plain exit code.
int Shell(const std::string& command) { return std::system(command.c_str()); }

// The smallest source that satisfies both rules: 256 low bounds of 90 followed by 256 high bounds
// of 200 make the 512 values of SHUE, and the offsets stay below 625. The section order matters,
// because the damage test takes directory entry 0 as SHUE and entry 1 as J18R.
const char kTables[] =
    "section SHUE int32\n"
    "recipe piecewise count=256 points=0:90,255:90\n"
    "recipe piecewise count=256 points=0:200,255:200\n"
    "section J18R int32\n"
    "recipe offsets count=2048 range=625 distinct=600 seed=1 prefix=1,2,3\n";

TEST(VXMDataTest, CrcIsTheZipCrc) {
    // The nine digits are the customary check input of CRC-32, and 0xCBF43926 is its published
    // result.
    const char check[] = "123456789";
    EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t*>(check), 9), 0xCBF43926u);
    // The eight-byte steps agree with a bit-by-bit reference at every length and alignment.
    std::vector<uint8_t> data(300);
    // The factor 37 is odd, so the values modulo 256 do not repeat within 256 bytes, and a byte
    // taken from the wrong place changes the sum.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
    // Starts 1 and 3 give unaligned reads. Lengths grow by 7, which shares no factor with 8, so
    // eight lengths in a row leave each remainder from 0 to 7 once and the tail after the
    // eight-byte steps is tried at each size. Length 0 is included and must give 0.
    for (size_t start : {0u, 1u, 3u})
        for (size_t n = 0; n + start <= data.size(); n += 7) {
            uint32_t crc = 0xFFFFFFFFu;
            for (size_t i = 0; i < n; ++i) {
                crc ^= data[start + i];
                // The reference works on the reflected polynomial: the lowest bit leaves first,
                // and the polynomial is mixed in only when that bit was 1.
                for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
            }
            ASSERT_EQ(Crc32(data.data() + start, n), crc ^ 0xFFFFFFFFu) << start << "+" << n;
        }
}

// Dumps the test file to source text, builds that text again and expects the same bytes. The dump
// goes into the temporary directory under the .vxs name because the build is given that directory
// as its input.
TEST(VXMDataTest, BuildAndDumpRoundTrip) {
    TempDir dir;
    const std::string dumped = dir.path() + "/dumped.vxs";
    ASSERT_EQ(Shell(std::string(VXMDATA) + " dump " + VXM_TEST_FILE + " > " + dumped), 0);
    ASSERT_EQ(Shell(std::string(VXMDATA) + " build " + dir.path() + " -o " + dir.path() + "/again.dat"), 0);
    const std::vector<uint8_t> original = ReadFile(VXM_TEST_FILE);
    // Without this check two unreadable files would both read as empty and compare equal.
    ASSERT_FALSE(original.empty());
    EXPECT_EQ(ReadFile(dir.path() + "/again.dat"), original);

    std::ifstream in(dumped);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The values include both ends of int32, where a wrong conversion or a lost sign would show.
    EXPECT_NE(text.find("section TINT int32\nvalues -5 0 7 2147483647 -2147483648\n"), std::string::npos) << text;
    // 3.0000000000000004 is the double just above 3 and needs 17 significant digits; a dump with
    // fewer would print 3 and the rebuilt file would differ.
    EXPECT_NE(text.find("values 0.5 -1.25 3.0000000000000004 1e-300"), std::string::npos) << text;

    // The test source's literal values and recipe, through the loader's generic check.
    VXMDataFile file(original);
    // CheckedSection takes a rule from its caller, so a tag outside kKnownSections can be read the
    // same way. The four bytes are the two lowest and the two highest, which shows that values
    // above 127 keep their sign.
    const SectionRule bytesRule{Tag("TBYT"), kLayoutBytes, 4, 0, 255, "test bytes"};
    const std::span<const uint8_t> raw = file.CheckedSection(bytesRule);
    EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.end()), (std::vector<uint8_t>{0, 1, 254, 255}));
}

// Bad input is tried at three levels: the tool as a process, the parser with one faulty text per
// row, and the writer with sections that the parser accepts.
TEST(VXMDataTest, ToolRefusesBadSources) {
    TempDir dir;
    std::ofstream(dir.path() + "/bad.vxs") << "section SHUE int32\nvalues 1.5\n";
    EXPECT_NE(Shell(std::string(VXMDATA) + " build " + dir.path() + " -o " + dir.path() + "/out.dat 2>/dev/null"), 0);
    // A refused build must leave no output behind, or a later step could take a partial file for a
    // finished one.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/out.dat"));
    EXPECT_NE(Shell(std::string(VXMDATA) + " frobnicate 2>/dev/null"), 0);

    struct Row {
        const char* text;
        const char* what;
    };
    // Each row breaks one rule. The limits are tight where they can be: range=5 allows the values
    // 0 to 4, so 6 distinct values can't exist and a prefix of 5 is the first value outside.
    const Row rows[] = {
        {"values 1\n", "values before a section"},
        {"section SH int32\n", "a short tag"},
        {"section SHUE int16\n", "an unknown layout"},
        {"section SHUE int32\nvalues x\n", "a value that is no number"},
        {"section SHUE int32\nrecipe nothing count=1\n", "an unknown recipe"},
        {"section SHUE int32\nrecipe offsets count=10 range=5 distinct=6 seed=1\n", "more distinct than the range"},
        {"section SHUE int32\nrecipe piecewise count=4 points=0:1\n", "one point"},
        {"section SHUE int32\nrecipe offsets count=10 range=5 distinct=3 seed=1 prefix=5\n",
         "a prefix beyond the range"},
        {"section SHUE int32\nrecipe piecewise count=99999999 points=0:1,1:2\n", "a count beyond any table"},
        {"section SHUE int32\nfrob\n", "an unknown keyword"},
        {"section GCVA double\nrecipe gaincurve at64=-0.06 peak=0.3\n", "a gain curve of two signs"},
        {"section GCVA double\nrecipe gaincurve at64=0.3 peak=0.2\n", "a level-64 gain beyond the peak"},
        {"section GCVA double\nrecipe gaincurve at64=0.06 peak=0.8\n", "a gain peak beyond 0.76"},
    };
    for (const Row& r : rows) {
        std::vector<SourceSection> sections;
        std::string error;
        EXPECT_FALSE(ParseSource(r.text, "t", sections, error)) << r.what;
        // The source name passed in is "t", so the message has to carry "t:" and tell the user
        // which source is at fault.
        EXPECT_NE(error.find("t:"), std::string::npos) << r.what << ": " << error;
    }
    // A repeated tag and a byte value of 256 both pass the parser; the writer is the one that
    // refuses them. Code that fills SourceSection itself therefore still meets these checks.
    std::vector<SourceSection> twice;
    std::string error;
    ASSERT_TRUE(ParseSource("section ABCD bytes\nsection ABCD bytes\n", "t", twice, error));
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(WriteDataFile(twice, bytes, error));
    std::vector<SourceSection> wide;
    ASSERT_TRUE(ParseSource("section ABCD bytes\nvalues 256\n", "t", wide, error));
    EXPECT_FALSE(WriteDataFile(wide, bytes, error));
}

// The prefix holds 41 twice on purpose: the first four values must come out as given, repeat
// included, while the whole table still has exactly 595 distinct values, each from 0 to 624.
TEST(VXMDataTest, OffsetsRecipeKeepsItsPromises) {
    std::vector<SourceSection> sections;
    std::string error;
    ASSERT_TRUE(
        ParseSource("section TTTT int32\n"
                    "recipe offsets count=2048 range=625 distinct=595 seed=7 prefix=41,342,84,41\n",
                    "t", sections, error))
        << error;
    const std::vector<double>& v = sections[0].values;
    ASSERT_EQ(v.size(), 2048u);
    EXPECT_EQ((std::vector<double>(v.begin(), v.begin() + 4)), (std::vector<double>{41, 342, 84, 41}));
    EXPECT_EQ(std::set<double>(v.begin(), v.end()).size(), 595u);
    for (double x : v) EXPECT_TRUE(x >= 0 && x < 625);
}

// The skin-hue window needs each low bound at or below its high bound; one crossed entry refuses
// the section (no smoothing), the other tables stay.
TEST(VXMDataTest, CrossedSkinHueBoundsAreRefused) {
    // Both files carry the same sound offsets, so a refusal in the second column would mean that
    // damage to the bounds had spread.
    const std::string j18 = "section J18R int32\nrecipe offsets count=2048 range=625 distinct=600 seed=1\n";
    const std::string sound =
        "section SHUE int32\nrecipe piecewise count=256 points=0:81,190:182,255:169\n"
        "recipe piecewise count=256 points=0:240,255:225\n" +
        j18;
    // The low curve is lifted to 250 at saturation 100, where the high curve, running from 240
    // down to 225, lies below it. 250 is still within the rule's 0 to 359, so the range check lets
    // it pass and only the comparison of low with high can refuse it.
    const std::string crossed =
        "section SHUE int32\nrecipe piecewise count=256 points=0:81,100:250,101:150,255:169\n"
        "recipe piecewise count=256 points=0:240,255:225\n" +
        j18;
    const std::vector<uint8_t> good = Build(sound), bad = Build(crossed);
    EXPECT_EQ(Refused(good), std::make_pair(false, false));
    EXPECT_EQ(Refused(bad), std::make_pair(true, false));
    // Only when VXM_DATA_SEED_DIR is set are the two files also kept there, for use outside the
    // test. The expectations above do not depend on it.
    if (const char* seeds = std::getenv("VXM_DATA_SEED_DIR")) {
        std::ofstream(std::string(seeds) + "/skin-hue.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(good.size()));
        std::ofstream(std::string(seeds) + "/skin-hue-low-above-high.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(bad.data()), static_cast<std::streamsize>(bad.size()));
    }
}

// Starts from one sound file, applies one damage to a copy and checks which of the two tables is
// refused. Damage to a section or its entry should cost that table only; damage to the shared
// header costs both.
TEST(VXMDataTest, EachDamageRefusesOnlyItsSection) {
    const std::vector<uint8_t> good = Build(kTables);
    ASSERT_EQ(Refused(good), std::make_pair(false, false));
    VXMDataFile sound(good);
    // Index 300 is 256 + 44, the high bound at saturation 44, and so 200 rather than the low bound
    // of 90.
    EXPECT_EQ(sound.SkinHueBounds()[300], 200);
    EXPECT_EQ(sound.Job18Offsets()[2], 3);

    VXMDataFile probe(good);
    // The entries are copied out of the sound file; the damages below use their offsets and
    // lengths to find the bytes to change.
    const DirectoryEntry shue = probe.directory()[0];
    const DirectoryEntry j18 = probe.directory()[1];
    // Overwrites one 32-bit word of a directory entry in little-endian order. The words follow
    // DirectoryEntry: 0 tag, 1 layout, 2 element size, 3 count, 4 offset, 5 length, 6 CRC. Entry
    // 1, word 4 lies at byte 12 + 28 + 16 = 56.
    auto entryWord = [](std::vector<uint8_t>& b, int entry, int word, uint32_t v) {
        uint8_t* at = b.data() + kHeaderBytes + kEntryBytes * entry + 4 * word;
        for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
    };
    struct Row {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool shueRefused, j18Refused;
    };
    // The offset 0xFFFFFFF0 matters for the bounds check: added to the 8192 bytes of the offsets
    // in 32 bits it wraps to 8176, which looks like a place inside the file. Overlapping sections
    // refuse both tables, since neither can be told to be the right one. Bytes 0, 4 and 8 belong
    // to the header, so changing them leaves no directory to trust.
    const Row rows[] = {
        {"truncated inside the offsets", [&](std::vector<uint8_t>& b) { b.resize(j18.offset + 100); }, false, true},
        {"a wrong CRC of the bounds", [&](std::vector<uint8_t>& b) { b[shue.offset + 5] ^= 1; }, true, false},
        {"a wrong CRC of the offsets", [&](std::vector<uint8_t>& b) { b[j18.offset + 4] ^= 0x10; }, false, true},
        {"a wrong section size", [&](std::vector<uint8_t>& b) { entryWord(b, 0, 5, shue.length - 4); }, true, false},
        {"a wrong element count", [&](std::vector<uint8_t>& b) { entryWord(b, 0, 3, 511); }, true, false},
        {"a wrong layout", [&](std::vector<uint8_t>& b) { entryWord(b, 1, 1, kLayoutBytes); }, false, true},
        {"a section reaching past the file",
         [&](std::vector<uint8_t>& b) { entryWord(b, 1, 4, static_cast<uint32_t>(b.size() - 8)); }, false, true},
        {"an offset near 4 GB", [&](std::vector<uint8_t>& b) { entryWord(b, 1, 4, 0xFFFFFFF0u); }, false, true},
        {"a section inside the directory", [&](std::vector<uint8_t>& b) { entryWord(b, 0, 4, 4); }, true, false},
        {"a missing section", [&](std::vector<uint8_t>& b) { entryWord(b, 1, 0, Tag("XXXX")); }, false, true},
        {"an offset out of bounds",
         [&](std::vector<uint8_t>& b) {
             // Little-endian 0x0271 is 2 x 256 + 113 = 625, one more than the largest offset the
             // rule admits.
             b[j18.offset] = 0x71;  // 625
             b[j18.offset + 1] = 0x02;
             b[j18.offset + 2] = 0;
             b[j18.offset + 3] = 0;
             // The CRC is made to match the changed bytes; otherwise the checksum would refuse the
             // section first and the value check would go untested.
             entryWord(b, 1, 6, Crc32(b.data() + j18.offset, j18.length));
         },
         false, true},
        {"overlapping sections", [&](std::vector<uint8_t>& b) { entryWord(b, 1, 4, shue.offset + 4); }, true, true},
        {"a bad magic", [&](std::vector<uint8_t>& b) { b[0] = 'X'; }, true, true},
        {"another version", [&](std::vector<uint8_t>& b) { b[4] = 2; }, true, true},
        {"a directory past the file", [&](std::vector<uint8_t>& b) { b[8] = 200; }, true, true},
        {"no bytes at all", [&](std::vector<uint8_t>& b) { b.clear(); }, true, true},
    };
    for (const Row& r : rows) {
        // A new copy for each row, so damages do not add up.
        std::vector<uint8_t> bytes = good;
        r.damage(bytes);
        EXPECT_EQ(Refused(bytes), std::make_pair(r.shueRefused, r.j18Refused)) << r.what;
    }
}

TEST(VXMDataTest, TheBuiltFileLoadsWhole) {
    std::unique_ptr<VXMDataFile> file = VXMDataFile::Open(VXM_DATA_FILE);
    ASSERT_TRUE(file->headerIsSound());
    // CheckedSection looks at the entry, the place and the CRC, not at the values; those are
    // checked by the accessors called below.
    for (const SectionRule* rule : kKnownSections) EXPECT_NO_THROW(file->CheckedSection(*rule)) << rule->name;

    // The telling rows of each table.
    const std::span<const int32_t> offsets = file->Job18Offsets();
    EXPECT_EQ((std::vector<int32_t>(offsets.begin(), offsets.begin() + 8)),
              (std::vector<int32_t>{41, 342, 84, 250, 419, 99, 228, 608}));
    // The table has 2048 entries but only 595 distinct offsets, so repeats are expected.
    EXPECT_EQ(std::set<int32_t>(offsets.begin(), offsets.end()).size(), 595u);
    const std::span<const int32_t> hue = file->SkinHueBounds();
    // Each row is a saturation, its low bound and its high bound; the high one is found 256 places
    // after the low one.
    const int rows[][3] = {{0, 81, 240},    {50, 109, 236},  {100, 148, 228},
                           {150, 168, 232}, {200, 181, 230}, {255, 169, 225}};
    for (const auto& r : rows) {
        EXPECT_EQ(hue[static_cast<size_t>(r[0])], r[1]) << r[0];
        EXPECT_EQ(hue[256 + static_cast<size_t>(r[0])], r[2]) << r[0];
    }
    // Low bounds of at most 182 and high bounds of at least 225 keep the window open at each
    // saturation, with at least 43 degrees between them.
    for (int s = 0; s < 256; ++s) {
        EXPECT_LE(hue[static_cast<size_t>(s)], 182) << s;
        EXPECT_GE(hue[256 + static_cast<size_t>(s)], 225) << s;
        EXPECT_LE(hue[256 + static_cast<size_t>(s)], 251) << s;
    }

    EXPECT_NEAR(file->GainCurves(0)[64], -0.062, 1e-12);
    // Curve 6 of set B at level 64: 6 x 256 + 64 = 1600.
    EXPECT_NEAR(file->GainCurves(1)[6 * 256 + 64], -0.092, 1e-12);

    // Open gives an object even for a missing path, so the result can be used without a null
    // check; its accessors then raise 10.
    EXPECT_FALSE(VXMDataFile::Open("/nonexistent/vxm.dat")->headerIsSound());
}

// Parses one source file from the resources directory, so a test can write a file holding just
// those tables. The file name is passed on for the parser's messages.
std::vector<SourceSection> SourcesOf(const std::string& file) {
    std::ifstream in(std::string(VXM_RESOURCES_DIR) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<SourceSection> sections;
    std::string error;
    EXPECT_TRUE(ParseSource(text.str(), file, sections, error)) << error;
    return sections;
}

// Does nothing unless VXM_DATA_SEED_DIR is set, so callers need no check of their own.
void WriteSeed(const char* name, const std::vector<uint8_t>& bytes) {
    if (const char* seeds = std::getenv("VXM_DATA_SEED_DIR"))
        std::ofstream(std::string(seeds) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The gain curves keep their known values at level 64 and their signs; a gain that is not finite
// or lies beyond 1 refuses its set only.
TEST(VXMDataTest, GainCurvesKeepTheirKnownValuesAndRefuseBadGains) {
    std::vector<uint8_t> good;
    std::string error;
    ASSERT_TRUE(WriteDataFile(SourcesOf("gain_curves.vxs"), good, error)) << error;
    WriteSeed("gain-curves.dat", good);
    VXMDataFile file(good);
    struct Known {
        int set, curve;
        double at64;
    };
    const Known known[] = {{0, 0, -0.062}, {0, 3, 0.041}, {0, 6, -0.052}, {0, 9, 0.057},
                           {1, 0, -0.054}, {1, 3, 0.028}, {1, 6, -0.092}, {1, 9, 0.041}};
    for (const Known& k : known)
        EXPECT_NEAR(file.GainCurves(k.set)[static_cast<size_t>(k.curve) * 256 + 64], k.at64, 1e-12)
            << k.set << "/" << k.curve;
    for (int set = 0; set < 2; ++set) {
        const std::span<const double> g = file.GainCurves(set);
        ASSERT_EQ(g.size(), 12u * 256u);
        for (size_t c = 0; c < 12; ++c) {
            // The signs come in threes and repeat after six curves: 0 to 2 and 6 to 8 are
            // negative, 3 to 5 and 9 to 11 positive. Curve 7 gives 7 % 6 = 1 and is therefore
            // negative.
            const double sign = (c % 6) < 3 ? -1.0 : 1.0;
            EXPECT_EQ(g[c * 256], 0.0) << c;
            double largest = 0, roughest = 0;
            // Stops at 254 because the step check reads level v + 1. Level 255 thus takes part in
            // the smoothness check but not in those of sign and size, and level 0 must be exactly
            // 0.
            for (size_t v = 1; v < 255; ++v) {
                EXPECT_GT(sign * g[c * 256 + v], 0.0) << set << "/" << c << " at " << v;
                largest = std::max(largest, std::fabs(g[c * 256 + v]));
                roughest = std::max(roughest, std::fabs(g[c * 256 + v + 1] - g[c * 256 + v]));
            }
            // The same limit at which the gaincurve recipe refuses a peak.
            EXPECT_LE(largest, 0.76) << c;
            EXPECT_LT(roughest, 0.05) << "smooth: " << set << "/" << c;
        }
    }
    EXPECT_EQ(RaisedCode([&] { file.GainCurves(2); }), 10u);

    VXMDataFile probe(good);
    const DirectoryEntry a = probe.directory()[0];
    // The CRC patch below writes to the first directory entry, so it only works if set A is stored
    // there.
    ASSERT_EQ(a.tag, Tag("GCVA"));
    // NaN needs its own case: it is neither below -1 nor above 1, so a plain range comparison
    // would let it through.
    const double bad[] = {1.5, -1.25, std::nan(""), INFINITY};
    for (double value : bad) {
        std::vector<uint8_t> bytes = good;
        // Element 300 is curve 1 at level 300 - 256 = 44, at byte 2400 of the section. memcpy is
        // used because the byte buffer holds no double objects to assign to.
        std::memcpy(bytes.data() + a.offset + 8 * 300, &value, 8);
        const uint32_t crc = Crc32(bytes.data() + a.offset, a.length);
        // Puts the matching CRC into word 6 of entry 0, bytes 36 to 39 of the file, so that the
        // gain itself is what gets refused.
        for (int i = 0; i < 4; ++i)
            bytes[kHeaderBytes + 24 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
        VXMDataFile damaged(bytes);
        EXPECT_EQ(RaisedCode([&] { damaged.GainCurves(0); }), 10u) << value;
        // Set B is read from the same damaged file and must still load, so a caller can lose one
        // set and keep the other.
        EXPECT_EQ(RaisedCode([&] { damaged.GainCurves(1); }), 0u) << value;
    }
}

// An offset below 0 would exchange a pixel outside the window: the table is refused.
TEST(VXMDataTest, NegativeExchangeOffsetIsRefused) {
    const std::vector<uint8_t> bytes =
        Build("section J18R int32\nvalues 41 -1\nrecipe offsets count=2048 range=625 distinct=590 seed=18\n");
    WriteSeed("job18-offsets-negative.dat", bytes);
    VXMDataFile file(bytes);
    EXPECT_EQ(RaisedCode([&] { file.Job18Offsets(); }), 10u);
    // The same source with 1 in place of -1 is accepted, which shows that the sign alone caused
    // the refusal.
    VXMDataFile sound(
        Build("section J18R int32\nvalues 41 1\nrecipe offsets count=2048 range=625 distinct=590 seed=18\n"));
    EXPECT_EQ(sound.Job18Offsets()[1], 1);
}

// The scene tables' sources alone: they build in a moment (the face classifier's take seconds).
std::vector<SourceSection> SceneSources() {
    std::ifstream in(std::string(VXM_RESOURCES_DIR) + "/scene_tables.vxs");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<SourceSection> sections;
    std::string error;
    EXPECT_TRUE(ParseSource(text.str(), "scene_tables.vxs", sections, error)) << error;
    return sections;
}

TEST(VXMDataTest, SceneTablesKeepTheirKnownRows) {
    std::unique_ptr<VXMDataFile> file = VXMDataFile::Open(VXM_DATA_FILE);
    const RpxPrototypeSet& whole = file->WholePrototypes();
    const RpxPrototypeSet& cell = file->CellPrototypes();
    // Prototypes are stored one after another, so the first six values are the whole features of
    // prototype 0; in the cell set it is the first eight.
    EXPECT_EQ(std::vector<int>(whole.prototypes.begin(), whole.prototypes.begin() + 6),
              (std::vector<int>{42, 22, 24, 24, 0, 0}));
    EXPECT_EQ(std::vector<int>(cell.prototypes.begin(), cell.prototypes.begin() + 8),
              (std::vector<int>{96, 59, 70, 71, 83, 33, 11, 24}));
    using Counts = std::vector<std::pair<int32_t, int32_t>>;
    // Pairs of class and count. They must add up to the size of the set: 25 + 7 + 19 + 18 + 29 =
    // 98 here, and 25 + 143 + 268 + 167 = 603 for the cells.
    EXPECT_EQ(whole.classCounts, (Counts{{1, 25}, {2, 7}, {3, 19}, {4, 18}, {5, 29}}));
    EXPECT_EQ(cell.classCounts, (Counts{{1, 25}, {4, 143}, {5, 268}, {6, 167}}));
    EXPECT_EQ(std::count(whole.weights.begin(), whole.weights.end(), 100), 98);
    EXPECT_EQ(std::count(cell.weights.begin(), cell.weights.end(), 100), 373);
    EXPECT_EQ(*std::min_element(cell.weights.begin(), cell.weights.end()), 47);
    EXPECT_EQ(cell.weights[0], 100);

    const std::span<const double> chroma = file->CuspChroma(), lightness = file->CuspLightness();
    // Each row is a hue in degrees, its chroma and its lightness, compared within 2 percent: 120.9
    // may be off by about 2.4.
    const double rows[][3] = {{0, 120.9, 41.2}, {90, 120.9, 85.9}, {180, 120.9, 213.8}, {240, 127.6, 154.5}};
    for (const auto& r : rows) {
        EXPECT_NEAR(chroma[static_cast<size_t>(r[0])], r[1], 0.02 * r[1]) << r[0];
        EXPECT_NEAR(lightness[static_cast<size_t>(r[0])], r[2], 0.02 * r[2]) << r[0];
    }
    // The extra entry for 360 degrees must equal the one for 0, so that interpolating from 359
    // upwards meets no jump.
    EXPECT_DOUBLE_EQ(chroma[360], chroma[0]);
    for (double c : chroma) {
        EXPECT_GE(c, 110);
        EXPECT_LE(c, 137);
    }

    // Rows 16 and 19 (gray), 68 and 69 (skin) under 3000, 5000 and 8000 K, rounded.
    auto rgb = [](std::span<const double> t, int row, int illuminant) {
        std::vector<int> v;
        for (int c = 0; c < 3; ++c)
            v.push_back(
                static_cast<int>(t[(static_cast<size_t>(row) * 6 + static_cast<size_t>(illuminant)) * 3 + c] + 0.5));
        return v;
    };
    const std::span<const double> gray = file->GrayReference(), skin = file->SkinReference();
    EXPECT_EQ(rgb(gray, 19, 0), (std::vector<int>{230, 179, 104}));
    EXPECT_EQ(rgb(gray, 16, 0), (std::vector<int>{121, 79, 33}));
    EXPECT_EQ(rgb(gray, 19, 2), (std::vector<int>{198, 189, 180}));
    EXPECT_EQ(rgb(gray, 16, 2), (std::vector<int>{94, 87, 81}));
    EXPECT_EQ(rgb(gray, 19, 5), (std::vector<int>{176, 186, 227}));
    EXPECT_EQ(rgb(gray, 16, 5), (std::vector<int>{76, 84, 120}));
    EXPECT_EQ(rgb(skin, 69, 0), (std::vector<int>{240, 123, 28}));
    EXPECT_EQ(rgb(skin, 68, 0), (std::vector<int>{154, 72, 20}));
    EXPECT_EQ(rgb(skin, 69, 5), (std::vector<int>{190, 125, 129}));
    EXPECT_EQ(rgb(skin, 68, 5), (std::vector<int>{104, 74, 91}));
    // The last colour of the skin table has a red value but zero green and blue. These zeros are
    // part of the data, so a loader must accept 0 as a valid reference.
    EXPECT_EQ(skin[skin.size() - 1], 0.0);
    EXPECT_EQ(skin[skin.size() - 2], 0.0);
    EXPECT_GT(skin[skin.size() - 3], 0.0);

    // The dump tells the class counts.
    TempDir dir;
    const std::string dumped = dir.path() + "/dump.txt";
    ASSERT_EQ(Shell(std::string(VXMDATA) + " dump " + VXM_DATA_FILE + " > " + dumped), 0);
    std::ifstream in(dumped);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("# 98 prototypes of 6 features, classes 1 (25) 2 (7) 3 (19) 4 (18) 5 (29)"),
              std::string::npos);
    EXPECT_NE(text.str().find("# 603 prototypes of 8 features, classes 1 (25) 4 (143) 5 (268) 6 (167)"),
              std::string::npos);
}

TEST(VXMDataTest, PrototypeSetsAndColourTablesRefuseBadValues) {
    struct Row {
        const char* what;
        uint32_t tag;
        size_t index;  // the value changed
        double value;
    };
    // The whole-image set: 3 header words, 5 (class, count) pairs, 6 selector pairs, then
    // 588 prototype bytes, 98 classes and 98 weights.
    const size_t bytes = 3 + 10 + 12, classes = bytes + 588, weights = classes + 98;
    // Indexes 3 and 4 hold the first class and its count. A count of 26 instead of 25 makes the
    // total 99 for 98 prototypes; index 5 is the second class, so a 1 there repeats the first.
    const Row rows[] = {
        {"a class count one too high", kWholePrototypes.tag, 4, 26},
        {"a prototype of another class", kWholePrototypes.tag, classes + 5, 2},
        {"a class outside the list", kWholePrototypes.tag, classes + 5, 7},
        {"a prototype count not the set's", kWholePrototypes.tag, 0, 97},
        {"a prototype byte above 100", kWholePrototypes.tag, bytes + 3, 101},
        {"a weight above 100", kWholePrototypes.tag, weights + 1, 101},
        {"a negative class count", kWholePrototypes.tag, 4, -1},
        {"a class given twice", kWholePrototypes.tag, 5, 1},
        {"a cusp chroma not finite", kCuspChroma.tag, 7, std::nan("")},
        {"a reference beyond 255", kSkinReference.tag, 9, 256},
    };
    const std::vector<SourceSection> good = SceneSources();
    for (const Row& r : rows) {
        std::vector<SourceSection> sections = good;
        // The value is changed before writing, so the writer stores a CRC that fits it and the
        // refusal must come from the loader's check of the values.
        for (SourceSection& s : sections)
            if (s.tag == r.tag) s.values[r.index] = r.value;
        std::vector<uint8_t> out;
        std::string error;
        ASSERT_TRUE(WriteDataFile(sections, out, error)) << error;
        VXMDataFile file(out);
        // Only the table named in the row may raise 10. The cell set and the gray references are
        // not touched by a row, so they must load each time.
        const bool whole = r.tag == kWholePrototypes.tag;
        EXPECT_EQ(RaisedCode([&] { file.WholePrototypes(); }), whole ? 10u : 0u) << r.what;
        EXPECT_EQ(RaisedCode([&] { file.CellPrototypes(); }), 0u) << r.what;
        EXPECT_EQ(RaisedCode([&] { file.CuspChroma(); }), r.tag == kCuspChroma.tag ? 10u : 0u) << r.what;
        EXPECT_EQ(RaisedCode([&] { file.SkinReference(); }), r.tag == kSkinReference.tag ? 10u : 0u) << r.what;
        EXPECT_EQ(RaisedCode([&] { file.GrayReference(); }), 0u) << r.what;
        if (const char* seeds = std::getenv("VXM_DATA_SEED_DIR"); seeds && r.index == 4) {
            std::ofstream(std::string(seeds) + "/scene-whole-counts-off.dat", std::ios::binary)
                .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
        }
    }
    // The recipes refuse what cannot make a sound table.
    for (const char* bad :
         {"section RPXW int32\nrecipe prototypes count=4 features=2 selectors=0:2,1:2 classes=1:3 "
          "first=1,2 firstclass=1 archetypes=1:5,5 jitter=1,1 full=4 seed=1\n",
          "section CUSC double\nrecipe cusp value=chroma check=0:150 tolerance=0.02\n",
          "section GREF double\nrecipe references rows=4 kind=gray pins=9@3000:1/2/3 zeros=0 seed=1\n"}) {
        std::vector<SourceSection> sections;
        std::string error;
        EXPECT_FALSE(ParseSource(bad, "bad", sections, error)) << bad;
    }
    if (const char* seeds = std::getenv("VXM_DATA_SEED_DIR")) {
        std::vector<SourceSection> sections = good;
        // Lowers the count from 25 to 24, so the class counts add up to 602 for 603 prototypes.
        // This file is only written out here, with no expectation on how it loads.
        for (SourceSection& s : sections)
            if (s.tag == kCellPrototypes.tag) s.values[4] -= 1;  // class 1's count
        std::vector<uint8_t> out;
        std::string error;
        ASSERT_TRUE(WriteDataFile(good, out, error)) << error;
        std::ofstream(std::string(seeds) + "/scene-tables.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
        ASSERT_TRUE(WriteDataFile(sections, out, error)) << error;
        std::ofstream(std::string(seeds) + "/scene-cell-counts-off.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    }
}

}  // namespace
}  // namespace vxm::data
