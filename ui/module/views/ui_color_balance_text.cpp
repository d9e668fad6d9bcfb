/*
 * Sets up a text field as a plain, uneditable label and forwards its text and frame.
 */
#include "ui/module/views/ui_color_balance_text.h"

#include "platform/ui/font.h"

ZEZ1800_UI_ColorBalanceText::ZEZ1800_UI_ColorBalanceText() : mTitleTxt(std::make_shared<NoFocusTextFieldC1400>()) {
    mTitleTxt->setDrawsBackground(false);
    mTitleTxt->setBezeled(false);
    mTitleTxt->setBordered(false);
    mTitleTxt->setEditable(false);
    mTitleTxt->setFont(ui::Font::systemFontOfSize(10));
    mTitleTxt->setAlignment(ui::CenterTextAlignment);
    mTitleTxt->setAutoresizingMask(ui::ViewMinYMargin);
}

void ZEZ1800_UI_ColorBalanceText::setTitleTxtFTitle(const std::string& title) { mTitleTxt->setStringValue(title); }

// The constructor gives the field no frame, so the creator has to call this for the caption to get
// its place and size.
void ZEZ1800_UI_ColorBalanceText::setTitleTxtFRect(double x, double y, double width, double height) {
    mTitleTxt->setFrame(ui::Rect(x, y, width, height));
}
