// A crop-correction request: a scan request of two crop slots (slot 0 empty) whose crop record
// carries four reply cells, and what the scan module wrote through them.
//
// The cells travel as pointer values in the request dictionary; the scan module, in the same
// process, writes the image size and the addresses of two RGB images it allocated with the C
// allocator. The request owns its cells: after the post they are read once (takeReply), the
// images are copied into the preview model's own image type and freed at that edge, and the cells
// are cleared. Whatever is still in them when the request goes is freed with it, so an answer is
// never leaked nor freed twice.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "scan_module/session/scan_info.h"
#include "ui/module/models/crop_info.h"

namespace uim {

// Names of the correction exchanges and of the image-side notifications' keys.
namespace correction {
inline constexpr const char* kCrop_Imageset2 = "crop_Imageset2";
inline constexpr const char* kSetProcessImagePercentagePost = "setProcessImagePercentagePost";
inline constexpr const char* kCropCor = "CropCor";
inline constexpr const char* kMultiCropMode = "multiCropMode";
inline constexpr const char* kCropTemplate = "CropTemplate";
inline constexpr const char* kZoomRetain = "ZoomRetain";
inline constexpr const char* kImageSetTarget = "ImageSetTarget";
inline constexpr const char* kThumbnailMode = "ThumbnailMode";
inline constexpr const char* kPlatenThumbnailMode = "PlatenThumbnailMode";
}  // namespace correction

// The auto-tone value of a crop whose analysis the scan module keeps (menu "DATA_PERSISTENCE").
inline constexpr std::int32_t kAutoToneDataPersistence = 5;

// The four cells of one crop record, as the scan module writes them.
struct ReplyCells {
    std::int32_t width = 0;
    std::int32_t height = 0;
    void* corrected = nullptr;     // "DATA_P"
    void* beforeAdjust = nullptr;  // "DATA_H"

    ReplyCells() = default;
    ReplyCells(const ReplyCells&) = delete;
    ReplyCells& operator=(const ReplyCells&) = delete;
    // Frees the images that nobody took.
    ~ReplyCells();
    // Points the record's reply fields at these cells.
    void attach(CropSetting& record);
    // Frees both images and zeroes every cell.
    void clear();
};

// What one record's cells held, checked: images only when both sizes are >= 0 and
// width x height x 3 fits an int32 (the scan module's buffers never exceed it); otherwise no
// image and sizes 0, as a failed crop.
struct CropReply {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::unique_ptr<RGBImage> corrected;
    std::unique_ptr<RGBImage> beforeAdjust;
    bool refused = false;  // the cells named impossible sizes
};
// Reads the cells once, takes their images over and clears them.
CropReply takeReply(ReplyCells& cells);
// The bytes of an RGB image of w x h pixels, or -1 when a side is negative or the size does not
// fit an int32.
std::int64_t rgbBytes(std::int64_t width, std::int64_t height);

struct CorrectionRequest {
    ScanInfo info;
    // One cells object per used crop record (slot 0 has none).
    std::array<std::unique_ptr<ReplyCells>, kScanInfoMaxCrops> cells;

    CorrectionRequest() = default;
    CorrectionRequest(const CorrectionRequest&) = delete;
    CorrectionRequest& operator=(const CorrectionRequest&) = delete;
    // A zeroed record in slot k with its reply cells attached.
    CropSetting& newSlot(std::int32_t k);
    CropSetting* record(std::int32_t k) const;
    ReplyCells* replyCells(std::int32_t k) const;
    // The number of used slots: never more than the two of a correction.
    std::int32_t usedSlots() const;
};

}  // namespace uim
