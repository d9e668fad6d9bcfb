// The scene keys of the simulator's setting and the planes a start reads: apart from the page's
// renderer (sim_scene_page.cpp), which lives in the render library with the drawing libraries.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "sim/scene/scene_names.h"
#include "sim/sim_scene_page.h"

namespace sim {

namespace {

// strtod has to use up the whole text, so "300x" is refused. It would also take "nan" and "inf": a
// NaN passes both range comparisons, which is why isfinite is asked as well, and errno catches an
// overflow such as "1e999". Both bounds are themselves allowed.
std::optional<double> sceneReal(std::string_view text, double low, double high) {
    const std::string s(text);
    if (s.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || !end || *end != '\0' || !std::isfinite(v) || v < low || v > high) return std::nullopt;
    return v;
}

}  // namespace

// On false, `error` holds the reason and `s` is as it was, since a field is written after its
// value has passed. A key given again overwrites its earlier value.
bool parseSceneSetting(std::string_view key, std::string_view value, SceneSetting& s, std::string& error) {
    if (key == "scene") {
        const auto& names = scene::kSceneNames;
        if (value != kLegacyChart && std::find(std::begin(names), std::end(names), value) == std::end(names)) {
            error = "scene \"" + std::string(value) + "\" is none of " + std::string(kLegacyChart);
            for (std::string_view n : names) error += ", " + std::string(n);
            return false;
        }
        s.name = std::string(value);
        return true;
    }
    if (key == "document") {
        // The last comma separates, so a path may hold commas itself: "a,b.pdf,300" gives
        // "a,b.pdf" at 300. Without a comma dpi stays empty, and a comma at 0 means an empty path;
        // both are refused.
        const std::size_t comma = value.rfind(',');
        const auto dpi = comma == std::string_view::npos ? std::nullopt : sceneReal(value.substr(comma + 1), 1, 100000);
        if (!dpi || comma == 0) {
            error = "document is FILE,DPI";
            return false;
        }
        s.documentPath = std::string(value.substr(0, comma));
        s.documentDpi = *dpi;
        return true;
    }
    if (key == "noise" || key == "falloff") {
        const auto v = key == "noise" ? sceneReal(value, 0, 255) : sceneReal(value, 0, 1);
        if (!v) {
            error = key == "noise" ? "noise is a sigma in levels, 0 to 255" : "falloff is a share from 0 to 1";
            return false;
        }
        (key == "noise" ? s.noise : s.falloff) = *v;
        return true;
    }
    if (key == "truth") {
        if (value.empty()) {
            error = "truth: a file path";
            return false;
        }
        s.truthPath = std::string(value);
        return true;
    }
    error = "unknown key \"" + std::string(key) + "\"";
    return false;
}

// A depth of 24 or 48 gives Rgb whatever the source. At other depths the source decides, so 16
// bits from source 3 give Infrared and from source 1 Gray.
scene::Planes planesFor(std::uint8_t bits, std::uint8_t source) {
    if (bits == 24 || bits == 48) return scene::Planes::Rgb;
    return source == 3 ? scene::Planes::Infrared : scene::Planes::Gray;
}

}  // namespace sim
