// What the advanced tab's widgets share: posting a fixed name, the 13-point title font, and the
// framework's pictures by name.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/font.h"
#include "platform/ui/image.h"

namespace ui {
class View;
}

namespace zez1800::adv {

// Posts name with object, no userInfo.
void post(const char* name, const void* object);
inline ui::Font titleFont() { return ui::Font::systemFontOfSize(13); }
// The picture of the framework's bundle; nullptr when it has none of that name.
std::shared_ptr<ui::Image> picture(const std::string& name);

}  // namespace zez1800::adv
