// Mouse cursors: the system's four and cursors made from a picture and a hot spot. The hot spot
// counts from the picture's top-left corner, y down, as the pictures' pixel rows run.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

namespace ui {

class Cursor : public std::enable_shared_from_this<Cursor> {
public:
    Cursor(std::shared_ptr<Image> image, const Point& hotSpot, std::string name = {});

    // The system cursors: 16 × 16 pictures drawn here (black with a white rim on a clear ground).
    static std::shared_ptr<Cursor> arrowCursor();
    static std::shared_ptr<Cursor> IBeamCursor();
    static std::shared_ptr<Cursor> crosshairCursor();
    static std::shared_ptr<Cursor> pointingHandCursor();
    // The cursor shown now (the arrow at start).
    static std::shared_ptr<Cursor> currentCursor();

    // Takes effect at once (the backend shows it).
    void set();
    const std::shared_ptr<Image>& image() const { return image_; }
    Point hotSpot() const { return hotSpot_; }
    const std::string& name() const { return name_; }  // the system cursors' names, or what a maker gave

private:
    std::shared_ptr<Image> image_;
    Point hotSpot_;
    std::string name_;
};

}  // namespace ui
