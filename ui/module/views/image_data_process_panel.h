// The floating panel of every image adjustment dialog: it can lock its close button and its
// title bar, reports mouse movement and the Option key, and asks for a redraw of the final review
// display while the pointer crosses the band of its title-bar buttons.
#pragma once

#include "platform/ui/panel.h"
#include "ui/controls/floating_panels.h"

namespace uim {

// Posted with the panel as object at every mouse movement.
inline constexpr const char* kToneCurveDlgMouseMoved = "ToneCurveDlgMouseMoved";

}  // namespace uim

// The right end of the title-bar band (setFinalZoomRect): the final review dialog of older models
// gives the frame of the panel's zoom button. Only the close button locks while disabled.
class ZEZ1800_ImageDataProcessPanel : public qlcommon::TitleBandPanel {
public:
    explicit ZEZ1800_ImageDataProcessPanel(const ui::Rect& contentRect = ui::Rect(),
                                           unsigned styleMask = ui::TitledWindowMask | ui::ClosableWindowMask,
                                           int backing = ui::BackingStoreBuffered, bool defer = true);

    void mouseMoved(const ui::Event& e) override;
};
