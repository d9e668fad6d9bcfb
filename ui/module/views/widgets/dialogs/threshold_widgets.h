// The threshold dialog's pieces: the graph of the preview's levels with the threshold marked, its
// widget, the level input (a field of three digits, a stepper and a slider 0 ... 255 kept in step)
// and the labels at the ends of the graph.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ui/controls/no_focus_controls.h"
#include "ui/controls/threshold_graph.h"
#include "ui/module/views/ui_textf_step.h"
#include "ui/module/views/widgets/dialogs/graph_widget.h"

namespace zez1800::dialogs {

// Adds one to counts[p[3k]] for each of the n pixels of three bytes at p; the second and third
// bytes are never read. Sub-histograms, so that runs of one level do not wait on one counter.
void countFirstBytes(const std::uint8_t* p, std::size_t n, std::uint64_t counts[256]);

}  // namespace zez1800::dialogs

// The graph over pixels of three bytes (red, green, blue), of which the first gives the level; the
// drawing (background, bars, grid, marker kept within levels 3 ... 253, shading, frame, no
// antialiasing from 10.3 on) is the base's.
class ZEZ1800_ThresholdGraph : public ThresholdGraphC1400 {
public:
    explicit ZEZ1800_ThresholdGraph(const ui::Rect& frame = ui::Rect()) : ThresholdGraphC1400(frame) {}

    // The buffer holds length bytes: only the whole pixels of w × h that it holds are counted;
    // non-positive sizes or no pixels leave every count 0. Does not redraw.
    void setImgData(std::int32_t w, std::int32_t h, const std::uint8_t* pixels, std::size_t length);
};

class ZEZ1800_UI_ThresholdGraph : public zez1800::dialogs::GraphWidget<ZEZ1800_ThresholdGraph> {
public:
    void setThreshold(std::int32_t threshold) { mView->setThreshold(threshold); }
    void getPreviewInfo(bool hasPreview) { mView->getPreviewInfo(hasPreview); }
    void setImgData(std::int32_t w, std::int32_t h, const std::uint8_t* pixels, std::size_t length) {
        mView->setImgData(w, h, pixels, length);
    }
};

// 0 ... 255, at most three digits, the title anchored to the top.
class ZEZ1800_UI_ThresholdInput : public zez1800::StepSliderInput {
public:
    ZEZ1800_UI_ThresholdInput();
};

// A plain label anchored to the top, without text until given one.
class ZEZ1800_UI_ThresholdText {
public:
    ZEZ1800_UI_ThresholdText();
    explicit ZEZ1800_UI_ThresholdText(unsigned anchor);

    const std::shared_ptr<NoFocusTextFieldC1400>& getTitleTxt() const { return mTitleTxt; }
    void setTitleTxtTitle(const std::string& title) { mTitleTxt->setStringValue(title); }
    void setTitleTxtRect(double x, double y, double width, double height);
    void setHidden(bool hidden) { mTitleTxt->setHidden(hidden); }
    bool isHidden() const { return mTitleTxt->isHidden(); }

protected:
    std::shared_ptr<NoFocusTextFieldC1400> mTitleTxt;
};
