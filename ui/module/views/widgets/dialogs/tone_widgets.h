// The brightness-contrast and tone-curve dialogs' pieces: the channel pop-up, the preset-curve
// pop-up (whose choice also asks for a re-correction of the crops and a redraw of the final-review
// histogram), the two graph widgets, the brightness or contrast input (-127 ... 127), a label and
// the tone setting's name field.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/module/models/crop_info.h"
#include "ui/module/views/tone_graphs.h"
#include "ui/module/views/ui_textf_step.h"
#include "ui/module/views/widgets/dialogs/dialog_popup.h"
#include "ui/module/views/widgets/dialogs/graph_widget.h"
#include "ui/module/views/widgets/dialogs/threshold_widgets.h"
#include "ui/module/views/widgets/text_widgets.h"

// The label and the pop-up both anchored to the top.
class ZEZ1800_UI_ToneBCChannel : public zez1800::dialogs::ChannelPopup {
public:
    ZEZ1800_UI_ToneBCChannel();
    void setAutoresizingMask(unsigned mask);
};

class ZEZ1800_UI_ToneCrvPopup : public zez1800::dialogs::DialogPopup {
public:
    ZEZ1800_UI_ToneCrvPopup();
    // "ToneCrvChangePost" (the pop-up), "remakeCropFromCorrectionDlgPost" with {"Module":
    // "updateImageSetSelectByPreview"} and "drawHistgram" (both the widget), in that order.
    void ToneCrvPopupAction();

protected:
    void chosen() override { ToneCrvPopupAction(); }
};

class ZEZ1800_UI_ToneBCGraph : public zez1800::dialogs::GraphWidget<ZEZ1800_ToneBCGraph> {
public:
    void setHidden(bool hidden) { mView->setHidden(hidden); }
    void setChannel(std::int32_t channel) { mView->setChannel(channel); }
    void setBrightness(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b) {
        mView->setBrightness(m, r, g, b);
    }
    void setContrast(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b) { mView->setContrast(m, r, g, b); }
};

class ZEZ1800_UI_ToneCurveGraph : public zez1800::dialogs::GraphWidget<ZEZ1800_ToneCurveGraph> {
public:
    void setChannel(std::int32_t channel) { mView->setChannel(channel); }
    void setToneSelectTable(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b) {
        mView->setToneSelectTable(m, r, g, b);
    }
    void setSelectPopupFIVE(bool on) { mView->setSelectPopupFIVE(on); }
    void setUserCurvePoint(const TagPoint (*points)[15]) { mView->setUserCurvePoint(points); }
    TagPoint (*getUserCurvePoint())[15] { return mView->getUserCurvePoint(); }
    // Counts come from settings files and index the view's 15-slot arrays: clamped to 0 ... 15.
    void setUserCurveCount(const std::int32_t* counts);
    std::int32_t* getUserCurvePointCount() { return mView->getUserCurvePointCount(); }
    void setSquarePoint(const TagPoint (*points)[15]) { mView->setSquarePoint(points); }
    TagPoint (*getSquarePoint())[15] { return mView->getSquarePoint(); }
    bool isEnterdInGraph() const { return mView->isEnterdInGraph(); }
};

// -127 ... 127 with a leading minus sign, at most four characters; the title anchored to the bottom.
class ZEZ1800_UI_ToneBCInput : public zez1800::StepSliderInput {
public:
    ZEZ1800_UI_ToneBCInput();
    void setNumberFieldFont(const ui::Font& font) { setNumberTxtFFont(font); }
};

// A plain label, centred and anchored to the bottom.
class ZEZ1800_UI_ToneBCText : public ZEZ1800_UI_ThresholdText {
public:
    ZEZ1800_UI_ToneBCText();
};

class ZEZ1800_UI_TONE_SetNameTextF : public ZEZ1800_UI_TextField {
public:
    ZEZ1800_UI_TONE_SetNameTextF();
};

namespace zez1800::dialogs {

// A name field of the settings dialogs: the control highlight colour behind it, scrolling when
// the text is wider than the field, selectable.
void makeNameField(ui::TextField& field);

}  // namespace zez1800::dialogs
