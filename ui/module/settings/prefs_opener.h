// What both scan modes do around the preferences dialog: the dialog's inputs from the mode, the
// set-up calls in their order, the modal run with the main window marked as covered, and the
// reading of the result (an error close first; after OK the working copy goes into the mode's
// preferences and a changed lamp-off time or temporary folder is passed on).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class ZEZ1800_PrefsDialog;
class ZEZ1800_PreferenceInfo;
class ZEZ1800_ProfileCMList;
class ZEZ1800_UIScannerInfo;

namespace uim::settings {

inline constexpr const char* kSetTemporaryFolder = "Set_TemporaryFolder";
inline constexpr const char* kTempFolder = "TempFolder";

struct OpenerInputs {
    bool filmMode = false, thumbnailMode = false, zoomScan = false, adfMode = false;
    bool fromMultiScan = false;
    std::int32_t colorMode = 3;
    // The current image source's input-profile source type (0 reflective, 1 negative, 2 positive).
    std::int32_t sourceType = 0;
    std::optional<std::string> defaultTempPath;
    std::shared_ptr<ZEZ1800_ProfileCMList> profiles;
    std::shared_ptr<ZEZ1800_UIScannerInfo> scannerInfo;
    bool connectFAU = false;
    const void* twain = nullptr;
    const void* module = nullptr;
    // The opening mode: the object of its posts.
    const void* mode = nullptr;
    // Marks the main window as covered by a modal dialog (true) and back (false).
    std::function<void(bool)> covered;
    // NO: the result is left in the dialog for the mode's own close handling
    // (preferenceDialogClose), which takes the preferences over and posts.
    bool readsResult = true;
};

enum class PrefsEnding { Ok, Cancel, ErrorDisable, ErrorClose };

// The dialog is made in holder (the mode's mPrefsDialog); the caller releases it and brings the
// main window to the front. A null preferences record opens nothing and answers Cancel.
PrefsEnding runPreferencesDialog(std::shared_ptr<ZEZ1800_PrefsDialog>& holder, ZEZ1800_PreferenceInfo* preferences,
                                 const OpenerInputs& in);

}  // namespace uim::settings
