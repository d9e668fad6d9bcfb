/*
 * Draws three stock icons with bezier paths and picks one of them, or a bundle's own picture, for
 * a file type or a path. A painter runs once per side length through drawIcon(), and the bitmaps
 * stay in function statics for the life of the process. imageOf() wraps them in a fresh Image for
 * each request, so callers share the bitmaps but not the image. When nothing fits, the lookups
 * answer an empty image, not a null pointer.
 */
#include "platform/ui/icon_provider.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/ui/bezier_path.h"
#include "platform/ui/bitmap_drawing.h"
#include "platform/ui/image_file.h"

namespace ui {

namespace {

constexpr char kBundleIconFileKey[] = "CFBundleIconFile";
// Largest first: an Image without a size takes that of the first representation added and draws
// with that one, so another order would change both.
constexpr int kIconSides[] = {128, 32, 16};

using Reps = std::vector<std::shared_ptr<BitmapImageRep>>;
using Painter = void (*)(const Rect&);

// The caution sign: a yellow triangle with a black exclamation mark.
void paintCaution(const Rect& b) {
    // Shapes are placed as fractions of the side, measured from the point 0, 0, so b has to be a
    // square at the origin.
    const double s = b.width();
    BezierPath triangle;
    triangle.moveToPoint(Point{s * 0.5, s * 0.94});
    triangle.lineToPoint(Point{s * 0.97, s * 0.08});
    triangle.lineToPoint(Point{s * 0.03, s * 0.08});
    triangle.closePath();
    triangle.setLineJoinStyle(RoundLineJoinStyle);
    // Four percent of 16 pixels is 0.64, raised here to 1 so that the outline does not fade; at
    // 128 it is 5.12.
    triangle.setLineWidth(std::max(1.0, s * 0.04));
    Color::colorWithCalibratedRed(1.0, 0.82, 0.1, 1).set();
    triangle.fill();
    Color::colorWithCalibratedRed(0.55, 0.4, 0.0, 1).setStroke();
    triangle.stroke();
    Color::blackColor().set();
    BezierPath::bezierPathWithRoundedRect(Rect(s * 0.45, s * 0.36, s * 0.1, s * 0.4), s * 0.05, s * 0.05).fill();
    BezierPath::bezierPathWithOvalInRect(Rect(s * 0.44, s * 0.15, s * 0.12, s * 0.12)).fill();
}

// The note sign: a blue disc with a white "i".
void paintNote(const Rect& b) {
    const double s = b.width();
    Color::colorWithCalibratedRed(0.2, 0.45, 0.85, 1).set();
    BezierPath::bezierPathWithOvalInRect(InsetRect(b, s * 0.04, s * 0.04)).fill();
    Color::whiteColor().set();
    BezierPath::bezierPathWithRoundedRect(Rect(s * 0.44, s * 0.2, s * 0.12, s * 0.4), s * 0.04, s * 0.04).fill();
    BezierPath::bezierPathWithOvalInRect(Rect(s * 0.43, s * 0.66, s * 0.14, s * 0.14)).fill();
}

// The generic application: a grey rounded tile bearing a blue diamond.
void paintApplication(const Rect& b) {
    const double s = b.width();
    Color::colorWithCalibratedWhite(0.82, 1).set();
    // The inset leaves room for the outer half of the outline: at 128 pixels, 7.68 against 1.92.
    BezierPath tile = BezierPath::bezierPathWithRoundedRect(InsetRect(b, s * 0.06, s * 0.06), s * 0.16, s * 0.16);
    tile.fill();
    Color::colorWithCalibratedWhite(0.45, 1).setStroke();
    tile.setLineWidth(std::max(1.0, s * 0.03));
    tile.stroke();
    BezierPath diamond;
    diamond.moveToPoint(Point{s * 0.5, s * 0.8});
    diamond.lineToPoint(Point{s * 0.8, s * 0.5});
    diamond.lineToPoint(Point{s * 0.5, s * 0.2});
    diamond.lineToPoint(Point{s * 0.2, s * 0.5});
    diamond.closePath();
    Color::colorWithCalibratedRed(0.25, 0.4, 0.8, 1).set();
    diamond.fill();
}

Reps drawIcon(Painter paint) {
    Reps reps;
    for (int side : kIconSides) {
        // A side that cannot be drawn is left out, so the list may be shorter or empty, and the
        // statics below keep it that way.
        if (auto rep = drawBitmap(side, side, paint)) reps.push_back(std::move(rep));
    }
    return reps;
}

// Drawn on first use; the statics' initialisation is thread-safe.
const Reps& cautionReps() {
    static const Reps reps = drawIcon(paintCaution);
    return reps;
}
const Reps& noteReps() {
    static const Reps reps = drawIcon(paintNote);
    return reps;
}
const Reps& applicationReps() {
    static const Reps reps = drawIcon(paintApplication);
    return reps;
}

// Changing the samples or size of a shared bitmap would show in all icons made from it.
std::shared_ptr<Image> imageOf(const Reps& reps) {
    auto image = std::make_shared<Image>();
    for (const auto& rep : reps) image->addRepresentation(rep);
    return image;
}

bool endsWithIcns(const std::string& name) {
    if (name.size() < 5) return false;
    std::string tail = name.substr(name.size() - 5);
    // The unsigned char parameter matters: tolower() is undefined for the negative values a plain
    // char may hold.
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".icns";
}

}  // namespace

std::shared_ptr<Image> iconForFileType(std::string_view type) {
    if (type.size() == 6 && type.front() == '\'' && type.back() == '\'') type = type.substr(1, 4);
    if (type == "caut") return imageOf(cautionReps());
    if (type == "note") return imageOf(noteReps());
    return std::make_shared<Image>();
}

std::shared_ptr<Image> genericApplicationIcon() { return imageOf(applicationReps()); }

std::shared_ptr<Image> iconForFile(const std::string& path) {
    std::error_code ec;
    // With ec passed, a missing or unreadable path answers false instead of throwing.
    if (std::filesystem::is_directory(path, ec)) {
        if (auto bundle = cf::Bundle::open(path)) {
            const std::string name = bundle->infoDictionary().get(kBundleIconFileKey).stringValue();
            if (!name.empty()) {
                const auto file =
                    endsWithIcns(name) ? bundle->resourcePath(name, "") : bundle->resourcePath(name, "icns");
                if (file) {
                    auto image = Image::initWithContentsOfFile(*file, true);
                    // A picture that cannot be read falls through to the generic icon.
                    if (image->isValid()) return image;
                }
            }
            return genericApplicationIcon();
        }
        return std::make_shared<Image>();
    }
    if (std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0)
        return genericApplicationIcon();
    return std::make_shared<Image>();
}

}  // namespace ui
