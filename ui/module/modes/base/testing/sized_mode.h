// A tab with the paper sizes, paper origins and preview view size a test gives: a row set here
// stands before the tab's own answer, so that a request's geometry needs no model file or window.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "ui/module/modes/base/base_scan_mode.h"

namespace uim::modes::testing {

template <class Mode>
class SizedMode : public Mode {
public:
    // Preview pixels, by paper-size code.
    std::map<std::int32_t, SSizeDouble> paperSizes;
    std::map<std::int32_t, SPointDouble> paperPoints;
    std::optional<SSizeDouble> previewViewSize;

    SSizeDouble getPaperSizeWH_Pixel96(std::int32_t code) const override {
        const auto it = paperSizes.find(code);
        return it != paperSizes.end() ? it->second : Mode::getPaperSizeWH_Pixel96(code);
    }
    SPointDouble getPaperSizePoint_Pixel96(std::int32_t code) const override {
        const auto it = paperPoints.find(code);
        return it != paperPoints.end() ? it->second : Mode::getPaperSizePoint_Pixel96(code);
    }
    SSizeDouble getPreviewViewSize() const override {
        return previewViewSize ? *previewViewSize : Mode::getPreviewViewSize();
    }
};

}  // namespace uim::modes::testing
