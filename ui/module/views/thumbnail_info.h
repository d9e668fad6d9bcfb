// The state of one thumbnail frame (a film frame or an item found by multi-crop detection): its
// number, focus, selection and check mark, rotation, mirror, zoom, preview geometry and corner
// points, its crop with an optional thumbnail crop, and the three views that show it. While it has
// a crop, the crop's rotation, mirror and geometry are the ones reported.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/cf/value.h"
#include "platform/ui/responder.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/unit_helpers.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/views/thumbnail_views.h"

class ZEZ1800_ThumbnailInfo : public ui::Responder {
public:
    ZEZ1800_ThumbnailInfo() = default;
    explicit ZEZ1800_ThumbnailInfo(std::int32_t no) : mNo(no) {}
    ~ZEZ1800_ThumbnailInfo() override;
    ZEZ1800_ThumbnailInfo(const ZEZ1800_ThumbnailInfo&) = delete;
    ZEZ1800_ThumbnailInfo& operator=(const ZEZ1800_ThumbnailInfo&) = delete;

    static std::shared_ptr<ZEZ1800_ThumbnailInfo> initWithNo(std::int32_t no) {
        return std::make_shared<ZEZ1800_ThumbnailInfo>(no);
    }
    // Creation values, then the entry; W and H are the film or platen area in geometry units. The
    // crops are not read here: the mode that restores the thumbnails reads them itself.
    static std::shared_ptr<ZEZ1800_ThumbnailInfo> initWithDictionary(const cf::Dictionary& dict,
                                                                     const SSizeDouble& filmPlatenSize);

    std::int32_t getNo() const { return mNo; }
    void setFocus(bool on);
    bool isFocus() const { return mFocus; }
    void setSelected(bool on);
    bool isSelected() const { return mSelected; }
    void setWillSelected(bool on);
    bool isWillSelected() const;
    void setChecked(bool on);
    bool isChecked() const { return mChecked; }
    void checkBoxAction();

    void setRotation(std::int32_t v);
    std::int32_t getRotation() const;
    void setMirror(bool on);
    bool getMirror() const;
    void setPreviewViewSize(const SSizeDouble& s);
    SSizeDouble getPreviewViewSize() const;
    void setVisiblePreviewSize_Pixel96(const SSizeDouble& s);
    SSizeDouble getVisiblePreviewSize_Pixel96() const;
    void setPreviewStartPoint_Pixel96(const SPointDouble& p);
    SPointDouble getPreviewStartPoint_Pixel96() const;
    void setZoom(bool on) { mZoom = on; }
    bool isZoom() const { return mZoom; }

    bool hasCrop() const { return mCropInfo && mCropInfo->hasCropView(); }
    void setCropInfo(std::shared_ptr<ZEZ1800_CropInfo> crop);
    const std::shared_ptr<ZEZ1800_CropInfo>& getCropInfo() const { return mCropInfo; }
    void setThumbnailCrop(std::shared_ptr<ZEZ1800_CropInfo> crop);
    // The thumbnail crop, or the crop when there is none.
    std::shared_ptr<ZEZ1800_CropInfo> getThumnailCrop() const { return mThumbnailCrop ? mThumbnailCrop : mCropInfo; }
    void saveThumbnailCrop();
    void removeThumbnailCrop();

    void setFrameView(std::shared_ptr<ZEZ1800_ThumbnailFrameView> view) { mFrameView = std::move(view); }
    const std::shared_ptr<ZEZ1800_ThumbnailFrameView>& getFrameView() const { return mFrameView; }
    void setPreviewView(std::shared_ptr<ZEZ1800_ThumbnailPreviewView> view) { mPreviewView = std::move(view); }
    const std::shared_ptr<ZEZ1800_ThumbnailPreviewView>& getPreviewView() const { return mPreviewView; }
    // Makes this record the box's target with the action checkBoxAction.
    void setCheckBox(std::shared_ptr<NoFocusButtonC1400> box);
    const std::shared_ptr<NoFocusButtonC1400>& getCheckBox() const { return mCheckBox; }

    void setHidden(bool hidden);
    bool isHidden() const;
    void getMultiCropPoints(SPointDouble points[4]) const;
    void setMultiCropPoints(const SPointDouble points[4]);

    cf::Dictionary getDictionary() const;

private:
    std::int32_t mNo = 0;
    bool mFocus = false, mSelected = false, mChecked = false;
    std::int32_t mRotation = 0;
    bool mMirror = false;
    bool mZoom = false;
    SSizeDouble mPreviewViewSize{};
    SSizeDouble mVisiblePreviewSize{};
    SPointDouble mPreviewStartPoint{};
    std::array<SPointDouble, 4> mMcPoints{};
    std::shared_ptr<ZEZ1800_CropInfo> mCropInfo;
    std::shared_ptr<ZEZ1800_CropInfo> mThumbnailCrop;
    std::shared_ptr<ZEZ1800_ThumbnailFrameView> mFrameView;
    std::shared_ptr<ZEZ1800_ThumbnailPreviewView> mPreviewView;
    std::shared_ptr<NoFocusButtonC1400> mCheckBox;
};
