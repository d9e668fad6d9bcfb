#include "ui/module/adjust/tonebc/tone_panel_support.h"

namespace adjust::tone {

std::vector<const char*> channelItemKeys(std::int32_t colorMode, bool is1400) {
    if (isGrayMode(colorMode)) return {kGray};
    if (!isColourMode(colorMode)) return {};
    if (is1400) return {kMaster, kRed1400, kGreen1400, kBlue1400};
    return {kMaster, kRed, kGreen, kBlue};
}

}  // namespace adjust::tone
