/*
 * Sends a widget's notification through the default center with the given object, and loads a
 * picture by name from the framework's own bundle.
 */
#include "ui/module/views/advanced/adv_support.h"

#include "platform/ns/notification_center.h"
#include "ui/module/core/uim_bundle.h"
#include "ui/module/views/view_support.h"

namespace zez1800::adv {

void post(const char* name, const void* object) { ns::NotificationCenter::defaultCenter().post(name, object); }

std::shared_ptr<ui::Image> picture(const std::string& name) {
    return loadBundlePicture(std::string(uim::frameworkBundleIdentifier()), name);
}

}  // namespace zez1800::adv
