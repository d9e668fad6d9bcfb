// The render library's entry (sim_scene_renderer.h): the page renderer and the scenes behind the
// simulator's start, with the drawing libraries they need.
#include <exception>

#include "sim/sim_scene_renderer.h"

namespace sim {

namespace {

// A failure derived from std::exception, such as std::bad_alloc, comes back as null; anything else
// thrown here would end the process, since the function is noexcept.
std::shared_ptr<const scene::Scene> makeStartScene(const SceneSetting& s, std::uint32_t sheet) noexcept {
    try {
        scene::Options options;
        options.noise_sigma = s.noise;
        options.falloff = s.falloff;
        // Sheets 0 and 1 both give variant 0, and sheet 3 gives variant 2. The test comes before
        // the subtraction because sheet is unsigned: 0 - 1 would wrap round.
        options.variant = sheet > 1 ? static_cast<int>(sheet - 1) : 0;
        return scene::makeScene(s.name, kPlatenWidthInches, kPlatenHeightInches, options);
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::shared_ptr<const SceneLines> renderStartWindow(std::shared_ptr<const scene::Scene> scene,
                                                    std::optional<PlacedDocument> document, const RawPage::Window& w,
                                                    scene::Planes planes,
                                                    std::uint16_t (*gamma)(const void*, std::uint16_t),
                                                    const void* gammaState) noexcept {
    try {
        return SceneLines::render(std::move(scene), std::move(document), w, planes, gamma, gammaState);
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool writeSceneTruth(const scene::Scene& scene, const std::string& path, std::string* error) noexcept {
    try {
        return scene.truth().write(path, error);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

// Positional, so the order must follow the fields of SceneRenderCalls. The loader compares the
// version before it takes the table.
constexpr SceneRenderCalls kRenderCalls = {kSceneRenderVersion, makeStartScene, renderStartWindow, writeSceneTruth};

}  // namespace

}  // namespace sim

// C linkage keeps the name unmangled for dlsym, and default visibility exports it even when the
// library is built with hidden symbols.
extern "C" __attribute__((visibility("default"))) const sim::SceneRenderCalls* ql_sim_render_calls() {
    return &sim::kRenderCalls;
}
