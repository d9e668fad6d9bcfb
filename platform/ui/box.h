// Boxes: a titled, framed group with a content view, or a separator line.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/font.h"
#include "platform/ui/view.h"

namespace ui {

// BoxPrimary is the type that gets a filled background, and BoxSeparator replaces frame, title and
// content with a line.
enum BoxType { BoxPrimary = 0, BoxSecondary = 1, BoxSeparator = 2, BoxOldStyle = 3, BoxCustom = 4 };
// LineBorder draws a darker frame with square corners; the bezel and groove borders share a
// lighter one with rounded corners.
enum BorderType { NoBorder = 0, LineBorder = 1, BezelBorder = 2, GrooveBorder = 3 };
enum TitlePosition {
    NoTitle = 0,
    AboveTop = 1,
    AtTop = 2,
    BelowTop = 3,
    AboveBottom = 4,
    AtBottom = 5,
    BelowBottom = 6
};

class Box : public View {
public:
    static constexpr double kSeparatorThickness = 5;

    explicit Box(const Rect& frame = Rect());

    BoxType boxType() const { return type_; }
    void setBoxType(BoxType type);
    BorderType borderType() const { return border_; }
    void setBorderType(BorderType type);
    TitlePosition titlePosition() const { return titlePosition_; }
    void setTitlePosition(TitlePosition p);
    std::string title() const override { return title_; }
    void setTitle(const std::string& title);
    const Font& titleFont() const { return titleFont_; }
    void setTitleFont(const Font& f);
    Size contentViewMargins() const { return margins_; }
    void setContentViewMargins(const Size& margins);

    View* contentView() const { return content_.get(); }
    void setContentView(std::shared_ptr<View> view);
    // The frame inside the border and below the title; the content view fills it less the margins.
    Rect borderRect() const;
    // Empty for a separator, for NoTitle and for an empty title.
    Rect titleRect() const;

    // Also lays out the content view again, so it follows the box's size.
    void setFrameSize(const Size& size) override;
    void drawRect(const Rect& dirtyRect) override;

private:
    // Does nothing for a separator or without a content view.
    void layoutContent();

    BoxType type_ = BoxPrimary;
    BorderType border_ = BezelBorder;
    TitlePosition titlePosition_ = AtTop;
    std::string title_ = "Title";
    Font titleFont_ = Font::systemFontOfSize(11);
    // Width applies at the left and right, height at the top and bottom, on top of the 1-point
    // border.
    Size margins_{5, 5};
    // Shared with whoever supplied the view; null after setContentView(nullptr).
    std::shared_ptr<View> content_;
};

}  // namespace ui
