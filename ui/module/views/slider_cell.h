// ZEZ1800_SliderCell: a slider cell without a visible track, whose knob is a picture, and that
// announces the end of mouse tracking ("SliderCellStopTrackingPost", object: the cell) so that an
// observer can act once when the user lets go.
#pragma once

#include <memory>

#include "platform/ui/image.h"
#include "platform/ui/slider.h"

class ZEZ1800_SliderCell : public ui::SliderCell {
public:
    ZEZ1800_SliderCell() = default;

    void setKnobImage(std::shared_ptr<ui::Image> image) { _knobImage = std::move(image); }
    const std::shared_ptr<ui::Image>& knobImage() const { return _knobImage; }

    // The bar is the window background, so that only the knob picture shows.
    void drawBarInside(const ui::Rect& rect, bool flipped) override;
    // The picture's lower-left corner 5 points left of the knob rectangle's bottom-left corner.
    void drawKnob(const ui::Rect& knobRect) override;
    // Posts and does nothing else.
    void stopTracking(const ui::Point& last, const ui::Point& stop, ui::View* controlView, bool mouseIsUp) override;

private:
    std::shared_ptr<ui::Image> _knobImage;
};
