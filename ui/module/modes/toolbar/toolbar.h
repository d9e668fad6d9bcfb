// ZEZ1800_Toolbar: the strip of tool buttons above the preview. It creates no button: the basic
// and the advanced mode hand in their own sets, the module the view and the separators. It shows
// the set of the current UI mode (0 basic, 1 advanced, 2 multi-scan: nothing), lays the visible
// buttons out by scan mode and layout generation, enables them by the tables of toolbar_enabling.cpp
// and owns the scan information panel. Every slot may be empty; every operation skips empty slots.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/module/adjust/protocol/panel_controls.h"
#include "ui/module/adjust/scaninfo/info_dialog.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/views/widgets/toolbar_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

class ZEZ1800_Toolbar {
public:
    using ToolButton = std::shared_ptr<ZEZ1800_UI_ToolButton>;
    using ThumbnailButton = std::shared_ptr<ZEZ1800_UI_Tool_ThumbnailButton>;
    using Separator = std::shared_ptr<ZEZ1800_UI_Separator>;

    // initWithScannerInfo:. Asks the module for the data source's bundle ("getDSBundleLocalizePost")
    // for the tool tips.
    explicit ZEZ1800_Toolbar(std::shared_ptr<ZEZ1800_UIScannerInfo> info);
    // dealloc: closes the scan information panel.
    ~ZEZ1800_Toolbar();
    ZEZ1800_Toolbar(const ZEZ1800_Toolbar&) = delete;
    ZEZ1800_Toolbar& operator=(const ZEZ1800_Toolbar&) = delete;

    void setToolbarView(std::shared_ptr<ZEZ1800_UI_ToolbarView> view) { mToolbarView = std::move(view); }
    const std::shared_ptr<ZEZ1800_UI_ToolbarView>& getToolbarView() const { return mToolbarView; }

    // The buttons of both sets: UI mode 0 the basic set, 1 the advanced set, any other is ignored.
    void setPlatenThumbnailButton(ThumbnailButton button, std::int32_t uiMode);
    void setFilmThumbnailButton(ThumbnailButton button, std::int32_t uiMode);
    void setAutoCropButton(ToolButton button, std::int32_t uiMode);
    void setDeleteCropButton(ToolButton button, std::int32_t uiMode);
    void setMirrorButton(ToolButton button, std::int32_t uiMode);
    void setLeftRotateButton(ToolButton button, std::int32_t uiMode);
    void setRightRotateButton(ToolButton button, std::int32_t uiMode);
    void setAllCheckButton(ToolButton button, std::int32_t uiMode);
    void setAllCheckResetButton(ToolButton button, std::int32_t uiMode);
    void setScanInfoButton(ToolButton button, std::int32_t uiMode);
    void setHelpButton(ToolButton button, std::int32_t uiMode);
    void setSelectAllCropButton(ToolButton button, std::int32_t uiMode);
    void setSelectAllFrameButton(ToolButton button, std::int32_t uiMode);

    // The advanced-only buttons.
    void setShowAllCropButton(ToolButton button) { mShowAllCropTBtn = std::move(button); }
    void setClearPrevButton(ToolButton button) { mClearPrevTBtn = std::move(button); }
    void setCropButton(ToolButton button) { mCropTBtn = std::move(button); }
    void setHandButton(ToolButton button) { mHandTBtn = std::move(button); }
    void setZoomButton(ToolButton button) { mZoomTBtn = std::move(button); }
    void setSelectAllCropPushButton(std::shared_ptr<ZEZ1800_UI_Tool_AllCropPushButton> button) {
        mSelectAllCropPBtn = std::move(button);
    }
    void setSelectAllFramePushButton(std::shared_ptr<ZEZ1800_UI_Tool_AllFramePushButton> button) {
        mSelectAllFramePBtn = std::move(button);
    }
    void setMultiCropButton(std::shared_ptr<ZEZ1800_UI_Tool_MultiCropButton> button) {
        mMultiCropPBtn = std::move(button);
    }

    // The separators; index 0 to 4 stands for separator 1 to 5.
    void setHorizontalSeparator(int index, Separator separator);
    void setHorizontalSeparator1(Separator s) { setHorizontalSeparator(0, std::move(s)); }
    void setHorizontalSeparator2(Separator s) { setHorizontalSeparator(1, std::move(s)); }
    void setHorizontalSeparator3(Separator s) { setHorizontalSeparator(2, std::move(s)); }
    void setHorizontalSeparator4(Separator s) { setHorizontalSeparator(3, std::move(s)); }
    void setHorizontalSeparator5(Separator s) { setHorizontalSeparator(4, std::move(s)); }
    void setVerticalSeparator1(Separator s) { mVerticalSep1 = std::move(s); }

    // Made and built on first use, the same panel afterwards.
    const std::shared_ptr<ZEZ1800_InfoDialog>& getScanInfoDialog();

    void setUIMode(std::int32_t uiMode);
    std::int32_t getUIMode() const { return mUIMode; }

    // Layouts: x from 5, stepped per visible item; empty slots do not advance x.
    void setHiddenToolbar(std::int32_t scanMode, std::int32_t count);
    void setHiddenForStandard_V14(std::int32_t scanMode, std::int32_t count);
    void setHiddenForStandard_V15(std::int32_t scanMode);
    void setHiddenForAdvanced_V14(std::int32_t scanMode, std::int32_t count);
    void setHiddenForAdvanced_V15(std::int32_t scanMode);
    void setHiddenForMultiScan();

    void setToolViewWidth(double width);
    double getToolViewWidth() const;

    void setThumbnailMode(bool thumbnail, bool filmMode);
    void setEnabledThumbnailButton(bool enabled, std::int32_t uiMode, bool filmMode);
    void setCropMode(bool on);
    void setHandMode(bool on);
    void setZoomMode(bool on);
    void setMultiCropMode(bool on);

    // Enabling (toolbar_enabling.cpp).
    void setEnabledToolbar_scanMode(std::int32_t scanMode, bool hasPreview, bool zoomTool, std::int32_t cropCount,
                                    bool multiCropMode, bool zoomScanMode, std::int32_t colorMode);
    void setEnabledForStandard_scanMode(std::int32_t scanMode, bool hasPreview, std::int32_t cropCount);
    void setEnabledForStandard_V15_scanMode(std::int32_t scanMode, bool hasPreview, std::int32_t cropCount,
                                            bool zoomScanMode);
    void setEnabledForAdvanced_scanMode(std::int32_t scanMode, bool hasPreview, bool zoomTool, std::int32_t cropCount,
                                        bool multiCropMode, bool zoomScanMode, std::int32_t colorMode);
    void setEnabledForAdvanced_V15_scanMode(std::int32_t scanMode, bool hasPreview, bool zoomTool,
                                            std::int32_t cropCount, bool zoomScanMode);
    void setAllEnabledControl(bool enabled, std::int32_t uiMode);
    void setEnabledMouseDownOnControl(bool on);
    void setEnabledStandardToolTips();
    void setEnabledExtendToolTips();

    // The slots, for the modes' tests.
    struct BasicSet {
        ThumbnailButton platenThumbnail, filmThumbnail;
        ToolButton right, mirror, left, deleteCrop, autoCrop, selectAllCrop;
        ToolButton checkOnAllFrame, checkOffAllFrame, selectAllFrame, help, info;
    };
    struct AdvancedSet : BasicSet {
        ToolButton showAllCrop, zoom, hand, crop, clearPrev;
        std::shared_ptr<ZEZ1800_UI_Tool_AllCropPushButton> selectAllCropPush;
        std::shared_ptr<ZEZ1800_UI_Tool_AllFramePushButton> selectAllFramePush;
        std::shared_ptr<ZEZ1800_UI_Tool_MultiCropButton> multiCropPush;
    };
    BasicSet basicSet() const;
    AdvancedSet advancedSet() const;
    const Separator& horizontalSeparator(int index) const;
    const Separator& verticalSeparator() const { return mVerticalSep1; }

private:
    // The basic set's slot or the advanced set's by the UI mode, nullptr for any other mode.
    template <class Slot>
    Slot* slotFor(std::int32_t uiMode, Slot& basic, Slot& advanced) {
        return uiMode == 0 ? &basic : uiMode == 1 ? &advanced : nullptr;
    }
    template <class Slot, class Button>
    static void keep(Slot* slot, Button button) {
        if (slot) *slot = std::move(button);
    }
    std::string toolTip(const char* key) const { return mLSobj(key, "ToolTips"); }
    bool isVer1500Later() const { return mScannerInfo && mScannerInfo->isVer1500Later(); }

    std::shared_ptr<ZEZ1800_UI_ToolbarView> mToolbarView;
    ThumbnailButton mPlatenThumbnailTBtnS, mFilmThumbnailTBtnS;
    ToolButton mRightTBtnS, mMirrorTBtnS, mLeftTBtnS;
    ToolButton mDeleteCropTBtnS, mAutoCropTBtnS, mSelectAllCropTBtnS;
    ToolButton mCheckOnAllFrameTBtnS, mCheckOffAllFrameTBtnS, mSelectAllFrameTBtnS;
    ToolButton mHelpTBtnS, mInfoTBtnS;
    ThumbnailButton mPlatenThumbnailTBtn, mFilmThumbnailTBtn;
    ToolButton mShowAllCropTBtn, mZoomTBtn, mRightTBtn, mMirrorTBtn, mLeftTBtn, mHandTBtn, mCropTBtn, mClearPrevTBtn;
    ToolButton mCheckOnAllFrameTBtn, mCheckOffAllFrameTBtn, mSelectAllCropTBtn, mSelectAllFrameTBtn;
    ToolButton mAutoCropTBtn, mDeleteCropTBtn, mHelpTBtn, mInfoTBtn;
    std::shared_ptr<ZEZ1800_UI_Tool_AllCropPushButton> mSelectAllCropPBtn;
    std::shared_ptr<ZEZ1800_UI_Tool_AllFramePushButton> mSelectAllFramePBtn;
    std::shared_ptr<ZEZ1800_UI_Tool_MultiCropButton> mMultiCropPBtn;
    Separator mHorizontalSep[5];
    Separator mVerticalSep1;
    std::shared_ptr<ZEZ1800_InfoDialog> mInfoDialog;
    std::int32_t mUIMode = 0;
    adjust::TextLookup mLSobj;
    std::shared_ptr<ZEZ1800_UIScannerInfo> mScannerInfo;
};
