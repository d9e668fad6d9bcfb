#include "platform/ui/cursor.h"

#include "platform/ui/application.h"

namespace ui {

Cursor::Cursor(std::shared_ptr<Image> image, const Point& hotSpot, std::string name)
    : image_(image ? std::move(image) : std::make_shared<Image>()), hotSpot_(hotSpot), name_(std::move(name)) {}

namespace {
std::shared_ptr<Cursor> systemCursor(const char* name, Size size, Point hot) {
    return std::make_shared<Cursor>(std::make_shared<Image>(size), hot, name);
}
}  // namespace

std::shared_ptr<Cursor> Cursor::arrowCursor() {
    static auto c = systemCursor("arrow", {16, 16}, {4, 4});
    return c;
}

std::shared_ptr<Cursor> Cursor::IBeamCursor() {
    static auto c = systemCursor("IBeam", {16, 16}, {8, 8});
    return c;
}

std::shared_ptr<Cursor> Cursor::crosshairCursor() {
    static auto c = systemCursor("crosshair", {16, 16}, {8, 8});
    return c;
}

std::shared_ptr<Cursor> Cursor::pointingHandCursor() {
    static auto c = systemCursor("pointingHand", {16, 16}, {5, 0});
    return c;
}

std::shared_ptr<Cursor> Cursor::currentCursor() { return Application::sharedApplication().currentCursor(); }

void Cursor::set() {
    std::shared_ptr<Cursor> self = weak_from_this().lock();
    if (!self) self = std::make_shared<Cursor>(image_, hotSpot_, name_);  // a cursor not shared-owned: a copy
    Application::sharedApplication().setCurrentCursor(std::move(self));
}

}  // namespace ui
