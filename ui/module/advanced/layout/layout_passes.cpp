// The layout passes of the input, output and colour boxes: the visible rows stacked from the box's
// bottom upward, a hidden row taking no space.
#include "platform/ui/box.h"
#include "platform/ui/tab_view.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/advanced/layout/layout_tables.h"
#include "ui/module/views/advanced/adv_buttons.h"
#include "ui/module/views/widgets/base_widgets.h"

using namespace uim::adv::layout;

namespace {

// Puts the row at y when it is visible; the height it took.
double stack(ui::View& row, double y) {
    if (row.isHidden()) return 0;
    const ui::Rect f = row.frame();
    row.setFrame(ui::Rect(f.minX(), y, f.width(), f.height()));
    return f.height();
}

// The box's height becomes y plus its margins above and below; its title sits on top of it.
void closeBox(ZEZ1800_UI_Box& box, double y) {
    const ui::Rect frame = box.getBoxRect();
    const double m = box.getBox()->contentViewMargins().height;
    box.setBoxRect(frame.minX(), frame.minY(), frame.width(), y + 2 * m);
    const ui::Rect title = box.getTitleTxtRect();
    box.setTitleTxtRect(title.minX(), frame.minY() + y + 2 * m, title.width(), title.height());
}

}  // namespace

double ZEZ1800_ExtendMode::tabContentWidth() const {
    return mMainTab ? mMainTab->getTabView()->contentRect().width() : 0;
}

double ZEZ1800_ExtendMode::tabContentHeight() const {
    return mMainTab ? mMainTab->getTabView()->contentRect().height() : 0;
}

// Width and height, colour mode, orientation, the paper and film pair (one place), image source.
void ZEZ1800_ExtendMode::setFrameInInputSettings() {
    if (!mInputSetBox) return;
    double y = 0;
    y += stack(*mInputWHView, y);
    y += stack(*mColorModeView, y);
    y += stack(*mOrientationView, y);
    if (!mPaperSizeView->isHidden() || !mFilmSizeView->isHidden()) {
        for (ui::View* row : {mPaperSizeView.get(), mFilmSizeView.get()}) {
            const ui::Rect f = row->frame();
            row->setFrame(ui::Rect(f.minX(), y, f.width(), f.height()));
        }
        y += mFilmSizeView->frame().height();
    }
    y += stack(*mImageSourceView, y);
    closeBox(*mInputSetBox, y);
}

// Data size, width and height, output size, resolution.
void ZEZ1800_ExtendMode::setFrameInOutputSettings() {
    if (!mOutputSetBox) return;
    double y = 0;
    y += stack(*mDataSizeView, y);
    y += stack(*mOutputWHView, y);
    y += stack(*mOutputSizeView, y);
    y += stack(*mResolutionView, y);
    closeBox(*mOutputSetBox, y);
}

// The visible buttons take the next free place in their order; hidden ones keep their frame.
void ZEZ1800_ExtendMode::setFrameInColorSettings() {
    if (!mToneCurveSetBox) return;
    std::size_t next = 0;
    const auto place = [&next](ui::View& button) {
        if (button.isHidden() || next >= kColourPlaces.size()) return;
        const ui::Point at = kColourPlaces[next++];
        button.setFrame(ui::Rect(at.x, at.y, kColourButtonWidth, kColourButtonHeight));
    };
    for (const auto* button : {&mColorBalanceBtn, &mContrastBtn, &mHistogramBtn, &mToneCurveBtn, &mFinalReviewBtn})
        place(*(*button)->getIconCGBT());
    place(*mThresholdBtn->getIconBT());
}
