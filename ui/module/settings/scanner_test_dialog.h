// The scanner self-test: a small modal window whose Start posts the test request; the scan module
// runs the whole test inside that post and answers with a status and an end notification. Close
// ends the window with 1 when the last test reported an error, else 0. The window keeps level 12
// (above the preferences dialog) whenever it becomes key or updates.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/cf/value.h"
#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "platform/ui/window.h"

class NoFocusButtonC1400;
class NoFocusTextFieldC1400;
class ZEZ1800_UIScannerInfo;
class ZEZ1800_QLLocalizedString;
namespace ui {
class ScrollView;
class TextField;
}  // namespace ui

namespace uim::settings {
inline constexpr const char* kExecuteScannerTestPost = "ExecuteScannerTestPost";
inline constexpr const char* kDisplayScannerTestStatusPost = "DisplayScannerTestStatusPost";
inline constexpr const char* kEndScannerTestPost = "EndScannerTestPost";
inline constexpr const char* kTestStatus = "TestStatus";
inline constexpr std::int32_t kMessageTestPassed = 1630;
inline constexpr int kScannerTestLevel = 12;
inline constexpr double kMessageFieldMinHeight = 78;
}  // namespace uim::settings

class ZEZ1800_ScannerTestDialog : public ui::Window {
public:
    // info may be null (no 1500 titles, an empty name). Create with std::make_shared.
    explicit ZEZ1800_ScannerTestDialog(const std::shared_ptr<ZEZ1800_UIScannerInfo>& info = nullptr);
    ~ZEZ1800_ScannerTestDialog() override;

    // Not retained: the object the request is posted as.
    void setUIMObject(const void* object) { mUIMObject = object; }
    // 0: no error in the last test, or none ran; 1: the last test reported one.
    std::int32_t runModal();

    void clickStartBtn();
    void clickStartBtnPerformSelector();
    void clickCloseBtn();
    void displayScannerTestStatus(const ns::Notification& n);
    void endScannerTest(const ns::Notification& n);
    std::string getMessageString(const cf::Dictionary& userInfo) const;
    void setMessageTextField(const std::string& text);
    void keepLevel();

    ui::TextField* titleField() const;
    ui::TextField* messageField() const;
    NoFocusButtonC1400* startButton() const { return mStartBtn.get(); }
    NoFocusButtonC1400* closeButton() const { return mCloseBtn.get(); }
    std::int32_t error() const { return mError; }

private:
    std::shared_ptr<NoFocusTextFieldC1400> mTitleTxtF;
    std::shared_ptr<ui::ScrollView> mScrollView;
    std::shared_ptr<NoFocusTextFieldC1400> mMsgTxtF;
    std::shared_ptr<NoFocusButtonC1400> mStartBtn;
    std::shared_ptr<NoFocusButtonC1400> mCloseBtn;
    std::int32_t mError = 0;
    std::unique_ptr<ZEZ1800_QLLocalizedString> mLSobj;
    const void* mUIMObject = nullptr;
    std::shared_ptr<ui::WindowDelegate> mLevelKeeper;
    ns::Timer mDeferred;
};
