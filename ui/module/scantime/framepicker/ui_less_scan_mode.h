// The frame picker of film scans without the main window: one resizable window with a thumbnail
// per film frame of the preview (each with a numbered check box), a select-all box, an
// instruction and two buttons (Back and Next, or Cancel and Scan on newer models). It posts the
// film preview request, takes the thumbnails the preview yields and posts the scan request for the
// checked frames, or tells the data source that the user gave up. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cf/value.h"
#include "platform/ui/color.h"
#include "platform/ui/geometry.h"
#include "platform/ui/responder.h"
#include "ui/module/core/preview_info.h"

namespace ui {
// Declarations are enough here because the members hold these types by pointer, which keeps the
// widget headers out of the including files.
class Box;
class Button;
class TextField;
class View;
class Window;
class WindowController;
}  // namespace ui
class DisabledViewC1400;
class NoFocusButtonC1400;
class NoFocusImageViewC1400;
class NoFocusTextFieldC1400;
class ZEZ1800_ColorButton;
class ZEZ1800_CropInfo;
class ZEZ1800_PreferenceInfo;
class ZEZ1800_PreviewFrameView;
class ZEZ1800_PreviewInfo;
class ZEZ1800_QLLocalizedString;
class ZEZ1800_ThumbnailInfo;
class ZEZ1800_UIScannerInfo;

// Set up with the scanner info, platen resolution and module before the run. A run goes from
// setScanDic and previewStart through createThumbnail and setThumbnailImage to the user's clicks,
// and ends in scanStart or the cancel post. Must be owned by a shared_ptr, or the Back and Next
// clicks are dropped.
class ZEZ1800_UILessScanMode : public ui::Responder, public uim::ScanModeGeometry {
public:
    ZEZ1800_UILessScanMode();
    // Defined in the source file, where the type held by the unique_ptr member is complete.
    ~ZEZ1800_UILessScanMode() override;
    // Not copyable: observers and requests identify the picker by its address, and a copy would
    // share its window and views.
    ZEZ1800_UILessScanMode(const ZEZ1800_UILessScanMode&) = delete;
    ZEZ1800_UILessScanMode& operator=(const ZEZ1800_UILessScanMode&) = delete;

    // ---- set-up and getters
    void setPreferenceInfo(std::shared_ptr<ZEZ1800_PreferenceInfo> info) { mPreferenceInfo = std::move(info); }
    const std::shared_ptr<ZEZ1800_PreferenceInfo>& getPreferenceInfo() const { return mPreferenceInfo; }
    void setScannerInfo(std::shared_ptr<ZEZ1800_UIScannerInfo> info) { mScannerInfo = std::move(info); }
    // Null until set; the request code then uses threshold 0 and asks for no document type.
    const std::shared_ptr<ZEZ1800_UIScannerInfo>& getScannerInfo() const { return mScannerInfo; }
    void setUserSpaceScaleFactor(double factor) { mUserSpaceScaleFactor = factor; }
    // Set this before setScanDic, which converts the requested width with it at once; a later
    // change does not convert the width again.
    void setPlatenResolution(std::int32_t dpi) { mPlatenResolution = dpi; }
    std::int32_t getPlatenResolution() const { return mPlatenResolution; }
    void setFilmPlatenRect_Pixel96(const SRectDouble& rect) { mFilmPlatenRect_Pixel96 = rect; }
    SRectDouble getFilmPlatenRect_Pixel96() const override { return mFilmPlatenRect_Pixel96; }
    SSizeDouble getPaperSizeWH_Pixel96(std::int32_t) const override;
    SPointDouble getPaperSizePoint_Pixel96(std::int32_t) const override;
    // The objects are stored as bare addresses and not owned.
    void setTWAINObject(const void* object) { mTwObject = object; }
    // Becomes the sender of the requests. While it is null, the picker stands in as sender and a
    // warning is printed once.
    void setUIMObject(const void* module) { mUIMObject = module; }
    void setTWAINObject(const void* object, const void* module) {
        mTwObject = object;
        mUIMObject = module;
    }
    // Not null after construction. Callers share the picker's own record, so changes made through
    // it affect later requests.
    const std::shared_ptr<ZEZ1800_CropInfo>& getTemplateCrop() const { return mTemplateCrop; }
    const cf::Dictionary& getScanDic() const { return mScanDic; }
    std::int32_t getInputSource() const { return mInputSource; }
    void setInputSource(std::int32_t source) { mInputSource = source; }
    const uim::CropList& getCropList() const { return mCropList; }
    // A reference to the live list: removeAllThumbnail empties it, so copy it if it has to last
    // longer.
    const uim::ThumbnailList& getThumbnailList() const { return mThumbnailList; }
    // A list made elsewhere (the request builders' tests); it has no views in the window.
    void setThumbnailList(uim::ThumbnailList list) {
        mThumbnailList = std::move(list);
        // The count must follow the list whenever the list is replaced.
        mThumbnailCount = static_cast<std::int32_t>(mThumbnailList.size());
    }
    std::int32_t getThumbnailCount() const { return mThumbnailCount; }
    const std::shared_ptr<ui::Window>& getWindow() const { return mWindow; }
    std::int32_t getProgressStatus() const { return mProgressStatus; }
    void setProgressStatusValue(std::int32_t status) { mProgressStatus = status; }

    // ---- the run
    void setScanDic(const cf::Dictionary& scan);
    // Posts at once and needs no window; the settings come from whoever answers the carrier post.
    void previewStart();
    void scanStart();
    // Call it in pairs, first with enable false and then with true. The covering view marks the
    // blocked state, and buttons decides whether the controls are also greyed out.
    void setEnabledAllControl(bool enable, bool buttons);
    bool isBlocked() const { return mDisabledView != nullptr; }
    void createDialog();
    void showDialog();
    void closeDialog();

    // ---- thumbnails (frame list of the preview, film size number, film type value)
    void createThumbnail(ZEZ1800_PreviewInfo* model, const cf::Array& frames, std::int32_t filmSize,
                         std::int32_t filmType);
    void createThumbnailInfo(std::int32_t index, const SRectDouble& rect, bool hidden);
    void setThumbnailImage(ZEZ1800_PreviewInfo* model);
    void resizeThumbnailFrame(std::int32_t index);
    void resizeThumbnailFrame();
    // Detaches views and observers as well as clearing the list; the destructor relies on it too.
    void removeAllThumbnail();

    // ---- the user's controls
    void clickNextBtn();
    void clickBackBtn();
    void clickNextBtnPerformSelector();
    void clickBackBtnPerformSelector();
    // The sender must be the check box of one of the thumbnails; the select-all box is brought in
    // line afterwards.
    void clickThumbnailCheckBox(ui::Responder* sender);
    void clickSelectAllCheckBox();
    // Expects the event and the zero-based thumbnail number in the user info; a notification
    // lacking either is ignored.
    void clickFrameView(const ns::Notification& n);
    // Deliberately empty body: such events change nothing, and zooming is done by clickFrameView
    // alone.
    void mouseEventOnThumbnail(const ns::Notification&) {}

    // ---- the window's delegate hooks
    bool windowShouldClose();
    void windowDidResize();
    // Resizing by the zoom button is refused while the controls are blocked.
    bool windowShouldZoom() const { return mDisabledView == nullptr; }
    ui::Size windowWillResize(const ui::Size& proposed) const;

    // The controls, for the module and the tests.
    ZEZ1800_PreviewFrameView* previewFrame() const { return mPreviewFrame.get(); }
    // The picker keeps ownership of the returned control, and the pointer is null as long as the
    // control has not been created.
    NoFocusButtonC1400* selectAllBox() const { return mAllSelectCbx.get(); }
    ui::View* scanButton() const;
    ui::View* backButton() const;
    ui::View* rightPanel() const;

private:
    class Delegate;

    std::string text(const std::string& key, const char* table) const;
    std::shared_ptr<ui::Image> picture(const char* name) const;
    // Const although it may print a warning, which is why the warned flag is mutable.
    const void* requestObject() const;
    void post(const char* name, const cf::Dictionary& info = cf::Dictionary::null());
    void postRequest(bool preview);
    // Takes the member function to run later; the step is skipped if the window is no longer
    // visible by then.
    void defer(void (ZEZ1800_UILessScanMode::*step)());
    bool anyChecked() const;
    void updateSelectAllBox();
    void frontAgain();
    void cancelClose();
    void setControlsEnabled(bool on);
    void layoutPreviewFrame();
    bool generation1500() const;

    // The step graphics of the newer layouts: the view, its five pictures' frames and names.
    struct StepGraphics {
        ui::Rect view, line, number1, dot1, number2, dot2;
        // Five pictures need only four names, because both dots are drawn from the same one.
        const char *linePicture, *number1Picture, *dotPicture, *number2Picture;
    };
    void createStepGraphics(const StepGraphics& g);
    std::shared_ptr<NoFocusTextFieldC1400> stepHeading(const char* key, const ui::Color& colour) const;
    void createScanButton(const ui::Rect& frame, const ui::Color& enabled, const ui::Color& disabled, const char* enter,
                          const char* exit, const char* down);
    void createCancelRow();
    void createRightAreaForVer1400();
    void createRightAreaForVer1300();
    void createRightAreaForVer1200();
    std::shared_ptr<ui::Box> rightBox();
    std::shared_ptr<NoFocusButtonC1400> selectAllCheckBox(const std::string& key);
    std::shared_ptr<NoFocusButtonC1400> pushButton(const ui::Rect& frame, const std::string& title, bool next);

    void applicationDidBecomeActive();
    void applicationWillResignActive();

    // May be null; text() then answers with the keys themselves.
    std::unique_ptr<ZEZ1800_QLLocalizedString> mLSobj;
    std::shared_ptr<ui::WindowController> mWindowCtrl;
    std::shared_ptr<ui::Window> mWindow;
    std::shared_ptr<ZEZ1800_PreviewFrameView> mPreviewFrame;
    std::shared_ptr<ui::View> mRightView;
    std::shared_ptr<NoFocusButtonC1400> mNextBtn;
    std::shared_ptr<ui::Box> mRightBox;
    std::shared_ptr<ui::View> mRightSubView;
    std::shared_ptr<ui::View> mStepImageView;
    std::shared_ptr<NoFocusImageViewC1400> mLineView, mImageView_1, mDotView_1, mImageView_2, mDotView_2;
    std::shared_ptr<NoFocusTextFieldC1400> mStep1Title, mStep2Title;
    std::shared_ptr<ZEZ1800_ColorButton> mScanBtn;
    std::shared_ptr<NoFocusTextFieldC1400> mMsgTxtF;
    std::shared_ptr<NoFocusButtonC1400> mAllSelectCbx;
    std::shared_ptr<ui::Box> mSeparator;
    std::shared_ptr<NoFocusButtonC1400> mBackBtn;
    std::shared_ptr<ZEZ1800_PreferenceInfo> mPreferenceInfo;
    std::shared_ptr<ZEZ1800_UIScannerInfo> mScannerInfo;
    // In force until setPlatenResolution is called.
    std::int32_t mPlatenResolution = 9600;
    SRectDouble mFilmPlatenRect_Pixel96{};
    std::shared_ptr<ZEZ1800_CropInfo> mTemplateCrop;
    uim::CropList mCropList;
    uim::ThumbnailList mThumbnailList;
    // Kept equal to the size of mThumbnailList by setThumbnailList and removeAllThumbnail.
    std::int32_t mThumbnailCount = 0;
    // Non-null exactly while the controls are blocked; there is no separate flag to keep in step.
    std::shared_ptr<DisabledViewC1400> mDisabledView;
    // Starts as a null dictionary, which tells "no request yet" from an empty request.
    cf::Dictionary mScanDic = cf::Dictionary::null();
    std::int32_t mInputSource = 4;
    std::int32_t mProgressStatus = 0;
    double mUserSpaceScaleFactor = 1.0;
    const void* mTwObject = nullptr;
    const void* mUIMObject = nullptr;

    std::shared_ptr<Delegate> mDelegate;
    bool mObservingApplication = false;
    mutable bool mWarnedNoModule = false;  // the missing module is told once
};
