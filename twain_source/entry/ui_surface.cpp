#include "twain_source/entry/ui_surface.h"

#include <dlfcn.h>

#include <mutex>

namespace {

std::mutex gProviderLock;
std::shared_ptr<UISurfaceProvider> gProvider;

// Without a framework's provider, a host that shows the messages itself (a command-line host has
// no windows) exports the message functions under their C names; the source finds them in the
// process as it finds the source manager. The bundle's own functions are never exported.
using HostMessageFunction = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t);

std::int32_t showByHost(const char* name, std::int32_t id, std::int32_t n1, std::int32_t n2, std::int32_t n3) {
    const auto show = reinterpret_cast<HostMessageFunction>(dlsym(RTLD_DEFAULT, name));
    return show ? show(id, n1, n2, n3) : 0;
}

}  // namespace

namespace ui_surface {

void setProvider(std::shared_ptr<UISurfaceProvider> provider) {
    std::lock_guard<std::mutex> guard(gProviderLock);
    gProvider.swap(provider);
    // The previous provider goes after the lock.
}

std::shared_ptr<UISurfaceProvider> provider() {
    std::lock_guard<std::mutex> guard(gProviderLock);
    return gProvider;
}

}  // namespace ui_surface

std::shared_ptr<ZEZ1800_UserInterfaceModule> newZEZ1800_UserInterfaceModule() {
    auto p = ui_surface::provider();
    return p ? p->newUserInterfaceModule() : nullptr;
}

std::shared_ptr<ZEZ1800_ProgressWindow> newZEZ1800_ProgressWindow() {
    auto p = ui_surface::provider();
    return p ? p->newProgressWindow() : nullptr;
}

std::int32_t MES_ShowMessageAndNumberMainThreadMode(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                    std::int32_t n3) {
    auto p = ui_surface::provider();
    return p ? p->MES_ShowMessageAndNumberMainThreadMode(id, n1, n2, n3)
             : showByHost("MES_ShowMessageAndNumberMainThreadMode", id, n1, n2, n3);
}

std::int32_t MES_NetworkErrorMessageAndNumberMainThreadMode(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                            std::int32_t n3) {
    auto p = ui_surface::provider();
    return p ? p->MES_NetworkErrorMessageAndNumberMainThreadMode(id, n1, n2, n3)
             : showByHost("MES_NetworkErrorMessageAndNumberMainThreadMode", id, n1, n2, n3);
}

std::int32_t MES_NetworkErrorMessageAndNumberMainThreadMode2(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                             std::int32_t n3) {
    auto p = ui_surface::provider();
    return p ? p->MES_NetworkErrorMessageAndNumberMainThreadMode2(id, n1, n2, n3)
             : showByHost("MES_NetworkErrorMessageAndNumberMainThreadMode2", id, n1, n2, n3);
}
