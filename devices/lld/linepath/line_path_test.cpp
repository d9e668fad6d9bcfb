// The whole line path against the simulated scanner: scan set-up, start, the read thread and the
// ring, ReadScan for every line and stop. The scanner renders a known image as a sensor of the
// given layout would send it; every layout must give the image back bit for bit. Then the read
// thread's handling of empty, split, busy, oversized, cut and silent replies, back-pressure with
// a tiny ring, and the end of a page.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "devices/lld/linepath/line_read_thread.h"
#include "devices/lld/linepath/scan_operations.h"
#include "devices/lld/setup/scan_parameter.h"
#include "devices/lld/testing/setup_abilities.h"
#include "devices/lld/testing/sim_device.h"
#include "platform/testing/eventually.h"
#include "platform/testing/temp_folder.h"

namespace {

// Real time for the read thread to get somewhere: generous, as a loaded machine or a sanitizer
// build is slow, and a wait that succeeds ends at once.
constexpr std::chrono::seconds kPatience{30};

using ql_testing::eventually;

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kImageWidth = 700, kImageHeight = 400;

// A test image: 16-bit RGB samples, written as an 8- or 16-bit PNM file.
std::uint16_t pixel(std::uint32_t x, std::uint32_t y, std::uint32_t ch) {
    return static_cast<std::uint16_t>((x * 2654435761u ^ (y + 17) * 40503u ^ (ch + 3) * 9973u) >> 7);
}

std::string writeImage(const ql_testing::TempFolder& folder, bool sixteen) {
    const std::string path = folder / (sixteen ? "image_16.ppm" : "image_8.ppm");
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << kImageWidth << " " << kImageHeight << "\n" << (sixteen ? 65535 : 255) << "\n";
    for (std::uint32_t y = 0; y < kImageHeight; ++y)
        for (std::uint32_t x = 0; x < kImageWidth; ++x)
            for (std::uint32_t ch = 0; ch < 3; ++ch) {
                const std::uint16_t v = pixel(x, y, ch);
                if (sixteen) out.put(static_cast<char>(v >> 8));
                out.put(static_cast<char>(v & 0xFF));
            }
    return path;
}

struct Layout {
    const char* name;
    std::string sensor;  // the simulator's sensor= value
    std::uint8_t sensorKind = 0;
    std::uint32_t gap = 0, t2 = 0, q[4] = {};
    std::uint8_t blockCode = 0;
    std::uint8_t swap = 0;
    std::uint8_t lineKind = 0;
};

struct Scan {
    std::uint16_t dpi = 300;
    std::uint8_t bits = 24;
    std::uint32_t left = 801, width = 2400, height = 320;  // base units (2400 dpi)
    std::uint16_t lens = 0;
    std::uint8_t expand16 = 0;
};

class LinePath : public SimDevice {
protected:
    void TearDown() override {
        RingBuffer::setSizeLimitForTesting(0);
        if (c) StopScanEx(c.get(), &control);
        SimDevice::TearDown();
    }

    const std::string& image(bool sixteen) {
        std::string& path = sixteen ? image16_ : image8_;
        if (path.empty()) path = writeImage(folder_, sixteen);
        return path;
    }

    // Opens the simulator with the layout and sets up the scan.
    void setUp(const Layout& layout, const Scan& scan, const std::string& raw = "", std::uint32_t maxRequest = 65536) {
        std::string setting = "model=sim-test;image=" + image(scan.bits == 48) + ";sensor=" + layout.sensor;
        if (!raw.empty()) setting += ";raw=" + raw;
        if (scan.lens) setting += ";unit=revision:" + std::to_string(scan.lens);
        open(setting);
        giveSetupAbilities(c.get());
        giveSetupRecords(c.get(), {{0, scan.dpi, scan.dpi}});
        ResolutionInfo_struct& r = c->resolutionRecords[0];
        r.colourLineGap = layout.gap;
        r.twoLineStaggerGap = layout.t2;
        for (int i = 0; i < 4; ++i) r.fourLineStaggerGaps[i] = layout.q[i];
        r.blockCode = layout.blockCode;
        c->abilities->sensorKind = layout.sensorKind;
        c->abilities->connectionKind = 2;
        c->deviceInfo->value24 = maxRequest;
        c->deviceInfo->deviceLineKind = layout.lineKind;
        c->deviceInfo->sourceFlags[0] = layout.swap;
        c->lensValue = scan.lens;
        request = setupRequest(scan.dpi, scan.bits);
        request.left = scan.left;
        request.width = scan.width;
        request.height = scan.height;
        request.expand16 = scan.expand16;
        ASSERT_EQ(SetScanParameter(c.get(), &request), 1) << std::hex << lastStatusCode(c.get());
        quotient = 2400 / scan.dpi;
        bits = scan.bits;
    }

    std::uint32_t lineBytes() const { return request.width / quotient * (bits / 8); }
    std::uint32_t lines() const { return request.height / quotient; }

    // Line y as the image holds it.
    Bytes expected(std::uint32_t y) const {
        const std::uint32_t left = request.left / quotient, top = request.top / quotient;
        Bytes line;
        for (std::uint32_t j = 0; j < request.width / quotient; ++j)
            for (std::uint32_t ch = 0; ch < (bits == 8 ? 1u : 3u); ++ch) {
                const std::uint16_t v = pixel(left + j, top + y, bits == 8 ? 1 : ch);
                if (bits == 48) {
                    line.push_back(static_cast<std::uint8_t>(v & 0xFF));
                    line.push_back(static_cast<std::uint8_t>(v >> 8));
                } else {
                    line.push_back(static_cast<std::uint8_t>(v & 0xFF));
                }
            }
        return line;
    }

    // ReadScan until a line comes (148 means not yet): 1, or 0 with the status byte.
    std::uint8_t readLine(Bytes& line, std::uint8_t* statusByte = nullptr) {
        for (const auto limit = std::chrono::steady_clock::now() + kPatience;
             std::chrono::steady_clock::now() < limit;) {
            std::uint8_t s = 0;
            if (ReadScan(c.get(), &s, line.data(), static_cast<std::uint32_t>(line.size()))) return 1;
            const std::uint16_t code = lastStatusCode(c.get());
            if (GetHighByte(code) == 148) {
                clearLastStatus(c.get());
            } else {
                if (statusByte) *statusByte = s;
                lastFailure = code;
                return 0;
            }
            std::this_thread::yield();
        }
        return 0;
    }

    void expectWholeImage() {
        ASSERT_EQ(StartScanEx(c.get(), &control), 1) << std::hex << lastStatusCode(c.get());
        DATASTATUS data{};
        ASSERT_EQ(GetDataStatus(c.get(), &data), 1);
        ASSERT_EQ(data.bytesPerLine, lineBytes());
        ASSERT_EQ(data.lines, lines());
        Bytes line(lineBytes());
        for (std::uint32_t y = 0; y < lines(); ++y) {
            ASSERT_EQ(readLine(line), 1) << "line " << y << std::hex << " status " << lastFailure;
            ASSERT_EQ(line, expected(y)) << "line " << y;
        }
        READSTATUS rs{};
        ASSERT_EQ(GetReadStatus(c.get(), &rs), 1);
        EXPECT_EQ(rs.pageEnd, 1u);
        EXPECT_EQ(StopScanEx(c.get(), &control), 1) << std::hex << lastStatusCode(c.get());
        EXPECT_FALSE(c->readThread);
        EXPECT_TRUE(bothMutexesFree());
    }

    SCANPARAMETER request{};
    DIRECTIONCONTROL control{};
    std::uint32_t quotient = 1;
    std::uint8_t bits = 24;
    std::uint16_t lastFailure = 0;

private:
    std::string image8_, image16_;
    ql_testing::TempFolder folder_{"linepath"};
};

Layout cis(std::uint8_t blockCode) {
    return {"contact sensor", "kind:cis,blocks:" + std::to_string(1 << blockCode), 1, 0, 0, {}, blockCode, 0, 0};
}
Layout ccd(std::uint8_t blockCode, std::uint32_t gap = 4) {
    return {
        "CCD", "gap:" + std::to_string(gap) + ",blocks:" + std::to_string(1 << blockCode), 0, gap, 0, {}, blockCode, 0,
        0};
}

TEST_F(LinePath, EveryLayoutReturnsTheImageBitForBit) {
    std::vector<std::pair<Layout, Scan>> rows;
    for (std::uint8_t bits : {8, 24, 48})
        for (std::uint8_t block = 0; block <= 3; ++block) {
            if (bits == 48 && block == 3) continue;
            Scan s;
            s.bits = bits;
            rows.push_back({cis(block), s});
            rows.push_back({ccd(block), s});
        }
    for (std::uint8_t bits : {8, 24, 48})
        for (std::uint32_t left : {801u, 808u})           // skip 4 and 5 pixels
            for (std::uint32_t width : {2400u, 2432u}) {  // 300 and 304 pixels
                Scan s;
                s.bits = bits, s.left = left, s.width = width;
                Layout two{"two-line stagger", "gap:3,t2:2,blocks:4", 0, 3, 2, {}, 2, 0, 0};
                rows.push_back({two, s});
                for (std::uint8_t block : {2, 3}) {
                    Layout four{"four-line stagger",
                                "gap:2,q:1/2/3/4,blocks:" + std::to_string(1 << block),
                                0,
                                2,
                                0,
                                {1, 2, 3, 4},
                                block,
                                0,
                                0};
                    rows.push_back({four, s});
                }
            }
    Layout swapped{"swapped rows", "gap:4,blocks:2,swap:1", 0, 4, 0, {}, 1, 1, 0};
    rows.push_back({swapped, Scan{}});
    for (std::uint16_t lens : {2572, 2573, 2600, 2624, 2625})
        for (std::uint8_t swap : {0, 1}) {
            Layout l{"lens value",
                     std::string("gap:4,blocks:4,linekind:1,swap:") + (swap ? "1" : "0"),
                     0,
                     4,
                     0,
                     {},
                     2,
                     swap,
                     1};
            Scan s;
            s.dpi = 1200, s.width = 600, s.height = 60, s.lens = lens;
            rows.push_back({l, s});
        }
    for (const auto& [layout, scan] : rows) {
        SCOPED_TRACE(std::string(layout.name) + " " + layout.sensor + " bits " + std::to_string(scan.bits) + " left " +
                     std::to_string(scan.left) + " width " + std::to_string(scan.width) + " lens " +
                     std::to_string(scan.lens));
        setUp(layout, scan);
        if (HasFatalFailure()) return;
        expectWholeImage();
        if (HasFatalFailure()) return;
    }
}

TEST_F(LinePath, TheReaderCopesWithEmptySplitAndPaddedRepliesAndSmallChunks) {
    const char* variants[] = {"empty:2", "split:3", "pad:7", "chunk:1000,pad:3,split:2", "end:56,pagebit:1"};
    for (const char* raw : variants) {
        SCOPED_TRACE(raw);
        Scan s;
        s.height = 80;
        setUp(ccd(2), s, raw);
        if (HasFatalFailure()) return;
        expectWholeImage();
        if (HasFatalFailure()) return;
    }
}

TEST_F(LinePath, FirstReadBeforeDataThenWhiteLinesAfterTheEnd) {
    Scan s;
    s.height = 16;
    setUp(ccd(0), s);
    ASSERT_EQ(StartScanEx(c.get(), &control), 1);
    Bytes line(lineBytes());
    std::uint8_t status = 0xFF;
    {
        // While the thread cannot reach the device the ring stays empty.
        std::lock_guard io(c->ioMutex);
        EXPECT_EQ(ReadScan(c.get(), &status, line.data(), lineBytes()), 0);
        EXPECT_EQ(lastStatusCode(c.get()), CreateDetailErrorCode(148, 0));
    }
    clearLastStatus(c.get());
    for (std::uint32_t y = 0; y < lines(); ++y) ASSERT_EQ(readLine(line), 1) << y;
    LineReadThread* t = lineReadThread(c.get());
    ASSERT_TRUE(t);
    eventually([&] { return t->mState.load() == kReadThreadEnded; });
    EXPECT_EQ(t->mState.load(), kReadThreadEnded) << "a 0x28 chunk ends the thread in state 3";
    ASSERT_EQ(ReadScan(c.get(), &status, line.data(), lineBytes()), 1);
    EXPECT_EQ(line, Bytes(lineBytes(), 0xFF));
    EXPECT_EQ(StopScanEx(c.get(), &control), 1);
}

TEST_F(LinePath, SixteenBitExpansionFillsTwiceTheLine) {
    Scan s;
    s.bits = 8, s.expand16 = 1, s.height = 16;
    setUp(ccd(1), s);
    ASSERT_EQ(c->modeFlags->expand16.load(), 1);
    c->expansionTable.reset(new std::uint16_t[kExpansionTableEntries]);
    for (std::uint32_t i = 0; i < kExpansionTableEntries; ++i)
        c->expansionTable[i] = static_cast<std::uint16_t>(i * 257);
    ASSERT_EQ(StartScanEx(c.get(), &control), 1);
    Bytes line(600);  // 300 grey pixels
    ASSERT_EQ(readLine(line), 1);
    const Bytes grey = expected(0);
    ASSERT_EQ(grey.size(), 300u);
    for (std::size_t i = 0; i < 300; ++i) {
        std::uint16_t v;
        std::memcpy(&v, &line[2 * i], 2);
        ASSERT_EQ(v, grey[i] * 257) << i;
    }
}

// The caller's 16-to-8-bit tone taken over for a page: every line equals the widened line toned
// sample by sample through the caller's tables (the two passes it replaces), for grey and colour,
// one table or three, in every form of the look-up the processor runs (lines of 300 and 304
// pixels, blocks and a tail); a line past the page's end is what the tone makes of a white 16-bit line.
TEST_F(LinePath, ATakenOverToneGivesTheBytesOfWideningThenTone) {
    std::mt19937 rng(11);
    std::vector<std::uint8_t> tables[3];
    for (auto& t : tables) {
        t.resize(65536);
        for (auto& v : t) v = static_cast<std::uint8_t>(rng());
    }
    const std::uint8_t* all[3] = {tables[0].data(), tables[1].data(), tables[2].data()};
    struct Row {
        std::uint8_t bits;
        std::uint32_t channels;
        std::uint32_t width;
        RingBuffer::AssemblyLimit limit;
    };
    std::vector<Row> rows;
    for (const auto limit :
         {RingBuffer::AssemblyLimit::none, RingBuffer::AssemblyLimit::avx2, RingBuffer::AssemblyLimit::baseline})
        for (const std::uint32_t width : {2400u, 2432u})
            for (const auto& [bits, channels] : {std::pair<std::uint8_t, std::uint32_t>{8, 1}, {24, 1}, {24, 3}})
                rows.push_back({bits, channels, width, limit});
    struct LimitReset {
        ~LimitReset() { RingBuffer::limitAssemblyForTesting(RingBuffer::AssemblyLimit::none); }
    } reset;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.bits) + " bits, tables " + std::to_string(row.channels) + ", width " +
                     std::to_string(row.width) + ", limit " + std::to_string(static_cast<int>(row.limit)));
        RingBuffer::limitAssemblyForTesting(row.limit);
        Scan s;
        s.bits = row.bits, s.expand16 = 1, s.height = 24, s.width = row.width;
        setUp(ccd(1), s);
        if (HasFatalFailure()) return;
        c->expansionTable.reset(new std::uint16_t[kExpansionTableEntries]);
        for (std::uint32_t i = 0; i < kExpansionTableEntries; ++i)
            c->expansionTable[i] = static_cast<std::uint16_t>(rng());
        ASSERT_EQ(StartScanEx(c.get(), &control), 1);
        const std::uint32_t samples = lineBytes();
        EXPECT_EQ(SetLineTone(c.get(), all, row.channels, samples + 1), 0) << "tables that miss the line's samples";
        if (row.bits == 8) {
            EXPECT_EQ(SetLineTone(c.get(), all, 3, samples), 0) << "three tables for a grey line";
        }
        ASSERT_EQ(SetLineTone(c.get(), all, row.channels, samples), 1);
        const auto toned = [&](const Bytes& wide16) {
            Bytes out(wide16);
            for (std::uint32_t i = 0; i < samples; ++i) {
                std::uint16_t v;
                std::memcpy(&v, &wide16[2 * std::size_t{i}], 2);
                out[i] = tables[row.channels == 3 ? i % 3 : 0][v];
            }
            return out;
        };
        Bytes line(2 * std::size_t{samples});
        for (std::uint32_t y = 0; y < lines(); ++y) {
            ASSERT_EQ(readLine(line), 1) << y;
            Bytes wide = expected(y);
            wide.resize(line.size());
            ASSERT_EQ(expand16bit(c.get(), wide.data(), samples), 1);
            const Bytes want = toned(wide);
            ASSERT_TRUE(std::equal(line.begin(), line.begin() + samples, want.begin())) << "line " << y;
        }
        eventually([&] { return lineReadThread(c.get())->mState.load() == kReadThreadEnded; });
        ASSERT_EQ(readLine(line), 1);
        EXPECT_EQ(line, toned(Bytes(line.size(), 0xFF))) << "the line past the end";
        EXPECT_EQ(SetLineTone(c.get(), all, row.channels, samples), 0) << "too late once lines were read";
        ASSERT_EQ(StopScanEx(c.get(), &control), 1);
    }
}

TEST_F(LinePath, ToneIsTakenOverOnlyWhereTheLinesAreWidenedAndForOnePage) {
    std::vector<std::uint8_t> table(65536, 7);
    const std::uint8_t* all[3] = {table.data(), table.data(), table.data()};
    Scan plain;
    plain.height = 16;
    setUp(ccd(1), plain);
    ASSERT_EQ(StartScanEx(c.get(), &control), 1);
    EXPECT_EQ(SetLineTone(c.get(), all, 3, lineBytes()), 0) << "no widening: nothing to compose";
    ASSERT_EQ(StopScanEx(c.get(), &control), 1);

    Scan wide = plain;
    wide.bits = 8, wide.expand16 = 1;
    setUp(ccd(1), wide);
    c->expansionTable.reset(new std::uint16_t[kExpansionTableEntries]);
    for (std::uint32_t i = 0; i < kExpansionTableEntries; ++i)
        c->expansionTable[i] = static_cast<std::uint16_t>(i * 257);
    ASSERT_EQ(StartScanEx(c.get(), &control), 1);
    EXPECT_EQ(SetLineTone(c.get(), nullptr, 1, lineBytes()), 0);
    ASSERT_EQ(SetLineTone(c.get(), all, 1, lineBytes()), 1);
    ASSERT_EQ(StopScanEx(c.get(), &control), 1);
    // The next page is widened again unless its tone is handed over again.
    ASSERT_EQ(StartScanEx(c.get(), &control), 1);
    Bytes line(2 * std::size_t{lineBytes()});
    ASSERT_EQ(readLine(line), 1);
    std::uint16_t v;
    std::memcpy(&v, line.data(), 2);
    EXPECT_EQ(v, expected(0)[0] * 257);
}

TEST_F(LinePath, ABufferTooSmallForTheLineIsRefused) {
    // One byte short of the line, and of the line widened to 16 bits (300 grey pixels).
    for (const bool expand : {false, true}) {
        SCOPED_TRACE(expand ? "16-bit expansion" : "plain");
        Scan s;
        s.height = 16;
        if (expand) s.bits = 8, s.expand16 = 1;
        setUp(ccd(expand ? 1 : 0), s);
        ASSERT_EQ(c->modeFlags->expand16.load(), expand ? 1 : 0);
        if (expand) c->expansionTable.reset(new std::uint16_t[kExpansionTableEntries]());
        ASSERT_EQ(StartScanEx(c.get(), &control), 1);
        Bytes line((expand ? 600 : lineBytes()) - 1, 0xEE);
        std::uint8_t status = 0;
        EXPECT_EQ(ReadScan(c.get(), &status, line.data(), static_cast<std::uint32_t>(line.size())), 0);
        EXPECT_EQ(lastStatusCode(c.get()), CreateDetailErrorCode(151, 81));
        EXPECT_EQ(line, Bytes(line.size(), 0xEE)) << "nothing written";
        StopScanEx(c.get(), &control);
    }
}

TEST_F(LinePath, ReplyFaultsEndTheThreadWithTheirStatus) {
    struct Row {
        const char* raw;
        std::uint16_t status;
    } rows[] = {
        {"busy:10", CreateDetailErrorCode(250, 0)},
        {"badsize:1", CreateDetailErrorCode(155, 51)},
        {"badpad:1", CreateDetailErrorCode(155, 51)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.raw);
        Scan s;
        s.height = 80;
        setUp(ccd(2), s, row.raw, 8192);
        ASSERT_EQ(StartScanEx(c.get(), &control), 1);
        Bytes line(lineBytes());
        std::uint8_t status = 0;
        std::uint32_t y = 0;
        while (y < lines() && readLine(line, &status)) ++y;
        EXPECT_LT(y, lines());
        EXPECT_EQ(lastFailure, row.status);
        EXPECT_EQ(status, GetHighByte(row.status));
        EXPECT_EQ(StopScanEx(c.get(), &control), 0);
        EXPECT_FALSE(c->readThread);
        EXPECT_TRUE(bothMutexesFree());
        clearLastStatus(c.get());
    }
}

TEST_F(LinePath, ACutOrSilentDeviceFailsTheReadAndStopStillReturns) {
    for (const char* raw : {"cut:20", "mute:20"}) {
        SCOPED_TRACE(raw);
        Scan s;
        s.height = 200;
        setUp(ccd(2), s, raw, 4096);
        ASSERT_EQ(StartScanEx(c.get(), &control), 1);
        Bytes line(lineBytes());
        std::uint32_t y = 0;
        while (y < lines() && readLine(line)) ++y;
        EXPECT_LT(y, lines());
        EXPECT_EQ(GetHighByte(lastFailure), 155) << std::hex << lastFailure;
        StopScanEx(c.get(), &control);
        EXPECT_FALSE(c->readThread);
        EXPECT_TRUE(bothMutexesFree());
        clearLastStatus(c.get());
    }
}

// A device that falls silent in the page: the data read gives up after the module's three
// time-outs (virtual time), and from then on the stop sequence's commands get one short try each,
// so that the host hears of it within seconds of the failed read, not after another three
// time-outs per command. A device that answers again gets its time-outs back.
TEST_F(LinePath, ASilentDeviceIsGivenUpInBoundedTime) {
    Scan s;
    s.height = 200;
    setUp(ccd(2), s, "mute:20", 4096);
    ASSERT_EQ(StartScanEx(c.get(), &control), 1);
    Bytes line(lineBytes());
    std::uint32_t y = 0;
    while (y < lines() && readLine(line)) ++y;
    ASSERT_LT(y, lines());
    EXPECT_EQ(GetHighByte(lastFailure), 155) << std::hex << lastFailure;
    EXPECT_TRUE(c->systemRecord->unresponsive.load());
    received();

    StopScanEx(c.get(), &control);
    EXPECT_FALSE(c->readThread);
    EXPECT_TRUE(bothMutexesFree());
    clearLastStatus(c.get());

    // The commands of the stop sequence (here the status query) get one try of 5 s each.
    const auto before = clock.now();
    EXPECT_EQ(send_gss_osdepend(c.get()), 0);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - before);
    EXPECT_GE(took.count(), 5000);
    EXPECT_LT(took.count(), 10000);
    std::string log(ql_sim_log(sim, nullptr, 0) + 1, '\0');
    ql_sim_log(sim, log.data(), static_cast<std::uint32_t>(log.size()));
    const auto shortTry = log.find("timed out after 5000 ms");
    ASSERT_NE(shortTry, std::string::npos) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
    EXPECT_EQ(log.find("timed out after", shortTry + 1), std::string::npos) << "one try only";
    clearLastStatus(c.get());
}

TEST_F(LinePath, AFullRingHoldsTheDeviceWithoutHoldingTheIOMutex) {
    Scan s;
    s.height = 1280;  // 160 lines: the ring fills again after the first 40
    // Window 9 lines of 960 bytes; ring of two windows and two reads.
    RingBuffer::setSizeLimitForTesting(2 * 9 * 960 + 2 * 960);
    setUp(ccd(2), s, "", 960);
    ASSERT_EQ(StartScanEx(c.get(), &control), 1);
    LineReadThread* t = lineReadThread(c.get());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ring().ringSize(), 2u * 9 * 960 + 2 * 960);
    Bytes line(lineBytes());
    ASSERT_EQ(readLine(line), 1);
    ASSERT_EQ(line, expected(0));
    // The thread fills the ring and then waits for room with the chunk in hand.
    RingBuffer& ring = t->ring();
    // A reply is in hand from its status word until its bytes are counted, with the I/O mutex held
    // throughout; only while the thread waits for room is the mutex free.
    eventually([&] {
        return ring.available() + 960 > ring.wrapPoint() && c->modeFlags->replyInHand.load() && bothMutexesFree();
    });
    ASSERT_GT(ring.available() + 960, ring.wrapPoint());
    const std::uint32_t held = t->mTotalBytes.load();
    OPUPARAMETER unit{};
    EXPECT_EQ(GetOPUMode(c.get(), &unit), 1) << "a unit-status command completes while the ring is full";
    EXPECT_EQ(t->mTotalBytes.load(), held) << "the device is held";
    // The rest of the page still comes out right.
    for (std::uint32_t y = 1; y < 40; ++y) {
        ASSERT_EQ(readLine(line), 1) << y;
        ASSERT_EQ(line, expected(y)) << y;
    }
    // Stopping while the thread waits for room joins it with the I/O mutex free.
    ASSERT_TRUE(eventually([&] { return c->modeFlags->replyInHand.load() != 0; }));
    EXPECT_EQ(StopScanEx(c.get(), &control), 1);
    EXPECT_FALSE(c->readThread);
    EXPECT_TRUE(bothMutexesFree());
}

TEST_F(LinePath, ALayoutWithoutAReaderFailsTheStartAndSendsNothing) {
    Layout l{"two-line stagger with one block", "gap:2,t2:2", 0, 2, 2, {}, 0, 0, 0};
    setUp(l, Scan{});
    received();
    EXPECT_EQ(StartScanEx(c.get(), &control), 0);
    EXPECT_EQ(lastStatusCode(c.get()), CreateDetailErrorCode(151, 0));
    EXPECT_EQ(received(), std::vector<std::string>{}) << "no start and no read command";
    clearLastStatus(c.get());
}

TEST_F(LinePath, APlainReadPassesTheBytesThroughAndEnds) {
    Scan s;
    s.height = 160;
    setUp(ccd(0, 0), s, "chunk:5000");
    ASSERT_EQ(c->modeFlags->plainRead.load(), 0);
    request.compression1 = 1;
    request.compression[7] = 1;
    ASSERT_EQ(SetScanParameter(c.get(), &request), 1) << std::hex << lastStatusCode(c.get());
    ASSERT_EQ(c->modeFlags->plainRead.load(), 1);
    ASSERT_EQ(StartScanEx(c.get(), &control), 1);
    const std::uint64_t total = std::uint64_t{c->rawWindow[1]} * c->rawWindow[2] * 3;
    Bytes buffer(4096);
    std::uint64_t got = 0;
    READSTATUS rs{};
    for (int calls = 0; calls < 10000 && !rs.pageEnd; ++calls) {
        std::uint8_t status = 0;
        ASSERT_EQ(ReadScan(c.get(), &status, buffer.data(), static_cast<std::uint32_t>(buffer.size())), 1)
            << std::hex << lastStatusCode(c.get());
        ASSERT_EQ(GetReadStatus(c.get(), &rs), 1);
        got += rs.size;
    }
    EXPECT_EQ(rs.pageEnd, 1u);
    EXPECT_EQ(got, total);
    EXPECT_EQ(StopScanEx(c.get(), &control), 1);
}

TEST_F(LinePath, APlainReadEndsWhenTheThreadEndsWithoutTheEndBit) {
    // The device answers only empty replies, so no end bit ever comes; once the read thread has
    // been stopped the plain read ends the data instead of waiting for ever.
    Scan s;
    s.height = 160;
    setUp(ccd(0, 0), s, "chunk:5000,empty:1000000000");
    request.compression1 = 1;
    request.compression[7] = 1;
    ASSERT_EQ(SetScanParameter(c.get(), &request), 1) << std::hex << lastStatusCode(c.get());
    ASSERT_EQ(c->modeFlags->plainRead.load(), 1);
    ASSERT_EQ(StartScanEx(c.get(), &control), 1);
    ASSERT_TRUE(c->readThread);
    c->readThread->read_thread_cancel();
    ASSERT_EQ(c->readThread->mState.load(), kReadThreadCancelled);
    Bytes buffer(4096);
    std::uint8_t status = 0;
    ASSERT_EQ(ReadScan(c.get(), &status, buffer.data(), static_cast<std::uint32_t>(buffer.size())), 1)
        << std::hex << lastStatusCode(c.get());
    READSTATUS rs{};
    ASSERT_EQ(GetReadStatus(c.get(), &rs), 1);
    EXPECT_EQ(rs.size, 0u);
    EXPECT_EQ(StopScanEx(c.get(), &control), 1);
}

TEST_F(LinePath, CropStatus) {
    setUp(ccd(0), Scan{});
    std::uint8_t crop = 0xFF;
    EXPECT_EQ(GetCropStatus(c.get(), &crop), 1);
    EXPECT_EQ(crop, 0);
}

}  // namespace
