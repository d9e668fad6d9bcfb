/*
 * Turns the scanner's version into one Gen value and supplies the frames, picture names and button
 * height that depend on it, along with helpers that measure titles and set up the size labels.
 * Callers get the Gen from generationOf once and hand it to the table functions. The tables are
 * constant function statics, built on first use and returned by reference, so a caller may keep
 * the reference. Each function sets its own thresholds, and a generation without its own set
 * shares that of a neighbour; a new generation therefore means going through all of them.
 */
#include "ui/module/advanced/layout/layout_tables.h"

#include "platform/ui/text_metrics.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/views/widgets/text_widgets.h"

namespace uim::adv::layout {

// The first yes wins, so the newest version must be asked first: a scanner that says yes to both
// 1600 and 1400 has to become G1600.
Gen generationOf(const ZEZ1800_UIScannerInfo* info) {
    // Null is allowed, so callers can pass mScannerInfo.get() unchecked and get the oldest layout.
    if (!info) return Gen::Older;
    if (info->isVer1600Later()) return Gen::G1600;
    if (info->isVer1500Later()) return Gen::G1500;
    if (info->isVer1400Later()) return Gen::G1400;
    if (info->isVer1200Later()) return Gen::G1200;
    return Gen::Older;
}

// Gives the width a field needs to show its current string: the text's own width plus what the
// cell keeps for its insets. The string and font must be set beforehand. The result isn't rounded,
// and w doesn't cap it.
double measureWithin(const ui::TextField& title, double w, double h) {
    const ui::Rect bounds(0, 0, w, h);
    const ui::Rect inner = title.textFieldCell()->titleRectForBounds(bounds);
    // The bounds serve only to find the insets. With w = 300, a title rectangle of 296 and a text
    // of 120 the result is 120 + 4 = 124; a text of 400 would give 404.
    return ui::TextMetrics::shared().width(title.stringValue(), title.font()) + (bounds.width() - inner.width());
}

// The bounds are so large that they don't squeeze the cell's title rectangle. Their size cancels
// out in the subtraction and only the insets remain.
double naturalWidth(const ui::TextField& title) { return measureWithin(title, 1e6, 1e6); }

// The six rectangles are filled by position: picture, title and field for the width, then the same
// for the height. The number fields are equal in both sets; the generations differ in the label
// frames.
const SizeRowFrames& inputSizeFrames(Gen g) {
    //                                    picture W            title W             field W
    //                                    picture H            title H             field H
    static const SizeRowFrames k1500{{8, 8, 12, 12},   {2, 6, 30, 17},   {32, 2, 55, 22},
                                     {128, 8, 12, 12}, {115, 6, 40, 17}, {154, 2, 55, 22}};
    // Pictures here are as large as a title, where the newer set has small 12 by 12 ones with
    // frames of their own.
    static const SizeRowFrames kOlder{{2, 6, 30, 16},   {2, 6, 30, 17},   {32, 2, 55, 22},
                                      {115, 6, 30, 16}, {115, 6, 40, 17}, {154, 2, 55, 22}};
    return atLeast(g, Gen::G1500) ? k1500 : kOlder;
}

// Nearly the input table moved up by one point, but not quite: the newer width picture stays at y
// 8, and the older height picture is 40 wide instead of 30. One table can't be derived from the
// other by a plain shift.
const SizeRowFrames& outputSizeFrames(Gen g) {
    static const SizeRowFrames k1500{{8, 8, 12, 12},   {2, 7, 30, 17},   {32, 3, 55, 22},
                                     {128, 9, 12, 12}, {115, 7, 40, 17}, {154, 3, 55, 22}};
    static const SizeRowFrames kOlder{{2, 7, 30, 16},   {2, 7, 30, 17},   {32, 3, 55, 22},
                                      {115, 7, 40, 16}, {115, 7, 40, 17}, {154, 3, 55, 22}};
    return atLeast(g, Gen::G1500) ? k1500 : kOlder;
}

// Prepares a field's label as either a picture or a text and returns the view to show. Adding it
// to a row is left to the caller, as createInputSizeRow does.
std::shared_ptr<ui::View> sizeLabel(ZEZ1800_UI_NumberTextField& field, const std::string& pictureName,
                                    const std::string& title, const ui::Rect& pictureFrame,
                                    const ui::Rect& titleFrame) {
    // An empty picture name selects the text. Only the chosen form gets its content and frame; the
    // other is left untouched.
    if (!pictureName.empty()) {
        field.setImage(pictureName);
        field.setImageViewRect(pictureFrame.minX(), pictureFrame.minY(), pictureFrame.width(), pictureFrame.height());
    } else {
        field.setTitleTxtTitle(title);
        field.setTitleTxtRect(titleFrame.minX(), titleFrame.minY(), titleFrame.width(), titleFrame.height());
    }
    if (field.hasImage()) return field.getImageView();
    return field.getTitleTxt();
}

void setFieldFrame(ZEZ1800_UI_NumberTextField& field, const ui::Rect& r) {
    field.setNumberTxtFRect(r.minX(), r.minY(), r.width(), r.height());
}

// The entries fill GroupPictures by position and are all strings, so a swapped pair still compiles
// and shows up only as a wrong picture. Each colour group lists its five buttons in the order in
// which setFrameInColorSettings places them. In the 1500 set the grey group repeats the colour
// group, so a renamed picture must be changed in both.
const GroupPictures& picturesOf(Gen g) {
    // Generation 1500 and later.
    static const GroupPictures k1500{
        {"BT_LOCK_ON_S.tiff", "BT_LOCK_ON_N.tiff", "BT_LOCK_ON_G.tiff"},
        {"BT_LOCK_OFF_S.tiff", "BT_LOCK_OFF_N.tiff", "BT_LOCK_OFF_G.tiff"},
        {"BT_TATEYOKO_S.tiff", "BT_TATEYOKO_N.tiff", "BT_TATEYOKO_G.tiff"},
        {{{"BT_CHROMA_S.tiff", "BT_CHROMA_N.tiff", "BT_CHROMA_G.tiff"},
          {"BT_BRIGH_CONTRAST_S.tiff", "BT_BRIGH_CONTRAST_N.tiff", "BT_BRIGH_CONTRAST_G.tiff"},
          {"BT_COMPENSATE_S.tiff", "BT_COMPENSATE_N.tiff", "BT_COMPENSATE_G.tiff"},
          {"BT_TONE_S.tiff", "BT_TONE_N.tiff", "BT_TONE_G.tiff"},
          {"BT_FINAL_S.tiff", "BT_FINAL_N.tiff", "BT_FINAL_G.tiff"}}},
        // the grey sets are the colour sets
        {{{"BT_CHROMA_S.tiff", "BT_CHROMA_N.tiff", "BT_CHROMA_G.tiff"},
          {"BT_BRIGH_CONTRAST_S.tiff", "BT_BRIGH_CONTRAST_N.tiff", "BT_BRIGH_CONTRAST_G.tiff"},
          {"BT_COMPENSATE_S.tiff", "BT_COMPENSATE_N.tiff", "BT_COMPENSATE_G.tiff"},
          {"BT_TONE_S.tiff", "BT_TONE_N.tiff", "BT_TONE_G.tiff"},
          {"BT_FINAL_S.tiff", "BT_FINAL_N.tiff", "BT_FINAL_G.tiff"}}},
        {"BT_WHITE_BLACK_S.tiff", "BT_WHITE_BLACK_N.tiff", "BT_WHITE_BLACK_G.tiff"},
        {"AdvPrevBtn_n.tiff", "AdvPrevBtn_n.tiff", "AdvPrevBtn_p.tiff", "AdvPrevBtn_d.tiff"},
        {"AdvScanBtn_n.tiff", "AdvScanBtn_n.tiff", "AdvScanBtn_p.tiff", "AdvScanBtn_d.tiff"}};
    // Generation 1400.
    static const GroupPictures k1400{
        {"BtnFixedOn_on.icns", "BtnFixedOn_off.icns", "BtnFixedOn_d.icns"},
        {"BtnFixedOff_on.icns", "BtnFixedOff_off.icns", "BtnFixedOff_d.icns"},
        {"BtnDirection_on.icns", "BtnDirection_off.icns", "BtnDirection_d.icns"},
        {{{"BTNBRI_cl.icns", "BtnColorBlc_off.icns", "BtnColorBlc_d.icns"},
          {"BtnContrast_on.icns", "BtnContrast_off.icns", "BtnContrast_d.icns"},
          {"BtnHistogram_on.icns", "BtnHistogram_off.icns", "BtnHistogram_d.icns"},
          {"BtnToneCurve_on.icns", "BtnToneCurve_off.icns", "BtnToneCurve_d.icns"},
          {"BtnFinalReview_on.icns", "BtnFinalReview_off.icns", "BtnFinalReview_d.icns"}}},
        {{{"BTNBRI_cl.icns", "BtnColorBlc_off.icns", "BtnColorBlc_d.icns"},
          {"BtnContrastG_on.icns", "BtnContrastG_off.icns", "BtnContrastG_d.icns"},
          {"BtnHistogramG_on.icns", "BtnHistogramG_off.icns", "BtnHistogramG_d.icns"},
          {"BtnToneCurveG_on.icns", "BtnToneCurveG_off.icns", "BtnToneCurveG_d.icns"},
          {"BtnFinalReviewG_on.icns", "BtnFinalReviewG_off.icns", "BtnFinalReviewG_d.icns"}}},
        {"BtnThreshold_on.icns", "BtnThreshold_off.icns", "BtnThreshold_d.icns"},
        {"AdvPrevBtn_n.tiff", "AdvPrevBtn_n.tiff", "AdvPrevBtn_p.tiff", "AdvPrevBtn_d.tiff"},
        {"AdvScanBtn_n.tiff", "AdvScanBtn_n.tiff", "AdvScanBtn_p.tiff", "AdvScanBtn_d.tiff"}};
    // Older: as generation 1400 without disabled pictures; the colour balance's grey set its own.
    static const GroupPictures kOlder{
        {"BtnFixedOn_on.icns", "BtnFixedOn_off.icns", ""},
        {"BtnFixedOff_on.icns", "BtnFixedOff_off.icns", ""},
        {"BtnDirection_on.icns", "BtnDirection_off.icns", ""},
        {{{"BTNBRI_cl.icns", "BtnColorBlc_off.icns", ""},
          {"BtnContrast_on.icns", "BtnContrast_off.icns", ""},
          {"BtnHistogram_on.icns", "BtnHistogram_off.icns", ""},
          {"BtnToneCurve_on.icns", "BtnToneCurve_off.icns", ""},
          {"BtnFinalReview_on.icns", "BtnFinalReview_off.icns", ""}}},
        {{{"BtnColorBlcG_on.icns", "BtnColorBlcG_off.icns", ""},
          {"BtnContrastG_on.icns", "BtnContrastG_off.icns", ""},
          {"BtnHistogramG_on.icns", "BtnHistogramG_off.icns", ""},
          {"BtnToneCurveG_on.icns", "BtnToneCurveG_off.icns", ""},
          {"BtnFinalReviewG_on.icns", "BtnFinalReviewG_off.icns", ""}}},
        {"BtnThreshold_on.icns", "BtnThreshold_off.icns", ""},
        {"PreviewButton_In.tiff", "PreviewButton_Out.tiff", "PreviewButton_Down.tiff", ""},
        {"ScanButton_In.tiff", "ScanButton_Out.tiff", "ScanButton_Down.tiff", ""}};
    if (atLeast(g, Gen::G1500)) return k1500;
    // 1500 and later have already returned, so equality is enough to pick out 1400. G1200 and
    // Older share the last set.
    return g == Gen::G1400 ? k1400 : kOlder;
}

// G1200 has a height of its own here, 30 against 23 for Older, although picturesOf gives both the
// same pictures.
double scanButtonHeight(Gen g) {
    if (atLeast(g, Gen::G1400)) return 34;
    return g == Gen::G1200 ? 30 : 23;
}

}  // namespace uim::adv::layout
