// The number fields, the picture view, the data-size display of the advanced tab and the name
// field of the favourite dialog.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/color.h"
#include "ui/module/views/widgets/base_widgets.h"

// Input and output width and height: the field posts when editing ends (Return, Tab or the focus
// leaving), also without a change.
class ZEZ1800_UI_Adv_SizeField : public ZEZ1800_UI_NumberTextField {
protected:
    explicit ZEZ1800_UI_Adv_SizeField(const char* postName);
};

class ZEZ1800_UI_Adv_InputSizeWidth : public ZEZ1800_UI_Adv_SizeField {
public:
    ZEZ1800_UI_Adv_InputSizeWidth();
};

class ZEZ1800_UI_Adv_InputSizeHeight : public ZEZ1800_UI_Adv_SizeField {
public:
    ZEZ1800_UI_Adv_InputSizeHeight();
};

class ZEZ1800_UI_Adv_OutputSizeWidth : public ZEZ1800_UI_Adv_SizeField {
public:
    ZEZ1800_UI_Adv_OutputSizeWidth();
};

class ZEZ1800_UI_Adv_OutputSizeHeight : public ZEZ1800_UI_Adv_SizeField {
public:
    ZEZ1800_UI_Adv_OutputSizeHeight();
};

// A picture scaled to its view on both axes.
class ZEZ1800_UI_Adv_ImageView {
public:
    ZEZ1800_UI_Adv_ImageView();
    void setImage(const std::string& name, double x, double y, double width, double height);
    const std::shared_ptr<NoFocusImageViewC1400>& getImageView() const { return mImageView; }
    ui::Rect getImageViewRect() const { return mImageView->frame(); }

private:
    std::shared_ptr<NoFocusImageViewC1400> mImageView;
    std::shared_ptr<ui::Image> mImage;
};

// The data size of the scan: a title and a display-only value.
class ZEZ1800_UI_Adv_DateSizeTextField {
public:
    ZEZ1800_UI_Adv_DateSizeTextField();
    const std::shared_ptr<ui::TextField>& getTitleTxt() const { return mTitleTxt; }
    void setTitleTxtTitle(const std::string& title) { mTitleTxt->setStringValue(title); }
    ui::Rect getTitleTxtRect() const { return mTitleTxt->frame(); }
    void setTitleTxtRect(double x, double y, double width, double height);
    const std::shared_ptr<NoFocusTextFieldC1400>& getTxtF() const { return mTxtF; }
    ui::Rect getTxtFRect() const { return mTxtF->frame(); }
    void setTxtFRect(double x, double y, double width, double height);
    // Each that is given.
    void setTxtFValue(const std::optional<std::string>& text, const std::optional<ui::Color>& color);
    // NO shows the value in the disabled colour; YES leaves it to setTxtFValue.
    void setEnabled(bool enabled);

private:
    std::shared_ptr<ui::TextField> mTitleTxt;
    std::shared_ptr<NoFocusTextFieldC1400> mTxtF;
};

// The favourite dialog's name entry: one scrolling, selectable line.
class ZEZ1800_UI_FAV_SetNameTextF : public ZEZ1800_UI_TextField {
public:
    ZEZ1800_UI_FAV_SetNameTextF();
};
