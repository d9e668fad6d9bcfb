// Panels: windows that float, work when modal or become key only when needed, as set.
#pragma once

#include "platform/ui/window.h"

namespace ui {

class Panel : public Window {
public:
    Panel(const Rect& contentRect, unsigned styleMask, int backing = BackingStoreBuffered, bool defer = true);

    void setFloatingPanel(bool on);
    bool isFloatingPanel() const { return floating_; }
    void setWorksWhenModal(bool on) { worksWhenModal_ = on; }
    bool worksWhenModal() override { return worksWhenModal_; }
    void setBecomesKeyOnlyIfNeeded(bool on) { becomesKeyOnlyIfNeeded_ = on; }
    bool becomesKeyOnlyIfNeeded() override { return becomesKeyOnlyIfNeeded_; }
    bool canBecomeKeyWindow() override { return true; }

private:
    bool floating_ = false;
    bool worksWhenModal_ = false;
    bool becomesKeyOnlyIfNeeded_ = false;
};

}  // namespace ui
