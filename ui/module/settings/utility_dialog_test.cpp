// The quiet-time dialog against the device double: what a read shows, which answers are refused
// (message 1209) or are the device's own errors, what OK writes, the waiting window around each
// request, and the layout's fitting of long texts.
#include "ui/module/settings/utility_dialog.h"

#include <gtest/gtest.h>

#include "platform/ui/date_picker.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/scantime/progress/progress_window.h"
#include "ui/module/settings/testing/scanner_fixture.h"

namespace {

using namespace uim::settings;
using namespace uim::settings::testing;
using Time = ZEZ1800_QLUtilityDialog::Time;

cf::Dictionary answer(std::int64_t status, std::int64_t setting, std::int64_t sh, std::int64_t sm, std::int64_t eh,
                      std::int64_t em) {
    cf::Dictionary d;
    d.set(kFuncStatus, status);
    d.set(kSilentSetting, setting);
    d.set(kStartHour, sh);
    d.set(kStartMinutes, sm);
    d.set(kEndHour, eh);
    d.set(kEndMinutes, em);
    return d;
}

std::vector<std::int64_t> values(const cf::Dictionary& d) {
    std::vector<std::int64_t> out;
    for (const char* key : {kSilentSetting, kStartHour, kStartMinutes, kEndHour, kEndMinutes})
        out.push_back(d.get(key).intValue(-99));
    return out;
}

class uim_quiet : public ScannerTabTest {
protected:
    std::int32_t run(bool fromModule = true, bool caution = true) {
        std::int32_t result = -99;
        runScript([&] {
            quiet = std::make_unique<ZEZ1800_QLUtilityDialog>();
            if (fromModule) quiet->setNotificationSender(&ids.module);
            quiet->setDeviceName(std::string("SIM-CCD2"));
            quiet->setHasCautionMessageInSilentSetting(caution);
            result = quiet->showUtilityDialog();
        });
        return result;
    }
    std::unique_ptr<ZEZ1800_QLUtilityDialog> quiet;
};

TEST_F(uim_quiet, ATimedSettingShowsItsTimesWithEnabledPickersAndCancelWritesNothing) {
    device->readAnswer = answer(0, 2, 22, 30, 6, 15);
    then([this] {
        EXPECT_EQ(quiet->radio()->selectedRow(), 2);
        EXPECT_TRUE(quiet->startPicker()->isEnabled());
        EXPECT_TRUE(quiet->endPicker()->isEnabled());
        EXPECT_EQ(quiet->startPicker()->toolTip(), "TT_SILENT_STARTTIME");
        EXPECT_EQ(quiet->endPicker()->toolTip(), "TT_SILENT_ENDTIME");
        EXPECT_EQ(quiet->startPicker()->field()->stringValue(), "22:30");
        EXPECT_EQ(quiet->endPicker()->field()->stringValue(), "06:15");
        EXPECT_FALSE(quiet->caution()->isHidden());
        click(quiet->cancelButton());
    });
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(device->writes.empty());
    ASSERT_EQ(device->waits.size(), 1u);
    EXPECT_TRUE(device->waits[0].shown) << "the waiting window stands during the read";
    EXPECT_EQ(device->waits[0].text, "Message number 1720");
    EXPECT_EQ(device->waits[0].title, "SIM-CCD2");
    EXPECT_FALSE(quiet->progressWindow()->silentTimeWindow()) << "and is closed after it";
    EXPECT_TRUE(messages.empty());
}

TEST_F(uim_quiet, SettingOneDisablesThePickersWithoutTips) {
    device->readAnswer = answer(0, 1, 23, 0, 5, 45);
    then([this] {
        EXPECT_EQ(quiet->radio()->selectedRow(), 1);
        EXPECT_FALSE(quiet->startPicker()->isEnabled());
        EXPECT_FALSE(quiet->endPicker()->isEnabled());
        EXPECT_FALSE(quiet->startPicker()->hasToolTip());
        EXPECT_FALSE(quiet->endPicker()->hasToolTip());
        EXPECT_EQ(quiet->startPicker()->field()->stringValue(), "23:00");
        click(quiet->cancelButton());
    });
    EXPECT_EQ(run(), 0);
}

TEST_F(uim_quiet, UnusableReadsAreRefusedAndDeviceErrorsAreLeftToTheScanModule) {
    struct Case {
        const char* what;
        cf::Dictionary read;
        std::int32_t result;
        std::vector<int> shown;
    };
    cf::Dictionary missing = answer(0, 2, 22, 30, 6, 15);
    missing.remove(kEndMinutes);
    const Case cases[] = {
        {"hour 24", answer(0, 2, 24, 0, 6, 15), -1, {kMessageSilentFailed}},
        {"minute 60", answer(0, 2, 22, 0, 6, 60), -1, {kMessageSilentFailed}},
        {"setting 3", answer(0, 3, 22, 30, 6, 15), -1, {kMessageSilentFailed}},
        {"a missing value", missing, -1, {kMessageSilentFailed}},
        {"a refusal", answer(-3, 2, 22, 30, 6, 15), -1, {kMessageSilentFailed}},
        {"no status", cf::Dictionary{}, -1, {kMessageSilentFailed}},
        {"a device error", answer(5, 2, 22, 30, 6, 15), 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        device->readAnswer = c.read;
        EXPECT_EQ(run(), c.result);
        EXPECT_EQ(messages, c.shown);
        EXPECT_FALSE(quiet->window()->isVisible()) << "the window is never shown";
    }
}

TEST_F(uim_quiet, DefaultsThenOkWritesTheDefaultsWithTheWaitingWindow) {
    device->readAnswer = answer(0, 2, 22, 30, 6, 15);
    then([this] { click(quiet->defaultButton()); });
    then([this] {
        EXPECT_EQ(quiet->radio()->selectedRow(), 0);
        EXPECT_FALSE(quiet->startPicker()->isEnabled());
        click(quiet->okButton());
    });
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(device->writes.size(), 1u);
    EXPECT_EQ(values(device->writes[0]), (std::vector<std::int64_t>{0, 21, 0, 7, 0}));
    ASSERT_EQ(device->waits.size(), 2u);
    EXPECT_TRUE(device->waits[1].shown);
    EXPECT_EQ(device->waits[1].text, "Message number 1721");
}

TEST_F(uim_quiet, RowOneAndOkSendsTheTimesShownInTheDisabledPickers) {
    device->readAnswer = answer(0, 2, 22, 30, 6, 15);
    then([this] { clickCell(quiet->radio(), 1); });
    then([this] {
        EXPECT_FALSE(quiet->startPicker()->isEnabled()) << "the radio's action applies the picker rule";
        click(quiet->okButton());
    });
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(device->writes.size(), 1u);
    EXPECT_EQ(values(device->writes[0]), (std::vector<std::int64_t>{1, 22, 30, 6, 15}));
}

TEST_F(uim_quiet, WriteAnswersMapLikeReads) {
    const std::pair<std::optional<std::int64_t>, std::int32_t> cases[] = {{-1, -1}, {std::nullopt, -1}, {4, 1}, {0, 0}};
    for (const auto& [status, result] : cases) {
        SCOPED_TRACE(status ? std::to_string(*status) : "missing");
        messages.clear();
        device->readAnswer = answer(0, 0, 21, 0, 7, 0);
        device->writeStatus = status;
        then([this] { click(quiet->okButton()); });
        EXPECT_EQ(run(), result);
        EXPECT_EQ(messages, result == -1 ? std::vector<int>{kMessageSilentFailed} : std::vector<int>{});
    }
}

TEST_F(uim_quiet, ARequestFromTheDialogItselfIsNotRelayed) {
    device->readAnswer = answer(0, 2, 22, 30, 6, 15);
    EXPECT_EQ(run(false), -1);
    EXPECT_EQ(device->reads, 0);
    EXPECT_EQ(messages, std::vector<int>{kMessageSilentFailed});
}

TEST_F(uim_quiet, TheCautionCanBeHiddenAndOnlyALongExplanationGrowsTheWindow) {
    device->readAnswer = answer(0, 0, 21, 0, 7, 0);
    then([this] {
        EXPECT_TRUE(quiet->caution()->isHidden());
        EXPECT_EQ(quiet->window()->contentView()->frame().height(), 400) << "a short text moves nothing";
        EXPECT_EQ(quiet->dateView()->frame().minY(), 165);
        click(quiet->cancelButton());
    });
    EXPECT_EQ(run(true, false), 0);
    const double shortHeight = quiet->settingView()->frame().height();

    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "A long explanation of quiet mode. ";
    module->setBundle(registerEchoVariant("com.pelva.test.quiet-long", {{"SILENT_CAPTION_LABEL", longText}}));
    ZEZ1800_QLUtilityDialog grown;
    const double explainHeight = grown.explanation()->frame().height();
    EXPECT_GT(explainHeight, 17);
    const double needed = grown.explanation()->frame().minY() + explainHeight + 15;
    EXPECT_EQ(grown.window()->contentView()->frame().height(), 400 + (needed - shortHeight))
        << "the window grows by what the setting view lacks";
    EXPECT_EQ(grown.settingView()->frame().height(), needed);
}

}  // namespace
