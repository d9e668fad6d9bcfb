// Records shared with the multi-crop plug-ins (one found crop, the search result of up to 16 crops,
// the long form of the image information): the multi-crop plug-in's interface defines them.
#pragma once

#include "filters/crop_geometry/multicrop/multicrop_filter.h"
