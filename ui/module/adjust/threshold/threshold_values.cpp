/*
 * Decides, without any view, what the threshold panel shows, accepts and writes. A typed text goes
 * through acceptedValue, focusedThreshold supplies the replacement for a refused one, and write
 * stores a value in the crops that writeTargets names, the same set wouldChange compares. The
 * functions keep no state between calls, and the crop pointer in a Shown is borrowed from the list
 * or the template.
 */
#include "ui/module/adjust/threshold/threshold_values.h"

#include <algorithm>

namespace adjust::threshold {

Shown shownOnUpdate(const CropList& list, ZEZ1800_CropInfo* templateCrop, bool hasPreview) {
    Shown s;
    if (list.empty()) {
        if (!templateCrop) return s;
        s.value = templateCrop->getThreshold();
        if (hasPreview) s.histogramCrop = templateCrop;
        return s;
    }
    // Each load recounts the graph whole; a crop without an uncorrected image leaves the counts of
    // the one loaded before it.
    const auto load = [&](ZEZ1800_CropInfo* c) {
        const uim::RGBImage* img = c->getcropBefData();
        if (hasPreview && img && !img->bytes.empty()) s.histogramCrop = c;
    };
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        ZEZ1800_CropInfo* c = it->get();
        if (!c || !c->isSelected()) continue;
        s.value = c->getThreshold();
        if (c->getCropMode() != kCropModeDrawing) load(c);
        break;
    }
    // There is no break: the walk runs backwards, so of several focused crops the one nearest the
    // front is handled last and wins. Focused crops at 10 and 30, in that order, show 10.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        ZEZ1800_CropInfo* c = it->get();
        if (!c || !c->isFocus()) continue;
        s.value = c->getThreshold();
        load(c);
    }
    return s;
}

std::int32_t focusedThreshold(const CropList& list, const ZEZ1800_CropInfo* templateCrop) {
    if (list.empty()) return templateCrop ? templateCrop->getThreshold() : 0;
    const ZEZ1800_CropInfo* c = firstFocused(list);
    return c ? c->getThreshold() : 0;
}

std::optional<std::int32_t> acceptedValue(std::string_view text) {
    const std::optional<std::int32_t> v = readStrictInt(text, kFieldLength);
    if (!v || !inRange(*v, kMin, kMax)) return std::nullopt;
    return v;
}

std::optional<std::int32_t> valueOnMainClose(std::string_view text, std::int32_t focused) {
    if (text.empty()) return std::nullopt;
    // With the focused crop at 77 the text "300" gives 77. An empty text has already returned, so
    // it never takes this fallback.
    return acceptedValue(text).value_or(focused);
}

std::int32_t defaultThreshold(const ZEZ1800_UIScannerInfo* info) {
    return std::clamp(info ? info->thresholdValue() : kOlderLayoutStart, kMin, kMax);
}

bool wouldChange(const CropList& list, ZEZ1800_CropInfo* templateCrop, std::int32_t v) {
    for (ZEZ1800_CropInfo* c : writeTargets(list, templateCrop)) {
        if (c->getThreshold() != v) return true;
    }
    return false;
}

void write(const CropList& list, ZEZ1800_CropInfo* templateCrop, std::int32_t v) {
    for (ZEZ1800_CropInfo* c : writeTargets(list, templateCrop)) c->setThreshold(v);
}

}  // namespace adjust::threshold
