// The progress window under a scan's load: one percentage step applied and the window redrawn
// whole into the headless backing store (goal: at most 0.5 ms), and 100 000 any-thread steps
// queued from a worker (goal: at least 1 M/s) and drained by the main loop (goal: at most 0.3 s).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/image_view.h"
#include "ui/module/scantime/progress/progress_names.h"
#include "ui/module/scantime/progress/progress_window.h"

namespace {

using namespace progress_window;

std::shared_ptr<ZEZ1800_ProgressWindowObject> shownWindow() {
    ns::MainThread::markMainThread();
    ui::App().setBackend(std::make_unique<ui::HeadlessBackend>());
    auto w = ZEZ1800_ProgressWindowObject::make();
    w->createProgressWindowMainThreadMode();
    w->showProgressWindowMainThreadMode();
    cf::Dictionary d;
    d.set(kMessageID, kMessageProgress);
    d.set(kProgressBar, true);
    d.set(kCancelButton, true);
    d.set(kDetailInfo, true);
    d.set(kRemainTimeInfo, true);
    w->setInformationDataMainThreadMode(d);
    w->window()->display();
    return w;
}

void BM_ProgressPercentage(benchmark::State& state) {
    auto w = shownWindow();
    int p = 0;
    cf::Dictionary reset;
    reset.set(kProgressBar, true);
    for (auto _ : state) {
        if (++p > 100) {
            // The bar only moves forward: a new page starts it again (outside the timing).
            state.PauseTiming();
            w->setInformationDataMainThreadMode(reset);
            p = 1;
            state.ResumeTiming();
        }
        w->setPercentageMainThreadMode(static_cast<std::int16_t>(p));
        w->window()->display();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProgressPercentage)->Unit(benchmark::kMicrosecond);

// Queued from a worker while the main thread waits, then drained; the counters give both rates.
void BM_ProgressAnyThreadSteps(benchmark::State& state) {
    auto w = shownWindow();
    constexpr int kSteps = 100000;
    double queueSeconds = 0, drainSeconds = 0;
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        std::thread worker([&] {
            for (int i = 0; i < kSteps; ++i) w->setPercentage(i % 100);
        });
        worker.join();
        const auto queued = Clock::now();
        ns::RunLoop::main().runPending(ns::kDefaultRunLoopMode);
        const auto drained = Clock::now();
        queueSeconds += std::chrono::duration<double>(queued - start).count();
        drainSeconds += std::chrono::duration<double>(drained - queued).count();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["queued_per_s"] = kSteps * runs / queueSeconds;
    state.counters["drain_s"] = drainSeconds / runs;
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_ProgressAnyThreadSteps)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
