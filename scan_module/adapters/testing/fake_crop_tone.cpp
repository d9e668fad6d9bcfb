// The fake auto-crop and tone-curve plug-ins: they log their arguments and answer as
// fake_crop_tone_control.h describes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "filters/common/plugin_object.h"
#include "scan_module/adapters/plugin_tables.h"
#include "scan_module/adapters/testing/fake_crop_tone_control.h"

namespace {

using fake_crop_tone::Control;
using Bytes = std::vector<std::uint8_t>;

Control gCropTone;

template <class T>
Bytes rec(const T* p, std::size_t n = sizeof(T)) {
    if (!p) return {};
    const auto* b = reinterpret_cast<const std::uint8_t*>(p);
    return Bytes(b, b + n);
}

std::int32_t scripted(const char* kind, int op) {
    auto it = gCropTone.results.find({kind, op});
    if (it == gCropTone.results.end() || it->second.empty()) return 0;
    const std::int32_t r = it->second.front();
    it->second.pop_front();
    return r;
}

// ---- ACROP ----
std::int32_t acropAutoCrop(const std::uint8_t* pixels, std::int32_t lineBytes, std::int32_t width, std::int32_t height,
                           std::int32_t* left, std::int32_t* top, std::int32_t* right, std::int32_t* bottom) {
    std::lock_guard<std::mutex> g(gCropTone.lock);
    const std::int64_t bytes = std::min<std::int64_t>(std::int64_t{lineBytes} * std::max(height, 0), 65536);
    gCropTone.calls.push_back({"ACROP",
                               3,
                               {lineBytes, width, height, *left, *top, *right, *bottom},
                               {pixels && bytes > 0 ? rec(pixels, static_cast<std::size_t>(bytes)) : Bytes{}}});
    if (!pixels) return -1;
    const std::int32_t r = scripted("ACROP", 3);
    if (r == 0 && gCropTone.narrow) {
        *left = gCropTone.frame[0];
        *top = gCropTone.frame[1];
        *right = gCropTone.frame[2];
        *bottom = gCropTone.frame[3];
    }
    return r;
}

// ---- TONVEL ----
void tonvelMakeToneCurve(const std::uint8_t*, const ToneCurveParam* param, const ToneCurveEntry* curves,
                         ToneCurveEntry* output, KunekuneData* knee) {
    {
        std::lock_guard<std::mutex> g(gCropTone.lock);
        gCropTone.calls.push_back({"TONVEL", 3, {}, {rec(param), rec(knee)}});
    }
    if (!param || !curves || !output) return;
    const std::uint32_t n = std::min<std::uint32_t>(param->size, 65536);
    bool computed[4] = {};
    for (std::uint32_t i = 0; i < n; ++i) {
        computed[1] = computed[1] || curves[i].red;
        computed[2] = computed[2] || curves[i].green;
        computed[3] = computed[3] || curves[i].blue;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        output[i].red = fake_crop_tone::toneEntry(computed[1] ? curves[i].red : i, *param, 1);
        output[i].green = fake_crop_tone::toneEntry(computed[2] ? curves[i].green : i, *param, 2);
        output[i].blue = fake_crop_tone::toneEntry(computed[3] ? curves[i].blue : i, *param, 3);
    }
}

std::int32_t tonvelCalc(std::uint32_t range, std::uint8_t count, const TonePoint* points, std::uint32_t size,
                        std::uint32_t* output) {
    std::vector<TonePoint> pts(points, points + (points ? count : 0));
    std::int32_t r = 0;
    {
        std::lock_guard<std::mutex> g(gCropTone.lock);
        gCropTone.calls.push_back(
            {"TONVEL", 4, {range, count, size}, {rec(pts.data(), pts.size() * sizeof(TonePoint))}});
        r = scripted("TONVEL", 4);
    }
    if (r != 0 || !output) return r;
    for (std::uint32_t i = 0; i < size; ++i) output[i] = fake_crop_tone::curveEntry(pts, range, size, i);
    return 0;
}

using plugin_model::setSlot;

void fillACROP(void** s, std::size_t) { setSlot(s, 3, acropAutoCrop); }
void fillTONVEL(void** s, std::size_t) {
    setSlot(s, 3, tonvelMakeToneCurve);
    setSlot(s, 4, tonvelCalc);
}

constexpr cf::Uuid kPlugInType = plugin_model::uuid(fake_filters::kType);

constexpr cf::Uuid kACROPFactory = plugin_model::uuid(fake_crop_tone::kACROP.factory);
constexpr cf::Uuid kACROPInterface = plugin_model::uuid(fake_crop_tone::kACROP.interfaces[0]);
constexpr cf::Uuid kTONVELFactory = plugin_model::uuid(fake_crop_tone::kTONVEL.factory);
constexpr cf::Uuid kTONVELInterface = plugin_model::uuid(fake_crop_tone::kTONVEL.interfaces[0]);

template <const cf::Uuid* Factory, const cf::Uuid* Interface, std::size_t Slots, void (*Fill)(void**, std::size_t)>
struct OneInterfaceFactory {
    static std::int32_t query(void* self, CFUUIDBytes id, void** out) noexcept {
        static const plugin_model::InterfaceEntry entries[] = {{*Interface, Slots, Fill}};
        return plugin_model::queryInterface(self, id, out, *Factory, entries);
    }
    static void* make(const CFUUIDBytes* type) noexcept {
        return plugin_model::makeFactoryObject(type, kPlugInType, *Factory, query);
    }
};

}  // namespace

CFPLUGIN_EXPORT fake_crop_tone::Control* FakeCropToneControlBlock() { return &gCropTone; }

CFPLUGIN_EXPORT void* FakeFilterACROP(void*, const CFUUIDBytes* t) noexcept {
    return OneInterfaceFactory<&kACROPFactory, &kACROPInterface, 4, fillACROP>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterTONVEL(void*, const CFUUIDBytes* t) noexcept {
    return OneInterfaceFactory<&kTONVELFactory, &kTONVELInterface, 5, fillTONVEL>::make(t);
}
