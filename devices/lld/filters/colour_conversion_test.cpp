/*
 * Checks the colour conversion at three levels: mode words, lookup and line conversion on a file
 * in memory; set-up from a scan request through the context; and the text source of colour tables
 * with the file written from it. Most files hold identity lattices, so identityKTFLevel can
 * predict the converted samples and any other difference is an error. Malformed files are made by
 * patching single fields of a good one, so that a refusal can be traced to that field.
 */
#include "devices/lld/filters/colour_conversion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "devices/lld/filters/ktf_writer.h"
#include "devices/lld/linepath/linepath_hooks.h"
#include "devices/lld/setup/setup_hooks.h"
#include "platform/testing/temp_folder.h"

namespace {

// A file held in a block of exactly its size, so that a read past it is caught.
struct File {
    // The info points into this object's own vector, so a copied File would still refer to the
    // original's bytes.
    explicit File(const std::vector<std::uint8_t>& bytes) : data(bytes.size()) {
        std::memcpy(data.data(), bytes.data(), bytes.size());
        info.contents = data.data();
    }
    std::vector<std::uint8_t> data;
    ParamInfo_struct info{};
};

// Releases the work at the end of the scope, also when an ASSERT leaves the test early.
struct Work {
    KTFConversionWork* w = nullptr;
    ~Work() { ktfshlib_terminate(&w); }
};

// Overwrites bytes in place and never grows the file. Callers name T explicitly because its size
// decides how many bytes are replaced.
template <class T>
void put(std::vector<std::uint8_t>& f, std::size_t at, T v) {
    std::memcpy(f.data() + at, &v, sizeof v);
}

std::uint32_t read32(const std::vector<std::uint8_t>& f, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, f.data() + at, sizeof v);
    return v;
}

TEST(ColourConversion, ModeWordsBySourceKind) {
    // The mode bits run through 1, 2, 4, 8 twice, so kinds that share a nibble, such as 3 and 5,
    // are seen with different bits. Kind 7 lies past the defined kinds and takes the default
    // nibble.
    const std::uint16_t expected[] = {0x8401, 0x9402, 0x9404, 0x2408, 0x4401, 0x2402, 0x4404, 0x8408};
    const std::uint8_t bits[] = {1, 2, 4, 8, 1, 2, 4, 8};
    for (std::uint8_t kind = 0; kind < 8; ++kind) EXPECT_EQ(ktfModeWord(kind, bits[kind]), expected[kind]) << +kind;
}

TEST(ColourConversion, IdentityLatticesLeaveLinesUnchanged) {
    // Unchanged up to the conversion's truncation inside cells whose width is not a power of two.
    File file(writeIdentityKTF(modelKTFEntries()));
    // The fixed seed makes a failing line reproducible.
    std::mt19937 random(1);
    // Mode bit and grid have to match the model's entries for source kind 3, since the expected
    // values are worked out from the grid given here.
    const std::pair<std::uint8_t, std::uint32_t> modes[] = {{1, 17}, {2, 33}, {4, 2}};
    for (const auto& [modeBit, grid] : modes) {
        for (std::uint8_t bits : {8, 16}) {
            SCOPED_TRACE(testing::Message() << "mode bit " << +modeBit << " bits " << +bits);
            Work w;
            ASSERT_EQ(ktfshlib_initialize(&w.w, &file.info, file.data.size(), 3, modeBit, 64, 10, bits), 0);
            std::vector<std::uint8_t> line(64 * 3 * bits / 8);
            for (auto& b : line) b = static_cast<std::uint8_t>(random());
            std::vector<std::uint8_t> expected = line;
            if (bits == 8) {
                for (auto& b : expected) b = static_cast<std::uint8_t>(identityKTFLevel(b, grid, 8));
            } else {
                // Two bytes form one sample in host order, the way the conversion reads them; 64
                // pixels make 384 bytes at this depth.
                for (std::size_t i = 0; i < expected.size(); i += 2) {
                    std::uint16_t v;
                    std::memcpy(&v, &expected[i], 2);
                    v = identityKTFLevel(v, grid, 16);
                    std::memcpy(&expected[i], &v, 2);
                }
            }
            std::vector<std::uint8_t> converted = line;
            ASSERT_EQ(ktfshlib_set_and_get_line(w.w, converted.data()), 0);
            EXPECT_EQ(converted, expected);
        }
    }
    // The closed form itself: grid points and whole power-of-two cells are exact.
    for (std::uint32_t v : {0u, 16u, 17u, 100u, 240u, 255u}) EXPECT_EQ(identityKTFLevel(v, 17, 8), v);
    // The last of the 16 cells runs from 240 to 255 and is 15 wide instead of 16, so 241 is
    // truncated to 240, while 255 is itself a grid point.
    EXPECT_EQ(identityKTFLevel(241, 17, 8), 240);
    // 61440 is 15 * 4096, the last grid point before the narrower end cell.
    EXPECT_EQ(identityKTFLevel(61440, 17, 16), 61440);
    // Two points leave a single cell over the whole range, and its upper end must still come out
    // exact.
    EXPECT_EQ(identityKTFLevel(65535, 2, 16), 65535);
}

TEST(ColourConversion, MissingEntriesAndMalformedFiles) {
    // Mode word 0x8401 belongs to source kind 0 with mode bit 1. Two points per axis make a
    // lattice of 8 * 3 = 24 bytes.
    const std::vector<KTFEntry> one = {{0x8401, 2, 8}};
    const std::vector<std::uint8_t> good = writeIdentityKTF(one);
    {
        File f(good);
        Work w;
        EXPECT_EQ(ktfshlib_initialize(&w.w, &f.info, f.data.size(), 0, 1, 8, 1, 8), 0);
        // The refused calls reuse the work of the successful one, which stays in place and is
        // freed once at the end. 0x9753 is 151/83: 0x97 is 151 and 0x53 is 83.
        EXPECT_EQ(ktfshlib_initialize(&w.w, &f.info, f.data.size(), 0, 1, 8, 1, 16), 0x9753);  // no 16-bit entry
        EXPECT_EQ(ktfshlib_initialize(&w.w, &f.info, f.data.size(), 1, 1, 8, 1, 8), 0x9753);   // other source nibble
        EXPECT_EQ(ktfshlib_initialize(&w.w, &f.info, f.data.size(), 0, 2, 8, 1, 8), 0x9753);   // other mode bit
    }
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    // The header ends at byte 24, so 23 bytes cut into the count itself.
    cases.push_back({"shorter than the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 23)});
    auto count = good;
    // Three entries would need 24 + 3 * 24 = 96 bytes, more than this one-entry file has.
    put<std::uint32_t>(count, kKTFCountAt, 3);
    cases.push_back({"count past the end", count});
    auto huge = good;
    // In 32-bit arithmetic 24 + 24 * (2^32 - 1) wraps to exactly 0 and would pass the size check,
    // so this case needs the 64-bit calculation.
    put<std::uint32_t>(huge, kKTFCountAt, 0xFFFFFFFF);
    cases.push_back({"count of 2^32 - 1", huge});
    // Grids 0 and 1 would need only 0 and 3 bytes of lattice, which fit, so it is the lower limit
    // that refuses them. 257 is the first value above the upper limit.
    for (std::uint16_t grid : {0, 1, 257}) {
        auto g = good;
        put<std::uint16_t>(g, kKTFEntriesAt + 2, grid);
        cases.push_back({"grid out of range", g});
    }
    auto grown = good;
    // 27 points of three bytes need 81 bytes where the file holds 24.
    put<std::uint16_t>(grown, kKTFEntriesAt + 2, 3);  // lattice of 3³ points no longer fits
    cases.push_back({"lattice past the end", grown});
    auto offset = good;
    // Adding the 24 lattice bytes in 32 bits would wrap to 8 and seem to lie inside the file.
    put<std::uint32_t>(offset, kKTFEntriesAt + 20, 0xFFFFFFF0);
    cases.push_back({"offset past the end", offset});
    // The lattice reaches to the end of the file, so losing a single byte is enough.
    cases.push_back({"lattice cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)});
    {
        const std::vector<std::uint8_t> wide = writeIdentityKTF({{0x8401, 2, 16}});
        auto odd = wide;
        // The extra byte leaves room for the lattice moved up by one, so only the alignment check
        // can refuse it.
        odd.push_back(0);
        put<std::uint32_t>(odd, kKTFEntriesAt + 20, read32(wide, kKTFEntriesAt + 20) + 1);
        File f(odd);
        Work w;
        EXPECT_EQ(ktfshlib_initialize(&w.w, &f.info, f.data.size(), 0, 1, 8, 1, 16), 0x9753) << "odd 16-bit lattice";
    }
    for (const Case& c : cases) {
        File f(c.bytes);
        Work w;
        EXPECT_EQ(ktfshlib_initialize(&w.w, &f.info, f.data.size(), 0, 1, 8, 1, 8), 0x9753) << c.what;
        // A refused set-up must not hand out a work.
        EXPECT_EQ(w.w, nullptr) << c.what;
    }
    Work w;
    EXPECT_EQ(ktfshlib_initialize(&w.w, nullptr, 0, 0, 1, 8, 1, 8), 0x9753);
}

// The set-up from the scan request, through the context.
class ConversionSetUp : public testing::Test {
protected:
    // The same bytes go to disk and into memory, because KTF_Initialize takes the size from the
    // file at the path but reads the entries from the loaded contents.
    void SetUp() override {
        c = newLLDContext();
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(allocMemoryLLDC(c), 1);
        c->abilities->baseResolution = 1200;
        path = temp / "ktf_setup_test.ktf";
        const auto bytes = writeIdentityKTF(modelKTFEntries());
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
        file = std::make_unique<File>(bytes);
        // Points into the fixture's string, which must not change while the context uses it.
        file->info.path = path.data();
        c->deviceInfo->colourConversionFile = &file->info;
        // Reflective scans get mode 1 and so mode bit 1; film scans get mode 2 and so mode bit 2.
        c->documentStates[0] = 1;
        c->documentStates[1] = 2;
        SCANPARAMETER& s = *c->scanParameter;
        s.xResolution = s.yResolution = 300;
        // With a base resolution of 1200, a width of 1200 at 300 dpi is 1200 * 300 / 1200 = 300
        // pixels.
        s.width = 1200;  // 300 pixels
        s.height = 40;   // 10 lines
        s.bitsPerPixel = 24;
        *c->requestedParameter = s;
    }
    // Also runs after a failed SetUp, when there may be no context. The file belongs to the
    // fixture, so it is detached before the context is freed.
    void TearDown() override {
        if (c) {
            c->deviceInfo->colourConversionFile = nullptr;
            freeMemoryLLDC(c);
        }
    }
    LLDContext* c = nullptr;
    ql_testing::TempFolder temp{"ktf_setup_test"};
    std::string path;
    std::unique_ptr<File> file;
};

TEST_F(ConversionSetUp, FilmBytesAndDeviceModes) {
    struct Row {
        std::uint8_t source, film, reflectiveMode, filmMode;
        std::uint16_t result;
    };
    // The accepted rows leave the mode of the other source kind at 0, which shows that only the
    // mode in use is checked. Source 2 with film type 1 and mode 3, for example, looks for kind 3
    // with mode bit 4, word 0x2404.
    const Row rows[] = {
        {0, 0, 1, 0, 0},      {1, 0, 4, 0, 0}, {2, 1, 0, 3, 0}, {2, 0, 0, 1, 0}, {2, 2, 1, 1, 0x971E},  // film byte 2
        {2, 1, 1, 0, 0x971E},                                                                           // no film mode
        {0, 0, 5, 1, 0x971E},  // reflective mode out of range
    };
    for (const Row& r : rows) {
        c->requestedParameter->source = c->scanParameter->source = r.source;
        c->requestedParameter->filmType = r.film;
        c->documentStates[0] = r.reflectiveMode;
        c->documentStates[1] = r.filmMode;
        EXPECT_EQ(KTF_Initialize(c), r.result) << +r.source << " " << +r.film;
        EXPECT_EQ(c->colourConversion != nullptr, r.result == 0);
        // Without this, a refused row would still see the conversion of the row before it.
        KTF_End(c);
    }
}

TEST_F(ConversionSetUp, LinesOfTheScanConvertInPlace) {
    ASSERT_EQ(KTF_Initialize(c), 0);
    ASSERT_NE(c->colourConversion, nullptr);
    EXPECT_EQ(c->colourConversion->pixels, 300);
    std::vector<std::uint8_t> line(900);
    // 7 is odd, so the 900 bytes run through all 256 levels, including those in the last cell that
    // are truncated.
    for (std::size_t i = 0; i < line.size(); ++i) line[i] = static_cast<std::uint8_t>(i * 7);
    auto copy = line;
    EXPECT_EQ(ktfshlib_set_and_get_line(c, copy.data(), 900), 0);
    // The identity lattice of 17 points, up to the truncation in its last cell.
    for (auto& v : line) v = static_cast<std::uint8_t>(identityKTFLevel(v, 17, 8));
    EXPECT_EQ(copy, line);
    // A line shorter than the scan's is refused rather than read past.
    EXPECT_EQ(ktfshlib_set_and_get_line(c, copy.data(), 899), 0x971E);
    // 48-bit lines go 16-bit to 16-bit.
    c->requestedParameter->bitsPerPixel = c->scanParameter->bitsPerPixel = 48;
    // Set up again without KTF_End in between: the new work replaces the 8-bit one. 300 pixels of
    // three 2-byte samples give 1800 bytes.
    ASSERT_EQ(KTF_Initialize(c), 0);
    EXPECT_EQ(c->colourConversion->lineBytes, 1800);
}

}  // namespace

namespace {

TEST(ColourTables, SourceLinesAndTheirFile) {
    std::string error;
    // Mixes hexadecimal and decimal ids, a comment line, an empty line and a trailing comment; the
    // last of the four numbers is the saturation.
    const auto tables = parseKTFSource("# a comment\n0x8001 1.0 0.98 1.02 1.05\n\n32785 1.1 1 1 1 # gray\n", &error);
    ASSERT_TRUE(tables) << error;
    ASSERT_EQ(tables->size(), 2u);
    EXPECT_EQ((*tables)[0].id, 0x8001);
    EXPECT_EQ((*tables)[1].id, 32785);
    EXPECT_EQ((*tables)[0].saturation, 1.05);

    const std::vector<std::uint8_t> file = writeKTFTables(*tables);
    ASSERT_EQ(read32(file, kKTFCountAt), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // The two entries start at bytes 24 and 48, and the last field of each tells where its
        // lattice lies.
        const std::size_t e = kKTFEntriesAt + kKTFEntryBytes * i;
        std::uint16_t id, grid, bits;
        std::memcpy(&id, &file[e], 2);
        std::memcpy(&grid, &file[e + 2], 2);
        std::memcpy(&bits, &file[e + 18], 2);
        EXPECT_EQ(id, (*tables)[i].id);
        EXPECT_EQ(grid, 17);
        EXPECT_EQ(bits, 16);
        const std::uint32_t at = read32(file, e + 20);
        EXPECT_EQ(at % 4, 0u);
        // Must hold before the comparison below reads the lattice: 4913 points of 6 bytes are
        // 29478 bytes.
        ASSERT_LE(at + 17u * 17 * 17 * 6, file.size());
        const auto lattice = ktfTableLattice((*tables)[i]);
        EXPECT_EQ(std::memcmp(&file[at], lattice.data(), lattice.size() * 2), 0);
        // Black and white stay; the middle moves (a mild change, not an identity).
        EXPECT_EQ(lattice.front(), 0);
        EXPECT_EQ(lattice.back(), 65535);
        // Point 8 of 0 to 16 is the centre of an axis, so this is point 2456 and sample 7368. An
        // identity would hold 128 * 257 = 32896 there.
        const std::size_t middle = ((8 * 17 + 8) * 17 + 8) * 3;
        // (A channel of gamma 1.0 keeps the middle grey; the table's other channels move it.)
        EXPECT_TRUE(lattice[middle] != 128 * 257 || lattice[middle + 1] != 128 * 257 ||
                    lattice[middle + 2] != 128 * 257);
        // Five percent of full scale allows a shift of about 3277 in either direction.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(lattice[middle + c], 128 * 257, 65535 * 0.05);
    }

    // The second text is only a fragment that the message must contain, so the wording around it
    // may change. 0x18001 needs more than 16 bits, and a repeated id is reported at its second
    // line.
    const std::pair<const char*, const char*> bad[] = {
        {"0x8001 1 1 1 1\n", "changes nothing"},
        {"0x8001 1 1 1\n", "four numbers"},
        {"0x8001 1 1 1 1 1\n", "more than four"},
        {"0x18001 1.1 1 1 1\n", "not a table id"},
        {"eighty 1.1 1 1 1\n", "not a table id"},
        {"1 3 1 1 1\n", "outside 0.5 .. 2"},
        {"1 nan 1 1 1\n", "four numbers"},
        {"1 1.1 1 1 1\n1 1.2 1 1 1\n", "line 2: table id given twice"},
        {"# nothing\n", "no tables"},
    };
    for (const auto& [text, why] : bad) {
        // Keeps the message of the previous row from satisfying the search.
        error.clear();
        EXPECT_FALSE(parseKTFSource(text, &error)) << text;
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
}

}  // namespace
