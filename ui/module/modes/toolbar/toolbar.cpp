// Interim body of the preview toolbar (see the header).
#include "ui/module/modes/toolbar/toolbar.h"

#include "platform/ui/panel.h"
#include "ui/module/views/interim_widgets.h"

// ---- ZEZ1800_Toolbar ----

void ZEZ1800_Toolbar::setHorizontalSeparator(int index, std::shared_ptr<ZEZ1800_UI_Separator> separator) {
    if (index >= 0 && index < 5) mHorizontalSeparators[index] = std::move(separator);
}

const std::shared_ptr<ZEZ1800_ScanInfoDialog>& ZEZ1800_Toolbar::getScanInfoDialog() {
    if (!mScanInfoDialog) mScanInfoDialog = std::make_shared<ZEZ1800_ScanInfoDialog>();
    return mScanInfoDialog;
}

void ZEZ1800_Toolbar::setToolViewWidth(double width) {
    mToolViewWidth = width;
    if (!mToolbarView) return;
    auto& view = mToolbarView->getToolView();
    ui::Rect frame = view->frame();
    frame.size.width = width;
    view->setFrame(frame);
    if (mVerticalSeparator) {
        ui::Rect line = mVerticalSeparator->getSeparator()->frame();
        line.size.width = width;
        mVerticalSeparator->setRect(line);
    }
}

const std::shared_ptr<ui::Window>& ZEZ1800_ScanInfoDialog::getWindow() {
    if (!mWindow) {
        mWindow = std::make_shared<ui::Panel>(ui::Rect(0, 0, 300, 200), ui::TitledWindowMask);
        mWindow->setReleasedWhenClosed(false);
    }
    return mWindow;
}
