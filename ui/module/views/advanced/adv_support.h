// What the advanced tab's widgets share: posting a fixed name, the 13-point title font, and the
// framework's pictures by name (those of every composite widget).
#pragma once

#include "platform/ui/font.h"
#include "ui/module/views/widgets/widget_support.h"

namespace zez1800::adv {

// Posts name with object, no userInfo.
using zez1800::widgets::post;
inline ui::Font titleFont() { return ui::Font::systemFontOfSize(13); }
// The picture of the framework's bundle; nullptr when it has none of that name.
using zez1800::widgets::picture;

}  // namespace zez1800::adv
