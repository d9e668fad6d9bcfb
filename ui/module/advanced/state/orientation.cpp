// The feeder-orientation dialog, run modally from the orientation button.
#include "platform/ui/application.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/settings/orientation_dialog.h"
#include "ui/module/views/advanced/adv_buttons.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/base_widgets.h"

SSizeDouble ZEZ1800_ExtendMode::paperSizeOfCurrentRecord() const {
    const ImgSrcSetting* record = getImgSrcSettingAtIndex(mImageSource);
    SSizeDouble size = getPaperSizeWH_Pixel96(record ? record->paperSize : 0);
    if (isADFMode() && mADFDirection == 1) std::swap(size.width, size.height);
    return size;
}

void ZEZ1800_ExtendMode::orientationDialogOpen(const ns::Notification&) {
    log("orientationDialogOpen");
    if (mOrientationDlg) return;  // already open: its modal run is in progress
    // 1.
    const bool twoSided = mScannerInfo && mScannerInfo->isTwoSidedADF();
    mOrientationDlg =
        std::make_shared<ZEZ1800_OrientationDialog>(mADFDirection, mADFBinding, twoSided, mImageSource == 6);
    mOrientationDlg->setScannerInfo(mScannerInfo.get());
    mOrientationDlg->createOrientationDialog();
    const std::shared_ptr<ZEZ1800_OrientationDialog> dialog = mOrientationDlg;
    registObserver(
        dialog.get(), [this](const ns::Notification& n) { orientationDialogClose(n); }, kOrientationDialogClosePost);
    showModalDialog();
    dialog->showOrientationDialog(mMainWindow ? mMainWindow->getWindow().get() : nullptr);
    if (dialog->getWindow()) ui::Application::sharedApplication().runModalForWindow(dialog->getWindow());
    // 2.
    if (dialog->isOkClose()) {
        if (mScannerInfo && mScannerInfo->isVer1700Later() &&
            (dialog->getDirection() != mADFDirection || dialog->getBinding() != mADFBinding))
            mToneCurve = 0;
        mADFDirection = dialog->getDirection();
        if (mOrientationBtn) mOrientationBtn->changeImage(mADFDirection == 1);
        mADFBinding = dialog->getBinding();
        const SSizeDouble size = paperSizeOfCurrentRecord();
        resetPreview(true, false, size);
        if (mTemplateCrop) {
            mTemplateCrop->setInputWidth_Pixel96(size.width);
            mTemplateCrop->setInputHeight_Pixel96(size.height);
            mTemplateCrop->setOutputWidth_Pixel96(size.width);
            mTemplateCrop->setOutputHeight_Pixel96(size.height);
        }
    }
    // 3.
    removeObserver(dialog.get(), kOrientationDialogClosePost);
    mOrientationDlg.reset();
    setValueOfSelectedCrop(0);
}

void ZEZ1800_ExtendMode::orientationDialogClose(const ns::Notification&) {
    log("orientationDialogClose");
    if (mOrientationDlg) mOrientationDlg->closeOrientationDialog();
    closeModalDialog();
    if (mMainWindow && mMainWindow->getWindow()) mMainWindow->getWindow()->makeKeyAndOrderFront();
    ui::Application::sharedApplication().stopModalWithCode(0);
}
