// The platen as a document: the scene and document keys, area sampling of a placed PNM, and pages
// of a scene read through the simulator's commands (windows, depths, film).
#include "sim/sim_scene_page.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/eventually.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/tree_paths.h"
#include "sim/ql_sim.h"
#include "sim/scene/byte_shuffles.h"
#include "sim/scene/scene.h"
#include "sim/sim_table_source.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The scenes lie on the glass the models' device tables describe, so that a full-platen scan and
// the scene agree; and the pages designed 8.5 x 11.7 in lie on it as designed, not shrunk.
TEST(SimScenePage, TheScenesPlatenIsTheModelsGlass) {
    for (const char* model : {"sim-ccd2", "sim-ccd4"}) {
        SCOPED_TRACE(model);
        std::string why;
        const auto table = sim::TableSource::read(
            std::string(QL_SOURCE_DIR) + "/resources/models/" + model + "/" + model + ".tv.plist", &why);
        ASSERT_TRUE(table) << why;
        const auto base = table->mainNumber(123);  // the areas' base resolution
        const auto width = table->number(21, {{2, 1}, {75, 0}}, 126),
                   height = table->number(21, {{2, 1}, {75, 0}}, 127);
        ASSERT_TRUE(base && width && height);
        EXPECT_DOUBLE_EQ(double(*width) / *base, sim::kPlatenWidthInches);
        EXPECT_DOUBLE_EQ(double(*height) / *base, sim::kPlatenHeightInches);
    }
    for (const std::string& name : sim::scene::sceneNames()) {
        SCOPED_TRACE(name);
        const auto onGlass = sim::scene::makeScene(name, sim::kPlatenWidthInches, sim::kPlatenHeightInches);
        const auto asDesigned = sim::scene::makeScene(name, 8.5, 11.7);
        ASSERT_TRUE(onGlass && asDesigned);
        const sim::scene::Truth t = onGlass->truth(), d = asDesigned->truth();
        EXPECT_DOUBLE_EQ(t.platen_h_in, sim::kPlatenHeightInches);
        ASSERT_EQ(t.boxes.size(), d.boxes.size());
        for (std::size_t i = 0; i < t.boxes.size(); ++i) {
            EXPECT_DOUBLE_EQ(t.boxes[i].x, d.boxes[i].x) << t.boxes[i].name;
            EXPECT_DOUBLE_EQ(t.boxes[i].y, d.boxes[i].y) << t.boxes[i].name;
            EXPECT_DOUBLE_EQ(t.boxes[i].h, d.boxes[i].h) << t.boxes[i].name;
        }
    }
}

TEST(SimScenePage, SettingKeys) {
    struct Row {
        const char* setting;
        bool ok;
    } rows[] = {
        {"model=sim-test;scene=chart", true},
        {"model=sim-test;scene=legacy-chart", true},
        {"model=sim-test;scene=legacy-chart;image=/x.pnm", true},
        {"model=sim-test;scene=film-negative;noise=2.5;falloff=0.2;truth=/t.plist", true},
        {"model=sim-test;document=/a,b.pnm,300", true},
        {"model=sim-test;scene=nothing", false},
        {"model=sim-test;scene=", false},
        {"model=sim-test;document=/a.pnm", false},
        {"model=sim-test;document=/a.pnm,0", false},
        {"model=sim-test;document=,300", false},
        {"model=sim-test;noise=-1", false},
        {"model=sim-test;falloff=1.5", false},
        {"model=sim-test;truth=", false},
        {"model=sim-test;scene=chart;image=/x.pnm", false},
        {"model=sim-test;scene=chart;document=/a.pnm,300", false},
    };
    for (const Row& row : rows) {
        QlSimIdentity identity{};
        EXPECT_EQ(ql_sim_describe(row.setting, &identity) == QL_SIM_OK, row.ok) << row.setting;
    }
    sim::SceneSetting s;
    std::string error;
    ASSERT_TRUE(sim::parseSceneSetting("document", "/a,b.pnm,150.5", s, error)) << error;
    EXPECT_EQ(s.documentPath, "/a,b.pnm");
    EXPECT_DOUBLE_EQ(s.documentDpi, 150.5);
    EXPECT_FALSE(sim::parseSceneSetting("noise", "x", s, error));
    EXPECT_FALSE(error.empty());
}

// A 4 x 2 grey document at 100 dpi: at 50 dpi each scan pixel is the mean of a 2 x 2 block, at
// 200 dpi each document pixel covers 2 x 2 scan pixels, a footprint half beyond it is half lid,
// and a window that does not begin on a document pixel sees shares of two.
TEST(SimScenePage, APlacedDocumentIsSampledByArea) {
    sim::Image image;
    image.width = 4;
    image.height = 2;
    image.channels = 1;
    image.maxValue = 255;
    image.samples = {0, 100, 200, 40, 20, 60, 120, 240};
    const sim::PlacedDocument doc(image, 100);
    const auto render = [&](double left, int width, int height, double dpi) {
        std::vector<std::uint8_t> out(std::size_t(width) * height);
        doc.renderRows({left, 0, width, height, dpi, dpi}, 0, height, sim::scene::Planes::Gray, out.data(),
                       std::size_t(width));
        return out;
    };
    const int lid = (77 * 250 + 150 * 250 + 29 * 250) / 256;
    EXPECT_EQ(render(0, 3, 1, 50), (std::vector<std::uint8_t>{45, 150, static_cast<std::uint8_t>(lid)}));
    EXPECT_EQ(render(0, 2, 2, 200), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    const auto fine = render(0.0025, 8, 4, 200);
    EXPECT_EQ(fine[1], 50) << "half of 0, half of 100";
    EXPECT_EQ(fine[7], (40 + lid + 1) / 2) << "half document, half lid";
    EXPECT_EQ(fine[2 * 8 + 0], 20) << "the second line";

    // Colour samples of a grey document are its level; the infrared plane is flat.
    std::vector<std::uint8_t> rgb(3 * 2);
    doc.renderRows({0, 0, 2, 1, 100, 100}, 0, 1, sim::scene::Planes::Rgb, rgb.data(), rgb.size());
    EXPECT_EQ(rgb, (std::vector<std::uint8_t>{0, 0, 0, 100, 100, 100}));
    std::vector<std::uint8_t> ir(2);
    doc.renderRows({0, 0, 2, 1, 100, 100}, 0, 1, sim::scene::Planes::Infrared, ir.data(), ir.size());
    EXPECT_EQ(ir[0], ir[1]);
}

// ---- Pages through the commands ----

struct Sim {
    explicit Sim(const std::string& setting) : sim(ql_sim_open(setting.c_str())) {}
    ~Sim() { ql_sim_close(sim); }
    Sim(const Sim&) = delete;
    Sim& operator=(const Sim&) = delete;
    QlSim* sim;
};

Bytes talk(QlSim* sim, const Bytes& out, std::uint32_t capacity = 1024) {
    EXPECT_EQ(ql_sim_bulk_out(sim, out.data(), static_cast<std::uint32_t>(out.size()), 1000), QL_SIM_OK);
    Bytes in(capacity);
    std::uint32_t got = 0;
    EXPECT_EQ(ql_sim_bulk_in(sim, in.data(), capacity, &got, 5000), QL_SIM_OK);
    in.resize(got);
    return in;
}

void put32(Bytes& d, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

Bytes block(std::uint8_t opcode, std::uint32_t length = 0) {
    Bytes b(16, 0);
    b[0] = opcode;
    b[1] = 0x20;
    put32(b, 12, length);
    return b;
}

struct Request {
    std::uint8_t source = 1;
    std::uint16_t dpi = 300;
    std::uint32_t left = 0, top = 0, width = 0, lines = 0;
    std::uint8_t bits = 8;
};

// The scan request and the start of one page; false when a command fails.
bool start(QlSim* sim, const Request& q) {
    Bytes data(56, 0);
    data[0] = q.source;
    data[8] = data[10] = static_cast<std::uint8_t>(0x80 | q.dpi >> 8);  // the top bit marks a set resolution
    data[9] = data[11] = static_cast<std::uint8_t>(q.dpi);
    put32(data, 12, q.left);
    put32(data, 16, q.top);
    put32(data, 20, q.width);
    put32(data, 24, q.lines);
    data[28] = q.bits <= 16 ? 4 : 8;
    data[29] = q.bits;
    Bytes command = block(0xD8, 56);
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i + 1 < data.size(); ++i) sum = static_cast<std::uint8_t>(sum + data[i]);
    data.back() = static_cast<std::uint8_t>(0x100 - sum);
    command.insert(command.end(), data.begin(), data.end());
    return talk(sim, command).size() >= 2 && talk(sim, block(0xD9)).at(0) == 0x06;
}

// The started page, in its sample format; empty when a read fails.
Bytes readPage(QlSim* sim) {
    Bytes page;
    for (;;) {
        const Bytes r = talk(sim, block(0xD4, 1 << 20), (1 << 20) + 64);
        if (r.size() < 16) return {};
        page.insert(page.end(), r.begin() + 16, r.end());
        if (r[8] & 0x20) return page;
    }
}

// The page of one start, in the page's sample format; empty when a command fails.
Bytes scan(QlSim* sim, const Request& q) { return start(sim, q) ? readPage(sim) : Bytes{}; }

// One window seen by two starts of other windows and depths: the same document everywhere, and a
// 16-bit page is the 8-bit one widened ((w + 128) / 257 gives it back).
TEST(SimScenePage, EveryWindowAndDepthSeesTheSameDocument) {
    Sim s("model=sim-test;scene=chart");
    ASSERT_TRUE(s.sim);
    const Request whole{1, 150, 100, 120, 200, 90, 24};
    const Bytes a = scan(s.sim, whole);
    ASSERT_EQ(a.size(), 200u * 90 * 3);
    Request part = whole;
    part.left += 37, part.top += 11, part.width = 64, part.lines = 40;
    const Bytes b = scan(s.sim, part);
    ASSERT_EQ(b.size(), 64u * 40 * 3);
    std::uint32_t off = 0;
    for (std::uint32_t y = 0; y < part.lines; ++y)
        for (std::uint32_t x = 0; x < part.width * 3; ++x)
            off += b[y * part.width * 3 + x] != a[(y + 11) * whole.width * 3 + 37 * 3 + x];
    EXPECT_EQ(off, 0u) << "samples that differ between the windows";

    part.bits = 48;
    const Bytes wide = scan(s.sim, part);
    ASSERT_EQ(wide.size(), 2 * b.size());
    off = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        std::uint16_t w;
        std::memcpy(&w, &wide[2 * i], 2);
        off += (w + 128) / 257 != b[i];
    }
    EXPECT_EQ(off, 0u) << "16-bit samples that do not narrow to the 8-bit page";
}

// A CCD's delayed rows take their lines from the rendered window too: the reference (the document
// without the delays) of a scene page is what the scene shows of it.
TEST(SimScenePage, TheReferenceOfADelayedSensorIsTheScene) {
    const ql_testing::TempFolder folder("sim-scene");
    Sim plain("model=sim-test;scene=chart");
    Sim delayed("model=sim-test;scene=chart;sensor=gap:3,blocks:2;reference=" + (folder / "ref.pnm"));
    ASSERT_TRUE(plain.sim && delayed.sim);
    const Request q{1, 75, 30, 40, 120, 60, 24};
    const Bytes shown = scan(plain.sim, q);
    const Bytes raw = scan(delayed.sim, q);
    ASSERT_EQ(raw.size(), shown.size());
    EXPECT_NE(raw, shown) << "the raw lines are delayed and in blocks";
    std::ifstream in(folder / "ref.pnm", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string header = "P6\n120 60\n255\n";
    ASSERT_EQ(text.size(), header.size() + shown.size());
    EXPECT_EQ(text.substr(header.size()), std::string(shown.begin(), shown.end()));
}

// The kept strips of a window are the whole window's render, whatever order the lines are asked in:
// forward, with a reader that looks far behind, backward (each strip drawn again) and at random.
TEST(SimScenePage, KeptStripsServeTheWholeWindowsRenderInAnyOrder) {
    const std::shared_ptr<const sim::scene::Scene> chart =
        sim::scene::makeScene("chart", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
    ASSERT_TRUE(chart);
    const auto identity = [](const void*, std::uint16_t v) { return v; };
    for (const std::uint8_t bits : {std::uint8_t{24}, std::uint8_t{48}, std::uint8_t{8}}) {
        SCOPED_TRACE(testing::Message() << int{bits} << " bits");
        sim::RawPage::Window w;
        w.left = 40, w.top = 25, w.width = 90, w.lines = 700;
        w.xResolution = w.yResolution = 150;
        w.bits = bits;
        const sim::scene::Planes planes = sim::planesFor(bits, 1);
        const auto lines = sim::SceneLines::render(chart, std::nullopt, w, planes, +identity, nullptr);
        ASSERT_TRUE(lines);
        // The old road: the whole window drawn at once, widened row by row.
        const std::size_t stride = std::size_t{w.width} * static_cast<std::size_t>(sim::scene::bytesPerPixel(planes));
        Bytes whole(stride * w.lines);
        ASSERT_TRUE(sim::scene::renderRows(*chart, sim::scene::Window{40.0 / 150, 25.0 / 150, 90, 700, 150, 150}, 0,
                                           700, planes, whole.data(), stride));
        const auto expected = [&](std::uint32_t y) {
            if (bits != 48) return Bytes(whole.begin() + y * stride, whole.begin() + (y + 1) * stride);
            std::vector<std::uint16_t> wide(stride);
            sim::scene::widen16(whole.data() + y * stride, stride, static_cast<int>(y), wide.data());
            const auto* b = reinterpret_cast<const std::uint8_t*>(wide.data());
            return Bytes(b, b + 2 * stride);
        };
        ASSERT_EQ(lines->lineBytes(), expected(0).size());
        const auto got = [&](std::uint32_t y) {
            const std::uint8_t* p = lines->line(y);
            return Bytes(p, p + lines->lineBytes());
        };
        constexpr std::uint32_t kBehind = 200;
        lines->keepBehind(kBehind);
        for (std::uint32_t y = 0; y < w.lines; ++y) {
            const std::uint8_t* now = lines->line(y);
            ASSERT_EQ(Bytes(now, now + lines->lineBytes()), expected(y)) << "line " << y;
            if (y >= kBehind) {
                // A line the sensor's late row still reads stays where it was given.
                const std::uint8_t* late = lines->line(y - kBehind);
                ASSERT_EQ(Bytes(late, late + lines->lineBytes()), expected(y - kBehind)) << "line " << y - kBehind;
                ASSERT_EQ(Bytes(now, now + lines->lineBytes()), expected(y)) << "line " << y << " after the late one";
            }
        }
        for (std::uint32_t y = w.lines; y-- > 0;) ASSERT_EQ(got(y), expected(y)) << "backward, line " << y;
        std::uint32_t y = 17;
        for (int i = 0; i < 300; ++i, y = (y * 7919 + 13) % w.lines) ASSERT_EQ(got(y), expected(y)) << "line " << y;
    }
}

// A scene page's raw lines are the document lines seen through the sensor's delays, stagger and
// blocks: the same bytes as the per-pixel road of a picture holding exactly those document lines,
// for every layout and depth, whole and taken in pieces that cut lines.
TEST(SimScenePage, ARawLineIsTheSensorsViewOfTheDocumentLinesInEveryLayout) {
    const std::shared_ptr<const sim::scene::Scene> chart =
        sim::scene::makeScene("chart", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
    ASSERT_TRUE(chart);
    const auto identity = [](const void*, std::uint16_t v) { return v; };
    struct Layout {
        const char* name;
        sim::SensorLayout sensor;
        std::uint32_t width;
        std::uint16_t dpi = 150, lens = 2600;
    };
    const auto ccd = [](std::uint32_t gap, std::uint32_t t2, std::uint32_t blocks, bool swap = false) {
        sim::SensorLayout l;
        l.gap = gap, l.t2 = t2, l.blocks = blocks, l.swap = swap;
        return l;
    };
    sim::SensorLayout cisTwo, cisEight, fourLine = ccd(8, 0, 4, true), lensMoved = ccd(4, 0, 1);
    cisTwo.cis = true, cisTwo.blocks = 2;
    cisEight.cis = true, cisEight.blocks = 8;
    std::copy_n(std::begin({1u, 3u, 5u, 7u}), 4, fourLine.q);
    lensMoved.lineKind = 1;
    const Layout layouts[] = {
        {"contact sensor, two blocks", cisTwo, 64},
        {"contact sensor, eight blocks, places left empty", cisEight, 61},
        {"colour rows only", ccd(3, 0, 1), 40},
        {"colour rows swapped, four blocks", ccd(3, 0, 4, true), 48},
        {"two-line stagger in pixel pairs", ccd(8, 2, 4), 64},
        {"two-line stagger, a line of long blocks", ccd(8, 2, 4), 1024},
        {"contact sensor, two long blocks", cisTwo, 512},
        {"two-line stagger, blocks of an odd width", ccd(8, 2, 4), 68},
        {"two-line stagger, places left empty", ccd(2, 1, 4), 30},
        {"four-line stagger", fourLine, 64},
        {"four-line stagger, a width off its cycle", fourLine, 40},
        {"four-line stagger, a line of long eighths", fourLine, 1024},
        {"four-line stagger, pixels after the last 64", fourLine, 144},
        {"two-line stagger, pixels after the last 64", ccd(8, 2, 4), 200},
        {"colour rows swapped, four long blocks", ccd(3, 0, 4, true), 256},
        {"two-line stagger at 300 dpi, lines the same over runs", ccd(8, 2, 4), 512, 300},
        {"four-line stagger at 300 dpi, lines the same over runs", fourLine, 512, 300},
        {"rows the lens value moves", lensMoved, 36, 1200, 2500},
    };
    for (const Layout& layout : layouts)
        for (const std::uint8_t bits : {std::uint8_t{8}, std::uint8_t{24}, std::uint8_t{16}, std::uint8_t{48}}) {
            SCOPED_TRACE(testing::Message() << layout.name << ", " << int{bits} << " bits");
            sim::RawPage::Window w;
            w.left = 7 * layout.dpi / 2, w.top = 5 * layout.dpi / 2;  // over the title and the text
            w.width = layout.width, w.lines = 150;
            w.xResolution = w.yResolution = layout.dpi;
            w.bits = bits;
            w.lensValue = layout.lens;
            const auto lines =
                sim::SceneLines::render(chart, std::nullopt, w, sim::planesFor(bits, 1), +identity, nullptr);
            ASSERT_TRUE(lines);
            // The document lines as a picture, read by the per-pixel road of a picture file.
            const bool wide = bits == 16 || bits == 48;
            sim::Image document;
            document.width = w.width, document.height = w.lines, document.channels = bits == 24 || bits == 48 ? 3 : 1;
            document.maxValue = wide ? 65535 : 255;
            for (std::uint32_t y = 0; y < w.lines; ++y) {
                const std::uint8_t* line = lines->line(y);
                for (std::uint64_t i = 0; i < lines->lineBytes(); i += wide ? 2 : 1) {
                    std::uint16_t v = line[i];
                    if (wide) std::memcpy(&v, line + i, 2);
                    document.samples.push_back(v);
                }
            }
            sim::RawPage::Window atOrigin = w;
            atOrigin.left = atOrigin.top = 0;
            const sim::RawDataSetting setting;
            sim::RawPage perPixel(setting, layout.sensor, &document, atOrigin, +identity, nullptr);
            sim::RawPage fromScene(setting, layout.sensor, nullptr, w, +identity, nullptr, std::nullopt, lines);
            Bytes expected, whole, pieces;
            perPixel.take(perPixel.totalBytes(), expected);
            fromScene.take(fromScene.totalBytes(), whole);
            ASSERT_EQ(whole.size(), expected.size());
            EXPECT_TRUE(whole == expected) << "the scene page differs from the per-pixel one";
            sim::RawPage inPieces(setting, layout.sensor, nullptr, w, +identity, nullptr, std::nullopt, lines);
            while (!inPieces.done()) inPieces.take(1000, pieces);
            EXPECT_TRUE(pieces == expected) << "the page taken in pieces differs";
            // The plain loops, where the processor's byte permutes took the lines above.
            sim::scene::byteShufflesAllowed() = false;
            sim::RawPage plainLoops(setting, layout.sensor, nullptr, w, +identity, nullptr, std::nullopt, lines);
            Bytes plain;
            plainLoops.take(plainLoops.totalBytes(), plain);
            sim::scene::byteShufflesAllowed() = true;
            EXPECT_TRUE(plain == expected) << "the page without the permutes differs";
        }
}

bool textLibraryLoaded() { return dlopen("libpangocairo-1.0.so.0", RTLD_LAZY | RTLD_NOLOAD) != nullptr; }

// A start whose window shows text readies the text's set-up while its first strips are drawn; one
// whose window shows none loads nothing of it (each case in a fresh process: the set-up is the
// process's).
TEST(SimScenePage, AStartReadiesTheTextOnlyWhereItsWindowShowsText) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto identity = [](const void*, std::uint16_t v) { return v; };
    const auto start = [&](double left_in, double top_in, std::uint32_t width) {
        const std::shared_ptr<const sim::scene::Scene> chart =
            sim::scene::makeScene("chart", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
        sim::RawPage::Window w;
        w.left = static_cast<std::uint32_t>(left_in * 150), w.top = static_cast<std::uint32_t>(top_in * 150);
        w.width = width, w.lines = 200;
        w.xResolution = w.yResolution = 150;
        w.bits = 24;
        auto lines = sim::SceneLines::render(chart, std::nullopt, w, sim::scene::Planes::Rgb, +identity, nullptr);
        if (!lines) std::exit(2);
        lines.reset();  // the start's own threads are done
    };
    EXPECT_EXIT(
        {
            start(0, 0, 120);  // the margin left of the title and the paragraphs, four strips
            std::exit(textLibraryLoaded() || sim::scene::textPrepared() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            start(1, 2, 150);  // the paragraphs
            std::exit(textLibraryLoaded() && sim::scene::textPrepared() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// A tone table of 1024 entries (command 0xEE) mapping level v to `f(v)`, with its checksum.
Bytes toneTable(std::uint16_t (*f)(std::uint16_t)) {
    Bytes data(2056, 0);
    data[0] = 0x10;
    data[2] = 2052 >> 8;
    data[3] = 2052 & 0xFF;
    for (std::uint32_t i = 0; i < 1024; ++i) {
        const std::uint16_t v = f(static_cast<std::uint16_t>(i * 65535 / 1023));
        data[4 + 2 * i] = static_cast<std::uint8_t>(v);
        data[5 + 2 * i] = static_cast<std::uint8_t>(v >> 8);
    }
    Bytes command = block(0xEE, static_cast<std::uint32_t>(data.size()));
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i + 1 < data.size(); ++i) sum = static_cast<std::uint8_t>(sum + data[i]);
    data.back() = static_cast<std::uint8_t>(0x100 - sum);
    command.insert(command.end(), data.begin(), data.end());
    return command;
}

// Whether the page renderer's library (beside the simulator's) is loaded in this process.
bool rendererLoaded() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&ql_sim_open), &info) || !info.dli_fname) return false;
    std::string path = info.dli_fname;
    path = path.substr(0, path.rfind('/') + 1) + "libql_sim_render.so";
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// Finding and opening the device load no drawing library. The first start that shows a scene loads
// them while the driver waits, and makes its page at the first read: the same page as a start
// with its renderer ready, through the tone table in force at the start, not one sent after it.
TEST(SimScenePage, TheFirstScenesStartLoadsTheRendererAndKeepsItsPage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: nothing loaded yet
    const Request q{1, 150, 100, 120, 96, 70, 24};
    const auto invert = [](std::uint16_t v) { return static_cast<std::uint16_t>(65535 - v); };
    const auto firstStart = [&]() -> Bytes {
        Sim s("model=sim-test;scene=chart");
        if (!s.sim || rendererLoaded() || !start(s.sim, q)) return {};
        // A tone table after the start: the start's page keeps the tone it started with.
        if (talk(s.sim, toneTable(+invert)).at(0) != 0x06) return {};
        const Bytes page = readPage(s.sim);
        return rendererLoaded() ? page : Bytes{};
    };
    const auto sameAsReady = [&] {
        const Bytes first = firstStart();
        Sim ready("model=sim-test;scene=chart");
        return first.size() == 96u * 70 * 3 && first == scan(ready.sim, q);
    };
    EXPECT_EXIT(std::exit(sameAsReady() ? 0 : 1), testing::ExitedWithCode(0), "");
}

std::string simLog(QlSim* sim) {
    std::string text(ql_sim_log(sim, nullptr, 0) + 1, '\0');
    ql_sim_log(sim, text.data(), static_cast<std::uint32_t>(text.size()));
    text.resize(std::strlen(text.c_str()));
    return text;
}

// The renderer's loading thread makes the first start's page as soon as it has loaded the library,
// before any read: the page read then is the page of a start with its renderer ready. A scanner
// closed before the load ends is left alone by that thread.
TEST(SimScenePage, TheFirstScenesPageIsMadeWhileTheDriverWaits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // fresh processes: nothing loaded yet
    const Request q{1, 150, 100, 120, 96, 70, 24};
    const auto madeAhead = [&] {
        Bytes page;
        {
            Sim s("model=sim-test;scene=chart");
            if (!s.sim || rendererLoaded() || !start(s.sim, q)) return false;
            if (!ql_testing::eventually(
                    [&] { return simLog(s.sim).find("made while the driver waits") != std::string::npos; }))
                return false;
            page = readPage(s.sim);
        }
        Sim ready("model=sim-test;scene=chart");
        return page.size() == 96u * 70 * 3 && page == scan(ready.sim, q);
    };
    EXPECT_EXIT(std::exit(madeAhead() ? 0 : 1), testing::ExitedWithCode(0), "");
    const auto closedFirst = [&] {
        {
            Sim s("model=sim-test;scene=chart");
            if (!s.sim || rendererLoaded() || !start(s.sim, q)) return false;
        }
        // The thread finds no scanner; give it the time to look.
        if (!ql_testing::eventually(rendererLoaded)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return true;
    };
    EXPECT_EXIT(std::exit(closedFirst() ? 0 : 1), testing::ExitedWithCode(0), "");
}

// A page served from memory ("raw=memory:1") is the page of its own document: a scene's page is not
// taken for another scene's page of the same window that an earlier scanner kept.
TEST(SimScenePage, AScenePageFromMemoryIsTheScenes) {
    const Request q{1, 150, 100, 120, 96, 40, 24};
    Bytes other, fromMemory, rendered;
    {
        Sim photos("model=sim-test;raw=memory:1;scene=photos;sensor=gap:2,blocks:2");
        other = scan(photos.sim, q);
    }
    {
        Sim memory("model=sim-test;raw=memory:1;scene=chart;sensor=gap:2,blocks:2");
        fromMemory = scan(memory.sim, q);
        EXPECT_EQ(scan(memory.sim, q), fromMemory) << "the second start of the window";
    }
    Sim plain("model=sim-test;scene=chart;sensor=gap:2,blocks:2");
    rendered = scan(plain.sim, q);
    ASSERT_EQ(rendered.size(), 96u * 40 * 3);
    EXPECT_NE(other, rendered);
    EXPECT_EQ(fromMemory, rendered);
}

// The feeder's sheets are the scene's variants in turn; truth=PATH writes each start's truth.
TEST(SimScenePage, FeederSheetsAndTruth) {
    const ql_testing::TempFolder folder("sim-scene");
    Sim s("model=sim-test;scene=document;feeder=2;truth=" + (folder / "truth.plist"));
    ASSERT_TRUE(s.sim);
    const Request q{2, 75, 0, 0, 600, 800, 8};
    const Bytes first = scan(s.sim, q), second = scan(s.sim, q);
    ASSERT_EQ(first.size(), 600u * 800);
    ASSERT_EQ(second.size(), first.size());
    for (const char* name : {"truth.plist", "truth-2.plist"}) {
        std::ifstream in(folder / name);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("document"), std::string::npos) << name;
    }
    // The page is the scene's render of the window.
    const auto scene = sim::scene::makeScene("document", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
    ASSERT_TRUE(scene);
    std::vector<std::uint8_t> expected(first.size());
    ASSERT_TRUE(sim::scene::renderRows(*scene, {0, 0, 600, 800, 75, 75}, 0, 800, sim::scene::Planes::Gray,
                                       expected.data(), 600));
    EXPECT_TRUE(std::equal(first.begin(), first.end(), expected.begin())) << "sheet 1 is variant 0";
}

// The film unit's lit area shows the film scene: each frame of the strip differs from the holder.
TEST(SimScenePage, AFilmScanShowsTheFilmScene) {
    Sim s("model=sim-test;unit=film:1;scene=film-negative");
    ASSERT_TRUE(s.sim);
    const auto scene = sim::scene::makeScene("film-negative", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
    ASSERT_TRUE(scene);
    constexpr std::uint16_t dpi = 75;
    const Request q{4,
                    dpi,
                    0,
                    0,
                    static_cast<std::uint32_t>(sim::kPlatenWidthInches * dpi),
                    static_cast<std::uint32_t>(sim::kPlatenHeightInches * dpi),
                    24};
    const Bytes page = scan(s.sim, q);
    ASSERT_EQ(page.size(), std::size_t{q.width} * q.lines * 3);
    const sim::scene::Truth truth = scene->truth();
    const sim::scene::TruthBox* window = truth.find("holder.window");
    ASSERT_TRUE(window);
    const auto at = [&](double xIn, double yIn) {
        const auto x = static_cast<std::uint32_t>(xIn * dpi), y = static_cast<std::uint32_t>(yIn * dpi);
        EXPECT_LT(x, q.width);
        EXPECT_LT(y, q.lines);
        const std::uint8_t* p = &page[(std::size_t{std::min(y, q.lines - 1)} * q.width + std::min(x, q.width - 1)) * 3];
        return (p[0] + p[1] + p[2]) / 3;
    };
    // The holder beside its window is dark; the frames inside the window are lit through.
    const int holder = at(window->x + window->w + 0.2, window->centreY());
    EXPECT_LT(holder, 60);
    const auto frames = truth.withPrefix("frame.");
    EXPECT_EQ(frames.size(), 6u);
    for (const sim::scene::TruthBox* frame : frames) {
        EXPECT_GE(frame->x, window->x) << frame->name;
        EXPECT_LE(frame->x + frame->w, window->x + window->w) << frame->name;
        int sum = 0, n = 0;
        for (double y = frame->y + frame->h / 4; y < frame->y + 3 * frame->h / 4; y += 1.0 / dpi)
            for (double x = frame->x + frame->w / 4; x < frame->x + 3 * frame->w / 4; x += 1.0 / dpi, ++n)
                sum += at(x, y);
        EXPECT_GT(sum / std::max(n, 1), holder + 40) << frame->name;
    }
}

}  // namespace
