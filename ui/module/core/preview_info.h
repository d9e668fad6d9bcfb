// The preview model: the preview image that the scan module delivered (whole platen and zoom),
// the multi-crop items of the last preview, the thumbnail images, the retain table of the scan
// module's kept analyses, and the only builder of scan, preview and crop-correction requests. One
// lives as long as the main window (or the frame picker); the user-interface module creates it.
//
// The object is split by subject: this file and preview_info.cpp hold the object, its small
// operations and its observers; preview_info_mappings.cpp the ...ToSM value mappings,
// preview_info_geometry.cpp the crop rectangles, preview_info_auto_crop.cpp the auto-crop request
// and the unrotating geometry. The builders and the image side join as files of their own.
//
// Main thread only. Its two locks are taken previewLock before cropLock, and nothing is locked
// while cropLock is held; lockPreview / lockCrop refuse (and report) any other order.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/value.h"
#include "platform/ns/notification_center.h"
#include "scan_module/session/scan_info.h"
#include "ui/module/base/uim_lock.h"
#include "ui/module/base/unit_helpers.h"
#include "ui/module/models/crop_info.h"

class ZEZ1800_UIScannerInfo;
class ZEZ1800_PreferenceInfo;
class ZEZ1800_ThumbnailInfo;
class ZEZ1800_BaseScanMode;
class ZEZ1800_StandardMode;
class ZEZ1800_ExtendMode;
class ZEZ1800_MultiScanMode;
class ZEZ1800_UILessScanMode;
class ZEZ1800_SettingToSM;
struct FinalToneParam;
namespace uim::requests {
struct Slot;
}
namespace uim {
struct CorrectionRequest;
}
namespace ui {
class BitmapImageRep;
class Image;
}  // namespace ui

namespace uim {

// Request modes: the tab a request or preview belongs to.
enum RequestMode : std::int32_t {
    kRequestBasic = 0,
    kRequestAdvanced = 1,
    kRequestMultiScan = 2,
    kRequestFramePicker = 3,
};

// Preview modes.
inline constexpr std::int32_t kPreviewWhole = 0;
inline constexpr std::int32_t kPreviewZoom = 1;

// Slots of the retain table: entry 0 belongs to no number.
inline constexpr int kRetainTableSize = kMaxRetainNumber + 1;

// What the preview model reads of a tab to place the request's scan frame. The tabs (and the frame
// picker) implement it; the numbers are those of their pop-ups' represented numbers.
class ScanModeGeometry {
public:
    virtual ~ScanModeGeometry() = default;
    // Size and origin of a paper-size row in preview geometry units (row 0 the whole platen, rows
    // 21 to 31 and 34 the film area, 32 the feeder area).
    virtual SSizeDouble getPaperSizeWH_Pixel96(std::int32_t row) const = 0;
    virtual SPointDouble getPaperSizePoint_Pixel96(std::int32_t row) const = 0;
    virtual SRectDouble getFilmPlatenRect_Pixel96() const = 0;
    // The advanced tab's paper-size and film-size menus; other tabs answer 0.
    virtual std::int32_t getPaperSizePopupNumber() const { return 0; }
    virtual std::int32_t getFilmSizePopupNumber() const { return 0; }
};

// What the preview model asks of the progress window during "setScanningInfoImageAdjustPost".
// The window posts with a pointer to this interface as the notification's object.
class ScanningImageAdjustTarget {
public:
    virtual ~ScanningImageAdjustTarget() = default;
    virtual std::int32_t getCropNow() const = 0;
    virtual void setImageAdjustNum(std::int32_t value) = 0;
};

using CropList = std::vector<std::shared_ptr<ZEZ1800_CropInfo>>;
using ThumbnailList = std::vector<std::shared_ptr<ZEZ1800_ThumbnailInfo>>;

// A request names at most 60 crops (slots 1 ... 60 beside slot 0) and 60 user tone tables (the
// scan module's slots 1 ... 60). A request beyond either is not built: the builder leaves the
// carrier unfilled and shows this message of table "Message".
inline constexpr int kMaxRequestCrops = kScanInfoMaxCrops - 1;
inline constexpr int kMaxUserGammaTables = kScanInfoMaxCrops - 1;
inline constexpr std::int32_t kTooManyCropsMessage = 1900;  // outside the selector's 9000 .. 9100

// One entry of a list whose crops get user tone tables: the crop it stands for, and whether it is
// scanned (an unchecked thumbnail is not).
struct ToneItem {
    std::shared_ptr<ZEZ1800_CropInfo> crop;
    bool checked = true;
};
using ToneItems = std::vector<ToneItem>;
ToneItems toneItems(const CropList& crops);
// A thumbnail stands for its crop when it has one, else for its thumbnail crop.
ToneItems toneItems(const ThumbnailList& thumbnails);

// makeUserToneCurve::'s record: the caller's entry count and its three output tables.
struct UserToneCurveRecord {
    std::int32_t count = 0;
    std::uint16_t* red = nullptr;
    std::uint16_t* green = nullptr;
    std::uint16_t* blue = nullptr;
};

// "CropList" of a notification: the crops carried as object values; other entries are skipped.
CropList cropListFromValue(const cf::Value& value);
cf::Array cropListValue(const CropList& crops);

// A point dictionary {"X", "Y"} with two numbers.
bool readPoint(const cf::Value& value, SPointDouble& point);
cf::Dictionary pointDictionary(cf::Value x, cf::Value y);

}  // namespace uim

class ZEZ1800_PreviewInfo {
public:
    // init: sizes and counters 0, no images, retain table cleared, the 26 observers registered.
    ZEZ1800_PreviewInfo();
    // Removes the observers; the images, arrays and locks go with the object.
    ~ZEZ1800_PreviewInfo();
    ZEZ1800_PreviewInfo(const ZEZ1800_PreviewInfo&) = delete;
    ZEZ1800_PreviewInfo& operator=(const ZEZ1800_PreviewInfo&) = delete;

    // ---- what the module and the modes hand in
    void setTWAINObject(const void* twainObject, const void* uimObject) {
        mTwObject = twainObject;
        mUIMObject = uimObject;
    }
    void setTWAINObject(const void* twainObject) { mTwObject = twainObject; }
    void setUIMObject(const void* uimObject) { mUIMObject = uimObject; }
    // Null keeps the record held; the sensor kind is the record's until a builder reads it again.
    void setScannerInfo(std::shared_ptr<ZEZ1800_UIScannerInfo> info);
    const std::shared_ptr<ZEZ1800_UIScannerInfo>& getScannerInfo() const { return mUIScannerInfo; }
    void setCropImagesetIF(std::int32_t generation) { mSMInterfaceMode = generation; }
    void setADFPrefetch(std::int32_t prefetch) { mADFPrefetch = prefetch; }
    void setPlatenResolution(std::int32_t dpi) { mPlatenResolution = dpi; }
    std::int32_t getPlatenResolution() const { return mPlatenResolution; }
    void setPreviewDataSize(const SSizeDouble& size) { mPreviewDataSize = size; }

    // ---- the current preview: the zoom image while the preview mode is 1, else the whole one
    void setPreviewWidth(std::int32_t width);
    void setPreviewHeight(std::int32_t height);
    std::int32_t getPreviewWidth() const { return getPreviewWidth(mPreviewMode); }
    std::int32_t getPreviewHeight() const { return getPreviewHeight(mPreviewMode); }
    std::int32_t getPreviewWidth(std::int32_t mode) const { return mode == uim::kPreviewZoom ? mZoomWidth : mOWidth; }
    std::int32_t getPreviewHeight(std::int32_t mode) const {
        return mode == uim::kPreviewZoom ? mZoomHeight : mOHeight;
    }
    // The model owns what it is given; a new image frees the one held.
    void setOriginalPixel24(std::unique_ptr<uim::RGBImage> image);
    uim::RGBImage* getOriginalPixel24() const { return getOriginalPixel24(mPreviewMode); }
    uim::RGBImage* getOriginalPixel24(std::int32_t mode) const;
    void setBeforeAdjustPixel24(std::unique_ptr<uim::RGBImage> image);
    uim::RGBImage* getBeforeAdjustPixel24() const;
    std::int32_t getPreviewMode() const { return mPreviewMode; }
    SRectDouble getAutoCropRect() const { return autoCrop; }
    const cf::Array& getMultiCropPoints() const { return multiCropPoints; }
    std::int32_t getThumbnailAuto() const { return mThumbnailAuto; }
    std::int32_t getMode() const { return mMode; }

    // ---- preview intake counters
    void setsendSize(std::int32_t size) { msendSize = size; }
    std::int32_t getsendSize() const { return msendSize; }
    void setSendDataOffset(std::uint64_t offset) { mOffset = offset; }
    std::uint64_t getSendDataOffset() const { return mOffset; }
    void setdcnt(std::int32_t count) { mdcnt = count; }
    std::int32_t getdcnt() const { return mdcnt; }

    // ---- retain numbers 1 ... 60
    // Counts each crop's number once more; numbers outside 1 ... 60 (from files) are ignored.
    void setRetainTable(const uim::CropList& crops);
    void clearRetainNumberAll() { mSetRetainTable.fill(0); }
    // The lowest free number, now counted once; 0 when all 60 are in use.
    std::int32_t searchRetainNumber();
    std::int32_t getRetainUseCount(std::int32_t number) const;

    // ---- multi-crop items of the last platen preview
    // The scan module's item list ("AutoMultiRect"); an item that is not a dictionary of four
    // points, "min" and "max" (each {"X", "Y"} of numbers) counts as absent.
    void setmultiCropPointArray(const cf::Array& items, bool thumbnailMode, std::int32_t duplicate,
                                std::int32_t platenThumbnailSize);
    static bool isMultiCropItem(const cf::Value& item);

    // ---- compositing of every crop, in the all-crops order (unselected, selected, focused last)
    static uim::CropList allCropsOrder(const uim::CropList& crops);
    void reMakeAllCropPrevAndHistData(uim::RGBImage* composite, uim::RGBImage* beforeAdjust, const uim::CropList& crops,
                                      std::int32_t width, std::int32_t height);
    void reMakeAllCropPrevData(uim::RGBImage* composite, const uim::CropList& crops, std::int32_t width,
                               std::int32_t height);
    // One crop's corrected image (and its before-adjustment image into the second buffer) pasted
    // where its rectangle lies, clipped to the image's own size and to the buffer; 0, or -1 when
    // nothing could be pasted (composite.cpp).
    std::int32_t reMakeCropPrevAndHistData(uim::RGBImage* composite, uim::RGBImage* beforeAdjust,
                                           const ZEZ1800_CropInfo& crop, std::int32_t width, std::int32_t height);
    std::int32_t reMakeCropPrevData(uim::RGBImage* composite, const ZEZ1800_CropInfo& crop, std::int32_t width,
                                    std::int32_t height);

    // The colour-adjustment value per crop slot of the last scan request ("%d" of the slot); the
    // scan builders fill it, and set whether the requesting tab has a preview.
    const cf::Dictionary& getImageAdjust() const { return mImageAdjust; }
    void setHasPreview(bool hasPreview) { mHasPreview = hasPreview; }

    // ---- locks: previewLock before cropLock, nothing under cropLock
    // False when not taken: a re-entry of the same lock, or an order the rule forbids (reported).
    bool lockPreview();
    void unlockPreview();
    bool lockCrop();
    void unlockCrop();
    UIM_Lock* getPreviewLock() const { return previewLock.get(); }
    UIM_Lock* getCropLock() const { return cropLock.get(); }

    // ---- request value mappings (preview_info_mappings.cpp); value and request mode -> code
    std::int32_t getInputSourceToSM(std::int32_t source, std::int32_t mode) const;
    std::int32_t getImageSourceToSM(std::int32_t source, std::int32_t mode) const;
    std::int32_t getImageDocumentTypeToSM(std::int32_t source, std::int32_t mode) const;
    std::int32_t getBitDepthToSM(std::int32_t value, std::int32_t mode) const;
    // type 0 previews, 1 scans.
    std::int32_t getColorModeToSM_scanMode_type(std::int32_t value, std::int32_t mode, std::int32_t type) const;
    std::int32_t getColorModeToSM(std::int32_t value, std::int32_t mode) const;
    std::int32_t getColorSettingToSM(std::int32_t value, const ZEZ1800_PreferenceInfo* pref, std::int32_t mode) const;
    std::int32_t getOnePassToSM(std::int32_t source, bool multiCrop, std::int32_t mode, bool thumbnail) const;
    std::int32_t getAutoExitToSM(std::int32_t afterScan) const;
    std::int32_t getADFPrefetch(std::int32_t source, std::int32_t mode) const;
    std::int32_t getADFRotationToSM(std::int32_t source, std::int32_t direction, std::int32_t mode) const;
    std::int32_t getADFInvertToSM(std::int32_t source, std::int32_t direction, std::int32_t binding, bool revised,
                                  std::int32_t mode) const;
    std::int32_t getCopyGammaToSM(std::int32_t source, std::int32_t colorMode, std::int32_t colorSetting,
                                  const ZEZ1800_CropInfo* crop, std::int32_t mode) const;
    std::int32_t getDestinationToSM(std::int32_t destination) const;
    std::int32_t getAutoToneToSM(std::int32_t colorAdjust, std::int32_t mode) const;
    std::int32_t getFilmDetectAreaToSM(std::int32_t value, std::int32_t mode) const;
    // Writes the preference's input profile of the code's source type into `location`; nothing for
    // codes above 6 or a path that does not end inside its 1024 bytes. True when written.
    bool getSourceProfileToSM(std::int32_t inputSource, const ZEZ1800_PreferenceInfo* pref,
                              CMProfileLocation* location) const;
    std::int32_t getCropImageDocumetType_imageSource_colSet_sMode(std::int32_t colorAdjust, std::int32_t source,
                                                                  std::int32_t colorSetting, std::int32_t mode) const;
    std::int32_t getCropImageDocumetType_imageSource_sMode(std::int32_t colorAdjust, std::int32_t source,
                                                           std::int32_t mode) const;
    std::int32_t getUISettingDocumentToSM(std::int32_t source, std::int32_t colorSetting, std::int32_t colorMode,
                                          bool preview, std::int32_t imageAdjust, std::int32_t copyGamma,
                                          std::int32_t autoFine, std::int32_t mode) const;

    // ---- crop rectangles (preview_info_geometry.cpp); R quarter turns, M mirror, W x H the area
    static void setScanRectPixel2(SRectDouble* dest, std::int32_t R, std::int32_t M, double W, double H, double x,
                                  double y, double w, double h);
    static void setScanRectPixel(SRectDouble* dest, std::int32_t R, double W, double H, double x, double y, double w,
                                 double h);
    static void setScanRectPixel3(SRectDouble* dest, std::int32_t R, std::int32_t M, double W, double H, double x,
                                  double y, double w, double h);
    static void setScanRectPixelADF(SRectDouble* dest, std::int32_t R, double x, double y, double w, double h);
    static void setScanSizePixel(SRectDouble* dest, std::int32_t R, double width, double height);
    void setCropScanRect(const ZEZ1800_CropInfo& crop, CropSetting* record, std::int32_t R, std::int32_t M, double W,
                         double H) const;
    void setCropScanRectThumbAuto(const ZEZ1800_CropInfo& crop, CropSetting* record, std::int32_t R, std::int32_t M,
                                  double W, double H, double tx, double ty, double tw, double th) const;
    void setOrgPixelLRect2(SRectDouble* dest, bool zoom, std::int32_t R, std::int32_t M, double W, double H, double x,
                           double y, double w, double h, bool edge) const;
    void setOrgPixelLRectReCal(SRectDouble* dest, bool zoom, std::int32_t R, std::int32_t M, double W, double H,
                               double x, double y, double w, double h, bool edge) const;
    void setOrgPixelLRect2ThumbAuto(SRectDouble* dest, std::int32_t R, double W, double H, double x, double y, double w,
                                    double h) const;
    // The request's scan frame in inches, by the request mode (mMode).
    ScanRect getScanRectToSM(std::int32_t imageSource, const uim::ScanModeGeometry* mode) const;

    // ---- auto-crop and unrotating (preview_info_auto_crop.cpp)
    void remakeCropAutoCropButton(const ns::Notification& n);
    // {"min": {"X", "Y"}, "max": {"X", "Y"}} or null (the whole preview).
    void setAutoCropInitRect(const cf::Dictionary& rect);
    static SRectDouble setLotationRectP96(const SRectDouble& rect, const SSizeDouble& visibleSize,
                                          std::int32_t rotation);
    static void setLotationRectPRV(SRectDouble* rect, double width, double height, std::int32_t rotation);
    void setFilmCropScanRect(const ZEZ1800_CropInfo& crop, CropSetting* record, std::int32_t rotation,
                             std::int32_t mirror, double VW, double VH, double SX, double SY, double PW, double PH,
                             double OX, double OY) const;
    void setOrgPixelLRectThumbnail(SRectDouble* dest, const ZEZ1800_CropInfo& crop) const;

    // ---- image settings of a crop record (preview_info_image_settings.cpp); true: note the crop's
    // colour adjustment for the progress window
    bool setImageSettingInCropSettingStd(CropSetting* record, const ZEZ1800_CropInfo& crop, bool preview,
                                         std::int32_t source, std::int32_t choice, bool ver310, bool ver1400,
                                         bool ver1500) const;
    void setImageSettingInCropSettingStdAutoFine(CropSetting* record, const ZEZ1800_CropInfo& crop, bool preview,
                                                 std::int32_t source, std::int32_t choice, bool ver1700) const;
    bool setImageSettingInCropSettingExt(CropSetting* record, const ZEZ1800_CropInfo& crop, bool preview,
                                         std::int32_t colorMode, std::int32_t choice, std::int32_t source, bool ver310,
                                         bool ver1400, bool ver1500) const;
    void setImageSettingInCropSettingForUILess(CropSetting* record, const ZEZ1800_CropInfo& crop,
                                               std::int32_t choice) const;

    // ---- user tone tables (preview_info_user_gamma.cpp)
    // Posts "Set_User_Gamma" with the module as object (the model itself without one).
    void setUserGammaTableToSM(std::int32_t number, const ZEZ1800_CropInfo& crop, double gamma);
    void setUserGammaValue(cf::Dictionary& dict, const ZEZ1800_CropInfo& crop, double gamma) const;
    void setUserGammaSplineValue(cf::Dictionary& dict, const ZEZ1800_CropInfo& crop) const;
    void setUserGammaSplineChannelValue(cf::Dictionary& dict, std::int32_t channel, std::int32_t kind,
                                        const ZEZ1800_CropInfo& crop) const;
    // 0: no user table needed, -1: one is.
    std::int32_t checkUserGammaDefault(const ZEZ1800_CropInfo& crop, double gamma) const;
    // One number per item: 0 none, -1 unchecked, n >= 1 table n. False (and the list unusable) when
    // the items need more than kMaxUserGammaTables tables.
    bool checkUserGammaTable(const uim::ToneItems& items, std::vector<std::int32_t>& gmTable) const;
    bool setUserGammaNumTable(const uim::ToneItems& items, std::vector<std::int32_t>& gmTable, std::int32_t count,
                              double gamma);
    std::int32_t setUserGammaNumTableFirstCrop(const uim::ToneItems& items, std::int32_t count, double gamma);
    void makeToneCurveParam(FinalToneParam* param, const ZEZ1800_CropInfo& crop) const;
    void makeToneCurveParam(FinalToneParam* param, const ZEZ1800_CropInfo& crop, double gamma) const;
    void setToneSelectTableofPrev(std::uint16_t* master, std::uint16_t* red, std::uint16_t* green, std::uint16_t* blue,
                                  const ZEZ1800_CropInfo& crop) const;
    // The tables are made at 65536 entries; the caller's tables receive `count` of them (at most 65536).
    void makeUserToneCurve(std::int32_t count, std::uint16_t* red, std::uint16_t* green, std::uint16_t* blue,
                           double gamma, const ZEZ1800_CropInfo& crop) const;
    void makeUserToneCurve(const uim::UserToneCurveRecord& record, const ZEZ1800_CropInfo& crop) const;

    // The image rectangles of the platen thumbnails, by thumbnail number (the thumbnail images'
    // part fills them).
    void setThumbnailImageRects(std::vector<SRectDouble> rects) { thumbnailImageRect = std::move(rects); }

    // ---- the owner of the preview and its reset-image error (compositing)
    void setPrevModeandId(std::int32_t mode, ZEZ1800_StandardMode* standard, ZEZ1800_ExtendMode* extend);
    void setUIResetImageError(bool error);
    bool getUIResetImageError() const { return mUIReset; }

    // ---- thumbnail images (thumbnail_images.cpp)
    // The film frames' lists (frame dictionaries in the thumbnail list's order); the frame count.
    std::int32_t createThumbnailImageData(const cf::Array& frames, const uim::ThumbnailList& thumbnails);
    // The platen items' lists; the item count.
    std::int32_t createThumbnailImageDataPlaten(const uim::ThumbnailList& thumbnails, const cf::Array& items);
    // Empties the image and rectangle lists; the uncorrected copies stay until the next creation.
    void removeThumbnailImageData();
    // The image at the index, its rectangle written to `rect`; null (and a log line) past the lists.
    std::shared_ptr<ui::Image> getThumbnailImageDataAtIndex(std::int32_t index, SRectDouble* rect) const;
    // The inner crop's corrected (before-adjustment) image pasted into the thumbnail crop's own at
    // the inner crop's place, clipped to both; the thumbnail crop's image as a new image (empty
    // without one). Without an inner image nothing is pasted.
    std::shared_ptr<ui::Image> setThumbnailImageDataP(ZEZ1800_CropInfo& thumbnailCrop, const ZEZ1800_CropInfo* inner);
    std::shared_ptr<ui::Image> setThumbnailImageHistDataP(ZEZ1800_CropInfo& thumbnailCrop,
                                                          const ZEZ1800_CropInfo* inner);
    // A copy of the crop's corrected (0) or before-adjustment (other) image; empty without one.
    std::unique_ptr<uim::RGBImage> setThumbnailImageDataD(const ZEZ1800_CropInfo& crop, std::int32_t which) const;
    // The thumbnail crop's two images replaced by copies of the data (none for empty data).
    void resetThumbnailCropImagedata(ZEZ1800_CropInfo& thumbnailCrop, const uim::RGBImage* corImage,
                                     const uim::RGBImage* histImage) const;
    const std::vector<std::unique_ptr<uim::RGBImage>>& getThumbnailImageDefaultData() const {
        return thumbnailImageDefaultData;
    }
    const std::vector<std::unique_ptr<uim::RGBImage>>& getThumbnailImageHistData() const {
        return thumbnailImageHistData;
    }

    // ---- request builders (preview_info_requests*.cpp)
    // The settings folder's temporary folder, which replaces an unusable one of the preferences.
    void setDefaultTempPath(const std::string& path) { mDefaultTempPath = path; }
    void scanSettingPlatenCropFromStd(ScanInfo& info, ZEZ1800_StandardMode& mode);
    void scanSettingFilmCropFromStd(ScanInfo& info, ZEZ1800_StandardMode& mode);
    void scanSettingPlatenCropFromExt(ScanInfo& info, ZEZ1800_ExtendMode& mode);
    void scanSettingFilmCropFromExt(ScanInfo& info, ZEZ1800_ExtendMode& mode);
    void scanSettingFilmCropFromUILess(ScanInfo& info, ZEZ1800_UILessScanMode& mode);

    // ---- crop-correction records (crop_correction_records.cpp); each fills slot k of the
    // request and answers the crop's own auto-tone value
    std::int32_t cropSettingDataSM(uim::CorrectionRequest& request, std::int32_t k, ZEZ1800_CropInfo& crop);
    std::int32_t setCropThumbnailSettingDataSM(uim::CorrectionRequest& request, std::int32_t k, ZEZ1800_CropInfo& crop,
                                               const ScanRect& rect);
    std::int32_t setCropThumbnailSettingDataSMForUILess(uim::CorrectionRequest& request, std::int32_t k,
                                                        ZEZ1800_CropInfo& crop, const ScanRect& rect);
    // The item's corner points x1, y1, ... x4, y4; answers 0.
    std::int32_t setCropThumbnailSettingDataSM2(uim::CorrectionRequest& request, std::int32_t k, ZEZ1800_CropInfo& crop,
                                                const SPointDouble (&points)[4], bool placement);
    void multicropSettingDataSM(uim::CorrectionRequest& request, ZEZ1800_CropInfo& crop);

    // ---- crop corrections (crop_correction.cpp): one "crop_Imageset2" round trip per request
    // The request's dictionary posted with the module as object; the reply taken from its cells.
    // `placement` null: none. Always 0.
    std::int32_t call_crop_Imageset2(ZEZ1800_CropInfo& crop, uim::CorrectionRequest& request, bool store,
                                     const SRectDouble* placement, std::int32_t hsl);
    static void freeCropItem(uim::CorrectionRequest& request);
    // `number` is the crop's 1-based place in the list being corrected; 0 starts a new pass.
    std::int32_t setCropImagedataSM(ZEZ1800_CropInfo& crop, std::int32_t number);
    void setMultiCropImagedataSM(ZEZ1800_CropInfo& crop);
    void setThumbnailCropImageDefaultdataSM(ZEZ1800_CropInfo& crop, const ScanRect& rect);
    void setThumbnailCropImagedataSM(ZEZ1800_CropInfo& crop, std::int32_t number, const ScanRect& rect);
    void setThumbnailCropImageDefaultdataSM2(ZEZ1800_CropInfo& crop, const SPointDouble (&points)[4]);
    void setThumbnailCropImagedataSM2(ZEZ1800_CropInfo& thumbnailCrop, ZEZ1800_CropInfo* inner, std::int32_t number,
                                      const SPointDouble (&points)[4], bool hsl);
    void setCropImagedataSM_HSL(ZEZ1800_CropInfo& crop);
    void setThumbnailCropImagedataSM_HSL(ZEZ1800_CropInfo& crop, const ScanRect& rect);
    std::int32_t getTgtRetainNum() const { return mTgtRetainNum; }
    bool getZoomRetain() const { return mZoomRetain; }

    // ---- compositing (composite.cpp)
    // Refills the corner triangles of a slanted multi-crop item's corrected image from the
    // composite beneath (grey outside it).
    void changeMultiCropMaskdata(ZEZ1800_CropInfo& crop, const uim::RGBImage& composite);
    // A copy of the buffer (the current preview's size) handed to the visible mode's redraw.
    void changeDrawPreviewArea(const uim::RGBImage& buffer);
    // The whole raw preview as an RGB bitmap representation; null without one.
    std::shared_ptr<ui::BitmapImageRep> setOriginalPreviewData() const;
#ifdef QLUIM_DEBUG_TIFF
    // Debugging aid: the buffer as "<name>.tif" in a private temporary folder; the path, or "".
    std::string setPreviewAllData(std::int32_t width, std::int32_t height, const uim::RGBImage& buffer,
                                  const std::string& name) const;
#endif

private:
    void observe(const char* name, void (ZEZ1800_PreviewInfo::*handler)(const ns::Notification&));
    void registerObservers();
    SSizeDouble previewImageSize(bool zoom) const;
    double currentMonitorGamma() const;
    // Request header H; `value` is the basic source, or the advanced colour mode with `source`.
    void requestHeader(ScanInfo& info, const ZEZ1800_BaseScanMode& mode, std::int32_t source, std::int32_t colorMode,
                       std::int32_t type) const;
    void colourMatching(ScanInfo& info, const ZEZ1800_PreferenceInfo* pref, std::int32_t choice) const;
    std::string requestTempPath(const ZEZ1800_PreferenceInfo* pref) const;
    // Hands the record to the carrier, or, for a refused request, shows the message instead.
    void finishRequest(ZEZ1800_SettingToSM* carrier, const ScanInfo& info);
    void refuseRequest();
    // The numbers of the list's tables (every entry counted); a refused table list sets mRefused.
    std::vector<std::int32_t> userGammaNumbers(const uim::ToneItems& items, double gamma);
    // The slots of the list's entries (uim::requests::slotsOf); more than kMaxRequestCrops sets
    // mRefused and gives none.
    std::vector<uim::requests::Slot> requestSlots(const uim::ToneItems& items, bool forward);
    // A scan request's start: whether a preview exists, and the sensor kind.
    void noteScanRequest(bool hasPreview);
    // The scan-request values the basic and the advanced tab set alike: the film detection area,
    // the thumbnails' sum mode and the feeder prefetch.
    void scanSourceFields(ScanInfo& info, const ZEZ1800_BaseScanMode& mode, const ZEZ1800_PreferenceInfo* pref,
                          std::int32_t source, std::int32_t kind);
    void fillStdCropRecord(CropSetting& record, const ZEZ1800_CropInfo& crop, const ZEZ1800_StandardMode& mode,
                           std::int32_t source, std::int32_t choice, std::int32_t slot);
    void oneTouchHeader(ScanInfo& info, const ZEZ1800_PreferenceInfo* pref) const;
    bool uiLessRequest(ScanInfo& info, ZEZ1800_UILessScanMode& picker);
    bool extImageSettings(CropSetting& record, const ZEZ1800_CropInfo& crop, const ZEZ1800_ExtendMode& mode,
                          bool preview, std::int32_t choice) const;
    bool placeStdThumbnail(CropSetting& record, const ZEZ1800_CropInfo& crop, const ZEZ1800_ThumbnailInfo& thumbnail,
                           ScanInfo& info, double W, double H);
    // scanSettingPlatenCropFromExt's three cases: multi-crop items, the template, every crop.
    void platenMultiCropItemsFromExt(ScanInfo& info, ZEZ1800_ExtendMode& mode);
    void platenTemplateFromExt(ScanInfo& info, ZEZ1800_ExtendMode& mode);
    void platenCropsFromExt(ScanInfo& info, ZEZ1800_ExtendMode& mode, const uim::ToneItems& items);
    bool placePlatenCropFromExt(CropSetting& record, ZEZ1800_CropInfo& crop, ZEZ1800_ExtendMode& mode, ScanInfo& info,
                                std::size_t index);

    // Observers of this file.
    void previewModeChange(const ns::Notification& n);
    void remakeMultiCropButton(const ns::Notification& n);
    void resetRetainNumber(const ns::Notification& n);
    void setScanningInfoImageAdjust(const ns::Notification& n);
    // The request builders and the image side, in their own files.
    void previewSettingFromStd(const ns::Notification& n);
    void scanSettingFromStd(const ns::Notification& n);
    void previewSettingFromExt(const ns::Notification& n);
    void scanSettingFromExt(const ns::Notification& n);
    void scanSettingFromMulti(const ns::Notification& n);
    void scanSettingFromAuto(const ns::Notification& n);
    void previewSettingFromUILess(const ns::Notification& n);
    void scanSettingFromUILess(const ns::Notification& n);
    void retainSettingFromExt(const ns::Notification& n);
    void updateFocusCrop(const ns::Notification& n);
    void updateFocusThumbnail(const ns::Notification& n);
    void updateFocusThumbnailPlaten(const ns::Notification& n);
    void remakeDeleteCrop(const ns::Notification& n);
    void updateImageSetSelected(const ns::Notification& n);
    void updateImageSetSelectedThumbnail(const ns::Notification& n);
    void updateImageSetSelectedThumbnailPlaten(const ns::Notification& n);
    void updateImageSetAllSelected(const ns::Notification& n);
    void updateImageSetAllSelectedThumbnail(const ns::Notification& n);
    void updateImageSetAllSelectedThumbnailPlaten(const ns::Notification& n);
    void updateImageSetTemplate(const ns::Notification& n);
    void updateImageSetHSL(const ns::Notification& n);

    // Crop corrections and compositing: the request header and record, the retain steps, the
    // composite of the current preview, and the updates that arrive while a correction's post runs.
    ZEZ1800_BaseScanMode* correctionMode() const;
    ZEZ1800_BaseScanMode* visibleMode() const;
    void correctionHeader(ScanInfo& info);
    void correctionRecord(uim::CorrectionRequest& request, std::int32_t k, const ZEZ1800_CropInfo& crop, double gamma);
    void correctionValues(CropSetting& record, const ZEZ1800_CropInfo& crop, double gamma);
    void retainSettingFor(ZEZ1800_CropInfo& crop, CropSetting& record);
    void sendRetaining(ZEZ1800_CropInfo& crop, std::int32_t number, const ScanRect* thumbnailRect);
    void applyToAllValues(CropSetting& record, const ZEZ1800_CropInfo& crop) const;
    void correctionImageExchange(ZEZ1800_CropInfo& crop, uim::CorrectionRequest& request);
    std::unique_ptr<uim::RGBImage> newComposite() const;
    void redrawAndFree(std::unique_ptr<uim::RGBImage> composite);
    void postProgress();
    // True when the update came inside a correction's post (a lock of the image side is held by
    // this thread): it is queued and runs once the outer update is done.
    bool deferNested(const ns::Notification& n, void (ZEZ1800_PreviewInfo::*handler)(const ns::Notification&));
    void runDeferred();
    struct DeferredUpdate {
        ns::Notification notification;
        void (ZEZ1800_PreviewInfo::*handler)(const ns::Notification&);
    };
    std::vector<DeferredUpdate> mDeferred;
    bool mRunningDeferred = false;

    std::int32_t mPreviewMode = uim::kPreviewWhole;
    SRectDouble autoCrop{};
    SRectDouble prevInitAutoCrop{};
    cf::Array multiCropPoints;
    // The thumbnail images (thumbnail_images.cpp): the frames handled by an update, the lists.
    enum class ThumbnailUpdate { Focus, Selected, All };
    void clearThumbnailLists();
    bool postsFrameProgress(std::size_t frames) const;
    static std::vector<std::size_t> thumbnailsHandled(const uim::ThumbnailList& list, ThumbnailUpdate which);
    uim::ThumbnailList thumbnailListOf(const ns::Notification& n);
    void tellModeThumbnailImages();
    void restoreThumbnailCrop(ZEZ1800_CropInfo& thumbnailCrop, std::size_t i) const;
    void updateFilmThumbnails(const ns::Notification& n, ThumbnailUpdate which);
    void updatePlatenThumbnails(const ns::Notification& n, ThumbnailUpdate which);
    std::vector<std::shared_ptr<ui::Image>> thumbnailImageData;
    std::unique_ptr<uim::RGBImage> mThumbnailComposite;  // the film updates' composite, reused
    std::vector<SRectDouble> thumbnailImageRect;
    std::vector<std::unique_ptr<uim::RGBImage>> thumbnailImageDefaultData;
    std::vector<std::unique_ptr<uim::RGBImage>> thumbnailImageHistData;
    std::int32_t mOWidth = 0, mOHeight = 0;
    std::int32_t spp = 3;
    std::unique_ptr<uim::RGBImage> original24;
    std::unique_ptr<uim::RGBImage> befAdjust24;
    std::int32_t mZoomWidth = 0, mZoomHeight = 0;
    std::int32_t sppZoom = 3;
    std::unique_ptr<uim::RGBImage> originalZoom24;
    std::unique_ptr<uim::RGBImage> befAdjustZoom24;
    std::int32_t msendSize = 0;
    std::uint64_t mOffset = 0;
    std::int32_t mdcnt = 0;
    std::int32_t mMode = uim::kRequestBasic;
    SSizeDouble mPreviewDataSize{};
    bool mCIS = false;
    ZEZ1800_StandardMode* mstdModeId = nullptr;
    ZEZ1800_ExtendMode* mextModeId = nullptr;
    ZEZ1800_UILessScanMode* mUiLessMode = nullptr;
    std::unique_ptr<UIM_Lock> cropLock;
    std::unique_ptr<UIM_Lock> previewLock;
    std::array<std::int32_t, uim::kRetainTableSize> mSetRetainTable{};
    std::int32_t mTgtRetainNum = 0;
    bool mZoomRetain = false;
    bool mUIReset = false;
    bool mNeedDocumentType = false;
    std::int32_t mSMInterfaceMode = 0;
    std::int32_t mPlatenResolution = 0;
    std::int32_t mThumbnailAuto = 0;
    cf::Dictionary mImageAdjust;
    bool mVer1700 = false;
    bool mHasPreview = false;
    std::shared_ptr<ZEZ1800_UIScannerInfo> mUIScannerInfo;
    const void* mTwObject = nullptr;
    const void* mUIMObject = nullptr;
    std::int32_t mADFPrefetch = -1;
    std::string mDefaultTempPath;
    // Set by a crop builder that cannot build the request (too many crops or tables).
    bool mRefused = false;
};
