// The device-setting commands against the fake middle-level driver's call log: one table of the
// answer codes and edge cases, and the manual calibration's report.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "scan_module/session/scan_interface.h"
#include "scan_module/session/sm_commands.h"
#include "scan_module/testing/sm_fixture.h"
#include "scan_module/testing/sm_recorder.h"

namespace {

using namespace sm;
using namespace sm_testing;
using Handler = void (ScanInterface_5::*)(const ns::Notification&);

// Works out to 0x01006900, since 105 is 0x69 and moves up one byte. It is positive as a signed
// value, so it cannot be confused with the negative kFunc codes.
constexpr std::uint32_t kDriverError = 0x01000000u | (105u << 8);

// Takes the values in the order of the driver's arguments and checks nothing, so that rows can
// build requests that are out of range.
cf::Dictionary Silent(std::int32_t mode, std::int32_t sh, std::int32_t sm, std::int32_t eh, std::int32_t em) {
    cf::Dictionary d;
    d.set(kSilentSetting, mode);
    d.set(kStartHour, sh);
    d.set(kStartMinutes, sm);
    d.set(kEndHour, eh);
    d.set(kEndMinutes, em);
    return d;
}
// A null value removes the key, which is how a row makes an incomplete request. The dictionary is
// a handle to shared content, so pass a temporary, as the rows do, and not one that is still
// needed unchanged.
cf::Dictionary With(cf::Dictionary d, const char* key, cf::Value v) {
    if (v.isNull())
        d.remove(key);
    else
        d.set(key, std::move(v));
    return d;
}

// The fake driver's control is global, so it is reset before a test, and a test that runs several
// modules resets it again for each of them.
class DeviceSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { fake_mld::control().reset(); }
    // The module has to be gone before the count is taken, because its destruction is what must
    // bring the number of driver works back to 0.
    void TearDown() override {
        module_.reset();
        EXPECT_EQ(fake_mld::control().works(), 0);
    }
    // Writes the parameter list, after an optional edit, into the temporary folder and starts a
    // module from it. The log is cleared once the start-up is done, so that the calls of the
    // command under test stand alone.
    ScanInterface_5& start(const char* list, const std::function<void(ParamList&)>& edit = {}) {
        module_ = std::make_unique<ScanInterface_5>();
        ParamList p(list);
        if (edit) edit(p);
        EXPECT_EQ(module_->InitSetting_object(startDictionary(p.write(folder_), folder_), &dataSource_), 0);
        std::lock_guard<std::mutex> g(fake_mld::control().lock);
        fake_mld::control().calls.clear();
        return *module_;
    }
    // The driver calls of the command slots (those after the start-up).
    static std::vector<fake_mld::Call> commandCalls() {
        std::vector<fake_mld::Call> out;
        // Slot 10 is the calibration, 12 the lamp, 13 the lamp-off time, 65 and 66 get and set the
        // quiet time, 67 and 68 the power-off. A new command slot must be added here, or its calls
        // go unnoticed by the table.
        for (const auto& c : fake_mld::control().log())
            if (c.slot == 10 || c.slot == 12 || c.slot == 13 || (c.slot >= 65 && c.slot <= 68)) out.push_back(c);
        return out;
    }

    // The module is declared last and so destroyed first, while the folder and the data source it
    // was started with still exist. The data source is a plain int because its address is all that
    // is used.
    TempFolder folder_;
    int dataSource_ = 0;
    std::unique_ptr<ScanInterface_5> module_;
};

// Calls the handlers directly instead of posting, and checks three things per row: the status in
// the request, the driver call with its arguments, and the values answered. A row without a call
// also proves that a refused request never reaches the driver.
TEST_F(DeviceSettingsTest, AnswersAndDriverCalls) {
    struct Row {
        const char* name;
        const char* list;  // null: a module without a driver
        std::function<void(fake_mld::Control&)> script;
        Handler handler;
        cf::Dictionary request;
        std::optional<std::int32_t> status;                             // "FuncStatus", none when not answered
        // Slot and integer arguments. The get operations take output pointers alone, so their
        // argument list is empty.
        std::optional<std::pair<int, std::vector<std::int64_t>>> call;  // the one driver call
        cf::Dictionary answer = cf::Dictionary::null();                 // keys the answer holds besides "FuncStatus"
    };
    // Entry 1 of the record is the quiet time and entry 2 the power-off, as SupportCheck indexes
    // them; 2 means offered. supports(1, 2) therefore refuses the quiet time with -5 and still
    // serves the power-off.
    const auto supports = [](std::int32_t silent, std::int32_t power) {
        return [=](fake_mld::Control& c) { c.ability.support = {1, silent, power, 0, 0, 0, 0, 0, 0}; };
    };
    const auto both = supports(2, 2);
    cf::Dictionary silentAnswer = Silent(1, 22, 30, 6, 15);
    cf::Dictionary powerAnswer;
    powerAnswer.set(kAutoPowerOffTime, 3);
    // Most rows change one thing in the valid request 22:30 to 6:15 with mode 1, so that a wrong
    // status points to a single check.
    const std::vector<Row> rows = {
        {"set quiet time", "SMPARAM-v7.plist", both, &ScanInterface_5::NC_SetSilentSetting, Silent(1, 22, 30, 6, 15),
         0, std::pair{66, std::vector<std::int64_t>{1, 22, 30, 6, 15}}},
        {"end minutes 60", "SMPARAM-v7.plist", both, &ScanInterface_5::NC_SetSilentSetting, Silent(1, 22, 30, 6, 60),
         -2, std::nullopt},
        {"mode 3", "SMPARAM-v7.plist", both, &ScanInterface_5::NC_SetSilentSetting, Silent(3, 22, 30, 6, 0), -2,
         std::nullopt},
        {"no start hour", "SMPARAM-v7.plist", both, &ScanInterface_5::NC_SetSilentSetting,
         With(Silent(1, 22, 30, 6, 15), kStartHour, cf::Value()), -7, std::nullopt},
        {"no driver", nullptr, nullptr, &ScanInterface_5::NC_SetSilentSetting, Silent(1, 22, 30, 6, 15), -3,
         std::nullopt},
        {"version 6 quiet time", "SMPARAM-v6.plist", both, &ScanInterface_5::NC_GetSilentSetting, cf::Dictionary(),
         -4, std::nullopt},
        {"version 6 power-off", "SMPARAM-v6.plist", both, &ScanInterface_5::NC_SetAutoPowerOffSetting,
         With(cf::Dictionary(), kAutoPowerOffTime, 2), -4, std::nullopt},
        {"quiet time not offered", "SMPARAM-v7.plist", supports(1, 2), &ScanInterface_5::NC_SetSilentSetting,
         Silent(1, 22, 30, 6, 15), -5, std::nullopt},
        {"quiet time not offered, get", "SMPARAM-v7.plist", supports(1, 2), &ScanInterface_5::NC_GetSilentSetting,
         cf::Dictionary(), -5, std::nullopt},
        {"power-off served beside it", "SMPARAM-v7.plist", supports(1, 2),
         &ScanInterface_5::NC_SetAutoPowerOffSetting, With(cf::Dictionary(), kAutoPowerOffTime, 4), 0,
         std::pair{68, std::vector<std::int64_t>{4}}},
        {"no support record", "SMPARAM-v7.plist", [](fake_mld::Control& c) { c.ability.support.clear(); },
         &ScanInterface_5::NC_GetAutoPowerOffSetting, cf::Dictionary(), -6, std::nullopt},
        {"get quiet time", "SMPARAM-v7.plist",
         [&](fake_mld::Control& c) {
             // A row has one script, so a row that needs both functions offered applies that
             // setting first and then adds its own.
             both(c);
             const std::int32_t v[5] = {1, 22, 30, 6, 15};
             std::copy(v, v + 5, c.silent);
         },
         &ScanInterface_5::NC_GetSilentSetting, cf::Dictionary(), 0, std::pair{65, std::vector<std::int64_t>{}},
         silentAnswer},
        {"scanner answers hour 24", "SMPARAM-v7.plist",
         [&](fake_mld::Control& c) {
             both(c);
             // 24 is the first hour outside 0 to 23. The driver call itself succeeds, so the -8
             // comes from the handler's check of the answer.
             c.silent[1] = 24;
         },
         &ScanInterface_5::NC_GetSilentSetting, cf::Dictionary(), -8, std::pair{65, std::vector<std::int64_t>{}}},
        {"get power-off", "SMPARAM-v7.plist",
         [&](fake_mld::Control& c) {
             both(c);
             c.autoPowerOff = 3;
         },
         &ScanInterface_5::NC_GetAutoPowerOffSetting, cf::Dictionary(), 0, std::pair{67, std::vector<std::int64_t>{}},
         powerAnswer},
        {"scanner answers power-off 6", "SMPARAM-v7.plist",
         [&](fake_mld::Control& c) {
             both(c);
             c.autoPowerOff = 6;
         },
         &ScanInterface_5::NC_GetAutoPowerOffSetting, cf::Dictionary(), -8, std::pair{67, std::vector<std::int64_t>{}}},
        {"power-off 6", "SMPARAM-v7.plist", both, &ScanInterface_5::NC_SetAutoPowerOffSetting,
         With(cf::Dictionary(), kAutoPowerOffTime, 6), -2, std::nullopt},
        {"power-off missing", "SMPARAM-v7.plist", both, &ScanInterface_5::NC_SetAutoPowerOffSetting, cf::Dictionary(),
         -7, std::nullopt},
        {"driver error", "SMPARAM-v7.plist",
         [&](fake_mld::Control& c) {
             both(c);
             // Queues one failure for the quiet-time set operation. The all-zero request is in
             // range, so it passes the checks and the driver's own code comes back as the status.
             c.results[66].push_back(kDriverError);
         },
         &ScanInterface_5::NC_SetSilentSetting, Silent(0, 0, 0, 0, 0), static_cast<std::int32_t>(kDriverError),
         std::pair{66, std::vector<std::int64_t>{0, 0, 0, 0, 0}}},
        {"input source 2", "SMPARAM-v7.plist", nullptr, &ScanInterface_5::ChangeInputSource,
         With(cf::Dictionary(), kInputSource, 2), std::nullopt, std::pair{12, std::vector<std::int64_t>{1}}},
        {"input source 5", "SMPARAM-v7.plist", nullptr, &ScanInterface_5::ChangeInputSource,
         With(cf::Dictionary(), kInputSource, 5), std::nullopt, std::pair{12, std::vector<std::int64_t>{4}}},
        {"lamp-off default", "SMPARAM-v7.plist", nullptr, &ScanInterface_5::SetLampOff, cf::Dictionary(),
         std::nullopt, std::pair{13, std::vector<std::int64_t>{12}}},
        {"lamp-off time", "SMPARAM-v7.plist", nullptr, &ScanInterface_5::SetLampOff,
         With(cf::Dictionary(), kShutOffLampTime, 30), std::nullopt, std::pair{13, std::vector<std::int64_t>{30}}},
        {"calibration mode", "SMPARAM-v7.plist", nullptr, &ScanInterface_5::NC_Calibration,
         With(cf::Dictionary(), kCalibrationMode, 2), std::nullopt, std::pair{10, std::vector<std::int64_t>{2}}},
    };
    std::vector<std::int32_t> seen;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The order matters: a reset after the script would wipe it, and the script has to be in
        // place before the start-up so that the module meets the scripted scanner.
        fake_mld::control().reset();
        if (row.script) {
            std::lock_guard<std::mutex> g(fake_mld::control().lock);
            row.script(fake_mld::control());
        }
        // Never initialised, so it has no driver table and stands for the case of -3.
        ScanInterface_5 bare;
        ScanInterface_5& m = row.list ? start(row.list) : bare;
        // The handler writes its answer into the request, so it gets a copy and the table stays as
        // it was defined.
        const cf::Dictionary request = row.request.deepCopy();
        (m.*row.handler)(ns::Notification{"command", &dataSource_, request});
        if (row.status) {
            // The default 99 is no expected status, so an absent answer fails instead of reading
            // as 0.
            EXPECT_EQ(request.get(kFuncStatus).intValue(99), *row.status);
            seen.push_back(*row.status);
        } else {
            EXPECT_FALSE(request.contains(kFuncStatus));
        }
        const auto calls = commandCalls();
        if (row.call) {
            // Asserted rather than expected, because the next lines read the first element.
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].slot, row.call->first);
            EXPECT_EQ(calls[0].ints, row.call->second);
        } else {
            EXPECT_TRUE(calls.empty());
        }
        if (row.answer) {
            for (const auto& [key, value] : row.answer) EXPECT_EQ(request.get(key), value) << key;
        }
        // Ends the module before the next row resets the control, so that the old one does not
        // outlive the driver state it was started with.
        module_.reset();
    }
    // Guards the table itself: deleting the last row for one of these codes fails the test.
    for (std::int32_t code : {0, -2, -3, -4, -5, -6, -7, -8, static_cast<std::int32_t>(kDriverError)})
        EXPECT_NE(std::find(seen.begin(), seen.end(), code), seen.end()) << code;
}

// Covers the branch of NC_Calibration that posts the outcome on success as well as on failure.
TEST_F(DeviceSettingsTest, ManualCalibrationReportsItsOutcome) {
    struct Row {
        const char* name;
        std::optional<std::uint32_t> failure;
        bool nonZeroStatus;
    };
    for (const Row& row : {Row{"success", std::nullopt, false}, Row{"device failure", kDriverError, true}}) {
        SCOPED_TRACE(row.name);
        fake_mld::control().reset();
        if (row.failure) fake_mld::control().fail(10, {*row.failure});
        // The parameter must be set before the start-up, since it selects the posted report in
        // place of ErrorNotification.
        ScanInterface_5& m = start("SMPARAM-v7.plist", [](ParamList& p) { p.set("D2008/MANUALCALIBRATION", 1); });
        Recorder posts(kManualCalibrationErrorPost, &m);
        m.NC_Calibration(ns::Notification{kExecuteCalibrationPost, &dataSource_, cf::Dictionary()});
        ASSERT_EQ(posts.count(), 1u);
        const cf::Dictionary info = posts.posts()[0].userInfo;
        // Only zero or non-zero is compared, which keeps the test independent of the message
        // number chosen by the decoding.
        EXPECT_EQ(info.get(kTestStatus).intValue(-1) != 0, row.nonZeroStatus);
        if (!row.nonZeroStatus) {
            // The default -1 makes an absent key fail, so a success must carry all three numbers
            // as explicit zeros.
            for (const char* key : {kNumber1, kNumber2, kNumber3}) EXPECT_EQ(info.get(key).intValue(-1), 0) << key;
        }
        module_.reset();
    }
}

}  // namespace
