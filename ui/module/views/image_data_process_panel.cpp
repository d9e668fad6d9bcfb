#include "ui/module/views/image_data_process_panel.h"

#include "platform/ns/notification_center.h"

namespace {

void post(const char* name, const void* object) { ns::NotificationCenter::defaultCenter().post(name, object); }

}  // namespace

ZEZ1800_ImageDataProcessPanel::ZEZ1800_ImageDataProcessPanel(const ui::Rect& contentRect, unsigned styleMask,
                                                             int backing, bool defer)
    : qlcommon::TitleBandPanel(contentRect, styleMask, backing, defer, {ui::WindowCloseButton}) {}

void ZEZ1800_ImageDataProcessPanel::mouseMoved(const ui::Event& e) {
    ui::Panel::mouseMoved(e);
    post(uim::kToneCurveDlgMouseMoved, this);
    if (isKeyWindow()) post(qlcommon::kFloatingPanelMouseMovedPost, this);
}
