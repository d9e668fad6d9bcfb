// The slanted-book analysis and correction are not built yet: the analysis finds nothing slanted,
// the correction copies its bands.
#include "filters/book_shadow/ruze_context.h"

namespace ruze {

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
    const std::int32_t r = CheckCorrectionArguments(*context, true, image, destination, source, band, gamma, gammaInfo);
    if (r == 0) {
        CopyBand(*band, destination, source);
        context->state = kSlantedCorrection;
    }
    return r;
}

}  // namespace ruze
