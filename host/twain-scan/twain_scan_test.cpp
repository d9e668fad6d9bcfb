// twain-scan: its command line, and the program run on the bundles of the build.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "host/twain-scan/options.h"
#include "host/twain-scan/page_files.h"
#include "host/twain-scan/source_message.h"
#include "host/twain-scan/tiff_page.h"
#include "host/twain-scan/twain_names.h"

namespace {

using namespace twain_scan;

// The zeros are what a file that cannot be opened leaves behind, so a check of the width or length
// also tells that the read worked.
struct TiffPage {
    std::uint32_t width = 0, length = 0;
    std::uint16_t samples = 0, bits = 0, photometric = 0;
    float xres = 0, yres = 0;
    // The rows one after another as the file holds them, a row of 1-bit samples rounded up to
    // whole bytes.
    std::vector<std::uint8_t> pixels;
};

// A TIFF written by twain-scan, read back row by row.
TiffPage readTiff(const std::string& path) {
    TiffPage p;
    TIFF* t = TIFFOpen(path.c_str(), "r");
    if (!t) return p;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &p.width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &p.length);
    TIFFGetField(t, TIFFTAG_SAMPLESPERPIXEL, &p.samples);
    TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &p.bits);
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &p.photometric);
    TIFFGetField(t, TIFFTAG_XRESOLUTION, &p.xres);
    TIFFGetField(t, TIFFTAG_YRESOLUTION, &p.yres);
    // The size follows from the width, samples and bits of the file: 13 pixels of one bit make 2
    // bytes, 13 pixels of three 16-bit samples make 78.
    const tmsize_t row = TIFFScanlineSize(t);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(row));
    for (std::uint32_t y = 0; y < p.length; ++y) {
        // A row that cannot be read ends the copy, so the page comes back with fewer bytes than
        // its length promises and a comparison of the pixels fails.
        if (TIFFReadScanline(t, line.data(), y, 0) < 0) break;
        p.pixels.insert(p.pixels.end(), line.begin(), line.end());
    }
    TIFFClose(t);
    return p;
}

TEST(TwainScanOptions, Defaults) {
    auto parsed = parseOptions({});
    // The options are missing when the command line is refused, and the error then says why. The
    // check has to stop the test, since the next line dereferences them.
    ASSERT_TRUE(parsed.options) << parsed.error;
    const ScanOptions& o = *parsed.options;
    EXPECT_TRUE(o.source.empty());
    EXPECT_FALSE(o.hostIdentity);
    EXPECT_TRUE(o.noUI);
    EXPECT_EQ(o.transfer, Transfer::Memory);
    EXPECT_EQ(o.resolution, 300);
    EXPECT_EQ(o.mode, Mode::Color);
    EXPECT_EQ(o.depth, 8);
    EXPECT_FALSE(o.frame);
    EXPECT_EQ(o.pages, 1);
    EXPECT_FALSE(o.trace);
    EXPECT_EQ(o.output, "scan.tiff");
    // A false result here means there is nothing to object to: the function returns something only
    // when an option cannot be served.
    EXPECT_FALSE(unavailableOption(o));
}

// The default name follows the transfer: a file transfer stores the stream the source delivers, so
// it gets scan.jpg and not a TIFF name. A name given with -o is kept as it is, even one ending in
// .tiff.
TEST(TwainScanOptions, AFileTransferIsNotNamedAsATiff) {
    const struct {
        std::vector<std::string> args;
        const char* output;
    } cases[] = {
        {{"--transfer", "file"}, "scan.jpg"},
        {{"--transfer", "file", "-o", "mine.tiff"}, "mine.tiff"},
        {{"--transfer", "native"}, "scan.tiff"},
    };
    for (const auto& c : cases) {
        auto parsed = parseOptions(c.args);
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->output, c.output);
    }
}

// The options are set away from their defaults in one command line, so a value stored in the wrong
// field shows. The exception is --no-ui, which is the default already and is only checked to be
// accepted.
TEST(TwainScanOptions, Values) {
    auto parsed = parseOptions({"--source",
                                "/b/x.plugin",
                                "--host-identity",
                                "Pelva//Press/gard",
                                "--no-ui",
                                "--transfer",
                                "file",
                                "--resolution",
                                "600",
                                "--mode",
                                "gray",
                                "--depth",
                                "16",
                                "--frame",
                                "0,0.5,8.5,11",
                                "--pages",
                                "3",
                                "--trace",
                                "-o",
                                "page%d.tiff"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const ScanOptions& o = *parsed.options;
    EXPECT_EQ(o.source, "/b/x.plugin");
    ASSERT_TRUE(o.hostIdentity);
    // Only the first two slashes divide the identity. The empty part between them is kept as an
    // empty family, and the third slash stays in the product name.
    EXPECT_EQ(o.hostIdentity->manufacturer, "Pelva");
    EXPECT_EQ(o.hostIdentity->productFamily, "");
    EXPECT_EQ(o.hostIdentity->productName, "Press/gard");
    EXPECT_EQ(o.transfer, Transfer::File);
    EXPECT_EQ(o.resolution, 600);
    EXPECT_EQ(o.mode, Mode::Gray);
    EXPECT_EQ(o.depth, 16);
    ASSERT_TRUE(o.frame);
    // Both 0.5 and 11 are exact in binary, so the edges can be compared without a tolerance.
    EXPECT_EQ(o.frame->top, 0.5);
    EXPECT_EQ(o.frame->bottom, 11.0);
    EXPECT_EQ(o.pages, 3);
    EXPECT_TRUE(o.trace);
    EXPECT_EQ(o.output, "page%d.tiff");
    // The mode alone brings its depth: bw gives 1 where the default is 8. An explicit depth of 8
    // with bw is refused instead, as the refusals below show.
    EXPECT_EQ(parseOptions({"--mode", "bw"}).options->depth, 1);
    EXPECT_EQ(parseOptions({"--dsm", "/usr/local/lib/libtwaindsm.so"}).options->dsm, "/usr/local/lib/libtwaindsm.so");
    // An empty value counts as given, so the reason differs from the one for an option with
    // nothing after it.
    EXPECT_EQ(parseOptions({"--dsm", ""}).error, "--dsm needs a library path");
}

TEST(TwainScanOptions, Refusals) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;  // a part of the one-line reason
    };
    // Some of these are refused for a combination and not for a value: --depth 1 fails because the
    // mode left at its default is colour, and --multipage fails with a name holding %d because
    // that asks for one file a page. The identity with 33 letters is one byte over the limit of
    // 32.
    const Case cases[] = {
        {{"--bogus"}, "unknown argument --bogus"},
        {{"scan.tiff"}, "unknown argument scan.tiff"},
        {{"--source"}, "--source needs a value"},
        {{"--trace", "--trace"}, "--trace given twice"},
        {{"--host-identity", "A/B"}, "MANUFACTURER/FAMILY/PRODUCT"},
        {{"--host-identity", "A/B/" + std::string(33, 'x')}, "longer than 32 bytes"},
        {{"--transfer", "fax"}, "memory, native or file"},
        {{"--resolution", "0"}, "--resolution"},
        {{"--resolution", "72dpi"}, "--resolution"},
        {{"--resolution", "40000"}, "--resolution"},
        {{"--mode", "sepia"}, "bw, gray or color"},
        {{"--depth", "4"}, "1, 8 or 16"},
        {{"--mode", "bw", "--depth", "8"}, "does not go with"},
        {{"--depth", "1"}, "does not go with"},
        {{"--frame", "1,2,3"}, "LEFT,TOP,RIGHT,BOTTOM"},
        {{"--frame", "1,2,3,x"}, "bad edge x"},
        {{"--frame", "3,0,1,2"}, "LEFT must be below RIGHT"},
        {{"--frame", "-1,0,1,2"}, "bad edge -1"},
        {{"--pages", "0"}, "--pages"},
        {{"--multipage", "--transfer", "file"}, "--multipage needs a memory or native transfer"},
        {{"-o", ""}, "-o needs a file name"},
        {{"--pages", "-2"}, "--pages"},
        {{"--multipage", "-o", "p%d.tiff"}, "names one a page"},
        {{"--sim-model", "sim-ccd2;fault=mute"}, "without \";\""},
        {{"--sim-image", ""}, "--sim-image"},
        {{"--sim-scene", "chart;fault=mute"}, "without \";\""},
        {{"--sim-feeder", "0"}, "--sim-feeder"},
        {{"--sim-feeder", "two"}, "--sim-feeder"},
        {{"--film", "slide"}, "negative or positive"},
        {{"--film", "negative", "--film", "positive"}, "given twice"},
    };
    for (const auto& c : cases) {
        auto parsed = parseOptions(c.args);
        EXPECT_FALSE(parsed.options) << c.args[0];
        // Only a part of the reason is compared, so the rest of the sentence may be reworded
        // without touching the table.
        EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << parsed.error;
        // The program prints the reason as a single line after its own name, so a line break
        // inside it would break that form.
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
    }
    // Help is recognised after other options too, not only as the first argument.
    EXPECT_TRUE(parseOptions({"--trace", "-h"}).help);
}

TEST(TwainScanOptions, FilmKinds) {
    // Without the option there is no film kind at all, which is different from either of the two
    // values.
    EXPECT_FALSE(parseOptions({}).options->film);
    EXPECT_EQ(parseOptions({"--film", "negative"}).options->film, Film::Negative);
    EXPECT_EQ(parseOptions({"--film", "positive", "--no-ui"}).options->film, Film::Positive);
}

TEST(TwainScanOptions, OrientationInQuarterTurns) {
    EXPECT_EQ(parseOptions({}).options->orientation, 0);
    for (int degrees : {0, 90, 180, 270}) {
        auto parsed = parseOptions({"--orientation", std::to_string(degrees)});
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->orientation, degrees);
    }
    // The value is not reduced to one turn: 360 is refused and not taken as 0, and -90 is not
    // taken as 270. An empty value gets the same reason as a wrong one.
    for (const char* bad : {"45", "-90", "360", "ninety", ""}) {
        auto parsed = parseOptions({"--orientation", bad});
        EXPECT_FALSE(parsed.options) << bad;
        EXPECT_NE(parsed.error.find("--orientation wants 0, 90, 180 or 270"), std::string::npos) << parsed.error;
    }
    // Repeating the option is refused even when both values agree.
    EXPECT_NE(parseOptions({"--orientation", "90", "--orientation", "90"}).error.find("given twice"),
              std::string::npos);
}

TEST(TwainScanOptions, CustomCapabilities) {
    // Unlike the options that are refused when given twice, --cap may be repeated, and the
    // settings keep their order. The id can be hexadecimal, a name or decimal: 33836 is 0x842c.
    // 65535 is the largest value 16 bits hold.
    auto parsed = parseOptions({"--cap", "0x8426=1", "--cap", "CCAP_MOIRE=2", "--cap", "33836=65535"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const auto& caps = parsed.options->caps;
    ASSERT_EQ(caps.size(), 3u);
    EXPECT_EQ(caps[0].id, CCAP_RUZE);
    EXPECT_EQ(caps[0].value, 1u);
    EXPECT_EQ(caps[1].id, CCAP_MOIRE);
    EXPECT_EQ(caps[1].value, 2u);
    EXPECT_EQ(caps[2].id, 33836);
    EXPECT_EQ(caps[2].value, 65535u);
    EXPECT_TRUE(parseOptions({}).options->caps.empty());
    // A plain number is sent as an unsigned 16-bit value; another type has to be asked for by a
    // prefix, as below.
    for (const CapSetting& c : caps) EXPECT_EQ(c.type, TWTY_UINT16);

    // A fixed-point one-value, as ICAP_BRIGHTNESS takes.
    struct Fixed {
        const char* text;
        TW_INT16 whole;
        // The fraction counts 1/65536ths and is added to the whole part, which is therefore
        // rounded down: -12.5 is -13 + 32768/65536, and 0.25 is 0 + 16384/65536. The id 4353 is
        // 0x1101 in decimal.
        TW_UINT16 frac;
    } fixed[] = {{"0x1101=fix32:400", 400, 0}, {"4353=fix32:-12.5", -13, 0x8000}, {"0x1101=fix32:0.25", 0, 0x4000}};
    for (const Fixed& f : fixed) {
        auto one = parseOptions({"--cap", f.text});
        ASSERT_TRUE(one.options) << f.text << ": " << one.error;
        const CapSetting& c = one.options->caps.at(0);
        EXPECT_EQ(c.id, ICAP_BRIGHTNESS);
        EXPECT_EQ(c.type, TWTY_FIX32);
        TW_FIX32 value;
        // The setting carries the bytes of the TW_FIX32 and not a number, so they are copied back
        // into the structure. Splitting the integer by shifts would depend on the byte order of
        // the machine.
        std::memcpy(&value, &c.value, sizeof value);
        EXPECT_EQ(value.Whole, f.whole) << f.text;
        EXPECT_EQ(value.Frac, f.frac) << f.text;
    }

    // Every custom capability goes by its name.
    for (TW_UINT16 id = 0x8000; id < 0x8500; ++id) {
        const std::string name = capName(id);
        // An id without a name comes back as hexadecimal text and is skipped. What remains has to
        // lead from the name back to the same id.
        if (name.rfind("CCAP_", 0) != 0) continue;
        EXPECT_EQ(customCapabilityId(name), id) << name;
    }
    // These fixed names keep the loop above honest: if capName knew no custom capability, the loop
    // would skip the whole range and still pass.
    EXPECT_EQ(customCapabilityId("CCAP_RUZE"), CCAP_RUZE);
    EXPECT_EQ(customCapabilityId("CCAP_ORIENTATION"), CCAP_ORIENTATION);
    EXPECT_EQ(customCapabilityId("CCAP_AUTOROTATEIMAGE"), CCAP_AUTOROTATEIMAGE);

    // The edges of the ranges are here on purpose. 0x18426 must not be cut to the valid 0x8426,
    // 65536 is one more than 16 bits hold, and 32768 and -32769 lie just outside the whole part of
    // a fixed-point value. Names and the type prefix are case-sensitive, and "nan" is no number
    // even though C's own parsers accept it.
    for (const char* bad : {"0x8426", "=1", "0x8426=", "CCAP_NONE=1", "ccap_ruze=1", "0x18426=1", "0x8426=65536",
                            "0x8426=-1", "0x8426=one", "0x=1", "0x1101=fix32:", "0x1101=fix32:32768",
                            "0x1101=fix32:-32769", "0x1101=fix32:bright", "0x1101=fix32:nan", "0x1101=FIX32:1"}) {
        auto refused = parseOptions({"--cap", bad});
        EXPECT_FALSE(refused.options) << bad;
        EXPECT_NE(refused.error.find("--cap wants ID=VALUE"), std::string::npos) << refused.error;
    }
}

TEST(TwainScanOptions, SimulatorSetting) {
    struct Case {
        std::vector<std::string> args;
        // The simulator setting already in force before the options are applied.
        std::string inherited;
        // Absent when the command line names no simulator option, which is different from an empty
        // setting.
        std::optional<std::string> setting;
    };
    // A model given as an option replaces the inherited setting whole, so log=x is gone in the
    // second case. Without one, the options are added to what was inherited, and the semicolon at
    // its end is not doubled. The order of the parts is fixed and does not follow the command
    // line: the last case gives the scene first and still gets the model in front.
    const Case cases[] = {
        {{"--trace"}, "model=sim-cis", std::nullopt},
        {{"--sim-model", "sim-ccd2"}, "model=sim-cis;log=x", "model=sim-ccd2"},
        {{"--sim-model", "sim-ccd2", "--sim-image", "/i/chart.ppm", "--sim-feeder", "3", "--sim-fault", "busy:0x21:3"},
         "",
         "model=sim-ccd2;image=/i/chart.ppm;feeder=3;fault=busy:0x21:3"},
        {{"--sim-fault", "mute"}, "model=sim-cis;", "model=sim-cis;fault=mute"},
        {{"--sim-scene", "chart", "--sim-model", "sim-ccd2"}, "model=sim-cis", "model=sim-ccd2;scene=chart"},
    };
    for (const auto& c : cases) {
        auto parsed = parseOptions(c.args);
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(simSetting(*parsed.options, c.inherited), c.setting) << c.args[0];
    }
    // A page count of -1 is accepted, while 0 and -2 are among the refusals above.
    auto all = parseOptions({"--pages", "-1", "-o", "p%d.tiff"});
    ASSERT_TRUE(all.options) << all.error;
    EXPECT_EQ(all.options->pages, -1);
}

TEST(TwainScanOptions, EveryTransferRoadIsAvailable) {
    // Being understood and being available are two questions: parseOptions answers the first and
    // unavailableOption the second, on options that have parsed. These lines have to pass both.
    const std::vector<std::vector<std::string>> available = {
        {},
        {"--trace"},
        {"--source", "x.plugin", "--host-identity", "a/b/c"},
        {"--transfer", "memory"},
        {"--transfer", "native"},
        {"--transfer", "file"},
        {"--no-ui", "--resolution", "300", "--pages", "2", "-o", "p%d.tif"},
        // More pages than the name holds are numbered, or go into one file.
        {"--pages", "2", "-o", "p.tif"},
        {"--pages", "-1"},
        {"--pages", "3", "--multipage", "-o", "all.tiff"}};
    for (const auto& args : available) EXPECT_FALSE(unavailableOption(*parseOptions(args).options)) << args.size();
}

TEST(TwainScanPages, FileNames) {
    EXPECT_EQ(pageFileName("p%d.tiff", 1), "p1.tiff");
    EXPECT_EQ(pageFileName("p%d.tiff", 12), "p12.tiff");
    EXPECT_EQ(pageFileName("scan.tiff", 1), "scan.tiff");
    // A name without %d has room for one page only, so the second gets no name here. Numbering
    // such a name is the work of numberedFileName.
    EXPECT_FALSE(pageFileName("scan.tiff", 2));
    // Only the first "%d" counts; anything else of the name is taken as it is, never as a format.
    EXPECT_EQ(pageFileName("%s-%d-%d.tif", 3), "%s-3-%d.tif");
}

TEST(TwainScanPages, NumberedNames) {
    // The number goes before the last extension of the last part of the path. A dot in a folder's
    // name does not count, as /a.b/scan shows, and neither does a dot that begins the file name:
    // .tiff has no extension and gets its number at the end.
    const std::pair<const char*, const char*> cases[] = {{"multi.tiff", "multi-2.tiff"},
                                                         {"scan", "scan-2"},
                                                         {"/a.b/scan", "/a.b/scan-2"},
                                                         {"dir/p.x.tif", "dir/p.x-2.tif"},
                                                         {".tiff", ".tiff-2"}};
    for (const auto& [pattern, second] : cases) EXPECT_EQ(numberedFileName(pattern, 2), second) << pattern;
}

// A page of `rows` rows whose samples all hold `value`, written where `files` wants it.
void writeFlatPage(const std::string& path, std::uint32_t rows, std::uint8_t value) {
    Page page;
    page.width = 4;
    page.length = rows;
    page.samplesPerPixel = 1;
    page.bitsPerSample = 8;
    // Four pixels of one byte each, so the rows have no padding.
    page.bytesPerRow = 4;
    page.xResolution = page.yResolution = 100;
    page.pixels.assign(4u * rows, value);
    // The writer returns the text of an error, or nothing when it succeeded, so false is the good
    // result here and in the tests below. A failure ends only this helper; the test that called it
    // goes on.
    ASSERT_FALSE(writeTiffPage(path, page));
}

// The directories of a TIFF: each one's length and first sample.
std::vector<std::pair<std::uint32_t, int>> tiffDirectories(const std::string& path) {
    std::vector<std::pair<std::uint32_t, int>> pages;
    TIFF* t = TIFFOpen(path.c_str(), "r");
    if (!t) return pages;
    // Opening the file has already read its first directory, so the body has to run before
    // TIFFReadDirectory moves on. With the condition in front, the first page would be missed.
    do {
        std::uint32_t length = 0;
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &length);
        std::vector<std::uint8_t> line(static_cast<std::size_t>(TIFFScanlineSize(t)));
        TIFFReadScanline(t, line.data(), 0, 0);
        // No sample can be -1, so an empty row cannot be mistaken for one.
        pages.emplace_back(length, line.empty() ? -1 : line[0]);
    } while (TIFFReadDirectory(t));
    TIFFClose(t);
    return pages;
}

TEST(TwainScanPages, PagesBeyondTheNameAreNumberedAndNoneToldIsTakenBack) {
    namespace fs = std::filesystem;
    // The process id keeps test programs that run at the same time out of each other's folder.
    const fs::path dir = fs::path(QL_BINARY_DIR) / ("twain-scan-pages-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string multi = (dir / "multi.tiff").string();
    struct Case {
        const char* name;
        bool several;            // more than one page asked for from the start
        std::vector<bool> more;  // what the source tells after each page
        std::vector<std::string> names;
        bool notice;
    };
    // The name of the first page is settled when that page is kept, by what is known then. If the
    // source has more, it becomes multi-1 at once. If several pages were asked for, it is numbered
    // even though only one comes, since the name has been told by then and is not changed
    // afterwards.
    const Case cases[] = {
        {"one page keeps the name", false, {false}, {"multi.tiff"}, false},
        {"the source has more", false, {true, true, false}, {"multi-1.tiff", "multi-2.tiff", "multi-3.tiff"}, true},
        {"several asked, one came", true, {false}, {"multi-1.tiff"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case ends by listing the whole folder, so files of the case before would be counted
        // as its own.
        for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
        PageFiles files(multi, false, c.several);
        int notices = 0;
        for (std::size_t i = 0; i < c.more.size(); ++i) {
            // A page takes two steps: begin gives a temporary path to write to, and keep then
            // moves the finished page to its final name. The sample value differs from page to
            // page.
            writeFlatPage(files.begin(static_cast<int>(i + 1)), 2, static_cast<std::uint8_t>(i));
            std::string why;
            // What the source told goes in with the page, because the choice between the plain and
            // a numbered name depends on it.
            const auto kept = files.keep(c.more[i], &why);
            ASSERT_TRUE(kept) << why;
            EXPECT_EQ(kept->name, (dir / c.names[i]).string());
            // The comparison counts as 1 or 0, so this sums up the pages that came with a notice.
            notices += !kept->notice.empty();
        }
        // The notice about the changed name comes once and not with each page: three numbered
        // pages still give one.
        EXPECT_EQ(notices, c.notice ? 1 : 0);
        // A later page that fails takes its own temporary file only.
        writeFlatPage(files.begin(static_cast<int>(c.more.size() + 1)), 2, 9);
        // The page begun last was not kept, so only its temporary file goes. The listing below
        // fails if a kept page is removed or the temporary one stays.
        files.discard();
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
        // A folder is listed in no particular order, while the expected names are written in
        // sorted order.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.names);
    }

    // --multipage: one file, a directory a page, in order; a failed page adds nothing.
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    {
        PageFiles files(multi, true, true);
        for (int n = 1; n <= 3; ++n) {
            // Page n has n rows of the value 10 * n, so both a lost page and a swapped order show
            // in the directories read back.
            writeFlatPage(files.begin(n), static_cast<std::uint32_t>(n), static_cast<std::uint8_t>(10 * n));
            std::string why;
            const auto kept = files.keep(n < 3, &why);
            ASSERT_TRUE(kept) << why;
            EXPECT_EQ(kept->name, multi);
            EXPECT_TRUE(kept->notice.empty());
        }
        // The fourth page is neither kept nor discarded. The block ends here, so the destructor of
        // files has to clear it away, and the count of one file below proves that it did.
        writeFlatPage(files.begin(4), 4, 40);
    }
    // Read after the block, when the object that wrote the file is gone.
    EXPECT_EQ(tiffDirectories(multi), (std::vector<std::pair<std::uint32_t, int>>{{1, 10}, {2, 20}, {3, 30}}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

TEST(TwainScanSource, TheSimulatedModelPicksItsOwnBundle) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(QL_BINARY_DIR) / ("twain-scan-bundles-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // There is no twain_source-sim-ccd2.plugin, so the model sim-ccd2 can only be served by the
    // bundle without a model in its name.
    for (const char* b : {"twain_source.plugin", "twain_source-sim-ccd2.plugin", "twain_source-sim-ccd4.plugin"})
        fs::create_directories(dir / b / "Contents/Resources");
    // The list names the device in capitals while the setting uses small letters, so the match
    // must not depend on case. The unnamed stream closes at the end of the statement, and the file
    // is complete before a source is chosen.
    std::ofstream(dir / "twain_source.plugin/Contents/Resources/PelvaDevice.QL1")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>DeviceName</key><string>SIM-CCD2</string></dict></plist>\n";
    const std::string folder = dir.string();
    struct Case {
        std::vector<std::string> args;
        std::string setting;  // QL_SIM as the session runs with it
        std::string bundle;   // empty: refused
        std::string reason;   // a part of the refusal
    };
    // A data source named on the command line goes before the model. Without a model the folder's
    // plain bundle is taken; with one, that bundle is taken only if its device is the model, and
    // otherwise the bundle carrying the model's name. The model becomes part of a file name, which
    // is why a slash in it is refused.
    const Case cases[] = {
        {{}, "", folder + "/twain_source.plugin", ""},
        {{}, "scene=book", folder + "/twain_source.plugin", ""},
        {{}, "scene=book;model=sim-ccd4", folder + "/twain_source-sim-ccd4.plugin", ""},
        {{"--sim-model", "sim-ccd4"}, "model=sim-ccd4", folder + "/twain_source-sim-ccd4.plugin", ""},
        // The folder's own source is built for sim-ccd2.
        {{}, "model=sim-ccd2", folder + "/twain_source.plugin", ""},
        {{"--source", "/x/ds.plugin"}, "model=sim-ccd4", "/x/ds.plugin", ""},
        {{}, "model=sim-test", "", "the simulated model sim-test: " + folder + " has no twain_source-sim-test.plugin"},
        {{}, "model=../sim-ccd4", "", "holds no \"/\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const auto parsed = parseOptions(c.args);
        ASSERT_TRUE(parsed.options) << parsed.error;
        const SourceChoice choice = chooseSource(*parsed.options, c.setting, folder);
        EXPECT_EQ(choice.bundle, c.bundle);
        if (c.reason.empty()) {
            EXPECT_EQ(choice.error, "");
        } else {
            EXPECT_NE(choice.error.find(c.reason), std::string::npos) << choice.error;
        }
    }
    // The key is found wherever it stands in the setting and has to match whole: modelx is not
    // model.
    EXPECT_EQ(simModelOf("scene=book;model=sim-cis;fault=mute"), "sim-cis");
    EXPECT_EQ(simModelOf("modelx=1"), "");
    fs::remove_all(dir);
}

TEST(TwainScanPages, TiffFormsRoundTrip) {
    struct Case {
        std::uint16_t samples, bits;
        std::uint16_t photometric;
    };
    // The forms a page can take: one sample of 1, 8 or 16 bits, or three of 8 or 16. One sample is
    // stored with 0 as black, three as RGB.
    const Case cases[] = {{1, 1, PHOTOMETRIC_MINISBLACK},
                          {1, 8, PHOTOMETRIC_MINISBLACK},
                          {1, 16, PHOTOMETRIC_MINISBLACK},
                          {3, 8, PHOTOMETRIC_RGB},
                          {3, 16, PHOTOMETRIC_RGB}};
    const std::string path = std::string(QL_BINARY_DIR) + "/twain-scan-roundtrip.tiff";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.samples) + "x" + std::to_string(c.bits));
        Page page;
        page.width = 13;
        page.length = 5;
        page.samplesPerPixel = c.samples;
        page.bitsPerSample = c.bits;
        // Bits are rounded up to whole bytes. At 13 pixels the black and white row has 13 bits in
        // 2 bytes, so the case also covers a row that ends inside a byte.
        page.bytesPerRow = (13u * c.samples * c.bits + 7) / 8;
        page.xResolution = 300;
        // Unlike the horizontal resolution, so that two swapped tags would show.
        page.yResolution = 150;
        page.pixels.resize(std::size_t{page.length} * page.bytesPerRow);
        // 37 is odd, so the values repeat only after 256 bytes. Rows here are shorter than that,
        // and a shifted or repeated row is noticed.
        for (std::size_t i = 0; i < page.pixels.size(); ++i) page.pixels[i] = static_cast<std::uint8_t>(i * 37);
        ASSERT_FALSE(writeTiffPage(path, page));
        TiffPage back = readTiff(path);
        EXPECT_EQ(back.width, 13u);
        EXPECT_EQ(back.length, 5u);
        EXPECT_EQ(back.samples, c.samples);
        EXPECT_EQ(back.bits, c.bits);
        EXPECT_EQ(back.photometric, c.photometric);
        EXPECT_EQ(back.xres, 300.0f);
        EXPECT_EQ(back.yres, 150.0f);
        EXPECT_EQ(back.pixels, page.pixels);
    }
    // Three samples of one bit are refused for the form alone: the row of 2 bytes is long enough
    // for its 12 bits. The second attempt has a valid form, but its 4 pixels of one byte do not
    // fit in 2 bytes.
    Page odd;
    odd.width = 4;
    odd.length = 1;
    odd.samplesPerPixel = 3;
    odd.bitsPerSample = 1;
    odd.bytesPerRow = 2;
    odd.pixels.resize(2);
    EXPECT_TRUE(writeTiffPage(path, odd));
    odd.samplesPerPixel = 1;
    odd.bitsPerSample = 8;
    EXPECT_TRUE(writeTiffPage(path, odd));  // rows shorter than the width
    std::remove(path.c_str());
}

void putFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file when the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // These iterators take the raw bytes. Formatted reading would skip those that look like white
    // space.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The page as libtiff writes it a scanline at a time, with the writer's tags: the file the page
// writer's strips must match byte for byte. Mode "a" adds it to a multi-page file as a later page.
void writeByScanlines(const std::string& path, const Page& page, const char* mode = "w") {
    TIFFSetErrorHandler(nullptr);  // the refused resolutions below
    TIFF* t = TIFFOpen(path.c_str(), mode);
    ASSERT_TRUE(t);
    // Only a page that is added carries this tag; the first page of a file written with "w" has
    // none. The bytes of the two kinds differ for that reason.
    if (mode[0] == 'a') TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, page.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, page.length);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, page.samplesPerPixel);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, page.bitsPerSample);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, page.samplesPerPixel == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(page.xResolution));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(page.yResolution));
    // The default depends on the size of a row, so the width, samples and bits have to be set
    // before it is asked for.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    // libtiff takes a writable buffer and the page is constant, so the rows go through a copy. The
    // padding is copied too, but libtiff writes only as many bytes as the row needs.
    std::vector<std::uint8_t> row(page.bytesPerRow);
    for (std::uint32_t y = 0; y < page.length; ++y) {
        std::copy_n(page.pixels.begin() + std::ptrdiff_t{y} * page.bytesPerRow, page.bytesPerRow, row.begin());
        ASSERT_GE(TIFFWriteScanline(t, row.data(), y, 0), 0);
    }
    TIFFClose(t);
}

// A page of samples that differ from row to row, `padding` bytes after each row.
Page patternPage(std::uint32_t width, std::uint32_t length, std::uint16_t samples, std::uint16_t bits,
                 std::uint32_t padding = 0, double xres = 600, double yres = 300) {
    Page page;
    page.width = width;
    page.length = length;
    page.samplesPerPixel = samples;
    page.bitsPerSample = bits;
    // The product is taken in 64 bits before it is narrowed. A grey 16-bit row of 301 pixels with
    // 2 bytes of padding has (4816 + 7) / 8 + 2 = 604 bytes.
    page.bytesPerRow = static_cast<std::uint32_t>((std::uint64_t{width} * samples * bits + 7) / 8 + padding);
    page.xResolution = xres;
    page.yResolution = yres;
    page.pixels.resize(std::size_t{page.length} * page.bytesPerRow);
    // The product alone would repeat every 256 bytes; the slowly growing i / 7 shifts it, so that
    // long pages do not repeat that soon. The padding gets values of its own as well, and would be
    // seen if it reached the file.
    for (std::size_t i = 0; i < page.pixels.size(); ++i) page.pixels[i] = static_cast<std::uint8_t>(i * 131 + i / 7);
    return page;
}

// Rows handed over in runs of any size, strips of one row or of many, rows with padding or not:
// the file is libtiff's own scanline file, byte for byte, and the rows handed over are unchanged.
TEST(TwainScanPages, RunsOfRowsMakeTheScanlineFile) {
    struct Case {
        const char* name;
        std::uint32_t width, length;
        std::uint16_t samples, bits;
        std::uint32_t padding;            // bytes after each row
        std::vector<std::uint32_t> runs;  // rows a call, repeated to the end
    };
    // libtiff's default strip is about 8192 bytes. Colour rows of 9000 bytes therefore get a strip
    // each, while 27 grey rows of 300 bytes share one: runs of 7, 30 and 1 end inside strips, and
    // runs of 27 fill them exactly. The last cases lie around 65535, where a strip's size, the
    // width or the length stops fitting in 16 bits.
    const Case cases[] = {
        {"colour rows wider than a strip, a row a call", 3000, 7, 3, 8, 0, {1}},
        {"colour rows wider than a strip, odd runs", 3000, 9, 3, 8, 0, {4, 1, 3}},
        {"colour 16-bit, the page at once", 1500, 5, 3, 16, 0, {5}},
        {"grey strips of many rows, runs across them", 300, 100, 1, 8, 0, {7, 30, 1}},
        {"grey strips of many rows, whole strips", 300, 81, 1, 8, 0, {27}},
        {"grey 16-bit, padded rows", 301, 40, 1, 16, 2, {3, 11}},
        {"black and white, odd width", 1001, 300, 1, 1, 0, {64, 5}},
        {"black and white, padded rows", 13, 20, 1, 1, 3, {2}},
        {"colour, padded rows wider than a strip", 3001, 4, 3, 8, 1, {3}},
        {"colour, one strip shorter than its rows per strip", 37, 37, 3, 8, 0, {37}},
        {"grey, rows ending at an odd offset", 123, 3, 1, 8, 0, {2}},
        {"colour 16-bit, one strip", 5, 3, 3, 16, 0, {1}},
        {"grey wider than 65535, strips beyond 65535 bytes", 70000, 3, 1, 8, 0, {2}},
        {"black and white, longer than 65535 rows", 8, 70001, 1, 1, 0, {70001}},
        {"colour strips of exactly 65535 bytes", 21845, 3, 3, 8, 0, {3}},
    };
    const std::string reference = std::string(QL_BINARY_DIR) + "/twain-scan-scanlines.tiff";
    const std::string written = std::string(QL_BINARY_DIR) + "/twain-scan-runs.tiff";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Page page = patternPage(c.width, c.length, c.samples, c.bits, c.padding);
        writeByScanlines(reference, page);

        // Each run comes in one reused buffer, as a transfer's strips do, spoilt after the call.
        TiffPageWriter writer;
        // Only the geometry of the page matters here; its rows follow through writeRows, and the
        // file is complete only after finish.
        ASSERT_FALSE(writer.open(written, page));
        std::vector<std::uint8_t> buffer;
        std::uint32_t y = 0;
        for (std::size_t k = 0; y < page.length; ++k) {
            // The runs start over when they are used up, and the last one is cut to what is left:
            // 4, 1, 3 over nine rows gives 4, 1, 3 and then 1.
            const std::uint32_t rows = std::min(c.runs[k % c.runs.size()], page.length - y);
            const auto from = page.pixels.begin() + std::ptrdiff_t{y} * page.bytesPerRow;
            buffer.assign(from, from + std::ptrdiff_t{rows} * page.bytesPerRow);
            ASSERT_FALSE(writer.writeRows(buffer.data(), rows));
            // The writer may not use the caller's buffer as its own working space, not even for a
            // moment that outlasts the call.
            EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), from));
            // A writer that kept the pointer and wrote the rows later would now put these bytes
            // into the file, and the comparison below would fail.
            std::fill(buffer.begin(), buffer.end(), 0xA5);
            y += rows;
            // Rows count as soon as they are handed over, whether or not their strip is in the
            // file yet.
            EXPECT_EQ(writer.rowsWritten(), y);
        }
        ASSERT_FALSE(writer.finish());
        EXPECT_EQ(fileBytes(written), fileBytes(reference));
        // The whole page at once makes the same file.
        ASSERT_FALSE(writeTiffPage(written, page));
        EXPECT_EQ(fileBytes(written), fileBytes(reference));
    }
    // Resolutions as the tags take them: whole, fractions, tiny and huge, and negative ones, which
    // the file leaves out (0 when the other is kept).
    const std::pair<double, double> resolutions[] = {{75, 75},
                                                     {72.5, 96.25},
                                                     {1.0 / 3, 2.0 / 3},
                                                     {0.001, 1e-12},
                                                     {299.99, 1200.0001},
                                                     {65535.99998, 0},
                                                     {4294967295.0, 5e9},
                                                     {-3, 300},
                                                     {300, -0.5},
                                                     {-1, -2},
                                                     {1.0 / 65536, 12345.678}};
    for (const auto& [x, y] : resolutions) {
        SCOPED_TRACE(std::to_string(x) + " x " + std::to_string(y) + " dpi");
        // The page is as small as possible, since only the resolution tags are of interest.
        const Page page = patternPage(5, 2, 1, 8, 0, x, y);
        writeByScanlines(reference, page);
        ASSERT_FALSE(writeTiffPage(written, page));
        EXPECT_EQ(fileBytes(written), fileBytes(reference));
    }
    // A page left unfinished says so, and a file that cannot be made is named.
    Page page;
    page.width = page.length = page.bytesPerRow = 4;
    page.samplesPerPixel = 1;
    page.bitsPerSample = 8;
    page.pixels.assign(16, 1);
    TiffPageWriter writer;
    ASSERT_FALSE(writer.open(written, page));
    ASSERT_FALSE(writer.writeRows(page.pixels.data(), 3));
    // Three rows of four are in, so two more would make five. The call is refused as a whole:
    // finish still speaks of 3 rows and not of 4.
    EXPECT_EQ(writer.writeRows(page.pixels.data(), 2), "more rows than the page has for " + written);
    EXPECT_EQ(writer.finish(), "the page ended after 3 of its rows");
    EXPECT_EQ(writeTiffPage("/nonexistent-folder/p.tiff", page), "cannot create /nonexistent-folder/p.tiff");

    // A file that stops growing midway (a full disk) fails the page, though its strips are written
    // after the call that hands them over has taken them.
    Page big;
    // The page has 480000 bytes against the 100000 allowed below, so the limit is met inside the
    // first run of ten rows. The error may still come from a later call, and the loop therefore
    // accepts it from any of them.
    big.width = 4000;
    big.length = 40;
    big.samplesPerPixel = 3;
    big.bitsPerSample = 8;
    big.bytesPerRow = 12000;
    big.pixels.assign(std::size_t{big.length} * big.bytesPerRow, 7);
    rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    // Passing the limit raises SIGXFSZ, which ends the process by default. Ignored, it leaves a
    // write that fails, as on a full disk.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = was;
    // Only the soft limit goes down. The hard one stays, so the process may raise the soft one
    // again without special rights.
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::optional<std::string> why;
    TiffPageWriter limited;
    why = limited.open(written, big);
    for (std::uint32_t y = 0; !why && y < big.length; y += 10)
        why = limited.writeRows(big.pixels.data() + std::size_t{y} * big.bytesPerRow, 10);
    // An error already met must not be replaced by what finish would say after it.
    if (!why) why = limited.finish();
    // The limit holds for the whole process, so it is put back before anything else is checked. An
    // assertion between the two calls could leave the test early and make later tests fail on
    // their own files.
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(why, "cannot write " + written);
    std::remove(reference.c_str());
    std::remove(written.c_str());
}

// Pages added to a multi-page file make libtiff's appended file byte for byte, whatever the
// geometries; a file missing begins with the added page. What cannot be added leaves the file as
// it was and says why.
TEST(TwainScanPages, AddedPagesMakeTheAppendedFile) {
    namespace fs = std::filesystem;
    const std::string dir = std::string(QL_BINARY_DIR) + "/twain-scan-append-" + std::to_string(::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string reference = dir + "/reference.tiff", multi = dir + "/multi.tiff", part = dir + "/page.part";
    struct Case {
        const char* name;
        std::vector<Page> pages;  // the first one the file's own; none: the file is missing
        // True when even the first page is added, to a file that does not exist yet.
        bool missing;
    };
    const Case cases[] = {
        {"grey, then colour of many strips, then black and white",
         {patternPage(4, 2, 1, 8), patternPage(300, 50, 3, 8), patternPage(13, 7, 1, 1, 0, 97, 97)},
         false},
        {"an odd end before the added page, then 16-bit pages",
         {patternPage(123, 3, 1, 8), patternPage(301, 9, 1, 16, 2), patternPage(7, 5, 3, 16, 0, 72.5, 150)},
         false},
        {"the file missing", {patternPage(30, 4, 3, 8)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(reference);
        fs::remove(multi);
        for (std::size_t i = 0; i < c.pages.size(); ++i) {
            // The first page begins the file by a plain write; later ones are added. With the file
            // missing, the first page is added as well, and it then has to carry the tag of an
            // added page, as the reference opened with "a" does.
            const bool added = i > 0 || c.missing;
            writeByScanlines(reference, c.pages[i], added ? "a" : "w");
            // A page to be added is first written as a complete file of its own, from which
            // appendTiffPage takes it.
            ASSERT_FALSE(writeTiffPage(added ? part : multi, c.pages[i]));
            if (added) {
                ASSERT_EQ(appendTiffPage(part, multi), std::nullopt);
            }
        }
        EXPECT_EQ(fileBytes(multi), fileBytes(reference));
        // The equal bytes are read once more as a chain of directories, which tells that the pages
        // can be reached from one another.
        EXPECT_EQ(tiffDirectories(multi).size(), c.pages.size());
    }

    ASSERT_FALSE(writeTiffPage(part, patternPage(4, 2, 1, 8)));
    const std::vector<std::uint8_t> page = fileBytes(part);
    // A header whose first directory is the one after it, linked back to itself.
    std::vector<std::uint8_t> circle = page;
    std::uint32_t first = 0;
    // Bytes 4 to 7 of a TIFF header hold the offset of the first directory. The numbers are copied
    // without swapping, since the file was written in this machine's own byte order.
    std::memcpy(&first, circle.data() + 4, 4);
    std::uint16_t entries = 0;
    std::memcpy(&entries, circle.data() + first, 2);
    // A directory is a count of 2 bytes, 12 bytes an entry and then the offset of the next
    // directory. With 13 entries that link lies 158 bytes after the start. Pointing it back to the
    // first directory makes a chain without an end, on which a search for the last page would not
    // stop by itself.
    std::memcpy(circle.data() + first + 2 + 12 * entries, &first, 4);
    const std::vector<std::uint8_t> text = {'n', 'o', ' ', 't', 'i', 'f', 'f'};
    struct Refusal {
        const char* name;
        std::vector<std::uint8_t> page, multi;  // an empty page: none there
        std::string why;
    };
    // The first three are faults of the page file and the last two of the file it should go to;
    // the reason names the one concerned.
    const Refusal refusals[] = {
        {"no page file", {}, page, "cannot read " + part},
        {"a page file that is no TIFF", text, page, "cannot read " + part + ": no TIFF directory"},
        {"a page cut short", std::vector<std::uint8_t>(page.begin(), page.end() - 20), page,
         "cannot read " + part + ": no TIFF directory"},
        {"a file that is no TIFF", page, text,
         "cannot add a page to " + multi + ": it is no TIFF file of this writer's byte order"},
        {"a file whose directories run in a circle", page, circle,
         "cannot add a page to " + multi + ": it is no TIFF file of this writer's byte order"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        fs::remove(part);
        // The file was removed just before, so an empty page leaves none there.
        if (!r.page.empty()) putFileBytes(part, r.page);
        putFileBytes(multi, r.multi);
        EXPECT_EQ(appendTiffPage(part, multi), r.why);
        // Checked for the refusals too: the pages already in the file must survive a page that
        // cannot be added.
        EXPECT_EQ(fileBytes(multi), r.multi);
    }
    fs::remove_all(dir);
}

// The native transfer's file is written from the bitmap's rows where they lie: byte for byte the
// file of the same page held whole, for every depth a bitmap carries and rows padded or not.
TEST(TwainScanPages, ABitmapsRowsInPlaceMakeThePagesFile) {
    struct Case {
        std::int32_t width, height, bitsPerPixel;
    };
    // Bitmap rows are filled up to a multiple of four bytes, so the cases come in pairs for each
    // depth: 13 pixels need padding and 32, 16 or 4 do not. In 24 bits, 13 pixels take 39 bytes
    // and are stored in 40.
    const Case cases[] = {{13, 5, 1}, {32, 3, 1}, {13, 5, 8}, {16, 4, 8}, {13, 5, 24}, {4, 2, 24}};
    const std::string whole = std::string(QL_BINARY_DIR) + "/twain-scan-whole.tiff";
    const std::string inPlace = std::string(QL_BINARY_DIR) + "/twain-scan-in-place.tiff";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bitsPerPixel));
        const twain_dib::Format format{c.width, c.height, c.bitsPerPixel, 300, 150};
        // This gives the sizes and resolutions only. The pixels are added here for the reference
        // file, and stay empty for the page that is written in place.
        Page page = bitmapPageGeometry(format);
        EXPECT_EQ(page.samplesPerPixel * page.bitsPerSample, c.bitsPerPixel);
        EXPECT_EQ(page.xResolution, 300);
        EXPECT_EQ(page.yResolution, 150);
        page.pixels.resize(std::size_t{page.length} * page.bytesPerRow);
        for (std::size_t i = 0; i < page.pixels.size(); ++i) page.pixels[i] = static_cast<std::uint8_t>(i * 37 + 11);
        // Whatever neither the header nor a row sets keeps this value, so padding taken for
        // samples would show in the file.
        std::vector<std::uint8_t> bitmap(*twain_dib::imageBytes(format), 0xEE);
        twain_dib::writeHeader(format, bitmap.data());
        for (std::int32_t y = 0; y < c.height; ++y)
            twain_dib::putRow(format, bitmap.data(), y, page.pixels.data() + std::size_t{page.bytesPerRow} * y);
        // From here on the bitmap is described by its own header, as for a host that is handed
        // only the memory.
        twain_dib::Format read;
        ASSERT_EQ(twain_dib::readFormat(bitmap.data(), bitmap.size(), read), "");
        EXPECT_EQ(read.width, c.width);
        EXPECT_EQ(read.height, c.height);
        EXPECT_EQ(read.bitsPerPixel, c.bitsPerPixel);

        ASSERT_FALSE(writeTiffPage(whole, page));
        // The page passed here holds no pixels. The writer asks for row y when it needs it, and
        // the function fills the buffer it is given.
        ASSERT_FALSE(writeTiffPage(inPlace, bitmapPageGeometry(read), [&](std::uint32_t y, std::uint8_t* into) {
            twain_dib::getRow(read, bitmap.data(), static_cast<std::int32_t>(y), into);
        }));
        EXPECT_EQ(fileBytes(inPlace), fileBytes(whole));
        // Two equal files could both be wrong in the same way, so the pixels are also compared
        // with the ones the test made.
        EXPECT_EQ(readTiff(inPlace).pixels, page.pixels);
    }
    std::remove(whole.c_str());
    std::remove(inPlace.c_str());
}

TEST(TwainScanMessages, OneLinePerMessage) {
    const cf::StringsTable table = {{"1205", "The scanner could not be used."},
                                    {"1231", "Scanning was cancelled."},
                                    {"1622", "The scanner did not answer.\r\rCheck the cable."},
                                    {"1700", ""},
                                    {"1256", "The folder %@ cannot be written."}};
    struct Case {
        SourceMessage message;
        const cf::StringsTable* table;
        const char* line;
    };
    // The three numbers are left out only when they are all 0; 0.0.7 is told whole. A carriage
    // return becomes a space, so two of them leave two spaces. Without a table, with an unknown
    // number or with an empty text, the line ends after the numbers and has no colon. The path
    // takes the place of %@, which stays as it is when there is no path.
    const Case cases[] = {
        {{1205, {156, 0, 0}}, &table, "the source's message 1205 (156.0.0): The scanner could not be used."},
        {{1231, {0, 0, 0}}, &table, "the source's message 1231: Scanning was cancelled."},
        {{1622, {0, 0, 7}}, &table, "the source's message 1622 (0.0.7): The scanner did not answer.  Check the cable."},
        {{1700, {-1, 2, 3}}, &table, "the source's message 1700 (-1.2.3)"},
        {{4242, {1, 0, 0}}, &table, "the source's message 4242 (1.0.0)"},
        {{1205, {0, 30, 0}}, nullptr, "the source's message 1205 (0.30.0)"},
        {{1256, {0, 0, 0}, "/home/a/scans"},
         &table,
         "the source's message 1256: The folder /home/a/scans cannot be written."},
        {{1256, {0, 0, 0}}, &table, "the source's message 1256: The folder %@ cannot be written."},
    };
    for (const Case& c : cases) EXPECT_EQ(describeSourceMessage(c.message, c.table), c.line);

    // The last message shown is told once.
    EXPECT_FALSE(takeSourceMessage());
    keepSourceMessage({1205, {156, 0, 0}});
    // There is room for one message: this one takes the place of the one before, which is not told
    // any more.
    keepSourceMessage({1231, {2, 111, 0}});
    const auto taken = takeSourceMessage();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->id, 1231);
    EXPECT_EQ(taken->numbers, (std::array<std::int32_t, 3>{2, 111, 0}));
    // Taking the message also clears it, so a later failure is not explained by an old one.
    EXPECT_FALSE(takeSourceMessage());
}

// A notice is told with its number in the text, and is no failure's message.
TEST(TwainScanMessages, NoticesCarryTheirNumberInTheText) {
    const cf::StringsTable table = {{"1328", "Nothing for %d seconds;\rtrying again."}, {"1205", "Failed."}};
    EXPECT_TRUE(isSourceNotice(1328));
    EXPECT_FALSE(isSourceNotice(1205));
    // The first number goes into the text in place of %d and is not repeated in brackets, as it
    // would be for a message. Without the table there is no text to hold it, and the 15 is not
    // told.
    EXPECT_EQ(describeSourceNotice({1328, {15, 0, 0}}, &table),
              "the source's notice 1328: Nothing for 15 seconds; trying again.");
    EXPECT_EQ(describeSourceNotice({1328, {15, 0, 0}}, nullptr), "the source's notice 1328");
}

struct ProgramRun {
    // Stays -1 when the program could not be started, and is set to -1 when a signal ended it, so
    // a crash is not taken for an exit code.
    int exitCode = -1;
    std::string output;  // stdout and stderr
};

// twain-scan with `args`, and with `environment` ("NAME=value ...") added to this process's.
ProgramRun runTwainScan(const std::string& args, const std::string& environment = "") {
    ProgramRun run;
    const std::string env = environment.empty() ? "" : "env " + environment + " ";
    // The line goes through a shell, which is why callers quote arguments with spaces and why 2>&1
    // can join the two outputs. The variables are set by env for the child alone.
    FILE* p = popen((env + QL_TWAIN_SCAN + " " + args + " 2>&1").c_str(), "r");
    if (!p) return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) run.output += buffer;
    // The output has been read to its end by now, so the program is not held up by a full pipe.
    // pclose waits for it and returns a wait status, from which the exit code still has to be
    // taken.
    int status = pclose(p);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(TwainScanProgram, Runs) {
    const std::string bundles = QL_BUNDLE_DIR;
    struct Case {
        std::string args;
        int exitCode;
        std::string output;  // whole, or the start of a one-line reason when it ends in "..."
    };
    // The fixture bundle names the fake drivers; the delivered bundles need the real ones to open.
    const std::string fixture = "--source " + std::string(DS_FIXTURE_BUNDLE);
    // The trace climbs from state 3, manager open, to 4, source open, and goes back the same way,
    // which shows that what was opened is closed again. The exit code is 1 when the run fails and
    // 2 when the command line is refused.
    const Case cases[] = {
        {fixture + " --trace", 0,
         "DG_CONTROL/DAT_PARENT/MSG_OPENDSM -> TWRC_SUCCESS cc=0 state=3\n"
         "DG_CONTROL/DAT_IDENTITY/MSG_USERSELECT -> TWRC_SUCCESS cc=0 state=3\n"
         "DG_CONTROL/DAT_IDENTITY/MSG_GET -> TWRC_SUCCESS cc=0 state=3\n"
         "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS -> TWRC_SUCCESS cc=0 state=4\n"
         "DG_CONTROL/DAT_CALLBACK/MSG_REGISTER_CALLBACK -> TWRC_SUCCESS cc=0 state=4\n"
         "DG_CONTROL/DAT_IDENTITY/MSG_CLOSEDS -> TWRC_SUCCESS cc=0 state=3\n"
         "DG_CONTROL/DAT_PARENT/MSG_CLOSEDSM -> TWRC_SUCCESS cc=0 state=2\n"
         "threads left: 0\n"
         "plug-in instances left: 0\n"},
        {fixture, 0, "twain-scan: opened and closed \"Quillora FAKE\"\n"},
        {fixture + " --host-identity 'Microsoft/Word/Scan'", 0, "twain-scan: opened and closed \"Quillora FAKE\"\n"},
        {fixture + " --host-identity Pelva//Pressgard", 0, "twain-scan: opened and closed \"\"\n"},
        {"", 1, "twain-scan: opening the data source failed: TWRC_FAILURE..."},
        {"--source " + bundles + "/twain_source-sim-cis.plugin", 1,
         "twain-scan: opening the data source failed: TWRC_FAILURE..."},
        {"--source /nonexistent/ds.plugin", 1, "twain-scan: no data source bundle at /nonexistent/ds.plugin\n"},
        {"--sim-model sim-nobody", 1,
         "twain-scan: no data source for the simulated model sim-nobody: " + bundles +
             " has no twain_source-sim-nobody.plugin (name a data source with --source)\n"},
        {"--source " + bundles, 1, "twain-scan: cannot load the data source ..."},
        {"--frame 1,2", 2, "twain-scan: --frame wants LEFT,TOP,RIGHT,BOTTOM in inches\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        ProgramRun run = runTwainScan(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // The three dots mark a reason whose end depends on the machine. The length is checked
        // first, because the subtraction would wrap around for a shorter text.
        if (c.output.size() > 3 && c.output.compare(c.output.size() - 3, 3, "...") == 0) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // test for a prefix.
            EXPECT_EQ(run.output.rfind(c.output.substr(0, c.output.size() - 3), 0), 0u) << run.output;
            // The part after the prefix is not compared, but it may not add a second line.
            EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        } else {
            EXPECT_EQ(run.output, c.output);
        }
    }
}

// A window-less run maps none of the toolkit: the program itself needs neither the toolkit nor its
// drawing libraries (the loader lists what it would map), and the window's module is loaded only
// for --ui or --ui-script.
TEST(TwainScanProgram, TheToolkitIsLoadedOnlyForAWindow) {
    // With this variable set, the loader lists the libraries and exits without running the
    // program, much as ldd does.
    const ProgramRun needs = runTwainScan("", "LD_TRACE_LOADED_OBJECTS=1");
    EXPECT_EQ(needs.exitCode, 0) << needs.output;
    // A library that has to be there comes first: an empty listing would pass the search for
    // absent ones below.
    EXPECT_NE(needs.output.find("libtwain_dsm"), std::string::npos) << needs.output;
    // The page files are the host's own writing: no TIFF library and its codecs either.
    for (const char* lib : {"libql_ui", "libcairo", "libpango", "libX11", "libtwain_scan_ui", "libtiff"})
        EXPECT_EQ(needs.output.find(lib), std::string::npos) << lib << " in\n" << needs.output;
}

}  // namespace

namespace {

// The fixture bundle copied with preferences of its own (monitor gamma 1.0, no colour matching), so
// that the scan's chain is the identity and a page holds the fake driver's pattern; the other
// tests keep the fixture's own preferences.
class ScanRoad : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the tests share one folder. Tests that look for a file
    // therefore remove what an earlier case may have left under the same name.
    static void SetUpTestSuite() {
        namespace fs = std::filesystem;
        const fs::path fixture = DS_FIXTURE_BUNDLE;
        // The fixture's list holds this folder as plain text. It is worked out the same way here,
        // so that the text can be found and replaced.
        const std::string fixturePrefs = (fixture.parent_path().parent_path() / "preferences").string();
        root_ = fs::path(QL_BINARY_DIR) / ("twain-scan-road-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "preferences");
        fs::copy(fixture, root_ / "FixtureDS.plugin", fs::copy_options::recursive);
        const fs::path list = root_ / "FixtureDS.plugin/Contents/Resources/PelvaDevice.QL1";
        std::stringstream text;
        text << std::ifstream(list).rdbuf();
        std::string body = text.str();
        const auto at = body.find(fixturePrefs);
        // Without this check a path that is not found would make replace throw, with a less useful
        // message.
        ASSERT_NE(at, std::string::npos);
        body.replace(at, fixturePrefs.size(), (root_ / "preferences").string());
        // A model with 16-bit scans on the platen and with the film unit.
        const auto function = body.find("<key>Function</key>");
        ASSERT_NE(function, std::string::npos);
        // Inserted directly before another key, so the new key and its value stand as a pair
        // between two existing pairs.
        body.insert(function, "<key>BitDepth</key><integer>3</integer>\n\t");
        std::ofstream(list, std::ios::trunc) << body;
        std::ofstream(root_ / "preferences/Preference.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>MonitorGammma</key><real>1.0</real>"
               "<key>Color</key><dict><key>ColorSync</key><integer>2</integer></dict>"
               "<key>Gray</key><dict><key>ColorSync</key><integer>2</integer></dict>"
               "</dict></plist>\n";
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(root_); }
    static std::string source() { return "--source " + (root_ / "FixtureDS.plugin").string(); }
    static std::string out(const std::string& name) { return (root_ / name).string(); }
    // Static because the suite's setup and teardown are static and run without a test object.
    static std::filesystem::path root_;
};
std::filesystem::path ScanRoad::root_;

constexpr std::uint8_t fakeSample(std::uint32_t line, std::uint32_t pixel, std::uint32_t sample) {
    return static_cast<std::uint8_t>(line * 3 + pixel * 5 + sample * 85);
}

TEST_F(ScanRoad, AWindowLessColourPageByMemory) {
    ProgramRun run = runTwainScan(source() +
                                  " --no-ui --transfer memory --resolution 300 --mode color --frame 0,0,2,3"
                                  " --trace -o " +
                                  out("page.tiff"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The states of a whole scan: 5 once the source is enabled, 6 when a page is ready, 7 during
    // the transfer. Ending the last transfer goes back to 5, disabling to 4 and closing to 3.
    const char* expected[] = {
        "DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS -> TWRC_SUCCESS cc=0 state=5\n",
        "callback MSG_XFERREADY state=6\n",
        "imageinfo 600 x 900 RGB 8 bits 300 x 300 dpi\n",
        "DG_CONTROL/DAT_SETUPMEMXFER/MSG_GET -> TWRC_SUCCESS cc=0 state=6\n",
        "DG_IMAGE/DAT_IMAGEMEMXFER/MSG_GET -> TWRC_XFERDONE cc=0 state=7\n",
        "DG_CONTROL/DAT_PENDINGXFERS/MSG_ENDXFER -> TWRC_SUCCESS cc=0 state=5\n",
        "pendingxfers count=0 state=5\n",
        "DG_CONTROL/DAT_USERINTERFACE/MSG_DISABLEDS -> TWRC_SUCCESS cc=0 state=4\n",
        "DG_CONTROL/DAT_IDENTITY/MSG_CLOSEDS -> TWRC_SUCCESS cc=0 state=3\n",
    };
    std::size_t at = 0;
    for (const char* line : expected) {
        // The search goes on from the end of the line found before, so the order is checked while
        // other lines may stand between.
        const std::size_t found = run.output.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\nin:\n" << run.output;
        at = found + std::strlen(line);
    }
    TiffPage page = readTiff(out("page.tiff"));
    ASSERT_EQ(page.width, 600u);
    // The frame of 2 by 3 inches at 300 dpi makes 600 by 900 pixels.
    ASSERT_EQ(page.length, 900u);
    ASSERT_EQ(page.samples, 3);
    ASSERT_EQ(page.bits, 8);
    EXPECT_EQ(page.xres, 300.0f);
    EXPECT_EQ(page.yres, 300.0f);
    // The size has to be right before the loop below, which reads the pixels by index.
    ASSERT_EQ(page.pixels.size(), 600u * 900u * 3u);
    for (std::uint32_t l = 0; l < 900; ++l)
        for (std::uint32_t p = 0; p < 600; ++p)
            for (std::uint32_t c = 0; c < 3; ++c)
                ASSERT_EQ(page.pixels[(l * 600 + p) * 3 + c], fakeSample(l, p, c)) << l << "," << p << "," << c;
}

TEST_F(ScanRoad, GrayAndBlackAndWhiteTakeTheSameRoad) {
    struct Case {
        const char* args;
        std::uint16_t samples, bits;  // 0: the source refuses the scan
    };
    // A 16-bit scan on the platen must be colour: the source refuses the 16-bit gray depth when the
    // host sets it, before any scan.
    const Case cases[] = {{"--mode gray --depth 8", 1, 8},
                          {"--mode gray --depth 16", 0, 0},
                          {"--mode color --depth 16", 3, 16},
                          {"--mode bw", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string file = out("gray.tiff");
        // The cases share one file name. A file left by the case before would hide a scan that
        // wrote nothing, and would make the refused case seem to have written one.
        std::remove(file.c_str());
        ProgramRun run = runTwainScan(source() + " --no-ui --resolution 150 --frame 0,0,1,1 " + c.args + " -o " + file);
        if (c.bits == 0) {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.output,
                      "twain-scan: the bit depth failed: TWRC_FAILURE cc=" + std::to_string(TWCC_BADVALUE) + "\n");
            // The refusal comes while the settings are made, before a page file is begun.
            EXPECT_FALSE(std::filesystem::exists(file));
            continue;
        }
        ASSERT_EQ(run.exitCode, 0) << run.output;
        TiffPage page = readTiff(file);
        EXPECT_EQ(page.width, 150u);
        EXPECT_EQ(page.length, 150u);
        EXPECT_EQ(page.samples, c.samples);
        EXPECT_EQ(page.bits, c.bits);
        EXPECT_EQ(page.xres, 150.0f);
        // One inch at 150 dpi is 150 pixels: a black and white row takes (150 + 7) / 8 = 19 bytes,
        // a 16-bit colour row 900.
        EXPECT_EQ(page.pixels.size(), std::size_t{150} * ((150u * c.samples * c.bits + 7) / 8));
    }
}

TEST_F(ScanRoad, ANativePageEqualsTheMemoryPage) {
    // The native transfer keeps its temporary files in the user's preferences folder, which the
    // fixture's own preferences elsewhere do not make: a home of this test's own holds it.
    const std::filesystem::path home = root_ / "home";
    std::filesystem::create_directories(home / "Library/Preferences");
    const char* savedHome = std::getenv("HOME");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = savedHome ? savedHome : "";
    ::setenv("HOME", home.c_str(), 1);
    // A destructor puts the variable back, so this also happens when an assertion leaves the test
    // early. Whether it was set at all is kept apart from its value, since an empty HOME is not
    // the same as none.
    struct RestoreHome {
        std::string value;
        bool had;
        ~RestoreHome() {
            if (had)
                ::setenv("HOME", value.c_str(), 1);
            else
                ::unsetenv("HOME");
        }
    } restore{saved, savedHome != nullptr};
    for (const char* mode : {"--mode color", "--mode gray --depth 8", "--mode bw"}) {
        SCOPED_TRACE(mode);
        const std::string memory = out("memory.tiff"), native = out("native.tiff");
        // Both files are made anew for each mode, so neither comparison can rest on a page of the
        // mode before.
        std::remove(memory.c_str());
        std::remove(native.c_str());
        const std::string args = source() + " --no-ui --resolution 150 --frame 0,0,1,1 " + mode;
        ProgramRun byMemory = runTwainScan(args + " --transfer memory -o " + memory);
        ASSERT_EQ(byMemory.exitCode, 0) << byMemory.output;
        ProgramRun byNative = runTwainScan(args + " --transfer native -o " + native);
        ASSERT_EQ(byNative.exitCode, 0) << byNative.output;
        const TiffPage a = readTiff(memory), b = readTiff(native);
        EXPECT_EQ(b.width, a.width);
        EXPECT_EQ(b.length, a.length);
        EXPECT_EQ(b.samples, a.samples);
        EXPECT_EQ(b.bits, a.bits);
        EXPECT_EQ(b.photometric, a.photometric);
        EXPECT_EQ(b.xres, a.xres);
        EXPECT_EQ(b.yres, a.yres);
        // Compared as one condition, because a failing EXPECT_EQ would print the samples.
        EXPECT_TRUE(b.pixels == a.pixels);
        // The program has ended by now, so a temporary file still in the folder was left behind.
        for (const auto& e : std::filesystem::directory_iterator(home / "Library/Preferences"))
            EXPECT_NE(e.path().filename().string().rfind("TMP_", 0), 0u) << "left behind: " << e.path();
    }
}

// Through a TWAIN 2 source manager library named with --dsm: it finds the source by its folder
// walk (not offered the bundle), and the page is the one our own manager gives.
TEST_F(ScanRoad, ThroughAManagerLibraryThePageIsTheSame) {
    // The quotes are for the shell that runNs the program. The folder named is the one that holds
    // the fixture's copy, where the library's search can find it.
    const std::string environment = "QL_TWAIN_SOURCES='" + root_.string() + "'";
    const std::string args = source() + " --no-ui --resolution 150 --frame 0,0,1,1 --mode gray --depth 8";
    const std::string ours = out("ours.tiff"), theirs = out("through-dsm.tiff");
    ProgramRun direct = runTwainScan(args + " -o " + ours);
    ASSERT_EQ(direct.exitCode, 0) << direct.output;
    ProgramRun viaLibrary =
        runTwainScan(args + " --trace --dsm " + std::string(QL_TWAIN_DSM_LIBRARY) + " -o " + theirs, environment);
    ASSERT_EQ(viaLibrary.exitCode, 0) << viaLibrary.output;
    // This step belongs to going through the sources one by one, and shows that the source was
    // searched for and not handed over.
    EXPECT_NE(viaLibrary.output.find("DG_CONTROL/DAT_IDENTITY/MSG_GETFIRST -> TWRC_SUCCESS"), std::string::npos)
        << viaLibrary.output;
    EXPECT_EQ(viaLibrary.output.find("MSG_USERSELECT"), std::string::npos) << "no selection dialog on Linux";
    EXPECT_NE(viaLibrary.output.find("callback MSG_XFERREADY state=6"), std::string::npos) << viaLibrary.output;
    const TiffPage a = readTiff(ours), b = readTiff(theirs);
    // A fixed width comes first: two files that cannot be read would agree with each other, with 0
    // on both sides.
    EXPECT_EQ(b.width, 150u);
    EXPECT_EQ(b.width, a.width);
    EXPECT_EQ(b.length, a.length);
    EXPECT_TRUE(b.pixels == a.pixels);

    ProgramRun missing = runTwainScan(args + " --dsm /nonexistent/libtwaindsm.so -o " + theirs);
    EXPECT_EQ(missing.exitCode, 1);
    // Only the beginning is compared, since the rest is the loader's own explanation.
    EXPECT_EQ(missing.output.rfind("twain-scan: cannot load the source manager /nonexistent/libtwaindsm.so: ", 0), 0u)
        << missing.output;
}

TEST_F(ScanRoad, AFileTransferGoesToOneHostOnly) {
    const std::string file = out("page.jpg");
    std::remove(file.c_str());
    // No host identity is given here. The next test makes the same scan with one, and gets its
    // transfer.
    ProgramRun run = runTwainScan(source() + " --no-ui --resolution 150 --frame 0,0,1,1 --transfer file -o " + file);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("twain-scan: the source transferred no file"), std::string::npos) << run.output;
}

// The fake driver's blocks cannot be scripted from here (its control block is in-process; the
// data source's file-transfer test checks them byte for byte): unscripted, it delivers none, and
// the file is the empty stream, not a TIFF.
TEST_F(ScanRoad, AFileTransferDeliversTheDevicesCompressedStream) {
    const std::string file = out("page.jpg");
    std::remove(file.c_str());
    ProgramRun run = runTwainScan(source() +
                                  " --host-identity 'Maker/Family/Dravensholme EX YX' --no-ui"
                                  " --resolution 150 --frame 0,0,1,1 --transfer file --trace -o " +
                                  file);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("DG_IMAGE/DAT_IMAGEFILEXFER/MSG_GET -> TWRC_XFERDONE cc=0 state=7\n"), std::string::npos)
        << run.output;
    // Has to hold before the size is asked for, because file_size throws for a file that is not
    // there.
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

TEST_F(ScanRoad, AFeederOfTwoSheets) {
    // The child's fake driver cannot be scripted in-process: it reads its two sheets from the
    // environment, which the child inherits.
    ::setenv("QL_FAKE_MLD_FEEDER", "60,60", 1);
    const std::string first = out("p1.tiff"), second = out("p2.tiff");
    std::remove(first.c_str());
    std::remove(second.c_str());
    ProgramRun run =
        runTwainScan(source() + " --no-ui --resolution 150 --frame 0,0,1,1 --pages 2 --trace -o " + out("p%d.tiff"));
    ::unsetenv("QL_FAKE_MLD_FEEDER");
    // The variable has been removed before this first assertion, so a failure here does not leave
    // a feeder with two sheets to the tests that follow.
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // In TWAIN a count of -1 means that more pages follow but their number is not known. The state
    // stays at 6, ready for the next transfer.
    const std::size_t more = run.output.find("pendingxfers count=-1 state=6\n");
    ASSERT_NE(more, std::string::npos) << run.output;
    // Searched from the first count onwards, so the 0 has to come after the -1.
    EXPECT_NE(run.output.find("pendingxfers count=0 state=5\n", more), std::string::npos) << run.output;
    for (const std::string& file : {first, second}) {
        const TiffPage page = readTiff(file);
        EXPECT_EQ(page.width, 150u) << file;
        EXPECT_EQ(page.length, 150u) << file;
    }
    // The scan has to stop at the two pages and not begin a file for a third.
    EXPECT_FALSE(std::filesystem::exists(out("p3.tiff")));
}

TEST_F(ScanRoad, AFeederThatRunsOutTellsHowManyPagesItGave) {
    ::setenv("QL_FAKE_MLD_FEEDER", "60,60", 1);
    ProgramRun run =
        runTwainScan(source() + " --no-ui --resolution 150 --frame 0,0,1,1 --pages 3 -o " + out("short%d.tiff"));
    ::unsetenv("QL_FAKE_MLD_FEEDER");
    // Fewer pages than asked for is no failure: the pages that came are kept, the exit code is 0
    // and the shortage is told in a line of its own.
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("twain-scan: 3 pages asked, 2 scanned: the feeder is empty\n"), std::string::npos)
        << run.output;
    // The third page was asked for but did not come, so no file may bear its number.
    EXPECT_FALSE(std::filesystem::exists(out("short3.tiff")));
}

}  // namespace
