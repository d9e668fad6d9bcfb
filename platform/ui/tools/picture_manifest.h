// The manifests of the suite's own pictures and the drawing of their recipes.
//
// A manifest (resources/pictures/<bundle>.txt) has one picture a line; a line starting with '#' is a comment:
//   <file name> <width>x<height> <recipe> [<argument>...] [pressed] [disabled]
// The file name is the one the resources are looked up by, with its type: .tiff or .tif (RGBA,
// LZW), .png, or .icns (PNG entries of 16, 32 and 128 pixels; the size must be 128x128).
// Recipes:
//   glyph <name> [<colour>]        arrow-left, arrow-right, arrow-up, arrow-down, plus, minus,
//                                  check, cross, magnifier, hand, rotate-left, rotate-right,
//                                  mirror-horizontal, mirror-vertical, crop-corners
//   swatch <colour>                a framed patch of the colour
//   gradient <colour> <colour> [vertical]   a bar from the first colour to the second
//   label "<text>" [<points>]      a framed label in the toolkit's font
// Colours are #rrggbb, #rrggbbaa or a name (black, white, gray, darkgray, lightgray, red, green,
// blue, yellow, control, controltext, disabled, highlight). `pressed` darkens the picture,
// `disabled` makes it half transparent.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/image.h"

namespace ui::pictures {

struct Picture {
    std::string file;
    int width = 0, height = 0;
    std::string recipe;  // "glyph", "swatch", "gradient", "label"
    std::string glyph;
    Color colour = Color::blackColor();
    Color colour2 = Color::whiteColor();
    bool vertical = false;
    std::string text;
    double points = 11;
    bool pressed = false, disabled = false;
    int line = 0;
};

// The manifest's pictures; nullopt and "<line>: <reason>" in `error` at the first bad line (also
// for a file name given twice).
std::optional<std::vector<Picture>> parseManifest(std::string_view text, std::string* error);

// The picture drawn at w × h pixels (RGBA, 8 bits).
std::shared_ptr<BitmapImageRep> drawPicture(const Picture& picture, int w, int h);

// The bytes of the picture's file, in the form its type names.
std::vector<std::uint8_t> encodePicture(const Picture& picture);

struct WriteResult {
    int written = 0, unchanged = 0;
    std::string error;  // empty on success
};
// Writes every picture into `folder`; a file whose bytes would not change is left alone (its time
// too), so that an unchanged manifest rewrites nothing.
WriteResult writePictures(const std::vector<Picture>& pictures, const std::string& folder);

}  // namespace ui::pictures
