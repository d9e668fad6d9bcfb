// One row of the scan information panel: a title and its value, two plain 10-point labels
// anchored to the top of the column, stacked by the panel with setOriginY.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/geometry.h"
#include "ui/controls/no_focus_controls.h"

class ZEZ1800_UI_ScanInfoText {
public:
    ZEZ1800_UI_ScanInfoText();  // init
    ZEZ1800_UI_ScanInfoText(const ZEZ1800_UI_ScanInfoText&) = delete;
    ZEZ1800_UI_ScanInfoText& operator=(const ZEZ1800_UI_ScanInfoText&) = delete;

    const std::shared_ptr<NoFocusTextFieldC1400>& getTitleTxt() const { return mTitleTxt; }
    const std::shared_ptr<NoFocusTextFieldC1400>& getValueTxt() const { return mValueTxt; }
    ui::Rect getTitleTxtRect() const { return mTitleTxt->frame(); }
    ui::Rect getValueTxtRect() const { return mValueTxt->frame(); }
    void setTitleTxtTitle(const std::string& title) { mTitleTxt->setStringValue(title); }
    // No text keeps the value shown.
    void setValueTxtTitle(const std::optional<std::string>& value);
    void setTitleTxtRect(double x, double y, double width, double height);
    void setValueTxtRect(double x, double y, double width, double height);
    // Both labels to y, each keeping its x, width and height.
    void setOriginY(double y);
    // The title's height; the value's is not consulted.
    double getHeight() const { return mTitleTxt->frame().height(); }
    void setHidden(bool hidden);
    bool isHidden() const { return mTitleTxt->isHidden(); }

private:
    std::shared_ptr<NoFocusTextFieldC1400> mTitleTxt;
    std::shared_ptr<NoFocusTextFieldC1400> mValueTxt;
};
