#include "ui/module/adjust/protocol/panel_controls.h"

#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "ui/module/views/ui_textf_step.h"

namespace adjust {

std::shared_ptr<DlgImageViewC1400> panelPicture(const std::string& name, const ui::Rect& frame) {
    auto v = std::make_shared<DlgImageViewC1400>(frame);
    v->setImageScaling(ui::ImageScaleNone);
    if (auto path = zez1800::StepSliderInput::getFileName(name)) v->setImage(ui::Image::initWithContentsOfFile(*path));
    return v;
}

std::shared_ptr<NoFocusButtonC1400> panelButton(double x, const std::string& title, ui::Action action) {
    auto b = std::make_shared<NoFocusButtonC1400>(ui::Rect(x, 4, 98, 28));
    b->cell()->setControlSize(ui::SmallControlSize);
    b->setButtonType(ui::MomentaryPushInButton);
    b->setBezelStyle(ui::RoundedBezelStyle);
    b->setFont(ui::Font::systemFontOfSize(10));
    b->setTitle(title);
    b->setAction(std::move(action));
    const double w = b->cell()->cellSize().width;
    if (w > 98) b->setFrame(ui::Rect(x, 4, w, 28));
    return b;
}

void refreshToolTip(ui::Control& control, const std::string& text) {
    if (control.isEnabled() && !control.hasToolTip()) control.setToolTip(text);
    if (!control.isEnabled() && control.hasToolTip()) control.setToolTip("");
}

}  // namespace adjust
