// The progress window of every preview, scan, calibration and device wait, and the small notice
// windows it hosts (scanner connect, calibration, quiet time).
//
// ZEZ1800_ProgressWindowObject is the data source's ZEZ1800_ProgressWindow (not itself a window:
// it owns its windows and is their delegate). The data source reaches it through its controller
// and the MainThreadMode methods; the any-thread surface (createProgressWindow, setPercentage, ...)
// queues the matching step to the main thread in the default mode, each step holding the object.
// After a release every step and every main-thread method finds no window and does nothing.
//
// Notifications it posts with the window as object carry the ZEZ1800_ProgressWindow base as the
// sender (the data source's relay compares with its own pointer); fromSender turns it back.
// "setMainWindowObjectPost" goes out with the object's main-window carrier, and
// "setImageSourceAndColorModeStrPost" / "setScanningInfoImageAdjustPost" with the interfaces the
// module and the preview model call (uim::ProgressWindowTexts, uim::ScanningImageAdjustTarget).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/cf/value.h"
#include "platform/ns/notification_center.h"
#include "platform/ui/window.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/base/progress_window_texts.h"
#include "ui/module/base/uim_surface.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/scantime/messages/mes_carriers.h"
#include "ui/module/scantime/progress/progress_rules.h"

namespace ui {
class Box;
class Button;
class Image;
class ProgressIndicator;
class TextField;
class ImageView;
class WindowController;
}  // namespace ui

// Every view of the progress and calibration windows counts from the top.
class ZEZ1800_MessageInfoView : public NoFocusViewC1400 {
public:
    using NoFocusViewC1400::NoFocusViewC1400;
    bool isFlipped() const override { return true; }
};

class ZEZ1800_ScannerConnectWindow : public ui::Window {
public:
    ZEZ1800_ScannerConnectWindow(const ui::Rect& content, unsigned styleMask);
    void setStopEvent(bool on) { mStopEvent = on; }
    bool stopEvent() const { return mStopEvent; }

private:
    bool mStopEvent = false;
};

class ZEZ1800_ProgressWindowObject final : public ZEZ1800_ProgressWindow,
                                           public uim::ProgressWindowTexts,
                                           public uim::ScanningImageAdjustTarget,
                                           public std::enable_shared_from_this<ZEZ1800_ProgressWindowObject> {
public:
    // init: the bundle identifier, the three locks, the scale factor, the poll's observer.
    static std::shared_ptr<ZEZ1800_ProgressWindowObject> make();
    ~ZEZ1800_ProgressWindowObject() override;
    ZEZ1800_ProgressWindowObject(const ZEZ1800_ProgressWindowObject&) = delete;
    ZEZ1800_ProgressWindowObject& operator=(const ZEZ1800_ProgressWindowObject&) = delete;

    // The sender of the object's notifications, and back (nullptr for any other sender).
    const void* sender() const { return static_cast<const ZEZ1800_ProgressWindow*>(this); }
    static ZEZ1800_ProgressWindowObject* fromSender(const void* sender);

    // ---- main thread: the data source's surface ----
    void setInitSettingMainThreadMode(const cf::Dictionary& settings) override;
    void createProgressWindowMainThreadMode() override;
    void showProgressWindowMainThreadMode() override;
    void activateProgressWindowMainThreadMode() override;
    void closeProgressWindowMainThreadMode() override;
    void releaseProgressWindowMainThreadMode() override {}
    std::int32_t setInformationDataMainThreadMode(const cf::Dictionary& information) override;
    std::int32_t setPercentageMainThreadMode(std::int16_t percent) override;
    std::int32_t setScanningInfoMainThreadMode(std::int16_t now, std::int16_t total, std::int16_t source) override;
    std::int32_t setEstimatedRemainingTimeMainThreadMode(std::int16_t minutes) override;
    void setMessageFieldInfoMainThreadMode(std::int32_t messageId, const std::string& format, std::int32_t count,
                                           std::int32_t p1, std::int32_t p2, std::int32_t p3) override;
    void displayCalibrationProcWindowMainThreadMode(std::int32_t mode) override;
    void closeCalibrationProcWindowMainThreadMode() override;
    void displayScannerConnectWindowMainThreadMode() override;
    void closeScannerConnectWindowwMainThreadMode() override;
    void attachMousedownEventMainThreadMode(const std::shared_ptr<ZEZ1800_progressCancelStatus>& cancel) override;
    // The quiet-time window: type 0 reading the setting, any other writing.
    void displaySilentTimeWindowMainThreadModeWithTitle(const std::optional<std::string>& title, std::int32_t type);
    void closeSilentTimeWindowMainThreadMode();

    // ---- any thread: queue the main-thread step ----
    void createProgressWindow();
    void showProgressWindow();
    void closeProgressWindowThreadMode();
    void releaseProgressWindow() {}
    void activateProgressWindow();
    std::int32_t setPercentage(std::int32_t percent);
    std::int32_t setInformationData(const cf::Dictionary& information);
    std::int32_t setScanningInfo(std::int32_t now, std::int32_t total, std::int32_t source);
    std::int32_t setMessageFieldInfo(std::int32_t messageId, const std::string& format, std::int32_t count,
                                     std::int32_t p1, std::int32_t p2, std::int32_t p3);
    std::int32_t setEstimatedRemainingTime(std::int32_t minutes);
    void displayCalibrationProcWindow(std::int32_t mode);
    void closeCalibrationProcWindow();
    // Queues the close (type 2) from any thread; no lock changes hands.
    void doCloseProgressThreadCall();
    // Queues step `type` (0 to 12) with its object (types 5 to 9); other types queue nothing.
    void performSelectorOnMainThread_Register(std::int32_t type, const cf::Dictionary& object);

    // ---- the cancel handshake ----
    void cancelBTAction();
    // 0 created or closed, 2 shown over the main window, -1 cancelled by the user.
    std::int32_t resultProgressWindow() const { return WindowStatus.load(); }

    // ---- the details' texts and flags (the module's answers) ----
    void setMainWindowObject(ui::Window* window) override { uimWindow = window; }
    void setScanMode(std::int32_t mode) override { scanMode = mode; }
    void setImageSourceString(const std::string& text, std::int32_t number) override;
    void setColorModeString(const std::string& text, std::int32_t number) override;
    void setScannerDispInfo(const std::array<bool, 11>& flags) override;
    void setScannerDispInfo10(const std::array<bool, 10>& flags);
    void setScannerDispInfoAutoFineDoc(bool on) override { mFlags.autoFineDoc = on; }
    std::int32_t getCropNow() const override { return mCropNow; }
    void setImageAdjustNum(std::int32_t value) override { mImageAdjustNum = value; }
    std::int32_t getImageAdjustNum() const { return mImageAdjustNum; }
    // The disclosure button's action.
    void DisclosereBTAction();

    // A plain label: not editable, not selectable, no bezel, background or border; alignment 0
    // left, 1 right, 2 centre; the key's text of table "UserInterface" or the empty text.
    void setTextFieldInfo(ui::TextField* field, std::int32_t alignment, const std::optional<std::string>& key);

    // ---- what tests and scripts look at ----
    ui::Window* window() const { return pWindow.get(); }
    ui::Window* calibrationWindow() const { return calibProcWindow.get(); }
    ui::Window* connectWindow() const { return scannerConnectWindow.get(); }
    ui::Window* silentTimeWindow() const { return mSilentTimeWindow.get(); }
    ui::TextField* message1() const { return Message1.get(); }
    ui::TextField* message2() const { return Message2.get(); }
    ui::TextField* progressText() const { return ProgressText.get(); }
    ui::ProgressIndicator* progressBar() const { return ProgressInd.get(); }
    ui::Button* cancelButton() const { return CancelButton.get(); }
    ui::Button* disclosureButton() const { return DisclosereButton.get(); }
    ui::TextField* scanningLine() const { return ScanStInfo.get(); }
    ui::TextField* remainingTimeLabel() const { return RemainTimeLabel.get(); }
    ui::TextField* remainingTime() const { return RemainTimeInfo.get(); }
    ui::TextField* calibrationMessage() const { return CaribMessage.get(); }
    ui::TextField* connectMessage() const { return csMessage.get(); }
    ui::TextField* silentTimeMessage() const { return mSilentTimeMessageTxtF.get(); }
    ui::TextField* rowLabel(progress_window::SettingRow row) const;
    ui::TextField* rowValue(progress_window::SettingRow row) const;
    ui::Box* messageBox() const { return MessageBox.get(); }
    ui::Box* infoBox() const { return InfoBox.get(); }
    ui::Box* detailBox() const { return DetailBox.get(); }
    int sizeState() const { return windowHSt; }
    int layout() const { return layoutType; }
    bool ver17() const { return mVer17L.load(); }
    bool detailShown() const { return DetailDisp; }
    bool listAvailable() const { return DetailSimpleDisp; }
    int fullHeight() const { return windowHeight; }
    int attachEvent() const { return mAttachEv; }
    int cancelEvent() const { return mCancelEv; }
    std::int32_t displayMode() const { return mdispMode.load(); }
    std::int32_t imageSourceNumber() const { return imageSourceNum; }
    const progress_window::CropCopies& crops() const { return mCropSetting; }
    std::int32_t colorSettingValue() const { return colorSetting; }
    std::int32_t copyGammaValue() const { return mCopyGamma; }
    double scaleFactor() const { return mUserSpaceScaleFactor; }

private:
    ZEZ1800_ProgressWindowObject();
    void init();

    // Creation.
    void buildWindow();
    void buildMessageArea();
    void buildDetailsBox();
    void buildSettingsList();
    // The dictionary's steps a to f.
    void applyInformation(const progress_window::Information& in);
    void layoutMessageArea(bool percentShown, bool barShown, bool cancelShown, bool detailsOnInDictionary);
    void applyDetailsSwitch(const progress_window::Information& in, std::optional<bool> forcedDetails,
                            std::optional<bool> forcedSimple, bool simpleList);
    void layoutDetailsBox(const progress_window::Information& in);
    int layoutSettingsList();
    void takeScanInfo(const cf::Dictionary& scanInfo);
    // Heights are frame heights in points, times the scale factor, the top edge kept.
    void setWindowHeight(double height);
    // Steps of the dictionary's percentage and the message field.
    void setMessageFieldText(const std::optional<std::string>& text);
    void fillSettingValues(const CropSetting& crop);
    std::string text(const std::string& key) const;
    std::string messageText(std::int32_t id) const;
    std::optional<std::string> messageFieldText(std::int32_t messageId, const std::string& format, std::int32_t count,
                                                std::int32_t p1, std::int32_t p2, std::int32_t p3) const;
    std::shared_ptr<ui::Image> picture(const char* name) const;
    void keepLevel(ui::Window* w);
    // The queue notices (none on 1700-or-later models).
    void performSelectorOnMainThread_retain(bool registered);
    void runStep(std::int32_t type, const cf::Dictionary& object);
    void runStepBody(std::int32_t type, const cf::Dictionary& object);
    void cancelBTActionPerformSelector();
    void postMainWindowQuestion();
    void attachMousedownEvent(const ns::Notification& n);
    void releaseWindowContents();
    // A queued step that was queued before the Cancel still runs.
    bool cancelled() const { return WindowStatus.load() == -1 && !mInQueuedStep; }

    class Delegate;
    std::shared_ptr<Delegate> mDelegate;

    // State.
    std::atomic<std::int32_t> WindowStatus{0};
    bool showFlg = false;
    int layoutType = 0;
    bool mVer16L = false;
    std::atomic<bool> mVer17L{false};
    int mAttachEv = 0;
    int mCancelEv = 0;
    int windowHSt = 0;
    int windowHeight = 0;
    int windowMid = 0;
    int mMessageBoxHeight = 122;
    int mDetailsBoxHeight = 94;
    bool DetailDisp = false;
    bool DetailSimpleDisp = true;
    bool mStartAnimationFlg = false;
    bool mInQueuedStep = false;
    double mUserSpaceScaleFactor = 1.0;

    // Windows and controls.
    std::shared_ptr<ui::Window> pWindow;
    std::shared_ptr<ZEZ1800_MessageInfoView> MainView, MessageView, InfoView, DetailView;
    std::shared_ptr<ui::Box> MessageBox, InfoBox, DetailBox;
    std::shared_ptr<NoFocusTextFieldC1400> Message1, Message2, ProgressText;
    std::shared_ptr<NoFocusProgressIndC1400> ProgressInd;
    std::shared_ptr<NoFocusButtonC1400> CancelButton;
    std::shared_ptr<ui::Box> Separator1, Separator2;
    std::shared_ptr<NoFocusTextFieldC1400> ScanStLabel, ScanStInfo, RemainTimeLabel, RemainTimeInfo, DetailInfoLabel;
    std::shared_ptr<NoFocusButtonC1400> DisclosereButton;
    std::array<std::shared_ptr<NoFocusTextFieldC1400>, progress_window::kSettingRows> mRowLabels, mRowValues;
    std::shared_ptr<ui::Image> foldItem, spreadItem;
    ui::Rect RemainTimeInfoRect, RemainTimeProcRect;

    // Collaborators.
    std::optional<std::string> mBundleStr;
    std::unique_ptr<ZEZ1800_QLLocalizedString> mPLSobj;
    ui::Window* uimWindow = nullptr;
    ZEZ1800_getMainWindowObj mMainWindowCarrier;

    // Scanning details.
    std::int32_t scanMode = 0;
    std::optional<std::string> imageSourceStr, colorModeStr;
    std::int32_t imageSourceNum = 0;
    std::int32_t colorModeNum = 0;
    std::int32_t colorSetting = 0;
    std::int32_t mCopyGamma = 0;
    progress_window::CropCopies mCropSetting;
    std::int32_t mCropNow = 0;
    std::int32_t mImageAdjustNum = 0;
    progress_window::DisplayFlags mFlags;

    // Locks (no lock changes hands between threads, so thread_mutex is not kept).
    std::mutex msgField_mutex;
    std::mutex perform_mutex;

    // The other windows.
    std::shared_ptr<ui::Window> calibProcWindow;
    std::shared_ptr<ui::WindowController> mCalibController;
    std::shared_ptr<ZEZ1800_MessageInfoView> CaribView;
    std::shared_ptr<NoFocusTextFieldC1400> CaribMessage;
    std::shared_ptr<ui::Image> NoteIconItem;
    std::shared_ptr<NoFocusImageViewC1400> NoteIconView;
    bool calibShowFlag = false;
    std::atomic<std::int32_t> mdispMode{0};
    std::shared_ptr<ZEZ1800_ScannerConnectWindow> scannerConnectWindow;
    std::shared_ptr<NoFocusTextFieldC1400> csMessage;
    std::shared_ptr<NoFocusImageViewC1400> csNoteIconView;
    std::shared_ptr<ui::Window> mSilentTimeWindow;
    std::shared_ptr<NoFocusTextFieldC1400> mSilentTimeMessageTxtF;
};
