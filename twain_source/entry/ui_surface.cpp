#include "twain_source/entry/ui_surface.h"

#include <mutex>

namespace {

std::mutex gProviderLock;
std::shared_ptr<UISurfaceProvider> gProvider;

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
    return p ? p->MES_ShowMessageAndNumberMainThreadMode(id, n1, n2, n3) : 0;
}

std::int32_t MES_NetworkErrorMessageAndNumberMainThreadMode(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                            std::int32_t n3) {
    auto p = ui_surface::provider();
    return p ? p->MES_NetworkErrorMessageAndNumberMainThreadMode(id, n1, n2, n3) : 0;
}

std::int32_t MES_NetworkErrorMessageAndNumberMainThreadMode2(std::int32_t id, std::int32_t n1, std::int32_t n2,
                                                             std::int32_t n3) {
    auto p = ui_surface::provider();
    return p ? p->MES_NetworkErrorMessageAndNumberMainThreadMode2(id, n1, n2, n3) : 0;
}
