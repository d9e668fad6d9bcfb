// Linked into each data-source bundle only (the unit tests install their own doubles): when the
// bundle loads, the user-interface framework it links becomes the provider of its windows.
#include "twain_source/entry/ui_surface.h"
#include "ui/module/core/uim_provider.h"

namespace {

[[maybe_unused]] const bool kProviderInstalled = [] {
    ui_surface::setProvider(uim::surfaceProvider());
    return true;
}();

}  // namespace
