#include "ui/module/views/icon_button_base.h"

#include "ui/module/views/view_support.h"

ZEZ1800_IconButtonBase::ZEZ1800_IconButtonBase(const ui::Rect& frame, bool tracked) : NoFocusButtonC1400(frame) {
    setBezelStyle(ui::ShadowlessSquareBezelStyle);
    mTrackingRectTag = -1;
    if (!tracked) return;
    mWantsTrackingRect = true;
    zez1800::replaceTrackingRect(*this, mTrackingRectTag);
}

ZEZ1800_IconButtonBase::~ZEZ1800_IconButtonBase() { zez1800::removeTrackingRect(*this, mTrackingRectTag); }

void ZEZ1800_IconButtonBase::loadPictureSet(std::shared_ptr<ui::Image>& enterField,
                                            std::shared_ptr<ui::Image>& exitField,
                                            std::shared_ptr<ui::Image>& disabledField, const std::string& enter,
                                            const std::string& exit, const std::string& disabled,
                                            const std::string& bundleIdentifier) {
    zez1800::loadPictureInto(enterField, bundleIdentifier, enter);
    zez1800::loadPictureInto(exitField, bundleIdentifier, exit);
    zez1800::loadPictureInto(disabledField, bundleIdentifier, disabled);
}

void ZEZ1800_IconButtonBase::setFrame(const ui::Rect& frame) {
    const ui::Rect previous = this->frame();
    NoFocusButtonC1400::setFrame(frame);
    if (previous != this->frame()) zez1800::replaceTrackingRect(*this, mTrackingRectTag);
}

void ZEZ1800_IconButtonBase::resetCursorRects() {
    NoFocusButtonC1400::resetCursorRects();
    zez1800::replaceTrackingRect(*this, mTrackingRectTag);
}

void ZEZ1800_IconButtonBase::viewDidMoveToWindow() {
    NoFocusButtonC1400::viewDidMoveToWindow();
    if (mWantsTrackingRect && window()) zez1800::replaceTrackingRect(*this, mTrackingRectTag);
    if (!window()) mTrackingRectTag = -1;
}
