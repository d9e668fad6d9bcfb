// The analyses and corrections that are not built yet answer as for a page without shading: the
// analysis finds nothing (way 1, gain tables of 256), the corrections copy their bands.
#include <new>

#include "filters/book_shadow/ruze_context.h"

namespace ruze {

namespace {

constexpr std::uint16_t kUnchanged = 256;

bool fill(std::vector<std::uint16_t>& table, std::size_t n) {
    try {
        table.assign(n, kUnchanged);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// No shading found: the gutter tables of both axes hold 256 and the way is 1.
std::int32_t nothingFound(const tagRUZE_IMAGE_INFO& info, tagRUZE_AREA_INFO* area, tagRUZE_INFODATA& c) {
    tagRUZE_DATA& d = c.data;
    d.width = static_cast<std::int32_t>(info.width);
    d.height = static_cast<std::int32_t>(info.height);
    d.resolution = c.parameter.resolution;
    if (!fill(d.column_gutter_table, info.width) || !fill(d.row_gutter_table, info.height)) return kRuZENoMemory;
    d.way = 1;
    if (area) area->way = d.way;
    return kRuZESuccess;
}

std::int32_t copyBand(const tagRUZE_INFODATA& c, bool slantedToo, const tagRUZE_IMAGE_INFO* image, void* destination,
                      const void* source, const tagRUZE_IMAGE_INFO* band, const void* gamma,
                      const tagRUZE_GAMMA_INFO* gammaInfo) {
    const std::int32_t r = CheckCorrectionArguments(c, slantedToo, image, destination, source, band, gamma, gammaInfo);
    if (r == 0) CopyBand(*band, destination, source);
    return r;
}

}  // namespace

std::int32_t RuZE_Analyze_06(const void* image, const tagRUZE_IMAGE_INFO* info, const void* gamma,
                             const tagRUZE_GAMMA_INFO* gammaInfo, std::uint16_t level, tagRUZE_AREA_INFO* area,
                             tagRUZE_INFODATA* context) {
    if (context->state != kInitialised) return kRuZEOutOfOrder;
    std::int32_t r = Check_Arguments(image, info, *context, gamma, gammaInfo, level, area);
    // Generation 0 analyses at the parameter resolution only, equal in both directions.
    if (r == kRuZESuccess || r == kRuZEBadResolutionX || r == kRuZEBadResolutionY) {
        if (info->resolution_x != context->parameter.resolution) r = kRuZEBadResolutionX;
        else if (info->resolution_y != info->resolution_x) r = kRuZEBadResolutionY;
    }
    return r != 0 ? r : nothingFound(*info, area, *context);
}

std::int32_t RuZE_Correction_06(const tagRUZE_IMAGE_INFO* image, void* destination, const void* source,
                                const tagRUZE_IMAGE_INFO* band, const void* gamma, const tagRUZE_GAMMA_INFO* gammaInfo,
                                tagRUZE_INFODATA* context) {
    return copyBand(*context, false, image, destination, source, band, gamma, gammaInfo);
}

void RuZE_Terminate_06(tagRUZE_INFODATA* context) { deleteContext(context); }

std::int32_t RuZE_Diagonal_Analyze_07(const void*, const tagRUZE_IMAGE_INFO*, const void*, const tagRUZE_GAMMA_INFO*,
                                      std::uint16_t, tagRUZE_AREA_INFO*, tagRUZE_INFODATA* context,
                                      const tagRUZE_OPERATIONS2&, tagRUZE_OPERATIONS2*, tagRUZE_ANALYZE_INFO*,
                                      tagRUZE_ANALYZE_INFO*) {
    // Nothing slanted found: the page is corrected as a straight one.
    context->data.diagonal = 0;
    return kRuZESuccess;
}

std::int32_t RuZE_Diagonal_Correction_07(const tagRUZE_IMAGE_INFO* image, void* destination, const void* source,
                                         const tagRUZE_IMAGE_INFO* band, const void* gamma,
                                         const tagRUZE_GAMMA_INFO* gammaInfo, tagRUZE_INFODATA* context) {
    const std::int32_t r = copyBand(*context, true, image, destination, source, band, gamma, gammaInfo);
    if (r == 0) context->state = kSlantedCorrection;
    return r;
}

}  // namespace ruze
