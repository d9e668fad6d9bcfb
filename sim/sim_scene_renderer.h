// The page renderer (sim_scene_page.h with sim/scene and the drawing libraries it needs) is a
// library of its own, libql_sim_render.so beside the simulator's: finding, opening and setting up
// the device loads none of the drawing libraries. The first start that shows a scene loads them
// on a thread of their own while the driver waits out its start delay (sim_raw_commands.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sim/sim_scene_page.h"

namespace sim {

// What a start asks of the render library. No exception leaves these calls.
struct SceneRenderCalls {
    std::uint32_t version;
    // The scene a start shows: feeder sheet k (from 1) shows the scene's variant k - 1. Null for
    // an unknown scene. Shared from here so that it is also taken apart here: the simulator's own
    // library holds no code (nor type information) of the scenes.
    std::shared_ptr<const scene::Scene> (*makeScene)(const SceneSetting& setting, std::uint32_t sheet);
    // SceneLines::render: the window's first strip rendered; null for a window the renderer
    // refuses or memory it cannot have.
    std::shared_ptr<const SceneLines> (*render)(std::shared_ptr<const scene::Scene> scene,
                                                std::optional<PlacedDocument> document, const RawPage::Window& w,
                                                scene::Planes planes,
                                                std::uint16_t (*gamma)(const void*, std::uint16_t),
                                                const void* gammaState);
    // The scene's truth written as a property list; false with a reason.
    bool (*writeTruth)(const scene::Scene& scene, const std::string& path, std::string* error);
};

inline constexpr std::uint32_t kSceneRenderVersion = 1;
inline constexpr const char* kSceneRenderLibrary = "libql_sim_render.so";
inline constexpr const char* kSceneRenderEntry = "ql_sim_render_calls";
extern "C" {
typedef const SceneRenderCalls* (*SceneRenderEntry)();
}

// Starts loading the render library on a thread of its own, unless it is loaded or loading; that
// thread then runs `then` (when given), whether the load succeeded or not. When no load starts
// here, `then` does not run.
void loadSceneRendererAhead(std::function<void()> then = {});

// Whether the render library is loaded (its calls or its failure are known): asking for it then
// does not wait.
bool sceneRendererReady();

// The render library's calls: waits for a load under way, or loads the library now. Null, with
// the reason, when it cannot be loaded. The library stays for the process.
const SceneRenderCalls* sceneRenderer(std::string* error = nullptr);

}  // namespace sim
