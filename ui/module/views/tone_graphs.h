// The tone graphs of the adjustment dialogs: the editable tone-curve graph, the brightness/contrast
// and histogram graphs, the frame drawn around a graph, the final-review graph, the pixel zoom view
// and the table view with the exterior focus ring. Values are on the 0..255 scale, channels 0
// master, 1 red, 2 green, 3 blue. Everything runs on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/table_view.h"
#include "platform/ui/view.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/final_tone_curve.h"

namespace zez1800 {

// A curve table as 255 separate 1-point segments over r; entries of 255 are drawn as 254, so the
// curve never touches the top edge.
void drawToneCurveTable(const std::uint8_t table[256], const ui::Rect& r);

// The four 256-bin counts of 3-byte pixels: byte 0 into red and gray, byte 1 green, byte 2 blue.
// Only the whole pixels of w × h that the buffer's length holds are counted.
struct RgbHistograms {
    std::int32_t gray[256] = {};
    std::int32_t red[256] = {};
    std::int32_t green[256] = {};
    std::int32_t blue[256] = {};
    // The length wins over w × h: with 7 bytes and a claimed 1000 × 1000, two pixels are counted
    // and the seventh byte is left out.
    void count(std::int32_t w, std::int32_t h, const std::uint8_t* pixels, std::size_t length);
};

// The histogram bars as one path over r, scaled so that a value holding 1/50 of the pixels
// reaches the top.
void drawHistogramBars(const std::int32_t counts[256], const ui::Rect& r);

}  // namespace zez1800

// Keeps two sets of points: the custom ones, which the mouse edits, and the displayed ones, from
// which the curves are drawn. An edit changes the first set and posts a notification; the host
// answers with setToneSelectTable, which rebuilds the second. A host that doesn't answer leaves
// the old curve on screen.
class ZEZ1800_ToneCurveGraph : public ui::View {
public:
    explicit ZEZ1800_ToneCurveGraph(const ui::Rect& frame = ui::Rect());  // init, then the frame
    ~ZEZ1800_ToneCurveGraph() override;

    void setFrame(const ui::Rect& frame) override;
    // Just stores the number. What setToneSelectTable builds depends on the shown channel, so set
    // the channel first and rebuild afterwards.
    void setChannel(std::int32_t channel) { mChannel = channel; }
    void setSelectPopupFIVE(bool on) { mSelectPopupFIVE = on; }
    // Rebuilds the displayed points and tables. Selection 5 shows the custom points and 0 to 4 are
    // presets; another number keeps what is shown. With the master shown, the three colours become
    // the identity, and with a colour shown, the master does. A preset chosen for the shown
    // channel replaces its custom points, so they must be saved beforehand if still wanted.
    void setToneSelectTable(std::int32_t master, std::int32_t red, std::int32_t green, std::int32_t blue);
    // Takes four rows of 15, one per channel. Points, squares and counts describe the same slots,
    // so replace them together and then call setToneSelectTable.
    void setUserCurvePoint(const TagPoint (*points)[15]);
    void setSquarePoint(const TagPoint (*points)[15]);
    // Four counts, one per channel. They may come from stored crop data, so values such as -7 or
    // 1000 must be expected; the displayed count stays within 0..15.
    void setUserCurveCount(const std::int32_t* counts);
    // Gives out the view's own array, not a copy: writes through it change the points being
    // edited, and the pointer dies with the view.
    TagPoint (*getUserCurvePoint())[15] { return sUserSetPoint; }
    TagPoint (*getSquarePoint())[15] { return mSquarePoint; }
    std::int32_t* getUserCurvePointCount() { return iCustomPointCount; }
    bool isEnterdInGraph() const { return mEnterGraphFlg; }
    bool acceptsFirstMouse(const ui::Event*) override { return true; }

    void setCustomCurve(const ui::Rect& r);
    // Draws the grid, the curves and a marker per point of the shown channel. Channel 0 shows the
    // master curve alone; a colour channel shows the three colour curves. A channel outside 0..3
    // leaves just the grid.
    void drawRect(const ui::Rect& dirtyRect) override;
    // Points are matched by input alone: with a point at 100, a click at 102 moves it to the
    // clicked height, while a click 4 away adds a point. With control held, an inner point is
    // deleted instead. At 15 points nothing is added, though the click is still announced.
    void mouseDown(const ui::Event& e) override;
    // Dragging onto another point's input, or out of the graph, takes the dragged point away;
    // moving on or coming back adds it again in the last slot. A curve of two points is never
    // reduced further.
    void mouseDragged(const ui::Event& e) override;
    // Posts CustumCurveSet, even after a press that posted nothing.
    void mouseUp(const ui::Event& e) override;
    void mouseEntered(const ui::Event& e) override;
    void mouseExited(const ui::Event& e) override;

    // What is displayed now (for the host and tests).
    const TagPoint* displayedPoints(int channel) const { return userCurvePoint[channel]; }
    std::int16_t displayedCount(int channel) const { return userCurvePointCount[channel]; }
    // The table lies inside the view, and toneParameters().curve points at the same memory, so
    // neither may be used after the view is gone.
    const std::uint8_t* curveTable(int channel) const;
    const FinalToneParam& toneParameters() const { return toneParam; }

protected:
    void setChannelSelection(int channel, std::int32_t selection);
    void setIdentity(int channel);
    int editCount(int channel) const;
    // The defaults exclude nothing: -1 is no slot's index, and 15 is the length of a row.
    int nearDisplayed(int channel, int x, int skip = -1, int limit = 15) const;
    void removeCustom(int channel, int index);
    void addCustom(int channel, int x, int y);
    void marker(double x, double y);
    void drawCustomPoint(int channel);
    void postDragged();

    std::int32_t mChannel = 0;
    std::int32_t mToneSelect[4] = {};
    TagPoint userCurvePoint[4][15] = {};
    std::int16_t userCurvePointCount[4] = {};
    // Slots 0 and 1 are the end points and inner points follow in the order they were added, not
    // sorted by input. Removing one moves the later ones down a slot, so an index is not stable
    // across edits.
    TagPoint sUserSetPoint[4][15] = {};
    std::int32_t iCustomPointCount[4] = {2, 2, 2, 2};
    // The markers' corners in view points, slot for slot with sUserSetPoint. An input of 100 gives
    // (int)(100 / 1.7) - 2 = 56; an input of 3 gives -1, so negative values occur.
    TagPoint mSquarePoint[4][15] = {};
    FinalToneParam toneParam{};
    std::uint8_t inCurveMaster[256] = {}, inCurveRed[256] = {}, inCurveGreen[256] = {}, inCurveBlue[256] = {};
    TagPoint sSquarePoint{};
    std::int32_t mEditPointNo = 0;
    bool mMouseDownSet = false, mMouseDraggedExited = false, mXPointSame = false, mSelectPopupFIVE = false,
         mControlKey = false, mEditUserPoint = false, mEnterGraphFlg = false;
    std::int64_t mTrackTag = -1;
};

class ZEZ1800_ToneBCGraph : public ui::View {
public:
    explicit ZEZ1800_ToneBCGraph(const ui::Rect& frame = ui::Rect()) : ui::View(frame) {}

    // Stored with 128 added: -128 becomes 0, 0 becomes 128 and 5 becomes 133. brightness() returns
    // these shifted values.
    void setBrightness(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b);
    void setContrast(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b);
    void setChannel(std::int32_t channel) { mChannel = channel; }
    bool acceptsFirstMouse(const ui::Event*) override { return true; }
    void mouseDown(const ui::Event& e) override;
    // Drawing changes state: the first channel whose stored brightness is 0 is raised to 1, one
    // channel per call, so four zeros need four drawings. The shown channel is drawn last, on top
    // of the others.
    void drawRect(const ui::Rect& dirtyRect) override;

    const std::int32_t* brightness() const { return mBrightness; }

protected:
    std::int32_t mChannel = 0;
    std::int32_t mBrightness[4] = {};
    std::int32_t mContrast[4] = {};
    std::uint8_t masterY[256] = {}, redY[256] = {}, greenY[256] = {}, blueY[256] = {};
};

// The pixels are counted once, in setImgData, and the bars are drawn from those counts on each
// drawing. Until getPreviewInfo(true) is called no bars appear, even when counts exist.
class ZEZ1800_HistogramGraph : public ui::View {
public:
    explicit ZEZ1800_HistogramGraph(const ui::Rect& frame = ui::Rect()) : ui::View(frame) {}

    // The buffer holds length bytes; 3 × w × h are counted when it holds them, else its whole pixels.
    void setImgData(std::int32_t w, std::int32_t h, const std::uint8_t* pixels, std::size_t length);
    void setBlackPoint(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b);
    void setMidPoint(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b);
    void setWhitePoint(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b);
    void setGrayPoint(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b);
    void setChannel(std::int32_t channel) { mChannel = channel; }
    // In mode 0 the channel picks the counts, and one outside 0..3 draws no bars. In a gray mode
    // the counts of byte 0 are drawn whatever the channel.
    void setColorMode(std::int32_t mode) { mColorMode = mode; }
    // Despite its name, a setter.
    void getPreviewInfo(bool hasPreview) { mHasPreview = hasPreview; }
    bool acceptsFirstMouse(const ui::Event*) override { return true; }
    void mouseDown(const ui::Event& e) override;
    void drawRect(const ui::Rect& dirtyRect) override;

    const zez1800::RgbHistograms& histograms() const { return counts; }
    // Filled while drawing with the master channel in mode 0, as red + green + blue per level;
    // before such a drawing it doesn't match the latest pixels.
    const std::int32_t* master() const { return masterHistogram; }

protected:
    std::int32_t mChannel = 0;
    std::int32_t mBlackPt[4] = {}, mMidPt[4] = {}, mWhitePt[4] = {};
    std::uint32_t grayPt[4] = {128, 128, 128, 128};
    std::uint8_t masterY[256] = {}, redY[256] = {}, greenY[256] = {}, blueY[256] = {};
    std::int32_t mColorMode = 0;
    std::int32_t masterHistogram[256] = {};
    zez1800::RgbHistograms counts;
    bool mHasPreview = false;
};

class ZEZ1800_GraphFrame : public ui::View {
public:
    explicit ZEZ1800_GraphFrame(const ui::Rect& frame = ui::Rect()) : ui::View(frame) {}
    void awakeFromNib() { mToneCurveFrame = false; }
    // Holds for one drawing: the frame is stroked gray once and black from then on, so it must be
    // set again before each gray drawing.
    void setToneCurveFrame(bool on) { mToneCurveFrame = on; }
    void drawRect(const ui::Rect& dirtyRect) override;

protected:
    bool mToneCurveFrame = false;
};

// Shows the result of the adjustments without editing: the setters fill the tone parameters and
// points, and drawRect draws curves and histogram from them.
class ZEZ1800_FinalReviewGraph : public ui::View {
public:
    explicit ZEZ1800_FinalReviewGraph(const ui::Rect& frame = ui::Rect());

    void setImgData(std::int32_t w, std::int32_t h, const std::uint8_t* pixels, std::size_t length);
    void getPreviewInfo(bool hasPreview) { mHasPreview = hasPreview; }
    void drawHistogram(const ui::Rect& r);
    void setColor(std::int32_t mode) { mColor = mode; }
    void setChannel(std::int32_t channel) { mChannel = channel; }
    void setBlackPoint(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b);
    void setMidPoint(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b);
    void setWhitePoint(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b);
    void setGrayPoint(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b);
    void setBrightness(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b);
    void setContrast(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b);
    // Sets gamma[0], 1.8 at the start; the entries of the three colours stay 1.0.
    void setMonitorGamma(float g);
    void setUserCurveCount(const std::int32_t* counts);
    void setUserCurvePoint(const TagPoint (*points)[15]);
    // Selection 5 takes the points and counts given earlier, so call this after those setters.
    // Outside 0..5 the count and later points stay but the first two points are reset, unlike in
    // the editable graph.
    void setToneSelectTable(std::int32_t master, std::int32_t red, std::int32_t green, std::int32_t blue);
    bool acceptsFirstMouse(const ui::Event*) override { return true; }
    void mouseDown(const ui::Event& e) override;
    // Like the brightness graph, raises one stored brightness of 0 to 1 per call.
    void drawRect(const ui::Rect& dirtyRect) override;

    const FinalToneParam& toneParameters() const { return toneParam; }
    // The counts of the last pixels given, and the master counts of the last drawing.
    const zez1800::RgbHistograms& histograms() const { return counts; }
    const std::int32_t* master() const { return masterHistogram; }
    const TagPoint* points(int channel) const { return userCurvePoint[channel]; }
    std::int16_t pointCount(int channel) const { return userCurvePointCount[channel]; }

protected:
    std::uint8_t inCurveMaster[256] = {}, inCurveRed[256] = {}, inCurveGreen[256] = {}, inCurveBlue[256] = {};
    TagPoint userCurvePoint[4][15] = {};
    std::int16_t userCurvePointCount[4] = {};
    std::int32_t mSetPointCount[4] = {2, 2, 2, 2};
    TagPoint mUserSetPoint[4][15] = {};
    std::int32_t mColor = 0;
    std::int32_t mChannel = 0;
    FinalToneParam toneParam{};
    std::int32_t masterHistogram[256] = {};
    zez1800::RgbHistograms counts;
    bool mHasPreview = false;
};

class ZEZ1800_FRZoomView : public ui::View {
public:
    static constexpr std::size_t kPatchBytes = 21 * 21 * 3;

    explicit ZEZ1800_FRZoomView(const ui::Rect& frame = ui::Rect()) : ui::View(frame) {}
    ~ZEZ1800_FRZoomView() override;
    void awakeFromNib() {}

    // Despite its name, replaces the patch; a patch shorter than 21 × 21 × 3 bytes draws nothing.
    void getZoomViewData(std::shared_ptr<const std::vector<std::uint8_t>> patch) { mZoomViewData = std::move(patch); }
    // Values on 0..255. The next drawing marks the pixel in the inverse colour, so 255, 0, 51
    // gives 0, 1, 0.8; later drawings use black until this is called again.
    void setRGB(double r, double g, double b);
    void setGray(double g);
    void setRotation(std::int32_t quarterTurns) { mRotation = quarterTurns; }
    void setMirror(bool on) { mMirror = on; }
    bool acceptsFirstMouse(const ui::Event*) override { return true; }
    void mouseDown(const ui::Event& e) override;
    void drawRect(const ui::Rect& dirtyRect) override;

protected:
    std::shared_ptr<const std::vector<std::uint8_t>> mZoomViewData;
    double mRed = 0, mGreen = 0, mBlue = 0, mGray = 0;
    bool mColorMode = false, mGrayMode = false;
    std::int32_t mRotation = 0;
    bool mMirror = false;
};

class ZEZ1800_TableView : public ui::TableView {
public:
    explicit ZEZ1800_TableView(const ui::Rect& frame = ui::Rect()) : ui::TableView(frame) {
        // An exterior ring is drawn outside the view's bounds, so the surroundings must leave room
        // for it.
        setFocusRingType(ui::FocusRingTypeExterior);
    }
};
