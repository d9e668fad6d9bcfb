// The fake filter plug-ins' shared part: the control blocks the tests reach, the call log, the
// script and the held-back line records. The fakes themselves are in one file per filter family.
#include <algorithm>
#include <cstdint>

#include "scan_module/adapters/testing/fake_filters_support.h"

namespace fake_filters::internal {

namespace {
// The fakes and the tests share these two blocks, and each has its own mutex. The lock of one does
// not guard the other.
Control gControl;
fake_crop_tone::Control gCropTone;
}  // namespace

Control& state() { return gControl; }
fake_crop_tone::Control& cropToneState() { return gCropTone; }

void log(const char* kind, int op, std::vector<std::int64_t> ints, std::vector<Bytes> records) {
    std::lock_guard<std::mutex> g(gControl.lock);
    gControl.calls.push_back({kind, op, std::move(ints), std::move(records)});
}

// Every call takes one entry off the queue, a scripted 0 included: a script of 5, 0, 7 answers 5,
// 0, 7 and then 0 from there on.
std::int32_t result(const char* kind, int op) {
    std::lock_guard<std::mutex> g(gControl.lock);
    auto it = gControl.results.find({kind, op});
    if (it == gControl.results.end() || it->second.empty()) return 0;
    const std::int32_t r = it->second.front();
    it->second.pop_front();
    return r;
}

// It takes no lock itself because std::mutex is not recursive and tonvelCalc calls it with the
// block already locked.
std::int32_t cropToneResult(const char* kind, int op) {
    auto it = gCropTone.results.find({kind, op});
    if (it == gCropTone.results.end() || it->second.empty()) return 0;
    const std::int32_t r = it->second.front();
    it->second.pop_front();
    return r;
}

void handles(int delta) {
    with([&](Control& c) { return c.liveHandles += delta; });
}

void invert(std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(~p[i]);
}

std::size_t holdBack() {
    return with([](Control& c) { return static_cast<std::size_t>(std::max(c.holdBack, 0)); });
}
std::size_t flushMost() {
    // Any negative count means no limit, while 0 makes a flush give nothing.
    return with([](Control& c) { return c.flushLines < 0 ? SIZE_MAX : static_cast<std::size_t>(c.flushLines); });
}

HeldLines* newHeldLines(std::size_t lineBytes, std::uint32_t height, std::size_t held) {
    HeldLines* lines = nullptr;
    line_filter::ImageShape shape;
    shape.height = height;
    shape.lineBytes = lineBytes;
    HeldLines::create(&lines, shape, held);
    return lines;
}

// getLine is tested last, so no line is taken out of the record once the band is full or `most` is
// reached.
std::uint32_t drain(HeldLines* lines, std::uint8_t* band, std::size_t stride, std::size_t capacity, std::size_t most) {
    std::uint32_t n = 0;
    while (lines && n < capacity && n < most && lines->getLine(band + n * stride) == line_filter::kLineDelivered) ++n;
    return n;
}

void Collector::start() {
    HeldLines::destroy(&lines);
    // Holding back as many lines as the image has keeps every line in until the last one is set.
    lines = newHeldLines(lineBytes, height, height);
    if (lines && height == 0) lines->finish();
}

void Collector::set(const std::uint8_t* line) {
    if (lines) lines->setLine(line);
}

std::int32_t Collector::get(const char* kind, int op, std::uint8_t* out) {
    // Without a record the image counts as complete only if it has no lines.
    const bool complete = lines ? lines->ended() : height == 0;
    if (!complete) {
        log(kind, op, {0});
        return 0;
    }
    // The script is asked once, at the first get on a complete image. A nonzero answer uses up no
    // line, so the next call starts with the first line.
    if (!ran) {
        ran = true;
        if (const std::int32_t r = result(kind, op); r != 0) {
            log(kind, op, {r});
            return r;
        }
    }
    if (!lines || lines->getLine(out) != line_filter::kLineDelivered) {
        log(kind, op, {-1});
        return -1;
    }
    log(kind, op, {1});
    return 1;
}

}  // namespace fake_filters::internal

// The name must match fake_filters::kControlSymbol, which control() looks up with dlsym.
CFPLUGIN_EXPORT fake_filters::Control* FakeFiltersControlBlock() { return &fake_filters::internal::state(); }
CFPLUGIN_EXPORT fake_crop_tone::Control* FakeCropToneControlBlock() { return &fake_filters::internal::cropToneState(); }
