// The histogram and final-review dialogs' pieces: their channel pop-ups and the wrappers of the
// histogram graph, the final-review graph and the zoom view, which pass every value on unchanged
// (the user curve's counts clamped to its 15 slots) and never redraw until updateDisplay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/module/models/crop_info.h"
#include "ui/module/views/tone_graphs.h"
#include "ui/module/views/widgets/dialogs/dialog_popup.h"
#include "ui/module/views/widgets/dialogs/graph_widget.h"

// Adds nothing to ChannelPopup but a type of its own. It passes the same 0 as
// ZEZ1800_UI_FinalChannel, so a change to the base reaches both dialogs.
class ZEZ1800_UI_HistoChannel : public zez1800::dialogs::ChannelPopup {
public:
    ZEZ1800_UI_HistoChannel() : ChannelPopup(0) {}
};

class ZEZ1800_UI_FinalChannel : public zez1800::dialogs::ChannelPopup {
public:
    ZEZ1800_UI_FinalChannel() : ChannelPopup(0) {}
};

namespace zez1800::dialogs {

// What both graph wrappers pass on: channel, the four point records, the pixels and the preview flag.
template <class GraphView>
class PointGraphWidget : public GraphWidget<GraphView> {
public:
    // The view is reached through this-> because mView belongs to a base that depends on
    // GraphView; a bare mView would not be found when the template is compiled.
    void setChannel(std::int32_t channel) { this->mView->setChannel(channel); }
    // All four arguments are plain integers, so a swapped pair still compiles. Keep the order m,
    // r, g, b here and in the other point setters.
    void setBlackPoint(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b) {
        this->mView->setBlackPoint(m, r, g, b);
    }
    void setMidPoint(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b) {
        this->mView->setMidPoint(m, r, g, b);
    }
    void setWhitePoint(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b) {
        this->mView->setWhitePoint(m, r, g, b);
    }
    void setGrayPoint(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b) {
        this->mView->setGrayPoint(m, r, g, b);
    }
    void setImgData(std::int32_t w, std::int32_t h, const std::uint8_t* pixels, std::size_t length) {
        this->mView->setImgData(w, h, pixels, length);
    }
    // Despite the name nothing is returned: the flag goes to the graph.
    void getPreviewInfo(bool hasPreview) { this->mView->getPreviewInfo(hasPreview); }
};

}  // namespace zez1800::dialogs

class ZEZ1800_UI_HistogramGraph : public zez1800::dialogs::PointGraphWidget<ZEZ1800_HistogramGraph> {
public:
    void setColorMode(std::int32_t mode) { mView->setColorMode(mode); }
};

class ZEZ1800_UI_FinalReviewGraph : public zez1800::dialogs::PointGraphWidget<ZEZ1800_FinalReviewGraph> {
public:
    void setColor(std::int32_t mode) { mView->setColor(mode); }
    void setBrightness(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b) {
        mView->setBrightness(m, r, g, b);
    }
    void setContrast(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b) { mView->setContrast(m, r, g, b); }
    void setToneSelectTable(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b) {
        mView->setToneSelectTable(m, r, g, b);
    }
    // Points to rows of exactly 15 points, so points[1] begins 15 entries after points[0]. That
    // row length is the bound the counts below are held to.
    void setUserCurvePoint(const TagPoint (*points)[15]) { mView->setUserCurvePoint(points); }
    // Clamped to 0 ... 15, as for the tone-curve graph.
    void setUserCurveCount(const std::int32_t* counts) {
        // The temporary CurveCounts lives until the end of this statement, so the pointer from
        // get() is good only during the call. When its valid flag is false, the graph receives
        // nullptr instead of the array.
        mView->setUserCurveCount(zez1800::dialogs::CurveCounts(counts).get());
    }
    void setMonitorGamma(float gamma) { mView->setMonitorGamma(gamma); }
};

// Private inheritance hides the general names such as getGraphView and addView; callers use the
// zoom names, and updateDisplay is made public again by the using line.
class ZEZ1800_UI_FinalReviewZoomView : private zez1800::dialogs::GraphWidget<ZEZ1800_FRZoomView> {
public:
    const std::shared_ptr<ZEZ1800_FRZoomView>& getZoomView() const { return mView; }
    void setZoomViewRect(double x, double y, double width, double height) { setGraphViewRect(x, y, width, height); }
    using GraphWidget::updateDisplay;

    void setHidden(bool hidden) { mView->setHidden(hidden); }
    void setRGB(double r, double g, double b) { mView->setRGB(r, g, b); }
    void setGray(double gray) { mView->setGray(gray); }
    // Only the shared pointer is handed on, no bytes are copied here, and the const element type
    // keeps the view from writing to the patch through it.
    void getZoomViewData(std::shared_ptr<const std::vector<std::uint8_t>> patch) {
        mView->getZoomViewData(std::move(patch));
    }
    // The number is not reduced to one full turn: 5 arrives as 5, not as 1.
    void setRotation(std::int32_t quarterTurns) { mView->setRotation(quarterTurns); }
    void setMirror(bool on) { mView->setMirror(on); }
};
