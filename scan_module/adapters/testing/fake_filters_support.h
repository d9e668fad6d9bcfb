// What the fake filter plug-ins of FakeFilters.plugin share, family by family (fake_book_shadow.cpp,
// fake_tone_colour.cpp, fake_crop_geometry.cpp): the call log and the script of the control block,
// the byte-inverting line kernel and the factories. Internal to the bundle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/plugin/plugin_object.h"
#include "scan_module/adapters/testing/fake_crop_tone_control.h"
#include "scan_module/adapters/testing/fake_filters_control.h"
#include "scan_module/adapters/testing/line_filter.h"

namespace fake_filters::internal {

using Bytes = std::vector<std::uint8_t>;

Control& state();
fake_crop_tone::Control& cropToneState();

template <class T>
Bytes rec(const T* p, std::size_t n = sizeof(T)) {
    if (!p) return {};
    const auto* b = reinterpret_cast<const std::uint8_t*>(p);
    return Bytes(b, b + n);
}
inline Bytes text(const char* s) { return s ? Bytes(s, s + std::strlen(s)) : Bytes{}; }

// One call into the log, with its integer arguments and copies of its records.
void log(const char* kind, int op, std::vector<std::int64_t> ints, std::vector<Bytes> records = {});
// The scripted result of the call (first in, first out), 0 once the script is used up.
std::int32_t result(const char* kind, int op);

// The crop-and-tone block's scripted result; the caller holds that block's lock.
std::int32_t cropToneResult(const char* kind, int op);

// Runs `f` on the control block under its lock.
template <class F>
auto with(F f) {
    std::lock_guard<std::mutex> g(state().lock);
    return f(state());
}
// Counts plug-in handles made (+1) and freed (-1).
void handles(int delta);
void invert(std::uint8_t* p, std::size_t n);

// The script's lines held back before the first comes out, and the most lines one flush gives.
std::size_t holdBack();
std::size_t flushMost();

// The fakes' line kernel: each line comes out with every byte inverted, `holdBack` lines late.
struct InvertLines {
    std::size_t holdBack = 0;
    std::size_t bytes = 0;
    InvertLines() = default;
    explicit InvertLines(std::size_t held) : holdBack(held) {}
    std::int32_t prepare(const line_filter::ImageShape& shape, line_filter::Setup& setup) {
        bytes = shape.inputLineBytes();
        setup.holdBack = holdBack;
        setup.spareLines = 64;  // callers that set a band before they take
        return 0;
    }
    void process(const line_filter::LineWindow<1>& in, std::uint8_t* out, std::size_t) noexcept {
        for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(~in[0][i]);
    }
};
using HeldLines = line_filter::LineFilter<InvertLines>;

// A new record for an image of `lineBytes` per line (`height` 0: ended by finish()), holding
// `held` lines back; null only when memory runs out.
HeldLines* newHeldLines(std::size_t lineBytes, std::uint32_t height, std::size_t held);

// Gives the ready lines into a band of `capacity` rows of `stride` bytes, at most `most`; the count.
std::uint32_t drain(HeldLines* lines, std::uint8_t* band, std::size_t stride, std::size_t capacity, std::size_t most);

// A whole-image fake (TDG, VXM, FDP): takes the image's lines, then, once it has them all, gives
// them back inverted. The record is made at the plug-in's update, when the sizes are set.
struct Collector {
    std::uint32_t width = 0, height = 0, lineBytes = 0;
    std::uint16_t samples = 3, depth = 8;
    HeldLines* lines = nullptr;
    bool ran = false;
    Collector() = default;
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;
    ~Collector() { HeldLines::destroy(&lines); }
    void start();
    void set(const std::uint8_t* line);
    // The get-line operation `op` of `kind`: 0 while lines are missing; the scripted result once, when
    // the image is complete; then 1 per line and -1 past the last.
    std::int32_t get(const char* kind, int op, std::uint8_t* out);
};

// ---- factories ----

using Filler = void (*)(void**, std::size_t);

constexpr std::size_t kindIndex(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kKinds); ++i)
        if (name == kKinds[i].name) return i;
    return std::size(kKinds);
}

inline constexpr cf::Uuid kPlugInType = plugin_model::uuid(kType);

// A kind of kKinds, by name, as a type for Factory.
template <std::size_t I>
struct Listed {
    static_assert(I < std::size(kKinds), "no such kind");
    static constexpr const Kind& kind = kKinds[I];
};
#define FAKE_KIND(name) ::fake_filters::internal::Listed<::fake_filters::internal::kindIndex(name)>

// A kind's identifiers as values; a missing interface identifier repeats the first. (Namespace-scope
// variable templates with an unqualified call: the form in which both compilers evaluate uuid() at
// compile time inside a template.)
using plugin_model::uuid;
template <class KindOf>
inline constexpr cf::Uuid kFactoryOf = uuid(KindOf::kind.factory);
template <class KindOf, std::size_t N>
inline constexpr cf::Uuid kInterfaceOf = uuid(KindOf::kind.interfaces[N] ? KindOf::kind.interfaces[N]
                                                                         : KindOf::kind.interfaces[0]);

// The factory of the fake bundle for one kind (KindOf::kind): each of the kind's interface
// identifiers answers a table of `Slots` slots that its filler writes.
template <class KindOf, std::size_t Slots, Filler F0, Filler F1 = F0, Filler F2 = F0>
struct Factory {
    static constexpr const cf::Uuid& kFactory = kFactoryOf<KindOf>;
    static std::int32_t query(void* self, CFUUIDBytes id, void** out) noexcept {
        static const plugin_model::InterfaceEntry entries[] = {{kInterfaceOf<KindOf, 0>, Slots, F0},
                                                               {kInterfaceOf<KindOf, 1>, Slots, F1},
                                                               {kInterfaceOf<KindOf, 2>, Slots, F2}};
        return plugin_model::queryInterface(self, id, out, kFactory, entries);
    }
    static void* make(const CFUUIDBytes* type) noexcept {
        return plugin_model::makeFactoryObject(type, kPlugInType, kFactory, query);
    }
};

}  // namespace fake_filters::internal
