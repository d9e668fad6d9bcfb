// The framework's provider of the user-interface objects the data source drives: the module and
// the progress windows. The data source's bundle installs
// it when it loads (twain_source/entry/ui_provider_install.cpp).
#pragma once

#include <memory>

#include "ui/module/base/uim_surface.h"

namespace uim {

std::shared_ptr<UISurfaceProvider> surfaceProvider();

}  // namespace uim
