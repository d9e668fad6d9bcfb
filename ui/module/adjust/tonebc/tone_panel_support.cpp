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

ButtonRow defaultsAndClose(const std::string& defaultsTitle, ui::Action defaults, const std::string& closeTitle,
                           ui::Action close) {
    return {pushButton(ui::Rect(8, 4, 98, 28), defaultsTitle, std::move(defaults)),
            pushButton(ui::Rect(114, 4, 98, 28), closeTitle, std::move(close))};
}

PanelWindow panelWindow(const ui::Size& contentSize, bool zoomable) {
    const unsigned mask = zoomable ? (ui::TitledWindowMask | ui::ClosableWindowMask | ui::ResizableWindowMask |
                                      ui::UtilityWindowMask)
                                   : (ui::TitledWindowMask | ui::ClosableWindowMask | ui::UtilityWindowMask);
    const ui::Rect content(0, 0, contentSize.width, contentSize.height);
    auto panel = std::make_shared<ZEZ1800_ImageDataProcessPanel>(content, mask, ui::BackingStoreBuffered, false);
    panel->setEnabled(true);
    panel->setAcceptsMouseMovedEvents(true);
    panel->setFloatingPanel(true);
    panel->setShowsResizeIndicator(false);
    panel->setReleasedWhenClosed(false);
    if (!zoomable) {
        for (ui::WindowButton b : {ui::WindowZoomButton, ui::WindowMiniaturizeButton}) {
            if (ui::View* v = panel->standardWindowButton(b)) v->setFrame(ui::Rect());
        }
    }
    auto view = std::make_shared<DlgBackViewC1400>(content);
    panel->setContentView(view);
    return {panel, view};
}

void TextLookup::adopt(const void* sender) { mLSobj.emplace(uim::askModuleBundleIdentifier(sender).value_or("")); }

std::string TextLookup::operator()(const char* key, const char* table) const {
    return mLSobj ? mLSobj->ls_localizedStringForKey(key, table).value_or("") : std::string();
}

void refreshToolTip(ui::View& control, bool enabled, const std::string& text) {
    if (enabled && !control.hasToolTip()) control.setToolTip(text);
    if (!enabled && control.hasToolTip()) control.setToolTip("");
}

}  // namespace adjust::tone
