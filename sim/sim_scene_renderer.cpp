// Loading the render library (sim_scene_renderer.h), once a process, on a thread of its own when
// asked ahead of its first use.
#include "sim/sim_scene_renderer.h"

#include <dlfcn.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace sim {

namespace {

struct RendererLoad {
    std::mutex lock;
    std::condition_variable done;
    enum class State { Idle, Loading, Done } state = State::Idle;  // under lock
    const SceneRenderCalls* calls = nullptr;                       // under lock
    std::string error;                                             // under lock
};

// Never destroyed: a load may still run on its thread when the process ends. For the same reason
// the simulator's library is linked never to be unloaded.
RendererLoad& rendererLoad() {
    static RendererLoad* const load = new RendererLoad;
    return *load;
}

// The folder this library was loaded from, with its slash: the render library lies beside it.
std::string ownFolder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&loadSceneRendererAhead), &info) || !info.dli_fname) return {};
    const std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

const SceneRenderCalls* openRenderer(std::string& error) {
    const std::string path = ownFolder() + kSceneRenderLibrary;
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : path + " cannot be loaded";
        return nullptr;
    }
    const auto entry = reinterpret_cast<SceneRenderEntry>(dlsym(handle, kSceneRenderEntry));
    const SceneRenderCalls* calls = entry ? entry() : nullptr;
    if (!calls || calls->version != kSceneRenderVersion || !calls->makeScene || !calls->render || !calls->writeTruth) {
        error = path + " lacks the page renderer's entry points";
        dlclose(handle);
        return nullptr;
    }
    return calls;
}

// Runs without the lock: the other threads wait on `done`.
void finishLoad(RendererLoad& load) {
    std::string error;
    const SceneRenderCalls* calls = openRenderer(error);
    {
        std::lock_guard guard(load.lock);
        load.calls = calls;
        load.error = std::move(error);
        load.state = RendererLoad::State::Done;
    }
    load.done.notify_all();
}

}  // namespace

void loadSceneRendererAhead(std::function<void()> then) {
    RendererLoad& load = rendererLoad();
    {
        std::lock_guard guard(load.lock);
        if (load.state != RendererLoad::State::Idle) return;
        load.state = RendererLoad::State::Loading;
    }
    try {
        std::thread([&load, then = std::move(then)] {
            finishLoad(load);
            if (!then) return;
            try {
                then();
            } catch (...) {
                // The work after the load is only ahead of its time: its first use does it again.
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the first use loads it.
        std::lock_guard guard(load.lock);
        load.state = RendererLoad::State::Idle;
    }
}

bool sceneRendererReady() {
    RendererLoad& load = rendererLoad();
    std::lock_guard guard(load.lock);
    return load.state == RendererLoad::State::Done;
}

const SceneRenderCalls* sceneRenderer(std::string* error) {
    RendererLoad& load = rendererLoad();
    std::unique_lock guard(load.lock);
    if (load.state == RendererLoad::State::Idle) {
        load.state = RendererLoad::State::Loading;
        guard.unlock();
        finishLoad(load);
        guard.lock();
    }
    load.done.wait(guard, [&] { return load.state == RendererLoad::State::Done; });
    if (!load.calls && error) *error = load.error;
    return load.calls;
}

}  // namespace sim
