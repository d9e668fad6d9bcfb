#include "ui/module/adjust/tonebc/tone_panel_support.h"

#include "platform/ui/font.h"
#include "ui/module/views/ui_textf_step.h"

namespace adjust::tone {

std::vector<const char*> channelItemKeys(std::int32_t colorMode, bool is1400) {
    if (isGrayMode(colorMode)) return {kGray};
    if (!isColourMode(colorMode)) return {};
    if (is1400) return {kMaster, kRed1400, kGreen1400, kBlue1400};
    return {kMaster, kRed, kGreen, kBlue};
}

std::shared_ptr<ui::Image> picture(const std::string& name) {
    auto path = zez1800::StepSliderInput::getFileName(name);
    return path ? ui::Image::initWithContentsOfFile(*path) : nullptr;
}

std::shared_ptr<DlgImageViewC1400> pictureView(const std::string& name, const ui::Rect& frame) {
    auto v = std::make_shared<DlgImageViewC1400>(frame);
    v->setImageScaling(ui::ImageScaleNone);
    v->setImage(picture(name));
    return v;
}

std::shared_ptr<NoFocusButtonC1400> pushButton(const ui::Rect& frame, const std::string& title, ui::Action action) {
    auto b = std::make_shared<NoFocusButtonC1400>(frame);
    b->cell()->setControlSize(ui::SmallControlSize);
    b->setButtonType(ui::MomentaryPushInButton);
    b->setBezelStyle(ui::RoundedBezelStyle);
    b->setFont(ui::Font::systemFontOfSize(10));
    b->setTitle(title);
    b->setAction(std::move(action));
    const double w = b->cell()->cellSize().width;
    if (w > frame.width()) b->setFrame(ui::Rect(frame.origin.x, frame.origin.y, w, frame.height()));
    return b;
}

void refreshToolTip(ui::View& control, bool enabled, const std::string& text) {
    if (enabled && !control.hasToolTip()) control.setToolTip(text);
    if (!enabled && control.hasToolTip()) control.setToolTip("");
}

}  // namespace adjust::tone
