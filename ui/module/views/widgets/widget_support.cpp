/*
 * Gives the composite widgets their shared steps for building labels, finding pictures, posting
 * actions and detaching controls. plainLabel makes the field and hands it to makePlainLabel for
 * its looks; picture looks in the bundle that frameworkIdentifier names. Both post overloads go to
 * the one default notification center.
 */
#include "ui/module/views/widgets/widget_support.h"

#include "platform/ns/notification_center.h"
#include "platform/ui/color.h"
#include "ui/module/base/uim_bundle.h"
#include "ui/module/views/view_support.h"

namespace zez1800::widgets {

void makePlainLabel(ui::TextField& field, const std::optional<ui::Font>& font) {
    field.setDrawsBackground(false);
    field.setBezeled(false);
    field.setBordered(false);
    field.setEditable(false);
    field.setStringValue("");
    if (font) field.setFont(*font);
}

std::shared_ptr<NoFocusTextFieldC1400> plainLabel(const std::optional<ui::Font>& font) {
    auto label = std::make_shared<NoFocusTextFieldC1400>();
    makePlainLabel(*label, font);
    return label;
}

std::string frameworkIdentifier() { return std::string(uim::frameworkBundleIdentifier()); }

std::shared_ptr<ui::Image> picture(const std::string& name) {
    return zez1800::loadBundlePicture(frameworkIdentifier(), name);
}

void post(const char* name, const void* object) { ns::NotificationCenter::defaultCenter().post(name, object); }

void post(const std::optional<std::string>& name, const void* object) {
    // An absent name means no post at all, so a widget whose action was never named stays silent.
    if (name) ns::NotificationCenter::defaultCenter().post(*name, object);
}

void setCaptionColor(ui::TextField& field, bool enabled) {
    field.setTextColor(enabled ? ui::Color::controlTextColor() : ui::Color::disabledControlTextColor());
}

void release(ui::Control& control) {
    control.setTarget(nullptr);
    control.setAction({});
}

}  // namespace zez1800::widgets
