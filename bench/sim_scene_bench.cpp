// The scene renderer as the simulator uses it: the first render of a start's window (a 600 dpi
// colour letter page of the chart), then lines handed out of that cached render, in bytes of
// delivered image per second. The 75 dpi preview of the whole platen for comparison. And the
// simulated device's whole cost for a page of the chart: its start and read commands through the
// simulator's interface, with sim-ccd2's sensor at 600 dpi and a tone table in force.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sim/ql_sim.h"
#include "sim/scene/scene.h"

namespace {

using namespace sim::scene;

constexpr double kPlatenW = 8.5, kPlatenH = 11.7;

Window letter(double dpi) { return {0, 0, static_cast<int>(8.5 * dpi), static_cast<int>(11 * dpi), dpi, dpi}; }

void BM_FirstRender600(benchmark::State& state) {
    auto scene = makeScene("chart", kPlatenW, kPlatenH);
    Window w = letter(600);
    for (auto _ : state) {
        WindowRender r;
        if (!r.render(*scene, w, Planes::Rgb)) state.SkipWithError("render failed");
        benchmark::DoNotOptimize(r.row(0));
    }
    state.SetBytesProcessed(state.iterations() * 3 * w.width_px * w.height_px);
}
BENCHMARK(BM_FirstRender600)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_Preview75(benchmark::State& state) {
    auto scene = makeScene("chart", kPlatenW, kPlatenH);
    Window w{0, 0, static_cast<int>(kPlatenW * 75), static_cast<int>(kPlatenH * 75), 75, 75};
    for (auto _ : state) {
        WindowRender r;
        if (!r.render(*scene, w, Planes::Rgb)) state.SkipWithError("render failed");
        benchmark::DoNotOptimize(r.row(0));
    }
    state.SetBytesProcessed(state.iterations() * 3 * w.width_px * w.height_px);
}
BENCHMARK(BM_Preview75)->Unit(benchmark::kMillisecond)->UseRealTime();

// Rows out of the cache in the blocks a bulk read asks for (64 lines), 8 or 16 bits a sample.
template <bool Wide>
void BM_CachedRows600(benchmark::State& state) {
    auto scene = makeScene("chart", kPlatenW, kPlatenH);
    Window w = letter(600);
    WindowRender r;
    if (!r.render(*scene, w, Planes::Rgb)) {
        state.SkipWithError("render failed");
        return;
    }
    const int block = 64;
    std::vector<std::uint16_t> out(r.rowBytes() * block);
    int y = 0;
    for (auto _ : state) {
        int rows = std::min(block, w.height_px - y);
        bool ok = Wide ? r.copyRows16(y, rows, out.data(), 2 * r.rowBytes())
                       : r.copyRows(y, rows, reinterpret_cast<std::uint8_t*>(out.data()), r.rowBytes());
        if (!ok) state.SkipWithError("copy failed");
        benchmark::DoNotOptimize(out.data());
        y = (y + rows) % w.height_px;
        state.SetBytesProcessed(state.bytes_processed() +
                                std::int64_t(rows) * std::int64_t(r.rowBytes()) * (Wide ? 2 : 1));
    }
}
BENCHMARK(BM_CachedRows600<false>)->Name("BM_CachedRows600/8bit");
BENCHMARK(BM_CachedRows600<true>)->Name("BM_CachedRows600/16bit");

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& d, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

Bytes command(std::uint8_t opcode, Bytes data = {}) {
    Bytes b(16, 0);
    b[0] = opcode;
    b[1] = 0x20;
    put32(b, 12, static_cast<std::uint32_t>(data.size()));
    if (!data.empty()) {
        std::uint8_t sum = 0;
        for (std::size_t i = 0; i + 1 < data.size(); ++i) sum = static_cast<std::uint8_t>(sum + data[i]);
        data.back() = static_cast<std::uint8_t>(0x100 - sum);
    }
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// One command and its reply's status word (the reply's length in got); 0 when the exchange fails.
std::uint16_t exchange(QlSim* sim, const Bytes& out, Bytes& in, std::uint32_t& got) {
    got = 0;
    if (ql_sim_bulk_out(sim, out.data(), static_cast<std::uint32_t>(out.size()), 1000) != QL_SIM_OK ||
        ql_sim_bulk_in(sim, in.data(), static_cast<std::uint32_t>(in.size()), &got, 5000) != QL_SIM_OK || got < 2)
        return 0;
    return static_cast<std::uint16_t>(in[0] << 8 | in[1]);
}

void BM_ChartScenePage600(benchmark::State& state) {
    QlSim* sim = ql_sim_open("model=sim-test;scene=chart;sensor=gap:8,t2:2,blocks:4");
    if (!sim) {
        state.SkipWithError("no simulator");
        return;
    }
    // 200 x 200 mm at 600 dpi, 24 bits, through a driver-like tone curve: the window the driver asks
    // for (its width a whole number of the sensor's pixel cycles, 18 lines more for the rows' delays).
    constexpr std::uint32_t kWidth = 4736, kLines = 4742, kRead = 1 << 20;
    Bytes tone(2056, 0);
    tone[0] = 0x10;
    tone[2] = 2052 >> 8;
    tone[3] = 2052 & 0xFF;
    for (std::uint32_t i = 0; i < 1024; ++i) {
        const auto v = static_cast<std::uint32_t>(std::lround(65535 * std::pow(i / 1023.0, 1 / 1.8)));
        tone[4 + 2 * i] = static_cast<std::uint8_t>(v);
        tone[5 + 2 * i] = static_cast<std::uint8_t>(v >> 8);
    }
    Bytes request(56, 0);
    request[0] = 1;
    request[8] = request[10] = 0x80 | 600 >> 8;
    request[9] = request[11] = 600 & 0xFF;
    put32(request, 20, kWidth);
    put32(request, 24, kLines);
    request[28] = 8;
    request[29] = 24;
    Bytes read = command(0xD4);
    put32(read, 12, kRead);
    Bytes reply(kRead + 64);
    std::uint32_t got = 0;
    std::uint64_t bytes = 0;
    bool failed = exchange(sim, command(0xEE, tone), reply, got) != 0x0606;
    for (auto _ : state) {
        if (failed) break;
        failed = exchange(sim, command(0xD8, request), reply, got) != 0x0606;
        failed = failed || exchange(sim, command(0xD9), reply, got) != 0x0606;
        while (!failed) {
            if (exchange(sim, read, reply, got) != 0x0606 || got < 16) {
                failed = true;
                break;
            }
            bytes += got - 16;
            if (reply[8] & 0x20) break;
        }
    }
    ql_sim_close(sim);
    if (failed) state.SkipWithError("the page did not come");
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_ChartScenePage600)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
