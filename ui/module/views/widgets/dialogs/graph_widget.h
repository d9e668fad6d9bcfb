// What the graph widgets of the adjustment dialogs share: they own one graph view, made without a
// frame, hand it out for placing and as the object of its notifications, and ask it to redraw only
// when told to (setters never redraw).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/geometry.h"
#include "platform/ui/view.h"

namespace zez1800::dialogs {

template <class GraphView>
class GraphWidget {
public:
    GraphWidget() : mView(std::make_shared<GraphView>()) {}
    virtual ~GraphWidget() = default;
    GraphWidget(const GraphWidget&) = delete;
    GraphWidget& operator=(const GraphWidget&) = delete;

    const std::shared_ptr<GraphView>& getGraphView() const { return mView; }
    ui::View* superview() const { return mView->superview(); }
    void addView(std::shared_ptr<ui::View> view) { mView->addSubview(std::move(view)); }
    void setGraphViewRect(double x, double y, double width, double height) {
        mView->setFrame(ui::Rect(x, y, width, height));
    }
    // The whole view.
    void updateDisplay() { mView->setNeedsDisplay(true); }

protected:
    std::shared_ptr<GraphView> mView;
};

// The four point counts of a user curve as the graphs may index their 15-slot arrays with them:
// counts read from settings files are clamped to 0 ... 15. Null gives nullptr.
struct CurveCounts {
    std::int32_t counts[4] = {};
    explicit CurveCounts(const std::int32_t* in);
    const std::int32_t* get() const { return valid ? counts : nullptr; }
    bool valid = false;
};

}  // namespace zez1800::dialogs
