// The view-free rules of the threshold panel: which crop's threshold it shows and whose histogram,
// what a commit accepts, what the main window's closing keeps, and the default from the model file.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/module/adjust/protocol/crop_values.h"
#include "ui/module/models/scanner_info.h"

namespace adjust::threshold {

inline constexpr std::int32_t kMin = 0;
inline constexpr std::int32_t kMax = 255;
inline constexpr std::size_t kFieldLength = 3;
// What the older layout's field starts with, and the model file's default when it has none.
inline constexpr std::int32_t kOlderLayoutStart = 72;
// The crop mode of a frame still being drawn with the mouse: its histogram is not loaded.
inline constexpr std::int32_t kCropModeDrawing = 2;

// What an update shows: the threshold, and the crop whose uncorrected image gives the histogram
// (nullptr: the graph keeps its counts). Without crops the template crop; with crops the focused
// one wins over the selected one, and crops present but none selected or focused show 0.
struct Shown {
    std::int32_t value = 0;
    ZEZ1800_CropInfo* histogramCrop = nullptr;
};
Shown shownOnUpdate(const CropList& list, ZEZ1800_CropInfo* templateCrop, bool hasPreview);

// The threshold a refused text is replaced with: the focused crop's (0 when crops exist and none
// has the focus), or the template crop's without crops.
std::int32_t focusedThreshold(const CropList& list, const ZEZ1800_CropInfo* templateCrop);

// The value a commit accepts: digits only, 0 ... 255. nullopt for an empty text, a text that is
// no number and a value out of range, all refused with the range message.
std::optional<std::int32_t> acceptedValue(std::string_view text);

// What the main window's closing writes for a pending text: the text's value when it is
// accepted, the focused crop's threshold for a value out of range, and nothing for an empty text
// (the crops keep their thresholds, as for any refused value).
std::optional<std::int32_t> valueOnMainClose(std::string_view text, std::int32_t focused);

// Defaults: the model file's threshold, kept within 0 ... 255.
std::int32_t defaultThreshold(const ZEZ1800_UIScannerInfo* info);

// Whether writing v changes one of the crops a write reaches.
bool wouldChange(const CropList& list, ZEZ1800_CropInfo* templateCrop, std::int32_t v);
// Writes v into the crops a write reaches.
void write(const CropList& list, ZEZ1800_CropInfo* templateCrop, std::int32_t v);

}  // namespace adjust::threshold
