// The executable of the user-interface framework's own bundle (twain_source_ui.plugin): the data
// source loads it when a window is first asked for (ui_surface.cpp) and takes the framework's
// provider of its windows from it. A window-less scan never loads it.
#include "twain_source/entry/ui_surface.h"
#include "ui/module/core/uim_provider.h"

extern "C" __attribute__((visibility("default"))) bool QLTwainSourceUIProvider(
    std::shared_ptr<UISurfaceProvider>* out) noexcept {
    if (!out) return false;
    try {
        *out = uim::surfaceProvider();
        return *out != nullptr;
    } catch (...) {
        return false;
    }
}
