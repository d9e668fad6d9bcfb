// The icons the desktop would hand out: the alert icons of the file types 'caut' and 'note', the
// generic application icon, and the icon of a file (a bundle's "CFBundleIconFile" picture, an
// executable's generic application icon). The system's own pictures are not ours to ship, so the
// provider draws them, once per process, with the toolkit's drawing.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/image.h"

namespace ui {

// "caut" or "note" (also quoted, "'caut'", as the type-code form is spelled); an empty image for
// any other type. Each call gives a new image (its size may be set) sharing the drawn pictures:
// 128, 32 and 16 pixels, sized 128 × 128 points.
std::shared_ptr<Image> iconForFileType(std::string_view type);
std::shared_ptr<Image> genericApplicationIcon();
// A bundle folder: the picture its Info.plist names by "CFBundleIconFile" (".icns" added unless the
// name ends in it, in any case), else the generic application icon. An executable file: the
// generic application icon. Anything else, or nothing at `path`: an empty image.
std::shared_ptr<Image> iconForFile(const std::string& path);

}  // namespace ui
