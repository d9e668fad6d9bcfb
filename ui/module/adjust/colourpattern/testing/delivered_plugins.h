// The plug-in dictionary that names the delivered resize and hue-and-saturation plug-ins by their
// bundles in the installation's plug-in folder, for the picker's tests and its benchmark.
#pragma once

#include <string>
#include <string_view>

#include "filters/crop_geometry/zoom/zoom_filter.h"
#include "filters/tone_colour/hsl/hsl_filter.h"
#include "platform/cf/value.h"
#include "ui/module/adjust/colourpattern/color_pattern_dialog.h"

namespace colourpattern::testing {

inline cf::Dictionary plugInEntry(const std::string& bundle, std::string_view factory, std::string_view type,
                                  std::string_view iid) {
    cf::Dictionary e;
    e.set("Plugin", bundle);
    e.set("Factory", factory);
    e.set("Type", type);
    e.set("Interface", iid);
    e.set("Parameter", "");
    return e;
}

// "HSL" from hslBundle, "ZOOM" from the delivered line scaler.
inline cf::Dictionary deliveredPlugIns(const std::string& hslBundle = "hsl_filter.plugin") {
    cf::Dictionary d;
    d.set(kPlugInHSL, plugInEntry(hslBundle, kHSLFactoryID, kHSLPlugInTypeID, kHSLInterfaceID));
    d.set(kPlugInZOOM, plugInEntry("zoom_filter.plugin", kZoomFactoryID, kZoomPlugInTypeID, kZoomInterfaceID));
    return d;
}

}  // namespace colourpattern::testing
