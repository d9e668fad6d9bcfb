// ZEZ1800_ColorPatternFrameView: the rounded tile of one colour pattern, outlined in blue when it
// is the selected pattern and in black when the others are based on it. A click posts
// "MouseClickOnColorPatternFrameViewPost" with the tile as object, once per click.
#pragma once

#include "platform/ui/view.h"

class ZEZ1800_ColorPatternFrameView : public ui::View {
public:
    explicit ZEZ1800_ColorPatternFrameView(const ui::Rect& frame);  // initWithFrame:

    void setSelected(bool on) { mSelected = on; }
    bool isSelected() const { return mSelected; }
    void setBased(bool on) { mBased = on; }
    bool isBased() const { return mBased; }
    bool ignoresMultiClick() const { return true; }

    void mouseDown(const ui::Event& e) override;
    void drawRect(const ui::Rect& dirtyRect) override;

protected:
    bool mSelected = false;
    bool mBased = false;
};

namespace zez1800 {
// Posts the click on `tile`, then takes the press's drags and release from view's window and
// drops them, so that one click gives exactly one notification.
void postPatternClick(ui::View& view, const ui::View* tile);
}  // namespace zez1800
