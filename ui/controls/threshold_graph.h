// The threshold dialog's graph: the gray-level histogram of the preview, a grid, the threshold as
// a red marker and the side that turns black shaded.
//
// The three fields are read and written directly by the user interface's subclass, so their names,
// types and order stay as they are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ui/view.h"

namespace qlcommon {

// Adds one to counts[b] for every byte b of data[0, length). Counts in sub-histograms, so that
// runs of equal bytes do not wait on one another; counts wrap only past 2^32 per level.
void countGrayLevels(const std::uint8_t* data, std::size_t length, std::uint32_t counts[256]);

}  // namespace qlcommon

class ThresholdGraphC1400 : public ui::View {
public:
    explicit ThresholdGraphC1400(const ui::Rect& frame = ui::Rect()) : ui::View(frame) {}

    // Recounts the histogram from an 8-bit gray image: rows of bytesPerRow pixels one after the
    // other in data, which holds length bytes. Only the whole rows that the buffer holds are
    // counted; non-positive sizes or no data leave every count 0. Does not redraw.
    void setImgData(std::int32_t rows, std::int32_t bytesPerRow, const std::uint8_t* data, std::size_t length);
    void setThreshold(std::int32_t threshold) { mThreshold = threshold; }
    // Despite its name, whether there is a preview to show.
    void getPreviewInfo(bool hasPreview) { mHasPreview = hasPreview; }

    bool acceptsFirstResponder() override { return false; }
    bool acceptsFirstMouse(const ui::Event*) override { return true; }
    // "CONTROL_YES", then "DLG_MOUSE_DOWN".
    void mouseDown(const ui::Event& e) override;
    // The bars, scaled so that a level holding 2 % of the pixels reaches the top of r.
    virtual void drawHistogram(const ui::Rect& r);
    void drawRect(const ui::Rect& dirtyRect) override;

    std::int32_t threshold() const { return mThreshold; }
    const std::int32_t* histogram() const { return grayHistogram; }

protected:
    std::int32_t mThreshold = 0;
    std::int32_t grayHistogram[256] = {};
    bool mHasPreview = false;
};
