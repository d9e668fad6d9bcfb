// What the basic and the advanced tab share: the preview area and its widgets, the template crop
// and the crop frames, the thumbnails, the scan mode, the preview tool state, the paper and output
// size tables, and the requests that turn frames into preview and scan notifications.
//
// The state is public as the tabs and the module's tests read and set it directly. Every
// operation runs on the main thread. Crops and thumbnails are shared objects compared by
// identity: a thumbnail's crop is also one of mCropList.
//
// Source files: base_scan_mode.cpp (life, observers, accessors), base_scan_mode_requests.cpp,
// base_scan_mode_preview.cpp (display, window, scan checks), base_scan_mode_sizes.cpp,
// base_scan_mode_crop_copy.cpp, crop_geometry.cpp (orientations, view and record, rotation,
// mirror, display transform), crop_drag.cpp (drawing, moving, resizing, the release), crop_list.cpp
// (frames, focus, selection), autocrop_fit.cpp (auto-crop and zoom areas), mouse.cpp (the preview
// and thumbnail tools), cursors.cpp (the pointer's pictures and cursor rectangles).
//
// The tabs' own operations that the module calls through this class are pure here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/cf/value.h"
#include "platform/ns/notification_center.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "ui/module/base/unit_helpers.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/models/os10x_plugin_manager.h"
#include "ui/module/models/output_size.h"

namespace ui {
class TabView;
class Window;
class View;
}  // namespace ui

class CropViewC1400;
class DisabledViewC1400;
class NoFocusViewC1400;
class ZEZ1800_UIScannerInfo;
class ZEZ1800_QLLocalizedString;
class ZEZ1800_UI_MainWindow;
class ZEZ1800_UI_TabView;
class ZEZ1800_UI_PushButton;
class ZEZ1800_UI_PreviewFrame;
class ZEZ1800_UI_Preview;
class ZEZ1800_UI_NextThumbnailButton;
class ZEZ1800_ThumbnailSelectView;
class ZEZ1800_PrefsDialog;
class ZEZ1800_Toolbar;
class ZEZ1800_PreferenceInfo;
class ZEZ1800_ProfileCMList;
class ZEZ1800_PreviewInfo;
class ZEZ1800_ThumbnailInfo;
namespace ui {
class Cursor;
class Event;
}  // namespace ui

namespace uim::modes {

// Scan mode of a base scan mode.
enum ScanMode : std::int32_t {
    kScanPlaten = 0,
    kScanPlatenThumbnail = 1,
    kScanFilm = 2,
    kScanFilmThumbnail = 3,
    kScanADF = 4,
};
inline constexpr bool isFilmScanMode(std::int32_t m) { return m == kScanFilm || m == kScanFilmThumbnail; }
inline constexpr bool isThumbnailScanMode(std::int32_t m) {
    return m == kScanPlatenThumbnail || m == kScanFilmThumbnail;
}

// UI mode.
inline constexpr std::int32_t kUIModeBasic = 0;
inline constexpr std::int32_t kUIModeAdvanced = 1;

// Automatic tone of a crop.
inline constexpr std::int32_t kAutoToneOff = 0;
inline constexpr std::int32_t kAutoToneOn = 1;
inline constexpr std::int32_t kAutoToneKept = 5;

// Colour modes whose samples are 16 bits.
inline constexpr bool isDeepColorMode(std::int32_t colorMode) { return colorMode == 2 || colorMode == 4; }

// Units of checkScanDataSize.
inline constexpr std::int32_t kDataUnitGB = 0;
inline constexpr std::int32_t kDataUnitMB = 1;

inline constexpr int kPaperSizeRows = 24;
inline constexpr int kOutputSizeRows = 25;
using PaperSizeTable = std::array<SSizeDouble, kPaperSizeRows>;
using OutputSizeTable = std::array<SSizeDouble, kOutputSizeRows>;
using OutputSizeList = std::vector<std::shared_ptr<ZEZ1800_OutputSize>>;

}  // namespace uim::modes

class ZEZ1800_BaseScanMode : public uim::ScanModeGeometry {
public:
    using Handler = std::function<void(const ns::Notification&)>;

    // Follows the calls the modes note (log): the tests install one to see which handlers ran;
    // the product installs none, so the modes keep no record of their calls.
    class CallObserver {
    public:
        virtual ~CallObserver() = default;
        virtual void noted(const ZEZ1800_BaseScanMode& mode, std::string call) = 0;
        // What the mode was handed, by name ("previewRects": the rectangles of a preview's end,
        // "previewRep": the representation of reDrawPreview), for a test to look at.
        virtual void handed(const ZEZ1800_BaseScanMode& mode, const char* name, const cf::Value& what) = 0;
        // The mode is going: what was noted for it is no longer wanted.
        virtual void gone(const ZEZ1800_BaseScanMode& mode) = 0;
    };
    // nullptr: none. Set before the modes are made; every mode shares it.
    static void setCallObserver(CallObserver* observer) { sCallObserver = observer; }

    // init: every variable at its start value, the two size tables copied in, the five
    // notifications of the class observed from any sender.
    ZEZ1800_BaseScanMode();
    // Removes every observation first, so that nothing reaches a mode that is going.
    ~ZEZ1800_BaseScanMode() override;
    ZEZ1800_BaseScanMode(const ZEZ1800_BaseScanMode&) = delete;
    ZEZ1800_BaseScanMode& operator=(const ZEZ1800_BaseScanMode&) = delete;

    static const double sZoomRate[5];
    static const double sRotationRate[4];
    static const uim::modes::PaperSizeTable sPaperSizeTable;
    static const uim::modes::OutputSizeTable sDefaultOutputSizeTable;

    // ---- notification wiring
    // Observes name from object (nullptr: any sender), calling handler.
    void registObserver(const void* object, Handler handler, const std::string& name);
    void removeObserver(const void* object, const std::string& name);

    // ---- accessors
    void setTWAINObject(const void* object, const void* module) { mTwObject = object, mUIMObject = module; }
    void setTWAINObject(const void* object) { mTwObject = object; }
    void setUIMObject(const void* module) { mUIMObject = module; }
    void setQLLocalizedString(std::shared_ptr<ZEZ1800_QLLocalizedString> ls) { mLSobj = std::move(ls); }
    void setMainWindow(std::shared_ptr<ZEZ1800_UI_MainWindow> window) { mMainWindow = std::move(window); }
    const std::shared_ptr<ZEZ1800_UI_MainWindow>& getMainWindow() const { return mMainWindow; }
    const std::shared_ptr<ZEZ1800_UI_Preview>& getPreviewView() const { return mPreview; }
    const std::shared_ptr<ZEZ1800_UI_PreviewFrame>& getPreviewFrame() const { return mPreviewFrame; }
    const std::shared_ptr<ZEZ1800_UI_NextThumbnailButton>& getNextThumbnailBtn() const { return mNextThumbnailBtn; }
    const std::shared_ptr<ZEZ1800_Toolbar>& getToolBar() const { return mToolbar; }
    void setConnectFAU(bool connected) { mConnectFAU = connected; }
    void setPreferenceInfo(std::shared_ptr<ZEZ1800_PreferenceInfo> info) { mPreferenceInfo = std::move(info); }
    std::shared_ptr<ZEZ1800_PreferenceInfo> getPreferenceInfo() const { return mPreferenceInfo; }
    void setScannerInfo(std::shared_ptr<ZEZ1800_UIScannerInfo> info) { mScannerInfo = std::move(info); }
    const std::shared_ptr<ZEZ1800_UIScannerInfo>& getScannerInfo() const { return mScannerInfo; }
    void setSettingFilePath(const std::string& path) { mSettingFilePath = path; }
    const std::optional<std::string>& getSettingFilePath() const { return mSettingFilePath; }
    void setDefaultSettingFilePath(const std::string& path) { mDefaultSettingPath = path; }
    const std::optional<std::string>& getDefaultSettingFilePath() const { return mDefaultSettingPath; }
    void setDefaultTempPath(const std::string& path) { mDefaultTempPath = path; }
    const std::optional<std::string>& getDefaultTempPath() const { return mDefaultTempPath; }
    void setProfileCMList(std::shared_ptr<ZEZ1800_ProfileCMList> list) { mProfileCMList = std::move(list); }
    // nullopt leaves the text as it was.
    void setLLDVersion(const std::optional<std::string>& text) {
        if (text) mLLDversionStr = text;
    }
    void setInterfaceInfo(const std::optional<std::string>& text) {
        if (text) mInterfaceStr = text;
    }
    void setDriverVersion(const std::optional<std::string>& text) {
        if (text) mDriverVersionStr = text;
    }
    // The texts the scan-information dialog shows: what was set last, else none.
    std::string lldVersionText() const;
    std::string interfaceText() const;
    std::string driverVersionText() const;
    std::int32_t getScanMode() const { return mScanMode; }
    bool isFilmMode() const { return uim::modes::isFilmScanMode(mScanMode); }
    bool isThumbnailMode() const { return uim::modes::isThumbnailScanMode(mScanMode); }
    bool isADFMode() const { return mScanMode == uim::modes::kScanADF; }
    bool getPlatenThumbnail() const { return mPlatenThumbnail; }
    bool getFilmThumbnail() const { return mFilmThumbnail; }
    bool isMultiCropMode() const { return mMultiCrop; }
    bool getZoomScan() const { return mZoomScan; }
    bool getHasPreview() const { return mHasPreview; }
    bool getHasNonThumPreview() const { return mHasNonThumPreview; }
    bool getEnableThumbnailBtn() const { return mEnableThumbnailBtn; }
    std::int32_t getRotation() const { return mRotation; }
    bool getMirror() const { return mMirror; }
    std::int32_t getADFDirection() const { return mADFDirection; }
    std::int32_t getADFBinding() const { return mADFBinding; }
    bool isHighQualityMode() const { return mHighQualityMode; }
    virtual bool isCalibrationEveryScan() const;
    bool getRedrawPreview() const { return mRedraw; }
    void setRedrawPreview(bool on) { mRedraw = on; }
    bool getNeedScan() const { return mNeedScan; }
    bool getOriginalScan() const { return mOriginalScan; }
    bool getPreviewAtStart() const { return mPreviewAtStart; }
    const std::shared_ptr<ZEZ1800_CropInfo>& getTemplateCrop() const { return mTemplateCrop; }
    const std::shared_ptr<ZEZ1800_CropInfo>& getmTemplateCrop() const { return mTemplateCrop; }
    const uim::CropList& getCropList() const { return mCropList; }
    const uim::ThumbnailList& getThumbnailList() const { return mThumbnailList; }
    void setPlatenResolution(std::int32_t dpi) { mPlatenResolution = dpi; }
    std::int32_t getPlatenResolution() const { return mPlatenResolution; }
    void setPlatenRect_Pixel96(const SRectDouble& r) { mPlatenRect_Pixel96 = r; }
    SRectDouble getPlatenRect_Pixel96() const { return mPlatenRect_Pixel96; }
    void setFilmPlatenRect_Pixel96(const SRectDouble& r) { mFilmPlatenRect_Pixel96 = r; }
    SRectDouble getFilmPlatenRect_Pixel96() const override { return mFilmPlatenRect_Pixel96; }
    void setADFPlatenRect_Pixel96(const SRectDouble& r) { mADFPlatenRect_Pixel96 = r; }
    SRectDouble getADFPlatenRect_Pixel96() const { return mADFPlatenRect_Pixel96; }
    void setProgressStatusValue(std::int32_t status);
    std::int32_t getProgressStatus() const { return mProgressStatus; }
    void setChangeThumbnailMode(bool on) { mChangeThumbnailMode = on; }
    bool getChangeThumbnailMode() const { return mChangeThumbnailMode; }
    bool showBookCorrectMsg() const { return mBookCorrectMsg; }
    bool showClearThumbnailMsg() const { return mClearThumbnailMsg; }
    bool showLargePixelMsg() const { return mLargePicMsg; }
    bool showBitEnableMsg() const { return mColorBitMsg; }
    bool showFavoriteDlgMsg() const { return mFavoriteMsg; }
    bool showToneSettingDlgMsg() const { return mToneSettingMsg; }
    void setPreviewDataSize(const SSizeDouble& s) { mPreviewDataSize = s; }
    SSizeDouble getPreviewDataSize() const { return mPreviewDataSize; }
    void setUserSpaceScaleFactor(double factor) { mUserSpaceScaleFactor = factor; }
    void setDefaultUserLocaleUnits(const UserLocaleUnits& units) { mUserLocaleUnits = units; }
    UserLocaleUnits getDefaultUserLocaleUnits() const { return mUserLocaleUnits; }
    // Index outside the table: 1.0 and 0.
    static double getSZoomRate(std::int32_t index);
    static double getSRotationRate(std::int32_t index);

    // ---- requests (base_scan_mode_requests.cpp)
    void postScan();
    void postPreviewWithScan(bool scan, bool zoom, bool change, bool redraw, bool again, bool atStart, bool createCrop,
                             bool thumbSize, std::int32_t status, std::int32_t threshold, bool favourite);
    void postPreviewWithScan(bool scan, bool zoom, bool change, bool redraw, bool again, bool atStart, bool createCrop,
                             bool thumbSize, std::int32_t status, std::int32_t threshold);
    void postPreviewSettingFromStd(const std::shared_ptr<ZEZ1800_SettingToSM>& carrier);
    void postPreviewSettingFromExt(const std::shared_ptr<ZEZ1800_SettingToSM>& carrier);

    // ---- preview display and window (base_scan_mode_preview.cpp)
    void updatePreviewArea();
    void updatePreview();
    // The one the preview intake calls when preview data arrived.
    virtual void reDrawPreview(std::shared_ptr<ui::BitmapImageRep> rep);
    std::shared_ptr<ui::Image> getPreviewImage() const;
    // One copy of the model's whole-preview 24-bit pixels; null without a preview.
    std::shared_ptr<ui::Image> getPreviewImage(const ZEZ1800_PreviewInfo* model) const;
    virtual SSizeDouble getPreviewViewSize() const;
    virtual void setEnabledMainWindow(bool enabled);
    void addDialog(std::shared_ptr<void> dialog);

    // ---- scan checks (base_scan_mode_preview.cpp)
    bool checkScanCount() const;
    bool checkScanSize(std::int32_t colorMode) const;
    bool checkScanDataSize(double limit, std::int32_t unit, bool total) const;
    std::int32_t convEnableResolution(std::int32_t resolution) const;
    std::int32_t getCalibrationMassageID(std::int32_t calibrationMode) const;

    // ---- output and paper sizes (base_scan_mode_sizes.cpp)
    void loadPaperSizeTableFromXmlFile(const cf::Dictionary& scannerInfo);
    void loadDefaultOutputSizeTableFromXmlFile(const cf::Dictionary& scannerInfo);
    // Numbers outside the table: the zero size.
    SSizeDouble getDefaultOutputSizeWH(std::int32_t number) const;
    SSizeDouble getPaperSizeWH_Pixel96(std::int32_t code) const override;
    // The platen's, the feeder's or (for the film codes) the film holder's area.
    SRectDouble sourceArea_Pixel96(std::int32_t code) const;
    SPointDouble getPaperSizePoint_Pixel96(std::int32_t code) const override;
    static SRectDouble dictionaryToRect(const cf::Dictionary& d);
    static SSizeDouble dictionaryToSize(const cf::Dictionary& d);
    static SPointDouble dictionaryToPoint(const cf::Dictionary& d);
    void createOutputSizeObjects();
    void createDefaultOutputSizeObjects();
    // The two readers of the lists, from a default-setting dictionary and from the entries of the
    // user's "OutputSize.xml"; the lists must exist (createOutputSizeObjects).
    void addDefaultOutputSizeObjects(const cf::Dictionary& settings);
    void addSavedOutputSizeObjects(const cf::Array& entries);
    std::shared_ptr<ZEZ1800_OutputSize> getOutputSizeObject(std::int32_t number);
    std::shared_ptr<ZEZ1800_OutputSize> getOutputSizeObjectAtName(const std::optional<std::string>& name,
                                                                  const OutputSizeTriple& width,
                                                                  const OutputSizeTriple& height);
    std::vector<std::string> getDefaultOutputSizeName() const;
    static SSizeDouble calcSizeInSize(double a, double b, double c, double d);
    static SSizeDouble calcSizeOutSize(double a, double b, double c, double d);
    static double maltipleUnit(double percentage, double value);
    // The text key of an output size's name for the model's generation.
    std::string outputSizeKey(std::int32_t number) const;
    const uim::modes::OutputSizeList* printArray() const { return mPrintArray.get(); }
    const uim::modes::OutputSizeList* displayArray() const { return mDisplayArray.get(); }
    const uim::modes::OutputSizeList* ocrArray() const { return mOcrArray.get(); }

    // ---- crop copy and automatic tone (base_scan_mode_crop_copy.cpp)
    void copyCrop(const ZEZ1800_CropInfo& source, ZEZ1800_CropInfo& target, bool withInputSize) const;
    void copyCropFromFocusToTemplate();
    void copyCropFromMultiToTemplate();
    bool isEnabledAlwaysAutoTone(std::int32_t colorMode) const;
    bool isAlwaysAutoTone(std::int32_t colorMode) const;
    void updateAutoToneByCropViewUpdate(ZEZ1800_CropInfo& crop, const ZEZ1800_CropInfo* baseCrop);
    void updateAutoToneByPreviewUpdate(ZEZ1800_CropInfo& crop, bool saveToneSetting);
    void updateAutoToneByPreviewUpdate(ZEZ1800_CropInfo& crop) { updateAutoToneByPreviewUpdate(crop, false); }
    void updateAutoToneByChangeColorMode(ZEZ1800_CropInfo& crop);
    void updateAutoToneByChangeAutoTone(std::int32_t value, ZEZ1800_CropInfo& crop);
    void updateAutoToneByChangeManualExposure(ZEZ1800_CropInfo& crop);
    void updateAutoToneByChangeAllExposure(ZEZ1800_CropInfo& crop, const ZEZ1800_CropInfo& exposureSource);
    void updateAutoToneByZoomScan(ZEZ1800_CropInfo& crop);
    void updateAutoToneByClearPreview(ZEZ1800_CropInfo& crop);
    void updateAutoToneByCalibrationStart(ZEZ1800_CropInfo& crop);
    std::int32_t getAutoTone2_colorMode(std::int32_t colorMode, bool exposure, bool applyToAll, bool exposureAll) const;
    virtual void updateCropByResetToneSetting(ZEZ1800_CropInfo& crop, bool threshold);
    void remakeCropFromCorrectionDlg(const ns::Notification& n);
    // Manual exposure in effect: the apply-to-all exposure while the tone values apply to all.
    static bool isManualExposure(const ZEZ1800_CropInfo& crop);

    // ---- the preferences dialog closed (pref_close.cpp): mPrefsDialog's result taken over.
    // uiMode 0 basic, 1 advanced; imageSource the tab's source number; autoScanReflective the
    // reflective settings of a scan from the multi-scan tab.
    void preferenceDialogClose(std::int32_t uiMode, std::int32_t imageSource, bool autoScanReflective);

    // ---- crop frames. Views are not flipped (origin bottom left); records are in preview pixels
    // in the shown orientation. A frame is never stored from a result that is not finite: the
    // record or the outline keeps its value and the refusal is logged.
    // Orientations (crop_geometry.cpp).
    static SRectDouble calcNonConvertedRect(bool mirror, std::int32_t rotation, const SSizeDouble& shown,
                                            const SRectDouble& r);
    static SPointDouble calcNonConvertedPoint(bool mirror, std::int32_t rotation, const SPointDouble& p,
                                              const SSizeDouble& shown);
    void setConvertedRect(ZEZ1800_CropInfo& crop) const;
    // Mirrors within the visible width, as the records were always turned back.
    void setNonConvertedRect(ZEZ1800_CropInfo& crop) const;
    // Outline and record. Nothing for a crop without an outline view.
    void updateCropRectFromCrop(ZEZ1800_CropInfo& crop, bool redraw) const;
    void updateCropFromCropRect(ZEZ1800_CropInfo& crop) const;
    // The same, the input size and output size kept (a move changes the position only).
    void updateCropFromCropRectKeepingSize(ZEZ1800_CropInfo& crop) const;
    // The least frame side: 48 pixels at 300 dpi, in preview pixels.
    double getMinimumCropPixels() const;
    // Rotation and mirror of the preview and every record, or of the chosen thumbnails.
    void rotateToRight();
    void rotateToLeft();
    void updateCropByRightRotate(std::int32_t rotation, ZEZ1800_CropInfo& crop) const;
    void updateCropByLeftRotate(std::int32_t rotation, ZEZ1800_CropInfo& crop) const;
    void mirrorImage();
    void updateCropByMirror(bool mirror, ZEZ1800_CropInfo& crop) const;
    // The preview's drawing transform: turned by degrees, moved back into w x h, then mirrored.
    std::shared_ptr<ui::AffineTransform> makeTransform(bool mirror, double degrees, const SSizeDouble& size) const;
    bool needRotation90(std::int32_t paperSize, std::int32_t rotation, double width, double height) const;
    bool checkCropInPreview(ZEZ1800_CropInfo& crop, bool fix, double width, double height) const;
    // value cut down to n decimals (n held to 0 ... 10) and shown with exactly n.
    static std::string roundDownForString(std::int32_t decimals, double value);
    // Mouse geometry (crop_drag.cpp), points in the holding view's coordinates.
    void mouseDragForCreateCrop(ZEZ1800_CropInfo& crop, const SPointDouble& press, const SPointDouble& current) const;
    SPointDouble checkMouseDragForMoveCrop(const ZEZ1800_CropInfo& crop, const SPointDouble& press,
                                           const SPointDouble& current) const;
    void mouseDragForMoveCrop(ZEZ1800_CropInfo& crop, const SPointDouble& press, const SPointDouble& current) const;
    SPointDouble checkMouseDragForResizeCrop(const ZEZ1800_CropInfo& crop, const SPointDouble& press,
                                             const SPointDouble& current) const;
    void mouseDragForResizeCrop(ZEZ1800_CropInfo& crop, const SPointDouble& press, const SPointDouble& current) const;
    // The release: the outline brought to the least size and into the view, then stored (after a
    // move, crop mode 4, with the sizes kept).
    void normalizeCropRect(ZEZ1800_CropInfo& crop) const;
    // The frame list (crop_list.cpp). Crops are compared by identity.
    std::shared_ptr<ZEZ1800_CropInfo> createCropWithView(const SRectDouble& frame);
    std::shared_ptr<ZEZ1800_CropInfo> createMultiCropWithView(const SRectDouble& frame);
    std::shared_ptr<ZEZ1800_CropInfo> getFocusCrop() const;
    void setFocus(const ZEZ1800_CropInfo* crop);
    std::shared_ptr<ZEZ1800_CropInfo> getNextCrop(const ZEZ1800_CropInfo* crop) const;
    std::shared_ptr<ZEZ1800_CropInfo> getNextSelectedCrop(const ZEZ1800_CropInfo* crop) const;
    void selectAllCrops();
    std::int32_t getSelectedCropCount() const;
    std::int32_t getMultiCropCount(bool selectedOnly) const;
    std::vector<std::int32_t> getUsedOutputSize() const;

    // ---- auto-crop and zoom areas (autocrop_fit.cpp)
    // dataSize: the preview data in pixels; rect: the found document in auto-crop pixels, rows from
    // the top. A size or resolution of 0, or a rectangle that is not finite, leaves every frame.
    void setAutoCropRect(const SSizeDouble& dataSize, const SRectDouble& rect);
    void updateCropForFixedAutoCrop(const ZEZ1800_OutputSize& entry, ZEZ1800_CropInfo& crop, bool orientByOutput);
    void updateCropForFlexibleAutoCrop(ZEZ1800_CropInfo& crop);
    // The zoom area around the frame (the frame 80 % of it, sides within 5 : 1), in the shown preview.
    SRectDouble updateCropByZoomScan(ZEZ1800_CropInfo& crop) const;
    // From the zoom area back into the whole shown preview of `size`; answers a zero rectangle.
    SRectDouble updateCropByResetZoomScan(ZEZ1800_CropInfo& crop, const SSizeDouble& size);

    // ---- thumbnails (thumbnails.cpp). At most kMaxThumbnails; a thumbnail's number is its index
    // in mThumbnailList and its crop is the one at the same index of mCropList.
    static constexpr std::int32_t kMaxThumbnails = 12;
    std::shared_ptr<ZEZ1800_ThumbnailInfo> createThumbnailWithIndex(std::int32_t index,
                                                                    std::shared_ptr<ui::Image> image,
                                                                    const SRectDouble& rect, bool hidden);
    std::shared_ptr<ZEZ1800_ThumbnailInfo> createEmptyThumbnailWithIndex(std::int32_t index);
    // Null (nothing made) past kMaxThumbnails; the number is the position, whatever the entry says.
    std::shared_ptr<ZEZ1800_ThumbnailInfo> createThumbnailFromDictionary(const cf::Dictionary& d);
    std::shared_ptr<ZEZ1800_ThumbnailInfo> createThumbnailFromThumbnailInfo(const ZEZ1800_ThumbnailInfo& source);
    void createThumbnailsFromThumbnailInfos(const uim::ThumbnailList* sources);
    void removeThumbnails();
    void registObserverToThumbnailInfo(const ZEZ1800_ThumbnailInfo& thumbnail);
    void removeObserverFromThumbnailInfo(const ZEZ1800_ThumbnailInfo& thumbnail);
    void setHiddenThumbnail(bool hidden, std::int32_t index);
    void setThumbnailImage(std::shared_ptr<ui::Image> image, std::int32_t index);
    // Rectangles of the layout for count thumbnails in the preview area's frame view; index or
    // count outside 0 ... 11 / 1 ... 12: the zero rectangle.
    void makeThumbnailRects(std::int32_t count, std::array<SRectDouble, 12>& rects) const;
    SRectDouble makeThumbnailRect(std::int32_t index, std::int32_t count) const;
    void resizeThumbnailFrame();
    void resizeThumbnailFrame(std::int32_t index);
    void resizeThumbnailPreview(std::int32_t index);
    void resizeThumbnailPreview();
    void updateThumbnail();
    std::shared_ptr<ZEZ1800_ThumbnailInfo> getFocusThumbnail() const;
    std::shared_ptr<ZEZ1800_ThumbnailInfo> getThumbnailAtCrop(const ZEZ1800_CropInfo* crop) const;
    std::shared_ptr<ZEZ1800_ThumbnailInfo> getNextSelectThumbnail(std::int32_t index) const;
    // commandKey: the click's Command modifier.
    void setSelectedThumbnail(bool commandKey, std::int32_t index);
    void setSelectedThumbnail(const ui::Event& event, std::int32_t index);
    void selectAllFrames(bool select);
    void checkAllFrames(bool check);
    std::int32_t getCheckedThumbnailCount() const;
    void zoomThumbnail();
    void zoomThumbnail(std::int32_t index);
    void showNextThumbnail();
    void showBackThumbnail();
    // The tab's handler of a thumbnail's mouse notifications.
    virtual void mouseEventOnThumbnail(const ns::Notification& n) = 0;
    void thumbnailPreviewViewUpdateCursorRects(const ns::Notification& n);

    // ---- the mouse on the preview and the thumbnails (mouse.cpp). Points are in the coordinates
    // of the view the handler works in; the events are the views' copies.
    // The event a view's post carries under "event"; nullptr for a post without a usable one.
    static std::shared_ptr<ui::Event> eventOf(const ns::Notification& n);
    void mouseDownOnPreviewForCrop(const ui::Event& e);
    void mouseDraggedOnPreviewForCrop(const ui::Event& e);
    void mouseUpOnPreviewForCrop(std::int32_t uiMode);
    void mouseDownOnPreviewForHand(const ui::Event& e);
    void mouseDraggedOnPreviewForHand(const ui::Event& e);
    void mouseUpOnPreviewForHand();
    void mouseDownOnPreviewForZoom(const ui::Event& e);
    void mouseUpOnPreviewForZoom();
    void mouseDownOnPreviewForMultiCrop(const ui::Event& e);
    void mouseDraggedOnPreviewForMultiCrop();
    void mouseUpOnPreviewForMultiCrop();
    void mouseDownOnPreviewFrame(const ui::Event& e);
    void mouseDraggedOnPreviewFrame(const ui::Event& e);
    // Whether any thumbnail was under the band.
    bool mouseUpOnPreviewFrame();
    void mouseDownOnThumbnail(const ui::Event& e, std::int32_t index);
    void mouseDownOnThumbnailPreview(const ui::Event& e, std::int32_t index);
    void mouseDraggedOnThumbnailPreview(const ui::Event& e, std::int32_t index);
    void mouseUpOnThumbnailPreview(std::int32_t index, std::int32_t uiMode);
    void mouseUpAfterCreateCrop();
    void mouseUpAfterResizeCrop();
    void mouseUpAfterCreateThumbnailCrop(ZEZ1800_CropInfo& crop);
    std::shared_ptr<ZEZ1800_CropInfo> getCropInPoint(const SPointDouble& p) const;
    std::shared_ptr<ZEZ1800_CropInfo> getCropInPoint2(const SPointDouble& p) const;
    std::shared_ptr<ZEZ1800_CropInfo> getMultiCropInPoint(const SPointDouble& p) const;
    bool inMultiCrop(const ZEZ1800_CropInfo& crop, const SPointDouble& p) const;
    bool isEnteredInPreview() const;
    // The most frames the crop tool draws: 30 on film, 12 from generation 1500, else 10.
    std::int32_t maxCropCount() const;
    // The edge bands (1 top, 2 bottom, 4 left, 8 right) within 3 points of p.
    static std::int32_t pressEdges(const ui::Rect& frame, const SPointDouble& p);

    // ---- cursors (cursors.cpp): indices of mCursorList
    enum CursorIndex : std::int32_t {
        kCursorArrow,
        kCursorCrosshair,
        kCursorHand,
        kCursorZoomStop,
        kCursorZoomOut,
        kCursorZoomIn,
        kCursorMove,
        kCursorUpDown,
        kCursorRightLeft,
        kCursorULLR,
        kCursorURLL,
        kCursorSpShadow,
        kCursorSpMidtone,
        kCursorSpHighlight,
        kCursorStop,
        kCursorCount
    };
    void createCursorImage();
    std::shared_ptr<ui::Image> getCropCursorImage(const ZEZ1800_CropInfo& crop, const SPointDouble& p);
    static std::int32_t cropCursorIndex(const ZEZ1800_CropInfo& crop, const SPointDouble& p);
    void setMouseCursor();
    void setMouseCursorOnPlaten();
    void setMouseCursorOnThumbnail();
    void updateCursorRectsOnPlaten();
    // nullptr: every thumbnail.
    void updateCursorRectsOnThumbnailAtView(ui::View* view);
    void previewViewUpdateCursorRects(const ns::Notification& n);
    // Generation 1700 on a system above 10.4: the window's invalidation asks the views again.
    bool isNewCursorRegime() const;

    // ---- preview results and film frames (preview_results.cpp)
    static constexpr std::size_t kMaxFilmFrames = 30;
    // The located corners of an entry ("points": four {"X", "Y"}, rows from the top); false
    // unless there are exactly four finite points.
    static bool readLocatedCorners(const cf::Value& entry, SPointDouble corners[4]);
    // The rectangle of four corners in preview-data pixels, y upwards, the last pixel included.
    static SRectDouble locatedCornersToRect(const SPointDouble corners[4], double dataHeight);
    // The usable entries' rectangles scaled from the preview data size to target, at most limit.
    std::vector<SRectDouble> locatedRects(const cf::Array& entries, const SSizeDouble& target, std::size_t limit) const;
    void endPlatenPreview(const SRectDouble& autoCropRect);
    void endPlatenPreviewAndCreateCrop(const SRectDouble& autoCropRect);
    void endPlatenThumbnailPreview(const SRectDouble& autoCropRect, const cf::Array& mcPoints);
    void setCapsFilmSizeRects(const cf::Array& located);
    void endFilmThumbnailPreview(const cf::Array& located);
    void endFilmPlatenPreview(const cf::Array& located);
    void endFilmPlatenPreview(const cf::Array& located, std::int32_t capsFilmSize, std::int32_t userFilmSize);
    // limit -1: every default frame; n: the first n.
    void createDefaultFilmCrop(std::int32_t limit);
    cf::Array getDefaultFilmSizeRects(std::int32_t code) const;
    void addDefaultFilmSizeRects(std::int32_t code, const cf::Array& frames);
    void setDefaultFilmSizeRects(std::int32_t code, const cf::Array& frames, const cf::Dictionary& area);
    void setDefaultFilmSizeRectsForBlowne(const cf::Array& frames, double dpi, const cf::Dictionary& area);
    static std::int32_t convFilmSizeCapsToUIM(std::int32_t filmType);
    void resizePreviewSize(double magnification);
    void resetPreview(bool clearImage, bool hideCrops, const SSizeDouble& size);

    // ---- image-set notifications to the preview model (image_set_posts.cpp); mode: the UI mode
    // the caller passes ("Mode").
    void updateFocusCropPostByPreview(std::int32_t mode, bool hasPreview, bool changed);
    void updateFocusThumbnailPostByPreview(std::int32_t mode, bool hasPreview);
    void updateImageSetSelectByPreview(std::int32_t mode);
    void updateImageSetAllSelectByPreview(std::int32_t mode, bool multiCrop, bool hasPreview, bool progress);
    void updateImageSetSelectByThumbnailPreview(std::int32_t mode);
    void updateImageSetAllSelectByThumbnailPreview(std::int32_t mode, bool progress);
    void updateImageSetAllSelectByThumbnailPreview(std::int32_t mode);
    void RemakeDeleteCropPostByPreview(std::int32_t mode);
    void remakeMultiCropButtonByPreview();
    void remakeCropAutoCropButtonByPreview(std::int32_t mode);

    // ---- what the module calls of the tabs (the pure ones are each tab's own)
    const std::shared_ptr<ZEZ1800_UIScannerInfo>& getScannerInfoForRequest() const { return mScannerInfo; }
    virtual void setCloseMainWindowButton(std::shared_ptr<ZEZ1800_UI_PushButton> button) {
        mCloseButton = std::move(button);
    }
    virtual void setPreferenceButton(std::shared_ptr<ZEZ1800_UI_PushButton> button) {
        mPreferenceButton = std::move(button);
    }
    virtual void createToolBarItem(std::shared_ptr<ZEZ1800_Toolbar> toolbar) = 0;
    virtual void createPreviewAreaItem(std::shared_ptr<ZEZ1800_UI_PreviewFrame> frame);
    virtual void setEnabledAllControl(bool enabled) = 0;
    void updateMouseCursorRects();
    virtual void willShowWindow() = 0;
    virtual void didShowWindow(bool shown) = 0;
    virtual void showTab() = 0;
    virtual void didShowTabView() = 0;
    virtual void willCloseWindow() = 0;
    virtual void closeWindow() = 0;
    virtual void showModalDialog() = 0;
    virtual void closeModalDialog();
    // The colour-mode menu's number (advanced tab).
    std::int32_t getColorModeNumber() const { return mColorMode; }
    virtual std::int32_t getInputSourceForPostToSM() const = 0;
    virtual void inputSourceChangePostToSM() = 0;
    // The tab's preview (hidden while another tab shows its own).
    virtual void setPreviewViewHidden(bool hidden);
    bool isPreviewViewHidden() const { return mPreviewHidden; }
    // The tab's image-source menu's number (the basic tab reads its pop-up).
    virtual std::int32_t getImageSourceNumber() const { return mImageSource; }
    virtual void endPreviewClearImage() = 0;
    virtual void endFilmPreviewClearImage() = 0;
    virtual void endPreview_previewInfo(ZEZ1800_PreviewInfo* model, const SRectDouble& autoCropRect,
                                        const cf::Array& mcPoints);
    virtual void endFilmPreview_previewInfo(ZEZ1800_PreviewInfo* model, const cf::Array& rects,
                                            std::int32_t filmSize) = 0;
    // After a multi-crop preview in the platen thumbnail view: each thumbnail's crop takes the size
    // of its corrected rectangle.
    virtual void setThumbnailRectFromCropCorRect();
    virtual void setThumbnailImage(ZEZ1800_PreviewInfo* model);
    virtual void setEnabledToolTips() = 0;
    virtual void setValueOfSelectedCrop(std::int32_t value) = 0;
    virtual void enterTextFByOtherControls(const ns::Notification& n) = 0;

    // ---- state, in the declared order
    std::int32_t mUIMode = 0;
    std::shared_ptr<ZEZ1800_QLLocalizedString> mLSobj;
    std::shared_ptr<ZEZ1800_UI_MainWindow> mMainWindow;
    std::shared_ptr<ZEZ1800_UI_TabView> mMainTab;
    std::shared_ptr<ZEZ1800_Toolbar> mToolbar;
    std::shared_ptr<ZEZ1800_UI_PreviewFrame> mPreviewFrame;
    std::shared_ptr<ZEZ1800_UI_Preview> mPreview;
    std::shared_ptr<ZEZ1800_UI_NextThumbnailButton> mNextThumbnailBtn;
    std::shared_ptr<ZEZ1800_ThumbnailSelectView> mTumbnailSelView;
    std::shared_ptr<ZEZ1800_PrefsDialog> mPrefsDialog;
    std::int32_t mScanMode = uim::modes::kScanPlaten;
    bool mPlatenThumbnail = false;
    bool mFilmThumbnail = true;
    bool mZoomScan = false;
    bool mMultiCrop = false;
    std::int32_t mADFDirection = 0;
    std::int32_t mADFBinding = 0;
    bool mHasPreview = false;
    bool mHasNonThumPreview = false;
    bool mMouseEntered = false;
    bool mOnlyClick = false;
    SPointDouble mMouseStart{0, 0};
    SPointDouble mScrollPoint{0, 0};
    bool mSpoitStart = false;
    bool mCommndKey = false;
    bool mOptionKey = false;
    bool mEnableThumbnailBtn = true;
    std::int32_t mToolMode = 0;
    std::int32_t mZoomRate = 0;
    std::int32_t mRotation = 0;
    bool mMirror = false;
    std::int32_t mSpoitMode = -1;
    std::shared_ptr<CropViewC1400> mSpoitView;
    std::shared_ptr<ZEZ1800_CropInfo> mTemplateCrop;
    uim::CropList mCropList;
    std::shared_ptr<ZEZ1800_CropInfo> mClickCrop;
    std::int32_t mThumbnailCount = 0;
    uim::ThumbnailList mThumbnailList;
    bool mSelectAllThumbnail = true;
    cf::Dictionary mDefFilmSizeRects;
    cf::Array mCapsFilmRects;
    bool mUseCapsFilmSize = true;
    std::optional<std::string> mSettingFilePath;
    std::optional<std::string> mDefaultTempPath;
    std::optional<std::string> mDefaultSettingPath;
    std::shared_ptr<ZEZ1800_PreferenceInfo> mPreferenceInfo;
    std::shared_ptr<ZEZ1800_UIScannerInfo> mScannerInfo;
    std::optional<std::string> mLLDversionStr;
    std::optional<std::string> mInterfaceStr;
    std::optional<std::string> mDriverVersionStr;
    bool mRedraw = true;
    bool mNeedScan = false;
    bool mOriginalScan = false;
    bool mPreviewAtStart = false;
    bool mCreateFilmCrop = false;
    bool mChangeThumbnailSize = false;
    bool mChangeThumbnailMode = false;
    bool mChangeFavoriteSetting = false;
    bool mActiveApp = true;
    bool mShowModal = false;
    std::shared_ptr<ui::Image> mTempImage;
    std::vector<std::shared_ptr<ui::Image>> mCursorList;
    std::vector<std::shared_ptr<void>> mDialogList;
    std::shared_ptr<DisabledViewC1400> mDisabledView;
    std::shared_ptr<DisabledViewC1400> mWindowMaskView;
    bool mHighQualityMode = false;
    bool mModal = false;
    std::int32_t mPlatenResolution = 9600;
    SRectDouble mPlatenRect_Pixel96{0, 0, 0, 0};
    SRectDouble mFilmPlatenRect_Pixel96{0, 0, 0, 0};
    SRectDouble mADFPlatenRect_Pixel96{0, 0, 0, 0};
    std::int32_t mProgressStatus = 0;
    // Taken by the tabs' scan-retry threads.
    std::mutex mRetryLock;
    bool mBookCorrectMsg = true;
    bool mClearThumbnailMsg = true;
    bool mLargePicMsg = true;
    bool mColorBitMsg = true;
    bool mFavoriteMsg = true;
    bool mToneSettingMsg = true;
    SSizeDouble mPreviewDataSize{0, 0};
    double mUserSpaceScaleFactor = 1.0;
    UserLocaleUnits mUserLocaleUnits{1, 10, 3};
    uim::modes::PaperSizeTable mPaperSizeTable;
    uim::modes::OutputSizeTable mDefaultOutputSizeTable;
    bool mDoingPerformAction = false;
    std::shared_ptr<ZEZ1800_ProfileCMList> mProfileCMList;
    bool mConnectFAU = false;
    const void* mTwObject = nullptr;
    const void* mUIMObject = nullptr;
    std::int32_t mSystemVersion = 0;
    std::unique_ptr<uim::modes::OutputSizeList> mPrintArray;
    std::unique_ptr<uim::modes::OutputSizeList> mDisplayArray;
    std::unique_ptr<uim::modes::OutputSizeList> mOcrArray;

    // The tab's image-source number (the basic and the advanced tab each number their own).
    std::int32_t mImageSource = 0;
    // The colour mode the requests carry: the advanced tab takes its current source's before each
    // request (syncRequestNumbers); the basic tab's requests carry 0.
    std::int32_t mColorMode = 0;

protected:
    // Hands the call to the installed observer; without one nothing is kept.
    void log(std::string call) const {
        if (sCallObserver) sCallObserver->noted(*this, std::move(call));
    }
    void handedOver(const char* name, const cf::Value& what) const {
        if (sCallObserver) sCallObserver->handed(*this, name, what);
    }
    std::string text(const char* key) const;
    // One image-set post, with the process-image dialog around it for more than one frame.
    void postImageSet(const char* name, cf::Dictionary userInfo, std::int32_t progressCount);
    // The post with "CropList", or "updateImageSetTemplatePost" with "CropTemplate" without frames.
    void postCropsOrTemplate(const char* cropsName, cf::Dictionary userInfo, std::int32_t progressCount);
    // A new selected film frame with the settings of the focused or the template crop.
    std::shared_ptr<ZEZ1800_CropInfo> createFilmFrame(const SRectDouble& shown, bool first);
    // A tab item with its label key and an empty view; returns the view.
    std::shared_ptr<NoFocusViewC1400> addTab(ui::TabView* tabView, const char* identifier, const char* labelKey);
    // The request's object: the module, else the mode.
    const void* requestObject() const { return mUIMObject ? mUIMObject : this; }
    // The preview request's flag "PreviewMode" and the sound check of both requests.
    void postScanSoundTimerIfWanted();
    // Every frame a scan takes: checked thumbnails' crops, none in the multi-crop display, the
    // frames of the list, or the template crop when the list is empty.
    std::vector<const ZEZ1800_CropInfo*> framesToScan() const;

    std::shared_ptr<ZEZ1800_UI_PushButton> mCloseButton, mPreferenceButton;
    std::shared_ptr<NoFocusViewC1400> mPreviewView;
    bool mPreviewHidden = false;

    // The mouse's and the cursors' pieces (mouse.cpp, cursors.cpp).
    void setPressZones(ZEZ1800_CropInfo& crop, const SPointDouble& p);
    void makeImageViewFirstResponder(ui::View* view);
    ui::View* imageView() const;
    void firstDragOnFrame(ZEZ1800_CropInfo& crop);
    void dragFrame(ZEZ1800_CropInfo& crop, const SPointDouble& p);
    void scrollImageViewTo(const SPointDouble& p);
    std::shared_ptr<ui::Cursor> cursorFor(std::int32_t index, bool centred);
    // The picture of a cursor index of the list (the hand's by generation).
    const char* pictureName(std::int32_t index) const;
    std::int32_t spoitCursorIndex() const;
    std::int32_t zoomCursorIndex() const;
    void addFrameCursorRects(ui::View& v, const ui::Rect& f);
    std::array<std::shared_ptr<ui::Cursor>, kCursorCount> mDirectCursors, mRectCursors;

private:
    static CallObserver* sCallObserver;

    // The steps of preferenceDialogClose (pref_close.cpp).
    struct PreferenceChange;
    void forEveryCrop(const std::function<void(ZEZ1800_CropInfo&)>& f);
    void postPreferencesErrorClose(ZEZ1800_PrefsDialog& dialog, const ZEZ1800_PreferenceInfo& preferences);
    PreferenceChange takeOverPreferences(ZEZ1800_PrefsDialog& dialog, ZEZ1800_PreferenceInfo& preferences,
                                         std::int32_t uiMode, std::int32_t imageSource, bool autoScanReflective);
    void passOnLampTimeAndTempFolder(const PreferenceChange& c, ZEZ1800_PreferenceInfo& preferences);
    void lowerDeepColorModesOfEveryCrop();
    void resetExposureOnThumbnailSizeChange(PreferenceChange& c);
    void applyUnchangedColorSetting(PreferenceChange& c);
    void applyChangedColorSetting(PreferenceChange& c);
    void dropBacklightForLargeScan(PreferenceChange& c);
    void requestPreviewAfterPreferences(const PreferenceChange& c);
    void remakeImagesAfterPreferences(std::int32_t uiMode, const PreferenceChange& c);

    void observeClassNotifications();
    void showMessageClassPost(const ns::Notification& n);
    void setProgressStatus(const ns::Notification& n);
    void getDoingPerformAction(const ns::Notification& n);
    void setDoingPerformAction(const ns::Notification& n);
    // The output-size dictionary of the default-setting file for a mode key; null when absent.
    cf::Dictionary outputSizeMenuOf(const cf::Dictionary& settings, const char* modeKey) const;
    void appendDefaultOutputSizes(const cf::Dictionary& menu, const char* key, std::int32_t destination,
                                  std::int32_t unit, uim::modes::OutputSizeList& list);
    void appendSavedOutputSizes();
    void ensureOutputSizeObjects();
};
