/*
 * Builds the shared parts of the adjustment panels: pictures, foot buttons, the floating window
 * and the text lookup. The builders are free functions that keep no state and hand back shared
 * pointers, so the panel decides how long each part lives. TextLookup is the exception: it has to
 * adopt a bundle before it can find a text.
 */
#include "ui/module/adjust/protocol/panel_controls.h"

#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "ui/module/views/ui_textf_step.h"

namespace adjust {

std::shared_ptr<ui::Image> panelImage(const std::string& name) {
    auto path = zez1800::StepSliderInput::getFileName(name);
    return path ? ui::Image::initWithContentsOfFile(*path) : nullptr;
}

std::shared_ptr<DlgImageViewC1400> panelPicture(const std::string& name, const ui::Rect& frame) {
    auto v = std::make_shared<DlgImageViewC1400>(frame);
    v->setImageScaling(ui::ImageScaleNone);
    if (auto path = zez1800::StepSliderInput::getFileName(name)) v->setImage(ui::Image::initWithContentsOfFile(*path));
    return v;
}

std::shared_ptr<NoFocusButtonC1400> panelButton(double x, const std::string& title, ui::Action action, double y) {
    auto b = std::make_shared<NoFocusButtonC1400>(ui::Rect(x, y, 98, 28));
    b->cell()->setControlSize(ui::SmallControlSize);
    b->setButtonType(ui::MomentaryPushInButton);
    b->setBezelStyle(ui::RoundedBezelStyle);
    b->setFont(ui::Font::systemFontOfSize(10));
    b->setTitle(title);
    b->setAction(std::move(action));
    // Measured only now because the cell's width depends on the font and title set above. A width
    // of 120 gives a 120 x 28 button, one of 80 leaves it at 98.
    const double w = b->cell()->cellSize().width;
    if (w > 98) b->setFrame(ui::Rect(x, y, w, 28));
    return b;
}

ButtonRow defaultsAndClose(const std::string& defaultsTitle, ui::Action defaults, const std::string& closeTitle,
                           ui::Action close) {
    // Close starts at 114: the left margin of 8, a button of 98 and a gap of 8.
    return {panelButton(8, defaultsTitle, std::move(defaults)), panelButton(114, closeTitle, std::move(close))};
}

void refreshToolTip(ui::Control& control, const std::string& text) {
    refreshToolTip(control, control.isEnabled(), text);
}

void refreshToolTip(ui::View& control, bool enabled, const std::string& text) {
    // A tool tip already present is kept, so a changed text shows only after the old one has been
    // cleared.
    if (enabled && !control.hasToolTip()) control.setToolTip(text);
    if (!enabled && control.hasToolTip()) control.setToolTip("");
}

PanelWindow panelWindow(const ui::Size& contentSize, bool zoomable) {
    const unsigned mask =
        zoomable ? (ui::TitledWindowMask | ui::ClosableWindowMask | ui::ResizableWindowMask | ui::UtilityWindowMask)
                 : (ui::TitledWindowMask | ui::ClosableWindowMask | ui::UtilityWindowMask);
    const ui::Rect content(0, 0, contentSize.width, contentSize.height);
    auto panel = std::make_shared<ZEZ1800_ImageDataProcessPanel>(content, mask, ui::BackingStoreBuffered, false);
    panel->setEnabled(true);
    panel->setAcceptsMouseMovedEvents(true);
    panel->setFloatingPanel(true);
    panel->setShowsResizeIndicator(false);
    // The shared pointer owns the window, so closing it must not release it as well.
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

// A repeated call replaces the earlier lookup.
void TextLookup::adopt(const void* sender) { mLSobj.emplace(uim::askModuleBundleIdentifier(sender).value_or("")); }

std::string TextLookup::operator()(const char* key, const char* table) const {
    // Before the first adopt there is no lookup object, and every key gives an empty text.
    return mLSobj ? mLSobj->ls_localizedStringForKey(key, table).value_or("") : std::string();
}

}  // namespace adjust
