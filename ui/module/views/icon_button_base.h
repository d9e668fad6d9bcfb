// ZEZ1800_IconButtonBase: what the three picture-only no-focus buttons share: the shadowless square
// bezel, the tracking rectangle kept over the bounds, and loading one picture set from a bundle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/image.h"
#include "ui/controls/no_focus_controls.h"

class ZEZ1800_IconButtonBase : public NoFocusButtonC1400 {
public:
    ~ZEZ1800_IconButtonBase() override;

    void setFrame(const ui::Rect& frame) override;
    void resetCursorRects() override;
    void viewDidMoveToWindow() override;

    std::int64_t trackingRectTag() const { return mTrackingRectTag; }

protected:
    // tracked: initWithFrame: (a tracking rectangle over the bounds); otherwise init: (none).
    ZEZ1800_IconButtonBase(const ui::Rect& frame, bool tracked);

    // Loads the enter, exit and disabled pictures by name from the bundle into the three fields; a
    // name not given or not found keeps that field.
    static void loadPictureSet(std::shared_ptr<ui::Image>& enterField, std::shared_ptr<ui::Image>& exitField,
                               std::shared_ptr<ui::Image>& disabledField, const std::string& enter,
                               const std::string& exit, const std::string& disabled,
                               const std::string& bundleIdentifier);

    std::int64_t mTrackingRectTag = -1;

private:
    bool mWantsTrackingRect = false;
};
