// The advanced mode's side of the two list dialogs, call for call in its order: the initialiser,
// the setters, create, the proposed name, the observers of the two results that close the dialog
// and end the loop, show, the modal loop (whose session the script drives), and what it reads
// back afterwards.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/driver.h"
#include "ui/module/models/output_size.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/settings/favorite_dialog.h"
#include "ui/module/settings/orientation_dialog.h"
#include "ui/module/settings/tone_setting_dialog.h"

namespace namedlist::testing {

struct FavoriteOpening {
    CropList crops;
    std::shared_ptr<ZEZ1800_CropInfo> templateCrop = std::make_shared<ZEZ1800_CropInfo>();
    ZEZ1800_PreferenceInfo preferences;
    std::string folder;  // ends with "/"
    std::vector<std::string> reserved;
    std::shared_ptr<ZEZ1800_UIScannerInfo> scanner;
    std::int32_t toneSettingNo = 0;
    std::string toneSettingTitle;
    std::optional<bool> toneBCOpen;  // the panel exists
    std::int32_t imageSource = 0;
    bool showSaveMsg = true, thumbnails = false;
    bool exposureOpen = false;
    std::optional<bool> scanSettingOpen;  // the model has a high-quality mode
    bool highQuality = false;
    std::optional<bool> calibrationOpen;  // the model can calibrate
    bool messageFlags[6] = {true, true, true, true, true, true};
    std::optional<std::string> outputSizeName;  // the focus crop uses a saved output size
    OutputSizeTriple outputWidth, outputHeight;
    bool outputRotated = false;
    cf::Dictionary dialogState = cf::Dictionary::null();
};

struct OpenerResult {
    bool saved = false;
    std::int32_t selected = 0;  // the pop-up item the opener selects
    bool showSaveMsg = false;   // its own flag afterwards
};

// Runs a list dialog modally as its opener does: the script acts in its session, Save or Cancel
// ends it, and the result says what the opener reads.
template <class Dialog>
OpenerResult runListDialog(ui::testing::Driver& driver, const std::shared_ptr<Dialog>& dialog, const char* savePost,
                           const char* cancelPost, void (Dialog::*show)(), void (Dialog::*close)(),
                           ui::Window*& dialogWindow, std::function<void(ui::testing::Driver&, Dialog&)> script) {
    OpenerResult result;
    auto& center = ns::NotificationCenter::defaultCenter();
    const void* self = &result;
    auto end = [&result, dialog, close](bool saved) {
        (dialog.get()->*close)();
        result.saved = saved;
        result.selected = saved && dialog->getLastAddIndex() >= 0 ? dialog->getLastAddIndex() : 0;
        ui::App().stopModal();
    };
    const void* object = static_cast<namedlist::ListDialog*>(dialog.get());
    center.addObserver(self, savePost, object, [end](const ns::Notification&) { end(true); });
    center.addObserver(self, cancelPost, object, [end](const ns::Notification&) { end(false); });
    dialogWindow = dialog->getWindow();
    (dialog.get()->*show)();
    // A later window may take this one's address: the script serves this run only.
    auto live = std::make_shared<bool>(true);
    driver.onModal([w = dialog->getWindow(), live](ui::Window* m) { return *live && m == w; },
                   [dialog, script](ui::testing::Driver& d) { script(d, *dialog); });
    ui::App().runModalForWindow(dialog->getWindow());
    *live = false;
    center.removeObserver(self);
    result.showSaveMsg = dialog->getShowSaveMsg();
    dialogWindow = nullptr;
    return result;
}

// script runs once the dialog's modal session is idle (its input calls only post).
inline OpenerResult openFavorites(ui::testing::Driver& driver, FavoriteOpening& o, ui::Window*& dialogWindow,
                                  std::function<void(ui::testing::Driver&, ZEZ1800_FavoriteDialog&)> script) {
    auto dialog = ZEZ1800_FavoriteDialog::initWithCropList(&o.crops, o.templateCrop.get(), &o.preferences, o.folder,
                                                           o.reserved, o.scanner.get());
    if (o.toneSettingNo != 0) dialog->setToneSetting(o.toneSettingNo, o.toneSettingTitle);
    if (o.toneBCOpen) dialog->setToneBC_OpenState(*o.toneBCOpen);
    dialog->setImageSource(o.imageSource);
    dialog->createFavoriteDialog();
    dialog->setInitSetting();
    dialog->setShowSaveMsg(o.showSaveMsg, o.thumbnails);
    dialog->setExposureOpen(o.exposureOpen);
    if (o.scanSettingOpen) {
        dialog->setScanSettingOpen(*o.scanSettingOpen);
        dialog->setHighQualityMode(o.highQuality);
    }
    if (o.calibrationOpen) dialog->setCalibrationOpen(*o.calibrationOpen);
    if (o.scanner && o.scanner->isVer1700Later()) {
        const bool* f = o.messageFlags;
        dialog->setMessageState_BookCorrect(f[0], f[1], f[2], f[3], f[4], f[5]);
        if (o.outputSizeName)
            dialog->setOutputSizeName(o.outputSizeName, o.outputWidth, o.outputHeight, o.outputRotated);
    }
    dialog->setDialogState(o.dialogState);

    return runListDialog(driver, dialog, kFavoriteDialogSavePost, kFavoriteDialogCancelPost,
                         &ZEZ1800_FavoriteDialog::showFavoriteDialog, &ZEZ1800_FavoriteDialog::closeFavoriteDialog,
                         dialogWindow, std::move(script));
}

struct ToneOpening {
    CropList crops;
    std::shared_ptr<ZEZ1800_CropInfo> templateCrop = std::make_shared<ZEZ1800_CropInfo>();
    std::string folder;
    std::vector<std::string> reserved;
    std::shared_ptr<ZEZ1800_UIScannerInfo> scanner;
    std::int32_t colorMode = 2;
    bool showSaveMsg = true, thumbnails = false;
};

inline OpenerResult openToneSettings(ui::testing::Driver& driver, ToneOpening& o, ui::Window*& dialogWindow,
                                     std::function<void(ui::testing::Driver&, ZEZ1800_ToneSettingDialog&)> script) {
    auto dialog = ZEZ1800_ToneSettingDialog::initWithCropList(&o.crops, o.templateCrop.get(), o.folder, o.reserved,
                                                              o.scanner.get());
    dialog->setShowSaveMsg(o.showSaveMsg, o.thumbnails);
    dialog->setColorMode(o.colorMode);
    dialog->createToneSetDialog();
    dialog->setInitSetting();
    return runListDialog(driver, dialog, kToneSetDialogSavePost, kToneSetDialogCancelPost,
                         &ZEZ1800_ToneSettingDialog::showToneSetDialog, &ZEZ1800_ToneSettingDialog::closeToneSetDialog,
                         dialogWindow, std::move(script));
}

struct OrientationResult {
    bool ok = false;
    std::int32_t direction = 0, binding = 0;
    int closes = 0;  // close posts seen
};

// The advanced mode's orientation button: the stored codes, whether the two-sided feeder exists
// and is the source; its observer closes the dialog and ends the loop.
inline OrientationResult openOrientation(ui::testing::Driver& driver, const ZEZ1800_UIScannerInfo* info,
                                         std::int32_t direction, std::int32_t binding, bool duplex, bool duplexSource,
                                         const ui::Window* mainWindow,
                                         std::function<void(ui::testing::Driver&, ZEZ1800_OrientationDialog&)> script) {
    auto dialog = std::make_unique<ZEZ1800_OrientationDialog>(direction, binding, duplex, duplexSource);
    dialog->setScannerInfo(info);
    dialog->createOrientationDialog();
    OrientationResult result;
    auto& center = ns::NotificationCenter::defaultCenter();
    ZEZ1800_OrientationDialog* d = dialog.get();
    center.addObserver(&result, kOrientationDialogClosePost, d, [d, &result](const ns::Notification&) {
        ++result.closes;
        d->closeOrientationDialog();
        ui::App().stopModalWithCode(0);
    });
    dialog->showOrientationDialog(mainWindow);
    auto live = std::make_shared<bool>(true);
    driver.onModal([w = dialog->getWindow(), live](ui::Window* m) { return *live && m == w; },
                   [d, script](ui::testing::Driver& drv) { script(drv, *d); });
    ui::App().runModalForWindow(dialog->getWindow());
    *live = false;
    result.ok = dialog->isOkClose();
    result.direction = dialog->getDirection();
    result.binding = dialog->getBinding();
    center.removeObserver(&result);
    return result;
}

}  // namespace namedlist::testing
