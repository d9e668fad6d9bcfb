// ZEZ1800_UI_ColorBalanceText: the centred caption of a colour-balance row (system font of 10
// points), keeping its distance to the top of its superview. A composite widget: the creator
// places its one field.
#pragma once

#include <memory>
#include <string>

#include "ui/controls/no_focus_controls.h"

class ZEZ1800_UI_ColorBalanceText {
public:
    ZEZ1800_UI_ColorBalanceText();
    ZEZ1800_UI_ColorBalanceText(const ZEZ1800_UI_ColorBalanceText&) = delete;
    ZEZ1800_UI_ColorBalanceText& operator=(const ZEZ1800_UI_ColorBalanceText&) = delete;

    const std::shared_ptr<NoFocusTextFieldC1400>& getTitleTxtF() const { return mTitleTxt; }
    void setTitleTxtFTitle(const std::string& title);
    void setTitleTxtFRect(double x, double y, double width, double height);

private:
    std::shared_ptr<NoFocusTextFieldC1400> mTitleTxt;
};
