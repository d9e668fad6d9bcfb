// The quiet-time dialog: reads the device's quiet (silent) setting, lets the user choose off, on,
// or on between a start and an end time, and writes the choice back. Both requests are
// synchronous posts that the data source relays to the scan module, which answers into the same
// dictionary; a small waiting window of the dialog's own progress-window object stands while
// each is under way.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/cf/value.h"
#include "platform/ui/window.h"

class NoFocusButtonC1400;
class NoFocusRadioC1400;
class NoFocusViewC1400;
class ZEZ1800_ProgressWindowObject;
class ZEZ1800_QLLocalizedString;
namespace ui {
class Box;
class DatePicker;
class TextField;
class View;
}  // namespace ui

namespace uim::settings {
inline constexpr const char* kNCGetSilentSetting = "NC_GetSilentSetting";
inline constexpr const char* kNCSetSilentSetting = "NC_SetSilentSetting";
inline constexpr const char* kSilentSetting = "SilentSetting";
inline constexpr const char* kStartHour = "StartHour";
inline constexpr const char* kStartMinutes = "StartMinutes";
inline constexpr const char* kEndHour = "EndHour";
inline constexpr const char* kEndMinutes = "EndMinutes";
inline constexpr const char* kFuncStatus = "FuncStatus";
inline constexpr std::int32_t kMessageSilentFailed = 1209;
}  // namespace uim::settings

class ZEZ1800_QLUtilityDialog {
public:
    struct Time {
        std::int32_t hour = 0, minute = 0;
        bool operator==(const Time&) const = default;
    };
    static constexpr Time kDefaultStart{21, 0};
    static constexpr Time kDefaultEnd{7, 0};

    ZEZ1800_QLUtilityDialog();
    ~ZEZ1800_QLUtilityDialog();
    ZEZ1800_QLUtilityDialog(const ZEZ1800_QLUtilityDialog&) = delete;
    ZEZ1800_QLUtilityDialog& operator=(const ZEZ1800_QLUtilityDialog&) = delete;

    // Not retained; the data source relays only requests from the user-interface module.
    void setNotificationSender(const void* sender) { mNotificationSender = sender; }
    // nullopt changes nothing.
    void setDeviceName(const std::optional<std::string>& name);
    void setHasCautionMessageInSilentSetting(bool shown);
    // 0 read and then written or cancelled; 1 the device reported an error; -1 another failure
    // (message 1209 shown).
    std::int32_t showUtilityDialog();

    void actionSilentSettingRadioButton() { setEnableSilentSettingDatePicker(); }
    void actionSilentSettingDefaultButton() { setDefaultSilentSetting(); }
    void actionSilentSettingCancelButton() { closeUtilityDialogWithBtnType(0); }
    void actionSilentSettingOKButton() { closeUtilityDialogWithBtnType(1); }

    std::int32_t postGetSilentSettingFromSM();
    std::int32_t postSetSilentSettingToSM();
    // type 0 a read, any other a write.
    std::int32_t analyzeSilentSettingNCReturnValue(const cf::Dictionary& answer, std::int32_t type,
                                                   std::int32_t* selected, Time* start, Time* end);
    void setSilentSettingToControl(std::int32_t setting, Time start, Time end);
    void setDefaultSilentSetting();
    void setEnableSilentSettingDatePicker();
    void closeUtilityDialogWithBtnType(std::int32_t type);
    static void setHourAndMinuteAtDatePicker(ui::DatePicker* picker, Time time);
    static bool getHourAndMinuteAtDatePicker(const ui::DatePicker* picker, Time& time);

    // For tests.
    ui::Window* window() const { return mWindow.get(); }
    NoFocusRadioC1400* radio() const { return mSilentRadioBtn.get(); }
    ui::DatePicker* startPicker() const { return mSilentStartDatePicker.get(); }
    ui::DatePicker* endPicker() const { return mSilentEndDatePicker.get(); }
    ui::TextField* explanation() const { return mSilentExplainTxtF.get(); }
    ui::TextField* caution() const { return mSilentCautionTxtF.get(); }
    ui::View* dateView() const;
    ui::View* settingView() const;
    NoFocusButtonC1400* defaultButton() const { return mSilentDefaultBtn.get(); }
    NoFocusButtonC1400* cancelButton() const { return mSilentCancelBtn.get(); }
    NoFocusButtonC1400* okButton() const { return mSilentOKBtn.get(); }
    ZEZ1800_ProgressWindowObject* progressWindow() const { return mProgressWindow.get(); }

private:
    void createControl();
    void adjustVertically();
    std::string getLocalizedStringForKey(const char* key, std::int32_t tableType) const;
    void addLabelTextField(std::shared_ptr<ui::TextField>& out, ui::View* parent, const ui::Rect& frame,
                           const char* key, std::int32_t tableType);
    void addDatePicker(std::shared_ptr<ui::DatePicker>& out, ui::View* parent, const ui::Rect& frame);
    void addButton(std::shared_ptr<NoFocusButtonC1400>& out, ui::View* parent, const ui::Rect& frame, const char* key,
                   void (ZEZ1800_QLUtilityDialog::*action)());

    const void* mNotificationSender = nullptr;
    std::optional<std::string> mDeviceName;
    std::unique_ptr<ZEZ1800_QLLocalizedString> mLSobj;
    std::shared_ptr<ui::Window> mWindow;
    std::shared_ptr<ui::Box> mBox;
    std::shared_ptr<NoFocusViewC1400> mSilentSettingView;
    std::shared_ptr<ui::TextField> mSilentExplainTxtF;
    std::shared_ptr<NoFocusRadioC1400> mSilentRadioBtn;
    std::shared_ptr<NoFocusViewC1400> mSilentDateView;
    std::shared_ptr<ui::TextField> mSilentStartLabelTxtF;
    std::shared_ptr<ui::DatePicker> mSilentStartDatePicker;
    std::shared_ptr<ui::TextField> mSilentEndLabelTxtF;
    std::shared_ptr<ui::DatePicker> mSilentEndDatePicker;
    std::shared_ptr<ui::TextField> mSilentCautionTxtF;
    std::shared_ptr<ui::Box> mSilentSeparator;
    std::shared_ptr<NoFocusButtonC1400> mSilentDefaultBtn, mSilentCancelBtn, mSilentOKBtn;
    std::shared_ptr<ZEZ1800_ProgressWindowObject> mProgressWindow;
    // What a picker without a time stands for: the values last read, the defaults before.
    Time mLastStart = kDefaultStart, mLastEnd = kDefaultEnd;
};
