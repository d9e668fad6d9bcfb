// The start settings: the main-window start and the window-less start, with the platen geometry,
// the connection text, the help settings, the locale units and scale factor and the default input
// profile paths.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/cf/plist.h"
#include "platform/sys/sys.h"
#include "platform/ui/window.h"
#include "ui/controls/display_manager.h"
#include "ui/controls/file_manager_ext.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/base/module_names.h"
#include "ui/module/base/start_names.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/core/settings_files.h"
#include "ui/module/core/user_interface_module.h"
#include "ui/module/models/os10x_plugin_manager.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/profile_cm.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/models/settings_value.h"
#include "ui/module/scantime/framepicker/ui_less_scan_mode.h"
#include "ui/module/scantime/scantime_windows.h"
#include "ui/module/views/interim_widgets.h"
#include "ui/module/views/main_window.h"

using Module = ZEZ1800_UserInterfaceModuleObject;
using namespace uim::names;

namespace {

// Folds a null parent, a missing key and a value that is not a dictionary into one empty
// dictionary, so a tab's item setup can take the result without testing for null.
cf::Dictionary dictOrEmpty(const cf::Dictionary& d, const char* key) {
    cf::Dictionary v = d ? d.get(key).dictionary() : cf::Dictionary::null();
    return v ? v : cf::Dictionary();
}

// A missing key and a value of another type both give nullopt, while a stored empty string comes
// back as "". Callers rely on the difference: an "InitFile" that is present but empty still counts
// as given.
std::optional<std::string> stringOf(const cf::Dictionary& d, const char* key) {
    if (!d) return std::nullopt;
    const cf::Value v = d.get(key);
    return v.string() ? std::optional<std::string>(*v.string()) : std::nullopt;
}

// A text from the start settings or the model file that is joined into a path: no ".."
// component, and no "/" where it must be one name. A refusal is logged.
bool pathPartAllowed(const std::string& text, const char* what, bool slashAllowed) {
    bool ok = slashAllowed || text.find('/') == std::string::npos;
    // Whole path components are compared, so "a..b" passes while "x/../y" is refused. An empty
    // text has no components and passes.
    for (const auto& part : std::filesystem::path(text))
        if (part == "..") ok = false;
    if (!ok) std::fprintf(stderr, "QLUIM_10: %s \"%s\" refused: it would reach another folder\n", what, text.c_str());
    return ok;
}

// The model file: "InitFile", else "%@QL%@.xml" of "InitPath" and "Model"; "" when refused.
std::string modelFilePath(const cf::Dictionary& settings) {
    // "InitFile" wins as soon as it is a string. When it is refused or empty the result is "",
    // without falling back to "InitPath" and "Model".
    if (auto initFile = stringOf(settings, kInitFile))
        return pathPartAllowed(*initFile, kInitFile, true) ? *initFile : std::string();
    const std::string initPath = stringOf(settings, kInitPath).value_or("");
    const std::string model = stringOf(settings, kModel).value_or("");
    if (!pathPartAllowed(initPath, kInitPath, true) || !pathPartAllowed(model, kModel, false)) return {};
    if (initPath.empty() && model.empty()) return {};
    // The parts are joined without a separator, so "InitPath" has to bring its own closing "/":
    // "/m/" and "TEST" give "/m/QLTEST.xml".
    return initPath + "QL" + model + ".xml";
}

// Unreadable or absent: an empty dictionary.
cf::Dictionary readModelFile(const std::string& path) {
    if (path.empty()) return cf::Dictionary();
    std::string error;
    auto root = cf::readPlistFile(path, &error);
    if (!root) std::fprintf(stderr, "QLUIM_10: model file %s: %s\n", path.c_str(), error.c_str());
    // A file that reads well but whose root is not a dictionary also ends as an empty dictionary,
    // without a log line. The result is therefore not null, which scannerInfoOf() needs.
    cf::Dictionary dict = root ? root->dictionary() : cf::Dictionary::null();
    return dict ? dict : cf::Dictionary();
}

// Calls get() on the model without a null test, so it must be given the dictionary of
// readModelFile(). A model without scanner info gets an object with the class's own defaults, and
// later steps can use mScannerInfo without a check.
std::shared_ptr<ZEZ1800_UIScannerInfo> scannerInfoOf(const cf::Dictionary& model) {
    cf::Dictionary info = model.get(kScannerInfo).dictionary();
    return info ? std::make_shared<ZEZ1800_UIScannerInfo>(info) : std::make_shared<ZEZ1800_UIScannerInfo>();
}

// "X", "Y", "W", "H" of an area as they stand, or null when the area is absent.
cf::Dictionary areaOf(const cf::Dictionary& settings, const char* key) {
    cf::Dictionary area = settings ? settings.get(key).dictionary() : cf::Dictionary::null();
    cf::Dictionary out;
    // An absent area gives four zeros rather than a null dictionary, so the rectangles made from
    // it are zero in place and size.
    for (const char* k : {kRectX, kRectY, kRectW, kRectH}) out.set(k, area ? area.get(k) : cf::Value(0));
    return out;
}

// The source names the folder without a closing "/"; the settings files and "temp/" are put
// straight after it.
std::string preferencePathOf(const cf::Dictionary& settings) {
    // An empty path stays empty instead of becoming "/". Callers test for that to see that there
    // is no settings folder; "/prefs" becomes "/prefs/" and its temporary folder "/prefs/temp/".
    std::string path = stringOf(settings, kPreferencePath).value_or("");
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

}  // namespace

// ---- Main-window start ----

void Module::setUIInitSetting(const cf::Dictionary& settings) {
    // 1. and 2.
    const std::string modelPath = modelFilePath(settings);
    // The model comes first because the scanner info made from it decides later steps: the
    // generation checks, the plug-in's interface ID, the window's minimum size and the new user's
    // defaults.
    const cf::Dictionary model = readModelFile(modelPath);
    mScannerInfo = scannerInfoOf(model);
    // 3. to 5.
    const cf::Dictionary flatbed = settings ? settings.get(kFlatbed).dictionary() : cf::Dictionary::null();
    // Without a "Flatbed" area, or without a preview resolution in it, the value is 75.
    mScannerInfo->setPlatenPreviewResolution(uim::int32Value(flatbed, kPreviewResX).value_or(75));
    mScannerInfo->setTwainDsDeviceName(mTwainDsDeviceName);
    if (mPreviewInfo) mPreviewInfo->setScannerInfo(mScannerInfo);
    mPreviewMemFree = mScannerInfo->isPreviewDataMemFree();
    // Only the presence of the key counts here, not its content: an empty "ADF" dictionary still
    // marks the feeder as connected.
    mConnectFAU = settings && settings.contains(kTPU_RGB);
    mConnectADF = settings && settings.contains(kADF);
    // 6.
    setUIInitSetting_CreateMainWindow(mScannerInfo);
    // 7. to 9.
    applyModelPaths(settings, modelPath);
    // 10.
    setUIInitSetting_PlatenSize(settings);
    // 11. Before 1700 the data source's notifications are taken from any sender, and only so: a
    // second, filtered registration would run every handler twice.
    if (!mScannerInfo->isVer1700Later()) registerTWAINNotification(nullptr);
    // 12. and 13.
    setInitSetting_HelpSetting(model, *mScannerInfo);
    // Sets mUserSpaceScaleFactor, so it has to run before the toolbar dialog, the window frame and
    // the multi-scan tab take the factor. The result is not needed, since a failed load leaves the
    // factor at 1.0.
    setInitSetting_Os10xPlugin(*mScannerInfo);
    if (mToolbar) mToolbar->getScanInfoDialog()->setUserSpaceScaleFactor(mUserSpaceScaleFactor);
    // 15.
    auto profiles = std::make_shared<ZEZ1800_ProfileCMList>();
    // Both tabs share this one list object. The profile check further down works on the same
    // object, so what it puts there is seen by both tabs.
    setInitSetting_ProfilePath(settings, model, *profiles);
    for (ZEZ1800_BaseScanMode* m : basicAndAdvancedModes()) m->setProfileCMList(profiles);
    // 16. and 17.
    const std::string preferencePath = preferencePathOf(settings);
    // Creates mPreferenceInfo, which the colour setting, the temporary folder check, the lamp time
    // and the multi-scan tab below all use without a null test.
    applyPreferences(preferencePath, true);
    if (mPreferenceInfo->getColorSetting(3) == 1)
        ZEZ1800_PrefProfileManager().checkAndSetProfilesData(*profiles, *mPreferenceInfo);
    // 18. and 19.
    checkTempPath(preferencePath);
    postLampTime();
    // 20. and 21.
    applyWindowFrame();
    // Runs once the main window exists, because the level is set on its window directly.
    applyWindowLevel(settings);
    // 22.
    mStandardMode->setStandardItem(dictOrEmpty(model, kStandardMode), mConnectFAU);
    mExtendMode->setExtendItem(dictOrEmpty(model, kExtendMode), mConnectFAU);
    // The multi-scan tab is not part of basicAndAdvancedModes(), so it gets the preferences and
    // the scale factor here, before its items are set.
    mMultiMode->setPreferenceInfo(mPreferenceInfo);
    mMultiMode->setUserSpaceScaleFactor(mUserSpaceScaleFactor);
    mMultiMode->setMultiScanItem(dictOrEmpty(model, kMultiScanMode), mConnectFAU);
    // 23.
    mMode = 0;
    mBeforeMode = 0;
    mCloseSelectFlg = 1;
    mShowChangeTabMsg = true;
    // Comes after the mode fields are reset and before the current mode is looked up, so the input
    // source change is posted for the tab in force after the restore.
    restoreLastSetting(preferencePath);
    // 24.
    if (ZEZ1800_BaseScanMode* current = currentMode())
        current->inputSourceChangePostToSM();
    else if (mMode == 2)
        mMultiMode->inputSourceChangePostToSM();
    // 25.
    if (mScannerInfo->isVer1500Later()) uim::removePreferenceFilesAtPath(preferencePath);
}

// Steps 7 to 9: the model file, the settings and temporary folders, the versions and the port.
void Module::applyModelPaths(const cf::Dictionary& settings, const std::string& modelPath) {
    // The model file path goes to the tabs even when it is "", which is what modelFilePath() gives
    // for a refused or missing name.
    for (ZEZ1800_BaseScanMode* m : basicAndAdvancedModes()) m->setDefaultSettingFilePath(modelPath);
    if (mMultiMode) mMultiMode->setDefaultSettingFilePath(modelPath);
    const std::string preferencePath = preferencePathOf(settings);
    const std::string tempPath = preferencePath + kTempFolder;
    FileManagerExtC1400 files;
    if (!preferencePath.empty()) {
        // The settings folder is created before "temp/", which lies inside it. Without a settings
        // folder neither is created and the preview keeps the temporary path it had.
        files.createDirectory(preferencePath);
        files.createDirectory(tempPath);
        if (mPreviewInfo) mPreviewInfo->setDefaultTempPath(tempPath);
    }
    // The port text is worked out once for both tabs. An absent port type is looked up as "" and
    // comes back as "".
    const std::string port = localizedStringForInterfaceString(stringOf(settings, kPortType).value_or(""));
    for (ZEZ1800_BaseScanMode* m : basicAndAdvancedModes()) {
        // The tabs read the user's output sizes, tone settings and favourites in the settings
        // folder and open their dialogs there; without one they keep none.
        if (!preferencePath.empty()) m->setSettingFilePath(preferencePath);
        m->setDefaultTempPath(tempPath);
        m->setDriverVersion(stringOf(settings, kVersion).value_or(""));
        m->setLLDVersion(stringOf(settings, kLLDversion).value_or(""));
        m->setInterfaceInfo(port);
    }
}

// The basic tab comes first, then the advanced one; a tab that does not exist is left out, so
// callers need no null test. The pointers are borrowed: the module's own members keep the tabs
// alive, and the vector should not outlive them.
std::vector<ZEZ1800_BaseScanMode*> Module::basicAndAdvancedModes() const {
    std::vector<ZEZ1800_BaseScanMode*> modes;
    if (mStandardMode) modes.push_back(mStandardMode.get());
    if (mExtendMode) modes.push_back(mExtendMode.get());
    return modes;
}

void Module::setUIInitSetting_PlatenSize(const cf::Dictionary& settings) {
    const std::int32_t resolution = uim::int32Value(settings, kOpticalResolution).value_or(0);
    if (mPreviewInfo) mPreviewInfo->setPlatenResolution(resolution);
    // All three areas are read whether or not the unit is connected. A missing film unit or feeder
    // therefore overwrites the tab's rectangle with zeros instead of leaving an earlier one.
    const cf::Dictionary platen = areaOf(settings, kFlatbed), filmArea = areaOf(settings, kTPU_RGB),
                         feeder = areaOf(settings, kADF);
    // The tabs take the resolution and the three areas as they stand.
    for (ZEZ1800_BaseScanMode* m : basicAndAdvancedModes()) {
        m->setPlatenResolution(resolution);
        m->setPlatenRect_Pixel96(ZEZ1800_BaseScanMode::dictionaryToRect(platen));
        m->setFilmPlatenRect_Pixel96(ZEZ1800_BaseScanMode::dictionaryToRect(filmArea));
        m->setADFPlatenRect_Pixel96(ZEZ1800_BaseScanMode::dictionaryToRect(feeder));
    }
}

// Maps the four known port types to text keys. An unknown type, a missing string table object and
// a missing translation all end in the port type itself, so the tabs show "USB2.0" when no text
// exists for it.
std::string Module::localizedStringForInterfaceString(const std::string& portType) const {
    const char* key = portType == kPortUSB11   ? kIdsPortUSB11
                      : portType == kPortUSB20 ? kIdsPortUSB20
                      : portType == kPortLAN   ? kIdsPortLAN
                      : portType == kPortWLAN  ? kIdsPortWLAN
                                               : nullptr;
    if (!key || !mLSobj) return portType;
    return mLSobj->ls_localizedStringForKey(key, portType, kUserInterfaceTable).value_or(portType);
}

void Module::setInitSetting_HelpSetting(const cf::Dictionary& model, const ZEZ1800_UIScannerInfo& info) {
    // A control that already exists is kept and only given new settings, so holders of the pointer
    // stay valid. The window-less start calls createHelpControlAndLocks() before it comes here.
    if (!mHelpControl) mHelpControl = std::make_shared<ZEZ1800_UI_HelpControl>();
    mdsBundleURL = mdsBundleLocalized;
    const cf::Dictionary help = model ? model.get(kHelpFileInfo).dictionary() : cf::Dictionary::null();
    // The help texts that name files must stay in their folders.
    auto pathText = [&](const char* key) {
        // A refused path is turned into nullopt, so the help control sees it as absent. The title
        // key, the bundle ID and the anchors are not paths and go through stringOf() alone.
        auto v = stringOf(help, key);
        return v && !pathPartAllowed(*v, key, true) ? std::nullopt : v;
    };
    mHelpControl->setSettingHelpFilePath(pathText(kHelpPath), stringOf(help, kHelpTitleKey), mdsBundleURL);
    mHelpControl->setHelpBundleID(stringOf(help, kHelpBundleID), pathText(kHelpPagePath));
    mHelpControl->setHelpAnchorName(stringOf(help, kAnchorSet), stringOf(help, kAnchorAuto),
                                    stringOf(help, kAnchorBasic), stringOf(help, kAnchorAdvanced));
    mHelpControl->setManualInfoFilePath(pathText(kManualInfoFile), info.isVer1500Later());
}

bool Module::setInitSetting_Os10xPlugin(const ZEZ1800_UIScannerInfo& info) {
    // The defaults are set before the plug-in is asked, so the early return below leaves usable
    // values: a factor of 1.0 and units that follow the system's metric setting.
    mUserLocaleUnits = IsMetric() ? uim::UserLocaleUnits{1, 10, 3} : uim::UserLocaleUnits{0, 17, 5};
    mUserSpaceScaleFactor = 1.0;
    ZEZ1800_Os10xPluginManager manager;
    if (mPluginInfoPath) manager.setPluginInfoPath(mPluginInfoPath);
    if (mPlugInFolder) manager.setPlugInFolder(*mPlugInFolder);
    if (!manager.loadValueWithInterfaceID(info.os10xPluginInterfaceID())) return false;
    mUserSpaceScaleFactor = manager.getUserSpaceScaleFactor();
    // The scale factor is taken for any generation, the units only from 1300 on. With a plug-in
    // reporting {1, 17, 5} on a metric system, a 1200 model keeps {1, 10, 3}.
    if (info.isVer1300Later()) mUserLocaleUnits = manager.getUserLocaleUnits();
    return true;
}

void Module::setInitSetting_ProfilePath(const cf::Dictionary& settings, const cf::Dictionary& model,
                                        ZEZ1800_ProfileCMList& profiles) {
    const cf::Dictionary names = model ? model.get(kColorProfiles).dictionary() : cf::Dictionary::null();
    const std::optional<std::string> initFile = stringOf(settings, kInitFile);
    std::string folder = stringOf(settings, kInitPath).value_or("");
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // The profile folder is a sibling of the model folder: "/a/models/" loses its closing slash,
    // its parent is "/a", and the result is "/a/Color Profiles". With the slash left on,
    // parent_path() would give "/a/models" instead.
    folder = (std::filesystem::path(folder).parent_path() / kColorProfilesFolder).string();
    // With "InitFile" a name is a whole path; our models' data source hands over the model file in
    // its bundle, and a relative name there lies beside that file.
    const std::filesystem::path modelFolder = std::filesystem::path(initFile.value_or("")).parent_path();
    std::vector<std::string> paths;
    // The order is fixed, but a missing, empty or refused name is skipped without a gap. With only
    // "P" usable the list has one entry, so a position in it does not tell the kind.
    for (const char* key : {"R", "N", "P"}) {
        const auto name = stringOf(names, key);
        if (!name || name->empty()) continue;
        // Otherwise a name is one file of the folder.
        if (!pathPartAllowed(*name, "ColorProfiles", initFile.has_value())) continue;
        // Three cases: without "InitFile" the name is put in the profile folder; with it, an
        // absolute name is taken whole and a relative one is put beside the model file. If
        // "InitFile" has no folder part, the relative name is kept as it is.
        if (!initFile)
            paths.push_back((std::filesystem::path(folder) / *name).string());
        else if ((*name)[0] == '/' || modelFolder.empty())
            paths.push_back(*name);
        else
            paths.push_back((modelFolder / *name).string());
    }
    profiles.setDefaultInputProfilePathList(std::move(paths));
}

// Step 16 (and the window-less step 2): "Preference.xml", or a new user's defaults.
void Module::applyPreferences(const std::string& preferencePath, bool mainWindowStart) {
    // A failed read is not logged and counts the same as no settings folder, because a new user
    // has no file yet.
    const auto root = preferencePath.empty()
                          ? std::nullopt
                          : cf::readPlistFile(uim::settingsFilePath(preferencePath, kPreferenceFile));
    const cf::Dictionary dict = root ? root->dictionary() : cf::Dictionary::null();
    if (dict) {
        mPreferenceInfo = std::make_shared<ZEZ1800_PreferenceInfo>(dict);
    } else {
        mPreferenceInfo = std::make_shared<ZEZ1800_PreferenceInfo>();
        if (mainWindowStart && mScannerInfo) {
            // These adjustments touch a new user's defaults only; values from a stored file are
            // left alone. A multifunction model, or one without the close-select choice, gets 1,
            // and others keep the class's default.
            if (mScannerInfo->isMFP() || !mScannerInfo->closeSelect()) mPreferenceInfo->setAutoExit(1);
            if (mScannerInfo->isVer1600Later()) mPreferenceInfo->setPrevStart(mScannerInfo->defaultAtStartUpPreview());
        }
    }
    // The tabs share the module's object, so the temporary path that checkTempPath() sets
    // afterwards reaches them too.
    for (ZEZ1800_BaseScanMode* m : basicAndAdvancedModes()) m->setPreferenceInfo(mPreferenceInfo);
}

// Step 18: an unusable temporary folder is replaced by the settings folder's own.
void Module::checkTempPath(const std::string& preferencePath) {
    // Needs applyPreferences() to have run. A missing path is treated like an unusable one, and
    // the change is made in the object only; nothing is written to the file here.
    const auto temp = mPreferenceInfo->getTempPath();
    if (!temp || !FileManagerExtC1400().isEnabledFile(*temp, false, false))
        mPreferenceInfo->setTempPath(preferencePath + kTempFolder);
}

void Module::postLampTime() {
    cf::Dictionary info;
    // The value comes from the stored preferences or the class's default, so the post has to
    // follow applyPreferences().
    info.set(kShutOffLampTime, mPreferenceInfo->getLampTime());
    post(kSetShutOffLampTime, info);
}

// Step 20: the default frame for the model's minimum size.
void Module::applyWindowFrame() {
    const SSizeDouble modelMinSize = mScannerInfo->windowMinSize();
    ui::Size minSize{modelMinSize.width, modelMinSize.height};
    // The model's minimum size is unscaled: 850 by 638 with a factor of 2.0 becomes 1700 by 1276.
    // The scaled size serves both for the default frame and as the window's limit.
    if (mUserSpaceScaleFactor != 1.0) {
        minSize.width *= mUserSpaceScaleFactor;
        minSize.height *= mUserSpaceScaleFactor;
    }
    CUIM_DisplayManagerC1400 display;
    // Rounded to whole coordinates before it is stored, so the default, the first and the
    // remembered old rectangle are equal and can be compared exactly.
    const ui::Rect frame = ui::IntegralRect(display.getDefaultWindowFrame(minSize));
    mMainWindow->getWindow()->setMinSize(minSize);
    mMainWindow->setDefaultRect(frame);
    mMainWindow->setFirstRect(frame);
    mOldWindowRect = frame;
}

// Step 21: "APPOVERRIDE" "1" floats the window above other applications' from 10.4 on.
void Module::applyWindowLevel(const cf::Dictionary& settings) {
    ZEZ1800_MainWindow* window = mMainWindow->getWindow().get();
    // Only the text "1" matches. An absent key, "0" or a number leaves the level as the window was
    // created.
    if (stringOf(settings, kAppOverride) == std::optional<std::string>("1")) {
        SInt32 version = 0;
        if (Gestalt(gestaltSystemVersion, &version) != noErr) version = 0;
        // Gestalt codes 10.4 as 0x1040, so 0x103F is the highest value of the 10.3 series. A
        // failed query counts as version 0 and gives the normal level.
        window->setLevel(version > 0x103F ? ui::FloatingWindowLevel : ui::NormalWindowLevel);
    }
    // Recorded in either case and after the level is set, so the base level equals the level the
    // window starts with.
    window->setBaseWindowLevel(window->level());
}

// ---- Window-less start ----

void Module::setUILessInitSetting(const cf::Dictionary& settings) {
    // 1.
    mMode = 3;
    // Has to come before the steps below, which use mPreviewInfo without a null test.
    createPreviewInfo();
    createHelpControlAndLocks();
    // A null sender accepts the notification from anyone. The handler captures the module itself,
    // so the observer must be removed before the module is destroyed.
    ns::NotificationCenter::defaultCenter().addObserver(this, kRemoveThumbnailImagePost, nullptr,
                                                        [this](const ns::Notification&) {
                                                            if (mPreviewInfo) mPreviewInfo->removeThumbnailImageData();
                                                        });
    // 2.
    const std::string modelPath = modelFilePath(settings);
    const cf::Dictionary model = readModelFile(modelPath);
    mScannerInfo = scannerInfoOf(model);
    const std::string preferencePath = preferencePathOf(settings);
    if (!preferencePath.empty()) {
        FileManagerExtC1400 files;
        files.createDirectory(preferencePath);
        files.createDirectory(preferencePath + kTempFolder);
        mPreviewInfo->setDefaultTempPath(preferencePath + kTempFolder);
    }
    // With false, a new user's defaults are not adjusted to the model: there is no main window
    // whose closing or first preview they would steer.
    applyPreferences(preferencePath, false);
    checkTempPath(preferencePath);
    // 3.
    if (mPreferenceInfo->getColorSetting(3) == 1) {
        // A local list is enough here, as no tab keeps it; the check is given the preferences
        // object, which outlives the block.
        ZEZ1800_ProfileCMList profiles;
        setInitSetting_ProfilePath(settings, model, profiles);
        ZEZ1800_PrefProfileManager().checkAndSetProfilesData(profiles, *mPreferenceInfo);
    }
    // 4.
    postLampTime();
    // 5.
    const std::int32_t resolution = uim::int32Value(settings, kOpticalResolution).value_or(0);
    mPreviewInfo->setPlatenResolution(resolution);
    mConnectFAU = settings && settings.contains(kTPU_RGB);
    // 6.
    mPreviewInfo->setScannerInfo(mScannerInfo);
    setInitSetting_HelpSetting(model, *mScannerInfo);
    // Must precede the scan mode setup below, which takes the scale factor this call sets.
    setInitSetting_Os10xPlugin(*mScannerInfo);
    // 7.
    mUILessMode = std::make_shared<ZEZ1800_UILessScanMode>();
    mUILessMode->setPreferenceInfo(mPreferenceInfo);
    mUILessMode->setScannerInfo(mScannerInfo);
    mUILessMode->setUserSpaceScaleFactor(mUserSpaceScaleFactor);
    mUILessMode->setPlatenResolution(resolution);
    // areaOf() gives zeros for a missing film unit, so the rectangle can be read without a test.
    const cf::Dictionary film = areaOf(settings, kTPU_RGB);
    const auto side = [&](const char* key) { return film.get(key).realValue(); };
    mUILessMode->setFilmPlatenRect_Pixel96({side(kRectX), side(kRectY), side(kRectW), side(kRectH)});
    // The preferences, scanner info, scale factor and film area are all handed over before the
    // dialog is created; the template crop is adjusted only afterwards.
    mUILessMode->createDialog();
    mUILessMode->setUIMObject(this);
    // 8.
    const auto& crop = mUILessMode->getTemplateCrop();
    crop->setImageSource(2);
    crop->setColorMode(3);
    crop->setThreshold(mScannerInfo ? mScannerInfo->thresholdValue() : 0);
}
