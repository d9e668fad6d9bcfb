// The built bundle as its loaders see it.
#include <gtest/gtest.h>

#include "devices/lld/testing/plugin_conformance.h"
#include "filters/crop_geometry/zoom/zoom_filter.h"

namespace {

TEST(ZoomBundle, Conforms) {
    plugin_conformance::Check((std::string(QL_BUNDLE_DIR) + "/zoom_filter.plugin"),
                              {{std::string(kZoomInterfaceID), kZoomFunctionTableSlots}});
}

}  // namespace
