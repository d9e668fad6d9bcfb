// BM_Road: the whole road in one process: the host side of a TWAIN session through the source
// manager stand-in, the built data source, the scan module and the drivers, and the simulated
// scanner serving a 600 dpi colour letter page (5100 x 6600 x 3 bytes) from memory (argument: dpi);
// BM_RoadChartScene the same with the chart scene on the platen. Counters:
// pages and bytes per second by wall clock and by the process's CPU time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "host/dsm/dsm.h"
#include "platform/ns/run_loop.h"
#include "platform/twain/handles.h"

namespace {

constexpr double kWidthInches = 8.5, kHeightInches = 11.0;

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void pascal(TW_STR32& field, const char* text) {
    std::memset(field, 0, sizeof field);
    const std::size_t n = std::strlen(text);
    field[0] = static_cast<char>(n);
    std::memcpy(field + 1, text, n);
}

TW_FIX32 fix(double v) {
    const auto raw = static_cast<std::int32_t>(v * 65536.0 + 0.5);
    return TW_FIX32{static_cast<TW_INT16>(raw >> 16), static_cast<TW_UINT16>(raw & 0xFFFF)};
}

class Host {
public:
    Host() {
        app_.ProtocolMajor = TWON_PROTOCOLMAJOR;
        app_.ProtocolMinor = TWON_PROTOCOLMINOR;
        app_.SupportedGroups = DG_CONTROL | DG_IMAGE;
        pascal(app_.Manufacturer, "Quillora");
        pascal(app_.ProductFamily, "Bench");
        pascal(app_.ProductName, "BM_Road");
    }
    TW_UINT16 manager(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
        return DSM_Entry(&app_, nullptr, DG_CONTROL, dat, msg, data);
    }
    TW_UINT16 source(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
        return DSM_Entry(&app_, &source_, dg, dat, msg, data);
    }
    bool set(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 item) {
        Handle h = NewHandleClear(sizeof(TW_ONEVALUE));
        if (!h) return false;
        auto* one = reinterpret_cast<TW_ONEVALUE*>(*h);
        one->ItemType = type;
        one->Item = item;
        TW_CAPABILITY c{};
        c.Cap = cap;
        c.ConType = TWON_ONEVALUE;
        c.hContainer = h;
        const TW_UINT16 rc = source(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
        DisposeHandle(h);
        return rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS;
    }
    TW_IDENTITY& sourceIdentity() { return source_; }

private:
    TW_IDENTITY app_{};
    TW_IDENTITY source_{};
};

TW_UINT32 fixItem(double v) {
    const TW_FIX32 f = fix(v);
    TW_UINT32 item = 0;
    std::memcpy(&item, &f, sizeof f);
    return item;
}

// One page by memory transfer; the bytes delivered, or 0 on any failure.
std::uint64_t scanPage(Host& host, std::vector<std::uint8_t>& buffer) {
    TW_USERINTERFACE ui{};
    if (host.source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) return 0;
    std::optional<TW_UINT16> message;
    ns::RunLoop::main().runUntil([&] { return (message = twain_dsm::takeMessage()).has_value(); }, 120.0);
    std::uint64_t bytes = 0;
    bool done = false;
    if (message == MSG_XFERREADY) {
        for (;;) {
            TW_IMAGEMEMXFER strip{};
            strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
            strip.Memory.Length = static_cast<TW_UINT32>(buffer.size());
            strip.Memory.TheMem = buffer.data();
            const TW_UINT16 rc = host.source(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
            if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
            bytes += std::uint64_t{strip.Rows} * strip.BytesPerRow;
            if (rc == TWRC_XFERDONE) {
                done = true;
                break;
            }
        }
        TW_PENDINGXFERS pending{};
        host.source(DG_CONTROL, DAT_PENDINGXFERS, done ? MSG_ENDXFER : MSG_RESET, &pending);
    }
    host.source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    return done ? bytes : 0;
}

void runRoad(benchmark::State& state, const char* simSetting) {
    const auto dpi = static_cast<double>(state.range(0));
    namespace fs = std::filesystem;
    const fs::path home = fs::temp_directory_path() / "ql-bench-road-home";
    fs::create_directories(home / "Library/Preferences");
    setenv("HOME", home.c_str(), 1);
    setenv("QL_SIM", simSetting, 1);
    std::string why;
    if (!twain_dsm::registerSource(std::string(QL_BUNDLE_DIR) + "/twain_source.plugin", &why)) {
        state.SkipWithError(("cannot load the data source: " + why).c_str());
        return;
    }
    ns::MainThread::markMainThread();
    Host host;
    if (host.manager(DAT_PARENT, MSG_OPENDSM, nullptr) != TWRC_SUCCESS ||
        host.manager(DAT_IDENTITY, MSG_USERSELECT, &host.sourceIdentity()) != TWRC_SUCCESS ||
        host.manager(DAT_IDENTITY, MSG_OPENDS, &host.sourceIdentity()) != TWRC_SUCCESS) {
        state.SkipWithError("cannot open the data source");
        return;
    }
    TW_IMAGELAYOUT layout{};
    layout.Frame = TW_FRAME{fix(0), fix(0), fix(kWidthInches), fix(kHeightInches)};
    layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 1;
    if (!host.set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB) || !host.set(ICAP_BITDEPTH, TWTY_UINT16, 8) ||
        !host.set(ICAP_XRESOLUTION, TWTY_FIX32, fixItem(dpi)) ||
        !host.set(ICAP_YRESOLUTION, TWTY_FIX32, fixItem(dpi)) ||
        host.source(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout) != TWRC_SUCCESS) {
        state.SkipWithError("the source refuses the page's settings");
        return;
    }
    std::vector<std::uint8_t> buffer(1 << 20);
    // The sim renders the page on the first scan of a window and serves copies of it afterwards:
    // one page outside the timing leaves the sim at memory speed for every timed page.
    if (scanPage(host, buffer) == 0) {
        state.SkipWithError("the first page failed");
        return;
    }
    std::uint64_t bytes = 0;
    std::int64_t pages = 0;
    const double cpuStart = processSeconds();
    for (auto _ : state) {
        const std::uint64_t page = scanPage(host, buffer);
        if (page == 0) {
            state.SkipWithError("the page failed");
            break;
        }
        bytes += page;
        ++pages;
    }
    const double cpu = processSeconds() - cpuStart;
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
    if (cpu > 0) {
        state.counters["cpu_pages_per_s"] = static_cast<double>(pages) / cpu;
        state.counters["cpu_MB_per_s"] = static_cast<double>(bytes) / cpu / 1e6;
    }
    host.manager(DAT_IDENTITY, MSG_CLOSEDS, &host.sourceIdentity());
    host.manager(DAT_PARENT, MSG_CLOSEDSM, nullptr);
}
// 600 dpi is the page to measure; 300 dpi (a quarter of the bytes) also runs the road while the
// driver refuses 600 dpi on sim-ccd2.
void BM_Road(benchmark::State& state) { runRoad(state, "model=sim-ccd2;raw=memory:1"); }
// The same page with the platen holding the chart scene: the render is the first page's, outside
// the timing, so the timed pages must go as fast as the built-in chart's.
void BM_RoadChartScene(benchmark::State& state) { runRoad(state, "model=sim-ccd2;raw=memory:1;scene=chart"); }
BENCHMARK(BM_Road)->Arg(600)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);
BENCHMARK(BM_RoadChartScene)->Arg(600)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);

}  // namespace
