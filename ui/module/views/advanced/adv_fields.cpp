/*
 * Sets up the advanced tab's value fields, its picture view and the name entry of the favourite
 * dialog. The four size classes differ in the notification name they hand to their shared base
 * constructor, which wires the inner number field to post under that name when editing ends. The
 * other widgets are given no action here: their owner places them and pushes text, colour or
 * picture in through the setters.
 */
#include "ui/module/views/advanced/adv_fields.h"

#include "ui/module/views/advanced/adv_names.h"
#include "ui/module/views/advanced/adv_support.h"
#include "ui/module/views/view_support.h"

using namespace zez1800::adv;

ZEZ1800_UI_Adv_SizeField::ZEZ1800_UI_Adv_SizeField(const char* postName) {
    mTitleTxt->setFont(titleFont());
    mNumberTxtF->textFieldCell()->setSendsActionOnEndEditing(true);
    // The action lambda keeps a raw pointer to the inner field. A shared pointer stored in the
    // field's own action would make the field own itself, and it would never be freed.
    NumberFieldC1400* field = mNumberTxtF.get();
    mNumberTxtF->setTarget(this);
    mNumberTxtF->setAction({postName, [postName, field](ui::Responder*) { post(postName, field); }});
}

ZEZ1800_UI_Adv_InputSizeWidth::ZEZ1800_UI_Adv_InputSizeWidth() : ZEZ1800_UI_Adv_SizeField(kAdvInputWidthChangePost) {}
ZEZ1800_UI_Adv_InputSizeHeight::ZEZ1800_UI_Adv_InputSizeHeight()
    : ZEZ1800_UI_Adv_SizeField(kAdvInputHeightChangePost) {}
ZEZ1800_UI_Adv_OutputSizeWidth::ZEZ1800_UI_Adv_OutputSizeWidth()
    : ZEZ1800_UI_Adv_SizeField(kAdvOutputWidthChangePost) {}
ZEZ1800_UI_Adv_OutputSizeHeight::ZEZ1800_UI_Adv_OutputSizeHeight()
    : ZEZ1800_UI_Adv_SizeField(kAdvOutputHeightChangePost) {}

// ---- picture ----

ZEZ1800_UI_Adv_ImageView::ZEZ1800_UI_Adv_ImageView() : mImageView(std::make_shared<NoFocusImageViewC1400>()) {}

void ZEZ1800_UI_Adv_ImageView::setImage(const std::string& name, double x, double y, double width, double height) {
    // A name the bundle lacks gives nullptr, which leaves the view without a picture; the frame is
    // still applied.
    mImage = picture(name);
    mImageView->setImage(mImage);
    mImageView->setImageScaling(ui::ImageScaleAxesIndependently);
    mImageView->setFrame(ui::Rect(x, y, width, height));
}

// ---- data size ----

ZEZ1800_UI_Adv_DateSizeTextField::ZEZ1800_UI_Adv_DateSizeTextField()
    : mTitleTxt(std::make_shared<ui::TextField>()), mTxtF(std::make_shared<NoFocusTextFieldC1400>()) {
    mTitleTxt->setDrawsBackground(false);
    mTitleTxt->setBezeled(false);
    mTitleTxt->setBordered(false);
    mTitleTxt->setEditable(false);
    mTitleTxt->setFont(titleFont());
    mTxtF->setEditable(false);
    mTxtF->setDrawsBackground(true);
    mTxtF->setBackgroundColor(zez1800::controlHighlightColor());
}

void ZEZ1800_UI_Adv_DateSizeTextField::setTitleTxtRect(double x, double y, double width, double height) {
    mTitleTxt->setFrame(ui::Rect(x, y, width, height));
}

void ZEZ1800_UI_Adv_DateSizeTextField::setTxtFRect(double x, double y, double width, double height) {
    mTxtF->setFrame(ui::Rect(x, y, width, height));
}

void ZEZ1800_UI_Adv_DateSizeTextField::setTxtFValue(const std::optional<std::string>& text,
                                                    const std::optional<ui::Color>& color) {
    if (text) mTxtF->setStringValue(*text);
    if (color) mTxtF->setTextColor(*color);
}

void ZEZ1800_UI_Adv_DateSizeTextField::setEnabled(bool enabled) {
    // Only the colour changes here. After disabling, the value stays in the disabled colour until
    // setTxtFValue is given a new one.
    if (!enabled) mTxtF->setTextColor(ui::Color::disabledControlTextColor());
}

// ---- favourite name ----

ZEZ1800_UI_FAV_SetNameTextF::ZEZ1800_UI_FAV_SetNameTextF() {
    mTxtF->setBackgroundColor(zez1800::controlHighlightColor());
    mTxtF->textFieldCell()->setScrollable(true);
    mTxtF->textFieldCell()->setWraps(false);
    mTxtF->setSelectable(true);
}
