// The tab's own preview area until the tabs build their preview widgets.
#include "platform/ui/tab_view.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/views/interim_widgets.h"

void ZEZ1800_BaseScanMode::createPreviewAreaItem(std::shared_ptr<ZEZ1800_UI_PreviewFrame> frame) {
    log("createPreviewAreaItem");
    mPreviewFrame = std::move(frame);
    if (!mPreviewFrame) return;
    // The tab's own preview view fills the frame; the frame shows the current tab's.
    auto* frameView = mPreviewFrame->getFrameView().get();
    mPreviewView = std::make_shared<NoFocusViewC1400>(ui::InsetRect(frameView->bounds(), 1, 1));
    mPreviewView->setAutoresizingMask(ui::ViewWidthSizable | ui::ViewHeightSizable);
    mPreviewView->setHidden(mPreviewHidden);
    frameView->addSubview(mPreviewView);
}

void ZEZ1800_BaseScanMode::setPreviewViewHidden(bool hidden) {
    mPreviewHidden = hidden;
    if (mPreviewView) mPreviewView->setHidden(hidden);
    // A tab with a preview widget of its own hides that too.
    if (mPreview) mPreview->setHidden(hidden);
}
