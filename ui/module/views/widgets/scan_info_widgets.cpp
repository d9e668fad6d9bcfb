/*
 * Pairs a small title label with a value label, so that a line of scan information can be placed,
 * moved and hidden as one. The two keep separate frames, and setOriginY puts them on a common
 * height.
 */
#include "ui/module/views/widgets/scan_info_widgets.h"

#include "platform/ui/font.h"
#include "ui/module/views/widgets/widget_support.h"

using namespace zez1800::widgets;

ZEZ1800_UI_ScanInfoText::ZEZ1800_UI_ScanInfoText()
    : mTitleTxt(plainLabel(ui::Font::systemFontOfSize(10))), mValueTxt(plainLabel(ui::Font::systemFontOfSize(10))) {
    mTitleTxt->setAutoresizingMask(kAnchorTop);
    mValueTxt->setAutoresizingMask(kAnchorTop);
}

void ZEZ1800_UI_ScanInfoText::setValueTxtTitle(const std::optional<std::string>& value) {
    // No value leaves the old text standing; to blank the label, pass an empty string.
    if (value) mValueTxt->setStringValue(*value);
}

void ZEZ1800_UI_ScanInfoText::setTitleTxtRect(double x, double y, double width, double height) {
    mTitleTxt->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_ScanInfoText::setValueTxtRect(double x, double y, double width, double height) {
    mValueTxt->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_ScanInfoText::setOriginY(double y) {
    // Each label keeps its own x and size, so a row can be moved up or down without setting its
    // columns again.
    mTitleTxt->setFrameOrigin(ui::Point{mTitleTxt->frame().origin.x, y});
    mValueTxt->setFrameOrigin(ui::Point{mValueTxt->frame().origin.x, y});
}

void ZEZ1800_UI_ScanInfoText::setHidden(bool hidden) {
    mTitleTxt->setHidden(hidden);
    mValueTxt->setHidden(hidden);
}
