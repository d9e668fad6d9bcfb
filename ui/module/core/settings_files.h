// The window-state file "InitSetting.xml": its "MainWindow" frame in both directions, the reading
// of a saved state, and the removal of the settings files and the scan module's ".sm" backups.
// The module's own steps (saving at close, restoring at start) are in settings_files.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/cf/value.h"
#include "platform/ui/geometry.h"

namespace uim {

// "MainWindow" of a window frame (bottom-left origin): "x" and "width" take the hidden width in,
// "y" is measured from the top of the display.
cf::Dictionary makeMainWindowDictionary(const ui::Rect& frame, double hiddenWidth, double displayHeight,
                                        const ui::Rect& oldWindowRect);

// What a saved state says, each value 0 (or absent) when its key is.
struct SavedState {
    std::int32_t mode = 0;
    std::int32_t beforeMode = 0;
    double x = 0, y = 0, width = 0, height = 0, hiddenWidth = 0;
    ui::Rect oldWindowRect;
    std::optional<std::int32_t> closeSelect;
    std::optional<bool> showChangeTabMessage;
    cf::Dictionary standardMode = cf::Dictionary::null();
    cf::Dictionary extendMode = cf::Dictionary::null();
    cf::Dictionary multiScanMode = cf::Dictionary::null();
};
SavedState readSavedState(const cf::Dictionary& state);

// The frame values can be placed on a screen: finite, not larger than any screen, a positive size
// and a hidden width within it. NaN or huge values from an edited file fail.
bool isPlausibleFrame(double x, double y, double width, double height, double hiddenWidth = 0);

// The mode dictionary whose preview the saved tab showed ("StandardMode" or "ExtendMode"), or null.
cf::Dictionary previewOwnerDictionary(const SavedState& state);
// The saved tab showed a preview.
bool hasPreviewIn(const SavedState& state);
// The saved tab scanned film: "FilmMode" of its dictionary, in the multi-scan tab also an
// "ImageSource" of 5 or 6.
bool isFilmModeIn(const SavedState& state);

// A folder the removal may sweep: absolute, existing, a folder, not "/" and not the home folder
// itself ("PreferencePath" comes from outside).
bool isSweepableFolder(const std::string& folder);
// Deletes "InitSetting.xml", "Preference.xml" and every regular file (not followed through a
// link) whose name has at least three characters and ends in ".sm" in any case. Nothing when the
// folder is not sweepable.
void removePreferenceFilesAtPath(const std::string& folder);

// "%@%@" of a folder and a name, a leading "~" expanded.
std::string settingsFilePath(const std::string& folder, const std::string& name);

}  // namespace uim
