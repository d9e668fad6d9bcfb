// The slanted book on the road: the installed host scans sim-ccd2's turned book spread with the
// gutter-shadow correction. Its container corrects the gutter along its slant; the same container
// with the slanted book turned off corrects it as if upright and leaves shading where the gutter
// has moved away from its mean place.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "filters/book_shadow/ruze_parameter.h"
#include "filters/common/ipp_container.h"
#include "platform/cf/value.h"
#include "platform/testing/installed_copy.h"
#include "platform/testing/pnm_file.h"

namespace fs = std::filesystem;

namespace {

struct ScanRun {
    int exitCode = -1;
    std::string output;
};

// The green samples of a page, whatever it was read from.
struct Green {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> v;
    std::uint8_t at(std::uint32_t x, std::uint32_t y) const { return v[std::size_t{y} * width + x]; }
};

std::optional<Green> readTiffGreen(const fs::path& path) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return std::nullopt;
    Green g;
    std::uint16_t samples = 0, bits = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &g.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &g.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(tif)));
    bool ok = samples == 3 && bits == 8;
    g.v.resize(std::size_t{g.width} * g.height);
    for (std::uint32_t y = 0; ok && y < g.height; ++y) {
        ok = TIFFReadScanline(tif, row.data(), y) >= 0;
        for (std::uint32_t x = 0; ok && x < g.width; ++x) g.v[std::size_t{y} * g.width + x] = row[3 * x + 1];
    }
    TIFFClose(tif);
    return ok ? std::optional<Green>(std::move(g)) : std::nullopt;
}

std::optional<Green> readPnmGreen(const fs::path& path) {
    const ql_testing::PnmImage p = ql_testing::readPnm(path.string());
    if (p.empty() || p.bytesPerSample != 1) return std::nullopt;
    Green g{p.width, p.height, {}};
    g.v.resize(std::size_t{g.width} * g.height);
    for (std::uint32_t y = 0; y < g.height; ++y)
        for (std::uint32_t x = 0; x < g.width; ++x) g.v[std::size_t{y} * g.width + x] = std::uint8_t(p.at(x, y, 1));
    return g;
}

// One block of lines across the gutter: where the gutter is, its mean and the paper's level beside it.
struct Block {
    std::uint32_t top = 0, gutter = 0;
    double gutterMean = 0, paper = 0;
    double sides[2] = {0, 0};  // the paper left and right of the gutter
    // How far the gutter lies below the nearer page's paper (the right page is a little darker):
    // 0 between them.
    double below() const { return std::max(0.0, std::min(sides[0], sides[1]) - gutterMean); }
};

double median(std::vector<std::uint8_t> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The gutter of the block at `top`: the column of the middle third darkest at its brighter samples
// (the upper quartile over the block's lines, which the text between its lines leaves paper).
Block gutterColumn(const Green& g, std::uint32_t top, std::uint32_t lines) {
    Block b;
    b.top = top;
    const std::uint32_t bottom = std::min(top + lines, g.height);
    double darkest = 1e9;
    for (std::uint32_t x = g.width / 3; x < 2 * g.width / 3; ++x) {
        std::vector<std::uint8_t> column;
        for (std::uint32_t y = top; y < bottom; ++y) column.push_back(g.at(x, y));
        // The paper between text lines: the gutter is the column darkest at its brighter samples.
        std::nth_element(column.begin(), column.begin() + std::ptrdiff_t(3 * column.size() / 4), column.end());
        const double m = column[3 * column.size() / 4];
        if (m < darkest) darkest = m, b.gutter = x;
    }
    return b;
}

// The gutter mean (over the block's lines and the columns within a 75th of an inch of `gutter`) and
// the paper of each page (the median of 1.2 to 1.6 inches away, clear of the shading), measured on `g`.
void measure(const Green& g, Block& b, std::uint32_t lines, int dpi) {
    const std::uint32_t bottom = std::min(b.top + lines, g.height);
    const std::uint32_t half = std::max(1, dpi / 75);
    double sum = 0;
    int n = 0;
    for (std::uint32_t y = b.top; y < bottom; ++y)
        for (std::uint32_t x = b.gutter - half; x <= b.gutter + half; ++x) sum += g.at(x, y), ++n;
    b.gutterMean = sum / n;
    const auto near = static_cast<std::uint32_t>(1.2 * dpi), far = static_cast<std::uint32_t>(1.6 * dpi);
    double paper = 0;
    for (const int side : {-1, 1}) {
        std::vector<std::uint8_t> v;
        for (std::uint32_t y = b.top; y < bottom; ++y)
            for (std::uint32_t d = near; d < far; ++d) v.push_back(g.at(side < 0 ? b.gutter - d : b.gutter + d, y));
        b.sides[side > 0] = median(std::move(v));
        paper += b.sides[side > 0] / 2;
    }
    b.paper = paper;
}

// The corner of the device window of the scan (the last scan-parameter command in the sim's log,
// twain-scan --trace), in device pixels.
std::optional<std::pair<std::uint32_t, std::uint32_t>> windowCorner(const std::string& trace) {
    std::optional<std::pair<std::uint32_t, std::uint32_t>> corner;
    std::istringstream lines(trace);
    std::string line;
    bool parameters = false;
    while (std::getline(lines, line)) {
        if (line.rfind("> D8 ", 0) == 0) {
            parameters = true;
            continue;
        }
        if (parameters && line.rfind("  data ", 0) == 0) {
            std::istringstream hex(line.substr(7));
            std::vector<std::uint32_t> bytes;
            for (std::string b; hex >> b;) bytes.push_back(static_cast<std::uint32_t>(std::stoul(b, nullptr, 16)));
            const auto big32 = [&](std::size_t i) {
                return bytes[i] << 24 | bytes[i + 1] << 16 | bytes[i + 2] << 8 | bytes[i + 3];
            };
            if (bytes.size() >= 20) corner = std::make_pair(big32(12), big32(16));
        }
        parameters = false;
    }
    return corner;
}

// The turned book's gutter is a straight line: fitted through the blocks' darkest columns, once
// more without those far off it (a block where the text fooled the search), as x = a + b y.
std::pair<double, double> fitGutter(const std::vector<Block>& blocks, std::uint32_t lines, double tolerance) {
    double a = 0, b = 0;
    std::vector<bool> use(blocks.size(), true);
    for (int round = 0; round < 2; ++round) {
        double n = 0, sy = 0, sx = 0, syy = 0, sxy = 0;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const double y = blocks[i].top + lines / 2.0, x = blocks[i].gutter;
            if (round == 1) use[i] = std::abs(a + b * y - x) <= tolerance;
            if (!use[i]) continue;
            n += 1, sy += y, sx += x, syy += y * y, sxy += x * y;
        }
        if (n < 2) break;
        b = (n * sxy - sx * sy) / (n * syy - sy * sy);
        a = (sx - b * sy) / n;
    }
    return {a, b};
}

std::vector<std::uint8_t> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SlantedBookRoad : public ::testing::Test {
protected:
    // One installed copy for the suite, and a data source beside it whose container has the
    // slanted book turned off.
    static void SetUpTestSuite() {
        install_.emplace(QL_BINARY_DIR, "ruze-road");
        installed_ = install_->ok() && makeStraightSource();
    }
    static void TearDownTestSuite() { install_.reset(); }

    static fs::path root() { return fs::path(install_->path()); }
    static fs::path straightSource() { return root() / "bundles/twain_source-straight.plugin"; }

    // A copy of sim-ccd2's data source whose container says slantedBook 0 and nothing else new.
    static bool makeStraightSource() {
        std::string error;
        if (!ql_testing::copyTreeLinkingPrograms(root() / "bundles/twain_source-sim-ccd2.plugin", straightSource(),
                                                 error))
            return false;
        const fs::path file = straightSource() / "Contents/Resources/sim-ccd2.ipp";
        std::vector<std::uint8_t> bytes = fileBytes(file);
        IPPBlockRef whole{bytes.data(), bytes.size()}, module, sub;
        if (SearchModuleBlock(&module, &whole, ipp::kModuleBookShadow) != 0 ||
            SearchProductSubBlock(&sub, &module, "SIM-CCD2        ", 0) != 0)
            return false;
        cf::Dictionary source;
        std::vector<std::uint8_t> block;
        if (!ruze::decodeParameterBlock(sub.pointer, sub.length, source)) return false;
        if (source.get("slantedBook").intValue(0) != 1) return false;
        source.set("slantedBook", 0);
        if (!ruze::encodeParameterBlock(source, block, error) || block.size() != sub.length) return false;
        std::memcpy(sub.pointer, block.data(), block.size());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return static_cast<bool>(out.flush());
    }

    void SetUp() override {
        ASSERT_TRUE(installed_) << "the installed copy or the straight container failed: " << install_->error();
        work_ = root() / ("run-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        for (const char* d : {"home", "tmp", "handover"}) fs::create_directories(work_ / d);
    }

    ScanRun scan(const std::string& args, const std::string& sim) const {
        const std::string command = "cd '" + work_.string() + "' && env QL_SIM='" + sim + "' HOME='" +
                                    (work_ / "home").string() + "' TMPDIR='" + (work_ / "tmp").string() +
                                    "' QL_RMPS_FOLDER='" + (work_ / "handover").string() + "' QL_SIM_LIBRARY='" +
                                    (root() / "lib/libql_sim.so").string() + "' '" +
                                    (root() / "bin/twain-scan").string() + "' " + args + " 2>&1";
        ScanRun run;
        const ql_testing::CommandRun done = ql_testing::runCommand(command);
        run.output = done.output;
        run.exitCode = done.status;
        return run;
    }
    fs::path out(const std::string& name) const { return work_ / name; }

    // Scans the 5-degree book at `dpi` with sim-ccd2's container and with the straight one, and
    // checks each 16-line block (at 75 dpi) whose gutter is at least 40 levels deep in the sim's
    // reference. The frame holds the spread (the analysis takes the whole image for the book).
    void scanAndCheck(int dpi) {
        constexpr double kLeft = 0.2, kTop = 0.3;
        const std::string common = " --no-ui --trace --cap 0x8426=2 --mode color --resolution " + std::to_string(dpi) +
                                   " --frame 0.2,0.3,8.2,6.7 --sim-scene book-slanted -o ";
        const fs::path reference = out("reference.pnm");
        const ScanRun slanted = scan(common + "slanted.tiff", "model=sim-ccd2;reference=" + reference.string());
        ASSERT_EQ(slanted.exitCode, 0) << slanted.output;
        const ScanRun straight =
            scan("--source '" + straightSource().string() + "'" + common + "straight.tiff", "model=sim-ccd2");
        ASSERT_EQ(straight.exitCode, 0) << straight.output;
        const auto window = windowCorner(slanted.output);
        ASSERT_TRUE(window) << "no scan parameters in the sim's log";
        const auto whole = readPnmGreen(reference);
        const auto fixed = readTiffGreen(out("slanted.tiff")), upright = readTiffGreen(out("straight.tiff"));
        ASSERT_TRUE(whole && fixed && upright);
        ASSERT_EQ(fixed->width, upright->width);
        ASSERT_EQ(fixed->height, upright->height);
        // The reference is the device's window: the page's part of it, line for line.
        const auto left = static_cast<std::int64_t>(std::llround(kLeft * dpi)) - window->first;
        const auto top = static_cast<std::int64_t>(std::llround(kTop * dpi)) - window->second;
        ASSERT_GE(left, 0);
        ASSERT_GE(top, 0);
        ASSERT_LE(left + fixed->width, whole->width);
        ASSERT_LE(top + fixed->height, whole->height);
        Green ref{fixed->width, fixed->height, {}};
        for (std::uint32_t y = 0; y < ref.height; ++y)
            for (std::uint32_t x = 0; x < ref.width; ++x)
                ref.v.push_back(whole->at(std::uint32_t(left + x), std::uint32_t(top + y)));

        // Within 8 levels: the worst block comes to 2.4 levels at 75 dpi and 1.9 at 300 (the analysis
        // reads the zoom's 75-dpi page there).
        // Blocks of 16 lines at 75 dpi, the same stretch of the page at 300.
        const auto kLines = static_cast<std::uint32_t>(16 * dpi / 75);
        const double kBound = 8;
        int checked = 0, straightMisses = 0;
        double worst = 0;
        std::vector<Block> deep;
        for (std::uint32_t y = 0; y + kLines <= fixed->height; y += kLines) {
            Block shaded = gutterColumn(ref, y, kLines);
            measure(ref, shaded, kLines, dpi);
            if (shaded.paper - shaded.gutterMean >= 40) deep.push_back(shaded);
        }
        const auto [at, slope] = fitGutter(deep, kLines, 3.0 * dpi / 75);
        EXPECT_NEAR(slope, -std::tan(5 * 3.141592653589793 / 180), 0.01) << "the gutter runs at the book's slant";
        for (std::uint32_t y = 0; y + kLines <= fixed->height; y += kLines) {
            Block shaded;
            shaded.top = y;
            shaded.gutter = static_cast<std::uint32_t>(std::lround(at + slope * (y + kLines / 2.0)));
            measure(ref, shaded, kLines, dpi);
            if (shaded.paper - shaded.gutterMean < 40) continue;
            Block a = shaded, b = shaded;
            measure(*fixed, a, kLines, dpi);
            measure(*upright, b, kLines, dpi);
            ++checked;
            worst = std::max(worst, a.below());
            EXPECT_LE(a.below(), kBound) << "block at line " << y << ", gutter column " << shaded.gutter << ": "
                                         << a.gutterMean << " between pages of " << a.sides[0] << " and " << a.sides[1]
                                         << "; the reference " << shaded.gutterMean << " of " << shaded.paper;
            if (b.below() > kBound) ++straightMisses;
        }
        EXPECT_GE(checked, 20) << "blocks with a deep gutter";
        EXPECT_GE(straightMisses, 1) << "the straight correction keeps every block within the bound too";
        std::printf("%d dpi: %d blocks, worst %.1f levels; the straight correction misses %d\n", dpi, checked, worst,
                    straightMisses);
    }

    static std::optional<ql_testing::InstalledCopy> install_;
    static bool installed_;
    fs::path work_;
};
std::optional<ql_testing::InstalledCopy> SlantedBookRoad::install_;
bool SlantedBookRoad::installed_ = false;

TEST_F(SlantedBookRoad, TheGutterFollowsTheSlantAt75Dpi) { scanAndCheck(75); }

// At 300 dpi the analysis takes the page reduced to 75 dpi by the zoom plug-in.
TEST_F(SlantedBookRoad, TheGutterFollowsTheSlantAt300Dpi) { scanAndCheck(300); }

}  // namespace
