// The line path's hot loops: assembling finished lines from the ring for each sensor layout,
// appending raw data, the 48-bit channel tables, the 16-bit expansion, and a whole page through
// the read thread, the ring and ReadScan against the simulated scanner at memory speed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "devices/lld/linepath/line_read_thread.h"
#include "devices/lld/linepath/ring_buffer.h"
#include "devices/lld/linepath/scan_operations.h"
#include "devices/lld/testing/raw_lines.h"
#include "devices/lld/testing/setup_abilities.h"
#include "devices/lld/transport/os_depend.h"
#include "sim/ql_sim.h"

namespace {

using namespace linepath_testing;

// Each benchmark prepares its input first and times one operation of the line path. For ring
// reads, layout turns a name into a Geometry, and readLines builds a context and ring from it and
// feeds the same raw scan again whenever the ring runs out. Ring writes and the 16-bit expansion
// have loops of their own on made-up bytes. The end-to-end case opens the simulated device, then
// sets parameters, starts, reads 200 lines and stops in each round.
Geometry layout(const char* name, std::uint32_t width) {
    Geometry g;
    g.width = width;
    g.skip = 3;
    g.rawLeft = 0;
    // Rounds the skipped pixels plus the width up to a multiple of 16: 5100 + 3 = 5103 becomes
    // 5104, and 40800 + 3 becomes 40816.
    g.rawWidth = (width + g.skip + 15) / 16 * 16;
    g.height = 64;
    const std::string n = name;
    // The commas keep all assignments of a line under its if. A name that matches none of the four
    // leaves the Geometry defaults in place without an error, so a new layout needs its own line
    // here.
    if (n == "CIS_24_N1") g.sensorKind = 1, g.bits = 24, g.blockCode = 0;
    if (n == "CCD_24_N4_2line") g.bits = 24, g.blockCode = 2, g.g = 4, g.t2 = 2;
    if (n == "CCD_48_4line_N8") g.bits = 48, g.blockCode = 3, g.g = 4, g.q[0] = 1, g.q[1] = 2, g.q[2] = 3, g.q[3] = 4;
    if (n == "Gray8_N8") g.bits = 8, g.blockCode = 3, g.g = 4;
    return g;
}

// Reads lines from a ring holding a whole small scan, refilling it outside the timing.
void readLines(benchmark::State& state, const Geometry& g, bool tables) {
    ContextPtr c = makeContext(g);
    if (tables)
        for (auto& t : c->channelTables) {
            // A falling ramp (0 gives 65535, 1 gives 65534) changes every sample.
            t.reset(new std::uint16_t[kChannelTableEntries]);
            for (std::size_t v = 0; v < kChannelTableEntries; ++v) t[v] = static_cast<std::uint16_t>(65535 - v);
        }
    RingBuffer ring;
    if (!ring.InitRingBuffer(c.get())) {
        state.SkipWithError("set-up refused");
        return;
    }
    const std::vector<std::uint8_t> raw = rawScan(g);
    std::vector<std::uint8_t> line(ring.deliveredLineBytes());
    const auto n = static_cast<std::uint32_t>(line.size());
    // Setting the ring up again before writing the whole scan lets each round start from the same
    // state.
    const auto refill = [&] {
        ring.InitRingBuffer(c.get());
        ring.RingWrite(raw.data(), static_cast<std::uint32_t>(raw.size()));
    };
    refill();
    for (auto _ : state) {
        // A zero return is taken as the ring having run out of lines. The refill runs with the
        // clock stopped and the read is repeated, so one iteration still stands for one line; the
        // empty-handed read itself stays in the timing.
        if (ring.RingRead(line.data(), n, n) == 0) {
            state.PauseTiming();
            refill();
            state.ResumeTiming();
            ring.RingRead(line.data(), n, n);
        }
        benchmark::DoNotOptimize(line.data());
    }
    // Counts delivered bytes, not the raw bytes that went into the ring.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * n);
}

void BM_RingRead(benchmark::State& state, const char* name) {
    readLines(state, layout(name, static_cast<std::uint32_t>(state.range(0))), false);
}
// The second width is eight times the first, which shows whether the rate holds as lines grow.
BENCHMARK_CAPTURE(BM_RingRead, CIS_24_N1, "CIS_24_N1")->Arg(5100)->Arg(40800);
BENCHMARK_CAPTURE(BM_RingRead, CCD_24_N4_2line, "CCD_24_N4_2line")->Arg(5100)->Arg(40800);
BENCHMARK_CAPTURE(BM_RingRead, CCD_48_4line_N8, "CCD_48_4line_N8")->Arg(5100)->Arg(40800);
BENCHMARK_CAPTURE(BM_RingRead, Gray8_N8, "Gray8_N8")->Arg(5100)->Arg(40800);

void BM_RingRead48_ChannelTables(benchmark::State& state) {
    Geometry g = layout("CCD_48_4line_N8", static_cast<std::uint32_t>(state.range(0)));
    // Replaces the block code and clears the line offsets 1 to 4 that layout set. The difference
    // from CCD_48_4line_N8 is therefore not the cost of the tables alone.
    g.blockCode = 1, g.q[0] = g.q[1] = g.q[2] = g.q[3] = 0;
    readLines(state, g, true);
}
BENCHMARK(BM_RingRead48_ChannelTables)->Arg(5100)->Arg(40800);

void BM_RingWrite(benchmark::State& state) {
    Geometry g = layout("CIS_24_N1", 5100);
    // Has to be set before makeContext, which takes the geometry.
    g.height = 4000;
    ContextPtr c = makeContext(g);
    RingBuffer ring;
    ring.InitRingBuffer(c.get());
    const std::vector<std::uint8_t> chunk(static_cast<std::size_t>(state.range(0)), 0x5A);
    // The reader drains outside the timing; the ring's memory stays the same.
    std::vector<std::uint8_t> sink(ring.ringSize());
    for (auto _ : state) {
        // Zero means the chunk was not taken; after draining, the same chunk is offered again, so
        // one iteration counts as one chunk.
        if (ring.RingWrite(chunk.data(), static_cast<std::uint32_t>(chunk.size())) == 0) {
            state.PauseTiming();
            ring.RingReadSimple(sink.data(), 0);
            state.ResumeTiming();
            ring.RingWrite(chunk.data(), static_cast<std::uint32_t>(chunk.size()));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RingWrite)->Arg(65536)->Arg(1 << 20);

void BM_Expand16(benchmark::State& state) {
    ContextPtr c = makeContext(Geometry{});
    c->expansionTable.reset(new std::uint16_t[kExpansionTableEntries]);
    // Multiplying by 257 repeats a byte in both halves of the word: 0x3C becomes 0x3C3C, and 255
    // becomes 65535.
    for (std::uint32_t i = 0; i < kExpansionTableEntries; ++i)
        c->expansionTable[i] = static_cast<std::uint16_t>(i * 257);
    const auto n = static_cast<std::uint32_t>(state.range(0));
    // The expansion works in place, n bytes in and 2n out, so the line has twice the input's size.
    std::vector<std::uint8_t> line(2 * std::size_t{n}), fresh(n, 0x3C);
    for (auto _ : state) {
        // The previous round overwrote the input, so it is copied back each time; this copy is
        // part of the measured time.
        std::memcpy(line.data(), fresh.data(), n);
        expand16bit(c.get(), line.data(), n);
        benchmark::DoNotOptimize(line.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * n);
}
BENCHMARK(BM_Expand16)->Arg(5100 * 3)->Arg(40800 * 3);

PlugInInfo* usbModule() {
    auto* info = static_cast<PlugInInfo*>(std::calloc(1, sizeof(PlugInInfo)));
    info->Plugin = getStringInfo(std::string(QL_BUNDLE_DIR "/qlusb_09.plugin"));
    info->Factory = getStringInfo(std::string(kIOMUSBFactoryID));
    info->Interface = getStringInfo(std::string(kIOMUSBInterfaceID));
    info->Type = getStringInfo(std::string(kIOMPlugInTypeID));
    return info;
}

// A letter-size 600-dpi RGB page (5100 pixels, 200 lines a round) from the simulator at memory speed.
void BM_LinePath_E2E(benchmark::State& state) {
    // Must be in place before openDevice, since it describes the scanner to simulate; the last
    // argument replaces a value already in the environment.
    setenv("QL_SIM", "model=sim-test;sensor=gap:8,blocks:4;raw=memory:1", 1);
    ContextPtr c(newLLDContext());
    allocMemoryLLDC(c.get());
    signalInit(c.get());
    c->deviceInfo->deviceId = 0x0F01;
    c->deviceInfo->value102 = 16;
    c->deviceInfo->value103 = 8;
    c->systemRecord->ioModule = usbModule();
    if (openDevice(c.get(), 0, nullptr, nullptr, 0) != 0) {
        state.SkipWithError("no simulated scanner");
        return;
    }
    giveSetupAbilities(c.get());
    c->abilities->baseResolution = c->abilities->maximumResolution = 600;
    c->abilities->platenArea->width = c->abilities->extendedPlatenArea->width = 5120;
    giveSetupRecords(c.get(), {{0, 600, 600}});
    // These records have to agree with the simulated sensor: a gap of 8 lines, and block code 2
    // for four blocks, as in the CCD_24_N4_2line layout.
    c->resolutionRecords[0].colourLineGap = 8;
    c->resolutionRecords[0].twoLineStaggerGap = 0;
    c->resolutionRecords[0].blockCode = 2;
    c->abilities->connectionKind = 2;
    c->deviceInfo->value24 = 1 << 20;
    SCANPARAMETER r = setupRequest(600, 24);
    r.left = 0, r.top = 0, r.width = 5100, r.height = 200;
    const std::uint32_t n = 5100 * 3;
    std::vector<std::uint8_t> line(n);
    DIRECTIONCONTROL control{};
    std::int64_t bytes = 0;
    for (auto _ : state) {
        if (!SetScanParameter(c.get(), &r) || !StartScanEx(c.get(), &control)) {
            state.SkipWithError("scan refused");
            break;
        }
        // Only a successful ReadScan advances y. A failed one clears the last status and tries
        // again, so the loop counts delivered lines rather than calls.
        for (std::uint32_t y = 0; y < 200;) {
            std::uint8_t s = 0;
            if (ReadScan(c.get(), &s, line.data(), n)) {
                ++y;
                bytes += n;
            } else {
                clearLastStatus(c.get());
            }
        }
        StopScanEx(c.get(), &control);
    }
    state.SetBytesProcessed(bytes);
    CloseInterface(c.get());
    unsetenv("QL_SIM");
}
// Wall-clock time is used because part of the work runs on the read thread, which the calling
// thread's CPU time would miss.
BENCHMARK(BM_LinePath_E2E)->Name("BM_LinePath_E2E/600dpi_rgb8")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
