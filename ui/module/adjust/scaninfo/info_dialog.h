// ZEZ1800_InfoDialog: the floating, read-only scan information panel. It lists what the next scan
// of the focused crop (or the template crop) will use, one title-and-value row per setting in a
// vertical scroll column kept at the top, and shows only the rows the scan mode, the colour mode,
// the preferences and the model's abilities make meaningful. It follows every editing panel in the
// adjustment panel protocol (tag INFO): its close box and its zoom button wait while one of them,
// or the main window, holds an edit.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/scroll_view.h"
#include "ui/controls/floating_panels.h"
#include "ui/module/adjust/protocol/panel_controls.h"
#include "ui/module/adjust/protocol/panel_protocol.h"
#include "ui/module/adjust/scaninfo/scan_info_rules.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/views/widgets/scan_info_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace adjust {

inline constexpr const char* kInfoDlgCaption = "INFODLG_CAPTION";
// The title column ends at 5 + 160 = 165, where the value column starts, and 165 + 140 gives the
// 305 of the column width. Change these numbers together, or titles and values overlap or run past
// the column.
inline constexpr double kInfoWidth = 320, kInfoHeight = 670;
inline constexpr double kInfoColumnWidth = 305, kInfoColumnHeight = 690, kInfoScrollHeight = 500;
inline constexpr double kInfoTitleX = 5, kInfoTitleWidth = 160, kInfoValueX = 165, kInfoValueWidth = 140;
inline constexpr double kInfoWrapHeight = 100;

}  // namespace adjust

// Rows live in one array indexed by Item, and the setters write a row's text whether or not it is
// on show. Visibility is chosen separately, by the setColumn and setColmn calls, so a hidden row
// keeps its value and can come back with it. Callers create the dialog first, then set the parent
// window, then fill the rows, choose the visible ones and show the panel.
class ZEZ1800_InfoDialog : public adjust::AdjustPanel {
public:
    using Item = adjust::scaninfo::Item;

    // initWithScannerInfo:. Posts "getDSBundleLocalizePost" for its text lookup.
    static std::shared_ptr<ZEZ1800_InfoDialog> initWithScannerInfo(const ZEZ1800_UIScannerInfo* scannerInfo);
    // The model is taken as a raw pointer, so callers keep the scanner info alive for as long as
    // the panel.
    explicit ZEZ1800_InfoDialog(const ZEZ1800_UIScannerInfo* scannerInfo);
    ~ZEZ1800_InfoDialog() override;

    // Runs before setParentWindow and before any row setter: the row pointers in mRows start out
    // null.
    void createScanInfoDialog();
    void setParentWindow(ui::Window* parent);
    ui::Panel* getWindow() const { return window(); }
    // Brings the window back to its minimum width but leaves the height alone: a window of 450 by
    // 400 is shown again at 320 by 400.
    void showScanInfoDialog();
    void closeScanInfoDialog();
    // Kept for the modes; the panel draws in points.
    void setUserSpaceScaleFactor(double factor) { mUserSpaceScaleFactor = factor; }
    double userSpaceScaleFactor() const { return mUserSpaceScaleFactor; }

    // Chooses the visible rows from the focused crop and the preferences, and lays them out.
    void setColumn_UIMode_ScanMode_HasPreview_MultiCrop_ForcusCrop_Preference(int uiMode, int scanMode, bool hasPreview,
                                                                              bool multiCrop,
                                                                              const ZEZ1800_CropInfo* focusCrop,
                                                                              const ZEZ1800_PreferenceInfo* preference);
    // Takes the situation directly, without a crop or preferences. The arguments stand in the
    // order platenRule takes them after the model, with colorSync in the place of its colour
    // setting.
    void setColmnForPlatenMode(int uiMode, int scanMode, int colorMode, int colorSync, bool multiCrop, int outputSize);
    // The film counterpart, in the order of filmRule's arguments after the model. exposure decides
    // whether the exposure value row joins the exposure row.
    void setColmnForFilmMode(int scanMode, int imageSource, int colorMode, int colorSync, bool hasPreview,
                             int outputSize, bool exposure);
    void sizeToFit();

    // The row setters: a text shows as it is, a number through the panel's formats.
    void setDriverVersionStr(const std::string& s) { setValue(Item::DriverVer, s, Sizing::Keep); }
    // Keep leaves the row at the height it was built with, so a long version text cannot make this
    // row grow.
    void setLLDVersionStr(const std::string& s) { setValue(Item::LLDVer, s, Sizing::Keep); }
    void setInterfaceStr(const std::string& s) { setValue(Item::Interface, s, Sizing::Keep); }
    void setSourceStr(const std::string& s) { setValue(Item::Source, s); }
    void setPaperSizeStr(const std::string& s) { setValue(Item::PaperSize, s); }
    void setPaperSizeForStandard(int n);
    void setFilmSizeStr(const std::string& s) { setValue(Item::FilmSize, s); }
    void setFilmSize(int n);
    void setInputWidthStr(const std::string& s) { setValue(Item::InputW, s, Sizing::Keep); }
    void setInputHeightStr(const std::string& s) { setValue(Item::InputH, s, Sizing::Keep); }
    // The value is cut down, not rounded to the nearest: unit 0 with 2.999 shows 2.99 and the
    // unit's name.
    void setInputWidth(int unit, double value);
    void setInputHeight(int unit, double value);
    void setColorModeStr(const std::string& s) { setValue(Item::ColorMode, s); }
    // A mode without an entry in the text table still yields a text: 42 shows as "none".
    void setColorMode(int mode);
    void setResolutionStr(const std::string& s) { setValue(Item::Resolution, s); }
    void setResolution(int dpi);
    // One line is kept here whatever the length; a text too long for it loses its tail to an
    // ellipsis, so reading the value back may not return the string passed in.
    void setOutputSizeStr(const std::string& s) { setValue(Item::OutputSize, s, Sizing::OneLine); }
    void setOutputWidthStr(const std::string& s) { setValue(Item::OutputW, s, Sizing::Keep); }
    void setOutputHeightStr(const std::string& s) { setValue(Item::OutputH, s, Sizing::Keep); }
    void setOutputWidth(int unit, double value);
    void setOutputHeight(int unit, double value);
    void setOutputScaleSrt(const std::string& s) { setValue(Item::OutputScale, s); }
    void setOutputScale(int percent);
    // Fills two rows in one call: the bytes become a KB, MB or GB text in DataSize, and the pixel
    // count goes into PixelSize as a plain number.
    void setDataSize(std::uint64_t bytes, std::uint64_t pixels);
    void setAutoToneStr(const std::string& s) { setValue(Item::AutoTone, s); }
    void setAutoTone(int v);
    void setAutoDocCorrectStr(const std::string& s) { setValue(Item::AutoDocCorrect, s); }
    void setAutoDocCorrect(int v);
    void setColorAdjustStr(const std::string& s) { setValue(Item::ColorAdjust, s); }
    void setColorAdjust(int v);
    void setCopyGammaStr(const std::string& s) { setValue(Item::CopyGamma, s); }
    void setCopyGamma(int v);
    void setUnsharpStr(const std::string& s) { setValue(Item::Unsharp, s); }
    void setUnsharp(int v);
    void setDescreenStr(const std::string& s) { setValue(Item::Descreen, s); }
    void setDescreen(int v);
    void setReduceDustStr(const std::string& s) { setValue(Item::ReduceDust, s); }
    void setReduceDust(int v) { setLevel(Item::ReduceDust, v); }
    void setRemoveDustStr(const std::string& s) { setValue(Item::RemoveDust, s); }
    void setRemoveDust(int v) { setLevel(Item::RemoveDust, v); }
    void setReduceDustFAUStr(const std::string& s) { setValue(Item::ReduceDustFAU, s); }
    void setReduceDustFAU(int v) { setLevel(Item::ReduceDustFAU, v); }
    void setFadingCorrectStr(const std::string& s) { setValue(Item::Fading, s); }
    void setFadingCorrect(int v) { setLevel(Item::Fading, v); }
    void setGrainCorrectStr(const std::string& s) { setValue(Item::Grain, s); }
    void setGrainCorrect(int v) { setLevel(Item::Grain, v); }
    void setBackLightStr(const std::string& s) { setValue(Item::BackLight, s); }
    void setBackLight(int v) { setLevel(Item::BackLight, v); }
    void setBookCorrectStr(const std::string& s) { setValue(Item::Book, s); }
    void setBookCorrect(int v) { setLevel(Item::Book, v); }
    void setExposureStr(const std::string& s) { setValue(Item::Exposure, s); }
    void setExposure(bool on);
    void setExposureValueStr(const std::string& s) { setValue(Item::ExposureValue, s); }
    void setExposureValue(int percent);
    // frameRow picks which of the two save tone rows is written. They hold separate values, so
    // setting one leaves the other as it was.
    void setSaveToneStr(const std::string& s, bool frameRow) { setValue(saveToneRow(frameRow), s); }
    void setSaveTone(bool on, bool frameRow);
    void setHighQualityModeStr(const std::string& s) { setValue(Item::HighQualityMode, s); }
    void setHighQualityMode(int v);
    void setCalibrationEveryScanStr(const std::string& s) { setValue(Item::CalbEveryScan, s); }
    void setCalibrationEveryScan(int v);
    void setColorSettingStr(const std::string& s) { setValue(Item::ColorSetting, s); }
    void setColorSetting(int v);
    void setSilentModeStr(const std::string& s) { setValue(Item::SilentMode, s); }
    void setSilentMode(bool on);
    void setNumberCropStr(const std::string& s) { setValue(Item::NumberCrop, s); }
    // A count of 0 shows as 1.
    void setNumberCrop(int n);

    // The rows, for the modes' tests and the desk.
    ZEZ1800_UI_ScanInfoText* textRow(Item i) const { return mRows[adjust::scaninfo::at(i)].text.get(); }
    // Borrowed pointer: the row owns the widget, so it must not be deleted or kept beyond the
    // panel's life.
    ZEZ1800_UI_Separator* separatorRow(Item i) const { return mRows[adjust::scaninfo::at(i)].separator.get(); }
    bool isRowHidden(Item i) const;
    // The height the visible rows need. The document view is this tall or as tall as the scroll
    // view's content area, whichever is greater.
    double maxHeight() const { return mMaxHeight; }
    ui::ScrollView* scrollView() const { return mScrollView.get(); }
    ui::View* documentView() const { return mDocumentView.get(); }
    // The flag itself is not declared in this class but inherited, unlike the zoom flag below,
    // which the panel keeps for itself.
    bool closeOKFlag() const { return mCloseOKFlg != 0; }
    bool zoomButtonFlag() const { return mZoomBtnFlg != 0; }

    // The window's delegate.
    bool windowShouldZoom(ui::Window*, const ui::Rect& newFrame) override;
    // Holds the width and lets the height follow: a drag of 120 wider and 150 taller gives a
    // window that is just 150 taller.
    ui::Size windowWillResize(ui::Window*, const ui::Size& proposedFrameSize) override;
    // The column has to be fitted again after a resize, or the rows would leave the top of a
    // window taller than they need.
    void windowDidResize(ui::Window*) override;
    // Puts the window level back to one above the parent's if something has changed it since the
    // last update.
    void windowDidUpdate(ui::Window*) override;

protected:
    // Nothing to do in this and the next override, since the rows are read-only texts and hold no
    // control to track or grey out.
    void setMouseDownOnControl(bool) override {}
    void enableControls(bool) override {}
    // Becoming key makes the panel post the histogram and final refresh requests, after the
    // message that names the main window's key state.
    void repaintOnBecomeKey() override;

private:
    // Resize lets a row grow with a wrapped value, Keep holds the built size, and OneLine shortens
    // the text to fit a single line.
    enum class Sizing { Resize, Keep, OneLine };
    // Room for either kind of row; the item decides which pointer is of use, so check for a
    // separator before using text.
    struct Row {
        std::unique_ptr<ZEZ1800_UI_ScanInfoText> text;
        std::unique_ptr<ZEZ1800_UI_Separator> separator;
    };

    std::string text(const std::string& key) const;
    adjust::scaninfo::Lookup lookup() const;
    void buildRows();
    void registerObservers();
    // The string setters above all end here. Resize is the default, so a setter whose row must not
    // grow has to say so.
    void setValue(Item i, const std::string& value, Sizing sizing = Sizing::Resize);
    void setLevel(Item i, int v);
    void setTextFieldRect(ZEZ1800_UI_ScanInfoText& row);
    void applyVisible(const adjust::scaninfo::Visible& visible);
    // Kept in one place so that the text setter and its callers agree on which row frameRow means.
    Item saveToneRow(bool frameRow) const { return frameRow ? Item::SaveFrameTone : Item::SaveCropTone; }
    void zoomFlag(bool on) { mZoomBtnFlg = on; }

    adjust::TextLookup mLSobj;
    std::shared_ptr<ui::View> mDocumentView;
    std::shared_ptr<ui::ScrollView> mScrollView;
    // Indexed through scaninfo::at, so the order of Item is also the order of the rows down the
    // column.
    std::array<Row, adjust::scaninfo::kItemCount> mRows;
    double mMaxHeight = 0;
    // Starts granted. An edit elsewhere clears it, and a refused zoom sets it again, so the
    // following attempt goes through.
    std::uint8_t mZoomBtnFlg = 1;
    // The width here is also the one showScanInfoDialog returns to; a 1600 model keeps 320 by 200.
    ui::Size mDialogMinSize{320, 200};
    double mUserSpaceScaleFactor = 1.0;
};
